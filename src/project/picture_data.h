// Pictures that the show-picture command displays.
#pragma once
#include <cstdint>
#include <string>

#include "core/data_record.h"

class cPictureData : public cDataRecord {
 public:
  cPictureData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cPictureData)
  void Load(cDataFile* file) override;

  int32_t m_nValue = 0;  // stored from 151, cleared for files before 153
  std::string m_sName;
  std::string m_sFile;
};
