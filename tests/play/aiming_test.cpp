/*
 * Checks the launch, wave and aim speeds against numbers worked out by hand, and the character
 * searches against a small list in memory. The speed functions return their results through
 * reference parameters, which tests preset to odd values where it matters whether they were
 * written. Scroll speeds, carry mode and the number of sub-steps are shared play-field state that
 * the functions read, so they have to be set before the call. The searches return a pointer into
 * the list, compared here by key.
 */
#include "play/objects/aiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "play_fixture.h"

namespace {

class AimTest : public PlayFieldTest {};

// A second has 60 frames: 120 / 60 is 2 dots a frame, or 1.0 in each of two sub-steps.
TEST_F(AimTest, PerFrameSpeedSpreadsDotsPerSecondOverSubSteps) {
  SetSubSteps(2);
  EXPECT_EQ(PerFrameSpeed(120), 1.0);
  SetSubSteps(1);
  EXPECT_EQ(PerFrameSpeed(30), 0.5);
}

// With 0 sub-steps the functions count one, so no division by zero reaches the results. The phase
// goes 359 + 2 = 361 and, less one turn of 360, becomes 1.
TEST_F(AimTest, AFieldWithoutSubStepsDividesByOne) {
  SetSubSteps(0);
  EXPECT_EQ(PerFrameSpeed(30), 0.5);
  double phase = 359;
  const double v = WaveSpeedX(10, 1, phase, 2, 0);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(phase, 1.0);  // wrapped at one turn of one sub-step
  double x = 0, y = 0;
  ComputeLaunchSpeeds(x, y, 10, 1, 0);
  EXPECT_TRUE(std::isfinite(x));
}

// The strength is shared between the axes in the ratio of the direction's parts, and each share h
// gives (sqrt(1 + 128 * n * h) - 1) / (2 * n) for n sub-steps. Strength 10 along (3, -1) splits
// into 7.5 and 2.5; for x that is (sqrt(961) - 1) / 2 = 15.
TEST_F(AimTest, LaunchSpeeds) {
  double x = 7, y = 7;
  ComputeLaunchSpeeds(x, y, 10, 3, -1);
  EXPECT_EQ(x, 15.0);
  EXPECT_EQ(y, -(std::sqrt(321.0) - 1) / 2);

  x = y = 7;
  ComputeLaunchSpeeds(x, y, 0, 3, -1);
  EXPECT_EQ(x, 7.0);  // no strength: nothing written
  EXPECT_EQ(y, 7.0);

  // A strength without a direction writes zeros, unlike no strength, which leaves the old values.
  // The parts add up to 0 here, so the split must not be computed.
  ComputeLaunchSpeeds(x, y, 10, 0, 0);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);

  SetSubSteps(2);
  // A negative strength turns the direction round, so both speeds come out negative for (3, 1).
  // The shares are again 7.5 and 2.5, now with n = 2.
  ComputeLaunchSpeeds(x, y, -10, 3, 1);
  EXPECT_EQ(x, -(std::sqrt(1 + 128 * 2 * 7.5) - 1) / 4);
  EXPECT_EQ(y, -(std::sqrt(1 + 128 * 2 * 2.5) - 1) / 4);

  ComputeLaunchSpeeds(x, y, -128, 0, 5);
  // This also holds for a negative zero, which compares equal to 0.0.
  EXPECT_EQ(x, 0.0);
  EXPECT_LT(y, 0.0);
}

// A full turn is 360 times the sub-steps, here 720. Reaching it exactly wraps (719 + 1 gives 0),
// 719.5 stays, and 700 + 100 leaves 80.
TEST_F(AimTest, WavePhaseWrapsOnceAtAFullTurn) {
  SetSubSteps(2);
  double phase = 719;
  WaveSpeedX(16, 90, phase, 1, 0);
  EXPECT_EQ(phase, 0.0);
  phase = 718.5;
  WaveSpeedY(16, 90, phase, 1, 0);
  EXPECT_EQ(phase, 719.5);
  phase = 700;
  WaveSpeedX(16, 90, phase, 100, 0);
  EXPECT_EQ(phase, 80.0);
}

