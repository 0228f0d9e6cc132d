/*
 * Keeps the boot answer in a data record and derives from it whether to ask and which back end to
 * use.
 */
#include "shell/boot_settings.h"

const char* const kBootSettingsPath = "user_data\\Boot.dat";

cBootSettings::cBootSettings() { RegisterMembers(g_DataVersion); }

void cBootSettings::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nDrawMode);
  KV_REG4(m_bDontAsk);
}

bool cBootSettings::LoadSettings(const std::string& path) {
  // A copy takes the read, so values from a failed load never reach this record.
  cBootSettings loaded(*this);
  if (loaded.LoadOwnFile(path) != eOwnFile::kLoaded) return false;
  m_nDrawMode = loaded.m_nDrawMode;
  m_bDontAsk = loaded.m_bDontAsk;
  return true;
}

bool BootDialogNeeded(int32_t direct3DSetting, const cBootSettings& boot) {
  return direct3DSetting >= 2 && boot.m_bDontAsk == 0;
}

// Any mode other than 1 means DirectDraw: a stored 7 gives 0.
int32_t Direct3DFromBoot(const cBootSettings& boot) { return boot.m_nDrawMode == 1 ? 1 : 0; }
