/*
 * Runs the menu of the world map as seven steps: two fades, the menu itself and one step for each
 * of its four items. StepMenu turns the chosen item number into a step number and pushes a fresh
 * cursor entry for it. The save, auto-save and quit steps use m_nSubStep for their own stages and,
 * when they return to the menu, pop that entry and reset the sub-step to 0. Everything is drawn
 * straight to the back buffer, and the scene is left through the fade-out step once the next scene
 * has been set.
 */
#include "shell/menus/world_map_menu_scene.h"

#include <algorithm>
#include <string>

#include "core/str_format.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_frame.h"
#include "platform/input/input_state.h"
#include "platform/sound/cursor_sound.h"
#include "platform/text/font.h"
#include "project/ranking_data.h"
#include "project/save_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/menus/menu_cursor.h"
#include "shell/menus/menu_services.h"
#include "shell/shell_hooks.h"

namespace {

// The order must match the step table in the constructor, and the four item steps must follow the
// order of the kItem numbers, because StepMenu adds kStepSave to an item number to get its step.
enum { kStepFadeIn, kStepMenu, kStepSave, kStepAutoSave, kStepBack, kStepQuit, kStepFadeOut };
enum { kItemSave, kItemAutoSave, kItemBack, kItemQuit };
constexpr int kMaxItems = 4;
constexpr int kMenuX = 264, kMenuY = 192, kLabelX = 280;
constexpr int kSlotX = 152, kSlotY = 160, kSlotRows = 10;
constexpr DWORD kFill = 16;
constexpr int kFrameColour = 240;
constexpr int kTotalText = 4;

const int kPictures[] = {kPictureWindow, kPictureSymbol, kPictureAccessory};
constexpr int kPictureListCount = 3;

DDSURFACEDATA* Back() { return &g_BackBufferSD; }
cInputState& Input() { return g_InputRecords[0]; }

const std::string& ItemLabel(int32_t item) {
  static const std::string kEmpty;
  if (item < 0 || static_cast<size_t>(item) >= g_SystemData.m_MapMenu.size()) return kEmpty;
  return g_SystemData.m_MapMenu[static_cast<size_t>(item)].m_strLabel;
}

void SmallCursor() {
  DrawAccessoryCell(Back(), g_Cursor.m_pCur->m_nX, g_Cursor.m_pCur->m_nY, kCellSmallCursor);
}

// The fill covers the whole screen, so the menu is not seen behind the question. x must be the
// value given to MoveGrid, or cursor and text drift apart.
void DrawPrompt(int x, int y, int first) {
  DDFillRect(Back(), 0, 0, 640, 480, kFill);
  DrawTextBlock(x, y, first, 2, 1);
  SmallCursor();
}

}  // namespace

cWorldMapMenuScene::cWorldMapMenuScene() {
  SetStepTable<cWorldMapMenuScene>({&cWorldMapMenuScene::StepFadeIn, &cWorldMapMenuScene::StepMenu,
                                    &cWorldMapMenuScene::StepSave, &cWorldMapMenuScene::StepAutoSave,
                                    &cWorldMapMenuScene::StepBack, &cWorldMapMenuScene::StepQuit,
                                    &cWorldMapMenuScene::StepFadeOut});
}

// This scene makes no menu surface: only its pictures go.
cWorldMapMenuScene::~cWorldMapMenuScene() { ReleaseMenuPictures(kPictures, kPictureListCount, nullptr); }

void cWorldMapMenuScene::Frame() {
  TakeMenuInput(Input(), kMenuLatchPlain);
  EnterIfPending();
  RunStep();
}

void cWorldMapMenuScene::Enter() {
  cMenuSceneSetup setup;
  setup.slot = kMusicWorldMap;
  setup.pictures = kPictures;
  setup.pictureCount = kPictureListCount;
  setup.table = &g_SystemData.m_MapMenu;
  setup.maxItems = kMaxItems;
  EnterMenuScene(setup, g_GameManager.m_nBgm, m_Items, [](int slot) { MenuMusic(slot); });
  m_nItemCount = static_cast<int32_t>(m_Items.size());
}

