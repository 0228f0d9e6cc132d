/*
 * Emulates DirectDraw calls on PixelSurface buffers and hands the primary's pixels to the frame
 * sink after they change. CreateSurface needs a cooperative level first, and a full-screen primary
 * also needs a display mode, because its size comes from there. Drawing calls that alter the
 * primary end in Changed, which leads to DirectDraw::Present. Surfaces, palettes and clippers hold
 * a reference to the DirectDraw object, while its primary_ pointer is weak and is cleared by the
 * surface's destructor. Loss is found by comparing a surface's epoch with the hardware's loss
 * counter, and Hw().Fails lets chosen calls be made to fail.
 */
#include "platform/gfx/soft/ddraw.h"

#include <algorithm>

#include "platform/gfx/soft/gdi.h"
#include "platform/gfx/soft/hardware.h"

namespace soft::dd {

namespace {

Hardware& Hw() { return Hardware::Get(); }

// Unknown is the refusal signal: SetDisplayMode and CreateSurface both turn it into
// DDERR_INVALIDMODE, so a depth such as 24 ends there. At 16 bits the hardware description decides
// between 555 and 565.
Format FormatForBpp(int bpp) {
  switch (bpp) {
    case 8:
      return Format::P8;
    case 16:
      return Hw().config.rgb555 ? Format::X1R5G5B5 : Format::R5G6B5;
    case 32:
      return Format::X8R8G8B8;
    default:
      return Format::Unknown;
  }
}

// Resets the whole description first, so dwSize returns to its default and the masks of a P8
// format stay zero.
void Describe(Format f, PixelFormatDesc* pf) {
  *pf = PixelFormatDesc{};
  pf->dwRGBBitCount = DWORD(BitsPerPixel(f));
  if (f == Format::P8) {
    pf->dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    return;
  }
  Masks m = FormatMasks(f);
  pf->dwFlags = DDPF_RGB | (m.a ? DDPF_ALPHAPIXELS : 0);
  pf->dwRBitMask = m.r, pf->dwGBitMask = m.g, pf->dwBBitMask = m.b, pf->dwRGBAlphaBitMask = m.a;
}

}  // namespace

// ---- Palette, Clipper -------------------------------------------------------

Palette::Palette(DirectDraw* owner) : owner_(owner) { owner_->AddRef(); }
Palette::~Palette() { owner_->Release(); }

HRESULT Palette::SetEntries(DWORD, DWORD start, DWORD count, const PaletteEntry* entries) {
  // Testing start first keeps 256 - start from wrapping. With start 250 a count of 6 passes and 7
  // is refused; start 256 with count 0 succeeds and copies nothing.
  if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  std::copy(entries, entries + count, entries_.begin() + start);
  // Palette changes show at once, without a redraw.
  if (Surface* p = owner_->primary_; p && p->palette_ == this) owner_->Present(p);
  return DD_OK;
}

HRESULT Palette::GetEntries(DWORD, DWORD start, DWORD count, PaletteEntry* entries) const {
  if (!entries || start > 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  std::copy(entries_.begin() + start, entries_.begin() + start + count, entries);
  return DD_OK;
}

// Packs each entry and drops peFlags: red 1, green 2, blue 3 become 0x00010203.
FramePalette Palette::Colors() const {
  FramePalette out{};
  for (int i = 0; i < 256; ++i)
    out[size_t(i)] = uint32_t(entries_[size_t(i)].peRed) << 16 | uint32_t(entries_[size_t(i)].peGreen) << 8 |
                     entries_[size_t(i)].peBlue;
  return out;
}

Clipper::Clipper(DirectDraw* owner) : owner_(owner) { owner_->AddRef(); }
Clipper::~Clipper() { owner_->Release(); }

HRESULT Clipper::SetHWnd(DWORD, HWND hwnd) {
  if (Hw().Fails(Fault::SetHWnd)) return DDERR_GENERIC;
  // The handle is only stored. Blt looks at whether a clipper is attached and trims to the surface
  // bounds, not to this window.
  hwnd_ = hwnd;
  return DD_OK;
}

// ---- Surface ----------------------------------------------------------------

Surface::Surface(DirectDraw* owner, DWORD caps, std::shared_ptr<PixelSurface> buffer, int64_t vram)
    : owner_(owner), caps_(caps), buffer_(std::move(buffer)), vram_(vram), epoch_(Hw().lossEpoch()) {
  // Keeps the display object alive until the destructor's Release, since Changed and Blt go
  // through owner_.
  owner_->AddRef();
}

Surface::~Surface() {
  // A caller may still hold a back buffer it got from GetAttachedSurface. Clearing front_ stops
  // that survivor's Lost and Restore from following a pointer to the dead primary.
  for (Surface* s : chain_) {
    s->front_ = nullptr;
    s->Release();
  }
  if (owner_->primary_ == this) owner_->primary_ = nullptr;
  SafeRelease(palette_);
  SafeRelease(clipper_);
  delete dc_;
  // For a flipping chain the primary carries the reservation of all its buffers and the back
  // buffers carry 0, so the memory is given back once.
  if (vram_) Hw().FreeVideoMemory(vram_);
  // Must stay last: this may destroy the DirectDraw object, and primary_ is read through owner_
  // above.
  owner_->Release();
}

// A back buffer is judged by its primary's epoch, so a chain is lost and restored as one. System
// memory surfaces other than the primary are never lost. A surface stamped with epoch 3 counts as
// lost once the hardware reports 4.
bool Surface::Lost() const {
  const Surface* s = front_ ? front_ : this;
  return (s->inVideoMemory() || s->isPrimary()) && s->epoch_ < Hw().lossEpoch();
}

HRESULT Surface::IsLost() const { return Lost() ? DDERR_SURFACELOST : DD_OK; }

HRESULT Surface::Restore() {
  Surface* head = front_ ? front_ : this;
  // A call on a surface that is not lost leaves its pixels alone. On a back buffer the call
  // restores the entire chain through the primary.
  if (!head->Lost()) return DD_OK;
  // Restored memory holds nothing the program drew: only a redraw or a
  // reload brings the picture back.
  head->epoch_ = Hw().lossEpoch();
  head->buffer_->Scribble(0xCD);
  for (Surface* s : head->chain_) s->buffer_->Scribble(0xCD);
  return DD_OK;
}

// Decides whether a blit is keyed and fetches the key range from the source. On false, lo and hi
// are left untouched, which is why the callers set them to 0 beforehand.
bool Surface::KeyFor(Surface* src, bool wanted, uint32_t* lo, uint32_t* hi) const {
  if (!wanted) return false;
  if (!src->hasKey_) {
    // Drawn unkeyed; counted so that tests find callers that rely on it.
    ++Hw().keyedBltWithoutKey;
    return false;
  }
  *lo = src->key_.dwColorSpaceLowValue;
  *hi = std::max(src->key_.dwColorSpaceHighValue, *lo);
  // The upper bound has been raised to at least the lower one, so a key given as 5 to 0 acts as 5
  // to 5 and still matches one colour.
  return true;
}

HRESULT Surface::Blt(const RECT* dstRect, Surface* src, const RECT* srcRect, DWORD flags, const BltFx* fx) {
  // Loss is reported before a lock or a bad argument, so callers learn first that they must
  // restore.
  if (Lost() || (src && src->Lost())) return DDERR_SURFACELOST;
  if (locks_ || (src && src->locks_)) return DDERR_SURFACEBUSY;
  PixelSurface& dst = *buffer_;
  Rect dr = dstRect ? *dstRect : dst.bounds();
  bool primaryWindowed = isPrimary() && !owner_->fullScreen();
  if (primaryWindowed) {
    // The windowed primary is the client area; callers give screen positions.
    const HardwareConfig& c = Hw().config;
    dr.left -= c.clientX, dr.right -= c.clientX, dr.top -= c.clientY, dr.bottom -= c.clientY;
  }
  if (dr.left > dr.right || dr.top > dr.bottom) return DDERR_INVALIDRECT;
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    // With a clipper, a fill that overlaps the edge of the client area is cut to it; without one,
    // the next check refuses it.
    if (primaryWindowed && clipper_) dr = Intersect(dr, dst.bounds());
    if (!RectInside(dr, dst.bounds())) return DDERR_INVALIDRECT;
    dst.Fill(dr, fx->dwFillColor);
    if (isPrimary()) Changed();
    return DD_OK;
  }
  if (!src) return DDERR_INVALIDPARAMS;
  PixelSurface& sp = *src->buffer_;
  // Formats must be equal, because no conversion is done here. A surface made before a change of
  // depth can therefore no longer be blitted to one made after it.
  if (sp.format() != dst.format()) return DDERR_INVALIDPARAMS;
  Rect sr = srcRect ? *srcRect : sp.bounds();
  if (!RectInside(sr, sp.bounds())) return DDERR_INVALIDRECT;
  if (primaryWindowed && clipper_) {
    // The clipper trims the destination and the source in proportion.
    Rect clipped = Intersect(dr, dst.bounds());
    if (clipped.Width() <= 0 || clipped.Height() <= 0) return DD_OK;
    if (!(clipped == dr) && dr.Width() > 0 && dr.Height() > 0) {
      // Each source edge moves by the share of the destination that was cut. With source 0 to 100
      // and destination -50 to 150 clipped at 0, the left edge becomes 0 + 50 * 100 / 200 = 25 and
      // the right stays 100. The 64-bit sizes keep the products from overflowing, and dr must keep
      // its old value until all four edges are computed.
      int64_t sw = sr.Width(), sh = sr.Height(), w = dr.Width(), h = dr.Height();
      Rect nsr{int32_t(sr.left + (clipped.left - dr.left) * sw / w),
               int32_t(sr.top + (clipped.top - dr.top) * sh / h),
               int32_t(sr.left + (clipped.right - dr.left) * sw / w),
               int32_t(sr.top + (clipped.bottom - dr.top) * sh / h)};
      sr = nsr;
      dr = clipped;
    }
  }
  if (!RectInside(dr, dst.bounds())) return DDERR_INVALIDRECT;
  uint32_t lo = 0, hi = 0;
  bool keyed = KeyFor(src, (flags & DDBLT_KEYSRC) != 0, &lo, &hi);
  StretchRect(dst, dr, sp, sr, keyed, lo, hi);
  if (isPrimary()) Changed();
  return DD_OK;
}

HRESULT Surface::BltFast(DWORD x, DWORD y, Surface* src, const RECT* srcRect, DWORD flags) {
  if (!src) return DDERR_INVALIDPARAMS;
  if (Lost() || src->Lost()) return DDERR_SURFACELOST;
  if (locks_ || src->locks_) return DDERR_SURFACEBUSY;
  PixelSurface& dst = *buffer_;
  PixelSurface& sp = *src->buffer_;
  if (sp.format() != dst.format()) return DDERR_INVALIDPARAMS;
  Rect sr = srcRect ? *srcRect : sp.bounds();
  if (!RectInside(sr, sp.bounds())) return DDERR_INVALIDRECT;
  // No clipping: a destination outside the surface is refused.
  Rect dr{int32_t(x), int32_t(y), int32_t(x) + sr.Width(), int32_t(y) + sr.Height()};
  // The unsigned coordinates are read as signed, so a caller's -1 arrives as a negative position
  // and is refused.
  if (int32_t(x) < 0 || int32_t(y) < 0 || !RectInside(dr, dst.bounds())) return DDERR_INVALIDRECT;
  uint32_t lo = 0, hi = 0;
  bool keyed = KeyFor(src, (flags & DDBLTFAST_SRCCOLORKEY) != 0, &lo, &hi);
  // The destination size was taken from the source rectangle, so this copy never scales.
  CopyRect(dst, dr.left, dr.top, sp, sr, keyed, lo, hi);
  if (isPrimary()) Changed();
  return DD_OK;
}

HRESULT Surface::Lock(const RECT* rect, SurfaceDesc* desc, DWORD, void*) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (Lost()) return DDERR_SURFACELOST;
  if (locks_) return DDERR_SURFACEBUSY;
  PixelSurface& p = *buffer_;
  Rect r = rect ? *rect : p.bounds();
  if (!RectInside(r, p.bounds())) return DDERR_INVALIDRECT;
  // Has to come before the lock fields are filled in, because it resets the whole description.
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE | DDSD_PITCH;
  // Points at the top left pixel of the rectangle, while lPitch still spans a full surface row.
  // For left 10 and top 2 at 2 bytes per pixel, this is 20 bytes into row 2.
  desc->lpSurface = p.Row(r.top) + r.left * p.bytes();
  // While the count is non-zero, further Lock, GetDC, Flip and blits to or from this surface are
  // refused as busy.
  ++locks_;
  return DD_OK;
}

