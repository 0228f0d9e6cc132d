/*
 * Puts a game object at chosen positions and checks the numbers that come back: clamped place,
 * edge code, cells, screen rectangle, and the answers about view, range and blocks. Most of it
 * rests on three ranges per axis, scroll inside stage inside map, which the fixture's m_X and m_Y
 * hold. The clamps also work out the far edges and cells from the position, so tests that ask
 * about view, range or corners set a position, run both clamps in a mode that moves nothing, and
 * then ask. The remaining tests take tables of inputs and answers for free helpers such as
 * truncation, direction codes, span checks and the choice of a picture slot.
 */
#include "play/objects/game_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "play_fixture.h"
#include "project/stage_data.h"

namespace {

// Scroll limits narrower than the stage so that every edge code shows:
// x: scroll 480..1280 in stage 320..1600 in map 0..1920;
// y: scroll 480..960 in stage 320..1280 in map 0..1600.
class GameObjectTest : public PlayFieldTest {
 protected:
  // The limits go in after the base class has set the field up, so they stand over what it gave
  // the axes. They fit cells counted from the stage's start with the last one included: 320 + 5 *
  // 32 = 480 and 320 + (29 + 1) * 32 = 1280 across, 320 + (19 + 1) * 32 = 960 down.
  void SetUp() override {
    PlayFieldTest::SetUp();
    m_X.SetLimits(5, 29, true, true);
    m_Y.SetLimits(5, 19, true, true);
  }

