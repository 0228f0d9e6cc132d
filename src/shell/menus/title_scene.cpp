/*
 * Runs the title screen as four steps, with m_nStep choosing the one that each frame carries out:
 * fade in, main menu, save slot list, fade out. Enter builds the list of shown items in m_Items
 * and renders the menu into a surface of its own, which DrawScreen then copies over the title
 * picture. The main menu step moves the shared cursor and hands the chosen item to ChooseItem,
 * which sets the play mode and the next scene and answers whether to fade out. Continuing a story
 * goes by way of the slot list, which sets the next scene itself once a slot has loaded.
 */
#include "shell/menus/title_scene.h"

#include <algorithm>

#include "core/checked.h"
#include "core/str_format.h"
#include "os/messages.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_frame.h"
#include "platform/gfx/dd_surface.h"
#include "platform/sound/cursor_sound.h"
#include "platform/text/font.h"
#include "project/save_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "scene/scene_fade.h"
#include "shell/global_objects.h"
#include "shell/menus/menu_cursor.h"
#include "shell/menus/start_play.h"
#include "shell/requests.h"
#include "shell/shell_hooks.h"

namespace {

constexpr int kTitlePictures[] = {kPictureTitle, kPictureGameMode, kPictureAccessory, kPictureWindow};
// Must equal the length of kTitlePictures: Enter and the destructor both pass the two on together.
constexpr int kTitlePictureCount = 4;
constexpr int kTitleFont = 2;          // the 32-dot font
constexpr int kMenuFrameColour = 240;  // frame of the text menu's window

cInputState& MenuInput() { return CheckedAt(g_InputRecords, 0); }

// The mode's ranking switch of the project settings (off for a mode the
// settings do not list).
int32_t RankingOn(int mode) {
  const auto& rankings = g_SystemData.m_Rankings;
  if (mode < 0 || size_t(mode) >= rankings.size()) return 0;
  return rankings[size_t(mode)].m_bRanking;
}

// Sets both fields together so that the ranking flag cannot stay behind from the mode chosen
// before.
void SetPlayMode(int mode) {
  g_GameManager.m_nPlayMode = mode;
  g_GameManager.m_bRankingOn = RankingOn(mode);
}

// The result is a reference, so an item outside the table gets a static string that outlives the
// call.
const std::string& ItemLabel(int32_t item) {
  static const std::string kNone;
  const auto& table = g_SystemData.m_TitleMenu;
  if (item < 0 || size_t(item) >= table.size()) return kNone;
  return table[size_t(item)].m_strLabel;
}

// The challenge progress: the stored one, or a clean one with a zeroed
// record per challenge stage.
void PrepareChallengeProgress() {
  if (g_SaveData.LoadChallenge()) return;
  g_SaveData.ResetProgress();
  // A negative count is raised to 0 before the conversion; as a size_t, -1 would ask for an
  // enormous list.
  const size_t count = size_t(std::max<int32_t>(0, g_SystemData.m_nChallengeCount));
  g_SaveData.m_Challenges.assign(count, cSaveIntPair{});
}

}  // namespace

// Counts 32 dots for each character of the longest label, plus the 32-dot column at the left where
// the cursor goes and 2 dots for the frame. A longest label of 5 characters and 3 items give 5 *
// 32 + 34 = 194 by 3 * 32 + 2 = 98.
cTitleMenuSize TitleTextMenuSize(const std::vector<int32_t>& items) {
  int chars = 0;
  for (int32_t item : items) chars = std::max(chars, CountChars(ItemLabel(item).c_str()));
  return {chars * kTitleRowHeight + 34, int(items.size()) * kTitleRowHeight + 2};
}

cTitleMenuSize TitlePictureMenuSize(int pictureWidth, int itemCount) {
  return {pictureWidth + 32, itemCount * kTitleRowHeight + 2};
}

