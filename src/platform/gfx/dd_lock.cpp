/*
 * Gives callers raw access to the pixels of a surface record for the lifetime of a cSurfaceLock.
 * The constructor finds the surface that can be locked, locks it and records in m_held which kind
 * it was; the destructor reads m_held to undo just that. Get and Put address pixels through the
 * pitch and pixel size stored at lock time. Under DirectDraw the scope goes through DDLock and
 * DDUnlock, while Direct3D surfaces are locked directly. CopiedBounds stands apart: it scans
 * pixels without a lock to find the part a keyed copy would touch.
 */
#include "platform/gfx/dd_lock.h"

#include <algorithm>

#include "core/log.h"
#include "core/message_box.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"

using namespace soft;

cSurfaceLock::cSurfaceLock(DDSURFACEDATA* sd, unsigned flags) : m_bQuiet((flags & kLockQuiet) != 0) {
  if (!sd) return;
  // The display depth is only a starting value, replaced below once the surface's own format is
  // known. Rounding up makes a 15-bit depth take (15 + 7) / 8 = 2 bytes.
  if (g_ColorDepth.nBits > 0) {
    m_nBitsPerPixel = g_ColorDepth.nBits;
    m_nBytesPerPixel = (g_ColorDepth.nBits + 7) / 8;
  }
  if (lpDTCon) {
    // Both calls can leave sd naming another record, so it is tested again below and the result is
    // kept in m_lpSD, the record the destructor unlocks.
    if (!(flags & kLockAsIs)) {
      ResolveSurfaceAlias(sd);
      RedirectBackBuffer(sd);
    }
    m_lpSD = sd;
    // Without the device the record's surfaces are not to be touched.
    if (!sd || !sd->lpDT || !lpDevice) return;
    DTDATA* dt = sd->lpDT;
    d3d::LockedRect lock;
    d3d::Surface* locked = nullptr;
    if (dt->bRenderTarget && sd != &g_BackBufferSD) {
      // A render target is read back into its system copy and locked there;
      // the unlock uploads it again. A copy that could not be read back is
      // not locked: its stale pixels would be uploaded over the target.
      if (!dt->lpSurface || !dt->lpSystemSurface ||
          Failed(lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface))) {
        Trace("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
        return;
      }
      if (Failed(dt->lpSystemSurface->LockRect(&lock, nullptr, 0))) {
        Trace("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
        return;
      }
      // m_held is set only after LockRect has succeeded. On the early returns above it stays None,
      // and the destructor then neither unlocks nor uploads.
      m_held = Held::RenderTarget;
      locked = dt->lpSystemSurface;
    } else {
      if (!dt->lpSurface) return;
      if (Failed(dt->lpSurface->LockRect(&lock, nullptr, 0))) {
        Box("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
        return;
      }
      m_held = sd == &g_BackBufferSD ? Held::BackBuffer : Held::Texture;
      locked = dt->lpSurface;
    }
    // The surface's own format, not the display depth, says how wide a
    // pixel is: reads never step past a row.
    if (int bytes = BytesPerPixel(locked->desc().Format); bytes > 0) {
      m_nBytesPerPixel = bytes;
      m_nBitsPerPixel = bytes * 8;
    }
    m_nWidth = locked->pixels().width();
    m_nHeight = locked->pixels().height();
    m_lpPixels = static_cast<uint8_t*>(lock.pBits);
    m_nPitchBytes = lock.Pitch;
    // The division needs the pixel size taken from the format just above. A pitch of 2560 bytes at
    // 4 bytes per pixel gives 640; Row steps by the byte pitch, so a remainder lost here does not
    // shift rows.
    m_nPitch = lock.Pitch / m_nBytesPerPixel;
    return;
  }
  if (lpDDCon) {
    m_lpSD = sd;
    dd::SurfaceDesc desc;
    uint8_t* pixels = nullptr;
    if (!DDLock(sd, &desc, &pixels, m_nBitsPerPixel)) return;
    if (!pixels) {  // locked, but at a depth without pixel access
      DDUnlock(sd);
      return;
    }
    m_held = Held::DirectDraw;
    // A description with fewer than 8 bits keeps the display's values, so the pixel size never
    // becomes 0 before the pitch is divided by it.
    if (desc.ddpfPixelFormat.dwRGBBitCount >= 8) {
      m_nBitsPerPixel = int(desc.ddpfPixelFormat.dwRGBBitCount);
      m_nBytesPerPixel = m_nBitsPerPixel / 8;
    }
    m_nWidth = int(desc.dwWidth);
    m_nHeight = int(desc.dwHeight);
    m_lpPixels = pixels;
    m_nPitchBytes = desc.lPitch;
    m_nPitch = desc.lPitch / m_nBytesPerPixel;
  }
}

cSurfaceLock::~cSurfaceLock() {
  if (!m_lpSD) return;
  // Only what was locked is unlocked: a failed lock leaves nothing to undo.
  switch (m_held) {
    case Held::BackBuffer:
      if (Failed(m_lpSD->lpDT->lpSurface->UnlockRect()))
        Trace("Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
      break;
    case Held::RenderTarget:
      // The system copy has to be unlocked before UpdateSurface can read from it. If the unlock
      // fails the upload is skipped and the target keeps its old picture.
      if (Failed(m_lpSD->lpDT->lpSystemSurface->UnlockRect())) {
        Trace("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
        break;
      }
      if (!lpDevice || !m_lpSD->lpDT->lpSurface ||
          Failed(lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, nullptr, m_lpSD->lpDT->lpSurface,
                                         nullptr)))
        Box("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, "
            "NULL)");
      break;
    case Held::Texture:
      if (Failed(m_lpSD->lpDT->lpSurface->UnlockRect()))
        Trace("D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
      break;
    case Held::DirectDraw:
      DDUnlock(m_lpSD);
      break;
    case Held::None:
      break;
  }
  m_held = Held::None;
  m_lpSD = nullptr;
  m_lpPixels = nullptr;
}

void cSurfaceLock::Trace(const char* text) const {
  if (!m_bQuiet) DebugLogPrintf("%s", text);
}

void cSurfaceLock::Box(const char* text) const {
  if (!m_bQuiet) DebugErrorBoxPrintf("%s", text);
}

// No bounds are checked: the lock must have succeeded, and x and y must lie within m_nWidth and
// m_nHeight. The same holds for Put.
uint32_t cSurfaceLock::Get(int x, int y) const {
  return LoadPixel(Row(y) + x * m_nBytesPerPixel, m_nBytesPerPixel);
}

void cSurfaceLock::Put(int x, int y, uint32_t value) const {
  StorePixel(Row(y) + x * m_nBytesPerPixel, m_nBytesPerPixel, value);
}

bool DDLock(DDSURFACEDATA* sd, dd::SurfaceDesc* desc, uint8_t** pixels, int bitsPerPixel) {
  if (lpDTCon) {
    DebugLogPrintf("D3DではDDLockは未対応");
    return true;
  }
  if (!sd || !desc || !pixels || !sd->lpDDData || !sd->lpDDData->lpSurface) return false;
  *desc = dd::SurfaceDesc{};
  desc->dwSize = 124;
  if (Failed(sd->lpDDData->lpSurface->Lock(nullptr, desc, dd::DDLOCK_WAIT, nullptr))) return false;
  // The pointer is handed over only at these four depths. At another depth the surface is still
  // locked and true is returned with *pixels untouched, so the caller must start it at null and
  // unlock even when it stays null.
  switch (bitsPerPixel) {
    case 8:
    case 16:
    case 24:
    case 32:
      *pixels = static_cast<uint8_t*>(desc->lpSurface);
      break;
    default:
      break;
  }
  return true;
}

void DDUnlock(DDSURFACEDATA* sd) {
  if (lpDTCon || !sd || !sd->lpDDData || !sd->lpDDData->lpSurface) return;
  sd->lpDDData->lpSurface->Unlock(nullptr);
}

WORD DDPalToRGB16(DDPALENTRY e) {
  if (lpDTCon) {
    DebugLogPrintf("DDPalToRGB16はDirect3Dでは未対応");
    return 0;
  }
  // Channels are masked, not scaled from 8 bits. With a red mask of 31 and a shift of 11, red 31
  // gives 0xF800, while 40 would wrap to 40 & 31 = 8.
  const cPixelFormat& pf = g_PixelFormat;
  return WORD(((e.peBlue & pf.nBlueMask) << pf.nBlueShift) | ((e.peGreen & pf.nGreenMask) << pf.nGreenShift) |
              ((e.peRed & pf.nRedMask) << pf.nRedShift));
}

RECT CopiedBounds(const DDSURFACEDATA* sd, int x, int y, int w, int h) {
  RECT all{0, 0, std::max(w, 0), std::max(h, 0)};
  if (!sd) return all;
  const PixelSurface* px = nullptr;
  // Which raw values a keyed Blt leaves out: [lo, hi] under DirectDraw; under
  // Direct3D texels without alpha (16-bit: also without bit 13, which the
  // per-pixel copy tests too).
  uint32_t lo = 1, hi = 0, skipMask = 0;
  if (lpDTCon) {
    if (!sd->lpDT) return all;
    if (sd->lpDT->lpTexture)
      px = &sd->lpDT->lpTexture->pixels();
    else if (sd->lpDT->lpSurface)
      px = &sd->lpDT->lpSurface->pixels();
    if (!px) return all;
    if (px->format() == Format::A8R8G8B8)
      skipMask = 0xFF000000u;
    else if (px->format() == Format::A1R5G5B5)
      skipMask = 0xA000u;
    else
      return all;
  } else {
    if (!sd->lpDDData || !sd->lpDDData->lpSurface) return all;
    dd::ColorKey key;
    if (Failed(sd->lpDDData->lpSurface->GetColorKey(dd::DDCKEY_SRCBLT, &key))) return all;
    // Both ends of the key range belong to the transparent values: with low 5 and high 7, the
    // values 5, 6 and 7 are left out and 4 and 8 are copied.
    lo = key.dwColorSpaceLowValue, hi = key.dwColorSpaceHighValue;
    px = &sd->lpDDData->lpSurface->pixels();
  }
  // Only the part of the rectangle on the surface is scanned, so negative origins and overhanging
  // sizes read nothing outside it.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, px->width()), y1 = std::min(y + h, px->height());
  // The box starts inside out, so the first copied pixel sets all four edges and a box that stays
  // inverted means none was found. For a rectangle at (10, 20) whose only copied pixel is (12,
  // 21), the box becomes 12, 21, 13, 22 and the result 2, 1, 3, 2.
  RECT box{x1, y1, x0, y0};
  for (int j = y0; j < y1; ++j) {
    for (int i = x0; i < x1; ++i) {
      uint32_t p = px->Get(i, j);
      bool copied = lpDTCon ? (p & skipMask) != 0 : (p < lo || p > hi);
      if (!copied) continue;
      box.left = std::min<LONG>(box.left, i), box.right = std::max<LONG>(box.right, i + 1);
      box.top = std::min<LONG>(box.top, j), box.bottom = std::max<LONG>(box.bottom, j + 1);
    }
  }
  if (box.left >= box.right || box.top >= box.bottom) return RECT{0, 0, 0, 0};
  return RECT{box.left - x, box.top - y, box.right - x, box.bottom - y};
}
