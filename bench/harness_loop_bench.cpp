// The play harness's frame loop with nothing drawn and a state line every
// frame (play_harness --render-off --state-lines), in-process on the demo
// project's first stage: the frame, the state hash of the F line, the world
// hash and the hero's fields of the S line, written to /dev/null. Goal: at
// least 20,000 frames/s on one core in Release.
//
// Release, taskset -c 9 on a shared machine (CPU time): 40-43 us a frame,
// 23,000-24,700 frames/s walking and jumping (with falls and retries); 57 us
// (17,600 frames/s) when the block map was packed again for every hash. The
// program itself (scripts/measure-startup) plays 100,000 frames of the
// standing hero in 2.6-3.1 s of CPU: 32,000-38,000 frames/s.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/log.h"
#include "demo_project_bench.h"
#include "mkproject/make_project.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/surface_data.h"
#include "platform/host/headless_host.h"
#include "platform/host/startup.h"
#include "platform/input/input_state.h"
#include "play/game_scene.h"
#include "play/objects/player.h"
#include "play/play_host.h"
#include "project/database_set.h"
#include "project/project_load.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/harness/object_lines.h"

namespace {

// As the harness's host with its frames not drawn: the scene ends each frame
// and the clock moves on; requests go nowhere.
class LoopHost : public cPlayHost {
 public:
  explicit LoopHost(platform::HeadlessHost& host) : host_(host) {}
  void PostClose() override { closed = true; }
  void RequestSe(int32_t) override {}
  void RequestMusic(int32_t, int32_t) override {}
  uint32_t Time() override { return 1; }
  bool Present() override {
    DDEndScene();
    host_.frameClock().FramePresented();
    host_.BeginFrame(++presented_);
    DDBeginScene();
    return true;
  }
  bool closed = false;

 private:
  platform::HeadlessHost& host_;
  uint64_t presented_ = 0;
};

struct Env {
  std::unique_ptr<platform::HeadlessHost> host;
  std::unique_ptr<LoopHost> playHost;
  FILE* trace = nullptr;
  bool ready = false;
};

Env& Setup() {
  static Env env = [] {
    Env e;
    if (!EnterDemoProject("harness")) return e;
    platform::HeadlessScript script;
    script.frames = 0;
    e.host = std::make_unique<platform::HeadlessHost>(script);
    e.playHost = std::make_unique<LoopHost>(*e.host);
    if (!platform::Startup(*e.host)) return e;
    HWND hwnd = platform::OpenMainWindow("Harness loop bench");
    if (!hwnd || !DDInit(1, hwnd, 640, 480, 32, 1, 1, 1, 60, 1, g_Surfaces, g_PictureTable, kPictureCount))
      return e;
    // As the player starts Direct3D, so that the frames draw the derived pictures.
    LinkDerivedSurfaces();
    if (!LoadProjectFiles(0) || !LoadStageForPlay(mkproject::kTestStage, 1, &g_StageDataCopy)) return e;
    g_StageDataCopy.m_bLoaded = 1;
    BuildAnimeFrameTables(g_AnimeFrameTables);
    BuildEffectFrameTables(g_EffectFrameTables);
    e.trace = std::fopen("/dev/null", "w");
    e.ready = e.trace != nullptr;
    return e;
  }();
  return env;
}

void BM_HarnessLogicWithStateLines(benchmark::State& state) {
  Env& env = Setup();
  if (!env.ready) {
    state.SkipWithError("the project could not be set up");
    return;
  }
  cGameManager manager;
  manager.m_nScene = kSceneGame;
  manager.m_nPrevScene = kSceneTitle;
  manager.m_nPlayMode = 2;
  manager.m_nTitleChoice = 3;
  manager.m_nFadeSpeed = 32;
  g_SaveData.m_nStartLives = 999999;  // a fall is a retry, never the end
  auto scene = std::make_unique<cGameScene>(manager, *env.playHost);
  g_pGameScene = scene.get();
  scene->m_Run.m_bRenderOff = 1;
  // The hero walks right and jumps now and then, as a player would.
  cInputState input;
  int32_t lastPlayFrame = -1;
  uint64_t frames = 0;
  DDBeginScene();
  for (auto _ : state) {
    input.m_wDirection = frames % 600 < 300 ? 2 : 1;
    input.m_wButtons = frames % 40 < 8 ? 1 : 0;
    if (!g_InputRecords.empty()) g_InputRecords[0] = input;
    scene->Frame();
    std::fprintf(env.trace, "F %" PRIu64 " step=%d sub=%d play=%d latch=%d h=%016" PRIx64 "%s\n", frames,
                 scene->m_nStep, scene->m_nSubStep, scene->m_Run.m_nFrame, scene->m_Run.m_bKeyLatch.load(),
                 PlayStateHash(*scene), HeroFields(*scene).c_str());
    if (scene->m_nStep == kGameStepPlay && scene->m_Run.m_nFrame != lastPlayFrame) {
      lastPlayFrame = scene->m_Run.m_nFrame;
      std::fprintf(env.trace, "S %d w=%016" PRIx64 "%s%s\n", scene->m_Run.m_nFrame, PlayWorldHash(*scene),
                   HeroFields(*scene).c_str(), HeroObjectFields().c_str());
    }
    env.playHost->Present();
    ++frames;
    if (env.playHost->closed || manager.m_nScene != kSceneGame) {
      state.SkipWithError(("play ended at frame " + std::to_string(frames)).c_str());
      break;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  g_pGameScene = nullptr;
}
BENCHMARK(BM_HarnessLogicWithStateLines)->Unit(benchmark::kMicrosecond);

}  // namespace
