// The rules of the world map that need no screen: which entry of an area
// shows, the grid index of a cell, and the challenge file names.
#include <gtest/gtest.h>

#include <climits>

#include "project/save_data.h"
#include "project/world_map_data.h"
#include "shell/menus/stage_select_scene.h"
#include "shell/menus/world_map_scene.h"

namespace {

// Checks static rule functions and free helpers directly with small tables and hand-built areas,
// so no scene object is made. The entry tests share a fixture that resets the global save data and
// builds a three-entry area before each test. They then change conditions or progress and ask
// which entry is picked.
TEST(WorldMapRules, ComparisonKinds) {
  struct Case {
    int kind;
    int32_t f, e;
    bool shows;
  } cases[] = {
      {kWorldEqual, 3, 3, true},
      {kWorldEqual, 3, 4, false},
      {kWorldNotEqual, 3, 4, true},
      {kWorldAtLeast, 4, 4, true},
      {kWorldAtLeast, 3, 4, false},
      {kWorldAtMost, 4, 4, true},
      {kWorldAtMost, 5, 4, false},
      {kWorldAbove, 4, 4, false},
      {kWorldAbove, 5, 4, true},
      {kWorldBelow, 3, 4, true},
      {kWorldBelow, 4, 4, false},
      {kWorldMultiple, 7, 0, true},
      {kWorldMultiple, -9, 3, true},
      {kWorldMultiple, 10, 3, false},
      {kWorldNotMultiple, 7, 0, false},
      {kWorldNotMultiple, -10, 3, true},
      {kWorldNotMultiple, 9, 3, false},
      {8, 0, 0, false},
      {-1, 0, 0, false},
      // The magnitude of the smallest value has no 32-bit form.
      {kWorldMultiple, INT32_MIN, 2, true},
  };
  // The left operand is f: kWorldAtLeast with 3 and 4 asks whether 3 >= 4 and is false. A zero
  // divisor counts as a multiple, so 7 and 0 show for kWorldMultiple but not for
  // kWorldNotMultiple.
  for (const Case& c : cases)
    EXPECT_EQ(cWorldMapScene::CompareShows(c.kind, c.f, c.e), c.shows) << c.kind << " " << c.f << " " << c.e;
}

class FirstShownEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_SaveData.ResetProgress();
    area_.Reset();
    area_.m_Stages.assign(3, cWorldStageEntry());
    // The icon doubles as the entry's index, which lets Shown() tell the entries apart.
    for (size_t i = 0; i < 3; ++i) area_.m_Stages[i].m_nIcon = static_cast<int32_t>(i);
  }
  // Gives the picked entry's index, or -1 when no entry shows.
  int Shown() {
    const cWorldStageEntry* e = cWorldMapScene::FirstShownEntry(&area_);
    return e ? e->m_nIcon : -1;
  }
  cWorldArea area_;
};

// Conditions are met from the last entry to the first without undoing any, so each new result
// proves that the earliest shown entry wins. A best total equal to the threshold is enough.
TEST_F(FirstShownEntryTest, SwitchVariableAndTotalPickTheEntry) {
  area_.m_Stages[0].m_nShowSwitch = 12;
  area_.m_Stages[1].m_nShowVariable = 4;
  area_.m_Stages[1].m_nShowValue = 10;
  area_.m_Stages[1].m_nShowCompare = kWorldAtLeast;
  area_.m_Stages[2].m_nShowTotal = 500;
  EXPECT_EQ(Shown(), -1);
  g_SaveData.m_nBestTotal = 500;
  EXPECT_EQ(Shown(), 2);
  g_SaveData.m_Variables[4] = 10;
  EXPECT_EQ(Shown(), 1);
  g_SaveData.m_Switches[12] = 1;
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(cWorldMapScene::FirstShownEntry(nullptr), nullptr);
}

TEST_F(FirstShownEntryTest, SwitchesAndVariablesOutsideTheSaveDataHideNothingElse) {
  // Numbers a damaged map holds past the save data's lists read as off / 0.
  area_.m_Stages[0].m_nShowSwitch = 5000;
  // Variable -7 reads as 0, which equals the wanted 0, so entry 1 shows ahead of entry 2.
  area_.m_Stages[1].m_nShowVariable = -7;
  area_.m_Stages[1].m_nShowValue = 0;
  area_.m_Stages[1].m_nShowCompare = kWorldEqual;
  EXPECT_EQ(Shown(), 1);
  cWorldStageEntry entry;
  entry.m_nClearSwitch = 1000;
  EXPECT_FALSE(cWorldMapScene::IsCleared(&entry));
  EXPECT_FALSE(cWorldMapScene::IsManualEntry(nullptr));
  entry.m_bDone = 1;
  EXPECT_TRUE(cWorldMapScene::IsManualEntry(&entry));
}

TEST(WorldMapRules, CellIndex) {
  cWorldMapData map;
  map.SetDefaults();
  // Rows are 8 cells apart although only 6 are used: (5, 4) gives 4 * 8 + 5 = 37. Coordinates off
  // the grid are clamped first, so (9, 2) becomes (5, 2), index 21.
  ASSERT_TRUE(map.SetSize(6, 5));  // pitch 8
  struct Case {
    int32_t x, y, index;
  } cases[] = {
      {0, 0, 0}, {5, 4, 37}, {-3, 2, 16}, {9, 2, 21}, {4, -1, 4}, {2, 99, 34},
  };
  for (const Case& c : cases) EXPECT_EQ(WorldCellIndex(map, c.x, c.y), c.index) << c.x << "," << c.y;
}

// The number is padded to two digits, so 7 gives c07 while 12 stays c12.
TEST(StageSelectRules, ChallengeFileNames) {
  EXPECT_EQ(ChallengeStageName(7), "data\\stg4\\c07-1.stg4");
  EXPECT_EQ(ChallengeStageName(12), "data\\stg4\\c12-1.stg4");
  EXPECT_EQ(ChallengeStageName(1), "data\\stg4\\c01-1.stg4");
}

}  // namespace
