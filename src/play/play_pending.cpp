/*
 * Passes the scene's calls on to the routines that set up, draw and load the stage, turning
 * integer flags into bools on the way. The cell and picture builders report true in every case.
 * Some other calls only log their name once and return a fixed result, leaving the scene as it is.
 */
#include "play/play_pending.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/random.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/input/input_state.h"
#include "play/block_map.h"
#include "play/game_scene.h"
#include "play/objects/player.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/scene_run.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"

// One line in the log the first time a routine runs.
#define KV_NOT_BUILT(name)                 \
  do {                                     \
    static std::atomic<bool> said_{false}; \
    LogNotBuiltOnce(said_, name);          \
  } while (0)

bool SetStage(cGameScene& scene, int32_t bRestart, int32_t bMusic) {
  return SetSceneStage(scene, bRestart != 0, bMusic != 0);
}

void DrawStageLayers(cGameScene& scene, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints) {
  DrawSceneStage(scene, bPlaying, bFrozen, bCountTime, bHints);
}

// Every hero with its display boxes. Deaths have no ending effect yet (the
// character's death is a later routine), so none ends here.
bool DrawHeroObject(cGameScene&, bool bFrozen) {
  // Drawn into the back buffer in list order, so a later hero covers an earlier one.
  for (cPlayer& hero : g_Players) hero.DrawWithHitBoxes(&g_BackBufferSD, bFrozen);
  return false;
}

bool CheckReplayHotkeys(cGameScene&) {
  KV_NOT_BUILT("CheckReplayHotkeys");
  return false;
}

void ClearReplays() { KV_NOT_BUILT("ClearReplays"); }

// The scene is not used: the cells are built without reference to it.
bool BuildShotCells(cGameScene&) {
  BuildSceneShotCells();
  return true;
}

bool LoadCharaExcPictures(cGameScene& scene) {
  LoadSceneCharaExcPictures(scene);
  return true;
}

bool LoadSwordPictures(cGameScene& scene) {
  LoadSceneSwordPictures(scene);
  return true;
}

bool LoadEffectPictures(cGameScene& scene) {
  LoadSceneEffectPictures(scene);
  return true;
}

void LoadStageRanking(cGameScene&) { KV_NOT_BUILT("LoadStageRanking"); }

// The fixed answer sends play to the title after a clear.
int32_t NextSceneAfterClear(cGameScene&) {
  KV_NOT_BUILT("NextSceneAfterClear");
  return kSceneTitle;
}

void RegisterRanking(cGameScene&) { KV_NOT_BUILT("RegisterRanking"); }

void DrawRankingView(cGameScene&, int32_t, int32_t) { KV_NOT_BUILT("DrawRankingView"); }

void DrawResultPanel(cGameScene&, int32_t, int32_t) { KV_NOT_BUILT("DrawResultPanel"); }

// The play mode comes from the scene's manager and the free-stage answer from the host, so both
// must be in place before this is called.
void RestoreStageStart(cGameScene& scene, bool bForce) {
  g_SaveData.Restore(bForce, scene.m_Manager.m_nPlayMode, PlayHost().FreeStage());
}
