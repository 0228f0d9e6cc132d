// One character drawn through each character effect, per back end, at its
// own size and enlarged twice (the zoomed path through the work pictures),
// beside a copy of one 640x480 32-bit frame for scale. Goal: the heaviest
// effect under 1.5 ms per frame on one core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frame_copy.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/hardware.h"
#include "play/display/chara_effect.h"
#include "play/objects/chara_base.h"
#include "play/objects/chip_graphic.h"
#include "play/picture_slots.h"
#include "project/chara_effect_data.h"
#include "project/database_set.h"
#include "project/effect_anim.h"

namespace {

class Chara : public cCharaBase {};

// Mid-range parameters of every kind, running 10 tenths.
const int32_t kParams[kCharaEffectKinds][kEffectParamCount] = {
    {10},
    {10, 8, 8},
    {10, 4, 4, 4},
    {10, 4, 4, 4},
    {10, 8, 8, 2, 2},
    {10, 8, 8, 2, 2},
    {10, 2},
    {10, 30, 30},
    {10, 30, 30},
    {10, 8, 8},
    {10, 12, 12, 2},
    {10, 48, 48},
    {10, 5, 5, 4, 4},
    {10, 2, 2, 16},
    {10, 9999},
    {10, 4, 4},
    {10, 4, 4},
};

// Google Benchmark may call this several times per argument pair while it settles the iteration
// count, so each call builds the whole graphics state and takes it down again. Only the drawing
// loop near the end is timed.
void Run(benchmark::State& state, int useD3D, int bpp) {
  const int kind = int(state.range(0)), zoom = int(state.range(1));
  soft::Hardware::Get().Reset();
  soft::Hardware::Get().config.waitVerticalBlank = nullptr;
  // The third byte wraps: entry 100 becomes 100, 155, 44, since 300 does not fit in a byte.
  for (int i = 0; i < 256; ++i) g_Palette[i] = g_PaletteSaved[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
  if (!DDInit(useD3D, nullptr, 640, 480, bpp, 1, useD3D ? 1 : 0, 1, 60, 1, g_Surfaces, g_PictureTable,
              kPictureCount)) {
    // Nothing has been created yet, so this exit has no surfaces to release.
    state.SkipWithError("the graphics library did not start");
    return;
  }
  DDSetTransmit(255, 0, 255);
  DDSURFACEDATA sheet, turned, system, systemTurned;
  DDCreateSurface(&sheet, 64, 64, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  DDCreateSurface(&turned, 64, 64, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  DDCreateSurface(&system, 64, 64, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
  DDCreateSurface(&systemTurned, 64, 64, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
  // All four pictures get the same four 16x16 squares, which together cover the 32x32 area that is
  // the character's base draw size below.
  for (DDSURFACEDATA* sd : {&sheet, &turned, &system, &systemTurned}) {
    DDFillRect(sd, 0, 0, 16, 16, 40);
    DDFillRect(sd, 16, 0, 16, 16, 41);
    DDFillRect(sd, 0, 16, 16, 16, 42);
    DDFillRect(sd, 16, 16, 16, 16, 43);
  }
  DDCreateSurface(&g_Surfaces[kSlotWork], 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  DDCreateSurface(&g_Surfaces[kSlotWorkCopy], 640, 480, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  DDCreateSurface(&g_Surfaces[kSlotBigWork], 1024, 1024, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  DDCreateSurface(&g_Surfaces[kSlotBigWorkCopy], 1024, 1024, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0);
  g_ChipSurfaces.m_pWorkA = &g_Surfaces[kSlotWorkCopy];

  // A reference, so the edits below land in the database itself. Entry 0 has kind 0 and entry 1
  // the measured kind; both lists are complete before the tables are built.
  auto& list = g_DatabaseSet.CharaEffects();
  list.assign(2, cCharaEffectData());
  list[0].m_nKind = 0;
  list[1].m_nKind = kind;
  // Rows of kParams shorter than kEffectParamCount are zero-filled by the language, so this copies
  // zeros for parameters a kind does not list.
  for (int i = 0; i < kEffectParamCount; ++i) list[1].m_nParams[i] = kParams[kind][i];
  g_DatabaseSet.CharaEffectsWork() = list;
  BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);

  cChipGraphic chip;
  chip.m_pSources[0] = chip.m_pPlain = chip.m_pSource = &sheet;
  chip.m_pSources[1] = chip.m_pTurned = &turned;
  chip.m_pSources[2] = &system;
  chip.m_pSources[3] = &systemTurned;
  Chara chara;
  chara.m_CharaData.m_nSize = static_cast<int8_t>(zoom);
  chara.m_rcScreen.m_nLeft = 300;
  chara.m_rcScreen.m_nTop = 200;
  chara.m_nBaseDrawW = chara.m_nBaseDrawH = 32;
  // Zoom 2 gives a 64x64 drawn size over the 32x32 base; zoom 1 leaves the two equal.
  chara.m_nDrawW = chara.m_nDrawH = 32 * zoom;
  // The first argument follows the list positions filled above: kind 0 passes 0, and any other
  // kind, say 5, passes 1, where that kind was stored.
  chara.m_CharaEffect.Start(kind == 0 ? 0 : 1, 0, 1);
  // Nothing is cleared or presented between iterations, so the time is that of the effect drawing
  // alone, over what the previous iteration left.
  for (auto _ : state) RenderCharaEffect(chara, &g_BackBufferSD, chip, false);
  for (DDSURFACEDATA* sd : {&sheet, &turned, &system, &systemTurned}) DDReleaseSurface(sd);
  for (int slot : {kSlotWork, kSlotWorkCopy, kSlotBigWork, kSlotBigWorkCopy})
    DDReleaseSurface(&g_Surfaces[slot]);
  // m_pWorkA still points at the kSlotWorkCopy surface released just above; resetting the struct
  // drops that pointer before the next run.
  g_ChipSurfaces = cChipSurfaces{};
  DDUnInit();
}

// The order inside Args must match Run, which reads the kind from range(0) and the zoom from
// range(1).
void Kinds(benchmark::internal::Benchmark* b) {
  for (int zoom : {1, 2})
    for (int kind = 0; kind < kCharaEffectKinds; ++kind) b->Args({kind, zoom});
}

void BM_CharaEffectDirect3D32(benchmark::State& state) { Run(state, 1, 32); }
void BM_CharaEffectDirectDraw32(benchmark::State& state) { Run(state, 0, 32); }
BENCHMARK(BM_CharaEffectDirect3D32)->Apply(Kinds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharaEffectDirectDraw32)->Apply(Kinds)->Unit(benchmark::kMicrosecond);

// The yardstick: one frame's pixels copied.
void BM_FrameMemcpy(benchmark::State& state) { CopyFrames(state); }
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
