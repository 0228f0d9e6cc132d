// One axis of the view's movement over the block map.
#pragma once
#include <cstdint>

constexpr int32_t kMapMarginCells = 10;
constexpr int32_t kCellDots = 32;

class cScrollAxis {
 public:
  double m_dPosition = 0.0;  // map dot of the view's left (x) or top (y) edge
  int32_t m_bHeld = 0;       // the last clamp stopped the position at a limit
  int32_t m_nAxis = 0;       // 0 horizontal, 1 vertical
  int32_t m_nView = 0;       // 640 or 480
  int32_t m_nScrollMin = 0;  // smallest position
  int32_t m_nScrollMax = 0;  // largest position of the view's far edge
  int32_t m_nStageMin = 0;   // map dot of the stage's first dot
  int32_t m_nStageMax = 0;   // map dot after the stage's last cell
  int32_t m_nMargin = 0;     // cells of margin on each side
  int32_t m_nMapSize = 0;    // map extent in dots
  int32_t m_nSize = 0;       // map extent in cells
  int32_t m_nStride = 0;     // cells per map row
  int32_t m_nShift = 0;      // log2 of the stride (horizontal), else 0
  double m_dSpeed = 0.0;     // automatic scroll per sub-step
  int32_t m_nAuto = 0;       // automatic scroll on

  // The geometry of a stage of `stageCells` cells along this axis (0 x, 1 y);
  // the limits become the whole stage and the scroll stops.
  void SetStageGeometry(int32_t axis, int32_t stageCells);
  void Clamp();
  void Step();
  // nValue in tenths of a dot per frame.
  int32_t SetAutoScroll(bool bOn, int32_t nValue);
  // nLow and nHigh are stage cells.
  void SetLimits(int32_t nLow, int32_t nHigh, bool bLow, bool bHigh);
  // The scroll speed moves aimed objects only while the axis actually moves.
  bool SpeedApplies() const { return m_dSpeed != 0.0 && !m_bHeld; }

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_dPosition, m_bHeld, m_nScrollMin, m_nScrollMax, m_dSpeed, m_nAuto);
  }
};

// Bits of (stage width + 19): the row stride 1 << shift holds the stage and its margins.
int32_t MapRowShift(int32_t stageWidthCells);
