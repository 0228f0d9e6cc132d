#include "play/stage_step.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/timing.h"
#include "flows/conditions.h"
#include "os/messages.h"
#include "platform/input/input_state.h"
#include "platform/input/virtual_keys.h"
#include "play/block_map.h"
#include "play/game_scene.h"
#include "play/item_apply.h"
#include "play/lease.h"
#include "play/objects/block_collision.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/objects/shot.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/stage_setup.h"
#include "project/command_data.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"

namespace {

// Blocks and items are judged against the hero.
cCharaBase* HeroOrNull() { return g_Players.empty() ? nullptr : &g_Players.front(); }

bool ReadInput(cGameScene& scene) {
  cStageRun& run = scene.m_Run;
  if (scene.m_Manager.m_nTitleChoice == 4) {
    if (!TakeReplayInput()) {
      scene.RestoreStageStart(true);
      SetStage(scene, true, true);
      scene.m_nStep = kGameStepStartBanner;
      return false;
    }
    return true;
  }
  if (cPlayer* hero = run.Hero(); hero && !g_InputRecords.empty()) {
    cInputState& in = g_InputRecords[0];
    if (hero->m_bDropDirections) {
      in.m_wDirection = 0;
      in.m_nNumpad = 5;
    }
    if (hero->m_bDropButtons) in.m_wButtons = 0;
  }
  int32_t latch = run.m_bKeyLatch;
  TakeLiveInput(latch, g_SystemData.m_bReplayRecording != 0);
  run.m_bKeyLatch = latch;
  return true;
}

void RemoveItem(cItem& item) {
  g_ItemList.Remove(item, [](cItem&) {});
}

// Whether a character's lifetime ticks in a sub-step.
bool LifetimeTicks(const cChara& c) { return !c.m_bDead && c.m_nLifetime != kUnlimitedLifetime; }

// The characters' lifetimes have ticked already (on the activity walk):
// those that ran out go, in list order, if `expired` says some did; then
// the items' lifetimes tick.
void RemoveLifetimes(cStageRun& run, bool expired) {
  if (expired) {
    cObjectList<cChara>::cPass pass(g_CharaList);
    for (cChara& c : g_CharaList)
      if (LifetimeTicks(c) && c.m_nLifetime < 0) RemoveChara(run, c);
  }
  cObjectList<cItem>::cPass pass(g_ItemList);
  for (cItem& i : g_ItemList)
    if (i.m_nLifetime != kUnlimitedLifetime && --i.m_nLifetime < 0) RemoveItem(i);
}

void RemoveOffscreen(cStageRun& run) {
  const auto& rules = g_StageData.m_OffscreenRules;
  // The characters are walked only where a rule of theirs removes anything.
  if (run.m_bOffscreenRemove[0] || run.m_bOffscreenRemove[1]) {
    cObjectList<cChara>::cPass pass(g_CharaList);
    for (cChara& c : g_CharaList) {
      const int rule = c.m_bBlockChara ? 1 : 0;
      if (run.m_bOffscreenRemove[rule] && c.m_bAppeared && c.IsOutOfRange(rules[static_cast<size_t>(rule)]))
        RemoveChara(run, c);
    }
  }
  if (!run.m_bOffscreenRemove[2]) return;
  cObjectList<cItem>::cPass pass(g_ItemList);
  for (cItem& i : g_ItemList)
    if (i.m_bAppeared && i.IsOutOfRange(rules[2])) RemoveItem(i);
}

// The stage clear of a flow or of a death.
void ClearStage(cGameScene& scene) {
  scene.m_nEndCode = 1;
  scene.StageClear();
  scene.m_nStep = kGameStepStageClear;
}

// The hero's death: its name to the trace, sound 8, then its death (which
// may clear the stage).
void HeroDies(cGameScene& scene, cPlayer& hero, const char* what, bool toTraceLog) {
  if (toTraceLog) DebugLogLine(what);
  scene.m_Host.Event(what);
  scene.m_Host.RequestSe(8);
  if (hero.Die() == 1) {
    ClearStage(scene);
    return;
  }
  scene.m_Run.m_bHeroDying = 1;
}

bool Crushed(const cCharaBase& c) {
  return (c.m_bHitLeft && c.m_bHitRight) || (c.m_bHitTop && c.m_bHitBottom);
}

const char kStageCleared[] = "cleared";
// The pending deaths ended the frame.
const char kDeathsEnded[] = "deaths";

// The hero's part of a sub-step; the name of its death, or null.
const char* HeroSubStep(cGameScene& scene, cPlayer& hero) {
  hero.TriggerFlows(kTriggerAlways);
  if (hero.RunFlows(false)) return "Dead flows";
  // The stage-clear command of a flow: 1 cleared, 2 the hero lost.
  const int32_t end = scene.m_nEndCode;
  if (end == 1) return kStageCleared;
  if (end == 2) return "Dead flows";
  if (scene.m_Run.m_bCheckDeaths && scene.CheckDeaths()) return kDeathsEnded;
  ApplyBlockEffect(scene, HeroFootCell(scene.m_Run));
  if (hero.m_bRiding) RideBlockChara(hero);
  hero.MoveX();
  ClampHeroToViewX(hero);
  if (CollideMapX(hero) == kCollideDies) return "Dead 1";
  ClampHeroToViewX(hero);
  hero.ApplyGravity();
  if (hero.MoveY() == kMoveFell) return "Dead 2";
  if (ClampHeroToViewY(hero) == kCollideDies) return "Dead 3";
  if (CollideMapY(hero) == kCollideDies) return "Dead 4";
  if (ClampHeroToViewY(hero) == kCollideDies) return "Dead 5";
  const bool grace = hero.m_nCountdown > 0;
  if (Crushed(hero) && !grace) return "Dead SP";
  if (ContactBlockCharas(hero) == kCollideDies && !grace) return "Dead 6";
  if ((hero.m_bHitLeft || hero.m_bHitRight) && CollideMapXBoth(hero) == kCollideDies && !grace)
    return "Dead 7";
  if ((hero.m_bHitTop || hero.m_bHitBottom) && CollideMapYBoth(hero) == kCollideDies && !grace)
    return "Dead 8";
  if (Crushed(hero) && !grace) return "Dead 9";
  hero.DecayExternalSpeedX();
  hero.DecayExternalSpeedY();
  return nullptr;
}

// A character whose flows ran out its life: with the option that keeps dead
// characters it stays for its death effect. False when the frame ends.
bool FlowDeath(cGameScene& scene, cChara& chara) {
  const int32_t r = scene.ResolveDeath(chara);
  if (g_SystemData.m_nDefeatOrder == 0 || r == 1)
    RemoveChara(scene.m_Run, chara);
  else
    scene.m_Host.RequestSe(9);
  return r == 0;
}

// A character killed by blocks or by falling out; false when the frame ends.
bool MoveDeath(cGameScene& scene, cChara& chara) {
  scene.m_Host.RequestSe(9);
  if (scene.ResolveDeath(chara) == 0) return true;
  RemoveChara(scene.m_Run, chara);
  return false;
}

// A character's flows; false when they ended its life, and then
// `frameGoesOn` tells whether the frame goes on.
bool RunCharaTurn(cGameScene& scene, cChara& chara, bool& frameGoesOn) {
  chara.TriggerFlows(kTriggerAlways);
  scene.m_Run.m_bCheckDeaths = 0;
  frameGoesOn = true;
  if (!chara.RunFlows(false)) {
    // Deaths a flow asked to settle are settled before the character moves.
    if (scene.m_Run.m_bCheckDeaths && scene.CheckDeaths()) {
      frameGoesOn = false;
      return false;
    }
    return true;
  }
  if (chara.m_bRemoved)
    RemoveChara(scene.m_Run, chara);
  else
    frameGoesOn = FlowDeath(scene, chara);
  return false;
}

// A character that lived through its movement: gone when it left the map,
// else its external speeds decay.
bool EndCharaMove(cGameScene& scene, cChara& c, int32_t moveX, int32_t moveY) {
  if (moveX == kMoveLeftStageX || moveY == kMoveLeftStageY)
    RemoveChara(scene.m_Run, c);
  else {
    c.DecayExternalSpeedX();
    c.DecayExternalSpeedY();
  }
  return true;
}

// A block character's part of a sub-step; false when it ended the frame.
bool BlockCharaSubStep(cGameScene& scene, cChara& c) {
  bool goesOn = true;
  if (!RunCharaTurn(scene, c, goesOn)) return goesOn;
  const int32_t mx = c.MoveX();
  const int32_t cx = CollideMapX(c);
  c.ApplyGravity();
  const int32_t my = c.MoveY();
  const int32_t cy = CollideMapY(c);
  if (cx == kCollideDies || cy == kCollideDies || my == kMoveFell) return MoveDeath(scene, c);
  return EndCharaMove(scene, c, mx, my);
}

// Another computer character's part of a sub-step; false when it ended the frame.
bool CharaSubStep(cGameScene& scene, cChara& c) {
  bool goesOn = true;
  if (!RunCharaTurn(scene, c, goesOn)) return goesOn;
  if (c.m_bRiding) RideBlockChara(c);
  const cCharaMoves m = MoveCharaAgainstBlocks(c);
  if (Crushed(c) || m.m_nMoveY == kMoveFell || m.m_bDies) return MoveDeath(scene, c);
  return EndCharaMove(scene, c, m.m_nMoveX, m.m_nMoveY);
}

// The computer characters that take part in a sub-step: block characters or the others.
bool CharaPass(cGameScene& scene, bool blockCharas) {
  // Most stages have no block characters: their pass need not walk the list.
  if (blockCharas && !AnyBlockCharas()) return true;
  // The characters are not asked for ahead: the crowd's hot lines stay in
  // the core's second-level cache from one walk to the next, and the asks
  // (some 50 instructions a character) timed no faster than their misses.
  cObjectList<cChara>::cPass pass(g_CharaList);
  for (cChara& c : g_CharaList) {
    if ((c.m_bBlockChara != 0) != blockCharas || c.m_bDead || !c.m_bAppeared || !c.m_bActivated) continue;
    if (!(blockCharas ? BlockCharaSubStep(scene, c) : CharaSubStep(scene, c))) return false;
  }
  return true;
}

// The activity walk with each character's upkeep (below); `conditions`:
// AnyAppearanceConditions().
template <class Upkeep>
void RefreshCharas(cStageRun& run, bool conditions, Upkeep upkeep);
bool AnyAppearanceConditions();

// One sub-step; false when it ended the frame. `conditions` as for RefreshCharas.
bool SubStep(cGameScene& scene, bool conditions) {
  cStageRun& run = scene.m_Run;
  g_PlayField.m_nSubStepIndex = run.m_nSubStepIndex;
  // Each character's upkeep rides on the activity walk: neither reads what
  // the other writes, and what the lifetimes take out after it is gone. So
  // does the tick of its lifetime: nothing between the walk and the
  // removals reads or changes a lifetime or a death. The removals stay
  // where they were, after the items are refreshed (a removal unlinks the
  // hero's target, which an item's conditions may read), and the list is
  // walked for them only when a lifetime ran out.
  const bool lifetimes = !run.m_bHeroDying;
  bool expired = false;
  RefreshCharas(run, conditions, [lifetimes, &expired](cChara& c) {
    c.TickInvincibility();
    c.ClearContactFlags();
    c.SavePosition();
    if (lifetimes && LifetimeTicks(c) && --c.m_nLifetime < 0) expired = true;
  });
  if (lifetimes) RemoveLifetimes(run, expired);
  cPlayer* hero = run.Hero();
  if (hero) {
    hero->TickInvincibility();
    hero->ClearContactFlags();
    hero->SavePosition();
    hero->LatchDirection();
    hero->LatchPrevious();
  }
  run.m_ScrollX.Step();
  run.m_ScrollY.Step();
  // Block characters move first, so that what rides them follows them.
  if (!run.m_bHeroDying && !CharaPass(scene, true)) return false;
  if (!run.m_bHeroDying && hero && run.m_bHeroPlaced) {
    run.m_bHeroFloating = hero->m_bFloating;
    run.m_bHeroFalling = hero->m_bFalling;
    if (const char* death = HeroSubStep(scene, *hero)) {
      if (!std::strcmp(death, "Dead SP") || !std::strcmp(death, "Dead 9")) {
        DebugLogPrintf("Player[P1].LRUD = %d,%d,%d,%d", hero->m_bHitLeft, hero->m_bHitRight, hero->m_bHitTop,
                       hero->m_bHitBottom);
        hero->RestorePosition();
      }
      if (death == kStageCleared) {
        ClearStage(scene);
        return false;
      }
      if (death == kDeathsEnded) return false;
      HeroDies(scene, *hero, death, std::strcmp(death, "Dead flows") != 0);
      return false;
    }
  }
  if (!run.m_bHeroDying && !CharaPass(scene, false)) return false;
  StepShots(run);
  if (run.m_nSubStepIndex == 1 && !run.m_bHeroDying) RemoveOffscreen(run);
  if (!run.m_bHeroDying) {
    int32_t r = ApplyBlockItem(scene, HeroFootCell(run));
    const char* death = "Dead item";
    if (r == 0) {
      r = scene.CheckGroupHits();
      if (r == 2) death = "Dead hit";
    }
    if (r == 0 && hero && run.m_bHeroPlaced) r = PickUpItems(scene, *hero);
    if (r == 1) {
      ClearStage(scene);
      return false;
    }
    if (r == 2 && hero) {
      HeroDies(scene, *hero, death, false);
      return false;
    }
    if (r != 0) return false;
  }
  return true;
}

}  // namespace

