/*
 * Decides whether conditions hold for a character, its target, the current run or the saved game.
 * A list goes through EvalConditionList to EvalCondition, which picks by kind a variable
 * comparison, a status comparison or one of the character's own tests. CheckFlowConditions and
 * AppearanceListHolds wrap this with a met flag that can keep a list true once it has held. The
 * readers underneath return false when there is nothing to read; that usually fails the condition,
 * but some right-hand sides fall back to 0.
 */
#include "flows/conditions.h"

#include <algorithm>
#include <cmath>

#include "core/checked.h"
#include "core/random.h"
#include "core/stored_ints.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "play/stage_run.h"
#include "project/flow_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"

namespace {

constexpr int32_t kPercentCap = 999999;

// Kind 7 reads its area from the condition's extra byte and its extra dots
// from the right-hand variable index, which distance conditions do not use.
int32_t RangeArea(const cConditionData& c) { return c.m_nExtra; }
int32_t RangeExtraDots(const cConditionData& c) { return c.m_nRightVarIndex; }

cPlayer* FirstHero() { return g_Players.empty() ? nullptr : &g_Players.front(); }

// The character a subject names: the target for 1 (may be null), else the character.
cCharaBase* SubjectChara(cCharaBase* chara, int32_t subject) {
  // A number other than kSubjectTarget gives the character itself, kSubjectSystem included, so
  // callers handle the system subject before they get here.
  if (!chara) return nullptr;
  return subject == kSubjectTarget ? chara->m_pTarget : chara;
}

// The common or stage variable of a condition side; false without one.
bool ReadVariable(cCharaBase* chara, int32_t varClass, int32_t index, int32_t& value) {
  // Common variables live in the save data and can be read without a character or a run. On
  // failure `value` is left untouched.
  const int32_t* slot = VariableSlot(RunOf(chara), varClass, index);
  if (!slot) return false;
  value = *slot;
  return true;
}

}  // namespace

int32_t CharaStatusBits(int32_t index) {
  switch (index) {
    case kStatusCharaId:
    case kStatusZ:
    case kStatusSight:
    case kStatusImpact:
    case kStatusImpactResist:
      return 8;
    case kStatusMark:
    case kStatusStop:
      return 16;
    default:
      return 32;
  }
}

// Only hit points, skill points and the character variables come from the running character; the
// rest is read from its m_CharaData. An unknown number leaves `value` as it was, so callers set it
// beforehand or drop it.
bool ReadCharaStatus(const cCharaBase& chara, int32_t index, int32_t varIndex, int32_t& value) {
  const cCharaData& d = chara.m_CharaData;
  switch (index) {
    case kStatusCharaVar:
      value = CheckedAt(chara.m_Vars, varIndex);
      return true;
    case kStatusHp:
      value = chara.m_nHp;
      return true;
    case kStatusSp:
      value = chara.m_nSp;
      return true;
    case kStatusMaxHp:
      value = d.m_nHitPoints;
      return true;
    case kStatusMaxSp:
      value = d.m_nSkillPoints;
      return true;
    case kStatusCharaId:
      value = d.m_nGroup6Value;
      return true;
    case kStatusZ:
      value = d.m_nGroup11Value;
      return true;
    case kStatusMark:
      value = d.m_nOverlayChip;
      return true;
    case kStatusSight:
      value = d.m_nViewRadius;
      return true;
    case kStatusPower:
      value = d.m_nAttack;
      return true;
    case kStatusImpact:
      value = d.m_nImpact;
      return true;
    case kStatusDefence:
      value = d.m_nDefence;
      return true;
    case kStatusImpactResist:
      value = d.m_nImpactResist;
      return true;
    case kStatusStop:
      value = d.m_nSpeed;
      return true;
    case kStatusScore:
      value = d.m_nScore;
      return true;
    default:
      return false;
  }
}

// Only the time needs a run, the other items come from globals. Unlimited lives come back as the
// raw kUnlimitedLives, which each caller has to treat itself.
bool ReadSystemStatus(const cStageRun* run, int32_t index, int32_t& value) {
  switch (index) {
    case kSystemTime:
      if (!run) return false;
      value = run->m_nTimeLeft;
      return true;
    case kSystemScrollX:
      value = g_StageData.m_nAutoScrollSpeedX;
      return true;
    case kSystemScrollY:
      value = g_StageData.m_nAutoScrollSpeedY;
      return true;
    case kSystemScore:
      value = g_SaveData.m_nStageScore;
      return true;
    case kSystemLives:
      value = g_SaveData.m_nLives;
      return true;
    default:
      return false;
  }
}

