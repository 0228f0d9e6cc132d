/*
 * Starts and shuts down the display under Direct3D 9 or DirectDraw, full screen or in a window.
 * DDInit stores the request in globals, takes one of three start-up routes and sets
 * g_bGraphicsReady once it succeeds; the route creates the device or DirectDraw object, the fixed
 * surface records and the pixel format. Whether lpDTCon or lpDDCon is set tells the rest of the
 * code which library is in use. DDUnInit releases surfaces before the object they came from.
 * Window styles, cursor changes and message boxes go through the replaceable callbacks of
 * DisplayHost, and the scene, render target and dialog helpers act on the current device.
 */
#include "platform/gfx/dd_device.h"

#include <cstring>

#include "core/log.h"
#include "core/message_box.h"
#include "core/timing.h"
#include "os/message_box.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/hardware.h"

using namespace soft;
using namespace soft::d3d;
namespace dd = soft::dd;
using dd::DirectDrawCreateEx;
using dd::PaletteEntry;
using dd::PixelFormatDesc;
using dd::SurfaceCaps;
using dd::SurfaceDesc;

int g_bUseD3D = 0;
int g_bGraphicsReady = 0;
HWND g_hDDWnd = nullptr;
cScreenSize g_ScreenSize;
cColorDepth g_ColorDepth;
cDisplayMode g_DisplayMode;
cRefreshRate g_RefreshRate;
cSurfaceArray g_SurfaceArray;
RECT g_ClientRect;
int g_DesktopBpp = 0;

DDSURFACEDATA g_PrimarySD;
DDSURFACEDATA g_BackBufferSD;
DDSURFACEDATA g_DDWorkSD;
DDSURFACEDATA g_VirBackBufferSD;
DDSURFACEDATA g_WorkSD;

