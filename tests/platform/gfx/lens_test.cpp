// The lens and the rotated copy: exact pixels on small numbered surfaces at
// every back end and depth, and a scripted frame of both compared with
// committed golden hashes.
//
// KV_GFX_SCENE_DIR=<folder> also writes each frame there as a PNG;
// KV_GFX_UPDATE_GOLDEN=1 rewrites the golden file from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "gfx_fixture.h"
#include "platform/gfx/dd_lens.h"
#include "platform/gfx/dd_lock.h"
#include "png_writer.h"

#ifndef KV_GFX_GOLDEN_DIR
#define KV_GFX_GOLDEN_DIR "."
#endif

namespace gfxtest {
namespace {

using namespace soft;

const char* const kGoldenFile = KV_GFX_GOLDEN_DIR "/lens.txt";

const Mode kModes[] = {{Backend::D3D, 16, 1},
                       {Backend::D3D, 32, 1},
                       {Backend::DD, 8, 0},
                       {Backend::DD, 16, 0},
                       {Backend::DD, 32, 0}};

class LensTest : public GfxTest {
 protected:
  void Start(const Mode& m) {
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
  }
  // A pixel that stands for the number n (1..255) at the current depth,
  // opaque; 0 is the transparent pixel.
  static uint32_t Px(int n) {
    if (n == 0) return lpDTCon ? 0u : g_dwColorKey;
    const int bits = g_ColorDepth.nBits;
    if (bits == 8) return uint32_t(n);
    if (bits == 16) return (lpDTCon ? 0x8000u : 0u) | uint32_t(n);
    return (lpDTCon ? 0xFF000000u : 0u) | uint32_t(n);
  }
  // The number a pixel stands for (0 for any other value).
  static int Num(DDSURFACEDATA* sd, int x, int y) {
    const uint32_t p = At(sd, x, y);
    for (int n = 1; n < 256; ++n)
      if (p == Px(n)) return n;
    return 0;
  }
  static void Put(DDSURFACEDATA* sd, int x, int y, uint32_t p) {
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    lock.Put(x, y, p);
  }
  // src w × h holding 1 + x + 16 y; dst filled with the number 250.
  void Make(DDSURFACEDATA* src, DDSURFACEDATA* dst, int w, int h, int dw, int dh,
            int srcMemory = DTMEMORYTYPE_SYSTEM) {
    ASSERT_TRUE(DDCreateSurface(src, w, h, 1, 1, srcMemory, 0, 0));
    ASSERT_TRUE(DDCreateSurface(dst, dw, dh, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_NE(Px(1), g_dwColorKey) << "numbers must not be the transparent colour";
    {
      cSurfaceLock sl(src);
      ASSERT_NE(sl.m_lpPixels, nullptr);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sl.Put(x, y, Px(1 + x + 16 * y));
    }
    Fill(dst, dw, dh, 250);
  }
  static void Fill(DDSURFACEDATA* sd, int w, int h, int n) {
    cSurfaceLock lock(sd);
    ASSERT_NE(lock.m_lpPixels, nullptr);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) lock.Put(x, y, Px(n));
  }
  static int N(int x, int y) { return 1 + x + 16 * y; }
};

TEST_F(LensTest, LensRefusesWhatWouldChangeNothing) {
  struct Case {
    int radius, distance;
  } cases[] = {{0, 5}, {0, 0}, {1, 10}, {-1, 3}, {3, -1}};
  for (const Mode& m : kModes) {
    SCOPED_TRACE(ModeName(m));
    Start(m);
    DDSURFACEDATA src, dst;
    Make(&src, &dst, 16, 16, 16, 16);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "r " << c.radius << " s " << c.distance);
      EXPECT_FALSE(DDLens(&dst, 8, 8, c.radius, c.distance, &src, 8, 8, 0, 0));
      EXPECT_EQ(Num(&dst, 8, 8), 250);
    }
  }
}

TEST_F(LensTest, LensOffsetsAtTheMiddleAndTheRim) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(ModeName(m));
    Start(m);
    DDSURFACEDATA src, dst;
    Make(&src, &dst, 16, 16, 16, 16);
    // Distance 0: the whole disc shows the centre pixel, the rim its own.
    ASSERT_TRUE(DDLens(&dst, 8, 8, 3, 0, &src, 8, 8, 0, 0));
    EXPECT_EQ(Num(&dst, 8, 8), N(8, 8));
    EXPECT_EQ(Num(&dst, 6, 7), N(8, 8));
    EXPECT_EQ(Num(&dst, 11, 8), N(11, 8)) << "rim (3, 0)";
    EXPECT_EQ(Num(&dst, 8, 5), N(8, 5)) << "rim (0, -3)";
    EXPECT_EQ(Num(&dst, 11, 9), 250) << "outside the disc";

