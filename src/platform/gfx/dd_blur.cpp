#include "platform/gfx/dd_blur.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/log.h"
#include "platform/gfx/channel_mean.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"

namespace {

// The rectangle's source pixels, read before anything is written (so the
// destination may be the source); pixels outside the source surface are
// absent.
class cSourceRect {
 public:
  cSourceRect(const cSurfaceLock& lock, int sx, int sy, int width, int height) {
    const DDSURFACEDATA* sd = lock.m_lpSD;
    int sw = std::min(sd->nWidth, lock.m_nWidth), sh = std::min(sd->nHeight, lock.m_nHeight);
    m_i0 = std::clamp(-sx, 0, width);
    m_i1 = std::clamp(sw - sx, m_i0, width);
    m_j0 = std::clamp(-sy, 0, height);
    m_j1 = std::clamp(sh - sy, m_j0, height);
    m_pixels.resize(size_t(m_i1 - m_i0) * size_t(m_j1 - m_j0));
    size_t k = 0;
    for (int j = m_j0; j < m_j1; ++j)
      for (int i = m_i0; i < m_i1; ++i) m_pixels[k++] = lock.Get(sx + i, sy + j);
  }
  bool Get(int i, int j, uint32_t* p) const {
    if (i < m_i0 || i >= m_i1 || j < m_j0 || j >= m_j1) return false;
    *p = m_pixels[size_t(j - m_j0) * size_t(m_i1 - m_i0) + size_t(i - m_i0)];
    return true;
  }

 private:
  int m_i0 = 0, m_i1 = 0, m_j0 = 0, m_j1 = 0;
  std::vector<uint32_t> m_pixels;
};

bool IsTransparent(uint32_t p, int bits) {
  if (lpDTCon) return bits == 32 ? (p >> 24) == 0 : (p & 0xA000) == 0;
  uint32_t mask = bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : bits == 24 ? 0xFFFFFFu : 0xFFFFFFFFu;
  return (p & mask) == (g_dwColorKey & mask);
}

// Running sums of the rectangle's counted pixels (present, and with flags 1
// not transparent), so that a box of any radius costs four look-ups.
class cBoxSums {
 public:
  struct cSum {
    int64_t r = 0, g = 0, b = 0, n = 0;
  };
  cBoxSums(const cSourceRect& rect, int width, int height, int bits, bool keyed)
      : m_w(width), m_h(height), m_sums(size_t(width + 1) * size_t(height + 1)) {
    const cPixelFormat& pf = g_PixelFormat;
    for (int j = 0; j < height; ++j) {
      cSum row;
      for (int i = 0; i < width; ++i) {
        uint32_t p = 0;
        if (rect.Get(i, j, &p) && !(keyed && IsTransparent(p, bits))) {
          if (bits == 16) {
            row.r += PixelField(p, pf.nRedShift, pf.nRedMask);
            row.g += PixelField(p, pf.nGreenShift, pf.nGreenMask);
            row.b += PixelField(p, pf.nBlueShift, pf.nBlueMask);
          } else {
            row.r += (p >> 16) & 0xFF, row.g += (p >> 8) & 0xFF, row.b += p & 0xFF;
          }
          ++row.n;
        }
        const cSum& above = At(i + 1, j);
        At(i + 1, j + 1) = {above.r + row.r, above.g + row.g, above.b + row.b, above.n + row.n};
      }
    }
  }
  // Columns i0 ≤ i < i1, rows j0 ≤ j < j1, limited to the rectangle.
  cSum Box(int i0, int i1, int j0, int j1) const {
    i0 = std::clamp(i0, 0, m_w), i1 = std::clamp(i1, i0, m_w);
    j0 = std::clamp(j0, 0, m_h), j1 = std::clamp(j1, j0, m_h);
    const cSum &a = At(i1, j1), &b = At(i0, j1), &c = At(i1, j0), &d = At(i0, j0);
    return {a.r - b.r - c.r + d.r, a.g - b.g - c.g + d.g, a.b - b.b - c.b + d.b, a.n - b.n - c.n + d.n};
  }

