/*
 * Turns picture pixels into palette entries, fades one surface toward a colour on the CPU, and
 * draws a colour-multiplied surface as a textured quad. A non-null lpDTCon means Direct3D and
 * decides which calls work: DDFade_UnPal runs only without it and DDChangeColor only with it, and
 * each logs a message and still returns 1 under the other one. The pixel loops lock their surfaces
 * first and take channel positions from g_PixelFormat in 16-bit colour.
 */
#include "platform/gfx/dd_unpal.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"

using namespace soft;

namespace {

// Stretches a channel field to 0..255, so with mask 31 a field of 16 becomes 131 and 31 becomes
// 255. A zero mask, a channel the format lacks, gives 0 instead of a division by zero.
int Widen(int field, int mask) { return mask ? field * 255 / mask : 0; }

}  // namespace

namespace gfx_internal {

// A null palette or surface counts as success with nothing read, so false means only that the lock
// gave no pixels.
bool ReadPaletteCells(DDPALENTRY* palette, DDSURFACEDATA* sd, unsigned lockFlags) {
  if (!palette || !sd) return true;
  cSurfaceLock lock(sd, lockFlags);
  if (!lock.m_lpPixels) return false;
  // Only what really holds pixels is read: the requested size, never more
  // than the texture made for it nor than the surface locked.
  const DDSURFACEDATA* locked = lock.m_lpSD;
  int width = std::min(locked->nWidth, lock.m_nWidth), height = std::min(locked->nHeight, lock.m_nHeight);
  if (locked->nTextureWidth > 0) width = std::min(width, locked->nTextureWidth);
  if (locked->nTextureHeight > 0) height = std::min(height, locked->nTextureHeight);
  const cPixelFormat& pf = g_PixelFormat;
  bool d3d = lpDTCon != nullptr;
  for (int n = 0; n < 256; ++n) {
    // The cells form a 16 by 16 block that starts at row 8: entry 37 is read at column 5, row 10,
    // and entry 255 at column 15, row 23.
    int cx = n % 16, cy = 8 + n / 16;
    // A picture too small for all cells fills only the entries it holds.
    if (cx >= width || cy >= height) continue;
    uint32_t p = lock.Get(cx, cy);
    DDPALENTRY& e = palette[n];
    if (lock.m_nBitsPerPixel == 16) {
      int r = PixelField(p, pf.nRedShift, pf.nRedMask), g = PixelField(p, pf.nGreenShift, pf.nGreenMask),
          b = PixelField(p, pf.nBlueShift, pf.nBlueMask);
      // Direct3D entries are widened to 0..255, while DirectDraw ones stay in field range, so a
      // full 5-bit red is stored as 255 in the first case and 31 in the second.
      if (d3d) {
        // Transparent cells keep what an 8-bit file's colour table gave.
        if (PixelField(p, pf.nAlphaShift, pf.nAlphaMask) == 0) continue;
        e.peRed = BYTE(Widen(r, pf.nRedMask));
        e.peGreen = BYTE(Widen(g, pf.nGreenMask));
        e.peBlue = BYTE(Widen(b, pf.nBlueMask));
      } else {
        // The 16-bit DirectDraw palette holds the fields themselves.
        e.peRed = BYTE(r), e.peGreen = BYTE(g), e.peBlue = BYTE(b);
      }
    } else if (lock.m_nBitsPerPixel == 32) {
      // Alpha 0 marks a transparent cell here too, but only under Direct3D; DirectDraw takes the
      // colour whatever the top byte holds.
      if (d3d && (p >> 24) == 0) continue;
      // Only this branch writes peFlags, with the pixel's top byte; the 16-bit branch leaves it as
      // it was.
      e.peRed = BYTE(p >> 16), e.peGreen = BYTE(p >> 8), e.peBlue = BYTE(p), e.peFlags = BYTE(p >> 24);
    } else {
      // At any other depth the whole table stays untouched, and the result is still true.
      break;
    }
  }
  return true;
}

}  // namespace gfx_internal

