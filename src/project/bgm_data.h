// Music: the same layout and reader as a picture entry; the music player
// chooses MIDI or Ogg by the file's extension.
#pragma once
#include "project/picture_data.h"

class cBgmData : public cPictureData {
 public:
  cBgmData() = default;
  KV_RECORD_PLAN(cBgmData)
};
