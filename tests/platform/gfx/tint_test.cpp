// Tinted and translucent Blts: the quad, the Direct3D pixel loops and the
// DirectDraw pixel loops at every depth.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_tint.h"

namespace gfxtest {
namespace {

using namespace soft;
using Rgb = std::array<int, 3>;

// Which way a call goes: the Direct3D quad needs a source outside system
// memory; every other mode mixes pixel by pixel.
struct Path {
  Mode mode;
  bool quad;
};
std::string PathName(const Path& p) { return ModeName(p.mode) + (p.quad ? "Quad" : "Pixels"); }

constexpr int kTint = 7;  // palette entry of the tint colour

class TintTest : public GfxTest {
 protected:
  static bool Is16() { return g_ColorDepth.nBits == 16; }
  static bool Is8() { return g_ColorDepth.nBits == 8; }
  // A pixel of the surfaces' format from fields (16-bit) or bytes (32-bit);
  // 8-bit: the index in the red slot.
  static uint32_t Px(Rgb c) {
    if (Is8()) return uint32_t(c[0]);
    if (Is16()) return PackPixel(g_PixelFormat, c[0], c[1], c[2], lpDTCon ? 1 : 0);
    return (lpDTCon ? 0xFF000000u : 0u) | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
  }
  static Rgb Fields(DDSURFACEDATA* sd, int x, int y) {
    uint32_t p = At(sd, x, y);
    if (Is8()) return {int(p), 0, 0};
    if (Is16()) {
      const cPixelFormat& pf =
          sd == &g_BackBufferSD && g_DisplayMode.bWindowed != 1 ? g_BackBufferPixelFormat : g_PixelFormat;
      return {PixelField(p, pf.nRedShift, pf.nRedMask), PixelField(p, pf.nGreenShift, pf.nGreenMask),
              PixelField(p, pf.nBlueShift, pf.nBlueMask)};
    }
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  }
  static void Put(DDSURFACEDATA* sd, int x, int y, uint32_t p) {
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    lock.Put(x, y, p);
  }
  static void FillAll(DDSURFACEDATA* sd, uint32_t p) {
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    for (int y = 0; y < sd->nHeight; ++y)
      for (int x = 0; x < sd->nWidth; ++x) lock.Put(x, y, p);
  }
  // Source and destination for the path: under Direct3D the destination is
  // a render target, the source one too for the quad, else in system memory.
  void Make(const Path& p, DDSURFACEDATA* src, DDSURFACEDATA* dst, int w = 4, int h = 4) {
    ASSERT_TRUE(DDCreateSurface(src, w, h, 1, 1, p.quad ? DTMEMORYTYPE_VIDEO_RT : DTMEMORYTYPE_SYSTEM, 0, 0));
    ASSERT_TRUE(DDCreateSurface(dst, w, h, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  }
  // The mix of indices a and b is their mean: steps toward a colour are traceable.
  static std::vector<BYTE> MeanTable() {
    std::vector<BYTE> t(65536);
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) t[size_t(a) * 256 + size_t(b)] = BYTE((a + b) / 2);
    return t;
  }
  static std::vector<Path> AllPaths() {
    return {{{Backend::D3D, 32, 1}, true},  {{Backend::D3D, 32, 1}, false}, {{Backend::D3D, 16, 1}, true},
            {{Backend::D3D, 16, 1}, false}, {{Backend::DD, 32, 0}, false},  {{Backend::DD, 16, 0}, false},
            {{Backend::DD, 8, 0}, false}};
  }
  void Start(const Path& p) {
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(p.mode));
  }
  DDPALETTE pal{};
  std::vector<BYTE> table = MeanTable();
};

// The strength table: the picture (red) pulled toward the tint colour
// (green). 32-bit: picture 200, colour 100; 16-bit Direct3D: field 25 and
// 100 × 31 ÷ 255 = 12 (the quad mixes 8-bit channels: 206 and 100);
// 16-bit DirectDraw (565, palette of raw fields): 25
// and 25 of 63; 8-bit: index 200 toward index 7 through the mean table.
TEST_F(TintTest, StrengthsOnEveryPath) {
  struct Case {
    int strength;
    Rgb quad32, quad16, d3d32, d3d16, dd32, dd16;
    int dd8;
  };
  const Rgb kPicture32{200, 0, 0}, kPicture16{25, 0, 0}, kBackground{1, 1, 1};
  const Case cases[] = {
      {1, {100, 50, 0}, {13, 6, 0}, {100, 50, 0}, {12, 6, 0}, {100, 50, 0}, {12, 12, 0}, 103},
      // The quad weighs the picture 80/255, the pixel loops 64/255.
      {2, {63, 69, 0}, {8, 8, 0}, {50, 74, 0}, {6, 8, 0}, {50, 75, 0}, {6, 18, 0}, 55},
      {3, {38, 81, 0}, {5, 10, 0}, {25, 87, 0}, {3, 10, 0}, {25, 87, 0}, {3, 21, 0}, 31},
      {4, {13, 94, 0}, {2, 11, 0}, {12, 93, 0}, {1, 11, 0}, {12, 93, 0}, {1, 23, 0}, 19},
      // From 5 on Direct3D paints the colour alone; DirectDraw keeps halving.
      {5, {0, 100, 0}, {0, 12, 0}, {0, 100, 0}, {0, 12, 0}, {6, 96, 0}, {0, 23, 0}, 13},
      {6, {0, 100, 0}, {0, 12, 0}, {0, 100, 0}, {0, 12, 0}, {3, 98, 0}, {0, 24, 0}, 10},
      // Strength 0 draws nothing anywhere.
      {0, kBackground, kBackground, kBackground, kBackground, kBackground, kBackground, 1},
      // Negative: nothing under Direct3D, a plain copy under DirectDraw (16-bit
      // through 0..255 and back: 25 → 205 → 24).
      {-1, kBackground, kBackground, kBackground, kBackground, {200, 0, 0}, {24, 0, 0}, 200},
  };
  for (const Path& p : AllPaths()) {
    SCOPED_TRACE(PathName(p));
    Start(p);
    const bool dd16 = p.mode.backend == Backend::DD && p.mode.bpp == 16;
    pal[kTint] = dd16 ? DDPALENTRY{0, 25, 0, 0} : DDPALENTRY{0, 100, 0, 0};
    DDSURFACEDATA src, dst;
    Make(p, &src, &dst);
    FillAll(&src, Px(Is8() ? Rgb{200, 0, 0} : Is16() ? kPicture16 : kPicture32));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.strength);
      FillAll(&dst, Px(kBackground));
      EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, c.strength));
      Rgb want = p.quad && Is16()    ? c.quad16
                 : p.quad            ? c.quad32
                 : Is8()             ? Rgb{c.dd8, 0, 0}
                 : lpDTCon && Is16() ? c.d3d16
                 : lpDTCon           ? c.d3d32
                 : Is16()            ? c.dd16
                                     : c.dd32;
      EXPECT_EQ(Fields(&dst, 0, 0), want);
      EXPECT_EQ(Fields(&dst, 3, 3), want);
    }
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

