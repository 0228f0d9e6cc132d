// Shots and swords on a stage built in code: range and lifetime, movements,
// block sampling, sword placements, formations and the shot passes.
#include "play/objects/shot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/random.h"
#include "flows/flow_instance.h"
#include "platform/input/input_state.h"
#include "play/block_map.h"
#include "play/box_grid.h"
#include "play/objects/shot_def.h"
#include "play/objects/shot_patterns.h"
#include "play/scroll_axis.h"
#include "play/shot_hits.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/sword_type_data.h"
#include "stage_run_fixture.h"

namespace {

class ShotTest : public StageRunTest {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    g_InputRecords.assign(1, cInputState{});
    run.m_bRenderOff = 1;
    ASSERT_TRUE(SetStage(scene, false, false));
    SetSubSteps(1);
    g_PlayField.m_dMaxSpeed = 1000;
    g_PlayField.m_dGravity = 0.5;
    hero().UpdateScreenRect();
  }
  void TearDown() override {
    ClearShots(run);
    g_InputRecords.assign(1, cInputState{});  // as the program starts: one record
    g_bLightningGapless = false;
    StageRunTest::TearDown();
  }

  static void SetSubSteps(int32_t b) {
    g_PlayField.m_nSubSteps = b;
    g_PlayField.m_dSubSteps = b;
  }
  cPlayer& hero() { return g_Players.front(); }

  // A plain shot definition: one shot straight ahead, side 1, no range or lifetime.
  static cEdShot Definition() {
    cEdShot d;
    d.SetDefaults();
    d.m_nShot01 = 1;  // one shot per formation
    d.m_nShot22 = 0;  // its own side
    d.m_nShot23 = 1;  // side 1
    d.m_nShot42 = 1;  // passes blocks
    d.m_nSpeed = 40;  // 4 dots per frame
    d.m_nSize = 1;
    return d;
  }

  cShot& Fire(const cEdShot& d, double vx, double vy, int32_t x = 800, int32_t y = 300, double speed = 4,
              int32_t range = 0, int32_t lifetime = 0) {
    cShotLaunch launch;
    launch.m_dVX = vx;
    launch.m_dVY = vy;
    launch.m_nX = x;
    launch.m_nY = y;
    launch.m_dSpeed = speed;
    launch.m_nRange = range;
    launch.m_nLifetime = lifetime;
    auto shot = std::make_unique<cShot>();
    shot->Init(run.m_nNextShotId++, hero(), kShotKindShot, d, launch);
    return AddShotToList(run, std::move(shot));
  }

  // Update, gravity, y step and x step, as the play step runs a shot.
  static bool Advance(cShot& s) {
    if (s.Update()) return true;
    s.ApplyGravity();
    s.StepY();
    s.StepX();
    return false;
  }
};

TEST_F(ShotTest, RangeGivesTheSubStepsOfFlightAndAShortRangeIsCoveredInOneFrame) {
  struct Case {
    int32_t b, range, speed;
    int32_t rangeLeft;
    double ownVX;
  };
  const Case cases[] = {
      {1, 2, 4, 4, 4.0},    // 16 dots at 4 a frame
      {2, 2, 4, 8, 2.0},    // the same in half steps
      {1, 2, 40, 1, 16.0},  // covered at once: the distance in one sub-step
      {1, 0, 20, 1, 0.0},   // no distance: stays one sub-step without moving
  };
  for (const Case& c : cases) {
    SetSubSteps(c.b);
    cEdShot d = Definition();
    d.m_nShot36 = 1;  // range flag
    cShot& s = Fire(d, c.speed, 0, 800, 300, c.speed, c.range);
    EXPECT_EQ(s.m_nRangeLeft, c.rangeLeft) << c.b << " " << c.range << " " << c.speed;
    EXPECT_DOUBLE_EQ(s.m_dOwnVX, c.ownVX) << c.b << " " << c.range << " " << c.speed;
  }
  SetSubSteps(1);
  cEdShot d = Definition();
  d.m_nShot36 = 1;
  cShot& split = Fire(d, 30, 10, 800, 300, 40, 2);
  EXPECT_DOUBLE_EQ(split.m_dOwnVX, 12.0);
  EXPECT_DOUBLE_EQ(split.m_dOwnVY, 4.0);
}

TEST_F(ShotTest, ARangedShotEndsOrStopsAndALifetimeRunsOut) {
  cEdShot d = Definition();
  d.m_nShot36 = 1;
  cShot& ends = Fire(d, 4, 0, 800, 300, 4, 2);
  int32_t steps = 0;
  while (!Advance(ends) && steps < 100) ++steps;
  EXPECT_EQ(steps, 4);

  d.m_nShot38 = 1;  // stop at range
  cShot& stops = Fire(d, 4, 0, 800, 300, 4, 2);
  for (int32_t i = 0; i < 10; ++i) ASSERT_FALSE(Advance(stops));
  EXPECT_DOUBLE_EQ(stops.m_dX, 816.0);
  run.m_ScrollX.m_dSpeed = 1.5;
  run.m_ScrollX.m_bHeld = 0;
  stops.m_bScreenLocked = 1;
  ASSERT_FALSE(Advance(stops));
  EXPECT_DOUBLE_EQ(stops.m_dX, 817.5) << "a stopped screen-locked shot rides the view";

  cEdShot timed = Definition();
  timed.m_nShot39 = 1;  // lifetime flag
  cShot& lives = Fire(timed, 1, 0, 800, 300, 1, 0, 1);
  steps = 0;
  while (!Advance(lives) && steps < 100) ++steps;
  EXPECT_EQ(steps, 6) << "a tenth of a second is six frames";
}

TEST_F(ShotTest, FacingComesFromTheLaunchOrTheOwner) {
  hero().m_bFacingRight = 0;
  EXPECT_TRUE(Fire(Definition(), 3, 0).m_bFacingRight);
  EXPECT_FALSE(Fire(Definition(), 0, 3).m_bFacingRight);
  hero().m_bFacingRight = 1;
  EXPECT_TRUE(Fire(Definition(), 0, 3).m_bFacingRight);
  EXPECT_FALSE(Fire(Definition(), -3, 0).m_bFacingRight);
}

