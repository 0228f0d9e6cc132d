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
#include "play/play_field.h"
#include "play/play_host.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"

namespace {

// One line in the log the first time a routine runs.
void NotBuilt(bool& logged, const char* name) {
  if (logged) return;
  logged = true;
  LogPrintf("%s: not built yet", name);
}

#define KV_NOT_BUILT(name)   \
  do {                       \
    static bool logged_;     \
    NotBuilt(logged_, name); \
  } while (0)

}  // namespace

bool SetStage(cGameScene& scene, int32_t bRestart, int32_t bMusic) {
  KV_NOT_BUILT("SetStage (placement, objects, carry-over)");
  const cStageData& stage = g_StageDataCopy.m_bLoaded ? g_StageDataCopy : g_StageData;
  const int32_t width = g_StageData.m_nWidth;
  const int32_t height = g_StageData.m_nHeight;
  if (!StageSizeAcceptable(width, height)) {
    LogPrintf("stage size %d x %d cannot be played", width, height);
    g_BlockMap.Resize(width, height);  // leaves the map empty
    return false;
  }
  scene.m_nEndCode = 0;
  scene.m_bCheckDeaths = 0;
  scene.m_nFrame = 0;
  scene.m_nSubStepIndex = 0;
  scene.m_nSubStepCount = 0;
  scene.m_nElapsedFrames = 0;
  scene.m_nElapsedTime = 0;
  scene.m_nNextCharaId = 0;
  scene.m_nNextItemId = 0;
  scene.m_nNextShotId = 0;
  scene.m_nNextStage = 0;
  scene.m_strNextStage.clear();
  scene.m_SummonedCells.clear();
  scene.m_StageVars.assign(kStageVarCount, 0);
  scene.m_GroupActive.assign(kActivationGroupCount, 0);
  for (auto& group : scene.m_CharaGroups) group.clear();
  for (auto& group : scene.m_ShotGroups) group.clear();
  scene.m_bShowStatus = stage.m_bShowHud;
  if (stage.m_bTimeLimit) {
    scene.m_nTimeLeft = std::clamp(stage.m_nTimeLimit, 0, 999);
    scene.m_bClockStopped = 0;
  } else {
    scene.m_nTimeLeft = 999;
    scene.m_bClockStopped = 1;
  }
  // A replay keeps its stored seed; a live run takes it from the clock.
  if (!(bRestart && scene.m_Manager.m_nTitleChoice == 4)) scene.m_nSeed = PlayHost().Time();
  SeedRandom(scene.m_nSeed);

  const int32_t subSteps = std::max(1, stage.m_nSubSteps);
  g_PlayField.m_nSubSteps = subSteps;
  g_PlayField.m_dSubSteps = subSteps;
  g_PlayField.m_pScrollX = &scene.m_ScrollX;
  g_PlayField.m_pScrollY = &scene.m_ScrollY;
  g_PlayField.m_pBlockMap = &g_BlockMap;
  scene.m_ScrollX.SetStageGeometry(0, width);
  scene.m_ScrollY.SetStageGeometry(1, height);
  scene.m_ScrollX.m_dPosition = 0;
  scene.m_ScrollY.m_dPosition = 0;
  scene.m_ScrollX.Clamp();
  scene.m_ScrollY.Clamp();
  if (!g_BlockMap.Resize(width, height)) return false;
  for (const cBlockData& block : g_StageData.m_BlockPlacements) {
    if (block.m_nCellX < 0 || block.m_nCellX >= width || block.m_nCellY < 0 || block.m_nCellY >= height)
      continue;
    g_BlockMap.At(block.m_nCellX + kMapMarginCells, block.m_nCellY + kMapMarginCells).m_Block = block;
  }
  scene.m_CharaSubSteps.assign(size_t(subSteps), 1);
  // The presentation paces frames by this rate and divides by it: a stage
  // stored with none runs at 60.
  scene.m_Manager.m_nFps = stage.m_nFps > 0 ? stage.m_nFps : 60;
  if (bMusic || !bRestart) RequestBgm(stage.m_nBgm, stage.m_bBgmLoop);
  scene.m_Manager.m_nBgm = 0;
  if (g_InputRecords.empty()) g_InputRecords.resize(1);
  g_InputRecords[0].ClearInputHistory();
  return true;
}

void RunPlaySubSteps(cGameScene& scene) {
  KV_NOT_BUILT("RunPlaySubSteps");
  for (scene.m_nSubStepIndex = 1; scene.m_nSubStepIndex <= g_PlayField.m_nSubSteps; ++scene.m_nSubStepIndex) {
    ++scene.m_nSubStepCount;
    scene.m_ScrollX.Step();
    scene.m_ScrollY.Step();
  }
  scene.m_nSubStepIndex = 0;
}

void DrawStageLayers(cGameScene&, bool, bool, bool, bool) {
  KV_NOT_BUILT("DrawStageLayers");
  DDClear(&g_BackBufferSD, 16);
}

bool DrawHeroObject(cGameScene&, bool) {
  KV_NOT_BUILT("DrawHeroObject");
  return false;
}

bool CheckReplayHotkeys(cGameScene&) {
  KV_NOT_BUILT("CheckReplayHotkeys");
  return false;
}

void ClearReplays() { KV_NOT_BUILT("ClearReplays"); }

void SelectChipSurfaces() { KV_NOT_BUILT("SelectChipSurfaces"); }

bool BuildShotCells(cGameScene&) {
  KV_NOT_BUILT("BuildShotCells");
  return true;
}

bool LoadCharaExcPictures(cGameScene&) {
  KV_NOT_BUILT("LoadCharaExcPictures");
  return true;
}

bool LoadSwordPictures(cGameScene&) {
  KV_NOT_BUILT("LoadSwordPictures");
  return true;
}

bool LoadEffectPictures(cGameScene&) {
  KV_NOT_BUILT("LoadEffectPictures");
  return true;
}

void LoadStageRanking(cGameScene&) { KV_NOT_BUILT("LoadStageRanking"); }

int32_t NextSceneAfterClear(cGameScene&) {
  KV_NOT_BUILT("NextSceneAfterClear");
  return kSceneTitle;
}

void RegisterRanking(cGameScene&) { KV_NOT_BUILT("RegisterRanking"); }

void DrawRankingView(cGameScene&, int32_t, int32_t) { KV_NOT_BUILT("DrawRankingView"); }

void DrawResultPanel(cGameScene&, int32_t, int32_t) { KV_NOT_BUILT("DrawResultPanel"); }

void DrawSystemText(int32_t, int32_t, int32_t) { KV_NOT_BUILT("DrawSystemText"); }

void DrawWordPicture(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  KV_NOT_BUILT("DrawWordPicture");
}

void DrawMenuArrow(int32_t, int32_t) { KV_NOT_BUILT("DrawMenuArrow"); }

void SetHeroStartPattern(cGameScene&) { KV_NOT_BUILT("SetHeroStartPattern"); }

void RestoreStageStart(cGameScene& scene, bool bForce) {
  g_SaveData.Restore(bForce, scene.m_Manager.m_nPlayMode, PlayHost().FreeStage());
}
