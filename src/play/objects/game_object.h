// Base of every object that moves on the play field: its box and velocity in
// map dots, its animation and zoom, its screen rectangle, and the geometry
// every movement uses (clamps with edge codes, steps, views, range, blocks).
#pragma once
#include <cstdint>
#include <vector>

#include "play/display/anim_sequencer.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"

class cCommandInstance;
class cOffscreenRule;

// Edge codes of the clamps and steps.
constexpr int32_t kEdgeInside = 0;       // inside the scroll limits
constexpr int32_t kEdgeOutside = 1;      // outside the scroll limits (vertical: above)
constexpr int32_t kEdgeMargin = 2;       // in the stage margin (vertical: above)
constexpr int32_t kEdgeBorder = 3;       // held at the map border (vertical: top)
constexpr int32_t kEdgeBelow = 4;        // below the scroll limits
constexpr int32_t kEdgeMarginBelow = 5;  // in the margin below the stage
constexpr int32_t kEdgeBottom = 6;       // held at the map's bottom

// Direction codes (the input record's direction bits are another thing).
constexpr int32_t kDirCodeLeft = 2;
constexpr int32_t kDirCodeRight = 3;
constexpr int32_t kDirCodeUp = 6;
constexpr int32_t kDirCodeDown = 7;
constexpr int32_t kDirCodeUpLeft = 8;
constexpr int32_t kDirCodeDownLeft = 9;
constexpr int32_t kDirCodeUpRight = 10;
constexpr int32_t kDirCodeDownRight = 11;

// The diagonal share of a speed on each axis.
constexpr double kDiagonal = 0.7071067811865476;

struct cRectD {
  double m_dLeft = 0.0;
  double m_dTop = 0.0;
  double m_dRight = 0.0;
  double m_dBottom = 0.0;

  // Edges touching count as overlapping. No branch between the edges'
  // tests: the hit passes ask it of many pairs whose meeting cannot be guessed.
  bool Overlaps(const cRectD& other) const {
    return (m_dLeft <= other.m_dRight) & (m_dRight >= other.m_dLeft) & (m_dTop <= other.m_dBottom) &
           (m_dBottom >= other.m_dTop);
  }
};

struct ZeroFill12 {
  uint32_t m_Words[3] = {};
};

struct ZeroFill64 {
  uint32_t m_Words[16] = {};
};

struct cScreenRect {
  int32_t m_nLeft = 0;
  int32_t m_nTop = 0;
  int32_t m_nRight = 0;
  int32_t m_nBottom = 0;
};

// The fields of a play object, copied as one by AssignCommon.
struct cGameObjectFields {
  // What the activity walks read of every object every sub-step comes
  // first (its life, appearance, draw rectangle and box), then what its
  // moves read; the animation and the unzoomed sizes last.
  int32_t m_nLifetime = 0;  // sub-steps; kUnlimitedLifetime means unlimited
  int32_t m_bAppeared = 0;
  int32_t m_bInView = 0;
  int32_t m_bFloating = 0;
  cScreenRect m_rcScreen;
  int32_t m_nDrawOffX = 0;
  int32_t m_nDrawOffY = 0;
  int32_t m_nDrawW = 0;
  int32_t m_nDrawH = 0;
  int32_t m_nW = 0;
  int32_t m_nH = 0;
  double m_dX = 0.0;
  double m_dY = 0.0;
  double m_dRight = 0.0;
  double m_dBottom = 0.0;
  double m_dVX = 0.0;
  double m_dVY = 0.0;
  double m_dMoveVX = 0.0;
  double m_dMoveVY = 0.0;
  int32_t m_nCol = 0;
  int32_t m_nRow = 0;
  int32_t m_nRightCol = 0;
  int32_t m_nBottomRow = 0;
  double m_dFriction = 0.0;
  int32_t m_bFrictionX = 0;
  int32_t m_bFrictionY = 0;
  int32_t m_bScreenLocked = 0;
  int32_t m_nSide = 0;
  int32_t m_nKey = 0;
  int32_t m_bFacingRight = 0;
  int32_t m_nController = 0;  // 0 hero-controlled, 1 computer-controlled
  int8_t m_nBlockMode = 0;    // 0 passes through blocks, 1 and 2 collide
  int8_t m_bAppearedOnce = 0;
  int16_t m_nCloneIndex = 0;
  cAnimSequencer m_Anim;
  int32_t m_nGraphic = 0;
  int32_t m_nPlayerNo = 0;
  int32_t m_nBaseDrawOffX = 0;
  int32_t m_nBaseDrawOffY = 0;
  int32_t m_nBaseDrawW = 0;
  int32_t m_nBaseDrawH = 0;
  int32_t m_nBaseW = 0;
  int32_t m_nBaseH = 0;
  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_nKey, m_dX, m_dY, m_dRight, m_dBottom, m_dVX, m_dVY, m_dMoveVX, m_dMoveVY, m_bFacingRight,
      m_bFloating, m_bAppeared, m_bInView, m_nLifetime);
  }
};