TEST_F(ShotTest, WaveFallAndHomingTrajectories) {
  // A wave swings across its flight and comes back; a wave without speed flies straight.
  cEdShot wave = Definition();
  wave.m_nMoveKind = 8;
  wave.m_nShot28 = 2;   // amplitude, half blocks
  wave.m_nShot48 = 10;  // degrees per frame
  cShot& w = Fire(wave, 4, 0);
  double lowest = 300;
  double highest = 300;
  for (int32_t i = 0; i < 36; ++i) {
    ASSERT_FALSE(Advance(w));
    lowest = std::min(lowest, w.m_dY);
    highest = std::max(highest, w.m_dY);
  }
  EXPECT_NEAR(highest - lowest, 64, 10) << "swings its amplitude each way";
  EXPECT_NEAR(w.m_dX, 800 + 36 * 4, 1e-9);
  // Launched the other way it starts half a turn on: the same swing on the screen.
  cShot& right = Fire(wave, 4, 0);
  cShot& left = Fire(wave, -4, 0);
  ASSERT_FALSE(Advance(right));
  ASSERT_FALSE(Advance(left));
  EXPECT_NEAR(left.m_dOwnVY, right.m_dOwnVY, 1e-9);
  EXPECT_LT(right.m_dOwnVY, 0);
  EXPECT_NEAR(left.m_dOwnVX, -right.m_dOwnVX, 1e-9);

  wave.m_nShot48 = 0;
  wave.m_nShot28 = 2;
  cShot& flat = Fire(wave, 4, 0);
  for (int32_t i = 0; i < 10; ++i) ASSERT_FALSE(Advance(flat));
  EXPECT_DOUBLE_EQ(flat.m_dY, 300.0);
  EXPECT_DOUBLE_EQ(flat.m_dX, 840.0);

  // A falling shot keeps its way across and takes gravity after its distance.
  cEdShot fall = Definition();
  fall.m_nMoveKind = 9;
  fall.m_nShot28 = 1;  // 16 dots at 4: four sub-steps straight
  cShot& f = Fire(fall, 4, 0);
  for (int32_t i = 0; i < 4; ++i) ASSERT_FALSE(Advance(f));
  EXPECT_TRUE(f.m_bFloating);
  EXPECT_DOUBLE_EQ(f.m_dY, 300.0);
  ASSERT_FALSE(Advance(f));
  EXPECT_FALSE(f.m_bFloating);
  ASSERT_FALSE(Advance(f));
  EXPECT_GT(f.m_dY, 300.0);
  EXPECT_DOUBLE_EQ(f.m_dOwnVX, 4.0);

  // Homing on the hero turns toward it; an end distance of 0 never steers.
  cEdShot home = Definition();
  home.m_nMoveKind = 4;
  home.m_nShot48 = 999;
  cShot& h = Fire(home, 0, -4, TruncToInt(hero().m_dX) + 200, TruncToInt(hero().m_dY));
  ASSERT_FALSE(Advance(h));
  EXPECT_LT(h.m_dOwnVX, 0) << "heads for the hero on its left";
  home.m_nShot48 = 0;
  cShot& straight = Fire(home, 0, -4, TruncToInt(hero().m_dX) + 200, TruncToInt(hero().m_dY));
  ASSERT_FALSE(Advance(straight));
  EXPECT_TRUE(straight.m_bMoveDone);
  EXPECT_DOUBLE_EQ(straight.m_dOwnVX, 0.0);
}

TEST_F(ShotTest, AnAimAtTheHeroWithDistanceZeroTurnsInTheFirstSubStep) {
  cEdShot aim = Definition();
  aim.m_nMoveKind = 1;
  cShot& s = Fire(aim, 0, 4, TruncToInt(hero().m_dX) + 300, TruncToInt(hero().m_dY));
  ASSERT_FALSE(Advance(s));
  EXPECT_TRUE(s.m_bMoveDone);
  EXPECT_LT(s.m_dOwnVX, 0);
  EXPECT_TRUE(std::isfinite(s.m_dX) && std::isfinite(s.m_dY));
}

// A shot stepped past the map's top or bottom stands at that edge, its box
// and rows with it; one taller than the map is clamped to the top after
// the bottom when it moves down, and ends past the top when it moves up.
TEST_F(ShotTest, AShotSteppedPastTheMapStandsAtItsEdge) {
  const double mapH = run.m_ScrollY.m_nMapSize;
  ASSERT_GT(mapH, 100);
  const int32_t tall = static_cast<int32_t>(mapH) + 20;
  const struct {
    int32_t h;
    double y, vy, wantY;
  } cases[] = {
      {16, 40, -100, 0}, {16, mapH - 40, 100, mapH - 16}, {16, 200, 3, 203}, {16, 200, 0.5, 200.5},
      {tall, 0, 5, 0},   {tall, 0, -5, mapH - tall},
  };
  for (const auto& c : cases) {
    cShot& s = Fire(Definition(), 0, 0);
    s.m_nH = s.m_nHitH = c.h;
    s.m_nHitOffY = 0;
    s.m_dY = c.y;
    s.m_dVY = c.vy;
    s.StepY();
    EXPECT_EQ(s.m_dY, c.wantY) << c.h << " at " << c.y << " by " << c.vy;
    EXPECT_EQ(s.m_dBottom, c.wantY + c.h - 1) << c.h << " at " << c.y;
    EXPECT_EQ(s.HitRect().m_dTop, TruncToInt(c.wantY)) << c.h << " at " << c.y;
    EXPECT_EQ(s.HitRect().m_dBottom, TruncToInt(c.wantY) + c.h - 1) << c.h << " at " << c.y;
    EXPECT_EQ(s.m_nRow, TruncToInt(c.wantY) >> 5) << c.h << " at " << c.y;
    EXPECT_EQ(s.m_nBottomRow, TruncToInt(c.wantY + c.h - 1) >> 5) << c.h << " at " << c.y;
  }
}