void cWorldMapMenuScene::DrawMenuScreen() {
  DDFillRect(Back(), 0, 0, 640, 480, kFill);
  // Widths in characters: each takes one 16-dot cell, a double-byte one too.
  int longest = 0;
  for (int32_t item : m_Items) longest = std::max(longest, CountChars(ItemLabel(item).c_str()));
  // One cell more than the longest label, because the labels start 16 dots inside the frame and
  // leave that column to the cursor. Six characters and four items give 112 by 64.
  DDBltWithFrame(Back(), kMenuX, kMenuY, (longest + 1) * 16, m_nItemCount * 16, &g_Surfaces[kPictureWindow],
                 1, kFrameColour);
  cFont& font = g_Fonts[Font16];
  for (int32_t i = 0; i < m_nItemCount; ++i)
    font.Draw(Back(), kLabelX, kMenuY + 16 * i, ItemLabel(m_Items[static_cast<size_t>(i)]).c_str(), 0);
  if (g_SystemData.m_bMenuShowsTotalScore && g_SaveData.m_nBestTotal > 0) {
    const std::string& label = g_SystemData.Text(kTotalText);
    // Label and number are measured as one line and centred on 320: a label of 4 characters and a
    // total of 12345 make 9 cells, 144 dots, starting at x 248.
    const int w = 16 * (CountChars(label.c_str()) + DigitCount(g_SaveData.m_nBestTotal));
    const int x = 320 - w / 2;
    font.DrawFrame(Back(), x, 260, w, 16);
    font.Draw(Back(), x, 260, FormatUnbounded("%s%d", label.c_str(), g_SaveData.m_nBestTotal).c_str(), 0);
  }
  AnimateColors();
}

void cWorldMapMenuScene::DrawSlotList() {
  DDFillRect(Back(), 0, 0, 640, 480, kFill);
  DrawSaveSlotList(g_SaveSlotCanvas, kSlotX, kSlotY, g_SaveSlots, m_nSlotTop, m_nSlotVisible);
}

void cWorldMapMenuScene::FadeIn() {
  DrawMenuScreen();
  // MoveGrid has not yet run for this menu, so the cursor is drawn at the fixed place of the first
  // row instead of from g_Cursor.
  DrawAccessoryCell(Back(), kMenuX, kMenuY, kCellSmallCursor);
  if (MenuFadeStep(true, g_GameManager.m_nFadeSpeed)) m_nStep = kStepMenu;
}

void cWorldMapMenuScene::StepMenu() {
  g_Cursor.MoveGrid(Input().m_wDirection, kMenuX, kMenuY, 0, 16, 1, m_nItemCount);
  PlayCursorSound(Input(), 2, kMenuSeCursor);
  const uint16_t b = Input().m_wButtons;
  if (b & kMenuButtonDecide) {
    MenuSe(kMenuSeDecide);
    const int row = std::max(0, std::min(g_Cursor.m_pCur->m_nRow, m_nItemCount - 1));
    // Item 1 gives step 3, kStepAutoSave. The table comes from the project, so a number that lands
    // outside the four item steps is treated as going back.
    m_nStep = m_Items[static_cast<size_t>(row)] + kStepSave;
    if (m_nStep < kStepSave || m_nStep > kStepQuit) m_nStep = kStepBack;
    g_Cursor.Push(0);
    return;
  }
  if (b & kMenuButtonCancel) {
    MenuSe(kMenuSeCancel);
    m_nStep = kStepBack;
    return;
  }
  DrawMenuScreen();
  SmallCursor();
}

// Reached from the back item, from the cancel button in the menu and from an item number without a
// step.
void cWorldMapMenuScene::StepBack() {
  LeaveMenuStep(g_GameManager.m_nNextScene, m_nStep, m_nSubStep, kSceneWorldMap, kStepFadeOut);
}