constexpr int32_t kUnlimitedLifetime = 2147483647;

// The machine's truncation of a double; the smallest int for any value it
// cannot hold (TruncToInt takes a second look at that one answer).
inline int32_t MachineTrunc(double v) {
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(v));
#else
  return v >= -2147483648.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : INT32_MIN;
#endif
}

// Whether `l` and `h`, the machine's truncations of a box's edges `low` and
// `high` on one axis, stand for them in the clamps: true when both edges lie
// in 0..2^31, where the truncation of each is its floor, so that for any
// integer bound k, `edge < k` and `edge >= k` read the same of the dot as of
// the double (and TruncToInt gives the same dot). A NaN fails the compares;
// a truncation that could not hold its value answers the smallest int.
inline bool DotsExact(double low, double high, int32_t l, int32_t h) {
  return low >= 0 && high >= 0 && (l | h) >= 0;
}

// The field's axes as the moves read them. Without a stage's axis the field
// serves a fresh empty one; a default one reads the same without a call,
// which would keep the moves' registers saved on their every way.
inline const cScrollAxis kDefaultAxis{};
inline const cScrollAxis& MoveAxisX() {
  return g_PlayField.m_pScrollX ? *g_PlayField.m_pScrollX : kDefaultAxis;
}
inline const cScrollAxis& MoveAxisY() {
  return g_PlayField.m_pScrollY ? *g_PlayField.m_pScrollY : kDefaultAxis;
}

// The view as the in-view tests and the draw rectangles read it. A walk
// over many objects that moves no view takes it once, instead of asking the
// field's axes again for every object it passes.
struct cViewPlace {
  double m_dX = 0.0;  // the axes' positions
  double m_dY = 0.0;
  double m_dXEnd = 0.0;  // the first dots past the view: m_dX + 640, m_dY + 480
  double m_dYEnd = 0.0;
  int32_t m_nAutoX = 0;  // the axes scroll by themselves
  int32_t m_nAutoY = 0;

  static cViewPlace Now() {
    const cScrollAxis& ax = g_PlayField.ScrollX();
    const cScrollAxis& ay = g_PlayField.ScrollY();
    return {ax.m_dPosition,       ay.m_dPosition, ax.m_dPosition + 640,
            ay.m_dPosition + 480, ax.m_nAuto,     ay.m_nAuto};
  }
};

class cGameObject : public cGameObjectFields {
 public:
  cGameObject() = default;
  cGameObject(const cGameObject& other) = default;
  cGameObject& operator=(const cGameObject& other) = default;
  virtual ~cGameObject() = default;

  virtual void AssignCommon(const cGameObject& other);
  virtual void SetZoom(int32_t newZoom, int32_t oldZoom);
  virtual void ScaleHitBoxes(int32_t zoom);
  virtual void AdjustYForZoom(int32_t newZoom, int32_t oldZoom);
  virtual void OnMovedX();
  virtual void OnMovedY();
  virtual void SetCenter(double x, double y);
  virtual void ArriveAt(int32_t x, int32_t y, cCommandInstance* instance);
  virtual void SetCenterX(double x);
  virtual void ArriveAtX(int32_t x, cCommandInstance* instance);
  virtual void SetCenterY(double y);
  virtual void ArriveAtY(int32_t y, cCommandInstance* instance);

