// Blits, clipping, mirroring, transparency, sprite and rectangle batches, fills.
#include <gtest/gtest.h>

#include "gfx_fixture.h"
#include "platform/gfx/dd_lock.h"

namespace gfxtest {
namespace {

using namespace soft;

class BlitTest : public GfxTest {
 protected:
  // A picture whose colour encodes (x, y) (up to 64 wide); never the key.
  static uint32_t Code(int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x11; }
  void WriteNumbered(const std::string& name, int w = 32, int h = 32) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = Code(x, y);
    }
    Write24(name, w, h, px);
  }
  // Single-colour pictures.
  void WriteSolid(const std::string& name, uint32_t rgb, int w = 1, int h = 1) {
    Write24(name, w, h, std::vector<uint32_t>(size_t(w) * h, rgb));
  }
  static uint32_t Rgb(DDSURFACEDATA* sd, int x, int y) { return ArgbAt(sd, x, y) & 0xFFFFFF; }
};

TEST_F(BlitTest, ClipBltCases) {
  ASSERT_TRUE(Init(Backend::DD, 32, 0));  // destination clipping is DirectDraw's
  DDSURFACEDATA dst, src;
  dst.nWidth = 100, dst.nHeight = 50;
  src.nWidth = 40, src.nHeight = 30;
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
    bool ok;
    int ex, ey, ew, eh, esx, esy, esw, esh;
  };
  const Case cases[] = {
      // Same size: the source start moves right where the destination starts left.
      {-8, 0, 32, 32, 0, 0, 32, 32, true, 0, 0, 24, 30, 8, 0, 24, 30},
      {90, 45, 20, 20, 0, 0, 20, 20, true, 90, 45, 10, 5, 0, 0, 10, 5},
      {0, 0, 10, 10, -4, -2, 10, 10, true, 4, 2, 6, 8, 0, 0, 6, 8},
      {0, 0, 10, 10, 35, 0, 10, 10, true, 0, 0, 5, 10, 35, 0, 5, 10},
      {200, 0, 10, 10, 0, 0, 10, 10, false, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 10, 0, 0, 0, 10, false, 0, 0, 0, 0, 0, 0, 0, 0},
      // Stretched: the source is clamped and the destination scaled.
      {0, 0, 20, 20, 30, 0, 20, 10, true, 0, 0, 10, 20, 30, 0, 10, 10},
      // Mirrored: the rectangle runs left from sx.
      {0, 0, 10, 10, 50, 0, -20, 10, true, 0, 0, 5, 10, 40, 0, -10, 10},
      // Destination partly left of the surface (DirectDraw clips it).
      {-10, 0, 20, 10, 0, 0, 10, 10, true, 0, 0, 10, 10, 5, 0, 5, 10},
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y, w = c.w, h = c.h, sx = c.sx, sy = c.sy, sw = c.sw, sh = c.sh;
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx
                                    << "," << c.sy << " " << c.sw << "x" << c.sh);
    bool ok = ClipBlt(&dst, x, y, w, h, &src, sx, sy, sw, sh);
    ASSERT_EQ(ok, c.ok);
    if (!ok) continue;
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
    EXPECT_EQ(sx, c.esx);
    EXPECT_EQ(sy, c.esy);
    EXPECT_EQ(sw, c.esw);
    EXPECT_EQ(sh, c.esh);
  }
}