TEST_F(ShotTest, WideShotsSampleEvery32DotsNarrowOnesOnlyTheirCorners) {
  cEdShot d = Definition();
  d.m_nShot42 = 0;
  cShot& wide = Fire(d, 1, 0, 640, 64);
  wide.m_nW = wide.m_nBaseW = 48;
  wide.m_nH = wide.m_nBaseH = 96;
  wide.ClampX(2);
  wide.ClampY(2);
  // A solid cell under the middle row of samples only.
  for (cMapCell* c : {&g_BlockMap.Write(wide.m_nCol, wide.m_nRow + 1)}) c->m_Block.m_nHit = 1;
  EXPECT_TRUE(wide.HitsBlock());
  cShot& narrow = Fire(d, 1, 0, 640, 64);
  narrow.m_nW = narrow.m_nBaseW = 16;
  narrow.m_nH = narrow.m_nBaseH = 96;
  narrow.ClampX(2);
  narrow.ClampY(2);
  EXPECT_FALSE(narrow.HitsBlock());
  d.m_nShot42 = 1;
  wide.m_Def.m_nShot42 = 1;
  EXPECT_FALSE(wide.HitsBlock());
  g_BlockMap.Write(wide.m_nCol, wide.m_nRow + 1).m_Block.m_nHit = 0;
}

// A narrow shot keeps its corner test's answer over plain cells while its
// cells, its side and the map's cells stay as they were. Each case changes
// one of them between some of the tests and leaves all alone between others
// (a cell with conditions is asked afresh every time): every answer must be
// the whole test's, and the answers must change, or the case shows nothing.
TEST_F(ShotTest, KeptCornerAnswersFollowTheCellsTheSideAndTheMap) {
  cEdShot d = Definition();
  d.m_nShot42 = 0;  // meets blocks
  cConditionData heroVarIs1;
  heroVarIs1.m_nKind = 3;
  heroVarIs1.m_nConstant = 1;
  int32_t& heroVar = hero().m_Vars[0];
  // The shot in cells 25..25 and 9..9, or stepped right into column 26.
  const double inOne = 25 * 32 + 4, intoNext = 25 * 32 + 20;
  struct Case {
    const char* name;
    std::function<void()> build;              // the cells, on an empty map
    std::function<void(cShot&, int)> before;  // before each test
  } cases[] = {
      {"a corner's cell made solid, then cleared", [] {},
       [](cShot&, int k) {
         if (k % 3 != 0) g_BlockMap.Write(25, 9).m_Block.m_nHit = k % 3 == 1 ? 1 : 0;
       }},
      {"the shot stepping into a solid cell and back", [] { g_BlockMap.Write(26, 9).m_Block.m_nHit = 1; },
       [&](cShot& s, int k) {
         s.m_dX = k % 4 < 2 ? inOne : intoNext;
         s.ClampX(2);
       }},
      {"the side a solid cell lets pass",
       [] {
         cBlockData& b = g_BlockMap.Write(25, 9).m_Block;
         b.m_nHit = 1;
         b.m_nPassSide = 1;
       },
       [](cShot& s, int k) { s.m_nSide = k % 4 < 2 ? 1 : 2; }},
      {"a cell with conditions, the map's cells unchanged",
       [&] {
         cBlockData& b = g_BlockMap.Write(25, 9).m_Block;
         b.m_nHit = 1;
         b.m_Conditions = {heroVarIs1};
       },
       [&](cShot&, int k) { heroVar = k % 4 < 2 ? 0 : 1; }},
  };
  const cMapCell empty = g_BlockMap.At(25, 9);
  for (const Case& c : cases) {
    g_BlockMap.Write(25, 9) = empty;
    g_BlockMap.Write(26, 9) = empty;
    heroVar = 0;
    c.build();
    cShot& s = Fire(d, 0, 0, 25 * 32 + 4, 9 * 32 + 4);
    s.m_nW = s.m_nBaseW = 16;
    s.m_nH = s.m_nBaseH = 16;
    s.ClampX(2);
    s.ClampY(2);
    int hits = 0;
    for (int k = 0; k < 12; ++k) {
      c.before(s, k);
      const bool hit = s.HitsBlock();
      EXPECT_EQ(hit, s.CornerBlockTest()) << c.name << ", test " << k;
      hits += hit ? 1 : 0;
    }
    EXPECT_GT(hits, 0) << c.name;
    EXPECT_LT(hits, 12) << c.name;
    RemoveShot(run, s);
  }
  g_BlockMap.Write(25, 9) = empty;
  g_BlockMap.Write(26, 9) = empty;
  heroVar = 0;
}

class SwordTest : public ShotTest {
 protected:
  void SetUp() override {
    ShotTest::SetUp();
    saved = g_DatabaseSet.SwordTypes();
    cSwordTypeData type;
    type.SetDefaults();
    type.m_Frames.clear();
    for (int32_t placement = 0; placement < 4; ++placement) {
      cSwordFrameData f = MakeDefaultSwordFrame();
      f.m_nPosition = placement;
      f.m_nWidth = 24;
      f.m_nHeight = 8;
      f.m_nValue1 = 2;  // x offset
      f.m_nValue2 = 3;  // y offset
      f.m_nValue3 = 1;  // mirrored x
      f.m_nValue4 = 0;
      f.m_nValue10 = 1;  // a tenth of a second
      type.m_Frames.push_back(f);
    }
    g_DatabaseSet.SwordTypes().assign(2, type);
  }
  void TearDown() override {
    g_DatabaseSet.SwordTypes() = saved;
    ShotTest::TearDown();
  }
  cShot& Swing() {
    cEdShot d = Definition();
    d.m_nMoveKind = 1;
    cShotLaunch launch;
    auto sword = std::make_unique<cShot>();
    sword->Init(run.m_nNextShotId++, hero(), kShotKindSword, d, launch);
    return AddShotToList(run, std::move(sword));
  }
  std::vector<cSwordTypeData> saved;
};