// The quad honours the level; every pixel loop mixes half and half whatever
// the level. 32-bit: picture (200, 0, 100) over (100, 50, 0); 16-bit
// Direct3D fields (25, 0, 10) over (5, 20, 0); 16-bit DirectDraw (25, 0, 10)
// over (5, 40, 0) through 0..255: (205 + 41) / 2 = 123 → 14, (0 + 161) / 2 =
// 80 → 19, (82 + 0) / 2 = 41 → 4; 8-bit: index 200 over 100 → table mean 150.
TEST_F(TintTest, AlphaLevelsOnEveryPath) {
  for (const Path& p : AllPaths()) {
    SCOPED_TRACE(PathName(p));
    Start(p);
    DDSURFACEDATA src, dst;
    Make(p, &src, &dst);
    const bool dd16 = !lpDTCon && Is16();
    const Rgb picture = Is8() ? Rgb{200, 0, 0} : Is16() ? Rgb{25, 0, 10} : Rgb{200, 0, 100};
    const Rgb under = Is8()    ? Rgb{100, 0, 0}
                      : dd16   ? Rgb{5, 40, 0}
                      : Is16() ? Rgb{5, 20, 0}
                               : Rgb{100, 50, 0};
    const Rgb half = Is8()    ? Rgb{150, 0, 0}
                     : dd16   ? Rgb{14, 19, 4}
                     : Is16() ? Rgb{15, 10, 5}
                              : Rgb{150, 25, 50};
    FillAll(&src, Px(picture));
    struct Level {
      int level;
      Rgb quad;
    };
    // Level 128 on the quad is alpha 127 of 255, which lands on the half mix
    // too: (200·127 + 100·128) / 255 = 150.3.
    for (const Level& l : {Level{0, picture}, Level{255, under}, Level{128, half}}) {
      SCOPED_TRACE(l.level);
      FillAll(&dst, Px(under));
      EXPECT_TRUE(DDBltAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, table.data(), l.level));
      EXPECT_EQ(Fields(&dst, 2, 1), p.quad ? l.quad : half);
    }
    FillAll(&dst, Px(under));
    EXPECT_TRUE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, table.data()));
    EXPECT_EQ(Fields(&dst, 3, 3), half);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