    // Radius 10, distance 1: H = 10, the root is 0 on the rim.
    Fill(&dst, 16, 16, 250);
    ASSERT_TRUE(DDLens(&dst, 2, 2, 10, 1, &src, 2, 2, 0, 0));
    EXPECT_EQ(Num(&dst, 12, 2), N(12, 2));
    EXPECT_EQ(Num(&dst, 8, 10), N(8, 10)) << "rim (6, 8)";

    // Radius 4, distance 2 (H = 4): dx = ±3 gives ±2.27 + 0.5, dropped
    // toward zero: −1 on the left, +2 on the right.
    Fill(&dst, 16, 16, 250);
    ASSERT_TRUE(DDLens(&dst, 8, 8, 4, 2, &src, 8, 8, 0, 0));
    EXPECT_EQ(Num(&dst, 5, 8), N(7, 8));
    EXPECT_EQ(Num(&dst, 11, 8), N(10, 8));
    EXPECT_EQ(Num(&dst, 8, 8), N(8, 8));
  }
}

TEST_F(LensTest, LensSourceOutsideAndTransparency) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(ModeName(m));
    Start(m);
    const bool d3d32 = m.backend == Backend::D3D && m.bpp == 32;
    const bool d3d16 = m.backend == Backend::D3D && m.bpp == 16;
    DDSURFACEDATA src, dst;
    Make(&src, &dst, 8, 8, 16, 16);
    // Around the source's corner: the pixels whose source lies outside stay.
    ASSERT_TRUE(DDLens(&dst, 8, 8, 3, 0, &src, 0, 0, 0, 0));
    EXPECT_EQ(Num(&dst, 8, 8), N(0, 0));
    EXPECT_EQ(Num(&dst, 5, 8), 250) << "rim (-3, 0) reads x = -3";
    // Clear outside writes 0 there, and over the square's corners, in
    // 32-bit Direct3D only.
    ASSERT_TRUE(DDLens(&dst, 8, 8, 3, 0, &src, 0, 0, 0, 1));
    EXPECT_EQ(At(&dst, 5, 8), d3d32 ? 0u : Px(250));
    EXPECT_EQ(At(&dst, 5, 5), d3d32 ? 0u : Px(250));
    EXPECT_EQ(At(&dst, 4, 4), Px(250)) << "outside the square";

    // A transparent source pixel.
    Put(&src, 4, 4, Px(0));
    Fill(&dst, 16, 16, 250);
    ASSERT_TRUE(DDLens(&dst, 8, 8, 2, 0, &src, 4, 4, 0, 0));
    EXPECT_EQ(Num(&dst, 8, 8), d3d16 ? 0 : 250) << "16-bit Direct3D copies it without flags 1";
    Fill(&dst, 16, 16, 250);
    ASSERT_TRUE(DDLens(&dst, 8, 8, 2, 0, &src, 4, 4, 1, 0));
    EXPECT_EQ(Num(&dst, 8, 8), 250);
    if (d3d16) {
      // Bit 13 alone counts as opaque.
      Put(&src, 4, 4, 0x2005);
      ASSERT_TRUE(DDLens(&dst, 8, 8, 2, 0, &src, 4, 4, 1, 0));
      EXPECT_EQ(At(&dst, 8, 8), 0x2005u);
    }
  }
}

