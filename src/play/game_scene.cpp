/*
 * Plays a stage as a chain of steps: fade in, start banner, play, pause menu, stage clear,
 * continue menu, game over and fade out. Frame enters the scene when that is pending and then runs
 * the current step; a step draws the frame, reads the keys and moves on by storing a new m_nStep.
 * g_SaveData carries lives and scores through restarts, and SetStage sets the stage up again after
 * a death or a retry. Game waits and the ranking view run loops of their own that keep drawing the
 * scene until they end. A failed setup raises m_bSetupFailed, after which Frame does nothing.
 */
#include "play/game_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/random.h"
#include "core/str_format.h"
#include "os/clock.h"
#include "os/messages.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/surface_data.h"
#include "platform/input/input_state.h"
#include "platform/input/virtual_keys.h"
#include "play/block_map.h"
#include "play/display/stage_drawing.h"
#include "play/objects/chara.h"
#include "play/objects/chip_graphic.h"
#include "play/objects/item.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/stage_run.h"
#include "play/stage_setup.h"
#include "project/option_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "scene/scene_fade.h"

cThread thPause;
cThread thRanking;
cGameScene* g_pGameScene = nullptr;
// Positions of the pause menu, the continue menu and the ranking view; the first two get their x
// worked out again while shown.
cMenuPosition g_MenuPositions[3] = {{320, 272}, {320, 272}, {184, 64}};

namespace {

constexpr uint16_t kButtonDecide = 1;
constexpr uint16_t kButtonCancel = 2;
constexpr uint16_t kButtonRankingCategory = 8;
constexpr uint16_t kDirUpBit = 4;
constexpr uint16_t kDirDownBit = 8;

// Picture-table entries of play: 2..47, 49..51 and 55..70.
std::vector<int> GamePictureEntries() {
  std::vector<int> entries;
  for (int i = 2; i <= 47; ++i) entries.push_back(i);
  for (int i = 49; i <= 51; ++i) entries.push_back(i);
  for (int i = 55; i <= 70; ++i) entries.push_back(i);
  return entries;
}

// Left edge that centres texts first..last of the 16-dot font (8 dots a
// byte) around 320, with a 16-dot cursor column before them.
int32_t CentredMenuX(int32_t first, int32_t last) {
  // With a widest text of 12 bytes the edge is 320 - (96 + 16) / 2 = 264; the callers draw the
  // text at 280, after the cursor column.
  size_t widest = 0;
  for (int32_t n = first; n <= last; ++n) widest = std::max(widest, g_SystemData.Text(n).size());
  return 320 - (static_cast<int32_t>(widest) * 8 + 16) / 2;
}

cInputState& Input0() {
  if (g_InputRecords.empty()) g_InputRecords.resize(1);
  return g_InputRecords[0];
}

}  // namespace

void cGameWait::Set(int32_t nKind, int32_t bWaitKey, int32_t nFrames, int32_t bNoDelay) {
  m_nFrames = nFrames;
  m_nKind = nKind;
  m_bWaitKey = bWaitKey;
  m_nSpare = 0;
  // A key wait of kind 1 ignores the key for its first 10 frames unless bNoDelay is set;
  // GameWaitFrame counts them down before it looks at the button.
  m_nKeyDelay = (bWaitKey && nKind == 1 && !bNoDelay) ? 10 : 0;
}

void RequestBgm(cPlayHost& host, int32_t nBgm, int32_t nLoop) {
  g_SaveData.m_bBgmLoop = nLoop;
  host.RequestMusic(4, nBgm);
}

cGameScene::cGameScene(cGameManager& manager, cPlayHost& host) : m_Manager(manager), m_Host(host) {
  m_pRun = &m_Run;
  // -1 stands for no place; StepStageClear takes 0 and above as a place reached.
  m_RankPlaces.assign(kRankCategoryCount, -1);
  m_RankValues.assign(kRankCategoryCount, 0);
  g_SaveData.m_nBgm = 0;
  // The order has to agree with the kGameStep numbers that the steps store in m_nStep.
  SetStepTable<cGameScene>({&cGameScene::StepFadeIn, &cGameScene::StepStartBanner, &cGameScene::StepPlay,
                            &cGameScene::StepPauseMenu, &cGameScene::StepStageClear,
                            &cGameScene::StepContinue, &cGameScene::StepGameOver, &cGameScene::StepFadeOut});
  m_nStep = -1;
}