bool ReadOperandStatus(cCharaBase* chara, int32_t subject, int32_t index, int32_t varIndex, int32_t& value) {
  // Cleared first, so the operand is 0 even where false is returned.
  value = 0;
  if (subject == kSubjectSystem) {
    const cStageRun* run = RunOf(chara);
    if (!ReadSystemStatus(run, index, value)) value = 0;
    if (index == kSystemTime && run && run->m_bClockStopped) value = 0;
    if (index == kSystemLives && value == kUnlimitedLives) value = 0;
    // The system subject succeeds even for an unknown item or without a run, with 0 as the
    // operand. The left side in EvalStatusCondition fails in those cases instead.
    return true;
  }
  const cCharaBase* q = SubjectChara(chara, subject);
  if (!q) return false;
  if (index == kStatusSight && q->m_nController == 1) return false;
  if (!ReadCharaStatus(*q, index, varIndex, value)) value = 0;
  return true;
}

cStageRun* RunOf(const cCharaBase* chara) {
  // A character with a context settles the answer, even when that context has no run. The hero's
  // run is used only when the character is null or has no context.
  if (chara && chara->m_pContext) return chara->m_pContext->m_pRun;
  const cPlayer* hero = FirstHero();
  return hero && hero->m_pContext ? hero->m_pContext->m_pRun : nullptr;
}

int32_t* VariableSlot(cStageRun* run, int32_t varClass, int32_t index) {
  if (varClass == 0) return &CheckedAt(g_SaveData.m_Variables, index);
  if (varClass == 1 && run) return &CheckedAt(run->m_StageVars, index);
  return nullptr;
}

bool EvalConditionList(const std::vector<cConditionData>& conditions, int32_t mode, cCharaBase* chara) {
  // Stopping at the deciding condition also means that a random right-hand side further down the
  // list draws no number.
  if (mode == 0) {
    for (const cConditionData& c : conditions)
      if (!EvalCondition(c, chara)) return false;
    return true;
  }
  if (mode == 1) {
    for (const cConditionData& c : conditions)
      if (EvalCondition(c, chara)) return true;
  }
  return false;
}

bool EvalCondition(const cConditionData& c, cCharaBase* chara) {
  int32_t left = 0;
  switch (c.m_nKind) {
    case 1:
    case 2:
      // Kind 1 becomes variable class 0 (common) and kind 2 class 1 (stage). A stage variable
      // without a run fails whatever the comparison is.
      return ReadVariable(chara, c.m_nKind - 1, c.m_nLeftVarIndex, left) &&
             CompareByKind(left, c.m_nConstant, c.m_nCompare);
    case 3:
      return chara && CompareByKind(CheckedAt(chara->m_Vars, c.m_nLeftVarIndex), c.m_nConstant, c.m_nCompare);
    case 4:
      // Unlike the kinds around it, this one is called with a null character too, because
      // variables and system statuses can be compared without one.
      return EvalStatusCondition(c, chara);
    case 5:
      return chara && chara->CheckStatusCondition(c);
    case 6:
      return chara && chara->CheckStateCondition(c);
    case 7:
      return chara && chara->CheckRangeCondition(c);
    default:
      return false;
  }
}

