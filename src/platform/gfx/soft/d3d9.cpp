#include "platform/gfx/soft/d3d9.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KV_BLEND_AVX2 1
#endif

#include "platform/gfx/soft/gdi.h"
#include "platform/gfx/soft/hardware.h"

namespace soft::d3d {

namespace {

Hardware& Hw() { return Hardware::Get(); }

bool IsPow2(UINT v) { return v != 0 && (v & (v - 1)) == 0; }

bool TextureFormatOk(Format f) {
  return f == Format::A8R8G8B8 || f == Format::X8R8G8B8 || f == Format::A1R5G5B5 || f == Format::X1R5G5B5 ||
         f == Format::R5G6B5;
}

Format DesktopFormat() { return Hw().config.desktopBpp == 16 ? Format::R5G6B5 : Format::X8R8G8B8; }

int64_t FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return int64_t(q);
}

int WrapIndex(int64_t i, int size, bool wrap) {
  if (wrap) {
    int64_t m = i % size;
    return int(m < 0 ? m + size : m);
  }
  return int(std::clamp<int64_t>(i, 0, size - 1));
}

// Fixed-function stage 0 with the states of one draw.
struct Stage {
  PixelSurface* target = nullptr;
  Format targetFormat = Format::Unknown;
  const PixelSurface* texture = nullptr;
  Format textureFormat = Format::Unknown;
  bool wrapU = true, wrapV = true;
  DWORD colorOp = D3DTOP_MODULATE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
  DWORD alphaOp = D3DTOP_SELECTARG1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
  uint32_t factor = 0xFFFFFFFF;
  bool blend = false;

  uint32_t Arg(DWORD sel, uint32_t tex, uint32_t diffuse) const {
    switch (sel & 0xF) {
      case D3DTA_TEXTURE:
        return tex;
      case D3DTA_TFACTOR:
        return factor;
      default:
        return diffuse;  // DIFFUSE, and CURRENT on stage 0
    }
  }

  static uint32_t Op(DWORD op, uint32_t x, uint32_t y, uint32_t texA, uint32_t difA, uint32_t facA) {
    switch (op) {
      case D3DTOP_SELECTARG1:
        return x;
      case D3DTOP_SELECTARG2:
        return y;
      case D3DTOP_MODULATE:
        return Mul255(x, y);
      case D3DTOP_MODULATE2X:
        return std::min<uint32_t>(255, 2 * Mul255(x, y));
      case D3DTOP_MODULATE4X:
        return std::min<uint32_t>(255, 4 * Mul255(x, y));
      case D3DTOP_ADD:
        return std::min<uint32_t>(255, x + y);
      case D3DTOP_ADDSIGNED:
        return uint32_t(std::clamp<int>(int(x) + int(y) - 128, 0, 255));
      case D3DTOP_SUBTRACT:
        return x > y ? x - y : 0;
      case D3DTOP_BLENDDIFFUSEALPHA:
        return Lerp255(x, y, difA);
      case D3DTOP_BLENDTEXTUREALPHA:
        return Lerp255(x, y, texA);
      case D3DTOP_BLENDFACTORALPHA:
        return Lerp255(x, y, facA);
      default:
        return Mul255(x, y);
    }
  }

  uint32_t Shade(uint32_t tex, uint32_t diffuse) const {
    uint32_t texA = ChanA(tex), difA = ChanA(diffuse), facA = ChanA(factor);
    uint32_t r, g, b, a;
    if (colorOp == D3DTOP_DISABLE) {
      // A disabled stage 0 passes the diffuse colour and alpha through.
      return diffuse;
    }
    uint32_t c1 = Arg(colorArg1, tex, diffuse), c2 = Arg(colorArg2, tex, diffuse);
    r = Op(colorOp, ChanR(c1), ChanR(c2), texA, difA, facA);
    g = Op(colorOp, ChanG(c1), ChanG(c2), texA, difA, facA);
    b = Op(colorOp, ChanB(c1), ChanB(c2), texA, difA, facA);
    if (alphaOp == D3DTOP_DISABLE) {
      a = difA;
    } else {
      uint32_t a1 = ChanA(Arg(alphaArg1, tex, diffuse)), a2 = ChanA(Arg(alphaArg2, tex, diffuse));
      a = Op(alphaOp, a1, a2, texA, difA, facA);
    }
    return MakeArgb(a, r, g, b);
  }

  uint32_t Texel(int u, int v) const {
    if (!texture) return 0xFFFFFFFFu;  // no texture samples as white
    return ToArgb(textureFormat, texture->Get(u, v));
  }

  void Write(int x, int y, uint32_t out) const {
    if (blend) {
      uint32_t a = ChanA(out);
      if (a == 0) return;
      if (a != 255) out = BlendSrcAlpha(out, ToArgb(targetFormat, target->Get(x, y)));
    }
    target->Put(x, y, FromArgb(targetFormat, out));
  }
};

struct Fixed {
  int64_t x, y, u, v;
  uint32_t c;
};

// llround without the library call: below 2^52 the fraction x - trunc(x)
// is exact, so halves round away from zero just as llround does.
inline int64_t RoundHalfAway(double x) {
  if (!(x < 4503599627370496.0 && x > -4503599627370496.0)) return std::llround(x);
  int64_t t = int64_t(x);
  if (double(t) == x) return t;  // the library's positions and texel edges
  double frac = x - double(t);
  if (frac >= 0.5) return t + 1;
  if (frac <= -0.5) return t - 1;
  return t;
}

__attribute__((always_inline)) inline Fixed ToFixed(const Vertex& v, int tw, int th) {
  // Positions snap to 1/256 pixel, texture coordinates to 1/256 texel, so
  // every quad the library draws is sampled exactly in integers.
  return {RoundHalfAway(double(v.x) * 256.0), RoundHalfAway(double(v.y) * 256.0),
          RoundHalfAway(double(v.u) * tw * 256.0), RoundHalfAway(double(v.v) * th * 256.0), v.diffuse};
}

}  // namespace

// ---- caps -------------------------------------------------------------------

Caps HardwareCaps() {
  const HardwareConfig& c = Hw().config;
  Caps caps;
  caps.TextureCaps =
      (c.pow2Textures ? D3DPTEXTURECAPS_POW2 : 0) | (c.squareTextures ? D3DPTEXTURECAPS_SQUAREONLY : 0);
  caps.Caps2 = c.dynamicTextures ? D3DCAPS2_DYNAMICTEXTURES : 0;
  caps.Caps3 = c.alphaFlipOrDiscard ? D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD : 0;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.MaxTextureWidth = DWORD(c.maxTextureWidth);
  caps.MaxTextureHeight = DWORD(c.maxTextureHeight);
  return caps;
}

// ---- Surface / Texture / buffers --------------------------------------------

Surface::Surface(Device* device, const SurfaceDescription& desc, bool lockable, Texture* container)
    : device_(device),
      desc_(desc),
      pixels_(std::make_unique<PixelSurface>(int(desc.Width), int(desc.Height), desc.Format,
                                             Hw().config.pitchPadding)),
      lockable_(lockable),
      container_(container) {
  if (!container_) {
    device_->AddRef();
    tracked_ = desc_.Pool == D3DPOOL_DEFAULT;
    if (tracked_) device_->TrackDefault(D3DPOOL_DEFAULT, +1);
  }
}

Surface::~Surface() {
  delete dc_;
  if (vram_) Hw().FreeVideoMemory(vram_);
  if (!container_) {
    if (tracked_) device_->TrackDefault(D3DPOOL_DEFAULT, -1);
    if (holdsDevice_) device_->Release();
  }
}

uint32_t Surface::AddRef() { return container_ ? container_->AddRef() : RefCounted::AddRef(); }
uint32_t Surface::Release() { return container_ ? container_->Release() : RefCounted::Release(); }

