/*
 * Turns speeds, strengths and target positions into velocities, and picks the character to aim at.
 * A MoveToward function takes a point, such as one from OffsetPoint, writes velocity and direction
 * into the command instance and, on arrival, hands over to the object. The searches share one
 * filter test and one distance loop. Scroll speeds, sub-step count and carry mode come from
 * g_PlayField, so equal arguments can give other results as the stage scrolls.
 */
#include "play/objects/aiming.h"

#include <cmath>

#include "flows/flow_instance.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "project/command_data.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Solves b * v * v + v = 32 * part for v, b being the sub-step count: with b = 5 and part = 1.5,
// (sqrt(961) - 1) / 10 gives 3, and 5 * 9 + 3 is 48. A negative part is solved as its mirror
// image.
double LaunchSpeed(double part) {
  const double b = g_PlayField.SubSteps();
  if (part > 0) return (std::sqrt(1 + 128 * b * part) - 1) / (2 * b);
  if (part < 0) return -(std::sqrt(1 - 128 * b * part) - 1) / (2 * b);
  return 0;
}

// The phase counts in sub-steps, so with 4 of them a turn is 1440 and 1439 + 2 wraps to 1. The
// single subtraction expects an increment between 0 and one turn.
void AdvancePhase(double& phase, double increment) {
  const double turn = 360 * g_PlayField.SubSteps();
  phase += increment;
  if (phase >= turn) phase -= turn;
}

int32_t DirectionOf(double vx) { return vx < 0 ? 1 : (vx > 0 ? 2 : 0); }

// Solves the velocity of speed |(vx, vy)| that meets a target riding the
// scroll; leaves the plain aimed velocity where there is no solution.
void SolveIntercept(double& vx, double& vy, double fromX, double fromY, double toX, double toY) {
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  const double sx = ax.m_bHeld ? 0.0 : ax.m_dSpeed;
  const double sy = ay.m_bHeld ? 0.0 : ay.m_dSpeed;
  const double dx = toX - fromX;
  const double dy = toY - fromY;
  const double V = std::sqrt(vx * vx + vy * vy);
  if (std::fabs(dy) < std::fabs(dx)) {
    if (dx * dx == 0) return;
    const double k = dy / dx;
    const double W = 1 + k * k;
    if (W == 0) return;
    // The velocity relative to the scroll must lie along the line of sight, vy - sy = k * (vx -
    // sx); put into vx * vx + vy * vy = V * V, this gives the quadratic whose larger root is u.
    // For dx = 100, dy = 0, V = 5 and a scroll of 3 on y alone: Y = 0, Q = -16, D = 64, u = 4, T =
    // 25 and vy = 3.
    const double Y = 2 * k * k * sx - 2 * k * sy;
    const double Q = (sy - k * sx) * (sy - k * sx) - V * V;
    const double D = Y * Y - 4 * W * Q;
    if (D < 0) return;  // the scroll outruns the shot across the line of sight
    const double u = (Y + std::sqrt(D)) / (2 * W);
    vx = dx >= 0 ? u : -u;
    if (sx - vx == 0) return;
    // T is the time at which shot and target share the same x; vy then makes them share y at that
    // time too.
    const double T = (fromX - toX) / (sx - vx);
    if (T == 0) return;
    vy = (T * sy + dy) / T;
  } else {
    if (dy * dy == 0) return;
    const double m = dx / dy;
    const double W = 1 + m * m;
    if (W == 0) return;
    const double Y = 2 * m * m * sy - 2 * m * sx;
    const double Q = (sx - m * sy) * (sx - m * sy) - V * V;
    const double D = Y * Y - 4 * W * Q;
    if (D < 0) return;
    const double u = (Y + std::sqrt(D)) / (2 * W);
    vy = dy >= 0 ? u : -u;
    if (sy - vy == 0) return;
    const double T = (fromY - toY) / (sy - vy);
    if (T == 0) return;
    vx = (T * sx + dx) / T;
  }
}