HRESULT Surface::Unlock(const RECT*) {
  if (!locks_) return DDERR_NOTLOCKED;
  --locks_;
  // Writes through lpSurface go unnoticed while the lock is held, so the frame is submitted when
  // it ends.
  if (isPrimary()) Changed();
  return DD_OK;
}

HRESULT Surface::Flip(Surface*, DWORD flags) {
  // Only the primary of a chain can flip. The target argument is ignored, and the next buffer is
  // always the first in the chain.
  if (!isPrimary() || chain_.empty()) return DDERR_NOTFLIPPABLE;
  if (Lost()) return DDERR_SURFACELOST;
  if (locks_) return DDERR_SURFACEBUSY;
  if (flags & DDFLIP_WAIT) Hw().WaitVerticalBlank();
  // The buffers rotate: the first back buffer becomes the front, the old
  // front goes to the end of the chain (its contents are not preserved).
  std::shared_ptr<PixelSurface> old = buffer_;
  // Only the pixel buffers move; the Surface objects keep their places, so a back buffer pointer
  // held by the caller stays valid and now shows the next buffer. With front A and backs B, C the
  // result is front B and backs C, A. With a single back buffer the loop does nothing and the two
  // simply swap.
  buffer_ = chain_.front()->buffer_;
  for (size_t i = 0; i + 1 < chain_.size(); ++i) chain_[i]->buffer_ = chain_[i + 1]->buffer_;
  chain_.back()->buffer_ = old;
  Changed();
  return DD_OK;
}

