#include "play/scroll_axis.h"

#include "play/play_field.h"

int32_t MapRowShift(int32_t stageWidthCells) {
  uint32_t value = static_cast<uint32_t>(stageWidthCells + 2 * kMapMarginCells - 1);
  int32_t bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

void cScrollAxis::SetStageGeometry(int32_t axis, int32_t stageCells) {
  m_nAxis = axis;
  m_nView = axis == 0 ? 640 : 480;
  m_nMargin = kMapMarginCells;
  m_nSize = stageCells + 2 * kMapMarginCells;
  m_nMapSize = stageCells * kCellDots + 640;
  if (axis == 0) {
    m_nShift = MapRowShift(stageCells);
    m_nStride = 1 << m_nShift;
  } else {
    m_nShift = 0;
    m_nStride = m_nSize;
  }
  m_nStageMin = kMapMarginCells * kCellDots;
  m_nStageMax = (stageCells + kMapMarginCells) * kCellDots;
  if (m_nStageMax < 0) m_nStageMax = 0;
  m_nScrollMin = m_nStageMin;
  m_nScrollMax = m_nStageMax;
  m_dSpeed = 0.0;
  m_nAuto = 0;
}

void cScrollAxis::Clamp() {
  if (m_dPosition < m_nScrollMin) {
    m_dPosition = m_nScrollMin;
    m_bHeld = 1;
  } else if (m_dPosition + m_nView >= m_nScrollMax) {
    m_dPosition = m_nScrollMax - m_nView;
    if (m_dPosition < m_nScrollMin) m_dPosition = m_nScrollMin;
    m_bHeld = 1;
  } else {
    m_bHeld = 0;
  }
}

void cScrollAxis::Step() {
  m_dPosition += m_dSpeed;
  Clamp();
}

int32_t cScrollAxis::SetAutoScroll(bool bOn, int32_t nValue) {
  if (bOn) {
    // A field without sub-steps set runs one: never a division by zero.
    const double subSteps = g_PlayField.m_dSubSteps > 0.0 ? g_PlayField.m_dSubSteps : 1.0;
    m_dSpeed = nValue * 0.1 / subSteps;
    m_nAuto = 1;
  } else {
    m_dSpeed = 0.0;
    m_nAuto = 0;
  }
  return 0;
}

void cScrollAxis::SetLimits(int32_t nLow, int32_t nHigh, bool bLow, bool bHigh) {
  m_nScrollMin = bLow ? m_nStageMin + nLow * kCellDots : m_nStageMin;
  if (bHigh) {
    m_nScrollMax = m_nStageMin + nHigh * kCellDots + kCellDots;
    if (m_nScrollMax < m_nScrollMin) m_nScrollMax = m_nScrollMin;
  } else {
    m_nScrollMax = m_nStageMax;
  }
}