namespace {

bool g_bInitDone = false;  // DDInit has completed once in this run
// The count behind ShowCursor: the cursor counts as visible while this is 0 or more.
int g_CursorCount = 0;

// Window and cursor callbacks do nothing here, and the size, depth and driver answers come from
// the Hardware configuration. That is read at each call, so a changed configuration counts from
// the next call on.
cDisplayHost DefaultHost() {
  cDisplayHost h;
  h.setWindowStyles = [](HWND, LONG, LONG) {};
  h.cursorVisible = [](bool) {};
  h.showWindow = [](HWND, int) {};
  h.clientRectOnScreen = [](HWND) {
    const HardwareConfig& c = Hardware::Get().config;
    return RECT{c.clientX, c.clientY, c.clientX + c.clientWidth, c.clientY + c.clientHeight};
  };
  h.desktopBpp = [] { return Hardware::Get().config.desktopBpp; };
  h.changeDisplaySettings = [](int, DWORD) { return kDispChangeSuccessful; };
  h.ddiVersion = [] { return int(Hardware::Get().config.ddiVersion); };
  h.messageBox = [](HWND, const std::string& text, const std::string& caption, UINT type) {
    return os::ShowMessageBox(text, caption, type);
  };
  return h;
}

cDisplayHost& HostStorage() {
  // Created on first use and not deleted, so the callbacks can still be called while static
  // objects are being destroyed.
  static cDisplayHost* host = new cDisplayHost(DefaultHost());
  return *host;
}

// While full screen, boxes asked of the core go through the dialog mode.
bool FullScreenBox(const std::string& text, const std::string& caption, UINT type, int* result) {
  // False means that no box was shown and result is untouched: graphics not ready, window mode, or
  // dialog mode refused.
  if (!g_bGraphicsReady || g_DisplayMode.bWindowed == 1) return false;
  if (!DDSetDialogMode(1)) return false;
  int r = DisplayHost().messageBox(g_hDDWnd, text, caption, type);
  DDSetDialogMode(0);
  if (result) *result = r;
  return true;
}

void HideCursorFully() {
  // One call is not enough after several shows: from 2 it takes three calls to reach -1. Started
  // at 0 it stops at -1, so the single ShowCursor(1) in DDSetDialogMode makes the cursor visible
  // again.
  while (ShowCursor(0) >= 0) {
  }
}

void ShowCursorFully() {
  while (ShowCursor(1) < 0) {
  }
}

const char* BackBufferFormatName(Format f) {
  switch (f) {
    case Format::X8R8G8B8:
      return "X8R8G8B8";
    case Format::R5G6B5:
      return "R5G6B5";
    case Format::A1R5G5B5:
      return "A1R5G5B5";
    default:
      return "";
  }
}

// The masks are the largest field values after shifting down, such as 31 for five bits, not bit
// masks in place.
void SetFormat(cPixelFormat* pf, int r, int g, int b, int a, int rm, int gm, int bm, int am) {
  pf->nRedShift = r, pf->nGreenShift = g, pf->nBlueShift = b, pf->nAlphaShift = a;
  pf->nRedMask = rm, pf->nGreenMask = gm, pf->nBlueMask = bm, pf->nAlphaMask = am;
}

void DeleteBackend() {
  // g_DrawBackend owns the two objects; the plain lpDTCon and lpDDCon are copies of its pointers
  // and must be cleared with them.
  delete g_DrawBackend.lpDTCon;
  delete g_DrawBackend.lpDDCon;
  g_DrawBackend.lpDTCon = nullptr;
  g_DrawBackend.lpDDCon = nullptr;
  lpDTCon = nullptr;
  lpDDCon = nullptr;
}

void ReleaseArray() {
  // The array itself belongs to DDInit's caller; only the surfaces of its records are released
  // here.
  for (int i = 0; i < g_SurfaceArray.nCount && g_SurfaceArray.lpSurfaces; ++i) {
    DDReleaseSurface(&g_SurfaceArray.lpSurfaces[i]);
  }
}

void PresetDDSizes(int width, int height) {
  // Must run before AttachDDSurface, which copies nWidth and nHeight into the texture size.
  g_PrimarySD.nWidth = g_BackBufferSD.nWidth = g_DDWorkSD.nWidth = width;
  g_PrimarySD.nHeight = g_BackBufferSD.nHeight = g_DDWorkSD.nHeight = height;
  g_BackBufferSD.nDDMemory = 0;
  g_DDWorkSD.nDDMemory = 1;
}

// The DirectDraw surface object of a fixed record, made by the start-up code
// itself (primary, flipping back buffer).
void AttachDDSurface(DDSURFACEDATA* sd, dd::Surface* s, const char* kind) {
  AllocSurfaceBackend(sd);
  if (sd->lpDDData) sd->lpDDData->lpSurface = s;
  std::snprintf(sd->szSurfaceType, sizeof sd->szSurfaceType, "%s", kind);
  sd->nTextureWidth = sd->nWidth;
  sd->nTextureHeight = sd->nHeight;
}

}  // namespace

cDisplayHost& DisplayHost() { return HostStorage(); }
void ResetDisplayHost() { HostStorage() = DefaultHost(); }

int ShowCursor(BOOL show) {
  int before = g_CursorCount;
  g_CursorCount += show ? 1 : -1;
  // The host hears only of a crossing between -1 and 0: going from 1 to 0 calls nothing, going
  // from 0 to -1 hides the cursor.
  if ((before >= 0) != (g_CursorCount >= 0)) DisplayHost().cursorVisible(g_CursorCount >= 0);
  return g_CursorCount;
}

int CursorDisplayCount() { return g_CursorCount; }

void GetPixelFormatShifts(cPixelFormat* pf) {
  // Reads the primary surface, so that must be attached first. On an early return or a failed
  // query pf keeps its old values, and the alpha fields are not touched in any case.
  if (lpDTCon || !pf || !g_PrimarySD.lpDDData || !g_PrimarySD.lpDDData->lpSurface) return;
  PixelFormatDesc desc;
  desc.dwSize = 32;
  if (Failed(g_PrimarySD.lpDDData->lpSurface->GetPixelFormat(&desc))) return;
  // The shift is the position of the mask's lowest set bit. A 16-bit green mask of 0x07E0 gives
  // shift 5 and mask 63; an empty mask gives 0 for both.
  auto shiftOf = [&](DWORD mask, int* shift, int* outMask) {
    int s = 0;
    int bits = int(desc.dwRGBBitCount);
    while (s < bits && !(mask & (1u << s))) ++s;
    *shift = mask ? s : 0;
    *outMask = mask ? int(mask >> s) : 0;
  };
  shiftOf(desc.dwRBitMask, &pf->nRedShift, &pf->nRedMask);
  shiftOf(desc.dwGBitMask, &pf->nGreenShift, &pf->nGreenMask);
  shiftOf(desc.dwBBitMask, &pf->nBlueShift, &pf->nBlueMask);
}

