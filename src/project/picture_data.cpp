/*
 * Registers a picture's stored members for the data version at hand and clears the value that
 * older files carry.
 */
#include "project/picture_data.h"

#include "project/chara_exc_data.h"

namespace {
constexpr int32_t kPictureValueVersion = 151;
}

cPictureData::cPictureData() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cPictureData::RegisterMembers(int32_t version) {
  ClearMembers();
  if (version >= kPictureValueVersion) KV_REG4(m_nValue);
  KV_REGSTR(m_sName);
  KV_REGSTR(m_sFile);
}

void cPictureData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // Versions 151 and 152 do store it, so it is read and then dropped.
  if (static_cast<int32_t>(g_FileVersion) < kEntryValueVersion) m_nValue = 0;
}
