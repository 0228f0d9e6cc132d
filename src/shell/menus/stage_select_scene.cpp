/*
 * Lets the player pick a challenge stage from a scrolling list and prepares the save data for
 * playing it. List, clears, scores and ranking are painted into one off-screen picture, the first
 * of g_MenuSurfaces, which is redrawn on input that can change it and copied to the back buffer
 * each frame. Moving the cursor changes the stage key in g_SaveData, and the ranking shown is
 * loaded by that key. Choosing or cancelling sets the next scene in g_GameManager and starts the
 * fade out that leads there.
 */
#include "shell/menus/stage_select_scene.h"

#include <algorithm>

#include "core/str_format.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_surface.h"
#include "platform/input/input_state.h"
#include "platform/sound/cursor_sound.h"
#include "platform/text/font.h"
#include "play/display/rankings.h"
#include "project/data_paths.h"
#include "project/ranking_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/menus/menu_cursor.h"
#include "shell/menus/menu_services.h"
#include "shell/system_ini.h"

namespace {

enum { kStepFadeIn, kStepList, kStepFadeOut };
constexpr int kChallengeMode = 1;
constexpr int kListY = 160, kRowStep = 32, kCursorX = 32, kRowX = 64;
constexpr int kRankingX = 292, kRankingY = 108;
constexpr int kMaxRows = 10;
constexpr int kTitleStageSelectItem = 2;
constexpr cAccessoryCell kCellClearBadge = {96, 0, 32, 32};

const int kPictures[] = {kPictureAccessory, kPictureWindow};
constexpr int kPictureListCount = 2;

DDSURFACEDATA* Back() { return &g_BackBufferSD; }
cInputState& Input() { return g_InputRecords[0]; }
// Looked up on each use, not stored, so it cannot outlast the vector's contents. Null means that
// no surface could be made, and the callers then skip the picture.
DDSURFACEDATA* ScreenPicture() { return g_MenuSurfaces.empty() ? nullptr : &g_MenuSurfaces.front(); }

// A mode the list does not cover reads as 0, which for the unlimited-lives list means limited.
int32_t ModeValue(const std::vector<int32_t>& list, int mode) {
  return mode >= 0 && static_cast<size_t>(mode) < list.size() ? list[static_cast<size_t>(mode)] : 0;
}

bool RankingOnForChallenge() {
  return static_cast<size_t>(kChallengeMode) < g_SystemData.m_Rankings.size() &&
         g_SystemData.m_Rankings[kChallengeMode].m_bRanking;
}

// The record of challenge stage s; a list shorter than the count has none.
const cSaveIntPair* ChallengeRecord(int s) {
  if (s < 0 || static_cast<size_t>(s) >= g_SaveData.m_Challenges.size()) return nullptr;
  return &g_SaveData.m_Challenges[static_cast<size_t>(s)];
}

}  // namespace

std::string ChallengeStageName(int stageNumber) {
  return FormatUnbounded("%s%02d-1.%s", g_DataPaths[kPathChallengeStage].c_str(), stageNumber,
                         g_FileExtensions[kExtStage].c_str());
}

cStageSelectScene::cStageSelectScene() {
  SetStepTable<cStageSelectScene>(
      {&cStageSelectScene::StepFadeIn, &cStageSelectScene::StepList, &cStageSelectScene::StepFadeOut});
}

cStageSelectScene::~cStageSelectScene() {
  ReleaseMenuPictures(kPictures, kPictureListCount, &g_MenuSurfaces);
}

void cStageSelectScene::Frame() {
  TakeMenuInput(Input(), kMenuLatchRanking);
  EnterIfPending();
  RunStep();
}