// Sub-step 0 prepares the list and runs on into sub-step 1, which picks the slot; sub-step 2 asks
// for confirmation with the list still on screen.
void cWorldMapMenuScene::StepSave() {
  // Taken before the scan below, but used only in sub-step 2, which runs on a later call and so
  // sees the size after the scan.
  const int slotCount = static_cast<int>(g_SaveSlots.size());
  if (m_nSubStep == 0) {
    *g_Cursor.m_pCur = cCursorEntry();
    g_Cursor.m_pCur->m_nRow = g_SaveData.m_nStorySlot;
    m_nSubStep = 1;
    ScanSaveSlots(g_SaveSlots);
    m_nSlotVisible = std::min(kSlotRows, static_cast<int>(g_SaveSlots.size()));
    m_nSlotTop = g_Cursor.m_pCur->m_nRow;
  }
  const uint16_t b = Input().m_wButtons;
  if (m_nSubStep == 1) {
    g_Cursor.MoveList(Input().m_wDirection, 1, m_nSlotTop, kSlotY, 16, kSlotX, m_nSlotVisible,
                      static_cast<int>(g_SaveSlots.size()), 1);
    PlayCursorSound(Input(), 3, kMenuSeCursor);
    if (b & kMenuButtonDecide) {
      MenuSe(kMenuSeDecide);
      g_Cursor.Push(0);
      // Row 0 saves and row 1 does not, so pressing the button twice in a row overwrites nothing.
      g_Cursor.m_pCur->m_nRow = 1;
      m_nSubStep = 2;
      return;
    }
    if (b & kMenuButtonCancel) {
      MenuSe(kMenuSeCancel);
      g_Cursor.Pop(1);
      m_nStep = kStepMenu;
      m_nSubStep = 0;
      return;
    }
    DrawSlotList();
    SmallCursor();
    return;
  }
  const int x = TextBlockLeft(320, 12, 2, 1);
  g_Cursor.MoveGrid(Input().m_wDirection, x, 400, 0, 16, 1, 2);
  PlayCursorSound(Input(), 2, kMenuSeCursor);
  if (b & kMenuButtonDecide) {
    if (g_Cursor.m_pCur->m_nRow == 0) {
      MenuSe(kMenuSeSaved);
      // After the push the current entry holds the answer, and the slot picked in the list is the
      // row of the entry below it.
      const int slot = g_Cursor.m_pPrev ? g_Cursor.m_pPrev->m_nRow : 0;
      if (slot >= 0 && slot < slotCount) {
        // Makes the slot the story's own: the auto-save step here and the world map's auto-save
        // write to this number from now on.
        g_SaveData.m_nStorySlot = slot;
        g_SaveData.SaveToSlot(slot);
      }
    } else {
      MenuSe(kMenuSeDecide);
    }
  } else if (b & kMenuButtonCancel) {
    MenuSe(kMenuSeCancel);
  }
  // Each answer leads back to sub-step 1, not 0, which keeps the row in the list and skips a
  // second scan.
  if (b & (kMenuButtonDecide | kMenuButtonCancel)) {
    g_Cursor.Pop(1);
    m_nSubStep = 1;
    return;
  }
  DrawSlotList();
  DrawTextBlock(x, 400, 12, 2, 1);
  // Marks the picked slot while the live cursor is on the question.
  if (g_Cursor.m_pPrev)
    DrawAccessoryCell(Back(), g_Cursor.m_pPrev->m_nX, g_Cursor.m_pPrev->m_nY, kCellHeldSign);
  SmallCursor();
}