HRESULT Surface::GetAttachedSurface(const SurfaceCaps* caps, Surface** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (Hw().Fails(Fault::GetAttachedSurface)) return DDERR_GENERIC;
  // Back buffers have an empty chain of their own, so asking one of them gives DDERR_NOTFOUND.
  if (!caps || !(caps->dwCaps & DDSCAPS_BACKBUFFER) || chain_.empty()) return DDERR_NOTFOUND;
  // The caller receives its own reference and must release it; the chain keeps the one it already
  // has.
  chain_.front()->AddRef();
  *out = chain_.front();
  return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(SurfaceDesc* desc) const {
  if (!desc) return DDERR_INVALIDPARAMS;
  const PixelSurface& p = *buffer_;
  *desc = SurfaceDesc{};
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = DWORD(p.width());
  desc->dwHeight = DWORD(p.height());
  desc->lPitch = p.pitch();
  desc->dwBackBufferCount = DWORD(chain_.size());
  desc->ddsCaps.dwCaps = caps_;
  // The key flag is set only when a key exists, so readers can tell a key of 0 from no key.
  if (hasKey_) {
    desc->dwFlags |= DDSD_CKSRCBLT;
    desc->ddckCKSrcBlt = key_;
  }
  Describe(p.format(), &desc->ddpfPixelFormat);
  return DD_OK;
}

HRESULT Surface::GetPixelFormat(PixelFormatDesc* pf) const {
  if (!pf) return DDERR_INVALIDPARAMS;
  Describe(buffer_->format(), pf);
  return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD flags, const ColorKey* key) {
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
  // A null key removes the key. The old value stays in key_ but is not read while hasKey_ is
  // false.
  hasKey_ = key != nullptr;
  if (key) key_ = *key;
  return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, ColorKey* key) const {
  if (!(flags & DDCKEY_SRCBLT) || !key) return DDERR_INVALIDPARAMS;
  if (!hasKey_) return DDERR_NOCOLORKEY;
  *key = key_;
  return DD_OK;
}

HRESULT Surface::SetPalette(Palette* palette) {
  if (Hw().Fails(Fault::SetPalette)) return DDERR_GENERIC;
  if (buffer_->format() != Format::P8) return DDERR_INVALIDPARAMS;
  // Taking the new reference before dropping the old one matters when the same palette is set
  // again: its count cannot reach zero in between. Null detaches the palette.
  if (palette) palette->AddRef();
  SafeRelease(palette_);
  palette_ = palette;
  if (isPrimary()) Changed();
  return DD_OK;
}

HRESULT Surface::GetPalette(Palette** out) const {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = palette_;
  // The output has already been set to null at this point, so a failed call leaves no stale
  // pointer behind.
  if (!palette_) return DDERR_NOPALETTEATTACHED;
  palette_->AddRef();
  return DD_OK;
}

HRESULT Surface::SetClipper(Clipper* clipper) {
  if (Hw().Fails(Fault::SetClipper)) return DDERR_GENERIC;
  // Same order as in SetPalette, for the same reason. The clipper has an effect only in Blt on a
  // windowed primary.
  if (clipper) clipper->AddRef();
  SafeRelease(clipper_);
  clipper_ = clipper;
  return DD_OK;
}

HRESULT Surface::GetDC(gdi::Dc** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (Lost()) return DDERR_SURFACELOST;
  if (locks_ || dc_) return DDERR_SURFACEBUSY;
  FramePalette pal{};
  if (buffer_->format() == Format::P8) {
    // 8-bit colour matching uses the display palette.
    Palette* p = palette_ ? palette_ : (owner_->primary_ ? owner_->primary_->palette_ : nullptr);
    if (p) pal = p->Colors();
  }
  // The device context works on the raw buffer pointer, so it has to end before the surface does.
  // Counting it as a lock keeps this surface from being flipped or blitted meanwhile.
  dc_ = new gdi::Dc(buffer_.get(), pal);
  ++locks_;
  *out = dc_;
  return DD_OK;
}

HRESULT Surface::ReleaseDC(gdi::Dc* dc) {
  // Accepts only the context that GetDC handed out. The surface owns and deletes it here, so
  // callers must not pass it to DeleteDC.
  if (!dc || dc != dc_) return DDERR_INVALIDPARAMS;
  delete dc_;
  dc_ = nullptr;
  --locks_;
  if (isPrimary()) Changed();
  return DD_OK;
}

void Surface::Changed() { owner_->Present(this); }

// ---- DirectDraw -------------------------------------------------------------

HRESULT DirectDrawCreateEx(void*, DirectDraw** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (Hw().Fails(Fault::DirectDrawCreate)) return DDERR_GENERIC;
  *out = new DirectDraw();
  return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND hwnd, DWORD flags) {
  if (Hw().Fails(Fault::SetCooperativeLevel)) return DDERR_GENERIC;
  bool full = (flags & DDSCL_FULLSCREEN) != 0;
  // Full screen and exclusive must be given together or not at all: 0x11 passes, 0x1 alone is
  // refused. A refusal leaves the former level and window in force.
  if (full != ((flags & DDSCL_EXCLUSIVE) != 0)) return DDERR_INVALIDPARAMS;
  coop_ = flags;
  hwnd_ = hwnd;
  if (Hw().sink) Hw().sink->SetFullScreen(full);
  return DD_OK;
}

// Every check comes before the mode is stored, so a failed call keeps the earlier mode. A rate of
// 0 accepts whatever the hardware description has.
HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD rate, DWORD) {
  if (!fullScreen()) return DDERR_NOEXCLUSIVEMODE;
  if (rate != 0 && Hw().Fails(Fault::SetDisplayModeWithRate)) return DDERR_INVALIDMODE;
  if (Hw().Fails(Fault::SetDisplayMode)) return DDERR_INVALIDMODE;
  // Only the modes the player uses exist; the real display never changes.
  if (width != 640 || height != 480 || FormatForBpp(int(bpp)) == Format::Unknown) return DDERR_INVALIDMODE;
  if (rate != 0 && int(rate) != Hw().config.refreshRate) return DDERR_INVALIDMODE;
  modeWidth_ = int(width), modeHeight_ = int(height), modeBpp_ = int(bpp);
  return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
  // With the size back at 0, a new full-screen primary is refused until SetDisplayMode is called
  // again, and displayFormat falls back to the desktop depth.
  modeWidth_ = modeHeight_ = modeBpp_ = 0;
  return DD_OK;
}