// The count is kept between 0 and kMaxChallengeRecords, and the visible rows are what is left
// below m_nListTop, ten at most. With 23 stages, top 5 shows 10 rows and top 15 shows 8. A top
// beyond the count gives 0 rows, not a negative number.
void cStageSelectScene::RecountStages() {
  m_nStageCount =
      g_SystemData.m_bAllChallengesOpen ? g_SystemData.m_nChallengeCount : g_SaveData.m_nUnlockedChallenges;
  m_nStageCount = std::max(0, std::min(m_nStageCount, kMaxChallengeRecords));
  m_nListVisible = m_nStageCount - m_nListTop < kMaxRows ? m_nStageCount - m_nListTop : kMaxRows;
  m_nListVisible = std::max(0, m_nListVisible);
}

void cStageSelectScene::SetStageUnderCursor() {
  // Rows count from 0 and stages from 1, so row 0 is stage 1. The key must be set before the
  // ranking is loaded, since the load below reads it back from g_SaveData.
  g_SaveData.SetStageKey(ChallengeStageName(g_Cursor.m_pCur->m_nRow + 1));
  if (g_GameManager.m_bRankingOn)
    LoadRankingFile(g_RankingData, g_GameManager.m_nPlayMode, g_SaveData.m_strStageKey);
}

void cStageSelectScene::Enter() {
  cMenuSceneSetup setup;
  setup.slot = kMusicStageSelect;
  setup.pictures = kPictures;
  setup.pictureCount = kPictureListCount;
  // This list has no menu table: its rows come from the stage count, so an empty item list is
  // passed.
  std::vector<int32_t> noItems;
  EnterMenuScene(setup, g_GameManager.m_nBgm, noItems, [](int slot) { MenuMusic(slot); });
  g_Cursor.m_pCur->m_nRow = g_GameManager.m_nSelectRow;
  m_nListTop = g_GameManager.m_nSelectTop;
  // The remembered row and top come from a longer list than a damaged or
  // changed save may open: bring them into this one.
  RecountStages();
  if (m_nStageCount > 0) {
    // The row is brought into range before the top, whose limit depends on it. With 12 stages, a
    // remembered row 20 and top 15 become row 11 and top min(15, 11, 2) = 2, which puts the cursor
    // at y = 160 + 32 * 9 = 448.
    g_Cursor.m_pCur->m_nRow = std::max(0, std::min(g_Cursor.m_pCur->m_nRow, m_nStageCount - 1));
    m_nListTop =
        std::max(0, std::min({m_nListTop, g_Cursor.m_pCur->m_nRow, std::max(0, m_nStageCount - kMaxRows)}));
  } else {
    g_Cursor.m_pCur->m_nRow = 0;
    m_nListTop = 0;
  }
  g_Cursor.m_pCur->m_nX = kCursorX;
  g_Cursor.m_pCur->m_nY = kListY + kRowStep * (g_Cursor.m_pCur->m_nRow - m_nListTop);
  SetStageUnderCursor();
  // Released records stay in the list; the scene's picture must be its first.
  DDReleaseSurfaceVector(g_MenuSurfaces);
  g_MenuSurfaces.clear();
  g_MenuPictures.clear();
  // On failure the close is only requested. The rest of Enter still runs, and DrawScreenPicture
  // returns early because there is no picture.
  if (!DDAddSurface(g_MenuSurfaces, g_MenuPictures, 640, 480, 0, 1, DTMEMORYTYPE_SYSTEM, 0)) PostMenuClose();
  DrawScreenPicture();
  m_nSubStep = 0;
}