TEST_F(LensTest, LensIntoTheFullScreenBackBufferTakesItsFormat) {
  ASSERT_TRUE(Init(Backend::D3D, 16, 0));
  DDSURFACEDATA src;
  ASSERT_TRUE(DDCreateSurface(&src, 8, 8, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  Put(&src, 4, 4, PackPixel(g_PixelFormat, 31, 16, 1, 1));
  ASSERT_TRUE(DDLens(&g_BackBufferSD, 100, 100, 2, 0, &src, 4, 4, 0, 0));
  const uint32_t p = At(&g_BackBufferSD, 100, 100);
  const cPixelFormat& bb = g_BackBufferPixelFormat;
  EXPECT_EQ(PixelField(p, bb.nRedShift, bb.nRedMask), 31);
  EXPECT_EQ(PixelField(p, bb.nGreenShift, bb.nGreenMask), 32) << "5-bit green doubled";
  EXPECT_EQ(PixelField(p, bb.nBlueShift, bb.nBlueMask), 1);
}

// The pixel path at every depth (under Direct3D from system memory).
TEST_F(LensTest, RotationMapsPixelsInFixedPoint) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(ModeName(m));
    Start(m);
    DDSURFACEDATA src, dst;
    Make(&src, &dst, 8, 8, 16, 16);
    // 0 degrees: the rectangle as it is.
    ASSERT_TRUE(DDBltRotate(&dst, 6, 6, 4, 2, 2, 1, 0, &src, 1, 1, 0));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(Num(&dst, 4 + x, 5 + y), N(1 + x, 1 + y)) << x << "," << y;
    EXPECT_EQ(Num(&dst, 8, 5), 250);
    EXPECT_EQ(Num(&dst, 4, 7), 250);

    // 90 degrees clockwise, 4 × 2 about (2, 1): a 2 × 4 area whose top-right
    // holds the rectangle's top-left.
    struct Turn {
      int angle;
      int topLeftX, topLeftY;  // where the rectangle's top-left lands
    } turns[] = {{90, 9, 4}, {450, 9, 4}, {-90, 7, 8}, {180, 10, 7}};
    for (const Turn& t : turns) {
      SCOPED_TRACE(t.angle);
      Fill(&dst, 16, 16, 250);
      ASSERT_TRUE(DDBltRotate(&dst, 8, 6, 4, 2, 2, 1, t.angle, &src, 0, 0, 0));
      EXPECT_EQ(Num(&dst, t.topLeftX, t.topLeftY), N(0, 0));
      int covered = 0, minX = 16, maxX = -1, minY = 16, maxY = -1;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          if (Num(&dst, x, y) == 250) continue;
          ++covered;
          minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
          maxY = std::max(maxY, y);
        }
      }
      EXPECT_EQ(covered, 8);
      const bool quarter = t.angle != 180;
      EXPECT_EQ(maxX - minX + 1, quarter ? 2 : 4);
      EXPECT_EQ(maxY - minY + 1, quarter ? 4 : 2);
    }

    // Flags 1 leaves the transparent pixel out.
    Put(&src, 0, 0, Px(0));
    Fill(&dst, 16, 16, 250);
    ASSERT_TRUE(DDBltRotate(&dst, 6, 6, 4, 2, 2, 1, 0, &src, 0, 0, 1));
    EXPECT_EQ(Num(&dst, 4, 5), 250);
    EXPECT_EQ(Num(&dst, 5, 5), N(1, 0));
  }
}

TEST_F(LensTest, RotatedQuadTakesTheBltColouring) {
  Start({Backend::D3D, 32, 1});
  DDSURFACEDATA src, dst;
  Make(&src, &dst, 8, 8, 16, 16, DTMEMORYTYPE_VIDEO_RT);
  ASSERT_TRUE(DDBltRotate(&dst, 6, 6, 4, 2, 2, 1, 0, &src, 1, 1, 0));
  EXPECT_EQ(Num(&dst, 4, 5), N(1, 1));
  EXPECT_EQ(Num(&dst, 7, 6), N(4, 2));
  EXPECT_EQ(Num(&dst, 8, 5), 250);
  SetBltVertexColor(0xFF404040u);
  SetBltColorOp(d3d::D3DTOP_ADD);
  ASSERT_TRUE(DDBltRotate(&dst, 6, 6, 4, 2, 2, 1, 0, &src, 1, 1, 0));
  ResetBltVertexColor();
  ResetBltColorOp();
  EXPECT_EQ(At(&dst, 4, 5), 0xFF404040u + uint32_t(N(1, 1)));
  // A null surface is not an error.
  EXPECT_TRUE(DDBltRotate(nullptr, 0, 0, 4, 4, 2, 2, 0, &src, 0, 0, 0));
  EXPECT_TRUE(DDBltRotate(&dst, 0, 0, 4, 4, 2, 2, 0, nullptr, 0, 0, 0));
}

