// Base of every object that moves on the play field: its box and velocity in
// map dots, its animation and zoom, its screen rectangle, and the geometry
// every movement uses (clamps with edge codes, steps, views, range, blocks).
#pragma once
#include <cstdint>
#include <vector>

#include "play/display/anim_sequencer.h"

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

  // Edges touching count as overlapping.
  bool Overlaps(const cRectD& other) const {
    return m_dLeft <= other.m_dRight && m_dRight >= other.m_dLeft && m_dTop <= other.m_dBottom &&
           m_dBottom >= other.m_dTop;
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
  int32_t m_nKey = 0;
  int32_t m_nLifetime = 0;  // sub-steps; kUnlimitedLifetime means unlimited
  int32_t m_bFacingRight = 0;
  int16_t m_nCloneIndex = 0;
  int32_t m_nGraphic = 0;
  cAnimSequencer m_Anim;
  cScreenRect m_rcScreen;
  int32_t m_nDrawOffX = 0;
  int32_t m_nDrawOffY = 0;
  int32_t m_nDrawW = 0;
  int32_t m_nDrawH = 0;
  int32_t m_nBaseDrawOffX = 0;
  int32_t m_nBaseDrawOffY = 0;
  int32_t m_nBaseDrawW = 0;
  int32_t m_nBaseDrawH = 0;
  int32_t m_nController = 0;  // 0 hero-controlled, 1 computer-controlled
  int32_t m_nPlayerNo = 0;
  int32_t m_nSide = 0;
  double m_dX = 0.0;
  double m_dY = 0.0;
  double m_dRight = 0.0;
  double m_dBottom = 0.0;
  int32_t m_nCol = 0;
  int32_t m_nRow = 0;
  int32_t m_nRightCol = 0;
  int32_t m_nBottomRow = 0;
  double m_dVX = 0.0;
  double m_dVY = 0.0;
  double m_dMoveVX = 0.0;
  double m_dMoveVY = 0.0;
  double m_dFriction = 0.0;
  int32_t m_bFrictionX = 0;
  int32_t m_bFrictionY = 0;
  int32_t m_bScreenLocked = 0;
  int32_t m_nW = 0;
  int32_t m_nH = 0;
  int32_t m_nBaseW = 0;
  int32_t m_nBaseH = 0;
  int32_t m_bFloating = 0;
  int8_t m_nBlockMode = 0;  // 0 passes through blocks, 1 and 2 collide
  int32_t m_bAppeared = 0;
  int32_t m_bInView = 0;
  int8_t m_bAppearedOnce = 0;

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_nKey, m_dX, m_dY, m_dRight, m_dBottom, m_dVX, m_dVY, m_dMoveVX, m_dMoveVY, m_bFacingRight,
      m_bFloating, m_bAppeared, m_bInView, m_nLifetime);
  }
};

constexpr int32_t kUnlimitedLifetime = 2147483647;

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
  void ApplyGravity();
  void ApplyFriction(double& speed, bool enabled) const;
  int32_t FacingSign() const { return m_bFacingRight ? 1 : -1; }

  void UpdateScreenRect();
  void UpdateDrawRect();
  bool IsInView() const;
  bool IsInViewAxes(bool skipX, bool skipY) const;
  bool IsInsideStage(bool wholeMap) const;
  bool IsOutOfRange(const cOffscreenRule& rule) const;
  bool CornerBlockTest() const;

  // Screen centre of the drawn picture.
  int32_t ScreenCenterX() const { return m_rcScreen.m_nLeft + (m_nDrawW >> 1); }
  int32_t ScreenCenterY() const { return m_rcScreen.m_nTop + (m_nDrawH >> 1); }
};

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