  void Setup(int32_t key, int32_t controller, int32_t playerNo, int32_t side, int32_t graphic,
             const cAnimFrame* const* patterns, int32_t startPattern, int32_t drawOffX, int32_t drawOffY,
             int32_t boxW, int32_t boxH, int32_t drawW, int32_t drawH, bool facingRight, int32_t form,
             int16_t cloneIndex);
  void SetForm(int32_t form);
  void Rescale(int32_t newZoom, int32_t oldZoom);
  void RecentreX(int32_t newZoom, int32_t oldZoom);

  int32_t ClampX(int32_t mode);
  int32_t ClampY(int32_t mode);
  int32_t StepX(int32_t mode);
  int32_t StepY(int32_t mode);
  // The same with `moved` run where they run OnMovedX or OnMovedY, given
  // TruncToInt of the new position: a caller that knows its own hook has the
  // whole move inlined.
  template <class Moved>
  int32_t ClampXThen(int32_t mode, Moved&& moved);
  template <class Moved>
  int32_t ClampYThen(int32_t mode, Moved&& moved);
  // Their bounds compared one by one as doubles: out of line, for the
  // values the quick way of the map clamp leaves and the other modes. The
  // hook is taken by value (a pointer's worth), so the quick way need not
  // keep it in memory.
  template <class Moved>
  [[gnu::noinline]] int32_t ClampXChain(int32_t mode, Moved moved);
  template <class Moved>
  [[gnu::noinline]] int32_t ClampYChain(int32_t mode, Moved moved);
  // A step answers its clamp's edge code (every code a clamp answers is one
  // of its own).
  template <class Moved>
  int32_t StepXThen(int32_t mode, Moved&& moved) {
    m_dVX = LimitSpeed(m_dVX);
    m_dX += m_dVX;
    return ClampXThen(mode, moved);
  }
  template <class Moved>
  int32_t StepYThen(int32_t mode, Moved&& moved) {
    m_dVY = LimitSpeed(m_dVY);
    m_dY += m_dVY;
    return ClampYThen(mode, moved);
  }
  // A speed within the field's limit per sub-step.
  static double LimitSpeed(double v) {
    const double limit = g_PlayField.m_dMaxSpeed;
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return v;
  }
  void ApplyGravity();
  // `speed` moved `step` nearer 0, not past it (friction, a decay).
  static void StepTowardZero(double& speed, double step) {
    if (speed > 0) {
      speed -= step;
      if (speed < 0) speed = 0;
    } else if (speed < 0) {
      speed += step;
      if (speed > 0) speed = 0;
    }
  }
  // Inline: a walker's every move asks it.
  void ApplyFriction(double& speed, bool enabled) const {
    if (enabled) StepTowardZero(speed, m_dFriction);
  }
  int32_t FacingSign() const { return m_bFacingRight ? 1 : -1; }

  void UpdateScreenRect();
  // Inline, as every character asks them every sub-step; `view` is
  // cViewPlace::Now(), taken by a caller that asks many objects.
  void UpdateDrawRect() { UpdateDrawRect(cViewPlace::Now()); }
  void UpdateDrawRect(const cViewPlace& view);
  bool IsInView() const { return IsInViewAxes(false, false); }
  bool IsInViewAxes(bool skipX, bool skipY) const { return IsInViewAxes(cViewPlace::Now(), skipX, skipY); }
  bool IsInViewAxes(const cViewPlace& view, bool skipX, bool skipY) const;
  bool IsInsideStage(bool wholeMap) const;
  bool IsOutOfRange(const cOffscreenRule& rule) const;
  bool CornerBlockTest() const;
  // The same, with `plain` set when every cell it asked was plain (in the
  // map, without conditions): asked again, they give the same and do nothing.
  bool CornerBlockTest(bool& plain) const;

