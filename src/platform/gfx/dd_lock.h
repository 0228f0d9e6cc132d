// Pixel access to surface records: a scope that locks a record and unlocks
// it when it ends, hiding where the pixels really are (a render target's
// system copy, the lockable back buffer, a texture's level 0, a DirectDraw
// surface), and the per-pixel reads and writes of every format.
//
//   cSurfaceLock lock(sd);
//   if (!lock.m_lpPixels) return;            // a failed lock draws nothing
//   uint32_t p = lock.Get(x, y);             // raw pixel of the display format
//   lock.Put(x, y, PackPixel(g_PixelFormat, r, g, b, 1));
//
// Code that locks two records (destination, then source) lets the source
// lock end first: declare the destination's lock first.
#pragma once
#include <cstdint>

#include "platform/gfx/dd_device.h"
#include "platform/gfx/surface_data.h"

class cSurfaceLock {
 public:
  // kLockAsIs: lock the record itself, alias and virtual back buffer not
  // followed (the caller has resolved them). kLockQuiet: a failure leaves no
  // trace line and no box, for callers that report it themselves.
  enum : unsigned { kLockAsIs = 1, kLockQuiet = 2 };

  explicit cSurfaceLock(DDSURFACEDATA* sd, unsigned flags = 0);
  ~cSurfaceLock();
  cSurfaceLock(const cSurfaceLock&) = delete;
  cSurfaceLock& operator=(const cSurfaceLock&) = delete;

  DDSURFACEDATA* m_lpSD =
      nullptr;  // the record locked (alias and virtual back buffer resolved but with kLockAsIs)
  uint8_t* m_lpPixels = nullptr;  // first pixel; null when the lock failed
  int m_nPitch = 0;               // in pixels
  int m_nPitchBytes = 0;          // in bytes: rows step by this, whatever the padding
  int m_nBitsPerPixel = 32;       // of the locked surface's own format
  int m_nBytesPerPixel = 4;
  int m_nWidth = 0, m_nHeight = 0;  // the locked surface's size (may exceed the record's)

  uint8_t* Row(int y) const { return m_lpPixels + intptr_t(y) * m_nPitchBytes; }
  // Raw pixel values (1, 2, 3 or 4 bytes, little-endian as in memory).
  uint32_t Get(int x, int y) const;
  void Put(int x, int y, uint32_t value) const;

 private:
  void Trace(const char* text) const;
  void Box(const char* text) const;

  enum class Held { None, BackBuffer, RenderTarget, Texture, DirectDraw };
  Held m_held = Held::None;
  bool m_bQuiet = false;
};

// Locks dst, then src (both records as they are: the caller has resolved
// aliases and the virtual back buffer), and runs work(dstLock, srcLock,
// bits) when both hold pixels of the display's depth; src is unlocked first.
// False when either lock fails.
template <class Work>
bool WithLockedPair(DDSURFACEDATA* dst, DDSURFACEDATA* src, Work&& work) {
  cSurfaceLock dl(dst, cSurfaceLock::kLockAsIs);
  if (!dl.m_lpPixels) return false;
  cSurfaceLock sl(src, cSurfaceLock::kLockAsIs);
  if (!sl.m_lpPixels) return false;
  const int bits = g_ColorDepth.nBits;
  if (dl.m_nBitsPerPixel == bits && sl.m_nBitsPerPixel == bits) work(dl, sl, bits);
  return true;
}

// The smallest part of the rectangle (x, y, w, h) of a record that holds
// every pixel a Blt with flags 1 copies, relative to (x, y); empty when the
// rectangle holds none. Pixels are read where they are, without locking.
// Without a back-end surface the whole rectangle.
RECT CopiedBounds(const DDSURFACEDATA* sd, int x, int y, int w, int h);

// DirectDraw lock of a record's whole surface (waiting while it is busy):
// the first pixel and the pitch in desc->lPitch. Under Direct3D only a trace
// line: true, nothing locked. The depth is the display's.
bool DDLock(DDSURFACEDATA* sd, soft::dd::SurfaceDesc* desc, uint8_t** pixels, int bitsPerPixel);
// The matching unlock (nothing under Direct3D).
void DDUnlock(DDSURFACEDATA* sd);

// One field of a pixel, and a pixel from its fields (fields masked).
inline int PixelField(uint32_t pixel, int shift, int mask) { return int((pixel >> shift) & uint32_t(mask)); }
inline uint32_t PackPixel(const cPixelFormat& pf, int red, int green, int blue, int alpha) {
  return (uint32_t(red & pf.nRedMask) << pf.nRedShift) | (uint32_t(green & pf.nGreenMask) << pf.nGreenShift) |
         (uint32_t(blue & pf.nBlueMask) << pf.nBlueShift) |
         (uint32_t(alpha & pf.nAlphaMask) << pf.nAlphaShift);
}

// A 16-bit pixel of g_PixelFormat from a palette entry whose channels are
// already field values (the 16-bit DirectDraw palette). DirectDraw only.
WORD DDPalToRGB16(DDPALENTRY entry);