int DDSetPalette_UnPal(DDPALENTRY* palette, DDSURFACEDATA* sd) {
  // A failed lock is reported only in the log and only under Direct3D; the caller gets 1 either
  // way.
  if (!gfx_internal::ReadPaletteCells(palette, sd, 0) && lpDTCon)
    DebugLogPrintf("DDSetPalette_UnPal Lock Err");
  return 1;
}

int DDFade_UnPal(DDSURFACEDATA* dst, int level, int red, int green, int blue, DDSURFACEDATA* src) {
  if (lpDTCon) {
    DebugLogPrintf("D3DではDDFade_UnPalは未対応");
    return 1;
  }
  if (!dst || !src) return 0;
  int bits = g_ColorDepth.nBits;
  dd::SurfaceDesc dd, sdsc;
  uint8_t* dp = nullptr;
  uint8_t* sp = nullptr;
  if (!DDLock(dst, &dd, &dp, bits)) return 0;
  if (!DDLock(src, &sdsc, &sp, bits)) {
    // The destination is already locked at this point, so it has to be released before giving up.
    DDUnlock(dst);
    return 0;
  }
  // The two weights add up to 256, which is why the sums are shifted right by 8. With level 64,
  // colour 200 and source 100 give (200 × 192 + 64 × 100) >> 8 = 175. Level 256 keeps the source
  // and level 0 gives the plain colour.
  int u = 256 - level;
  int cr = red & 0xFF, cg = green & 0xFF, cb = blue & 0xFF;
  // The source is read at the destination's coordinates: only where both are.
  int w = std::min(dst->nWidth, src->nWidth), h = std::min(dst->nHeight, src->nHeight);
  // A depth other than 16 or 32 matches neither branch: nothing is written, yet both locks are
  // released and 1 is returned.
  if (dp && sp && bits == 16) {
    const cPixelFormat& pf = g_PixelFormat;
    // Mixes at 8-bit precision and scales back to the field. With mask 31, level 128 and colour
    // 255, a field of 16 widens to 131, mixes to 193 and returns as 23.
    auto mix = [&](int colour, int field, int mask) {
      int m = ((colour * u + level * Widen(field, mask)) >> 8) & 0xFFFF;
      return mask ? m * mask / 255 : 0;
    };
    for (int y = 0; y < h; ++y) {
      auto* drow = reinterpret_cast<uint8_t*>(dp + intptr_t(y) * dd.lPitch);
      const uint8_t* srow = sp + intptr_t(y) * sdsc.lPitch;
      for (int x = 0; x < w; ++x) {
        uint32_t p = LoadPixel(srow + x * 2, 2);
        int r = mix(cr, PixelField(p, pf.nRedShift, pf.nRedMask), pf.nRedMask);
        int g = mix(cg, PixelField(p, pf.nGreenShift, pf.nGreenMask), pf.nGreenMask);
        int b = mix(cb, PixelField(p, pf.nBlueShift, pf.nBlueMask), pf.nBlueMask);
        // Fields are masked, so a level outside 0..256 cannot spill into
        // the neighbouring channel.
        uint32_t out = (uint32_t(r & pf.nRedMask) << pf.nRedShift) |
                       (uint32_t(g & pf.nGreenMask) << pf.nGreenShift) |
                       (uint32_t(b & pf.nBlueMask) << pf.nBlueShift);
        StorePixel(drow + x * 2, 2, out);
      }
    }
  } else if (dp && sp && bits == 32) {
    for (int y = 0; y < h; ++y) {
      uint8_t* drow = dp + intptr_t(y) * dd.lPitch;
      const uint8_t* srow = sp + intptr_t(y) * sdsc.lPitch;
      for (int x = 0; x < w; ++x) {
        // Bytes 2, 1 and 0 of a pixel are red, green and blue; byte 3 of the destination is left
        // alone.
        drow[x * 4 + 2] = uint8_t((cr * u + level * srow[x * 4 + 2]) >> 8);
        drow[x * 4 + 1] = uint8_t((cg * u + level * srow[x * 4 + 1]) >> 8);
        drow[x * 4 + 0] = uint8_t((cb * u + level * srow[x * 4 + 0]) >> 8);
      }
    }
  }
  DDUnlock(src);
  DDUnlock(dst);
  return 1;
}

