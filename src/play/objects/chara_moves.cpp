// The velocities the movement commands give a character: by direction, by
// angle, toward a point, turning back at ledges, aiming at an object, keeping
// on the screen, and the common tail that applies one.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/log.h"
#include "flows/flow_instance.h"
#include "platform/input/input_state.h"
#include "play/block_map.h"
#include "play/objects/aiming.h"
#include "play/objects/chara_base.h"
#include "play/play_context.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "project/command_data.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Below this a horizontal speed gives no facing.
constexpr double kFacingEpsilon = 0.00000001;

// Direction choices that depend on the facing.
constexpr int32_t kChoiceForward = 0;
constexpr int32_t kChoiceBackward = 1;
constexpr int32_t kChoiceForwardY = 4;
constexpr int32_t kChoiceBackwardY = 5;
constexpr int32_t kChoiceInput = 12;

// Point references.
constexpr int32_t kRefSpawn = 0;
constexpr int32_t kRefRelative = 1;
constexpr int32_t kRefAbsolute = 2;
constexpr int32_t kRefScreen = 3;

// View size in dots, used to find the screen edges in ScreenAvoidVelocity.
constexpr double kViewW = 640;
constexpr double kViewH = 480;

double Radians(double degrees) { return degrees * kPi / 180; }

bool IsLeftCode(int32_t code) {
  return code == kDirCodeLeft || code == kDirCodeUpLeft || code == kDirCodeDownLeft;
}
bool IsRightCode(int32_t code) {
  return code == kDirCodeRight || code == kDirCodeUpRight || code == kDirCodeDownRight;
}
bool IsUpCode(int32_t code) {
  return code == kDirCodeUp || code == kDirCodeUpLeft || code == kDirCodeUpRight;
}
bool IsDownCode(int32_t code) {
  return code == kDirCodeDown || code == kDirCodeDownLeft || code == kDirCodeDownRight;
}
bool IsDirectionCode(int32_t code) {
  return IsLeftCode(code) || IsRightCode(code) || code == kDirCodeUp || code == kDirCodeDown;
}

// Facing results are 1 for left, 2 for right and 0 for no change; ApplyMoveVelocity reads them the
// same way.
int32_t FacingOfCode(int32_t code) { return IsLeftCode(code) ? 1 : (IsRightCode(code) ? 2 : 0); }

// The choices of a direction setting with the facing applied; the others are codes.
int32_t FacingCode(int32_t choice, bool facingRight) {
  switch (choice) {
    case kChoiceForward:
      return facingRight ? kDirCodeRight : kDirCodeLeft;
    case kChoiceBackward:
      return facingRight ? kDirCodeLeft : kDirCodeRight;
    case kChoiceForwardY:
      return facingRight ? kDirCodeDown : kDirCodeUp;
    case kChoiceBackwardY:
      return facingRight ? kDirCodeUp : kDirCodeDown;
    default:
      return choice;
  }
}

// Whether a cell of the block map's row stops the character; cells off the map do not.
bool SolidAt(int32_t col, int32_t row, int32_t side) {
  cBlockMap& map = g_PlayField.BlockMap();
  if (col < 0 || col >= map.m_nColumns || row < 0 || row >= map.m_nRows) return false;
  // A map row takes 2 to the power m_nShift cells in memory, which can be more than m_nColumns:
  // column 5, row 3 with a shift of 8 is index 773. The column must be tested beforehand, as one
  // out of range could still give a valid index in another row.
  const int64_t index = int64_t{col} + (int64_t{row} << map.m_nShift);
  if (index < 0 || index >= static_cast<int64_t>(map.Size())) return false;
  return map.HitAt(static_cast<int32_t>(index), side) != 0;
}

double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

// Spreads clones over a fan: angle 30 with step 15 gives clone 2 an angle of 60, or 300 when
// mirrored. A mirrored 0 becomes 360 and is folded back to 0.
int32_t cCharaBase::MoveAngle(const cCommandInstance& instance) const {
  const cEdMove* move = instance.m_pCommand ? instance.m_pCommand->m_pMove.get() : nullptr;
  if (!move) return 0;
  int64_t angle = int64_t{move->m_nAngle} + int64_t{move->m_nAngleStep} * m_nCloneIndex;
  if (move->m_bMirrorAngle && MirroredStart()) angle = 360 - angle;
  if (angle > 359) angle %= 360;
  return static_cast<int32_t>(angle);
}