// Where the two back ends are meant to agree, they draw the same picture.
TEST_F(BlitTest, BackEndsAgree) {
  std::vector<uint32_t> results[2];
  const Mode modes[] = {{Backend::D3D, 32, 0}, {Backend::DD, 32, 0}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(ModeName(modes[k]));
    TearDown();
    SetUp();
    WriteNumbered("num.bmp");
    std::vector<uint32_t> keyed(8 * 8, 0x3050A0);
    for (int i = 0; i < 8; ++i) keyed[size_t(i) * 8 + i] = 0xFF00FF;
    Write24("keyed.bmp", 8, 8, keyed);
    ASSERT_TRUE(Init(modes[k]));
    DDSetTransmit(255, 0, 255);
    g_Palette[9] = {200, 100, 50, 0};
    DDSURFACEDATA num, key;
    ASSERT_EQ(DDCreateSurfaceFromFile(&num, "num.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(DDCreateSurfaceFromFile(&key, "keyed.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    DDFillRect(&g_BackBufferSD, 0, 0, 64, 64, 9);
    DDBlt(&g_BackBufferSD, -8, 0, 32, 32, &num, 0, 0, 0);   // clipped on the left
    DDBlt(&g_BackBufferSD, 40, 40, 32, 32, &num, 4, 4, 0);  // source clipped to 28x28
    DDBlt(&g_BackBufferSD, 30, 2, 8, 8, &key, 0, 0, 1);     // diagonal left out
    DDFillRect(&g_BackBufferSD, 50, -5, 4, 10, 9);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) results[k].push_back(Rgb(&g_BackBufferSD, x, y));
    }
    EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 3), Code(8, 3));
    EXPECT_EQ(Rgb(&g_BackBufferSD, 23, 31), Code(31, 31));
    EXPECT_EQ(Rgb(&g_BackBufferSD, 24, 0), 0xC86432u);
    EXPECT_EQ(Rgb(&g_BackBufferSD, 33, 5), 0xC86432u) << "keyed pixel shows the fill";
    EXPECT_EQ(Rgb(&g_BackBufferSD, 34, 5), 0x3050A0u);
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(BlitTest, MirroredAliasReadsTheRealPicture) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDSURFACEDATA real, alias;
  alias.lpAlias = &real;
  alias.nMirrorWidth = 32;
  alias.nMirrorHeight = 0;
  int sx = 64, sy = 0, sw = 32, sh = 32;
  MapMirroredSource(&alias, sx, sy, sw, sh);
  EXPECT_EQ(sx, 96);
  EXPECT_EQ(sw, -32);
  EXPECT_EQ(sh, 32);
  sx = 70, sw = 10;
  MapMirroredSource(&alias, sx, sy, sw, sh);
  EXPECT_EQ(sx, 90);
  EXPECT_EQ(sw, -10);
  sx = 0, sw = 64;  // wider than a frame: unchanged
  MapMirroredSource(&alias, sx, sy, sw, sh);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sw, 64);
  sx = 64, sw = 32;
  MapMirroredSource(&real, sx, sy, sw, sh);  // not an alias
  EXPECT_EQ(sx, 64);

  // Drawn: frame 1 of the alias is frame 1 of the picture mirrored, by quads.
  WriteNumbered("frames.bmp", 64, 8);
  ASSERT_EQ(DDCreateSurfaceFromFile(&real, "frames.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(DDCreateSurfaceFromFile(&alias, "frames.bmp", 0, 32, 0, 0, 1, 0, 32, 0, 0), 0);
  ASSERT_EQ(DDBlt(&g_BackBufferSD, 0, 0, 32, 8, &alias, 32, 0, 0), 1);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 2), Code(63, 2));
  EXPECT_EQ(Rgb(&g_BackBufferSD, 31, 5), Code(32, 5));
  // A negative source width mirrors under Direct3D without help.
  ASSERT_EQ(DDBltEx(&g_BackBufferSD, 100, 0, 8, 8, &real, 8, 0, -8, 8, 0), 1);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 100, 1), Code(7, 1));
  EXPECT_EQ(Rgb(&g_BackBufferSD, 107, 1), Code(0, 1));
}