Format DirectDraw::displayFormat() const {
  return FormatForBpp(fullScreen() && modeBpp_ ? modeBpp_ : Hw().config.desktopBpp);
}

HRESULT DirectDraw::CreateSurface(const SurfaceDesc* desc, Surface** out, void*) {
  if (!desc || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // Level 0 means that SetCooperativeLevel has not yet set any flags.
  if (coop_ == 0) return DDERR_NOEXCLUSIVEMODE;
  DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
  Format fmt = displayFormat();
  if (fmt == Format::Unknown) return DDERR_INVALIDMODE;
  const HardwareConfig& c = Hw().config;
  int pad = c.pitchPadding;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    // One primary at a time: the old one must be fully released, which clears primary_, before
    // another can be made.
    if (primary_) return DDERR_INVALIDPARAMS;
    if (Hw().Fails(Fault::CreatePrimary)) return DDERR_GENERIC;
    int w = fullScreen() ? modeWidth_ : c.clientWidth, h = fullScreen() ? modeHeight_ : c.clientHeight;
    if (w <= 0 || h <= 0) return DDERR_INVALIDMODE;
    int backs = 0;
    if (caps & DDSCAPS_FLIP) {
      if (!fullScreen() || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount < 1) {
        return DDERR_INVALIDPARAMS;
      }
      backs = int(desc->dwBackBufferCount);
    }
    int64_t each = int64_t(w) * h * BytesPerPixel(fmt);
    // The whole chain is reserved in one step, so there is no partly built chain to undo. At 640
    // by 480 and 2 bytes per pixel each buffer takes 614400 bytes, and one back buffer makes it
    // 1228800. Pitch padding is not counted.
    if (!Hw().ReserveVideoMemory(each * (backs + 1))) return DDERR_OUTOFVIDEOMEMORY;
    auto* prim = new Surface(this, caps | (backs ? DDSCAPS_FRONTBUFFER : 0) | DDSCAPS_VIDEOMEMORY,
                             std::make_shared<PixelSurface>(w, h, fmt, pad), each * (backs + 1));
    for (int i = 0; i < backs; ++i) {
      auto* back =
          new Surface(this, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY,
                      std::make_shared<PixelSurface>(w, h, fmt, pad), 0);
      back->front_ = prim;
      // The chain takes over the reference the new back buffer was created with; the primary's
      // destructor releases it.
      prim->chain_.push_back(back);
    }
    primary_ = prim;
    *out = prim;
    return DD_OK;
  }
  if (Hw().Fails(Fault::CreateSurface)) return DDERR_GENERIC;
  if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  int w = int(desc->dwWidth), h = int(desc->dwHeight);
  // Widths above the signed range turn negative in the conversion and are caught by the lower
  // bound.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return DDERR_INVALIDPARAMS;
  int64_t bytes = int64_t(w) * h * BytesPerPixel(fmt);
  int64_t vram = 0;
  // Anything not explicitly placed in system memory counts as video memory. When that runs out the
  // call fails rather than falling back, so the caller must retry with DDSCAPS_SYSTEMMEMORY.
  if (!(caps & DDSCAPS_SYSTEMMEMORY)) {
    if (!Hw().ReserveVideoMemory(bytes)) return DDERR_OUTOFVIDEOMEMORY;
    vram = bytes;
    caps |= DDSCAPS_VIDEOMEMORY;
  }
  auto* s = new Surface(this, caps, std::make_shared<PixelSurface>(w, h, fmt, pad), vram);
  if (desc->dwFlags & DDSD_CKSRCBLT) s->SetColorKey(DDCKEY_SRCBLT, &desc->ddckCKSrcBlt);
  *out = s;
  return DD_OK;
}

