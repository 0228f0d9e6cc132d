// The screen effect the game-play scene runs: started from a prepared
// animation, stepped once a frame, started over at an end when it repeats or
// turns back.
#include <algorithm>
#include <cmath>

#include "core/checked.h"
#include "project/effect_anim.h"
#include "project/effect_param_defs.h"

namespace {

// Prepared animation n of one direction; the running fields (number, modes)
// are the caller's.
void CopyPrepared(cScreenEffectAnim& anim, int32_t n, int32_t reversed) {
  const int16_t number = anim.m_nNumber;
  const int32_t mode = anim.m_nDirectionMode, repeat = anim.m_bRepeat, reversedNow = anim.m_bReversedNow;
  anim = CheckedAt(reversed ? g_ScreenEffectAnimsRev : g_ScreenEffectAnims, n);
  anim.m_nNumber = number;
  anim.m_nDirectionMode = mode;
  anim.m_bRepeat = repeat;
  anim.m_bReversedNow = reversedNow;
  anim.m_nFrame = 0;
  // A damaged file may hold any value: a running time of 0, no bands or a
  // speed of 0 would divide by zero. The editor's ranges hold instead; the
  // stored entry stays as it is.
  int32_t p[5];
  bool changed = false;
  for (int i = 0; i < 5; ++i) {
    p[i] = anim.m_nParams[i];
    const cEffectParamDef& def = ScrEffectParamDef(anim.m_nKind, i);
    if (def.m_sLabel.empty()) continue;
    p[i] = std::clamp<int32_t>(p[i], def.m_nMin, def.m_nMax);
    changed |= p[i] != anim.m_nParams[i];
  }
  if (changed) anim.Setup(anim.m_nKind, p);
}

}  // namespace

void cScreenEffectAnim::Start(int32_t n, int32_t directionMode, int32_t repeat) {
  m_nNumber = static_cast<int16_t>(n);
  m_nDirectionMode = directionMode;
  m_bRepeat = repeat;
  m_bReversedNow = directionMode == 1 ? 1 : 0;
  CopyPrepared(*this, n, m_bReversedNow);
}

int32_t cScreenEffectAnim::StepScreenEffectAnim(int32_t from, int32_t to, double step) {
  if (m_bHold) {
    m_dHoldCounter += step;
    if (m_dHoldCounter <= m_nDuration) return 0;
  } else if (to < from) {
    m_dCurrent -= step;
    if (std::trunc(m_dCurrent) >= to) return 0;
  } else {
    m_dCurrent += step;
    if (std::trunc(m_dCurrent) <= to) return 0;
  }
  if (!m_bRepeat && !(m_nDirectionMode == 2 && !m_bReversedNow)) return 1;
  if (m_nDirectionMode == 2) m_bReversedNow ^= 1;
  CopyPrepared(*this, m_nNumber, m_bReversedNow);
  return 0;
}

void cScreenEffectAnim::ClearTransitionState() {
  m_nNumber = 0;
  m_pDef = nullptr;
  m_bRepeat = 0;
  m_bReversedNow = 0;
  m_bHold = 0;
}