// ---- the scripted frame ----

constexpr int kCell = 80;  // the frame is a grid of 8 × 6 cells

// One drawing of the frame: its cell and what it draws there.
struct FrameCase {
  const char* name;
  int col, row;
  // Full-colour Direct3D and DirectDraw give the same pixels.
  bool d3dMatchesDD;
};
// Row 0 lenses, row 1 rotations per pixel (opaque parts of the picture:
// flags 0 copies the transparent pixel, black under Direct3D, the key colour
// under DirectDraw), row 2 rotations from a video picture (the quad under
// Direct3D), row 3 and the bottom edge.
const FrameCase kFrameCases[] = {
    {"lens r30 s20", 0, 0, true},
    {"lens r30 s0", 1, 0, true},
    {"lens r10 s1", 2, 0, true},
    {"lens r0", 3, 0, true},
    {"lens at the source corner", 4, 0, true},
    {"lens r30 s100", 5, 0, true},
    {"lens over transparency, flags 1", 6, 0, true},
    {"lens clear outside", 7, 0, false},
    {"rotate 0", 0, 1, true},
    {"rotate 30", 1, 1, true},
    {"rotate 90", 2, 1, true},
    {"rotate -45", 3, 1, true},
    {"rotate 450", 4, 1, true},
    {"rotate 180", 5, 1, true},
    {"rotate 270", 6, 1, true},
    {"rotate 30 flags 1", 7, 1, true},
    // The quad samples pixel centres half a pixel off the fixed-point
    // mapping: the same area, but turned pictures move by a pixel.
    {"quad 0", 0, 2, true},
    {"quad 30", 1, 2, false},
    {"quad 90", 2, 2, false},
    {"quad -45", 3, 2, false},
    {"quad 180", 5, 2, false},
    {"quad 270", 6, 2, false},
    {"lens off the left edge", 0, 3, true},
    {"rotate off the bottom", 1, 5, true},
};