cGameScene::~cGameScene() {
  for (int i : GamePictureEntries()) DDReleaseSurface(&g_Surfaces[i]);
  for (auto& group : m_Run.m_CharaGroups) group.clear();
  ClearShots(m_Run);
  g_CharaList.Clear();
  g_ItemList.Clear();
  g_Players.clear();
  // The play field must not go on reading axes that go with the scene.
  if (g_PlayField.m_pScrollX == &m_Run.m_ScrollX) g_PlayField.m_pScrollX = nullptr;
  if (g_PlayField.m_pScrollY == &m_Run.m_ScrollY) g_PlayField.m_pScrollY = nullptr;
  if (g_pGameScene == this) g_pGameScene = nullptr;
}

void cGameScene::Frame() {
  // A stage that could not be set up is never stepped: the close is on its way.
  if (m_Run.m_bSetupFailed) return;
  EnterIfPending();
  // Entering can itself fail, so the flag is tested again before a step runs on a half-built
  // stage.
  if (m_Run.m_bSetupFailed) return;
  RunStep();
}

void cGameScene::Enter() {
  m_RankPlaces.resize(kRankCategoryCount, 0);
  m_RankValues.resize(kRankCategoryCount, 0);
  SelectChipSurfaces();
  const cStageData& stage = g_StageData;
  for (int i = 0; i < kBackgroundSlots; ++i) {
    cPictureEntry& entry = g_PictureTable[kFirstBackgroundSlot + i];
    const cBackgroundData* layer = static_cast<size_t>(i) < stage.m_Backgrounds.size()
                                       ? &stage.m_Backgrounds[static_cast<size_t>(i)]
                                       : nullptr;
    const std::string name = layer && layer->m_nKind == 0 ? layer->m_strPicture : std::string();
    std::snprintf(entry.szFileName, sizeof(entry.szFileName), "%s", name.c_str());
  }
  const bool fromItself = m_Manager.m_nPrevScene == kSceneGame;
  bool loaded;
  if (!fromItself) {
    const std::vector<int> entries = GamePictureEntries();
    loaded = LoadSurfaceSet(g_Surfaces, entries.data(), static_cast<int>(entries.size()));
  } else {
    // When the scene follows itself, just the background slots are read again; the dedicated sets,
    // the new-play reset and the life below are passed over as well.
    std::vector<int> entries;
    for (int i = 0; i < kBackgroundSlots; ++i) entries.push_back(kFirstBackgroundSlot + i);
    loaded = LoadSurfaceSet(g_Surfaces, entries.data(), static_cast<int>(entries.size()));
  }
  if (!loaded) {
    m_Run.m_bSetupFailed = 1;
    m_Host.PostClose();
    return;
  }
  if (!fromItself) {
    // Copies from the shot pictures, so it has to follow the load above.
    BuildShotCells();
    LoadCharaExcPictures();
    LoadSwordPictures();
    LoadEffectPictures();
    // The reset puts the lives to the starting count, so it comes before the first attempt takes
    // one: 3 starting lives leave 2 during that attempt.
    ResetForNewPlay();
    // A replay plays from the save data in its file, lives and totals as they were.
    if (m_Manager.m_nTitleChoice != 4) UseLife(g_SaveData);
  }
  if (!SetStage(*this, fromItself, true)) {
    m_Run.m_bSetupFailed = 1;
    m_Host.PostClose();
    return;
  }
  m_nCursorRow = 0;
  m_nSubStep = 0;
}

// Takes one life for an attempt and returns false when none is left. Free stages and unlimited
// lives cost nothing. A count of 1 goes to 0 and the attempt is still allowed; the next call then
// fails.
bool cGameScene::UseLife(cSaveData& save) {
  if (m_Host.FreeStage()) return true;
  if (save.m_nLives == kUnlimitedLives) return true;
  if (save.m_nLives <= 0) return false;
  --save.m_nLives;
  return true;
}