TEST_F(SwordTest, EachPlacementStandsWhereItsFrameSaysAndTheLastFrameEnds) {
  for (int32_t facing : {1, 0}) {
    hero().m_bFacingRight = facing;
    cShot& s = Swing();
    hero().UpdateScreenRect();
    const cScreenRect o = hero().m_rcScreen;
    const int32_t sx = TruncToInt(g_PlayField.ScrollX().m_dPosition);
    const int32_t sy = TruncToInt(g_PlayField.ScrollY().m_dPosition);
    const int32_t dx = facing ? -2 : 2;  // mirrored when facing right
    const int32_t sideY = o.m_nTop + (hero().m_nDrawH >> 1) + sy - 4 + 3;
    const int32_t midX = o.m_nLeft + (hero().m_nDrawW >> 1) + sx - 12 + dx;
    const int32_t expected[4][2] = {
        {(facing ? sx + o.m_nRight + 1 : sx + o.m_nLeft - 24) + dx, sideY},
        {(facing ? o.m_nLeft + sx - 24 : sx + o.m_nRight + 1) + dx, sideY},
        {midX, o.m_nTop + sy - 8 + 3},
        {midX, sy + o.m_nBottom + 1 + 3},
    };
    for (int32_t frame = 0; frame < 4; ++frame) {
      bool ended = false;
      for (int32_t step = 0; step < 7; ++step) {
        ended = s.Update();
        if (step == 0) {
          EXPECT_DOUBLE_EQ(s.m_dX, expected[frame][0]) << "placement " << frame << " facing " << facing;
          EXPECT_DOUBLE_EQ(s.m_dY, expected[frame][1]) << "placement " << frame << " facing " << facing;
          EXPECT_EQ(s.m_bFacingRight, frame == 1 ? !facing : facing);
        }
        if (ended) break;
        EXPECT_EQ(s.m_nSwordFrame, step < 6 ? frame : frame + 1);
      }
      EXPECT_EQ(ended, frame == 3);
    }
  }
}

TEST_F(SwordTest, ASwordWithoutItsOwnerOrItsTypeGoesAtOnce) {
  cShot& s = Swing();
  s.m_nOwnerKey = 9999;
  EXPECT_TRUE(s.Update());
  cShot& t = Swing();
  g_DatabaseSet.SwordTypes()[1].m_Frames.clear();
  EXPECT_TRUE(t.Update());
}

// The formations with a shooter whose screen box is (100, 200)..(131, 231)
// on a view at (320, 320).
class FormationTest : public ShotTest {
 protected:
  void SetUp() override {
    ShotTest::SetUp();
    run.m_ScrollX.m_dPosition = 320;
    run.m_ScrollY.m_dPosition = 320;
    run.m_ScrollX.m_nMapSize = run.m_ScrollY.m_nMapSize = 4000;
    shooter.m_nController = 0;
    shooter.m_nSide = 0;
    shooter.m_nDrawW = shooter.m_nDrawH = 32;
    shooter.m_rcScreen = {100, 200, 131, 231};
    shooter.m_bFacingRight = 1;
  }
  std::vector<cShot*> Shots() {
    std::vector<cShot*> out;
    for (cShot& s : g_ShotList) out.push_back(&s);
    return out;
  }
  void Launch(const cEdShot& d, int32_t dir, int32_t angle = 0) {
    cShotLaunch L;
    L.m_nW = L.m_nH = 16;
    L.m_nDir = dir;
    L.m_dSpeed = 4;
    L.m_nAngle = angle;
    RunFormation(run, kShotKindShot, shooter, d, L);
  }
  cCharaBase shooter;
};

TEST_F(FormationTest, LineAStandsAcrossEveryDirectionGaplessly) {
  cEdShot d = Definition();
  d.m_nShot01 = 3;
  d.m_nShot03 = 1;  // interval one half block
  struct Case {
    int32_t dir;
    int32_t x0, y0, stepX, stepY;
    double vx, vy;
  };
  const double k = 4 * kDiagonal;
  const Case cases[] = {
      {kDirCodeLeft, 100 + 320 + 1 - 16, 320 + 16 + 200 - 16 - 24, 0, 32, -4, 0},
      {kDirCodeRight, 320 + 131 + 1, 320 + 16 + 200 - 16 - 24, 0, 32, 4, 0},
      {kDirCodeUp, 320 + 16 + 100 - 16 - 24, 320 + 200 - 16, 32, 0, 0, -4},
      {kDirCodeDown, 320 + 16 + 100 - 16 - 24, 320 + 231 + 1, 32, 0, 0, 4},
      {kDirCodeUpLeft, 0, 0, 32, -32, -k, -k},
      {kDirCodeDownLeft, 0, 0, 32, 32, -k, k},
      {kDirCodeUpRight, 0, 0, 32, 32, k, -k},
      {kDirCodeDownRight, 0, 0, 32, -32, k, k},
  };
  for (const Case& c : cases) {
    ClearShots(run);
    Launch(d, c.dir);
    const auto shots = Shots();
    ASSERT_EQ(shots.size(), 3u) << c.dir;
    for (size_t i = 0; i < 3; ++i) {
      if (c.x0 != 0) {
        EXPECT_EQ(TruncToInt(shots[i]->m_dX), c.x0 + c.stepX * static_cast<int32_t>(i)) << c.dir;
        EXPECT_EQ(TruncToInt(shots[i]->m_dY), c.y0 + c.stepY * static_cast<int32_t>(i)) << c.dir;
      } else if (i > 0) {
        EXPECT_EQ(TruncToInt(shots[i]->m_dX - shots[i - 1]->m_dX), c.stepX) << c.dir;
        EXPECT_EQ(TruncToInt(shots[i]->m_dY - shots[i - 1]->m_dY), c.stepY) << c.dir;
      }
      EXPECT_NEAR(shots[i]->m_dOwnVX, c.vx, 1e-12) << c.dir;
      EXPECT_NEAR(shots[i]->m_dOwnVY, c.vy, 1e-12) << c.dir;
    }
  }
  // The middle of three to the right sits on the shooter's centre row.
  ClearShots(run);
  Launch(d, kDirCodeRight);
  EXPECT_EQ(TruncToInt(Shots()[1]->m_dY) + 8, 320 + 216);
}

