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
  // The kind and p0..p4 the effect runs with: the entry's, kept inside the
  // editor's ranges when the effect starts.
  int32_t m_nKind = 0;
  int32_t m_nParams[5] = {};

  void Prepare(int32_t n, cScrEffectData& entry, int32_t direction);
  // The running values of `kind` from p0..p4 (the entry is not touched).
  void Setup(int32_t kind, const int32_t* p);

  // The scene's effect (screen_effect_anim.cpp): prepared animation n copied
  // in (the reversed one for direction mode 1), parameters from a damaged
  // file brought into range.
  void Start(int32_t n, int32_t directionMode, int32_t repeat);
  // One frame from `from` to `to`; 1 when the effect has ended. At an end
  // with repeat or the first half of mode 2 the effect starts over instead.
  int32_t StepScreenEffectAnim(int32_t from, int32_t to, double step);
  void ClearTransitionState();

  // The state a run's hash covers (the definition by its number).
  template <class H>
  void HashState(H& h) const {
    h(m_nNumber, m_nDirectionMode, m_bRepeat, m_bReversedNow, m_nFrame, m_dCurrent, m_dOffset, m_dStep,
      m_nWork1, m_nWork2, m_bHold, m_dHoldCounter, m_nDuration, m_nKind, m_nParams[0], m_nParams[1],
      m_nParams[2], m_nParams[3], m_nParams[4]);
  }
};

extern std::vector<cCharaEffectAnim> g_CharaEffectAnims;
extern std::vector<cCharaEffectAnim> g_CharaEffectAnimsRev;
extern std::vector<cScreenEffectAnim> g_ScreenEffectAnims;
extern std::vector<cScreenEffectAnim> g_ScreenEffectAnimsRev;
