#include "play/objects/game_object.h"

#include "play/block_map.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "project/stage_data.h"

void cGameObject::AssignCommon(const cGameObject& other) {
  static_cast<cGameObjectFields&>(*this) = static_cast<const cGameObjectFields&>(other);
}

void cGameObject::ScaleHitBoxes(int32_t) {}
void cGameObject::AdjustYForZoom(int32_t, int32_t) {}
void cGameObject::OnMovedX() {}
void cGameObject::OnMovedY() {}
void cGameObject::SetCenter(double, double) {}
void cGameObject::ArriveAt(int32_t, int32_t, cCommandInstance*) {}
void cGameObject::SetCenterX(double) {}
void cGameObject::ArriveAtX(int32_t, cCommandInstance*) {}
void cGameObject::SetCenterY(double) {}
void cGameObject::ArriveAtY(int32_t, cCommandInstance*) {}

void cGameObject::Setup(int32_t key, int32_t controller, int32_t playerNo, int32_t side, int32_t graphic,
                        const cAnimFrame* const* patterns, int32_t startPattern, int32_t drawOffX,
                        int32_t drawOffY, int32_t boxW, int32_t boxH, int32_t drawW, int32_t drawH,
                        bool facingRight, int32_t form, int16_t cloneIndex) {
  m_nKey = key;
  m_nController = controller;
  m_nPlayerNo = playerNo;
  m_nSide = side;
  m_nGraphic = graphic;
  m_nLifetime = kUnlimitedLifetime;
  if (patterns) {
    m_Anim.LoadPatterns(patterns);
    m_Anim.SetPattern(startPattern, true);
  }
  m_nDrawOffX = m_nBaseDrawOffX = drawOffX;
  m_nDrawOffY = m_nBaseDrawOffY = drawOffY;
  m_nW = m_nBaseW = boxW;
  m_nH = m_nBaseH = boxH;
  m_nDrawW = m_nBaseDrawW = drawW;
  m_nDrawH = m_nBaseDrawH = drawH;
  m_dVX = m_dVY = 0.0;
  m_dMoveVX = m_dMoveVY = 0.0;
  m_bFacingRight = facingRight ? 1 : 0;
  m_nCloneIndex = cloneIndex;
  m_bAppeared = 0;
  m_bInView = 0;
  m_bAppearedOnce = 0;
  SetForm(form);
}

void cGameObject::SetForm(int32_t form) {
  switch (form) {
    case 0:
      m_bFloating = 0;
      m_nBlockMode = 1;
      break;
    case 1:
      m_bFloating = 1;
      m_nBlockMode = 0;
      break;
    case 2:
      m_bFloating = 1;
      m_nBlockMode = 1;
      break;
    case 3:
      m_bFloating = 1;
      m_nBlockMode = 2;
      break;
    default:
      break;
  }
}

void cGameObject::SetZoom(int32_t newZoom, int32_t oldZoom) {
  if (newZoom == oldZoom) return;
  m_nW = newZoom * m_nBaseW;
  m_nH = newZoom * m_nBaseH;
  m_nDrawOffX = newZoom * m_nBaseDrawOffX;
  m_nDrawOffY = newZoom * m_nBaseDrawOffY;
  m_nDrawW = newZoom * m_nBaseDrawW;
  m_nDrawH = newZoom * m_nBaseDrawH;
  Rescale(newZoom, oldZoom);
}

void cGameObject::Rescale(int32_t newZoom, int32_t oldZoom) {
  RecentreX(newZoom, oldZoom);
  AdjustYForZoom(newZoom, oldZoom);
  ScaleHitBoxes(newZoom);
}

void cGameObject::RecentreX(int32_t newZoom, int32_t oldZoom) {
  m_dX -= (newZoom - oldZoom) * (m_nBaseW >> 1);
  ClampX(2);
}