void AddApplyingScroll(double& vx, double& vy, double sign) {
  const cScrollAxis& ax = g_PlayField.ScrollX();
  const cScrollAxis& ay = g_PlayField.ScrollY();
  if (ax.SpeedApplies()) vx += sign * ax.m_dSpeed;
  if (ay.SpeedApplies()) vy += sign * ay.m_dSpeed;
}

}  // namespace

double PerFrameSpeed(double v) { return v / g_PlayField.SubSteps() / 60; }

// Splits the strength by each axis's share of |dx| + |dy|: strength 3 with dx = dy gives 1.5 each.
// Strength 0 leaves the outputs as they were, while a zero distance sets them to 0.
void ComputeLaunchSpeeds(double& outX, double& outY, int8_t strength, double dx, double dy) {
  if (strength == 0) return;
  const double sum = std::fabs(dx) + std::fabs(dy);
  if (sum == 0) {
    outX = 0;
    outY = 0;
    return;
  }
  const double p = strength * dx / sum;
  const double q = strength * dy / sum;
  outX = LaunchSpeed(p);
  outY = LaunchSpeed(q);
}

double WaveSpeedX(double amplitude, double speed, double& phase, double increment, double offset) {
  const double b = g_PlayField.SubSteps();
  const double old = phase;
  AdvancePhase(phase, increment);
  const double k = speed * kPi / 180;
  // The derivative of amplitude * sin(k * (phase / b + offset)) by phase, at the phase before this
  // call's advance. The wrap in AdvancePhase shifts the angle by `speed` full turns, so it is
  // seamless for a whole-number speed.
  return k * std::cos(k * (old / b + offset)) * amplitude / b;
}

double WaveSpeedY(double amplitude, double speed, double& phase, double increment, double offset) {
  const double b = g_PlayField.SubSteps();
  const double old = phase;
  AdvancePhase(phase, increment);
  const double k = speed * kPi / 180;
  return -k * std::sin(k * (old / b + offset)) * (k / b) * amplitude / b;
}

int32_t ComputeAimVelocity(double& vx, double& vy, int32_t& direction, const cGameObject* target,
                           double fromX, double fromY, double toX, double toY, double speed, bool selfLocked,
                           bool noFlee, bool checkArrival) {
  const bool carry = g_PlayField.m_bScrollCarryMode;
  const double dx = toX - fromX;
  const double dy = toY - fromY;
  if (!noFlee && speed < 0) {
    // Fleeing ignores the exact bearing: both axes get the same size, so the object leaves on a
    // diagonal, toward larger values where coordinates are equal.
    const double s = std::fabs(speed) * kDiagonal;
    vx = fromX < toX ? -s : s;
    vy = fromY < toY ? -s : s;
    direction = DirectionOf(vx);
    if (carry)
      AddApplyingScroll(vx, vy, 1.0);
    else if (target && (selfLocked != (target->m_bScreenLocked != 0)))
      AddApplyingScroll(vx, vy, -1.0);
    return 0;
  }

  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) d = 1;
  vx = speed * dx / d;
  vy = speed * dy / d;

  // Carry mode adds the scroll whatever the target. Otherwise it is subtracted for a target that
  // is not screen-locked and left out when both are locked; only an unlocked object chasing a
  // locked target needs the intercept.
  if (carry) {
    AddApplyingScroll(vx, vy, 1.0);
  } else if (target) {
    const bool targetLocked = target->m_bScreenLocked != 0;
    if (selfLocked) {
      if (!targetLocked) AddApplyingScroll(vx, vy, -1.0);
    } else if (!targetLocked) {
      AddApplyingScroll(vx, vy, -1.0);
    } else if (g_PlayField.ScrollX().SpeedApplies() || g_PlayField.ScrollY().SpeedApplies()) {
      SolveIntercept(vx, vy, fromX, fromY, toX, toY);
    }
  }

  direction = DirectionOf(vx);
  // Tests the set speed, not the velocity with scroll, and each axis alone: at speed 4, gaps of 3
  // and 3 arrive though the distance is about 4.24. Speed 0 never arrives.
  if (checkArrival && std::fabs(dx) < std::fabs(speed) && std::fabs(dy) < std::fabs(speed)) return 1;
  return 0;
}

