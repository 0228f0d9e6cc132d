/*
 * Keeps the view's position along one axis of the block map, in dots, between two limits.
 * SetStageGeometry has to come first, since SetLimits counts its cells from the stage's first dot;
 * Step then adds the automatic speed and lets Clamp hold the result.
 */
#include "play/scroll_axis.h"

#include <algorithm>
#include <climits>

#include "play/play_field.h"

// Defined with its first reader: the scroll axes are a leaf library below the
// game library that fills the field.
cPlayField g_PlayField;

// Counting the bits of the cell total less one gives the smallest power of two that holds it:
// width 44 gives 63, six bits and a stride of 64, while 45 gives 64 and needs seven.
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
  // The 640 is both margins in dots, 2 * 10 * 32, on either axis; it is not the view's width.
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
    // When the limits lie closer together than the view, the low one wins: 320 and 640 with a view
    // of 640 give 0, then 320.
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
    // A value of 15 with 3 sub-steps gives 0.5 dots per step.
    m_dSpeed = nValue * 0.1 / g_PlayField.SubSteps();
    m_nAuto = 1;
  } else {
    m_dSpeed = 0.0;
    m_nAuto = 0;
  }
  return 0;
}

namespace {

// Cells from commands and stage files can be anything: the dots saturate at
// the int range instead of overflowing.
int32_t CellDots(int32_t base, int64_t cells, int32_t extra) {
  const int64_t dots = base + cells * kCellDots + extra;
  return static_cast<int32_t>(std::clamp<int64_t>(dots, INT32_MIN, INT32_MAX));
}

}  // namespace

void cScrollAxis::SetLimits(int32_t nLow, int32_t nHigh, bool bLow, bool bHigh) {
  m_nScrollMin = bLow ? CellDots(m_nStageMin, nLow, 0) : m_nStageMin;
  if (bHigh) {
    // The high cell is included, so low 0 and high 19 give 320 and 960, exactly one 640-dot view.
    m_nScrollMax = CellDots(m_nStageMin, nHigh, kCellDots);
    if (m_nScrollMax < m_nScrollMin) m_nScrollMax = m_nScrollMin;
  } else {
    m_nScrollMax = m_nStageMax;
  }
}
