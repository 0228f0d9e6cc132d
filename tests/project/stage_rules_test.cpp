// The stage record's rules: checks, defaults, the speed level, the hero and
// the stage part of a replay.
#include <climits>
#include <memory>

#include "core/str_format.h"
#include "stage_fixtures.h"

namespace stage_test {
namespace {

// Adds nothing to StageTest except a suite name of its own for these cases.
class StageRulesTest : public StageTest {};

// A fresh record for each row, so that values left by one row cannot reach the next.
std::unique_ptr<cStageData> NewStage() { return std::make_unique<cStageData>(); }

// The expected numbers fit a ceiling of width - 20 for the left limit, height - 15 for the top,
// width - 1 for the right and height - 1 for the bottom. At 30 by 15 a left limit of 15 becomes
// 10, a top of 3 becomes 0 and a right of 40 becomes 29. A value under its ceiling, such as a left
// limit of -5, is kept.
TEST_F(StageRulesTest, ScrollLimitsAreOnlyLowered) {
  struct Case {
    int32_t width, height, left, right, top, bottom;
    int32_t wantLeft, wantRight, wantTop, wantBottom;
  };
  const Case cases[] = {
      {30, 15, 15, 29, 0, 14, 10, 29, 0, 14},
      {30, 15, -5, 40, 3, 20, -5, 29, 0, 14},
      {30, 40, 10, 0, 25, 39, 10, 0, 25, 39},
      // A damaged size lowers to the smallest value, never past it.
      {INT_MIN, INT_MIN, 0, 0, 0, 0, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    auto s = NewStage();
    s->m_nWidth = c.width;
    s->m_nHeight = c.height;
    s->m_nLimitLeft = c.left;
    s->m_nLimitRight = c.right;
    s->m_nLimitTop = c.top;
    s->m_nLimitBottom = c.bottom;
    // The ceilings come from the size, so width and height have to be in place before this call.
    s->Validate();
    EXPECT_EQ(s->m_nLimitLeft, c.wantLeft);
    EXPECT_EQ(s->m_nLimitRight, c.wantRight);
    EXPECT_EQ(s->m_nLimitTop, c.wantTop);
    EXPECT_EQ(s->m_nLimitBottom, c.wantBottom);
  }
}

// Levels that would divide by zero, step backwards or overflow are taken as
// the nearest level that plays.
TEST_F(StageRulesTest, LevelsOutsideTheirRangeAreBounded) {
  struct Case {
    int32_t speed, hitTest;
    int32_t wantSpeed, wantHitTest, wantSubSteps;
  };
  // Speed has a floor of 1 and the hit-test level a floor of 0, and INT_MAX is held at
  // kSpeedLevelMax. The sub-steps follow the bounded speed, not the stored one: -5 is taken as 1
  // and gives 1 sub-step. They are not always equal to the level, as 19 gives 9.
  const Case cases[] = {
      {0, 0, 1, 0, 1},    {-5, -3, 1, 0, 1}, {INT_MIN, INT_MIN, 1, 0, 1},
      {10, 5, 10, 5, 10}, {19, 7, 19, 7, 9}, {INT_MAX, 0, kSpeedLevelMax, 0, kSpeedLevelMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " / " << c.hitTest);
    auto s = NewStage();
    s->m_nSpeedLevel = c.speed;
    s->m_nHitTestLevel = c.hitTest;
    s->Validate();
    EXPECT_EQ(s->m_nSpeedLevel, c.wantSpeed);
    EXPECT_EQ(s->m_nHitTestLevel, c.wantHitTest);
    EXPECT_EQ(s->m_nSubSteps, c.wantSubSteps);
    // A level taken from damaged data must still leave a limit per step above zero.
    EXPECT_GT(s->m_dSpeedLimitPerStep, 0.0);
  }
}

TEST_F(StageRulesTest, MusicOutsideTheDatabaseBecomesNone) {
  // The bound is read from the shared database: with four entries 3 is the last valid number, and
  // 4 and -1 both fall back to 0.
  g_DatabaseSet.Bgms().resize(4);
  for (auto [stored, want] : {std::pair{3, 3}, {4, 0}, {1000, 0}, {-1, 0}}) {
    auto s = NewStage();
    s->m_nBgm = stored;
    s->Validate();
    EXPECT_EQ(s->m_nBgm, want) << stored;
  }
}

TEST_F(StageRulesTest, SpeedLevelTable) {
  struct Case {
    int32_t level;
    int32_t subSteps;
    double limit, limitPerStep;
  };
  // The limit per step is the limit divided by the sub-steps. Level 15 has the same limit as level
  // 10 but half the sub-steps, so each of its steps may cover twice as much: 60 / 5 = 12 against
  // 60 / 10 = 6.
  const Case cases[] = {{1, 1, 6.0, 6.0}, {10, 10, 60.0, 6.0}, {15, 5, 60.0, 12.0}, {20, 20, 120.0, 6.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    auto s = NewStage();
    s->m_dGravity = 0.4;
    s->ApplySpeedLevel(c.level);
    EXPECT_EQ(s->m_nSpeedLevel, c.level);
    EXPECT_EQ(s->m_nSubSteps, c.subSteps);
    EXPECT_EQ(s->m_dSubSteps, c.subSteps);
    EXPECT_EQ(s->m_dSubStepsSquared, c.subSteps * c.subSteps);
    EXPECT_EQ(s->m_nSubStepsPerTenth, 6 * c.subSteps);
    EXPECT_EQ(s->m_nSubSteps8, 8 * c.subSteps);
    EXPECT_DOUBLE_EQ(s->m_dSpeedLimit, c.limit);
    EXPECT_DOUBLE_EQ(s->m_dSpeedLimitPerStep, c.limitPerStep);
    // Gravity is an acceleration, so cutting a frame into n steps divides it by n squared. Level
    // 15 has 5 sub-steps and gets 0.4 / 25 = 0.016.
    EXPECT_DOUBLE_EQ(s->m_dGravityPerStep, 0.4 / (c.subSteps * c.subSteps));
  }
  // No gravity is set on this record, so the result also shows that a new one starts at 0.4: 0.4 /
  // 100 = 0.004.
  auto s = NewStage();
  s->ApplySpeedLevel(10);
  EXPECT_DOUBLE_EQ(s->m_dGravityPerStep, 0.004);
}

// The labels name each level by its sub-steps and ten times its limit.
TEST_F(StageRulesTest, SpeedLevelLabelsMatchTheLevels) {
  auto s = NewStage();
  // Labels are stored from index 0, so level n has its text at n - 1. Level 15 must read 5
  // sub-steps and a limit of 600.
  for (int32_t level = 1; level <= 19; ++level) {
    s->ApplySpeedLevel(level);
    std::string want =
        FormatUnbounded("レベル%d (速度制限=%d)", s->m_nSubSteps, static_cast<int>(s->m_dSpeedLimit * 10));
    EXPECT_EQ(g_SpeedLevelLabels[level - 1], want) << level;
  }
  // The slot after the label of level 19 holds an empty text, so level 20 has no label although
  // ApplySpeedLevel takes it.
  EXPECT_STREQ(g_SpeedLevelLabels[19], "");
}

TEST_F(StageRulesTest, ValidationDerivesTheRecordsOwnValues) {
  // The global stage gets a different level first. If Validate worked on the global instead of its
  // own record, 5 would turn up there, or 3 in the record.
  g_StageData.ApplySpeedLevel(3);
  auto s = NewStage();
  s->m_nSpeedLevel = 15;
  s->Validate();
  EXPECT_EQ(s->m_nSubSteps, 5);
  EXPECT_EQ(g_StageData.m_nSpeedLevel, 3);
  EXPECT_EQ(g_StageData.m_nSubSteps, 3);
}

TEST_F(StageRulesTest, ResetGivesTheDefaults) {
  auto s = NewStage();
  MakePlayableStage(*s);
  // These members are moved off their defaults so that one Reset forgets will show below.
  s->m_nFps = 30;
  s->m_nSpeedLevel = 2;
  s->m_bShowHud = 0;
  s->m_HeroHitSize[3] = 1;
  s->m_ResultTotals = {0};
  s->m_OffscreenRules[4].Set(0, 0, 0, 0, 1, 1, 1, 1);
  s->m_Backgrounds.resize(3);
  s->m_Strings.resize(2);
  s->m_BlockPalette.resize(4);
  s->Reset();

  // The name is printed when a value differs, since one loop checks the whole table.
  struct Value {
    const char* name;
    int32_t got, want;
  };
  const Value values[] = {
      {"width", s->m_nWidth, 0},
      {"fps", s->m_nFps, 60},
      {"time limit", s->m_nTimeLimit, 200},
      {"time warning", s->m_nTimeWarning, 20},
      {"speed level", s->m_nSpeedLevel, 10},
      {"sub-steps", s->m_nSubSteps, 10},
      {"layers", s->m_bUseLayers, 1},
      {"contact option", s->m_bCharaContactOption, 1},
      {"hud", s->m_bShowHud, 1},
      {"banner 1", s->m_bStartBanner1, 0},
      {"banner 2", s->m_bStartBanner2, 1},
      {"clear banner", s->m_bClearBanner, 1},
      {"game over", s->m_bGameOverBanner, 1},
      {"hero immunity", s->m_nHeroImmunity, 30},
      {"chara immunity", s->m_nCharaImmunity, 30},
      {"hero hit w1", s->m_HeroHitSize[2], 16},
      {"hero hit h1", s->m_HeroHitSize[3], 16},
      {"chara hit w0", s->m_CharaHitSize[0], 12},
      {"chara hit h1", s->m_CharaHitSize[3], 16},
      {"hero hit 1 h", s->m_HeroHitSize1[1], 8},
      {"chara hit 1 w", s->m_CharaHitSize1[0], 30},
      {"item w", s->m_ItemSize[0], 28},
      {"shot w", s->m_HeroShotSize[0], 16},
      {"size spare", s->m_nSizeSpare, 1},
      {"hero hit flag 0", s->m_bHeroHitFlag[0], 1},
      {"chara bottom 1", s->m_bCharaBodyBottom[1], 0},
      {"hit box colour 0", s->m_nHitBoxColour[0], 0},
  };
  for (const Value& v : values) EXPECT_EQ(v.got, v.want) << v.name;
  EXPECT_EQ(s->m_dGravity, 0.4);
  // The list was cut to a single 0 above, so both its length of five and its values have to be
  // restored.
  EXPECT_EQ(s->m_ResultTotals, (std::vector<int32_t>(5, 1)));
  for (int i = 0; i < 3; ++i) {
    const cOffscreenRule& r = s->m_OffscreenRules[i];
    // An OR of whole numbers is 0 exactly when each operand is 0, so one check covers these six
    // members.
    EXPECT_EQ(r.m_bLeft | r.m_bRight | r.m_bTop | r.m_bBottom | r.m_nMarginLeft | r.m_nMarginBottom, 0) << i;
  }
  const cOffscreenRule& r3 = s->m_OffscreenRules[3];
  const cOffscreenRule& r4 = s->m_OffscreenRules[4];
  EXPECT_EQ(r3.m_bLeft + r3.m_bRight + r3.m_bTop + r3.m_bBottom, 4);
  EXPECT_EQ(r3.m_nMarginLeft + r3.m_nMarginRight + r3.m_nMarginTop + r3.m_nMarginBottom, 0);
  EXPECT_EQ(r4.m_bLeft + r4.m_bRight + r4.m_bTop + r4.m_bBottom, 4);
  // Rule 4 was set to margins of 1 with its four flags off, so the 10 and the flags come from
  // Reset.
  EXPECT_EQ(r4.m_nMarginLeft, 10);
  EXPECT_EQ(r4.m_nMarginBottom, 10);
  // The list was grown to three entries; Reset leaves one default background, not an empty list.
  ASSERT_EQ(s->m_Backgrounds.size(), 1u);
  EXPECT_EQ(s->m_Backgrounds[0].m_nKind, 1);
  EXPECT_EQ(s->m_Backgrounds[0].m_nColour, 16);
  EXPECT_EQ(s->m_Backgrounds[0].m_bVisible, 1);
  EXPECT_EQ(s->m_BlockPalette.size(), 1u);
  EXPECT_EQ(s->m_CharaPalette.size(), 1u);
  EXPECT_EQ(s->m_ItemPalette.size(), 1u);
  EXPECT_TRUE(s->m_BlockPlacements.empty());
  EXPECT_TRUE(s->m_CharaPlacements.empty());
  EXPECT_EQ(s->m_Strings.size(), 2u);  // not Reset's business
}

TEST_F(StageRulesTest, TheHeroIsTheFirstRoleZeroPlacementWithAPicture) {
  struct Case {
    const char* what;
    std::vector<std::pair<int8_t, int16_t>> placements;  // role, picture index
    int32_t hero;
  };
  // A picture index of 0 means no picture. The result is an index into the placements, so in the
  // last row the character with role 1 still counts and the hero is at 1, not 0.
  const Case cases[] = {
      {"none placed", {}, -1},
      {"role 0 without a picture", {{0, 0}}, -1},
      {"other roles", {{1, 3}, {2, 1}}, -1},
      {"the pictureless one is passed over", {{0, 0}, {0, 1}}, 1},
      {"the first of two", {{1, 5}, {0, 2}, {0, 3}}, 1},
  };
  for (const Case& c : cases) {
    auto s = NewStage();
    for (auto [role, index] : c.placements) s->m_CharaPlacements.push_back(Chara(role, index));
    EXPECT_EQ(s->FindHeroChara(), c.hero) << c.what;
    // HasHero has to agree with the search, where -1 stands for no hero.
    EXPECT_EQ(s->HasHero(), c.hero != -1) << c.what;
  }
}

// The replay keeps the stage as it was loaded (the copy's settings) with the
// palettes and placements of the stage in play.
TEST_F(StageRulesTest, ReplayStagePartTakesSettingsFromTheCopy) {
  MakePlayableStage(g_StageData, 25);
  g_StageDataCopy.Reset();
  g_StageDataCopy.m_nWidth = 25;
  g_StageDataCopy.m_nHeight = 15;
  g_StageDataCopy.m_strText = "as loaded";
  g_StageDataCopy.m_Strings.resize(1);
  g_StageDataCopy.m_Strings[0].m_strText = "copy";
  g_StageDataCopy.m_ResultTotals = {1, 0, 0, 0, 1};
  g_StageDataCopy.m_OffscreenRules[2].Set(1, 1, 0, 0, 3, 3, 0, 0);

  // From here the stage in play differs from the copy, so each value read back tells which of the
  // two it was taken from.
  g_StageData.m_nWidth = 99;
  g_StageData.m_strText = "in play";
  g_StageData.m_ResultTotals = {0, 0, 0, 0, 0};
  g_StageData.m_ItemPlacements.emplace_back();
  g_StageData.m_ItemPlacements.back().m_nPictureIndex = 3;

  cDataFile* file = OpenDataFileWrite(File("replay.part"));
  ASSERT_NE(file, nullptr);
  g_StageData.SaveForReplay(file, g_StageDataCopy);
  // The file is closed, and the close checked, before it is read again below.
  ASSERT_TRUE(CloseDataFile(file));

  // The part is a stage body: it reads back as a stage.
  auto read = NewStage();
  ASSERT_TRUE(read->LoadFile(File("replay.part")));
  EXPECT_EQ(read->m_nWidth, 25);
  EXPECT_EQ(read->m_strText, "as loaded");
  ASSERT_EQ(read->m_Strings.size(), 1u);
  EXPECT_EQ(read->m_Strings[0].m_strText, "copy");
  // The totals come from the copy; the zeros of the stage in play would show here if they had been
  // saved.
  EXPECT_EQ(read->m_ResultTotals, (std::vector<int32_t>{1, 0, 0, 0, 1}));
  EXPECT_EQ(read->m_OffscreenRules[2].m_nMarginLeft, 3);
  // The copy was reset and has no blocks, items or characters, so these placements can only come
  // from the stage in play.
  EXPECT_EQ(read->m_BlockPlacements.size(), 20u);
  ASSERT_EQ(read->m_ItemPlacements.size(), 1u);
  EXPECT_EQ(read->FindHeroChara(), 0);
}

}  // namespace
}  // namespace stage_test