// Joins blocks and dots into one offset per axis, each mirrored only if its own flag is set.
// Without move settings the instance keeps its earlier target.
void cCharaBase::MoveTargetOffset(cCommandInstance& instance) const {
  const cEdMove* move = instance.m_pCommand ? instance.m_pCommand->m_pMove.get() : nullptr;
  if (!move) return;
  int32_t x = move->m_nTargetBlockX * kCellDots + move->m_nTargetDotX;
  int32_t y = move->m_nTargetBlockY * kCellDots + move->m_nTargetDotY;
  if (MirroredStart()) {
    if (move->m_bMirrorX) x = -x;
    if (move->m_bMirrorY) y = -y;
  }
  instance.m_nTargetX = x;
  instance.m_nTargetY = y;
}

// Only the input choice needs a lookup: live reads the first input device now, otherwise the
// direction kept by the current flow is used. Without a context, flow or device the input stays 0.
int32_t cCharaBase::ResolveDirection(int32_t choice, bool live, bool verticalAllowed) const {
  if (choice != kChoiceInput) return FacingCode(choice, m_bFacingRight != 0);
  int32_t input = 0;
  if (live && m_pContext) {
    const std::vector<cInputState>& inputs = Context().Inputs();
    if (!inputs.empty()) input = CurrentInputDirection(inputs.front());
  } else if (!live && m_pContext && Context().m_pCurFlow) {
    input = Context().m_pCurFlow->m_nInputDir;
  }
  int32_t code = InputDirectionCode(input, m_bFacingRight != 0);
  // A character that may not move vertically turns a diagonal input into plain left or right, so
  // DirectionVelocity gives it full speed instead of the diagonal share. Pure up and down pass
  // through.
  if (!verticalAllowed) {
    if (IsLeftCode(code)) code = kDirCodeLeft;
    if (IsRightCode(code)) code = kDirCodeRight;
  }
  return code;
}

// The direction comes from the flow's stored input, not the live one. A code that is no direction
// leaves velocity and facing at 0, and so does not turn the character.
void cCharaBase::DirectionVelocity(double& vx, double& vy, int32_t& facing, double speed,
                                   int32_t choice) const {
  vx = vy = 0;
  facing = 0;
  const int32_t code = ResolveDirection(choice, false, m_bFloating != 0);
  if (!IsDirectionCode(code)) return;
  // Relies on the diagonal codes being numbered from kDirCodeUpLeft upward, after the straight
  // ones; renumbering them would break the speed split.
  const bool diagonal = code >= kDirCodeUpLeft;
  const double part = diagonal ? speed * kDiagonal : speed;
  if (IsLeftCode(code)) vx = -part;
  if (IsRightCode(code)) vx = part;
  if (m_bFloating) {
    if (IsUpCode(code)) vy = -part;
    if (IsDownCode(code)) vy = part;
  }
  if (!FacingFixed()) facing = FacingOfCode(code);
}

void cCharaBase::AngleVelocity(double& vx, double& vy, int32_t& facing, double speed, int32_t choice,
                               int32_t angle) const {
  vx = vy = 0;
  facing = 0;
  const int32_t code = ResolveDirection(choice, false, m_bFloating != 0);
  if (!IsDirectionCode(code)) return;
  const int16_t a = static_cast<int16_t>(DirectionBaseAngle(code) + angle);
  // Angle 0 points left and 90 up, since both parts are negated and y grows downward: 180 gives
  // +speed on x. A character that is not floating keeps only the horizontal part, so 60 degrees
  // moves it at half speed.
  vx = -speed * std::cos(Radians(a));
  if (m_bFloating) vy = -speed * std::sin(Radians(a));
  // Facing follows the direction code, not the final angle, so an added angle that reverses the
  // movement does not turn the character.
  if (!FacingFixed()) facing = FacingOfCode(code);
}

