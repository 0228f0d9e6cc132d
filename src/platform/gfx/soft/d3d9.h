// The emulated 3D device of the Direct3D 9 kind, drawing on the CPU: device
// caps, formats and present parameters, textures and render targets with
// their pools, Clear, pre-transformed textured triangles (vertex format
// 0x144: x, y, z, rhw, diffuse, u, v), stage-0 colour and alpha operations,
// source-alpha blending that also blends destination alpha, point sampling
// with wrap, locks, render-target read-back and upload, Present,
// TestCooperativeLevel and Reset.
//
// Mapping to the interfaces the graphics library is written against:
//   Direct3DCreate9            -> soft::d3d::Direct3DCreate9
//   IDirect3D9                 -> soft::d3d::Direct3D9
//   IDirect3DDevice9           -> soft::d3d::Device
//   IDirect3DTexture9          -> soft::d3d::Texture
//   IDirect3DSurface9          -> soft::d3d::Surface
//   IDirect3DVertexBuffer9     -> soft::d3d::VertexBuffer
//   IDirect3DIndexBuffer9      -> soft::d3d::IndexBuffer
//   D3DCAPS9 / D3DDISPLAYMODE / D3DPRESENT_PARAMETERS / D3DSURFACE_DESC / D3DLOCKED_RECT
//                              -> Caps / DisplayMode / PresentParameters / SurfaceDescription / LockedRect
// Method names, argument orders, constants and result codes follow those
// interfaces. Only the subset the graphics library uses is there: one mip
// level, blending off or SRCALPHA/INVSRCALPHA, point sampling, stage 0.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "os/win32_defs.h"
#include "platform/gfx/soft/com.h"
#include "platform/gfx/soft/surface.h"

namespace soft::gdi {
class Dc;
}

