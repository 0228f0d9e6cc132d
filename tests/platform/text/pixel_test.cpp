// Pixel access to surface records and the palette-less colour operations,
// on the emulated hardware of each back end and depth.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx_fixture.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_unpal.h"

namespace {

using kvtext::Backend;

class PixelTest : public ::testing::TestWithParam<Backend>, public kvtext::GfxFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(Start(GetParam())) << GetParam().name; }
  bool d3d() const { return GetParam().d3d; }
  int bpp() const { return GetParam().bpp; }
  // A blank surface record filled pixel by pixel through a lock.
  template <class F>
  void Fill(DDSURFACEDATA* sd, int w, int h, F value) {
    ASSERT_TRUE(DDCreateSurface(sd, w, h, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) lock.Put(x, y, value(x, y));
  }
  uint32_t At(DDSURFACEDATA* sd, int x, int y) {
    cSurfaceLock lock(sd);
    return lock.m_lpPixels ? lock.Get(x, y) : 0xDEADBEEF;
  }
};

const Backend kAll[] = {
    {true, 16, true, "D3D16"}, {true, 16, false, "D3D16FullScreen"}, {true, 32, true, "D3D32"},
    {false, 8, false, "DD8"},  {false, 16, false, "DD16"},           {false, 32, false, "DD32"},
};

TEST_P(PixelTest, LockGivesDepthPitchAndKeepsWrites) {
  DDSURFACEDATA sd;
  const int w = 7, h = 5;
  Fill(&sd, w, h, [](int x, int y) { return uint32_t(0x30 + x + 8 * y); });
  cSurfaceLock lock(&sd);
  ASSERT_NE(lock.m_lpPixels, nullptr);
  EXPECT_EQ(lock.m_lpSD, &sd);
  EXPECT_EQ(lock.m_nBitsPerPixel, bpp());
  EXPECT_EQ(lock.m_nBytesPerPixel, bpp() / 8);
  EXPECT_GT(lock.m_nPitch, w);  // the rows are padded
  // Written through one lock, read through the next (render targets go
  // through their system copy both ways).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(lock.Get(x, y), uint32_t(0x30 + x + 8 * y)) << x << "," << y;
}

TEST_P(PixelTest, AliasAndVirtualBackBufferLockWhatTheyShow) {
  if (!d3d()) GTEST_SKIP() << "aliases and the virtual back buffer are Direct3D's";
  DDSURFACEDATA pic;
  Fill(&pic, 4, 4, [](int, int) { return 0x1234u; });
  DDSURFACEDATA alias;
  alias.lpAlias = &pic;
  {
    cSurfaceLock lock(&alias);
    EXPECT_EQ(lock.m_lpSD, &pic);
    EXPECT_EQ(lock.Get(1, 1), 0x1234u);
  }
  SetVirtualBackBuffer(1);
  {
    cSurfaceLock lock(&g_BackBufferSD);
    EXPECT_EQ(lock.m_lpSD, &g_VirBackBufferSD);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    lock.Put(2, 3, 0x4321);
  }
  EXPECT_EQ(At(&g_VirBackBufferSD, 2, 3), 0x4321u);
  SetVirtualBackBuffer(0);
  {
    cSurfaceLock lock(&g_BackBufferSD);  // the back buffer is lockable in place
    EXPECT_EQ(lock.m_lpSD, &g_BackBufferSD);
    EXPECT_NE(lock.m_lpPixels, nullptr);
  }
}

