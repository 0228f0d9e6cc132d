/*
 * Fills a play object's fields, scales its box with the zoom, moves it within the scroll axes'
 * limits and tests it against stage, view and blocks. The base sizes are set once by Setup, and
 * SetZoom multiplies them afresh, so repeated zooms gather no error. The clamps and steps also
 * refresh the right and bottom edges and the block cells; the stage, range and corner tests read
 * those, so a position written directly needs a clamp before them.
 */
#include "play/objects/game_object.h"

#include "play/block_map.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "project/stage_data.h"

// Only the shared field base is copied; whatever a derived class adds keeps its own value.
void cGameObject::AssignCommon(const cGameObject& other) {
  static_cast<cGameObjectFields&>(*this) = static_cast<const cGameObjectFields&>(other);
}

// The hooks do nothing by default. Rescale calls the first two, and the clamps and steps call the
// OnMoved pair.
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

// Position, far edges and block cells are left untouched, so the caller must place and clamp the
// object. Current and base sizes start equal, which is zoom 1.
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
  // Without patterns the animation keeps its earlier state.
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
    // An unknown form leaves both fields as they were.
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
  // The new sizes must be in place by now, as the clamp inside works with m_nW.
  Rescale(newZoom, oldZoom);
}

void cGameObject::Rescale(int32_t newZoom, int32_t oldZoom) {
  RecentreX(newZoom, oldZoom);
  AdjustYForZoom(newZoom, oldZoom);
  ScaleHitBoxes(newZoom);
}

void cGameObject::RecentreX(int32_t newZoom, int32_t oldZoom) {
  // Keeps the centre in place: a base width of 32 going from zoom 1 to 2 moves the left edge 16
  // dots left while the box grows to 64.
  m_dX -= (newZoom - oldZoom) * (m_nBaseW >> 1);
  ClampX(2);
}

// The hook runs when m_dRight is already new but the block columns are still those from before the
// move.
int32_t cGameObject::ClampX(int32_t mode) {
  return ClampXThen(mode, [this](int32_t) { OnMovedX(); });
}

int32_t cGameObject::ClampY(int32_t mode) {
  return ClampYThen(mode, [this](int32_t) { OnMovedY(); });
}

int32_t cGameObject::StepX(int32_t mode) {
  return StepXThen(mode, [this](int32_t) { OnMovedX(); });
}

int32_t cGameObject::StepY(int32_t mode) {
  return StepYThen(mode, [this](int32_t) { OnMovedY(); });
}

void cGameObject::ApplyGravity() {
  // The sum is not capped here; the next StepY limits it before moving.
  if (!m_bFloating) m_dVY += g_PlayField.m_dGravity;
}

void cGameObject::UpdateScreenRect() {
  const double sx = g_PlayField.ScrollX().m_dPosition;
  const double sy = g_PlayField.ScrollY().m_dPosition;
  // The scroll position is truncated first: 100.5 with a scroll of 10.7 and no offset gives 90,
  // where one truncation of the difference would give 89.
  m_rcScreen.m_nLeft = TruncToInt(m_dX - m_nDrawOffX - TruncToInt(sx));
  m_rcScreen.m_nRight = m_rcScreen.m_nLeft + m_nDrawW - 1;
  m_rcScreen.m_nTop = TruncToInt(m_dY - m_nDrawOffY - TruncToInt(sy));
  m_rcScreen.m_nBottom = m_rcScreen.m_nTop + m_nDrawH - 1;
}

bool cGameObject::IsInsideStage(bool wholeMap) const {
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  if (wholeMap) return m_dX >= 0 && m_dRight < ax.m_nMapSize && m_dY >= 0 && ay.m_nMapSize > m_dBottom;
  return ax.m_nStageMin <= m_dX && ax.m_nStageMax > m_dRight && ay.m_nStageMin <= m_dY &&
         ay.m_nStageMax > m_dBottom;
}

// Margins count blocks of 32 dots around the 640x480 view: with the scroll at 320 and a left
// margin of 2, an object is out once its right edge is at 256 or less.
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
  // Whatever the rule's sides say, touching the map border counts as out; this catches objects
  // that map clamp mode 2 holds there.
  return m_dX <= 0 || m_dRight >= ax.m_nMapSize - 1 || m_dY <= 0 || m_dBottom >= ay.m_nMapSize - 1;
}

bool cGameObject::CornerBlockTest() const {
  bool plain;
  return CornerBlockTest(plain);
}

bool cGameObject::CornerBlockTest(bool& plain) const {
  const cHitReader hits(g_PlayField.BlockMap());
  const int32_t shift = g_PlayField.ScrollX().m_nShift;
  const int32_t corners[4][2] = {
      {m_nCol, m_nRow}, {m_nCol, m_nBottomRow}, {m_nRightCol, m_nRow}, {m_nRightCol, m_nBottomRow}};
  plain = true;
  for (const auto& corner : corners) {
    bool cellPlain;
    const int32_t hit = hits.Hit(cBlockMap::Index(corner[0], corner[1], shift), m_nSide, cellPlain);
    // Covers just the corners asked up to the first hit, since a hit returns at once.
    plain &= cellPlain;
    if (hit != 0) return true;
  }
  return false;
}

// The span starts as the centre point and grows per side: x 100, w 32 and extendRight 50 give 116
// to 182. Both ends are inclusive.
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
  // The upper margin is dropped when the box height plus the margin reaches the drawn height.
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
    // Left shares this answer with unknown codes.
    default:
      return 0;
  }
}

bool ContainsKey(const std::vector<int32_t>& keys, int32_t value) {
  for (int32_t key : keys)
    if (key == value) return true;
  return false;
}