int32_t cGameObject::ClampX(int32_t mode) {
  const cScrollAxis& axis = g_PlayField.ScrollX();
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
  OnMovedX();
  m_nCol = TruncToInt(m_dX) >> 5;
  m_nRightCol = TruncToInt(m_dRight) >> 5;
  return code;
}

int32_t cGameObject::ClampY(int32_t mode) {
  const cScrollAxis& axis = g_PlayField.ScrollY();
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
  OnMovedY();
  m_nRow = TruncToInt(m_dY) >> 5;
  m_nBottomRow = TruncToInt(m_dBottom) >> 5;
  return code;
}

namespace {

double LimitSpeed(double v) {
  const double limit = g_PlayField.m_dMaxSpeed;
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return v;
}

}  // namespace

int32_t cGameObject::StepX(int32_t mode) {
  m_dVX = LimitSpeed(m_dVX);
  m_dX += m_dVX;
  int32_t code = ClampX(mode);
  return code >= kEdgeOutside && code <= kEdgeBorder ? code : kEdgeInside;
}

int32_t cGameObject::StepY(int32_t mode) {
  m_dVY = LimitSpeed(m_dVY);
  m_dY += m_dVY;
  int32_t code = ClampY(mode);
  return code >= kEdgeOutside && code <= kEdgeBottom ? code : kEdgeInside;
}

void cGameObject::ApplyGravity() {
  if (!m_bFloating) m_dVY += g_PlayField.m_dGravity;
}

void cGameObject::ApplyFriction(double& speed, bool enabled) const {
  if (!enabled) return;
  if (speed > 0) {
    speed -= m_dFriction;
    if (speed < 0) speed = 0;
  } else if (speed < 0) {
    speed += m_dFriction;
    if (speed > 0) speed = 0;
  }
}

void cGameObject::UpdateScreenRect() {
  const double sx = g_PlayField.ScrollX().m_dPosition;
  const double sy = g_PlayField.ScrollY().m_dPosition;
  m_rcScreen.m_nLeft = TruncToInt(m_dX - m_nDrawOffX - TruncToInt(sx));
  m_rcScreen.m_nRight = m_rcScreen.m_nLeft + m_nDrawW - 1;
  m_rcScreen.m_nTop = TruncToInt(m_dY - m_nDrawOffY - TruncToInt(sy));
  m_rcScreen.m_nBottom = m_rcScreen.m_nTop + m_nDrawH - 1;
}

void cGameObject::UpdateDrawRect() {
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  // An auto-scrolling view moves by fractions: truncating both apart keeps
  // objects riding the screen from jittering by a dot.
  if (ax.m_nAuto)
    m_rcScreen.m_nLeft = TruncToInt(m_dX) - TruncToInt(ax.m_dPosition) - m_nDrawOffX;
  else
    m_rcScreen.m_nLeft = TruncToInt(m_dX - ax.m_dPosition - m_nDrawOffX);
  if (ay.m_nAuto)
    m_rcScreen.m_nTop = TruncToInt(m_dY) - TruncToInt(ay.m_dPosition) - m_nDrawOffY;
  else
    m_rcScreen.m_nTop = TruncToInt(m_dY - ay.m_dPosition - m_nDrawOffY);
  m_rcScreen.m_nRight = m_rcScreen.m_nLeft + m_nDrawW - 1;
  m_rcScreen.m_nBottom = m_rcScreen.m_nTop + m_nDrawH - 1;
}

bool cGameObject::IsInView() const { return IsInViewAxes(false, false); }

bool cGameObject::IsInViewAxes(bool skipX, bool skipY) const {
  const double sx = g_PlayField.ScrollX().m_dPosition;
  const double sy = g_PlayField.ScrollY().m_dPosition;
  if (!skipX && !(m_dRight >= sx && sx + 640 > m_dX)) return false;
  if (!skipY && !(m_dBottom >= sy && sy + 480 > m_dY)) return false;
  return true;
}

