// The start-up choice of windowed or full-screen drawing, colour depth and
// VSync from the settings, the project's depth choices and the desktop.
#pragma once
#include <cstdint>

class cSystemIni;
class cSystemData;

struct cScreenModeInput {
  int32_t nDirect3D = 0;  // 0 DirectDraw, else Direct3D (the boot choice already made)
  int32_t nWindowMode = 0;
  int32_t nBpp = 0;
  int32_t nVSync = 0;
  int32_t bFixedTransparent = 0;  // the project's RGB transparent colour
  int32_t nD3DFullDepth = 0;      // 0 32-bit, 1 16-bit
  int32_t nDDFullDepth = 0;       // 0 32-bit, 1 16-bit, 2 8-bit
  int nDesktopBpp = 32;
  bool bOsAtLeast6 = true;  // VSync 2 under DirectDraw full screen means off from 6.0 on
};

struct cScreenModeResult {
  int bWindowed = 0;
  int nChosenBpp = 0;
  int32_t nBpp = 0;    // "Bpp" afterwards: the depth chosen when it was 0
  int32_t nVSync = 0;  // "VSync" afterwards
  bool bValid = false;
  const char* szError = nullptr;  // the box text when not valid
  bool bSizingFrame = false;      // Direct3D "WindowMode" 2: resizable window
};

extern const char* const kScreenModeWindowedError;
extern const char* const kScreenModeError;

cScreenModeResult DecideScreenMode(const cScreenModeInput& in);

// The decision's inputs from the settings, the project and the desktop depth.
cScreenModeInput ScreenModeInputFrom(const cSystemIni& ini, const cSystemData& system, int desktopBpp,
                                     bool osAtLeast6 = true);
// Writes the decided "Bpp" and "VSync" back; 8-bit drawing has no video
// stretch.
void ApplyScreenMode(cSystemIni* ini, const cScreenModeResult& mode);

// DirectDraw: present by copying instead of flipping when windowed, without
// VSync, or when the monitor refreshes slower than the frame rate (0 =
// unknown counts as slower).
int DecideBlitPresent(int windowed, int32_t vsync, int refreshRate, int fps);