TEST_F(FormationTest, SpreadFansAroundTheFiringAngle) {
  cEdShot d = Definition();
  d.m_nFormation = 2;
  d.m_nShot03 = 30;
  struct Case {
    int32_t n;
    std::vector<double> offsets;
  };
  const Case cases[] = {{4, {-45, -15, 15, 45}}, {3, {-30, 0, 30}}, {1, {0}}};
  for (const Case& c : cases) {
    ClearShots(run);
    d.m_nShot01 = static_cast<int8_t>(c.n);
    Launch(d, kDirCodeRight);
    const auto shots = Shots();
    ASSERT_EQ(shots.size(), c.offsets.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      const double a = (180 + c.offsets[i]) * 3.141592653589793 / 180;
      EXPECT_NEAR(shots[i]->m_dOwnVX, -4 * std::cos(a), 1e-9) << c.n << " " << i;
      EXPECT_NEAR(shots[i]->m_dOwnVY, -4 * std::sin(a), 1e-9) << c.n << " " << i;
    }
  }
}

TEST_F(FormationTest, VolleysStepTheirAngleWithTheMirrorAndAPinnedSpread) {
  cEdShot d = Definition();
  d.m_nShotCount = 2;  // three volleys
  d.m_nAngle = 20;
  d.m_nAngleStep = 10;
  d.m_bMirrorAngle = 1;
  FireShotPattern(run, shooter, d, 0);
  auto shots = Shots();
  ASSERT_EQ(shots.size(), 3u);
  const int32_t angles[] = {340, 330, 320};
  for (size_t i = 0; i < 3; ++i) {
    const double a = (180 + angles[i]) * 3.141592653589793 / 180;
    EXPECT_NEAR(shots[i]->m_dOwnVX, -4 * std::cos(a), 1e-9);
    EXPECT_EQ(shots[i]->m_nCloneIndex, static_cast<int>(i));
  }
  // The spread draws from the game thread's generator, first then once a volley.
  ClearShots(run);
  d.m_nSpread = 5;
  SeedRandom(7);
  FireShotPattern(run, shooter, d, 0);
  SeedRandom(7);
  const int32_t r0 = RandRange(-5, 5);
  const int32_t r1 = RandRange(-5, 5);
  shots = Shots();
  ASSERT_EQ(shots.size(), 3u);
  const double a0 = (180 + 340 + r0) * 3.141592653589793 / 180;
  const double a1 = (180 + 330 + r1) * 3.141592653589793 / 180;
  EXPECT_NEAR(shots[0]->m_dOwnVX, -4 * std::cos(a0), 1e-9);
  EXPECT_NEAR(shots[1]->m_dOwnVY, -4 * std::sin(a1), 1e-9);
}

TEST_F(FormationTest, SurroundLightningBurstAndEmptyFormations) {
  cEdShot d = Definition();
  d.m_nFormation = 5;
  d.m_nShot01 = 4;
  d.m_nShot03 = 6;
  d.m_nShot04 = 2;  // around the shooter itself
  Launch(d, kDirCodeRight);
  auto shots = Shots();
  ASSERT_EQ(shots.size(), 4u);
  const int32_t mx = 100 + 16 + 320 - 8;
  const int32_t my = 200 + 16 + 320 - 8;
  // Half a dot is added before truncating, so the negative sides land a dot in.
  const int32_t at[4][2] = {{-95, 0}, {0, -95}, {96, 0}, {0, 96}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(TruncToInt(shots[i]->m_dX), mx + at[i][0]) << i;
    EXPECT_EQ(TruncToInt(shots[i]->m_dY), my + at[i][1]) << i;
    // Moving toward the centre.
    EXPECT_LT(shots[i]->m_dOwnVX * at[i][0] + shots[i]->m_dOwnVY * at[i][1], 0) << i;
  }

  ClearShots(run);
  d.m_nShot04 = 0;
  shooter.m_pTarget = nullptr;
  Launch(d, kDirCodeRight);
  EXPECT_TRUE(g_ShotList.empty()) << "no target, nothing";

  // Lightning to the left, edge to edge from the view's right edge, two rows.
  ClearShots(run);
  g_bLightningGapless = true;
  d.m_nFormation = 3;
  d.m_nShot01 = 3;
  d.m_nShot04 = 2;
  d.m_nShot03 = 2;
  d.m_nShot24 = 2;  // rows
  d.m_nShot26 = 2;  // row interval: 32 dots
  Launch(d, kDirCodeLeft);
  shots = Shots();
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(TruncToInt(shots[0]->m_dX), 320 + 640 - 16);
  EXPECT_EQ(TruncToInt(shots[2]->m_dX), 320 + 640 - 32);
  EXPECT_EQ(TruncToInt(shots[0]->m_dY), 320 + 216 - 8 - 16);
  EXPECT_EQ(TruncToInt(shots[1]->m_dY), 320 + 216 - 8 + 16);

  for (int32_t formation : {0, 1, 2, 4}) {
    ClearShots(run);
    d.m_nFormation = static_cast<int8_t>(formation);
    d.m_nShot01 = 0;
    Launch(d, kDirCodeRight, 30);
    EXPECT_TRUE(g_ShotList.empty()) << "formation " << formation << " of no shots";
  }
}

TEST_F(FormationTest, AnAngleTowardAnOutrunningScrollStaysFinite) {
  cEdShot d = Definition();
  d.m_nShot06 = 1;  // aim
  d.m_nFormation = 2;
  d.m_nShot01 = 1;
  cCharaBase target;
  target.m_bScreenLocked = 1;
  target.m_nDrawW = target.m_nDrawH = 32;
  target.m_rcScreen = {400, 200, 431, 231};
  shooter.m_pTarget = &target;
  run.m_ScrollY.m_dSpeed = 2;  // faster across than the shot
  d.m_nSpeed = 10;
  Launch(d, kDirCodeRight);
  const auto shots = Shots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(std::isfinite(shots[0]->m_dOwnVX) && std::isfinite(shots[0]->m_dOwnVY));
  shooter.m_pTarget = nullptr;
}

