// The status operation: one status of a character or of the game, or one
// common or stage variable, changed by an operator and an operand, always
// kept inside the value's own range.
#include <algorithm>
#include <cstdint>

#include "core/checked.h"
#include "core/random.h"
#include "core/stored_ints.h"
#include "flows/commands/command_routines.h"
#include "flows/conditions.h"
#include "platform/gfx/surface_data.h"
#include "play/display/stage_drawing.h"
#include "play/objects/chara_base.h"
#include "play/picture_slots.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"

namespace {

constexpr int32_t kValueMax = 999999;

// Parameters of the command.
enum : int32_t {
  // The values are positions in the command's parameter list, so their order is part of the stored
  // format. kParamCount must stay last, as it sizes the array below.
  kWhat = 0,
  kVarClass,
  kVarIndex,
  kSubject,
  kStatus,
  kOperator,
  kSource,
  kConstant,
  kRandomA,
  kRandomB,
  kOperandVarClass,
  kOperandVarIndex,
  kOperandSubject,
  kOperandStatus,
  kPercent,
  kHpMode,
  kShowGauge,
  kSkipInvincible,
  kParamCount
};

// A fixed-size copy lets the code below index by name without checking the length. A list of 14
// entries leaves kPercent (14) and the later ones at 0, and entries from 18 on are ignored.
struct cParams {
  int32_t p[kParamCount] = {};
  explicit cParams(const cCommandData& command) {
    for (int32_t i = 0; i < kParamCount && i < static_cast<int32_t>(command.m_Params.size()); ++i)
      p[i] = command.m_Params[static_cast<size_t>(i)];
  }
  int32_t operator[](int32_t i) const { return p[i]; }
};

// The operand; false stops the operation.
bool Operand(cCharaBase* chara, const cParams& p, int32_t& x) {
  // Starting from 0 gives the fallback: an unknown source or a missing variable still returns
  // true, and the operation goes on with operand 0.
  x = 0;
  switch (p[kSource]) {
    case 0:
      x = p[kConstant];
      return true;
    case 1:
      // The bounds may be stored in either order; 9 and 3 are passed to RandRange as 3 and 9.
      x = p[kRandomA] <= p[kRandomB] ? RandRange(p[kRandomA], p[kRandomB])
                                     : RandRange(p[kRandomB], p[kRandomA]);
      return true;
    case 2:
      // This is the only source that can stop the whole operation, when the status cannot be read.
      return ReadOperandStatus(chara, p[kOperandSubject], p[kOperandStatus], p[kOperandVarIndex], x);
    case 3:
      if (const int32_t* v = VariableSlot(RunOf(chara), p[kOperandVarClass], p[kOperandVarIndex])) x = *v;
      return true;
    default:
      return true;
  }
}

// The operator on a 32-bit value, with the percent flag.
void Operate32(int32_t& value, int32_t x, const cParams& p, int32_t lo, int32_t hi) {
  // The percentage is based on the value as it stands before the operator changes it.
  if (p[kPercent]) x = PercentOf(value, x);
  OperateStored32(value, x, p[kOperator], lo, hi);
}
void Operate16(int16_t& value, int32_t x, const cParams& p, int32_t lo, int32_t hi) {
  // Only a percentage result is wrapped to the field's width here; a plain operand goes on at its
  // full 32 bits.
  if (p[kPercent]) x = WrapToWidth(PercentOf(value, x), 16);
  OperateStored16(value, x, p[kOperator], lo, hi);
}
void Operate8(int8_t& value, int32_t x, const cParams& p, int32_t lo, int32_t hi) {
  if (p[kPercent]) x = WrapToWidth(PercentOf(value, x), 8);
  OperateStored8(value, x, p[kOperator], lo, hi);
}

void ChangeSystemStatus(cStageRun* run, int32_t x, const cParams& p) {
  switch (p[kStatus]) {
    case kSystemTime:
      if (run) Operate32(run->m_nTimeLeft, x, p, 0, 999);
      return;
    case kSystemScrollX:
    case kSystemScrollY: {
      const bool horizontal = p[kStatus] == kSystemScrollX;
      int32_t& speed = horizontal ? g_StageData.m_nAutoScrollSpeedX : g_StageData.m_nAutoScrollSpeedY;
      // The speed in the stage data changes even without a run; the axis is told afterwards, if
      // there is one.
      Operate32(speed, x, p, -480, 480);
      if (!run) return;
      cScrollAxis& axis = horizontal ? run->m_ScrollX : run->m_ScrollY;
      // Whether the axis scrolls by itself still depends on the stored mode, so a new speed does
      // not switch scrolling on.
      axis.SetAutoScroll((horizontal ? g_StageData.m_nScrollModeX : g_StageData.m_nScrollModeY) != 0, speed);
      return;
    }
    case kSystemScore:
      Operate32(g_SaveData.m_nStageScore, x, p, 0, kValueMax);
      return;
    case kSystemLives:
      // The unlimited marker is not a count. Operating on it would replace it with a number in
      // 0..99 and end the unlimited state.
      if (g_SaveData.m_nLives != kUnlimitedLives) Operate32(g_SaveData.m_nLives, x, p, 0, 99);
      return;
    default:
      return;
  }
}

// HP or SP by the HP and SP mode; the difference goes through the
// character's own change, which keeps it within 0..maximum.
int32_t PointsDelta(int32_t current, int32_t maximum, int32_t x, const cParams& p) {
  // Mode 0 takes the operand as it is, mode 1 as a percentage of the maximum and mode 2 of the
  // current points. The general percent flag is not consulted here. Another mode gives a
  // difference of 0.
  const int32_t mode = p[kHpMode];
  if (mode < 0 || mode > 2) return 0;
  if (mode == 1) x = PercentOf(maximum, x);
  if (mode == 2) x = PercentOf(current, x);
  int32_t changed = current;
  // The operator works on a copy, and only the difference is returned: 80 points with a result of
  // 50 give -30.
  OperateStored32(changed, x, p[kOperator], 0, kValueMax);
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(changed) - current, INT32_MIN, INT32_MAX));
}