TEST_P(PixelTest, FailedLocksLeaveNoPixels) {
  DDSURFACEDATA none;  // never created
  cSurfaceLock lock(&none);
  EXPECT_EQ(lock.m_lpPixels, nullptr);
  cSurfaceLock null(nullptr);
  EXPECT_EQ(null.m_lpSD, nullptr);
  if (d3d()) {
    DDSURFACEDATA sd;
    Fill(&sd, 2, 2, [](int, int) { return 1u; });
    soft::Hardware::Get().SetFault(soft::Fault::LockRect);
    cSurfaceLock failed(&sd);
    EXPECT_EQ(failed.m_lpPixels, nullptr);
    soft::Hardware::Get().SetFault(soft::Fault::LockRect, false);
    EXPECT_NE(Trace().find("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )"),
              std::string::npos);
    cSurfaceLock again(&sd);  // nothing stayed locked
    EXPECT_NE(again.m_lpPixels, nullptr);
  }
}

// A row padding that is no whole number of pixels: rows step by the bytes of
// the pitch, so every pixel lands where the surface itself keeps it.
TEST_P(PixelTest, OddPitchRowsLandWhereTheSurfaceKeepsThem) {
  if (!d3d()) GTEST_SKIP() << "the emulated DirectDraw surfaces are read back through the lock only";
  soft::Hardware::Get().config.pitchPadding = 13;
  DDSURFACEDATA sd;
  const int w = 5, h = 4;
  Fill(&sd, w, h, [](int x, int y) { return uint32_t(0x40 + x + 8 * y); });
  const soft::PixelSurface& px = sd.lpDT->lpSurface->pixels();
  ASSERT_NE(px.pitch() % px.bytes(), 0) << "the padding must leave a partial pixel";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(px.Get(x, y), uint32_t(0x40 + x + 8 * y)) << x << "," << y;
  cSurfaceLock lock(&sd);
  ASSERT_NE(lock.m_lpPixels, nullptr);
  EXPECT_EQ(lock.m_nPitchBytes, px.pitch());
  EXPECT_EQ(lock.m_nWidth, px.width());
  EXPECT_EQ(lock.Get(w - 1, h - 1), uint32_t(0x40 + (w - 1) + 8 * (h - 1)));
}