// Sub-step 0 chooses between the on/off question (1) and a plain message for a story without a
// usable slot (2). It returns at once, so drawing starts on the next frame.
void cWorldMapMenuScene::StepAutoSave() {
  const uint16_t b = Input().m_wButtons;
  if (m_nSubStep == 0) {
    *g_Cursor.m_pCur = cCursorEntry();
    // Row 0 switches on and row 1 off, so the cursor opens on the present setting.
    g_Cursor.m_pCur->m_nRow = g_SaveData.m_bAutoSave ? 0 : 1;
    // A slot number a damaged file left outside the list counts as none.
    const bool noSlot =
        g_SaveData.m_nStorySlot < 0 || g_SaveData.m_nStorySlot >= static_cast<int>(g_SaveSlots.size());
    m_nSubStep = noSlot ? 2 : 1;
    return;
  }
  if (m_nSubStep == 1) {
    const int x = TextBlockLeft(320, 14, 2, 1);
    g_Cursor.MoveGrid(Input().m_wDirection, x, 224, 0, 16, 1, 2);
    PlayCursorSound(Input(), 2, kMenuSeCursor);
    if (b & kMenuButtonDecide) {
      MenuSe(kMenuSeDecide);
      if (g_Cursor.m_pCur->m_nRow == 0) {
        // The slot keeps the flag as it was before it is switched on.
        g_SaveData.SaveToSlot(g_SaveData.m_nStorySlot);
        g_SaveData.m_bAutoSave = 1;
      } else {
        g_SaveData.m_bAutoSave = 0;
      }
    } else if (b & kMenuButtonCancel) {
      MenuSe(kMenuSeCancel);
    }
    // Cancelling takes the same way out but leaves the flag as it was. Sub-step 0 makes the next
    // visit prepare its cursor again.
    if (b & (kMenuButtonDecide | kMenuButtonCancel)) {
      g_Cursor.Pop(1);
      m_nSubStep = 0;
      m_nStep = kStepMenu;
      return;
    }
    DrawPrompt(x, 224, 14);
    return;
  }
  // The message has nothing to choose, so either button closes it and no cursor is moved or drawn.
  const int x = TextBlockLeft(320, 16, 1, 0);
  if (b & (kMenuButtonDecide | kMenuButtonCancel)) {
    MenuSe(b & kMenuButtonDecide ? kMenuSeDecide : kMenuSeCancel);
    g_Cursor.Pop(1);
    m_nSubStep = 0;
    m_nStep = kStepMenu;
    return;
  }
  DDFillRect(Back(), 0, 0, 640, 480, kFill);
  DrawTextBlock(x, 232, 16, 1, 0);
}

void cWorldMapMenuScene::StepQuit() {
  if (m_nSubStep == 0) {
    *g_Cursor.m_pCur = cCursorEntry();
    // Starts on the row that stays in the game; only row 0 quits.
    g_Cursor.m_pCur->m_nRow = 1;
    m_nSubStep = 1;
  }
  const int x = TextBlockLeft(320, 17, 2, 1);
  g_Cursor.MoveGrid(Input().m_wDirection, x, 224, 0, 16, 1, 2);
  PlayCursorSound(Input(), 2, kMenuSeCursor);
  const uint16_t b = Input().m_wButtons;
  const bool decide = (b & kMenuButtonDecide) != 0;
  if (decide) MenuSe(kMenuSeDecide);
  if (decide && g_Cursor.m_pCur->m_nRow == 0) {
    m_nStep = kStepFadeOut;
    m_nSubStep = 0;
    g_GameManager.m_nNextScene = kSceneTitle;
    return;
  }
  // Declining and cancelling end alike. The decide sound has already been played above, so only
  // cancelling adds one here.
  if (decide || (b & kMenuButtonCancel)) {
    if (!decide) MenuSe(kMenuSeCancel);
    g_Cursor.Pop(1);
    m_nSubStep = 0;
    m_nStep = kStepMenu;
    return;
  }
  DrawPrompt(x, 224, 17);
}

void cWorldMapMenuScene::FadeOut() {
  if (!MenuFadeStep(false, g_GameManager.m_nFadeSpeed)) return;
  FinishMenuFadeOut(Back(), kSceneWorldMapMenu, g_GameManager.m_nPrevScene, g_GameManager.m_nScene,
                    g_GameManager.m_nNextScene, false, nullptr);
  // No entry of the step table has this number; it is set only once the fade is complete.
  m_nStep = -1;
}
