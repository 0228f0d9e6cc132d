/*
 * Draws a magnifying lens and a turned rectangle. The pixel loops walk the destination and compute
 * which source pixel each place shows, so the result has no holes. Both work on a locked pair of
 * surfaces and share the transparency tests, by colour key under DirectDraw and by alpha under
 * Direct3D, and the conversion for a 16-bit full-screen back buffer. Under Direct3D the rotation
 * prefers a textured quad and walks pixels only where the pair of surfaces does not allow one.
 */
#include "platform/gfx/dd_lens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"

using namespace soft;
using namespace soft::d3d;

namespace {

// Degrees to radians, as the effects have always turned them.
constexpr double kRadiansPerDegree = 0.017453292519943278;

// The part of a locked record that may be touched: its requested size, never
// more than the surface holds.
struct cBounds {
  int w = 0, h = 0;
};
cBounds BoundsOf(const cSurfaceLock& lock) {
  return {std::min(lock.m_lpSD->nWidth, lock.m_nWidth), std::min(lock.m_lpSD->nHeight, lock.m_nHeight)};
}

// The colour key at the depth's width.
bool IsKey(uint32_t p, int bits) {
  // Bits above the depth are masked off on both sides, so they cannot spoil a match in 8 or 16
  // bits.
  const uint32_t mask = bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  return (p & mask) == (g_dwColorKey & mask);
}

// Direct3D transparency is the texel's alpha; in 16-bit bit 13 counts too,
// as in every per-pixel copy of the library.
bool AlphaClear(uint32_t p, int bits) { return bits == 32 ? (p >> 24) == 0 : (p & 0xA000) == 0; }

// A 16-bit texture pixel as the full-screen back buffer (R5G6B5) holds it.
uint32_t ToBackBuffer16(uint32_t p) {
  const cPixelFormat& pf = g_PixelFormat;
  const cPixelFormat& bb = g_BackBufferPixelFormat;
  // Green is doubled because its field in the target has one bit more, so 31 becomes 62. The alpha
  // bit is not carried over.
  return uint32_t(PixelField(p, pf.nRedShift, pf.nRedMask)) << bb.nRedShift |
         uint32_t(PixelField(p, pf.nGreenShift, pf.nGreenMask) * 2) << bb.nGreenShift |
         uint32_t(PixelField(p, pf.nBlueShift, pf.nBlueMask)) << bb.nBlueShift;
}

// The pointers are references, so the caller goes on with the resolved surfaces.
void ResolveBoth(DDSURFACEDATA*& dst, DDSURFACEDATA*& src) {
  ResolveSurfaceAlias(dst);
  ResolveSurfaceAlias(src);
  RedirectBackBuffer(dst);
  RedirectBackBuffer(src);
}

// x × s ÷ q + 0.5 with its fraction dropped toward zero.
int LensOffset(int d, int s, double q) { return int(std::trunc(double(d) * double(s) / q + 0.5)); }

}  // namespace

