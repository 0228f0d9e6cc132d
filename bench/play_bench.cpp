// One frame of the game-play scene on a busy stage: the play step with its
// sub-steps and the stage's drawing into the back buffer, on the headless
// host. Goal: a frame stays far inside the 16.7 ms of a 60 Hz display.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/gfx/dd_device.h"
#include "platform/gfx/surface_data.h"
#include "platform/host/headless_host.h"
#include "platform/host/startup.h"
#include "platform/input/input_state.h"
#include "play/block_map.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "play/stage_setup.h"
#include "project/stage_data.h"
#include "scene/game_manager.h"

namespace {

// Requests go nowhere; the seed is fixed.
class QuietPlayHost : public cPlayHost {
 public:
  void PostClose() override {}
  void RequestSe(int32_t) override {}
  void RequestMusic(int32_t, int32_t) override {}
  uint32_t Time() override { return 1; }
  bool KeyDown(int32_t) override { return false; }
  void PollInput(cInputState& record) override { record.m_wDirection = 2; }
};

// A 400 x 60 stage, ground and platforms of blocks, nine sub-steps a frame.
void BuildBusyStage() {
  g_StageData.Reset();
  g_StageData.m_nWidth = 400;
  g_StageData.m_nHeight = 60;
  g_StageData.ApplySpeedLevel(19);
  g_StageData.m_BlockPlacements.clear();
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 60; ++y) {
      if (y < 50 && (x + y) % 7 != 0) continue;
      cBlockData block;
      block.m_nPictureIndex = static_cast<int16_t>(1 + (x + y) % 20);
      block.m_nCellX = static_cast<int16_t>(x);
      block.m_nCellY = static_cast<int16_t>(y);
      g_StageData.m_BlockPlacements.push_back(block);
    }
}

struct PlayRig {
  platform::HeadlessHost host;
  QuietPlayHost playHost;
  cGameManager& manager = *new cGameManager;  // outlives the scene, as the shell's does
  std::unique_ptr<cGameScene> scene;
  bool ok = false;

  PlayRig() {
    if (!platform::Startup(host)) return;
    HWND hwnd = platform::OpenMainWindow("play bench");
    if (!hwnd || !DDInit(1, hwnd, 640, 480, 32, 1, 1, 1, 60, 1, g_Surfaces, g_PictureTable, kPictureCount))
      return;
    BuildBusyStage();
    scene = std::make_unique<cGameScene>(manager, playHost);
    ok = SetStage(*scene, false, false);
    scene->m_nStep = kGameStepPlay;
  }
  ~PlayRig() {
    scene.reset();
    DDUnInit();
    platform::Shutdown();
  }
};

PlayRig& Rig() {
  static PlayRig rig;
  return rig;
}

void BM_PlayFrame(benchmark::State& state) {
  PlayRig& rig = Rig();
  if (!rig.ok) {
    state.SkipWithError("the headless platform or the stage could not be set up");
    return;
  }
  DDBeginScene();
  for (auto _ : state) {
    rig.playHost.PollInput(g_InputRecords[0]);
    rig.scene->Frame();
    benchmark::DoNotOptimize(rig.scene->m_Run.m_nFrame);
  }
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the state hash a trace line takes.
void BM_PlayFrameWithStateHash(benchmark::State& state) {
  PlayRig& rig = Rig();
  if (!rig.ok) {
    state.SkipWithError("the headless platform or the stage could not be set up");
    return;
  }
  DDBeginScene();
  for (auto _ : state) {
    rig.playHost.PollInput(g_InputRecords[0]);
    rig.scene->Frame();
    benchmark::DoNotOptimize(PlayStateHash(*rig.scene));
  }
}
BENCHMARK(BM_PlayFrameWithStateHash)->Unit(benchmark::kMicrosecond);

// The state hash alone, the map unchanged since the last one (its packed
// cells kept) and changed before each (packed again, as every frame once was).
// Release, taskset -c 9, 400 x 60 stage (40,960 cells), CPU time on a shared
// machine: 12.8-18 us kept, 121-480 us packed again (memcpy 32-37 us).
void StateHash(benchmark::State& state, bool mapChanged) {
  PlayRig& rig = Rig();
  if (!rig.ok) {
    state.SkipWithError("the headless platform or the stage could not be set up");
    return;
  }
  for (auto _ : state) {
    if (mapChanged) g_BlockMap.Changed();
    benchmark::DoNotOptimize(PlayStateHash(*rig.scene));
  }
  state.counters["cells"] = static_cast<double>(g_BlockMap.Size());
}
void BM_StateHashMapUnchanged(benchmark::State& state) { StateHash(state, false); }
void BM_StateHashMapChanged(benchmark::State& state) { StateHash(state, true); }
BENCHMARK(BM_StateHashMapUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateHashMapChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
