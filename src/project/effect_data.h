// Effects: a picture strip cut into cells and the frames that play it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

class cEffectFrameData : public cDataRecord {
 public:
  cEffectFrameData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cEffectFrameData)

  int32_t m_nPattern = 0;   // cell n starts n × cell width dots from the left
  int32_t m_nDuration = 0;  // tenths of a second
};

// A frame as the reader adds it: duration 1.
cEffectFrameData MakeDefaultEffectFrame();

class cEffectData : public cDataRecord {
 public:
  cEffectData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cEffectData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Members zeroed, cells 32×32; the frames are left alone.
  void SetDefaults();

  int32_t m_nValue = 0;  // stored from 151, cleared for files before 153
  int32_t m_nCellWidth = 32;
  int32_t m_nCellHeight = 32;
  int32_t m_nValue4 = 0;
  std::string m_sName;
  std::string m_sPicture;
  std::vector<cEffectFrameData> m_Frames;
};
