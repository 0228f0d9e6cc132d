/*
 * Sets up g_SaveData for a new play, either the story or a single stage file. Both ways clear the
 * old progress first and then write the position or stage and the lives. For a start file,
 * PlayStartFile settles which file is meant and has StartGameAtStage load it, while
 * EnterStartFilePlay separately points the scene manager at the game scene.
 */
#include "shell/menus/start_play.h"

#include <cstring>
#include <string>

#include "core/log.h"
#include "core/paths.h"
#include "os/file_system.h"
#include "project/data_paths.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "project/system_data.h"
#include "project/world_map_data.h"
#include "scene/game_manager.h"
#include "shell/init_game.h"
#include "shell/requests.h"

namespace {

// A limit of 3 stores 3 as the start and 2 as the current number. Unlimited stores the marker in
// both, with nothing taken off.
void SetLives(cSaveData& save, bool unlimited, int32_t lives) {
  if (unlimited) {
    save.m_nStartLives = save.m_nLives = kUnlimitedLives;
    return;
  }
  save.m_nStartLives = lives;
  save.m_nLives = lives - 1;
}

// The per-mode lists of the System data may be shorter in an old file.
int32_t ModeValue(const std::vector<int32_t>& list, int mode) {
  return mode < static_cast<int>(list.size()) ? list[static_cast<size_t>(mode)] : 0;
}

const std::string& StageExtension() { return g_FileExtensions[kExtStage]; }

}  // namespace

void StartStory() {
  cSaveData& save = g_SaveData;
  // Comes first, so that the reset cannot undo the values set below.
  save.ResetProgress();
  save.m_nMapX = g_WorldMapData.m_nStartX;
  save.m_nMapY = g_WorldMapData.m_nStartY;
  save.m_nWorldRestarts = 0;
  SetLives(save, ModeValue(g_SystemData.m_UnlimitedLives, kModeStory) != 0,
           ModeValue(g_SystemData.m_Lives, kModeStory));
}

bool StartGameAtStage(const char* path, int latestVersion) {
  // The caller's text may be the stage path the load rewrites.
  const std::string name = path ? path : "";
  // Done before anything can fail, so a false result still leaves the earlier progress cleared.
  g_SaveData.ResetProgress();
  if (latestVersion) {
    std::string found;
    // The loader fails without a word when no numbered version exists; the
    // player would see the program end for no reason.
    if (!FindLatestNumberedFileStr(found, name, StageExtension().c_str())) {
      LogPrintfBox("ステージファイル %s の読み込みに失敗しました！", name.c_str());
      return false;
    }
  }
  if (!LoadStageForPlay(name, latestVersion, &g_StageDataCopy)) return false;
  g_SaveData.m_nStage = 1;
  g_SaveData.m_nSubStage = 1;
  SetLives(g_SaveData, g_bFreeStage || ModeValue(g_SystemData.m_UnlimitedLives, kModeStageFile) != 0,
           ModeValue(g_SystemData.m_Lives, kModeStageFile));
  // The key is made from a second copy, because MakeRelativePathStr changes its argument in place.
  std::string relative = name;
  MakeRelativePathStr(relative);
  g_SaveData.SetStageKey(relative);
  return true;
}

bool AskMainWindow() { return RequestFileAndWait(kRequestOpenStage, 0) != 0; }

eStartFile PlayStartFile(std::string& freeStage) {
  if (freeStage.empty()) return eStartFile::kNone;
  std::string newest;
  // When no numbered version is found, the name stays as given and is checked as it is.
  if (FindLatestNumberedFileStr(newest, freeStage, StageExtension().c_str())) freeStage = newest;
  // A folder is no stage file.
  if (!os::PathExists(freeStage) || os::IsDirectory(freeStage)) {
    LogPrintfBoth("「%s」の読み込みに失敗しました！", freeStage.c_str());
    freeStage.clear();
    return eStartFile::kMissing;
  }
  // Must be set before the call below, where it grants unlimited lives whatever the System data
  // says.
  g_bFreeStage = 1;
  if (!StartGameAtStage(freeStage.c_str(), 1)) return eStartFile::kFailed;
  LogPrintf("Start file : %s", g_StageData.g_StagePath.c_str());
  g_bStageSelectPlay = 0;
  return eStartFile::kPlaying;
}

void EnterStartFilePlay(cGameManager& manager) {
  manager.m_nPlayMode = kModeStageFile;
  manager.m_bRankingOn = 1;
  manager.m_nTitleChoice = 3;
  manager.m_nScene = kSceneGame;
  manager.m_nPrevScene = kSceneTitle;
}