bool TickTimeLimit(cStageRun& run, int32_t nDelta) {
  if (run.m_bClockStopped) return false;
  if (EveryNth(1, 60) != 1) return false;
  int64_t t = static_cast<int64_t>(run.m_nTimeLeft) + nDelta;
  if (t >= 1000) t = 999;
  if (t <= 0) {
    run.m_nTimeLeft = 0;
    return true;
  }
  run.m_nTimeLeft = static_cast<int32_t>(t);
  return false;
}

void TickElapsedTime(cStageRun& run) {
  if (run.m_nElapsedTime > kElapsedTimeCap - 1) return;
  ++run.m_nElapsedFrames;
  const int64_t t = static_cast<int64_t>(run.m_nElapsedFrames) * 100 / 60;
  run.m_nElapsedTime = t > kElapsedTimeCap ? kElapsedTimeCap : static_cast<int32_t>(t);
}

bool CheckBlockConditions(const cMapCell& cell) {
  // The latch is play state kept in the cell, so setting it changes the map.
  uint8_t& met = const_cast<cMapCell&>(cell).m_bMet;
  const uint8_t before = met;
  const cBlockData& block = cell.m_Block;
  const bool holds = AppearanceConditionsHold(block.m_Conditions, block.m_nConditionMode,
                                              block.m_bConditionsLatch, met, HeroOrNull());
  if (met != before) g_PlayField.BlockMap().Changed(cell);
  return holds;
}

