/*
 * Holds the player's options and moves them to and from their file, clamping each number on load
 * because the values index tables.
 */
#include "project/option_data.h"

#include <algorithm>

cOptionData g_OptionData;

cOptionData::cOptionData() { SetDefaults(); }

void cOptionData::SetDefaults() {
  RegisterMembers(g_DataVersion);
  ResetMembers();
  m_bMusic = 1;
  m_nVolume = 7;
  m_strRankingName = "aaa";
}

void cOptionData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nPalette);
  KV_REG4(m_bMusic);
  KV_REG4(m_nVolume);
  KV_REG4(m_nRankingMode);
  KV_REGSTR(m_strRankingName);
}

void cOptionData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ClampValues();
}

// Out-of-range values go to the nearer end: a volume of 15 becomes 10, and -1 becomes 0.
void cOptionData::ClampValues() {
  m_nPalette = std::clamp(m_nPalette, 0, kOptionPaletteMax);
  m_bMusic = std::clamp(m_bMusic, 0, 1);
  m_nVolume = std::clamp(m_nVolume, 0, kOptionVolumeMax);
  m_nRankingMode = std::clamp(m_nRankingMode, 0, kOptionRankingModeMax);
}

bool cOptionData::LoadOptions(const std::string& path) {
  // Read into a copy, so that a read failing midway cannot leave the live options half replaced.
  cOptionData loaded(*this);
  if (loaded.LoadOwnFile(path) != eOwnFile::kLoaded) return false;
  *this = loaded;
  return true;
}

bool cOptionData::SaveOptions(const std::string& path) { return SaveFile(path); }
