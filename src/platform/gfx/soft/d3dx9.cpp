/*
 * Makes textures sized to the emulated hardware, fills them from bitmap files, and draws text by
 * writing glyph pixels straight into a surface instead of going through the device's triangles.
 * Text handed to a font with a begun sprite is queued as runs and reaches the render target at
 * End; otherwise it is drawn at once. Both ways end in the same glyph loop. Sprites and fonts each
 * hold a device reference and count as a reset blocker until OnLostDevice or destruction, so
 * OnLostDevice has to come before a device reset.
 */
#include "platform/gfx/soft/d3dx9.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gfx/soft/bmp_reader.h"
#include "platform/gfx/soft/gdi.h"
#include "platform/gfx/soft/glyph_source.h"

namespace soft::d3dx {

namespace {

UINT NextPow2(UINT v) {
  // Rounds up: 640 gives 1024, 512 stays 512 and 0 gives 1. The bound on p matters for v above
  // 0x80000000, where one more shift would make p 0 and the loop would never end.
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// Text drawn into t, coverage in the colour's alpha.
void DrawRunInto(PixelSurface& t, GlyphSource& src, const std::string& face, int height, int x, int y,
                 const std::string& text, D3DCOLOR color, const Rect* clip) {
  // Cutting the clip to the surface keeps the Get and Put calls below inside its pixels, whatever
  // rectangle the caller passed.
  Rect c = clip ? Intersect(*clip, t.bounds()) : t.bounds();
  const Format f = t.format();
  const uint32_t opaque = FromArgb(f, color);
  int pen = x;
  Glyph scratch;
  ForEachSjisCode(text.data(), int(text.size()), [&](uint32_t code) {
    const Glyph* g = src.Get(face, height, code, &scratch);
    if (!g) return;
    const int gx = pen + g->left;
    // Moves on before any clipping, so a glyph outside the clip still takes up its width. A code
    // with no glyph leaves the pen where it is.
    pen += g->advance;
    // An opaque colour (the fonts' own) is a plain store of the glyph.
    if (ChanA(color) == 255) {
      gdi::DrawGlyphCoverage(t, *g, gx, y + g->top, c, opaque);
      return;
    }
    // Glyph columns that fall inside the clip: with gx = -3, c.left = 0 and a width of 8, i0 is 3
    // and the first three columns are skipped.
    const int i0 = std::max(0, int(c.left) - gx), i1 = std::min(g->width, int(c.right) - gx);
    for (int j = 0; i0 < i1 && j < g->height; ++j) {
      int py = y + g->top + j;
      if (py < c.top || py >= c.bottom) continue;
      const uint8_t* cov = g->coverage.data() + size_t(j) * size_t(g->width);
      for (int i = i0; i < i1; ++i) {
        // Coverage is only a yes or no here; the strength of the blend comes from the colour's
        // alpha.
        if (!cov[i]) continue;
        uint32_t out = BlendSrcAlpha(color, ToArgb(f, t.Get(gx + i, py)));
        t.Put(gx + i, py, FromArgb(f, out));
      }
    }
  });
}

// Text drawn into the current render target.
void DrawRun(Device* device, const std::string& face, int height, int x, int y, const std::string& text,
             D3DCOLOR color, const Rect* clip) {
  d3d::Surface* rt = nullptr;
  if (Failed(device->GetRenderTarget(0, &rt))) return;
  DrawRunInto(rt->pixels(), CurrentGlyphSource(), face, height, x, y, text, color, clip);
  rt->Release();
}

}  // namespace

void AdjustTextureSize(UINT* width, UINT* height) {
  d3d::Caps caps = d3d::HardwareCaps();
  UINT w = *width ? *width : 1, h = *height ? *height : 1;
  // The order counts: with both caps bits set, 640 x 480 becomes 1024 x 512, then 1024 x 1024. The
  // maximum sizes come last and win over the other rules.
  if (caps.TextureCaps & d3d::D3DPTEXTURECAPS_POW2) w = NextPow2(w), h = NextPow2(h);
  if (caps.TextureCaps & d3d::D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
  w = std::min<UINT>(w, caps.MaxTextureWidth);
  h = std::min<UINT>(h, caps.MaxTextureHeight);
  *width = w, *height = h;
}

HRESULT D3DXCreateTexture(Device* device, UINT width, UINT height, UINT, DWORD usage, Format format,
                          DWORD pool, Texture** out) {
  if (!device || !out) return d3d::D3DERR_INVALIDCALL;
  // The texture may be larger or smaller than requested, so callers must scale texture coordinates
  // by its real size.
  AdjustTextureSize(&width, &height);
  return device->CreateTexture(width, height, 1, usage, format, pool, out, nullptr);
}

HRESULT D3DXCreateTextureFromFileExA(Device* device, const char* file, UINT width, UINT height, UINT,
                                     DWORD usage, Format format, DWORD pool, DWORD, DWORD, D3DCOLOR colorKey,
                                     ImageInfo* info, void*, Texture** out) {
  if (!device || !file || !out) return d3d::D3DERR_INVALIDCALL;
  *out = nullptr;
  Bitmap bm;
  if (!ReadBmpFile(file, &bm)) return d3d::D3DERR_INVALIDCALL;
  // The comparison catches both D3DX_DEFAULT_NONPOW2 and D3DX_DEFAULT, the two highest values.
  // Either one takes the picture's size, which is still adjusted to the hardware rules below.
  if (width == 0 || width >= D3DX_DEFAULT_NONPOW2) width = UINT(bm.width);
  if (height == 0 || height >= D3DX_DEFAULT_NONPOW2) height = UINT(bm.height);
  if (format == Format::Unknown) format = Format::A8R8G8B8;
  AdjustTextureSize(&width, &height);
  // Loading goes through a system copy so that default-pool textures (not
  // lockable) are filled the same way.
  Texture* staging = nullptr;
  HRESULT hr = device->CreateTexture(width, height, 1, 0, format, d3d::D3DPOOL_SYSTEMMEM, &staging, nullptr);
  if (Failed(hr)) return hr;
  PixelSurface& px = staging->pixels();
  // A picture larger than the texture is cropped at the right and bottom.
  int w = std::min<int>(int(width), bm.width), h = std::min<int>(int(height), bm.height);
  // Unfiltered: the picture at the top left, texels beyond it stay 0.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t argb = bm.ArgbAt(x, y);
      // The key is compared with the full ARGB value, alpha included, before conversion to the
      // texture's format.
      px.Put(x, y, colorKey != 0 && argb == colorKey ? 0u : FromArgb(format, argb));
    }
  }
  // Reports the picture's own size, not the adjusted texture size.
  if (info) {
    info->Width = UINT(bm.width);
    info->Height = UINT(bm.height);
    info->Format = bm.bitsPixel == 32 ? Format::A8R8G8B8 : bm.bitsPixel == 8 ? Format::P8 : Format::X8R8G8B8;
  }
  // The staging texture is already what was asked for, so its reference passes to the caller.
  if (pool == d3d::D3DPOOL_SYSTEMMEM && usage == 0) {
    *out = staging;
    return d3d::D3D_OK;
  }
  Texture* tex = nullptr;
  hr = device->CreateTexture(width, height, 1, usage, format, pool, &tex, nullptr);
  if (Failed(hr)) {
    staging->Release();
    return hr;
  }
  CopyRect(tex->pixels(), 0, 0, px, px.bounds(), false, 0, 0);
  staging->Release();
  *out = tex;
  return d3d::D3D_OK;
}

// ---- Sprite -------------------------------------------------------------------

Sprite::Sprite(Device* device) : device_(device) {
  device_->AddRef();
  device_->AddResetBlocker();
}

Sprite::~Sprite() {
  // lost_ records that the blocker was already given up, which keeps the device's count balanced.
  // This must precede Release, which may destroy the device.
  if (!lost_) device_->RemoveResetBlocker();
  device_->Release();
}

HRESULT Sprite::Begin(DWORD) {
  if (begun_) return d3d::D3DERR_INVALIDCALL;
  begun_ = true;
  runs_.clear();
  return d3d::D3D_OK;
}

HRESULT Sprite::End() {
  if (!begun_) return d3d::D3DERR_INVALIDCALL;
  begun_ = false;
  // Drawn straight into the render target: the device's states are not
  // touched, so there is nothing to restore.
  // Nothing a run draws changes the target: it is asked for once.
  d3d::Surface* rt = nullptr;
  if (!runs_.empty() && !Failed(device_->GetRenderTarget(0, &rt))) {
    GlyphSource& src = CurrentGlyphSource();
    // Runs are drawn in the order they were queued, so later text covers earlier text.
    for (const Run& r : runs_)
      DrawRunInto(rt->pixels(), src, r.face, r.height, r.x, r.y, r.text, r.color,
                  r.clipped ? &r.clip : nullptr);
    rt->Release();
  }
  // Also empties the queue when no render target was available; that text is dropped.
  runs_.clear();
  return d3d::D3D_OK;
}

HRESULT Sprite::OnLostDevice() {
  if (!lost_) device_->RemoveResetBlocker();
  lost_ = true;
  return d3d::D3D_OK;
}

HRESULT Sprite::OnResetDevice() {
  if (lost_) device_->AddResetBlocker();
  lost_ = false;
  return d3d::D3D_OK;
}

HRESULT D3DXCreateSprite(Device* device, Sprite** out) {
  if (!device || !out) return d3d::D3DERR_INVALIDCALL;
  *out = new Sprite(device);
  return d3d::D3D_OK;
}

// ---- Font ---------------------------------------------------------------------

Font::Font(Device* device, const FontDesc& desc) : device_(device), desc_(desc) {
  // Guarantees a terminator before the array is read as a C string.
  desc_.FaceName[31] = 0;
  face_ = desc_.FaceName;
  device_->AddRef();
  device_->AddResetBlocker();
}

Font::~Font() {
  if (!lost_) device_->RemoveResetBlocker();
  device_->Release();
}

INT Font::DrawTextA(Sprite* sprite, const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color) {
  if (!text || !rect) return 0;
  // The sign of the height is ignored: -16 and 16 both give 16.
  int height = desc_.Height < 0 ? -desc_.Height : desc_.Height;
  // A count of zero or more is in bytes, not characters; a negative one means the text ends at its
  // terminator.
  size_t n = count < 0 ? std::strlen(text) : size_t(count);
  std::string s(text, n);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + gdi::MeasureGlyphRun(face_, height, s.data(), int(s.size()));
    rect->bottom = rect->top + height;
    return height;
  }
  bool clipped = !(format & DT_NOCLIP);
  if (sprite && sprite->begun()) {
    // The run keeps its own copies of text, face and rectangle, so the caller may reuse its
    // buffers before End.
    sprite->runs_.push_back({face_, height, rect->left, rect->top, std::move(s), color, *rect, clipped});
  } else {
    Rect clip(*rect);
    DrawRun(device_, face_, height, rect->left, rect->top, s, color, clipped ? &clip : nullptr);
  }
  return height;
}

// After a reset the font keeps drawing whether or not OnResetDevice came.
HRESULT Font::OnLostDevice() {
  if (!lost_) device_->RemoveResetBlocker();
  lost_ = true;
  return d3d::D3D_OK;
}

HRESULT Font::OnResetDevice() {
  // Blocks again only after a loss, so repeated calls do not count twice.
  if (lost_) device_->AddResetBlocker();
  lost_ = false;
  return d3d::D3D_OK;
}

HRESULT D3DXCreateFontIndirectA(Device* device, const FontDesc* desc, Font** out) {
  if (!device || !desc || !out) return d3d::D3DERR_INVALIDCALL;
  *out = new Font(device, *desc);
  return d3d::D3D_OK;
}

}  // namespace soft::d3dx