TEST_F(AimTest, WaveSpeedsFollowTheSine) {
  // The 90 degrees per phase unit in radians. The horizontal speed carries this factor once and
  // the vertical speed twice.
  const double k = 90 * 3.141592653589793 / 180;
  double phase = 0;
  EXPECT_EQ(WaveSpeedX(16, 90, phase, 1, 0), k * std::cos(0.0) * 16);
  EXPECT_EQ(phase, 1.0);
  // The call before moved the phase on to 1, so the sine is taken at 90 degrees. Swapping the two
  // calls would change both results.
  EXPECT_EQ(WaveSpeedY(16, 90, phase, 1, 0), -k * std::sin(k) * k * 16);
  EXPECT_EQ(phase, 2.0);

  // Summed over a period the horizontal speed draws a sine of the amplitude.
  SetSubSteps(1);
  // One degree a step makes 360 steps one period. The sum climbs to about 16 after a quarter turn
  // and returns to about 0; the tolerance covers the error of adding whole steps.
  phase = 0;
  double x = 0, highest = 0;
  for (int i = 0; i < 360; ++i) {
    x += WaveSpeedX(16, 1, phase, 1, 0);
    highest = std::max(highest, x);
  }
  EXPECT_NEAR(highest, 16.0, 0.3);
  EXPECT_NEAR(x, 0.0, 0.3);
}

// The speed is split along the line to the point: (30, 40) is 50 away, so speed 5 gives (3, 4).
// The direction is 2 for moving right, 1 for left and 0 for no horizontal movement.
TEST_F(AimTest, AimsAtThePointAndReportsArrival) {
  double vx = 0, vy = 0;
  int dir = -1;
  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, nullptr, 0, 0, 30, 40, 5, false, false, true), 0);
  EXPECT_EQ(vx, 3.0);
  EXPECT_EQ(vy, 4.0);
  EXPECT_EQ(dir, 2);

  // The point is about 3.6 away, less than one step of 5, so arrival is reported. The last
  // argument switches the report on; the same aim with false returns 0.
  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, nullptr, 10, 10, 7, 12, 5, false, false, true), 1);
  EXPECT_LT(vx, 0.0);
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, nullptr, 10, 10, 7, 12, 5, false, false, false), 0);

  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, nullptr, 10, 10, 10, 10, 2, false, false, true), 1);
  EXPECT_EQ(vx, 0.0);  // on the point: distance taken as 1
  EXPECT_EQ(vy, 0.0);
  EXPECT_EQ(dir, 0);

  // exactly one speed away is not yet there
  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, nullptr, 0, 0, 2, 0, 2, false, false, true), 0);
}

// A negative speed flees at 45 degrees, each axis getting 2 / sqrt(2), so the total speed is still
// 2. Arrival is asked for in both calls and stays 0.
TEST_F(AimTest, FleeMovesDiagonallyAwayAndNeverArrives) {
  double vx = 0, vy = 0;
  int dir = -1;
  // Standing right on the point still gives a movement, towards positive x and y, so the object
  // does not get stuck there.
  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, nullptr, 100, 100, 100, 100, -2, false, false, true), 0);
  EXPECT_EQ(vx, 2 * 0.7071067811865476);
  EXPECT_EQ(vy, 2 * 0.7071067811865476);
  EXPECT_EQ(dir, 2);

  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, nullptr, 0, 0, 10, 10, -2, false, false, true), 0);
  EXPECT_EQ(vx, -2 * 0.7071067811865476);
  EXPECT_EQ(vy, -2 * 0.7071067811865476);
  EXPECT_EQ(dir, 1);

  // no-flee: a negative speed aims backwards instead
  ComputeAimVelocity(vx, vy, dir, nullptr, 0, 0, 10, 0, -2, false, true, false);
  EXPECT_EQ(vx, -2.0);
  EXPECT_EQ(vy, 0.0);
}

// Which rule applies depends on carry mode first, then on whether there is a target, on the two
// locks, and on whether the axis is held.
struct ScrollRow {
  const char* name;
  bool carry;
  bool hasTarget;
  bool selfLocked;
  bool targetLocked;
  bool xHeld;
  double expectedVx;
};