// In geometry, h is the radius of a ball cut by a plane at the given distance from its centre, the
// cut having the given radius. A pixel is projected from the ball's surface toward the centre onto
// that plane. With radius 30 and distance 40, h is 50: a pixel 10 to the right reads the source 8
// to the right, and one at 30 reads 30, so the middle is enlarged and the rim meets the
// surroundings.
bool DDLens(DDSURFACEDATA* dst, int cx, int cy, int radius, int distance, DDSURFACEDATA* src, int scx,
            int scy, int flags, int clearOutside) {
  const int r = radius, s = distance;
  if (r < 0 || s < 0) return false;
  const int64_t h = int64_t(std::sqrt(double(r) * r + double(s) * s));
  // h is rounded down, so a radius small against the distance leaves no curve: radius 5 and
  // distance 100 give h = 100 and the call is refused. A radius of 0 ends here too.
  if (h <= s) return false;
  const double h2 = double(h) * double(h);
  if (!dst || !src) return false;
  const bool d3d = lpDTCon != nullptr;
  if (d3d) ResolveBoth(dst, src);
  return WithLockedPair(dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int bits) {
    if (bits != 8 && bits != 16 && bits != 32) return;
    if (d3d && bits == 8) return;
    const cBounds db = BoundsOf(dl), sb = BoundsOf(sl);
    // Clearing happens only in 32-bit Direct3D; otherwise the pixels around the disc keep what
    // they had.
    const bool clear = d3d && bits == 32 && clearOutside != 0;
    const bool toBackBuffer = d3d && bits == 16 && IsFullScreenBackBuffer(dl.m_lpSD);
    const int64_t r2 = int64_t(r) * r;
    for (int dy = -r; dy <= r; ++dy) {
      const int ty = cy + dy;
      if (ty < 0 || ty >= db.h) continue;
      for (int dx = -r; dx <= r; ++dx) {
        const int tx = cx + dx;
        if (tx < 0 || tx >= db.w) continue;
        const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
        if (d2 > r2) {
          if (clear) dl.Put(tx, ty, 0);
          continue;
        }
        // Rounding down cannot take h below the whole-numbered radius, so the root's argument is
        // not negative inside the disc. It can reach 0 at the rim, as with distance 0, and the
        // plain dx and dy then replace a division by zero.
        const double q = std::sqrt(h2 - double(d2));
        const int ox = q == 0.0 ? dx : LensOffset(dx, s, q);
        const int oy = q == 0.0 ? dy : LensOffset(dy, s, q);
        const int vx = scx + ox, vy = scy + oy;
        if (vx < 0 || vx >= sb.w || vy < 0 || vy >= sb.h) {
          if (clear) dl.Put(tx, ty, 0);
          continue;
        }
        uint32_t p = sl.Get(vx, vy);
        // DirectDraw tests the key whatever flags says; bit 0 of flags matters only in 16-bit
        // Direct3D.
        if (!d3d) {
          if (IsKey(p, bits)) continue;
        } else if (bits == 16) {
          if ((flags & 1) && AlphaClear(p, 16)) continue;
          if (toBackBuffer) p = ToBackBuffer16(p);
        } else if (AlphaClear(p, 32)) {
          // With clearing on, a transparent texel wipes the old pixel instead of letting it show
          // through.
          if (!clear) continue;
          p = 0;
        }
        dl.Put(tx, ty, p);
      }
    }
  });
}