// True means the code is not one of the listed errors, and nothing is logged.
bool ReportDDInitError(int error) {
  const char* name = nullptr;
  switch (error) {
    case 1:
      name = "CREATEEX_ERR";
      break;
    case 2:
      name = "SETCOOPLEVEL_ERR";
      break;
    case 3:
      name = "SETDISPLAYMODE_ERR";
      break;
    case 4:
      name = "CREATESURFACE_ERR";
      break;
    case 5:
      name = "GETATTACHEDSURFACE_ERR";
      break;
    case 6:
      name = "CREATEPALETTE_ERR";
      break;
    case 7:
      name = "SETPALETTE_ERR";
      break;
    case 10:
      name = "CLIPPER_ERR";
      break;
    case 11:
      name = "SETHWND_ERR";
      break;
    case 12:
      name = "SETCLIPPER_ERR";
      break;
    default:
      return true;
  }
  DebugLogPrintf("%s", name);
  return false;
}

bool DDInit(int useD3D, HWND hwnd, int width, int height, int bpp, int vsync, int windowed,
            int backBufferMode, int refreshRate, int vsyncForMode, DDSURFACEDATA* surfaces,
            cPictureEntry* entries, int count) {
  // The globals come first because the start-up routes read them: D3DInit uses g_DisplayMode and
  // DDInitFullScreen uses g_RefreshRate. After a failure, what was already created stays until
  // DDUnInit.
  g_bUseD3D = useD3D;
  g_hDDWnd = hwnd;
  g_ScreenSize = {width, height};
  g_ColorDepth = {bpp, bpp / 8};
  g_DisplayMode = {windowed, backBufferMode, vsync};
  g_RefreshRate = {refreshRate, vsyncForMode};
  g_SurfaceArray = {surfaces, entries, count};
  SetWaitFrameBackEnd(useD3D != 0);
  SetFullScreenBoxHook(&FullScreenBox);
  LogPrintf("VSync : %d", vsync);

  if (useD3D) {
    if (!D3DInit(hwnd, width, height, bpp, backBufferMode)) return false;
  } else if (windowed == 0) {
    // The earlier start-up is undone before the new DDCON is made, because DDUnInit deletes the
    // one in g_DrawBackend.
    if (g_bInitDone) DDShutdown();
    g_DrawBackend.lpDDCon = new DDCON();
    lpDDCon = g_DrawBackend.lpDDCon;
    DisplayHost().setWindowStyles(hwnd, kWsExTopmost, kWsPopup);
    int err = DDInitFullScreen(hwnd, width, height, bpp, backBufferMode);
    if (err != 0) {
      ReportDDInitError(err);
      return false;
    }
  } else {
    // Restoring the desktop mode needs the old DirectDraw object, which DDUnInit releases.
    if (lpDD) lpDD->RestoreDisplayMode();
    if (g_bInitDone) DDUnInit();
    g_DrawBackend.lpDDCon = new DDCON();
    lpDDCon = g_DrawBackend.lpDDCon;
    int err = DDInitWindow(hwnd);
    if (err != 0) {
      ReportDDInitError(err);
      return false;
    }
  }
  g_bGraphicsReady = 1;
  g_bInitDone = true;
  return true;
}

