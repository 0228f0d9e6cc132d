// Blur and mosaic over locked surfaces on every back end and depth.
#include <gtest/gtest.h>

#include <array>

#include "gfx_fixture.h"
#include "platform/gfx/dd_blur.h"
#include "platform/gfx/dd_lock.h"

namespace gfxtest {
namespace {

using namespace soft;
using Rgb = std::array<int, 3>;

// Runs DDBlur and DDMosaic on small surfaces and compares single destination pixels with averages
// worked out by hand. Pixels are built by Px or Transparent, written through a cSurfaceLock, and
// read back as red, green and blue by Fields. These helpers read g_ColorDepth, g_PixelFormat and
// lpDTCon, so they give meaningful values only after Init. Tests that cover several modes tear the
// fixture down and set it up again before each Init.
class BlurTest : public GfxTest {
 protected:
  static bool Is16() { return g_ColorDepth.nBits == 16; }
  // A pixel from field values (16-bit: the fields themselves, 32-bit: bytes).
  static uint32_t Px(Rgb c) {
    // Alpha is filled for Direct3D, where zero alpha means transparent, and left 0 for DirectDraw.
    if (Is16()) return PackPixel(g_PixelFormat, c[0], c[1], c[2], lpDTCon ? g_PixelFormat.nAlphaMask : 0);
    return 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
  }
  // Direct3D marks transparency by zero alpha, DirectDraw by the colour key, so the value must be
  // fetched again after each Init.
  static uint32_t Transparent() { return lpDTCon ? 0u : g_dwColorKey; }
  // The inverse of Px without alpha, so comparisons made through it say nothing about the top bits
  // of a pixel.
  static Rgb Fields(DDSURFACEDATA* sd, int x, int y) {
    uint32_t p = At(sd, x, y);
    const cPixelFormat& pf = g_PixelFormat;
    if (Is16())
      return {PixelField(p, pf.nRedShift, pf.nRedMask), PixelField(p, pf.nGreenShift, pf.nGreenMask),
              PixelField(p, pf.nBlueShift, pf.nBlueMask)};
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  }
  // The lock ends with this function, before the caller draws with the surface. A failed ASSERT
  // leaves only this helper; the calling test runs on.
  static void Put(DDSURFACEDATA* sd, int x, int y, uint32_t p) {
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    lock.Put(x, y, p);
  }
  static void FillAll(DDSURFACEDATA* sd, int w, int h, uint32_t p) {
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) lock.Put(x, y, p);
  }
  // 8-bit colour is missing because its pixels are palette indexes, which DDBlur refuses;
  // EightBitBlurOnlyLogs covers that depth.
  static std::vector<Mode> Modes() {
    return {Mode{Backend::D3D, 32, 1}, Mode{Backend::D3D, 16, 1}, Mode{Backend::DD, 32, 0},
            Mode{Backend::DD, 16, 0}};
  }
};

// 16 fits a 5-bit field and divides evenly by 2 and 4, so most means are exact at both depths. kS
// equals none of the expected results and therefore marks a pixel that was not drawn.
const Rgb kA{16, 0, 0}, kB{0, 16, 0}, kC{0, 0, 16}, kD{16, 16, 16}, kS{3, 3, 3};

TEST_F(BlurTest, BoxAverageEdgesAndTransparency) {
  for (const Mode& m : Modes()) {
    SCOPED_TRACE(ModeName(m));
    // SetUp has already run once for this test, so TearDown comes first; the last SetUp is matched
    // by the framework's own TearDown.
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
    DDSURFACEDATA src, dst;
    ASSERT_TRUE(DDCreateSurface(&src, 4, 4, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&dst, 4, 4, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    FillAll(&src, 4, 4, Px({0, 0, 0}));
    Put(&src, 0, 0, Px(kA));
    Put(&src, 1, 0, Px(kB));
    Put(&src, 0, 1, Px(kC));
    Put(&src, 1, 1, Px(kD));
    FillAll(&dst, 4, 4, Px(kS));
    // With radius 1 each pixel is averaged with its left, upper and upper-left neighbours, and the
    // divisor is the number of those inside the picture. At (1, 0) that is A and B: (16, 16, 0) /
    // 2 = (8, 8, 0).
    EXPECT_TRUE(DDBlur(&dst, 0, 0, 4, 4, 1, 1, &src, 0, 0, 0));
    EXPECT_EQ(Fields(&dst, 0, 0), kA) << "the corner averages itself alone";
    EXPECT_EQ(Fields(&dst, 1, 0), (Rgb{8, 8, 0}));
    EXPECT_EQ(Fields(&dst, 0, 1), (Rgb{8, 0, 8}));
    EXPECT_EQ(Fields(&dst, 1, 1), (Rgb{8, 8, 8})) << "itself, left, up and up-left";
    EXPECT_EQ(Fields(&dst, 2, 2), (Rgb{4, 4, 4})) << "D and three black pixels";

    // Flags 1: a transparent pixel is neither written nor counted.
    Put(&src, 1, 0, Transparent());
    FillAll(&dst, 4, 4, Px(kS));
    EXPECT_TRUE(DDBlur(&dst, 0, 0, 4, 4, 1, 1, &src, 0, 0, 1));
    EXPECT_EQ(Fields(&dst, 1, 0), kS);
    // B is now transparent, so A, C and D remain: (32, 16, 32) / 3 gives (10, 5, 10) after
    // truncation.
    EXPECT_EQ(Fields(&dst, 1, 1), (Rgb{32 / 3, 16 / 3, 32 / 3}));
    // With every source pixel transparent the count is zero everywhere, and the destination must
    // stay as it was.
    FillAll(&src, 4, 4, Transparent());
    FillAll(&dst, 4, 4, Px(kS));
    EXPECT_TRUE(DDBlur(&dst, 0, 0, 4, 4, 1, 1, &src, 0, 0, 1));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(Fields(&dst, k % 4, k / 4), kS) << k;

    // A zero radius draws nothing.
    FillAll(&src, 4, 4, Px(kA));
    // One zero radius is enough, even with the other at 1, and the call still reports success.
    EXPECT_TRUE(DDBlur(&dst, 0, 0, 4, 4, 0, 1, &src, 0, 0, 0));
    EXPECT_EQ(Fields(&dst, 0, 0), kS);

    // A rectangle reaching past both surfaces reads and writes only inside.
    EXPECT_TRUE(DDBlur(&dst, 1, -1, 40, 40, 2, 2, &src, 2, 1, 0));
    EXPECT_EQ(Fields(&dst, 0, 0), kS) << "left of the destination rectangle";
    EXPECT_EQ(Fields(&dst, 1, 0), kA);
    EXPECT_EQ(Fields(&dst, 3, 3), kS) << "its source lies outside the source surface";
    EXPECT_EQ(Fields(&dst, 2, 1), kA);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

TEST_F(BlurTest, EightBitBlurOnlyLogs) {
  ASSERT_TRUE(Init(Backend::DD, 8, 0));
  DDSURFACEDATA src, dst;
  ASSERT_TRUE(DDCreateSurface(&src, 4, 4, 1, 1, 0, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&dst, 4, 4, 1, 1, 0, 0, 0));
  DDFillRect(&src, 0, 0, 4, 4, 7);
  DDFillRect(&dst, 0, 0, 4, 4, 9);
  // Returns true although nothing is drawn; only the trace log and the untouched 9 show the
  // refusal.
  EXPECT_TRUE(DDBlur(&dst, 0, 0, 4, 4, 1, 1, &src, 0, 0, 0));
  EXPECT_EQ(At(&dst, 1, 1), 9u);
  EXPECT_TRUE(Contains(TraceLog(), "8ビットぼかしは不可能！"));
  // The mosaic works: the block's first index.
  DDFillRect(&src, 2, 0, 2, 4, 8);
  // The source row is now 7 7 8 8. Starting at column 1, the first block takes column 1 (7) and
  // the second takes column 3 (8).
  EXPECT_TRUE(DDMosaic(&dst, 0, 0, 4, 4, 2, &src, 1, 0, 0));
  EXPECT_EQ(At(&dst, 1, 1), 7u);
  EXPECT_EQ(At(&dst, 2, 3), 8u) << "the block from source column 3";
  DDFillRect(&dst, 0, 0, 4, 4, 9);
  // The blocks now start at source columns 3 and 5; 5 is past the width of 4, so the second block
  // is skipped.
  EXPECT_TRUE(DDMosaic(&dst, 0, 0, 4, 4, 2, &src, 3, 0, 0));
  EXPECT_EQ(At(&dst, 1, 1), 8u);
  EXPECT_EQ(At(&dst, 2, 0), 9u) << "its block starts outside the source";
  DDReleaseSurface(&dst);
  DDReleaseSurface(&src);
}

TEST_F(BlurTest, MosaicBlocks) {
  for (const Mode& m : Modes()) {
    SCOPED_TRACE(ModeName(m));
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
    DDSURFACEDATA src, dst;
    ASSERT_TRUE(DDCreateSurface(&src, 12, 12, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&dst, 12, 12, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    {
      // The inner braces end this lock before DDMosaic uses the surface.
      cSurfaceLock lock(&src);
      ASSERT_NE(lock.m_lpPixels, nullptr);
      // Red rising with x, green with y (even values, so two-pixel means stay exact).
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) lock.Put(x, y, Px({2 * x, 2 * y, 4}));
    }
    FillAll(&dst, 12, 12, Px(kS));
    EXPECT_TRUE(DDMosaic(&dst, 0, 0, 10, 10, 4, &src, 0, 0, 0));
    // DirectDraw averages a block, while Direct3D repeats its top-left pixel.
    const bool average = !lpDTCon;
    // Blocks of 4, 4 and 2 per row and column.
    auto block = [&](int i0, int j0, int n0, int m0) -> Rgb {
      if (!average) return Fields(&src, i0, j0);
      // The mean of 2 * i over n0 columns: for i0 = 4 and n0 = 4, (8 + 10 + 12 + 14) / 4 = 11 = 8
      // + 3.
      if (!Is16()) return {2 * i0 + (n0 - 1), 2 * j0 + (m0 - 1), 4};
      // 16-bit DirectDraw averages in 0..255 and goes back to the fields.
      const cPixelFormat& pf = g_PixelFormat;
      int masks[3] = {pf.nRedMask, pf.nGreenMask, pf.nBlueMask};
      Rgb out{};
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = j0; j < j0 + m0; ++j)
          for (int i = i0; i < i0 + n0; ++i) sum += Fields(&src, i, j)[size_t(c)] * 255 / masks[c];
        // Every step truncates, so the order of operations matters. With a red mask of 31, columns
        // 0 to 3 widen to 0, 16, 32 and 49; their mean is 24, and 24 * 31 / 255 gives 2, not the
        // plain mean of 3.
        out[size_t(c)] = sum / (n0 * m0) * masks[c] / 255;
      }
      return out;
    };
    EXPECT_EQ(Fields(&dst, 0, 0), block(0, 0, 4, 4));
    EXPECT_EQ(Fields(&dst, 3, 3), block(0, 0, 4, 4));
    EXPECT_EQ(Fields(&dst, 4, 0), block(4, 0, 4, 4));
    EXPECT_EQ(Fields(&dst, 9, 9), block(8, 8, 2, 2));
    EXPECT_EQ(Fields(&dst, 8, 3), block(8, 0, 2, 4));
    // Columns and rows 10 and 11 lie outside the 10 x 10 rectangle, although the last block is cut
    // from 4 to 2.
    EXPECT_EQ(Fields(&dst, 10, 0), kS);
    EXPECT_EQ(Fields(&dst, 0, 10), kS);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

TEST_F(BlurTest, DirectDrawAveragesKeepColours) {
  for (int bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(Backend::DD, bpp, 0));
    DDSURFACEDATA src, dst;
    ASSERT_TRUE(DDCreateSurface(&src, 8, 8, 1, 1, 0, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&dst, 8, 8, 1, 1, 0, 0, 0));
    const cPixelFormat& pf = g_PixelFormat;
    Rgb red = bpp == 16 ? Rgb{pf.nRedMask, 0, 0} : Rgb{255, 0, 0};
    FillAll(&src, 8, 8, Px(red));
    // The top byte 0x7F differs from the 0xFF that Px puts in the source, so a copied byte can be
    // told from a kept one.
    FillAll(&dst, 8, 8, bpp == 32 ? 0x7F000000u | (Px(kS) & 0xFFFFFFu) : Px(kS));
    EXPECT_TRUE(DDMosaic(&dst, 0, 0, 8, 8, 4, &src, 0, 0, 0));
    EXPECT_EQ(Fields(&dst, 5, 5), red) << "pure red stays pure red";
    if (bpp == 32) {
      EXPECT_EQ(At(&dst, 5, 5) >> 24, 0x7Fu) << "the fourth byte is kept";
    }
    // Keyed pixels are left out of the average; an all-key block stays.
    FillAll(&dst, 8, 8, Px(kS));
    Put(&src, 0, 0, g_dwColorKey);
    // Covers x 4 to 7 and y 0 to 3, the whole second block, while the first block keeps 15 red
    // pixels to average.
    for (int k = 0; k < 16; ++k) Put(&src, 4 + k % 4, k / 4, g_dwColorKey);
    EXPECT_TRUE(DDMosaic(&dst, 0, 0, 8, 8, 4, &src, 0, 0, 1));
    EXPECT_EQ(Fields(&dst, 0, 0), red);
    EXPECT_EQ(Fields(&dst, 4, 0), kS);
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

// Into the 16-bit full-screen back buffer the picture's 5-bit green becomes
// the back buffer's 6-bit green.
TEST_F(BlurTest, FullScreenSixteenBitBackBuffer) {
  ASSERT_TRUE(Init(Backend::D3D, 16, 0));
  DDSURFACEDATA src;
  ASSERT_TRUE(DDCreateSurface(&src, 4, 4, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  FillAll(&src, 4, 4, Px({20, 10, 5}));
  const cPixelFormat& bb = g_BackBufferPixelFormat;
  // Green 10 of 31 doubles to 20 of 63; red and blue keep their values. With shifts 11, 5 and 0
  // this is 0xA285.
  const uint32_t want =
      uint32_t(20) << bb.nRedShift | uint32_t(20) << bb.nGreenShift | uint32_t(5) << bb.nBlueShift;
  EXPECT_TRUE(DDBlur(&g_BackBufferSD, 0, 0, 4, 4, 1, 1, &src, 0, 0, 0));
  EXPECT_EQ(At(&g_BackBufferSD, 2, 2), want);
  // Drawn at x 10, clear of the pixels the blur has just written.
  EXPECT_TRUE(DDMosaic(&g_BackBufferSD, 10, 0, 4, 4, 2, &src, 0, 0, 0));
  EXPECT_EQ(At(&g_BackBufferSD, 11, 1), want);
  DDReleaseSurface(&src);
}

}  // namespace
}  // namespace gfxtest