HRESULT Surface::LockRect(LockedRect* out, const RECT* rect, DWORD) {
  if (!out) return D3DERR_INVALIDCALL;
  if (!lockable_ || locked_ || Hw().Fails(Fault::LockRect)) return D3DERR_INVALIDCALL;
  Rect r = rect ? *rect : pixels_->bounds();
  if (!RectInside(r, pixels_->bounds())) return D3DERR_INVALIDCALL;
  out->Pitch = pixels_->pitch();
  out->pBits = pixels_->Row(r.top) + r.left * pixels_->bytes();
  locked_ = true;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

HRESULT Surface::GetDesc(SurfaceDescription* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

HRESULT Surface::GetDC(gdi::Dc** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (locked_ || dc_) return D3DERR_INVALIDCALL;
  dc_ = new gdi::Dc(pixels_.get(), FramePalette{});
  locked_ = true;
  *out = dc_;
  return D3D_OK;
}

HRESULT Surface::ReleaseDC(gdi::Dc* dc) {
  if (!dc || dc != dc_) return D3DERR_INVALIDCALL;
  delete dc_;
  dc_ = nullptr;
  locked_ = false;
  return D3D_OK;
}

Texture::Texture(Device* device, const SurfaceDescription& desc) : device_(device) {
  device_->AddRef();
  device_->TrackDefault(desc.Pool, +1);
  bool lockable = desc.Pool != D3DPOOL_DEFAULT ||
                  ((desc.Usage & D3DUSAGE_DYNAMIC) && !(desc.Usage & D3DUSAGE_RENDERTARGET));
  level_ = new Surface(device, desc, lockable, this);
}

Texture::~Texture() {
  device_->TrackDefault(level_->desc_.Pool, -1);
  delete level_;
  device_->Release();
}

HRESULT Texture::GetSurfaceLevel(UINT level, Surface** out) {
  if (!out || level != 0) return D3DERR_INVALIDCALL;
  AddRef();
  *out = level_;
  return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, SurfaceDescription* desc) const {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level_->GetDesc(desc);
}

HRESULT Texture::LockRect(UINT level, LockedRect* out, const RECT* rect, DWORD flags) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level_->LockRect(out, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level_->UnlockRect();
}

LinearBuffer::LinearBuffer(Device* device, UINT length, DWORD pool)
    : device_(device), pool_(pool), bytes_(length) {
  device_->AddRef();
  device_->TrackDefault(pool_, +1);
}
LinearBuffer::~LinearBuffer() {
  device_->TrackDefault(pool_, -1);
  device_->Release();
}

HRESULT LinearBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (!data || locked_ || Hw().Fails(Fault::LockBuffer)) return D3DERR_INVALIDCALL;
  if (size == 0) size = UINT(bytes_.size()) - std::min<UINT>(offset, UINT(bytes_.size()));
  if (offset > bytes_.size() || size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
  *data = bytes_.data() + offset;
  locked_ = true;
  return D3D_OK;
}
HRESULT LinearBuffer::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

// ---- Direct3D9 ----------------------------------------------------------------

Direct3D9* Direct3DCreate9(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION || Hw().Fails(Fault::Direct3DCreate)) return nullptr;
  return new Direct3D9();
}

HRESULT Direct3D9::GetDeviceCaps(UINT adapter, DWORD type, Caps* caps) const {
  if (!caps || adapter != 0 || type != D3DDEVTYPE_HAL || Hw().Fails(Fault::GetDeviceCaps))
    return D3DERR_INVALIDCALL;
  *caps = HardwareCaps();
  return D3D_OK;
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, DisplayMode* mode) const {
  if (!mode || adapter != 0) return D3DERR_INVALIDCALL;
  mode->Width = UINT(Hw().config.clientWidth);
  mode->Height = UINT(Hw().config.clientHeight);
  mode->RefreshRate = UINT(Hw().config.refreshRate);
  mode->Format = DesktopFormat();
  return D3D_OK;
}

HRESULT Direct3D9::CreateDevice(UINT adapter, DWORD type, HWND focus, DWORD flags, PresentParameters* pp,
                                Device** out) {
  if (!out || !pp || adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if ((flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && Hw().Fails(Fault::CreateDeviceHardware)) {
    return D3DERR_NOTAVAILABLE;
  }
  if ((flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) && Hw().Fails(Fault::CreateDeviceSoftware)) {
    return D3DERR_NOTAVAILABLE;
  }
  if (!(flags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING))) {
    return D3DERR_INVALIDCALL;
  }
  auto* dev = new Device(this, *pp, focus);
  if (!dev->MakeBackBuffer()) {
    dev->Release();
    return D3DERR_INVALIDCALL;
  }
  *pp = dev->pp_;
  if (Hw().sink) Hw().sink->SetFullScreen(!pp->Windowed);
  *out = dev;
  return D3D_OK;
}

// ---- Device -------------------------------------------------------------------

Device::Device(Direct3D9* d3d, const PresentParameters& pp, HWND focus) : d3d_(d3d), pp_(pp), focus_(focus) {
  d3d_->AddRef();
  ResetStates();
}

Device::~Device() {
  SafeRelease(texture_);
  SafeRelease(stream_);
  SafeRelease(indices_);
  SafeRelease(renderTarget_);
  SafeRelease(backBuffer_);
  d3d_->Release();
}

void Device::ResetStates() {
  rs_.fill(0);
  rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs_[D3DRS_LIGHTING] = 1;
  rs_[D3DRS_COLORVERTEX] = 1;
  rs_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs_[D3DRS_ZENABLE] = pp_.EnableAutoDepthStencil ? 1 : 0;
  for (size_t s = 0; s < tss_.size(); ++s) {
    tss_[s].fill(0);
    tss_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    tss_[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    tss_[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
    tss_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    tss_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    tss_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  }
  for (auto& s : samp_) {
    s.fill(0);
    s[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    s[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    s[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  }
}

bool Device::MakeBackBuffer() {
  const HardwareConfig& c = Hw().config;
  if (pp_.Windowed) {
    if (pp_.FullScreen_RefreshRateInHz != 0) return false;
    if (pp_.BackBufferWidth == 0) pp_.BackBufferWidth = UINT(c.clientWidth);
    if (pp_.BackBufferHeight == 0) pp_.BackBufferHeight = UINT(c.clientHeight);
    if (pp_.BackBufferFormat == Format::Unknown) pp_.BackBufferFormat = DesktopFormat();
  } else {
    if (pp_.BackBufferWidth == 0 || pp_.BackBufferHeight == 0) return false;
    if (pp_.FullScreen_RefreshRateInHz != 0 && int(pp_.FullScreen_RefreshRateInHz) != c.refreshRate)
      return false;
  }
  Format f = pp_.BackBufferFormat;
  if (f != Format::X8R8G8B8 && f != Format::A8R8G8B8 && f != Format::R5G6B5 && f != Format::A1R5G5B5 &&
      f != Format::X1R5G5B5) {
    return false;
  }
  if (pp_.BackBufferWidth > 8192 || pp_.BackBufferHeight > 8192) return false;
  if (pp_.BackBufferCount == 0) pp_.BackBufferCount = 1;
  SurfaceDescription d;
  d.Format = f;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = D3DUSAGE_RENDERTARGET;
  d.Pool = D3DPOOL_DEFAULT;
  d.Width = pp_.BackBufferWidth;
  d.Height = pp_.BackBufferHeight;
  SafeRelease(renderTarget_);
  SafeRelease(backBuffer_);
  backBuffer_ = new Surface(this, d, (pp_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0, nullptr);
  // The back buffer is the device's own: it neither holds up Reset nor keeps
  // the device alive.
  backBuffer_->tracked_ = false;
  --defaultObjects_;
  backBuffer_->holdsDevice_ = false;
  RefCounted::Release();
  backBuffer_->AddRef();
  renderTarget_ = backBuffer_;
  return true;
}

HRESULT Device::GetDeviceCaps(Caps* caps) const {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = HardwareCaps();
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, DWORD, Surface** out) {
  if (!out || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
  backBuffer_->AddRef();
  *out = backBuffer_;
  return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, Format format, DWORD pool,
                              Texture** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  Caps caps = HardwareCaps();
  if (width == 0 || height == 0 || levels > 1 || !TextureFormatOk(format)) return D3DERR_INVALIDCALL;
  if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
  if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && (!IsPow2(width) || !IsPow2(height)))
    return D3DERR_INVALIDCALL;
  if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && !(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES)) return D3DERR_INVALIDCALL;
  if (pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  int64_t bytes = int64_t(width) * height * BytesPerPixel(format);
  if (pool == D3DPOOL_DEFAULT && !Hw().ReserveVideoMemory(bytes)) return D3DERR_OUTOFVIDEOMEMORY;
  SurfaceDescription d;
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = usage;
  d.Pool = pool;
  d.Width = width;
  d.Height = height;
  auto* t = new Texture(this, d);
  if (pool == D3DPOOL_DEFAULT) t->level_->vram_ = bytes;
  *out = t;
  return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, Format format, DWORD pool, Surface** out,
                                            void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0 || width > 8192 || height > 8192 || !TextureFormatOk(format)) {
    return D3DERR_INVALIDCALL;
  }
  SurfaceDescription d;
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Pool = pool;
  d.Width = width;
  d.Height = height;
  *out = new Surface(this, d, true, nullptr);
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD, DWORD, DWORD pool, VertexBuffer** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (Hw().Fails(Fault::CreateVertexBuffer)) return D3DERR_OUTOFVIDEOMEMORY;
  if (length == 0 || length > (64u << 20)) return D3DERR_INVALIDCALL;
  *out = new VertexBuffer(this, length, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD, Format format, DWORD pool, IndexBuffer** out, void*) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (Hw().Fails(Fault::CreateIndexBuffer)) return D3DERR_OUTOFVIDEOMEMORY;
  if (length == 0 || length > (64u << 20) || format != D3DFMT_INDEX16) return D3DERR_INVALIDCALL;
  *out = new IndexBuffer(this, length, pool);
  return D3D_OK;
}

HRESULT Device::SetRenderState(DWORD state, DWORD value) {
  if (state >= rs_.size()) return D3DERR_INVALIDCALL;
  rs_[state] = value;
  return D3D_OK;
}
HRESULT Device::GetRenderState(DWORD state, DWORD* value) const {
  if (state >= rs_.size() || !value) return D3DERR_INVALIDCALL;
  *value = rs_[state];
  return D3D_OK;
}
HRESULT Device::SetSamplerState(DWORD sampler, DWORD type, DWORD value) {
  if (sampler >= samp_.size() || type >= samp_[0].size()) return D3DERR_INVALIDCALL;
  samp_[sampler][type] = value;
  return D3D_OK;
}
HRESULT Device::GetSamplerState(DWORD sampler, DWORD type, DWORD* value) const {
  if (sampler >= samp_.size() || type >= samp_[0].size() || !value) return D3DERR_INVALIDCALL;
  *value = samp_[sampler][type];
  return D3D_OK;
}
HRESULT Device::SetTextureStageState(DWORD stage, DWORD type, DWORD value) {
  if (stage >= tss_.size() || type >= tss_[0].size()) return D3DERR_INVALIDCALL;
  tss_[stage][type] = value;
  return D3D_OK;
}
HRESULT Device::GetTextureStageState(DWORD stage, DWORD type, DWORD* value) const {
  if (stage >= tss_.size() || type >= tss_[0].size() || !value) return D3DERR_INVALIDCALL;
  *value = tss_[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, Texture* texture) {
  if (stage >= 8) return D3DERR_INVALIDCALL;
  if (stage != 0) return D3D_OK;  // only stage 0 samples
  if (texture) texture->AddRef();
  SafeRelease(texture_);
  texture_ = texture;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, VertexBuffer* vb, UINT offset, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (vb) vb->AddRef();
  SafeRelease(stream_);
  stream_ = vb;
  streamOffset_ = offset;
  streamStride_ = stride;
  return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
  fvf_ = fvf;
  return D3D_OK;
}

HRESULT Device::SetIndices(IndexBuffer* ib) {
  if (ib) ib->AddRef();
  SafeRelease(indices_);
  indices_ = ib;
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  if (inScene_ || Hw().Fails(Fault::BeginScene)) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, Surface* target) {
  if (index != 0 || !target || !target->isRenderTarget() || Hw().Fails(Fault::SetRenderTarget)) {
    return D3DERR_INVALIDCALL;
  }
  target->AddRef();
  SafeRelease(renderTarget_);
  renderTarget_ = target;
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, Surface** out) {
  if (index != 0 || !out) return D3DERR_INVALIDCALL;
  renderTarget_->AddRef();
  *out = renderTarget_;
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
  if ((count && !rects) || !(flags & D3DCLEAR_TARGET)) return flags ? D3D_OK : D3DERR_INVALIDCALL;
  PixelSurface& t = renderTarget_->pixels();
  uint32_t raw = FromArgb(t.format(), color);
  if (count == 0) {
    t.Fill(t.bounds(), raw);
    return D3D_OK;
  }
  for (DWORD i = 0; i < count; ++i) {
    Rect r = Intersect(rects[i], t.bounds());
    if (r.Width() > 0 && r.Height() > 0) t.Fill(r, raw);
  }
  return D3D_OK;
}

namespace {

// The vertices of one draw, out of the caller's bytes: a quad (four) needs
// no allocation, and a batch or a Blt draws quads one by one.
class VertexCopy {
 public:
  explicit VertexCopy(UINT n) {
    if (n > 4) large_.resize(n);
  }
  Vertex* data() { return large_.empty() ? small_ : large_.data(); }

 private:
  Vertex small_[4];
  std::vector<Vertex> large_;
};

}  // namespace

HRESULT Device::DrawPrimitive(DWORD type, UINT startVertex, UINT primitiveCount) {
  if (!inScene_ || !stream_ || fvf_ != kQuadFvf || streamStride_ != sizeof(Vertex)) return D3DERR_INVALIDCALL;
  UINT n = type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
  size_t need = size_t(streamOffset_) + (size_t(startVertex) + n) * sizeof(Vertex);
  if (primitiveCount == 0 || need > stream_->bytes().size()) return D3DERR_INVALIDCALL;
  VertexCopy v(n);
  std::memcpy(v.data(), stream_->bytes().data() + streamOffset_ + size_t(startVertex) * sizeof(Vertex),
              n * sizeof(Vertex));
  Rasterise(type, v.data(), n);
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitive(DWORD type, INT baseVertex, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount) {
  if (!inScene_ || !stream_ || !indices_ || fvf_ != kQuadFvf || streamStride_ != sizeof(Vertex)) {
    return D3DERR_INVALIDCALL;
  }
  UINT n = type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
  const auto& ib = indices_->bytes();
  if (primitiveCount == 0 || (size_t(startIndex) + n) * 2 > ib.size()) return D3DERR_INVALIDCALL;
  const auto& vb = stream_->bytes();
  VertexCopy copy(n);
  Vertex* v = copy.data();
  for (UINT i = 0; i < n; ++i) {
    size_t at = (size_t(startIndex) + i) * 2;
    int64_t index = int64_t(ib[at] | ib[at + 1] << 8) + baseVertex;
    size_t off = size_t(streamOffset_) + size_t(index) * sizeof(Vertex);
    if (index < 0 || off + sizeof(Vertex) > vb.size()) return D3DERR_INVALIDCALL;
    std::memcpy(&v[i], vb.data() + off, sizeof(Vertex));
  }
  Rasterise(type, v, n);
  return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(DWORD type, UINT primitiveCount, const void* data, UINT stride) {
  if (!inScene_ || !data || fvf_ != kQuadFvf || stride != sizeof(Vertex) || primitiveCount == 0) {
    return D3DERR_INVALIDCALL;
  }
  UINT n = type == D3DPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
  VertexCopy v(n);
  std::memcpy(v.data(), data, n * sizeof(Vertex));
  Rasterise(type, v.data(), n);
  return D3D_OK;
}

namespace {

Stage MakeStage(Surface* rt, Texture* tex, const std::array<DWORD, 256>& rs, const std::array<DWORD, 33>& t0,
                const std::array<DWORD, 14>& s0) {
  Stage s;
  s.target = &rt->pixels();
  s.targetFormat = s.target->format();
  if (tex) {
    s.texture = &tex->pixels();
    s.textureFormat = s.texture->format();
  }
  s.wrapU = s0[D3DSAMP_ADDRESSU] != D3DTADDRESS_CLAMP;
  s.wrapV = s0[D3DSAMP_ADDRESSV] != D3DTADDRESS_CLAMP;
  s.colorOp = t0[D3DTSS_COLOROP], s.colorArg1 = t0[D3DTSS_COLORARG1], s.colorArg2 = t0[D3DTSS_COLORARG2];
  s.alphaOp = t0[D3DTSS_ALPHAOP], s.alphaArg1 = t0[D3DTSS_ALPHAARG1], s.alphaArg2 = t0[D3DTSS_ALPHAARG2];
  s.factor = rs[D3DRS_TEXTUREFACTOR];
  // Only source-alpha blending is used; ONE/ZERO is no blending.
  s.blend = rs[D3DRS_ALPHABLENDENABLE] &&
            !(rs[D3DRS_SRCBLEND] == D3DBLEND_ONE && rs[D3DRS_DESTBLEND] == D3DBLEND_ZERO);
  return s;
}

// Whether the cull mode removes a triangle of this winding (area > 0 is
// clockwise on screen, y pointing down).
bool Culled(DWORD cull, int64_t area) {
  if (cull == D3DCULL_CW) return area > 0;
  if (cull == D3DCULL_CCW) return area < 0;
  return false;
}

// Draws whose stage output is the texel itself (the library's plain Blts:
// MODULATE with white, SELECTARG1 of the texture) take a path per format
// pair that skips the general stage arithmetic. Results are identical.
enum class Path { Generic, Argb32, A1555To1555, A1555To565 };

bool IsTexArg(DWORD a) { return (a & 0xF) == D3DTA_TEXTURE; }
bool IsDiffuseArg(DWORD a) { return (a & 0xF) == D3DTA_DIFFUSE || (a & 0xF) == D3DTA_CURRENT; }

bool PassesTexture(DWORD op, DWORD a1, DWORD a2, uint32_t diffuseChannels, uint32_t white) {
  if (op == D3DTOP_SELECTARG1) return IsTexArg(a1);
  if (op == D3DTOP_SELECTARG2) return IsTexArg(a2);
  if (op == D3DTOP_MODULATE) {
    return ((IsTexArg(a1) && IsDiffuseArg(a2)) || (IsTexArg(a2) && IsDiffuseArg(a1))) &&
           diffuseChannels == white;
  }
  return false;
}

Path ChoosePath(const Stage& s, uint32_t diffuse) {
  if (!s.texture) return Path::Generic;
  if (!PassesTexture(s.colorOp, s.colorArg1, s.colorArg2, diffuse & 0xFFFFFF, 0xFFFFFF)) return Path::Generic;
  if (!PassesTexture(s.alphaOp, s.alphaArg1, s.alphaArg2, diffuse >> 24, 0xFF)) return Path::Generic;
  Format t = s.textureFormat, d = s.targetFormat;
  if (t == Format::A8R8G8B8 && (d == Format::X8R8G8B8 || d == Format::A8R8G8B8)) return Path::Argb32;
  if (t == Format::A1R5G5B5 && d == Format::A1R5G5B5) return Path::A1555To1555;
  if (t == Format::A1R5G5B5 && d == Format::R5G6B5) return Path::A1555To565;
  return Path::Generic;
}

const std::vector<uint16_t>& Lut1555To565() {
  static const std::vector<uint16_t> lut = [] {
    std::vector<uint16_t> v(65536);
    for (uint32_t i = 0; i < 65536; ++i)
      v[i] = uint16_t(FromArgb(Format::R5G6B5, ToArgb(Format::A1R5G5B5, i)));
    return v;
  }();
  return lut;
}

// A row of A8R8G8B8 texels blended over a 32-bit target: every channel is
// (s*a + d*(255-a) + 127) / 255, the target's alpha included, then x8 is set.
// At a = 0 and a = 255 the formula gives d and s exactly, so keyed texels need
// no branch; four pixels go at a time in 16-bit lanes (the products fit).
#if defined(KV_BLEND_AVX2)
// The same arithmetic eight pixels at a time where the processor has AVX2
// (lanes never mix pixels, so the result is the same bit for bit); returns
// the pixels done: all of them unless the row overlaps its texels.
// One half of eight pixels in 16-bit lanes, with each pixel's alpha in all
// four of its lanes. v / 255 for v up to 255 * 255 + 127 is the rounded
// quotient (v + 1 + (v >> 8)) >> 8 of the formula, as a high multiply.
__attribute__((target("avx2"))) inline __m256i BlendLanes256(__m256i s, __m256i o, __m256i a) {
  const __m256i ff = _mm256_set1_epi16(255), half = _mm256_set1_epi16(127),
                by255 = _mm256_set1_epi16(short(0x8081));
  __m256i v = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(o, _mm256_sub_epi16(ff, a))), half);
  return _mm256_srli_epi16(_mm256_mulhi_epu16(v, by255), 7);
}

// Eight pixels blended by the arithmetic alone, x8 set.
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i s, __m256i o, __m256i or8) {
  const __m256i zero = _mm256_setzero_si256();
  // The alpha bytes of the pixels the unpacked halves hold, widened.
  const __m256i loAlpha = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3,
                                           -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i hiAlpha = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11,
                                           -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  __m256i lo = BlendLanes256(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(o, zero),
                             _mm256_shuffle_epi8(s, loAlpha));
  __m256i hi = BlendLanes256(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(o, zero),
                             _mm256_shuffle_epi8(s, hiAlpha));
  return _mm256_or_si256(_mm256_packus_epi16(lo, hi), or8);
}

__attribute__((target("avx2"))) size_t BlendRowArgb32Avx2(uint8_t* d, const uint8_t* t, size_t n, uint32_t x8,
                                                          bool apart) {
  const __m256i zero = _mm256_setzero_si256(), or8 = _mm256_set1_epi32(int(x8)),
                amask = _mm256_set1_epi32(int(0xFF000000u));

  // A row that is not a whole number of vectors ends with the last eight
  // pixels once more, blended from the target as it is before the loop and
  // stored after it (the pixels both cover get the same value twice).
  const bool tail = n % 8 != 0 && apart;
  __m256i last = zero;
  if (tail) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 4 * (n - 8)));
    __m256i o = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * (n - 8))), or8);
    last = Blend8(s, o, or8);
  }
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 4 * i));
    __m256i as = _mm256_and_si256(s, amask);
    __m256i full = _mm256_cmpeq_epi32(as, amask);
    if (_mm256_movemask_epi8(full) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_or_si256(s, or8));
      continue;
    }
    __m256i clear = _mm256_cmpeq_epi32(as, zero);
    if (_mm256_movemask_epi8(clear) == -1 && !x8) continue;
    __m256i o = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i)), or8);
    if (_mm256_movemask_epi8(_mm256_or_si256(clear, full)) == -1) {
      // Keyed texels only (a hole in a sprite): a select.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i),
                          _mm256_blendv_epi8(o, _mm256_or_si256(s, or8), full));
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), Blend8(s, o, or8));
  }
  if (!tail) return i;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * (n - 8)), last);
  return n;
}