 private:
  cSum& At(int i, int j) { return m_sums[size_t(j) * size_t(m_w + 1) + size_t(i)]; }
  const cSum& At(int i, int j) const { return m_sums[size_t(j) * size_t(m_w + 1) + size_t(i)]; }
  int m_w, m_h;
  std::vector<cSum> m_sums;
};

// A 16-bit colour of g_PixelFormat's fields as the destination holds it.
uint32_t Pack16(const DDSURFACEDATA* dst, int r, int g, int b) {
  const cPixelFormat& pf = g_PixelFormat;
  if (lpDTCon && IsFullScreenBackBuffer(dst)) {
    const cPixelFormat& bb = g_BackBufferPixelFormat;
    // The picture's 5-bit green becomes the back buffer's 6-bit green.
    return (uint32_t(r) << bb.nRedShift) | (uint32_t(g * 2) << bb.nGreenShift) |
           (uint32_t(b) << bb.nBlueShift);
  }
  uint32_t p = (uint32_t(r & pf.nRedMask) << pf.nRedShift) | (uint32_t(g & pf.nGreenMask) << pf.nGreenShift) |
               (uint32_t(b & pf.nBlueMask) << pf.nBlueShift);
  if (lpDTCon) p |= uint32_t(pf.nAlphaMask & 1) << pf.nAlphaShift;
  return p;
}

// Both surfaces resolved and locked (destination first); the work is given
// the destination's bounds. False when a lock fails.
template <class Work>
bool WithResolvedPair(DDSURFACEDATA* dst, DDSURFACEDATA* src, Work&& work) {
  if (!dst || !src) return true;
  if (lpDTCon) {
    ResolveSurfaceAlias(dst);
    ResolveSurfaceAlias(src);
    RedirectBackBuffer(dst);
    RedirectBackBuffer(src);
  }
  cSurfaceLock dl(dst, cSurfaceLock::kLockAsIs);
  if (!dl.m_lpPixels) return false;
  {
    cSurfaceLock sl(src, cSurfaceLock::kLockAsIs);
    if (!sl.m_lpPixels) return false;
    int bits = g_ColorDepth.nBits;
    // Both must hold pixels of the display's depth.
    if (sl.m_nBitsPerPixel != bits || dl.m_nBitsPerPixel != bits) return true;
    int dw = std::min(dst->nWidth, dl.m_nWidth), dh = std::min(dst->nHeight, dl.m_nHeight);
    work(dl, sl, dw, dh, bits);
  }
  return true;
}

}  // namespace

bool DDBlur(DDSURFACEDATA* dst, int x, int y, int width, int height, int horizontalRadius, int verticalRadius,
            DDSURFACEDATA* src, int sx, int sy, int flags) {
  if (horizontalRadius == 0 || verticalRadius == 0) return true;
  if (width <= 0 || height <= 0) return true;
  return WithResolvedPair(
      dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int dw, int dh, int bits) {
        if (bits == 8) {
          DebugLogPrintf("8ビットぼかしは不可能！");
          return;
        }
        if (bits != 16 && bits != 32) return;
        const cSourceRect rect(sl, sx, sy, width, height);
        const bool keyed = (flags & 1) != 0;
        if (horizontalRadius < 0 || verticalRadius < 0) return;  // an empty box
        const cBoxSums sums(rect, width, height, bits, keyed);
        for (int j = 0; j < height; ++j) {
          if (y + j < 0 || y + j >= dh) continue;
          for (int i = 0; i < width; ++i) {
            if (x + i < 0 || x + i >= dw) continue;
            uint32_t centre = 0;
            if (!rect.Get(i, j, &centre) || (keyed && IsTransparent(centre, bits))) continue;
            // The box reaches one pixel further up and left than down and right.
            const cBoxSums::cSum box =
                sums.Box(i - horizontalRadius, i + horizontalRadius, j - verticalRadius, j + verticalRadius);
            const int64_t sr = box.r, sg = box.g, sb = box.b, count = box.n;
            if (count == 0) continue;
            int r = int(sr / count), g = int(sg / count), b = int(sb / count);
            uint32_t out;
            if (bits == 16)
              out = Pack16(dl.m_lpSD, r, g, b);
            else if (lpDTCon)
              out = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            else
              out = (dl.Get(x + i, y + j) & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            dl.Put(x + i, y + j, out);
          }
        }
      });
}

namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read and written as native words");

template <class T>
T LoadAt(const uint8_t* row, int i) {
  T v;
  std::memcpy(&v, row + size_t(i) * sizeof(T), sizeof(T));
  return v;
}
template <class T>
void StoreAt(uint8_t* row, int i, T v) {
  std::memcpy(row + size_t(i) * sizeof(T), &v, sizeof(T));
}