TEST_F(BlitTest, StretchSamplingQuadAndPerPixel) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  WriteNumbered("num.bmp");
  DDSURFACEDATA managed, system, target;
  ASSERT_EQ(DDCreateSurfaceFromFile(&managed, "num.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(DDCreateSurfaceFromFile(&system, "num.bmp", 0, 32, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
  ASSERT_TRUE(DDCreateSurface(&target, 16, 16, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  // Quad: texel centres, columns 1, 3, 5, 7. Per pixel: 0, 2, 4, 6.
  DDBltEx(&g_BackBufferSD, 0, 0, 4, 1, &managed, 0, 0, 8, 1, 0);
  DDBltEx(&target, 0, 0, 4, 1, &system, 0, 0, 8, 1, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Rgb(&g_BackBufferSD, i, 0), Code(2 * i + 1, 0)) << i;
    EXPECT_EQ(Rgb(&target, i, 0), Code(2 * i, 0)) << i;
  }
  // Per pixel, mirrored: column sx + trunc(i * sw / w) - 1.
  DDBltEx(&target, 0, 1, 4, 1, &system, 8, 0, -8, 1, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Rgb(&target, i, 1), Code(7 - 2 * i, 0)) << i;
}

TEST_F(BlitTest, TransparencyIntoRenderTargets) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDSetTransmit(255, 0, 255);
  Write24("k.bmp", 2, 1, {0xFF00FF, 0x102030});
  DDSURFACEDATA key, layer;
  ASSERT_EQ(DDCreateSurfaceFromFile(&key, "k.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(ArgbAt(&key, 0, 0), 0u) << "the key colour loads as a transparent texel";
  ASSERT_TRUE(DDCreateSurface(&layer, 4, 4, 1, 0, 0, 0, 0));
  DDFillRectRGB(&layer, 0, 0, 4, 4, 0xFF445566);
  DDBlt(&layer, 0, 0, 2, 1, &key, 0, 0, 1);
  EXPECT_EQ(ArgbAt(&layer, 0, 0), 0xFF445566u) << "flags 1: the destination shows through";
  DDBlt(&layer, 0, 1, 2, 1, &key, 0, 0, 0);
  EXPECT_EQ(ArgbAt(&layer, 0, 1) >> 24, 0u) << "flags 0: the transparent texel replaces it";
  EXPECT_EQ(ArgbAt(&layer, 1, 1), 0xFF102030u);
  // Onto the back buffer flags 0 clears to the opaque transparent colour.
  DDBlt(&g_BackBufferSD, 0, 0, 2, 1, &key, 0, 0, 0);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 0), 0xFF00FFu);
}

TEST_F(BlitTest, SortedAndUnsortedBatches) {
  for (int sorted : {1, 0}) {
    SCOPED_TRACE(sorted);
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(Backend::D3D, 32));
    WriteSolid("a.bmp", 0xAA0000);
    WriteSolid("b.bmp", 0x00BB00);
    WriteSolid("u.bmp", 0x0000CC);
    DDSURFACEDATA a, b, u, sys;
    ASSERT_EQ(DDCreateSurfaceFromFile(&a, "a.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(DDCreateSurfaceFromFile(&b, "b.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(DDCreateSurfaceFromFile(&u, "u.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    WriteSolid("s.bmp", 0x777777);
    ASSERT_EQ(DDCreateSurfaceFromFile(&sys, "s.bmp", 0, 32, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
    BeginSpriteBatch(sorted);
    SetBatchLayer(&a);
    SetBatchLayer(&b);
    SetBatchLayer(&a);  // already registered: keeps its place
    auto at = [&](DDSURFACEDATA* s, int x) { DDBlt(&g_BackBufferSD, x, 0, 1, 1, s, 0, 0, 0); };
    at(&b, 0), at(&a, 0), at(&u, 0);  // sorted: u, a, b
    at(&a, 1), at(&u, 1);             // sorted: u, a
    at(&b, 2), at(&a, 2);             // sorted: a, b
    at(&a, 3), at(&sys, 3);           // per pixel now, the batch later
    EXPECT_EQ(Rgb(&g_BackBufferSD, 3, 0), 0x777777u);
    EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 0), 0u) << "nothing drawn before the end";
    EndSpriteBatch();
    EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 0), sorted ? 0x00BB00u : 0x0000CCu);
    EXPECT_EQ(Rgb(&g_BackBufferSD, 1, 0), sorted ? 0xAA0000u : 0x0000CCu);
    EXPECT_EQ(Rgb(&g_BackBufferSD, 2, 0), sorted ? 0x00BB00u : 0xAA0000u);
    EXPECT_EQ(Rgb(&g_BackBufferSD, 3, 0), 0xAA0000u);
    EXPECT_FALSE(SpriteBatchActive());
  }
}

// An ordered batch keeps the order of the calls: a copy drawn pixel by pixel
// (from system memory) lands over what was queued before it and under what
// is queued after, and a plain batch opened next goes back to drawing such
// copies at once.
TEST_F(BlitTest, OrderedBatchDrawsWhatItQueuedBeforeACopyItCannotQueue) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  WriteSolid("a.bmp", 0xAA0000);
  WriteSolid("s.bmp", 0x777777);
  DDSURFACEDATA a, sys;
  ASSERT_EQ(DDCreateSurfaceFromFile(&a, "a.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(DDCreateSurfaceFromFile(&sys, "s.bmp", 0, 32, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
  auto at = [&](DDSURFACEDATA* s, int x) { DDBlt(&g_BackBufferSD, x, 0, 1, 1, s, 0, 0, 0); };
  BeginOrderedSpriteBatch();
  at(&a, 0), at(&sys, 0);  // the queued one first, then the system copy over it
  at(&sys, 1), at(&a, 1);  // the system copy at once, the queued one at the end
  EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 0), 0x777777u);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 1, 0), 0x777777u) << "queued after: not drawn yet";
  EndSpriteBatch();
  EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 0), 0x777777u);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 1, 0), 0xAA0000u);
  BeginSpriteBatch(0);
  at(&a, 2), at(&sys, 2);
  EndSpriteBatch();
  EXPECT_EQ(Rgb(&g_BackBufferSD, 2, 0), 0xAA0000u) << "a plain batch draws later than the system copy";
}