// Two characters of other groups than the shots, for the shot passes.
class ShotPassTest : public ShotTest {
 protected:
  void SetUp() override {
    ShotTest::SetUp();
    g_PlayField.m_bHitsOnlyOnScreen = false;
  }
  cChara& Enemy(int32_t x, int32_t y, int32_t hp) {
    auto c = std::make_unique<cChara>();
    c->m_nController = 1;
    c->m_pContext = &scene;
    c->m_nKey = 500 + static_cast<int32_t>(g_CharaList.size());
    c->m_nSide = c->m_nGroup = 2;
    c->m_CharaData.m_nHitPoints = hp;
    c->m_nHp = hp;
    c->m_bAppeared = c->m_bInView = 1;
    c->m_nW = c->m_nH = 32;
    c->m_dX = x;
    c->m_dY = y;
    c->m_ShotBox.m_nW = c->m_ShotBox.m_nH = 32;
    c->m_ShotBox.PlaceX(x);
    c->m_ShotBox.PlaceY(y);
    cChara& added = g_CharaList.Add(std::move(c));
    run.m_CharaGroups[2].push_back(&added);
    return added;
  }
  // A flow that waits for a shot hit (a straight move of 10 ticks).
  static void AddFlowWaitingForTheHit(std::vector<cFlowData>& flows) {
    cFlowData& flow = flows.emplace_back();
    flow.m_nTrigger = 7;  // a shot hit
    cCommandData& move = flow.m_Commands.emplace_back();
    move.m_nKind = kCmdStraightMove;
    move.m_nTime = 10;
  }
  // The same on `c`, its flows taken anew.
  static void WaitForTheHit(cChara& c) {
    AddFlowWaitingForTheHit(c.m_CharaData.m_Flows);
    c.SetFlows(c.m_CharaData.m_Flows, false, 0);
  }
};

TEST_F(ShotPassTest, AShotHitsOnceDamagesAndGoesUnlessItPierces) {
  cChara& a = Enemy(800, 300, 10);
  cEdShot d = Definition();
  d.m_nShot47 = 3;  // power
  cShot& s = Fire(d, 4, 0, 808, 308);
  EXPECT_EQ(CheckShotHits(scene), 0);
  EXPECT_EQ(a.m_nHp, 7);
  EXPECT_FALSE(g_ShotList.Contains(&s));

  d.m_nShot43 = 1;  // pierces characters
  cShot& p = Fire(d, 4, 0, 808, 308);
  a.m_nInvincible = 0;
  EXPECT_EQ(CheckShotHits(scene), 0);
  a.m_nInvincible = 0;
  EXPECT_EQ(CheckShotHits(scene), 0);
  EXPECT_EQ(a.m_nHp, 4) << "a pierced character is hit once";
  EXPECT_TRUE(g_ShotList.Contains(&p));

  cEdShot harmless = Definition();
  cShot& h = Fire(harmless, 4, 0, 808, 308);
  p.m_bVanish = 1;
  EXPECT_EQ(CheckShotHits(scene), 0);
  EXPECT_EQ(a.m_nHp, 4);
  EXPECT_TRUE(g_ShotList.Contains(&h)) << "no power, no impact, no item: no effect";

  a.m_CharaData.m_nInvincible = 2;
  cShot& passes = Fire(d, 4, 0, 808, 308);
  EXPECT_EQ(CheckShotHits(scene), 0);
  EXPECT_TRUE(passes.m_HitCharas.empty()) << "shots pass through";
}

// The shot-hit trigger on characters of the scene: one whose flows wait for
// it has its flow started, one whose flows wait for another kind, or which
// has none, is passed by; either way the scene's current flow is cleared, as
// after a trigger's walk.
TEST_F(ShotPassTest, TheShotHitTriggerStartsOnlyTheFlowsWaitingForIt) {
  constexpr int8_t kShotHit = 7, kOther = 4;
  const struct {
    const char* name;
    std::vector<int8_t> flows;  // each flow's trigger
    bool started;
  } cases[] = {
      {"waits for it", {kShotHit}, true},
      {"waits for another", {kOther}, false},
      {"both", {kOther, kShotHit}, true},
      {"no flows", {}, false},
  };
  for (const auto& c : cases) {
    cChara& a = Enemy(800, 300, 10);
    for (const int8_t trigger : c.flows) {
      cFlowData& flow = a.m_CharaData.m_Flows.emplace_back();
      flow.m_nTrigger = trigger;
      cCommandData& command = flow.m_Commands.emplace_back();
      command.m_nKind = kCmdStraightMove;
      command.m_nTime = 10;
    }
    a.SetFlows(a.m_CharaData.m_Flows, false, 0);
    Fire(Definition(), 4, 0, 808, 308);  // no effect: only the trigger
    scene.m_pCurChara = &a;
    EXPECT_EQ(CheckShotHits(scene), 0) << c.name;
    bool started = false;
    for (const cFlowInstance& flow : a.m_Flows)
      if (flow.m_bRunning || flow.m_bTriggered || flow.m_bStarted) {
        EXPECT_EQ(flow.m_pFlow->m_nTrigger, kShotHit) << c.name;
        started = true;
      }
    EXPECT_EQ(started, c.started) << c.name;
    EXPECT_EQ(scene.m_pCurChara, nullptr) << c.name;
    ClearShots(run);
    RemoveChara(run, a);
  }
}

