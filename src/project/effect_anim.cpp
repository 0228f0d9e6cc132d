#include "project/effect_anim.h"

#include <cmath>
#include <utility>

#include "project/chara_effect_data.h"
#include "project/scr_effect_data.h"

std::vector<cCharaEffectAnim> g_CharaEffectAnims;
std::vector<cCharaEffectAnim> g_CharaEffectAnimsRev;
std::vector<cScreenEffectAnim> g_ScreenEffectAnims;
std::vector<cScreenEffectAnim> g_ScreenEffectAnimsRev;

namespace {
// The ramp from p1 to p2 over p0 tenths, in frames. Worked in doubles so that
// stored values far apart cannot overflow; p0 = 0 gives an endless step and
// the effect ends on its first advance.
double RampStep(int32_t from, int32_t to, int32_t tenths) {
  return std::fabs(static_cast<double>(to) - static_cast<double>(from)) / (static_cast<double>(tenths) * 6.0);
}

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

void cScreenEffectAnim::Prepare(int32_t n, cScrEffectData& entry, int32_t direction) {
  int32_t* p = entry.m_nParams;
  m_nNumber = static_cast<int16_t>(n);
  m_pDef = &entry;
  if (direction == 1) {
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
