#include "play/scene_run.h"

#include "flows/flow_scene.h"
#include "play/display/stage_drawing.h"
#include "play/game_scene.h"
#include "play/objects/chara_hooks.h"
#include "play/objects/hero_controls.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/play_pending.h"
#include "play/stage_run.h"
#include "play/stage_setup.h"
#include "play/stage_step.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"

namespace {

// User sound n is sound n + 16, after the system sounds.
constexpr int32_t kUserSoundBase = 16;

void RequestSceneSe(int32_t n) { PlayHost().RequestSe(n); }
bool SceneKeyDown(int32_t vk) { return PlayHost().KeyDown(vk); }
uint32_t SceneTime() { return PlayHost().Time(); }
void ScenePostClose() { PlayHost().PostClose(); }
void SceneEvent(const char* text) { PlayHost().Event(text); }
bool SceneReplayHotkeys() { return g_pGameScene && CheckReplayHotkeys(*g_pGameScene); }

// The play field follows whichever state the axes are read from.
void PointFieldAt(cScrollAxis& x, cScrollAxis& y) {
  g_PlayField.m_pScrollX = &x;
  g_PlayField.m_pScrollY = &y;
}

// The hero's stand-in controls, for the passes in which no flow moved it.
int32_t HeroControlsWhereNoFlowMoves(cPlayer& hero, bool deathOnly) {
  if (hero.m_bMoved || hero.m_bJumpHandled) return 0;
  return StepHeroControls(hero, deathOnly);
}

// The run's computer characters in list order.
cCharaBase* SceneCharaAt(int32_t index) {
  if (index < 0) return nullptr;
  for (cRunChara& c : SceneRun().m_Charas)
    if (index-- == 0) return &c.m_Object;
  return nullptr;
}

void SceneUserSe(int32_t sound) {
  if (sound > 0) PlayHost().RequestSe(kUserSoundBase + sound);
}

}  // namespace

void InstallSceneFlows(cGameScene& scene) {
  scene.m_Switches = FlowSwitchesOf(g_SystemData);
  scene.m_nSubSteps = g_StageData.m_nSubSteps;
  scene.ClearCurrent();
  SetFlowScene(&scene);
  g_CharaHooks.m_pHeroControls = &HeroControlsWhereNoFlowMoves;
  g_CharaHooks.m_pCharaAt = &SceneCharaAt;
  g_CharaHooks.m_pRequestUserSe = &SceneUserSe;
  g_HeroControls = cHeroControls{};
}

cStageRun& SceneRun() {
  static cStageRun run;
  return run;
}

void ReleaseSceneRun() {
  cStageRun& run = SceneRun();
  run.m_CharaGroups.assign(kObjectGroups, {});
  run.m_Charas.clear();
  run.m_Items.clear();
  g_Players.clear();
}

cStagePictureSets& ScenePictureSets() {
  static cStagePictureSets sets;
  return sets;
}

void LoadRunFromScene(const cGameScene& scene, cStageRun& run) {
  run.m_nStep = scene.m_nStep;
  run.m_nSubStep = scene.m_nSubStep;
  run.m_nSavedStep = scene.m_nSavedStep;
  run.m_nSavedSubStep = scene.m_nSavedSubStep;
  run.m_nTitleChoice = scene.m_Manager.m_nTitleChoice;
  run.m_nPlayMode = scene.m_Manager.m_nPlayMode;
  run.m_bFreeStage = PlayHost().FreeStage();
  run.m_bLaunchedByEditor = PlayHost().LaunchedByEditor();
  run.m_nManagerBgm = scene.m_Manager.m_nBgm;
  run.m_nManagerFps = scene.m_Manager.m_nFps;
  run.m_bClosing = scene.m_bClosing.load();
  run.m_nEndCode = scene.m_nEndCode;
  run.m_ScrollX = scene.m_ScrollX;
  run.m_ScrollY = scene.m_ScrollY;
  run.m_nPlayers = scene.m_nPlayers;
  run.m_nSubStepIndex = scene.m_nSubStepIndex;
  run.m_nSubStepCount = scene.m_nSubStepCount;
  run.m_CharaSubSteps = scene.m_CharaSubSteps;
  run.m_nTimeLeft = scene.m_nTimeLeft;
  run.m_bClockStopped = scene.m_bClockStopped;
  run.m_nElapsedFrames = scene.m_nElapsedFrames;
  run.m_nElapsedTime = scene.m_nElapsedTime;
  run.m_nBannerCount = scene.m_nBannerCount;
  run.m_nBannerCount2 = scene.m_nBannerCount2;
  run.m_nSeed = scene.m_nSeed;
  run.m_bKeyLatch = scene.m_bKeyLatch.load();
  run.m_bCheckDeaths = scene.m_bCheckDeaths;
  run.m_StageVars = scene.m_StageVars;
  run.m_GroupActive = scene.m_GroupActive;
  run.m_nNextCharaId = scene.m_nNextCharaId;
  run.m_nNextItemId = scene.m_nNextItemId;
  run.m_nNextShotId = scene.m_nNextShotId;
  for (int i = 0; i < 3; ++i) run.m_bOffscreenRemove[i] = scene.m_bOffscreenRemove[i];
  run.m_SummonedCells = scene.m_SummonedCells;
  run.m_nFrame = scene.m_nFrame;
  run.m_nNextStage = scene.m_nNextStage;
  run.m_bShowStatus = scene.m_bShowStatus;
  run.m_bSetupFailed = scene.m_bSetupFailed;
  run.m_Hooks.RequestBgm = &RequestBgm;
  run.m_Hooks.RequestSe = &RequestSceneSe;
  run.m_Hooks.KeyDown = &SceneKeyDown;
  run.m_Hooks.Time = &SceneTime;
  run.m_Hooks.PostClose = &ScenePostClose;
  run.m_Hooks.Event = &SceneEvent;
  run.m_Hooks.ReplayHotkeys = &SceneReplayHotkeys;
  run.m_Pictures = ScenePictureSets();
  PointFieldAt(run.m_ScrollX, run.m_ScrollY);
}

