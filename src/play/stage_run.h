// The state one run of a stage works on: what set-up, the play step and the
// stage drawing read and write. The game-play scene owns one; tests build
// their own and run set-up, the step and the drawing on it without a scene.
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "play/objects/chara_base.h"
#include "play/objects/game_object.h"
#include "play/objects/player.h"
#include "play/picture_slots.h"
#include "play/scroll_axis.h"
#include "project/block_data.h"
#include "project/save_data.h"

constexpr int32_t kObjectGroups = 8;
constexpr int32_t kRunStageVarCount = 255;
constexpr int32_t kActivationGroups = 60;
constexpr int32_t kNoTimeLimit = 999;
constexpr int32_t kElapsedTimeCap = 599999;

// A screen-colour change of the colour command.
struct cScreenColor {
  int32_t m_bEverSet = 0;
  uint8_t m_Colour[3] = {};  // r, g, b
  int32_t m_nStrength = 0;   // percent of full cover
  int32_t m_bReturn = 0;
  int32_t m_nDuration = 0;  // frames
  int32_t m_bFlash = 0;
  int32_t m_nFlashCount = 0;
  int32_t m_bActive = 0;
  int32_t m_nFrame = 0;
  int32_t m_nFlashDone = 0;
  int32_t m_nLevel = 0;  // 0 opaque colour .. 255 none
  uint8_t m_PrevColour[3] = {};
  int32_t m_nPrevStrength = 0;
  int32_t m_nPrevLevel = 255;

  // Zeroed with the previous level at 255, as the scene and every set-up leave it.
  void Reset() { *this = cScreenColor{}; }
  void Set(const int32_t p[8]);
};

// What set-up and the step keep beside a character or item of the run.
struct cRunObjectFields {
  int32_t m_nDef = 0;         // index in the stage's placement list
  int32_t m_nGroup = 0;       // object group 0..7
  int32_t m_nDropItem = -1;   // characters: item id held as the drop item
  int32_t m_bActivated = 0;   // characters
  int32_t m_bDead = 0;        // dying
  int32_t m_bRemoved = 0;     // flows asked for removal
  int32_t m_nHitPoints = 1;   // below 1 after the stage-start trigger: resolved as a death
  int32_t m_bHidden = 0;      // items
  int32_t m_bBlockChara = 0;  // characters
  uint8_t m_bMet = 0;         // once-only appearance conditions were met
};

// An item of the run as far as its own class exists: the object base.
struct cRunObject : cRunObjectFields {
  cGameObject m_Object;
};

// A computer character on the character base, until its own class exists.
struct cRunChara : cRunObjectFields {
  cCharaBase m_Object;
};

// What a run asks of the shell; unset hooks do nothing.
struct cStageRunHooks {
  void (*RequestBgm)(int32_t nBgm, int32_t nLoop) = nullptr;  // stage music slot
  void (*RequestSe)(int32_t nSound) = nullptr;                // system sound
  bool (*KeyDown)(int32_t vk) = nullptr;                      // direct key state
  void (*ResetCursor)() = nullptr;                            // the menu cursor
  uint32_t (*Time)() = nullptr;                               // milliseconds; unset: timeGetTime
  void (*PostClose)() = nullptr;                              // unset: WM_CLOSE to the main window
  void (*Event)(const char* text) = nullptr;                  // a line for the play host's trace
  bool (*ReplayHotkeys)() = nullptr;                          // F1/F2: true when a replay was saved
};

// The picture lists the shell owns and the stage drawing fills and empties;
// an unset list is left alone.
struct cStagePictureSets {
  DDSurfaceVector* m_pCharaExcSurfaces = nullptr;
  cPictureVector* m_pCharaExcPictures = nullptr;
  DDSurfaceVector* m_pSwordSurfaces = nullptr;
  cPictureVector* m_pSwordPictures = nullptr;
  DDSurfaceVector* m_pEffectSurfaces = nullptr;
  cPictureVector* m_pEffectPictures = nullptr;
  DDSurfaceList* m_pPictureSurfaces = nullptr;  // shown pictures
  cPictureList* m_pPictureEntries = nullptr;
  DDSurfaceList* m_pMsgSurfaces = nullptr;  // message windows
  cPictureList* m_pMsgEntries = nullptr;
};