// Columns (or rows) lo ≤ i < hi of the rectangle.
struct cSpan {
  int lo = 0, hi = 0;
  bool Empty() const { return lo >= hi; }
  bool Has(int i) const { return i >= lo && i < hi; }
  cSpan And(cSpan o) const {
    const int a = std::max(lo, o.lo);
    return {a, std::max(a, std::min(hi, o.hi))};
  }
};

// Of `size` columns starting at `at`, those that land inside [0, limit).
cSpan Inside(int64_t at, int size, int64_t limit) {
  const int lo = int(std::clamp<int64_t>(-at, 0, size));
  return {lo, int(std::clamp<int64_t>(limit - at, lo, size))};
}

// The rectangle's source pixels that lie inside the source surface, read in
// place; where the destination's pixels overlap them they are copied first,
// so that the destination may be the source.
class cSourceRows {
 public:
  cSourceRows(const cSurfaceLock& sl, const cSurfaceLock& dl, int sx, int sy, int width, int height) {
    const DDSURFACEDATA* sd = sl.m_lpSD;
    cols = Inside(sx, width, std::min(sd->nWidth, sl.m_nWidth));
    rows = Inside(sy, height, std::min(sd->nHeight, sl.m_nHeight));
    if (cols.Empty() || rows.Empty()) return;
    const size_t rowBytes = size_t(cols.hi - cols.lo) * size_t(sl.m_nBytesPerPixel);
    m_first = sl.Row(sy + rows.lo) + intptr_t(sx + cols.lo) * sl.m_nBytesPerPixel;
    m_pitch = sl.m_nPitchBytes;
    if (!Overlaps(m_first, Row(rows.hi - 1) + rowBytes, dl)) return;
    m_copy.resize(rowBytes * size_t(rows.hi - rows.lo));
    for (int j = rows.lo; j < rows.hi; ++j)
      std::memcpy(m_copy.data() + size_t(j - rows.lo) * rowBytes, Row(j), rowBytes);
    m_first = m_copy.data();
    m_pitch = intptr_t(rowBytes);
  }
  // Row j's pixel in column cols.lo.
  const uint8_t* Row(int j) const { return m_first + intptr_t(j - rows.lo) * m_pitch; }

  cSpan cols, rows;

 private:
  static bool Overlaps(const uint8_t* begin, const uint8_t* end, const cSurfaceLock& dl) {
    if (dl.m_nHeight <= 0) return false;
    const uintptr_t a = uintptr_t(dl.Row(0)), b = uintptr_t(dl.Row(dl.m_nHeight - 1));
    const uintptr_t lo = std::min(a, b), hi = std::max(a, b) + uintptr_t(dl.m_nWidth * dl.m_nBytesPerPixel);
    const uintptr_t s0 = std::min(uintptr_t(begin), uintptr_t(end)),
                    s1 = std::max(uintptr_t(begin), uintptr_t(end));
    return s0 < hi && lo < s1;
  }
  const uint8_t* m_first = nullptr;
  intptr_t m_pitch = 0;
  std::vector<uint8_t> m_copy;
};

struct cMosaicArea {
  const cSourceRows& src;
  const cSurfaceLock& dl;
  int x, y, width, height, n;
  cSpan dcols, drows;  // the rectangle's columns and rows inside the destination
};

