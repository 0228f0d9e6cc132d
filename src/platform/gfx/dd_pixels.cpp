/*
 * Locks a record for the library's own pixel loops and reports failure only through ok(), with no
 * trace or message box. The constructor picks the surface to lock and notes its kind, and the
 * destructor uses that kind to unlock and, for a render target, to upload the system copy. Get and
 * Put rely on the pitch and pixel size gathered in between, so they are valid only while ok() is
 * true.
 */
#include "platform/gfx/dd_pixels.h"

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"

using namespace soft;

namespace gfx_internal {

PixelLock::PixelLock(DDSURFACEDATA* sd, bool resolve) {
  if (!sd) return;
  if (lpDTCon) {
    if (resolve) {
      ResolveSurfaceAlias(sd);
      RedirectBackBuffer(sd);
    }
    if (!sd || !sd->lpDT || !lpDevice) return;
    DTDATA* dt = sd->lpDT;
    bytes_ = g_ColorDepth.nBytes > 0 ? g_ColorDepth.nBytes : 4;
    if (dt->lpSurface) bytes_ = soft::BytesPerPixel(dt->lpSurface->desc().Format);
    d3d::LockedRect lr;
    if (dt->bRenderTarget && sd != &g_BackBufferSD) {
      if (!dt->lpSystemSurface || !dt->lpSurface) return;
      // A failed read-back gives up before locking, so stale pixels are not uploaded over the
      // target later.
      if (Failed(lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface))) return;
      if (Failed(dt->lpSystemSurface->LockRect(&lr, nullptr, 0))) return;
      kind_ = Kind::RenderTarget;
      w_ = dt->lpSystemSurface->pixels().width();
      h_ = dt->lpSystemSurface->pixels().height();
    } else {
      if (!dt->lpSurface || Failed(dt->lpSurface->LockRect(&lr, nullptr, 0))) return;
      kind_ = sd == &g_BackBufferSD ? Kind::BackBuffer : Kind::Plain;
      w_ = dt->lpSurface->pixels().width();
      h_ = dt->lpSurface->pixels().height();
    }
    // These are set last, after every step that can fail. A null sd_ tells the destructor there is
    // nothing to undo.
    sd_ = sd;
    bits_ = static_cast<uint8_t*>(lr.pBits);
    pitch_ = lr.Pitch;
    return;
  }
  if (lpDDCon) {
    if (!sd->lpDDData || !sd->lpDDData->lpSurface) return;
    dd::SurfaceDesc desc;
    if (Failed(sd->lpDDData->lpSurface->Lock(nullptr, &desc, dd::DDLOCK_WAIT, nullptr))) return;
    kind_ = Kind::DirectDraw;
    w_ = int(desc.dwWidth);
    h_ = int(desc.dwHeight);
    sd_ = sd;
    bits_ = static_cast<uint8_t*>(desc.lpSurface);
    pitch_ = desc.lPitch;
    bytes_ = desc.ddpfPixelFormat.dwRGBBitCount >= 8 ? int(desc.ddpfPixelFormat.dwRGBBitCount / 8) : 1;
  }
}

PixelLock::~PixelLock() {
  if (!sd_) return;
  switch (kind_) {
    case Kind::RenderTarget:
      // The upload follows only a successful unlock, as the device cannot copy from a surface that
      // is still locked.
      if (Succeeded(sd_->lpDT->lpSystemSurface->UnlockRect()) && lpDevice) {
        lpDevice->UpdateSurface(sd_->lpDT->lpSystemSurface, nullptr, sd_->lpDT->lpSurface, nullptr);
      }
      break;
    case Kind::BackBuffer:
    case Kind::Plain: sd_->lpDT->lpSurface->UnlockRect(); break;
    case Kind::DirectDraw: sd_->lpDDData->lpSurface->Unlock(nullptr); break;
    case Kind::None: break;
  }
  sd_ = nullptr;
  bits_ = nullptr;
}

uint32_t PixelLock::Get(int x, int y) const { return LoadPixel(Row(y) + x * bytes_, bytes_); }
void PixelLock::Put(int x, int y, uint32_t v) const { StorePixel(Row(y) + x * bytes_, bytes_, v); }

}  // namespace gfx_internal
