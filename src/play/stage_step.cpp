#include "play/stage_step.h"

#include "core/log.h"
#include "core/timing.h"
#include "platform/input/virtual_keys.h"
#include "platform/os/messages.h"
#include "play/block_map.h"
#include "play/play_field.h"
#include "play/play_input.h"
#include "play/stage_setup.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"

namespace {

void LogOnce(bool& done, const char* text) {
  if (done) return;
  done = true;
  LogLine(text);
}

// Removal of a character: out of its group, then out of the list. Target and
// rider links come with the character classes.
std::list<cRunObject>::iterator EraseChara(cStageRun& run, std::list<cRunObject>::iterator it) {
  run.m_CharaGroups[static_cast<size_t>(it->m_nGroup)].remove(&it->m_Object);
  return run.m_Charas.erase(it);
}

bool ConditionsHold(const std::vector<cConditionData>& conditions, int8_t latch, uint8_t& met) {
  if (conditions.empty()) return true;
  if (latch && met) return true;
  // The condition evaluator comes with the flows; until then a list holds.
  static bool logged = false;
  LogOnce(logged, "appearance conditions: no evaluator yet, every list holds");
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
  // The hero's direction and button masks come with the hero class.
  TakeLiveInput(run.m_bKeyLatch, g_SystemData.m_bReplayRecording != 0);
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

// One sub-step; false when it ended the frame.
bool SubStep(cStageRun& run) {
  RefreshActivity(run);
  if (!run.m_bHeroDying) RemoveLifetimes(run);
  // Invincibility, immunities, contact flags and saved positions
  // (cCharaBase::SavePosition) come with the character base.
  run.m_ScrollX.Step();
  run.m_ScrollY.Step();
  if (!run.m_bHeroDying) {
    // Block characters: cCharaBase::TriggerFlows (trigger 0), RunFlows, MoveX,
    // CollideMapX, gravity, MoveY, CollideMapY, with ResolveDeath on the
    // death codes; they come with the character classes and the collision.
  }
  if (!run.m_bHeroDying) {
    // The hero: TriggerFlows and RunFlows first; then its block effect.
    const cMapCell* foot = HeroFootCell(run);
    ApplyBlockEffect(run, foot);
    // RideBlockChara, MoveX, ClampHeroToViewX, CollideMapX, gravity, MoveY,
    // ClampHeroToViewY, CollideMapY, the crush tests and ContactBlockCharas
    // ("Dead 1".."Dead 9", "Dead SP") come with the hero and the collision.
  }
  if (!run.m_bHeroDying) {
    // Other characters: TriggerFlows, RunFlows, MoveX/MoveY with the map
    // collision and contacts (computer characters, block-map collision).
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

bool CheckCharaConditions(cRunObject& chara) {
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
  for (cRunObject& c : run.m_Charas) {
    if (CheckCharaConditions(c)) {
      c.m_Object.m_bAppeared = 1;
      c.m_Object.m_bInView = c.m_Object.IsInView();
    } else {
      c.m_Object.m_bAppeared = c.m_Object.m_bInView = 0;
    }
  }
  // The activation areas and groups come with the computer characters: until
  // then a character acts while it has appeared and is in view.
  for (cRunObject& c : run.m_Charas) c.m_bActivated = c.m_Object.m_bAppeared && c.m_Object.m_bInView;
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
        static bool logged = false;
        LogOnce(logged, "spring block: the hero's jump comes with the hero class");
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
      static bool logged = false;
      LogOnce(logged, "block items: applying the item comes with the stage results");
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

bool StepPlay(cStageRun& run) {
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
  // F1/F2 replay saving (CheckReplayHotkeys) comes with the replay files.
  ++run.m_nFrame;
  if (!ReadInput(run)) return false;
  TickElapsedTime(run);
  if (TickTimeLimit(run, -1) && !run.m_bHeroDying) {
    run.RequestSe(8);
    // cCharaBase::Die on the hero (and StageClear when its death flows clear
    // the stage) comes with group hits and deaths.
    run.m_bHeroDying = 1;
    return false;
  }
  // Per-frame trigger marks and the fixed-screen flags come with the flows.
  if (!RunSubSteps(run)) return false;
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
