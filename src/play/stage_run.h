// The state one run of a stage works on: what set-up, the play step and the
// stage drawing read and write. The game-play scene owns the one record.
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "play/display/effect_instance.h"
#include "play/display/message.h"
#include "play/display/picture.h"
#include "play/objects/chara_base.h"
#include "play/objects/game_object.h"
#include "play/objects/player.h"
#include "play/picture_slots.h"
#include "play/scroll_axis.h"
#include "project/block_data.h"
#include "project/effect_anim.h"
#include "project/save_data.h"

// Object groups, stage variables and activation groups of a run.
constexpr int32_t kGroupCount = 8;
constexpr int32_t kStageVarCount = 255;
constexpr int32_t kActivationGroupCount = 60;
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

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_bEverSet, m_Colour[0], m_Colour[1], m_Colour[2], m_nStrength, m_bReturn, m_nDuration, m_bFlash,
      m_nFlashCount, m_bActive, m_nFrame, m_nFlashDone, m_nLevel, m_PrevColour[0], m_PrevColour[1],
      m_PrevColour[2], m_nPrevStrength, m_nPrevLevel);
  }
};

class cShot;

// The state of the running stage that is not a play object of its own. The
// game-play scene owns the one record; the scene's step machine keeps the
// step and sub-step, and the flows the end code.
struct cStageRun {
  cStageRun() = default;
  cStageRun(const cStageRun&) = delete;
  cStageRun& operator=(const cStageRun&) = delete;

  int32_t m_nSavedStep = 0;
  int32_t m_nSavedSubStep = 0;
  // Set by the main thread when the window closes.
  std::atomic<int32_t> m_bClosing{0};
  cScrollAxis m_ScrollX;
  cScrollAxis m_ScrollY;
  cScreenColor m_ScreenColor;
  int32_t m_nPlayers = 1;
  int32_t m_nSubStepIndex = 0;
  int32_t m_nSubStepCount = 0;
  std::vector<int32_t> m_CharaSubSteps;
  int32_t m_nTimeLeft = kNoTimeLimit;
  int32_t m_bClockStopped = 1;
  int32_t m_nElapsedFrames = 0;
  int32_t m_nElapsedTime = 0;
  int32_t m_nBannerCount = 0;
  int32_t m_nBannerCount2 = 0;
  uint32_t m_nSeed = 0;
  // Also set on thPause, when a game wait ends on a key.
  std::atomic<int32_t> m_bKeyLatch{0};
  int32_t m_bCheckDeaths = 0;
  std::vector<int32_t> m_StageVars = std::vector<int32_t>(kStageVarCount, 0);
  std::vector<uint8_t> m_GroupActive = std::vector<uint8_t>(kActivationGroupCount, 0);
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

  // The hero's kind-2 block flag and block-item cool-down; its floor effect
  // (kinds 3..5) is the hero's own.
  int32_t m_bKind2Block = 0;
  int32_t m_nBlockItemCooldown = 0;
  const cMapCell* m_pLastItemBlock = nullptr;
  int32_t m_bHeroDying = 0;
  // The stage placed a hero: a stage without one has a default hero that never acts.
  int32_t m_bHeroPlaced = 0;
  int32_t m_bHeroFloating = 0;
  int32_t m_bHeroFalling = 0;

  // The display objects of the stage: spawned effects, shown pictures (in
  // step with g_PictureSurfaces) and the running screen transition.
  std::list<cEffectInstance> m_Effects;
  std::list<cPicture> m_Pictures;
  cScreenEffectAnim m_Transition;
  // Message windows, rising icons and wait timers, drawn in list order.
  std::list<cMessage> m_Messages;

  // The hero and the characters by group, and the shots by group.
  std::vector<std::list<cCharaBase*>> m_CharaGroups = std::vector<std::list<cCharaBase*>>(kGroupCount);
  std::vector<std::list<cShot*>> m_ShotGroups = std::vector<std::list<cShot*>>(kGroupCount);

  cPlayer* Hero() { return g_Players.empty() ? nullptr : &g_Players.front(); }
  const cPlayer* Hero() const { return g_Players.empty() ? nullptr : &g_Players.front(); }

  // The state a run's hash covers: every member above but the closing flag,
  // the render switch, the set-up failure and the pointers (the group lists
  // by their sizes, the last item block by nothing: it is a cell of the map).
  template <class H>
  void HashState(H& h) const {
    h(m_nSavedStep, m_nSavedSubStep);
    HashStage(h);
  }
  // Without the step a pause returns to: what a pause leaves as it was.
  template <class H>
  void HashStage(H& h) const {
    h(m_ScrollX, m_ScrollY, m_ScreenColor, m_nPlayers, m_nSubStepIndex, m_nSubStepCount, m_CharaSubSteps,
      m_nTimeLeft, m_bClockStopped, m_nElapsedFrames, m_nElapsedTime, m_nBannerCount, m_nBannerCount2,
      m_nSeed, m_bKeyLatch.load(), m_bCheckDeaths, m_StageVars, m_GroupActive, m_nNextCharaId, m_nNextItemId,
      m_nNextShotId, m_bOffscreenRemove[0], m_bOffscreenRemove[1], m_bOffscreenRemove[2], m_SummonedCells,
      m_nFrame, m_nNextStage, m_bShowStatus);
    h(m_bKind2Block, m_nBlockItemCooldown, m_bHeroDying, m_bHeroPlaced, m_bHeroFloating, m_bHeroFalling);
    for (const auto& group : m_CharaGroups) h(static_cast<uint64_t>(group.size()));
    for (const auto& group : m_ShotGroups) h(static_cast<uint64_t>(group.size()));
    h(static_cast<uint64_t>(m_Effects.size()));
    for (const cEffectInstance& e : m_Effects) h(e);
    h(static_cast<uint64_t>(m_Pictures.size()));
    for (const cPicture& p : m_Pictures) h(p);
    h(m_Transition);
    // A run that never showed a message hashes as before messages existed.
    if (m_Messages.empty()) return;
    h(static_cast<uint64_t>(m_Messages.size()));
    for (const cMessage& m : m_Messages) h(m);
  }
};
