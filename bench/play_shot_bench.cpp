// 2,000 shots in flight: their sub-step (movement, steps, block tests) and
// the shot pass against a group of characters.
#include <benchmark/benchmark.h>

#include <memory>

#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/shot.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/shot_hits.h"
#include "play/stage_setup.h"
#include "project/stage_data.h"
#include "scene/game_manager.h"

namespace {

// Hero, targets and shots are built once and carried through all iterations, so each pass starts
// from the positions and hit points the last one left.
void BM_ShotsInFlight(benchmark::State& state) {
  struct QuietHost : cPlayHost {
    void PostClose() override {}
    void RequestSe(int32_t) override {}
    void RequestMusic(int32_t, int32_t) override {}
  } host;
  for (cStageData* s : {&g_StageData, &g_StageDataCopy}) {
    s->Reset();
    s->m_nWidth = 200;
    s->m_nHeight = 60;
    s->m_nLimitRight = 199;
    s->m_nLimitBottom = 59;
  }
  cCharaData hero;
  hero.m_nRole = 0;
  hero.m_nCellX = 2;
  hero.m_nCellY = 50;
  hero.m_nCarriedItem = -1;
  // The hero has to be placed before SetStage, because every shot's Init below dereferences
  // run.Hero().
  g_StageData.m_CharaPlacements.push_back(hero);
  cGameManager manager;
  cGameScene scene(manager, host);
  cStageRun& run = scene.m_Run;
  SetStage(scene, false, false);
  g_PlayField.m_bHitsOnlyOnScreen = false;
  g_PlayField.m_dMaxSpeed = 100;
  for (int32_t k = 0; k < 16; ++k) {
    auto c = std::make_unique<cChara>();
    c->m_nController = 1;
    c->m_pContext = &scene;
    c->m_nSide = c->m_nGroup = 2;
    c->m_bAppeared = c->m_bInView = 1;
    // The same 16 targets take hits for the whole run, so they start with a large reserve of hit
    // points.
    c->m_nHp = c->m_CharaData.m_nHitPoints = 1000000;
    c->m_ShotBox.m_nW = c->m_ShotBox.m_nH = 32;
    c->m_ShotBox.PlaceX(600 + 200 * k);
    c->m_ShotBox.PlaceY(600);
    // The character list takes ownership; the group keeps just a pointer to the stored object.
    run.m_CharaGroups[2].push_back(&g_CharaList.Add(std::move(c)));
  }
  cEdShot d;
  d.SetDefaults();
  d.m_nShot22 = 0;
  d.m_nShot23 = 1;
  d.m_nShot43 = 1;  // pierces, so the shots stay
  cShotLaunch launch;
  for (int32_t i = 0; i < 2000; ++i) {
    // Spreads the shots over x 400 to 5999 and y 400 to 1599: i = 152 wraps to x = 424.
    launch.m_nX = 400 + (i * 37) % 5600;
    launch.m_nY = 400 + (i * 53) % 1200;
    // Velocities run from -3 to 3 across and -2 to 2 down; i = 17 gets zero for both.
    launch.m_dVX = (i % 7) - 3;
    launch.m_dVY = (i % 5) - 2;
    auto shot = std::make_unique<cShot>();
    shot->Init(i, *run.Hero(), kShotKindShot, d, launch);
    AddShotToList(run, std::move(shot));
  }
  run.m_nSubStepIndex = 2;
  for (auto _ : state) {
    StepShots(run);
    benchmark::DoNotOptimize(CheckShotHits(scene));
    CheckShotClashes(scene);
  }
  state.counters["shots"] = static_cast<double>(g_ShotList.size());
  // Shots sit in a global list that outlives this scene, so they are removed while run still
  // exists, after the counter has read their number.
  ClearShots(run);
}

}  // namespace

BENCHMARK(BM_ShotsInFlight)->Unit(benchmark::kMicrosecond);
