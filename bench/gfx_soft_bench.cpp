// A heavy frame in each emulated back end: a full-screen background, 300
// keyed 32x32 blocks, 40 alpha-blended sprites and a rotated sprite, against
// a plain copy of one frame's bytes. Goal: under 1.5 ms per frame on one core,
// and within 12 copies of the frame.
//
// Measured on one core (Release, on a machine busy with other builds: the
// least of five runs): the copy 0.033 ms; Direct3D 0.51 to 0.53 ms (about 16
// copies; 0.66 to 0.86 before triangles went by rows), of it the background
// 0.04, the keyed blocks 0.23 to 0.25, the blended sprites 0.12 to 0.13 and
// the rotated sprite 0.07 to 0.08 (0.2 before); DirectDraw 32-bit 0.57 to
// 0.7 ms (17 to 20 copies), 8-bit 0.25 to 0.31. The blocks' and sprites' rows
// wait on the target's cache misses (each quad touches a little of many
// rows): Direct3D and DirectDraw 32-bit miss the 12 copies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame_copy.h"
#include "platform/gfx/soft/d3d9.h"
#include "platform/gfx/soft/ddraw.h"
#include "platform/gfx/soft/hardware.h"

namespace {

using namespace soft;

constexpr int kW = 640, kH = 480;

void BM_MemcpyFrame(benchmark::State& state) { CopyFrames(state); }
BENCHMARK(BM_MemcpyFrame);

std::array<d3d::Vertex, 4> Quad(float x, float y, float w, float h, float tw, float th, float sw, float sh) {
  return {{{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
           {x - 0.5f, y + h - 0.5f, 0, 1, 0xFFFFFFFF, 0, sh / th},
           {x + w - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, sw / tw, 0},
           {x + w - 0.5f, y + h - 0.5f, 0, 1, 0xFFFFFFFF, sw / tw, sh / th}}};
}

// Parts of the heavy frame, to see where its time goes.
enum Part : unsigned { kBackground = 1, kBlocks = 2, kSprites = 4, kRotated = 8, kAll = 15 };

void Direct3DHeavyFrame(benchmark::State& state, unsigned parts) {
  Hardware::Get().Reset();
  Hardware::Get().config.waitVerticalBlank = nullptr;
  Hardware::Get().config.clientWidth = kW;
  Hardware::Get().config.clientHeight = kH;
  d3d::Direct3D9* d3d = d3d::Direct3DCreate9(d3d::D3D_SDK_VERSION);
  d3d::PresentParameters pp;
  pp.Windowed = 1;
  pp.BackBufferFormat = Format::X8R8G8B8;
  pp.PresentationInterval = d3d::D3DPRESENT_INTERVAL_IMMEDIATE;
  d3d::Device* dev = nullptr;
  d3d->CreateDevice(0, d3d::D3DDEVTYPE_HAL, nullptr, d3d::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev);
  dev->SetRenderState(d3d::D3DRS_CULLMODE, d3d::D3DCULL_NONE);
  dev->SetRenderState(d3d::D3DRS_ALPHABLENDENABLE, 1);
  dev->SetRenderState(d3d::D3DRS_SRCBLEND, d3d::D3DBLEND_SRCALPHA);
  dev->SetRenderState(d3d::D3DRS_DESTBLEND, d3d::D3DBLEND_INVSRCALPHA);
  dev->SetTextureStageState(0, d3d::D3DTSS_COLORARG2, d3d::D3DTA_DIFFUSE);
  dev->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG2, d3d::D3DTA_DIFFUSE);
  dev->SetFVF(d3d::kQuadFvf);
  d3d::Texture *bg = nullptr, *block = nullptr, *sprite = nullptr;
  dev->CreateTexture(kW, kH, 1, 0, Format::A8R8G8B8, d3d::D3DPOOL_MANAGED, &bg, nullptr);
  dev->CreateTexture(32, 32, 1, 0, Format::A8R8G8B8, d3d::D3DPOOL_MANAGED, &block, nullptr);
  dev->CreateTexture(64, 64, 1, 0, Format::A8R8G8B8, d3d::D3DPOOL_MANAGED, &sprite, nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) bg->pixels().Put(x, y, 0xFF000000u | uint32_t(x * 7 + y * 13));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      block->pixels().Put(x, y, ((x + y) % 5 == 0) ? 0u : 0xFF00FF00u | uint32_t(x));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) sprite->pixels().Put(x, y, uint32_t((x * 4) << 24) | 0x00FF4020u);
  double a = 0.5, c = std::cos(a), s = std::sin(a);
  auto at = [&](double dx, double dy, float u, float v) {
    return d3d::Vertex{
        float(320 + dx * c - dy * s - 0.5), float(240 + dx * s + dy * c - 0.5), 0, 1, 0xFFFFFFFF, u, v};
  };
  std::array<d3d::Vertex, 4> rotated = {at(-64, -64, 0, 0), at(-64, 64, 0, 1), at(64, -64, 1, 0),
                                        at(64, 64, 1, 1)};
  for (auto _ : state) {
    dev->BeginScene();
    auto q = Quad(0, 0, kW, kH, kW, kH, kW, kH);
    if (parts & kBackground) {
      dev->SetTexture(0, bg);
      dev->DrawPrimitiveUP(d3d::D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(d3d::Vertex));
    }
    if (parts & kBlocks) {
      dev->SetTexture(0, block);
      for (int i = 0; i < 300; ++i) {
        q = Quad(float((i % 20) * 32), float((i / 20) * 32), 32, 32, 32, 32, 32, 32);
        dev->DrawPrimitiveUP(d3d::D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(d3d::Vertex));
      }
    }
    dev->SetTexture(0, sprite);
    if (parts & kSprites) {
      for (int i = 0; i < 40; ++i) {
        q = Quad(float((i * 37) % 576), float((i * 53) % 416), 64, 64, 64, 64, 64, 64);
        dev->DrawPrimitiveUP(d3d::D3DPT_TRIANGLESTRIP, 2, q.data(), sizeof(d3d::Vertex));
      }
    }
    if (parts & kRotated)
      dev->DrawPrimitiveUP(d3d::D3DPT_TRIANGLESTRIP, 2, rotated.data(), sizeof(d3d::Vertex));
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  dev->SetTexture(0, nullptr);
  bg->Release();
  block->Release();
  sprite->Release();
  dev->Release();
  d3d->Release();
}

void BM_Direct3DHeavyFrame32(benchmark::State& state) { Direct3DHeavyFrame(state, kAll); }
void BM_Direct3DHeavyBackground(benchmark::State& state) { Direct3DHeavyFrame(state, kBackground); }
void BM_Direct3DHeavyBlocks(benchmark::State& state) { Direct3DHeavyFrame(state, kBlocks); }
void BM_Direct3DHeavySprites(benchmark::State& state) { Direct3DHeavyFrame(state, kSprites); }
void BM_Direct3DHeavyRotated(benchmark::State& state) { Direct3DHeavyFrame(state, kRotated); }
BENCHMARK(BM_Direct3DHeavyFrame32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct3DHeavyBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct3DHeavyBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct3DHeavySprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Direct3DHeavyRotated)->Unit(benchmark::kMicrosecond);

// DirectDraw has no blending: the sprites are keyed stretched Blts and the
// rotated sprite a stretched Blt of its size (the library rotates through a
// lock there, outside the emulation).
void DirectDrawHeavyFrame(benchmark::State& state, int bpp) {
  Hardware::Get().Reset();
  Hardware::Get().config.waitVerticalBlank = nullptr;
  dd::DirectDraw* ddraw = nullptr;
  dd::DirectDrawCreateEx(nullptr, &ddraw);
  ddraw->SetCooperativeLevel(nullptr, dd::DDSCL_FULLSCREEN | dd::DDSCL_EXCLUSIVE | dd::DDSCL_ALLOWREBOOT);
  ddraw->SetDisplayMode(kW, kH, DWORD(bpp), 60, 0);
  dd::SurfaceDesc d;
  d.dwFlags = dd::DDSD_CAPS | dd::DDSD_BACKBUFFERCOUNT;
  d.ddsCaps.dwCaps = dd::DDSCAPS_PRIMARYSURFACE | dd::DDSCAPS_FLIP | dd::DDSCAPS_COMPLEX;
  d.dwBackBufferCount = 1;
  dd::Surface *primary = nullptr, *back = nullptr;
  ddraw->CreateSurface(&d, &primary, nullptr);
  dd::SurfaceCaps caps{dd::DDSCAPS_BACKBUFFER};
  primary->GetAttachedSurface(&caps, &back);
  auto make = [&](int w, int h) {
    dd::SurfaceDesc o;
    o.dwFlags = dd::DDSD_CAPS | dd::DDSD_WIDTH | dd::DDSD_HEIGHT;
    o.dwWidth = DWORD(w), o.dwHeight = DWORD(h);
    o.ddsCaps.dwCaps = dd::DDSCAPS_OFFSCREENPLAIN;
    dd::Surface* s = nullptr;
    ddraw->CreateSurface(&o, &s, nullptr);
    return s;
  };
  dd::Surface *bg = make(kW, kH), *block = make(32, 32), *sprite = make(64, 64);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) block->pixels().Put(x, y, (x + y) % 5 == 0 ? 0u : 9u);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) sprite->pixels().Put(x, y, x < 8 ? 0u : 5u);
  dd::ColorKey key{0, 0};
  block->SetColorKey(dd::DDCKEY_SRCBLT, &key);
  sprite->SetColorKey(dd::DDCKEY_SRCBLT, &key);
  for (auto _ : state) {
    back->BltFast(0, 0, bg, nullptr, dd::DDBLTFAST_WAIT);
    for (int i = 0; i < 300; ++i) {
      back->BltFast(DWORD((i % 20) * 32), DWORD((i / 20) * 32), block, nullptr,
                    dd::DDBLTFAST_SRCCOLORKEY | dd::DDBLTFAST_WAIT);
    }
    for (int i = 0; i < 40; ++i) {
      RECT r{(i * 37) % 544, (i * 53) % 384, (i * 37) % 544 + 96, (i * 53) % 384 + 96};
      back->Blt(&r, sprite, nullptr, dd::DDBLT_KEYSRC | dd::DDBLT_WAIT, nullptr);
    }
    RECT big{256, 176, 384, 304};
    back->Blt(&big, sprite, nullptr, dd::DDBLT_KEYSRC | dd::DDBLT_WAIT, nullptr);
    primary->Flip(nullptr, dd::DDFLIP_WAIT);
    benchmark::ClobberMemory();
  }
  for (dd::Surface* s : {bg, block, sprite, back, primary}) s->Release();
  ddraw->Release();
}

void BM_DirectDrawHeavyFrame32(benchmark::State& state) { DirectDrawHeavyFrame(state, 32); }
void BM_DirectDrawHeavyFrame8(benchmark::State& state) { DirectDrawHeavyFrame(state, 8); }
BENCHMARK(BM_DirectDrawHeavyFrame32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectDrawHeavyFrame8)->Unit(benchmark::kMillisecond);

}  // namespace