// Aim from (0, 0) at (100, 0) with speed 3 under a horizontal scroll of 1.
TEST_F(AimTest, ScrollRules) {
  // Carry mode adds the scroll, 3 + 1 = 4, whatever the locks are. Without it a target makes the
  // scroll be subtracted, 3 - 1 = 2, unless both are locked. A locked target alone is led instead:
  // it drifts straight along the line of aim, so the full 3 is kept. A held axis counts as not
  // scrolling.
  const ScrollRow rows[] = {
      {"carry adds", true, false, false, false, false, 4},
      {"carry adds with a target", true, true, true, true, false, 4},
      {"carry on a held axis", true, false, false, false, true, 3},
      {"no target, nothing", false, false, false, false, false, 3},
      {"neither locked: still subtracted", false, true, false, false, false, 2},
      {"self locked, target not", false, true, true, false, false, 2},
      {"both locked: nothing", false, true, true, true, false, 3},
      {"held axis: nothing", false, true, false, false, true, 3},
      {"target locked: intercept", false, true, false, true, false, 3},
      {"target locked, held: no intercept", false, true, false, true, true, 3},
  };
  // Carry mode and the scroll axis outlast a row, so both are set anew each time.
  for (const ScrollRow& row : rows) {
    m_X.m_dSpeed = 1;
    m_X.m_bHeld = row.xHeld ? 1 : 0;
    g_PlayField.m_bScrollCarryMode = row.carry;
    cGameObject target;
    target.m_bScreenLocked = row.targetLocked ? 1 : 0;
    double vx = 0, vy = 0;
    int dir = -1;
    ComputeAimVelocity(vx, vy, dir, row.hasTarget ? &target : nullptr, 0, 0, 100, 0, 3, row.selfLocked, false,
                       false);
    EXPECT_EQ(vx, row.expectedVx) << row.name;
    EXPECT_EQ(vy, 0.0) << row.name;
    EXPECT_EQ(dir, 2) << row.name;
  }
}

// Fleeing has its own rule without carry mode: the scroll is subtracted only when exactly one of
// the two is locked. With neither locked nothing changes, whereas an aim would still subtract. A
// locked target is not led either.
TEST_F(AimTest, FleeScrollRules) {
  m_Y.m_dSpeed = 0.5;
  const double s = 2 * 0.7071067811865476;
  cGameObject locked;
  locked.m_bScreenLocked = 1;
  cGameObject free;
  double vx = 0, vy = 0;
  int dir = 0;

  g_PlayField.m_bScrollCarryMode = true;
  ComputeAimVelocity(vx, vy, dir, nullptr, 0, 0, 10, 10, -2, false, false, false);
  EXPECT_EQ(vy, -s + 0.5);
  g_PlayField.m_bScrollCarryMode = false;
  ComputeAimVelocity(vx, vy, dir, &free, 0, 0, 10, 10, -2, true, false, false);
  EXPECT_EQ(vy, -s - 0.5);  // exactly one locked
  ComputeAimVelocity(vx, vy, dir, &locked, 0, 0, 10, 10, -2, false, false, false);
  EXPECT_EQ(vy, -s - 0.5);
  ComputeAimVelocity(vx, vy, dir, &locked, 0, 0, 10, 10, -2, true, false, false);
  EXPECT_EQ(vy, -s);  // both locked
  ComputeAimVelocity(vx, vy, dir, &free, 0, 0, 10, 10, -2, false, false, false);
  EXPECT_EQ(vy, -s);  // neither
  EXPECT_EQ(vx, -s);
}

// Start point, target point, scroll per step and shot speed. Where fullSpeed is false only the
// meeting is checked, not the speed.
struct InterceptRow {
  double fromX, fromY, toX, toY, sx, sy, speed;
  bool fullSpeed;  // the solved velocity keeps the requested speed
};

// A screen-locked target moves with the scroll, so the shot has to be aimed at where it will be.
// The rows cover both choices of the longer axis and targets that the scroll brings closer.
TEST_F(AimTest, InterceptMeetsAScreenLockedTarget) {
  const InterceptRow rows[] = {
      {100, 100, 400, 300, 1, 0, 3, true},    // x major
      {100, 100, 400, 100, 1, 0, 3, true},    // straight ahead
      {100, 100, 150, 400, 1, 0.5, 3, true},  // y major
      {100, 100, 300, 150, 0.5, -0.5, 2, true},
      {500, 300, 100, 250, 1, 0, 3, false},  // behind, against the scroll
      {300, 400, 320, 100, 0, 1, 3, false},  // above, against the scroll
  };
  cGameObject target;
  target.m_bScreenLocked = 1;
  for (const InterceptRow& row : rows) {
    m_X.m_dSpeed = row.sx;
    m_Y.m_dSpeed = row.sy;
    m_X.m_bHeld = m_Y.m_bHeld = 0;
    double vx = 0, vy = 0;
    int dir = -1;
    ComputeAimVelocity(vx, vy, dir, &target, row.fromX, row.fromY, row.toX, row.toY, row.speed, false, false,
                       false);
    ASSERT_TRUE(std::isfinite(vx) && std::isfinite(vy)) << row.toX << "," << row.toY;
    if (row.fullSpeed) {
      EXPECT_NEAR(std::hypot(vx, vy), row.speed, 1e-9) << row.toX << "," << row.toY;
    }
    EXPECT_EQ(dir, vx < 0 ? 1 : (vx > 0 ? 2 : 0));

    double px = row.fromX, py = row.fromY, tx = row.toX, ty = row.toY;
    // Starts from the first distance, so a shot that only moves away cannot pass by chance.
    double nearest = std::hypot(tx - px, ty - py);
    // Plays shot and target forward in whole steps. For the straight row the gap of 300 closes by
    // 3 - 1 = 2 a step and is gone after 150.
    for (int i = 0; i < 2000; ++i) {
      px += vx;
      py += vy;
      tx += row.sx;
      ty += row.sy;
      nearest = std::min(nearest, std::hypot(tx - px, ty - py));
    }
    // The meeting may fall between two steps, so the nearest distance may be as large as one step
    // of relative movement.
    EXPECT_LE(nearest, std::hypot(vx - row.sx, vy - row.sy)) << row.toX << "," << row.toY;
  }
}

