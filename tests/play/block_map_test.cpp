// The block map's change count and the state hash that keeps the map's packed
// cells between changes: every way play writes the map must show in the hash
// (a write the count missed would leave the hash of the old cells).
#include "play/block_map.h"

#include <gtest/gtest.h>

#include <functional>

#include "play/placement.h"
#include "play/state_hash.h"
#include "project/command_data.h"
#include "project/common_palette.h"
#include "project/flow_data.h"
#include "stage_run_fixture.h"

namespace {

uint64_t MapHash(const cBlockMap& map) {
  cStateHash h;
  h(map);
  return h.Value();
}

// The same map's hash from its cells as they are now, nothing kept.
uint64_t FreshMapHash(const cBlockMap& map) {
  cBlockMap copy = map;
  copy.Changed();
  return MapHash(copy);
}

cEdShot BlockSummon(int8_t mode, int8_t refuseHero) {
  cEdShot d;
  d.m_nShot53 = mode;
  d.m_nShot54 = refuseHero;
  return d;
}

class BlockMapChangeTest : public StageRunTest {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    // A block on (10, 5) whose conditions (stage variable 0 is 0) latch.
    cBlockData latched;
    latched.m_nPictureIndex = 2;
    latched.m_nCellX = 10;
    latched.m_nCellY = 5;
    latched.m_bConditionsLatch = 1;
    cConditionData& cond = latched.m_Conditions.emplace_back();
    cond.m_nKind = 2;
    g_StageData.m_BlockPlacements.push_back(latched);
    ASSERT_TRUE(SetStage(scene, false, false));
    g_CommonPalette.m_Blocks.assign(1, cBlockData{});
    g_CommonPalette.m_Blocks[0].m_nPictureIndex = 0;
    stone.m_nPictureIndex = 7;
  }
  void TearDown() override {
    g_CommonPalette.m_Blocks.clear();
    StageRunTest::TearDown();
  }
  static cMapCell& Cell(int col, int row) {
    return g_BlockMap.Write(col + kMapMarginCells, row + kMapMarginCells);
  }
  // A summon's place in dots for a cell of the stage.
  static double Dots(int cell) { return (cell + kMapMarginCells) * 32.0; }

  cBlockData stone;
};

// The probes read the cells' hit values from the map's own copy: it must
// answer as the cells themselves, for every side that matters. (A cell with
// conditions is read from the cell; asking it here would latch them.)
void ExpectHitsOfTheCells(const char* what, const cBlockMap& map) {
  int32_t wrong = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(map.Size()); ++i) {
    const bool conditional = !map.At(i).m_Block.m_Conditions.empty();
    if (map.HasConditions(i) != conditional) ++wrong;
    if (conditional) continue;
    for (int32_t side : {0, 1, 3})
      if (map.HitAt(i, side) != map.HitFor(map.At(i), side)) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << what << ": cells whose hit the probes would read stale";
}