bool D3DInit(HWND hwnd, int width, int height, int bpp, int backBufferMode) {
  (void)backBufferMode;
  int ddi = DisplayHost().ddiVersion();
  if (ddi < 9) {
    LogPrintf("ビデオカードのドライバがDirectX9をサポートしていません！ %d", ddi);
    return false;
  }
  lpD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!lpD3D) {
    LogPrintf("ビデオカードがDirectX9をサポートしていません！");
    return false;
  }
  delete g_DrawBackend.lpDTCon;
  g_DrawBackend.lpDTCon = new DTCON();
  // From here on, code that tests lpDTCon takes its Direct3D path, even though the device does not
  // exist yet.
  lpDTCon = g_DrawBackend.lpDTCon;
  DTCON* con = lpDTCon;

  PresentParameters pp;
  if (g_DisplayMode.bWindowed == 1) {
    pp.Windowed = 1;
    // In a window, a size of 0 makes Direct3D use the client area of the window.
    pp.BackBufferWidth = 0;
    pp.BackBufferHeight = 0;
    pp.FullScreen_RefreshRateInHz = 0;
    if (g_DisplayMode.bVSync) {
      // The test flag only asks whether 60 Hz would be accepted; the mode changes in the second
      // call.
      if (DisplayHost().changeDisplaySettings(60, kCdsTest) != kDispChangeSuccessful) {
        LogPrintf("ChangeDisplaySettings != DISP_CHANGE_SUCCESSFUL");
      } else {
        LONG r = DisplayHost().changeDisplaySettings(60, kCdsFullScreen);
        if (r != kDispChangeSuccessful) LogPrintf("ChangeDisplaySettings Err = %x", unsigned(r));
      }
      DisplayMode mode;
      lpD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
      LogPrintf("RefreshRate : %d", int(mode.RefreshRate));
      // The rate is read back instead of relying on the call's result. At any rate but 60,
      // vertical sync is switched off, and the presentation interval below follows that.
      if (mode.RefreshRate != 60) {
        g_DisplayMode.bVSync = 0;
        LogPrintf("リフレッシュレートの変更に失敗しました！垂直同期が無効になります！");
      }
    }
    pp.PresentationInterval =
        g_DisplayMode.bVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  } else {
    pp.Windowed = 0;
    pp.BackBufferWidth = UINT(width);
    pp.BackBufferHeight = UINT(height);
    // Direct3D full screen asks for 60 Hz whatever g_RefreshRate holds.
    pp.FullScreen_RefreshRateInHz = 60;
    pp.PresentationInterval =
        g_DisplayMode.bVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  }

  con->nAdapter = 0;
  con->deviceType = D3DDEVTYPE_HAL;
  if (Failed(lpD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &con->caps))) {
    DebugLogPrintf("GetDeviceCaps Err");
  }
  pp.SwapEffect = (con->caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD
                                                                                : D3DSWAPEFFECT_COPY;
  con->bPow2 = (con->caps.TextureCaps & D3DPTEXTURECAPS_POW2) ? 1 : 0;
  con->bSquare = (con->caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;

  if (bpp == 16) {
    // Textures are A1R5G5B5 either way, but the full-screen back buffer is R5G6B5, so two pixel
    // formats are kept. Full red is 31 << 10 = 31744 in the first, leaving alpha aside, and 31 <<
    // 11 = 63488 in the second.
    con->backBufferFormat = pp.Windowed ? Format::A1R5G5B5 : Format::R5G6B5;
    con->textureFormat = Format::A1R5G5B5;
    SetFormat(&g_PixelFormat, 10, 5, 0, 15, 31, 31, 31, 1);
    if (pp.Windowed) {
      SetFormat(&g_BackBufferPixelFormat, 10, 5, 0, 15, 31, 31, 31, 1);
    } else {
      SetFormat(&g_BackBufferPixelFormat, 11, 5, 0, 16, 31, 63, 31, 0);
    }
  } else if (bpp == 32) {
    con->backBufferFormat = Format::X8R8G8B8;
    con->textureFormat = Format::A8R8G8B8;
    SetFormat(&g_PixelFormat, 16, 8, 0, 24, 255, 255, 255, 255);
    g_BackBufferPixelFormat = g_PixelFormat;
  } else {
    return false;
  }

  pp.BackBufferFormat = con->backBufferFormat;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = 0;
  pp.MultiSampleQuality = 0;
  pp.hDeviceWindow = nullptr;
  pp.EnableAutoDepthStencil = 0;
  // Direct3D needs a lockable back buffer for SetDialogBoxMode, which DDSetDialogMode calls.
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;

  // CreateDevice may write into the parameters it is given, so each attempt starts from a fresh
  // copy of pp.
  PresentParameters tried = pp;
  HRESULT hr = lpD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &tried, &lpDevice);
  if (Succeeded(hr)) {
    LogPrintf("Device HAL-HARD");
  } else {
    tried = pp;
    hr = lpD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                             &tried, &lpDevice);
    if (Failed(hr)) {
      lpDevice = nullptr;
      DebugLogPrintf("CreateDevice Err");
      return false;
    }
    LogPrintf("Device HAL-SOFT");
  }
  LogPrintf("%s", BackBufferFormatName(con->backBufferFormat));
  con->presentParameters = tried;
  con->displayFormat = tried.BackBufferFormat;

  SetD3DRenderStates();
  con->dwBltVertexColor = 0xFFFFFFFFu;
  con->dwBltColorOp = D3DTOP_MODULATE;
  con->dwBltAlphaOp = D3DTOP_SELECTARG1;

  // The back buffer's record.
  DDSURFACEDATA* bb = &g_BackBufferSD;
  DDReleaseSurfaceObjects(bb);
  AllocSurfaceBackend(bb);
  // The size comes from tried, not from width and height: a window asked for 0 × 0, and
  // CreateDevice fills in the real size.
  int bbWidth = int(tried.BackBufferWidth), bbHeight = int(tried.BackBufferHeight);
  bb->nWidth = bb->nTextureWidth = bbWidth;
  bb->nHeight = bb->nTextureHeight = bbHeight;
  bb->nDDMemory = 0;
  std::snprintf(bb->szSurfaceType, sizeof bb->szSurfaceType, "BackBuffer");
  DTDATA* dt = bb->lpDT;
  dt->nMemoryType = 0;
  dt->lpTexture = nullptr;
  // Lets DDSetRenderTarget accept this record although it has no texture.
  dt->bRenderTarget = 1;
  dt->bTransmit = 0;
  dt->nTextureID = 0;
  hr = lpDevice->CreateVertexBuffer(112, D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_MANAGED, &dt->lpVertexBuffer,
                                    nullptr);
  if (Failed(hr)) {
    dt->lpVertexBuffer = nullptr;
    LogPrintf("Back CreateVertexBuffer Err %x", unsigned(hr));
    return false;
  }
  // GetBackBuffer hands out a reference that the record now holds; DDUnInit releases the record
  // before the device.
  lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &dt->lpSurface);
  if (dt->lpSurface) dt->lpSurface->GetDesc(&dt->desc);
  // Number 0 belongs to the back buffer's record, so textures count from 1.
  con->nNextTextureID = 1;
  con->nFontCount = 0;

  // The virtual back buffer and the work surface.
  AllocSurfaceBackend(&g_VirBackBufferSD);
  SetVirtualBackBuffer(0);
  con->bFlushing = 0;
  DDCreateSurface(&g_VirBackBufferSD, bbWidth, bbHeight, 0, 0, 0, 0, 0);
  std::snprintf(g_VirBackBufferSD.szSurfaceType, sizeof g_VirBackBufferSD.szSurfaceType, "VirBackBuffer");
  DDCreateSurface(&g_WorkSD, bbWidth, bbHeight, 0, 0, 0, 0, 0);
  std::snprintf(g_WorkSD.szSurfaceType, sizeof g_WorkSD.szSurfaceType, "WorkSD");

  if (!pp.Windowed) HideCursorFully();
  return true;
}