int DDChangeColor(DDSURFACEDATA* lpDstSD, int, int, int, int, DDSURFACEDATA* src, int nAlpha, BYTE bRed,
                  BYTE bGreen, BYTE bBlue) {
  if (!lpDTCon) {
    DebugLogPrintf(
        "DDrawでは DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int nHeight,int nAlpha,BYTE "
        "bRed,BYTE bGreen,BYTE bBlue) は未対応");
    return 1;
  }
  ResolveSurfaceAlias(lpDstSD);
  ResolveSurfaceAlias(src);
  RedirectBackBuffer(lpDstSD);
  RedirectBackBuffer(src);
  // Anything missing means nothing is drawn, and the result is 1 just as after a draw.
  if (!lpDstSD || !src || !src->lpDT || !src->lpDT->lpVertexBuffer || !lpDevice) return 1;
  float w = float(lpDstSD->nWidth), h = float(lpDstSD->nHeight);
  // A surface without a texture (the back buffer) samples white: its
  // texture size only scales coordinates nobody reads.
  float tw = float(src->nTextureWidth > 0 ? src->nTextureWidth : std::max(lpDstSD->nWidth, 1));
  float th = float(src->nTextureHeight > 0 ? src->nTextureHeight : std::max(lpDstSD->nHeight, 1));
  // The opacity goes into the top byte of the vertex colour: nAlpha 0 gives 255, and 55 gives 200.
  DWORD diffuse = (uint32_t(255 - nAlpha) << 24) | (DWORD(bRed) << 16) | (DWORD(bGreen) << 8) | bBlue;
  // Direct3D 9 and earlier put pixel centres at whole coordinates, so the half-pixel shift lines
  // texels up with pixels. The texture coordinates divide the destination size by the texture
  // size, so the picture is copied unscaled: 640 pixels across a 1024-wide texture end at 0.625.
  d3d::Vertex quad[4] = {
      {-0.5f, -0.5f, 0.0f, 1.0f, diffuse, 0.0f, 0.0f},
      {-0.5f, h - 0.5f, 0.0f, 1.0f, diffuse, 0.0f, h / th},
      {w - 0.5f, -0.5f, 0.0f, 1.0f, diffuse, w / tw, 0.0f},
      {w - 0.5f, h - 0.5f, 0.0f, 1.0f, diffuse, w / tw, h / th},
  };
  // Both colour and alpha are texture times vertex colour, so transparent texels stay transparent
  // whatever opacity is asked for.
  DrawQuad(lpDstSD, src->lpDT->lpVertexBuffer, quad, [&] {
    lpDevice->SetTextureStageState(0, d3d::D3DTSS_COLOROP, d3d::D3DTOP_MODULATE);
    lpDevice->SetTextureStageState(0, d3d::D3DTSS_COLORARG1, d3d::D3DTA_TEXTURE);
    lpDevice->SetTextureStageState(0, d3d::D3DTSS_COLORARG2, d3d::D3DTA_DIFFUSE);
    lpDevice->SetTextureStageState(0, d3d::D3DTSS_ALPHAOP, d3d::D3DTOP_MODULATE);
    lpDevice->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG1, d3d::D3DTA_TEXTURE);
    lpDevice->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG2, d3d::D3DTA_DIFFUSE);
    lpDevice->SetTexture(0, src->lpDT->lpTexture);
  });
  return 1;
}

int DDChangeColorInPlace(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, BYTE bRed,
                         BYTE bGreen, BYTE bBlue) {
  return DDChangeColor(lpDstSD, x, y, nWidth, nHeight, lpDstSD, nAlpha, bRed, bGreen, bBlue);
}