void cGameScene::ResetForNewPlay() {
  // A replay keeps the save data read from its file, so that its first
  // playback starts where the recorded attempt started, as later loops do.
  if (m_Manager.m_nTitleChoice != 4) {
    g_SaveData.m_nLives = g_SaveData.m_nStartLives;
    g_SaveData.m_nStageScore = 0;
    g_SaveData.m_nTotalScore = 0;
    g_SaveData.m_nTotalTimeLeft = 0;
    g_SaveData.m_nTotalClearTime = 0;
    g_SaveData.m_nTotalHP = 0;
    g_SaveData.m_nTotalSP = 0;
    g_SaveData.m_bRestartPoint = 0;
  }
  m_Run.m_ScrollX.m_dPosition = 0;
  m_Run.m_ScrollY.m_dPosition = 0;
  m_nSubStep = 0;
  m_Run.m_nBannerCount = 0;
  m_Run.m_nBannerCount2 = 0;
  m_Run.m_bKeyLatch = 0;
  m_Run.m_nTimeLeft = 0;
  m_bRanked = 0;
  if (m_Manager.m_nTitleChoice != 4) ClearReplays();
  if (m_Host.FreeStage()) g_SaveData.m_nSubStage = 1;
  if (m_Manager.m_bRankingOn) LoadStageRanking();
}

bool cGameScene::FadeStep(bool bIn) {
  ++m_nFadeLevel;
  if (!SceneFadeStep(bIn, double(m_Manager.m_nFadeSpeed))) return false;
  m_nFadeLevel = 0;
  return true;
}

void cGameScene::RestoreStageStart(bool bForce) {
  g_SaveData.Restore(bForce, m_Manager.m_nPlayMode, m_Host.FreeStage());
}

void SetHeroStartPattern() {
  if (g_Players.empty()) return;
  cPlayer& hero = g_Players.front();
  hero.m_Anim.SetPattern(hero.m_bFloating ? 2 : 0, true);
}

// Draws the heroes and, when a death effect ends, chooses what follows. A negative z draws every
// hero, otherwise just those in that layer. With rendering off the target is null, but the death
// effect is still run, so its end is noticed without a picture.
void cGameScene::DrawHero(bool bFrozen, int32_t z) {
  bool deathEnded = false;
  DDSURFACEDATA* target = m_Run.m_bRenderOff ? nullptr : &g_BackBufferSD;
  for (cPlayer& hero : g_Players) {
    if (z >= 0 && hero.ZLayer() != z) continue;
    hero.UpdateDrawRect();
    if (!hero.m_bDead) {
      if (target) hero.DrawWithHitBoxes(target, bFrozen);
      hero.DrawHpGauge(target);
      hero.DrawSpGauge(target);
      continue;
    }
    // A dying hero shows only its death effect; then it lingers unseen.
    if (hero.DrawEffectOnly(target, bFrozen)) deathEnded = true;
  }
  // Acted on after the loop, so the stage is not set up again while g_Players is being walked.
  if (!deathEnded) return;
  // The hero's death effect has ended.
  if (m_Manager.m_nTitleChoice == 4) {
    RestoreStageStart(true);
    if (!SetStage(*this, true, true)) m_Run.m_bSetupFailed = 1;
    m_nStep = kGameStepStartBanner;
    return;
  }
  // With no life left the save data is not restored and the game over step takes over.
  if (!UseLife(g_SaveData)) {
    m_nStep = kGameStepGameOver;
    return;
  }
  const cStageData& stage = g_StageDataCopy.m_bLoaded ? g_StageDataCopy : g_StageData;
  if (stage.m_bCarryIn) {
    for (int group = 0; group < kSavedFlagCount; ++group)
      if (static_cast<size_t>(group) < g_SystemData.m_CarryResetFlags.size() &&
          g_SystemData.m_CarryResetFlags[static_cast<size_t>(group)])
        g_SaveData.SetSavedFlag(group, 0);
  }
  RestoreStageStart(false);
  // The life is used and the save data restored by now, so StepContinue just has to call SetStage.
  if (m_Manager.m_nPlayMode == 0 && g_SystemData.m_bStoryContinue) {
    m_nSubStep = 0;
    m_nStep = kGameStepContinue;
    return;
  }
  if (!SetStage(*this, true, false)) m_Run.m_bSetupFailed = 1;
  m_nStep = kGameStepStartBanner;
}

