// The player's machine settings from "System.ini": drawing back end, window
// or full screen, colour depth, VSync, glyph caches, the frame-rate display,
// a stage file to play at once and the English interface. The key names and
// defaults come from the project's key table (cSystemData::m_IniKeys).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "project/system_data.h"

// Longest "FreeStage" path the record holds, its terminating zero excluded.
constexpr int kFreeStageMax = 259;

class cSystemIni {
 public:
  // The int member a key-table entry sets (0..7 and 9), else null.
  int32_t* IntMember(int entry);
  const int32_t* IntMember(int entry) const;
  // Copies a stage path when it fits the record; false (nothing changed)
  // when it is longer.
  bool SetFreeStage(std::string_view path);
  std::string_view FreeStage() const { return m_szFreeStage; }

  int32_t m_nDirect3D = 0;  // 1 Direct3D, 0 DirectDraw, 2 or more: ask at start
  int32_t m_nWindowMode = 0;
  int32_t m_nBpp = 0;
  int32_t m_nVSync = 0;
  int32_t m_nD3DFontCache = 0;
  int32_t m_nDDFontCache = 0;
  int32_t m_nDDVideoStretch = 0;
  int32_t m_nShowFps = 0;
  int32_t m_nEnglish = 0;
  char m_szFreeStage[kFreeStageMax + 1] = {};
};

extern cSystemIni g_SystemIni;

void SetSystemIniDefaults(cSystemIni* ini, const std::vector<cIniKeyData>& keys);
// Reads the file over the record; only the keys found change. False when the
// file does not open, or ends before a line "Exit" or a NUL byte.
bool ReadSystemIni(const std::string& fileName, cSystemIni* ini, const std::vector<cIniKeyData>& keys);
// The same over an open stream (the caller closes it).
bool ReadSystemIniStream(std::FILE* file, cSystemIni* ini, const std::vector<cIniKeyData>& keys);
