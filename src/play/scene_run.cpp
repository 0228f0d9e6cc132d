/*
 * Binds a game-play scene to its run state, the play host and the flow system. InstallSceneRun
 * fills the run's hook table and picture sets; SetSceneStage then copies the manager's values in,
 * makes the scene the flows' scene, runs SetStage and hands music and frame rate back. The hooks
 * carry no scene argument, so the small adapters reach the host and the current scene through
 * globals.
 */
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
// The null test makes the hook answer false while no scene is set in g_pGameScene.
bool SceneReplayHotkeys() { return g_pGameScene && CheckReplayHotkeys(*g_pGameScene); }

// The hero's stand-in controls, for the passes in which no flow moved it.
int32_t HeroControlsWhereNoFlowMoves(cPlayer& hero, bool deathOnly) {
  // A hero that has already moved, or whose jump is already handled, gets 0, so the controls do
  // not act on it a second time.
  if (hero.m_bMoved || hero.m_bJumpHandled) return 0;
  return StepHeroControls(hero, deathOnly);
}

// The computer characters of the scene the flows act in, in list order.
cCharaBase* SceneCharaAt(int32_t index) {
  // The flow scene may be of another kind, which has no run to search; the cast then gives null
  // and so does the function.
  auto* scene = dynamic_cast<cGameScene*>(&FlowScene());
  if (index < 0 || !scene) return nullptr;
  // The index counts down along the list: index 2 is tested as 2, 1, 0 and so picks the third
  // character. One past the end falls out to null.
  for (cRunChara& c : scene->m_Run.m_Charas)
    if (index-- == 0) return &c.m_Object;
  return nullptr;
}

// Sound 1 goes out as 17. Zero and negative numbers request nothing, so they cannot reach the
// system sounds below the base.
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

void ReleaseSceneRun(cStageRun& run) {
  // The groups hold pointers to the characters, so they are emptied before their owners. They
  // become kObjectGroups empty lists, which keeps indexing by group valid.
  run.m_CharaGroups.assign(kObjectGroups, {});
  run.m_Charas.clear();
  run.m_Items.clear();
  g_Players.clear();
  // The play field must not go on reading axes that go with the scene.
  if (g_PlayField.m_pScrollX == &run.m_ScrollX) g_PlayField.m_pScrollX = nullptr;
  // Each pointer is dropped only while it still names this run's axis, so one already set to
  // another scene's axis is kept.
  if (g_PlayField.m_pScrollY == &run.m_ScrollY) g_PlayField.m_pScrollY = nullptr;
}

// One object for the program, built on the first call. The lists must be registered in it before
// InstallSceneRun assigns it to a run.
cStagePictureSets& ScenePictureSets() {
  static cStagePictureSets sets;
  return sets;
}

void InstallSceneRun(cGameScene& scene) {
  cStageRunHooks& hooks = scene.m_Run.m_Hooks;
  hooks.RequestBgm = &RequestBgm;
  hooks.RequestSe = &RequestSceneSe;
  hooks.KeyDown = &SceneKeyDown;
  hooks.Time = &SceneTime;
  hooks.PostClose = &ScenePostClose;
  hooks.Event = &SceneEvent;
  hooks.ReplayHotkeys = &SceneReplayHotkeys;
  scene.m_Run.m_Pictures = ScenePictureSets();
}

void TakeManagerValues(cGameScene& scene) {
  cStageRun& run = scene.m_Run;
  run.m_nTitleChoice = scene.m_Manager.m_nTitleChoice;
  run.m_nPlayMode = scene.m_Manager.m_nPlayMode;
  run.m_bFreeStage = PlayHost().FreeStage();
  run.m_bLaunchedByEditor = PlayHost().LaunchedByEditor();
  run.m_nManagerBgm = scene.m_Manager.m_nBgm;
  run.m_nManagerFps = scene.m_Manager.m_nFps;
}

void GiveManagerValues(cGameScene& scene) {
  scene.m_Manager.m_nBgm = scene.m_Run.m_nManagerBgm;
  scene.m_Manager.m_nFps = scene.m_Run.m_nManagerFps;
}

bool SetSceneStage(cGameScene& scene, bool bRestart, bool bMusic) {
  TakeManagerValues(scene);
  // The flows act in this scene from the stage's first trigger on.
  InstallSceneFlows(scene);
  // The result is held until the end, so the manager gets its values back and the shot groups are
  // reset even when set-up fails.
  const bool ok = SetStage(scene.m_Run, bRestart, bMusic);
  // Read again because InstallSceneFlows took the count from the stage data as it stood before
  // SetStage.
  scene.m_nSubSteps = g_StageData.m_nSubSteps;
  GiveManagerValues(scene);
  scene.m_ShotGroups.assign(kObjectGroups, {});
  return ok;
}

void DrawSceneStage(cGameScene& scene, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints) {
  DrawFrame(scene.m_Run, bPlaying, bFrozen, bCountTime, bHints);
}

void BuildSceneShotCells() { BuildShotCells(); }
void LoadSceneCharaExcPictures(cGameScene& scene) { LoadCharaExcPictures(scene.m_Run.m_Pictures); }
void LoadSceneSwordPictures(cGameScene& scene) { LoadSwordPictures(scene.m_Run.m_Pictures); }
void LoadSceneEffectPictures(cGameScene& scene) { LoadEffectPictures(scene.m_Run.m_Pictures); }