// Draws one pixel format, a band of blocks at a time. one(p, c): the colour
// c of a lone pixel p's block (false: nothing drawn); colours(rows, b0, b1,
// c, drawn): the colours of the band's blocks b0 ≤ b < b1; put(c, d): colour
// c laid over destination pixel d. Blocks that would write nothing are not
// worked out.
template <class T, class One, class Colours, class Put>
void DrawMosaic(const cMosaicArea& a, One one, Colours colours, Put put) {
  const cSourceRows& src = a.src;
  if (a.n == 1) {  // every block a lone pixel
    const cSpan cols = src.cols.And(a.dcols), rows = src.rows.And(a.drows);
    if (cols.Empty()) return;
    for (int j = rows.lo; j < rows.hi; ++j) {
      const uint8_t* s = src.Row(j) + size_t(cols.lo - src.cols.lo) * sizeof(T);
      uint8_t* d = a.dl.Row(a.y + j) + intptr_t(a.x + cols.lo) * intptr_t(sizeof(T));
      for (int k = 0, count = cols.hi - cols.lo; k < count; ++k) {
        T c;
        if (!one(LoadAt<T>(s, k), c)) continue;
        StoreAt<T>(d, k, put(c, LoadAt<T>(d, k)));
      }
    }
    return;
  }
  if (a.dcols.Empty() || a.drows.Empty()) return;
  const int64_t n = a.n, b0 = a.dcols.lo / n, b1 = (a.dcols.hi - 1) / n + 1;
  const int width = a.dcols.hi - a.dcols.lo;
  const size_t blocks = size_t(b1 - b0), across = size_t(width);
  std::vector<T> blockColours(blocks), rowColours(across);
  std::vector<uint8_t> blockDrawn(blocks);
  std::vector<T> rowMask(across);              // all ones where the column's block is drawn
  std::vector<uint32_t> blockOfStore(across);  // each destination column's block, from b0
  T *const c = blockColours.data(), *const rc = rowColours.data();
  T* const rm = rowMask.data();
  uint8_t* const drawn = blockDrawn.data();
  uint32_t* const blockOf = blockOfStore.data();
  for (int k = 0; k < width; ++k) blockOf[k] = uint32_t((a.dcols.lo + k) / n - b0);
  for (int64_t j0 = a.drows.lo / n * n; j0 < a.drows.hi; j0 += n) {
    const cSpan rows{int(j0), int(std::min<int64_t>(j0 + n, a.height))};
    colours(rows, b0, b1, c, drawn);
    // The band's row once, then each of its destination rows in one pass.
    for (int k = 0; k < width; ++k) rc[k] = c[blockOf[k]], rm[k] = drawn[blockOf[k]] ? T(~T(0)) : T(0);
    const cSpan drows = rows.And(a.drows);
    for (int j = drows.lo; j < drows.hi; ++j) {
      uint8_t* d = a.dl.Row(a.y + j) + intptr_t(a.x + a.dcols.lo) * intptr_t(sizeof(T));
      for (int k = 0; k < width; ++k) {
        // A select without a branch, so that the pass runs in vectors.
        const T v = LoadAt<T>(d, k);
        StoreAt<T>(d, k, T((put(rc[k], v) & rm[k]) | (v & ~rm[k])));
      }
    }
  }
}

// The block's colour is its first pixel's (Direct3D, and 8-bit colour).
template <class T, class One>
void DrawFirstPixels(const cMosaicArea& a, One one) {
  const cSourceRows& src = a.src;
  DrawMosaic<T>(
      a, one,
      [&](cSpan rows, int64_t b0, int64_t b1, T* c, uint8_t* drawn) {
        const bool present = src.rows.Has(rows.lo);
        const uint8_t* s = present ? src.Row(rows.lo) : nullptr;
        for (int64_t b = b0; b < b1; ++b) {
          const int i0 = int(b * a.n);
          drawn[b - b0] = present && src.cols.Has(i0) && one(LoadAt<T>(s, i0 - src.cols.lo), c[b - b0]);
        }
      },
      [](T c, T) { return c; });
}

// A 16-bit field: its widening to 0..255 (field * 255 / mask), the
// narrowing of a mean back into place ((v * mask / 255) & mask, shifted), and
// the two in turn (not always the field itself).
class cField16 {
 public:
  cField16(int shift, int mask) {
    const int top = std::min(mask, 0xFFFF >> shift);
    m_tables.resize(256 + 2 * size_t(top + 1));
    uint32_t *narrow = m_tables.data(), *wide = narrow + 256, *trip = wide + top + 1;
    for (int v = 0; v < 256; ++v) narrow[v] = uint32_t((v * mask / 255) & mask) << shift;
    for (int f = 0; f <= top; ++f) {
      wide[f] = mask ? uint32_t(f * 255 / mask) : 0u;
      trip[f] = narrow[wide[f]];
    }
    m_view = {shift, uint32_t(mask), narrow, wide, trip};
  }
  // Copied into the loops: stores through pixel pointers cannot make them
  // fetch it again.
  struct cView {
    int shift;
    uint32_t mask;
    const uint32_t *narrow, *wide, *trip;
    uint32_t Field(uint32_t p) const { return (p >> shift) & mask; }
    uint32_t Wide(uint32_t p) const { return wide[Field(p)]; }
    uint32_t Narrow(uint32_t v) const { return narrow[v]; }
    uint32_t Trip(uint32_t p) const { return trip[Field(p)]; }
  };
  cView View() const { return m_view; }

 private:
  std::vector<uint32_t> m_tables;
  cView m_view{};
};