TEST_P(PixelTest, DDLockAndPaletteToPixelPerBackEnd) {
  DDSURFACEDATA sd;
  ASSERT_TRUE(DDCreateSurface(&sd, 3, 3, 0, 1, 0, 0, 0));
  soft::dd::SurfaceDesc desc;
  uint8_t* px = nullptr;
  EXPECT_TRUE(DDLock(&sd, &desc, &px, bpp()));
  if (d3d()) {
    EXPECT_EQ(px, nullptr);
    EXPECT_NE(Trace().find("D3DではDDLockは未対応"), std::string::npos);
    EXPECT_EQ(DDPalToRGB16({31, 63, 31, 0}), 0);
    EXPECT_NE(Trace().find("DDPalToRGB16はDirect3Dでは未対応"), std::string::npos);
    return;
  }
  EXPECT_NE(px, nullptr);
  EXPECT_GE(desc.lPitch, 3 * bpp() / 8 + 12);
  DDUnlock(&sd);
  if (bpp() == 16) {
    EXPECT_EQ(DDPalToRGB16({31, 63, 31, 0}), 0xFFFF);
    EXPECT_EQ(DDPalToRGB16({31, 0, 0, 0}), 0xF800);
    EXPECT_EQ(DDPalToRGB16({0xFF, 0, 0, 0}), 0xF800);  // fields are masked, never spill
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, PixelTest, ::testing::ValuesIn(kAll), kvtext::BackendName);

// ---- the palette cells of a picture --------------------------------------------------

class UnPalTest : public PixelTest {};

TEST_P(UnPalTest, PaletteCellsPerBackEndAndDepth) {
  // Cell n holds a colour made from n; cell 5 is transparent (alpha 0).
  const cPixelFormat pf = g_PixelFormat;
  auto cell = [&](int n) -> uint32_t {
    if (bpp() == 32)
      return (n == 5 ? 0u : 0x80u << 24) | uint32_t(n) << 16 | uint32_t(255 - n) << 8 | uint32_t(n / 2);
    int a = n == 5 ? 0 : 1;
    return PackPixel(pf, n % 32, (n / 2) % (pf.nGreenMask + 1), 31 - n % 32, a);
  };
  DDSURFACEDATA pic;
  Fill(&pic, 16, 24, [&](int x, int y) { return y >= 8 ? cell(x + 16 * (y - 8)) : 0xFFFFu; });
  DDPALENTRY pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = {1, 2, 3, 9};
  EXPECT_EQ(DDSetPalette_UnPal(pal, &pic), 1);
  for (int n : {0, 5, 17, 255}) {
    DDPALENTRY e = pal[n];
    uint32_t p = cell(n);
    if (bpp() == 8) {
      EXPECT_EQ(e.peRed, 1) << n;  // 8 bits: the hardware palette does this
      continue;
    }
    if (d3d() && n == 5) {
      EXPECT_EQ(e.peRed, 1);  // transparent cells keep their entry
      EXPECT_EQ(e.peFlags, 9);
      continue;
    }
    if (bpp() == 32) {
      EXPECT_EQ(e.peRed, BYTE(p >> 16)) << n;
      EXPECT_EQ(e.peGreen, BYTE(p >> 8)) << n;
      EXPECT_EQ(e.peBlue, BYTE(p)) << n;
      EXPECT_EQ(e.peFlags, BYTE(p >> 24)) << n;
      continue;
    }
    int r = PixelField(p, pf.nRedShift, pf.nRedMask), g = PixelField(p, pf.nGreenShift, pf.nGreenMask),
        b = PixelField(p, pf.nBlueShift, pf.nBlueMask);
    if (d3d()) {
      EXPECT_EQ(e.peRed, r * 255 / pf.nRedMask) << n;
      EXPECT_EQ(e.peGreen, g * 255 / pf.nGreenMask) << n;
      EXPECT_EQ(e.peBlue, b * 255 / pf.nBlueMask) << n;
    } else {
      EXPECT_EQ(e.peRed, r) << n;  // raw fields in 16-bit DirectDraw
      EXPECT_EQ(e.peGreen, g) << n;
      EXPECT_EQ(e.peBlue, b) << n;
    }
    EXPECT_EQ(e.peFlags, 9) << n;
  }
}

TEST_P(UnPalTest, PureRedCellInSixteenBitDirectDraw) {
  if (d3d() || bpp() != 16) GTEST_SKIP();
  DDSURFACEDATA pic;
  Fill(&pic, 16, 24, [](int, int) { return 0xF800u; });
  DDPALENTRY pal[256];
  for (auto& e : pal) e = {7, 7, 7, 0x44};
  DDSetPalette_UnPal(pal, &pic);
  EXPECT_EQ(pal[3].peRed, 31);
  EXPECT_EQ(pal[3].peGreen, 0);
  EXPECT_EQ(pal[3].peBlue, 0);
  EXPECT_EQ(pal[3].peFlags, 0x44);
}

// A palette picture too small for its cells is read only where it has
// pixels: the entries beyond it stay.
TEST_P(UnPalTest, SmallPictureFillsOnlyTheCellsItHas) {
  if (bpp() == 8) GTEST_SKIP();
  DDSURFACEDATA pic;
  Fill(&pic, 4, 10, [](int, int) { return 0xFFFFFFFFu; });
  DDPALENTRY pal[256];
  for (auto& e : pal) e = {1, 2, 3, 4};
  EXPECT_EQ(DDSetPalette_UnPal(pal, &pic), 1);
  EXPECT_NE(pal[0].peRed, 1);   // row 8, column 0
  EXPECT_NE(pal[19].peRed, 1);  // row 9, column 3
  EXPECT_EQ(pal[4].peRed, 1);   // column 4 is outside
  EXPECT_EQ(pal[32].peRed, 1);  // row 10 is outside
  DDSURFACEDATA none;
  EXPECT_EQ(DDSetPalette_UnPal(pal, &none), 1);  // a failed lock changes nothing
  EXPECT_EQ(pal[32].peRed, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, UnPalTest, ::testing::ValuesIn(kAll), kvtext::BackendName);

// ---- fade toward a colour (DirectDraw) -------------------------------------------------

class FadeTest : public PixelTest {};

TEST_P(FadeTest, LevelsAndChannels) {
  DDSURFACEDATA dst, src;
  const cPixelFormat pf = g_PixelFormat;
  auto source = [&](int x, int) -> uint32_t {
    if (bpp() == 32) return 0x00C86432u + uint32_t(x);  // 200, 100, 50 + x
    return PackPixel(pf, 1, pf.nGreenMask, 17 + x, 0);
  };
  Fill(&src, 6, 4, source);
  Fill(&dst, 6, 4, [this](int, int) { return bpp() == 32 ? 0x7F000000u : 0u; });
  struct Case {
    int level, r, g, b;
  };
  for (Case c : {Case{128, 0, 0, 0}, Case{0, 10, 20, 30}, Case{256, 0x1FF, 0, 0}}) {
    if (d3d()) {
      EXPECT_EQ(DDFade_UnPal(&dst, c.level, c.r, c.g, c.b, &src), 1);
      EXPECT_NE(Trace().find("D3DではDDFade_UnPalは未対応"), std::string::npos);
      EXPECT_EQ(At(&dst, 0, 0), bpp() == 32 ? 0x7F000000u : 0u);
      continue;
    }
    ASSERT_EQ(DDFade_UnPal(&dst, c.level, c.r, c.g, c.b, &src), 1);
    int u = 256 - c.level;
    for (int x = 0; x < 6; ++x) {
      uint32_t got = At(&dst, x, 3), s = source(x, 3);
      if (bpp() == 32) {
        uint32_t want = 0x7F000000u;  // byte 3 stays
        want |= uint32_t(((c.r & 0xFF) * u + c.level * int((s >> 16) & 0xFF)) >> 8) << 16;
        want |= uint32_t(((c.g & 0xFF) * u + c.level * int((s >> 8) & 0xFF)) >> 8) << 8;
        want |= uint32_t(((c.b & 0xFF) * u + c.level * int(s & 0xFF)) >> 8);
        EXPECT_EQ(got, want) << c.level << " x " << x;
      } else if (bpp() == 16) {
        auto field = [&](int colour, int f, int mask) {
          return (((colour & 0xFF) * u + c.level * (f * 255 / mask)) >> 8) * mask / 255;
        };
        uint32_t want = PackPixel(pf, field(c.r, PixelField(s, pf.nRedShift, pf.nRedMask), pf.nRedMask),
                                  field(c.g, PixelField(s, pf.nGreenShift, pf.nGreenMask), pf.nGreenMask),
                                  field(c.b, PixelField(s, pf.nBlueShift, pf.nBlueMask), pf.nBlueMask), 0);
        EXPECT_EQ(got, want) << c.level << " x " << x;
      }
    }
  }
  if (!d3d() && bpp() == 32) {
    // Level 128 toward black halves each channel, the fraction dropped.
    DDFade_UnPal(&dst, 128, 0, 0, 0, &src);
    EXPECT_EQ(At(&dst, 1, 0), 0x7F643219u);
  }
  if (!d3d() && bpp() == 16) {
    // A full level reproduces the source except that a 5-bit field of 1 is lost.
    DDFade_UnPal(&dst, 256, 0, 0, 0, &src);
    EXPECT_EQ(PixelField(At(&dst, 0, 0), pf.nRedShift, pf.nRedMask), 0);
  }
  DDSURFACEDATA none;
  if (!d3d()) {
    EXPECT_EQ(DDFade_UnPal(&dst, 100, 1, 2, 3, &none), 0);
  }
}

// A source smaller than the destination is read only where it has pixels.
TEST_P(FadeTest, SmallSourceIsNotOverrun) {
  if (d3d() || bpp() == 8) GTEST_SKIP();
  DDSURFACEDATA dst, src;
  Fill(&src, 2, 2, [](int, int) { return 0u; });
  Fill(&dst, 8, 8, [](int, int) { return 0x1111u; });
  EXPECT_EQ(DDFade_UnPal(&dst, 0, 255, 255, 255, &src), 1);
  EXPECT_NE(At(&dst, 1, 1), 0x1111u);
  EXPECT_EQ(At(&dst, 5, 5), 0x1111u);
}

INSTANTIATE_TEST_SUITE_P(Backends, FadeTest, ::testing::ValuesIn(kAll), kvtext::BackendName);

// ---- colour wash (Direct3D) ------------------------------------------------------------

class WashTest : public PixelTest {
 protected:
  uint32_t BackArgb(int x, int y) {
    cSurfaceLock lock(&g_BackBufferSD);
    return soft::ToArgb(lpDTCon->backBufferFormat, lock.Get(x, y)) & 0xFFFFFF;
  }
};

TEST_P(WashTest, InPlaceWashOfTheBackBuffer) {
  if (!d3d()) {
    DDSURFACEDATA sd;
    Fill(&sd, 2, 2, [](int, int) { return 3u; });
    EXPECT_EQ(DDChangeColorInPlace(&sd, 0, 0, 2, 2, 0, 255, 0, 0), 1);
    EXPECT_NE(Trace().find("DDrawでは DDChangeColor("), std::string::npos);
    EXPECT_EQ(At(&sd, 1, 1), 3u);
    return;
  }
  DDClearRGB(&g_BackBufferSD, 0x00336699);
  uint32_t before = BackArgb(100, 100);
  // nAlpha 255: the quad's alpha is 0, nothing changes.
  EXPECT_EQ(DDChangeColorInPlace(&g_BackBufferSD, 0, 0, 640, 480, 255, 255, 0, 0), 1);
  EXPECT_EQ(BackArgb(100, 100), before);
  // nAlpha 0 and red: the back buffer has no texture (white), so it turns
  // flat red everywhere, whatever the rectangle says.
  EXPECT_EQ(DDChangeColorInPlace(&g_BackBufferSD, 10, 10, 5, 5, 0, 255, 0, 0), 1);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 0}, {12, 12}}) EXPECT_EQ(BackArgb(x, y), 0xFF0000u);
}