// The picture menu has a 32-dot column left of its labels, so basing x on 288 centres the labels
// themselves on 320, the middle of the screen. A width of 200 gives x 188 and labels from 220 to
// 420.
int TitleMenuX(bool pictureMenu, int pictureWidth) {
  return pictureMenu ? 288 - pictureWidth / 2 : kTitleMenuX;
}

cTitleScene::cTitleScene() {
  // The place in this list is the step number. FadeIn sets 1 and ChooseItem sets 2 as plain
  // numbers, so a changed order must be followed there.
  SetStepTable<cTitleScene>({&cTitleScene::StepFadeIn, &cTitleScene::StepMainMenu, &cTitleScene::StepSlotList,
                             &cTitleScene::StepFadeOut});
}

cTitleScene::~cTitleScene() { ReleaseMenuPictures(kTitlePictures, kTitlePictureCount, &g_MenuSurfaces); }

void cTitleScene::Frame() {
  TakeMenuInput(MenuInput(), kMenuLatchPlain);
  EnterIfPending();
  RunStep();
}

void cTitleScene::Enter() {
  cMenuSceneSetup setup;
  setup.slot = kMusicTitle;
  setup.pictures = kTitlePictures;
  setup.pictureCount = kTitlePictureCount;
  setup.table = &g_SystemData.m_TitleMenu;
  setup.maxItems = kTitleMenuCount;
  // SendMessage returns only after the window has handled the music request, unlike the posted
  // WM_CLOSE elsewhere in the scene.
  EnterMenuScene(setup, g_GameManager.m_nBgm, m_Items,
                 [](int slot) { SendMessage(g_hWnd.load(), kRequestMusic, WPARAM(slot), 0); });
  m_nItemCount = int32_t(m_Items.size());

  // The row of the item chosen last; an item no longer in the menu keeps its
  // number, which the menu's first move wraps to row 0 when it is too large.
  const int32_t choice = g_GameManager.m_nTitleChoice;
  g_Cursor.m_pCur->m_nRow = choice;
  // The choice is kept as an item number, not a row, because the menu may show only some items.
  // With items 0, 1, 5, 6 a choice of 5 becomes row 2.
  auto found = std::find(m_Items.begin(), m_Items.end(), choice);
  if (found != m_Items.end()) g_Cursor.m_pCur->m_nRow = int32_t(found - m_Items.begin());

  // A project asking for the picture menu without the (optional) picture
  // gets the text menu: an empty picture would leave no menu to see.
  const DDSURFACEDATA& gameMode = g_Surfaces[kPictureGameMode];
  m_bPictureMenu = g_SystemData.m_bCentreTitleMenu != 0 && gameMode.HasSurface() && gameMode.nWidth > 0;
  m_nMenuX = TitleMenuX(m_bPictureMenu, gameMode.nWidth);

  MakeMenuPicture();
  m_nSubStep = 0;
}

// The old surfaces are released before their records are cleared, and the pointer is reset because
// it pointed into the cleared list.
void cTitleScene::MakeMenuPicture() {
  DDReleaseSurfaceVector(g_MenuSurfaces);
  g_MenuSurfaces.clear();
  g_MenuPictures.clear();
  m_pMenuPicture = nullptr;
  const cTitleMenuSize size = m_bPictureMenu
                                  ? TitlePictureMenuSize(g_Surfaces[kPictureGameMode].nWidth, m_nItemCount)
                                  : TitleTextMenuSize(m_Items);
  if (!DDAddSurface(g_MenuSurfaces, g_MenuPictures, size.width, size.height, 1, 0, DTMEMORYTYPE_VIDEO_RT,
                    0)) {
    // m_pMenuPicture stays null here. The scene keeps running until the posted message is handled,
    // so the drawing methods test the pointer.
    PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
    return;
  }
  // Points into the vector, so it holds only while g_MenuSurfaces is neither cleared nor grown.
  m_pMenuPicture = &g_MenuSurfaces.back();
  DrawMenuPicture();
}