void ChangeCharaStatus(cCharaBase* actor, cCharaBase& q, int32_t x, const cParams& p) {
  cCharaData& d = q.m_CharaData;
  cStageRun* run = RunOf(actor);
  auto checkDeath = [&] {
    // The acting character's own death does not raise the flag here; for another character it asks
    // the run to check for deaths.
    if (&q != actor && q.m_nHp <= 0 && run) run->m_bCheckDeaths = 1;
  };
  switch (p[kStatus]) {
    case kStatusCharaVar:
      Operate32(CheckedAt(q.m_Vars, p[kVarIndex]), x, p, -kValueMax, kValueMax);
      return;
    case kStatusPower:
      Operate32(d.m_nAttack, x, p, -kValueMax, kValueMax);
      return;
    case kStatusDefence:
      Operate32(d.m_nDefence, x, p, 0, kValueMax);
      return;
    case kStatusScore:
      Operate32(d.m_nScore, x, p, -kValueMax, kValueMax);
      return;
    case kStatusHp:
      q.ChangeHp(PointsDelta(q.m_nHp, d.m_nHitPoints, x, p), true, p[kShowGauge] != 0);
      checkDeath();
      return;
    case kStatusSp:
      q.ChangeSp(PointsDelta(q.m_nSp, d.m_nSkillPoints, x, p), p[kShowGauge] != 0);
      return;
    case kStatusMaxHp:
      Operate32(d.m_nHitPoints, x, p, 0, kValueMax);
      // Current points are only ever lowered to the new maximum, not raised with it. With 80 HP, a
      // maximum cut from 100 to 60 leaves 60. A maximum of 0 takes HP to 0 as well, hence the
      // death check after it.
      if (q.m_nHp > d.m_nHitPoints) q.m_nHp = d.m_nHitPoints;
      checkDeath();
      return;
    case kStatusMaxSp:
      Operate32(d.m_nSkillPoints, x, p, 0, kValueMax);
      if (q.m_nSp > d.m_nSkillPoints) q.m_nSp = d.m_nSkillPoints;
      return;
    case kStatusCharaId:
      Operate8(d.m_nGroup6Value, x, p, 0, 99);
      return;
    case kStatusZ:
      Operate8(d.m_nGroup11Value, x, p, 0, 7);
      return;
    case kStatusMark:
      Operate16(d.m_nOverlayChip, x, p, 0, 119);
      return;
    case kStatusSight:
      // Sight belongs to the player-controlled character, so others are left untouched.
      if (q.m_nController != 0) return;
      Operate8(d.m_nViewRadius, x, p, 0, 40);
      // The radius in dots is derived from the field just changed and must be refreshed with it,
      // before the mask is rebuilt.
      q.m_nSightDots = HblToDot(d.m_nViewRadius);
      RebuildSightMask(run);
      return;
    case kStatusImpact:
      Operate8(d.m_nImpact, x, p, -20, 20);
      return;
    case kStatusImpactResist:
      Operate8(d.m_nImpactResist, x, p, 0, 20);
      return;
    case kStatusStop:
      Operate16(d.m_nSpeed, x, p, 0, 200);
      // The friction factor is derived from the stored speed. Changing one without the other would
      // leave movement on the old value.
      q.m_dFriction = PercentToSpeedFactor(d.m_nSpeed);
      return;
    default:
      return;
  }
}

}  // namespace

// Call this after a change of the sight radius. It does nothing without a run or a hero.
void RebuildSightMask(cStageRun* run) {
  if (!run) return;
  const cPlayer* hero = run->Hero();
  // Without a limited view there is no mask to rebuild.
  if (!hero || hero->m_CharaData.m_nViewMode == 0) return;
  SetupSpotlightSurfaces(*run, &g_Surfaces[kSlotSpotMask], &g_Surfaces[kSlotSpotStencil]);
}

int32_t ExecStatusOperation(cPlayContext&, cCharaBase* chara, cCommandData* command) {
  if (!chara || !command) return 0;
  const cParams p(*command);
  int32_t x = 0;
  // The operand is read before the destination is looked at, so a failed read also stops changes
  // to variables and system statuses.
  if (!Operand(chara, p, x)) return 0;

  if (p[kWhat] == 1) {
    int32_t* v = VariableSlot(RunOf(chara), p[kVarClass], p[kVarIndex]);
    if (v) Operate32(*v, x, p, -kValueMax, kValueMax);
    return 0;
  }
  if (p[kWhat] != 0) return 0;
  if (p[kSubject] == kSubjectSystem) {
    ChangeSystemStatus(RunOf(chara), x, p);
    return 0;
  }
  // A subject that is neither the system nor the target means the acting character.
  cCharaBase* q = p[kSubject] == kSubjectTarget ? chara->m_pTarget : chara;
  if (!q) return 0;
  // The check covers character statuses only, since variables and system statuses have returned
  // above. It also applies when the character changes itself.
  if (p[kSkipInvincible] && q->m_CharaData.m_nInvincible != 0) return 0;
  ChangeCharaStatus(chara, *q, x, p);
  return 0;
}