bool cGameObject::IsInsideStage(bool wholeMap) const {
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  if (wholeMap) return m_dX >= 0 && m_dRight < ax.m_nMapSize && m_dY >= 0 && ay.m_nMapSize > m_dBottom;
  return ax.m_nStageMin <= m_dX && ax.m_nStageMax > m_dRight && ay.m_nStageMin <= m_dY &&
         ay.m_nStageMax > m_dBottom;
}

bool cGameObject::IsOutOfRange(const cOffscreenRule& rule) const {
  if (m_bInView) return false;
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  const double sx = ax.m_dPosition;
  const double sy = ay.m_dPosition;
  if (rule.m_bLeft && TruncToInt(sx - rule.m_nMarginLeft * 32) >= m_dRight) return true;
  if (rule.m_bRight && TruncToInt(sx + rule.m_nMarginRight * 32 + 640) <= m_dX) return true;
  if (rule.m_bBottom && TruncToInt(sy + rule.m_nMarginBottom * 32 + 480) <= m_dY) return true;
  if (rule.m_bTop && TruncToInt(sy - rule.m_nMarginTop * 32) >= m_dBottom) return true;
  return m_dX <= 0 || m_dRight >= ax.m_nMapSize - 1 || m_dY <= 0 || m_dBottom >= ay.m_nMapSize - 1;
}

bool cGameObject::CornerBlockTest() const {
  const cHitReader hits(g_PlayField.BlockMap());
  const int32_t shift = g_PlayField.ScrollX().m_nShift;
  const int32_t corners[4][2] = {
      {m_nCol, m_nRow}, {m_nCol, m_nBottomRow}, {m_nRightCol, m_nRow}, {m_nRightCol, m_nBottomRow}};
  for (const auto& corner : corners) {
    if (hits.Hit(cBlockMap::Index(corner[0], corner[1], shift), m_nSide) != 0) return true;
  }
  return false;
}

int32_t CheckSpanAgainstRange(int32_t x, int32_t w, int32_t lo, int32_t hi, int32_t margin,
                              int32_t extendLeft, int32_t extendRight, bool fullWidth, bool heightRule,
                              const cGameObject& object) {
  const int32_t half = w >> 1;
  const int32_t c = x + half;
  int32_t start = extendLeft != 0 ? c - half - extendLeft : c;
  int32_t end = extendRight != 0 ? c + half + extendRight : c;
  if (fullWidth && extendLeft == 0 && extendRight == 0) {
    start = c - half;
    end = c + half;
  }
  int32_t high = hi - margin;
  if (heightRule && !g_PlayField.m_bSpanHeightRuleOff &&
      TruncToInt(object.m_dBottom - object.m_dY) + margin + 1 >= object.m_nDrawH)
    high = hi;
  return start <= high && lo + margin <= end ? 1 : 0;
}

int32_t InputDirectionCode(int32_t choice, bool facingRight) {
  static constexpr int32_t kCodes[8] = {kDirCodeLeft,   kDirCodeRight,    kDirCodeUp,      kDirCodeDown,
                                        kDirCodeUpLeft, kDirCodeDownLeft, kDirCodeUpRight, kDirCodeDownRight};
  if (choice >= 1 && choice <= 8) return kCodes[choice - 1];
  return facingRight ? kDirCodeRight : kDirCodeLeft;
}

int32_t DirectionBaseAngle(int32_t code) {
  switch (code) {
    case kDirCodeRight:
      return 180;
    case kDirCodeUp:
      return 90;
    case kDirCodeDown:
      return 270;
    case kDirCodeUpLeft:
      return 45;
    case kDirCodeDownLeft:
      return 315;
    case kDirCodeUpRight:
      return 135;
    case kDirCodeDownRight:
      return 225;
    default:
      return 0;
  }
}

bool ContainsKey(const std::vector<int32_t>& keys, int32_t value) {
  for (int32_t key : keys)
    if (key == value) return true;
  return false;
}