TEST_F(BlockMapChangeTest, EveryWriterOfTheMapChangesTheStateHash) {
  const int ground = 13, heroCol = 2, heroRow = 12;
  struct Case {
    const char* what;
    std::function<void()> write;
    bool changes;  // false: the cells end as they were
  } cases[] = {
      {"a summoned block", [&] { SummonBlock(scene, Dots(20), Dots(4), BlockSummon(0, 0), stone); }, true},
      {"an erased block", [&] { SummonBlock(scene, Dots(5), Dots(ground), BlockSummon(1, 0), stone); }, true},
      {"a toggled block",
       [&] {
         run.m_SummonedCells.clear();
         SummonBlock(scene, Dots(6), Dots(ground), BlockSummon(2, 0), stone);
       },
       true},
      {"a summon the hero refuses",
       [&] { SummonBlock(scene, Dots(heroCol), Dots(heroRow), BlockSummon(0, 1), stone); }, false},
      {"a latched condition",
       [&] {
         const cMapCell& cell = g_BlockMap.At(10 + kMapMarginCells, 5 + kMapMarginCells);
         ASSERT_EQ(cell.m_bMet, 0);
         EXPECT_NE(g_BlockMap.HitFor(cell, 0), -1);
         ASSERT_EQ(cell.m_bMet, 1);
       },
       true},
      {"a write in place", [] { Cell(30, 3).m_Block.m_nHit = 2; }, true},
      {"a passing side and conditions written in place, with hits",
       [] {
         cBlockData& passing = Cell(32, 3).m_Block;
         passing.m_nPassSide = 1;
         passing.m_nHit = 2;
         cBlockData& conditional = Cell(33, 3).m_Block;
         conditional.m_Conditions.emplace_back().m_nKind = 2;
         conditional.m_nHit = 2;
       },
       true},
      {"two cells of one frame",
       [] {
         Cell(31, 3).m_Block.m_nPictureIndex = 9;
         Cell(0, 0).m_bMet = 1;
       },
       true},
      {"more writes than the map keeps a list of",
       [] {
         for (int pass = 0; pass < 2; ++pass)
           for (int32_t i = 0; i < static_cast<int32_t>(g_BlockMap.Size()); ++i)
             g_BlockMap.Write(i).m_Block.m_nHit = static_cast<int8_t>(1 + pass);
       },
       true},
      {"a retry", [&] { ASSERT_TRUE(SetStage(scene, true, false)); }, true},
      {"a stage of another size",
       [] {
         g_StageData.m_nWidth = 50;
         ASSERT_TRUE(BuildBlockMap(g_BlockMap, g_StageData));
       },
       true},
      {"no map", [] { g_BlockMap.Clear(); }, true},
  };
  for (const Case& c : cases) {
    const uint64_t state = PlayStateHash(scene);  // keeps the map's bytes
    const uint64_t map = MapHash(g_BlockMap);
    ExpectHitsOfTheCells("before", g_BlockMap);  // the probes' copy taken
    c.write();
    EXPECT_EQ(MapHash(g_BlockMap), FreshMapHash(g_BlockMap)) << c.what << ": the hash kept the old cells";
    ExpectHitsOfTheCells(c.what, g_BlockMap);
    if (c.changes) {
      EXPECT_NE(MapHash(g_BlockMap), map) << c.what;
      EXPECT_NE(PlayStateHash(scene), state) << c.what;
    } else {
      EXPECT_EQ(MapHash(g_BlockMap), map) << c.what;
    }
  }
}

TEST_F(BlockMapChangeTest, FramesThatOnlyReadTheMapKeepItsPackedCells) {
  // The hero stands and walks on the ground and the latch is set once: from
  // then on the frames read the map without changing it.
  g_InputRecords.assign(1, cInputState{});
  g_InputRecords[0].m_wDirection = 2;
  ASSERT_TRUE(StepPlay());
  const uint64_t generation = g_BlockMap.Generation();
  const uint8_t* packed = g_BlockMap.PackedState().data();
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(StepPlay());
    EXPECT_EQ(g_BlockMap.Generation(), generation) << "frame " << i;
    EXPECT_EQ(g_BlockMap.PackedState().data(), packed);
    EXPECT_EQ(MapHash(g_BlockMap), FreshMapHash(g_BlockMap));
  }
  EXPECT_GT(g_Players.front().m_dX, 2 * 32.0 + kMapMarginCells * 32) << "the hero did not walk";
}

TEST_F(BlockMapChangeTest, TheChangeCountIsNotPlayState) {
  // Two maps of the same cells hash the same however often they were written.
  cBlockMap a = g_BlockMap, b = g_BlockMap;
  for (int i = 0; i < 5; ++i) b.Write(0).m_Block.m_nHit = a.At(0).m_Block.m_nHit;
  ASSERT_NE(a.Generation(), b.Generation());
  EXPECT_EQ(MapHash(a), MapHash(b));
}

}  // namespace
