#include "platform/gfx/dd_blur.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/log.h"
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

bool DDMosaic(DDSURFACEDATA* dst, int x, int y, int width, int height, int blockSize, DDSURFACEDATA* src,
              int sx, int sy, int flags) {
  if (blockSize == 0) return true;
  // A negative block would never step across the rectangle.
  if (blockSize < 0 || width <= 0 || height <= 0) return true;
  return WithResolvedPair(
      dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int dw, int dh, int bits) {
        const bool d3d = lpDTCon != nullptr;
        if (bits == 24 || (d3d && bits == 8)) return;
        const cSourceRect rect(sl, sx, sy, width, height);
        const cPixelFormat& pf = g_PixelFormat;
        const bool keyed = (flags & 1) != 0;
        const int n = blockSize;
        for (int j0 = 0; j0 < height; j0 += n) {
          int j1 = std::min(j0 + n, height);
          for (int i0 = 0; i0 < width; i0 += n) {
            int i1 = std::min(i0 + n, width);
            uint32_t colour = 0;
            bool keepFourth = false;
            if (d3d || bits == 8) {
              if (!rect.Get(i0, j0, &colour) || (keyed && IsTransparent(colour, bits))) continue;
              if (d3d && bits == 16 && IsFullScreenBackBuffer(dl.m_lpSD)) {
                colour = Pack16(dl.m_lpSD, PixelField(colour, pf.nRedShift, pf.nRedMask),
                                PixelField(colour, pf.nGreenShift, pf.nGreenMask),
                                PixelField(colour, pf.nBlueShift, pf.nBlueMask));
              } else if (d3d && bits == 32) {
                colour |= 0xFF000000u;
              }
            } else {
              int64_t sr = 0, sg = 0, sb = 0, count = 0;
              for (int j = j0; j < j1; ++j) {
                for (int i = i0; i < i1; ++i) {
                  uint32_t p = 0;
                  if (!rect.Get(i, j, &p) || (keyed && IsTransparent(p, bits))) continue;
                  if (bits == 16) {
                    auto widen = [](int field, int mask) { return mask ? field * 255 / mask : 0; };
                    sr += widen(PixelField(p, pf.nRedShift, pf.nRedMask), pf.nRedMask);
                    sg += widen(PixelField(p, pf.nGreenShift, pf.nGreenMask), pf.nGreenMask);
                    sb += widen(PixelField(p, pf.nBlueShift, pf.nBlueMask), pf.nBlueMask);
                  } else {
                    sr += (p >> 16) & 0xFF, sg += (p >> 8) & 0xFF, sb += p & 0xFF;
                  }
                  ++count;
                }
              }
              if (count == 0) continue;
              int r = int(sr / count), g = int(sg / count), b = int(sb / count);
              if (bits == 16) {
                colour =
                    Pack16(dl.m_lpSD, r * pf.nRedMask / 255, g * pf.nGreenMask / 255, b * pf.nBlueMask / 255);
              } else {
                colour = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
                keepFourth = true;
              }
              if (keyed && IsTransparent(colour, bits)) continue;
            }
            for (int j = j0; j < j1; ++j) {
              if (y + j < 0 || y + j >= dh) continue;
              for (int i = i0; i < i1; ++i) {
                if (x + i < 0 || x + i >= dw) continue;
                uint32_t out = keepFourth ? (dl.Get(x + i, y + j) & 0xFF000000u) | colour : colour;
                dl.Put(x + i, y + j, out);
              }
            }
          }
        }
      });
}
