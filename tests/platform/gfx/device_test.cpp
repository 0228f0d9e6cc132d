// Start-up of both back ends, display modes, the fixed surfaces, dialog mode.
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "gfx_fixture.h"

namespace gfxtest {
namespace {

using namespace soft;

// Starts the graphics layer through Init on simulated hardware and checks the global state, the
// two logs and the message boxes it leaves behind. A successful start sets either lpDTCon for
// Direct3D or lpDDCon for DirectDraw, and the other stays null. Faults and display settings that
// should affect the start are placed between SetUp and Init; those for later calls are placed
// after Init. A test that starts more than once runs TearDown and SetUp in between, unless the
// restart itself is what it checks.
class DeviceTest : public GfxTest {};

// One start and what it must produce. backBufferName is null for DirectDraw and may be used only
// in the Direct3D branch.
struct StartCase {
  Mode mode;
  const char* backBufferName;  // Direct3D: the format line in the main log
  Format backBuffer;           // the back buffer's pixels
  Format texture;              // Direct3D texture format (Unknown for DirectDraw)
};

TEST_F(DeviceTest, EveryBackEndAndDepthStarts) {
  // Direct3D in 16-bit full screen is the one row where the back buffer and the textures differ in
  // the width of a colour field: green has 6 bits on screen and 5 in textures.
  const StartCase cases[] = {
      {{Backend::D3D, 16, 1}, "A1R5G5B5", Format::A1R5G5B5, Format::A1R5G5B5},
      {{Backend::D3D, 16, 0}, "R5G6B5", Format::R5G6B5, Format::A1R5G5B5},
      {{Backend::D3D, 32, 1}, "X8R8G8B8", Format::X8R8G8B8, Format::A8R8G8B8},
      {{Backend::D3D, 32, 0}, "X8R8G8B8", Format::X8R8G8B8, Format::A8R8G8B8},
      {{Backend::DD, 8, 0}, nullptr, Format::P8, Format::Unknown},
      {{Backend::DD, 16, 0}, nullptr, Format::R5G6B5, Format::Unknown},
      {{Backend::DD, 32, 0}, nullptr, Format::X8R8G8B8, Format::Unknown},
      {{Backend::DD, 8, 1}, nullptr, Format::P8, Format::Unknown},
      {{Backend::DD, 16, 1}, nullptr, Format::R5G6B5, Format::Unknown},
      {{Backend::DD, 32, 1}, nullptr, Format::X8R8G8B8, Format::Unknown},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    TearDown();
    SetUp();
    // Init must succeed before any of the globals below are read; a failed ASSERT ends the test
    // here and not just this row.
    ASSERT_TRUE(Init(c.mode));
    EXPECT_EQ(g_bGraphicsReady, 1);
    std::string log = MainLog();
    EXPECT_TRUE(Contains(log, "VSync : 1")) << log;
    ASSERT_TRUE(g_BackBufferSD.HasSurface());
    EXPECT_EQ(PixelsOf(&g_BackBufferSD).format(), c.backBuffer);
    EXPECT_EQ(g_BackBufferSD.nWidth, 640);
    EXPECT_EQ(g_BackBufferSD.nHeight, 480);
    if (c.mode.backend == Backend::D3D) {
      EXPECT_NE(lpDTCon, nullptr);
      EXPECT_EQ(lpDDCon, nullptr);
      EXPECT_TRUE(Contains(log, "Device HAL-HARD"));
      EXPECT_TRUE(Contains(log, c.backBufferName)) << log;
      EXPECT_EQ(lpDTCon->textureFormat, c.texture);
      EXPECT_STREQ(g_BackBufferSD.szSurfaceType, "BackBuffer");
      EXPECT_STREQ(g_VirBackBufferSD.szSurfaceType, "VirBackBuffer");
      EXPECT_STREQ(g_WorkSD.szSurfaceType, "WorkSD");
      EXPECT_EQ(g_BackBufferSD.lpDT->nTextureID, 0);
      EXPECT_EQ(lpDTCon->dwBltAlphaOp, d3d::D3DTOP_SELECTARG1);
      EXPECT_EQ(lpDTCon->lpDefaultRenderTarget, &g_BackBufferSD);
      // The virtual back buffer and the work surface are restore candidates;
      // the back buffer is not.
      EXPECT_EQ(g_SurfaceList.size(), 2u);
    } else {
      EXPECT_EQ(lpDTCon, nullptr);
      EXPECT_NE(lpDDCon, nullptr);
      EXPECT_TRUE(g_DDWorkSD.HasSurface());
      EXPECT_EQ(g_DDWorkSD.nDDMemory, 1);
      // The DirectDraw work surface must lie in system memory.
      EXPECT_FALSE(g_DDWorkSD.lpDDData->lpSurface->inVideoMemory());
    }
  }
}

TEST_F(DeviceTest, PixelFormatsPerDepth) {
  struct Case {
    Mode mode;
    // Values are the shifts of red, green, blue and alpha, then their masks. The 565 row has green
    // mask 63 and alpha mask 0, so it carries no alpha.
    cPixelFormat textures, backBuffer;
  };
  const Case cases[] = {
      {{Backend::D3D, 16, 1}, {10, 5, 0, 15, 31, 31, 31, 1}, {10, 5, 0, 15, 31, 31, 31, 1}},
      {{Backend::D3D, 16, 0}, {10, 5, 0, 15, 31, 31, 31, 1}, {11, 5, 0, 16, 31, 63, 31, 0}},
      {{Backend::D3D, 32, 1}, {16, 8, 0, 24, 255, 255, 255, 255}, {16, 8, 0, 24, 255, 255, 255, 255}},
  };
  auto same = [](const cPixelFormat& a, const cPixelFormat& b) {
    return a.nRedShift == b.nRedShift && a.nGreenShift == b.nGreenShift && a.nBlueShift == b.nBlueShift &&
           a.nAlphaShift == b.nAlphaShift && a.nRedMask == b.nRedMask && a.nGreenMask == b.nGreenMask &&
           a.nBlueMask == b.nBlueMask && a.nAlphaMask == b.nAlphaMask;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(c.mode));
    EXPECT_TRUE(same(g_PixelFormat, c.textures));
    // The back buffer has a format of its own, because 16-bit full screen differs from the
    // textures; code that writes to it must not use g_PixelFormat there.
    EXPECT_TRUE(same(g_BackBufferPixelFormat, c.backBuffer));
  }
  // DirectDraw reads the fields from the display's masks (565 and 555).
  for (bool rgb555 : {false, true}) {
    TearDown();
    SetUp();
    // Has to be set before Init, which takes the shifts and masks from the display. 555 moves red
    // from shift 11 to 10 and narrows green from 63 to 31.
    Hardware::Get().config.rgb555 = rgb555;
    ASSERT_TRUE(Init(Backend::DD, 16, 0));
    EXPECT_EQ(g_PixelFormat.nRedShift, rgb555 ? 10 : 11);
    EXPECT_EQ(g_PixelFormat.nGreenMask, rgb555 ? 31 : 63);
    EXPECT_EQ(g_PixelFormat.nBlueShift, 0);
    EXPECT_EQ(g_PixelFormat.nBlueMask, 31);
  }
}

TEST_F(DeviceTest, Direct3DRefusesOldDriversAndOtherDepths) {
  // Version 8 is below what Direct3D 9 needs, so the start is refused with the number in the log.
  DisplayHost().ddiVersion = [] { return 8; };
  EXPECT_FALSE(Init(Backend::D3D, 32));
  EXPECT_TRUE(Contains(MainLog(), "ビデオカードのドライバがDirectX9をサポートしていません！ 8"));
  EXPECT_EQ(g_bGraphicsReady, 0);

  TearDown();
  SetUp();
  DisplayHost().ddiVersion = [] { return 99999; };  // unknown version passes
  EXPECT_TRUE(Init(Backend::D3D, 32));

  TearDown();
  SetUp();
  // The depth is refused after the VSync line is logged and before a device line appears, which
  // the two log checks below pin down.
  EXPECT_FALSE(Init(Backend::D3D, 24));
  std::string log = MainLog();
  EXPECT_TRUE(Contains(log, "VSync : 1"));
  EXPECT_FALSE(Contains(log, "Device HAL"));

  TearDown();
  SetUp();
  // Here the Direct3D object itself cannot be made, and the log text differs from the one for an
  // old driver.
  Hardware::Get().SetFault(Fault::Direct3DCreate);
  EXPECT_FALSE(Init(Backend::D3D, 32));
  EXPECT_TRUE(Contains(MainLog(), "ビデオカードがDirectX9をサポートしていません！"));
}

TEST_F(DeviceTest, DeviceCreationFallsBackToSoftwareThenToDirectDraw) {
  // Only the hardware attempt fails, so Init still succeeds and the log names the software device.
  Hardware::Get().SetFault(Fault::CreateDeviceHardware);
  ASSERT_TRUE(Init(Backend::D3D, 32));
  EXPECT_TRUE(Contains(MainLog(), "Device HAL-SOFT"));

  TearDown();
  SetUp();
  Hardware::Get().SetFault(Fault::CreateDeviceHardware);
  // With both attempts failing, Init returns false and the error goes to the trace log only, not
  // to the main log.
  Hardware::Get().SetFault(Fault::CreateDeviceSoftware);
  ASSERT_FALSE(Init(Backend::D3D, 32));
  EXPECT_TRUE(Contains(TraceLog(), "CreateDevice Err"));
  EXPECT_FALSE(Contains(MainLog(), "CreateDevice Err"));
  // The state made before the failure is removed, then DirectDraw starts.
  EXPECT_NE(lpDTCon, nullptr);
  // A failed Init leaves lpDTCon set. Code that picks the back end by this pointer would keep
  // taking the Direct3D way until DDUnInit clears it.
  DDUnInit();
  EXPECT_EQ(lpDTCon, nullptr);
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_NE(lpDDCon, nullptr);
  // Drawing takes the DirectDraw way: a fill reaches the DirectDraw surface.
  g_Palette[5] = {10, 20, 30, 0};
  DDFillRect(&g_BackBufferSD, 0, 0, 4, 4, 5);
  // Palette entry 5 holds 10, 20 and 30, which are 0x0A, 0x14 and 0x1E in the pixel.
  EXPECT_EQ(At(&g_BackBufferSD, 1, 1), 0x0A141Eu);
}

TEST_F(DeviceTest, WindowedVSyncNeedsSixtyHertz) {
  Hardware::Get().config.refreshRate = 75;
  // The last two arguments ask for a window and for vertical sync. At 75 Hz the start succeeds,
  // but sync is switched off and the present interval becomes immediate.
  ASSERT_TRUE(Init(Backend::D3D, 32, 1, 1));
  std::string log = MainLog();
  EXPECT_TRUE(Contains(log, "RefreshRate : 75"));
  EXPECT_TRUE(Contains(log, "リフレッシュレートの変更に失敗しました！垂直同期が無効になります！"));
  EXPECT_EQ(g_DisplayMode.bVSync, 0);
  EXPECT_EQ(lpDTCon->presentParameters.PresentationInterval, d3d::D3DPRESENT_INTERVAL_IMMEDIATE);

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::D3D, 32, 1, 1));
  EXPECT_TRUE(Contains(MainLog(), "RefreshRate : 60"));
  EXPECT_EQ(g_DisplayMode.bVSync, 1);
  EXPECT_EQ(lpDTCon->presentParameters.PresentationInterval, d3d::D3DPRESENT_INTERVAL_DEFAULT);

  // A display that refuses the test change is reported and still measured.
  TearDown();
  SetUp();
  // Refuses only the test call with -2 and accepts a real change, so the failure must be logged
  // without stopping the start.
  DisplayHost().changeDisplaySettings = [](int, DWORD flags) { return flags == kCdsTest ? LONG(-2) : 0; };
  ASSERT_TRUE(Init(Backend::D3D, 32, 1, 1));
  EXPECT_TRUE(Contains(MainLog(), "ChangeDisplaySettings != DISP_CHANGE_SUCCESSFUL"));
}