// The direction follows the target's side, not the velocity's sign, so a negative speed moves away
// while it still points at the target. Unlike ComputeAimVelocity, carry mode adds the scroll only
// for a locked target and an unlocked object.
int32_t ComputeAimVelocityX(double& vx, double& vy, int32_t& direction, const cGameObject* target,
                            double fromX, double toX, double speed, bool selfLocked, bool checkArrival) {
  if (fromX >= toX) {
    vx = -speed;
    direction = 1;
  } else {
    vx = speed;
    direction = 2;
  }
  const cScrollAxis& ax = g_PlayField.ScrollX();
  if (!selfLocked && target && target->m_bScreenLocked && g_PlayField.m_bScrollCarryMode && ax.SpeedApplies())
    vx += ax.m_dSpeed;
  vy = 0;
  if (checkArrival && std::fabs(speed) > std::fabs(fromX - toX)) return 1;
  return 0;
}

int32_t ComputeAimVelocityY(double& vx, double& vy, int32_t& direction, const cGameObject* target,
                            double fromY, double toY, double speed, bool selfLocked, bool checkArrival) {
  vy = fromY >= toY ? -speed : speed;
  direction = 0;
  const cScrollAxis& ay = g_PlayField.ScrollY();
  if (!selfLocked && target && target->m_bScreenLocked && g_PlayField.m_bScrollCarryMode && ay.SpeedApplies())
    vy += ay.m_dSpeed;
  vx = 0;
  if (checkArrival && std::fabs(speed) > std::fabs(fromY - toY)) return 1;
  return 0;
}

namespace {

const cEdMove* MoveOf(const cCommandInstance& instance) {
  return instance.m_pCommand ? instance.m_pCommand->m_pMove.get() : nullptr;
}

// Arrival needs the movement's own stop-on-arrival setting as well.
bool StopsOnArrival(const cCommandInstance& instance) {
  const cEdMove* move = MoveOf(instance);
  return !move || move->m_bCheckArrival != 0;
}

}  // namespace

void OffsetPoint(const cGameObject& target, double& x, double& y, const cCommandInstance& instance) {
  const cEdMove* move = MoveOf(instance);
  // The lock on y is looked at first: with both locks set, only the x offset applies.
  const bool horizontalOnly = move && move->m_bLockY;
  const bool verticalOnly = move && !horizontalOnly && move->m_bLockX;
  x = target.ScreenCenterX();
  y = target.ScreenCenterY();
  if (!verticalOnly) x += instance.m_nTargetX;
  if (!horizontalOnly) y += instance.m_nTargetY;
}

void MoveTowardPoint(cGameObject& self, cCommandInstance& instance, const cGameObject* target, double toX,
                     double toY, bool selfLocked, bool checkArrival) {
  const int32_t arrived = ComputeAimVelocity(
      instance.m_dVelocityX, instance.m_dVelocityY, instance.m_nDirResult, target, self.ScreenCenterX(),
      self.ScreenCenterY(), toX, toY, instance.m_dSpeed, selfLocked, false, checkArrival);
  // Must follow the velocity computation: arriving clears the velocity, and the other order would
  // write it back.
  if (arrived && StopsOnArrival(instance)) self.ArriveAt(TruncToInt(toX), TruncToInt(toY), &instance);
}

