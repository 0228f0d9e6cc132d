// Prepared character- and screen-effect animations: one per database entry,
// made once after loading; a running effect starts as a copy of one.
#pragma once
#include <cstdint>
#include <vector>

class cCharaEffectData;
class cScrEffectData;

struct cCharaEffectAnim {
  int16_t m_nNumber = 0;  // CharaEffect entry; 0 = none
  cCharaEffectData* m_pDef = nullptr;
  int32_t m_nDirectionMode = 0;  // 0 forward, 1 reverse, 2 forward then back
  int32_t m_bRepeat = 0;
  int32_t m_bReversedNow = 0;
  int32_t m_nFrame = 0;
  int32_t m_nStart = 0;
  int32_t m_nEnd = 0;
  double m_dCurrent = 0.0;
  double m_dStep = 0.0;
  double m_dHoldCounter = 0.0;  // tenths waited while start = end
  int32_t m_nDuration = 0;      // p0
  int32_t m_nWork1 = 0;
  int32_t m_nWork2 = 0;

  // Fills this from entry n. Direction 1 prepares the reverse: the entry is
  // then the working copy, whose start and end values are exchanged in place.
  void Prepare(int32_t n, cCharaEffectData& entry, int32_t direction);
  // Runs prepared animation n: direction 0 forward, 1 reverse, 2 forward
  // then back; repeat 1 starts again at every end. Number 0 runs nothing.
  void Start(int32_t n, int32_t direction, int32_t repeat);
  // Nothing running.
  void Clear() { *this = cCharaEffectAnim{}; }

  template <class H>
  void HashState(H& h) const {
    h(m_nNumber, m_nDirectionMode, m_bRepeat, m_bReversedNow, m_nFrame, m_nStart, m_nEnd, m_dCurrent, m_dStep,
      m_dHoldCounter, m_nDuration, m_nWork1, m_nWork2);
  }
};

// One frame of a running character effect: 1 when it has ended (a repeating
// one, or the first half of a forward-then-back one, starts again instead).
int32_t StepCharaEffectAnim(cCharaEffectAnim& anim);

struct cScreenEffectAnim {
  int16_t m_nNumber = 0;  // ScrEffect entry; 0 = none
  cScrEffectData* m_pDef = nullptr;
  int32_t m_nDirectionMode = 0;
  int32_t m_bRepeat = 0;
  int32_t m_bReversedNow = 0;
  int32_t m_nFrame = 0;
  double m_dCurrent = 0.0;
  double m_dOffset = 0.0;
  double m_dStep = 0.0;
  int32_t m_nWork1 = 0;
  int32_t m_nWork2 = 0;
  int32_t m_bHold = 0;
  double m_dHoldCounter = 0.0;
  int32_t m_nDuration = 0;

  void Prepare(int32_t n, cScrEffectData& entry, int32_t direction);
};

extern std::vector<cCharaEffectAnim> g_CharaEffectAnims;
extern std::vector<cCharaEffectAnim> g_CharaEffectAnimsRev;
extern std::vector<cScreenEffectAnim> g_ScreenEffectAnims;
extern std::vector<cScreenEffectAnim> g_ScreenEffectAnimsRev;