// Four or eight pixels of the same blend: where every texel is keyed (a
// glyph's blank rows, a tile), the formula's values at 0 and 255 are a
// select by the alpha's top bit. Alpha is 0 or 255 exactly where alpha + 1
// has none of the bits 0xFE.
// The constants of the eight-pixel select, made once for a band's rows (in
// registers, instead of made again for every row).
struct SelectLanes8 {
  __m256i or8, one, notKeyed;
};

__attribute__((target("avx2"))) inline SelectLanes8 MakeSelectLanes8(uint32_t x8) {
  return {_mm256_set1_epi32(int(x8)), _mm256_set1_epi32(0x01000000), _mm256_set1_epi32(int(0xFE000000u))};
}

__attribute__((target("avx2"))) inline __m256i BlendOrSelect8(__m256i s, __m256i d, const SelectLanes8& c) {
  const __m256i or8 = c.or8;
  const __m256i o = _mm256_or_si256(d, or8);
  const __m256i step = _mm256_add_epi8(s, c.one);
  if (_mm256_testz_si256(step, c.notKeyed))
    return _mm256_castps_si256(_mm256_blendv_ps(
        _mm256_castsi256_ps(o), _mm256_castsi256_ps(_mm256_or_si256(s, or8)), _mm256_castsi256_ps(s)));
  return Blend8(s, o, or8);
}

__attribute__((target("avx2"))) inline __m128i BlendOrSelect4(__m128i s, __m128i d, __m128i or8) {
  const __m128i o = _mm_or_si128(d, or8);
  const __m128i step = _mm_add_epi8(s, _mm_set1_epi32(0x01000000));
  if (_mm_testz_si128(step, _mm_set1_epi32(int(0xFE000000u))))
    return _mm_castps_si128(
        _mm_blendv_ps(_mm_castsi128_ps(o), _mm_castsi128_ps(_mm_or_si128(s, or8)), _mm_castsi128_ps(s)));
  const __m256i wide = Blend8(_mm256_castsi128_si256(s), _mm256_castsi128_si256(o), _mm256_set1_epi32(0));
  return _mm_or_si128(_mm256_castsi256_si128(wide), or8);
}

// A short row (a glyph's) of the blend above, for texels apart from the
// target: whole vectors and one more over the last pixels, that one blended
// from the target as it was (pixels both cover get the same value twice).
__attribute__((target("avx2"), always_inline)) inline void BlendShortRowArgb32Avx2(
    uint8_t* d, const uint8_t* t, size_t n, uint32_t x8, const SelectLanes8& lanes) {
  if (n >= 8) {
    const size_t last = n - 8;
    const __m256i tail =
        BlendOrSelect8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 4 * last)),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * last)), lanes);
    for (size_t i = 0; i < last; i += 8) {
      __m256i v = BlendOrSelect8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + 4 * i)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i)), lanes);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), v);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * last), tail);
    return;
  }
  if (n >= 4) {
    const __m128i or8 = _mm_set1_epi32(int(x8));
    const size_t last = n - 4;
    const __m128i tail = BlendOrSelect4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4 * last)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * last)), or8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     BlendOrSelect4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)), or8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * last), tail);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    uint32_t s, o;
    std::memcpy(&s, t + 4 * i, 4);
    std::memcpy(&o, d + 4 * i, 4);
    s = BlendSrcAlpha(s, o | x8) | x8;
    std::memcpy(d + 4 * i, &s, 4);
  }
}

// Eight texels reversed in place: lane i takes lane 7 - i.
__attribute__((target("avx2"))) inline __m256i Reverse8(__m256i v) {
  return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

void ReverseTexels32(uint8_t* out, const uint8_t* lo, size_t n);

// The short-row blend of a mirrored row: target pixel k takes texel
// lo[n - 1 - k], lo the row's lowest texel.
__attribute__((target("avx2"))) inline void BlendShortRowReversedArgb32Avx2(uint8_t* d, const uint8_t* lo,
                                                                            size_t n, uint32_t x8,
                                                                            const SelectLanes8& lanes) {
  if (n < 8) {
    uint8_t texels[32];
    ReverseTexels32(texels, lo, n);
    BlendShortRowArgb32Avx2(d, texels, n, x8, lanes);
    return;
  }
  const size_t last = n - 8;
  const __m256i tail =
      BlendOrSelect8(Reverse8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo))),
                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * last)), lanes);
  for (size_t i = 0; i < last; i += 8) {
    __m256i v =
        BlendOrSelect8(Reverse8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + 4 * (last - i)))),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i)), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), v);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * last), tail);
}

// The blended rows of a quad whose texels lie apart from the target, one
// texel a pixel, straight or mirrored: every row's blend inline, the rows
// asked for a few ahead (small quads) as RectRows asks for them.
struct BlendRect {
  uint8_t* d0;  // the first row's first pixel
  size_t dpitch;
  const uint8_t* t0;  // the texture's first row at the rows' lowest texel
  size_t tpitch;
  const int* rows;  // each row's texel row from t0's (unread when they follow one another)
  size_t nrows, n;
};

template <bool kFollowing>
__attribute__((target("avx2"))) void BlendRectArgb32Avx2(const BlendRect& r, uint32_t x8, bool mirrored,
                                                         bool ask) {
  constexpr size_t kAhead = 8;
  const SelectLanes8 lanes = MakeSelectLanes8(x8);
  const size_t span = r.n * 4;
  auto texels = [&](size_t j) { return r.t0 + (kFollowing ? j : size_t(r.rows[j])) * r.tpitch; };
  auto askFor = [&](size_t j) {
    if (j < r.nrows) AskForRow(r.d0 + j * r.dpitch, texels(j), span);
  };
  if (ask)
    for (size_t j = 0; j < kAhead; ++j) askFor(j);
  for (size_t j = 0; j < r.nrows; ++j) {
    if (ask) askFor(j + kAhead);
    uint8_t* d = r.d0 + j * r.dpitch;
    const uint8_t* t = texels(j);
    if (mirrored) {
      BlendShortRowReversedArgb32Avx2(d, t, r.n, x8, lanes);
    } else {
      BlendShortRowArgb32Avx2(d, t, r.n, x8, lanes);
    }
  }
}