bool CheckCharaConditions(cChara& chara) {
  const auto& list = g_StageData.m_CharaPlacements;
  if (chara.m_nDef < 0 || chara.m_nDef >= static_cast<int32_t>(list.size())) return true;
  const cCharaData& def = list[static_cast<size_t>(chara.m_nDef)];
  return AppearanceConditionsHold(def.m_Conditions, def.m_nConditionMode, def.m_bConditionsLatch,
                                  chara.m_bMet, &chara);
}

bool CheckItemConditions(cItem& item) {
  // Every item keeps its own copy of its definition, summoned ones too.
  const cItemData& def = item.m_ItemData;
  return AppearanceConditionsHold(def.m_Conditions, def.m_nConditionMode, def.m_bConditionsLatch, item.m_bMet,
                                  HeroOrNull());
}

namespace {

// The activity walks with appearance conditions wait on the placements
// their conditions read besides the characters: what each reads is asked
// for a few characters ahead, the placement once the character's own line
// came.
constexpr size_t kAskAhead = 4;

void AskForAppearance(const cChara* c) {
  if (!c) return;
  __builtin_prefetch(&c->m_nDef);
  __builtin_prefetch(&c->m_bAppeared);
  __builtin_prefetch(&c->m_dX);
  __builtin_prefetch(&c->m_bOnScreen);
  __builtin_prefetch(&c->m_CharaData.m_bActivationGroupOn);
  __builtin_prefetch(&c->m_bIgnoreViewX);
}

void AskForPlacement(const cChara* c) {
  const auto& list = g_StageData.m_CharaPlacements;
  if (c && c->m_nDef >= 0 && c->m_nDef < static_cast<int32_t>(list.size()))
    __builtin_prefetch(&list[static_cast<size_t>(c->m_nDef)].m_Conditions);
}

void AskForActivation(const cChara* c) {
  if (!c) return;
  __builtin_prefetch(&c->m_nLifetime);
  __builtin_prefetch(&c->m_bFloating);
  __builtin_prefetch(&c->m_bJumping);
  __builtin_prefetch(&c->m_bWasActivated);
  __builtin_prefetch(&c->m_rcScreen);
  __builtin_prefetch(&c->m_nInvincible);
  __builtin_prefetch(&c->m_bHitLeft);
  __builtin_prefetch(&c->m_SavedBox);
}

// Whether any character's appearance may read another character (through
// its conditions: a target's screen rectangle or contact flags, say).
bool AnyAppearanceConditions() {
  for (const cCharaData& def : g_StageData.m_CharaPlacements)
    if (!def.m_Conditions.empty()) return true;
  return false;
}

// `free`: no placement of the stage has conditions, so each holds (an empty
// list holds) and its placement need not be read.
// `view`: cViewPlace::Now(), which no appearance moves.
void Appear(cStageRun& run, cChara& c, bool free, const cViewPlace& view) {
  if (free || CheckCharaConditions(c)) {
    c.m_bAppeared = 1;
    const bool inView = c.IsInViewAxes(view, false, false);
    c.m_bInView = inView;
    c.UpdateOnScreenState(run.m_GroupActive, inView, view);
  } else {
    c.m_bAppeared = c.m_bInView = 0;
  }
}

// Whether a character's activation reads the group flags of the others.
bool ReadsGroupFlags(const cChara& c) {
  return c.m_bAppeared && !c.m_bOnScreen && c.m_CharaData.m_bActivationGroupOn;
}

// The activity of every character, then `upkeep` of each.
template <class Upkeep>
void RefreshCharas(cStageRun& run, bool conditions, Upkeep upkeep) {
  if (cGameObject* hero = run.Hero()) hero->m_bAppeared = hero->m_bInView = 1;
  run.m_GroupActive.assign(kActivationGroupCount, 0);
  // Nothing the walks do moves the view: it is read once for all of them.
  const cViewPlace view = cViewPlace::Now();
  const auto activate = [&run, &upkeep, &view](cChara& c) {
    c.m_bActivated = c.m_bAppeared && c.TryActivate(run.m_GroupActive, view);
    upkeep(c);
  };
  // A character's activation and upkeep read and write its own fields and
  // read the group flags; its appearance reads its own fields and, through
  // its conditions only, another's. Without conditions, then, a character
  // whose activation reads no flag is activated in the same walk, while its
  // lines are at hand; the others wait until every flag is raised. Every
  // appearance holds then, and no placement is read; nor are the characters
  // asked for ahead, as in their pass.
  if (!conditions) {
    const cLease<std::vector<cChara*>> leased;
    std::vector<cChara*>& waiting = *leased;
    waiting.clear();
    for (cChara& c : g_CharaList) {
      Appear(run, c, true, view);
      if (ReadsGroupFlags(c))
        waiting.push_back(&c);
      else
        activate(c);
    }
    for (cChara* c : waiting) activate(*c);
  } else {
    for (auto it = g_CharaList.begin(), end = g_CharaList.end(); it != end; ++it) {
      AskForAppearance(it.Ahead(kAskAhead));
      AskForPlacement(it.Ahead(kAskAhead / 2));
      Appear(run, *it, false, view);
    }
    // Every character has raised its group's flag before any is woken by it.
    for (auto it = g_CharaList.begin(), end = g_CharaList.end(); it != end; ++it) {
      AskForActivation(it.Ahead(kAskAhead));
      activate(*it);
    }
  }
  for (cItem& i : g_ItemList) {
    // A held item has appeared from the start.
    if (i.m_bHeld) continue;
    if (CheckItemConditions(i)) {
      i.m_bAppeared = 1;
      i.m_bInView = i.IsInViewAxes(view, false, false);
    } else {
      i.m_bAppeared = i.m_bInView = 0;
    }
  }
  for (cShot& s : g_ShotList) {
    s.m_bAppeared = 1;
    s.m_bInView = s.IsInViewAxes(view, false, false);
  }
}

}  // namespace

