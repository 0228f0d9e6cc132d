/*
 * Keeps the main window's position, client size and maximised state between runs. At start
 * RestoreWindowPlacement loads the record, lets DecideWindowRestore choose what applies and moves
 * the window; at close SaveWindowPlacement fills the same global record and writes it. Full-screen
 * mode, window mode 0, neither reads nor writes the file.
 */
#include "shell/window_record.h"

#include <algorithm>

#include "platform/ui/main_window.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

const char* const kWindowRecordPath = "user_data\\Window.dat";

cWindowRecord::cWindowRecord() { RegisterMembers(g_DataVersion); }

// The version is ignored: the same five members are registered for each one.
void cWindowRecord::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nX);
  KV_REG4(m_nY);
  KV_REG4(m_nWidth);
  KV_REG4(m_nHeight);
  KV_REG4(m_bMaximised);
}

void cWindowRecord::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ClampToScreen();
}

void cWindowRecord::Set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t maximised) {
  m_nX = x;
  m_nY = y;
  m_nWidth = width;
  m_nHeight = height;
  m_bMaximised = maximised;
}

void cWindowRecord::ClampToScreen() {
  RECT area{};
  GetWorkArea(&area);
  // Only the work area's width and height count, not where it starts.
  ClampTo(area.right - area.left, area.bottom - area.top);
}

// On a screen 800 wide, x = -50 becomes 0 and 900 becomes 800; the size is left alone. The inner
// max keeps the upper bound from falling below 0, which std::clamp requires.
void cWindowRecord::ClampTo(int screenWidth, int screenHeight) {
  m_nX = std::clamp(m_nX, 0, std::max(screenWidth, 0));
  m_nY = std::clamp(m_nY, 0, std::max(screenHeight, 0));
}

bool cWindowRecord::LoadPlacement(const std::string& path) {
  // Loading into a copy leaves this record unchanged when the file cannot be loaded.
  cWindowRecord loaded(*this);
  if (loaded.LoadOwnFile(path) != eOwnFile::kLoaded) return false;
  Set(loaded.m_nX, loaded.m_nY, loaded.m_nWidth, loaded.m_nHeight, loaded.m_bMaximised);
  return true;
}

cWindowRestore DecideWindowRestore(bool loaded, int32_t windowMode, int useD3D, const cWindowRecord& record,
                                   int showCommand) {
  cWindowRestore r;
  r.nShowCommand = showCommand;
  if (!loaded || windowMode == 0) return r;
  r.bMove = true;
  r.nX = record.m_nX;
  r.nY = record.m_nY;
  // Only the resizable Direct3D window gets its saved size back; other windows are just moved.
  if (useD3D && windowMode == 2) {
    r.bResize = true;
    r.nWidth = record.m_nWidth;
    r.nHeight = record.m_nHeight;
  }
  if (record.m_bMaximised) r.nShowCommand = SW_SHOWMAXIMIZED;
  return r;
}

bool ShouldSaveWindowPlacement(int32_t windowMode, int gameReady, bool minimised) {
  return windowMode != 0 && gameReady && !minimised;
}

int RestoreWindowPlacement(cWindow& window, int32_t windowMode, int useD3D, int showCommand) {
  if (windowMode == 0) return showCommand;
  const bool loaded = g_WindowRecord.LoadPlacement(kWindowRecordPath);
  const cWindowRestore r = DecideWindowRestore(loaded, windowMode, useD3D, g_WindowRecord, showCommand);
  if (r.bMove) window.Move(r.nX, r.nY);
  if (r.bResize) window.SetClientSize(r.nWidth, r.nHeight);
  return r.nShowCommand;
}

bool SaveWindowPlacement(cWindow& window, int32_t windowMode, int gameReady) {
  // False means either that no save was due or that writing failed. A minimised window is skipped,
  // so the file keeps its earlier placement.
  if (!ShouldSaveWindowPlacement(windowMode, gameReady, window.m_hWnd && IsIconic(window.m_hWnd)))
    return false;
  int left = 0, top = 0;
  window.GetWindowPos(&left, &top);
  // The client size is stored because RestoreWindowPlacement hands it to SetClientSize.
  g_WindowRecord.Set(left, top, window.m_nClientWidth, window.m_nClientHeight,
                     window.m_hWnd && IsZoomed(window.m_hWnd) ? 1 : 0);
  return g_WindowRecord.SaveFile(kWindowRecordPath);
}