// Flags 1 per back end: Direct3D tests the alpha (16-bit: bits 15 and 13),
// DirectDraw the colour key; the 8-bit translucent Blt leaves out index 0
// instead and copies the source onto index 0; the 16- and 32-bit
// DirectDraw ones copy it onto the key.
TEST_F(TintTest, TransparentPixels) {
  for (const Path& p : AllPaths()) {
    if (p.quad) continue;
    SCOPED_TRACE(PathName(p));
    Start(p);
    DDSURFACEDATA src, dst;
    Make(p, &src, &dst);
    pal[kTint] = {0, 0, 0, 0};
    const int bits = g_ColorDepth.nBits;
    if (!lpDTCon) g_dwColorKey = bits == 8 ? 5 : Px({1, 2, 3});
    const uint32_t key = lpDTCon ? 0 : g_dwColorKey;
    const uint32_t bg = Px(Is8() ? Rgb{100, 0, 0} : Rgb{4, 4, 4});
    const uint32_t picture = Px(Is8() ? Rgb{200, 0, 0} : Rgb{12, 12, 12});
    FillAll(&src, picture);
    Put(&src, 0, 0, key);
    // 0x2000 has no alpha bit but its red bit 13: opaque in 16-bit Direct3D.
    if (lpDTCon && bits == 16) Put(&src, 1, 0, 0x2000);
    FillAll(&dst, bg);
    EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 1, pal, table.data(), kTint, 1));
    EXPECT_EQ(At(&dst, 0, 0), bg) << "the transparent pixel is left out";
    EXPECT_NE(At(&dst, 2, 0), bg);
    if (lpDTCon && bits == 16) {
      EXPECT_EQ(Fields(&dst, 1, 0), (Rgb{4, 0, 0})) << "red 8 halved toward black";
    }
    FillAll(&dst, bg);
    EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, 1));
    EXPECT_NE(At(&dst, 0, 0), bg) << "flags 0 copies every pixel";

    // Translucent.
    FillAll(&dst, bg);
    EXPECT_TRUE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 1, table.data()));
    if (bits == 8) {
      EXPECT_NE(At(&dst, 0, 0), bg) << "the key index is mixed like any other";
      Put(&src, 1, 0, 0);
      FillAll(&dst, bg);
      Put(&dst, 2, 0, 0);
      EXPECT_TRUE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 1, table.data()));
      EXPECT_EQ(At(&dst, 1, 0), bg) << "source index 0 is left out";
      EXPECT_EQ(At(&dst, 2, 0), 200u) << "onto index 0 the source index is copied";
      EXPECT_EQ(At(&dst, 3, 0), 150u);
      EXPECT_TRUE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, table.data()));
      EXPECT_EQ(At(&dst, 1, 0), 50u) << "flags 0: index 0 mixes too";
    } else {
      EXPECT_EQ(At(&dst, 0, 0), bg);
      if (lpDTCon && bits == 16) {
        EXPECT_EQ(Fields(&dst, 1, 0), (Rgb{6, 2, 2}));
      }
      if (!lpDTCon) {
        FillAll(&dst, bg);
        Put(&dst, 2, 0, key);
        EXPECT_TRUE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 1, table.data()));
        EXPECT_EQ(At(&dst, 2, 0), picture) << "onto the key the source is copied";
        // 16-bit: 12 and 4 of 31 through 0..255 are (98 + 32) / 2 = 65, back 7.
        EXPECT_EQ(Fields(&dst, 3, 0), (bits == 16 ? Rgb{7, 7, 7} : Rgb{8, 8, 8}));
      }
    }
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