// Heads straight for a point. Both axes are first expressed as a distance from the character's
// centre, then scaled so that the whole velocity has the given speed. The remaining time is
// written only when it is to come from the distance.
void cCharaBase::PointVelocity(double& vx, double& vy, int32_t& facing, double speed, double x, double y,
                               const cEdMove& move, int32_t& remaining) const {
  vx = vy = 0;
  facing = 0;
  const double sx = g_PlayField.ScrollX().m_dPosition;
  const double sy = g_PlayField.ScrollY().m_dPosition;
  // Screen centre plus scroll gives the centre in map coordinates, the system in which the spawn
  // and absolute references are measured.
  const double cx = ScreenCenterX() + sx;
  const double cy = ScreenCenterY() + sy;
  auto along = [&](bool used, double offset, double spawn, double scroll, double centre) -> double {
    if (!used) return 0;
    switch (move.m_nPointRef) {
      case kRefSpawn:
        return spawn + offset - centre;
      case kRefRelative:
        // A relative offset is already a distance, so the centre is not subtracted.
        return offset;
      case kRefAbsolute:
        return kMapMarginCells * kCellDots + offset + 16 - centre;
      case kRefScreen:
        return scroll + offset + 16 - centre;
      default:
        return 0;
    }
  };
  const double dx = along(move.m_bUseX != 0, x, m_dSpawnX, sx, cx);
  const double dy = along(move.m_bUseY != 0, y, m_dSpawnY, sy, cy);
  const double d = std::sqrt(dx * dx + dy * dy);
  // Already on the point, or a damaged distance: leaves without velocity, which also avoids
  // dividing by 0.
  if (d == 0 || !std::isfinite(d)) return;
  // With dx 30, dy 40 and speed 5 the distance is 50 and the velocity 3, 4. A locked axis loses
  // its part, but its distance still counts, so the other axis does not speed up.
  if (!move.m_bLockX) vx = speed * dx / d;
  if (!move.m_bLockY) vy = speed * dy / d;
  if (!FacingFixed()) facing = vx < -kFacingEpsilon ? 1 : (vx > kFacingEpsilon ? 2 : 0);
  if (move.m_bTimeFromDistance && speed != 0) {
    // 52 dots at speed 5 give 10 whole steps. When less than one step is left and arrival is
    // checked, the used, unlocked axes stop so that the character does not overshoot.
    remaining = TruncToInt(std::fabs(d) / std::fabs(speed));
    if (move.m_bCheckArrival && remaining < 1) {
      if (move.m_bUseX && !move.m_bLockX) {
        vx = 0;
        facing = 0;
      }
      if (move.m_bUseY && !move.m_bLockY) vy = 0;
    }
  }
}

// Walks on until a ledge or a push turns it. The ledge test only reports a new facing, and the
// velocity of this step keeps the old direction; a push reverses both at once.
void cCharaBase::TurnBackVelocity(cCommandInstance& instance) {
  double vx = FacingSign() * instance.m_dSpeed;
  int32_t facing = 0;
  if (!m_bPushed) {
    const cBlockMap& map = g_PlayField.BlockMap();
    // Looks just below the feet and divides by 32: a bottom of 319 gives 320 and so row 10. The
    // clamp below makes a walker at the map's lower end read the last row.
    int32_t row = TruncToInt(m_dBottom + 1.1) >> 5;
    if (row > map.m_nRows - 1) row = map.m_nRows - 1;
    const bool left = SolidAt(m_nCol, row, m_nSide);
    const bool right = SolidAt(m_nRightCol, row, m_nSide);
    // Ground under only one side means the other hangs over a ledge, so it faces the supported
    // side. Ground under both or neither changes nothing.
    if (left && !right) facing = 1;
    if (!left && right) facing = 2;
  } else {
    facing = m_bFacingRight ? 1 : 2;
    vx = -vx;
    if (const cCharaBase* ridden = FindCharaByKey(m_nRiddenKey)) {
      // The block it rides moved it by d this step; against that motion the
      // walker must also undo it.
      const double d = ridden->m_dX - m_RiddenBox.m_dLeft;
      // Walker facing right, block moved by -2: -4 is added to the reversed speed. Had the block
      // moved by 3, just 3 would be added.
      vx += (m_bFacingRight && d < 0) || (!m_bFacingRight && d > 0) ? 2 * d : d;
    }
  }
  // The push is used up here; left set, it would turn the walker round again on the next call.
  m_bPushed = 0;
  instance.m_dVelocityX = vx;
  instance.m_dVelocityY = 0;
  instance.m_nDirResult = facing;
}

void cCharaBase::MoveTowardObject(cCommandInstance& instance, const cEdMove& move, const cGameObject* object,
                                  double x, double y) {
  const bool locked = m_bScreenLocked != 0;
  const bool arrival = move.m_bCheckArrival != 0;
  // Both axes locked moves as a lock on y does: horizontally.
  if (move.m_bLockY)
    MoveTowardX(*this, instance, object, x, locked, arrival);
  else if (move.m_bLockX)
    MoveTowardY(*this, instance, object, y, locked, arrival);
  else
    MoveTowardPoint(*this, instance, object, x, y, locked, arrival);
}