// When the target drifts sideways faster than the shot can fly, no lead can meet it. The result
// must then be the plain aim, without the scroll taken off and without a NaN from the failed
// solution.
TEST_F(AimTest, InterceptWithoutSolutionKeepsThePlainAim) {
  cGameObject target;
  target.m_bScreenLocked = 1;
  m_Y.m_dSpeed = 2;  // faster across the line of sight than the shot
  double vx = 0, vy = 0;
  int dir = -1;
  ComputeAimVelocity(vx, vy, dir, &target, 100, 100, 200, 100, 1, false, false, true);
  EXPECT_EQ(vx, 1.0);
  EXPECT_EQ(vy, 0.0);
  EXPECT_EQ(dir, 2);

  // The same with the axes exchanged: the target is straight along y and drifts by 3 along x.
  m_X.m_dSpeed = 3;
  m_Y.m_dSpeed = 0;
  ComputeAimVelocity(vx, vy, dir, &target, 100, 100, 100, 200, 1, false, false, true);
  EXPECT_TRUE(std::isfinite(vx) && std::isfinite(vy));
  EXPECT_EQ(vx, 0.0);
  EXPECT_EQ(vy, 1.0);

  // on the target: nothing to solve
  EXPECT_EQ(ComputeAimVelocity(vx, vy, dir, &target, 100, 100, 100, 100, 1, false, false, true), 1);
  EXPECT_EQ(vx, 0.0);
  EXPECT_EQ(vy, 0.0);
}

// The single-axis forms set the other axis to 0; vx and vy start at 9 to show it. The speed is not
// shortened near the point: at a distance of 1.5 it is still 2, though arrival is reported.
TEST_F(AimTest, SingleAxisAims) {
  cGameObject locked;
  locked.m_bScreenLocked = 1;
  double vx = 9, vy = 9;
  int dir = -1;
  EXPECT_EQ(ComputeAimVelocityX(vx, vy, dir, nullptr, 100, 50, 2, false, true), 0);
  EXPECT_EQ(vx, -2.0);
  EXPECT_EQ(vy, 0.0);
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(ComputeAimVelocityX(vx, vy, dir, nullptr, 100, 100, 2, false, true), 1);
  EXPECT_EQ(dir, 1);  // on the point counts as to the left
  EXPECT_EQ(ComputeAimVelocityX(vx, vy, dir, nullptr, 100, 101.5, 2, false, true), 1);
  EXPECT_EQ(vx, 2.0);
  EXPECT_EQ(dir, 2);

  m_X.m_dSpeed = 0.5;
  g_PlayField.m_bScrollCarryMode = true;
  // Carry mode adds the 0.5 here because the object itself is not locked; with both locked it is
  // left out. Outside carry mode this locked target changes nothing.
  ComputeAimVelocityX(vx, vy, dir, &locked, 0, 100, 2, false, false);
  EXPECT_EQ(vx, 2.5);
  ComputeAimVelocityX(vx, vy, dir, &locked, 0, 100, 2, true, false);
  EXPECT_EQ(vx, 2.0);
  g_PlayField.m_bScrollCarryMode = false;
  ComputeAimVelocityX(vx, vy, dir, &locked, 0, 100, 2, false, false);
  EXPECT_EQ(vx, 2.0);

  vx = 9;
  m_Y.m_dSpeed = -1;
  g_PlayField.m_bScrollCarryMode = true;
  // 3 plus the scroll of -1 gives 2. The vertical form also sets the direction to 0, since there
  // is no horizontal movement.
  EXPECT_EQ(ComputeAimVelocityY(vx, vy, dir, &locked, 0, 100, 3, false, true), 0);
  EXPECT_EQ(vy, 2.0);
  EXPECT_EQ(vx, 0.0);
  EXPECT_EQ(dir, 0);
  // Without a target the scroll is not added even in carry mode, so the speed is -3 and not -4.
  // The distance of 2 is below the speed, hence the arrival.
  EXPECT_EQ(ComputeAimVelocityY(vx, vy, dir, nullptr, 100, 98, 3, false, true), 1);
  EXPECT_EQ(vy, -3.0);
}

