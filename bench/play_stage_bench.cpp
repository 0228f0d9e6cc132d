// One play frame (step and drawing) of a stage of 100 x 100 = 10,000 blocks,
// every cell of the view filled and every seventh marked, under four picture
// backgrounds (two behind, two in front) and the status bar with all five
// items; next to it a 640x480x4 memcpy as the machine's yardstick.
// Goal: at most 2 ms per frame on one core.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "frame_copy.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/hardware.h"
#include "platform/text/font.h"
#include "platform/text/font_glyph_source.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "play/stage_setup.h"
#include "play/stage_step.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"

namespace {

constexpr int kStageCells = 100;

void MakePictures() {
  DDSetTransmit(255, 0, 255);
  for (int i = 1; i < 256; ++i) g_Palette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
  auto blank = [](int slot, int w, int h) { DDCreateSurface(&g_Surfaces[slot], w, h, 1, 0, 0, 0, 0); };
  // Blocks and marks are drawn from either picture of their pair by back end.
  for (int slot : {kSlotBlock, kSlotBlockCopy}) {
    blank(slot, 480, 480);
    for (int a = 0; a < 225; ++a) {
      DDFillRect(&g_Surfaces[slot], a / 15 * 32, a % 15 * 32, 32, 32, DWORD(20 + a % 200));
      DDFillRect(&g_Surfaces[slot], a / 15 * 32 + 10, a % 15 * 32 + 10, 6, 6, 0);
    }
  }
  for (int slot : {kSlotMark, kSlotMarkCopy}) {
    blank(slot, 480, 480);
    DDFillRect(&g_Surfaces[slot], 0, 32, 32, 4, 200);
  }
  blank(kSlotStatusWindow, 640, 20);
  DDFillRect(&g_Surfaces[kSlotStatusWindow], 0, 0, 640, 20, 30);
  blank(kSlotAccessory, 256, 192);
  DDFillRect(&g_Surfaces[kSlotAccessory], 0, 32, 80, 16, 90);
  DDFillRect(&g_Surfaces[kSlotAccessory], 0, 128, 128, 48, 91);
  blank(kSlotWord, 320, 192);
  DDFillRect(&g_Surfaces[kSlotWord], 0, 160, 320, 32, 92);
  const int sizes[4][2] = {{200, 160}, {320, 240}, {100, 50}, {64, 64}};
  for (int i = 0; i < 4; ++i) {
    DDSURFACEDATA& sd = g_Surfaces[kFirstBackgroundSlot + i];
    DDCreateSurface(&sd, sizes[i][0], sizes[i][1], 1, 0, 0, 0, 0);
    DDFillRect(&sd, 0, 0, sizes[i][0], sizes[i][1], DWORD(100 + i));
    DDFillRect(&sd, 0, 0, sizes[i][0] / 2, sizes[i][1] / 3, 0);
  }
}

void MakeStage() {
  cStageData& s = g_StageData;
  s.Reset();
  s.m_nWidth = s.m_nHeight = kStageCells;
  s.m_nLimitRight = s.m_nLimitBottom = kStageCells - 1;
  s.m_bTimeLimit = 1;
  s.m_nTimeLimit = 300;
  s.m_bShowHud = 1;
  ResizeBackgroundList(s.m_Backgrounds, 4);
  for (int i = 0; i < 4; ++i) {
    cBackgroundData& bg = s.m_Backgrounds[static_cast<size_t>(i)];
    bg.m_nKind = 0;
    bg.m_strPicture = "bench";
    bg.m_nLayer = i / 2;
    bg.m_bAutoX = i == 1;
    bg.m_dSpeedX = i == 1 ? 1.5 : 0.5;
  }
  cCharaData hero;
  hero.m_nRole = 0;
  hero.m_nPictureIndex = 1;
  hero.m_nCellX = hero.m_nCellY = kStageCells / 2;
  hero.m_nCarriedItem = -1;
  s.m_CharaPlacements.assign(1, hero);
  s.m_BlockPlacements.clear();
  s.m_BlockPlacements.reserve(kStageCells * kStageCells);
  for (int y = 0; y < kStageCells; ++y)
    for (int x = 0; x < kStageCells; ++x) {
      cBlockData b;
      b.m_nPictureIndex = static_cast<int16_t>(1 + (x + y) % 200);
      b.m_nHit = 0;  // the hero stands inside the field
      b.m_nOverlayDisplay = (x + y) % 7 == 0;
      b.m_nOverlayChip = 1;
      b.m_bFrontLayer = (x * 3 + y) % 5 == 0;
      b.m_nCellX = static_cast<int16_t>(x);
      b.m_nCellY = static_cast<int16_t>(y);
      s.m_BlockPlacements.push_back(b);
    }
  g_SystemData.m_StatusItems.assign(5, cStatusItemData{});
  const char* labels[5] = {"SCORE", "STAGE", "HP", "SP", "LIFE"};
  for (int k = 0; k < 5; ++k) {
    cStatusItemData& it = g_SystemData.m_StatusItems[static_cast<size_t>(k)];
    it.m_bShown = 1;
    it.m_bIcon = k >= 2;
    it.m_strLabel = labels[k];
    it.m_nDigits = k < 2 ? 7 : 2;
    it.m_bShowValue = 1;
  }
  g_SaveData.m_nTotalScore = 1234567;
  g_SaveData.m_nLives = 3;
}

void PlayFrame(benchmark::State& state, bool d3d) {
  text::InstallSystemGlyphSource();
  soft::Hardware::Get().Reset();
  if (!DDInit(d3d ? 1 : 0, nullptr, 640, 480, 32, 0, d3d ? 1 : 0, 1, 60, 0, nullptr, nullptr, 0)) {
    state.SkipWithError("graphics library did not start");
    return;
  }
  MakePictures();
  MakeStage();
  g_Fonts[Font16].Create("ＭＳ ゴシック", 0, 16, 16, 16, 241, nullptr, 1, 240, nullptr, 1);
  g_Fonts[Font10].Create("ＭＳ ゴシック", 0, 10, 10, 10, 241, nullptr, 1, 240, nullptr, 1);
  {
    // Nothing leaves play: no window takes requests here.
    struct QuietHost : cPlayHost {
      void PostClose() override {}
      void RequestSe(int32_t) override {}
      void RequestMusic(int32_t, int32_t) override {}
    } host;
    cGameManager manager;
    cGameScene scene(manager, host);
    cStageRun& run = scene.m_Run;
    SetStage(scene, false, false);
    if (cPlayer* hero = run.Hero()) {
      hero->m_CharaData.m_nHitPoints = hero->m_CharaData.m_nSkillPoints = 10;
      hero->m_nHp = 7;
      hero->m_nSp = 2;
    }
    for (auto _ : state) {
      if (StepPlayFrame(scene)) scene.DrawFrame(true, false, true, true);
      benchmark::DoNotOptimize(run.m_nFrame);
    }
    state.counters["blocks"] = static_cast<double>(g_StageData.m_BlockPlacements.size());
  }
  g_Fonts[Font16].Release();
  g_Fonts[Font10].Release();
  g_FontList.clear();
  for (DDSURFACEDATA& sd : g_Surfaces) DDReleaseSurface(&sd);
  DDUnInit();
}

void BM_PlayFrameDirect3D(benchmark::State& s) { PlayFrame(s, true); }
void BM_PlayFrameDirectDraw(benchmark::State& s) { PlayFrame(s, false); }
BENCHMARK(BM_PlayFrameDirect3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameDirectDraw)->Unit(benchmark::kMicrosecond);

// A stage with a damaged character update rate is set up at every death
// and retry: its hit sub-steps must cost no more than a sane rate's.
void BM_CharaSubStepsDamagedRate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildCharaSubSteps(10, INT32_MAX));
}
BENCHMARK(BM_CharaSubStepsDamagedRate)->Unit(benchmark::kMicrosecond);

void BM_Memcpy640x480x4(benchmark::State& state) { CopyFrames(state); }
BENCHMARK(BM_Memcpy640x480x4)->Unit(benchmark::kMicrosecond);

}  // namespace