// Eight texels at a time of the reversal below; returns how many were done.
__attribute__((target("avx2"))) size_t ReverseTexels32Avx2(uint8_t* out, const uint8_t* lo, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + 4 * (n - 8 - i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), Reverse8(v));
  }
  return i;
}

#endif

void BlendRowArgb32(uint8_t* d, const uint8_t* t, size_t n, uint32_t x8) {
  size_t i = 0;
  // A texture drawn onto itself, shifted: the pixels go strictly in order,
  // the end of the row not ahead of the rest.
  const bool apart = t == d || t + 4 * n <= d || d + 4 * n <= t;
  (void)apart;  // no vector paths on some processors
#if defined(KV_BLEND_AVX2)
  if (n >= 8 && HasAvx2()) i = BlendRowArgb32Avx2(d, t, n, x8, apart);
  if (i == n) return;
#endif
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255), half = _mm_set1_epi16(127),
                one = _mm_set1_epi16(1), or8 = _mm_set1_epi32(int(x8));
  auto lanes = [&](__m128i s, __m128i o) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i v =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(o, _mm_sub_epi16(ff, a))), half);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  auto blend4 = [&](__m128i s, __m128i o) {
    __m128i lo = lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(o, zero));
    __m128i hi = lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(o, zero));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), or8);
  };
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  // The last four pixels as the wide loop's last eight (see there).
  const bool tail = i == 0 && n >= 4 && n % 4 != 0 && apart;
  __m128i last = zero;
  if (tail) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4 * (n - 4)));
    __m128i o = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * (n - 4))), or8);
    last = blend4(s, o);
  }
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4 * i));
    __m128i as = _mm_and_si128(s, amask);
    // Opaque runs (backgrounds, block interiors) are stores; clear runs (the
    // space around glyphs) leave the target as it is.
    __m128i full = _mm_cmpeq_epi32(as, amask);
    if (_mm_movemask_epi8(full) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_or_si128(s, or8));
      continue;
    }
    __m128i clear = _mm_cmpeq_epi32(as, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF && !x8) continue;
    __m128i o = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i)), or8);
    if (_mm_movemask_epi8(_mm_or_si128(clear, full)) == 0xFFFF) {
      __m128i keyed = _mm_or_si128(_mm_and_si128(full, _mm_or_si128(s, or8)), _mm_andnot_si128(full, o));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), keyed);
      continue;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), blend4(s, o));
  }
  if (tail) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * (n - 4)), last);
    i = n;
  }
#endif
  for (; i < n; ++i) {
    uint32_t s, o;
    std::memcpy(&s, t + 4 * i, 4);
    std::memcpy(&o, d + 4 * i, 4);
    s = BlendSrcAlpha(s, o | x8) | x8;
    std::memcpy(d + 4 * i, &s, 4);
  }
}

// An unblended row: the texels with x8 set.
void CopyRowArgb32(uint8_t* d, const uint8_t* t, size_t n, uint32_t x8) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t s;
    std::memcpy(&s, t + 4 * i, 4);
    s |= x8;
    std::memcpy(d + 4 * i, &s, 4);
  }
}

// n 32-bit texels in reverse order: out[i] = lo[n - 1 - i] (a mirrored row,
// lo its lowest texel).
void ReverseTexels32(uint8_t* out, const uint8_t* lo, size_t n) {
  size_t i = 0;
#if defined(KV_BLEND_AVX2)
  if (n >= 8 && HasAvx2()) i = ReverseTexels32Avx2(out, lo, n);
#endif
  for (; i < n; ++i) std::memcpy(out + 4 * i, lo + 4 * (n - 1 - i), 4);
}

// 1-bit alpha rows: texels without the bit keep the target (a select, no
// branch); lut converts to the target's format when there is one.
void KeyRow1555(uint8_t* d, const uint8_t* t, size_t n, const uint16_t* lut, bool blend) {
  for (size_t i = 0; i < n; ++i) {
    uint16_t s, o;
    std::memcpy(&s, t + 2 * i, 2);
    std::memcpy(&o, d + 2 * i, 2);
    uint16_t v = lut ? lut[s] : s;
    v = blend && !(s & 0x8000) ? o : v;
    std::memcpy(d + 2 * i, &v, 2);
  }
}

// blend and x8 (0xFF000000 for X8R8G8B8 targets) come by value: stores
// through byte pointers would otherwise make the compiler reload them from
// the stage for every pixel.
template <Path P>
inline void Fragment(const Stage& s, bool blend, uint32_t x8, uint8_t* dst, const uint8_t* texel,
                     uint32_t diffuse, int x, int y, const uint16_t* lut) {
  if constexpr (P == Path::Argb32) {
    uint32_t t, d;
    std::memcpy(&t, texel, 4);
    if (blend) {
      std::memcpy(&d, dst, 4);
      uint32_t a = t >> 24;
      // Keyed texels are 0 or 255: chosen without a branch, so a keyed
      // picture costs no mispredictions; partial alpha blends.
      if (((a + 1) & 0xFE) == 0) {
        t = a ? t : d;
      } else {
        t = BlendSrcAlpha(t, d | x8);
      }
    }
    t |= x8;
    std::memcpy(dst, &t, 4);
  } else if constexpr (P == Path::A1555To1555) {
    uint32_t t = LoadPixel(texel, 2);
    if (blend && !(t & 0x8000)) return;
    StorePixel(dst, 2, t);
  } else if constexpr (P == Path::A1555To565) {
    uint32_t t = LoadPixel(texel, 2);
    if (blend && !(t & 0x8000)) return;
    StorePixel(dst, 2, lut[t]);
  } else {
    (void)dst;
    (void)x8;
    s.Write(x, y,
            s.Shade(ToArgb(s.textureFormat, LoadPixel(texel, s.texture ? s.texture->bytes() : 4)), diffuse));
  }
}

template <Path P>
void RectRows(const Stage& s, int px0, int px1, const std::vector<int>& colv, const std::vector<int>& rowv,
              int py0, uint32_t diffuse, bool contiguous) {
  PixelSurface& t = *s.target;
  const int db = t.bytes(), tb = s.texture ? s.texture->bytes() : 0;
  const uint16_t* lut = P == Path::A1555To565 ? Lut1555To565().data() : nullptr;
  const bool blend = s.blend;
  const uint32_t x8 = s.targetFormat == Format::X8R8G8B8 ? 0xFF000000u : 0u;
  // Locals, not the vectors' and surfaces' members: stores through byte
  // pointers would make the compiler reload those for every row.
  const int* cols = colv.data();
  const int* rows = rowv.data();
  const size_t nrows = rowv.size();
  uint8_t* const dbase = t.Row(0) + size_t(px0) * size_t(db);
  const size_t dpitch = size_t(t.pitch());
  const uint8_t* const tbase = s.texture ? s.texture->Row(0) : nullptr;
  const size_t tpitch = s.texture ? size_t(s.texture->pitch()) : 0;
  // Small quads (glyphs, blocks) touch a few bytes of many rows: asking for
  // rows a few ahead overlaps their cache misses instead of waiting on each,
  // and asking for no more than that keeps the misses from queueing up.
  constexpr size_t kAhead = 8;
  const bool ask = P != Path::Generic && !colv.empty() && nrows <= 64;
  const size_t spanBytes = size_t(px1 - px0) * size_t(db);
  const size_t tlo = ask ? size_t(std::min(cols[0], cols[colv.size() - 1])) * size_t(tb) : 0;
  const size_t thi = ask ? size_t(std::max(cols[0], cols[colv.size() - 1])) * size_t(tb) : 0;
  auto askFor = [&](size_t j) {
    if (j >= nrows) return;
    const uint8_t* d = dbase + size_t(py0 + int(j)) * dpitch;
    for (size_t o = 0; o < spanBytes; o += 64) __builtin_prefetch(d + o, 1);
    __builtin_prefetch(d + spanBytes - 1, 1);
    // The row's texels from its lowest column to its highest (the first
    // and last of a mirrored row are the other way round).
    const uint8_t* t = tbase + size_t(rows[j]) * tpitch;
    for (size_t o = tlo; o < thi; o += 64) __builtin_prefetch(t + o, 0);
    __builtin_prefetch(t + thi, 0);
  };
  if (ask)
    for (size_t j = 0; j < kAhead; ++j) askFor(j);
  // A texture that is the target itself is read pixel by pixel as written;
  // any other's rows may be read ahead of the writes.
  const bool gather = P != Path::Generic && !contiguous && s.texture != s.target;
  thread_local std::vector<uint8_t> scratch;
  if (gather) scratch.resize(size_t(px1 - px0) * size_t(tb));
  uint8_t* const texels = gather ? scratch.data() : nullptr;
  // A mirrored unscaled row steps back one texel a pixel: reversed a vector
  // at a time rather than gathered texel by texel.
  bool reversed = gather && P == Path::Argb32;
  for (size_t i = 1; reversed && i < colv.size(); ++i) reversed = cols[i] == cols[i - 1] - 1;
#if defined(KV_BLEND_AVX2)
  if (P == Path::Argb32 && blend && s.texture != s.target && (contiguous || reversed) && HasAvx2()) {
    const size_t n = size_t(px1 - px0);
    const size_t first = size_t(contiguous ? cols[0] : cols[n - 1]) * 4;
    BlendRectArgb32Avx2<false>({dbase + size_t(py0) * dpitch, dpitch, tbase + first, tpitch, rows, nrows, n},
                               x8, !contiguous, ask);
    return;
  }
#endif
  for (size_t j = 0; j < nrows; ++j) {
    int py = py0 + int(j);
    uint8_t* d = dbase + size_t(py) * dpitch;
    if (ask) askFor(j + kAhead);
    if constexpr (P == Path::Generic) {
      for (int px = px0; px < px1; ++px) {
        uint32_t tex = s.Texel(cols[px - px0], rows[j]);
        s.Write(px, py, s.Shade(tex, diffuse));
      }
    } else {
      const uint8_t* srow = tbase + size_t(rows[j]) * tpitch;
      if (contiguous) {
        const uint8_t* t0 = srow + cols[0] * tb;
        const size_t n = size_t(px1 - px0);
        if constexpr (P == Path::Argb32) {
          if (blend) {
            BlendRowArgb32(d, t0, n, x8);
          } else {
            CopyRowArgb32(d, t0, n, x8);
          }
        } else {
          KeyRow1555(d, t0, n, lut, blend);
        }
      } else if (gather) {
        // Mirrored or scaled columns: the row's texels gathered in order,
        // then blended as a contiguous row would be.
        const size_t n = size_t(px1 - px0);
        if constexpr (P == Path::Argb32) {
          if (reversed) {
            ReverseTexels32(texels, srow + size_t(cols[n - 1]) * 4, n);
          } else {
            for (size_t i = 0; i < n; ++i) std::memcpy(texels + 4 * i, srow + size_t(cols[i]) * 4, 4);
          }
          if (blend) {
            BlendRowArgb32(d, texels, n, x8);
          } else {
            CopyRowArgb32(d, texels, n, x8);
          }
        } else {
          for (size_t i = 0; i < n; ++i) std::memcpy(texels + 2 * i, srow + size_t(cols[i]) * 2, 2);
          KeyRow1555(d, texels, n, lut, blend);
        }
      } else {
        for (int px = px0; px < px1; ++px, d += db) {
          Fragment<P>(s, blend, x8, d, srow + cols[px - px0] * tb, diffuse, px, py, lut);
        }
      }
    }
  }
}

