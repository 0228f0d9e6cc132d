// User sound effects; entry n plays as sound n + 16, after the system sounds.
#pragma once
#include <cstdint>
#include <string>

#include "core/data_record.h"

class cSoundData : public cDataRecord {
 public:
  cSoundData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cSoundData)
  void Load(cDataFile* file) override;

  int32_t m_nValue = 0;  // stored from 151, cleared for files before 153
  std::string m_sName;
  std::string m_sFile;
};
