#include "play/stage_step.h"

#include <cstring>

#include "core/log.h"
#include "core/timing.h"
#include "flows/flow_scene.h"
#include "os/messages.h"
#include "platform/input/virtual_keys.h"
#include "play/block_map.h"
#include "play/objects/block_collision.h"
#include "play/play_field.h"
#include "play/play_input.h"
#include "play/stage_setup.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"

namespace {

// Removal of a character: out of its group, then out of the list. Target and
// rider links come with the character classes.
std::list<cRunChara>::iterator EraseChara(cStageRun& run, std::list<cRunChara>::iterator it) {
  run.m_CharaGroups[static_cast<size_t>(it->m_nGroup)].remove(&it->m_Object);
  return run.m_Charas.erase(it);
}

bool ConditionsHold(const std::vector<cConditionData>& conditions, int8_t latch, uint8_t& met) {
  if (conditions.empty()) return true;
  if (latch && met) return true;
  // The condition evaluator comes with the flows; until then a list holds.
  static std::atomic<bool> logged{false};
  LogLineOnce(logged, "appearance conditions: no evaluator yet, every list holds");
  met = 1;
  return true;
}

bool ReadInput(cStageRun& run) {
  if (run.m_nTitleChoice == 4) {
    if (!TakeReplayInput()) {
      g_SaveData.Restore(true, run.m_nPlayMode, run.m_bFreeStage != 0);
      SetStage(run, true, true);
      run.m_nStep = 1;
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

void RemoveLifetimes(cStageRun& run) {
  for (auto it = run.m_Charas.begin(); it != run.m_Charas.end();) {
    cGameObject& o = it->m_Object;
    if (!it->m_bDead && o.m_nLifetime != kUnlimitedLifetime && --o.m_nLifetime < 0) {
      it = EraseChara(run, it);
    } else {
      ++it;
    }
  }
  for (auto it = run.m_Items.begin(); it != run.m_Items.end();) {
    cGameObject& o = it->m_Object;
    if (o.m_nLifetime != kUnlimitedLifetime && --o.m_nLifetime < 0)
      it = run.m_Items.erase(it);
    else
      ++it;
  }
}

void RemoveOffscreen(cStageRun& run) {
  const auto& rules = g_StageData.m_OffscreenRules;
  for (auto it = run.m_Charas.begin(); it != run.m_Charas.end();) {
    const int rule = it->m_bBlockChara ? 1 : 0;
    if (run.m_bOffscreenRemove[rule] && it->m_Object.m_bAppeared &&
        it->m_Object.IsOutOfRange(rules[static_cast<size_t>(rule)]))
      it = EraseChara(run, it);
    else
      ++it;
  }
  if (!run.m_bOffscreenRemove[2]) return;
  for (auto it = run.m_Items.begin(); it != run.m_Items.end();) {
    if (it->m_Object.m_bAppeared && it->m_Object.IsOutOfRange(rules[2]))
      it = run.m_Items.erase(it);
    else
      ++it;
  }
}

// The hero's death: its name to the trace, sound 8 and the dying state.
// cCharaBase::Die (death flows, the stage clear they may give) comes with
// group hits and deaths.
void HeroDies(cStageRun& run, cPlayer& hero, const char* what, bool toTraceLog) {
  if (toTraceLog) DebugLogLine(what);
  run.Event(what);
  run.RequestSe(8);
  static std::atomic<bool> logged{false};
  LogLineOnce(logged, "hero death: the death flows and the stage results come later");
  hero.m_bDead = 1;
  run.m_bHeroDying = 1;
}

bool Crushed(const cCharaBase& c) {
  return (c.m_bHitLeft && c.m_bHitRight) || (c.m_bHitTop && c.m_bHitBottom);
}

const char kStageCleared[] = "cleared";

// The hero's part of a sub-step; the name of its death, or null.
const char* HeroSubStep(cStageRun& run, cPlayer& hero) {
  hero.TriggerFlows(kTriggerAlways);
  if (hero.RunFlows(false)) return "Dead flows";
  // The stage-clear command of a flow: 1 cleared, 2 the hero lost.
  const int32_t end = FlowScene().m_nEndCode;
  if (end != 0) run.m_nEndCode = end;
  if (end == 1) return kStageCleared;
  if (end == 2) return "Dead flows";
  ApplyBlockEffect(run, HeroFootCell(run));
  // Riding block characters and the view clamps come with the block characters.
  hero.MoveX();
  if (CollideMapX(hero) == kCollideDies) return "Dead 1";
  hero.ApplyGravity();
  if (hero.MoveY() == kMoveFell) return "Dead 2";
  if (CollideMapY(hero) == kCollideDies) return "Dead 4";
  const bool grace = hero.m_nCountdown > 0;
  if (Crushed(hero) && !grace) return "Dead SP";
  if ((hero.m_bHitLeft || hero.m_bHitRight) && CollideMapXBoth(hero) == kCollideDies && !grace)
    return "Dead 7";
  if ((hero.m_bHitTop || hero.m_bHitBottom) && CollideMapYBoth(hero) == kCollideDies && !grace)
    return "Dead 8";
  if (Crushed(hero) && !grace) return "Dead 9";
  hero.DecayExternalSpeedX();
  hero.DecayExternalSpeedY();
  return nullptr;
}

// One sub-step; false when it ended the frame.
bool SubStep(cStageRun& run) {
  g_PlayField.m_nSubStepIndex = run.m_nSubStepIndex;
  RefreshActivity(run);
  if (!run.m_bHeroDying) RemoveLifetimes(run);
  cPlayer* hero = run.Hero();
  // Invincibility and immunities tick with group hits.
  for (cRunChara& c : run.m_Charas) {
    c.m_Object.ClearContactFlags();
    c.m_Object.SavePosition();
  }
  if (hero) {
    hero->ClearContactFlags();
    hero->SavePosition();
    hero->LatchDirection();
    hero->LatchPrevious();
  }
  run.m_ScrollX.Step();
  run.m_ScrollY.Step();
  if (!run.m_bHeroDying) {
    // Block characters: their flows, movement and deaths come with the
    // computer characters and the block-character contacts.
  }
  if (!run.m_bHeroDying && hero && run.m_bHeroPlaced) {
    run.m_bHeroFloating = hero->m_bFloating;
    run.m_bHeroFalling = hero->m_bFalling;
    if (const char* death = HeroSubStep(run, *hero)) {
      if (!std::strcmp(death, "Dead SP") || !std::strcmp(death, "Dead 9")) {
        DebugLogPrintf("Player[P1].LRUD = %d,%d,%d,%d", hero->m_bHitLeft, hero->m_bHitRight, hero->m_bHitTop,
                       hero->m_bHitBottom);
        hero->RestorePosition();
      }
      if (death == kStageCleared) {
        // cGameScene::StageClear comes with the stage results.
        run.m_nEndCode = 1;
        run.m_nStep = 4;
        return false;
      }
      HeroDies(run, *hero, death, std::strcmp(death, "Dead flows") != 0);
      return false;
    }
  }
  if (!run.m_bHeroDying) {
    FlowScene().ClearCurrent();
    // Other characters: their triggers and flows; movement against the map
    // comes with the computer characters' own class.
    for (cRunChara& c : run.m_Charas) {
      if (c.m_bBlockChara || c.m_Object.m_bDead || !c.m_bActivated) continue;
      c.m_Object.TriggerFlows(kTriggerAlways);
      c.m_Object.RunFlows(false);
    }
  }
  // Shots: cShot movement, gravity, steps, range and block tests (shots).
  if (run.m_nSubStepIndex == 1 && !run.m_bHeroDying) RemoveOffscreen(run);
  if (!run.m_bHeroDying) {
    const int32_t r = ApplyBlockItem(run, HeroFootCell(run));
    // CheckGroupHits and PickUpItems come with group hits; StageClear and
    // cCharaBase::Die with stage results.
    if (r != 0) return false;
  }
  return true;
}

}  // namespace

bool CheckPauseKey(cStageRun& run) {
  if (!run.m_Hooks.KeyDown || !run.m_Hooks.KeyDown(VK_SPACE)) return false;
  run.RequestSe(4);
  run.m_nSavedStep = run.m_nStep;
  run.m_nSavedSubStep = run.m_nSubStep;
  return true;
}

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
  uint8_t& met = const_cast<cMapCell&>(cell).m_bMet;
  return ConditionsHold(cell.m_Block.m_Conditions, cell.m_Block.m_bConditionsLatch, met);
}

bool CheckCharaConditions(cRunChara& chara) {
  const auto& list = g_StageData.m_CharaPlacements;
  if (chara.m_nDef < 0 || chara.m_nDef >= static_cast<int32_t>(list.size())) return true;
  const cCharaData& def = list[static_cast<size_t>(chara.m_nDef)];
  return ConditionsHold(def.m_Conditions, def.m_bConditionsLatch, chara.m_bMet);
}

bool CheckItemConditions(cRunObject& item) {
  const auto& list = g_StageData.m_ItemPlacements;
  if (item.m_nDef < 0 || item.m_nDef >= static_cast<int32_t>(list.size())) return true;
  const cItemData& def = list[static_cast<size_t>(item.m_nDef)];
  return ConditionsHold(def.m_Conditions, def.m_bConditionsLatch, item.m_bMet);
}

void RefreshActivity(cStageRun& run) {
  if (cGameObject* hero = run.Hero()) hero->m_bAppeared = hero->m_bInView = 1;
  run.m_GroupActive.assign(kActivationGroups, 0);
  for (cRunChara& c : run.m_Charas) {
    if (CheckCharaConditions(c)) {
      c.m_Object.m_bAppeared = 1;
      c.m_Object.m_bInView = c.m_Object.IsInView();
    } else {
      c.m_Object.m_bAppeared = c.m_Object.m_bInView = 0;
    }
  }
  // The activation areas and groups come with the computer characters: until
  // then a character acts while it has appeared and is in view.
  for (cRunChara& c : run.m_Charas) c.m_bActivated = c.m_Object.m_bAppeared && c.m_Object.m_bInView;
  for (cRunObject& i : run.m_Items) {
    if (CheckItemConditions(i)) {
      i.m_Object.m_bAppeared = 1;
      i.m_Object.m_bInView = i.m_Object.IsInView();
    } else {
      i.m_Object.m_bAppeared = i.m_Object.m_bInView = 0;
    }
  }
}

const cMapCell* HeroFootCell(cStageRun& run) {
  cGameObject* hero = run.Hero();
  if (!hero) return nullptr;
  cBlockMap& map = g_PlayField.BlockMap();
  const int col = TruncToInt((hero->m_dX + hero->m_dRight) / 2) >> 5;
  const int row = TruncToInt(hero->m_dBottom) >> 5;
  if (col < 0 || col >= map.m_nColumns || row < 0 || row >= map.m_nRows) return nullptr;
  const size_t index = static_cast<size_t>(map.Index(col, row));
  return index < map.m_Cells.size() ? &map.m_Cells[index] : nullptr;
}

void ApplyBlockEffect(cStageRun& run, const cMapCell* foot) {
  cGameObject* hero = run.Hero();
  if (!hero || run.m_bHeroFloating) return;
  if (foot && run.m_nBlockEffectCount == 0 && g_PlayField.BlockMap().HitFor(*foot, hero->m_nSide) == 1) {
    const cBlockData& b = foot->m_Block;
    run.m_bKind2Block = b.m_nSpecialEffect == 2;
    switch (b.m_nSpecialEffect) {
      case 1: {
        run.RequestSe(10);
        // The jump speed for the height and the jump flags come with the hero.
        static std::atomic<bool> logged{false};
        LogLineOnce(logged, "spring block: the hero's jump comes with the hero class");
        break;
      }
      case 3:
        run.m_dBlockEffectValue = b.m_nSpecialValue * 0.01;
        break;
      case 4:
      case 5:
        run.m_dBlockEffectValue = b.m_nSpecialValue * 0.1 / g_StageData.m_dSubSteps;
        break;
      default:
        break;
    }
    if (b.m_nSpecialEffect >= 3 && b.m_nSpecialEffect <= 5) {
      run.m_nBlockEffectKind = b.m_nSpecialEffect;
      run.m_nBlockEffectCount = g_StageData.m_nSubSteps;
    }
  }
  if (run.m_nBlockEffectCount <= 0) return;
  switch (run.m_nBlockEffectKind) {
    case 3:
      hero->m_dVX *= run.m_dBlockEffectValue;
      break;
    case 4:
      hero->m_dVX -= run.m_dBlockEffectValue;
      if (hero->m_dMoveVX > 0) hero->m_dMoveVX = 0;
      break;
    case 5:
      hero->m_dVX += run.m_dBlockEffectValue;
      if (hero->m_dMoveVX < 0) hero->m_dMoveVX = 0;
      break;
    default:
      break;
  }
  if (--run.m_nBlockEffectCount == 0 && hero->m_dVY >= 0) hero->m_dVY += 1;
}

int32_t ApplyBlockItem(cStageRun& run, const cMapCell* foot) {
  cGameObject* hero = run.Hero();
  if (!hero || run.m_bHeroFloating) return 0;
  if (run.m_nBlockItemCooldown == 0) {
    if (foot && foot->m_Block.m_nItemPalette != 0 && foot->m_Block.m_nItemEntry != 0 &&
        g_PlayField.BlockMap().HitFor(*foot, hero->m_nSide) == 1) {
      // The item is applied with ApplyHitEffect, which comes with the stage
      // results; its result would be returned here.
      static std::atomic<bool> logged{false};
      LogLineOnce(logged, "block items: applying the item comes with the stage results");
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
  if (foot != run.m_pLastItemBlock) {
    run.m_nBlockItemCooldown = 0;
    if (hero->m_dVY >= 0) hero->m_dVY += 1;
  }
  return 0;
}

bool StepPlayFrame(cStageRun& run) {
  if (run.m_bSetupFailed) return false;
  if (run.m_bClosing) {
    if (run.m_Hooks.PostClose)
      run.m_Hooks.PostClose();
    else
      PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
    return false;
  }
  if (CheckPauseKey(run)) {
    run.m_nSubStep = 0;
    run.m_nStep = 3;
    return false;
  }
  if (run.m_Hooks.ReplayHotkeys && run.m_Hooks.ReplayHotkeys()) return false;
  ++run.m_nFrame;
  if (!ReadInput(run)) return false;
  TickElapsedTime(run);
  if (TickTimeLimit(run, -1) && !run.m_bHeroDying) {
    if (cPlayer* hero = run.Hero(); hero && run.m_bHeroPlaced)
      HeroDies(run, *hero, "Dead time", false);
    else
      run.RequestSe(8);
    return false;
  }
  // Per-frame trigger marks and the fixed-screen flags.
  if (cPlayer* hero = run.Hero()) {
    if (!hero->m_bDead) hero->ResetTriggerMarks();
    hero->m_bFixedScreenX = hero->m_bFixedScreenY = 0;
  }
  for (cRunChara& c : run.m_Charas) {
    if (!c.m_Object.m_bDead) c.m_Object.ResetTriggerMarks();
    c.m_Object.m_bFixedScreenX = c.m_Object.m_bFixedScreenY = 0;
  }
  return RunSubSteps(run);
}

bool StepPlay(cStageRun& run) {
  if (!StepPlayFrame(run)) return false;
  DrawFrame(run, true, false, true, true);
  return true;
}

bool RunSubSteps(cStageRun& run) {
  const int32_t b = g_StageData.m_nSubSteps > 0 ? g_StageData.m_nSubSteps : 1;
  for (int32_t i = 1; i <= b; ++i) {
    run.m_nSubStepIndex = i;
    ++run.m_nSubStepCount;
    if (!SubStep(run)) return false;
  }
  return true;
}
