// The emulated display object of the DirectDraw 7 kind: display modes that
// never touch the real display, a primary surface with a flipping chain,
// off-screen surfaces in video or system memory, Blt/BltFast with stretch,
// source colour key and colour fill, locks, 256-entry palettes, a clipper,
// device contexts, lost surfaces and reference counts.
//
// Mapping to the interfaces the graphics library is written against:
//   DirectDrawCreateEx            -> soft::dd::DirectDrawCreateEx
//   IDirectDraw7                  -> soft::dd::DirectDraw
//   IDirectDrawSurface7           -> soft::dd::Surface
//   IDirectDrawPalette            -> soft::dd::Palette
//   IDirectDrawClipper            -> soft::dd::Clipper
//   DDSURFACEDESC2 / DDPIXELFORMAT / DDCOLORKEY / DDBLTFX / PALETTEENTRY
//                                 -> SurfaceDesc / PixelFormatDesc / ColorKey / BltFx / PaletteEntry
// Method names and argument orders follow those interfaces; results are the
// same codes (DD_OK and the DDERR_ values below).
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "os/win32_defs.h"
#include "platform/gfx/soft/com.h"
#include "platform/gfx/soft/frame_sink.h"
#include "platform/gfx/soft/surface.h"

namespace soft::gdi {
class Dc;
}