HRESULT DirectDraw::CreatePalette(DWORD flags, const PaletteEntry* entries, Palette** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (Hw().Fails(Fault::CreatePalette)) return DDERR_GENERIC;
  if (!(flags & DDPCAPS_8BIT)) return DDERR_UNSUPPORTED;
  auto* p = new Palette(this);
  // A non-null pointer must lead to 256 entries, since all are copied. Null leaves the palette
  // black.
  if (entries) std::copy(entries, entries + 256, p->entries_.begin());
  *out = p;
  return DD_OK;
}

HRESULT DirectDraw::CreateClipper(DWORD, Clipper** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (Hw().Fails(Fault::CreateClipper)) return DDERR_GENERIC;
  *out = new Clipper(this);
  return DD_OK;
}

HRESULT DirectDraw::WaitForVerticalBlank(DWORD, void*) {
  Hw().WaitVerticalBlank();
  return DD_OK;
}

HRESULT DirectDraw::GetMonitorFrequency(DWORD* hz) const {
  if (!hz) return DDERR_INVALIDPARAMS;
  *hz = DWORD(Hw().config.refreshRate);
  return DD_OK;
}

HRESULT DirectDraw::GetAvailableVidMem(const SurfaceCaps*, DWORD* total, DWORD* free) const {
  // The sums are done in 64 bits and then limited to what a DWORD holds: 6 GiB is reported as
  // 0xFFFFFFFF, and usage above the total as 0 free.
  int64_t t = Hw().config.videoMemoryBytes, u = Hw().videoMemoryUsed();
  if (total) *total = DWORD(std::min<int64_t>(t, 0xFFFFFFFFll));
  if (free) *free = DWORD(std::clamp<int64_t>(t - u, 0, 0xFFFFFFFFll));
  return DD_OK;
}