void StoreRunToScene(cStageRun& run, cGameScene& scene) {
  // Taken again every time, so a removal in the run leaves no stale entry.
  scene.m_CharaGroups = run.m_CharaGroups;
  scene.m_nStep = run.m_nStep;
  scene.m_nSubStep = run.m_nSubStep;
  scene.m_nSavedStep = run.m_nSavedStep;
  scene.m_nSavedSubStep = run.m_nSavedSubStep;
  scene.m_Manager.m_nBgm = run.m_nManagerBgm;
  scene.m_Manager.m_nFps = run.m_nManagerFps;
  scene.m_nEndCode = run.m_nEndCode;
  scene.m_ScrollX = run.m_ScrollX;
  scene.m_ScrollY = run.m_ScrollY;
  scene.m_nPlayers = run.m_nPlayers;
  scene.m_nSubStepIndex = run.m_nSubStepIndex;
  scene.m_nSubStepCount = run.m_nSubStepCount;
  scene.m_CharaSubSteps = run.m_CharaSubSteps;
  scene.m_nTimeLeft = run.m_nTimeLeft;
  scene.m_bClockStopped = run.m_bClockStopped;
  scene.m_nElapsedFrames = run.m_nElapsedFrames;
  scene.m_nElapsedTime = run.m_nElapsedTime;
  scene.m_nBannerCount = run.m_nBannerCount;
  scene.m_nBannerCount2 = run.m_nBannerCount2;
  scene.m_nSeed = run.m_nSeed;
  scene.m_bKeyLatch.store(run.m_bKeyLatch);
  scene.m_bCheckDeaths = run.m_bCheckDeaths;
  scene.m_StageVars = run.m_StageVars;
  scene.m_GroupActive = run.m_GroupActive;
  scene.m_nNextCharaId = run.m_nNextCharaId;
  scene.m_nNextItemId = run.m_nNextItemId;
  scene.m_nNextShotId = run.m_nNextShotId;
  for (int i = 0; i < 3; ++i) scene.m_bOffscreenRemove[i] = run.m_bOffscreenRemove[i];
  scene.m_SummonedCells = run.m_SummonedCells;
  scene.m_nFrame = run.m_nFrame;
  scene.m_nNextStage = run.m_nNextStage;
  scene.m_bShowStatus = run.m_bShowStatus;
  scene.m_bSetupFailed = run.m_bSetupFailed;
  PointFieldAt(scene.m_ScrollX, scene.m_ScrollY);
}

bool SetSceneStage(cGameScene& scene, bool bRestart, bool bMusic) {
  cStageRun& run = SceneRun();
  LoadRunFromScene(scene, run);
  // The flows act in this scene from the stage's first trigger on.
  InstallSceneFlows(scene);
  const bool ok = SetStage(run, bRestart, bMusic);
  scene.m_nSubSteps = g_StageData.m_nSubSteps;
  StoreRunToScene(run, scene);
  scene.m_ShotGroups.assign(kObjectGroups, {});
  return ok;
}

void DrawSceneStage(cGameScene& scene, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints) {
  cStageRun& run = SceneRun();
  LoadRunFromScene(scene, run);
  DrawFrame(run, bPlaying, bFrozen, bCountTime, bHints);
  StoreRunToScene(run, scene);
}

void BuildSceneShotCells() { BuildShotCells(); }
void LoadSceneCharaExcPictures() { LoadCharaExcPictures(ScenePictureSets()); }
void LoadSceneSwordPictures() { LoadSwordPictures(ScenePictureSets()); }
void LoadSceneEffectPictures() { LoadEffectPictures(ScenePictureSets()); }