// Notes the step to come back to, so callers change m_nStep and m_nSubStep after this call;
// StepPauseMenu puts both back.
bool cGameScene::CheckPauseKey() {
  if (!m_Host.KeyDown(VK_SPACE)) return false;
  m_Host.RequestSe(4);
  m_Run.m_nSavedStep = m_nStep;
  m_Run.m_nSavedSubStep = m_nSubStep;
  return true;
}

void cGameScene::StepFadeIn() {
  DrawFrame(false, true, false, true);
  if (FadeStep(true)) m_nStep = kGameStepStartBanner;
}

void cGameScene::StepStartBanner() {
  DrawFrame(false, true, false, true);
  const cStageData& stage = g_StageDataCopy.m_bLoaded ? g_StageDataCopy : g_StageData;
  // A free stage started by the editor goes straight to play.
  if (!(m_Host.LaunchedByEditor() && m_Host.FreeStage())) {
    if (m_Manager.m_nTitleChoice == 4) {
      // The counter goes on past kBannerFrames, which lets later frames fall through to the second
      // banner, which has its own counter.
      if (m_Run.m_nBannerCount++ < kBannerFrames) {
        DrawWordPicture(0, 32, 128, 32, 256, 224);
        return;
      }
    } else if (stage.m_bStartBanner1) {
      if (m_Run.m_nBannerCount++ < kBannerFrames) {
        DrawWordPicture(0, 0, 128, 32, 256, 224);
        DrawWordNumber(g_SaveData.m_nSubStage, 384, 224);
        return;
      }
    }
    if (stage.m_bStartBanner2) {
      if (m_Run.m_nBannerCount2++ < kBannerFrames) {
        DrawWordPicture(160, 0, 80, 32, 280, 224);
        return;
      }
    }
  }
  SetHeroStartPattern();
  m_Run.m_nBannerCount = 0;
  m_nStep = kGameStepPlay;
}

// Rows are leave, go on and, where allowed, retry; the result is 2 or 3. m_Switches is indexed by
// the stage number itself, m_Challenges from stage 1, so stage 1 reads element 0. Bounds are
// tested first, and an index outside the list gives no retry.
int32_t cGameScene::PauseMenuItems() const {
  const int32_t stageNo = g_SaveData.m_nStage;
  switch (m_Manager.m_nPlayMode) {
    case 0:
      if (g_SystemData.m_bPauseRetryStory && stageNo >= 0 &&
          static_cast<size_t>(stageNo) < g_SaveData.m_Switches.size() &&
          g_SaveData.m_Switches[static_cast<size_t>(stageNo)])
        return 3;
      return 2;
    case 1: {
      if (!g_SystemData.m_bPauseRetryChallenge) return 2;
      const int32_t k = stageNo - 1;
      if (k >= 0 && static_cast<size_t>(k) < g_SaveData.m_Challenges.size() &&
          g_SaveData.m_Challenges[static_cast<size_t>(k)].m_bCleared)
        return 3;
      return 2;
    }
    case 2:
      return 3;
    default:
      return 2;
  }
}

void cGameScene::MoveCursor(int32_t rows) {
  cInputState& input = Input0();
  if (rows <= 0) return;
  if (input.m_wDirection & kDirUpBit) {
    // Adding rows - 1 keeps the sum from going negative: row 0 of 3 gives 2 % 3 = 2, the last row.
    m_nCursorRow = (m_nCursorRow + rows - 1) % rows;
    m_Host.RequestSe(0);
  } else if (input.m_wDirection & kDirDownBit) {
    m_nCursorRow = (m_nCursorRow + 1) % rows;
    m_Host.RequestSe(0);
  }
}

