// Start-up and shut-down of the graphics library: the choice of back end,
// display modes and depths, the fixed surfaces, scene bracketing and render
// targets, and the dialog mode in which boxes can be seen over a full screen.
#pragma once
#include <functional>
#include <string>

#include "platform/gfx/surface_data.h"

// The back end asked of the last DDInit (1 Direct3D, 0 DirectDraw).
extern int g_bUseD3D;
// 1 from a successful DDInit to DDUnInit.
extern int g_bGraphicsReady;
extern HWND g_hDDWnd;

struct cScreenSize {
  int nWidth = 0, nHeight = 0;
};
struct cColorDepth {
  int nBits = 0, nBytes = 0;
};
struct cDisplayMode {
  int bWindowed = 0;
  int nBackBufferMode = 1;  // 1 one back buffer, else two (DirectDraw full screen)
  int bVSync = 0;           // Direct3D start-up may clear it
};
struct cRefreshRate {
  int nRate = 60;
  int bSetRate = 0;  // DirectDraw asks for the rate when setting the mode
};
struct cSurfaceArray {
  DDSURFACEDATA* lpSurfaces = nullptr;
  cPictureEntry* lpEntries = nullptr;
  int nCount = 0;
};

extern cScreenSize g_ScreenSize;
extern cColorDepth g_ColorDepth;
extern cDisplayMode g_DisplayMode;
extern cRefreshRate g_RefreshRate;
extern cSurfaceArray g_SurfaceArray;
extern RECT g_ClientRect;
extern int g_DesktopBpp;

// The fixed surfaces.
extern DDSURFACEDATA g_PrimarySD;
extern DDSURFACEDATA g_BackBufferSD;
extern DDSURFACEDATA g_DDWorkSD;
extern DDSURFACEDATA g_VirBackBufferSD;
extern DDSURFACEDATA g_WorkSD;

// DirectDraw start-up error numbers.
enum {
  DDINIT_OK = 0,
  DDINIT_CREATEEX_ERR = 1,
  DDINIT_SETCOOPLEVEL_ERR = 2,
  DDINIT_SETDISPLAYMODE_ERR = 3,
  DDINIT_CREATESURFACE_ERR = 4,
  DDINIT_GETATTACHEDSURFACE_ERR = 5,
  DDINIT_CREATEPALETTE_ERR = 6,
  DDINIT_SETPALETTE_ERR = 7,
  DDINIT_CLIPPER_ERR = 10,
  DDINIT_SETHWND_ERR = 11,
  DDINIT_SETCLIPPER_ERR = 12,
};

// Window styles the full-screen start-up sets.
constexpr LONG kWsPopup = LONG(0x80000000u);
constexpr LONG kWsExTopmost = 0x00000008;
// ChangeDisplaySettings flags and results.
constexpr DWORD kCdsFullScreen = 0x4;
constexpr DWORD kCdsTest = 0x2;
constexpr LONG kDispChangeSuccessful = 0;
constexpr int kSwShowMinNoActive = 7;

// What the library asks of the window system. The defaults run on the
// emulated hardware description and the os layer's boxes; the shell and tests
// replace entries.
struct cDisplayHost {
  std::function<void(HWND, LONG exStyle, LONG style)> setWindowStyles;
  std::function<void(bool visible)> cursorVisible;  // told when the display count crosses 0
  std::function<void(HWND, int cmd)> showWindow;
  std::function<RECT(HWND)> clientRectOnScreen;
  std::function<int()> desktopBpp;
  // A display-frequency change for this process (CDS_TEST / CDS_FULLSCREEN).
  std::function<LONG(int frequency, DWORD flags)> changeDisplaySettings;
  // The display driver's DDI version (99999 when it cannot be read).
  std::function<int()> ddiVersion;
  // A standard box owned by the window.
  std::function<int(HWND, const std::string& text, const std::string& caption, UINT type)> messageBox;
};
cDisplayHost& DisplayHost();
// Back to the defaults (tests).
void ResetDisplayHost();

// The display count of the mouse cursor (shown while >= 0).
int ShowCursor(BOOL show);
int CursorDisplayCount();

bool DDInit(int useD3D, HWND hwnd, int width, int height, int bpp, int vsync, int windowed,
            int backBufferMode, int refreshRate, int vsyncForMode, DDSURFACEDATA* surfaces,
            cPictureEntry* entries, int count);
void DDUnInit();
void DDShutdown();
bool D3DInit(HWND hwnd, int width, int height, int bpp, int backBufferMode);
int DDInitFullScreen(HWND hwnd, int width, int height, int bpp, int backBufferMode);
int DDInitWindow(HWND hwnd);
bool ReportDDInitError(int error);
void SetD3DRenderStates();
bool DDBeginScene();
void DDEndScene();
bool DDSetRenderTarget(DDSURFACEDATA* surface);
// Sets the default render target of the Direct3D state back.
void DDRestoreRenderTarget();
bool DDSetDialogMode(int on);
int DDMesBox(const char* text, const char* caption, UINT type);

// Fills a pixel-format record from a DirectDraw pixel format (the primary's).
void GetPixelFormatShifts(cPixelFormat* pf);