namespace soft::dd {

constexpr HRESULT DD_OK = 0;
constexpr HRESULT MakeDdError(uint32_t code) { return int32_t(0x88760000u + code); }
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_INVALIDRECT = MakeDdError(150);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDdError(215);
constexpr HRESULT DDERR_INVALIDMODE = MakeDdError(320);
constexpr HRESULT DDERR_NOTFOUND = MakeDdError(255);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDdError(380);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDdError(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDdError(450);
constexpr HRESULT DDERR_NOTLOCKED = MakeDdError(584);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDdError(582);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDdError(572);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDdError(225);

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
// Surface description fields.
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSD_CKSRCBLT = 0x10000;
// Surface caps.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
// Blt / BltFast / Lock / Flip / keys / palettes / vertical blank.
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_KEYSRC = 0x8000;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x0;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr DWORD DDBLTFAST_WAIT = 0x10;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDCKEY_SRCBLT = 0x8;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;
constexpr BYTE PC_RESERVED = 0x1;
constexpr BYTE PC_EXPLICIT = 0x2;
// Pixel format flags.
constexpr DWORD DDPF_ALPHAPIXELS = 0x1;
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x20;
constexpr DWORD DDPF_RGB = 0x40;

struct ColorKey {
  DWORD dwColorSpaceLowValue = 0;
  DWORD dwColorSpaceHighValue = 0;
};

struct PixelFormatDesc {
  DWORD dwSize = 32;
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0, dwGBitMask = 0, dwBBitMask = 0, dwRGBAlphaBitMask = 0;
};

struct SurfaceCaps {
  DWORD dwCaps = 0;
};

struct SurfaceDesc {
  DWORD dwSize = 124;
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  void* lpSurface = nullptr;
  ColorKey ddckCKSrcBlt;
  PixelFormatDesc ddpfPixelFormat;
  SurfaceCaps ddsCaps;
};

struct BltFx {
  DWORD dwSize = 100;
  DWORD dwFillColor = 0;
};

struct PaletteEntry {
  BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

class DirectDraw;
class Surface;

class Palette : public RefCounted {
 public:
  HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PaletteEntry* entries);
  HRESULT GetEntries(DWORD flags, DWORD start, DWORD count, PaletteEntry* entries) const;
  // Colours as 0x00RRGGBB, for frames and colour matching.
  FramePalette Colors() const;
  const std::array<PaletteEntry, 256>& entries() const { return entries_; }

 private:
  friend class DirectDraw;
  explicit Palette(DirectDraw* owner);
  ~Palette() override;
  DirectDraw* owner_;
  std::array<PaletteEntry, 256> entries_{};
};

class Clipper : public RefCounted {
 public:
  HRESULT SetHWnd(DWORD flags, HWND hwnd);
  HWND hwnd() const { return hwnd_; }

 private:
  friend class DirectDraw;
  explicit Clipper(DirectDraw* owner);
  ~Clipper() override;
  DirectDraw* owner_;
  HWND hwnd_ = nullptr;
};

class Surface : public RefCounted {
 public:
  HRESULT Blt(const RECT* dst, Surface* src, const RECT* srcRect, DWORD flags, const BltFx* fx);
  HRESULT BltFast(DWORD x, DWORD y, Surface* src, const RECT* srcRect, DWORD flags);
  HRESULT Lock(const RECT* rect, SurfaceDesc* desc, DWORD flags, void* event);
  HRESULT Unlock(const RECT* rect);
  HRESULT Flip(Surface* target, DWORD flags);
  HRESULT GetAttachedSurface(const SurfaceCaps* caps, Surface** out);
  HRESULT GetSurfaceDesc(SurfaceDesc* desc) const;
  HRESULT GetPixelFormat(PixelFormatDesc* pf) const;
  HRESULT SetColorKey(DWORD flags, const ColorKey* key);
  HRESULT GetColorKey(DWORD flags, ColorKey* key) const;
  HRESULT SetPalette(Palette* palette);
  HRESULT GetPalette(Palette** out) const;
  HRESULT SetClipper(Clipper* clipper);
  HRESULT GetDC(gdi::Dc** out);
  HRESULT ReleaseDC(gdi::Dc* dc);
  HRESULT IsLost() const;
  HRESULT Restore();

  // Emulation side: the pixels (the current buffer of a flipping chain member).
  PixelSurface& pixels() { return *buffer_; }
  const PixelSurface& pixels() const { return *buffer_; }
  bool isPrimary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
  bool inVideoMemory() const { return (caps_ & DDSCAPS_SYSTEMMEMORY) == 0; }
  DWORD caps() const { return caps_; }
  DirectDraw* owner() const { return owner_; }

 private:
  friend class DirectDraw;
  friend class Palette;
  Surface(DirectDraw* owner, DWORD caps, std::shared_ptr<PixelSurface> buffer, int64_t vram);
  ~Surface() override;
  bool Lost() const;
  bool KeyFor(Surface* src, bool wanted, uint32_t* lo, uint32_t* hi) const;
  void Changed();  // the front buffer changed: hand it to the frame sink

  DirectDraw* owner_;
  DWORD caps_;
  std::shared_ptr<PixelSurface> buffer_;
  int64_t vram_;
  uint64_t epoch_;
  bool hasKey_ = false;
  ColorKey key_;
  Palette* palette_ = nullptr;
  Clipper* clipper_ = nullptr;
  int locks_ = 0;
  gdi::Dc* dc_ = nullptr;
  // Primary of a flipping chain: the back buffers, front to back. The chain
  // members hold no reference to the primary; the primary owns one of each.
  std::vector<Surface*> chain_;
  Surface* front_ = nullptr;  // set on back buffers: the primary they belong to
};

class DirectDraw : public RefCounted {
 public:
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags);
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate, DWORD flags);
  HRESULT RestoreDisplayMode();
  HRESULT CreateSurface(const SurfaceDesc* desc, Surface** out, void* outer);
  HRESULT CreatePalette(DWORD flags, const PaletteEntry* entries, Palette** out, void* outer);
  HRESULT CreateClipper(DWORD flags, Clipper** out, void* outer);
  HRESULT WaitForVerticalBlank(DWORD flags, void* event);
  HRESULT GetMonitorFrequency(DWORD* hz) const;
  HRESULT GetAvailableVidMem(const SurfaceCaps* caps, DWORD* total, DWORD* free) const;
  HRESULT FlipToGDISurface();
  HRESULT GetDisplayMode(SurfaceDesc* desc) const;

  // The format surfaces are created in: the display mode when full screen,
  // the desktop depth when windowed.
  Format displayFormat() const;
  bool fullScreen() const { return (coop_ & DDSCL_FULLSCREEN) != 0; }

 private:
  friend HRESULT DirectDrawCreateEx(void* guid, DirectDraw** out);
  friend class Surface;
  friend class Palette;
  friend class Clipper;
  DirectDraw() = default;
  ~DirectDraw() override = default;
  void Present(Surface* primary);

  DWORD coop_ = 0;
  HWND hwnd_ = nullptr;
  int modeWidth_ = 0, modeHeight_ = 0, modeBpp_ = 0;
  Surface* primary_ = nullptr;  // weak
};

// Creates the display object (guid: null = the default driver).
HRESULT DirectDrawCreateEx(void* guid, DirectDraw** out);

}  // namespace soft::dd
