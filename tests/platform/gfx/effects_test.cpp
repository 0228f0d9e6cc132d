// Screen effects: the geometry of numbers, waves, rasters, flips and circles,
// palette blends and rotations, and the fade steps on every back end.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx_fixture.h"
#include "platform/gfx/dd_effects.h"

namespace gfxtest {
namespace {

using namespace soft;
using gfx_internal::cEffectBlt;

}  // namespace
}  // namespace gfxtest

namespace gfx_internal {
void PrintTo(const cEffectBlt& b, std::ostream* os) {
  *os << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << " from " << b.sx << "," << b.sy << ")";
}
}  // namespace gfx_internal

namespace gfxtest {
namespace {

TEST(EffectGeometry, NumberLayout) {
  struct Case {
    int value, field, centre;
    std::vector<int> xs, digits;
  };
  // Cells 8 wide at x 100; the digit picture's cells start at px 0.
  const Case cases[] = {
      {0, 3, 0, {116}, {0}},                                      // right-aligned: two empty cells first
      {0, 3, 1, {108}, {0}},                                      // centred: one cell
      {7, 4, 1, {112}, {7}},                                      // three empty cells halved (24 / 2)
      {42, 2, 0, {100, 108}, {4, 2}},                             // exactly the field
      {12345, 3, 0, {100, 108, 116, 124, 132}, {1, 2, 3, 4, 5}},  // wider than the field: from x
      {2147483647, 0, 0, {100, 108, 116, 124, 132, 140, 148, 156, 164, 172}, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
      {-5, 3, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto blts = gfx_internal::NumberBlts(100, 20, 8, 12, 0, 30, c.value, c.field, c.centre);
    ASSERT_EQ(blts.size(), c.xs.size());
    for (size_t i = 0; i < blts.size(); ++i) {
      EXPECT_EQ(blts[i], (cEffectBlt{c.xs[i], 20, 8, 12, 8 * c.digits[i], 30}));
    }
  }
  EXPECT_EQ(gfx_internal::CountDigits(0), 1);
  EXPECT_EQ(gfx_internal::CountDigits(10), 2);
  EXPECT_EQ(gfx_internal::CountDigits(999999999), 9);
}

TEST(EffectGeometry, WaveStripsAndOffsets) {
  // Band 3 over 10 columns: strips of 3, 3, 3 and 1, the first one step in.
  auto blts = gfx_internal::WaveBlts(50, 60, 10, 20, 1, 5.0, 0, 3, 4, 6, 1);
  ASSERT_EQ(blts.size(), 4u);
  const int widths[] = {3, 3, 3, 1};
  double sum = 0;
  for (int k = 0; k < 4; ++k) {
    sum += 36.0 * 3;
    int dy = int(5.0 * std::sin(M_PI / 180.0 * sum));
    EXPECT_EQ(blts[size_t(k)], (cEffectBlt{50 + 3 * k, 60 + dy, widths[k], 20, 4 + 3 * k, 6})) << k;
  }
  EXPECT_EQ(blts[0].y, 60 + 4) << "sin 108° × 5 truncated";
  EXPECT_EQ(blts[2].y, 60 - 2) << "truncated toward zero: sin 324° × 5 = −2.9";
}

TEST(EffectGeometry, WaveRowsTruncateTowardZero) {
  // Rows of a 4-row picture, one period, amplitude 3, phase 0: sums 90, 180,
  // 270, 360 degrees.
  auto blts = gfx_internal::WaveBlts(10, 10, 7, 4, 1, 3.0, 0, 1, 0, 0, 0);
  ASSERT_EQ(blts.size(), 4u);
  const int dx[] = {3, 0, -3, 0};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(blts[size_t(k)], (cEffectBlt{10 + dx[k], 10 + k, 7, 1, 0, k})) << k;
  // Two periods and a 90° phase: the first row already sits at 180 + 90 + 90.
  blts = gfx_internal::WaveBlts(10, 10, 7, 4, 2, 2.5, 90, 1, 0, 0, 0);
  EXPECT_EQ(blts[0].x, 10 + int(2.5 * std::sin(M_PI / 180.0 * 2 * 180)));
  EXPECT_EQ(blts[1].x, 10 + int(2.5 * std::sin(M_PI / 180.0 * 2 * 270)));
  EXPECT_TRUE(gfx_internal::WaveBlts(0, 0, 10, 10, 1, 3.0, 0, 0, 0, 0, 1).empty());
  EXPECT_TRUE(gfx_internal::WaveBlts(0, 0, 0, 10, 1, 3.0, 0, 1, 0, 0, 1).empty());
}

TEST(EffectGeometry, RasterBands) {
  // Odd bands first at −offset, then even bands at +offset; column 9 left.
  auto blts = gfx_internal::RasterBlts(20, 30, 10, 5, 3, 2, 100, 200, 1);
  std::vector<cEffectBlt> want = {
      {23, 28, 3, 5, 103, 200}, {20, 32, 3, 5, 100, 200}, {26, 32, 3, 5, 106, 200}};
  EXPECT_EQ(blts, want);
  blts = gfx_internal::RasterBlts(20, 30, 6, 8, 4, 1, 0, 0, 0);  // rows: 8 / 4 = 2 bands
  want = {{19, 34, 6, 4, 0, 4}, {21, 30, 6, 4, 0, 0}};
  EXPECT_EQ(blts, want);
  EXPECT_TRUE(gfx_internal::RasterBlts(0, 0, 2, 2, 3, 1, 0, 0, 1).empty()) << "narrower than a band";
}

TEST(EffectGeometry, FlipPhases) {
  struct Case {
    int phase, x, w;
    bool back;
  };
  // Width 100: the period is 200.
  const Case cases[] = {{0, 0, 100, false},  {49, 49, 2, false},   {50, 49, 2, true},
                        {99, 0, 100, true},  {100, 0, 100, true},  {149, 49, 2, true},
                        {150, 49, 2, false}, {199, 0, 100, false}, {200, 0, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    cEffectBlt b;
    bool back = false;
    ASSERT_TRUE(gfx_internal::FlipBlt(0, 5, 100, 40, c.phase, 0, &b, &back));
    EXPECT_EQ(b, (cEffectBlt{c.x, 5, c.w, 40, 0, 0}));
    EXPECT_EQ(back, c.back);
  }
  cEffectBlt b;
  bool back = false;
  ASSERT_TRUE(gfx_internal::FlipBlt(3, 5, 100, 40, 19, 1, &b, &back));
  EXPECT_EQ(b, (cEffectBlt{3, 5 + 19, 100, 2, 0, 0}));
  EXPECT_FALSE(gfx_internal::FlipBlt(0, 0, 100, 40, 10, 2, &b, &back)) << "other modes draw nothing";
  EXPECT_FALSE(gfx_internal::FlipBlt(0, 0, 1, 40, 10, 0, &b, &back)) << "one pixel wide: no halves";
}

TEST(EffectGeometry, CircleRows) {
  // Radius 10, band 1, limits far away: rows i = 9 .. −9 (−10 is empty).
  auto blts = gfx_internal::CircleBlts(100, 100, 50, 50, 10, 1, 30, 40, 200);
  ASSERT_EQ(blts.size(), 19u);
  for (size_t k = 0; k < blts.size(); ++k) {
    int i = 9 - int(k);
    int hw = int(std::sqrt(100.0 - i * i));
    if (hw == 10) hw = 9;
    EXPECT_EQ(blts[k], (cEffectBlt{100 - hw, 100 + i, 2 * hw, 1, 30 - hw, 40 + i})) << i;
  }
  EXPECT_EQ(blts[9].w, 18) << "the middle row";
  // Half sizes 5 × 3 around source (30, 40): rows 2 .. −3, columns 25 ≤ x < 35.
  blts = gfx_internal::CircleBlts(100, 100, 5, 3, 10, 1, 30, 40, 200);
  ASSERT_EQ(blts.size(), 6u);
  EXPECT_EQ(blts.front(), (cEffectBlt{95, 102, 10, 1, 25, 42}));
  EXPECT_EQ(blts.back(), (cEffectBlt{95, 97, 10, 1, 25, 37}));
  // The source's right edge and the zero left limit.
  blts = gfx_internal::CircleBlts(100, 100, 50, 50, 4, 1, 2, 10, 4);
  ASSERT_FALSE(blts.empty());
  EXPECT_EQ(blts[3], (cEffectBlt{98, 100, 4, 1, 0, 10})) << "row 0: hw 3 around x 2, cut to 0 <= x < 4";
  // Strips of 4 rows, half height 6: the first strip (i = 6) is skipped, the
  // last one moved up inside the limit.
  blts = gfx_internal::CircleBlts(0, 0, 50, 6, 10, 4, 20, 20, 100);
  std::vector<int> tops, heights;
  for (const auto& b : blts) tops.push_back(b.y), heights.push_back(b.h);
  EXPECT_EQ(tops, (std::vector<int>{2, -2, -6}));
  EXPECT_EQ(heights, (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(blts[0].w, 2 * int(std::sqrt(100.0 - 16))) << "the half width of the middle row";
  EXPECT_TRUE(gfx_internal::CircleBlts(0, 0, 5, 5, 0, 1, 0, 0, 10).empty());
  EXPECT_TRUE(gfx_internal::CircleBlts(0, 0, 5, 5, 3, 0, 0, 0, 10).empty());
}

TEST(EffectPalette, BlendWeights) {
  DDPALENTRY src[256], out[256];
  for (int i = 0; i < 256; ++i) src[i] = {BYTE(i), BYTE(255 - i), 200, 7}, out[i] = {1, 2, 3, 4};
  struct Case {
    int weight;
    BYTE r, g, b;
  };
  // Entry 100 (100, 155, 200) toward (40, 80, 255).
  const Case cases[] = {
      {256, 100, 155, 200},
      {0, 40, 80, 255},
      {128, 70, 117, 227},
      {64, (100 * 64 + 40 * 192) >> 8, (155 * 64 + 80 * 192) >> 8, (200 * 64 + 255 * 192) >> 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    BlendPalette(out, 100, 101, c.weight, 40, 80, 255, src);
    EXPECT_EQ(out[100].peRed, c.r);
    EXPECT_EQ(out[100].peGreen, c.g);
    EXPECT_EQ(out[100].peBlue, c.b);
    EXPECT_EQ(out[100].peFlags, 1);
    EXPECT_EQ(out[99].peRed, 1) << "outside the range untouched";
    EXPECT_EQ(out[102].peFlags, 4);
  }
  BlendPalette(out, 5, 4, 0, 0, 0, 0, src);
  EXPECT_EQ(out[4].peRed, 1) << "first > last: nothing";
}

class EffectsTest : public GfxTest {};

TEST_F(EffectsTest, RotatePalette) {
  ASSERT_TRUE(Init(Backend::DD, 8, 0));
  DDPALENTRY src[256], out[256];
  for (int i = 0; i < 256; ++i) src[i] = {BYTE(i), 0, 0, 0};
  RotatePalette(out, 208, 211, 1, 1, src);
  EXPECT_EQ(out[208].peRed, 209);
  EXPECT_EQ(out[211].peRed, 208);
  EXPECT_EQ(out[207].peRed, 207);
  RotatePalette(out, 208, 211, 1, 0, src);
  EXPECT_EQ(out[208].peRed, 211);
  EXPECT_EQ(out[209].peRed, 208);
  // In place, twice downward.
  RotatePalette(src, 208, 211, 2, 1, src);
  EXPECT_EQ(src[208].peRed, 210);
  EXPECT_EQ(src[211].peRed, 209);
  // A count larger than the range: copied, not rotated.
  RotatePalette(out, 208, 211, 5, 1, src);
  EXPECT_EQ(out[208].peRed, 210);
}

// A blank source of 12 × 12 distinct colours (palette entries 1..144) in any
// mode; probes compare raw pixels of destination and source.
class EffectDrawTest : public GfxTest {
 protected:
  void MakeSource(DDSURFACEDATA* src) {
    bool raw = !lpDTCon && g_ColorDepth.nBits == 16;
    for (int i = 1; i <= 144; ++i) {
      int r = i % 32, g = i / 32;
      g_Palette[i] = raw ? DDPALENTRY{BYTE(r), BYTE(g), 7, 0} : DDPALENTRY{BYTE(r * 8), BYTE(g * 32), 56, 0};
    }
    g_Palette[150] = raw ? DDPALENTRY{0, 0, 31, 0} : DDPALENTRY{0, 0, 255, 0};
    ASSERT_TRUE(DDCreateSurface(src, 12, 12, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) DDFillRect(src, x, y, 1, 1, DWORD(1 + y * 12 + x));
  }
  static std::vector<Mode> Modes() {
    return {Mode{Backend::D3D, 32, 1}, Mode{Backend::D3D, 16, 1}, Mode{Backend::DD, 32, 0},
            Mode{Backend::DD, 16, 0}, Mode{Backend::DD, 8, 0}};
  }
};

TEST_F(EffectDrawTest, ProbesOnEveryBackEnd) {
  for (const Mode& m : Modes()) {
    SCOPED_TRACE(ModeName(m));
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
    DDSURFACEDATA src, dst;
    MakeSource(&src);
    ASSERT_TRUE(DDCreateSurface(&dst, 40, 40, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    const uint32_t bg = 150;
    auto reset = [&] { DDFillRect(&dst, 0, 0, 40, 40, bg); };
    const uint32_t bgPixel = (reset(), At(&dst, 0, 0));

    // Number 7 in a field of 3 cells of 1 × 2: the cell of digit 7 at x + 2.
    reset();
    DDDrawNumber(&dst, 10, 10, 1, 2, &src, 0, 3, 0, 7, 3, 0);
    EXPECT_EQ(At(&dst, 12, 10), At(&src, 7, 3));
    EXPECT_EQ(At(&dst, 12, 11), At(&src, 7, 4));
    EXPECT_EQ(At(&dst, 10, 10), bgPixel);
    EXPECT_EQ(At(&dst, 13, 10), bgPixel);

    // Raster of 10 columns in bands of 3 shifted by 2: column 9 undrawn.
    reset();
    DDBltRaster(&dst, 5, 5, 10, 4, 3, 2, &src, 0, 0, 0, 1);
    EXPECT_EQ(At(&dst, 5, 7), At(&src, 0, 0)) << "even band down";
    EXPECT_EQ(At(&dst, 8, 3), At(&src, 3, 0)) << "odd band up";
    EXPECT_EQ(At(&dst, 11, 7), At(&src, 6, 0));
    EXPECT_EQ(At(&dst, 14, 7), bgPixel) << "the remainder";

    // Quarters 2 apart.
    reset();
    DDBltSplit4(&dst, 10, 10, 8, 8, &src, 0, 0, 2, 0);
    EXPECT_EQ(At(&dst, 8, 8), At(&src, 0, 0));
    EXPECT_EQ(At(&dst, 16, 8), At(&src, 4, 0));
    EXPECT_EQ(At(&dst, 8, 16), At(&src, 0, 4));
    EXPECT_EQ(At(&dst, 19, 19), At(&src, 7, 7));
    EXPECT_EQ(At(&dst, 12, 12), bgPixel) << "the gap";

    // Circle of radius 4 around source (6, 6) to (20, 20): the middle row
    // is 6 wide (hw 4 → 3), the top row (i = 3) is 4 wide (hw = trunc √7 = 2).
    reset();
    DDBltCircle(&dst, 20, 20, 6, 6, 4, 1, &src, 6, 6, 0);
    EXPECT_EQ(At(&dst, 17, 20), At(&src, 3, 6));
    EXPECT_EQ(At(&dst, 22, 20), At(&src, 8, 6));
    EXPECT_EQ(At(&dst, 16, 20), bgPixel);
    EXPECT_EQ(At(&dst, 23, 20), bgPixel);
    EXPECT_EQ(At(&dst, 18, 23), At(&src, 4, 9));
    EXPECT_EQ(At(&dst, 17, 23), bgPixel);
    EXPECT_EQ(At(&dst, 20, 24), bgPixel) << "row i = radius is not drawn";

    // The flip at phase 2 of a 12-wide card: an 8-pixel strip of the whole front.
    reset();
    DDBltFlip(&dst, 0, 0, 12, 12, &src, 0, 0, &src, 0, 0, 12, 12, 0, 2, 0);
    EXPECT_EQ(At(&dst, 1, 0), bgPixel);
    EXPECT_EQ(At(&dst, 2, 0), At(&src, 0, 0));
    EXPECT_EQ(At(&dst, 10, 0), bgPixel);

    // Wave by columns with amplitude 0: a plain copy.
    reset();
    DDBltWave(&dst, 0, 0, 12, 12, 1, 0.0, 0, 2, &src, 0, 0, 0, 1);
    EXPECT_EQ(At(&dst, 11, 11), At(&src, 11, 11));
    DDReleaseSurface(&dst);
    DDReleaseSurface(&src);
  }
}

TEST_F(EffectDrawTest, FadeOutAndInStepByStep) {
  for (const Mode& m : Modes()) {
    SCOPED_TRACE(ModeName(m));
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
    DDSURFACEDATA src;
    MakeSource(&src);
    DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 150);
    const uint32_t picture = At(&g_BackBufferSD, 3, 3);
    int backend = lpDTCon ? 1 : 0;
    ASSERT_EQ(gfx_internal::FadeOutAngle(backend), 90.0);
    bool done = false;
    int calls = 0;
    while (!done && calls < 20) {
      // Direct3D darkens what the frame holds; each frame starts from the picture.
      if (lpDTCon) DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 150);
      done = DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 0);
      ++calls;
      // (16-bit DirectDraw round-trips the fields through 0..255 and loses a little.)
      if (calls == 1 && m.bpp != 8 && !(m.backend == Backend::DD && m.bpp == 16)) {
        EXPECT_EQ(At(&g_BackBufferSD, 3, 3), picture) << "angle 90: unchanged";
      }
      // A DirectDraw fade in 16/32-bit colour redraws from its first copy.
      if (calls == 1 && !lpDTCon && m.bpp != 8) DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 5);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(gfx_internal::FadeOutAngle(backend), 90.0) << "ready for the next fade";
    if (m.bpp == 8) {
      EXPECT_EQ(g_PaletteSaved[150].peBlue, 0);
      EXPECT_EQ(g_PaletteSaved[150].peFlags, 1);
      dd::PaletteEntry shown[1];
      lpDDPalette->GetEntries(0, 150, 1, shown);
      EXPECT_EQ(shown[0].peBlue, 0);
    } else {
      EXPECT_EQ(ArgbAt(&g_BackBufferSD, 3, 3) & 0xFFFFFF, 0u) << "black at the end";
    }

    // A half-way state: angle 30 shows sin 30° of the picture.
    if (!lpDTCon && m.bpp == 32) {
      DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 150);
      for (int k = 0; k < 7; ++k) DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 0);
      EXPECT_EQ(ArgbAt(&g_BackBufferSD, 3, 3) & 0xFF, uint32_t((255 * int(256 * std::sin(M_PI / 6))) >> 8));
      // Jump to the end: drawn black at once and true; the next starts at 90.
      EXPECT_TRUE(DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 1));
      EXPECT_EQ(ArgbAt(&g_BackBufferSD, 3, 3) & 0xFFFFFF, 0u);
      EXPECT_EQ(gfx_internal::FadeOutAngle(backend), 90.0);
    }

    // Fade-in: black first, the picture on the tenth step, which ends it.
    // The new scene is in the back buffer before the first step.
    DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 150);
    calls = 0;
    done = false;
    uint32_t first = 0;
    while (!done && calls < 20) {
      if (lpDTCon) DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 150);
      done = DDFadeIn(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 0);
      if (++calls == 1) first = ArgbAt(&g_BackBufferSD, 3, 3);
    }
    EXPECT_EQ(calls, 10);
    if (m.bpp == 8) {
      EXPECT_EQ(g_PaletteSaved[150].peBlue, 255);
    } else {
      EXPECT_EQ(first & 0xFFFFFF, 0u);
      if (!(m.backend == Backend::DD && m.bpp == 16)) {
        EXPECT_EQ(At(&g_BackBufferSD, 3, 3), picture);
      }
    }
    DDReleaseSurface(&src);
  }
}

// Direct3D: a scene that cannot begin leaves the angle for the next frame; a
// vertex buffer that does not lock only skips the drawing.
TEST_F(EffectDrawTest, Direct3DFadeFailures) {
  ASSERT_TRUE(Init(Backend::D3D, 32, 1));
  DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 150);
  EXPECT_FALSE(DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 0));
  EXPECT_EQ(gfx_internal::FadeOutAngle(1), 80.0);
  DDEndScene();
  for (Fault f : {Fault::BeginScene, Fault::SetRenderTarget}) {
    Hardware::Get().SetFault(f);
    EXPECT_FALSE(DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 1));
    EXPECT_EQ(gfx_internal::FadeOutAngle(1), 80.0) << "unchanged, even when asked to jump";
    Hardware::Get().SetFault(f, false);
  }
  Hardware::Get().SetFault(Fault::LockBuffer);
  EXPECT_FALSE(DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 0));
  EXPECT_EQ(gfx_internal::FadeOutAngle(1), 70.0);
  Hardware::Get().SetFault(Fault::LockBuffer, false);
  EXPECT_EQ(gfx_internal::FadeOutAngle(0), 90.0) << "the DirectDraw angle is its own";
  EXPECT_TRUE(DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, 10.0, g_Palette, 1));
  EXPECT_EQ(ArgbAt(&g_BackBufferSD, 3, 3) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace gfxtest
