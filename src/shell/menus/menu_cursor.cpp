/*
 * Carries the steps that menu scenes share, from entry to the switch to the next scene.
 * RunMenuFrame drives a frame, EnterMenuScene prepares a scene, LeaveMenuStep starts the fade-out
 * and FinishMenuFadeOut changes the scene numbers. Step and scene variables belong to the caller
 * and come in by reference, while the cursor and the pictures are shared globals.
 */
#include "shell/menus/menu_cursor.h"

#include <algorithm>

#include "core/checked.h"
#include "os/messages.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_surface.h"

namespace {

// The palette colour a scene leaves the screen in.
constexpr DWORD kMenuClearColour = 16;

}  // namespace

void TakeMenuInput(cInputState& input, uint16_t latchMask) {
  input.ApplyKeyRepeat();
  input.LatchKeys(latchMask);
}

void RunMenuFrame(cInputState& input, uint16_t latchMask, int32_t& step, const std::function<void()>& enter,
                  const std::function<void(int32_t)>& runStep) {
  TakeMenuInput(input, latchMask);
  // The entering frame does not stop here: step goes from -1 to 0 and step 0 runs in the same
  // frame.
  if (step == -1) {
    if (enter) enter();
    step = 0;
  }
  if (runStep) runStep(step);
}

bool TakeMenuMusic(int32_t number, int32_t& currentBgm) {
  // With 3 playing, 3 returns false and 5 returns true and is stored; 0 returns true even after 0.
  if (number != 0 && number == currentBgm) return false;
  currentBgm = number;
  return true;
}

std::vector<int32_t> CollectMenuItems(const std::vector<cMenuItemData>& table, int maxItems) {
  std::vector<int32_t> items;
  for (size_t i = 0; i < table.size() && static_cast<int>(items.size()) < maxItems; ++i)
    if (table[i].m_bEnabled) items.push_back(static_cast<int32_t>(i));
  // Keeps the list from being empty, also for an empty table or a maxItems of 0.
  if (items.empty()) items.push_back(0);
  return items;
}

void EnterMenuScene(const cMenuSceneSetup& setup, int32_t& currentBgm, std::vector<int32_t>& items,
                    const std::function<void(int slot)>& requestMusic) {
  const int32_t number = CheckedAt(g_SystemData.m_MenuBgm, setup.slot);
  // TakeMenuMusic stands first so that currentBgm is updated even without a callback. The callback
  // gets the slot, not the music number.
  if (TakeMenuMusic(number, currentBgm) && requestMusic) requestMusic(setup.slot);
  LoadMenuPictures(setup.pictures, setup.pictureCount);
  g_Cursor.Reset();
  static const std::vector<cMenuItemData> kNoTable;
  items = CollectMenuItems(setup.table ? *setup.table : kNoTable, setup.maxItems);
}

void FinishMenuFadeOut(DDSURFACEDATA* backBuffer, int32_t sceneId, int32_t& prevScene, int32_t& scene,
                       int32_t nextScene, bool resetCursor, const std::function<void()>& leaving) {
  if (backBuffer) DDClear(backBuffer, kMenuClearColour);
  // Runs before the cursor reset, so the scene can still read the chosen row.
  if (leaving) leaving();
  if (resetCursor) g_Cursor.Reset();
  prevScene = sceneId;
  scene = nextScene;
}

void LeaveMenuStep(int32_t& nextScene, int32_t& step, int32_t& subStep, int32_t next, int32_t fadeOutStep) {
  nextScene = next;
  subStep = 0;
  step = fadeOutStep;
}

bool LoadMenuPictures(const int* pictures, int count) {
  if (LoadSurfaceSet(g_Surfaces, pictures, count)) return true;
  // Posted, not sent: the caller carries on and the close is handled later.
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
  return false;
}

void ReleaseMenuPictures(const int* pictures, int count, DDSurfaceVector* menuSurfaces) {
  // Rows outside the picture table are skipped.
  for (int i = 0; i < count; ++i)
    if (pictures[i] >= 0 && pictures[i] < kPictureCount) DDReleaseSurface(&g_Surfaces[pictures[i]]);
  if (menuSurfaces) DDReleaseSurfaceVector(*menuSurfaces);
}