  // Screen centre of the drawn picture.
  int32_t ScreenCenterX() const { return m_rcScreen.m_nLeft + (m_nDrawW >> 1); }
  int32_t ScreenCenterY() const { return m_rcScreen.m_nTop + (m_nDrawH >> 1); }
};

template <class Moved>
int32_t cGameObject::ClampXThen(int32_t mode, Moved&& moved) {
  const cScrollAxis& axis = MoveAxisX();
  const int32_t w = m_nW;
  const double right = m_dX + w - 1;
  if (mode == 2) {
    const int32_t low = MachineTrunc(m_dX);
    const int32_t high = MachineTrunc(right);
    if (DotsExact(m_dX, right, low, high) && high < axis.m_nMapSize) [[likely]] {
      int32_t code = kEdgeInside;
      if (low < axis.m_nStageMin || high >= axis.m_nStageMax)
        code = kEdgeMargin;
      else if (low < axis.m_nScrollMin || high >= axis.m_nScrollMax)
        code = kEdgeOutside;
      m_dRight = right;  // w + m_dX - 1: the sum's order does not matter
      moved(low);
      m_nCol = low >> 5;
      m_nRightCol = high >> 5;
      return code;
    }
  }
  return ClampXChain(mode, moved);
}

template <class Moved>
int32_t cGameObject::ClampXChain(int32_t mode, Moved moved) {
  const cScrollAxis& axis = MoveAxisX();
  const int32_t w = m_nW;
  const double right = m_dX + w - 1;
  int32_t code = kEdgeInside;
  switch (mode) {
    case 0:
      if (m_dX < axis.m_nScrollMin)
        m_dX = axis.m_nScrollMin;
      else if (right >= axis.m_nScrollMax)
        m_dX = axis.m_nScrollMax - w;
      break;
    case 1:
      if (m_dX < axis.m_nStageMin)
        m_dX = axis.m_nStageMin;
      else if (right >= axis.m_nStageMax)
        m_dX = axis.m_nStageMax - w;
      else if (m_dX < axis.m_nScrollMin || right >= axis.m_nScrollMax)
        code = kEdgeOutside;
      break;
    case 2:
      if (m_dX < 0) {
        m_dX = 0;
        code = kEdgeBorder;
      } else if (right >= axis.m_nMapSize) {
        m_dX = axis.m_nMapSize - w;
        code = kEdgeBorder;
      } else if (m_dX < axis.m_nStageMin || right >= axis.m_nStageMax) {
        code = kEdgeMargin;
      } else if (m_dX < axis.m_nScrollMin || right >= axis.m_nScrollMax) {
        code = kEdgeOutside;
      }
      break;
    default:
      break;
  }
  m_dRight = w + m_dX - 1;
  const int32_t left = TruncToInt(m_dX);
  moved(left);
  m_nCol = left >> 5;
  m_nRightCol = TruncToInt(m_dRight) >> 5;
  return code;
}

template <class Moved>
int32_t cGameObject::ClampYThen(int32_t mode, Moved&& moved) {
  const cScrollAxis& axis = MoveAxisY();
  const int32_t h = m_nH;
  const double bottom = m_dY + h - 1;
  if (mode == 2) {
    const int32_t low = MachineTrunc(m_dY);
    const int32_t high = MachineTrunc(bottom);
    if (DotsExact(m_dY, bottom, low, high) && high < axis.m_nMapSize) [[likely]] {
      int32_t code = kEdgeInside;
      if (low < axis.m_nStageMin)
        code = kEdgeMargin;
      else if (high >= axis.m_nStageMax)
        code = kEdgeMarginBelow;
      else if (low < axis.m_nScrollMin)
        code = kEdgeOutside;
      else if (high >= axis.m_nScrollMax)
        code = kEdgeBelow;
      m_dBottom = bottom;  // h + m_dY - 1: the sum's order does not matter
      moved(low);
      m_nRow = low >> 5;
      m_nBottomRow = high >> 5;
      return code;
    }
  }
  return ClampYChain(mode, moved);
}

