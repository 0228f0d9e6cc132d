// One frame of a screen transition (capture, fill, the effect's redraw) on
// each back end, next to a plain copy of a 640 x 480 frame in memory. Goal:
// the heaviest kind within 1.5 ms per frame on one core.
//
// Measured on one core (Release, a shared machine): the copy 0.03 to 0.04
// ms; DirectDraw 16- and 32-bit 0.09 to 0.36 ms for every kind, the mosaic at
// block 1 0.28 (16-bit) and 0.18 ms (32-bit); Direct3D 32-bit 0.46 to 1.2
// ms, the mosaic 0.49 ms, the full-screen quads (capture, redraw, the flush
// of the virtual back buffer) going by rows. The mosaic by pixels took 6 to 9
// ms under DirectDraw and 3.2 to 5.3 ms under Direct3D; it now goes by rows
// and bands. At coarser blocks the frame takes 0.7 to 1.6 ms (16-bit block 2
// the most; it took 5 to 6.6 ms), and the mosaic alone 0.08 to 1.4 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

#include "frame_copy.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_blur.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/hardware.h"
#include "play/display/screen_effect.h"
#include "play/picture_slots.h"
#include "play/stage_run.h"
#include "project/effect_anim.h"
#include "project/scr_effect_data.h"
#include "project/stage_data.h"

namespace {

void BM_FrameMemcpy(benchmark::State& state) { CopyFrames(state); }
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// Kind, p0..p4: a long running time and repeat keep the effect going.
void Run(benchmark::State& state, int useD3D, int bpp, int32_t kind, std::array<int32_t, 5> p) {
  soft::Hardware::Get().Reset();
  soft::Hardware::Get().config.waitVerticalBlank = nullptr;
  for (int i = 0; i < 256; ++i) g_Palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
  if (!DDInit(useD3D, nullptr, 640, 480, bpp, 1, useD3D ? 1 : 0, 1, 60, 1, g_Surfaces, g_PictureTable,
              kPictureCount)) {
    state.SkipWithError("the graphics library did not start");
    return;
  }
  DDSetTransmit(255, 0, 255);
  for (int slot : {kSlotWork, kSlotWorkCopy})
    DDCreateSurface(&g_Surfaces[slot], 640, 480, 1, slot & 1, 0, 0, 0);
  {
    std::deque<cScrEffectData> list(2), work(2);
    for (auto* db : {&list, &work}) {
      (*db)[0].m_nKind = 0;
      (*db)[1].m_nKind = kind;
      for (int i = 0; i < 5; ++i) (*db)[1].m_nParams[i] = p[static_cast<size_t>(i)];
    }
    g_ScreenEffectAnims.assign(2, {});
    g_ScreenEffectAnimsRev.assign(2, {});
    for (int32_t i = 0; i < 2; ++i) {
      g_ScreenEffectAnims[static_cast<size_t>(i)].Prepare(i, list[static_cast<size_t>(i)], 0);
      g_ScreenEffectAnimsRev[static_cast<size_t>(i)].Prepare(i, work[static_cast<size_t>(i)], 1);
    }
    cStageRun run;
    cStageData stage;
    StartScreenEffect(run, 1, 0, 1);
    for (int x = 0; x < 640; x += 32) DDFillRect(&g_BackBufferSD, x, 0, 32, 480, DWORD(20 + x / 32));
    for (auto _ : state) {
      SetVirtualBackBuffer(1);
      DrawScreenEffect(run, stage, &g_BackBufferSD, false);
      SetVirtualBackBuffer(0);
    }
    g_ScreenEffectAnims.clear();
    g_ScreenEffectAnimsRev.clear();
  }
  for (DDSURFACEDATA& sd : g_Surfaces) DDReleaseSurface(&sd);
  DDUnInit();
}

// The kinds with the most work per frame: the wave and the circle in strips
// of one dot, a zoom, the mosaic at its finest, and the plain split.
void Kinds(benchmark::State& state, int useD3D, int bpp) {
  switch (state.range(0)) {
    case 4:
      return Run(state, useD3D, bpp, 4, {9999, 0, 640, 240, 0});
    case 6:
      return Run(state, useD3D, bpp, 6, {9999, 0, 640, 240, 1});
    case 10:
      return Run(state, useD3D, bpp, 10, {9999, 640, 0, 1, 0});
    case 11:
      return Run(state, useD3D, bpp, 11, {9999, 640, 6400, 0, 0});
    case 13:
      return Run(state, useD3D, bpp, 13, {9999, 1, 2, 0, 0});
    default:
      state.SkipWithError("no such kind");
  }
}
void BM_ScreenEffectDirect3D32(benchmark::State& state) { Kinds(state, 1, 32); }
void BM_ScreenEffectDirectDraw16(benchmark::State& state) { Kinds(state, 0, 16); }
void BM_ScreenEffectDirectDraw32(benchmark::State& state) { Kinds(state, 0, 32); }
// The mosaic transition at coarser blocks: back end (1 Direct3D), depth,
// block.
void BM_ScreenEffectMosaicBlocks(benchmark::State& state) {
  const int32_t block = int32_t(state.range(2));
  Run(state, int(state.range(0)), int(state.range(1)), 13, {9999, block, block + 1, 0, 0});
}
BENCHMARK(BM_ScreenEffectMosaicBlocks)
    ->Args({0, 16, 2})
    ->Args({0, 16, 3})
    ->Args({0, 16, 8})
    ->Args({0, 32, 2})
    ->Args({1, 32, 2})
    ->Unit(benchmark::kMillisecond);
// The mosaic alone between two 640 x 480 surfaces: back end, depth, block.
void BM_Mosaic(benchmark::State& state) {
  const int useD3D = int(state.range(0)), bpp = int(state.range(1)), block = int(state.range(2));
  soft::Hardware::Get().Reset();
  soft::Hardware::Get().config.waitVerticalBlank = nullptr;
  if (!DDInit(useD3D, nullptr, 640, 480, bpp, 1, useD3D ? 1 : 0, 1, 60, 1, g_Surfaces, g_PictureTable,
              kPictureCount)) {
    state.SkipWithError("the graphics library did not start");
    return;
  }
  DDSURFACEDATA src, dst;
  DDCreateSurface(&src, 640, 480, 1, 1, 0, 0, 0);
  DDCreateSurface(&dst, 640, 480, 1, 1, 0, 0, 0);
  for (int x = 0; x < 640; x += 32) DDFillRect(&src, x, 0, 32, 480, DWORD(20 + x / 32));
  for (auto _ : state) DDMosaic(&dst, 0, 0, 640, 480, block, &src, 0, 0, 0);
  DDReleaseSurface(&dst);
  DDReleaseSurface(&src);
  DDUnInit();
}
BENCHMARK(BM_Mosaic)
    ->Args({1, 32, 1})
    ->Args({1, 32, 2})
    ->Args({0, 16, 1})
    ->Args({0, 16, 2})
    ->Args({0, 16, 8})
    ->Args({0, 32, 1})
    ->Args({0, 32, 2})
    ->Args({0, 32, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenEffectDirect3D32)
    ->Arg(4)
    ->Arg(6)
    ->Arg(10)
    ->Arg(11)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenEffectDirectDraw16)
    ->Arg(4)
    ->Arg(6)
    ->Arg(10)
    ->Arg(11)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenEffectDirectDraw32)
    ->Arg(4)
    ->Arg(6)
    ->Arg(10)
    ->Arg(11)
    ->Arg(13)
    ->Unit(benchmark::kMillisecond);

}  // namespace
