// The one menu cursor every menu moves (a stack, so a sub-menu leaves its
// parent's cursor where it was), the menu input of a frame, the button and
// sound numbers of the menus, and the frame pieces the menu scenes share.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "platform/input/input_state.h"
#include "play/display/accessory_cell.h"
#include "project/system_data.h"
#include "scene/cursor.h"

// Menu buttons (button word of the menu input).
constexpr uint16_t kMenuButtonDecide = 1;       // Z
constexpr uint16_t kMenuButtonCancel = 2;       // X
constexpr uint16_t kMenuButtonRankingView = 4;  // C: world map, stage select
constexpr uint16_t kMenuButtonRankingNext = 8;  // V: world map, stage select
// Buttons latched one-shot: title, world-map menu and options use Z and X;
// world map and stage select add C and V.
constexpr uint16_t kMenuLatchPlain = kMenuButtonDecide | kMenuButtonCancel;
constexpr uint16_t kMenuLatchRanking = kMenuLatchPlain | kMenuButtonRankingView | kMenuButtonRankingNext;

// Start-up's direction repeat, in frames.
constexpr uint32_t kMenuRepeatDelay = 18;
constexpr uint32_t kMenuRepeatInterval = 6;

// System sounds of the menus (index of the project's system sound).
enum eMenuSound {
  kMenuSeCursor = 0,
  kMenuSeDecide = 1,
  kMenuSeCancel = 2,
  kMenuSeRefused = 3,
  kMenuSeMapMenu = 4,
  kMenuSeSaved = 5,
  kMenuSeRanking = 6,
};

// Music slots of the menu scenes.
enum eMenuMusicSlot { kMusicTitle = 0, kMusicWorldMap = 1, kMusicStageSelect = 2, kMusicOptions = 3 };

// Pictures of the menus (picture table rows).
constexpr int kPictureWindow = 45;
constexpr int kPictureTitle = 47;
constexpr int kPictureGameMode = 48;

// The input of a menu frame: direction auto-repeat, then the one-shot latch
// over the scene's buttons.
void TakeMenuInput(cInputState& input, uint16_t latchMask);

// One frame of a menu scene: its input, Enter on the first frame (step -1
// becomes 0), then the step the step index selects.
void RunMenuFrame(cInputState& input, uint16_t latchMask, int32_t& step, const std::function<void()>& enter,
                  const std::function<void(int32_t)>& runStep);

// Whether entering a scene with that music number asks for music: a number
// of 0 (silence) always does, another only when it differs from the one
// playing, which then becomes the current one.
bool TakeMenuMusic(int32_t number, int32_t& currentBgm);

// The numbers of the enabled items of a menu table, in table order, at most
// `maxItems`; when none is enabled, the one item 0.
std::vector<int32_t> CollectMenuItems(const std::vector<cMenuItemData>& table, int maxItems);

// What a menu scene's Enter does first, in this order: the music of its slot
// (through `requestMusic`, only when TakeMenuMusic says so), its pictures,
// the cursor reset, its enabled items.
struct cMenuSceneSetup {
  int slot = 0;  // eMenuMusicSlot
  const int* pictures = nullptr;
  int pictureCount = 0;
  const std::vector<cMenuItemData>* table = nullptr;
  int maxItems = 0;
};
void EnterMenuScene(const cMenuSceneSetup& setup, int32_t& currentBgm, std::vector<int32_t>& items,
                    const std::function<void(int slot)>& requestMusic);

// The end of a menu scene's fade-out: the back buffer cleared to colour 16,
// the scene's own leaving work, the cursor reset (unless the scene keeps it),
// then the switch: the previous scene is this one, the current one the next.
void FinishMenuFadeOut(DDSURFACEDATA* backBuffer, int32_t sceneId, int32_t& prevScene, int32_t& scene,
                       int32_t nextScene, bool resetCursor, const std::function<void()>& leaving);

// A step that leaves the scene: the next scene, then the fade-out from its
// first sub-step.
void LeaveMenuStep(int32_t& nextScene, int32_t& step, int32_t& subStep, int32_t next, int32_t fadeOutStep);

// Loads a scene's pictures; a set that cannot be loaded asks the main
// window to close (the frame goes on with what exists).
bool LoadMenuPictures(const int* pictures, int count);
// A scene's pictures, then the menu pictures it made.
void ReleaseMenuPictures(const int* pictures, int count, DDSurfaceVector* menuSurfaces);

// A cell of the accessory picture at (x, y), with the transparent colour.