// Acts only near the edge opposite to the direction: a left choice moves the character when it is
// close to the right edge, and does nothing elsewhere.
void cCharaBase::ScreenAvoidVelocity(cCommandInstance& instance, const cEdMove& move) const {
  (void)move;
  const int32_t code = FacingCode(instance.m_nDir, m_bFacingRight != 0);
  const bool left = IsLeftCode(code), right = IsRightCode(code);
  const bool up = IsUpCode(code), down = IsDownCode(code);
  const double v = instance.m_dSpeed;
  double vx = 0, vy = 0;
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  const double c = ax.m_dSpeed;
  const cScreenRect& r = m_rcScreen;
  if (c == 0 || ax.m_bHeld) {
    // The left side must lie beyond 608, so a character at 610 moves and one at 600 does not.
    if (left && r.m_nLeft > kViewW - 32) vx = -v;
    if (right && r.m_nRight < 32) vx = v;
    if (up && r.m_nTop > kViewH - 32) vy = -v;
    if (down && r.m_nBottom < 32) vy = v;
  } else {
    const double e = ay.m_dSpeed;
    const double px = ax.m_dPosition, py = ay.m_dPosition;
    const double W = ax.m_nMapSize, H = ay.m_nMapSize;
    // The scroll speed is added so that v holds on the screen: scrolling by 2 with v 3 gives -1 on
    // the map, which is -3 on the screen. The edge zone grows by the scroll speed plus 1, and the
    // position tests limit this to a view that has not reached the ends of the map.
    if (left && r.m_nLeft > kViewW - 32 - std::fabs(c + 1) && px > 0 && c + px <= W - kViewW) vx = c - v;
    if (right && std::fabs(c + 1) + 32 > r.m_nRight && c + px > 0 && px < W - kViewW) vx = c + v;
    if (up && r.m_nTop > kViewH - 32 - std::fabs(e + 1) && py > 0 && e + py <= H - kViewH) vy = e - v;
    if (down && std::fabs(e + 1) + 32 > r.m_nBottom && e + py > 0 && py < H - kViewH) vy = e + v;
  }
  instance.m_dVelocityX = vx;
  instance.m_dVelocityY = vy;
  instance.m_nDirResult = 0;
}

// Last step shared by the moves: sets the facing, then the velocity, then the walking animation.
// force overrides a fixed facing, but not the command's own wish to keep it.
void cCharaBase::ApplyMoveVelocity(double vx, double vy, int32_t facing, const cCommandInstance& instance,
                                   const cEdMove& move, bool force) {
  if (!std::isfinite(vx) || !std::isfinite(vy)) {
    // A damaged setting (a turn factor or distance out of range) must not
    // carry the character off the map.
    static std::atomic<bool> said{false};
    LogLineOnce(said, "ApplyMoveVelocity: a velocity that is not a number is taken as 0");
    vx = Finite(vx);
    vy = Finite(vy);
  }
  if ((!FacingFixed() || force) && !move.m_bKeepFacing) {
    if (facing == 1) m_bFacingRight = 0;
    if (facing == 2) m_bFacingRight = 1;
  }
  if (!move.m_bInertia) {
    // Added rather than assigned, so what other moves gave in the same pass is kept.
    m_dVX += vx;
    m_dVY += vy;
  } else {
    const double limit = std::fabs(instance.m_dSpeed2);
    auto accelerate = [&](double& own, double v, int32_t& friction) {
      // Inertia changes a lasting speed bit by bit. Against the present motion the step is scaled
      // by the turn factor and friction stays as it was; otherwise friction is switched off. An
      // own speed of 3 plus a step of 2 under a limit of 4 ends at 4.
      double a = PerFrameSpeed(v);
      if ((own < 0 && v > 0) || (own > 0 && v < 0))
        a = Finite(a * move.m_dTurnFactor);
      else
        friction = 0;
      own += a;
      if (own > limit) own = limit;
      if (own < -limit) own = -limit;
    };
    accelerate(m_dMoveVX, vx, m_bFrictionX);
    accelerate(m_dMoveVY, vy, m_bFrictionY);
  }
  if (!move.m_bNoWalkAnim) {
    m_bMoved = 1;
    m_Anim.ChangePattern(m_bFloating ? 3 : 1, false);
  }
}
