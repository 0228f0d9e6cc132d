/*
 * Turns the settings, the project's depth choices and the desktop depth into one start-up mode, or
 * into an error text. ScreenModeInputFrom gathers the inputs, DecideScreenMode works on them alone
 * without touching any global, and ApplyScreenMode writes the result back to the settings.
 */
#include "shell/screen_mode.h"

#include "project/system_data.h"
#include "shell/system_ini.h"

const char* const kScreenModeWindowedError =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
const char* const kScreenModeError = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";

namespace {

int D3DFullDepth(int32_t choice) { return choice == 1 ? 16 : 32; }

// A fixed transparent colour rules out 8-bit drawing, so choice 2 then gives 32.
int DDFullDepth(int32_t choice, bool fixedTransparent) {
  if (choice == 1) return 16;
  if (choice == 2) return fixedTransparent ? 32 : 8;
  return 32;
}

}  // namespace

cScreenModeResult DecideScreenMode(const cScreenModeInput& in) {
  cScreenModeResult r;
  const bool d3d = in.nDirect3D != 0;
  r.nVSync = in.nVSync;
  if (d3d) {
    r.bWindowed = in.nWindowMode != 0;
    if (r.nVSync >= 2) r.nVSync = 1;
  } else if (in.nWindowMode != 0) {
    r.bWindowed = 1;
    r.nVSync = 0;
  } else {
    r.bWindowed = 0;
    // Under DirectDraw full screen, a VSync of 2 or more becomes 0 or 1 by system version;
    // Direct3D makes it 1.
    if (r.nVSync >= 2) r.nVSync = in.bOsAtLeast6 ? 0 : 1;
  }

  // An explicit depth wins, then the desktop's for a window, then the project's choice for full
  // screen.
  if (in.nBpp != 0)
    r.nChosenBpp = in.nBpp;
  else if (r.bWindowed)
    r.nChosenBpp = in.nDesktopBpp;
  else
    r.nChosenBpp =
        d3d ? D3DFullDepth(in.nD3DFullDepth) : DDFullDepth(in.nDDFullDepth, in.bFixedTransparent != 0);
  r.nBpp = in.nBpp != 0 ? in.nBpp : r.nChosenBpp;

  const bool allowed = r.nBpp == 16 || r.nBpp == 32 || (r.nBpp == 8 && !d3d && !in.bFixedTransparent);
  // A window must match the desktop: 16 on a 32-bit desktop fails with the windowed text, while 8
  // in a window gets the general one.
  r.bValid = allowed && !(r.bWindowed && (r.nBpp == 8 || r.nBpp != in.nDesktopBpp));
  if (!r.bValid)
    r.szError = r.bWindowed && (r.nBpp == 16 || r.nBpp == 32) ? kScreenModeWindowedError : kScreenModeError;
  r.bSizingFrame = r.bValid && d3d && in.nWindowMode == 2;
  return r;
}

cScreenModeInput ScreenModeInputFrom(const cSystemIni& ini, const cSystemData& system, int desktopBpp,
                                     bool osAtLeast6) {
  cScreenModeInput in;
  in.nDirect3D = ini.m_nDirect3D;
  in.nWindowMode = ini.m_nWindowMode;
  in.nBpp = ini.m_nBpp;
  in.nVSync = ini.m_nVSync;
  in.bFixedTransparent = system.m_bFixedTransparent;
  in.nD3DFullDepth = system.m_nD3DFullDepth;
  in.nDDFullDepth = system.m_nDDFullDepth;
  in.nDesktopBpp = desktopBpp;
  in.bOsAtLeast6 = osAtLeast6;
  return in;
}

void ApplyScreenMode(cSystemIni* ini, const cScreenModeResult& mode) {
  ini->m_nBpp = mode.nBpp;
  ini->m_nVSync = mode.nVSync;
  if (mode.nChosenBpp == 8) ini->m_nDDVideoStretch = 0;
}

// With VSync on in full screen, 60 Hz at 60 frames flips, and 59 Hz copies.
int DecideBlitPresent(int windowed, int32_t vsync, int refreshRate, int fps) {
  if (windowed) return 1;
  return vsync == 0 || refreshRate < fps ? 1 : 0;
}