void cTitleScene::DrawMenuPicture() {
  DDSURFACEDATA* pic = m_pMenuPicture;
  if (!pic) return;
  if (m_bPictureMenu) {
    DDSURFACEDATA* gameMode = &g_Surfaces[kPictureGameMode];
    DDClear(pic, 0);
    // The source holds one 32-dot strip per item number, whereas the target is packed by row: item
    // 5 shown in row 2 is copied from y 160 to y 64.
    for (int i = 0; i < m_nItemCount; ++i)
      DDBlt(pic, 32, i * kTitleRowHeight, gameMode->nWidth, kTitleRowHeight, gameMode, 0,
            m_Items[size_t(i)] * kTitleRowHeight, 0);
  } else {
    DDBltWithFrame(pic, 1, 1, pic->nWidth - 2, pic->nHeight - 2, &g_Surfaces[kPictureWindow], 1,
                   kMenuFrameColour);
    for (int i = 0; i < m_nItemCount; ++i)
      g_Fonts[kTitleFont].Draw(pic, 32, i * kTitleRowHeight, ItemLabel(m_Items[size_t(i)]).c_str(), 0);
  }
  // Cleared only after the contents are whole again; DrawScreen takes a set mark as the order to
  // redraw.
  pic->bLost = 0;
}

void cTitleScene::DrawScreen() {
  DDBlt(&g_BackBufferSD, 0, 0, 640, 480, &g_Surfaces[kPictureTitle], 0, 0, 0);
  if (m_pMenuPicture) {
    if (m_pMenuPicture->bLost) DrawMenuPicture();
    DDBlt(&g_BackBufferSD, m_nMenuX, kTitleMenuY, m_pMenuPicture->nWidth, m_pMenuPicture->nHeight,
          m_pMenuPicture, 0, 0, 1);
  }
  AnimateColors();
}

void cTitleScene::FadeIn() {
  // With 8-bit colour the menu picture is rendered again on every frame of this fade, not just
  // when it was lost.
  if (g_ColorDepth.nBits == 8) DrawMenuPicture();
  DrawScreen();
  if (SceneFadeStep(true, double(g_GameManager.m_nFadeSpeed))) m_nStep = 1;
}

void cTitleScene::FadeOut() {
  if (!SceneFadeStep(false, double(g_GameManager.m_nFadeSpeed))) return;
  FinishMenuFadeOut(&g_BackBufferSD, kSceneTitle, g_GameManager.m_nPrevScene, g_GameManager.m_nScene,
                    g_GameManager.m_nNextScene, true, nullptr);
}

void cTitleScene::StepFadeIn() { FadeIn(); }
void cTitleScene::StepFadeOut() { FadeOut(); }

// The cursor moves before the button is looked at, so a press acts on the row reached in the same
// frame.
void cTitleScene::StepMainMenu() {
  cInputState& input = MenuInput();
  g_Cursor.MoveGrid(input.m_wDirection, m_nMenuX, kTitleMenuY, 0, kTitleRowHeight, 1, m_nItemCount);
  PlayCursorSound(input, 2, kMenuSeCursor);
  if (!(input.m_wButtons & kMenuButtonDecide)) {
    DrawScreen();
    DrawAccessoryCell(&g_BackBufferSD, g_Cursor.m_pCur->m_nX, g_Cursor.m_pCur->m_nY, kCellLargeCursor);
    return;
  }
  RequestSe(kMenuSeDecide);
  const int32_t row = g_Cursor.m_pCur->m_nRow;
  // A row outside the menu becomes item -1, which ChooseItem turns down, so the scene stays on the
  // menu.
  const int32_t item = (row >= 0 && row < m_nItemCount) ? m_Items[size_t(row)] : -1;
  g_GameManager.m_nTitleChoice = item;
  if (!ChooseItem(item)) return;
  m_nSubStep = 0;
  m_nStep = FadeOutStep();
}

