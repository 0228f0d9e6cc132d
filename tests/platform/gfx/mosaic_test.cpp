// The mosaic's row-wise drawing against a pixel-by-pixel mosaic written as
// plainly as possible, over random pictures, block sizes, clipped and offset
// rectangles, a surface drawn onto itself, and every back end and depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx/channel_mean.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_blur.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_palette.h"

namespace gfxtest {
namespace {

using namespace soft;

// Under Direct3D the key plays no part: a 32-bit pixel is transparent when its top byte is 0, a
// 16-bit one when bits 15 and 13 are both clear. Under DirectDraw the pixel is compared with
// g_dwColorKey cut to the depth, so at 32 bits the key's colour with a different top byte is not
// transparent.
bool Transparent(uint32_t p, int bits) {
  if (lpDTCon) return bits == 32 ? (p >> 24) == 0 : (p & 0xA000) == 0;
  const uint32_t mask = bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  return (p & mask) == (g_dwColorKey & mask);
}

// Every block worked out pixel by pixel from a copy of the source taken
// before anything is written, then written pixel by pixel. False when a
// surface cannot be locked (under DirectDraw a surface is locked once).
bool PlainMosaic(DDSURFACEDATA* dst, int x, int y, int width, int height, int n, DDSURFACEDATA* src, int sx,
                 int sy, int flags) {
  if (n <= 0 || width <= 0 || height <= 0) return true;
  if (lpDTCon) {
    ResolveSurfaceAlias(dst);
    ResolveSurfaceAlias(src);
    RedirectBackBuffer(dst);
    RedirectBackBuffer(src);
  }
  cSurfaceLock dl(dst, cSurfaceLock::kLockAsIs);
  cSurfaceLock sl(src, cSurfaceLock::kLockAsIs);
  if (!dl.m_lpPixels || !sl.m_lpPixels) return false;
  const int bits = g_ColorDepth.nBits;
  const bool d3d = lpDTCon != nullptr;
  // Combinations in which nothing is drawn still count as success, so only a failed lock gives
  // false.
  if (sl.m_nBitsPerPixel != bits || dl.m_nBitsPerPixel != bits || bits == 24 || (d3d && bits == 8))
    return true;
  const int sw = std::min(src->nWidth, sl.m_nWidth), sh = std::min(src->nHeight, sl.m_nHeight);
  const int dw = std::min(dst->nWidth, dl.m_nWidth), dh = std::min(dst->nHeight, dl.m_nHeight);
  // A position outside the source stays empty, which is different from a pixel of value 0. The
  // whole rectangle is held in memory, so callers must keep width times height small.
  std::vector<std::optional<uint32_t>> in(size_t(width) * size_t(height));
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      if (sx + i >= 0 && sx + i < sw && sy + j >= 0 && sy + j < sh)
        in[size_t(j) * size_t(width) + size_t(i)] = sl.Get(sx + i, sy + j);
  auto at = [&](int i, int j) { return in[size_t(j) * size_t(width) + size_t(i)]; };
  const bool keyed = (flags & 1) != 0;
  const cPixelFormat& pf = g_PixelFormat;
  // The masks are already shifted down, so each is also the largest value its field can hold, such
  // as 31 for five bits.
  const int masks[3] = {pf.nRedMask, pf.nGreenMask, pf.nBlueMask};
  const int shifts[3] = {pf.nRedShift, pf.nGreenShift, pf.nBlueShift};
  // Blocks are counted from the rectangle's own corner, even when that lies outside a surface. A
  // width of 23 with n = 7 starts blocks at 0, 7, 14 and 21, the last only 2 wide.
  for (int j0 = 0; j0 < height; j0 += n) {
    for (int i0 = 0; i0 < width; i0 += n) {
      // i0 + n cannot overflow even for n = INT_MAX, since a block larger than the rectangle
      // starts only at 0.
      const int i1 = std::min(i0 + n, width), j1 = std::min(j0 + n, height);
      uint32_t colour = 0;
      bool keepFourth = false;
      // Here the block's top-left pixel stands for all of it. If that pixel is outside the source
      // or keyed out, the whole block is skipped: with n = 2 and sx = -3, the block at i0 = 2
      // reads source column -1 and draws nothing, though its second column would be inside.
      if (d3d || bits == 8) {
        const std::optional<uint32_t> first = at(i0, j0);
        if (!first || (keyed && Transparent(*first, bits))) continue;
        colour = *first;
        if (d3d && bits == 32) colour |= 0xFF000000u;
        // The full-screen back buffer has its own field layout, so the colour is repacked. Green
        // is doubled to fill a field one bit wider: 31 becomes 62.
        if (d3d && bits == 16 && IsFullScreenBackBuffer(dl.m_lpSD)) {
          const cPixelFormat& bb = g_BackBufferPixelFormat;
          colour = uint32_t(PixelField(*first, pf.nRedShift, pf.nRedMask)) << bb.nRedShift |
                   uint32_t(PixelField(*first, pf.nGreenShift, pf.nGreenMask) * 2) << bb.nGreenShift |
                   uint32_t(PixelField(*first, pf.nBlueShift, pf.nBlueMask)) << bb.nBlueShift;
        }
      } else {
        // The mean is taken over the pixels that lie inside the source and are not keyed out; a
        // block with none of them leaves the destination alone.
        int64_t sum[3] = {0, 0, 0}, count = 0;
        for (int j = j0; j < j1; ++j)
          for (int i = i0; i < i1; ++i) {
            const std::optional<uint32_t> p = at(i, j);
            if (!p || (keyed && Transparent(*p, bits))) continue;
            for (int c = 0; c < 3; ++c) {
              if (bits == 16) {
                const int field = PixelField(*p, shifts[c], masks[c]);
                // Fields are widened to 0..255 before they are summed, and the division drops the
                // remainder. A mask of 0 would divide by zero, so it adds nothing.
                sum[c] += masks[c] ? field * 255 / masks[c] : 0;
              } else {
                sum[c] += (*p >> (16 - 8 * c)) & 0xFF;
              }
            }
            ++count;
          }
        if (count == 0) continue;
        for (int c = 0; c < 3; ++c) {
          const int mean = int(sum[c] / count);
          // Narrowing drops the remainder a second time, so even a block of one pixel can change
          // colour: a field of 16 out of 31 widens to 131 and comes back as 15.
          if (bits == 16)
            colour |= uint32_t((mean * masks[c] / 255) & masks[c]) << shifts[c];
          else
            colour |= uint32_t(mean) << (16 - 8 * c);
        }
        // The mean covers three channels only, so at 32 bits the destination's own top byte is
        // kept.
        keepFourth = bits == 32;
        // A mean may equal the key although no pixel in it did. At 32 bits the top byte of the
        // mean is 0 here, so pixels that differed from such a key only in that byte end up on it,
        // and the block is not drawn.
        if (keyed && Transparent(colour, bits)) continue;
      }
      for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
          // The destination clips pixel by pixel after the colour is settled, so cutting a block
          // at its edge never changes its colour.
          if (x + i < 0 || x + i >= dw || y + j < 0 || y + j >= dh) continue;
          dl.Put(x + i, y + j, keepFourth ? (dl.Get(x + i, y + j) & 0xFF000000u) | colour : colour);
        }
    }
  }
  return true;
}

// A surface's whole locked area, raw.
struct cPixels {
  int w = 0, h = 0;
  std::vector<uint32_t> p;
  bool operator==(const cPixels&) const = default;
};
cPixels Read(DDSURFACEDATA* sd) {
  cSurfaceLock lock(sd);
  cPixels out{lock.m_nWidth, lock.m_nHeight, {}};
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.p.push_back(lock.Get(x, y));
  return out;
}
// Puts back what Read took from the same surface; the size comes from the picture, so the surface
// must be at least that large.
void Write(DDSURFACEDATA* sd, const cPixels& px) {
  cSurfaceLock lock(sd);
  for (int y = 0; y < px.h; ++y)
    for (int x = 0; x < px.w; ++x) lock.Put(x, y, px.p[size_t(y) * size_t(px.w) + size_t(x)]);
}

// Random pixels, a good share of them keyed, or next to the key so that a
// mean or the round trip of a 16-bit field lands on it; `few` draws from a
// handful of values, so that whole blocks share them.
void Scatter(DDSURFACEDATA* sd, std::mt19937& rng, bool few) {
  const int bits = g_ColorDepth.nBits;
  const uint32_t all = bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  // The masks clear just the bits that Transparent tests, the top byte or bits 15 and 13, so under
  // Direct3D any such random key is transparent.
  const uint32_t key = lpDTCon ? (bits == 32 ? rng() & 0xFFFFFFu : rng() & 0x5FFFu) : g_dwColorKey & all;
  // Under 16-bit DirectDraw a green of 1 goes to 0 and back; under Direct3D
  // the key's colour with alpha.
  uint32_t nearKey = key ^ 1;
  // Setting one alpha step or bit 15 makes the pixel opaque while its colour stays the key's. In
  // 16-bit DirectDraw a key of 0xF81F gives 0xF83F, whose green of 1 out of 63 widens to 4 and
  // narrows to 0, landing on the key.
  if (lpDTCon)
    nearKey = key | (bits == 32 ? 0x01000000u : 0x8000u);
  else if (bits == 16)
    nearKey = key | (1u << g_PixelFormat.nGreenShift);
  else if (bits == 32)
    nearKey = key | (uint32_t(rng()) & 0xFF000000u);
  const uint32_t palette[4] = {key, nearKey, uint32_t(rng()) & all, uint32_t(rng()) & all};
  cSurfaceLock lock(sd);
  // A failed assertion returns from this helper only; the calling test runs on.
  ASSERT_NE(lock.m_lpPixels, nullptr);
  for (int y = 0; y < lock.m_nHeight; ++y)
    for (int x = 0; x < lock.m_nWidth; ++x) {
      const uint32_t r = rng();
      // Without `few`, one pixel in eight is the key, one in eight its neighbour, and the rest are
      // noise.
      uint32_t p = few ? palette[r % 4] : r % 8 == 0 ? key : r % 8 == 1 ? nearKey : rng() & all;
      lock.Put(x, y, p);
    }
}

enum class Target { Other, Same, BackBuffer };

struct Case {
  const char* name;
  // x and y place the rectangle on the destination, sx and sy on the source; bit 0 of flags turns
  // keying on.
  int n, x, y, w, h, sx, sy, flags;
  Target target;
};

const Case kCases[] = {
    {"block 1", 1, 0, 0, 23, 19, 0, 0, 0, Target::Other},
    {"block 1 keyed", 1, 0, 0, 23, 19, 0, 0, 1, Target::Other},
    {"block 2 odd edges", 2, 0, 0, 23, 19, 0, 0, 0, Target::Other},
    {"block 3 keyed", 3, 0, 0, 23, 19, 0, 0, 1, Target::Other},
    {"block 7", 7, 0, 0, 23, 19, 0, 0, 0, Target::Other},
    {"block 7 keyed", 7, 0, 0, 23, 19, 0, 0, 1, Target::Other},
    {"a block past the rectangle", 1000, 2, 1, 13, 11, 3, 2, 0, Target::Other},
    {"block 1 past both surfaces", 1, 5, -3, 40, 40, -4, 2, 1, Target::Other},
    {"block 3 past both surfaces", 3, -5, 4, 40, 30, 2, -6, 0, Target::Other},
    {"block 2 past both surfaces keyed", 2, 9, -1, 30, 40, -3, -2, 1, Target::Other},
    {"block 7 inside", 7, 3, 2, 15, 12, 4, 5, 1, Target::Other},
    {"block 1 onto itself, moved", 1, 3, 2, 20, 17, 0, 0, 0, Target::Same},
    {"block 1 onto itself, moved back", 1, 0, 0, 20, 17, 3, 2, 1, Target::Same},
    {"block 3 onto itself, moved", 3, 2, 1, 21, 18, 0, 0, 0, Target::Same},
    {"block 2 onto itself in place", 2, 0, 0, 23, 19, 0, 0, 1, Target::Same},
    {"block 1 into the back buffer", 1, 630, 470, 23, 19, 0, 0, 0, Target::BackBuffer},
    {"block 3 into the back buffer keyed", 3, -2, 1, 23, 19, 0, 0, 1, Target::BackBuffer},
};

class MosaicTest : public GfxTest {
 protected:
  struct Setup {
    const char* name;
    Backend backend;
    int bpp, windowed;
    bool rgb555;
  };
};

// Both mosaics start from the same destination picture: it is saved, drawn on by PlainMosaic, read
// as the expected result, restored, and then drawn on by DDMosaic.
TEST_F(MosaicTest, RowsMatchPixelByPixel) {
  const Setup setups[] = {
      {"Direct3D 32-bit", Backend::D3D, 32, 1, false},
      {"Direct3D 16-bit", Backend::D3D, 16, 1, false},
      {"Direct3D 16-bit full screen", Backend::D3D, 16, 0, false},
      {"DirectDraw 32-bit", Backend::DD, 32, 0, false},
      {"DirectDraw 16-bit 565", Backend::DD, 16, 0, false},
      {"DirectDraw 16-bit 555", Backend::DD, 16, 0, true},
      {"DirectDraw 8-bit", Backend::DD, 8, 0, false},
  };
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.name);
    // The framework has already run SetUp once, so each round tears that state down and builds a
    // fresh one; the last round's is left to the framework.
    TearDown();
    SetUp();
    // The layout has to be chosen between SetUp and Init, as Init settles the pixel format; the
    // assertion below checks that it took effect.
    Hardware::Get().config.rgb555 = s.rgb555;
    ASSERT_TRUE(Init(s.backend, s.bpp, s.windowed));
    if (s.rgb555) {
      ASSERT_EQ(g_PixelFormat.nGreenMask, 0x1F);
    }
    DDSetTransmit(255, 0, 255);
    DDSURFACEDATA a, b;
    ASSERT_TRUE(DDCreateSurface(&a, 23, 19, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&b, 21, 17, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    std::mt19937 rng(7);
    for (const Case& c : kCases) {
      for (bool few : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (few ? ", few colours" : ", noise"));
        DDSURFACEDATA* dst = c.target == Target::Same         ? &a
                             : c.target == Target::BackBuffer ? &g_BackBufferSD
                                                              : &b;
        Scatter(&a, rng, few);
        // For Target::Same this scatters the source again, and the second picture is the one used.
        Scatter(dst, rng, few);
        const cPixels before = Read(dst);
        const bool drawn = PlainMosaic(dst, c.x, c.y, c.w, c.h, c.n, &a, c.sx, c.sy, c.flags);
        const cPixels want = Read(dst);
        Write(dst, before);
        if (c.target == Target::Same) {
          ASSERT_EQ(Read(&a), before);
        }
        // When a surface cannot be locked twice, both must return false. PlainMosaic has then
        // written nothing, so the comparison below requires DDMosaic to have left the picture
        // alone too.
        EXPECT_EQ(DDMosaic(dst, c.x, c.y, c.w, c.h, c.n, &a, c.sx, c.sy, c.flags), drawn);
        const cPixels got = Read(dst);
        ASSERT_EQ(got.w, want.w);
        ASSERT_EQ(got.h, want.h);
        if (drawn) {
          EXPECT_NE(want, before) << "the case draws nothing";
        }
        for (size_t k = 0; k < got.p.size(); ++k) {
          if (got.p[k] == want.p[k]) continue;
          ADD_FAILURE() << "first difference at (" << k % size_t(got.w) << ", " << k / size_t(got.w)
                        << "): got " << std::hex << got.p[k] << ", want " << want.p[k] << ", was "
                        << before.p[k];
          break;
        }
      }
    }
    DDReleaseSurface(&b);
    DDReleaseSurface(&a);
  }
}