int DDInitFullScreen(HWND hwnd, int width, int height, int bpp, int backBufferMode) {
  PresetDDSizes(width, height);
  if (Failed(DirectDrawCreateEx(nullptr, &lpDD))) {
    lpDD = nullptr;
    LogPrintf("DirectDrawCreateEx Err");
    return DDINIT_CREATEEX_ERR;
  }
  // Exclusive mode must come before SetDisplayMode and the flipping primary surface, since
  // DirectDraw refuses both without it.
  if (Failed(lpDD->SetCooperativeLevel(hwnd,
                                       dd::DDSCL_FULLSCREEN | dd::DDSCL_ALLOWREBOOT | dd::DDSCL_EXCLUSIVE))) {
    LogPrintf("SetCooperativeLevel Err");
    return DDINIT_SETCOOPLEVEL_ERR;
  }
  HRESULT hr;
  if (g_RefreshRate.bSetRate) {
    hr = lpDD->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bpp), DWORD(g_RefreshRate.nRate), 0);
    // When the wanted refresh rate is refused, a second try with 0 leaves the rate to the driver.
    if (Failed(hr)) hr = lpDD->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bpp), 0, 0);
  } else {
    hr = lpDD->SetDisplayMode(DWORD(width), DWORD(height), DWORD(bpp), 0, 0);
  }
  if (Failed(hr)) {
    LogPrintf("SetDisplayMode Err");
    return DDINIT_SETDISPLAYMODE_ERR;
  }
  SurfaceDesc desc;
  desc.dwFlags = dd::DDSD_CAPS | dd::DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = dd::DDSCAPS_PRIMARYSURFACE | dd::DDSCAPS_FLIP | dd::DDSCAPS_COMPLEX;
  // Mode 1 gives one back buffer, any other value two, which makes three surfaces in the flip
  // chain with the primary.
  desc.dwBackBufferCount = backBufferMode == 1 ? 1 : 2;
  dd::Surface* primary = nullptr;
  if (Failed(lpDD->CreateSurface(&desc, &primary, nullptr))) {
    LogPrintf("Primary CreateSurface Err");
    return DDINIT_CREATESURFACE_ERR;
  }
  AttachDDSurface(&g_PrimarySD, primary, "Primary");
  SurfaceCaps caps;
  caps.dwCaps = dd::DDSCAPS_BACKBUFFER;
  dd::Surface* back = nullptr;
  // The back buffer was created along with the primary as part of its flip chain, so it is fetched
  // rather than created.
  if (Failed(primary->GetAttachedSurface(&caps, &back))) {
    LogPrintf("GetAttachedSurface Err");
    return DDINIT_GETATTACHEDSURFACE_ERR;
  }
  AttachDDSurface(&g_BackBufferSD, back, "BackBuffer");
  if (!DDCreateSurface(&g_DDWorkSD, width, height, 0, 1, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;

  PaletteEntry entries[256];
  // The starting colours are a ramp: entry 100 is red 100, green 100, blue 0. Entry 0 becomes pure
  // blue below. The reserved flag marks entries whose colours may change later.
  for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(i), 0, dd::PC_RESERVED};
  entries[0].peBlue = 255;
  if (Failed(lpDD->CreatePalette(dd::DDPCAPS_8BIT | dd::DDPCAPS_ALLOW256, entries, &lpDDPalette, nullptr))) {
    lpDDPalette = nullptr;
    LogPrintf("CreatePalette Err");
    return DDINIT_CREATEPALETTE_ERR;
  }
  // Above 8 bits the palette object exists but is not attached to the primary; the pixel format is
  // read instead.
  if (bpp > 8) {
    GetPixelFormatShifts(&g_PixelFormat);
  } else if (Failed(primary->SetPalette(lpDDPalette))) {
    LogPrintf("SetPalette Err");
    return DDINIT_SETPALETTE_ERR;
  }
  HideCursorFully();
  return DDINIT_OK;
}

