#include "play/objects/block_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "chara_fixture.h"
#include "play/objects/chara.h"
#include "project/command_kinds.h"

namespace {

// Ground along stage row 20 (map dots 960..991), the character 16 x 24.
class BlockCollisionTest : public CharaTest {
 protected:
  void SetUp() override {
    CharaTest::SetUp();
    Row(20, 0, 39);
  }
  // A cell condition that holds while the hero's first variable is 1.
  static cConditionData HeroVarIs1() {
    cConditionData c;
    c.m_nKind = 3;
    c.m_nConstant = 1;
    return c;
  }
  // The floor alone again, the hero's first variable 0, then the case's own
  // cells, with no trigger left from the run before.
  void FreshMap(const std::function<void()>& build) {
    m_Map.Resize(kStageW, kStageH);
    Row(20, 0, 39);
    g_Players.front().m_Vars[0] = 0;
    build();
    Triggers().clear();
  }
  // What a probe left of the character and the map (the cells whose
  // conditions latched), for trails that must match.
  static void NoteProbe(std::vector<double>& trail, const cCharaBase& c, int32_t answer) {
    const cBlockMap& map = g_PlayField.BlockMap();
    const cMapCell* first = map.Cells().data();
    const bool inMap = c.m_pFootCell >= first && c.m_pFootCell < first + map.Size();
    double latched = 0;
    for (const cMapCell& cell : map.Cells()) latched += cell.m_bMet;
    trail.push_back(latched);
    trail.insert(trail.end(), {double(answer), c.m_dX, c.m_dY, double(c.m_bHitLeft), double(c.m_bHitRight),
                               double(c.m_bHitTop), double(c.m_bHitBottom), double(c.m_nFallCount),
                               double(c.m_nLastBlockSide), double(Triggers().size()),
                               c.m_pFootCell ? (inMap ? double(c.m_pFootCell - first) : -2.0) : -1.0});
  }
};

struct FallRow {
  const char* name;
  double vy;
  bool rising;
  bool landed;
};

TEST_F(BlockCollisionTest, LandingLiftsTheFeetOntoTheCellAbove) {
  const FallRow rows[] = {
      {"falling into the ground", 12.0, false, true},
      {"rising into it, option off", -3.0, false, false},
      {"rising into it, option on", -3.0, true, true},
  };
  for (const FallRow& row : rows) {
    SCOPED_TRACE(row.name);
    Triggers().clear();
    g_PlayField.m_bRisingLanding = row.rising;
    TestChara c;
    c.m_nSide = 1;
    Place(c, CellX(5), CellY(20) - 24 + 2, 16, 24);  // bottom two dots into the ground
    c.m_dVY = row.vy;
    c.m_bFalling = 1;
    EXPECT_EQ(CollideMapY(c), kCollideNone);
    if (row.landed) {
      EXPECT_EQ(c.m_dBottom, CellY(20) - 1);
      EXPECT_EQ(c.m_dVY, 0.0);
      EXPECT_EQ(c.m_bHitBottom, 1);
      EXPECT_EQ(c.m_bFalling, 0);
      EXPECT_EQ(c.m_pFootCell, &m_Map.At(MapCell(5, 20)));
      EXPECT_EQ(Triggers(), (std::vector<int>{9, 13, 15}));
    } else {
      EXPECT_EQ(c.m_dY, CellY(20) - 22);
      EXPECT_EQ(c.m_bHitBottom, 0);
    }
  }
}

TEST_F(BlockCollisionTest, BlockHitsStartTheFlowsOfTheirTriggers) {
  TestChara c;
  for (int trigger = 9; trigger <= 15; ++trigger) {
    cFlowData& flow = c.m_CharaData.m_Flows.emplace_back();
    flow.m_nTrigger = static_cast<int8_t>(trigger);
    cCommandData& command = flow.m_Commands.emplace_back();
    command.m_nKind = kCmdStraightMove;
    command.m_nTime = 10;
  }
  c.SetFlows(c.m_CharaData.m_Flows, false, 0);
  Place(c, CellX(5), CellY(20) - 22, 16, 24);
  c.m_dVY = 3.0;
  CollideMapY(c);
  std::vector<int> running;
  for (const cFlowInstance& flow : c.m_Flows)
    if (flow.m_bRunning) running.push_back(flow.m_pFlow->m_nTrigger);
  EXPECT_EQ(running, (std::vector<int>{9, 13, 15}));
}

TEST_F(BlockCollisionTest, WallPushes) {
  Block(12, 18);  // a wall cell at map dots 704..735 x 896..927
  struct Case {
    const char* name;
    double x;
    double vx;
    double expectX;
    int side;  // m_nLastBlockSide
    std::vector<int> triggers;
  };
  const Case cases[] = {
      // A left edge exactly on the cell's first dot goes a whole cell on.
      {"left edge on the first dot", CellX(12), -1.0, CellX(13), 0, {9, 10, 11}},
      {"left edge inside", CellX(12) + 20, -1.0, CellX(13), 0, {9, 10, 11}},
      {"right edge inside", CellX(12) - 10, 1.0, CellX(12) - 16, 1, {9, 10, 12}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Triggers().clear();
    TestChara c;
    Place(c, k.x, CellY(18) + 4, 16, 24);
    c.m_dVX = k.vx;
    c.m_dMoveVX = k.vx;
    EXPECT_EQ(CollideMapX(c), kCollideNone);
    EXPECT_EQ(c.m_dX, k.expectX);
    EXPECT_EQ(c.m_nLastBlockSide, k.side);
    EXPECT_EQ(c.m_bHitLeft, k.side == 0);
    EXPECT_EQ(c.m_bHitRight, k.side == 1);
    EXPECT_EQ(c.m_dMoveVX, 0.0);
    EXPECT_EQ(Triggers(), k.triggers);
  }
}

TEST_F(BlockCollisionTest, ProbeOrderFollowsTheSpeedOrTheFloatMode) {
  // A gap narrower than the character: both sides are hit, and the second
  // probe has the last word.
  Block(10, 18);
  Block(11, 18);
  struct Case {
    int form;
    double vx;
    int lastSide;
  };
  const Case cases[] = {{0, 1.0, 0}, {0, -1.0, 1}, {0, 0.0, 1}, {2, -1.0, 0}};
  for (const Case& k : cases) {
    TestChara c;
    c.SetForm(k.form);
    Place(c, CellX(10) + 24, CellY(18) + 4, 16, 24);
    c.m_dVX = k.vx;
    EXPECT_EQ(CollideMapX(c), kCollideNone);
    EXPECT_EQ(c.m_nLastBlockSide, k.lastSide) << "form " << k.form << " vx " << k.vx;
    EXPECT_TRUE(c.m_bHitLeft && c.m_bHitRight);
  }
}

TEST_F(BlockCollisionTest, CeilingBump) {
  Block(6, 17);  // ceiling cell at map dots 864..895
  TestChara c;
  Place(c, CellX(6) + 8, CellY(17) + 30, 16, 24);  // top 2 dots into the cell
  c.m_dVY = -5.0;
  c.m_dMoveVY = -1.0;
  EXPECT_EQ(CollideMapY(c), kCollideNone);
  EXPECT_EQ(c.m_dY, CellY(18));
  EXPECT_EQ(c.m_dVY, 0.0);
  EXPECT_EQ(c.m_dMoveVY, 0.0);
  EXPECT_EQ(c.m_bHitTop, 1);
  EXPECT_EQ(c.m_bJumpBlocked, 1);
  EXPECT_EQ(c.m_bJumpRise, 1);
  EXPECT_EQ(c.m_bJumping, 1);
  EXPECT_EQ(Triggers(), (std::vector<int>{9, 13, 14}));
}

TEST_F(BlockCollisionTest, DeadlyCellsKillTheHeroAndHoldTheOthers) {
  Row(20, 0, 39, 2);
  struct Case {
    const char* name;
    int controller;
    int form;
    int result;
    bool landed;
  };
  const Case cases[] = {
      {"hero on foot", 0, 0, kCollideDies, false},
      {"computer character on foot", 1, 0, kCollideNone, true},
      {"floating, hits blocks", 1, 2, kCollideNone, true},
      {"floating, dies on blocks", 1, 3, kCollideDies, false},
      {"floating, passes through", 1, 1, kCollideNone, false},
      {"hero passing through", 0, 1, kCollideNone, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestChara c;
    c.m_nController = k.controller;
    c.SetForm(k.form);
    Place(c, CellX(5), CellY(20) - 22, 16, 24);
    c.m_dVY = 2.0;
    EXPECT_EQ(CollideMapY(c), k.result);
    EXPECT_EQ(c.m_bHitBottom, k.landed);
  }
}

TEST_F(BlockCollisionTest, DeadlyWallKillsTheHeroOnly) {
  Block(12, 18, 2);
  for (int controller : {0, 1}) {
    TestChara c;
    c.m_nController = controller;
    Place(c, CellX(12) - 10, CellY(18) + 4, 16, 24);
    c.m_dVX = 1.0;
    EXPECT_EQ(CollideMapX(c), controller == 0 ? kCollideDies : kCollideNone) << controller;
    EXPECT_EQ(c.m_bHitRight, controller == 1);
  }
}

TEST_F(BlockCollisionTest, FeetChooseTheHardestCellThenTheNearestToTheCentre) {
  // Under the feet: stage cell 5 solid, cell 6 deadly; the character's
  // left sample is in cell 5, its right one in cell 6.
  Block(6, 20, 2);
  TestChara c;
  Place(c, CellX(6) - 6, CellY(20) - 22, 16, 24);
  EXPECT_EQ(ProbeEdge(c, TruncToInt(c.m_dX), TruncToInt(c.m_dBottom), TruncToInt(c.m_dRight),
                      TruncToInt(c.m_dBottom)),
            MapCell(6, 20));
  c.m_dVY = 1.0;
  EXPECT_EQ(CollideMapY(c), kCollideNone);  // a computer character stands on it
  EXPECT_EQ(c.m_pFootCell, &m_Map.At(MapCell(6, 20)));

  // Equal cells: the sample nearest the centre of the edge. With size 2 the
  // samples are left, middle and right; the middle one is in cell 8.
  TestChara big;
  big.m_CharaData.m_nSize = 2;
  Place(big, CellX(8) - 10, CellY(20) - 40, 16, 24);
  big.m_nW = 32;
  big.ClampX(7);
  EXPECT_EQ(ProbeEdge(big, TruncToInt(big.m_dX), 960, TruncToInt(big.m_dRight), 960), MapCell(8, 20));

  // The hero looks across its feet again when it lands: left, centre, right.
  cPlayer hero;
  hero.m_nController = 0;
  hero.m_nSide = 0;
  Block(15, 20, 1);
  Block(16, 20, 0);
  Block(14, 20, 0);
  Place(hero, CellX(15) - 8, CellY(20) - 22, 16, 24);
  hero.m_dVY = 1.0;
  EXPECT_EQ(ProbeFeet(hero), MapCell(15, 20));
}

TEST_F(BlockCollisionTest, ExcludedSidePassesThrough) {
  Block(7, 20).m_nPassSide = 3;
  for (int side : {3, 4}) {
    TestChara c;
    c.m_nSide = side;
    Place(c, CellX(7) + 8, CellY(20) - 22, 16, 24);
    c.m_dVY = 1.0;
    CollideMapY(c);
    EXPECT_EQ(c.m_bHitBottom, side != 3) << side;
  }
}

// A cell with conditions is solid only while they hold; a damaged hit value
// (neither none, solid nor deadly) stops nothing. Every probe answers alike.
TEST_F(BlockCollisionTest, ProbesAnswerAsTheCellsHitValue) {
  cConditionData scrollSpeedIs0;  // holds: the view does not scroll
  scrollSpeedIs0.m_nKind = 4;
  scrollSpeedIs0.m_nLeftSubject = 2;
  scrollSpeedIs0.m_nLeftItem = 1;
  cConditionData scrollSpeedIs1 = scrollSpeedIs0;  // does not hold
  scrollSpeedIs1.m_nConstant = 1;
  struct Case {
    const char* name;
    int hit;
    std::vector<cConditionData> conditions;
    bool stops;
  };
  const Case cases[] = {
      {"solid", 1, {}, true},
      {"solid while its conditions hold", 1, {scrollSpeedIs0}, true},
      {"solid but its conditions fail", 1, {scrollSpeedIs1}, false},
      {"a damaged hit value", -3, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (int size : {1, 2}) {
      SCOPED_TRACE(size);
      Row(20, 0, 39, 0);
      Block(10, 20, k.hit).m_Conditions = k.conditions;  // under the feet
      Block(20, 16, k.hit).m_Conditions = k.conditions;  // above the head
      Block(30, 18, k.hit).m_Conditions = k.conditions;  // left of the body

      TestChara floor;
      floor.m_CharaData.m_nSize = static_cast<int8_t>(size);
      Place(floor, CellX(10) + 8, CellY(20) - 22, 16, 24);
      floor.m_dVY = 1.0;
      ProbeBottom(floor);
      EXPECT_EQ(floor.m_bHitBottom, k.stops);
      EXPECT_EQ(floor.m_nFallCount, k.stops ? 0 : 1);

      TestChara head;
      head.m_CharaData.m_nSize = static_cast<int8_t>(size);
      Place(head, CellX(20) + 8, CellY(16) + 30, 16, 24);
      head.m_dVY = -1.0;
      ProbeTop(head);
      EXPECT_EQ(head.m_bHitTop, k.stops);

      TestChara side;
      side.m_CharaData.m_nSize = static_cast<int8_t>(size);
      Place(side, CellX(30) + 20, CellY(18) + 4, 16, 24);
      ProbeLeft(side);
      EXPECT_EQ(side.m_bHitLeft, k.stops);
      EXPECT_EQ(side.m_dX, k.stops ? CellX(31) : CellX(30) + 20);
    }
  }
}

TEST_F(BlockCollisionTest, FallCounterSetsFallingAndTheHerosFellFlag) {
  g_Players.resize(1);
  for (int riding : {0, 1}) {
    cPlayer& hero = g_Players.front();
    hero = cPlayer{};
    hero.m_nController = 0;
    hero.m_bRiding = riding;
    Place(hero, CellX(3), CellY(5), 16, 24);
    SetSubSteps(2);  // threshold 16 sub-steps
    for (int i = 1; i <= 15; ++i) ProbeBottom(hero);
    EXPECT_EQ(hero.m_bFalling, 0);
    ProbeBottom(hero);
    EXPECT_EQ(hero.m_nFallCount, 16);
    EXPECT_EQ(hero.m_bFell, riding ? 0 : 1) << riding;
    EXPECT_EQ(hero.m_bFalling, riding ? 0 : 1) << riding;
  }
}

TEST_F(BlockCollisionTest, ReCheckAfterContactsLandsAndBumps) {
  Block(6, 17);
  TestChara c;
  Place(c, CellX(6) + 8, CellY(17) + 30, 16, 70);  // in the ceiling and in the ground
  c.m_dVY = 1.0;
  EXPECT_EQ(CollideMapYBoth(c), kCollideNone);
  EXPECT_EQ(c.m_bHitBottom, 1);
  EXPECT_EQ(c.m_bHitTop, 1);
}

TEST_F(BlockCollisionTest, BlockedPlacementsAndCorners) {
  Block(9, 10);
  TestChara c;
  Place(c, CellX(9) + 20, CellY(10) - 10, 16, 24);
  EXPECT_TRUE(IsCharaBlocked(c));
  c.SetForm(1);
  EXPECT_FALSE(IsCharaBlocked(c));
  TestChara free;
  Place(free, CellX(12), CellY(10), 16, 24);
  EXPECT_FALSE(IsCharaBlocked(free));
  EXPECT_EQ(ProbeCorners(19, 19, 20, 20, 0), MapCell(9, 10));
}

// The edge probes keep their last answers. Every case plays its steps twice,
// once forgetting the kept answers before every probe, and both plays must
// leave the same trail; the cases change what the answers depend on between
// the steps: the position by less than a dot or by several cells, the map's
// edges, cells with conditions, sides that pass, the cells themselves, the
// map, the character's size.
TEST_F(BlockCollisionTest, ProbesAskedAgainAnswerAsFreshOnes) {
  const cConditionData heroVarIs1 = HeroVarIs1();
  g_Players.resize(1);
  int32_t& heroVar = g_Players.front().m_Vars[0];
  cBlockMap other;
  struct Case {
    const char* name;
    double x, y;
    std::function<void()> build;                  // the blocks besides the ground
    std::function<void(TestChara&, int)> before;  // before each step
    bool varies;                                  // the answers must not all be alike
  };
  const double wallX = CellX(12) + 20, wallY = CellY(18) + 4;
  auto keepAt = [](TestChara& c, double x, double y) {
    c.m_dX = x;
    c.m_dY = y;
    c.ClampX(7);
    c.ClampY(7);
  };
  const Case cases[] = {
      {"moves of less than a dot toward a wall", CellX(13) + 3, wallY, [&] { Block(12, 18); },
       [&](TestChara& c, int) { keepAt(c, c.m_dX - 0.4, c.m_dY); }, true},
      {"moves of several cells a step", CellX(1), wallY, [&] { Row(18, 8, 8), Row(17, 15, 16); },
       [&](TestChara& c, int) { keepAt(c, c.m_dX + 70, c.m_dY - 9); }, true},
      {"across the map's edges", 40, 30, [] {},
       [&](TestChara& c, int k) { keepAt(c, c.m_dX - 9, k < 6 ? c.m_dY - 9 : 1590.0 + 11 * k); }, false},
      {"past the map's far edges", 1900, 1570, [] {},
       [&](TestChara& c, int) { keepAt(c, c.m_dX + 7, c.m_dY + 7); }, false},
      {"a cell whose conditions come and go", wallX, wallY,
       [&] { Block(12, 18).m_Conditions = {heroVarIs1}; },
       [&](TestChara& c, int k) {
         heroVar = k % 3 == 1 ? 0 : 1;
         keepAt(c, wallX, wallY);
       },
       true},
      {"a cell with conditions under the lower samples only", wallX, CellY(17) + 20,
       [&] { Block(12, 18).m_Conditions = {heroVarIs1}; },
       [&](TestChara& c, int k) {
         heroVar = k % 3 == 1 ? 1 : 0;
         keepAt(c, wallX, CellY(17) + 20);
       },
       true},
      {"a side that passes, the character changing sides", wallX, wallY,
       [&] { Block(12, 18).m_nPassSide = 1; },
       [&](TestChara& c, int k) {
         c.m_nSide = k % 2;
         keepAt(c, wallX, wallY);
       },
       true},
      {"the cell written between the steps", wallX, wallY, [] {},
       [&](TestChara& c, int k) {
         Block(12, 18, k % 3 == 0 ? 1 : 0);
         keepAt(c, wallX, wallY);
       },
       true},
      {"another map, written as often", wallX, wallY,
       [&] {
         // Both maps new, and they have seen the same number of changes.
         m_Map = cBlockMap{};
         m_Map.Resize(kStageW, kStageH);
         Row(20, 0, 39);
         other = cBlockMap{};
         other.Resize(kStageW, kStageH);
         for (int col = 0; col <= 39; ++col)
           other.Write(col + kMapMarginCells, 20 + kMapMarginCells).m_Block.m_nHit = 1;
         other.Write(12 + kMapMarginCells, 18 + kMapMarginCells).m_Block.m_nHit = 1;
         Block(30, 5, 0);
       },
       [&](TestChara& c, int k) {
         g_PlayField.m_pBlockMap = k % 2 ? &other : &m_Map;
         keepAt(c, wallX, wallY);
       },
       true},
      {"sizes and sample steps changing", wallX, CellY(16) + 10, [&] { Block(12, 17), Block(13, 15); },
       [&](TestChara& c, int k) {
         c.m_CharaData.m_nSize = static_cast<int8_t>(k % 3);
         c.m_nBaseH = k % 2 ? 24 : 40;
         c.m_nBaseW = k % 2 ? 16 : 40;
         keepAt(c, wallX, CellY(16) + 10);
       },
       true},
      {"moves of a dot a step, the samples leaving their cells at different steps", CellX(11) + 25,
       CellY(17) + 27, [&] { Block(12, 17), Block(10, 18), Block(11, 16); },
       [&](TestChara& c, int) { keepAt(c, c.m_dX + 1, c.m_dY + 1); }, true},
      {"one dot wide, so the top and the feet are sampled down a column", CellX(12) - 6, CellY(18) - 26,
       [&] { Block(12, 18), Block(12, 17, 2); },
       [&](TestChara& c, int) {
         c.m_nW = c.m_nBaseW = 1;
         keepAt(c, c.m_dX + 1, c.m_dY + 2);
       },
       true},
      {"feet over two solid cells of the ground, three samples, sliding across", CellX(7) + 10,
       CellY(20) - 23, [&] { Block(9, 20, 2); },
       [&](TestChara& c, int k) {
         c.m_CharaData.m_nSize = 2;
         keepAt(c, CellX(7) + 10 + 3 * k, CellY(20) - 23);
       },
       true},
      {"box widths changing over the same samples, the one nearest the centre with them (rising: no landing)",
       CellX(7) + 20, CellY(20) - 23, [] {},
       [&](TestChara& c, int k) {
         c.m_nW = k % 2 ? 8 : 40;
         c.m_dVY = -1;
         keepAt(c, CellX(7) + 20, CellY(20) - 23);
       },
       true},
      {"falling past clear cells beside it down to a wall", CellX(12) + 20, CellY(14) + 10,
       [&] { Block(13, 17); }, [&](TestChara& c, int) { keepAt(c, CellX(12) + 20, c.m_dY + 9); }, true},
      {"rising past clear cells beside it up to a cell whose conditions come and go", CellX(12) + 20,
       CellY(17) + 10, [&] { Block(13, 14).m_Conditions = {heroVarIs1}; },
       [&](TestChara& c, int k) {
         heroVar = k % 2;
         keepAt(c, CellX(12) + 20, c.m_dY - 9);
       },
       true},
      {"rising past a cell beside it that stops nothing but latches its conditions", CellX(12) + 20,
       CellY(17) + 10,
       [&] {
         cBlockData& b = Block(13, 14, 0);
         b.m_Conditions = {heroVarIs1};
         b.m_bConditionsLatch = 1;
       },
       [&](TestChara& c, int k) {
         heroVar = k >= 6 ? 1 : 0;
         keepAt(c, CellX(12) + 20, c.m_dY - 9);
       },
       false},
      {"falling onto the ground by fractions", CellX(5), CellY(20) - 24 - 2, [] {},
       [&](TestChara& c, int) {
         c.m_dVY = 0.3;
         keepAt(c, c.m_dX + 0.3, c.m_dY + 0.3);
       },
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> trails[2];
    for (int fresh = 0; fresh < 2; ++fresh) {
      m_Map.Resize(kStageW, kStageH);
      Row(20, 0, 39);
      heroVar = 0;
      g_PlayField.m_pBlockMap = &m_Map;
      k.build();
      Triggers().clear();
      TestChara c;
      c.m_nSide = 1;
      Place(c, k.x, k.y, 16, 24);
      auto note = [&](int32_t answer) { NoteProbe(trails[fresh], c, answer); };
      int32_t (*const probes[])(cCharaBase&) = {ProbeLeft,       ProbeRight,      ProbeTop,       ProbeBottom,
                                                CollideMapYBoth, CollideMapXBoth, ProbeTop,       CollideMapX,
                                                CollideMapY,     CollideMapXBoth, CollideMapYBoth};
      for (int step = 0; step < 12; ++step) {
        k.before(c, step);
        c.ClearContactFlags();
        for (auto probe : probes) {
          if (fresh) {
            for (cEdgeProbeMemo& memo : c.m_EdgeMemos) memo = {};
            for (cAxisProbeStamp& stamp : c.m_AxisStamps) stamp = {};
          }
          note(probe(c));
        }
      }
    }
    EXPECT_EQ(trails[0], trails[1]);
    if (k.varies) {
      // Some step ended otherwise than the first, so the steps did test something.
      const size_t stepLength = trails[0].size() / 12;
      bool differs = false;
      for (size_t i = stepLength; i < trails[0].size(); ++i)
        differs = differs || trails[0][i] != trails[0][i % stepLength];
      EXPECT_TRUE(differs);
    }
  }
}

// A pass over an axis asked again answers from the stamp it kept for both
// edges while the character's lines of samples, its first sample's dots,
// form and the map allow. Every case plays a character's sub-steps (its
// moves between the passes as the characters' pass makes them) twice, once
// with the stamps and memos kept, once with both forgotten before every
// pass, and both must leave the same trail.
TEST_F(BlockCollisionTest, StampedPassesAnswerAsFreshOnes) {
  const cConditionData heroVarIs1 = HeroVarIs1();
  g_Players.resize(1);
  int32_t& heroVar = g_Players.front().m_Vars[0];
  struct Case {
    const char* name;
    double x, y, vx, vy;          // the moves each sub-step (before the ground and walls stop them)
    std::function<void()> build;  // the blocks besides the ground
    std::function<void(TestChara&, int)> before = [](TestChara&, int) {};  // before each sub-step
    int w = 16;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"standing on the ground by fractions of gravity", CellX(5) + 3, CellY(20) - 24, 0, 0.4, [] {}},
      {"walking by fractions into a wall", CellX(13) + 9, CellY(20) - 24, -0.3, 0.2, [&] { Block(12, 19); }},
      {"walking right by fractions into a wall", CellX(11) + 9, CellY(20) - 24, 0.35, 0.2,
       [&] { Block(12, 19); }},
      {"falling past clear cells beside it, by a wall", CellX(12) + 20, CellY(11), 0, 3.5,
       [&] { Block(13, 12), Block(12, 15); }},
      {"rising past clear cells by a wall into a ceiling", CellX(12) + 20, CellY(16) + 10, 0, -3.5,
       [&] { Block(13, 15), Block(12, 14); }},
      {"zoomed, falling past a wall only its side's samples meet", CellX(12) + 1, CellY(11) + 20, 0, 3.5,
       [&] { Block(13, 14); },
       [](TestChara& c, int) {
         // Samples along a row span 30 dots of the 32: the right edge's column is the side's alone.
         c.m_CharaData.m_nSize = 2;
         c.m_nBaseW = 16;
         c.m_nBaseH = 24;
         c.m_nW = 32;
         c.m_nH = 48;
       }},
      {"a cell written beside it and under it while it stands", CellX(12) + 20, CellY(20) - 24, 0, 0.4, [] {},
       [&](TestChara&, int k) {
         if (k == 5) Block(13, 19);
         if (k == 9) Block(12, 20, 0);
         if (k == 11) Block(12, 19);
       }},
      {"sizes and sample steps changing while it stands", CellX(12) + 20, CellY(20) - 40, 0, 0.4,
       [&] { Block(13, 18), Block(11, 17); },
       [&](TestChara& c, int k) {
         c.m_CharaData.m_nSize = static_cast<int8_t>(k / 4 % 3);
         c.m_nBaseH = k % 8 < 4 ? 24 : 40;
         c.m_nBaseW = k % 8 < 4 ? 16 : 40;
       }},
      {"the box's width changing under the same samples", CellX(7) + 20, CellY(20) - 24, 0, 0.4,
       [&] { Block(8, 19); }, [&](TestChara& c, int k) { c.m_nW = k % 3 ? 24 : 40; }},
      {"a side that passes, the character changing sides", CellX(12) + 20, CellY(20) - 24, 0, 0.4,
       [&] { Block(13, 19).m_nPassSide = 1, Block(12, 18).m_nPassSide = 1; },
       [&](TestChara& c, int k) { c.m_nSide = (k / 3 + 1) % 2; }},
      {"a wall whose conditions come and go", CellX(12) + 20, CellY(20) - 24, 0, 0.4,
       [&] { Block(13, 19).m_Conditions = {heroVarIs1}; },
       [&](TestChara&, int k) { heroVar = k % 4 == 1 ? 0 : 1; }},
      {"one dot wide, so the top and the feet are sampled down a column", CellX(12) - 6, CellY(20) - 24, 0.3,
       0.4, [&] { Block(12, 19); }, [](TestChara&, int) {}, 1},
      {"in the map's margin and across its left edge", 20, CellY(20) - 24, -0.9, 0.4, [] {}},
      {"positions past the integers and not a number", CellX(5), CellY(20) - 24, 0, 0.4, [] {},
       [&](TestChara& c, int k) {
         if (k == 4) c.m_dX = nan;
         if (k == 6) c.m_dX = -3e9;
         if (k == 8) c.m_dY = nan;
         if (k == 10) c.m_dX = 3e9;
         if (k == 12) c.m_dX = c.m_dY = -3e9;
         if (k == 13) c.m_dX = CellX(5);
         if (k == 14) c.m_dY = CellY(20) - 24;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> trails[2];
    for (int fresh = 0; fresh < 2; ++fresh) {
      FreshMap(k.build);
      TestChara c;
      c.m_nSide = 1;
      Place(c, k.x, k.y, k.w, 24);
      auto pass = [&](int32_t (*collide)(cCharaBase&)) {
        if (fresh) {
          for (cEdgeProbeMemo& memo : c.m_EdgeMemos) memo = {};
          for (cAxisProbeStamp& stamp : c.m_AxisStamps) stamp = {};
        }
        NoteProbe(trails[fresh], c, collide(c));
      };
      for (int step = 0; step < 16; ++step) {
        k.before(c, step);
        c.ClearContactFlags();
        c.m_dVX = k.vx;
        c.m_dX += k.vx;
        c.ClampX(7);
        pass(CollideMapX);
        c.m_dVY = k.vy;
        c.m_dY += k.vy;
        c.ClampY(7);
        pass(CollideMapY);
        pass(CollideMapXBoth);
        pass(CollideMapYBoth);
      }
    }
    // A position that is not a number is the same position in both trails.
    for (std::vector<double>& trail : trails)
      for (double& v : trail)
        if (std::isnan(v)) v = -0.5;
    EXPECT_EQ(trails[0], trails[1]);
  }
}

// The passes over both edges of an axis read the character once for both
// probes unless the first one moved it. Every case plays its steps on two
// characters alike, one through the passes, the other through the probes of
// the pass one edge at a time in the pass's order, and both must leave the
// same trail; the cases have the first probe push, land, hit a ceiling,
// kill, or read a cell whose conditions latch.
TEST_F(BlockCollisionTest, PassesOverBothEdgesAnswerAsOneEdgeAtATime) {
  const cConditionData heroVarIs1 = HeroVarIs1();
  g_Players.resize(1);
  int32_t& heroVar = g_Players.front().m_Vars[0];
  auto inOrder = [](int32_t (*first)(cCharaBase&), int32_t (*second)(cCharaBase&), TestChara& c) {
    if (first(c) == kCollideDies) return kCollideDies;
    return second(c);
  };
  auto xByEdges = [&](TestChara& c) {
    if (c.m_dVX > 0) return inOrder(ProbeRight, ProbeLeft, c);
    return inOrder(ProbeLeft, ProbeRight, c);
  };
  auto xBothByEdges = [&](TestChara& c) { return inOrder(ProbeRight, ProbeLeft, c); };
  auto yByEdges = [&](TestChara& c) {
    c.m_pFootCell = nullptr;
    if (c.m_dVY > 0) return inOrder(ProbeBottom, ProbeTop, c);
    return inOrder(ProbeTop, ProbeBottom, c);
  };
  struct Case {
    const char* name;
    double x, y, vx, vy;
    bool hero;
    std::function<void()> build;
    int h = 24;
  };
  const Case cases[] = {
      {"walking left into a wall", CellX(13) + 6, CellY(19) + 8, -3, 0, false, [&] { Block(12, 19); }},
      {"walking right into a wall", CellX(11) + 10, CellY(19) + 8, 3, 0, false, [&] { Block(12, 19); }},
      {"squeezed between two walls", CellX(11) + 20, CellY(19) + 8, -1, 0, false,
       [&] { Block(11, 19), Block(12, 19); }},
      {"the hero into a deadly wall", CellX(13) + 6, CellY(19) + 8, -3, 0, true, [&] { Block(12, 19, 2); }},
      {"a deadly wall, a plain one for the others", CellX(13) + 6, CellY(19) + 8, -3, 0, false,
       [&] { Block(12, 19, 2); }},
      {"a wall whose conditions latch under the first edge", CellX(13) + 6, CellY(19) + 8, -2, 0, false,
       [&] {
         cBlockData& b = Block(12, 19);
         b.m_Conditions = {heroVarIs1};
         b.m_bConditionsLatch = 1;
         Block(14, 19).m_nPassSide = 1;
       }},
      {"falling onto the ground", CellX(5) + 3, CellY(20) - 26, 0, 3, false, [] {}},
      {"rising into a ceiling", CellX(5) + 3, CellY(18) + 5, 0, -3, false, [&] { Block(5, 17); }},
      {"rising into a ceiling in a gap one cell high", CellX(5) + 3, CellY(19) + 5, 0, -3, false,
       [&] { Block(5, 18); }},
      {"the hero falling onto deadly ground", CellX(5) + 3, CellY(20) - 26, 0, 3, true,
       [&] { Row(20, 4, 6, 2); }},
      {"a landing that lifts the head into a ceiling", CellX(5) + 3, CellY(20) - 44, 0, 12, false,
       [&] { Block(5, 18); }, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> trails[2];
    for (int byEdges = 0; byEdges < 2; ++byEdges) {
      FreshMap(k.build);
      TestChara c;
      c.m_nController = k.hero ? 0 : 1;
      c.m_nSide = 1;
      Place(c, k.x, k.y, 16, k.h);
      auto note = [&](int32_t answer) { NoteProbe(trails[byEdges], c, answer); };
      for (int step = 0; step < 8; ++step) {
        heroVar = step >= 3 ? 1 : 0;
        c.ClearContactFlags();
        c.m_dVX = k.vx;
        c.m_dVY = k.vy;
        c.m_dX += k.vx;
        c.m_dY += k.vy;
        c.ClampX(7);
        c.ClampY(7);
        note(byEdges ? xByEdges(c) : CollideMapX(c));
        note(byEdges ? yByEdges(c) : CollideMapY(c));
        note(byEdges ? xBothByEdges(c) : CollideMapXBoth(c));
      }
    }
    EXPECT_EQ(trails[0], trails[1]);
  }
}

// A computer character's moves against the blocks in one call answer as
// the moves and passes asked one at a time: where both first passes find
// nothing by their stamps and the second passes are answered from them, and
// where the character's move, a wall its samples meet after the vertical
// move, a landing, a ceiling, a contact flag or a ride make them look again.
TEST_F(BlockCollisionTest, MovesAgainstTheBlocksAnswerAsEveryPassInTurn) {
  g_Players.resize(1);
  struct Case {
    const char* name;
    double x, y, vx, vy;
    std::function<void()> build;
    std::function<void(cChara&, int)> before = [](cChara&, int) {};
  };
  const Case cases[] = {
      {"falling through open air", CellX(5) + 3, CellY(8), 0.3, 0, [] {}},
      {"zoomed, its side's last sample falling into a wall's row, its feet in that row already",
       CellX(12) + 1, CellY(12) + 17, 0, 0, [&] { Block(13, 14); },
       [](cChara& c, int) {
         // The feet's samples span 30 dots of the 32: the right edge's column is the side's alone.
         c.m_CharaData.m_nSize = 2;
         c.m_nBaseW = 16;
         c.m_nBaseH = 24;
         c.m_nW = 32;
         c.m_nH = 48;
       }},
      {"falling past a wall that rises out of its samples' reach", CellX(12) + 20, CellY(11), 0.2, 3.5,
       [&] { Block(13, 10), Block(11, 9); }},
      {"walking by fractions on the ground", CellX(5) + 3, CellY(20) - 24, 0.35, 0, [] {}},
      {"walking into a wall as it falls", CellX(11) + 20, CellY(16), 1.5, 0,
       [&] { Block(12, 17), Block(12, 18); }},
      {"rising into a ceiling", CellX(5) + 3, CellY(16), 0, -6, [&] { Block(5, 12); }},
      {"a contact flag left on", CellX(5) + 3, CellY(8), 0, 0, [] {},
       [](cChara& c, int k) { c.m_bHitLeft = k % 3 == 1; }},
      {"riding", CellX(5) + 3, CellY(8), 0, 1, [] {}, [](cChara& c, int k) { c.m_bRiding = k % 4 == 2; }},
      {"a block character standing elsewhere", CellX(5) + 3, CellY(8), 0.3, 0,
       [] {
         cChara& b = g_CharaList.Add(std::make_unique<cChara>());
         b.m_bBlockChara = b.m_bAppeared = 1;
         Place(b, CellX(30), CellY(18), 32, 32);
       }},
      {"floating into a wall, then through blocks", CellX(11) + 10, CellY(17), 1.5, 0.5,
       [&] { Block(12, 17); },
       [](cChara& c, int k) {
         c.m_bFloating = 1;
         c.m_nBlockMode = k < 12 ? 1 : 0;
       }},
      {"floating by a block character standing elsewhere", CellX(5) + 3, CellY(8), 0.3, 0.5,
       [] {
         cChara& b = g_CharaList.Add(std::make_unique<cChara>());
         b.m_bBlockChara = b.m_bAppeared = 1;
         Place(b, CellX(30), CellY(18), 32, 32);
       },
       [](cChara& c, int) {
         c.m_bFloating = 1;
         c.m_nBlockMode = 1;
       }},
      {"a wall written beside it between sub-steps", CellX(12) + 20, CellY(12), 0, 0.5, [] {},
       [&](cChara&, int k) {
         if (k == 4) Block(13, 12);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<double> trails[2];
    for (int inTurn = 0; inTurn < 2; ++inTurn) {
      g_CharaList.Clear();
      FreshMap(k.build);
      cChara c;
      c.m_nController = 1;
      c.m_nSide = 1;
      c.m_pContext = &CharaContext();
      Place(c, k.x, k.y, 16, 24);
      c.m_dVY = k.vy;
      for (int step = 0; step < 24; ++step) {
        c.ClearContactFlags();
        k.before(c, step);
        c.m_dVX = k.vx;
        cCharaMoves m;
        int32_t codes[3] = {};
        if (inTurn) {
          m.m_nMoveX = c.MoveX();
          codes[0] = CollideMapX(c);
          c.ApplyGravity();
          m.m_nMoveY = c.MoveY();
          codes[1] = CollideMapY(c);
          codes[2] = ContactBlockCharas(c);
          CollideMapXBoth(c);
          CollideMapYBoth(c);
          m.m_bDies = codes[0] == kCollideDies || codes[1] == kCollideDies || codes[2] == kCollideDies;
        } else {
          m = MoveCharaAgainstBlocks(c);
        }
        NoteProbe(trails[inTurn], c, m.m_nMoveX);
        trails[inTurn].insert(trails[inTurn].end(), {double(m.m_nMoveY), double(m.m_bDies), c.m_dRight,
                                                     c.m_dBottom, c.m_dVX, c.m_dVY, double(c.m_bFalling)});
      }
    }
    EXPECT_EQ(trails[0], trails[1]);
  }
  g_CharaList.Clear();
}

TEST(HitSubSteps, SpreadOverTheFrame) {
  EXPECT_EQ(MarkHitSubSteps(3, 2), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(MarkHitSubSteps(4, 0), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(MarkHitSubSteps(10, 5), (std::vector<int32_t>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(MarkHitSubSteps(2, 5), (std::vector<int32_t>{1, 1}));
}

}  // namespace