TEST_F(BlitTest, BatchRunsSplitOnStateAndKeepVertexColours) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  WriteSolid("w.bmp", 0xFFFFFF);
  DDSURFACEDATA w;
  ASSERT_EQ(DDCreateSurfaceFromFile(&w, "w.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  BeginSpriteBatch(0);
  DDBlt(&g_BackBufferSD, 0, 0, 1, 1, &w, 0, 0, 0);
  SetBltVertexColor(0xFF808080);
  DDBlt(&g_BackBufferSD, 1, 0, 1, 1, &w, 0, 0, 0);
  ResetBltVertexColor();
  SetBltColorOp(d3d::D3DTOP_SELECTARG2);
  SetBltVertexColor(0xFF0000FF);
  DDBlt(&g_BackBufferSD, 2, 0, 1, 1, &w, 0, 0, 0);
  ResetBltColorOp();
  ResetBltVertexColor();
  // A nested begin draws what was collected instead of dropping it.
  BeginSpriteBatch(0);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 0), 0xFFFFFFu);
  EndSpriteBatch();
  EXPECT_EQ(Rgb(&g_BackBufferSD, 1, 0), 0x808080u);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 2, 0), 0x0000FFu);
  // DirectDraw: batches do nothing, Blts are immediate.
  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  WriteSolid("w.bmp", 0xFFFFFF);
  DDSURFACEDATA dw;
  ASSERT_EQ(DDCreateSurfaceFromFile(&dw, "w.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  BeginSpriteBatch(1);
  DDBlt(&g_BackBufferSD, 0, 0, 1, 1, &dw, 0, 0, 0);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 0), 0xFFFFFFu);
  EndSpriteBatch();
}