// False covers two cases: nothing starts and the menu stays, or the item has already set another
// step itself. The play mode is set before a file is asked for and keeps its new value when that
// request fails.
bool cTitleScene::ChooseItem(int32_t item) {
  cGameManager& m = g_GameManager;
  switch (item) {
    case kTitleNewStory:
      SetPlayMode(kModeStory);
      StartStory();
      m.m_nNextScene = kSceneWorldMap;
      return true;
    case kTitleContinue:
      SetPlayMode(kModeStory);
      // Keeps the menu's cursor underneath, so that cancelling the slot list can pop back to the
      // same row.
      g_Cursor.Push(0);
      m_nStep = 2;
      m_nSubStep = 0;
      return false;
    case kTitleStageSelect:
      SetPlayMode(kModeChallenge);
      PrepareChallengeProgress();
      m.m_nNextScene = kSceneStageSelect;
      return true;
    case kTitleStageFile:
      SetPlayMode(kModeStageFile);
      if (!AskMainWindow()) return false;
      m.m_nNextScene = kSceneGame;
      return true;
    case kTitleReplay:
      SetPlayMode(3);  // a replay
      if (!RequestFileAndWait(kRequestOpenReplay, 0)) return false;
      m.m_nNextScene = kSceneGame;
      return true;
    case kTitleOptions:
      m.m_nNextScene = kSceneOption;
      return true;
    case kTitleQuit:
      PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
      return false;
    default:
      return false;
  }
}

void cTitleScene::StepSlotList() {
  cInputState& input = MenuInput();
  // Runs once per visit: the slots are scanned on the first frame and the result is used until the
  // list is left.
  if (m_nSubStep == 0) {
    *g_Cursor.m_pCur = cCursorEntry{};
    m_nSlotTop = 0;
    ScanSaveSlots(g_SaveSlots);
    m_nSubStep = 1;
  }
  const int32_t count = int32_t(g_SaveSlots.size());
  m_nSlotVisible = std::min(kSlotListRows, count);
  g_Cursor.MoveList(input.m_wDirection, 1, m_nSlotTop, kSlotListY, kSlotListRowHeight, kSlotListX,
                    m_nSlotVisible, count, 1);
  PlayCursorSound(input, 3, kMenuSeCursor);
  if (input.m_wButtons & kMenuButtonDecide) {
    // The row counts from the start of the whole list, not from m_nSlotTop, and so indexes
    // g_SaveSlots directly.
    const int32_t slot = g_Cursor.m_pCur->m_nRow;
    if (slot < 0 || slot >= count || !g_SaveSlots[size_t(slot)].m_bUsed) {
      RequestSe(kMenuSeRefused);
      return;
    }
    // A slot listed as used may have gone or be damaged since the scan: the
    // loader has told the player, and the list stays.
    if (!g_SaveData.LoadFromSlot(slot)) {
      RequestSe(kMenuSeRefused);
      return;
    }
    RequestSe(kMenuSeDecide);
    g_GameManager.m_nNextScene = kSceneWorldMap;
    m_nSubStep = 0;
    m_nStep = FadeOutStep();
    return;
  }
  if (input.m_wButtons & kMenuButtonCancel) {
    RequestSe(kMenuSeCancel);
    // Drops the list's cursor and uncovers the one ChooseItem pushed over.
    g_Cursor.Pop(1);
    m_nStep = 1;
    m_nSubStep = 0;
    return;
  }
  DDBlt(&g_BackBufferSD, 0, 0, 640, 480, &g_Surfaces[kPictureTitle], 0, 0, 0);
  AnimateColors();
  DrawSaveSlotList(g_SaveSlotCanvas, kSlotListX, kSlotListY, g_SaveSlots, m_nSlotTop, m_nSlotVisible);
  DrawAccessoryCell(&g_BackBufferSD, g_Cursor.m_pCur->m_nX, g_Cursor.m_pCur->m_nY, kCellSmallCursor);
}
