/*
 * Prepares character and screen effect animations from database entries and advances running
 * character effects frame by frame. Prepare turns an entry into a start value, an end value and a
 * step per frame; cCharaEffectAnim::Start then copies the prepared animation from the forward or
 * reversed list. StepCharaEffectAnim adds the step until the end is passed, then reports the end
 * or copies a prepared animation in again. The lists must therefore be filled before an effect
 * starts, and the entries must outlive the animations, which keep plain pointers to them.
 */
#include "project/effect_anim.h"

#include <cmath>
#include <utility>

#include "core/checked.h"
#include "project/chara_effect_data.h"
#include "project/scr_effect_data.h"

std::vector<cCharaEffectAnim> g_CharaEffectAnims;
std::vector<cCharaEffectAnim> g_CharaEffectAnimsRev;
std::vector<cScreenEffectAnim> g_ScreenEffectAnims;
std::vector<cScreenEffectAnim> g_ScreenEffectAnimsRev;

namespace {
// The ramp from p1 to p2 over p0 tenths, in frames. Worked in doubles so that
// stored values far apart cannot overflow; a running time of 0 or less (a
// damaged entry) gives an endless step and the effect ends on its first
// advance instead of never.
double RampStep(int32_t from, int32_t to, int32_t tenths) {
  // Minus or plus infinity puts the current value past either end, so the first advance stops the
  // effect; it also avoids dividing by zero.
  if (tenths <= 0) return HUGE_VAL;
  // For example 0 to 32 over 5 tenths is 32 / 30, about 1.07 per frame. The step has no sign;
  // StepCharaEffectAnim picks the direction by comparing the ends.
  return std::fabs(static_cast<double>(to) - static_cast<double>(from)) / (static_cast<double>(tenths) * 6.0);
}

// Sixty frames a second make six frames to a tenth.
constexpr double kTenthPerFrame = 1.0 / 6.0;
}  // namespace

void cCharaEffectAnim::Prepare(int32_t n, cCharaEffectData& entry, int32_t direction) {
  int32_t* p = entry.m_nParams;
  m_nNumber = static_cast<int16_t>(n);
  m_pDef = &entry;
  m_nDuration = p[0];
  switch (entry.m_nKind) {
    case 6:
    case 14:  // blinking kinds count frames up to the running time
      m_nStart = 0;
      // The counter is in tenths, like p0: with p0 = 10 it climbs by 1/6 a frame and needs 60
      // frames to reach 10.
      m_nEnd = p[0];
      m_dCurrent = 0.0;
      m_dStep = kTenthPerFrame;
      m_nWork1 = 0;
      m_nWork2 = 0;
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 16:
      // This changes the entry itself, so preparing the same entry in reverse twice would bring
      // back the forward order.
      if (direction == 1) std::swap(p[1], p[2]);
      m_nStart = p[1];
      m_nEnd = p[2];
      m_dCurrent = p[1];
      m_dStep = RampStep(p[1], p[2], p[0]);
      if (entry.m_nKind == 4 || entry.m_nKind == 5) m_nWork1 = 0;
      break;
    default:
      break;
  }
  if (entry.m_nKind != 0 && m_nStart == m_nEnd) {
    // Equal ends: the effect only waits its running time.
    m_dStep = kTenthPerFrame;
    m_dHoldCounter = 0.0;
  }
}

namespace {
// The prepared animation of entry n in a direction, with how it runs.
void CopyPrepared(cCharaEffectAnim& anim, int32_t n, int32_t direction, int32_t repeat, int32_t reversed) {
  // The assignment replaces every member, so the run's own settings have to be written after it.
  anim = CheckedAt(reversed ? g_CharaEffectAnimsRev : g_CharaEffectAnims, n);
  anim.m_bReversedNow = reversed;
  anim.m_nNumber = static_cast<int16_t>(n);
  anim.m_nDirectionMode = direction;
  anim.m_bRepeat = repeat;
  anim.m_nFrame = 0;
}
}  // namespace

void cCharaEffectAnim::Start(int32_t n, int32_t direction, int32_t repeat) {
  if (n == 0) {
    Clear();
    return;
  }
  CopyPrepared(*this, n, direction, repeat, direction == 1 ? 1 : 0);
}

int32_t StepCharaEffectAnim(cCharaEffectAnim& anim) {
  bool running;
  if (anim.m_nStart == anim.m_nEnd) {
    anim.m_dHoldCounter += anim.m_dStep;
    // Equal ends leave no distance to cover, so the time waited is measured against p0 instead.
    running = anim.m_dHoldCounter <= anim.m_nDuration;
  } else if (anim.m_nEnd < anim.m_nStart) {
    anim.m_dCurrent -= anim.m_dStep;
    running = anim.m_dCurrent >= anim.m_nEnd;
  } else {
    anim.m_dCurrent += anim.m_dStep;
    running = anim.m_dCurrent <= anim.m_nEnd;
  }
  if (running) return 0;
  // In mode 2 the end of the forward half is a turning point, even without repeat.
  const bool turn = anim.m_nDirectionMode == 2 && !anim.m_bReversedNow;
  if (!anim.m_bRepeat && !turn) return 1;
  // Mode 2 flips at each end, so with repeat it runs forward, back, forward; the other modes keep
  // their direction.
  const int32_t reversed = anim.m_nDirectionMode == 2 ? !anim.m_bReversedNow : anim.m_bReversedNow;
  // The settings are passed by value, so they survive the overwriting of the animation they come
  // from.
  CopyPrepared(anim, anim.m_nNumber, anim.m_nDirectionMode, anim.m_bRepeat, reversed);
  return 0;
}

void cScreenEffectAnim::Prepare(int32_t n, cScrEffectData& entry, int32_t direction) {
  int32_t* p = entry.m_nParams;
  m_nNumber = static_cast<int16_t>(n);
  m_pDef = &entry;
  if (direction == 1) {
    // A move has two pairs, start X/Y in p1, p2 and end X/Y in p3, p4. Kinds 2, 3 and 8 have no
    // start and end to exchange.
    if (entry.m_nKind == 1) {
      std::swap(p[1], p[3]);
      std::swap(p[2], p[4]);
    } else if (entry.m_nKind >= 4 && entry.m_nKind <= 13 && entry.m_nKind != 8) {
      std::swap(p[1], p[2]);
    }
  }
  Setup(entry.m_nKind, p);
}

void cScreenEffectAnim::Setup(int32_t kind, const int32_t* p) {
  m_nKind = kind;
  for (int i = 0; i < 5; ++i) m_nParams[i] = p[i];
  // Cleared first because Setup can run again on an animation that was holding.
  m_bHold = 0;
  switch (kind) {
    case 1:
      m_dCurrent = 0.0;
      m_dStep = kTenthPerFrame;
      m_nWork1 = p[1];
      m_nWork2 = p[2];
      break;
    case 2:
    case 3:
      m_dCurrent = 0.0;
      m_dStep = kTenthPerFrame;
      m_dOffset = 0.0;
      m_nWork1 = 0;
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
      m_dCurrent = p[1];
      m_dStep = RampStep(p[1], p[2], p[0]);
      if (kind == 6 || kind == 7) m_nWork1 = 0;
      if (p[1] == p[2]) {
        m_bHold = 1;
        m_dStep = kTenthPerFrame;
        m_dHoldCounter = 0.0;
        m_nDuration = p[0];
      }
      break;
    case 8:
      m_dCurrent = 0.0;
      m_dStep = kTenthPerFrame;
      m_nWork1 = 0;
      m_nWork2 = 0;
      break;
    default:
      break;
  }
}