// A list of copies against the same Blts one by one, every pixel of the
// back buffer: without a batch, in unsorted and sorted batches (the sorted
// one with layers), on both back ends; the list mixes sources (smoothed
// alpha, keyed, a system-memory picture drawn per pixel, a mirrored alias),
// overlaps, cuts at every edge and an empty copy, under vertex colours with
// and without alpha.
TEST_F(BlitTest, CopyListsDrawLikeBltsOneByOne) {
  const Mode modes[] = {{Backend::D3D, 32, 1},
                        {Backend::D3D, 16, 1},
                        {Backend::D3D, 16, 0},
                        {Backend::DD, 32, 0},
                        {Backend::DD, 16, 0}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(ModeName(m));
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
    DDSURFACEDATA target, smooth, keyed, sys, frames, alias;
    ASSERT_TRUE(DDCreateSurface(&target, 150, 90, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&smooth, 32, 32, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    soft::PixelSurface& sp = PixelsOf(&smooth);
    const uint32_t alpha[] = {0x00, 0xFF, 0x80, 0x01, 0xFE, 0x00, 0x40};
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        uint32_t argb = alpha[(x + 2 * y) % 7] << 24 | (uint32_t(x * 0x0107F3u ^ y * 0x3C11u) & 0xFFFFFFu);
        sp.Put(x, y, sp.format() == soft::Format::P8 ? argb & 0xFF : soft::FromArgb(sp.format(), argb));
      }
    }
    WriteNumbered("keyed.bmp");
    ASSERT_EQ(DDCreateSurfaceFromFile(&keyed, "keyed.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    WriteNumbered("sys.bmp", 16, 16);
    ASSERT_EQ(DDCreateSurfaceFromFile(&sys, "sys.bmp", 0, 32, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
    WriteNumbered("frames.bmp", 64, 8);
    ASSERT_EQ(DDCreateSurfaceFromFile(&frames, "frames.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(DDCreateSurfaceFromFile(&alias, "frames.bmp", 0, 32, 0, 0, 1, 0, 32, 0, 0), 0);
    const int bw = target.nWidth, bh = target.nHeight;
    std::vector<cBltCopy> list;
    // A line of cells of widths 1 to 12, then cells over it shifted.
    for (int i = 0, x = 4; i < 12; x += i + 1, ++i) list.push_back({&smooth, x, 4, i + 1, 9, 1, 2});
    for (int i = 0; i < 5; ++i) list.push_back({i % 2 ? &keyed : &smooth, 3 * i + 5, 7, 9, 9, i, 0});
    list.push_back({&sys, 20, 6, 10, 10, 2, 2});
    list.push_back({&smooth, 22, 8, 8, 8, 4, 4});
    list.push_back({&alias, 30, 2, 32, 8, 32, 0});
    list.push_back({&keyed, 40, 4, 0, 8, 0, 0});
    // Cut by the back buffer's edges and by the sources'.
    const cBltCopy edges[] = {{&smooth, -3, 30, 10, 8, 0, 0},        {&keyed, 60, -4, 12, 9, 4, 4},
                              {&smooth, bw - 5, 40, 11, 6, 2, 1},    {&keyed, 70, bh - 3, 13, 7, 0, 3},
                              {&smooth, bw - 2, bh - 2, 6, 6, 8, 8}, {&smooth, 90, 20, 12, 12, 26, 26},
                              {&keyed, 110, 20, 8, 8, -3, -2}};
    list.insert(list.end(), std::begin(edges), std::end(edges));
    for (int batch : {-1, 0, 1}) {
      for (DWORD colour : {0xFFFFFFFFu, 0x80FF8040u}) {
        SCOPED_TRACE(testing::Message() << "batch " << batch << ", colour " << std::hex << colour);
        std::vector<uint32_t> drawn[2];
        for (int asList : {0, 1}) {
          DDFillRect(&target, 0, 0, bw, bh, 3);
          DDFillRect(&target, 0, 0, bw / 2, bh / 3, 7);
          if (batch >= 0) BeginSpriteBatch(batch);
          if (batch == 1) {
            SetBatchLayer(&keyed);
            SetBatchLayer(&smooth);
          }
          SetBltVertexColor(colour);
          if (asList) {
            DDBltCopies(&target, list.data(), list.size(), 1);
          } else {
            for (const cBltCopy& c : list) DDBlt(&target, c.x, c.y, c.w, c.h, c.src, c.sx, c.sy, 1);
          }
          ResetBltVertexColor();
          if (batch >= 0) EndSpriteBatch();
          cSurfaceLock lock(&target);
          ASSERT_TRUE(lock.m_lpPixels);
          for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) drawn[asList].push_back(lock.Get(x, y));
          }
        }
        ASSERT_EQ(drawn[0].size(), drawn[1].size());
        size_t differ = 0;
        while (differ < drawn[0].size() && drawn[0][differ] == drawn[1][differ]) ++differ;
        EXPECT_EQ(differ, drawn[0].size())
            << " first difference at (" << differ % size_t(bw) << ", " << differ / size_t(bw) << ")";
      }
    }
    for (DDSURFACEDATA* sd : {&target, &smooth, &keyed, &sys, &alias, &frames}) DDReleaseSurface(sd);
  }
}

TEST_F(BlitTest, Fills) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  g_Palette[4] = {1, 2, 3, 0};
  DDFillRect(&g_BackBufferSD, 0, 0, 8, 8, 4);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 7, 7), 0x010203u);
  DDFillRect(&g_BackBufferSD, 0, 0, 8, 8, 300);
  EXPECT_TRUE(Contains(TraceLog(), "PalNumToRGB(DWORD dwPalNum) Err dwPalNum = 300"));
  EXPECT_EQ(Rgb(&g_BackBufferSD, 7, 7), 0x010203u) << "colour value 0 is a transparent quad";
  // Colour 0 into a keyed render target clears it to the transparent texel.
  DDSURFACEDATA layer;
  ASSERT_TRUE(DDCreateSurface(&layer, 8, 8, 1, 0, 0, 0, 0));
  DDFillRect(&layer, 0, 0, 8, 8, 4);
  DDFillRect(&layer, 2, 2, 2, 2, 0);
  EXPECT_EQ(ArgbAt(&layer, 2, 2), 0u);
  EXPECT_EQ(ArgbAt(&layer, 1, 1), 0xFF010203u);
  // Half-transparent colours blend.
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 1, 1, 0x80FFFFFF);
  EXPECT_NE(Rgb(&g_BackBufferSD, 0, 0), 0xFFFFFFu);
  // A rectangle batch draws at its end.
  BeginRectBatch();
  DDFillRectRGB(&g_BackBufferSD, 10, 10, 3, 3, 0xFF00FF00);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 11, 11), 0u);
  EndRectBatch();
  EXPECT_EQ(Rgb(&g_BackBufferSD, 11, 11), 0x00FF00u);
  // Not a render target: written per pixel, the 16-bit value by the masks.
  DDSURFACEDATA sys;
  ASSERT_TRUE(DDCreateSurface(&sys, 4, 4, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  DDFillRectRGB(&sys, -2, -2, 4, 4, 0xFF123456);
  EXPECT_EQ(At(&sys, 1, 1), 0xFF123456u);
  EXPECT_EQ(At(&sys, 2, 2), 0u);

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 8, 0));
  DDSURFACEDATA dd;
  ASSERT_TRUE(DDCreateSurface(&dd, 20, 4, 0, 0, 0, 0, 0));
  EXPECT_TRUE(DDFillRect(&dd, -10, 0, 40, 2, 7));
  EXPECT_EQ(At(&dd, 0, 0), 7u);
  EXPECT_EQ(At(&dd, 19, 1), 7u);
  EXPECT_EQ(At(&dd, 5, 2), 0u);
  EXPECT_FALSE(DDFillRect(&dd, 30, 0, 5, 5, 7));
}

