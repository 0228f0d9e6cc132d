// Stage results and rankings of the game-play scene: the clear and its tally
// into the save data with the extra lives, the ranking places a result
// earns and their registration, what a clear leads to (the next stage of a
// series, the map, the challenge list, the title, the same stage again), and
// the ranking drawings.
#include "play/stage_results.h"

#include <algorithm>
#include <atomic>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "os/clock.h"
#include "platform/gfx/dd_device.h"
#include "play/display/message.h"
#include "play/display/rankings.h"
#include "play/game_scene.h"
#include "play/objects/player.h"
#include "play/play_host.h"
#include "project/data_paths.h"
#include "project/option_data.h"
#include "project/ranking_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "project/system_data.h"
#include "scene/game_manager.h"

namespace {

// System sounds of the results.
constexpr int32_t kSeStageClear = 14;
constexpr int32_t kSeExtraLife = 15;
constexpr int32_t kSeRanked = 16;

constexpr int32_t kMaxLives = 99;
constexpr int32_t kExtraLifeFrames = 30;
constexpr int32_t kResultWaitKind = 4;

// Title choices (how play was started).
constexpr int32_t kChoiceStageSelect = 2;
constexpr int32_t kChoiceStageFile = 3;
constexpr int32_t kChoiceReplay = 4;

// After-clear settings of a world-map entry.
constexpr int32_t kAfterClearRestartWorld = 1;
constexpr int32_t kAfterClearTitle = 2;

const cStageData& PlayedStage() { return g_StageDataCopy.m_bLoaded ? g_StageDataCopy : g_StageData; }

// A switch of a settings list; a list too short for it has it off.
int32_t Switch(const std::vector<int32_t>& list, int32_t i) {
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
}
int32_t Switch(const std::vector<uint8_t>& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : 0;
}

cRankingEnv RankingEnvOf(cGameScene& scene) {
  cRankingEnv env;
  env.nPlayMode = scene.m_Manager.m_nPlayMode;
  env.bEnglish = scene.m_Host.English() ? 1 : 0;
  env.bFreeStage = scene.m_Host.FreeStage() ? 1 : 0;
  return env;
}

}  // namespace

// Counts the multiples of `step` passed between the totals: with a step of 1000, going from 900 to
// 2100 earns 2, and from 1000 to 1900 earns none. A falling total gives 0, and a step of zero or
// less turns the award off before it can divide.
int32_t ExtraLivesEarned(int32_t oldTotal, int32_t newTotal, int32_t step) {
  if (step <= 0) return 0;
  return std::max(0, newTotal / step - oldTotal / step);
}

// Challenges are numbered from 1 in m_nStage, hence the index less one.
bool RecordChallengeClear(cSaveData& save, int32_t challengeCount) {
  cSaveIntPair& entry = CheckedAt(save.m_Challenges, save.m_nStage - 1);
  entry.m_bCleared = 1;
  // Only the improvement is added to the sum of bests: a best of 500 beaten by 800 adds 300, and
  // an equal or lower score adds nothing.
  if (entry.m_nBest < save.m_nTotalScore) {
    save.m_nBestTotal += save.m_nTotalScore - entry.m_nBest;
    entry.m_nBest = save.m_nTotalScore;
  }
  // Clearing the furthest unlocked challenge opens one more, up to the count: with 3 of 5 open,
  // clearing 3 gives 4, and clearing 2 changes nothing.
  if (save.m_nStage >= save.m_nUnlockedChallenges)
    save.m_nUnlockedChallenges = std::min(save.m_nStage + 1, challengeCount);
  const std::string& path = g_DataPaths[kPathChallengeSave];
  if (save.SaveFile(path)) return true;
  // The progress stays in memory; the player learns that the file lacks it.
  LogPrintf("%s にセーブできませんでした！", path.c_str());
  ErrorBoxPrintf("%s にセーブできませんでした！", path.c_str());
  return false;
}