// An untextured flat quad: every pixel gets the same stage output (no
// texture samples as white), so opaque output is a plain fill of the rows and
// a translucent one a blend of one colour.
void SolidRect(const Stage& s, const Rect& r, uint32_t out) {
  PixelSurface& t = *s.target;
  uint32_t a = ChanA(out);
  if (!s.blend || a == 255) {
    t.Fill(r, FromArgb(s.targetFormat, out));
    return;
  }
  if (a == 0) return;
  const Format f = s.targetFormat;
  const size_t n = size_t(r.Width());
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* d = t.Row(y) + size_t(r.left) * size_t(t.bytes());
    if (f == Format::X8R8G8B8 || f == Format::A8R8G8B8) {
      const uint32_t x8 = f == Format::X8R8G8B8 ? 0xFF000000u : 0u;
      for (size_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, d + 4 * i, 4);
        v = BlendSrcAlpha(out, v | x8) | x8;
        std::memcpy(d + 4 * i, &v, 4);
      }
    } else {
      const int b = t.bytes();
      for (size_t i = 0; i < n; ++i) {
        uint8_t* p = d + i * size_t(b);
        StorePixel(p, b, FromArgb(f, BlendSrcAlpha(out, ToArgb(f, LoadPixel(p, b)))));
      }
    }
  }
}

// Stages whose output is, channel by channel, (t*w + k*(255-w) + 127) / 255
// of the texel channel t with constants w and k: SELECTARG of the texture or
// of a constant, MODULATE by a constant, BLEND*ALPHA towards a constant (a
// flat quad's diffuse and the factor are constants). Lanes are in memory
// order b, g, r, a; bias is k*(255-w) + 127.
struct LinearStage {
  uint16_t w[4], bias[4];
  bool Identity() const {
    for (int c = 0; c < 4; ++c)
      if (w[c] != 255) return false;
    return true;
  }
  bool ColourIdentity() const { return w[0] == 255 && w[1] == 255 && w[2] == 255; }
  bool Constant() const { return !w[0] && !w[1] && !w[2] && !w[3]; }
  // The alpha lane alone is a constant (DISABLE, SELECTARG of the diffuse).
  bool AlphaConstant(uint32_t* a) const {
    if (w[3] != 0) return false;
    *a = (bias[3] - 127u) / 255u;
    return true;
  }
};

struct Operand {
  bool tex;
  uint32_t c;
};

// One lane's op as (w, k); false for ops of another form.
bool LinearOp(DWORD op, Operand x, Operand y, uint32_t difA, uint32_t facA, uint32_t* w, uint32_t* k) {
  switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2: {
      Operand o = op == D3DTOP_SELECTARG1 ? x : y;
      *w = o.tex ? 255 : 0;
      *k = o.tex ? 0 : o.c;
      return true;
    }
    case D3DTOP_MODULATE:
      if (x.tex && y.tex) return false;
      *w = x.tex ? y.c : y.tex ? x.c : 0;
      *k = x.tex || y.tex ? 0 : Mul255(x.c, y.c);
      return true;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDFACTORALPHA: {
      uint32_t f = op == D3DTOP_BLENDDIFFUSEALPHA ? difA : facA;
      if (x.tex && y.tex) {
        *w = 255, *k = 0;
      } else if (x.tex) {
        *w = f, *k = y.c;
      } else if (y.tex) {
        *w = 255 - f, *k = x.c;
      } else {
        *w = 0, *k = Lerp255(x.c, y.c, f);
      }
      return true;
    }
    default:
      return false;
  }
}

bool MakeLinearStage(const Stage& s, uint32_t diffuse, LinearStage* out) {
  uint32_t difA = ChanA(diffuse), facA = ChanA(s.factor);
  auto operand = [&](DWORD sel, int shift) {
    uint32_t sel4 = sel & 0xF;
    uint32_t c = ((sel4 == D3DTA_TFACTOR ? s.factor : diffuse) >> shift) & 0xFF;
    return Operand{sel4 == D3DTA_TEXTURE, c};
  };
  for (int c = 0; c < 4; ++c) {
    int shift = 8 * c;
    uint32_t w = 0, k = 0;
    if (s.colorOp == D3DTOP_DISABLE) {
      k = (diffuse >> shift) & 0xFF;
    } else if (c == 3 && s.alphaOp == D3DTOP_DISABLE) {
      k = difA;
    } else {
      DWORD op = c == 3 ? s.alphaOp : s.colorOp;
      DWORD a1 = c == 3 ? s.alphaArg1 : s.colorArg1, a2 = c == 3 ? s.alphaArg2 : s.colorArg2;
      if (!LinearOp(op, operand(a1, shift), operand(a2, shift), difA, facA, &w, &k)) return false;
    }
    out->w[c] = uint16_t(w);
    out->bias[c] = uint16_t(k * (255 - w) + 127);
  }
  return true;
}

// The stage on a row of texels in place. Every lane value stays within
// 65152, where (v + 1 + (v >> 8)) >> 8 is v / 255.
void ApplyLinear(const LinearStage& ls, uint32_t* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  const __m128i w = _mm_setr_epi16(short(ls.w[0]), short(ls.w[1]), short(ls.w[2]), short(ls.w[3]),
                                   short(ls.w[0]), short(ls.w[1]), short(ls.w[2]), short(ls.w[3]));
  const __m128i b =
      _mm_setr_epi16(short(ls.bias[0]), short(ls.bias[1]), short(ls.bias[2]), short(ls.bias[3]),
                     short(ls.bias[0]), short(ls.bias[1]), short(ls.bias[2]), short(ls.bias[3]));
  auto lanes = [&](__m128i t) {
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, w), b);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i lo = lanes(_mm_unpacklo_epi8(t, zero)), hi = lanes(_mm_unpackhi_epi8(t, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    uint32_t t = p[i], o = 0;
    for (int c = 0; c < 4; ++c) {
      uint32_t v = ((t >> (8 * c)) & 0xFF) * ls.w[c] + ls.bias[c];
      o |= ((v + 1 + (v >> 8)) >> 8) << (8 * c);
    }
    p[i] = o;
  }
}

// Texels of one row as 0xAARRGGBB: contiguous from t0 when cols is null.
template <Format F>
void LoadTexels(uint32_t* out, const uint8_t* row, const uint8_t* t0, const int* cols, size_t n) {
  constexpr int kBytes = F == Format::A8R8G8B8 || F == Format::X8R8G8B8 ? 4 : 2;
  if (F == Format::A8R8G8B8 && !cols) {
    std::memcpy(out, t0, n * 4);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = cols ? row + size_t(cols[i]) * kBytes : t0 + i * kBytes;
    uint32_t raw;
    if constexpr (kBytes == 4) {
      std::memcpy(&raw, p, 4);
    } else {
      raw = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    }
    out[i] = ToArgb(F, raw);
  }
}

// A row of stage output written as the general path writes each pixel.
template <Format F>
void StoreRow(uint8_t* d, const uint32_t* out, size_t n, bool blend) {
  if constexpr (F == Format::A8R8G8B8 || F == Format::X8R8G8B8) {
    const uint32_t x8 = F == Format::X8R8G8B8 ? 0xFF000000u : 0u;
    if (!blend) {
      CopyRowArgb32(d, reinterpret_cast<const uint8_t*>(out), n, x8);
      return;
    }
    // Blended with the target's own alpha byte: its colour lanes do not
    // depend on it, and an X8 target gets 0xFF in every pixel written.
    BlendRowArgb32(d, reinterpret_cast<const uint8_t*>(out), n, 0);
    if (x8) {
      for (size_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, d + 4 * i, 4);
        v |= out[i] >> 24 ? x8 : 0u;
        std::memcpy(d + 4 * i, &v, 4);
      }
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      uint8_t* p = d + 2 * i;
      uint32_t o = out[i];
      if (blend) {
        uint32_t a = ChanA(o);
        if (a == 0) continue;
        if (a != 255) o = BlendSrcAlpha(o, ToArgb(F, uint32_t(p[0]) | uint32_t(p[1]) << 8));
      }
      uint32_t v = FromArgb(F, o);
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
    }
  }
}

template <Format TF, Format DF>
void LinearRows(const Stage& s, const LinearStage& ls, int px0, int px1, const std::vector<int>& cols,
                const std::vector<int>& rows, int py0, bool contiguous) {
  PixelSurface& t = *s.target;
  constexpr int kTexBytes = TF == Format::A8R8G8B8 || TF == Format::X8R8G8B8 ? 4 : 2;
  constexpr int kDstBytes = DF == Format::A8R8G8B8 || DF == Format::X8R8G8B8 ? 4 : 2;
  const size_t n = size_t(px1 - px0);
  const bool identity = ls.Identity();
  uint32_t alpha = 0;
  const bool opaque = ls.AlphaConstant(&alpha) && alpha == 255;
  const bool blend = s.blend && !opaque;
  thread_local std::vector<uint32_t> scratch;
  scratch.resize(n);
  for (size_t j = 0; j < rows.size(); ++j) {
    uint8_t* d = t.Row(py0 + int(j)) + px0 * kDstBytes;
    const uint8_t* srow = s.texture->Row(rows[j]);
    const uint8_t* t0 = srow + cols[0] * kTexBytes;
    // The copy of every screen capture: colour as it is, alpha made opaque.
    if constexpr (kTexBytes == 4 && kDstBytes == 4) {
      if (contiguous && opaque && ls.ColourIdentity()) {
        CopyRowArgb32(d, t0, n, 0xFF000000u);
        continue;
      }
    }
    LoadTexels<TF>(scratch.data(), srow, t0, contiguous ? nullptr : cols.data(), n);
    if (!identity) ApplyLinear(ls, scratch.data(), n);
    StoreRow<DF>(d, scratch.data(), n, blend);
  }
}

template <Format TF>
bool LinearRowsInto(const Stage& s, const LinearStage& ls, int px0, int px1, const std::vector<int>& cols,
                    const std::vector<int>& rows, int py0, bool contiguous) {
  switch (s.targetFormat) {
    case Format::A8R8G8B8:
      LinearRows<TF, Format::A8R8G8B8>(s, ls, px0, px1, cols, rows, py0, contiguous);
      return true;
    case Format::X8R8G8B8:
      LinearRows<TF, Format::X8R8G8B8>(s, ls, px0, px1, cols, rows, py0, contiguous);
      return true;
    case Format::R5G6B5:
      LinearRows<TF, Format::R5G6B5>(s, ls, px0, px1, cols, rows, py0, contiguous);
      return true;
    case Format::X1R5G5B5:
      LinearRows<TF, Format::X1R5G5B5>(s, ls, px0, px1, cols, rows, py0, contiguous);
      return true;
    case Format::A1R5G5B5:
      LinearRows<TF, Format::A1R5G5B5>(s, ls, px0, px1, cols, rows, py0, contiguous);
      return true;
    default:
      return false;
  }
}

// The rows of a textured flat quad through a linear stage; false when the
// formats have no such path.
bool DrawLinearRows(const Stage& s, const LinearStage& ls, int px0, int px1, const std::vector<int>& cols,
                    const std::vector<int>& rows, int py0, bool contiguous) {
  uint32_t alpha = 0;
  if (s.blend && ls.AlphaConstant(&alpha) && alpha == 0) return true;  // every pixel blends to nothing
  switch (s.textureFormat) {
    case Format::A8R8G8B8:
      return LinearRowsInto<Format::A8R8G8B8>(s, ls, px0, px1, cols, rows, py0, contiguous);
    case Format::X8R8G8B8:
      return LinearRowsInto<Format::X8R8G8B8>(s, ls, px0, px1, cols, rows, py0, contiguous);
    case Format::R5G6B5:
      return LinearRowsInto<Format::R5G6B5>(s, ls, px0, px1, cols, rows, py0, contiguous);
    case Format::X1R5G5B5:
      return LinearRowsInto<Format::X1R5G5B5>(s, ls, px0, px1, cols, rows, py0, contiguous);
    case Format::A1R5G5B5:
      return LinearRowsInto<Format::A1R5G5B5>(s, ls, px0, px1, cols, rows, py0, contiguous);
    default:
      return false;
  }
}

// Floor division stepped along a row without dividing: value = q*den + r.
struct Stepper {
  int64_t q, r, dq, dr, den;
  void Init(__int128 value, __int128 step, int64_t denominator) {
    den = denominator;
    q = FloorDiv(value, den);
    r = int64_t(value - __int128(q) * den);
    dq = FloorDiv(step, den);
    dr = int64_t(step - __int128(dq) * den);
  }
  // Without a branch: a scaled or rotated texture carries at no regular
  // pattern, so a branch here would mispredict on every other pixel.
  void Next() {
    q += dq;
    r += dr;
    const int64_t carry = -int64_t(r >= den);
    r -= den & carry;
    q -= carry;
  }
};

