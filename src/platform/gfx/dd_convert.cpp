/*
 * Loads bitmap files into surfaces and derives data from their pixels. Under DirectDraw,
 * CopyBitmap writes the pixels by a route chosen by colour depth, records size, mirror frame and
 * file name in the surface record, and may go on to BuildPaletteMap. Under Direct3D, where lpDTCon
 * is set, CopyBitmap changes nothing, and BuildMirroredFrames draws the reversed frames with blits
 * instead. The 16-bit routes rely on g_PixelFormat and g_dwColorKey, so both must be set up first.
 */
#include "platform/gfx/dd_convert.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/log.h"
#include "core/message_box.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/soft/bmp_reader.h"
#include "platform/gfx/soft/gdi.h"

using namespace soft;

// Each channel is scaled to its field with truncation, then shifted into place. With a red mask of
// 31 at shift 10, red 200 gives 200 * 31 / 255 = 24, stored as 24 << 10 = 24576.
DWORD ConvertTo16(BYTE red, BYTE green, BYTE blue) {
  const cPixelFormat& pf = g_PixelFormat;
  DWORD v = (DWORD(uint16_t((blue * pf.nBlueMask / 255) << pf.nBlueShift)) |
             DWORD(uint16_t((green * pf.nGreenMask / 255) << pf.nGreenShift)) |
             DWORD(uint16_t((red * pf.nRedMask / 255) << pf.nRedShift)));
  if (v == g_dwColorKey) {
    // An opaque pixel never takes the key's value: one blue step off.
    int blueField = int((v >> pf.nBlueShift) & DWORD(pf.nBlueMask));
    // With blue at bit 0 and a mask of 31, a field of 31 becomes 30, because adding 1 would carry
    // into the next field; a field of 0 becomes 1.
    v = blueField == pf.nBlueMask ? v - 1 : v + 1;
  }
  return v & 0xFFFF;
}

namespace {

// Visits the bitmap's pixels in copy order with the mirrored destination;
// the first column (row) mirrored past the bitmap ends that row (the copy).
template <class Fn>
void ForEachMirrored(const Bitmap& bm, int frameWidth, int frameHeight, Fn fn) {
  for (int r = 0; r < bm.height; ++r) {
    // A frame size of 0 leaves that axis as it is. With frames of 32, row 0 goes to 31 and row 33
    // to 32 * 2 - 1 - 1 = 62.
    int dy = frameHeight > 0 ? MirrorInFrame(frameHeight, r) : r;
    if (dy >= bm.height) break;
    const uint8_t* row = bm.RowTopDown(r);
    for (int x = 0; x < bm.width; ++x) {
      int dx = frameWidth > 0 ? MirrorInFrame(frameWidth, x) : x;
      // A last frame cut short by the bitmap's edge is left out whole: at width 56 and frame 32,
      // column 32 maps to 63 and stops the row, though column 55 would land on 40.
      if (dx >= bm.width) break;
      fn(row, x, r, dx, dy);
    }
  }
}

// Lets GDI convert the depths that CopyBitmap does not handle itself. False comes before any
// drawing, when the surface has no DirectDraw object or gives no device context.
bool CopyThroughDc(DDSURFACEDATA* sd, gdi::BitmapObject* bmo, int frameWidth, int frameHeight) {
  dd::Surface* s = sd->lpDDData ? sd->lpDDData->lpSurface : nullptr;
  if (!s) return false;
  gdi::Dc* dc = nullptr;
  if (Failed(s->GetDC(&dc)) || !dc) return false;
  gdi::Dc* mem = gdi::CreateCompatibleDC(dc);
  gdi::SelectObject(mem, bmo);
  const Bitmap& bm = bmo->bitmap;
  int w = frameWidth, h = frameHeight;
  if (w > 0 && h > 0) {
    for (int y = 0; y + h <= bm.height; y += h) {
      for (int x = 0; x + w <= bm.width; x += w) {
        // A negative size makes StretchBlt draw leftwards and upwards, so the start is the frame's
        // last pixel: for x = 32 and w = 32 that is column 63.
        gdi::StretchBlt(dc, x + w - 1, y + h - 1, -w, -h, mem, x, y, w, h, gdi::SRCCOPY);
      }
    }
  } else if (w > 0) {
    for (int x = 0; x + w <= bm.width; x += w) {
      gdi::StretchBlt(dc, x + w - 1, 0, -w, bm.height, mem, x, 0, w, bm.height, gdi::SRCCOPY);
    }
  } else if (h > 0) {
    for (int y = 0; y + h <= bm.height; y += h) {
      gdi::StretchBlt(dc, 0, y + h - 1, bm.width, -h, mem, 0, y, bm.width, h, gdi::SRCCOPY);
    }
  } else {
    gdi::BitBlt(dc, 0, 0, bm.width, bm.height, mem, 0, 0, gdi::SRCCOPY);
  }
  gdi::DeleteDC(mem);
  // DirectDraw keeps the surface locked from GetDC to ReleaseDC, so a path added after GetDC must
  // still reach this call.
  s->ReleaseDC(dc);
  return true;
}

}  // namespace

