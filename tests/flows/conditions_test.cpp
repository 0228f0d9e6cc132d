#include <gtest/gtest.h>

#include <climits>

#include "core/random.h"
#include "status_fixture.h"

namespace kvtest {
namespace {

using ConditionTest = StatusTest;

TEST_F(ConditionTest, VariableKindsCompareWithTheConstant) {
  g_SaveData.m_Variables[2] = 7;
  run.m_StageVars[3] = -9;
  self.m_Vars[4] = INT_MIN;
  const struct {
    cConditionData c;
    bool holds;
  } rows[] = {
      {Condition(1, 2, 7, 0), true},    // common 7 = 7
      {Condition(1, 2, 7, 1), false},   // common 7 != 7
      {Condition(2, 3, 3, 6), true},    // stage -9 a multiple of 3
      {Condition(2, 3, 0, 6), true},    // a multiple of 0 always holds
      {Condition(2, 3, 0, 7), false},   // not a multiple of 0 never holds
      {Condition(2, 3, -10, 4), true},  // -9 > -10
      {Condition(3, 4, -1, 6), true},   // |INT_MIN| is a multiple of -1, no trap
      {Condition(3, 4, -1, 7), false}, {Condition(3, 4, INT_MIN, 0), true},  // character variable
      {Condition(3, 4, 0, 8), false},                                        // unknown comparison
      {Condition(0, 4, 0, 0), false},                                        // unknown kinds never hold
      {Condition(8, 4, 0, 0), false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(EvalCondition(r.c, &self), r.holds)
        << "kind " << int(r.c.m_nKind) << " compare " << int(r.c.m_nCompare) << " b " << r.c.m_nConstant;
}

TEST_F(ConditionTest, ListModesAndShortCircuit) {
  const cConditionData yes = Condition(2, 0, 0, 0), no = Condition(2, 0, 1, 0);
  EXPECT_TRUE(EvalConditionList({}, 0, &self));
  EXPECT_FALSE(EvalConditionList({}, 1, &self));
  EXPECT_FALSE(EvalConditionList({yes}, 2, &self));
  EXPECT_TRUE(EvalConditionList({yes, yes}, 0, &self));
  EXPECT_FALSE(EvalConditionList({yes, no}, 0, &self));
  EXPECT_TRUE(EvalConditionList({no, yes}, 1, &self));

  // A random right-hand side draws at each evaluation, and only when reached.
  cConditionData random = StatusIs(0, kStatusHp, 0, 2);
  random.m_nRightSource = 1;
  random.m_nRandomLow = 1;
  random.m_nRandomHigh = 3;
  SeedRandom(5);
  EvalConditionList({random, random}, 0, &self);
  const uint32_t afterTwo = RandomState();
  SeedRandom(5);
  NextRandom();
  NextRandom();
  EXPECT_EQ(RandomState(), afterTwo);
  SeedRandom(5);
  EvalConditionList({no, random}, 0, &self);  // decided by the first
  EXPECT_EQ(RandomState(), 5u);
  EvalConditionList({yes, random}, 1, &self);
  EXPECT_EQ(RandomState(), 5u);
}

TEST_F(ConditionTest, StatusConditionsWithPercentagesWidthsAndSubjects) {
  self.m_CharaData.m_nHitPoints = 200;
  self.m_nHp = 50;
  cConditionData quarter = StatusIs(0, kStatusHp, 25, 3);  // HP <= 25 % of 200
  quarter.m_bPercent = 1;
  EXPECT_TRUE(EvalStatusCondition(quarter, &self));
  self.m_nHp = 51;
  EXPECT_FALSE(EvalStatusCondition(quarter, &self));

  // A percentage of a status without a maximum compares with 0.
  cConditionData power = StatusIs(0, kStatusPower, 50, 0);
  power.m_bPercent = 1;
  EXPECT_TRUE(EvalStatusCondition(power, &self));

  // A negative percentage of HP is limited to 0.
  self.m_CharaData.m_nHitPoints = 33;
  self.m_nHp = 0;
  quarter.m_nConstant = -15;
  quarter.m_nCompare = 0;
  EXPECT_TRUE(EvalStatusCondition(quarter, &self));

  // 16-bit statuses compare their low bits.
  self.m_CharaData.m_nOverlayChip = 5;
  EXPECT_TRUE(EvalStatusCondition(StatusIs(0, kStatusMark, 65536 + 5, 0), &self));
  EXPECT_FALSE(EvalStatusCondition(StatusIs(0, kStatusPower, 65536 + 5, 0), &self));

  // The target's status: none, the condition fails either way.
  EXPECT_FALSE(EvalStatusCondition(StatusIs(1, kStatusHp, 0, 2), &self));
  self.m_pTarget = &target;
  target.m_nHp = 9;
  EXPECT_TRUE(EvalStatusCondition(StatusIs(1, kStatusHp, 9, 0), &self));
}

TEST_F(ConditionTest, SystemStatusesAndRightHandStatuses) {
  g_SaveData.m_nLives = 999999;
  EXPECT_FALSE(EvalStatusCondition(StatusIs(2, kSystemLives, 0, 2), &self));  // unlimited never holds
  g_SaveData.m_nLives = 3;
  EXPECT_TRUE(EvalStatusCondition(StatusIs(2, kSystemLives, 3, 0), &self));

  // Right-hand statuses: unlimited lives read 0; the time reads 0 while the clock stands.
  cConditionData livesRight = StatusIs(0, kStatusHp, 0, 0);
  livesRight.m_nRightSource = 2;
  livesRight.m_nRightSubject = 2;
  livesRight.m_nRightItem = kSystemLives;
  self.m_nHp = 0;
  g_SaveData.m_nLives = 999999;
  EXPECT_TRUE(EvalStatusCondition(livesRight, &self));

  cConditionData timeRight = livesRight;
  timeRight.m_nRightItem = kSystemTime;
  run.m_nTimeLeft = 120;
  run.m_bClockStopped = 1;
  EXPECT_TRUE(EvalStatusCondition(timeRight, &self));
  run.m_bClockStopped = 0;
  EXPECT_FALSE(EvalStatusCondition(timeRight, &self));

  // The sight of a computer-controlled subject fails the condition.
  cConditionData sightRight = livesRight;
  sightRight.m_nRightSubject = 0;
  sightRight.m_nRightItem = kStatusSight;
  sightRight.m_nCompare = 2;
  EXPECT_FALSE(EvalStatusCondition(sightRight, &self));
  self.m_nController = 0;
  EXPECT_TRUE(EvalStatusCondition(sightRight, &self));

  // A right-hand variable.
  cConditionData varRight = livesRight;
  varRight.m_nRightSource = 3;
  varRight.m_nRightVarKind = 1;
  varRight.m_nRightVarIndex = 4;
  run.m_StageVars[4] = 1;
  EXPECT_FALSE(EvalStatusCondition(varRight, &self));
  run.m_StageVars[4] = 0;
  EXPECT_TRUE(EvalStatusCondition(varRight, &self));
}

TEST_F(ConditionTest, StateFlagsAndStates) {
  cConditionData flag = Condition(5, 1, 0, 0);  // the flag's value = index
  flag.m_nLeftItem = 4;                         // invincible
  self.m_CharaData.m_nInvincible = 1;
  EXPECT_TRUE(Holds(flag));
  flag.m_nLeftItem = 0;  // "vanish" never holds
  EXPECT_FALSE(Holds(flag));
  flag.m_nLeftSubject = 2;  // the stage's horizontal scroll switch
  flag.m_nLeftItem = 0;
  g_StageData.m_nScrollModeX = 1;
  EXPECT_TRUE(Holds(flag));
  flag.m_nLeftSubject = 1;  // no target
  flag.m_nLeftItem = 4;
  EXPECT_FALSE(Holds(flag));

  cConditionData state = Condition(6, 0, 0, 0);
  state.m_nLeftItem = 1;  // facing right
  self.m_bFacingRight = 1;
  EXPECT_TRUE(Holds(state));
  state.m_nCompare = 1;  // negated
  EXPECT_FALSE(Holds(state));
  state.m_nCompare = 0;
  state.m_nLeftItem = 2;  // standing on something
  self.m_bFalling = 1;
  EXPECT_FALSE(Holds(state));
  self.m_bRiding = 1;
  EXPECT_TRUE(Holds(state));
  self.m_bFloating = 1;
  EXPECT_FALSE(Holds(state));
  state.m_nLeftItem = 3;  // in view: a computer character's frame flag
  self.m_bInView = 1;
  EXPECT_TRUE(Holds(state));
  state.m_nLeftItem = 9;
  EXPECT_FALSE(Holds(state));
}

TEST_F(ConditionTest, DistanceAreas) {
  cPlayer& hero = g_Players[0];
  for (cGameObject* o : {static_cast<cGameObject*>(&self), static_cast<cGameObject*>(&hero)}) {
    o->m_nW = o->m_nH = o->m_nDrawW = o->m_nDrawH = 32;
    o->m_dY = 320;
  }
  self.m_dX = 320;
  hero.m_dX = 320 + 32 + 40;  // 40 dots right of self's right edge
  hero.UpdateScreenRect();
  self.m_bFacingRight = 1;
  cConditionData near = Condition(7, 0, 2, 0);  // within 2 half blocks + extra dots
  const struct {
    int8_t area;
    int32_t halfBlocks;
    int16_t extra;
    bool holds;
  } rows[] = {
      {0, 2, 0, false}, {0, 2, 8, true},   // sideways: 32 + 8 dots reach it
      {1, 3, 0, true},  {2, 3, 0, false},  // in front, not behind
      {3, 0, 0, true},                     // vertical spans overlap
      {6, 4, 8, true},  {6, 4, 7, false},  // centres 72 dots apart
      {7, 9, 0, false},                    // unknown area
  };
  for (const auto& r : rows) {
    near.m_nExtra = r.area;
    near.m_nConstant = r.halfBlocks;
    near.m_nRightVarIndex = r.extra;
    EXPECT_EQ(Holds(near), r.holds) << "area " << int(r.area) << " G " << r.halfBlocks * 16 + r.extra;
  }
  self.m_bFacingRight = 0;
  near.m_nExtra = 1;
  near.m_nConstant = 3;
  near.m_nRightVarIndex = 0;
  EXPECT_FALSE(Holds(near));  // now behind
  near.m_nCompare = 1;
  EXPECT_TRUE(Holds(near));  // "outside"

  // No target fails, "outside" too.
  near.m_nLeftSubject = 1;
  EXPECT_FALSE(Holds(near));
}

}  // namespace
}  // namespace kvtest