// One texel per pixel (every unscaled Blt): the texel of pixel centre p is
// floor((A0 - P0 + 256 p) / 256), with no division.
inline bool OneTexelPerPixel(int64_t P0, int64_t P1, int64_t A0, int64_t A1) {
  return A1 - A0 == P1 - P0 && P1 > P0 && A0 - P0 < (int64_t(1) << 40) && A0 - P0 > -(int64_t(1) << 40);
}

// Under one texel per pixel, (A0 - P0 + 256 p) >> 8 is ((A0 - P0) >> 8) + p:
// inside the texture at both ends, the texels of p0..p1-1 are consecutive from
// *first.
inline bool ConsecutiveTexels(int p0, int p1, int64_t P0, int64_t A0, int size, int* first) {
  const int64_t f = (A0 - P0 + int64_t(p0) * 256) >> 8, last = f + (p1 - 1 - p0);
  if (f < 0 || last >= size) return false;
  *first = int(f);
  return true;
}

// Texel index of every pixel centre p0..p1-1 along one axis of a quad:
// floor((A0*(P1-P0) + (p*256-P0)*(A1-A0)) / ((P1-P0)*256)), P1 > P0. Small
// quads (glyphs) are dominated by these divisions, so when every term stays
// well inside 64 bits the quotient is stepped exactly instead. True where
// the indices are known to be consecutive (one texel per pixel, all inside).
bool SampleAxis(int* out, int p0, int p1, int64_t P0, int64_t P1, int64_t A0, int64_t A1, int size,
                bool wrap) {
  if (OneTexelPerPixel(P0, P1, A0, A1)) {
    int first = 0;
    if (ConsecutiveTexels(p0, p1, P0, A0, size, &first)) {
      for (int p = p0; p < p1; ++p) out[p - p0] = first + (p - p0);
      return p1 > p0;
    }
    const int64_t base = A0 - P0;
    for (int p = p0; p < p1; ++p) {
      int64_t i = (base + int64_t(p) * 256) >> 8;
      out[p - p0] = i >= 0 && i < size ? int(i) : WrapIndex(i, size, wrap);
    }
    return false;
  }
  // One texel per pixel backwards (a mirrored Blt): the quotient is
  // floor((A0 + P0 - 256 p) / 256), so the texels count down by one.
  if (A1 - A0 == P0 - P1 && P1 > P0 && A0 + P0 < (int64_t(1) << 40) && A0 + P0 > -(int64_t(1) << 40)) {
    const int64_t first = (A0 + P0 - int64_t(p0) * 256) >> 8, last = first - (p1 - 1 - p0);
    if (first < size && last >= 0) {
      for (int p = p0; p < p1; ++p) out[p - p0] = int(first - (p - p0));
    } else {
      for (int p = p0; p < p1; ++p) {
        const int64_t i = first - (p - p0);
        out[p - p0] = i >= 0 && i < size ? int(i) : WrapIndex(i, size, wrap);
      }
    }
    return false;
  }
  __int128 den = __int128(P1) * 256 - __int128(P0) * 256;
  __int128 step = (__int128(A1) - A0) * 256;
  constexpr __int128 kSafe = __int128(1) << 48;
  if (den < kSafe && step < kSafe && step > -kSafe) {
    __int128 value = __int128(A0) * (P1 - P0) + __int128(int64_t(p0) * 256 - P0) * (A1 - A0);
    Stepper st;
    constexpr __int128 kFits = __int128(1) << 62;
    if (value < kFits && value > -kFits) {
      // Same floor quotients in 64-bit arithmetic.
      int64_t v = int64_t(value), dn = int64_t(den), sp = int64_t(step);
      st.den = dn;
      st.q = v / dn - (v % dn < 0 ? 1 : 0);
      st.r = v - st.q * dn;
      st.dq = sp / dn - (sp % dn < 0 ? 1 : 0);
      st.dr = sp - st.dq * dn;
    } else {
      st.Init(value, step, int64_t(den));
    }
    if (st.q < kSafe && st.q > -kSafe) {
      for (int p = p0; p < p1; ++p, st.Next()) {
        int64_t i = st.q;
        out[p - p0] = i >= 0 && i < size ? int(i) : WrapIndex(i, size, wrap);
      }
      return false;
    }
  }
  for (int p = p0; p < p1; ++p) {
    __int128 num = __int128(A0) * (P1 - P0) + __int128(int64_t(p) * 256 - P0) * (A1 - A0);
    out[p - p0] = WrapIndex(FloorDiv(num, __int128(P1 - P0) * 256), size, wrap);
  }
  return false;
}

inline int Wrap(int64_t i, int size, bool wrap, bool pow2) {
  if (wrap && pow2) return int(i & (size - 1));
  return WrapIndex(i, size, wrap);
}

// The texels a triangle's span samples, one after another (Bytes a pixel).
template <int Bytes>
void GatherTexels(uint8_t* out, size_t n, const uint8_t* base, size_t pitch, Stepper& su, Stepper& sv, int tw,
                  int th, bool wrapU, bool wrapV, bool pow2U, bool pow2V) {
  for (size_t i = 0; i < n; ++i, su.Next(), sv.Next()) {
    size_t u = size_t(Wrap(su.q, tw, wrapU, pow2U)), v = size_t(Wrap(sv.q, th, wrapV, pow2V));
    std::memcpy(out + i * Bytes, base + v * pitch + u * Bytes, Bytes);
  }
}

}  // namespace

void Device::Rasterise(DWORD type, const Vertex* v, UINT count) {
  if (type == D3DPT_TRIANGLESTRIP) {
    if (count == 4 && DrawAxisAlignedQuad(v)) return;
    for (UINT i = 0; i + 2 < count; ++i) {
      // Odd triangles of a strip keep the winding of the first.
      if (i & 1) {
        DrawTriangle(v[i + 1], v[i], v[i + 2]);
      } else {
        DrawTriangle(v[i], v[i + 1], v[i + 2]);
      }
    }
  } else if (type == D3DPT_TRIANGLELIST) {
    for (UINT i = 0; i + 2 < count; i += 3) DrawTriangle(v[i], v[i + 1], v[i + 2]);
  } else if (type == D3DPT_TRIANGLEFAN) {
    for (UINT i = 1; i + 1 < count; ++i) DrawTriangle(v[0], v[i], v[i + 1]);
  }
}

// What an axis-aligned quad covers: its corners in fixed point (x and u from
// the left edge to the right one, y and v from top to bottom) and the pixels
// whose centres are inside, clipped to the target.
struct QuadPlan {
  int64_t X0, X1, U0, U1, Y0, Y1, V0, V1;
  int px0, px1, py0, py1;
  uint32_t diffuse;
};

namespace {

enum class QuadShape { Other, Empty, Rect };

// Other for quads the triangles must draw (not axis-aligned, texture
// coordinates not following x and y, colour not flat); Empty when culled or
// no pixel centre is inside.
QuadShape PlanQuad(const Vertex* vin, int tw, int th, DWORD cull, const PixelSurface& t, QuadPlan* q) {
  Fixed f[4];
  // The library's quads: v1 under v0 and v2 beside it, texture coordinates
  // alike, the colour flat. Equal floats snap alike, so v0 and v3 give the
  // other two.
  const Vertex *a = vin, *b = vin + 1, *c = vin + 2, *d = vin + 3;
  if (b->x == a->x && b->y == d->y && c->x == d->x && c->y == a->y && b->u == a->u && c->u == d->u &&
      c->v == a->v && b->v == d->v && b->diffuse == a->diffuse && c->diffuse == a->diffuse &&
      d->diffuse == a->diffuse) {
    f[0] = ToFixed(*a, tw, th);
    f[3] = ToFixed(*d, tw, th);
    f[1] = {f[0].x, f[3].y, f[0].u, f[3].v, f[0].c};
    f[2] = {f[3].x, f[0].y, f[3].u, f[0].v, f[0].c};
  } else {
    for (int i = 0; i < 4; ++i) f[i] = ToFixed(vin[i], tw, th);
  }
  // A strip quad has v0 and v3 at opposite corners and v1, v2 at the others.
  if (f[0].x == f[3].x || f[0].y == f[3].y) return QuadShape::Other;
  bool shapeA = f[1].x == f[0].x && f[1].y == f[3].y && f[2].x == f[3].x && f[2].y == f[0].y;
  bool shapeB = f[1].x == f[3].x && f[1].y == f[0].y && f[2].x == f[0].x && f[2].y == f[3].y;
  if (!shapeA && !shapeB) return QuadShape::Other;
  // Texture coordinates must follow x and y separately (u alike where x is,
  // v where y is: two pairs each way), the colour be flat.
  const bool follows = shapeA ? f[1].u == f[0].u && f[2].u == f[3].u && f[2].v == f[0].v && f[1].v == f[3].v
                              : f[2].u == f[0].u && f[1].u == f[3].u && f[1].v == f[0].v && f[2].v == f[3].v;
  if (!follows || f[1].c != f[0].c || f[2].c != f[0].c || f[3].c != f[0].c) return QuadShape::Other;
  int64_t area = (f[1].x - f[0].x) * (f[2].y - f[0].y) - (f[1].y - f[0].y) * (f[2].x - f[0].x);
  if (Culled(cull, area)) return QuadShape::Empty;
  // Left/top edges inclusive, right/bottom exclusive, centres at integers.
  const Fixed& lo = f[0].x < f[3].x ? f[0] : f[3];
  const Fixed& hi = f[0].x < f[3].x ? f[3] : f[0];
  const Fixed& top = f[0].y < f[3].y ? f[0] : f[3];
  const Fixed& bot = f[0].y < f[3].y ? f[3] : f[0];
  q->X0 = lo.x, q->X1 = hi.x, q->U0 = lo.u, q->U1 = hi.u;
  q->Y0 = top.y, q->Y1 = bot.y, q->V0 = top.v, q->V1 = bot.v;
  q->px0 = int(std::max<int64_t>(0, FloorDiv(q->X0 + 255, 256)));
  q->px1 = int(std::min<int64_t>(t.width(), FloorDiv(q->X1 + 255, 256)));
  q->py0 = int(std::max<int64_t>(0, FloorDiv(q->Y0 + 255, 256)));
  q->py1 = int(std::min<int64_t>(t.height(), FloorDiv(q->Y1 + 255, 256)));
  q->diffuse = f[0].c;
  return q->px0 < q->px1 && q->py0 < q->py1 ? QuadShape::Rect : QuadShape::Empty;
}

}  // namespace

bool Device::DrawAxisAlignedQuad(const Vertex* vin) {
  int tw = texture_ ? texture_->pixels().width() : 1, th = texture_ ? texture_->pixels().height() : 1;
  QuadPlan q;
  const QuadShape shape = PlanQuad(vin, tw, th, rs_[D3DRS_CULLMODE], renderTarget_->pixels(), &q);
  if (shape != QuadShape::Rect) return shape == QuadShape::Empty;
  DrawPlannedQuad(q);
  return true;
}