class LensFrameTest : public LensTest {
 protected:
  void WritePictures() {
    WritePalettePicture("Palette.bmp");
    // 64 × 64: 8 × 8 squares of their own colour, grid lines, a transparent
    // disc in the lower right quarter.
    std::vector<uint32_t> pic(64 * 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        uint32_t v = uint32_t(16 + x / 8 + 8 * (y / 8));
        if (x % 8 == 0 || y % 8 == 0) v = 200;
        if ((x - 48) * (x - 48) + (y - 48) * (y - 48) < 100) v = 0;
        pic[size_t(y) * 64 + x] = v;
      }
    }
    Write8("pic.bmp", 64, 64, TestPalette(), pic);
  }
  present::CapturedFrame Render(const Mode& m) {
    WritePictures();
    for (auto& e : g_PictureTable) e = cPictureEntry{};
    g_PictureTable[0].Set("Palette.bmp", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[1].Set("pic.bmp", 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[2].Set("pic.bmp", 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(Init(m));
    if (!g_bGraphicsReady) return {};
    EXPECT_TRUE(DDLoadPaletteFromFile(g_Palette, "Palette.bmp"));
    std::copy(std::begin(g_Palette), std::end(g_Palette), std::begin(g_PaletteSaved));
    EXPECT_TRUE(DDSetTransmitFromFile("Palette.bmp"));
    const int set[] = {1, 2};
    EXPECT_TRUE(LoadSurfaceSet(g_Surfaces, set, 2));
    DDSURFACEDATA* bb = &g_BackBufferSD;
    DDSURFACEDATA *video = &g_Surfaces[1], *sys = &g_Surfaces[2];
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 8; ++col)
        DDFillRect(bb, col * kCell, row * kCell, kCell, kCell, 150 + (row + col) % 2);
    auto mid = [](int k) { return k * kCell + kCell / 2; };
    // Row 0.
    DDLens(bb, mid(0), mid(0), 30, 20, sys, 32, 32, 1, 0);
    DDLens(bb, mid(1), mid(0), 30, 0, sys, 32, 32, 1, 0);
    DDLens(bb, mid(2), mid(0), 10, 1, sys, 20, 20, 1, 0);
    DDLens(bb, mid(3), mid(0), 0, 5, sys, 32, 32, 1, 0);
    DDLens(bb, mid(4), mid(0), 30, 5, sys, 4, 4, 1, 0);
    DDLens(bb, mid(5), mid(0), 30, 100, sys, 32, 32, 1, 0);
    DDLens(bb, mid(6), mid(0), 30, 10, sys, 48, 48, 1, 0);
    DDLens(bb, mid(7), mid(0), 30, 10, sys, 4, 4, 1, 1);
    // Rows 1 and 2.
    const int angles[] = {0, 30, 90, -45, 450, 180, 270};
    for (int i = 0; i < 7; ++i) {
      DDBltRotate(bb, mid(i), mid(1), 48, 32, 24, 16, angles[i], sys, 4, 4, 0);
      if (i != 4) DDBltRotate(bb, mid(i), mid(2), 48, 32, 24, 16, angles[i], video, 8, 16, 1);
    }
    DDBltRotate(bb, mid(7), mid(1), 48, 32, 24, 16, 30, sys, 24, 32, 1);
    // Row 3 and the frame's edges.
    DDLens(bb, 5, mid(3), 30, 10, sys, 32, 32, 1, 0);
    DDBltRotate(bb, mid(1), 470, 48, 32, 24, 16, 30, sys, 8, 16, 0);
    return PresentFrame();
  }
};

std::vector<uint32_t> CellOf(const present::CapturedFrame& f, int col, int row) {
  std::vector<uint32_t> out;
  for (int y = row * kCell; y < (row + 1) * kCell && y < f.height; ++y)
    for (int x = col * kCell; x < (col + 1) * kCell; ++x) out.push_back(f.At(x, y));
  return out;
}

TEST_F(LensFrameTest, ScriptedFrameMatchesGoldens) {
  const char* pngDir = std::getenv("KV_GFX_SCENE_DIR");
  const bool update = std::getenv("KV_GFX_UPDATE_GOLDEN") != nullptr;
  std::map<std::string, uint64_t> goldens = ReadGoldenHashes(kGoldenFile), got;
  std::map<std::string, present::CapturedFrame> frames;
  for (const Mode& m : kModes) {
    const std::string name = ModeName(m);
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    present::CapturedFrame frame = Render(m);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    got[name] = frame.hash;
    if (pngDir) {
      EXPECT_TRUE(WritePng(std::string(pngDir) + "/lens-" + name + ".png", 640, 480, frame.pixels));
    }
    // Radius 0 draws nothing: the cell keeps its fill.
    EXPECT_EQ(frame.At(3 * kCell + kCell / 2, kCell / 2), frame.At(3 * kCell + 2, 2));
    if (!update) {
      ASSERT_TRUE(goldens.count(name)) << "no golden for " << name;
      EXPECT_EQ(frame.hash, goldens[name]) << "frame differs from its golden";
    }
    frames[name] = std::move(frame);
  }
  // Where full-colour Direct3D and DirectDraw agree, cell by cell.
  const present::CapturedFrame &d3d = frames["D3D32Windowed"], &dd = frames["DD32FullScreen"];
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CellOf(d3d, c.col, c.row) == CellOf(dd, c.col, c.row), c.d3dMatchesDD);
  }
  if (update) WriteGoldenHashes(kGoldenFile, got);
}

}  // namespace
}  // namespace gfxtest