struct cStageRun {
  // A run of its own: it keeps its step, sub-step and end code itself.
  cStageRun() : m_nStep(m_nOwnStep), m_nSubStep(m_nOwnSubStep), m_nEndCode(m_nOwnEndCode) {}
  // The scene's run: the step and sub-step of its step machine and the end
  // code the flows set are the scene's own, not copies.
  cStageRun(int32_t& step, int32_t& subStep, int32_t& endCode)
      : m_nStep(step), m_nSubStep(subStep), m_nEndCode(endCode) {}
  // One record: a copy would share the step of its source.
  cStageRun(const cStageRun&) = delete;
  cStageRun& operator=(const cStageRun&) = delete;

 private:
  int32_t m_nOwnStep = 2;
  int32_t m_nOwnSubStep = 0;
  int32_t m_nOwnEndCode = 0;

 public:
  int32_t& m_nStep;
  int32_t& m_nSubStep;
  int32_t m_nSavedStep = 0;
  int32_t m_nSavedSubStep = 0;
  // The scene manager's and the play host's values, taken before each set-up;
  // the music and the frame rate the set-up leaves go back to the manager.
  int32_t m_nTitleChoice = 0;  // 4: a replay is played back
  int32_t m_nPlayMode = 0;
  int32_t m_bFreeStage = 0;
  int32_t m_bLaunchedByEditor = 0;
  int32_t m_nManagerBgm = 0;  // the scene manager's last requested music
  int32_t m_nManagerFps = 60;

  // Set by the main thread when the window closes.
  std::atomic<int32_t> m_bClosing{0};
  int32_t& m_nEndCode;
  cScrollAxis m_ScrollX;
  cScrollAxis m_ScrollY;
  cScreenColor m_ScreenColor;
  int32_t m_nPlayers = 1;
  int32_t m_nSubStepIndex = 0;
  int32_t m_nSubStepCount = 0;
  std::vector<int32_t> m_CharaSubSteps;
  int32_t m_nTimeLeft = 0;
  int32_t m_bClockStopped = 1;
  int32_t m_nElapsedFrames = 0;
  int32_t m_nElapsedTime = 0;
  int32_t m_nBannerCount = 0;
  int32_t m_nBannerCount2 = 0;
  uint32_t m_nSeed = 0;
  // Also set on thPause, when a game wait ends on a key.
  std::atomic<int32_t> m_bKeyLatch{0};
  int32_t m_bCheckDeaths = 0;
  std::vector<int32_t> m_StageVars;
  std::vector<uint8_t> m_GroupActive;
  int32_t m_nNextCharaId = 0;
  int32_t m_nNextItemId = 0;
  int32_t m_nNextShotId = 0;
  int32_t m_bOffscreenRemove[3] = {};
  std::vector<int32_t> m_SummonedCells;
  int32_t m_nFrame = 0;
  int32_t m_nNextStage = 0;
  int32_t m_bShowStatus = 0;
  // Set when a set-up or the scene's picture loading could not finish: the
  // run does nothing until the close.
  int32_t m_bSetupFailed = 0;
  // The frame's drawing runs its advance only (a harness that needs no pixels).
  int32_t m_bRenderOff = 0;

  // The hero's block effect (kinds 3..5) and block-item cool-down.
  int32_t m_nBlockEffectKind = 0;
  int32_t m_nBlockEffectCount = 0;
  double m_dBlockEffectValue = 0.0;
  int32_t m_bKind2Block = 0;
  int32_t m_nBlockItemCooldown = 0;
  const cMapCell* m_pLastItemBlock = nullptr;
  int32_t m_bHeroDying = 0;
  // The stage placed a hero: a stage without one has a default hero that never acts.
  int32_t m_bHeroPlaced = 0;
  int32_t m_bHeroFloating = 0;
  int32_t m_bHeroFalling = 0;

  // The play objects as far as their classes exist; the heroes are g_Players.
  std::vector<int32_t> m_HeroHp = {0, 0};  // value, maximum
  std::vector<int32_t> m_HeroSp = {0, 0};
  int32_t m_nHeroViewRadius = 0;  // dots; 0 no limited view
  int32_t m_nHeroViewShape = 0;
  std::list<cRunChara> m_Charas;
  std::list<cRunObject> m_Items;
  std::vector<std::list<cCharaBase*>> m_CharaGroups;  // the hero and the characters by group
  int32_t m_nShotGroupsCleared = 0;                   // the shot lists (no shot class yet)

  cStageRunHooks m_Hooks;
  cStagePictureSets m_Pictures;

  void RequestSe(int32_t n) const {
    if (m_Hooks.RequestSe) m_Hooks.RequestSe(n);
  }
  void Event(const char* text) const {
    if (m_Hooks.Event) m_Hooks.Event(text);
  }
  cPlayer* Hero() { return g_Players.empty() ? nullptr : &g_Players.front(); }
};