// StageClear seeks its places in the lists loaded here, and RegisterRanking writes them back under
// the same play mode and stage key.
void cGameScene::LoadStageRanking() {
  // A missing or damaged file gives empty lists (the read says which).
  LoadRankingFile(g_RankingData, m_Manager.m_nPlayMode, g_SaveData.m_strStageKey);
}

// The tally comes first because the places are sought with the totals it brings up to date. Apart
// from a free stage, only the last stage of a series is ranked, so those totals cover the whole
// series.
void cGameScene::StageClear() {
  m_Host.RequestSe(kSeStageClear);
  TallyStage();
  // Reset ahead of the early returns, so a clear that is not ranked leaves no places from an
  // earlier result; -1 means no place.
  m_bRanked = 0;
  m_bRankingDue = 0;
  m_RankPlaces.assign(kRankCategoryCount, -1);
  if (!(m_Host.FreeStage() || (m_Manager.m_bRankingOn && IsLastStage(m_Run.m_nNextStage)))) return;
  const cSaveData& save = g_SaveData;
  // The order is that of the categories: value i is compared with list i here and inserted into
  // list i by RegisterRanking.
  m_RankValues = {save.m_nTotalScore, save.m_nTotalTimeLeft, save.m_nTotalClearTime, save.m_nTotalHP,
                  save.m_nTotalSP};
  // With no places sought, m_bRankingDue stays 0 and RegisterRanking does nothing.
  if (m_Host.LaunchedByEditor()) return;
  const cStageData& stage = PlayedStage();
  const int32_t mode = m_Manager.m_nPlayMode;
  const bool modeKnown = mode >= 0 && static_cast<size_t>(mode) < g_SystemData.m_Rankings.size();
  for (int32_t i = 0; i < kRankCategoryCount; ++i) {
    // A category counts only when the play mode's settings and the stage both have it on and a
    // list for it is loaded. An unknown mode or a list too short counts as off.
    if (!modeKnown || !Switch(g_SystemData.m_Rankings[static_cast<size_t>(mode)].m_Categories, i)) continue;
    if (!Switch(stage.m_ResultTotals, i)) continue;
    if (static_cast<size_t>(i) >= g_RankingData.m_Lists.size()) continue;
    m_RankPlaces[static_cast<size_t>(i)] =
        g_RankingData.m_Lists[static_cast<size_t>(i)].FindInsertPos(m_RankValues[static_cast<size_t>(i)]);
    if (m_RankPlaces[static_cast<size_t>(i)] != -1) m_bRankingDue = 1;
  }
}

void cGameScene::TallyStage() {
  cSaveData& save = g_SaveData;
  // Kept before the addition, since the extra lives depend on the steps lying between the old and
  // the new total.
  const int32_t oldTotal = save.m_nTotalScore;
  save.m_nTotalScore += save.m_nStageScore;
  // Time left on a stopped clock earns nothing, but the elapsed time below is added either way.
  if (!m_Run.m_bClockStopped) save.m_nTotalTimeLeft += m_Run.m_nTimeLeft;
  save.m_nTotalClearTime += m_Run.m_nElapsedTime;
  // Only the first player's HP and SP count, and with no player left the totals stay as they are.
  if (!g_Players.empty()) {
    save.m_nTotalHP += g_Players.front().m_nHp;
    save.m_nTotalSP += g_Players.front().m_nSp;
  }
  if (save.m_nLives == kUnlimitedLives || !g_SystemData.m_bExtraLifeByScore) return;
  const int32_t earned = ExtraLivesEarned(oldTotal, save.m_nTotalScore, g_SystemData.m_nExtraLifeScoreStep);
  // Each life gets its own sound, message and wait, one after another, even when the stock is
  // already at the cap.
  for (int32_t n = 0; n < earned; ++n) {
    // A stock above the cap (set by hand in a project) is not cut down.
    if (save.m_nLives < kMaxLives) ++save.m_nLives;
    m_Host.RequestSe(kSeExtraLife);
    // The rising icon counts its frames through the wait and then leaves by itself.
    if (!g_Players.empty()) ShowExtraLifeMessage(m_Run, g_Players.front().m_nKey);
    m_GameWait.Set(kResultWaitKind, 0, kExtraLifeFrames, 0);
    RunGameWait(true);
    // A close noticed after the wait is passed on to the host, and the lives still to come in this
    // loop are not given.
    if (m_Run.m_bClosing) {
      m_Host.PostClose();
      break;
    }
    while (!m_Host.AppActive()) Sleep(1);
  }
}