void cGameScene::StepPauseMenu() {
  if (CheckReplayHotkeys()) return;
  const int32_t items = PauseMenuItems();
  // First frame of the menu: the cursor starts on row 1, which goes back to the game.
  if (m_nSubStep == 0) {
    m_nCursorRow = 1;
    m_nSubStep = 1;
  } else if (m_nSubStep != 1) {
    return;
  }
  cInputState& input = Input0();
  input.LatchKeys(0);
  input.ApplyKeyRepeat();
  g_MenuPositions[0].x = CentredMenuX(19, 21);
  g_MenuPositions[0].y = 272;
  MoveCursor(items);
  if (input.m_wButtons & kButtonDecide) {
    m_Host.RequestSe(1);
    switch (m_nCursorRow) {
      case 0:
        m_nStep = kGameStepFadeOut;
        // In a free stage, leaving asks for a close in place of the title scene.
        if (m_Host.FreeStage()) {
          m_Host.PostClose();
          return;
        }
        m_Manager.m_nNextScene = kSceneTitle;
        m_nCursorRow = m_Manager.m_nTitleChoice;
        m_nSubStep = 0;
        return;
      case 1:
        m_Run.m_bKeyLatch = 1;
        m_nStep = m_Run.m_nSavedStep;
        m_nSubStep = m_Run.m_nSavedSubStep;
        return;
      default:
        m_Run.m_bKeyLatch = 1;
        // A retry restores the stage start by force and, unlike a death, does not call UseLife.
        RestoreStageStart(true);
        if (!SetStage(*this, true, false)) m_Run.m_bSetupFailed = 1;
        m_nSubStep = 0;
        m_nStep = kGameStepStartBanner;
        return;
    }
  }
  if (input.m_wButtons & kButtonCancel) {
    m_Host.RequestSe(2);
    m_Run.m_bKeyLatch = 1;
    m_nStep = m_Run.m_nSavedStep;
    m_nSubStep = m_Run.m_nSavedSubStep;
    return;
  }
  DrawFrame(false, true, false, true);
  for (int32_t i = 0; i < items; ++i) DrawSystemText(19 + i, g_MenuPositions[0].x + 16, 272 + 16 * i);
  DrawMenuArrow(g_MenuPositions[0].x, 272 + 16 * m_nCursorRow);
}

void cGameScene::StepStageClear() {
  const cStageData& stage = g_StageDataCopy.m_bLoaded ? g_StageDataCopy : g_StageData;
  // With m_bSkipResult the step acts on no keys: no pause, no ranking entry, and it leaves by
  // itself.
  const bool automatic = stage.m_bSkipResult != 0;
  // The ranking entry mode of the options: 0 and 1 register by F3, 2 and 3
  // with the decide button.
  const int32_t entryMode = g_OptionData.m_nRankingMode;
  if (!automatic) {
    if (CheckPauseKey()) {
      // CheckPauseKey has already saved the old sub-step. After the first frame that is 1, so on
      // return the banner goes on from where it was and is not counted from 0 again.
      m_nSubStep = 0;
      m_nStep = kGameStepPauseMenu;
      return;
    }
    CheckReplayHotkeys();
    if (entryMode <= 1 && m_Host.KeyDown(VK_F3)) RegisterRanking();
  }
  if (m_nSubStep == 0) {
    m_Run.m_nBannerCount = 0;
    m_nSubStep = 1;
  } else if (m_nSubStep != 1) {
    return;
  }
  cInputState& input = Input0();
  input.LatchKeys(0);
  input.ApplyKeyRepeat();
  auto leave = [&] {
    m_Manager.m_nNextScene = NextSceneAfterClear();
    m_Run.m_nBannerCount = 0;
    m_nSubStep = 0;
    m_nStep = kGameStepFadeOut;
  };
  if (automatic) {
    // 200 marks the banner as finished; it is also the point from which the decide button is
    // taken.
    if (m_Run.m_nBannerCount >= 200) {
      leave();
      return;
    }
  } else if ((input.m_wButtons & kButtonDecide) && m_Run.m_nBannerCount >= 200) {
    // In entry modes 2 and 3 the decide press registers a due ranking in place of the plain sound.
    if (m_bRankingDue && entryMode >= 2)
      RegisterRanking();
    else
      m_Host.RequestSe(1);
    leave();
    return;
  }
  const bool placeReached =
      std::any_of(m_RankPlaces.begin(), m_RankPlaces.end(), [](int32_t place) { return place >= 0; });
  if (automatic || m_bRanked) {
    DrawFrame(false, true, false, true);
  } else if (placeReached && entryMode <= 1) {
    DrawFrame(false, true, false, false);
    DrawSystemText(27, 320 - 8 * CountChars(g_SystemData.Text(27).c_str()), 456);
  } else {
    DrawFrame(false, true, false, true);
  }
  if (stage.m_bClearBanner) {
    // At 4 a frame the rows need 24 frames to close up, from 96 down to 0, and 200 is reached
    // after 50 frames.
    const int32_t value = m_Run.m_nBannerCount;
    m_Run.m_nBannerCount += 4;
    // Below 96 the banner's rows come in from both sides in bands of 4 dots.
    DrawWordBands(0, 64, 128, 32, 256, 192, value < 96 ? 96 - value : 0);
  } else {
    // Without a banner the wait is over at once.
    m_Run.m_nBannerCount = 200;
  }
  if (m_Run.m_nBannerCount >= 200 && m_Manager.m_bRankingOn && !automatic) DrawResultPanel(336, 224);
}