// A field at a fixed place: the divisions by constants become multiplies,
// and the loops over pixels run in vectors.
template <int Shift, int Mask>
struct cFixedField16 {
  static_assert(Mask > 0 && Mask <= 0xFF);
  static uint32_t Field(uint32_t p) { return (p >> Shift) & Mask; }
  static uint32_t Wide(uint32_t p) { return Field(p) * 255 / Mask; }
  static uint32_t Narrow(uint32_t v) { return ((v * Mask / 255) & Mask) << Shift; }
  static uint32_t Trip(uint32_t p) { return Narrow(Wide(p)); }
};

// DirectDraw: the mean of each block's counted pixels (flags 1: all but the
// key) over channels wide(p) gives {r, g, b}, made a colour by narrow(r, g,
// b); with flags 1 a mean that is the key is not drawn. one(p, c) is the same
// for a lone pixel.
template <class T, class Keyed, class One, class Wide, class Narrow, class Put>
void DrawMeans(const cMosaicArea& a, Keyed keyed, T key, One one, Wide wide, Narrow narrow, Put put) {
  const cSourceRows& src = a.src;
  // Per source column, the band's sums down it: the rows' pixels are
  // visited in one plain pass each. A column's sum of 0..255 values fits 32
  // bits while a band is under 2^24 rows.
  const cSpan reach = cSpan{int(a.dcols.lo / a.n * a.n),
                            int(std::min<int64_t>((int64_t{a.dcols.hi - 1} / a.n + 1) * a.n, a.width))}
                          .And(src.cols);
  const size_t columns = size_t(std::max(0, reach.hi - reach.lo));
  std::vector<uint32_t> sumStore(4 * columns);
  const cChannelMean mean(uint64_t(a.n) * uint64_t(a.n));
  // Each block's run of those columns, from the first block the destination
  // shows.
  const int64_t firstBlock = a.dcols.lo / a.n;
  const size_t blocks = a.dcols.Empty() ? 0 : size_t((a.dcols.hi - 1) / a.n + 1 - firstBlock);
  std::vector<cSpan> runStore(blocks);
  cSpan* const runs = runStore.data();
  for (size_t i = 0; i < blocks; ++i) {
    const int64_t lo = (firstBlock + int64_t(i)) * a.n;
    const cSpan run = cSpan{int(lo), int(std::min<int64_t>(lo + a.n, a.width))}.And(reach);
    runs[i] = {run.lo - reach.lo, run.hi - reach.lo};
  }
  uint32_t *const cr = sumStore.data(), *const cg = cr + columns, *const cb = cg + columns,
                  *const cn = cb + columns;
  DrawMosaic<T>(
      a, one,
      [&](cSpan rows, int64_t b0, int64_t b1, T* c, uint8_t* drawn) {
        std::fill(sumStore.begin(), sumStore.end(), 0u);
        const cSpan srows = rows.And(src.rows);
        for (int j = srows.lo; j < srows.hi; ++j) {
          const uint8_t* s = src.Row(j) + size_t(reach.lo - src.cols.lo) * sizeof(T);
          for (size_t k = 0; k < columns; ++k) {
            const uint32_t p = LoadAt<T>(s, int(k));
            if (keyed && p == key) continue;
            const std::array<uint32_t, 3> w = wide(p);
            cr[k] += w[0], cg[k] += w[1], cb[k] += w[2], ++cn[k];
          }
        }
        for (int64_t b = b0; b < b1; ++b) {
          const size_t i = size_t(b - b0);
          uint64_t sr = 0, sg = 0, sb = 0, count = 0;
          for (int k = runs[i].lo; k < runs[i].hi; ++k) sr += cr[k], sg += cg[k], sb += cb[k], count += cn[k];
          drawn[i] = 0;
          if (count == 0) continue;
          const T colour = narrow(mean(sr, count), mean(sg, count), mean(sb, count));
          c[i] = colour;
          drawn[i] = !(keyed && colour == key);
        }
      },
      put);
}

// 16-bit DirectDraw: fields widened to 0..255 (field * 255 / mask), the
// means narrowed again.
template <class Keyed, class R, class G, class B>
void DrawMeans16(const cMosaicArea& a, Keyed keyed, uint16_t key, R r, G g, B b) {
  DrawMeans<uint16_t>(
      a, keyed, key,
      [=](uint16_t p, uint16_t& c) {
        if (keyed && p == key) return false;
        c = uint16_t(r.Trip(p) | g.Trip(p) | b.Trip(p));
        return !(keyed && c == key);
      },
      [=](uint32_t p) {
        return std::array<uint32_t, 3>{r.Wide(p), g.Wide(p), b.Wide(p)};
      },
      [=](uint32_t mr, uint32_t mg, uint32_t mb) {
        return uint16_t(r.Narrow(mr) | g.Narrow(mg) | b.Narrow(mb));
      },
      [](uint16_t c, uint16_t) { return c; });
}

}  // namespace