namespace soft::d3d {

using D3DCOLOR = uint32_t;
using INT = int32_t;
using D3DFORMAT = Format;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = int32_t(0x8876017Cu);
constexpr HRESULT D3DERR_DEVICELOST = int32_t(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = int32_t(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = int32_t(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = int32_t(0x8876086Cu);

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr DWORD D3DDEVTYPE_HAL = 1;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DSWAPEFFECT_DISCARD = 1;
constexpr DWORD D3DSWAPEFFECT_FLIP = 2;
constexpr DWORD D3DSWAPEFFECT_COPY = 3;
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr DWORD D3DBACKBUFFER_TYPE_MONO = 0;

constexpr DWORD D3DPOOL_DEFAULT = 0;
constexpr DWORD D3DPOOL_MANAGED = 1;
constexpr DWORD D3DPOOL_SYSTEMMEM = 2;
constexpr DWORD D3DPOOL_SCRATCH = 3;
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr Format D3DFMT_INDEX16 = Format(101);

constexpr DWORD D3DRTYPE_SURFACE = 1;
constexpr DWORD D3DRTYPE_TEXTURE = 3;

// Render states.
constexpr DWORD D3DRS_ZENABLE = 7;
constexpr DWORD D3DRS_SRCBLEND = 19;
constexpr DWORD D3DRS_DESTBLEND = 20;
constexpr DWORD D3DRS_CULLMODE = 22;
constexpr DWORD D3DRS_ALPHABLENDENABLE = 27;
constexpr DWORD D3DRS_TEXTUREFACTOR = 60;
constexpr DWORD D3DRS_LIGHTING = 137;
constexpr DWORD D3DRS_COLORVERTEX = 141;
constexpr DWORD D3DRS_DIFFUSEMATERIALSOURCE = 145;
constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;
constexpr DWORD D3DMCS_MATERIAL = 0;
constexpr DWORD D3DMCS_COLOR1 = 1;

// Texture-stage states, operations and arguments.
constexpr DWORD D3DTSS_COLOROP = 1;
constexpr DWORD D3DTSS_COLORARG1 = 2;
constexpr DWORD D3DTSS_COLORARG2 = 3;
constexpr DWORD D3DTSS_ALPHAOP = 4;
constexpr DWORD D3DTSS_ALPHAARG1 = 5;
constexpr DWORD D3DTSS_ALPHAARG2 = 6;
constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTOP_MODULATE2X = 5;
constexpr DWORD D3DTOP_MODULATE4X = 6;
constexpr DWORD D3DTOP_ADD = 7;
constexpr DWORD D3DTOP_ADDSIGNED = 8;
constexpr DWORD D3DTOP_SUBTRACT = 10;
constexpr DWORD D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr DWORD D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr DWORD D3DTOP_BLENDFACTORALPHA = 14;
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTA_TFACTOR = 3;

// Sampler states.
constexpr DWORD D3DSAMP_ADDRESSU = 1;
constexpr DWORD D3DSAMP_ADDRESSV = 2;
constexpr DWORD D3DSAMP_MAGFILTER = 5;
constexpr DWORD D3DSAMP_MINFILTER = 6;
constexpr DWORD D3DTADDRESS_WRAP = 1;
constexpr DWORD D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTEXF_POINT = 1;

constexpr DWORD D3DPT_TRIANGLELIST = 4;
constexpr DWORD D3DPT_TRIANGLESTRIP = 5;
constexpr DWORD D3DPT_TRIANGLEFAN = 6;
constexpr DWORD D3DCLEAR_TARGET = 0x1;

constexpr DWORD D3DFVF_XYZRHW = 0x4;
constexpr DWORD D3DFVF_DIFFUSE = 0x40;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

// Caps bits.
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr DWORD D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
constexpr DWORD D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x20;

// One vertex of format 0x144 (28 bytes).
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};
static_assert(sizeof(Vertex) == 28);

// An unscaled copy of w x h texels from (sx, sy) to the pixels at (x, y).
// A mirrored one reads its rows right to left from the texel column left of
// sx (the quad of a Blt whose source width is -w): pixel x + i takes texel
// sx - 1 - i.
struct TexelCopy {
  int x, y, w, h, sx, sy;
  D3DCOLOR color;
  bool mirrored = false;
};

// The quad of a copy or a stretch as the graphics library draws it: corners
// on the pixel edges (x - 0.5, y - 0.5) to (x + w - 0.5, y + h - 0.5),
// texture coordinates sx / tw to (sx + sw) / tw (and so for y), in strip
// order (four vertices), the colour flat.
void CopyQuad(Vertex* v, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int tw, int th,
              D3DCOLOR color);

struct Caps {
  DWORD DeviceType = D3DDEVTYPE_HAL;
  UINT AdapterOrdinal = 0;
  DWORD Caps = 0, Caps2 = 0, Caps3 = 0;
  DWORD PresentationIntervals = 0;
  DWORD TextureCaps = 0;
  DWORD MaxTextureWidth = 0, MaxTextureHeight = 0;
};

struct DisplayMode {
  UINT Width = 0, Height = 0, RefreshRate = 0;
  soft::Format Format = soft::Format::Unknown;
};

struct PresentParameters {
  UINT BackBufferWidth = 0;
  UINT BackBufferHeight = 0;
  Format BackBufferFormat = Format::Unknown;
  UINT BackBufferCount = 0;
  DWORD MultiSampleType = 0;
  DWORD MultiSampleQuality = 0;
  DWORD SwapEffect = 0;
  HWND hDeviceWindow = nullptr;
  BOOL Windowed = 0;
  BOOL EnableAutoDepthStencil = 0;
  Format AutoDepthStencilFormat = Format::Unknown;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT PresentationInterval = 0;
};

struct SurfaceDescription {
  soft::Format Format = soft::Format::Unknown;
  DWORD Type = 0;
  DWORD Usage = 0;
  DWORD Pool = 0;
  DWORD MultiSampleType = 0;
  DWORD MultiSampleQuality = 0;
  UINT Width = 0, Height = 0;
};

struct LockedRect {
  INT Pitch = 0;
  void* pBits = nullptr;
};

struct POINT {
  LONG x = 0, y = 0;
};

class Device;
class Texture;

class Surface : public RefCounted {
 public:
  // A texture level shares its texture's reference count.
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT LockRect(LockedRect* out, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();
  HRESULT GetDesc(SurfaceDescription* desc) const;
  // A device context on the surface (any format: the library measures text
  // through it on its work surface, whatever the texture format is).
  HRESULT GetDC(gdi::Dc** out);
  HRESULT ReleaseDC(gdi::Dc* dc);

  PixelSurface& pixels() { return *pixels_; }
  const PixelSurface& pixels() const { return *pixels_; }
  const SurfaceDescription& desc() const { return desc_; }
  bool isRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
  Texture* container() const { return container_; }

 private:
  friend class Device;
  friend class Texture;
  Surface(Device* device, const SurfaceDescription& desc, bool lockable, Texture* container);
  ~Surface() override;
  Device* device_;
  SurfaceDescription desc_;
  std::unique_ptr<PixelSurface> pixels_;
  bool lockable_;
  bool locked_ = false;
  Texture* container_;
  int64_t vram_ = 0;
  gdi::Dc* dc_ = nullptr;
  bool tracked_ = false;  // counted among the default-pool objects
  bool holdsDevice_ = true;
};

class Texture : public RefCounted {
 public:
  HRESULT GetSurfaceLevel(UINT level, Surface** out);
  HRESULT GetLevelDesc(UINT level, SurfaceDescription* desc) const;
  HRESULT LockRect(UINT level, LockedRect* out, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);
  DWORD GetLevelCount() const { return 1; }

  Surface* level0() const { return level_; }
  PixelSurface& pixels() { return level_->pixels(); }

 private:
  friend class Device;
  friend class Surface;
  Texture(Device* device, const SurfaceDescription& desc);
  ~Texture() override;
  Device* device_;
  Surface* level_ = nullptr;
};

// The bytes of a vertex or an index buffer: one lock at a time, counted in
// its device's default pool while it lives.
class LinearBuffer : public RefCounted {
 public:
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 protected:
  LinearBuffer(Device* device, UINT length, DWORD pool);
  ~LinearBuffer() override;

 private:
  Device* device_;
  DWORD pool_;
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
};

class VertexBuffer : public LinearBuffer {
 private:
  friend class Device;
  VertexBuffer(Device* device, UINT length, DWORD pool) : LinearBuffer(device, length, pool) {}
  ~VertexBuffer() override = default;
};

class IndexBuffer : public LinearBuffer {
 private:
  friend class Device;
  IndexBuffer(Device* device, UINT length, DWORD pool) : LinearBuffer(device, length, pool) {}
  ~IndexBuffer() override = default;
};

class Direct3D9;

class Device : public RefCounted {
 public:
  HRESULT GetDeviceCaps(Caps* caps) const;
  HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, Surface** out);
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, Format format, DWORD pool,
                        Texture** out, void* shared);
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, Format format, DWORD pool, Surface** out,
                                      void* shared);
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool, VertexBuffer** out,
                             void* shared);
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, Format format, DWORD pool, IndexBuffer** out,
                            void* shared);

  HRESULT SetRenderState(DWORD state, DWORD value);
  HRESULT GetRenderState(DWORD state, DWORD* value) const;
  HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value);
  HRESULT GetSamplerState(DWORD sampler, DWORD type, DWORD* value) const;
  HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value);
  HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) const;
  HRESULT SetTexture(DWORD stage, Texture* texture);
  HRESULT SetStreamSource(UINT stream, VertexBuffer* vb, UINT offset, UINT stride);
  HRESULT SetFVF(DWORD fvf);
  HRESULT SetIndices(IndexBuffer* ib);

  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT SetRenderTarget(DWORD index, Surface* target);
  HRESULT GetRenderTarget(DWORD index, Surface** out);
  HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
  HRESULT DrawPrimitive(DWORD type, UINT startVertex, UINT primitiveCount);
  HRESULT DrawIndexedPrimitive(DWORD type, INT baseVertex, UINT minIndex, UINT numVertices, UINT startIndex,
                               UINT primitiveCount);
  HRESULT DrawPrimitiveUP(DWORD type, UINT primitiveCount, const void* data, UINT stride);

  HRESULT GetRenderTargetData(Surface* renderTarget, Surface* destination);
  HRESULT UpdateSurface(Surface* source, const RECT* sourceRect, Surface* destination,
                        const POINT* destPoint);
  HRESULT Present(const RECT* src, const RECT* dst, HWND window, const void* dirty);
  HRESULT TestCooperativeLevel() const;
  HRESULT Reset(PresentParameters* pp);
  HRESULT SetDialogBoxMode(BOOL on);

  // Emulation side.
  const PresentParameters& presentParameters() const { return pp_; }
  bool dialogMode() const { return dialogMode_; }
  int defaultPoolObjects() const { return defaultObjects_; }
  // D3DX objects that hold device resources until OnLostDevice.
  void AddResetBlocker() { ++resetBlockers_; }
  void RemoveResetBlocker() { --resetBlockers_; }
  // Draws a triangle list/strip/fan of format-0x144 vertices into the
  // current render target with the current states (used by D3DX too).
  void Rasterise(DWORD type, const Vertex* v, UINT count);
  // Quads of four strip vertices each, drawn as Rasterise draws each in turn
  // (the same pixels), unscaled copies of neighbouring rows together.
  void RasteriseQuads(const Vertex* v, size_t quads);
  // Copies drawn as RasteriseQuads draws their CopyQuad quads (texture
  // coordinates over tw x th), without the vertices where the quads are
  // known to be plain copies.
  void RasteriseCopies(const TexelCopy* copies, size_t n, int tw, int th);

 private:
  friend class Direct3D9;
  friend class Surface;
  friend class Texture;
  friend class LinearBuffer;
  Device(Direct3D9* d3d, const PresentParameters& pp, HWND focus);
  ~Device() override;
  bool MakeBackBuffer();
  void ResetStates();
  void TrackDefault(DWORD pool, int delta) {
    if (pool == D3DPOOL_DEFAULT) defaultObjects_ += delta;
  }
  void DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
  bool DrawAxisAlignedQuad(const Vertex* v);
  void DrawPlannedQuad(const struct QuadPlan& q);

  Direct3D9* d3d_;
  PresentParameters pp_;
  HWND focus_;
  Surface* backBuffer_ = nullptr;
  Surface* renderTarget_ = nullptr;
  Texture* texture_ = nullptr;
  VertexBuffer* stream_ = nullptr;
  UINT streamOffset_ = 0, streamStride_ = 0;
  IndexBuffer* indices_ = nullptr;
  DWORD fvf_ = 0;
  std::array<DWORD, 256> rs_{};
  std::array<std::array<DWORD, 33>, 8> tss_{};
  std::array<std::array<DWORD, 14>, 16> samp_{};
  bool inScene_ = false;
  bool dialogMode_ = false;
  int defaultObjects_ = 0;
  int resetBlockers_ = 0;
};

class Direct3D9 : public RefCounted {
 public:
  HRESULT GetDeviceCaps(UINT adapter, DWORD type, Caps* caps) const;
  HRESULT GetAdapterDisplayMode(UINT adapter, DisplayMode* mode) const;
  HRESULT CreateDevice(UINT adapter, DWORD type, HWND focus, DWORD flags, PresentParameters* pp,
                       Device** out);

 private:
  friend Direct3D9* Direct3DCreate9(UINT);
  Direct3D9() = default;
  ~Direct3D9() override = default;
};

// Null when the hardware description says the runtime is missing.
Direct3D9* Direct3DCreate9(UINT sdkVersion);

// Caps of the emulated hardware (shared by the device and D3DX).
Caps HardwareCaps();

}  // namespace soft::d3d