void cStageSelectScene::DrawScreenPicture() {
  // Counted again because the visible rows depend on m_nListTop, which Enter adjusts after its own
  // count.
  RecountStages();
  DDSURFACEDATA* dst = ScreenPicture();
  if (!dst) return;
  DDClear(dst, 16);
  cFont& big = g_Fonts[Font32];
  cFont& small = g_Fonts[Font16];
  big.DrawFrame(dst, 1, 1, 638, 478);
  if (static_cast<size_t>(kTitleStageSelectItem) < g_SystemData.m_TitleMenu.size()) {
    const std::string& heading = g_SystemData.m_TitleMenu[kTitleStageSelectItem].m_strLabel;
    // Positions in characters: a double-byte one takes one cell too.
    big.Draw(dst, 320 - 16 * CountChars(heading.c_str()), 32, heading.c_str(), 0);
  }
  if (g_SystemData.m_bChallengeShowsTotal && g_SaveData.m_nBestTotal > 0) {
    const std::string& label = g_SystemData.Text(4);
    const int chars = CountChars(label.c_str()) + DigitCount(g_SaveData.m_nBestTotal);
    // Centred with 16-pixel cells, half a cell per character: a four-character label and the total
    // 12345 make 9 characters, so the text starts at 320 - 72 = 248.
    small.Draw(dst, 320 - 16 * chars / 2, 88,
               FormatUnbounded("%s%d", label.c_str(), g_SaveData.m_nBestTotal).c_str(), 0);
  }
  const bool showRanking = RankingOnForChallenge() && g_SaveData.m_bRankingView;
  if (!g_SaveData.m_bRankingView && g_SystemData.m_bChallengeShowsBest)
    big.Draw(dst, 32, 128, FormatUnbounded("         %s", g_SystemData.Text(3).c_str()).c_str(), 0);
  const std::string& rowLabel = g_SystemData.Text(0);
  const int c = CountChars(rowLabel.c_str());
  for (int i = 0; i < m_nListVisible; ++i) {
    const int s = m_nListTop + i;
    const int y = kListY + kRowStep * i;
    big.Draw(dst, kRowX, y, FormatUnbounded("%s%d", rowLabel.c_str(), s + 1).c_str(), 0);
    const cSaveIntPair* record = ChallengeRecord(s);
    // The badge follows a two-digit stage number. With a two-character label the row starts at 64,
    // the number at 128 and the badge at 32 * 6 = 192; the best score below then starts at 256.
    if (record && record->m_bCleared) DrawAccessoryCell(dst, 32 * (c + 4), y, kCellClearBadge);
    if (g_SystemData.m_bChallengeShowsBest)
      big.Draw(dst, 32 * c + 192, y, FormatUnbounded("%d", record ? record->m_nBest : 0).c_str(), 0);
  }
  if (showRanking) {
    // The saved category is forced into the known range first, then checked against the lists
    // really present, which may be fewer.
    const int category = std::max(0, std::min(g_SaveData.m_nRankingCategory, kRankingCategoryCount - 1));
    if (static_cast<size_t>(category) < g_RankingData.m_Lists.size())
      DrawRankingCategory(g_RankingData, dst, kRankingX, kRankingY, category, -1,
                          {g_GameManager.m_nPlayMode, g_SystemIni.m_nEnglish, g_bFreeStage});
  }
}

void cStageSelectScene::DrawScreen() {
  DDSURFACEDATA* picture = ScreenPicture();
  if (picture && picture->bLost) {
    // DrawScreenPicture does not touch this flag, so without the reset the picture would be
    // repainted every frame.
    picture->bLost = 0;
    DrawScreenPicture();
  }
  if (picture) DDBlt(Back(), 0, 0, 640, 480, picture, 0, 0, 0);
  AnimateColors();
}

void cStageSelectScene::FadeIn() {
  if (g_ColorDepth.nBits == 8) DrawScreenPicture();
  DrawScreen();
  if (MenuFadeStep(true, g_GameManager.m_nFadeSpeed)) m_nStep = kStepList;
}