  // Fills in just the sizes, current and base alike. The position, far edges and cells still have
  // to be set, by the test and then by a clamp.
  static cGameObject Box(int w, int h) {
    cGameObject o;
    o.m_nW = o.m_nBaseW = w;
    o.m_nH = o.m_nBaseH = h;
    return o;
  }
};

// Shared by both axes. The expected far edge and cells are not in the row, since they follow from
// `to` and the box's 32 dots.
struct ClampRow {
  int mode;
  double from;
  double to;
  int code;
};

TEST_F(GameObjectTest, ClampXEdgeCodes) {
  ASSERT_EQ(m_X.m_nScrollMin, 480);
  ASSERT_EQ(m_X.m_nScrollMax, 1280);
  // Mode 0 holds the box in the scroll range, 1 in the stage, 2 in the map; other modes leave it
  // where it is and return 0. The code tells how far out it was: 3 put back at the map's edge, 2
  // beyond the stage, 1 beyond the scroll range. In modes 0 and 1 a box that had to be moved
  // returns 0, even where 320 lies outside the scroll range. The far edge is inclusive: 1248 + 31
  // = 1279 is within 1280, while 1249 + 31 = 1280 is beyond.
  const ClampRow rows[] = {
      {2, -5, 0, 3},      {0, -5, 480, 0},    {1, -5, 320, 0},  {2, 1900, 1888, 3},
      {2, 100, 100, 2},   {2, 1569, 1569, 2},  // right edge on the stage maximum counts as beyond
      {1, 1569, 1568, 0}, {2, 1568, 1568, 1}, {2, 400, 400, 1}, {2, 1249, 1249, 1},
      {2, 1248, 1248, 0}, {2, 480, 480, 0},   {1, 400, 400, 1}, {1, 600, 600, 0},
      {0, 1300, 1248, 0}, {0, 600, 600, 0},   {7, -5, -5, 0},   {-1, 2000, 2000, 0},
  };
  for (const ClampRow& row : rows) {
    cGameObject o = Box(32, 16);
    o.m_dX = row.from;
    EXPECT_EQ(o.ClampX(row.mode), row.code) << "mode " << row.mode << " x " << row.from;
    EXPECT_EQ(o.m_dX, row.to) << "mode " << row.mode << " x " << row.from;
    EXPECT_EQ(o.m_dRight, row.to + 31);
    EXPECT_EQ(o.m_nCol, static_cast<int>(row.to) >> 5);
    EXPECT_EQ(o.m_nRightCol, static_cast<int>(row.to + 31) >> 5);
  }
}

TEST_F(GameObjectTest, ClampXCellsShiftTruncatedNegatives) {
  cGameObject o = Box(32, 16);
  o.m_dX = -5.7;
  o.ClampX(7);
  EXPECT_EQ(o.m_nCol, -1);  // trunc(-5.7) = -5, then arithmetic shift
  // The far edge is -5.7 + 31 = 25.3, cut to 25, so the box spans columns -1 and 0. Dividing by 32
  // in place of the shift would give 0 for the left column too.
  EXPECT_EQ(o.m_nRightCol, 0);
}

TEST_F(GameObjectTest, ClampYEdgeCodesTellTheSide) {
  ASSERT_EQ(m_Y.m_nScrollMax, 960);
  // Codes 1 to 3 are for the top side and 4 to 6 for the bottom, each bottom code being the top
  // one plus 3. For example 929 + 31 = 960 reaches the scroll maximum and gives 4, and 1590 is put
  // back to 1600 - 32 = 1568 and gives 6.
  const ClampRow rows[] = {
      {2, -1, 0, 3},      {2, 1590, 1568, 6}, {2, 300, 300, 2},  {2, 1249, 1249, 5}, {2, 400, 400, 1},
      {2, 929, 929, 4},   {2, 600, 600, 0},   {1, 400, 400, 1},  {1, 929, 929, 4},   {1, 300, 320, 0},
      {1, 1260, 1248, 0}, {0, 100, 480, 0},   {0, 1000, 928, 0}, {5, -1, -1, 0},
  };
  for (const ClampRow& row : rows) {
    cGameObject o = Box(16, 32);
    o.m_dY = row.from;
    EXPECT_EQ(o.ClampY(row.mode), row.code) << "mode " << row.mode << " y " << row.from;
    EXPECT_EQ(o.m_dY, row.to) << "mode " << row.mode << " y " << row.from;
    EXPECT_EQ(o.m_dBottom, row.to + 31);
    EXPECT_EQ(o.m_nRow, static_cast<int>(row.to) >> 5);
    EXPECT_EQ(o.m_nBottomRow, static_cast<int>(row.to + 31) >> 5);
  }
}

// The map clamp (mode 2) worked out with the doubles alone, every bound
// compared in turn: what the clamps must give wherever their quick way,
// which compares whole dots, is taken or refused.
struct MapClampAnswer {
  int code;
  double pos;
  double far;
  int cell;
  int farCell;
};
MapClampAnswer MapClampByDoubles(double pos, int size, const cScrollAxis& a, bool vertical) {
  // Taken before any move, because the bounds are tested against where the box was asked to be. It
  // is the last dot covered, hence the - 1.
  const double far = pos + size - 1;
  int code = 0;
  // Not a number fails every comparison here, so it keeps its value with code 0 and its cells come
  // out as 0. Negative zero is not below 0 either and keeps its sign.
  if (pos < 0) {
    pos = 0;
    code = 3;
  } else if (far >= a.m_nMapSize) {
    // A box larger than the map ends up before its start: size 1921 at 0 on a map of 1920 goes to
    // -1. The near edge is not tested again afterwards.
    pos = a.m_nMapSize - size;
    code = vertical ? 6 : 3;
  } else if (vertical) {
    // The order decides when several bounds are crossed. Stage comes before scroll range and top
    // before bottom, so a box that sticks out of the stage on both sides gives 2, not 5.
    if (pos < a.m_nStageMin)
      code = 2;
    else if (far >= a.m_nStageMax)
      code = 5;
    else if (pos < a.m_nScrollMin)
      code = 1;
    else if (far >= a.m_nScrollMax)
      code = 4;
  } else if (pos < a.m_nStageMin || far >= a.m_nStageMax) {
    code = 2;
  } else if (pos < a.m_nScrollMin || far >= a.m_nScrollMax) {
    code = 1;
  }
  // Worked out again because the position may have moved above.
  const double placedFar = size + pos - 1;
  return {code, pos, placedFar, TruncToInt(pos) >> 5, TruncToInt(placedFar) >> 5};
}

// Comparing with == would take -0.0 for 0.0 and would fail for not a number against itself. The
// bytes settle both cases.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Positions on, just off and a fraction off every bound a box of `size` can
// meet on the axis, with the values no whole dot holds.
std::vector<double> PositionsAroundBounds(const cScrollAxis& a, int size) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> at = {-0.0,         std::nan(""), inf,          -inf,          -1e300,       1e300,
                            2147483647.0, 2147483647.5, 2147483648.0, -2147483648.0, -2147483649.0};
  // In 64 bits: a negative size takes the last bound past the int range.
  const int64_t s = size;
  // A far bound is turned into the first position whose far edge reaches it: map size 1920 and box
  // 32 give 1920 - 32 + 1 = 1889, and 1889 + 31 = 1920.
  const int64_t bounds[] = {0,
                            a.m_nStageMin,
                            a.m_nScrollMin,
                            int64_t{a.m_nScrollMax} - s + 1,
                            int64_t{a.m_nStageMax} - s + 1,
                            int64_t{a.m_nMapSize} - s + 1,
                            int64_t{2147483647} - s + 1};
  // Close to the end of the int range the 1e-9 steps are lost in rounding and repeat the bound
  // itself, which merely tests the same position again.
  for (int64_t k : bounds)
    for (double d : {-1.0, -0.5, -1e-9, 0.0, 1e-9, 0.5, 1.0}) at.push_back(static_cast<double>(k) + d);
  return at;
}