bool DDMosaic(DDSURFACEDATA* dst, int x, int y, int width, int height, int blockSize, DDSURFACEDATA* src,
              int sx, int sy, int flags) {
  if (blockSize == 0) return true;
  // A negative block would never step across the rectangle.
  if (blockSize < 0 || width <= 0 || height <= 0) return true;
  return WithResolvedPair(
      dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int dw, int dh, int bits) {
        const bool d3d = lpDTCon != nullptr;
        if (bits == 24 || (d3d && bits == 8)) return;
        if (bits != 8 && bits != 16 && bits != 32) return;
        const cSourceRows rows(sl, dl, sx, sy, width, height);
        const cMosaicArea a{
            rows, dl, x, y, width, height, blockSize, Inside(x, width, dw), Inside(y, height, dh)};
        const uint32_t key = g_dwColorKey;
        const cPixelFormat& pf = g_PixelFormat;
        // Flags 1 as a constant of the loops: no per-pixel test when off.
        const auto draw = [&](auto keyed) {
          if (bits == 8) {
            DrawFirstPixels<uint8_t>(a, [=](uint8_t p, uint8_t& c) {
              c = p;
              return !(keyed && p == uint8_t(key));
            });
          } else if (d3d && bits == 32) {
            DrawFirstPixels<uint32_t>(a, [=](uint32_t p, uint32_t& c) {
              c = p | 0xFF000000u;
              return !(keyed && (p >> 24) == 0);
            });
          } else if (d3d && IsFullScreenBackBuffer(dl.m_lpSD)) {
            // The picture's 5-bit green becomes the back buffer's 6-bit green.
            const cPixelFormat from = pf, to = g_BackBufferPixelFormat;
            DrawFirstPixels<uint16_t>(a, [=](uint16_t p, uint16_t& c) {
              c = uint16_t(
                  (uint32_t(PixelField(p, from.nRedShift, from.nRedMask)) << to.nRedShift) |
                  (uint32_t(PixelField(p, from.nGreenShift, from.nGreenMask) * 2) << to.nGreenShift) |
                  (uint32_t(PixelField(p, from.nBlueShift, from.nBlueMask)) << to.nBlueShift));
              return !(keyed && (p & 0xA000) == 0);
            });
          } else if (d3d) {
            DrawFirstPixels<uint16_t>(a, [=](uint16_t p, uint16_t& c) {
              c = p;
              return !(keyed && (p & 0xA000) == 0);
            });
          } else if (bits == 16) {
            const auto is = [&pf](int rs, int rm, int gs, int gm, int bs, int bm) {
              return pf.nRedShift == rs && pf.nRedMask == rm && pf.nGreenShift == gs && pf.nGreenMask == gm &&
                     pf.nBlueShift == bs && pf.nBlueMask == bm;
            };
            if (is(11, 0x1F, 5, 0x3F, 0, 0x1F)) {
              DrawMeans16(a, keyed, uint16_t(key), cFixedField16<11, 0x1F>{}, cFixedField16<5, 0x3F>{},
                          cFixedField16<0, 0x1F>{});
            } else if (is(10, 0x1F, 5, 0x1F, 0, 0x1F)) {
              DrawMeans16(a, keyed, uint16_t(key), cFixedField16<10, 0x1F>{}, cFixedField16<5, 0x1F>{},
                          cFixedField16<0, 0x1F>{});
            } else {
              const cField16 r(pf.nRedShift, pf.nRedMask), g(pf.nGreenShift, pf.nGreenMask),
                  b(pf.nBlueShift, pf.nBlueMask);
              DrawMeans16(a, keyed, uint16_t(key), r.View(), g.View(), b.View());
            }
          } else {
            // The mean of each byte; the fourth byte stays the destination's.
            DrawMeans<uint32_t>(
                a, keyed, key,
                [=](uint32_t p, uint32_t& c) {
                  if (keyed && p == key) return false;
                  c = p & 0xFFFFFFu;
                  return !(keyed && c == key);
                },
                [](uint32_t p) {
                  return std::array<uint32_t, 3>{(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
                },
                [](uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; },
                [](uint32_t c, uint32_t d) { return (d & 0xFF000000u) | c; });
          }
        };
        if (flags & 1)
          draw(std::true_type{});
        else
          draw(std::false_type{});
      });
}