TEST_F(BlitTest, SixteenBitEntriesOutsideThePaletteFillWithZero) {
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  DDSURFACEDATA dd;
  ASSERT_TRUE(DDCreateSurface(&dd, 4, 4, 0, 0, 0, 0, 0));
  DDFillRectRGB(&dd, 0, 0, 4, 4, 0x1234);
  DDFillRect(&dd, 0, 0, 4, 4, 300);
  EXPECT_EQ(At(&dd, 0, 0), 0u);
  EXPECT_TRUE(Contains(TraceLog(), "dwPalNum = 300"));
}

TEST_F(BlitTest, PerPixelCopyIntoTheSixteenBitFullScreenBackBuffer) {
  ASSERT_TRUE(Init(Backend::D3D, 16, 0));
  Write24("c.bmp", 2, 1, {0xFF0000, 0x00FF00});
  DDSURFACEDATA sys;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sys, "c.bmp", 0, 16, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(At(&sys, 0, 0), 0xFC00u);
  DDBlt(&g_BackBufferSD, 0, 0, 2, 1, &sys, 0, 0, 0);
  EXPECT_EQ(At(&g_BackBufferSD, 0, 0), 0xF800u);
  EXPECT_EQ(At(&g_BackBufferSD, 1, 0), 0x07C0u) << "green doubled into six bits";
}