void cGameScene::StepContinue() {
  CheckReplayHotkeys();
  if (m_nSubStep == 0) {
    m_nCursorRow = 0;
    m_nSubStep = 1;
  }
  cInputState& input = Input0();
  input.LatchKeys(0);
  input.ApplyKeyRepeat();
  g_MenuPositions[1].x = CentredMenuX(22, 23);
  g_MenuPositions[1].y = 272;
  MoveCursor(2);
  if (input.m_wButtons & kButtonDecide) {
    m_Host.RequestSe(1);
    if (m_nCursorRow == 0) {
      if (!SetStage(*this, true, false)) m_Run.m_bSetupFailed = 1;
      m_nStep = kGameStepStartBanner;
    } else {
      // The give-up flag: the world map puts the hero back on the cell it
      // came from (the map-state member holds the hero's facing there).
      g_SaveData.m_bBackToEntry = 1;
      m_Manager.m_nNextScene = kSceneWorldMap;
      m_nCursorRow = m_Manager.m_nTitleChoice;
      m_nSubStep = 0;
      m_nStep = kGameStepFadeOut;
    }
    return;
  }
  DrawFrame(false, true, false, true);
  for (int32_t i = 0; i < 2; ++i) DrawSystemText(22 + i, g_MenuPositions[1].x + 16, 272 + 16 * i);
  DrawMenuArrow(g_MenuPositions[1].x, 272 + 16 * m_nCursorRow);
}

void cGameScene::StepGameOver() {
  if (CheckPauseKey()) {
    m_nSubStep = 0;
    m_nStep = kGameStepPauseMenu;
    return;
  }
  if (CheckReplayHotkeys()) return;
  cInputState& input = Input0();
  input.LatchKeys(0);
  if (input.m_wButtons & kButtonDecide) {
    m_Host.RequestSe(1);
    m_nStep = kGameStepFadeOut;
    m_Manager.m_nNextScene = kSceneTitle;
    return;
  }
  DrawFrame(false, true, false, true);
  const cStageData& stage = g_StageDataCopy.m_bLoaded ? g_StageDataCopy : g_StageData;
  if (stage.m_bGameOverBanner) DrawWordPicture(0, 96, 144, 32, 248, 224);
}

void cGameScene::StepFadeOut() {
  DrawFrame(false, true, false, true);
  if (!FadeStep(false)) return;
  DDClear(&g_BackBufferSD, 16);
  if (m_Manager.m_nTitleChoice == 3 && !g_SaveData.m_bMultiPart) {
    if (!m_Host.StartGameAtStage(g_StageData.g_StagePath, 0)) m_Host.PostClose();
  }
  m_Manager.m_nFps = 60;
  m_Manager.m_nScene = m_Manager.m_nNextScene;
  // Enter reads this to see whether the play scene follows itself.
  m_Manager.m_nPrevScene = kSceneGame;
  m_nStep = -1;
}

void cGameScene::RunGameWait(bool postApp) {
  m_Host.Event("wait " + std::to_string(m_GameWait.m_nKind) + " " + std::to_string(m_GameWait.m_nFrames));
  m_Host.RunWait(thPause, GameWaitLoop, this, postApp);
  m_Host.Event("wait end");
}

bool cGameScene::HoldGame(int32_t kind, int32_t waitKey, int32_t frames, int32_t noDelay, bool postApp) {
  m_GameWait.Set(kind, waitKey, frames, noDelay);
  RunGameWait(postApp);
  return true;
}

void cGameScene::RunRankingView() {
  m_Host.Event("ranking view");
  m_Host.RunWait(thRanking, RankingViewLoop, this, true);
  m_Host.Event("ranking view end");
}