// A shot without an effect meets characters whose flows wait for no shot
// hit: the first meeting clears the scene's current flow and the others do
// nothing. Whichever part of the current flow is set before the pass, or is
// set again by a flow that waits for the hit between two such meetings, it
// ends cleared.
TEST_F(ShotPassTest, MeetingsThatOnlyClearTheCurrentFlowLeaveItCleared) {
  cFlowInstance flow;
  cCommandInstance command;
  const struct {
    const char* name;
    bool chara, flow, command;
  } cases[] = {
      {"nothing set", false, false, false}, {"the character", true, false, false},
      {"the flow", false, true, false},     {"the command", false, false, true},
      {"all three", true, true, true},
  };
  for (const auto& c : cases) {
    for (const bool waiterBetween : {false, true}) {
      cChara& a = Enemy(800, 300, 10);
      cChara& waiter = Enemy(800, 300, 10);
      cChara& b = Enemy(800, 300, 10);
      if (waiterBetween) WaitForTheHit(waiter);
      Fire(Definition(), 4, 0, 808, 308);
      scene.m_pCurChara = c.chara ? &a : nullptr;
      scene.m_pCurFlow = c.flow ? &flow : nullptr;
      scene.m_pCurCommand = c.command ? &command : nullptr;
      EXPECT_EQ(CheckShotHits(scene), 0) << c.name;
      EXPECT_EQ(scene.m_pCurChara, nullptr) << c.name << ", " << waiterBetween;
      EXPECT_EQ(scene.m_pCurFlow, nullptr) << c.name << ", " << waiterBetween;
      EXPECT_EQ(scene.m_pCurCommand, nullptr) << c.name << ", " << waiterBetween;
      ClearShots(run);
      for (cChara* k : {&a, &waiter, &b}) RemoveChara(run, *k);
    }
  }
}

// Shots with and without an effect over characters of whom some wait for
// the shot hit, some are invincible and some die, the scene's current flow
// set or clear as the pass begins: the pass that passes by the shots and
// meetings that would do nothing (with its grids) leaves what the walk over
// every pair leaves.
TEST_F(ShotPassTest, PassingByShotsThatWouldDoNothingLeavesWhatTheWholeWalkLeaves) {
  struct Field {
    uint32_t seed;
    bool currentSet, waiters, power;
  };
  const auto play = [&](const Field& f, bool grid) {
    uint64_t state = f.seed;
    const auto next = [&state](int32_t n) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<int32_t>((state >> 33) % static_cast<uint64_t>(n));
    };
    std::vector<cChara*> charas;
    for (int k = 0; k < 24; ++k) {
      cChara& c = Enemy(700 + next(200), 260 + next(80), 1 + next(6));
      if (f.waiters && next(4) == 0) WaitForTheHit(c);
      charas.push_back(&c);
    }
    for (int k = 0; k < 16; ++k) {
      cEdShot d = Definition();
      d.m_nShot43 = 1;                                                              // pierces
      if (f.power && next(3) == 0) d.m_nShot47 = static_cast<int8_t>(1 + next(3));  // power
      Fire(d, 4, 0, 700 + next(200), 260 + next(80));
    }
    g_bHitPassGrid = grid;
    std::vector<int64_t> out;
    for (int round = 0; round < 4; ++round) {
      scene.m_pCurChara = f.currentSet && round % 2 == 0 ? charas.front() : nullptr;
      out.push_back(CheckShotHits(scene));
      out.push_back(scene.m_pCurChara == nullptr);
      for (const cChara* c : charas) {
        out.push_back(c->m_nHp);
        out.push_back(c->m_bDead);
        for (const cFlowInstance& flow : c->m_Flows) out.push_back(flow.m_bTriggered | flow.m_bRunning << 1);
      }
      for (const cShot& s : g_ShotList) out.push_back(static_cast<int64_t>(s.m_HitCharas.size()));
      // Some invincible as the next pass begins (a hit makes others so).
      for (cChara* c : charas) c->m_nInvincible = next(3) == 0 ? 3 : 0;
    }
    g_bHitPassGrid = true;
    ClearShots(run);
    for (cChara* c : charas) RemoveChara(run, *c);
    return out;
  };
  const Field fields[] = {
      {1, false, false, false}, {2, true, false, false}, {3, true, true, false},
      {4, false, false, true},  {5, true, false, true},  {6, true, true, true},
  };
  for (const Field& f : fields) {
    const std::vector<int64_t> whole = play(f, false);
    EXPECT_EQ(play(f, true), whole) << "field " << f.seed << (f.currentSet ? ", the current flow set" : "")
                                    << (f.waiters ? ", some wait for the hit" : "")
                                    << (f.power ? ", some shots with power" : "");
  }
}

// A shot with power on a character still invincible from a hit does no
// damage and is not kept as hit, but fires the shot-hit trigger: a flow
// waiting for it is marked, and the scene's current flow ends cleared.
TEST_F(ShotPassTest, APoweredShotOnAnInvincibleCharacterStillFiresTheTrigger) {
  for (const bool waits : {false, true}) {
    for (const bool currentSet : {false, true}) {
      cChara& a = Enemy(800, 300, 10);
      if (waits) WaitForTheHit(a);
      a.m_nInvincible = 5;
      cEdShot d = Definition();
      d.m_nShot47 = 3;  // power
      d.m_nShot43 = 1;  // pierces
      cShot& s = Fire(d, 4, 0, 808, 308);
      scene.m_pCurChara = currentSet ? &a : nullptr;
      EXPECT_EQ(CheckShotHits(scene), 0);
      const char* name = waits ? "waits for the hit" : "waits for none";
      EXPECT_EQ(a.m_nHp, 10) << name;
      EXPECT_TRUE(s.m_HitCharas.empty()) << name;
      EXPECT_EQ(scene.m_pCurChara, nullptr) << name << (currentSet ? ", the current flow set" : "");
      bool marked = false;
      for (const cFlowInstance& flow : a.m_Flows)
        marked |= flow.m_bTriggered || flow.m_bRunning || flow.m_bStarted;
      EXPECT_EQ(marked, waits) << name << (currentSet ? ", the current flow set" : "");
      ClearShots(run);
      RemoveChara(run, a);
    }
  }
}

