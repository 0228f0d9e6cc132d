// The player's own options ("user_data\Option.dat"): the 8-bit palette, music,
// sound-effect volume and how results are entered into the rankings.
#pragma once
#include <cstdint>
#include <string>

#include "core/data_record.h"

// Ranges the options scene steps within; the values index tables, so a
// loaded value outside them is brought back inside.
constexpr int32_t kOptionPaletteMax = 23;
constexpr int32_t kOptionVolumeMax = 10;
constexpr int32_t kOptionRankingModeMax = 3;

// Registration modes: name entry or the fixed name, manual or automatic.
enum eRankingRegisterMode {
  kRankingManualEntry,
  kRankingManualFixed,
  kRankingAutoEntry,
  kRankingAutoFixed,
};

class cOptionData : public cDataRecord {
 public:
  cOptionData();
  cOptionData(const cOptionData&) = default;
  cOptionData& operator=(const cOptionData&) = default;
  ~cOptionData() override = default;
  void RegisterMembers(int32_t version) override;
  // The stored body, then the values brought into their ranges.
  void Load(cDataFile* file) override;
  void ClampValues();
  // The defaults: palette 0, music on, volume 7, manual entry, "aaa".
  void SetDefaults();

  // Reads the file over the defaults; a missing or damaged file leaves the
  // record as it was (false).
  bool LoadOptions(const std::string& path);
  bool SaveOptions(const std::string& path);

  int32_t m_nPalette = 0;
  int32_t m_bMusic = 1;
  int32_t m_nVolume = 7;
  int32_t m_nRankingMode = 0;  // eRankingRegisterMode
  std::string m_strRankingName = "aaa";
};

extern cOptionData g_OptionData;
