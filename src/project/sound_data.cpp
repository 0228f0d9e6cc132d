/*
 * Registers a sound record's stored fields by version, for the base class to reset and load.
 */
#include "project/sound_data.h"

#include "project/chara_exc_data.h"

namespace {
constexpr int32_t kSoundValueVersion = 151;
}

cSoundData::cSoundData() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cSoundData::RegisterMembers(int32_t version) {
  ClearMembers();
  if (version >= kSoundValueVersion) KV_REG4(m_nValue);
  KV_REGSTR(m_sName);
  KV_REGSTR(m_sFile);
}

void cSoundData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // Runs after the base load: versions 151 and 152 store a value, which is dropped here.
  if (static_cast<int32_t>(g_FileVersion) < kEntryValueVersion) m_nValue = 0;
}
