// A play frame through the graphics library: a full-screen background of 16
// tiles, a sorted sprite batch of 600 keyed 32x32 blocks, 20 mirrored
// characters, a few fills, then presentation. Goal: under 2 ms per frame on
// one core, on each back end. Full-screen fills and clears of the back buffer
// are measured against a plain copy of one frame's bytes: a fill should cost
// about what memset does.
//
// Measured on one core (Release, on a machine busy with other builds: the
// least of five runs), the copy 0.033 ms: Direct3D 32-bit 0.50 ms (0.73
// before quads read their sampling and surfaces once and short rows ended in
// one vector), 16-bit 0.35 (0.57); DirectDraw 16-bit 0.27, 32-bit 0.37 to
// 0.44, 8-bit 0.19 to 0.22.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frame_copy.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/hardware.h"

namespace {

struct Pictures {
  DDSURFACEDATA bg, blocks, chara, mirrored;
};

void Make(Pictures& p) {
  DDSetTransmit(255, 0, 255);
  DDCreateSurface(&p.bg, 160, 120, 0, 0, 0, 0, 0);
  DDCreateSurface(&p.blocks, 128, 32, 1, 0, 0, 0, 0);
  DDCreateSurface(&p.chara, 64, 48, 1, 0, 0, 0, 0);
  for (int i = 0; i < 8; ++i) DDFillRect(&p.bg, i * 20, 0, 20, 120, DWORD(10 + i));
  for (int k = 0; k < 4; ++k) {
    DDFillRect(&p.blocks, k * 32, 0, 32, 32, DWORD(40 + k));
    DDFillRect(&p.blocks, k * 32 + 12, 12, 8, 8, 0);  // a transparent hole
  }
  DDFillRect(&p.chara, 8, 4, 16, 40, 70);
  DDFillRect(&p.chara, 40, 4, 16, 40, 71);
  p.mirrored.lpAlias = &p.chara;
  DDCreateSurface(&p.mirrored, 64, 48, 1, 0, 0, 1, 0);
  p.mirrored.nMirrorWidth = 32;
}

void Frame(Pictures& p) {
  for (int ty = 0; ty < 4; ++ty) {
    for (int tx = 0; tx < 4; ++tx) DDBlt(&g_BackBufferSD, tx * 160, ty * 120, 160, 120, &p.bg, 0, 0, 0);
  }
  BeginSpriteBatch(1);
  SetBatchLayer(&p.blocks);
  SetBatchLayer(&p.chara);
  for (int i = 0; i < 600; ++i) {
    DDBlt(&g_BackBufferSD, (i % 20) * 32, (i / 20 % 15) * 32, 32, 32, &p.blocks, (i % 4) * 32, 0, 1);
  }
  for (int i = 0; i < 20; ++i) {
    DDBlt(&g_BackBufferSD, i * 30, 300, 32, 48, i % 2 ? &p.mirrored : &p.chara, (i / 2 % 2) * 32, 0, 1);
  }
  EndSpriteBatch();
  for (int i = 0; i < 5; ++i) DDFillRect(&g_BackBufferSD, i * 100, 20, 60, 20, DWORD(100 + i));
  DDFlip(60);
}

bool Start(benchmark::State& state, int useD3D, int bpp) {
  soft::Hardware::Get().Reset();
  soft::Hardware::Get().config.waitVerticalBlank = nullptr;
  for (int i = 0; i < 256; ++i) g_Palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
  if (!DDInit(useD3D, nullptr, 640, 480, bpp, 1, useD3D ? 1 : 0, 1, 60, 1, g_Surfaces, g_PictureTable,
              kPictureCount)) {
    state.SkipWithError("the graphics library did not start");
    return false;
  }
  return true;
}

void Run(benchmark::State& state, int useD3D, int bpp) {
  if (!Start(state, useD3D, bpp)) return;
  {
    Pictures p;
    Make(p);
    for (auto _ : state) Frame(p);
    DDReleaseSurface(&p.mirrored);
  }
  DDUnInit();
}

// Fills of the whole back buffer with one colour (a stage's colour background)
// and with the colour a clear of the back buffer uses.
void Fill(benchmark::State& state, int useD3D, int bpp, bool transparent) {
  if (!Start(state, useD3D, bpp)) return;
  for (auto _ : state) {
    if (transparent && useD3D) {
      DDClearRGB(&g_BackBufferSD, D3DTransmitClearColor());
    } else if (transparent) {
      DDClear(&g_BackBufferSD, 0);
    } else {
      DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 77);
    }
    benchmark::ClobberMemory();
  }
  DDUnInit();
}

void BM_MemcpyFrame(benchmark::State& state) { CopyFrames(state); }
BENCHMARK(BM_MemcpyFrame);

void BM_FillScreenDirect3D(benchmark::State& state) { Fill(state, 1, 32, false); }
void BM_FillScreenDirectDraw(benchmark::State& state) { Fill(state, 0, 32, false); }
void BM_ClearScreenDirect3D(benchmark::State& state) { Fill(state, 1, 32, true); }
void BM_ClearScreenDirectDraw(benchmark::State& state) { Fill(state, 0, 32, true); }
void BM_FillScreenDirect3D16(benchmark::State& state) { Fill(state, 1, 16, false); }
void BM_FillScreenDirectDraw16(benchmark::State& state) { Fill(state, 0, 16, false); }
BENCHMARK(BM_FillScreenDirect3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillScreenDirectDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearScreenDirect3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearScreenDirectDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillScreenDirect3D16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillScreenDirectDraw16)->Unit(benchmark::kMicrosecond);

void BM_PlayFrameDirect3D32(benchmark::State& state) { Run(state, 1, 32); }
void BM_PlayFrameDirect3D16(benchmark::State& state) { Run(state, 1, 16); }
void BM_PlayFrameDirectDraw16(benchmark::State& state) { Run(state, 0, 16); }
void BM_PlayFrameDirectDraw32(benchmark::State& state) { Run(state, 0, 32); }
void BM_PlayFrameDirectDraw8(benchmark::State& state) { Run(state, 0, 8); }
BENCHMARK(BM_PlayFrameDirect3D32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameDirect3D16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameDirectDraw16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameDirectDraw32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameDirectDraw8)->Unit(benchmark::kMillisecond);

}  // namespace