// Characters for the searches: screen centre from a 32 x 32 picture at
// (x, y), so the centre is (x + 16, y + 16).
struct FakeChara {
  cGameObject object;
  int cid = 0;
  bool dead = false;
  int invincibility = 0;
  bool block = false;
};

class FakeList : public cCharaSearchList {
 public:
  std::vector<FakeChara> m_Charas;

  // Adds a character that has appeared and is alive. The returned reference is good only until the
  // next Add, which may move the vector's storage, so change the entry before adding another.
  FakeChara& Add(int key, int x, int y, bool inView) {
    FakeChara c;
    c.object.m_nKey = key;
    c.object.m_rcScreen.m_nLeft = x;
    c.object.m_rcScreen.m_nTop = y;
    c.object.m_nDrawW = c.object.m_nDrawH = 32;
    c.object.m_bAppeared = 1;
    c.object.m_bInView = inView ? 1 : 0;
    m_Charas.push_back(c);
    return m_Charas.back();
  }
  int32_t Count() const override { return static_cast<int32_t>(m_Charas.size()); }
  // The interface hands out a changeable object from a const method, hence the cast. The pointer
  // is into m_Charas and also ends with the next Add.
  cGameObject* Object(int32_t i) const override { return const_cast<cGameObject*>(&m_Charas[i].object); }
  int32_t CharaId(int32_t i) const override { return m_Charas[i].cid; }
  bool IsDead(int32_t i) const override { return m_Charas[i].dead; }
  int32_t Invincibility(int32_t i) const override { return m_Charas[i].invincibility; }
  bool IsBlockChara(int32_t i) const override { return m_Charas[i].block; }
};

// Gives -1 for no result, so a test character must not use that key.
int KeyOf(const cGameObject* o) { return o ? o->m_nKey : -1; }

class SearchTest : public PlayFieldTest {};

// From (0, 0) the centres are 632 and 42 away. The in-view-first mode still takes the far one and
// falls back to the near one only once the first is dead. A mode outside the known ones finds
// nothing.
TEST_F(SearchTest, NearestPrefersCharactersInViewInModeZero) {
  FakeList list;
  list.Add(1, 600, 0, true);  // far, in view
  list.Add(2, 10, 0, false);  // near, out of view
  const cCharaFilter none;
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchInViewFirst, none)), 1);
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchAny, none)), 2);
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchInViewOnly, none)), 1);
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, 3, none)), -1);

  list.m_Charas[0].dead = true;
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchInViewFirst, none)), 2);
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchInViewOnly, none)), -1);

  list.m_Charas[1].object.m_bAppeared = 0;
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchAny, none)), -1);
}

// The distance is |dx| + |dy|, which is 132 for all four, so the order in the list decides. A
// straight-line distance would pick key 2 instead, about 93 against 117.
TEST_F(SearchTest, NearestByCityBlockDistanceFirstWinsTies) {
  FakeList list;
  list.Add(1, 100, 0, true);  // centre (116, 16): distance 116 + 16 from (0, 0)
  list.Add(2, 50, 50, true);  // (66, 66): 132
  list.Add(3, 0, 100, true);  // (16, 116): 132
  list.Add(4, 90, 10, true);  // (106, 26): 132
  const cCharaFilter none;
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchAny, none)), 1);
  list.m_Charas[0].dead = true;
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchAny, none)), 2);
}