TEST_F(BlitTest, DebugText) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  // Character cells of 2x2, 16 columns by 10 rows; each cell its own colour.
  std::vector<uint32_t> px(32 * 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 32; ++x) px[size_t(y) * 32 + x] = uint32_t((y / 2) * 16 + x / 2 + 1) << 8;
  }
  Write24("chars.bmp", 32, 20, px);
  DDSURFACEDATA chars;
  ASSERT_EQ(DDCreateSurfaceFromFile(&chars, "chars.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  auto cell = [](int row, int col) { return uint32_t(row * 16 + col + 1) << 8; };
  DDDebugText(&g_BackBufferSD, 10, 20, 2, 2, &chars, "XY\nZ\xA6\xC0");
  EXPECT_EQ(Rgb(&g_BackBufferSD, 10, 20), cell(5, 8));  // 'X' = 0x58
  EXPECT_EQ(Rgb(&g_BackBufferSD, 12, 20), cell(5, 9));
  EXPECT_EQ(Rgb(&g_BackBufferSD, 11, 23), cell(5, 10));  // 'Z' on the next line at x
  EXPECT_EQ(Rgb(&g_BackBufferSD, 12, 22), cell(0, 6));   // 0xA6: row 10 - 10
  EXPECT_EQ(Rgb(&g_BackBufferSD, 14, 22), cell(8, 0));   // 0xC0: row 12 - 4
  EXPECT_FALSE(SpriteBatchActive());
  DDDebugPrintf(&g_BackBufferSD, 0, 100, 2, 2, &chars, "%d", 7);
  EXPECT_EQ(Rgb(&g_BackBufferSD, 0, 100), cell(3, 7));
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(BlitTest, TheBackBufferAsASourceIsCopiedNotSampledAsWhite) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 8, 8, 0xFF336699);
  DDBlt(&g_WorkSD, 0, 0, 8, 8, &g_BackBufferSD, 0, 0, 0);
  EXPECT_EQ(ArgbAt(&g_WorkSD, 4, 4) & 0xFFFFFF, 0x336699u);
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// The 16-bit full-screen back buffer is R5G6B5 and textures are A1R5G5B5:
// a copy out of the back buffer converts each pixel (an opaque texel, green
// halved); a windowed back buffer has the textures' format and copies as is.
TEST_F(BlitTest, CopiesOutOfTheSixteenBitBackBufferTakeTheTextureFormat) {
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF336699};
  for (int windowed : {0, 1}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(Backend::D3D, 16, windowed));
    for (int i = 0; i < 4; ++i) DDFillRectRGB(&g_BackBufferSD, i, 0, 1, 1, colours[i]);
    DDSURFACEDATA sys;
    ASSERT_TRUE(DDCreateSurface(&sys, 4, 1, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    for (DDSURFACEDATA* dst : {&g_WorkSD, &sys}) {
      for (int flags : {0, 1}) {
        SCOPED_TRACE(flags);
        DDFillRectRGB(dst, 0, 0, 4, 1, 0);
        DDBlt(dst, 0, 0, 4, 1, &g_BackBufferSD, 0, 0, flags);
        for (int i = 0; i < 4; ++i) {
          uint32_t p = At(&g_BackBufferSD, i, 0);
          uint32_t want = windowed ? p : 0x8000 | (p >> 11) << 10 | ((p >> 6) & 31) << 5 | (p & 31);
          EXPECT_EQ(At(dst, i, 0), want) << i;
        }
      }
      EXPECT_EQ(ArgbAt(dst, 0, 0), 0xFFFF0000u);
      EXPECT_EQ(ArgbAt(dst, 1, 0), 0xFF00FF00u);
    }
    DDReleaseSurface(&sys);
  }
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// What part of a rectangle a keyed copy changes: the box around the pixels
// that are not transparent, relative to the rectangle; empty when all are.
TEST_F(BlitTest, CopiedBoundsOfAKeyedSurface) {
  for (Mode m : {Mode{Backend::D3D, 32, 1}, Mode{Backend::D3D, 16, 1}, Mode{Backend::DD, 16, 0},
                 Mode{Backend::DD, 8, 0}}) {
    SCOPED_TRACE(ModeName(m));
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
    g_Palette[5] = {20, 20, 20, 0};
    DDSURFACEDATA sd;
    ASSERT_TRUE(DDCreateSurface(&sd, 16, 8, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDClear(&sd, 0);
    RECT r = CopiedBounds(&sd, 8, 0, 8, 8);
    EXPECT_TRUE(r.right <= r.left || r.bottom <= r.top) << "a blank cell";
    DDFillRect(&sd, 10, 3, 3, 2, 5);
    DDFillRect(&sd, 2, 2, 1, 1, 5);  // in the other cell
    r = CopiedBounds(&sd, 8, 0, 8, 8);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 5);
    r = CopiedBounds(&sd, 0, 0, 16, 8);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 13);
    DDReleaseSurface(&sd);
  }
}

}  // namespace
}  // namespace gfxtest