TEST_F(DeviceTest, DirectDrawStartFailuresGiveTheirNumbers) {
  struct Case {
    Fault fault;
    int windowed;
    const char* mainText;
    const char* traceName;
  };
  // The windowed column matters: the clipper steps are reached only in a window, while the display
  // mode and attached surface steps belong to full screen. The palette row fails at 16 bits too,
  // so a palette is made at that depth as well.
  const Case cases[] = {
      {Fault::DirectDrawCreate, 0, "DirectDrawCreateEx Err", "CREATEEX_ERR"},
      {Fault::SetCooperativeLevel, 0, "SetCooperativeLevel Err", "SETCOOPLEVEL_ERR"},
      {Fault::SetDisplayMode, 0, "SetDisplayMode Err", "SETDISPLAYMODE_ERR"},
      {Fault::CreatePrimary, 0, "Primary CreateSurface Err", "CREATESURFACE_ERR"},
      {Fault::GetAttachedSurface, 0, "GetAttachedSurface Err", "GETATTACHEDSURFACE_ERR"},
      {Fault::CreatePalette, 0, "CreatePalette Err", "CREATEPALETTE_ERR"},
      {Fault::CreateClipper, 1, "CreateClipper Err", "CLIPPER_ERR"},
      {Fault::SetHWnd, 1, "SetHWnd Err", "SETHWND_ERR"},
      {Fault::SetClipper, 1, "SetClipper Err", "SETCLIPPER_ERR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.traceName);
    TearDown();
    SetUp();
    Hardware::Get().SetFault(c.fault);
    EXPECT_FALSE(Init(Backend::DD, 16, c.windowed));
    EXPECT_TRUE(Contains(MainLog(), c.mainText)) << MainLog();
    EXPECT_TRUE(Contains(TraceLog(), c.traceName));
    EXPECT_EQ(g_bGraphicsReady, 0);
    // DDUnInit must cope with a start that stopped at any of these steps and still leave both
    // pointers null.
    DDUnInit();
    EXPECT_EQ(lpDDCon, nullptr);
    EXPECT_EQ(lpDD, nullptr);
  }
  // The mode with the rate is retried without it.
  TearDown();
  SetUp();
  // Only the call that names a refresh rate fails; the second attempt without one lets Init
  // succeed.
  Hardware::Get().SetFault(Fault::SetDisplayModeWithRate);
  EXPECT_TRUE(Init(Backend::DD, 16, 0));
  EXPECT_TRUE(ReportDDInitError(0));
  EXPECT_TRUE(ReportDDInitError(8));
}

TEST_F(DeviceTest, FullScreenStylesAndCursor) {
  LONG ex = 0, style = 0;
  // Records the styles that the start sets, since no real window is there to be asked.
  DisplayHost().setWindowStyles = [&](HWND, LONG e, LONG s) { ex = e, style = s; };
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  EXPECT_EQ(ex, kWsExTopmost);
  EXPECT_EQ(style, kWsPopup);
  // Windows hides the cursor while its display count is below zero.
  EXPECT_LT(CursorDisplayCount(), 0);
  // A second full-screen start first takes the first one down.
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  EXPECT_NE(lpDD, nullptr);
  DDUnInit();
  EXPECT_TRUE(Boxes().empty()) << "no object may outlive the display object";
}

TEST_F(DeviceTest, ALeakedDirectDrawObjectIsReportedOnce) {
  ASSERT_TRUE(Init(Backend::DD, 16, 1));
  soft::dd::DirectDraw* dd = lpDD;
  // The extra reference keeps the object alive when DDUnInit releases its own, which is how a leak
  // shows itself.
  dd->AddRef();
  DDUnInit();
  auto b = Boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].text, "解放漏れがあります");
  EXPECT_EQ(b[0].caption, "DirectDraw");
  // The globals are cleared even though the object still lives, so later code cannot use it
  // through them.
  EXPECT_EQ(lpDD, nullptr);
  EXPECT_EQ(lpDDCon, nullptr);
  EXPECT_EQ(g_bGraphicsReady, 0);
  // Gives back the test's own reference through the saved pointer, as lpDD is already null. The
  // second DDUnInit then finds nothing to report and the count stays at one box.
  dd->Release();
  DDUnInit();
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(DeviceTest, ScenesAndRenderTargets) {
  EXPECT_FALSE(DDBeginScene());  // no device
  ASSERT_TRUE(Init(Backend::D3D, 32));
  EXPECT_TRUE(DDBeginScene());
  // Opening an open scene succeeds and is not counted: the single DDEndScene below closes it.
  EXPECT_TRUE(DDBeginScene());  // already open
  DDEndScene();
  EXPECT_EQ(lpDTCon->bSceneOpen, 0);
  Hardware::Get().SetFault(Fault::BeginScene);
  EXPECT_FALSE(DDBeginScene());
  EXPECT_TRUE(Contains(MainLog(), "BeginScene Err"));
  // A fault stays active until it is cleared, and this one would make later scene starts fail too.
  Hardware::Get().SetFault(Fault::BeginScene, false);

  DDSURFACEDATA sys;
  ASSERT_TRUE(DDCreateSurface(&sys, 8, 8, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  // A surface in system memory is refused as a render target; the one made with
  // DTMEMORYTYPE_VIDEO_RT is accepted.
  EXPECT_FALSE(DDSetRenderTarget(&sys));
  DDSURFACEDATA rt;
  ASSERT_TRUE(DDCreateSurface(&rt, 8, 8, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  EXPECT_TRUE(DDSetRenderTarget(&rt));
  Hardware::Get().SetFault(Fault::SetRenderTarget);
  EXPECT_FALSE(DDSetRenderTarget(&rt));
  EXPECT_TRUE(Contains(MainLog(), "SetRenderTarget Err"));
  Hardware::Get().SetFault(Fault::SetRenderTarget, false);
}

TEST_F(DeviceTest, DialogModeAndBoxes) {
  // In a window: nothing to switch, the box is shown all the same.
  ASSERT_TRUE(Init(Backend::D3D, 32, 1));
  EXPECT_TRUE(DDSetDialogMode(1));
  // 1 is also the value of IDOK. In a window the box appears without any change of dialog mode.
  EXPECT_EQ(DDMesBox("text", "caption", MB_OK), 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "text");

  // Full screen: the device's dialog mode brackets the box; the cursor shows
  // during it and hides again after.
  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::D3D, 32, 0));
  // -100 is a marker that no normal cursor count reaches; if it remains, the box was not shown.
  int cursorDuringBox = -100;
  bool dialogDuringBox = false;
  // Runs while the box is open, the only moment when the temporary cursor and dialog state can be
  // observed.
  DisplayHost().messageBox = [&](HWND, const std::string&, const std::string&, UINT) {
    cursorDuringBox = CursorDisplayCount();
    dialogDuringBox = lpDevice->dialogMode();
    return IDOK;
  };
  EXPECT_EQ(DDMesBox("a", "b", MB_OK), 1);
  // A count of zero or more means a visible cursor; after the box it must be below zero again.
  EXPECT_GE(cursorDuringBox, 0);
  EXPECT_TRUE(dialogDuringBox);
  EXPECT_FALSE(lpDevice->dialogMode());
  EXPECT_LT(CursorDisplayCount(), 0);
  // The core's boxes go the same way while full screen.
  cursorDuringBox = -100;
  // ErrorBox belongs to the core, yet it must show the cursor in the same way. The marker is reset
  // first so that the earlier box cannot satisfy the check.
  ErrorBox("problem");
  EXPECT_GE(cursorDuringBox, 0);

  Hardware::Get().SetFault(Fault::SetDialogBoxMode);
  // When dialog mode cannot be entered, the call returns 0 and the text and caption go to the
  // trace log.
  EXPECT_EQ(DDMesBox("x", "y", MB_OK), 0);
  EXPECT_TRUE(Contains(TraceLog(), "DDMesBox 失敗! x, y"));

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  // DirectDraw enters dialog mode by flipping to the GDI surface, so a failed flip makes
  // DDSetDialogMode return false.
  Hardware::Get().SetFault(Fault::FlipToGdiSurface);
  EXPECT_FALSE(DDSetDialogMode(1));
}

}  // namespace
}  // namespace gfxtest