// One frame of a game wait; false ends it. On the ending frame nothing is drawn.
bool cGameScene::GameWaitFrame(cInputState& input) {
  cPlayHost& host = m_Host;
  host.FrameGate();
  if (!host.RestoreSurfaces()) {
    host.PostClose();
    return false;
  }
  host.PollInput(input);
  input.PushInputHistory();
  input.LatchKeys(0);
  if (CheckReplayHotkeys()) return true;
  bool ended = false;
  if (m_GameWait.m_nKeyDelay > 0) {
    --m_GameWait.m_nKeyDelay;
  } else if (m_GameWait.m_bWaitKey) {
    // The button must be down now and up in the record before, so holding it from earlier does not
    // end the wait.
    const bool now = (input.InputAt(1, 0) & kButtonDecide) != 0;
    const bool before = (input.InputAt(1, 1) & kButtonDecide) != 0;
    if (now && !before) {
      host.RequestSe(m_GameWait.m_nKind == 1 ? 12 : 1);
      m_Run.m_bKeyLatch = 1;
      ended = true;
    }
  } else if (--m_GameWait.m_nFrames < 0) {
    // Tested after the decrement: a count of 3 draws 3 frames and ends on the fourth.
    ended = true;
  }
  if (ended) return false;
  DrawFrame(false, true, false, true);
  host.Present();
  return true;
}

unsigned GameWaitLoop(void* argument) {
  auto* scene = static_cast<cGameScene*>(argument);
  if (!scene || scene->m_Run.m_bClosing) return 0;
  cPlayHost& host = scene->m_Host;
  // A copy: the wait clears and polls its own record, not the shared one.
  cInputState input = Input0();
  input.ClearInputHistory();
  input.ResetKeyHistories();
  input.TrimKeyHistories();
  input.m_wDirection = 0;
  input.m_wButtons = 0;
  bool closingNoted = false;
  uint32_t closingSince = 0;
  for (;;) {
    MSG msg;
    // The message queue is emptied before a frame is run; WM_QUIT ends the loop.
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      continue;
    }
    // The wait is not counted down while the application is inactive.
    if (!host.AppActive()) {
      Sleep(1);
      continue;
    }
    // When closing, no more frames are run; once host time has moved on by 2000 the loop posts
    // WM_QUIT to its own thread, and PeekMessage above picks it up. The unsigned difference stays
    // right if the time wraps.
    if (scene->m_Run.m_bClosing) {
      if (!closingNoted) {
        closingNoted = true;
        closingSince = host.Time();
      } else if (host.Time() - closingSince >= 2000) {
        PostThreadMessage(GetCurrentThreadId(), WM_QUIT, 0, 0);
      }
      Sleep(1);
      continue;
    }
    if (!scene->GameWaitFrame(input)) break;
  }
  return 1;
}

// Shows the ranking over the scene until the decide button, WM_QUIT or a failed surface restore
// ends it. Unlike the game wait it reads the shared input record and counts no time.
unsigned RankingViewLoop(void* argument) {
  auto* scene = static_cast<cGameScene*>(argument);
  if (!scene) return 0;
  cPlayHost& host = scene->m_Host;
  const int32_t mode = scene->m_Manager.m_nPlayMode;
  g_SaveData.StepRankingCategory(mode, 0);
  for (;;) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      continue;
    }
    if (!host.AppActive()) {
      Sleep(1);
      continue;
    }
    host.FrameGate();
    if (!host.RestoreSurfaces()) {
      host.PostClose();
      break;
    }
    cInputState& input = Input0();
    host.PollInput(input);
    input.LatchKeys(0);
    input.ApplyKeyRepeat();
    if (input.m_wButtons & kButtonDecide) {
      host.RequestSe(1);
      break;
    }
    // With a single category there is nothing to switch to, so the key does nothing and makes no
    // sound.
    if ((input.m_wButtons & kButtonRankingCategory) && g_SystemData.CountRankingCategories(mode) > 1) {
      host.RequestSe(6);
      g_SaveData.StepRankingCategory(mode, 1);
    }
    scene->DrawFrame(false, true, false, true);
    scene->DrawRankingView(g_MenuPositions[2].x, g_MenuPositions[2].y);
    host.Present();
  }
  return 1;
}