// The right side is resolved first, then the left, then a percentage is turned into points, and
// both are compared at the left status's width. A random right side is therefore drawn even when
// the left side then fails.
bool EvalStatusCondition(const cConditionData& c, cCharaBase* chara) {
  int32_t right = 0;
  switch (c.m_nRightSource) {
    case 0:
      right = c.m_nConstant;
      break;
    case 1:
      // Drawn anew at each evaluation, so an unchanged condition can hold one time and fail the
      // next.
      right = RandRange(c.m_nRandomLow, c.m_nRandomHigh);
      break;
    case 2:
      if (!ReadOperandStatus(chara, c.m_nRightSubject, c.m_nRightItem, c.m_nRightVarIndex, right))
        return false;
      break;
    case 3:
      // A missing variable counts as 0 here, while a missing target in the case above fails the
      // whole condition.
      if (!ReadVariable(chara, c.m_nRightVarKind, c.m_nRightVarIndex, right)) right = 0;
      break;
    default:
      break;
  }

  int32_t left = 0;
  int32_t bits = 32;
  // Stays null for variables and system statuses. The percent step below uses that to tell whether
  // there is a maximum to take a share of.
  const cCharaBase* subject = nullptr;
  if (c.m_nLeftSource == 1) {
    if (!ReadVariable(chara, c.m_nLeftVarKind, c.m_nLeftVarIndex, left)) return false;
  } else if (c.m_nLeftSubject == kSubjectSystem) {
    if (!ReadSystemStatus(RunOf(chara), c.m_nLeftItem, left)) return false;
    // Unlimited lives fail every comparison on the left side, even "not equal", whereas
    // ReadOperandStatus turns them into 0 on the right.
    if (c.m_nLeftItem == kSystemLives && left == kUnlimitedLives) return false;
  } else {
    subject = SubjectChara(chara, c.m_nLeftSubject);
    if (!subject || !ReadCharaStatus(*subject, c.m_nLeftItem, c.m_nLeftVarIndex, left)) return false;
    bits = CharaStatusBits(c.m_nLeftItem);
  }

  // The share is taken of the left subject's own maximum, whoever supplied the right side: with
  // 200 hit points, a right side of 50 becomes 100. Negative results are raised to 0. For any item
  // but current hit or skill points the right side becomes 0.
  if (c.m_bPercent) {
    if (subject && c.m_nLeftItem == kStatusHp)
      right = std::clamp(PercentOf(subject->m_CharaData.m_nHitPoints, right), 0, kPercentCap);
    else if (subject && c.m_nLeftItem == kStatusSp)
      right = std::clamp(PercentOf(subject->m_CharaData.m_nSkillPoints, right), 0, kPercentCap);
    else
      right = 0;
  }
  // Wrapping both sides to one width keeps them comparable: against an 8-bit status, a right side
  // of 256 counts as 0.
  return CompareByKind(WrapToWidth(left, bits), WrapToWidth(right, bits), c.m_nCompare);
}

bool AppearanceListHolds(const std::vector<cConditionData>& conditions, int32_t mode, int8_t latch,
                         uint8_t& met, cCharaBase* chara) {
  if (conditions.empty()) return true;
  // `met` is set even without the latch but is only trusted with it. Nothing here clears it, and
  // an empty list returns above without setting it.
  if (latch && met) return true;
  if (!EvalConditionList(conditions, mode, chara)) return false;
  met = 1;
  return true;
}

// ---- the character's own tests

bool cCharaBase::CheckFlowConditions(cFlowInstance& flow) {
  const cFlowData* def = flow.m_pFlow;
  if (!def || def->m_Conditions.empty()) return true;
  // A once-only flow keeps its first success and skips evaluation from then on, so later changes
  // of the variables or statuses no longer matter to it.
  if (def->m_bOnce && flow.m_bCondMet) return true;
  if (!EvalConditionList(def->m_Conditions, def->m_nConditionMode, this)) return false;
  flow.m_bCondMet = 1;
  return true;
}

// For this kind m_nLeftVarIndex is no index: it holds the number that the setting is compared
// with.
bool cCharaBase::CheckStatusCondition(const cConditionData& c) {
  int32_t value = 0;
  if (c.m_nLeftSubject == kSubjectSystem) {
    if (c.m_nLeftItem == 0)
      value = g_StageData.m_nScrollModeX;
    else if (c.m_nLeftItem == 1)
      value = g_StageData.m_nScrollModeY;
    else
      return false;
    return CompareByKind(value, c.m_nLeftVarIndex, c.m_nCompare);
  }
  const cCharaBase* q = SubjectChara(this, c.m_nLeftSubject);
  if (!q) return false;
  const cCharaData& d = q->m_CharaData;
  switch (c.m_nLeftItem) {
    case 1:
      value = d.m_bHidden;
      break;
    case 2:
      value = d.m_bFixedFacing;
      break;
    case 3:
      value = d.m_nFlying;
      break;
    case 4:
      value = d.m_nInvincible;
      break;
    case 5:
      value = d.m_nSize;
      break;
    case 6:
      value = d.m_bAutoScrollSync;
      break;
    default:
      return false;
  }
  return CompareByKind(value, c.m_nLeftVarIndex, c.m_nCompare);
}