template <class Moved>
int32_t cGameObject::ClampYChain(int32_t mode, Moved moved) {
  const cScrollAxis& axis = MoveAxisY();
  const int32_t h = m_nH;
  const double bottom = m_dY + h - 1;
  int32_t code = kEdgeInside;
  switch (mode) {
    case 0:
      if (m_dY < axis.m_nScrollMin)
        m_dY = axis.m_nScrollMin;
      else if (bottom >= axis.m_nScrollMax)
        m_dY = axis.m_nScrollMax - h;
      break;
    case 1:
      if (m_dY < axis.m_nStageMin)
        m_dY = axis.m_nStageMin;
      else if (bottom >= axis.m_nStageMax)
        m_dY = axis.m_nStageMax - h;
      else if (m_dY < axis.m_nScrollMin)
        code = kEdgeOutside;
      else if (bottom >= axis.m_nScrollMax)
        code = kEdgeBelow;
      break;
    case 2:
      if (m_dY < 0) {
        m_dY = 0;
        code = kEdgeBorder;
      } else if (bottom >= axis.m_nMapSize) {
        m_dY = axis.m_nMapSize - h;
        code = kEdgeBottom;
      } else if (m_dY < axis.m_nStageMin) {
        code = kEdgeMargin;
      } else if (bottom >= axis.m_nStageMax) {
        code = kEdgeMarginBelow;
      } else if (m_dY < axis.m_nScrollMin) {
        code = kEdgeOutside;
      } else if (bottom >= axis.m_nScrollMax) {
        code = kEdgeBelow;
      }
      break;
    default:
      break;
  }
  m_dBottom = h + m_dY - 1;
  const int32_t top = TruncToInt(m_dY);
  moved(top);
  m_nRow = top >> 5;
  m_nBottomRow = TruncToInt(m_dBottom) >> 5;
  return code;
}

inline void cGameObject::UpdateDrawRect(const cViewPlace& view) {
  // An auto-scrolling view moves by fractions: truncating both apart keeps
  // objects riding the screen from jittering by a dot.
  if (view.m_nAutoX)
    m_rcScreen.m_nLeft = TruncToInt(m_dX) - TruncToInt(view.m_dX) - m_nDrawOffX;
  else
    m_rcScreen.m_nLeft = TruncToInt(m_dX - view.m_dX - m_nDrawOffX);
  if (view.m_nAutoY)
    m_rcScreen.m_nTop = TruncToInt(m_dY) - TruncToInt(view.m_dY) - m_nDrawOffY;
  else
    m_rcScreen.m_nTop = TruncToInt(m_dY - view.m_dY - m_nDrawOffY);
  m_rcScreen.m_nRight = m_rcScreen.m_nLeft + m_nDrawW - 1;
  m_rcScreen.m_nBottom = m_rcScreen.m_nTop + m_nDrawH - 1;
}

inline bool cGameObject::IsInViewAxes(const cViewPlace& view, bool skipX, bool skipY) const {
  if (!skipX && !(m_dRight >= view.m_dX && view.m_dXEnd > m_dX)) return false;
  if (!skipY && !(m_dBottom >= view.m_dY && view.m_dYEnd > m_dY)) return false;
  return true;
}

int32_t CheckSpanAgainstRange(int32_t x, int32_t w, int32_t lo, int32_t hi, int32_t margin,
                              int32_t extendLeft, int32_t extendRight, bool fullWidth, bool heightRule,
                              const cGameObject& object);
// A stock picture slot or its system-memory copy 18 slots on, whichever the
// DirectDraw back end can draw from (game_object_draw.cpp).
int32_t ShotPictureSlot(int32_t slot, bool preferCopy);
// Choice 1..8 of a direction setting; 0 (and any unknown choice) faces the object's way.
int32_t InputDirectionCode(int32_t choice, bool facingRight);
// Degrees from the left, clockwise on the screen; 0 for an unknown code.
int32_t DirectionBaseAngle(int32_t code);
bool ContainsKey(const std::vector<int32_t>& keys, int32_t value);