namespace {

// The quad of the turned rectangle, in strip order top-left, bottom-left,
// top-right, bottom-right, with the mapped source's texture coordinates.
void WriteRotatedQuad(Vertex (&q)[4], int cx, int cy, int width, int height, int rcx, int rcy, int angle,
                      const DDSURFACEDATA* src, int sx, int sy, int sw, int sh, D3DCOLOR diffuse) {
  // The corners turn around the pivot (rcx, rcy), and as y points down, a positive angle turns
  // clockwise. A pivot in the middle of the rectangle lands on (cx, cy).
  const double rad = angle * kRadiansPerDegree;
  const float sn = float(std::sin(rad)), cs = float(std::cos(rad));
  const float tw = float(src->nTextureWidth > 0 ? src->nTextureWidth : 1);
  const float th = float(src->nTextureHeight > 0 ? src->nTextureHeight : 1);
  const float ox = float(cx) - 0.5f + float(rcx - (width >> 1));
  const float oy = float(cy) - 0.5f + float(rcy - (height >> 1));
  const int corners[4][2] = {{0, 0}, {0, height}, {width, 0}, {width, height}};
  for (int i = 0; i < 4; ++i) {
    const float ex = float(corners[i][0] - rcx), ey = float(corners[i][1] - rcy);
    // The far corners use sw and sh because mapping a mirrored source may change them, while the
    // shape on screen keeps width and height.
    const float u = float(corners[i][0] == 0 ? sx : sx + sw) / tw;
    const float v = float(corners[i][1] == 0 ? sy : sy + sh) / th;
    q[i] = {ox + ex * cs - ey * sn, oy + ex * sn + ey * cs, 0.0f, 1.0f, diffuse, u, v};
  }
}

// Fixed point with 10 fraction bits; >> is floor division on these values.
int Fixed(double v) { return int(std::trunc(v * 1024.0)); }

// The corners are turned forward to find the box to walk, then each pixel of the box is turned
// back to its source. Pixels that fall outside the rectangle or the source are skipped.
void RotatePixels(const cSurfaceLock& dl, const cSurfaceLock& sl, int bits, int cx, int cy, int width,
                  int height, int rcx, int rcy, int angle, int sx, int sy, int flags) {
  const bool d3d = lpDTCon != nullptr;
  const cBounds db = BoundsOf(dl), sb = BoundsOf(sl);
  const double rad = angle * kRadiansPerDegree;
  const int64_t c = Fixed(std::cos(rad)), s = Fixed(std::sin(rad));
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  const int corners[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
  for (int i = 0; i < 4; ++i) {
    const int64_t ex = corners[i][0] - rcx, ey = corners[i][1] - rcy;
    const int X = rcx + int((c * ex - s * ey) >> 10), Y = rcy + int((s * ex + c * ey) >> 10);
    if (i == 0 || X < minX) minX = X;
    if (i == 0 || X > maxX) maxX = X;
    if (i == 0 || Y < minY) minY = Y;
    if (i == 0 || Y > maxY) maxY = Y;
  }
  // Two spare pixels per side make up for the fraction lost in fixed point; the upper ends are
  // exclusive in the loops.
  minX -= 2, minY -= 2, maxX += 2, maxY += 2;
  const int64_t ci = Fixed(std::cos(-rad)), si = Fixed(std::sin(-rad));
  const bool keyed = (flags & 1) != 0;
  const bool toBackBuffer = d3d && bits == 16 && IsFullScreenBackBuffer(dl.m_lpSD);
  // Only columns whose destination lies inside are walked.
  const int x0 = std::max(minX, rcx - cx), x1 = std::min(maxX, db.w + rcx - cx);
  for (int Y = minY; Y < maxY; ++Y) {
    const int ty = Y - rcy + cy;
    if (ty < 0 || ty >= db.h || x0 >= x1) continue;
    const int64_t ey = Y - rcy;
    // The turn back is multiplied out once per row, and each further column only adds ci and si.
    // At 90 degrees si is -1024, so ten pixels right of the pivot uy is -10240 and the source
    // pixel lies ten above the pivot.
    int64_t ux = ci * (x0 - rcx) - si * ey, uy = si * (x0 - rcx) + ci * ey;
    for (int X = x0; X < x1; ++X, ux += ci, uy += si) {
      const int ox = rcx + int(ux >> 10), oy = rcy + int(uy >> 10);
      if (ox < 0 || ox >= width || oy < 0 || oy >= height) continue;
      const int vx = sx + ox, vy = sy + oy;
      if (vx < 0 || vx >= sb.w || vy < 0 || vy >= sb.h) continue;
      uint32_t p = sl.Get(vx, vy);
      // Direct3D texels say their transparency by their alpha: a key value
      // would never match a loaded picture's transparent texels.
      if (keyed && (d3d ? AlphaClear(p, bits) : IsKey(p, bits))) continue;
      if (toBackBuffer) p = ToBackBuffer16(p);
      dl.Put(X - rcx + cx, ty, p);
    }
  }
}

}  // namespace

bool DDBltRotate(DDSURFACEDATA* dst, int cx, int cy, int width, int height, int rcx, int rcy, int angle,
                 DDSURFACEDATA* src, int sx, int sy, int flags) {
  if (!dst || !src) return true;
  if (lpDTCon) {
    int sw = width, sh = height;
    MapMirroredSource(src, sx, sy, sw, sh);
    ResolveBoth(dst, src);
    if (!dst->lpDT || !src->lpDT || !lpDevice) return true;
    // A pair that does not qualify falls through to the locked copy with its surfaces resolved and
    // sx and sy already mapped.
    if (IsQuadPair(dst, src)) {
      Vertex quad[4];
      WriteRotatedQuad(quad, cx, cy, width, height, rcx, rcy, angle, src, sx, sy, sw, sh,
                       lpDTCon->dwBltVertexColor);
      // Texture and vertex colour are combined by the operations held in lpDTCon; flags plays no
      // part on this path.
      DrawQuad(dst, src->lpDT->lpVertexBuffer, quad, [&] {
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, lpDTCon->dwBltColorOp);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, lpDTCon->dwBltAlphaOp);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        lpDevice->SetTexture(0, src->lpDT->lpTexture);
      });
      return true;
    }
  }
  if (width <= 0 || height <= 0) return true;
  return WithLockedPair(dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int bits) {
    if (bits == 24 || (lpDTCon && bits == 8)) return;
    RotatePixels(dl, sl, bits, cx, cy, width, height, rcx, rcy, angle, sx, sy, flags);
  });
}
