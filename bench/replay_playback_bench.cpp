// Playback speed of a replay on the demo project's small stage, as the play
// harness plays one: the headless host, the project's own files, a replay file
// written and read by the program, then frames of the game-play scene.
// Logic only (the drawing's advance, no pixels): goal at least 20,000 frames/s
// on one core in Release. With the frames drawn on the software back end:
// at least 1,000 frames/s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/log.h"
#include "demo_project_bench.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/surface_data.h"
#include "platform/host/headless_host.h"
#include "platform/host/startup.h"
#include "platform/input/input_state.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "project/project_load.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/replay_files.h"

namespace {

constexpr char kStage[] = "data\\stg4\\Test.stg4";
constexpr char kReplay[] = "bench.rpl4_744";

// Requests dropped, a fixed clock, frames presented without a frame gate.
class BenchPlayHost : public cPlayHost {
 public:
  void PostClose() override { closed = true; }
  void RequestSe(int32_t) override {}
  void RequestMusic(int32_t, int32_t) override {}
  uint32_t Time() override { return 1; }
  bool Present() override { return render ? DDFlip(60) : true; }
  bool render = false;
  bool closed = false;
};

// A walk back and forth (two minutes each way) with a jump every 40 frames.
void MakeLog(cReplayData& replay) {
  replay.Clear();
  for (int i = 0; i < 200; ++i) {
    replay.m_DirectionWords.push_back(i % 2 ? 1 : 2);
    replay.m_DirectionRuns.push_back(120);
  }
  for (int i = 0; i < 1200; ++i) {
    replay.m_ButtonWords.push_back(i % 2 ? 1 : 0);
    replay.m_ButtonRuns.push_back(i % 2 ? 8 : 12);
  }
  replay.m_nSeed = 7;
}

struct Env {
  std::unique_ptr<platform::HeadlessHost> host;
  BenchPlayHost playHost;
  bool ready = false;
};

Env& Setup() {
  static Env env = [] {
    Env e;
    if (!EnterDemoProject("replay")) return e;
    platform::HeadlessScript script;
    script.hashFrames = false;  // nothing looks at the frames
    e.host = std::make_unique<platform::HeadlessHost>(script);
    if (!platform::Startup(*e.host)) return e;
    HWND hwnd = platform::OpenMainWindow("Replay bench");
    if (!hwnd || !DDInit(0, hwnd, 640, 480, 32, 1, 1, 1, 60, 1, g_Surfaces, g_PictureTable, kPictureCount))
      return e;
    if (!LoadProjectFiles(0) || !LoadStageForPlay(kStage, 1, &g_StageDataCopy)) return e;
    // The replay file as F1 would save it, then opened as the title opens one.
    MakeLog(g_Replay);
    g_ReplaySaveData = g_SaveData;
    if (!WriteReplayOfPlay(kReplay, 0) || !ReadReplayForPlay(kReplay)) return e;
    g_StageData.g_StagePath = kReplay;
    e.ready = true;
    return e;
  }();
  return env;
}

void Playback(benchmark::State& state, bool render) {
  Env& env = Setup();
  if (!env.ready) {
    state.SkipWithError("the project or its replay could not be set up");
    return;
  }
  env.playHost.render = render;
  env.playHost.closed = false;
  cGameManager manager;
  manager.m_nScene = kSceneGame;
  manager.m_nPrevScene = kSceneTitle;
  manager.m_nPlayMode = 3;
  manager.m_nTitleChoice = 4;
  manager.m_nFadeSpeed = 0;
  auto scene = std::make_unique<cGameScene>(manager, env.playHost);
  g_pGameScene = scene.get();
  scene->m_Run.m_bRenderOff = render ? 0 : 1;
  int64_t frames = 0;
  for (auto _ : state) {
    if (!g_InputRecords.empty()) env.playHost.PollInput(g_InputRecords[0]);
    scene->Frame();
    env.playHost.Present();
    ++frames;
    if (env.playHost.closed || scene->m_Run.m_bSetupFailed) {
      state.SkipWithError("play closed");
      break;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  g_pGameScene = nullptr;
}

void BM_ReplayPlaybackLogic(benchmark::State& state) { Playback(state, false); }
void BM_ReplayPlaybackDrawn(benchmark::State& state) { Playback(state, true); }

}  // namespace

BENCHMARK(BM_ReplayPlaybackLogic);
BENCHMARK(BM_ReplayPlaybackDrawn);
