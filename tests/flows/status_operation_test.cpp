#include <gtest/gtest.h>

#include <climits>

#include "core/random.h"
#include "status_fixture.h"

namespace kvtest {
namespace {

using StatusOperationTest = StatusTest;

// Parameter numbers of the command.
enum {
  kWhat,
  kVarClass,
  kVarIndex,
  kSubject,
  kStatus,
  kOp,
  kSource,
  kConst,
  kRandA,
  kRandB,
  kOpVarClass,
  kOpVarIndex,
  kOpSubject,
  kOpStatus,
  kPercent,
  kHpMode,
  kGauge,
  kSkipInvincible
};

// A stage variable changed by `op` with a constant operand.
cCommandData StageVarOp(int32_t op, int32_t x) {
  return StatusOp({{kWhat, 1}, {kVarClass, 1}, {kVarIndex, 5}, {kOp, op}, {kConst, x}});
}

TEST_F(StatusOperationTest, OperatorsOnAVariable) {
  const struct {
    int32_t before, op, x, after;
  } rows[] = {
      {2, 0, 7, 7},               // =
      {2, 1, 999999, 999999},     // + limited
      {2, 2, 5, -3},              // -
      {2, 3, 3, 6},               // x
      {999999, 3, 4295, 28409},   // the 32-bit product wraps with the right sign: kept
      {2, 3, INT_MAX, 999999},    // wraps negative: the maximum
      {-2, 3, INT_MAX, -999999},  // wraps positive from differing signs: the minimum
      {65536, 3, 65536, 0},       // wraps to 0: kept
      {9, 4, 2, 4},               // / truncates
      {-9, 4, 2, -4},
      {9, 4, 0, 9},  // / 0 leaves it
      {9, 5, 4, 1},  // %
      {9, 5, 0, 9},  // % 0 leaves it
      {-999999, 4, -1, 999999},
      {9, 6, 50, 5},  // 4.5 rounds away from zero
      {-9, 6, 50, -5},
      {9, 7, 50, 9},            // unknown operator
      {1234567, 1, 0, 999999},  // a value out of range is limited by any operator
  };
  for (const auto& r : rows) {
    run.m_StageVars[5] = r.before;
    Exec(StageVarOp(r.op, r.x));
    EXPECT_EQ(run.m_StageVars[5], r.after) << r.before << " op " << r.op << " " << r.x;
  }
  // A stored INT_MIN divided by -1 or taken modulo -1 does not trap.
  for (int32_t op : {4, 5}) {
    run.m_StageVars[5] = INT_MIN;
    Exec(StageVarOp(op, -1));
    EXPECT_EQ(run.m_StageVars[5], op == 4 ? -999999 : 0);
  }
}

TEST_F(StatusOperationTest, OperandsAndThePercentFlag) {
  // A random operand with its bounds either way round.
  for (int i = 0; i < 50; ++i) {
    run.m_StageVars[5] = 0;
    Exec(StatusOp(
        {{kWhat, 1}, {kVarClass, 1}, {kVarIndex, 5}, {kOp, 0}, {kSource, 1}, {kRandA, 10}, {kRandB, 3}}));
    EXPECT_GE(run.m_StageVars[5], 3);
    EXPECT_LE(run.m_StageVars[5], 10);
  }
  // A status operand: the target's HP; without a target nothing changes.
  run.m_StageVars[5] = 1;
  const cCommandData fromTarget =
      StatusOp({{kWhat, 1}, {kVarClass, 1}, {kVarIndex, 5}, {kSource, 2}, {kOpSubject, 1}, {kOpStatus, 1}});
  Exec(fromTarget);
  EXPECT_EQ(run.m_StageVars[5], 1);
  self.m_pTarget = &target;
  target.m_nHp = 42;
  Exec(fromTarget);
  EXPECT_EQ(run.m_StageVars[5], 42);
  // Unlimited lives read 0; the sight of a computer character stops it.
  g_SaveData.m_nLives = 999999;
  Exec(StatusOp({{kWhat, 1}, {kVarClass, 1}, {kVarIndex, 5}, {kSource, 2}, {kOpSubject, 2}, {kOpStatus, 4}}));
  EXPECT_EQ(run.m_StageVars[5], 0);
  Exec(StatusOp({{kWhat, 1},
                 {kVarClass, 1},
                 {kVarIndex, 5},
                 {kSource, 2},
                 {kOpSubject, 0},
                 {kOpStatus, 8},
                 {kOp, 1},
                 {kConst, 0}}));
  EXPECT_EQ(run.m_StageVars[5], 0);
  run.m_StageVars[5] = 7;
  Exec(StatusOp({{kWhat, 1}, {kVarClass, 1}, {kVarIndex, 5}, {kSource, 2}, {kOpStatus, 8}}));
  EXPECT_EQ(run.m_StageVars[5], 7);
  // A common variable operand, then the percent flag: 50 % of 30 added.
  g_SaveData.m_Variables[3] = 50;
  run.m_StageVars[5] = 30;
  Exec(StatusOp(
      {{kWhat, 1}, {kVarClass, 1}, {kVarIndex, 5}, {kOp, 1}, {kSource, 3}, {kOpVarIndex, 3}, {kPercent, 1}}));
  EXPECT_EQ(run.m_StageVars[5], 45);
  // A variable class that does not exist changes nothing.
  Exec(StatusOp({{kWhat, 1}, {kVarClass, 2}, {kVarIndex, 5}, {kConst, 1}}));
  EXPECT_EQ(run.m_StageVars[5], 45);
}

TEST_F(StatusOperationTest, HitPointsByModeAndDeaths) {
  const struct {
    int32_t hp, op, x, mode, after;
  } rows[] = {
      {30, 1, 50, 1, 80},                       // 50 % of the maximum added
      {30, 1, 90, 1, 100},                      // no more than what is missing
      {30, 1, 50, 2, 45},                       // 50 % of the current value
      {30, 1, 50, 0, 80},  {30, 1, 50, 3, 30},  // an unknown mode changes nothing
      {30, 2, 200, 0, 0},
  };
  for (const auto& r : rows) {
    self.m_nHp = r.hp;
    Exec(StatusOp({{kStatus, 1}, {kOp, r.op}, {kConst, r.x}, {kHpMode, r.mode}}));
    EXPECT_EQ(self.m_nHp, r.after) << r.hp << " op " << r.op << " " << r.x << " mode " << r.mode;
  }
  EXPECT_EQ(run.m_bCheckDeaths, 0);  // the acting character's own pass sees it

  self.m_pTarget = &target;
  target.m_nHp = 150;
  Exec(StatusOp({{kSubject, 1}, {kStatus, 1}, {kOp, 2}, {kConst, 200}}));
  EXPECT_EQ(target.m_nHp, 0);
  EXPECT_EQ(run.m_bCheckDeaths, 1);

  // An invincible target is left alone when the command says so.
  target.m_nHp = 50;
  target.m_CharaData.m_nInvincible = 1;
  Exec(StatusOp({{kSubject, 1}, {kStatus, 1}, {kOp, 2}, {kConst, 20}, {kSkipInvincible, 1}}));
  EXPECT_EQ(target.m_nHp, 50);
  Exec(StatusOp({{kSubject, 1}, {kStatus, 1}, {kOp, 2}, {kConst, 20}}));
  EXPECT_EQ(target.m_nHp, 30);

  // A lower maximum lowers the HP above it.
  Exec(StatusOp({{kSubject, 1}, {kStatus, 3}, {kOp, 0}, {kConst, 10}}));
  EXPECT_EQ(target.m_CharaData.m_nHitPoints, 10);
  EXPECT_EQ(target.m_nHp, 10);
}

TEST_F(StatusOperationTest, NarrowStatusesAndSideEffects) {
  self.m_CharaData.m_nGroup6Value = 98;
  Exec(StatusOp({{kStatus, 5}, {kOp, 1}, {kConst, 5}}));
  EXPECT_EQ(self.m_CharaData.m_nGroup6Value, 99);
  self.m_CharaData.m_nGroup11Value = 3;
  Exec(StatusOp({{kStatus, 6}, {kOp, 2}, {kConst, 10}}));
  EXPECT_EQ(self.m_CharaData.m_nGroup11Value, 0);
  // 8-bit arithmetic wraps at its width before the limit.
  self.m_CharaData.m_nGroup6Value = 98;
  Exec(StatusOp({{kStatus, 5}, {kOp, 1}, {kConst, 50}}));
  EXPECT_EQ(self.m_CharaData.m_nGroup6Value, 0);
  self.m_CharaData.m_nImpact = -128 + 0;
  Exec(StatusOp({{kStatus, 10}, {kOp, 4}, {kConst, -1}}));
  EXPECT_EQ(self.m_CharaData.m_nImpact, -20);  // -128 / -1 wraps to -128, limited

  // The stopping tendency sets the friction.
  Exec(StatusOp({{kStatus, 13}, {kOp, 0}, {kConst, 250}}));
  EXPECT_EQ(self.m_CharaData.m_nSpeed, 200);
  EXPECT_EQ(self.m_dFriction, PercentToSpeedFactor(200));

  // The sight changes only for a hero-controlled character.
  Exec(StatusOp({{kStatus, 8}, {kOp, 0}, {kConst, 5}}));
  EXPECT_EQ(self.m_CharaData.m_nViewRadius, 0);
  cPlayer& hero = g_Players[0];
  Exec(StatusOp({{kStatus, 8}, {kOp, 0}, {kConst, 5}}), &hero);
  EXPECT_EQ(hero.m_CharaData.m_nViewRadius, 5);
  EXPECT_EQ(hero.m_nSightDots, 80);

  // System statuses: the scroll speed sets the axis again, lives of
  // 999999 stay, the score is limited.
  g_StageData.m_nScrollModeX = 1;
  Exec(StatusOp({{kSubject, 2}, {kStatus, 1}, {kOp, 0}, {kConst, 600}}));
  EXPECT_EQ(g_StageData.m_nAutoScrollSpeedX, 480);
  EXPECT_EQ(run.m_ScrollX.m_nAuto, 1);
  EXPECT_NE(run.m_ScrollX.m_dSpeed, 0.0);
  g_SaveData.m_nLives = 999999;
  Exec(StatusOp({{kSubject, 2}, {kStatus, 4}, {kOp, 2}, {kConst, 1}}));
  EXPECT_EQ(g_SaveData.m_nLives, 999999);
  g_SaveData.m_nLives = 98;
  Exec(StatusOp({{kSubject, 2}, {kStatus, 4}, {kOp, 1}, {kConst, 5}}));
  EXPECT_EQ(g_SaveData.m_nLives, 99);
  Exec(StatusOp({{kSubject, 2}, {kStatus, 3}, {kOp, 1}, {kConst, INT_MAX}}));
  EXPECT_EQ(g_SaveData.m_nStageScore, 999999);
  run.m_nTimeLeft = 100;
  Exec(StatusOp({{kSubject, 2}, {kStatus, 0}, {kOp, 6}, {kConst, 50}}));
  EXPECT_EQ(run.m_nTimeLeft, 50);
}

}  // namespace
}  // namespace kvtest