TEST_P(WashTest, SourceMultipliedByTheColour) {
  if (!d3d()) GTEST_SKIP();
  DDSURFACEDATA src;
  Fill(&src, 640, 480, [](int, int) { return soft::FromArgb(lpDTCon->textureFormat, 0xFFFFFFFFu); });
  DDClearRGB(&g_BackBufferSD, 0);
  EXPECT_EQ(DDChangeColor(&g_BackBufferSD, 0, 0, 0, 0, &src, 0, 0, 255, 0), 1);
  EXPECT_EQ(BackArgb(5, 5), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(Backends, WashTest, ::testing::ValuesIn(kAll), kvtext::BackendName);

TEST(FullScreenBackBuffer, OnlyTheFullScreenBackBuffer) {
  struct Case {
    const DDSURFACEDATA* sd;
    int windowed;
    bool want;
  };
  DDSURFACEDATA other;
  const Case cases[] = {
      {&g_BackBufferSD, 0, true},
      {&g_BackBufferSD, 1, false},
      {&g_VirBackBufferSD, 0, false},
      {&other, 0, false},
      {nullptr, 0, false},
      // The device is windowed for 1 alone: any other value is full screen.
      {&g_BackBufferSD, 2, true},
  };
  cDisplayMode saved = g_DisplayMode;
  for (const Case& c : cases) {
    g_DisplayMode.bWindowed = c.windowed;
    EXPECT_EQ(IsFullScreenBackBuffer(c.sd), c.want);
  }
  g_DisplayMode = saved;
}

}  // namespace
