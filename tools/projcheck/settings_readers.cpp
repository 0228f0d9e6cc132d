/*
 * Connects the shell's own loaders to projcheck, so that a check prints what those loaders make of
 * the three settings files. Each reader loads into a local object, appends its text and returns
 * whether the file was accepted. The install function must run before a check for them to be used.
 */
#include "projcheck/settings_readers.h"

#include <string>

#include "core/str_format.h"
#include "projcheck/project_check.h"
#include "project/system_data.h"
#include "shell/boot_settings.h"
#include "shell/system_ini.h"
#include "shell/window_record.h"

namespace projcheck {
namespace {

// The keys come from the project settings, so "System.ini" is read after
// System.dat, as start-up does; without them the built-in defaults apply.
bool ReadIni(const std::string& path, std::string* text) {
  cSystemIni ini;
  SetSystemIniDefaults(&ini, g_SystemData.m_IniKeys);
  const bool ok = ReadSystemIni(path, &ini, g_SystemData.m_IniKeys);
  // A failed read may have changed some values, so the defaults are set again and the printed line
  // matches its note.
  if (!ok) SetSystemIniDefaults(&ini, g_SystemData.m_IniKeys);
  *text += FormatUnbounded(
      "  Direct3D=%d WindowMode=%d Bpp=%d VSync=%d D3D_FontCache=%d DD_FontCache=%d DD_VideoStretch=%d "
      "ShowFps=%d English=%d\n  FreeStage=\"%s\"%s\n",
      ini.m_nDirect3D, ini.m_nWindowMode, ini.m_nBpp, ini.m_nVSync, ini.m_nD3DFontCache, ini.m_nDDFontCache,
      ini.m_nDDVideoStretch, ini.m_nShowFps, ini.m_nEnglish, ini.m_szFreeStage,
      ok ? "" : "\n  (unreadable: these are the defaults start-up uses)");
  // Unlike the two readers below, a refusal here still leaves text behind.
  return ok;
}

bool ReadBoot(const std::string& path, std::string* text) {
  cBootSettings boot;
  // Returns before *text is touched, so a refused file adds nothing.
  if (!boot.LoadSettings(path)) return false;
  std::string members;
  boot.DumpMembers(members);
  *text += members;
  return true;
}

bool ReadWindow(const std::string& path, std::string* text) {
  cWindowRecord placement;
  if (!placement.LoadPlacement(path)) return false;
  std::string members;
  placement.DumpMembers(members);
  *text += "  (position clamped to this machine's screen, as start-up reads it)\n" + members;
  return true;
}

}  // namespace

// The readers keep no state; ReadIni looks at g_SystemData when it is called, not when it is
// installed.
void InstallShellSettingsReaders() {
  SetSettingsReader(FileKind::kIni, ReadIni);
  SetSettingsReader(FileKind::kBoot, ReadBoot);
  SetSettingsReader(FileKind::kWindow, ReadWindow);
}

}  // namespace projcheck
