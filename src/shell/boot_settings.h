// The answer of the start-up dialog ("user_data\Boot.dat"): the drawing back
// end and whether to ask again.
#pragma once
#include <cstdint>
#include <string>

#include "core/data_record.h"

extern const char* const kBootSettingsPath;

class cBootSettings : public cDataRecord {
 public:
  cBootSettings();
  cBootSettings(const cBootSettings&) = default;
  cBootSettings& operator=(const cBootSettings&) = default;
  void RegisterMembers(int32_t version) override;

  // Reads the file; a missing or damaged one leaves the record as it was.
  bool LoadSettings(const std::string& path);

  int32_t m_nDrawMode = 1;  // 1 Direct3D, 0 DirectDraw
  int32_t m_bDontAsk = 0;   // 1: the dialog is not shown again
};

extern cBootSettings g_BootSettings;

// "Direct3D" 2 or more leaves the back end to the dialog, unless its last
// answer said not to ask.
bool BootDialogNeeded(int32_t direct3DSetting, const cBootSettings& boot);
// The "Direct3D" setting once the boot answer stands.
int32_t Direct3DFromBoot(const cBootSettings& boot);