TEST_F(GameObjectTest, MapClampsGiveWhatEveryBoundComparedGives) {
  struct Limits {
    int scrollMin, scrollMax, stageMin, stageMax;
  };
  // The fixture's limits, limits past the stage's own, limits that lie at
  // the map's edges, and a scroll range of nothing at the map's start (a box
  // of no size there has its far edge a fraction below 0).
  const Limits limits[] = {
      {480, 1280, 320, 1600}, {100, 1800, 320, 1600}, {0, 1920, 0, 1920}, {0, 0, 0, 1920}};
  for (const Limits& l : limits) {
    // The fields are written directly, past SetLimits, so that ranges can be tried which do not
    // nest, such as a scroll range wider than the stage.
    for (cScrollAxis* a : {&m_X, &m_Y}) {
      a->m_nScrollMin = l.scrollMin;
      a->m_nScrollMax = l.scrollMax;
      a->m_nStageMin = l.stageMin;
      a->m_nStageMax = l.stageMax;
    }
    m_Y.m_nMapSize = 1600;
    // Sizes 0 and -3 put the far edge before the near one, 1600 fills the vertical map exactly,
    // and 1921 is one dot too wide for the horizontal one.
    for (int size : {32, 1, 0, -3, 1600, 1921}) {
      for (const bool vertical : {false, true}) {
        const cScrollAxis& a = vertical ? m_Y : m_X;
        for (double pos : PositionsAroundBounds(a, size)) {
          cGameObject o = vertical ? Box(16, size) : Box(size, 16);
          (vertical ? o.m_dY : o.m_dX) = pos;
          const int code = vertical ? o.ClampY(2) : o.ClampX(2);
          // The reference starts from the untouched `pos`, since the clamp has already changed the
          // object's own position.
          const MapClampAnswer want = MapClampByDoubles(pos, size, a, vertical);
          const double got = vertical ? o.m_dY : o.m_dX;
          const double gotFar = vertical ? o.m_dBottom : o.m_dRight;
          SCOPED_TRACE(testing::Message() << (vertical ? "y " : "x ") << pos << " size " << size << " scroll "
                                          << l.scrollMin << ".." << l.scrollMax);
          EXPECT_EQ(code, want.code);
          EXPECT_TRUE(SameBits(got, want.pos)) << got;
          EXPECT_TRUE(SameBits(gotFar, want.far)) << gotFar;
          EXPECT_EQ(vertical ? o.m_nRow : o.m_nCol, want.cell);
          EXPECT_EQ(vertical ? o.m_nBottomRow : o.m_nRightCol, want.farCell);
        }
      }
    }
  }
}

// A step cuts the speed to its limit, adds it to the position, clamps in the given mode and
// returns the clamp's code. The cut speed stays in the object: 10 becomes 4, and 600 becomes 604.
TEST_F(GameObjectTest, StepsLimitTheSpeedBeforeMoving) {
  cGameObject o = Box(32, 32);
  o.m_dX = 600;
  o.m_dVX = 10;
  EXPECT_EQ(o.StepX(2), 0);
  EXPECT_EQ(o.m_dVX, 4.0);
  EXPECT_EQ(o.m_dX, 604.0);

  o.m_dX = 322;
  o.m_dVX = -10;
  // The limit holds for leftward speed too: 322 - 4 = 318 is left of the stage's 320, which gives
  // code 2.
  EXPECT_EQ(o.StepX(2), 2);
  EXPECT_EQ(o.m_dX, 318.0);

  o.m_dY = 1246;
  o.m_dVY = 3;
  EXPECT_EQ(o.StepY(2), 5);
  EXPECT_EQ(o.m_dY, 1249.0);
  o.m_dY = 1566;
  o.m_dVY = 4;
  // 1566 + 4 = 1570 would put the bottom at 1601, past the map's 1600, so the box is set to 1568
  // with code 6.
  EXPECT_EQ(o.StepY(2), 6);
  EXPECT_EQ(o.m_dY, 1568.0);
}

TEST_F(GameObjectTest, GravityPullsOnlyWhatDoesNotFloat) {
  cGameObject o;
  o.m_dVY = 1;
  o.ApplyGravity();
  EXPECT_EQ(o.m_dVY, 1.5);
  o.m_bFloating = 1;
  o.ApplyGravity();
  EXPECT_EQ(o.m_dVY, 1.5);
}