void Device::DrawPlannedQuad(const QuadPlan& q) {
  const int tw = texture_ ? texture_->pixels().width() : 1, th = texture_ ? texture_->pixels().height() : 1;
  const int64_t X0 = q.X0, X1 = q.X1, U0 = q.U0, U1 = q.U1, Y0 = q.Y0, Y1 = q.Y1, V0 = q.V0, V1 = q.V1;
  const int px0 = q.px0, px1 = q.px1, py0 = q.py0, py1 = q.py1;
  Stage s = MakeStage(renderTarget_, texture_, rs_, tss_[0], samp_[0]);
  // Scratch per drawing thread: a frame draws hundreds of quads.
  uint32_t diffuse = q.diffuse;
  if (!s.texture) {
    SolidRect(s, Rect(px0, py0, px1, py1), s.Shade(0xFFFFFFFFu, diffuse));
    return;
  }
  const Path path = ChoosePath(s, diffuse);
  // Stages the row paths below do not cover, in one linear form per channel.
  LinearStage linear;
  const bool isLinear = path == Path::Generic && MakeLinearStage(s, diffuse, &linear);
  if (isLinear && linear.Constant()) {
    uint32_t out = 0;
    ApplyLinear(linear, &out, 1);
    SolidRect(s, Rect(px0, py0, px1, py1), out);
    return;
  }
  thread_local std::vector<int> cols, rows;
  cols.resize(static_cast<size_t>(px1 - px0));
  rows.resize(static_cast<size_t>(py1 - py0));
  // Consecutive columns (unscaled, unmirrored, unwrapped) step through the
  // texel row.
  const bool contiguous = SampleAxis(cols.data(), px0, px1, X0, X1, U0, U1, tw, s.wrapU);
  SampleAxis(rows.data(), py0, py1, Y0, Y1, V0, V1, th, s.wrapV);
  if (isLinear && DrawLinearRows(s, linear, px0, px1, cols, rows, py0, contiguous)) return;
  switch (path) {
    case Path::Argb32:
      RectRows<Path::Argb32>(s, px0, px1, cols, rows, py0, diffuse, contiguous);
      break;
    case Path::A1555To1555:
      RectRows<Path::A1555To1555>(s, px0, px1, cols, rows, py0, diffuse, contiguous);
      break;
    case Path::A1555To565:
      RectRows<Path::A1555To565>(s, px0, px1, cols, rows, py0, diffuse, contiguous);
      break;
    default:
      RectRows<Path::Generic>(s, px0, px1, cols, rows, py0, diffuse, contiguous);
      break;
  }
}

namespace {

// An unscaled copy of texel rows: n pixels a row from pixel (px, py) on, for
// `rows` rows, from texel (col, row) on; a mirrored one's pixels take the
// row's n texels from col on in reverse order.
struct RowCopy {
  int px, py, n, rows, col, row;
  bool mirrored = false;
};

// A band of copies drawn one after another, each row by row, as they would
// be one by one. A glyph's target rows are still cached when its neighbour
// is drawn: walking a band by target rows instead (every copy looked at for
// every row) saved no misses and cost a third more time.
struct Band {
  const RowCopy* copies;
  size_t count;
  uint8_t* dbase;
  size_t dpitch, db;
  const uint8_t* tbase;
  size_t tpitch, tb;
};

// Calls row(d, t, n) for every row of every copy that is not mirrored, and
// mirrored(d, t, c) once for each that is, with its first pixel and texel.
template <class Row, class Mirrored>
__attribute__((always_inline)) inline void WalkBandCopies(const Band& b, Row&& row, Mirrored&& mirrored) {
  for (size_t k = 0; k < b.count; ++k) {
    const RowCopy& c = b.copies[k];
    uint8_t* d = b.dbase + size_t(c.py) * b.dpitch + size_t(c.px) * b.db;
    const uint8_t* t = b.tbase + size_t(c.row) * b.tpitch + size_t(c.col) * b.tb;
    if (c.mirrored) {
      mirrored(d, t, c);
      continue;
    }
    const size_t n = size_t(c.n);
    for (int j = 0; j < c.rows; ++j, d += b.dpitch, t += b.tpitch) row(d, t, n);
  }
}

// Calls row(d, t, n) for every row of every copy, a mirrored row's texels
// reversed first, as the quads' gathered rows are.
template <class Row>
__attribute__((always_inline)) inline void WalkBand(const Band& b, Row&& row) {
  thread_local std::vector<uint8_t> reversed;
  WalkBandCopies(b, row, [&](uint8_t* d, const uint8_t* t, const RowCopy& c) {
    const size_t n = size_t(c.n);
    reversed.resize(n * b.tb);
    uint8_t* texels = reversed.data();
    for (int j = 0; j < c.rows; ++j, d += b.dpitch, t += b.tpitch) {
      if (b.tb == 4) {
        ReverseTexels32(texels, t, n);
      } else {
        for (size_t i = 0; i < n; ++i) std::memcpy(texels + b.tb * i, t + b.tb * (n - 1 - i), b.tb);
      }
      row(d, texels, n);
    }
  });
}

#if defined(KV_BLEND_AVX2)
struct ShortRowBlend {
  uint32_t x8;
  SelectLanes8 lanes;
  __attribute__((target("avx2"))) void operator()(uint8_t* d, const uint8_t* t, size_t n) const {
    BlendShortRowArgb32Avx2(d, t, n, x8, lanes);
  }
};

// A mirrored copy of a band, blended as a rectangle of rows that follow one
// another.
struct MirroredRectBlend {
  const Band& b;
  uint32_t x8;
  __attribute__((target("avx2"))) void operator()(uint8_t* d, const uint8_t* t, const RowCopy& c) const {
    const size_t rows = size_t(c.rows);
    BlendRectArgb32Avx2<true>({d, b.dpitch, t, b.tpitch, nullptr, rows, size_t(c.n)}, x8, true, rows <= 64);
  }
};

// The blended band with its rows inline. A mirrored copy (a sprite facing
// the other way) reverses its texels a vector at a time and asks for its
// rows ahead, as the quads' mirrored rows do.
__attribute__((target("avx2"))) void BlendBandArgb32Avx2(const Band& b, uint32_t x8) {
  WalkBandCopies(b, ShortRowBlend{x8, MakeSelectLanes8(x8)}, MirroredRectBlend{b, x8});
}
#endif

template <Path P>
void DrawBand(const Stage& s, const RowCopy* copies, size_t count) {
  PixelSurface& t = *s.target;
  const Band b{copies,
               count,
               t.Row(0),
               size_t(t.pitch()),
               size_t(t.bytes()),
               s.texture->Row(0),
               size_t(s.texture->pitch()),
               size_t(s.texture->bytes())};
  const bool blend = s.blend;
  const uint32_t x8 = s.targetFormat == Format::X8R8G8B8 ? 0xFF000000u : 0u;
  if constexpr (P == Path::Argb32) {
    if (!blend) {
      WalkBand(b, [&](uint8_t* d, const uint8_t* t0, size_t n) { CopyRowArgb32(d, t0, n, x8); });
      return;
    }
#if defined(KV_BLEND_AVX2)
    if (HasAvx2()) {
      BlendBandArgb32Avx2(b, x8);
      return;
    }
#endif
    WalkBand(b, [&](uint8_t* d, const uint8_t* t0, size_t n) { BlendRowArgb32(d, t0, n, x8); });
  } else {
    const uint16_t* lut = P == Path::A1555To565 ? Lut1555To565().data() : nullptr;
    WalkBand(b, [&](uint8_t* d, const uint8_t* t0, size_t n) { KeyRow1555(d, t0, n, lut, blend); });
  }
}

}  // namespace

namespace {

// Copies collected into bands and drawn when a band is full, when a quad of
// another kind must be drawn between them, and at the end.
class BandQueue {
 public:
  explicit BandQueue(const Stage& s) : s_(s) { band_.clear(); }
  ~BandQueue() { Flush(); }
  void Add(Path path, const RowCopy& c) {
    constexpr size_t kBandCopies = 256;
    if (!band_.empty() && (path != path_ || band_.size() >= kBandCopies)) Flush();
    path_ = path;
    band_.push_back(c);
  }
  void Flush() {
    if (band_.empty()) return;
    switch (path_) {
      case Path::Argb32:
        DrawBand<Path::Argb32>(s_, band_.data(), band_.size());
        break;
      case Path::A1555To1555:
        DrawBand<Path::A1555To1555>(s_, band_.data(), band_.size());
        break;
      default:
        DrawBand<Path::A1555To565>(s_, band_.data(), band_.size());
        break;
    }
    band_.clear();
  }

 private:
  const Stage& s_;
  // Scratch per drawing thread: a frame draws a hundred runs.
  static thread_local std::vector<RowCopy> band_;
  Path path_ = Path::Generic;
};

thread_local std::vector<RowCopy> BandQueue::band_;

bool CopiesByRows(const Stage& s, Texture* texture, const Surface* target) {
  // Only stages whose output is the texel draw copies by rows; MODULATE
  // passes the texel for white alone, so white tells for every colour. A
  // texture drawn onto itself reads what earlier copies wrote: quad by quad.
  return s.texture && ChoosePath(s, 0xFFFFFFFFu) != Path::Generic && texture->level0() != target;
}

}  // namespace

void Device::RasteriseQuads(const Vertex* v, size_t quads) {
  Stage s = MakeStage(renderTarget_, texture_, rs_, tss_[0], samp_[0]);
  if (!CopiesByRows(s, texture_, renderTarget_)) {
    for (size_t q = 0; q < quads; ++q) Rasterise(D3DPT_TRIANGLESTRIP, v + 4 * q, 4);
    return;
  }
  const int tw = s.texture->width(), th = s.texture->height();
  const DWORD cull = rs_[D3DRS_CULLMODE];
  BandQueue bands(s);
  for (size_t q = 0; q < quads; ++q) {
    const Vertex* quad = v + 4 * q;
    QuadPlan p;
    const QuadShape shape = PlanQuad(quad, tw, th, cull, *s.target, &p);
    if (shape == QuadShape::Empty) continue;
    RowCopy c{p.px0, p.py0, p.px1 - p.px0, p.py1 - p.py0, 0, 0};
    const Path path = shape == QuadShape::Rect ? ChoosePath(s, p.diffuse) : Path::Generic;
    // Exactly the texels the quad's sampling gives: one per pixel, all inside.
    const bool rows = path != Path::Generic && OneTexelPerPixel(p.X0, p.X1, p.U0, p.U1) &&
                      OneTexelPerPixel(p.Y0, p.Y1, p.V0, p.V1) &&
                      ConsecutiveTexels(p.px0, p.px1, p.X0, p.U0, tw, &c.col) &&
                      ConsecutiveTexels(p.py0, p.py1, p.Y0, p.V0, th, &c.row);
    if (!rows) {
      bands.Flush();
      // Planned as Rasterise would plan it (the same texture, target and culling).
      if (shape == QuadShape::Rect)
        DrawPlannedQuad(p);
      else
        Rasterise(D3DPT_TRIANGLESTRIP, quad, 4);
      continue;
    }
    bands.Add(path, c);
  }
}

void CopyQuad(Vertex* v, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int tw, int th,
              D3DCOLOR color) {
  float ftw = tw > 0 ? float(tw) : 1.0f, fth = th > 0 ? float(th) : 1.0f;
  float l = float(x) - 0.5f, t = float(y) - 0.5f, r = float(x + w) - 0.5f, b = float(y + h) - 0.5f;
  float u0 = float(sx) / ftw, v0 = float(sy) / fth, u1 = float(sx + sw) / ftw, v1 = float(sy + sh) / fth;
  v[0] = {l, t, 0.0f, 1.0f, color, u0, v0};
  v[1] = {l, b, 0.0f, 1.0f, color, u0, v1};
  v[2] = {r, t, 0.0f, 1.0f, color, u1, v0};
  v[3] = {r, b, 0.0f, 1.0f, color, u1, v1};
}