void RefreshActivity(cStageRun& run) {
  RefreshCharas(run, AnyAppearanceConditions(), [](cChara&) {});
}

void RemoveChara(cStageRun& run, cChara& chara) {
  g_CharaList.Remove(chara, [&run](cChara& c) {
    run.m_CharaGroups[static_cast<size_t>(c.m_nGroup)].remove(&c);
    if (c.m_pTarget) {
      auto& others = c.m_pTarget->m_Targeters;
      others.erase(std::remove(others.begin(), others.end(), &c), others.end());
      c.m_pTarget = nullptr;
    }
    for (cCharaBase* t : c.m_Targeters)
      if (t->m_pTarget == &c) t->m_pTarget = nullptr;
    c.m_Targeters.clear();
    ForgetHomingShots(c);
    // Whatever still aims at it without being in its targeter list.
    for (cPlayer& hero : g_Players)
      if (hero.m_pTarget == &c) hero.m_pTarget = nullptr;
    for (cChara& other : g_CharaList)
      if (other.m_pTarget == &c) other.m_pTarget = nullptr;
  });
}

const cMapCell* HeroFootCell(cStageRun& run) {
  // The cell the last landing probe found under the feet: a standing hero's
  // bottom is the last dot above the ground, so its own cell is never it.
  cPlayer* hero = run.Hero();
  return hero ? hero->m_pFootCell : nullptr;
}