void MoveTowardX(cGameObject& self, cCommandInstance& instance, const cGameObject* target, double toX,
                 bool selfLocked, bool checkArrival) {
  const int32_t arrived =
      ComputeAimVelocityX(instance.m_dVelocityX, instance.m_dVelocityY, instance.m_nDirResult, target,
                          self.ScreenCenterX(), toX, instance.m_dSpeed, selfLocked, checkArrival);
  if (arrived && StopsOnArrival(instance)) self.ArriveAtX(TruncToInt(toX), &instance);
}

void MoveTowardY(cGameObject& self, cCommandInstance& instance, const cGameObject* target, double toY,
                 bool selfLocked, bool checkArrival) {
  const int32_t arrived =
      ComputeAimVelocityY(instance.m_dVelocityX, instance.m_dVelocityY, instance.m_nDirResult, target,
                          self.ScreenCenterY(), toY, instance.m_dSpeed, selfLocked, checkArrival);
  if (arrived && StopsOnArrival(instance)) self.ArriveAtY(TruncToInt(toY), &instance);
}

namespace {

// Null entries and the dead fail whatever the filter says; the other tests each need their flag.
bool PassesFilter(const cCharaSearchList& list, int32_t i, const cCharaFilter& filter) {
  const cGameObject* object = list.Object(i);
  if (!object) return false;
  if (filter.m_bByCid && list.CharaId(i) != filter.m_nCid) return false;
  if (list.IsDead(i)) return false;
  if (filter.m_bExcludeKey && object->m_nKey == filter.m_nKey) return false;
  const int32_t invincibility = list.Invincibility(i);
  if (filter.m_bExcludeInvincible1 && invincibility == 1) return false;
  if (filter.m_bExcludeInvincible2 && invincibility == 2) return false;
  if (filter.m_bExcludeBlockCharas && list.IsBlockChara(i)) return false;
  return true;
}

cGameObject* NearestAmong(double x, double y, const cCharaSearchList& list, const cCharaFilter& filter,
                          int inView) {
  cGameObject* best = nullptr;
  double bestDistance = 0;
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (!PassesFilter(list, i, filter)) continue;
    cGameObject* object = list.Object(i);
    if (!object->m_bAppeared) continue;
    if (inView >= 0 && (object->m_bInView != 0) != (inView != 0)) continue;
    // The distance is the sum of both axes, not the straight line: an offset of (3, 3) counts 6
    // and loses to (5, 0). On a tie the earlier entry stays.
    const double distance = std::fabs(object->ScreenCenterX() - x) + std::fabs(object->ScreenCenterY() - y);
    if (!best || distance < bestDistance) {
      best = object;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

// Takes the first match in list order, even one that has not appeared, which the nearest searches
// skip.
cGameObject* FindCharaByFilter(const cCharaSearchList& list, const cCharaFilter& filter) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (PassesFilter(list, i, filter)) return list.Object(i);
  return nullptr;
}

cGameObject* FindNearestChara(double x, double y, const cCharaSearchList& list, int32_t mode,
                              const cCharaFilter& filter) {
  switch (mode) {
    case kSearchInViewFirst: {
      cGameObject* found = NearestAmong(x, y, list, filter, 1);
      return found ? found : NearestAmong(x, y, list, filter, 0);
    }
    case kSearchAny:
      return NearestAmong(x, y, list, filter, -1);
    case kSearchInViewOnly:
      return NearestAmong(x, y, list, filter, 1);
    default:
      return nullptr;
  }
}

cGameObject* FindNearestToPoint(double x, double y, const cCharaSearchList& list) {
  cCharaFilter filter;
  filter.m_bExcludeInvincible2 = true;
  return FindNearestChara(x, y, list,
                          g_PlayField.m_bHitsOnlyOnScreen ? kSearchInViewOnly : kSearchInViewFirst, filter);
}

// No key is excluded, so the list should leave out `self`, which could otherwise be found at
// distance 0.
cGameObject* FindNearestToSelf(const cGameObject& self, const cCharaSearchList& list) {
  return FindNearestToPoint(self.ScreenCenterX(), self.ScreenCenterY(), list);
}