// A rectangle half outside: only the pixels inside both surfaces change, and
// a row whose source row is outside the source is left as it was (the quad
// is only clipped to the destination: its texture wraps).
TEST_F(TintTest, RectanglesPartlyOutside) {
  for (const Path& p : AllPaths()) {
    SCOPED_TRACE(PathName(p));
    Start(p);
    DDSURFACEDATA src, dst;
    Make(p, &src, &dst);
    const uint32_t bg = Px(Is8() ? Rgb{100, 0, 0} : Rgb{4, 4, 4});
    {
      cSurfaceLock lock(&src);
      ASSERT_NE(lock.m_lpPixels, nullptr);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          lock.Put(x, y, Px(Is8() ? Rgb{10 + 10 * x + 40 * y, 0, 0} : Rgb{2 * x, 2 * y, 8}));
    }
    for (int op = 0; op < 2; ++op) {
      SCOPED_TRACE(op == 0 ? "tint" : "alpha");
      FillAll(&dst, bg);
      // Columns -2..1 from source columns 0..3; rows 1..4 from source rows 2..5.
      if (op == 0)
        DDBltTint(&dst, -2, 1, 4, 4, &src, 0, 2, 0, pal, table.data(), kTint, 1);
      else
        DDBltAlpha(&dst, -2, 1, 4, 4, &src, 0, 2, 0, table.data(), 0);
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          const bool inside = x <= 1 && y >= 1 && (p.quad || y <= 2);
          if (inside)
            EXPECT_NE(At(&dst, x, y), bg) << x << "," << y;
          else
            EXPECT_EQ(At(&dst, x, y), bg) << x << "," << y;
        }
      }
    }
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