// A compare value of 1 negates the answer. An unknown item counts as false and so holds when
// negated, but a missing target fails either way.
bool cCharaBase::CheckStateCondition(const cConditionData& c) {
  const cCharaBase* q = SubjectChara(this, c.m_nLeftSubject);
  if (!q) return false;
  bool result = false;
  switch (c.m_nLeftItem) {
    case 0:
      result = q->m_bFacingRight == 0;
      break;
    case 1:
      result = q->m_bFacingRight == 1;
      break;
    case 2:
      // On the ground: riding counts even during a jump or fall, floating never does.
      result = !q->m_bFloating && (q->m_bRiding || (!q->m_bJumping && !q->m_bFalling));
      break;
    case 3:
      result = q->m_nController == 1 ? q->m_bInView != 0 : q->IsInView();
      break;
    default:
      result = false;
      break;
  }
  return c.m_nCompare == 1 ? !result : result;
}

bool cCharaBase::CheckRangeCondition(const cConditionData& c) {
  const cGameObject* other = nullptr;
  // Subject 0 means the hero here, not the acting character as in SubjectChara.
  if (c.m_nLeftSubject == 0)
    other = FirstHero();
  else if (c.m_nLeftSubject == 1)
    other = m_pTarget;
  if (!other) return false;

  // The range is given in units of 16 dots plus single dots: 3 and 5 make 53. It is computed in 64
  // bits and then clamped to a quarter of the int32 range, which leaves headroom for sums with
  // coordinates.
  const int64_t range = int64_t(c.m_nConstant) * 16 + RangeExtraDots(c);
  const int32_t g = static_cast<int32_t>(std::clamp<int64_t>(range, INT32_MIN / 4, INT32_MAX / 4));
  // The character's own rectangle is brought up to date before it is read; the other object's is
  // taken as it stands.
  UpdateScreenRect();
  const cScreenRect& me = m_rcScreen;
  const cScreenRect& o = other->m_rcScreen;
  const bool right = m_bFacingRight != 0;
  auto spanX = [&](int32_t extendLeft, int32_t extendRight, bool full) {
    return CheckSpanAgainstRange(me.m_nLeft, m_nDrawW, o.m_nLeft, o.m_nRight, other->m_nDrawOffX, extendLeft,
                                 extendRight, full, false, *other) != 0;
  };
  auto spanY = [&](int32_t extendUp, int32_t extendDown, bool full) {
    return CheckSpanAgainstRange(me.m_nTop, m_nDrawH, o.m_nTop, o.m_nBottom, other->m_nDrawOffY, extendUp,
                                 extendDown, full, true, *other) != 0;
  };
  bool result = false;
  switch (RangeArea(c)) {
    case 0:
      result = spanX(g, g, true);
      break;
    case 1:
      // Ahead of the character: the range grows only towards the side it faces. The next case
      // swaps the two sides and looks behind it.
      result = right ? spanX(0, g, false) : spanX(g, 0, false);
      break;
    case 2:
      result = right ? spanX(g, 0, false) : spanX(0, g, false);
      break;
    case 3:
      result = spanY(g, g, true);
      break;
    case 4:
      result = right ? spanY(0, g, false) : spanY(g, 0, false);
      break;
    case 5:
      result = right ? spanY(g, 0, false) : spanY(0, g, false);
      break;
    case 6: {
      // Distance from centre to centre, with odd sizes halved downwards. Offsets of 30 and 40 give
      // 50, which a range of 3 units and 2 dots (50) just includes. A negative range never holds.
      const double dx = (m_dX + (m_nW >> 1)) - (other->m_dX + (other->m_nW >> 1));
      const double dy = (m_dY + (m_nH >> 1)) - (other->m_dY + (other->m_nH >> 1));
      result = std::sqrt(dx * dx + dy * dy) <= g;
      break;
    }
    default:
      // Returns before the negation below, so an unknown area fails for both compare values.
      return false;
  }
  return c.m_nCompare == 1 ? !result : result;
}