// The result reports the load and the palette map; a refused lock or a size mismatch only skips
// the pixel copy.
bool CopyBitmap(DDSURFACEDATA* sd, const char* file, int bpp, int palMap, int frameWidth, int frameHeight) {
  if (lpDTCon || !file || !*file) return true;
  if (!sd) return false;
  gdi::Object* obj = gdi::LoadImageA(nullptr, file, gdi::IMAGE_BITMAP, 0, 0,
                                     gdi::LR_LOADFROMFILE | gdi::LR_CREATEDIBSECTION);
  auto* bmo = dynamic_cast<gdi::BitmapObject*>(obj);
  if (!bmo) {
    gdi::DeleteObject(obj);
    return false;
  }
  const Bitmap& bm = bmo->bitmap;
  if (frameWidth < 0) frameWidth = 0;
  if (frameHeight < 0) frameHeight = 0;

  if (bpp == 8) {
    cSurfaceLock lock(sd, cSurfaceLock::kLockAsIs | cSurfaceLock::kLockQuiet);
    if (lock.m_lpPixels) {
      if (sd->nWidth != bm.width || sd->nHeight != bm.height || lock.m_nWidth < bm.width ||
          lock.m_nHeight < bm.height) {
        DebugLogPrintf("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", file, sd->nWidth, sd->nHeight, bm.width,
                       bm.height);
      } else {
        // One byte per pixel of the bitmap's rows, whatever its depth.
        int rowBytes = std::min(bm.width, bm.widthBytes);
        ForEachMirrored(bm, frameWidth, frameHeight, [&](const uint8_t* row, int x, int, int dx, int dy) {
          if (x < rowBytes) lock.Row(dy)[dx] = row[x];
        });
      }
    }
  } else if (bpp == 16 && (bm.bitsPixel == 24 || bm.bitsPixel == 32)) {
    cSurfaceLock lock(sd, cSurfaceLock::kLockAsIs | cSurfaceLock::kLockQuiet);
    if (lock.m_lpPixels && lock.m_nWidth >= bm.width && lock.m_nHeight >= bm.height) {
      const RGBTRIPLE key = lpDDCon ? lpDDCon->rgbTransmitKey_16 : RGBTRIPLE{};
      int step = bm.bitsPixel / 8;
      ForEachMirrored(bm, frameWidth, frameHeight, [&](const uint8_t* row, int x, int, int dx, int dy) {
        const uint8_t* p = row + x * step;
        BYTE b = p[0], g = p[1], r = p[2];
        // The file's own colour is compared before conversion, so only an exact match becomes
        // transparent. ConvertTo16 moves other colours off the key's value.
        DWORD v = (b == key.rgbtBlue && g == key.rgbtGreen && r == key.rgbtRed) ? g_dwColorKey
                                                                                : ConvertTo16(r, g, b);
        StorePixel(lock.Row(dy) + dx * 2, 2, v);
      });
    }
  } else if (bpp == 24 || bpp == 32) {
    // True colour matches exactly; the unused top byte stays 0, as in the
    // library's own pixel values (fills, colour keys).
    cSurfaceLock lock(sd, cSurfaceLock::kLockAsIs | cSurfaceLock::kLockQuiet);
    if (lock.m_lpPixels && lock.m_nWidth >= bm.width && lock.m_nHeight >= bm.height) {
      ForEachMirrored(bm, frameWidth, frameHeight, [&](const uint8_t*, int x, int r, int dx, int dy) {
        lock.Put(dx, dy, bm.ArgbAt(x, r) & 0xFFFFFFu);
      });
    }
  } else {
    CopyThroughDc(sd, bmo, frameWidth, frameHeight);
  }
  // bm refers into the object deleted next, so its size is saved first.
  int bw = bm.width, bh = bm.height;
  gdi::DeleteObject(obj);

  // BuildPaletteMap reads nWidth and nHeight from the record, so they must be set before it runs.
  sd->nWidth = bw;
  sd->nHeight = bh;
  sd->nMirrorWidth = frameWidth;
  sd->nMirrorHeight = frameHeight;
  std::snprintf(sd->szFileName, sizeof sd->szFileName, "%s", file);
  if (!palMap || bpp == 8) {
    if (sd->lpDDData) sd->lpDDData->palMap.clear();
    return true;
  }
  return sd->lpDDData ? BuildPaletteMap(&sd->lpDDData->palMap, sd) : false;
}

