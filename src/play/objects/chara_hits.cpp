// What a character takes from a body hit: damage, knock-back, invincibility
// and immunity to the one that hit it.
#include <algorithm>
#include <cstdint>

#include "play/display/hit_effect.h"
#include "play/group_hits.h"
#include "play/objects/aiming.h"
#include "play/objects/chara_base.h"
#include "play/play_field.h"
#include "project/stage_data.h"

namespace {

constexpr int64_t kDamageCap = 999999;
constexpr int32_t kImpactCap = 20;

// Stage frames as sub-steps; a stored count too large for them saturates.
int32_t FramesToSubSteps(int32_t frames) {
  // Multiplied in 64 bits before the clamp, so a large count cannot wrap; 30 frames at 4 sub-steps
  // give 120, and a negative count gives 0.
  const int64_t b = g_PlayField.m_nSubSteps > 0 ? g_PlayField.m_nSubSteps : 1;
  return static_cast<int32_t>(std::clamp<int64_t>(frames * b, 0, INT32_MAX));
}

// An own speed against the new knock-back on its axis gives way to it.
void StopAgainst(double& own, double knockBack) {
  constexpr double kEpsilon = 1e-8;
  if ((own > kEpsilon && knockBack < 0) || (own < -kEpsilon && knockBack > 0)) own = 0;
}

}  // namespace

// Resistance moves the strength toward 0 but never past it: 15 against 5 gives 10, -15 gives -10,
// and 3 against 5 gives 0. A negative resistance strengthens the push, up to the cap of 20.
int8_t ReduceImpact(int8_t strength, int8_t resistance) {
  const int32_t s = strength;
  const int32_t r = resistance;
  if (s > 0) return static_cast<int8_t>(s - r < 0 ? 0 : std::min(s - r, kImpactCap));
  if (s < 0) return static_cast<int8_t>(s + r > 0 ? 0 : std::max(s + r, -kImpactCap));
  return 0;
}

int32_t cCharaBase::TakeCharaHit(cCharaBase& attacker) {
  const cCharaData& by = attacker.m_CharaData;
  int64_t damage = by.m_nAttack;
  // Defence and the cap apply to a positive attack only: 50 against 20 costs 30 HP, while an
  // attack of -10 skips defence and gives 10 HP back.
  if (damage > 0) damage = std::clamp<int64_t>(damage - m_CharaData.m_nDefence, 0, kDamageCap);
  const int32_t change = static_cast<int32_t>(std::clamp<int64_t>(-damage, INT32_MIN, INT32_MAX));
  const int32_t result = ChangeHp(change, false, true);
  if (by.m_nHitEffect != 0) {
    if (cGameScene* scene = SceneOf(*this))
      AddHitEffect(*scene, by.m_nHitEffect, m_CharaBox.Rect(), attacker.m_CharaBox.Rect(), attacker.Zoom());
  }
  ApplyImpactFromChara(attacker);
  // Fired last, when the HP change and knock-back are in place. The attacker's raw settings are
  // tested, so a blow fully absorbed by defence still fires.
  if (by.m_nAttack != 0) FireTrigger(*this, kTriggerHitByPower);
  if (by.m_nImpact != 0) FireTrigger(*this, kTriggerHitByImpact);
  return result;
}

void cCharaBase::ApplyImpact(int8_t strength, double x, double y) {
  if (strength == 0) return;
  const int8_t reduced = ReduceImpact(strength, m_CharaData.m_nImpactResist);
  // The launch speeds come first because StopAgainst compares the character's own speeds with
  // their signs.
  ComputeLaunchSpeeds(m_dExtSpeedX, m_dExtSpeedY, reduced, x, y);
  StopAgainst(m_dMoveVX, m_dExtSpeedX);
  StopAgainst(m_dMoveVY, m_dExtSpeedY);
  StopAgainst(m_dVY, m_dExtSpeedY);
  m_bImpact = 1;
}

void cCharaBase::ApplyImpactFromChara(const cCharaBase& attacker) {
  // A falling attacker pushes down only once it falls fast; a flying one always.
  const double fast = g_PlayField.FallThreshold() * g_PlayField.m_dGravity;
  // With a threshold of 8 and a gravity of 0.5 the limit is 4: an attacker falling at 3 passes 0
  // for y and pushes by its horizontal speed alone.
  const bool pushesDown = attacker.m_CharaData.m_nFlying != 0 || attacker.m_dVY >= fast;
  ApplyImpact(attacker.m_CharaData.m_nImpact, attacker.m_dVX, pushesDown ? attacker.m_dVY : 0.0);
}

void cCharaBase::StartInvincibility() {
  m_nInvincible = FramesToSubSteps(IsHero() ? g_StageData.m_nHeroInvincible : g_StageData.m_nCharaInvincible);
}

// Starts two timers: invincibility against everyone and an immunity tied to this key. A repeated
// key adds a second entry, and IsImmuneTo holds until the last of them runs out.
void cCharaBase::AddHitImmunity(int32_t attackerKey) {
  StartInvincibility();
  const int32_t frames = IsHero() ? g_StageData.m_nHeroImmunity : g_StageData.m_nCharaImmunity;
  m_Immunities.push_back({attackerKey, FramesToSubSteps(frames)});
}

void cCharaBase::TickImmunities() {
  for (auto it = m_Immunities.begin(); it != m_Immunities.end();) {
    // A count of 3 is removed on the third call. The iterator moves on only in the other branch,
    // since erase already returns the next entry.
    if (it->m_nRemaining <= 1) {
      it = m_Immunities.erase(it);
    } else {
      --it->m_nRemaining;
      ++it;
    }
  }
}

bool cCharaBase::IsImmuneTo(int32_t attackerKey) const {
  if (IsInvincible()) return true;
  return std::any_of(m_Immunities.begin(), m_Immunities.end(),
                     [attackerKey](const cImmunity& i) { return i.m_nAttacker == attackerKey; });
}