void ApplyBlockEffect(cGameScene& scene, const cMapCell* foot) {
  cStageRun& run = scene.m_Run;
  cPlayer* hero = run.Hero();
  if (!hero || run.m_bHeroFloating) return;
  if (foot && hero->m_nFloorTime == 0 && g_PlayField.BlockMap().HitFor(*foot, hero->m_nSide) == 1) {
    const cBlockData& b = foot->m_Block;
    run.m_bKind2Block = b.m_nSpecialEffect == 2;
    switch (b.m_nSpecialEffect) {
      case 1: {
        scene.m_Host.RequestSe(10);
        const double v = hero->JumpSpeedForHbl(static_cast<int8_t>(b.m_nSpecialValue));
        hero->m_dVY = v;
        hero->m_bJumping = hero->m_bJumpRise = 1;
        // No jump of the player's may start on top of the spring's.
        hero->m_bJumpReady = 0;
        hero->m_nJumpHold = FramesToApex(v);
        break;
      }
      case 3:
        hero->m_dFloorValue = b.m_nSpecialValue * 0.01;
        break;
      case 4:
      case 5:
        hero->m_dFloorValue = b.m_nSpecialValue * 0.1 / g_StageData.m_dSubSteps;
        break;
      default:
        break;
    }
    if (b.m_nSpecialEffect >= 3 && b.m_nSpecialEffect <= 5) {
      hero->m_nFloorKind = b.m_nSpecialEffect;
      hero->m_nFloorTime = g_StageData.m_nSubSteps;
    }
  }
  if (hero->m_nFloorTime <= 0) return;
  switch (hero->m_nFloorKind) {
    case 3:
      hero->m_dVX *= hero->m_dFloorValue;
      break;
    case 4:
      hero->m_dVX -= hero->m_dFloorValue;
      if (hero->m_dMoveVX > 0) hero->m_dMoveVX = 0;
      break;
    case 5:
      hero->m_dVX += hero->m_dFloorValue;
      if (hero->m_dMoveVX < 0) hero->m_dMoveVX = 0;
      break;
    default:
      break;
  }
  if (--hero->m_nFloorTime == 0 && hero->m_dVY >= 0) hero->m_dVY += 1;
}