void cStageSelectScene::StepList() {
  RecountStages();
  cInputState& in = Input();
  g_Cursor.MoveList(in.m_wDirection, 1, m_nListTop, kListY, kRowStep, kCursorX, m_nListVisible, m_nStageCount,
                    1);
  PlayCursorSound(in, 3, kMenuSeCursor);
  // The stage key and the ranking are renewed only on a direction input, not in every frame. They
  // come before the redraw, which paints the ranking just loaded.
  if (in.m_wDirection & (kDirLeft | kDirRight | kDirUp | kDirDown)) {
    SetStageUnderCursor();
    DrawScreenPicture();
  }
  const uint16_t b = in.m_wButtons;
  if (b & kMenuButtonDecide) {
    if (m_nStageCount <= 0) {
      MenuSe(kMenuSeRefused);
      return;
    }
    const int row = g_Cursor.m_pCur->m_nRow;
    const std::string name = ChallengeStageName(row + 1);
    // The load is tried before any of the play's values are set, so a stage that cannot be loaded
    // leaves the player in the list with lives and stage number unchanged.
    if (!MenuLoadStage(name)) {
      MenuSe(kMenuSeRefused);
      ReportUnloadableStage(name);
      return;
    }
    MenuSe(kMenuSeDecide);
    // The key now comes from the loaded stage's own path, not from the name built for the row.
    g_SaveData.SetStageKey(g_StageData.g_StagePath);
    g_SaveData.m_nStage = row + 1;
    g_SaveData.m_nSubStage = 1;
    if (ModeValue(g_SystemData.m_UnlimitedLives, kChallengeMode)) {
      g_SaveData.m_nStartLives = g_SaveData.m_nLives = kUnlimitedLives;
    } else {
      const int32_t lives = ModeValue(g_SystemData.m_Lives, kChallengeMode);
      g_SaveData.m_nStartLives = lives;
      // One less than the starting number: 3 lives give m_nStartLives 3 and m_nLives 2. The
      // unlimited case above stores the same marker in both.
      g_SaveData.m_nLives = lives - 1;
    }
    g_bStageSelectPlay = 1;
    // Enter reads these two back, so the list reopens where the player left it. Cancelling does
    // not update them.
    g_GameManager.m_nSelectRow = row;
    g_GameManager.m_nSelectTop = m_nListTop;
    g_GameManager.m_nNextScene = kSceneGame;
    g_GameManager.m_nPrevScene = kSceneStageSelect;
    m_nStep = kStepFadeOut;
    return;
  }
  if (b & kMenuButtonCancel) {
    MenuSe(kMenuSeCancel);
    g_GameManager.m_nNextScene = kSceneTitle;
    g_GameManager.m_nPrevScene = kSceneStageSelect;
    m_nStep = kStepFadeOut;
    return;
  }
  const bool on = RankingOnForChallenge();
  if (b & kMenuButtonRankingView) {
    if (on) {
      MenuSe(kMenuSeRanking);
      g_SaveData.m_bRankingView = !g_SaveData.m_bRankingView;
    } else {
      // With rankings off for the challenge, the button can only switch the view off, which also
      // clears a setting left on in the save data.
      g_SaveData.m_bRankingView = 0;
    }
    DrawScreenPicture();
  } else if ((b & kMenuButtonRankingNext) && on) {
    // With a single category there is nothing to step to, so neither the sound nor the step
    // happens.
    if (g_SystemData.CountRankingCategories(g_GameManager.m_nPlayMode) >= 2) {
      MenuSe(kMenuSeRanking);
      g_SaveData.StepRankingCategory(g_GameManager.m_nPlayMode, 1);
    }
    DrawScreenPicture();
  }
  DrawScreen();
  // The cursor goes onto the back buffer after the picture has been copied, so it can move without
  // leaving a trace in the picture.
  DrawAccessoryCell(Back(), g_Cursor.m_pCur->m_nX, g_Cursor.m_pCur->m_nY, kCellLargeCursor);
}

void cStageSelectScene::FadeOut() {
  // StepList has already chosen the destination; it is acted on only after the fade reports its
  // end.
  if (!MenuFadeStep(false, g_GameManager.m_nFadeSpeed)) return;
  FinishMenuFadeOut(Back(), kSceneStageSelect, g_GameManager.m_nPrevScene, g_GameManager.m_nScene,
                    g_GameManager.m_nNextScene, true, nullptr);
}