bool BuildMirroredFrames(DDSURFACEDATA* dst, DDSURFACEDATA* src, int frameWidth, int frameHeight) {
  if (!lpDTCon || frameWidth <= 0 || frameHeight != 0 || !dst || !src) return true;
  if (DDSetRenderTarget(dst)) {
    lpDevice->Clear(0, nullptr, soft::d3d::D3DCLEAR_TARGET, lpDTCon->dwTransmit_32, 0.0f, 0);
    DDRestoreRenderTarget();
  } else {
    // A managed texture is no render target: clear its own pixels, not the
    // device's current target.
    cSurfaceLock lock(dst, cSurfaceLock::kLockQuiet);
    if (lock.m_lpPixels) {
      for (int y = 0; y < lock.m_nHeight; ++y)
        std::fill(lock.Row(y), lock.Row(y) + lock.m_nWidth * lock.m_nBytesPerPixel, 0);
    }
  }
  // Only whole frames are drawn: a width of 100 with frames of 32 gives 3, and the last 4 columns
  // keep the cleared colour.
  int frames = src->nWidth / frameWidth;
  for (int j = 0; j < frames; ++j) {
    // The source starts at the frame's right edge and runs back by a negative width: frame 1 of
    // width 32 goes from 64 to 32.
    DDBltEx(dst, j * frameWidth, 0, frameWidth, src->nHeight, src, (j + 1) * frameWidth, 0, -frameWidth,
            src->nHeight, 0);
  }
  return true;
}

bool BuildPaletteMap(std::vector<uint8_t>* map, DDSURFACEDATA* sd) {
  if (!map || !sd) return false;
  bool transmit = sd->lpDT && sd->lpDT->bTransmit;
  cSurfaceLock lock(sd, cSurfaceLock::kLockQuiet);
  if (!lock.m_lpPixels) {
    OutOfMemoryExit();
    return false;
  }
  int pitchPixels = lock.m_nPitch;
  // The map is addressed as y * pitchPixels + x. It starts as zeros, so a pixel without a matching
  // palette entry reads the same as entry 0.
  map->assign(size_t(std::max(sd->nHeight, 0)) * size_t(std::max(pitchPixels, 0)), 0);
  int w = std::min(sd->nWidth, std::min(lock.m_nWidth, pitchPixels));
  int h = std::min(sd->nHeight, lock.m_nHeight);
  const cPixelFormat& pf = g_PixelFormat;
  std::unordered_map<uint32_t, int> found;  // pixel value -> entry (-1: none)

  auto search = [&](uint32_t p) -> int {
    // Misses are cached as -1 too, so the 256 entries are searched once per distinct pixel value.
    // The lowest matching entry wins.
    auto it = found.find(p);
    if (it != found.end()) return it->second;
    int result = -1;
    for (int n = 0; n < 256 && result < 0; ++n) {
      const DDPALENTRY& e = g_Palette[n];
      if (lock.m_nBytesPerPixel == 2 && lpDTCon) {
        // The field is widened to 8 bits and must match exactly: 24 of 31 gives 24 * 255 / 31 =
        // 197, which does not match a palette red of 200. The max avoids division by a zero mask.
        int r = int((p >> pf.nRedShift) & DWORD(pf.nRedMask)) * 255 / std::max(pf.nRedMask, 1);
        int g = int((p >> pf.nGreenShift) & DWORD(pf.nGreenMask)) * 255 / std::max(pf.nGreenMask, 1);
        int b = int((p >> pf.nBlueShift) & DWORD(pf.nBlueMask)) * 255 / std::max(pf.nBlueMask, 1);
        if (e.peRed == r && e.peGreen == g && e.peBlue == b) result = n;
      } else if (lock.m_nBytesPerPixel == 2) {
        DWORD v = (DWORD(e.peBlue) & DWORD(pf.nBlueMask)) << pf.nBlueShift |
                  (DWORD(e.peGreen) & DWORD(pf.nGreenMask)) << pf.nGreenShift |
                  (DWORD(e.peRed) & DWORD(pf.nRedMask)) << pf.nRedShift;
        if (v == p) result = n;
      } else if (lock.m_nBytesPerPixel == 4) {
        if (e.peRed == ((p >> 16) & 0xFF) && e.peGreen == ((p >> 8) & 0xFF) && e.peBlue == (p & 0xFF))
          result = n;
      }
    }
    found.emplace(p, result);
    return result;
  };

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = lock.Get(x, y);
      uint8_t& out = (*map)[size_t(y) * pitchPixels + x];
      if (lock.m_nBytesPerPixel == 2 && lpDTCon && transmit && p == 0) {
        out = 0;
        continue;
      }
      int n = search(p);
      if (n >= 0) out = uint8_t(n);
    }
  }
  return true;
}