// `out` is emptied first and filled only on success, so a caller that gets false holds an empty
// name.
bool cGameScene::NextStageFileName(std::string& out, int32_t n) {
  out.clear();
  if (!g_SaveData.m_bMultiPart || m_Run.m_nNextStage == 0) return false;
  const std::string& ext = g_FileExtensions[kExtStage];
  std::string name;
  // A next stage given by name wins over the number `n`. Its last character gives way to the
  // extension, so "cave1" becomes "cave." and the extension.
  if (!m_strNextStage.empty()) {
    name = m_strNextStage.substr(0, m_strNextStage.size() - 1) + "." + ext;
  } else {
    const std::string& key = g_SaveData.m_strStageKey;
    // The key loses its last character and gains the number: "cave1" with n = 2 gives "cave-2."
    // and the extension. The empty test keeps the length from wrapping below zero.
    name = key.substr(0, key.empty() ? 0 : key.size() - 1) + "-" + std::to_string(n) + "." + ext;
  }
  std::string found;
  if (!FindLatestNumberedFileStr(found, name, ext.c_str())) return false;
  out = found;
  return true;
}

// The end of a series is found by searching for the next file, not from a stored count. A stage
// outside a series, or a next stage of 0, is also a last one.
bool cGameScene::IsLastStage(int32_t n) {
  std::string file;
  return !NextStageFileName(file, n);
}

// The replays are emptied only after the new stage has loaded, so a failed attempt leaves the
// records of the stage just played.
bool cGameScene::LoadNextStage() {
  std::string file;
  if (!NextStageFileName(file, m_Run.m_nNextStage)) return false;
  if (!LoadStageForPlay(file, 0, &g_StageDataCopy)) return false;
  ClearReplays();
  return true;
}

// Returns the scene to go to, chosen by how play was started. A next stage that loads leads back
// to the game scene; otherwise the clear is recorded or dropped as the title choice demands.
int32_t cGameScene::NextSceneAfterClear() {
  cSaveData& save = g_SaveData;
  if (PlayedStage().m_bCarryOut) {
    int32_t i = 0;
    for (const cPlayer& hero : g_Players) {
      const cCharaEffectAnim& effect = hero.m_CharaEffect;
      save.StoreCarriedState(i++, hero.m_CharaData, hero.m_nHp, hero.m_nSp, effect.m_nNumber,
                             effect.m_nDirectionMode, effect.m_bRepeat, m_Run.m_nTimeLeft, save.m_nLives,
                             save.m_nBgm);
    }
  }
  // Kept so that the paths that leave the series can put it back after the next number has been
  // tried.
  const int32_t subStage = save.m_nSubStage;
  const bool series = save.m_bMultiPart != 0;
  const int32_t next = m_Run.m_nNextStage;
  switch (m_Manager.m_nTitleChoice) {
    case kChoiceStageSelect:
      if (series && next) save.m_nSubStage = next;
      if (LoadNextStage()) return kSceneGame;
      // Reached only when no next stage loads, so the challenge is recorded with the total of the
      // whole series.
      RecordChallengeClear(save, g_SystemData.m_nChallengeCount);
      save.m_nSubStage = subStage;
      return kSceneStageSelect;
    case kChoiceStageFile:
      // A free or single stage has nothing to follow it and is played again, with its restart
      // point cleared.
      if (m_Host.FreeStage() || !series) {
        save.m_bRestartPoint = 0;
        return kSceneGame;
      }
      if (next) {
        save.m_nSubStage = next;
        if (LoadNextStage()) return kSceneGame;
      }
      save.m_nSubStage = subStage;
      return kSceneTitle;
    // A replay does not lead on to a next stage, even within a series.
    case kChoiceReplay:
      RestoreStageStart(true);
      return kSceneGame;
    default:
      break;
  }
  if (series && next && LoadNextStage()) return kSceneGame;
  // The switch and the best score are recorded before the after-clear setting is read, so a return
  // to the title does not skip them.
  CheckedAt(save.m_Switches, save.m_nStage) = 1;
  save.RecordBest(save.m_strStageKey, save.m_nTotalScore);
  switch (save.m_nEntryAfterClear) {
    case kAfterClearRestartWorld:
      save.ResetToWorldStart();
      break;
    case kAfterClearTitle:
      m_nCursorRow = m_Manager.m_nTitleChoice;
      return kSceneTitle;
    default:
      break;
  }
  save.m_nSubStage = subStage;
  return kSceneWorldMap;
}

