// Sword types: two pictures and the frames of a sword swing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

class cSwordFrameData : public cDataRecord {
 public:
  cSwordFrameData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cSwordFrameData)

  int32_t m_nValue1 = 0;
  int32_t m_nValue2 = 0;
  int32_t m_nValue3 = 0;    // stored from 138
  int32_t m_nValue4 = 0;    // stored from 138
  int32_t m_nPosition = 0;  // 0 in front, 1 behind, 2 above, 3 below
  int32_t m_nValue6 = 0;
  int32_t m_nValue7 = 0;
  int32_t m_nWidth = 0;  // dots, times the owner's size
  int32_t m_nHeight = 0;
  int32_t m_nValue10 = 0;
};

// Labels of the sword positions 0 to 3.
extern const char* const kSwordPositionLabels[4];

// A frame as readers add it: value 3 = 1.
cSwordFrameData MakeDefaultSwordFrame();

class cSwordTypeData : public cDataRecord {
 public:
  cSwordTypeData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cSwordTypeData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Members zeroed, exactly one default frame with value 10 = 1.
  void SetDefaults();

  int32_t m_nValue = 0;  // stored from 151, cleared for files before 153
  std::string m_sName;
  std::string m_sPicture;
  std::string m_sPicture2;
  std::vector<cSwordFrameData> m_Frames;
};