int32_t ApplyBlockItem(cGameScene& scene, const cMapCell* foot) {
  cStageRun& run = scene.m_Run;
  cPlayer* hero = run.Hero();
  if (!hero || run.m_bHeroFloating) return 0;
  if (run.m_nBlockItemCooldown == 0) {
    if (foot && foot->m_Block.m_nItemPalette != 0 && foot->m_Block.m_nItemEntry != 0 &&
        g_PlayField.BlockMap().HitFor(*foot, hero->m_nSide) == 1) {
      if (const cItemData* def = GetPaletteItem(foot->m_Block.m_nItemPalette, foot->m_Block.m_nItemEntry)) {
        cItem item;
        item.Init(-1, *def, false);
        item.m_bAppeared = 1;
        if (const int32_t r = ApplyHitEffect(scene, &item, hero)) return r;
      }
      run.m_pLastItemBlock = foot;
      run.m_nBlockItemCooldown = g_StageData.m_nSubSteps * 60;
    }
    return 0;
  }
  if (run.m_bHeroFalling) {
    run.m_nBlockItemCooldown = 0;
    return 0;
  }
  --run.m_nBlockItemCooldown;
  // The foot cell is found only in the sub-steps that land, so the block
  // last landed on tells whether the hero has stepped off the item's block.
  if (hero->m_pLastHitCell != run.m_pLastItemBlock) {
    run.m_nBlockItemCooldown = 0;
    if (hero->m_dVY >= 0) hero->m_dVY += 1;
  }
  return 0;
}