// Into the 16-bit full-screen back buffer (R5G6B5) the picture's 5-bit
// fields are repacked: the tint adds the two greens at strength 1 and
// doubles the weighted green otherwise; the translucent mix counts the
// picture's green twice against the buffer's.
TEST_F(TintTest, FullScreenSixteenBitBackBuffer) {
  ASSERT_TRUE(Init(Backend::D3D, 16, 0));
  DDSURFACEDATA src;
  ASSERT_TRUE(DDCreateSurface(&src, 4, 4, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  FillAll(&src, PackPixel(g_PixelFormat, 20, 10, 5, 1));
  pal[kTint] = {0, 255, 0, 0};  // green 31 in the texture's fields
  const cPixelFormat& bb = g_BackBufferPixelFormat;
  const uint32_t under = PackPixel(bb, 4, 40, 7, 0);
  struct Case {
    int strength;
    Rgb want;
  };
  // Strength 2: red trunc(20 × 64/255) = 5, green 2 × trunc(10 × 64/255 +
  // 31 × 191/255) = 2 × 25, blue trunc(5 × 64/255) = 1.
  for (const Case& c : {Case{1, {10, 41, 2}}, Case{2, {5, 50, 1}}, Case{5, {0, 62, 0}}}) {
    SCOPED_TRACE(c.strength);
    FillAll(&g_BackBufferSD, under);
    EXPECT_TRUE(DDBltTint(&g_BackBufferSD, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, c.strength));
    EXPECT_EQ(Fields(&g_BackBufferSD, 1, 1), c.want);
  }
  FillAll(&g_BackBufferSD, under);
  EXPECT_TRUE(DDBltHalfAlpha(&g_BackBufferSD, 0, 0, 4, 4, &src, 0, 0, 0, table.data()));
  EXPECT_EQ(Fields(&g_BackBufferSD, 2, 2), (Rgb{12, 30, 6}));
  EXPECT_EQ(Fields(&g_BackBufferSD, 4, 2), (Rgb{4, 40, 7})) << "outside the rectangle";
  DDReleaseSurface(&src);
}

// What the top byte becomes: Direct3D writes it opaque, DirectDraw keeps
// the destination's.
TEST_F(TintTest, ThirtyTwoBitTopByte) {
  for (Backend b : {Backend::D3D, Backend::DD}) {
    SCOPED_TRACE(b == Backend::D3D ? "D3D" : "DD");
    Start({{b, 32, b == Backend::D3D ? 1 : 0}, false});
    DDSURFACEDATA src, dst;
    Make({{b, 32, 1}, false}, &src, &dst);
    FillAll(&src, 0x80204060u);
    FillAll(&dst, 0x5A000000u);
    DDBltTint(&dst, 0, 0, 2, 2, &src, 0, 0, 0, pal, table.data(), kTint, 1);
    DDBltHalfAlpha(&dst, 2, 0, 2, 2, &src, 0, 0, 0, table.data());
    const uint32_t top = b == Backend::D3D ? 0xFF000000u : 0x5A000000u;
    EXPECT_EQ(At(&dst, 1, 1), top | 0x102030u);
    EXPECT_EQ(At(&dst, 3, 1), top | 0x102030u);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

// A mirrored alias is read from its real surface backwards, by the quad and
// by the pixel loops alike.
TEST_F(TintTest, MirroredAliasSource) {
  for (bool quad : {true, false}) {
    SCOPED_TRACE(quad ? "quad" : "pixels");
    Start({{Backend::D3D, 32, 1}, quad});
    DDSURFACEDATA real, dst, alias;
    Make({{Backend::D3D, 32, 1}, quad}, &real, &dst, 8, 1);
    for (int x = 0; x < 8; ++x) Put(&real, x, 0, 0xFF000000u | uint32_t(20 * x) << 16);
    alias.lpAlias = &real;
    alias.nMirrorWidth = 4;
    FillAll(&dst, 0xFF000000u);
    // Frame 1 of the alias is columns 7, 6, 5, 4 of the picture.
    EXPECT_TRUE(DDBltAlpha(&dst, 0, 0, 4, 1, &alias, 4, 0, 0, table.data(), 0));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Fields(&dst, x, 0)[0], (quad ? 20 : 10) * (7 - x)) << x;
    EXPECT_EQ(Fields(&dst, 4, 0)[0], 0);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&real);
  }
}

// While the virtual back buffer is on, what is aimed at the back buffer
// lands in it, by the quad and by the pixel loops.
TEST_F(TintTest, VirtualBackBufferReceivesTheBackBuffersBlts) {
  for (bool quad : {true, false}) {
    SCOPED_TRACE(quad ? "quad" : "pixels");
    Start({{Backend::D3D, 32, 1}, quad});
    DDSURFACEDATA src, unused;
    Make({{Backend::D3D, 32, 1}, quad}, &src, &unused);
    FillAll(&src, 0xFFC86400u);
    DDFillRectRGB(&g_BackBufferSD, 0, 0, 8, 8, 0xFF000000u);
    SetVirtualBackBuffer(1);
    DDFillRectRGB(&g_BackBufferSD, 0, 0, 8, 8, 0xFF000000u);
    EXPECT_TRUE(DDBltAlpha(&g_BackBufferSD, 0, 0, 4, 4, &src, 0, 0, 0, table.data(), 0));
    EXPECT_TRUE(DDBltTint(&g_BackBufferSD, 4, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, 5));
    EXPECT_EQ(ArgbAt(&g_VirBackBufferSD, 1, 1), quad ? 0xFFC86400u : 0xFF643200u);
    EXPECT_EQ(ArgbAt(&g_VirBackBufferSD, 5, 1), 0xFF000000u) << "the tint colour alone: black";
    EXPECT_EQ(ArgbAt(&g_BackBufferSD, 1, 1), 0xFF000000u);
    SetVirtualBackBuffer(0);
    DDReleaseSurface(&unused);
    DDReleaseSurface(&src);
  }
}

// The back buffer has no texture: a quad from it would sample white, so as
// a source it is read pixel by pixel, as by the plain Blts.
TEST_F(TintTest, BackBufferAsSourceIsReadPixelByPixel) {
  ASSERT_TRUE(Init(Backend::D3D, 32, 1));
  DDSURFACEDATA dst;
  ASSERT_TRUE(DDCreateSurface(&dst, 4, 4, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 4, 4, 0xFFC86400u);
  FillAll(&dst, 0xFF000000u);
  EXPECT_TRUE(DDBltAlpha(&dst, 0, 0, 4, 4, &g_BackBufferSD, 0, 0, 0, table.data(), 0));
  EXPECT_EQ(At(&dst, 2, 2), 0xFF643200u) << "the half mix, not white";
  DDReleaseSurface(&dst);
}

// The quad's device states, and what a failing scene, target or buffer does:
// nothing drawn, true.
TEST_F(TintTest, QuadStatesAndFailures) {
  ASSERT_TRUE(Init(Backend::D3D, 32, 1));
  DDSURFACEDATA src, dst;
  Make({{Backend::D3D, 32, 1}, true}, &src, &dst);
  FillAll(&src, 0xFFC80000u);
  Put(&src, 3, 3, 0x00C80000u);  // transparent texel
  pal[kTint] = {1, 2, 3, 0};
  FillAll(&dst, 0xFF010101u);
  EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, 2));
  EXPECT_EQ(At(&dst, 3, 3), 0xFF010101u) << "the quad keeps transparent texels out whatever the flags";
  DWORD v = 0;
  lpDevice->GetRenderState(d3d::D3DRS_TEXTUREFACTOR, &v);
  EXPECT_EQ(v, 0x50010203u) << "weight 80 and the colour";
  lpDevice->GetTextureStageState(0, d3d::D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, d3d::D3DTOP_BLENDFACTORALPHA);
  lpDevice->GetTextureStageState(0, d3d::D3DTSS_COLORARG2, &v);
  EXPECT_EQ(v, d3d::D3DTA_TFACTOR);
  EXPECT_TRUE(DDBltAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, table.data(), 10));
  lpDevice->GetTextureStageState(0, d3d::D3DTSS_ALPHAOP, &v);
  EXPECT_EQ(v, d3d::D3DTOP_SELECTARG1) << "set back after the translucent quad";
  lpDevice->GetTextureStageState(0, d3d::D3DTSS_ALPHAARG1, &v);
  EXPECT_EQ(v, d3d::D3DTA_TEXTURE);

  for (Fault f : {Fault::LockBuffer, Fault::BeginScene, Fault::SetRenderTarget}) {
    SCOPED_TRACE(int(f));
    FillAll(&dst, 0xFF010101u);
    DDEndScene();
    Hardware::Get().SetFault(f);
    EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, 1));
    EXPECT_TRUE(DDBltAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, table.data(), 0));
    Hardware::Get().SetFault(f, false);
    EXPECT_EQ(At(&dst, 1, 1), 0xFF010101u);
  }
  DDReleaseSurface(&dst);
  DDReleaseSurface(&src);
}