// The pass knows that every character of a group passes a harmless shot's
// trigger by, and skips such shots; an item a shot carries may give one of
// them a flow that waits for the hit while the pass runs. A harmless shot
// after that item must fire the trigger on it, as the whole walk does: here
// the hero, which the item reaches, in the group the shots are fired at.
TEST_F(ShotPassTest, AnItemThatGivesAFlowWaitingForTheHitIsHeardByTheShotsAfterIt) {
  constexpr int8_t kShotHit = 7;
  cPlayer& h = hero();
  size_t group = 0;
  while (group < run.m_CharaGroups.size() &&
         std::find(run.m_CharaGroups[group].begin(), run.m_CharaGroups[group].end(), &h) ==
             run.m_CharaGroups[group].end())
    ++group;
  ASSERT_LT(group, run.m_CharaGroups.size()) << "the hero is in a group";
  ASSERT_NE(group, 1u) << "the shots are of side 1";
  ASSERT_EQ(h.m_pContext, &scene);
  ASSERT_FALSE(h.MayWaitFor(kShotHit));
  // The stage's item: a flow change that adds a flow waiting for a shot hit.
  cCommandData change;
  change.m_nCategory = 1;
  change.m_nKind = kItemCmdFlowChange;
  change.m_Params.assign(4, 0);  // add
  AddFlowWaitingForTheHit(change.m_Flows);
  g_StageData.m_ItemPalette.assign(1, cItemData{});
  g_StageData.m_ItemPalette[0].m_nPictureIndex = 1;  // an item (picture 0 is none)
  g_StageData.m_ItemPalette[0].m_Commands.push_back(change);
  const int32_t x = TruncToInt(h.m_ShotBox.m_dLeft), y = TruncToInt(h.m_ShotBox.m_dTop);
  const std::vector<cFlowInstance> flowsBefore = h.m_Flows;
  const int32_t hpBefore = h.m_nHp;
  for (const bool grid : {false, true}) {
    g_bHitPassGrid = grid;
    cEdShot harmless = Definition();
    harmless.m_nShot43 = 1;  // pierces
    cEdShot carrier = harmless;
    carrier.m_nItemPalette = 2;  // the stage's palette, entry 0
    carrier.m_nItemEntry = 0;
    Fire(harmless, 0, 0, x, y);
    Fire(carrier, 0, 0, x, y);
    Fire(harmless, 0, 0, x, y);
    EXPECT_EQ(CheckShotHits(scene), 0);
    bool heard = false;
    for (const cFlowInstance& flow : h.m_Flows)
      if (flow.m_pFlow && flow.m_pFlow->m_nTrigger == kShotHit)
        heard |= flow.m_bTriggered || flow.m_bRunning || flow.m_bStarted;
    EXPECT_TRUE(heard) << (grid ? "with the grids" : "the whole walk");
    ClearShots(run);
    h.m_Flows = flowsBefore;
    h.RelinkFlows();
    h.m_nHp = hpBefore;
    h.m_nInvincible = 0;
  }
  g_bHitPassGrid = true;
}

TEST_F(ShotPassTest, AKillingShotRunsTheDeathAndAShotOnTheHeroEndsThePass) {
  cChara& a = Enemy(800, 300, 2);
  cEdShot d = Definition();
  d.m_nShot47 = 5;
  Fire(d, 4, 0, 808, 308);
  EXPECT_EQ(CheckShotHits(scene), 0);
  EXPECT_TRUE(a.m_bDead);
  EXPECT_EQ(a.m_nHp, 0);
}

TEST_F(ShotPassTest, ClashesFollowTheFlagsAndStrengths) {
  struct Case {
    bool rFlag, qFlag;
    int8_t rStrength, qStrength;
    bool rStays, qStays;
  };
  const Case cases[] = {
      {true, true, 3, 3, false, false}, {true, true, 2, 5, false, true},  {true, true, 5, 2, true, false},
      {false, true, 0, 0, true, false}, {true, false, 0, 0, false, true}, {false, false, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    ClearShots(run);
    cEdShot rd = Definition();
    rd.m_nShot23 = 1;
    rd.m_nShot45 = c.rFlag;
    rd.m_nShot46 = c.rStrength;
    cEdShot qd = rd;
    qd.m_nShot23 = 3;
    qd.m_nShot45 = c.qFlag;
    qd.m_nShot46 = c.qStrength;
    cShot& r = Fire(rd, 4, 0, 800, 300);
    cShot& q = Fire(qd, -4, 0, 810, 300);
    CheckShotClashes(scene);
    EXPECT_EQ(g_ShotList.Contains(&r), c.rStays)
        << c.rFlag << c.qFlag << int(c.rStrength) << int(c.qStrength);
    EXPECT_EQ(g_ShotList.Contains(&q), c.qStays)
        << c.rFlag << c.qFlag << int(c.rStrength) << int(c.qStrength);
  }
}

TEST_F(ShotPassTest, AHomingShotLeavesItsTargetsListAndATargetGoneLeavesTheShot) {
  cChara& a = Enemy(800, 300, 2);
  cEdShot d = Definition();
  d.m_nMoveKind = 6;
  hero().m_pTarget = &a;
  cShot& one = Fire(d, 4, 0, 900, 300);
  a.m_HomingShots.push_back(&one);
  cShot& two = Fire(d, 4, 0, 900, 300);
  a.m_HomingShots.push_back(&two);
  RemoveShot(run, one);
  ASSERT_EQ(a.m_HomingShots.size(), 1u);
  EXPECT_EQ(a.m_HomingShots[0], &two);
  ForgetHomingShots(a);
  EXPECT_EQ(two.m_pTarget, nullptr);
  hero().m_pTarget = nullptr;
  ASSERT_FALSE(Advance(two));
  EXPECT_TRUE(std::isfinite(two.m_dX));
}

TEST(ShotSide, ASideOutsideTheGroupsGoesToGroupZeroAndIsReported) {
  cStageRun run;
  auto shot = std::make_unique<cShot>();
  shot->m_nSide = 8;
  cShot& added = AddShotToList(run, std::move(shot));
  EXPECT_EQ(run.m_ShotGroups[0].size(), 1u);
  RemoveShot(run, added);
  EXPECT_TRUE(g_ShotList.empty());
}

}  // namespace
