// What the play objects read of the stage being run: the two scroll axes, the
// sub-step count, the per-sub-step limits, the project switches that change
// their geometry, and the block map. Stage set-up fills it; tests fill their own.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class cScrollAxis;
class cBlockMap;
extern cBlockMap g_BlockMap;

struct cPlayField {
  cScrollAxis* m_pScrollX = nullptr;
  cScrollAxis* m_pScrollY = nullptr;
  cBlockMap* m_pBlockMap = nullptr;  // null: g_BlockMap
  int32_t m_nSubSteps = 1;           // sub-steps per frame
  double m_dSubSteps = 1.0;          // the same as a double
  double m_dGravity = 0.0;           // per sub-step
  double m_dMaxSpeed = 0.0;          // per sub-step
  bool m_bScrollCarryMode = false;
  bool m_bSpanHeightRuleOff = false;
  bool m_bHitsOnlyOnScreen = false;  // the stage's "hits only on screen" setting
  double m_dStageGravity = 0.0;      // the stage's gravity per frame
  int32_t m_nSubStepIndex = 1;       // the sub-step of the frame being run, 1..b
  int32_t m_nDeathWait = 60;         // frames a dead hero lingers (a second: the stage keeps none)
  bool m_bRisingLanding = false;     // a rising character may land on a block
  bool m_bSizeChangeByBox = false;   // a size change keeps the feet by the box height
  bool m_bBoxColourFixed = false;    // the hero's display boxes keep one colour in 8-bit mode
  bool m_bColourChange = false;      // invincible characters draw through the colour-change table
  bool m_bVideoStretch = false;      // "DD_VideoStretch" of System.ini

  double SubStepsSquared() const { return m_dSubSteps * m_dSubSteps; }
  // Sub-steps without ground before a character counts as falling.
  int32_t FallThreshold() const { return 8 * m_nSubSteps; }

  // The divisor of every per-sub-step value: never zero, a field without
  // sub-steps set runs one.
  double SubSteps() const { return m_dSubSteps > 0.0 ? m_dSubSteps : 1.0; }

  // Never null: an unset axis reads as an empty one. Inline, as every move
  // and probe asks them.
  cScrollAxis& ScrollX() const { return m_pScrollX ? *m_pScrollX : EmptyAxis(); }
  cScrollAxis& ScrollY() const { return m_pScrollY ? *m_pScrollY : EmptyAxis(); }
  cBlockMap& BlockMap() const { return m_pBlockMap ? *m_pBlockMap : g_BlockMap; }

 private:
  // An empty axis, emptied again at each ask.
  static cScrollAxis& EmptyAxis();
};

extern cPlayField g_PlayField;

// TruncToInt of a value the machine's conversion cannot hold (or its one
// value that reads as such): kept out of line, as it is seldom met.
[[gnu::cold, gnu::noinline]] int32_t TruncToIntOutside(double v);

// A double becomes an integer by truncation toward zero; values past the int
// range saturate and NaN becomes 0 instead of being undefined.
inline int32_t TruncToInt(double v) {
#if defined(__SSE2__)
  // The machine's truncation answers the smallest int for any value it cannot
  // hold; only that answer needs a second look.
  const int32_t t = _mm_cvttsd_si32(_mm_set_sd(v));
  if (t != std::numeric_limits<int32_t>::min()) [[likely]]
    return t;
#endif
  return TruncToIntOutside(v);
}