// A rectangle or block of any size costs what the surfaces hold: past them
// nothing is walked, and the blocks inside are those of a rectangle cut to
// the surfaces.
TEST_F(MosaicTest, HugeRectanglesAndBlocksAreCutToTheSurfaces) {
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  DDSetTransmit(255, 0, 255);
  DDSURFACEDATA src, dst;
  ASSERT_TRUE(DDCreateSurface(&src, 23, 19, 1, 1, 0, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&dst, 21, 17, 1, 1, 0, 0, 0));
  std::mt19937 rng(11);
  for (int n : {1, 3, 1 << 30, INT_MAX}) {
    SCOPED_TRACE(n);
    Scatter(&src, rng, false);
    Scatter(&dst, rng, false);
    const cPixels before = Read(&dst);
    // 64 by 64 reaches past both surfaces from the same corner, so its blocks match those of the
    // INT_MAX rectangle, which PlainMosaic could not hold in memory.
    ASSERT_TRUE(PlainMosaic(&dst, 0, 0, 64, 64, n, &src, 0, 0, 1));
    const cPixels want = Read(&dst);
    Write(&dst, before);
    EXPECT_TRUE(DDMosaic(&dst, 0, 0, INT_MAX, INT_MAX, n, &src, 0, 0, 1));
    EXPECT_EQ(Read(&dst), want);
    // Wholly outside either surface: nothing.
    Write(&dst, before);
    // INT_MIN + INT_MAX is -1, so the rectangle ends left of the destination.
    EXPECT_TRUE(DDMosaic(&dst, INT_MIN, 0, INT_MAX, INT_MAX, n, &src, 0, 0, 0));
    // Here the source rectangle ends exactly at 0, one short of the first column and row.
    EXPECT_TRUE(DDMosaic(&dst, 0, 0, INT_MAX, INT_MAX, n, &src, INT_MIN + 1, INT_MIN + 1, 0));
    // The source start plus the width exceeds an int, so the clipping must not form that sum in 32
    // bits.
    EXPECT_TRUE(DDMosaic(&dst, 0, 0, INT_MAX, INT_MAX, n, &src, 1 << 30, 0, 0));
    EXPECT_EQ(Read(&dst), before);
  }
  DDReleaseSurface(&dst);
  DDReleaseSurface(&src);
}

// The multiply is a division for every count it takes and every sum of
// 0..255 values: s * m >> 32 never falls as s rises, so being right at both
// ends of each quotient's run of sums makes it right over the run.
TEST(ChannelMeanTest, MultiplyIsTheDivisionOverTheWholeRange) {
  const cChannelMean mean(cChannelMean::kMaxTableCount + 10);
  for (uint64_t c = 1; c <= cChannelMean::kMaxTableCount + 10; ++c) {
    for (uint64_t q = 0; q <= 255; ++q) {
      // For c = 3 and q = 2 the sums run from 6 to 8. At q = 255 the run is cut to the single sum
      // 255 * c, the largest that c values can reach.
      const uint64_t lo = q * c, hi = std::min(q * c + c - 1, 255 * c);
      ASSERT_EQ(mean(lo, c), q) << lo << " / " << c;
      ASSERT_EQ(mean(hi, c), q) << hi << " / " << c;
    }
  }
  EXPECT_EQ(cChannelMean(4)(255 * 9, 9), 255u) << "past its table it divides";
}

}  // namespace
}  // namespace gfxtest
