// One frame of the play step with 1,000 computer characters awake on a wide
// stage, each running a flow of movement commands under a condition: their
// triggers, flows, movement against the map and the block-character
// contacts. Goal: the characters' share of a frame stays a few milliseconds.
// Release, taskset -c 9 (CPU time): 7.3 ms a frame of 10 sub-steps; 46 ms
// while every character's block-character contacts walked every character.
#include <benchmark/benchmark.h>

#include <memory>

#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/play_host.h"
#include "play/stage_setup.h"
#include "play/stage_step.h"
#include "play_bench_parts.h"
#include "project/command_kinds.h"
#include "project/stage_data.h"
#include "scene/game_manager.h"

namespace {

constexpr int kCharas = 1000;
constexpr int16_t kStageW = 400;
constexpr int16_t kStageH = 30;

void BuildStage() {
  g_StageData.Reset();
  g_StageData.m_nWidth = kStageW;
  g_StageData.m_nHeight = kStageH;
  g_StageData.m_nLimitRight = kStageW - 1;
  g_StageData.m_nLimitBottom = kStageH - 1;
  g_StageData.ApplySpeedLevel(10);
  for (int16_t x = 0; x < kStageW; ++x) {
    cBlockData b;
    b.m_nPictureIndex = 1;
    b.m_nCellX = x;
    b.m_nCellY = kStageH - 2;
    g_StageData.m_BlockPlacements.push_back(b);
  }
  cCharaData hero;
  hero.m_nRole = 0;
  hero.m_nPictureIndex = 1;
  hero.m_nCellX = 2;
  hero.m_nCellY = kStageH - 3;
  hero.m_nCarriedItem = -1;
  g_StageData.m_CharaPlacements.push_back(hero);
  for (int i = 0; i < kCharas; ++i) {
    cCharaData c;
    c.m_nPictureIndex = 2;
    c.m_nCellX = static_cast<int16_t>(4 + i % (kStageW - 8));
    c.m_nCellY = static_cast<int16_t>(kStageH - 4 - (i / (kStageW - 8)) * 3);
    c.m_nCarriedItem = -1;
    c.m_nActivationOptC = 3;             // awake everywhere
    c.m_bOffsetB = i % 50 == 0 ? 1 : 0;  // a few block characters among them
    c.m_Flows.push_back(WalkAndJump());
    g_StageData.m_CharaPlacements.push_back(c);
  }
}

void BM_PlayStepWithCharas(benchmark::State& state) {
  QuietHost host;
  auto* manager = new cGameManager;  // outlives the scene, as the shell's does
  BuildStage();
  auto scene = std::make_unique<cGameScene>(*manager, host);
  if (!SetStage(*scene, false, false)) {
    state.SkipWithError("the stage could not be set up");
    return;
  }
  scene->m_Run.m_bRenderOff = 1;
  scene->m_nStep = kGameStepPlay;
  for (auto _ : state) {
    StepPlayFrame(*scene);
    benchmark::DoNotOptimize(scene->m_Run.m_nFrame);
  }
  state.counters["charas"] = static_cast<double>(g_CharaList.size());
  state.counters["substeps"] = g_StageData.m_nSubSteps;
  state.SetItemsProcessed(state.iterations() * kCharas);
}
BENCHMARK(BM_PlayStepWithCharas)->Unit(benchmark::kMicrosecond);

}  // namespace