// A surface that does not lock: nothing drawn; false under DirectDraw, true
// under Direct3D; what was locked is unlocked again.
TEST_F(TintTest, LockFailures) {
  for (int bpp : {8, 16, 32}) {
    SCOPED_TRACE(bpp);
    Start({{Backend::DD, bpp, 0}, false});
    DDSURFACEDATA src, dst;
    Make({{Backend::DD, bpp, 0}, false}, &src, &dst);
    FillAll(&dst, 3);
    dd::SurfaceDesc desc;
    uint8_t* pixels = nullptr;
    ASSERT_TRUE(DDLock(&src, &desc, &pixels, bpp));  // busy: the Blts' lock fails
    EXPECT_FALSE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, 1));
    EXPECT_FALSE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, table.data()));
    DDUnlock(&src);
    EXPECT_EQ(At(&dst, 1, 1), 3u);
    ASSERT_TRUE(DDLock(&dst, &desc, &pixels, bpp)) << "the destination was unlocked";
    DDUnlock(&dst);
    EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, 0)) << "nothing to lock";
    if (bpp == 8) {
      // No blend table loaded yet: nothing to mix with.
      EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, nullptr, kTint, 1));
      EXPECT_TRUE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, nullptr));
      EXPECT_EQ(At(&dst, 1, 1), 3u);
    }
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
  Start({{Backend::D3D, 32, 1}, false});
  DDSURFACEDATA src, dst;
  Make({{Backend::D3D, 32, 1}, false}, &src, &dst);
  FillAll(&dst, 0xFF030303u);
  Hardware::Get().SetFault(Fault::LockRect);
  EXPECT_TRUE(DDBltTint(&dst, 0, 0, 4, 4, &src, 0, 0, 0, pal, table.data(), kTint, 1));
  EXPECT_TRUE(DDBltHalfAlpha(&dst, 0, 0, 4, 4, &src, 0, 0, 0, table.data()));
  Hardware::Get().SetFault(Fault::LockRect, false);
  EXPECT_TRUE(Contains(TraceLog(), "FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )"));
  EXPECT_EQ(At(&dst, 1, 1), 0xFF030303u);
  DDReleaseSurface(&dst);
  DDReleaseSurface(&src);
}

}  // namespace
}  // namespace gfxtest