int DDInitWindow(HWND hwnd) {
  g_ClientRect = DisplayHost().clientRectOnScreen(hwnd);
  int width = g_ClientRect.right - g_ClientRect.left;
  int height = g_ClientRect.bottom - g_ClientRect.top;
  PresetDDSizes(width, height);
  g_DesktopBpp = DisplayHost().desktopBpp();

  if (Failed(DirectDrawCreateEx(nullptr, &lpDD))) {
    lpDD = nullptr;
    LogPrintf("DirectDrawCreateEx Err");
    return DDINIT_CREATEEX_ERR;
  }
  if (Failed(lpDD->SetCooperativeLevel(hwnd, dd::DDSCL_NORMAL))) {
    LogPrintf("SetCooperativeLevel Err");
    return DDINIT_SETCOOPLEVEL_ERR;
  }
  SurfaceDesc desc;
  desc.dwFlags = dd::DDSD_CAPS;
  desc.ddsCaps.dwCaps = dd::DDSCAPS_PRIMARYSURFACE;
  dd::Surface* primary = nullptr;
  if (Failed(lpDD->CreateSurface(&desc, &primary, nullptr))) {
    LogPrintf("Primary CreateSurface Err");
    return DDINIT_CREATESURFACE_ERR;
  }
  AttachDDSurface(&g_PrimarySD, primary, "Primary");
  // A window's primary surface cannot flip, so the back buffer is a surface of its own, the size
  // of the client area.
  if (!DDCreateSurface(&g_BackBufferSD, width, height, 0, 0, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;
  std::snprintf(g_BackBufferSD.szSurfaceType, sizeof g_BackBufferSD.szSurfaceType, "BackBuffer");
  if (!DDCreateSurface(&g_DDWorkSD, width, height, 0, 1, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;

  PaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    // Windows keeps the first and last ten palette entries for its own colours. With PC_EXPLICIT
    // the entry holds a hardware palette index, so entry 250 simply refers to system colour 250.
    bool system = i < 10 || i >= 246;
    entries[i] = system ? PaletteEntry{BYTE(i), 0, 0, dd::PC_EXPLICIT}
                        : PaletteEntry{BYTE(i), BYTE(i), 0, dd::PC_RESERVED};
  }
  if (Failed(lpDD->CreatePalette(dd::DDPCAPS_8BIT | dd::DDPCAPS_ALLOW256, entries, &lpDDPalette, nullptr))) {
    lpDDPalette = nullptr;
    LogPrintf("CreatePalette Err");
    return DDINIT_CREATEPALETTE_ERR;
  }
  // The desktop's depth decides here, not the bpp given to DDInit, because window mode sets no
  // display mode.
  if (g_DesktopBpp > 8) {
    GetPixelFormatShifts(&g_PixelFormat);
  } else if (Failed(primary->SetPalette(lpDDPalette))) {
    LogPrintf("SetPalette Err");
    return DDINIT_SETPALETTE_ERR;
  }
  // The primary surface covers the whole desktop. A clipper tied to the window keeps blits inside
  // its visible part, and it needs the window handle before it is attached.
  if (Failed(lpDD->CreateClipper(0, &lpDDClipper, nullptr))) {
    lpDDClipper = nullptr;
    LogPrintf("CreateClipper Err");
    return DDINIT_CLIPPER_ERR;
  }
  if (Failed(lpDDClipper->SetHWnd(0, hwnd))) {
    LogPrintf("SetHWnd Err");
    return DDINIT_SETHWND_ERR;
  }
  if (Failed(primary->SetClipper(lpDDClipper))) {
    LogPrintf("SetClipper Err");
    return DDINIT_SETCLIPPER_ERR;
  }
  ShowCursorFully();
  return DDINIT_OK;
}

void DDUnInit() {
  // Each half runs only while its library object exists, so a second call finds nothing to release
  // in either.
  if (lpDD) {
    ReleaseArray();
    SafeRelease(lpDDClipper);
    SafeRelease(lpDDPalette);
    DDReleaseSurface(&g_BackBufferSD);
    DDReleaseSurface(&g_PrimarySD);
    DDReleaseSurface(&g_DDWorkSD);
    // Release returns the references still held. Anything but 0 means that some object was not
    // given back, and the box reports it.
    uint32_t left = lpDD->Release();
    if (left != 0) DisplayHost().messageBox(nullptr, "解放漏れがあります", "DirectDraw", MB_ICONERROR);
    lpDD = nullptr;
    delete g_DrawBackend.lpDDCon;
    g_DrawBackend.lpDDCon = nullptr;
    lpDDCon = nullptr;
  }
  if (lpD3D) {
    ReleaseArray();
    DDReleaseSurface(&g_WorkSD);
    DDReleaseSurface(&g_VirBackBufferSD);
    DDReleaseSurface(&g_BackBufferSD);
    // Records outside the array that their owners did not release keep no
    // objects of a device that is going away.
    while (!g_SurfaceList.empty()) {
      DDSURFACEDATA* sd = g_SurfaceList.front();
      // The record leaves the list before it is released, so the loop does not depend on
      // DDReleaseSurface to shorten the list.
      g_SurfaceList.pop_front();
      DDReleaseSurface(sd);
    }
    SafeRelease(lpDevice);
    SafeRelease(lpD3D);
    delete g_DrawBackend.lpDTCon;
    g_DrawBackend.lpDTCon = nullptr;
    lpDTCon = nullptr;
  }
  // A start-up that failed before its device object existed leaves only the state.
  if (!lpD3D && !lpDD) DeleteBackend();
  g_bGraphicsReady = 0;
  SetFullScreenBoxHook(nullptr);
}

void DDShutdown() { DDUnInit(); }

void SetD3DRenderStates() {
  if (!lpDevice) return;
  // With no culling, a quad whose corners run the other way round still shows; with no depth test,
  // later quads cover earlier ones.
  lpDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  lpDevice->SetRenderState(D3DRS_ZENABLE, 0);
  lpDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // The result is source * alpha + target * (1 - alpha), so alpha 0 leaves the target as it was.
  lpDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  lpDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  lpDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  lpDevice->SetRenderState(D3DRS_COLORVERTEX, 1);
  for (DWORD s = 0; s < 2; ++s) {
    lpDevice->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    lpDevice->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // Point sampling takes one texel without mixing in its neighbours, so colours are not blended
    // across the edge of a transparent area.
    lpDevice->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    lpDevice->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }
}

bool DDBeginScene() {
  if (!lpDevice || !lpDTCon) return false;
  // Direct3D refuses a second BeginScene inside an open scene, so a repeated call just succeeds.
  // Calls are not counted: one DDEndScene closes the scene however often this was called.
  if (lpDTCon->bSceneOpen) return true;
  HRESULT hr = lpDevice->BeginScene();
  if (Failed(hr)) {
    LogPrintf("BeginScene Err %x", unsigned(hr));
    return false;
  }
  lpDTCon->bSceneOpen = 1;
  return true;
}

void DDEndScene() {
  if (!lpDevice || !lpDTCon || !lpDTCon->bSceneOpen) return;
  lpDevice->EndScene();
  lpDTCon->bSceneOpen = 0;
}

bool DDSetRenderTarget(DDSURFACEDATA* sd) {
  // False leaves the current target in place. BuildMirroredFrames relies on this to clear a
  // texture's own pixels when it cannot be a target.
  if (!lpDevice || !sd || !sd->lpDT || !sd->lpDT->bRenderTarget) return false;
  HRESULT hr = lpDevice->SetRenderTarget(0, sd->lpDT->lpSurface);
  if (Failed(hr)) {
    LogPrintf("SetRenderTarget Err %x (%s)", unsigned(hr), sd->szFileName);
    return false;
  }
  return true;
}

void DDRestoreRenderTarget() {
  // Without a default target the current one stays set.
  if (lpDTCon && lpDTCon->lpDefaultRenderTarget) DDSetRenderTarget(lpDTCon->lpDefaultRenderTarget);
}

bool DDSetDialogMode(int on) {
  // In a window, boxes can appear over the picture without any switching, so there is nothing to
  // do.
  if (g_DisplayMode.bWindowed == 1) return true;
  if (lpDTCon) {
    if (!lpDevice) return false;
    if (on) {
      // The scene is closed and not opened again when the dialog mode ends; drawing after a box
      // must go through DDBeginScene.
      DDEndScene();
      if (Failed(lpDevice->SetDialogBoxMode(1))) {
        DebugLogPrintf("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
        return false;
      }
      ShowCursor(1);
    } else {
      HideCursorFully();
      if (Failed(lpDevice->SetDialogBoxMode(0))) return false;
    }
    return true;
  }
  if (lpDD) {
    if (on) {
      // GDI draws on one surface of the flip chain, which may not be the one on screen. This
      // brings it to the front so that the box can be seen.
      if (Failed(lpDD->FlipToGDISurface())) return false;
      ShowCursor(1);
    } else {
      HideCursorFully();
    }
  }
  return true;
}

// Returns 1 when the box was shown and 0 when dialog mode was refused; the button pressed is not
// passed on. Null texts are shown as empty ones.
int DDMesBox(const char* text, const char* caption, UINT type) {
  if (!DDSetDialogMode(1)) {
    DebugLogPrintf("DDMesBox 失敗! %s, %s", text ? text : "", caption ? caption : "");
    return 0;
  }
  DisplayHost().messageBox(g_hDDWnd, text ? text : "", caption ? caption : "", type);
  DDSetDialogMode(0);
  return 1;
}
