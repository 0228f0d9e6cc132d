// Animation database entries: animation sets (the basic animations of a
// character), free-standing animations, and their frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

// One frame: a picture pattern shown for a time.
class cAnimeFrameData : public cDataRecord {
 public:
  cAnimeFrameData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cAnimeFrameData)

  int32_t m_nPattern = 0;   // pattern number within the owner's picture
  int32_t m_nDuration = 0;  // tenths of a second; timing tables use ×6 frames
  int32_t m_nRepeat = 0;    // non-zero: from here on the timing entries repeat
};

class cAnimeData : public cDataRecord {
 public:
  cAnimeData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cAnimeData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Members zeroed, exactly one default frame, flag 1.
  void Reset();

  std::string m_sName;
  int16_t m_nValueA = 0;  // kept and copied; stored from version 55
  uint8_t m_bFlag = 1;
  int16_t m_nValueB = 0;
  std::vector<cAnimeFrameData> m_Frames;
};

// The frame a new animation starts with: pattern 0, duration 1.
cAnimeFrameData MakeDefaultAnimeFrame();

// Slots of the basic animations every set carries.
constexpr int kBasicAnimeCount = 4;

class cAnimeSetData : public cDataRecord {
 public:
  cAnimeSetData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cAnimeSetData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Offsets 4, 8, 0 and exactly the four basic animations, named.
  void SetDefaults();

  std::string m_sName;
  int32_t m_nOffsetA = 4;  // added to the picture frame while invincible
  int32_t m_nOffsetB = 8;  // added when the character's offset b switch is set
  int32_t m_nOffsetC = 0;  // added while flying; stored from version 119
  std::vector<cAnimeData> m_Animes;
};

// Names of the basic animation slots 0 to 3.
extern const char* const kBasicAnimeNames[kBasicAnimeCount];