TEST(GameObject, TruncationSaturatesAndTakesNotANumberAsZero) {
  struct Row {
    double v;
    int32_t expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A plain cast from a double outside the int range, or from not a number, is undefined in C++,
  // so these answers have to come from the function itself. Fractions are cut towards zero, which
  // is why -2147483647.5 still fits and gives -2147483647.
  const Row rows[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.9, 1},
      {-1.9, -1},
      {-0.5, 0},
      {2147483647.0, INT32_MAX},
      {2147483647.75, INT32_MAX},
      {2147483648.0, INT32_MAX},
      {1e300, INT32_MAX},
      {inf, INT32_MAX},
      {-2147483647.5, -2147483647},
      {-2147483648.0, INT32_MIN},
      {-2147483648.75, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {-inf, INT32_MIN},
      {std::nan(""), 0},
      {-std::nan(""), 0},
  };
  for (const Row& row : rows) EXPECT_EQ(TruncToInt(row.v), row.expected) << row.v;
}

TEST(GameObject, FrictionStopsAtZero) {
  struct Row {
    double speed;
    double friction;
    bool enabled;
    double expected;
  };
  // Friction takes from the speed's size and never turns it round: 0.3 less 0.5 gives 0, not -0.2.
  // The row that is not enabled keeps its speed.
  const Row rows[] = {{0.3, 0.5, true, 0.0},     {-0.3, 0.5, true, 0.0}, {1.0, 0.25, true, 0.75},
                      {-1.0, 0.25, true, -0.75}, {0.0, 0.5, true, 0.0},  {0.3, 0.5, false, 0.3},
                      {0.5, 0.5, true, 0.0}};
  for (const Row& row : rows) {
    cGameObject o;
    o.m_dFriction = row.friction;
    double speed = row.speed;
    o.ApplyFriction(speed, row.enabled);
    EXPECT_EQ(speed, row.expected) << row.speed << " - " << row.friction;
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign is looked at separately. A leftward speed
    // that is stopped must end as plain zero.
    EXPECT_FALSE(std::signbit(speed) && speed == 0.0) << row.speed;
  }
}

// Counts the hooks that SetZoom calls and keeps the zoom handed to the hit boxes, so a test can
// tell a zoom that was carried out from one that was skipped.
class ZoomSpy : public cGameObject {
 public:
  int m_nAdjustY = 0;
  int m_nScaleHit = 0;
  int m_nMovedX = 0;
  int m_nLastHitZoom = 0;
  void AdjustYForZoom(int32_t, int32_t) override { ++m_nAdjustY; }
  void ScaleHitBoxes(int32_t zoom) override {
    ++m_nScaleHit;
    m_nLastHitZoom = zoom;
  }
  void OnMovedX() override { ++m_nMovedX; }
};

TEST_F(GameObjectTest, ZoomScalesSizesAndRecentres) {
  ZoomSpy o;
  // Draw offset 4, 6, body 32 x 48 and drawn size 40 x 56. These become the base values each zoom
  // multiplies, so zooming twice does not compound.
  o.Setup(1, 1, 0, 0, 0, nullptr, 0, 4, 6, 32, 48, 40, 56, true, 0, 0);
  o.m_dX = 600;
  o.SetZoom(2, 1);
  EXPECT_EQ(o.m_nW, 64);
  EXPECT_EQ(o.m_nH, 96);
  EXPECT_EQ(o.m_nDrawOffX, 8);
  EXPECT_EQ(o.m_nDrawOffY, 12);
  EXPECT_EQ(o.m_nDrawW, 80);
  EXPECT_EQ(o.m_nDrawH, 112);
  EXPECT_EQ(o.m_nBaseW, 32);
  EXPECT_EQ(o.m_dX, 584.0);  // left by half the base width
  EXPECT_EQ(o.m_dRight, 584.0 + 63);
  EXPECT_EQ(o.m_nMovedX, 1);
  EXPECT_EQ(o.m_nAdjustY, 1);
  EXPECT_EQ(o.m_nScaleHit, 1);
  EXPECT_EQ(o.m_nLastHitZoom, 2);

  // Asking for the zoom already in force does nothing, even with another second argument: the hook
  // count stays at 1 and the size is not doubled again.
  o.SetZoom(2, 2);
  EXPECT_EQ(o.m_nAdjustY, 1);
  EXPECT_EQ(o.m_nW, 64);

  o.SetZoom(1, 3);
  EXPECT_EQ(o.m_nW, 32);
  EXPECT_EQ(o.m_dX, 616.0);  // a shrink moves right

  // Growing from 32 to 64 moves the object left by 16, to -12, and the clamp then brings it to 0.
  o.m_dX = 4;
  o.SetZoom(2, 1);
  EXPECT_EQ(o.m_dX, 0.0);  // held at the map border
}

TEST(GameObject, FormsSetFloatingAndBlockMode) {
  struct Row {
    int form;
    int floating;
    int blockMode;
  };
  const Row rows[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {9, 7, 5}, {-1, 7, 5}};
  for (const Row& row : rows) {
    cGameObject o;
    // No form in the table sets 7 or 5, so finding them afterwards proves that an unknown form,
    // here 9 and -1, left both fields alone.
    o.m_bFloating = 7;
    o.m_nBlockMode = 5;
    o.SetForm(row.form);
    EXPECT_EQ(o.m_bFloating, row.floating) << row.form;
    EXPECT_EQ(o.m_nBlockMode, row.blockMode) << row.form;
  }
}

TEST(GameObject, SetupStartsThePatternAndClearsTheFrame) {
  static const cAnimFrame stand[] = {{1, 5, 1}, {kAnimLoop, 0, 0}};
  static const cAnimFrame walk[] = {{2, 5, 1}, {kAnimLoop, 0, 0}};
  // The null entry ends the list, as Setup is given no count. The copy's two patterns further down
  // show that it stopped there.
  static const cAnimFrame* const list[] = {stand, walk, nullptr};
  cGameObject o;
  // Speeds and view flags are set beforehand so that the zeros checked after Setup can come from
  // nothing but Setup.
  o.m_dVX = 3;
  o.m_dMoveVY = 2;
  o.m_bAppeared = o.m_bInView = 1;
  o.m_bAppearedOnce = 1;
  o.m_Anim.SetPatterns({{{1, 5, 1}, {kAnimLoop, 0, 0}}});  // locked: Setup still switches
  o.Setup(42, 1, 2, 3, 17, list, 1, 4, 6, 30, 40, 32, 48, false, 3, 5);
  EXPECT_EQ(o.m_nKey, 42);
  EXPECT_EQ(o.m_nController, 1);
  EXPECT_EQ(o.m_nPlayerNo, 2);
  EXPECT_EQ(o.m_nSide, 3);
  EXPECT_EQ(o.m_nGraphic, 17);
  EXPECT_EQ(o.m_nLifetime, kUnlimitedLifetime);
  EXPECT_EQ(o.m_Anim.m_nPattern, 1);
  EXPECT_EQ(o.m_Anim.Current(), 2);
  EXPECT_EQ(o.m_nBaseDrawOffX, 4);
  EXPECT_EQ(o.m_nDrawOffY, 6);
  EXPECT_EQ(o.m_nW, 30);
  EXPECT_EQ(o.m_nBaseH, 40);
  EXPECT_EQ(o.m_nDrawW, 32);
  EXPECT_EQ(o.m_nBaseDrawH, 48);
  EXPECT_EQ(o.m_dVX, 0.0);
  EXPECT_EQ(o.m_dMoveVY, 0.0);
  EXPECT_EQ(o.m_bFacingRight, 0);
  EXPECT_EQ(o.FacingSign(), -1);
  EXPECT_EQ(o.m_nCloneIndex, 5);
  EXPECT_EQ(o.m_bAppeared, 0);
  EXPECT_EQ(o.m_bInView, 0);
  EXPECT_EQ(o.m_bAppearedOnce, 0);
  // Both values follow from form 3, the last argument but one.
  EXPECT_EQ(o.m_bFloating, 1);
  EXPECT_EQ(o.m_nBlockMode, 2);

  cGameObject copy;
  copy.AssignCommon(o);
  EXPECT_EQ(copy.m_nKey, 42);
  EXPECT_EQ(copy.m_Anim.m_Patterns.size(), 2u);
  EXPECT_EQ(copy.m_Anim.Current(), 2);
  EXPECT_EQ(copy.m_nBlockMode, 2);
}

TEST_F(GameObjectTest, ScreenAndDrawRectanglesTruncateDifferently) {
  struct Row {
    double x;
    double scroll;
    int drawOff;
    bool autoScroll;
    int screenLeft;
    int drawLeft;
  };
  // The rows agree with three ways of cutting. The screen rectangle cuts the scroll first and then
  // the difference: 40.5 - 50 = -9.5 gives -9. The draw rectangle cuts the plain difference, 100.2
  // - 50.6 = 49.6 to 49, but under automatic scrolling cuts both parts first: 100 - 50 = 50, and
  // 40 - 50 = -10.
  const Row rows[] = {
      {100.2, 50.6, 0, false, 50, 49}, {100.2, 50.6, 0, true, 50, 50},  {100.2, 50.6, 4, false, 46, 45},
      {40.5, 50.6, 0, true, -9, -10},  {40.5, 50.6, 0, false, -9, -10},
  };
  for (const Row& row : rows) {
    cGameObject o;
    o.m_dX = row.x;
    o.m_dY = row.x;
    o.m_nDrawOffX = o.m_nDrawOffY = row.drawOff;
    o.m_nDrawW = 32;
    o.m_nDrawH = 24;
    m_X.m_dPosition = m_Y.m_dPosition = row.scroll;
    m_X.m_nAuto = m_Y.m_nAuto = row.autoScroll ? 1 : 0;
    o.UpdateScreenRect();
    EXPECT_EQ(o.m_rcScreen.m_nLeft, row.screenLeft) << row.x << " " << row.scroll;
    EXPECT_EQ(o.m_rcScreen.m_nTop, row.screenLeft);
    EXPECT_EQ(o.m_rcScreen.m_nRight, row.screenLeft + 31);
    EXPECT_EQ(o.m_rcScreen.m_nBottom, row.screenLeft + 23);
    o.UpdateDrawRect();
    EXPECT_EQ(o.m_rcScreen.m_nLeft, row.drawLeft) << row.x << " " << row.scroll << " auto " << row.autoScroll;
    EXPECT_EQ(o.m_rcScreen.m_nTop, row.drawLeft);
    EXPECT_EQ(o.m_rcScreen.m_nRight, row.drawLeft + 31);
    // The centres come from the rectangle last stored plus half the drawn size, 32 / 2 and 24 / 2,
    // so they follow UpdateDrawRect here.
    EXPECT_EQ(o.ScreenCenterX(), row.drawLeft + 16);
    EXPECT_EQ(o.ScreenCenterY(), row.drawLeft + 12);
  }
}

TEST_F(GameObjectTest, InViewEdges) {
  m_X.m_dPosition = 500;
  m_Y.m_dPosition = 400;
  struct Row {
    double x;
    double y;
    bool inView;
    bool inViewSkipX;
    bool inViewSkipY;
  };
  // The view covers 500 to below 1140 across and 400 to below 880 down. A box counts as soon as
  // one dot row or column touches it: 469 + 31 = 500 is in, 468 + 31 = 499 is out.
  const Row rows[] = {
      {469, 500, true, true, true},     // right edge on the view's left edge
      {468, 500, false, true, false},   // one dot left of it
      {1139.9, 500, true, true, true},  // left edge just inside the far edge
      {1140, 500, false, true, false},  // on the far edge: outside
      {600, 369, true, true, true},     // bottom on the view's top
      {600, 368, false, false, true},  {600, 879.5, true, true, true},
      {600, 880, false, false, true},  {100, 100, false, false, false},
  };
  for (const Row& row : rows) {
    cGameObject o = Box(32, 32);
    o.m_dX = row.x;
    o.m_dY = row.y;
    o.ClampX(7);
    o.ClampY(7);
    EXPECT_EQ(o.IsInView(), row.inView) << row.x << "," << row.y;
    // A true argument leaves that axis out of the test. With both left out the answer is true
    // wherever the object is.
    EXPECT_EQ(o.IsInViewAxes(true, false), row.inViewSkipX) << row.x << "," << row.y;
    EXPECT_EQ(o.IsInViewAxes(false, true), row.inViewSkipY) << row.x << "," << row.y;
    EXPECT_TRUE(o.IsInViewAxes(true, true));
  }
}

TEST_F(GameObjectTest, InsideStageOrWholeMap) {
  struct Row {
    double x;
    double y;
    bool stage;
    bool map;
  };
  // Both edges have to lie inside, with the upper bound excluded: 1568 + 31 = 1599 is in the stage
  // and 1569 + 31 = 1600 is not. The map works alike, where 1888 still fits into 1920 and 1889
  // does not.
  const Row rows[] = {
      {320, 320, true, true},   {319, 320, false, true},   {1568, 1248, true, true},
      {1569, 600, false, true}, {600, 1249, false, true},  {0, 0, false, true},
      {-1, 0, false, false},    {1888, 600, false, true},  {1889, 600, false, false},
      {600, 1568, false, true}, {600, 1569, false, false},
  };
  for (const Row& row : rows) {
    cGameObject o = Box(32, 32);
    o.m_dX = row.x;
    o.m_dY = row.y;
    o.ClampX(7);
    o.ClampY(7);
    EXPECT_EQ(o.IsInsideStage(false), row.stage) << row.x << "," << row.y;
    EXPECT_EQ(o.IsInsideStage(true), row.map) << row.x << "," << row.y;
  }
}

TEST_F(GameObjectTest, OutOfRangeBySideThenByMapEdge) {
  m_X.m_dPosition = 500;
  m_Y.m_dPosition = 400;
  struct Row {
    const char* name;
    double x;
    double y;
    int inView;
    int left, right, top, bottom;  // flags
    int margin;
    bool expected;
  };
  // Margins count cells of 32 dots, so 2 puts the left line at 500 - 64 = 436. A side takes part
  // through its own flag. With no flag set, touching the map's edge is what counts, and x 100 in
  // the flag-off row touches none.
  const Row rows[] = {
      {"left beyond the margin", 100, 500, 0, 1, 0, 0, 0, 2, true},
      {"left within the margin", 420, 500, 0, 1, 0, 0, 0, 2, false},  // right 451 > 436
      {"left margin edge", 405, 500, 0, 1, 0, 0, 0, 2, true},         // right 436 = 436
      {"left, flag off", 100, 500, 0, 0, 0, 0, 0, 2, false},
      {"right beyond", 1204, 500, 0, 0, 1, 0, 0, 2, true},  // 500 + 64 + 640 = 1204
      {"right within", 1203, 500, 0, 0, 1, 0, 0, 2, false},
      {"bottom beyond", 600, 944, 0, 0, 0, 0, 1, 2, true},  // 400 + 64 + 480
      {"bottom within", 600, 943, 0, 0, 0, 0, 1, 2, false},
      {"top beyond", 600, 305, 0, 0, 0, 1, 0, 2, true},  // bottom 336 = 400 - 64
      {"top within", 600, 306, 0, 0, 0, 1, 0, 2, false},
      {"in view never", 0, 0, 1, 1, 1, 1, 1, 0, false},
      {"left map edge without flags", 0, 500, 0, 0, 0, 0, 0, 0, true},
      {"right map edge without flags", 1888, 500, 0, 0, 0, 0, 0, 0, true},  // right 1919
      {"top map edge without flags", 600, 0, 0, 0, 0, 0, 0, 0, true},
      {"bottom map edge without flags", 600, 1568, 0, 0, 0, 0, 0, 0, true},
      {"inside without flags", 600, 500, 0, 0, 0, 0, 0, 0, false},
  };
  for (const Row& row : rows) {
    cOffscreenRule rule;
    rule.Set(row.left, row.right, row.top, row.bottom, row.margin, row.margin, row.margin, row.margin);
    cGameObject o = Box(32, 32);
    o.m_dX = row.x;
    o.m_dY = row.y;
    o.ClampX(7);
    o.ClampY(7);
    // The range test goes by this stored flag and does not work the view out again. The row at 0,
    // 0 is far outside the view and at the map's corner, yet the flag alone makes it false.
    o.m_bInView = row.inView;
    EXPECT_EQ(o.IsOutOfRange(rule), row.expected) << row.name;
  }
}

TEST_F(GameObjectTest, CornerBlockTestLooksAtTheFourCorners) {
  const int col = 20, row = 15;
  cMapCell& cell = m_Map.Write(col, row);
  cell.m_Block.m_nHit = 1;
  cell.m_Block.m_nPassSide = 4;
  struct Row {
    double x, y;
    int side;
    bool expected;
  };
  // The cell covers x 640 to 671 and y 480 to 511. At x 624 the box's right edge is 655, inside;
  // at x 608 it is 639 and just misses.
  const Row rows[] = {
      {col * 32 - 16, row * 32 - 16, 0, true},  // bottom-right corner in the cell
      {col * 32 + 16, row * 32 + 16, 0, true},  // top-left corner in the cell
      {col * 32 - 16, row * 32 + 16, 0, true},  // top-right
      {col * 32 + 16, row * 32 - 16, 0, true},  // bottom-left
      {col * 32 - 32, row * 32, 0, false},      // right edge one dot short
      {col * 32, row * 32, 4, false},           // the side that passes
  };
  for (const Row& r : rows) {
    cGameObject o = Box(32, 32);
    o.m_nSide = r.side;
    o.m_dX = r.x;
    o.m_dY = r.y;
    o.ClampX(7);
    o.ClampY(7);
    EXPECT_EQ(o.CornerBlockTest(), r.expected) << r.x << "," << r.y << " side " << r.side;
  }

  cGameObject o = Box(32, 32);
  o.m_dX = col * 32;
  o.m_dY = row * 32;
  o.ClampX(7);
  o.ClampY(7);
  // A block with appearance conditions is there while they hold.
  cConditionData scrollSpeedIs0;
  scrollSpeedIs0.m_nKind = 4;
  scrollSpeedIs0.m_nLeftSubject = 2;  // the system's horizontal scroll speed
  scrollSpeedIs0.m_nLeftItem = 1;
  // A cell changes through the map's Write, so the map learns of it.
  m_Map.Write(col, row).m_Block.m_Conditions = {scrollSpeedIs0};
  EXPECT_TRUE(o.CornerBlockTest());
  // The speed is still 0, so a constant of 1 breaks the condition, and the block stops counting
  // although m_nHit is still set.
  cell.m_Block.m_Conditions[0].m_nConstant = 1;
  EXPECT_FALSE(o.CornerBlockTest());
}

TEST_F(GameObjectTest, SpanAgainstRange) {
  cGameObject tall = Box(32, 32);
  tall.m_dY = 0;
  tall.m_dBottom = 31;
  tall.m_nDrawH = 32;
  struct Row {
    // The margin narrows the range at both ends: 130 becomes 134, which the full width's 132
    // misses. An extension is added to the full half width, not to the centre, so 10 to the left
    // reaches 116 - 16 - 10 = 90. That is within 95, but not within 95 - 6 = 89 once the margin
    // applies.
    int lo, hi, margin, extendLeft, extendRight;
    bool fullWidth, heightRule, ruleOff;
    int expected;
  };
  // x 100, w 32: centre 116, half 16
  const Row rows[] = {
      {100, 120, 0, 0, 0, false, false, false, 1},  // the centre alone
      {117, 200, 0, 0, 0, false, false, false, 0},
      {130, 200, 0, 0, 0, true, false, false, 1},  // full width reaches 132
      {130, 200, 4, 0, 0, true, false, false, 0},
      {130, 200, 0, 0, 10, false, false, false, 1},  // extended right to 142
      {0, 95, 0, 10, 0, false, false, false, 1},     // extended left from 90
      {0, 95, 6, 10, 0, false, false, false, 0},
      {0, 95, 6, 10, 0, false, true, false, 1},  // tall object: hi without the margin
      {0, 95, 6, 10, 0, false, true, true, 0},   // rule switched off by the project
      {0, 116, 0, 0, 0, false, false, false, 1},
  };
  for (const Row& row : rows) {
    g_PlayField.m_bSpanHeightRuleOff = row.ruleOff;
    EXPECT_EQ(CheckSpanAgainstRange(100, 32, row.lo, row.hi, row.margin, row.extendLeft, row.extendRight,
                                    row.fullWidth, row.heightRule, tall),
              row.expected)
        << row.lo << ".." << row.hi << " margin " << row.margin;
  }
  cGameObject flat = tall;
  // For the tall object the same sum is 31 + 6 + 1 = 38, which reaches 32, and so its upper margin
  // is dropped.
  flat.m_dBottom = 15;  // 15 + 6 + 1 < 32: the margin stays
  g_PlayField.m_bSpanHeightRuleOff = false;
  EXPECT_EQ(CheckSpanAgainstRange(100, 32, 0, 95, 6, 10, 0, false, true, flat), 0);
}

TEST(GameObject, DirectionCodesAndAngles) {
  // Indexed by choice. Entry 0 is a filler the loop never reads, since choice 0 has no fixed
  // direction.
  const int codes[9] = {0,
                        kDirCodeLeft,
                        kDirCodeRight,
                        kDirCodeUp,
                        kDirCodeDown,
                        kDirCodeUpLeft,
                        kDirCodeDownLeft,
                        kDirCodeUpRight,
                        kDirCodeDownRight};
  for (int choice = 1; choice <= 8; ++choice) {
    EXPECT_EQ(InputDirectionCode(choice, true), codes[choice]);
    EXPECT_EQ(InputDirectionCode(choice, false), codes[choice]);
  }
  // A choice outside 1 to 8 goes by the second argument: right when true, left when false.
  EXPECT_EQ(InputDirectionCode(0, true), kDirCodeRight);
  EXPECT_EQ(InputDirectionCode(0, false), kDirCodeLeft);
  EXPECT_EQ(InputDirectionCode(9, true), kDirCodeRight);
  EXPECT_EQ(InputDirectionCode(-3, false), kDirCodeLeft);

  // Pairs of direction code and degrees. Codes 2, 6, 3 and 7 are the quarter turns, and 8, 10, 11
  // and 9 lie halfway between them.
  const int angles[][2] = {{2, 0}, {3, 180}, {6, 90}, {7, 270}, {8, 45}, {9, 315}, {10, 135}, {11, 225}};
  for (const auto& a : angles) EXPECT_EQ(DirectionBaseAngle(a[0]), a[1]) << a[0];
}

TEST(GameObject, RectanglesOverlapIncludingEdges) {
  const cRectD a{10, 10, 20, 20};
  // Touching is enough, even in the single point (20, 20), while a gap of half a dot is not. The
  // last row has one box wholly inside the other, where no edges meet.
  EXPECT_TRUE(a.Overlaps({20, 20, 30, 30}));
  EXPECT_TRUE(a.Overlaps({0, 0, 10, 10}));
  EXPECT_FALSE(a.Overlaps({20.5, 10, 30, 20}));
  EXPECT_FALSE(a.Overlaps({10, 0, 20, 9.9}));
  EXPECT_TRUE(a.Overlaps({12, 12, 13, 13}));
}

TEST(GameObject, HelpersOfTheCollisionCode) {
  EXPECT_TRUE(ContainsKey({3, 5, 9}, 5));
  EXPECT_FALSE(ContainsKey({3, 5, 9}, 4));
  EXPECT_FALSE(ContainsKey({}, 0));
  // Declared without braces on purpose of the check: the words must be zeroed by the type itself,
  // not by the way it is declared.
  ZeroFill64 words;
  for (uint32_t w : words.m_Words) EXPECT_EQ(w, 0u);
  EXPECT_EQ(sizeof(ZeroFill12), 12u);
  EXPECT_EQ(sizeof(ZeroFill64), 64u);
}

TEST(GameObject, ShotPictureSlotFallsBackToTheSystemCopyUnderDirectDraw) {
  EXPECT_EQ(ShotPictureSlot(20, false), 20);  // no back end yet
  DTCON d3d;
  // With a Direct3D context the slot comes back unchanged, whether or not the copy is preferred.
  lpDTCon = &d3d;
  EXPECT_EQ(ShotPictureSlot(20, false), 20);
  EXPECT_EQ(ShotPictureSlot(21, true), 21);
  lpDTCon = nullptr;

  DDCON dd;
  lpDDCon = &dd;
  int stand_in = 0;
  // The address serves merely as a pointer that is not null. There is no surface behind it, so the
  // choice may test the pointer but must not follow it.
  auto* present = reinterpret_cast<soft::dd::Surface*>(&stand_in);
  DDDATA stock, copy;
  g_Surfaces[20].lpDDData = &stock;
  g_Surfaces[38].lpDDData = &copy;
  struct Row {
    bool stockPresent, copyPresent, preferCopy;
    int expected;
  };
  // Slot 38 holds the copy of slot 20. Without a preference the stock picture wins if present, and
  // otherwise 38 is given even when it is empty too. With the preference 38 wins if present, and
  // otherwise the answer is 20, again without a look at whether that one is there.
  const Row rows[] = {{true, true, false, 20}, {false, true, false, 38}, {false, false, false, 38},
                      {true, true, true, 38},  {true, false, true, 20},  {false, false, true, 20}};
  for (const Row& row : rows) {
    stock.lpSurface = row.stockPresent ? present : nullptr;
    copy.lpSurface = row.copyPresent ? present : nullptr;
    EXPECT_EQ(ShotPictureSlot(20, row.preferCopy), row.expected)
        << row.stockPresent << row.copyPresent << row.preferCopy;
  }
  EXPECT_EQ(ShotPictureSlot(60, false), 60);  // no copy beyond the table
  // A negative slot is handed back as it came and must not be used as an index.
  EXPECT_EQ(ShotPictureSlot(-1, true), -1);
  // The globals point at locals of this test, so they are cleared before those go out of scope;
  // later tests would otherwise follow dangling pointers.
  g_Surfaces[20].lpDDData = nullptr;
  g_Surfaces[38].lpDDData = nullptr;
  lpDDCon = nullptr;
}

}  // namespace