TEST_F(SearchTest, FiltersApplyToBothSearches) {
  struct Row {
    const char* name;
    cCharaFilter filter;
    int expected;
  };
  FakeList list;
  // The characters stand in list order at growing distance from (0, 0), so the first match is also
  // the nearest and one expected key serves both searches.
  list.Add(1, 0, 0, true).cid = 5;
  FakeChara& second = list.Add(2, 40, 0, true);
  second.cid = 7;
  second.invincibility = 1;
  FakeChara& third = list.Add(3, 80, 0, true);
  third.cid = 7;
  third.invincibility = 2;
  list.Add(4, 120, 0, true).block = true;
  list.Add(5, 160, 0, true).cid = 7;

  // Starts from a default filter, so a row names only the conditions it turns on.
  auto filter = [](auto change) {
    cCharaFilter f;
    change(f);
    return f;
  };
  const Row rows[] = {
      {"none", cCharaFilter{}, 1},
      {"by cid", filter([](cCharaFilter& f) { f.m_bByCid = true, f.m_nCid = 7; }), 2},
      {"by cid, no invincible 1",
       filter([](cCharaFilter& f) { f.m_bByCid = true, f.m_nCid = 7, f.m_bExcludeInvincible1 = true; }), 3},
      {"by cid, no invincibles", filter([](cCharaFilter& f) {
         f.m_bByCid = true, f.m_nCid = 7, f.m_bExcludeInvincible1 = true, f.m_bExcludeInvincible2 = true;
       }),
       5},
      {"without key 1", filter([](cCharaFilter& f) { f.m_bExcludeKey = true, f.m_nKey = 1; }), 2},
      {"missing cid", filter([](cCharaFilter& f) { f.m_bByCid = true, f.m_nCid = 99; }), -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(KeyOf(FindCharaByFilter(list, row.filter)), row.expected) << row.name;
    EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchAny, row.filter)), row.expected) << row.name;
  }

  // block characters: searched from their side of the list
  cCharaFilter noBlocks;
  noBlocks.m_bExcludeBlockCharas = true;
  // The point is the centre of the block character, at distance 0. With blocks left out, keys 3
  // and 5 are both 40 away and the earlier one wins.
  EXPECT_EQ(KeyOf(FindNearestChara(136, 16, list, kSearchAny, cCharaFilter{})), 4);
  EXPECT_EQ(KeyOf(FindNearestChara(136, 16, list, kSearchAny, noBlocks)), 3);

  // the filter search ignores appearance; the nearest search does not
  list.m_Charas[0].object.m_bAppeared = 0;
  EXPECT_EQ(KeyOf(FindCharaByFilter(list, cCharaFilter{})), 1);
  EXPECT_EQ(KeyOf(FindNearestChara(0, 0, list, kSearchAny, cCharaFilter{})), 2);
}

// Key 1 is nearest but is passed over for its invincibility of 2. Characters in view come first,
// and one out of view is taken only if there is none. With m_bHitsOnlyOnScreen set that fallback
// is gone and the result is null.
TEST_F(SearchTest, NearestToPointSkipsShotProofCharactersAndFollowsTheStage) {
  FakeList list;
  list.Add(1, 0, 0, true).invincibility = 2;
  list.Add(2, 300, 0, false);
  list.Add(3, 600, 0, true);
  EXPECT_EQ(KeyOf(FindNearestToPoint(0, 0, list)), 3);
  list.m_Charas[2].object.m_bInView = 0;
  EXPECT_EQ(KeyOf(FindNearestToPoint(0, 0, list)), 2);
  g_PlayField.m_bHitsOnlyOnScreen = true;
  EXPECT_EQ(KeyOf(FindNearestToPoint(0, 0, list)), -1);
  list.m_Charas[2].object.m_bInView = 1;
  EXPECT_EQ(KeyOf(FindNearestToPoint(0, 0, list)), 3);

  // The search from an object starts at its screen centre, not at its left edge. From 592 the
  // centre of key 3 at 616 is 24 away and that of key 2 at 316 is 276 away.
  cGameObject self;
  self.m_rcScreen.m_nLeft = 560;
  self.m_nDrawW = 64;  // centre x 592
  g_PlayField.m_bHitsOnlyOnScreen = false;
  // Both candidates are now in view, so the distance alone decides between them.
  list.m_Charas[1].object.m_bInView = 1;
  EXPECT_EQ(KeyOf(FindNearestToSelf(self, list)), 3);
  // Moves the centre to 282, now 34 from key 2 and 334 from key 3.
  self.m_rcScreen.m_nLeft = 250;
  EXPECT_EQ(KeyOf(FindNearestToSelf(self, list)), 2);
}

}  // namespace