void Device::RasteriseCopies(const TexelCopy* copies, size_t n, int tw, int th) {
  Stage s = MakeStage(renderTarget_, texture_, rs_, tss_[0], samp_[0]);
  auto asQuad = [&](const TexelCopy& c) {
    Vertex q[4];
    CopyQuad(q, c.x, c.y, c.w, c.h, c.sx, c.sy, c.mirrored ? -c.w : c.w, c.h, tw, th, c.color);
    Rasterise(D3DPT_TRIANGLESTRIP, q, 4);
  };
  // The quad's corners snap to (256 x - 128, 256 sx) and so on exactly while
  // the positions are well inside a float's integers and the texels below
  // 2^15 (sx / tw is then within sx / 2^16 of its 256th), with the texture
  // the coordinates were made for and culling off. A mirrored quad's u runs
  // from 256 sx down to 256 (sx - w), so pixel p samples texel sx + x - 1 - p.
  if (!CopiesByRows(s, texture_, renderTarget_) || tw != s.texture->width() || th != s.texture->height() ||
      tw > 32768 || th > 32768 || rs_[D3DRS_CULLMODE] != D3DCULL_NONE) {
    for (size_t k = 0; k < n; ++k) asQuad(copies[k]);
    return;
  }
  const PixelSurface& t = *s.target;
  constexpr int kPlaces = 1 << 22;
  D3DCOLOR lastColor = 0;
  Path lastPath = Path::Generic;
  BandQueue bands(s);
  for (size_t k = 0; k < n; ++k) {
    const TexelCopy& c = copies[k];
    const int u0 = c.mirrored ? c.sx - c.w : c.sx;
    const bool exact = c.w > 0 && c.h > 0 && c.x > -kPlaces && c.y > -kPlaces && c.x < kPlaces - c.w &&
                       c.y < kPlaces - c.h && u0 >= 0 && c.sy >= 0 && u0 < 32768 - c.w && c.sy < 32768 - c.h;
    // A run's copies mostly share their colour.
    if (k == 0 || c.color != lastColor) {
      lastColor = c.color;
      lastPath = ChoosePath(s, c.color);
    }
    const Path path = exact ? lastPath : Path::Generic;
    if (path == Path::Generic) {
      bands.Flush();
      asQuad(c);
      continue;
    }
    const int px0 = std::max(0, c.x), px1 = std::min(t.width(), c.x + c.w);
    const int py0 = std::max(0, c.y), py1 = std::min(t.height(), c.y + c.h);
    if (px0 >= px1 || py0 >= py1) continue;
    // A mirrored copy's lowest texel is the one of its last pixel.
    const int col = c.mirrored ? c.sx + c.x - px1 : c.sx + (px0 - c.x);
    const RowCopy r{px0, py0, px1 - px0, py1 - py0, col, c.sy + (py0 - c.y), c.mirrored};
    // Texels past the texture's edge are clamped or wrapped: the quad draws those.
    if (r.col + r.n > tw || r.row + r.rows > th) {
      bands.Flush();
      asQuad(c);
      continue;
    }
    bands.Add(path, r);
  }
}

void Device::DrawTriangle(const Vertex& va, const Vertex& vb, const Vertex& vc) {
  int tw = texture_ ? texture_->pixels().width() : 1, th = texture_ ? texture_->pixels().height() : 1;
  Fixed p[3] = {ToFixed(va, tw, th), ToFixed(vb, tw, th), ToFixed(vc, tw, th)};
  constexpr int64_t kLimit = int64_t(1) << 24;  // 65536 px either way
  for (const Fixed& q : p) {
    if (q.x > kLimit || q.x < -kLimit || q.y > kLimit || q.y < -kLimit) return;
    // Texture coordinates beyond 2^23 texels wrap to the same texels; bound
    // them so the stepping below stays inside 64 bits.
    if (q.u > kLimit * 64 || q.u < -kLimit * 64 || q.v > kLimit * 64 || q.v < -kLimit * 64) return;
  }
  int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
  if (area == 0 || Culled(rs_[D3DRS_CULLMODE], area)) return;
  if (area < 0) {
    std::swap(p[1], p[2]);
    area = -area;
  }
  Stage s = MakeStage(renderTarget_, texture_, rs_, tss_[0], samp_[0]);
  PixelSurface& t = *s.target;
  int64_t minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
  int64_t minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
  int px0 = int(std::max<int64_t>(0, FloorDiv(minX + 255, 256)));
  int px1 = int(std::min<int64_t>(t.width() - 1, FloorDiv(maxX, 256)));
  int py0 = int(std::max<int64_t>(0, FloorDiv(minY + 255, 256)));
  int py1 = int(std::min<int64_t>(t.height() - 1, FloorDiv(maxY, 256)));
  if (px0 > px1 || py0 > py1) return;
  // Edge k is opposite vertex k; its function weighs vertex k. A pixel on an
  // edge belongs to the triangle when the edge is a top or a left edge.
  struct Edge {
    int64_t ax, ay, dx, dy;
    int64_t bias;  // 0 for top-left edges, 1 otherwise: w - bias >= 0 inside
  } e[3];
  for (int k = 0; k < 3; ++k) {
    const Fixed& a = p[(k + 1) % 3];
    const Fixed& b = p[(k + 2) % 3];
    bool topLeft = (b.y == a.y && b.x > a.x) || (b.y < a.y);
    e[k] = {a.x, a.y, b.x - a.x, b.y - a.y, topLeft ? 0 : 1};
  }
  bool flat = p[0].c == p[1].c && p[0].c == p[2].c;
  Path path = flat ? ChoosePath(s, p[0].c) : Path::Generic;
  const uint16_t* lut = path == Path::A1555To565 ? Lut1555To565().data() : nullptr;
  const bool blend = s.blend;
  const uint32_t x8 = s.targetFormat == Format::X8R8G8B8 ? 0xFF000000u : 0u;
  int64_t den = area * 256;
  __int128 dun = 0, dvn = 0;
  for (int k = 0; k < 3; ++k) {
    dun += __int128(-e[k].dy * 256) * p[k].u;
    dvn += __int128(-e[k].dy * 256) * p[k].v;
  }
  bool pow2U = (tw & (tw - 1)) == 0, pow2V = (th & (th - 1)) == 0;
  int db = t.bytes(), tb = s.texture ? s.texture->bytes() : 0;
  const int64_t step[3] = {-e[0].dy * 256, -e[1].dy * 256, -e[2].dy * 256};
  // Locals, not the stage's members: stores through byte pointers would make
  // the compiler reload those for every texel.
  const uint8_t* texBase = s.texture ? s.texture->Row(0) : nullptr;
  const size_t texPitch = s.texture ? size_t(s.texture->pitch()) : 0;
  const bool wrapU = s.wrapU, wrapV = s.wrapV;
  thread_local std::vector<uint8_t> gathered;
  for (int py = py0; py <= py1; ++py) {
    const int64_t Y = int64_t(py) * 256;
    // The row's span: each edge function is linear along the row, so the
    // pixels inside all three form one run, found without testing each pixel.
    int lo = px0, hi = px1;
    for (int k = 0; k < 3 && lo <= hi; ++k) {
      int64_t w0 = e[k].dx * (Y - e[k].ay) - e[k].dy * (int64_t(px0) * 256 - e[k].ax) - e[k].bias;
      if (step[k] == 0) {
        if (w0 < 0) lo = hi + 1;
      } else if (step[k] > 0) {
        if (w0 < 0) {
          int64_t n = (-w0 + step[k] - 1) / step[k];
          lo = int(std::max<int64_t>(lo, int64_t(px0) + n));
        }
      } else {
        if (w0 < 0) {
          lo = hi + 1;
        } else {
          hi = int(std::min<int64_t>(hi, int64_t(px0) + w0 / -step[k]));
        }
      }
    }
    if (lo > hi) continue;
    int64_t X = int64_t(lo) * 256;
    int64_t w[3];
    __int128 un = 0, vn = 0;
    for (int k = 0; k < 3; ++k) {
      w[k] = e[k].dx * (Y - e[k].ay) - e[k].dy * (X - e[k].ax);
      un += __int128(w[k]) * p[k].u;
      vn += __int128(w[k]) * p[k].v;
    }
    Stepper su, sv;
    su.Init(un, dun, den);
    sv.Init(vn, dvn, den);
    uint8_t* d = t.Row(py) + lo * db;
    if (path != Path::Generic) {
      // The span's texels gathered into a row, then the row written as an
      // axis-aligned quad's rows are: the same arithmetic, in vector lanes.
      const size_t n = size_t(hi - lo + 1);
      gathered.resize(n * size_t(tb));
      uint8_t* g = gathered.data();
      if (tb == 4) {
        GatherTexels<4>(g, n, texBase, texPitch, su, sv, tw, th, wrapU, wrapV, pow2U, pow2V);
      } else {
        GatherTexels<2>(g, n, texBase, texPitch, su, sv, tw, th, wrapU, wrapV, pow2U, pow2V);
      }
      if (path == Path::Argb32) {
        if (blend) {
          BlendRowArgb32(d, g, n, x8);
        } else {
          CopyRowArgb32(d, g, n, x8);
        }
      } else {
        KeyRow1555(d, g, n, lut, blend);
      }
      continue;
    }
    for (int px = lo; px <= hi; ++px, d += db) {
      int u = Wrap(su.q, tw, s.wrapU, pow2U), v = Wrap(sv.q, th, s.wrapV, pow2V);
      uint32_t diffuse = p[0].c;
      if (!flat) {
        uint32_t ch[4];
        for (int c = 0; c < 4; ++c) {
          int sh = 24 - 8 * c;
          __int128 n = __int128(w[0]) * ((p[0].c >> sh) & 0xFF) + __int128(w[1]) * ((p[1].c >> sh) & 0xFF) +
                       __int128(w[2]) * ((p[2].c >> sh) & 0xFF);
          ch[c] = uint32_t(std::clamp<int64_t>(FloorDiv(n * 2 + area, __int128(area) * 2), 0, 255));
        }
        diffuse = MakeArgb(ch[0], ch[1], ch[2], ch[3]);
      }
      s.Write(px, py, s.Shade(s.Texel(u, v), diffuse));
      for (int k = 0; k < 3; ++k) w[k] += step[k];
      su.Next();
      sv.Next();
    }
  }
}

HRESULT Device::GetRenderTargetData(Surface* rt, Surface* dst) {
  if (!rt || !dst || !rt->isRenderTarget() || dst->desc_.Pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  PixelSurface &s = rt->pixels(), &d = dst->pixels();
  if (s.width() != d.width() || s.height() != d.height() || s.format() != d.format())
    return D3DERR_INVALIDCALL;
  CopyRect(d, 0, 0, s, s.bounds(), false, 0, 0);
  return D3D_OK;
}

HRESULT Device::UpdateSurface(Surface* src, const RECT* srcRect, Surface* dst, const POINT* point) {
  if (!src || !dst || src->desc_.Pool != D3DPOOL_SYSTEMMEM || dst->desc_.Pool != D3DPOOL_DEFAULT) {
    return D3DERR_INVALIDCALL;
  }
  PixelSurface &s = src->pixels(), &d = dst->pixels();
  if (s.format() != d.format()) return D3DERR_INVALIDCALL;
  Rect r = srcRect ? *srcRect : s.bounds();
  int dx = point ? point->x : 0, dy = point ? point->y : 0;
  if (!RectInside(r, s.bounds()) || !RectInside({dx, dy, dx + r.Width(), dy + r.Height()}, d.bounds())) {
    return D3DERR_INVALIDCALL;
  }
  CopyRect(d, dx, dy, s, r, false, 0, 0);
  return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
  if (Hw().deviceLost()) return D3DERR_DEVICELOST;
  if (inScene_) return D3DERR_INVALIDCALL;
  if (pp_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) Hw().WaitVerticalBlank();
  if (Hw().sink) Hw().sink->SubmitFrame(backBuffer_->pixels(), nullptr);
  return D3D_OK;
}

HRESULT Device::TestCooperativeLevel() const {
  if (!Hw().deviceLost()) return D3D_OK;
  return Hw().canReset() ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
}

HRESULT Device::Reset(PresentParameters* pp) {
  if (!pp) return D3DERR_INVALIDCALL;
  if (Hw().deviceLost() && !Hw().canReset()) return D3DERR_DEVICELOST;
  // Everything in the default pool must be gone first, the back buffer
  // included (the device's own reference and the render-target binding).
  int bound = renderTarget_ == backBuffer_ ? 2 : 1;
  if (defaultObjects_ > 0 || resetBlockers_ > 0 || int(backBuffer_->refCount()) > bound) {
    return D3DERR_INVALIDCALL;
  }
  if (renderTarget_ != backBuffer_) return D3DERR_INVALIDCALL;
  PresentParameters keep = pp_;
  pp_ = *pp;
  if (!MakeBackBuffer()) {
    pp_ = keep;
    MakeBackBuffer();
    return D3DERR_INVALIDCALL;
  }
  *pp = pp_;
  SafeRelease(texture_);
  SafeRelease(stream_);
  SafeRelease(indices_);
  fvf_ = 0;
  inScene_ = false;
  ResetStates();
  Hw().DeviceWasReset();
  return D3D_OK;
}

HRESULT Device::SetDialogBoxMode(BOOL on) {
  if (Hw().Fails(Fault::SetDialogBoxMode)) return D3DERR_INVALIDCALL;
  // Dialog mode needs a lockable back buffer, as on the real device.
  if (on && !(pp_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) return D3DERR_INVALIDCALL;
  dialogMode_ = on != 0;
  return D3D_OK;
}

}  // namespace soft::d3d