HRESULT DirectDraw::FlipToGDISurface() {
  if (Hw().Fails(Fault::FlipToGdiSurface)) return DDERR_GENERIC;
  return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(SurfaceDesc* desc) const {
  if (!desc) return DDERR_INVALIDPARAMS;
  *desc = SurfaceDesc{};
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  // When windowed, this is the client area, the same size CreateSurface gives a windowed primary.
  desc->dwWidth = DWORD(fullScreen() ? modeWidth_ : Hw().config.clientWidth);
  desc->dwHeight = DWORD(fullScreen() ? modeHeight_ : Hw().config.clientHeight);
  Describe(displayFormat(), &desc->ddpfPixelFormat);
  return DD_OK;
}

void DirectDraw::Present(Surface* s) {
  FrameSink* sink = Hw().sink;
  // Without a sink, frames are dropped silently. Surfaces other than the primary are ignored.
  if (!sink || !s || !s->isPrimary()) return;
  if (s->buffer_->format() == Format::P8) {
    // A P8 primary without a palette is sent with an all-black one, because the sink expects a
    // non-null palette for P8 frames. The pointer is to a local and ends with the call.
    FramePalette pal = s->palette_ ? s->palette_->Colors() : FramePalette{};
    sink->SubmitFrame(*s->buffer_, &pal);
  } else {
    sink->SubmitFrame(*s->buffer_, nullptr);
  }
}

}  // namespace soft::dd