bool StepPlayFrame(cGameScene& scene) {
  cStageRun& run = scene.m_Run;
  if (run.m_bSetupFailed) return false;
  if (run.m_bClosing) {
    scene.m_Host.PostClose();
    return false;
  }
  if (scene.CheckPauseKey()) {
    scene.m_nSubStep = 0;
    scene.m_nStep = kGameStepPauseMenu;
    return false;
  }
  if (scene.CheckReplayHotkeys()) return false;
  ++run.m_nFrame;
  if (!ReadInput(scene)) return false;
  TickElapsedTime(run);
  if (TickTimeLimit(run, -1) && !run.m_bHeroDying) {
    if (cPlayer* hero = run.Hero(); hero && run.m_bHeroPlaced)
      HeroDies(scene, *hero, "Dead time", false);
    else
      scene.m_Host.RequestSe(8);
    return false;
  }
  // Per-frame trigger marks and the fixed-screen flags.
  if (cPlayer* hero = run.Hero()) {
    if (!hero->m_bDead) hero->ResetTriggerMarks();
    hero->m_bFixedScreenX = hero->m_bFixedScreenY = 0;
  }
  for (cChara& c : g_CharaList) {
    if (!c.m_bDead) c.ResetTriggerMarks();
    c.m_bFixedScreenX = c.m_bFixedScreenY = 0;
  }
  return RunSubSteps(scene);
}

bool RunSubSteps(cGameScene& scene) {
  cStageRun& run = scene.m_Run;
  const int32_t b = g_StageData.m_nSubSteps > 0 ? g_StageData.m_nSubSteps : 1;
  // The placements change only between frames (a stage set up or entered
  // again), and reading them all is a line of each.
  const bool conditions = AnyAppearanceConditions();
  for (int32_t i = 1; i <= b; ++i) {
    run.m_nSubStepIndex = i;
    ++run.m_nSubStepCount;
    if (!SubStep(scene, conditions)) return false;
  }
  return true;
}

void ClearPlayInputHistories() {
  for (cInputState& input : g_InputRecords) {
    input.ClearInputHistory();
    input.TrimKeyHistories();
  }
}

bool TakeReplayInput() {
  if (g_InputRecords.empty()) return true;
  cInputState& in = g_InputRecords[0];
  in.m_wDirection = 0;
  in.m_wButtons = 0;
  if (g_Replay.PlayFrame(&in.m_wDirection, &in.m_wButtons) != 0) return false;
  in.m_nNumpad = DirectionToNumpad(in.m_wDirection);
  in.PushInputHistory();
  in.UpdateKeyHistories();
  return true;
}

void TakeLiveInput(int32_t& keyLatch, bool record) {
  if (g_InputRecords.empty()) return;
  cInputState& in = g_InputRecords[0];
  if (in.m_wButtons == 0) keyLatch = 0;
  if (keyLatch) in.m_wButtons = 0;
  in.PushInputHistory();
  in.UpdateKeyHistories();
  if (record) g_Replay.RecordFrame(in.m_wDirection, in.m_wButtons);
}
