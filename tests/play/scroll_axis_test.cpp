/*
 * Drives a scroll axis and the block map with small numbers and compares the results exactly. The
 * plain tests build their own axis or map, while the stage tests use the play field's fixture,
 * whose sub-steps and stage bounds feed the speed and the limits. Both halves rest on one layout:
 * cells of 32 dots, with a margin of 10 cells on either side of the stage, so the stage starts at
 * dot 320 and at cell 10.
 */
#include "play/scroll_axis.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "play/block_map.h"
#include "play_fixture.h"

namespace {

// The position is the view's near edge, so the furthest one allowed is scrollMax - view: 1600 -
// 640 = 960. Where that falls below scrollMin, as 640 - 640 = 0 does, the near limit wins.
struct ClampRow {
  int scrollMin;
  int scrollMax;
  int view;
  double position;
  double expected;
  int held;
};

TEST(ScrollAxis, ClampKeepsThePositionWithinTheLimits) {
  const ClampRow rows[] = {
      {320, 1600, 640, 100.0, 320.0, 1},   // before the near limit
      {320, 1600, 640, 960.0, 960.0, 1},   // exactly at max - view counts as held
      {320, 1600, 640, 959.5, 959.5, 0},   // just inside
      {320, 1600, 640, 1000.0, 960.0, 1},  // past the far limit
      {320, 640, 640, 320.0, 320.0, 1},    // stage narrower than the view
      {320, 640, 640, 500.0, 320.0, 1},
      {320, 1600, 640, 320.0, 320.0, 0},  // on the near limit, not below it
  };
  for (const ClampRow& row : rows) {
    cScrollAxis axis;
    axis.m_nScrollMin = row.scrollMin;
    axis.m_nScrollMax = row.scrollMax;
    axis.m_nView = row.view;
    axis.m_dPosition = row.position;
    // Neither 0 nor 1, so a Clamp that left the flag unwritten would fail in every row.
    axis.m_bHeld = 7;
    axis.Clamp();
    EXPECT_EQ(axis.m_dPosition, row.expected)
        << row.position << " in " << row.scrollMin << ".." << row.scrollMax;
    EXPECT_EQ(axis.m_bHeld, row.held) << row.position;
  }
}

TEST(ScrollAxis, StageGeometryFollowsTheMapLayout) {
  struct Row {
    int cells;
    int stride;
    int shift;
  };
  // The stride is the smallest listed power of two that holds the cells plus 20 of margin: 12 + 20
  // = 32 still fits 32, 13 + 20 = 33 needs 64, and 45 + 20 = 65 needs 128.
  const Row rows[] = {{1, 32, 5}, {12, 32, 5}, {13, 64, 6}, {44, 64, 6}, {45, 128, 7}};
  for (const Row& row : rows) {
    cScrollAxis axis;
    axis.SetStageGeometry(0, row.cells);
    EXPECT_EQ(axis.m_nStride, row.stride) << row.cells;
    EXPECT_EQ(axis.m_nShift, row.shift) << row.cells;
    EXPECT_EQ(axis.m_nView, 640);
    EXPECT_EQ(axis.m_nSize, row.cells + 20);
    EXPECT_EQ(axis.m_nMapSize, row.cells * 32 + 640);
    EXPECT_EQ(axis.m_nStageMin, 320);
    EXPECT_EQ(axis.m_nStageMax, (row.cells + 10) * 32);
    EXPECT_EQ(axis.m_nScrollMin, 320);
    EXPECT_EQ(axis.m_nScrollMax, axis.m_nStageMax);
  }
  cScrollAxis vertical;
  vertical.SetStageGeometry(1, 15);
  EXPECT_EQ(vertical.m_nView, 480);
  EXPECT_EQ(vertical.m_nShift, 0);
  // The vertical axis is not rounded up to a power of two: 15 + 20 = 35, with the shift left at 0.
  EXPECT_EQ(vertical.m_nStride, 35);
  EXPECT_EQ(vertical.m_nMapSize, 15 * 32 + 640);
  EXPECT_EQ(vertical.m_nStageMax, 25 * 32);

  cScrollAxis degenerate;
  // (-12 + 10) * 32 would be -64; the stage end stops at 0 instead.
  degenerate.SetStageGeometry(1, -12);
  EXPECT_EQ(degenerate.m_nStageMax, 0);
}

class ScrollAxisStage : public PlayFieldTest {};

TEST_F(ScrollAxisStage, AutoScrollIsTenthsOfADotPerFrameSpreadOverSubSteps) {
  SetSubSteps(4);
  EXPECT_EQ(m_X.SetAutoScroll(true, 10), 0);
  // 10 tenths are 1 dot a frame, and a quarter of that for each of 4 sub-steps.
  EXPECT_EQ(m_X.m_dSpeed, 0.25);
  EXPECT_EQ(m_X.m_nAuto, 1);

  m_X.m_dPosition = 400;
  m_X.Step();
  EXPECT_EQ(m_X.m_dPosition, 400.25);
  EXPECT_EQ(m_X.m_bHeld, 0);

  // One step would reach 960.15; it is cut back to 960, which counts as held, and the speed then
  // no longer applies.
  m_X.m_dPosition = 959.9;
  m_X.Step();
  EXPECT_EQ(m_X.m_dPosition, 960.0);
  EXPECT_EQ(m_X.m_bHeld, 1);
  EXPECT_FALSE(m_X.SpeedApplies());

  EXPECT_EQ(m_X.SetAutoScroll(false, 10), 0);
  EXPECT_EQ(m_X.m_dSpeed, 0.0);
  EXPECT_EQ(m_X.m_nAuto, 0);
}

TEST_F(ScrollAxisStage, LimitsAreStageCellsFromTheStageStart) {
  m_X.SetLimits(3, 5, true, true);
  EXPECT_EQ(m_X.m_nScrollMin, 320 + 3 * 32);
  // the view's right edge may reach stage cell 5 inclusive
  EXPECT_EQ(m_X.m_nScrollMax, 320 + 5 * 32 + 32);

  // The far limit works out as 320 + 2 * 32 + 32 = 416, below the near one at 320 + 10 * 32 = 640.
  m_X.SetLimits(10, 2, true, true);
  EXPECT_EQ(m_X.m_nScrollMin, 640);
  EXPECT_EQ(m_X.m_nScrollMax, 640);  // raised to the near limit

  m_X.SetLimits(3, 5, false, false);
  EXPECT_EQ(m_X.m_nScrollMin, m_X.m_nStageMin);
  EXPECT_EQ(m_X.m_nScrollMax, m_X.m_nStageMax);

  m_X.SetLimits(3, 5, false, true);
  EXPECT_EQ(m_X.m_nScrollMin, 320);
  EXPECT_EQ(m_X.m_nScrollMax, 512);
}

TEST_F(ScrollAxisStage, LimitsFarOutsideTheIntRangeSaturate) {
  // The cell times 32 leaves the int range here, so the sum must saturate rather than wrap to the
  // other sign.
  m_X.SetLimits(INT32_MAX, INT32_MAX, true, true);
  EXPECT_EQ(m_X.m_nScrollMin, INT32_MAX);
  EXPECT_EQ(m_X.m_nScrollMax, INT32_MAX);
  m_X.SetLimits(INT32_MIN, INT32_MIN, true, true);
  EXPECT_EQ(m_X.m_nScrollMin, INT32_MIN);
  EXPECT_EQ(m_X.m_nScrollMax, INT32_MIN);
}

TEST_F(ScrollAxisStage, AutoScrollWithoutSubStepsSetRunsOne) {
  // Dividing by this zero would give an endless speed; the result is that of a single sub-step.
  g_PlayField.m_dSubSteps = 0.0;
  m_X.SetAutoScroll(true, 10);
  EXPECT_EQ(m_X.m_dSpeed, 1.0);
}

TEST(BlockMap, CellsOfTheStageSitInsideTheMargin) {
  cBlockMap map;
  map.Resize(13, 5);
  EXPECT_EQ(map.m_nShift, 6);
  // 5 rows plus 20 of margin, each 64 cells long because 13 + 20 = 33 is rounded up.
  EXPECT_EQ(map.Size(), static_cast<size_t>(25 * 64));
  EXPECT_EQ(map.Index(0 + 10, 0 + 10), 10 + (10 << 6));
  EXPECT_EQ(map.Index(12 + 10, 4 + 10), 22 + (14 << 6));
  for (const cMapCell& cell : map.Cells()) {
    EXPECT_EQ(cell.m_Block.m_nHit, 0);
    EXPECT_EQ(cell.m_Block.m_nPictureKind, 0);
    EXPECT_EQ(cell.m_Block.m_bProtected, 0);
    EXPECT_EQ(cell.m_bMet, 0);
  }
}

// A condition that holds while the stage's horizontal scroll speed is v
// (it needs neither a character nor a run).
cConditionData ScrollSpeedIs(int32_t v) {
  cConditionData c;
  c.m_nKind = 4;
  c.m_nLeftSubject = 2;
  c.m_nLeftItem = 1;
  c.m_nConstant = v;
  return c;
}

TEST(BlockMap, HitValueDependsOnSideAndConditions) {
  cBlockMap map;
  map.Resize(4, 4);
  cMapCell cell;
  cell.m_Block.m_nHit = 2;
  cell.m_Block.m_nPassSide = 3;
  EXPECT_EQ(map.HitFor(cell, 0), 2);
  EXPECT_EQ(map.HitFor(cell, 3), 0);  // the side that passes

  // Holds only while the horizontal scroll speed is 0, which this test relies on without setting
  // it.
  cell.m_Block.m_Conditions = {ScrollSpeedIs(0)};
  EXPECT_EQ(map.HitFor(cell, 0), 2);  // while its conditions hold
  cell.m_Block.m_Conditions = {ScrollSpeedIs(1)};
  EXPECT_EQ(map.HitFor(cell, 0), 0);  // not there while they do not
}

}  // namespace