void cGameScene::RegisterRanking() {
  // m_bRanked limits a clear to one registration, until StageClear resets it.
  if (!m_Manager.m_bRankingOn || !m_bRankingDue || m_bRanked) return;
  const int32_t entryMode = g_OptionData.m_nRankingMode;
  std::string name;
  // Modes 1 and 3 take the name from the options without asking. Otherwise the player is asked,
  // starting from the name in the save data, and the answer is kept there for the next time.
  if (entryMode == 1 || entryMode == 3) {
    name = g_OptionData.m_strRankingName;
  } else {
    m_strEntryName = g_SaveData.m_strRankingName;
    m_Host.EnterName(m_strEntryName);
    g_SaveData.m_strRankingName = m_strEntryName;
    name = m_strEntryName;
  }
  m_Host.RequestSe(kSeRanked);
  // The place found at the clear only decides whether to insert; Insert is given the value, not
  // the place.
  for (size_t i = 0; i < m_RankPlaces.size() && i < g_RankingData.m_Lists.size(); ++i)
    if (m_RankPlaces[i] != -1) g_RankingData.m_Lists[i].Insert(name, CheckedAt(m_RankValues, int32_t(i)));
  if (!SaveRankingFile(g_RankingData, m_Manager.m_nPlayMode, g_SaveData.m_strStageKey))
    LogPrintf("ranking: the ranking of %s was not saved", g_SaveData.m_strStageKey.c_str());
  // Set even when the file was not saved, so another call cannot insert the same result twice.
  m_bRanked = 1;
  RunRankingView();
}

void cGameScene::DrawRankingView(int32_t x, int32_t y) {
  if (m_Run.m_bRenderOff) return;
  const int32_t category = g_SaveData.m_nRankingCategory;
  // A category outside the loaded lists draws nothing.
  if (category < 0 || static_cast<size_t>(category) >= g_RankingData.m_Lists.size()) return;
  // Before a clear has filled m_RankPlaces there is no entry to read, and -1 stands for no place.
  const int32_t place =
      static_cast<size_t>(category) < m_RankPlaces.size() ? m_RankPlaces[static_cast<size_t>(category)] : -1;
  DrawRankingCategory(g_RankingData, &g_BackBufferSD, x, y, category, place, RankingEnvOf(*this));
}

// The leading :: in the call picks the free function; without it the name would find this member.
void cGameScene::DrawResultPanel(int32_t x, int32_t y) {
  if (m_Run.m_bRenderOff) return;
  ::DrawResultPanel(&g_BackBufferSD, x, y, m_RankPlaces, RankingEnvOf(*this));
}
