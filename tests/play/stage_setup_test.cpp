#include "play/stage_setup.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "os/message_box.h"
#include "play/block_map.h"
#include "play/stage_step.h"
#include "stage_run_fixture.h"

namespace {

TEST(SpeedLevel, DerivedValuesFollowTheLevelTable) {
  struct Row {
    int32_t level, subSteps;
    double perFrame, perStep;
  } rows[] = {{1, 1, 6, 6},    {5, 5, 30, 6},         {10, 10, 60, 6}, {11, 1, 60, 60},
              {15, 5, 60, 12}, {19, 9, 60, 60.0 / 9}, {20, 20, 120, 6}};
  for (const Row& r : rows) {
    cStageData stage;
    stage.m_dGravity = 0.9;
    stage.ApplySpeedLevel(r.level);
    SCOPED_TRACE(r.level);
    EXPECT_EQ(stage.m_nSubSteps, r.subSteps);
    EXPECT_DOUBLE_EQ(stage.m_dSpeedLimit, r.perFrame);
    EXPECT_DOUBLE_EQ(stage.m_dSpeedLimitPerStep, r.perStep);
    EXPECT_DOUBLE_EQ(stage.m_dGravityPerStep, 0.9 / (r.subSteps * r.subSteps));
    EXPECT_EQ(stage.m_nSubSteps8, 8 * r.subSteps);
    EXPECT_EQ(stage.m_nSubStepsPerTenth, 6 * r.subSteps);
  }
}

TEST(BlockMap, RowStrideIsThePowerOfTwoHoldingStageAndMargins) {
  struct Row {
    int32_t width, stride;
  } rows[] = {{1, 32}, {12, 32}, {13, 64}, {44, 64}, {45, 128}};
  for (const Row& r : rows) {
    cStageData stage;
    stage.m_nWidth = r.width;
    stage.m_nHeight = 7;
    cBlockMap map;
    ASSERT_TRUE(BuildBlockMap(map, stage));
    SCOPED_TRACE(r.width);
    EXPECT_EQ(1 << map.m_nShift, r.stride);
    EXPECT_EQ(map.Size(), static_cast<size_t>(r.stride) * (7 + 20));
    EXPECT_EQ(map.m_nColumns, r.width + 20);
  }
}

TEST(BlockMap, PlacementsAreCopiedWholeIntoTheirCellsAndCellsStartEmpty) {
  cStageData stage;
  stage.m_nWidth = 13;
  stage.m_nHeight = 5;
  cBlockData b;
  b.m_nPictureIndex = 7;
  b.m_nHit = 2;
  b.m_nSpecialEffect = 4;
  b.m_nSpecialValue = 25;
  b.m_Conditions.resize(2);
  b.m_nCellX = 12;
  b.m_nCellY = 4;
  stage.m_BlockPlacements.push_back(b);
  cBlockMap map;
  ASSERT_TRUE(BuildBlockMap(map, stage));
  const cMapCell& cell = map.Cells()[static_cast<size_t>((12 + 10) + ((4 + 10) << 6))];
  EXPECT_EQ(cell.m_Block.m_nPictureIndex, 7);
  EXPECT_EQ(cell.m_Block.m_nHit, 2);
  EXPECT_EQ(cell.m_Block.m_nSpecialValue, 25);
  EXPECT_EQ(cell.m_Block.m_Conditions.size(), 2u);
  EXPECT_EQ(cell.m_bMet, 0);
  const cMapCell& empty = map.Cells()[0];
  EXPECT_EQ(empty.m_Block.m_nPictureIndex, 0);
  EXPECT_EQ(empty.m_Block.m_nHit, 0);
  EXPECT_EQ(empty.m_Block.m_bProtected, 0);
}

TEST(BlockMap, APlacementOutsideTheMapFallsBackToTheFirstCell) {
  cStageData stage;
  stage.m_nWidth = 12;
  stage.m_nHeight = 4;
  cBlockData b;
  b.m_nPictureIndex = 3;
  b.m_nCellX = -11;
  b.m_nCellY = -11;  // before the map's first row
  stage.m_BlockPlacements.push_back(b);
  b.m_nPictureIndex = 4;
  b.m_nCellX = 12;  // the right margin, still inside the map
  b.m_nCellY = 0;
  stage.m_BlockPlacements.push_back(b);
  cBlockMap map;
  ASSERT_TRUE(BuildBlockMap(map, stage));
  EXPECT_EQ(map.Cells()[0].m_Block.m_nPictureIndex, 3);
  EXPECT_EQ(map.Cells()[static_cast<size_t>(22 + (10 << 5))].m_Block.m_nPictureIndex, 4);
}

TEST(StageMusic, TheKeepRuleAndTheRetryRule) {
  struct Row {
    bool bMusic;
    int32_t keep, number, playing;
    bool wanted;
  } rows[] = {
      {true, 0, 3, 3, true},    // a new entry restarts the same music
      {true, 1, 3, 3, false},   // unless the stage keeps it
      {true, 1, 0, 0, true},    // a kept "no music" still stops
      {true, 1, 4, 3, true},    // kept, but another number
      {false, 0, 3, 3, false},  // a retry keeps the same music playing
      {false, 1, 0, 0, false}, {false, 0, 4, 3, true},
  };
  for (const Row& r : rows) {
    cStageData stage;
    stage.m_bKeepBgm = r.keep;
    stage.m_nBgm = r.number;
    EXPECT_EQ(StageMusicWanted(r.bMusic, stage, r.playing), r.wanted)
        << r.bMusic << " keep " << r.keep << " number " << r.number << " playing " << r.playing;
  }
}

TEST(CharaSubSteps, UpdateRateSpreadsTheHitSubSteps) {
  struct Row {
    int32_t b, n;
    std::vector<int32_t> entries;
  } rows[] = {{3, 2, {1, 1, 0}},
              {4, 3, {1, 1, 1, 0}},
              {6, 4, {1, 1, 0, 1, 1, 0}},
              {10, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
              {3, 4, {1, 1, 1}},
              {5, 0, {1, 1, 1, 1, 1}},
              {1, 1, {1}},
              // Damaged rates: more than the sub-steps marks them all, at once.
              {10, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
              {10, 11, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
              {10, INT32_MAX, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
              {1, INT32_MAX, {1}},
              {3, -7, {1, 1, 1}},
              {0, 5, {1}}};
  for (const Row& r : rows) EXPECT_EQ(BuildCharaSubSteps(r.b, r.n), r.entries) << r.b << "/" << r.n;
}

TEST_F(StageRunTest, ScrollAxesTakeTheStageGeometryAndStartOnTheHero) {
  ASSERT_TRUE(SetStage(scene, false, false));
  EXPECT_EQ(run.m_ScrollX.m_nStageMin, 320);
  EXPECT_EQ(run.m_ScrollX.m_nStageMax, (40 + 10) * 32);
  EXPECT_EQ(run.m_ScrollY.m_nStageMax, (15 + 10) * 32);
  EXPECT_EQ(run.m_ScrollX.m_nMapSize, 40 * 32 + 640);
  EXPECT_EQ(run.m_ScrollX.m_nStride, 64);
  EXPECT_EQ(run.m_ScrollY.m_nStride, 35);
  // The hero near the left edge: the view is held at the stage's start.
  EXPECT_DOUBLE_EQ(run.m_ScrollX.m_dPosition, 320);
  EXPECT_EQ(run.m_ScrollX.m_bHeld, 1);
  ASSERT_EQ(g_PlayField.m_pScrollX, &run.m_ScrollX);
}

TEST_F(StageRunTest, TheProjectsSwitchesReachThePlayField) {
  const cSystemData saved = g_SystemData;
  struct Case {
    const char* name;
    int32_t cSystemData::*system;  // null: the stage's switch
    bool cPlayField::*field;
  } cases[] = {
      {"scroll carry", &cSystemData::m_bCompat214, &cPlayField::m_bScrollCarryMode},
      {"size change by box", &cSystemData::m_bCompat261, &cPlayField::m_bSizeChangeByBox},
      {"rising landing", &cSystemData::m_bCompat677, &cPlayField::m_bRisingLanding},
      {"span height rule off", &cSystemData::m_bCompat733, &cPlayField::m_bSpanHeightRuleOff},
      {"colour-change palettes", &cSystemData::m_bColourChangePalettes, &cPlayField::m_bColourChange},
      {"hits only on screen", nullptr, &cPlayField::m_bHitsOnlyOnScreen},
  };
  for (int32_t on : {1, 0}) {
    for (const Case& c : cases) {
      g_SystemData = saved;
      BuildStage(40, 15);
      // The play field keeps the opposite from an earlier run.
      g_PlayField.*c.field = !on;
      if (c.system)
        g_SystemData.*c.system = on;
      else
        Settings().m_bCharaContactOption = on;
      ASSERT_TRUE(SetStage(scene, true, false)) << c.name;
      EXPECT_EQ(g_PlayField.*c.field, on != 0) << c.name << " " << on;
    }
  }
  g_SystemData = saved;
}

TEST_F(StageRunTest, AStageNarrowerThanTheViewStaysAtItsMinimum) {
  BuildStage(5, 15);
  ASSERT_TRUE(SetStage(scene, false, false));
  EXPECT_EQ(run.m_ScrollX.m_nStageMax, 15 * 32);
  EXPECT_DOUBLE_EQ(run.m_ScrollX.m_dPosition, 320);
  EXPECT_EQ(run.m_ScrollX.m_bHeld, 1);
}

TEST_F(StageRunTest, TheHeroInTheMiddleCentresTheView) {
  g_StageData.m_CharaPlacements[0].m_nCellX = 20;
  ASSERT_TRUE(SetStage(scene, false, false));
  const cGameObject& h = g_Players[0];
  EXPECT_DOUBLE_EQ(run.m_ScrollX.m_dPosition, h.m_dX - 320 + h.m_nW / 2);
  EXPECT_EQ(run.m_ScrollX.m_bHeld, 0);
}

TEST_F(StageRunTest, ALiveRunTakesTheClockAsSeedAndRotatesTheReplays) {
  g_SystemData.m_bReplayRecording = 1;
  clock.Set(1234);
  g_SaveData.m_nLives = 3;
  ASSERT_TRUE(SetStage(scene, false, true));
  EXPECT_EQ(run.m_nSeed, 1234u);
  EXPECT_EQ(g_Replay.m_nSeed, 1234);
  g_Replay.RecordFrame(2, 1);
  g_SaveData.m_nLives = 2;
  clock.Set(5678);
  ASSERT_TRUE(SetStage(scene, true, false));
  EXPECT_EQ(run.m_nSeed, 5678u);
  EXPECT_EQ(g_ReplayAlt.m_nSeed, 1234);
  EXPECT_EQ(g_ReplayAlt.m_DirectionWords.size(), 1u);
  EXPECT_TRUE(g_Replay.m_DirectionWords.empty());
  EXPECT_EQ(g_ReplayAltSaveData.m_nLives, 3);
  EXPECT_EQ(g_ReplaySaveData.m_nLives, 2);
}

TEST_F(StageRunTest, PlaybackSeedsFromTheReplayAndRepeatsItsSequence) {
  g_Replay.m_nSeed = 777;
  g_Replay.m_nDirectionCursor = 5;
  manager.m_nTitleChoice = 4;
  ASSERT_TRUE(SetStage(scene, false, true));
  EXPECT_EQ(run.m_nSeed, 777u);
  EXPECT_EQ(g_Replay.m_nDirectionCursor, 0);
  const int first = NextRandom();
  SeedRandom(777);
  EXPECT_EQ(NextRandom(), first);
}

TEST_F(StageRunTest, TwoSetUpsWithTheSameSeedLeaveTheSameGenerator) {
  clock.Set(42);
  ASSERT_TRUE(SetStage(scene, false, false));
  const int a = NextRandom();
  ASSERT_TRUE(SetStage(scene, true, false));
  EXPECT_EQ(NextRandom(), a);
}

TEST_F(StageRunTest, MusicIsRequestedByTheRuleAndTheManagerForgetsItsLast) {
  g_StageData.m_nBgm = 2;
  g_StageData.m_bBgmLoop = 1;
  g_SaveData.m_nBgm = 2;
  manager.m_nBgm = 9;
  ASSERT_TRUE(SetStage(scene, false, false));
  EXPECT_TRUE(host.music.empty());
  EXPECT_EQ(manager.m_nBgm, 0);
  ASSERT_TRUE(SetStage(scene, false, true));
  EXPECT_EQ(host.music, std::vector<int32_t>{4 * 1000 + 2});  // the stage slot
  EXPECT_EQ(g_SaveData.m_bBgmLoop, 1);
}

TEST_F(StageRunTest, SettingsComeBackFromThePristineCopyOnRestart) {
  Settings().m_nTimeLimit = 77;
  Settings().m_bTimeLimit = 1;
  Settings().m_nSpeedLevel = 3;
  g_StageData.m_nTimeLimit = 5;  // changed by play
  g_StageData.m_Backgrounds[0].m_dOffsetX = 99;
  ASSERT_TRUE(SetStage(scene, true, false));
  EXPECT_EQ(run.m_nTimeLeft, 77);
  EXPECT_EQ(run.m_bClockStopped, 0);
  EXPECT_EQ(g_StageData.m_nSubSteps, 3);
  EXPECT_EQ(run.m_CharaSubSteps.size(), 3u);
  EXPECT_DOUBLE_EQ(g_StageData.m_Backgrounds[0].m_dOffsetX, 0);
  // The placements are the loaded stage's, not the copy's (which has none).
  EXPECT_EQ(g_StageData.m_CharaPlacements.size(), 1u);
}

TEST_F(StageRunTest, WithoutATimeLimitTheClockStandsAt999) {
  ASSERT_TRUE(SetStage(scene, false, false));
  EXPECT_EQ(run.m_nTimeLeft, 999);
  EXPECT_EQ(run.m_bClockStopped, 1);
  EXPECT_EQ(run.m_StageVars.size(), 255u);
  EXPECT_EQ(run.m_GroupActive.size(), 60u);
  EXPECT_EQ(run.m_CharaGroups.size(), 8u);
}

TEST_F(StageRunTest, ACharacterHoldingAnItemTakesItAndTheItemIsNotPlaced) {
  cCharaData walker;
  walker.m_nRole = 1;
  walker.m_nCellX = 10;
  walker.m_nCellY = 12;
  walker.m_nCarriedItem = 1;
  walker.m_nSide = 3;
  g_StageData.m_CharaPlacements.push_back(walker);
  cItemData coin;
  coin.m_nCellX = 5;
  coin.m_nCellY = 10;
  g_StageData.m_ItemPlacements.push_back(coin);
  g_StageData.m_ItemPlacements.push_back(coin);
  ASSERT_TRUE(SetStage(scene, false, false));
  ASSERT_EQ(g_CharaList.size(), 1u);
  ASSERT_EQ(g_ItemList.size(), 1u);
  EXPECT_EQ(g_ItemList.At(0)->m_nDef, 0);
  EXPECT_EQ(g_CharaList.At(0)->m_nDropItem, 0);  // the drop item took id 0
  EXPECT_EQ(g_ItemList.At(0)->m_nKey, 1);
  // Ids count from 0, the hero first.
  EXPECT_EQ(g_Players[0].m_nKey, 0);
  EXPECT_EQ(g_CharaList.At(0)->m_nKey, 1);
  EXPECT_EQ(run.m_CharaGroups[3].size(), 1u);
  EXPECT_EQ(run.m_CharaGroups[0].front(), &g_Players[0]);
}

TEST_F(StageRunTest, OffscreenRulesNameTheKindsTheyRemove) {
  g_StageData.m_OffscreenRules[0].Set(0, 0, 0, 0, 0, 0, 0, 0);
  g_StageData.m_OffscreenRules[1].Set(0, 0, 1, 0, 0, 0, 0, 0);
  g_StageData.m_OffscreenRules[2].Set(0, 1, 0, 0, 0, 0, 0, 0);
  ASSERT_TRUE(SetStage(scene, false, false));
  EXPECT_EQ(run.m_bOffscreenRemove[0], 0);
  EXPECT_EQ(run.m_bOffscreenRemove[1], 1);
  EXPECT_EQ(run.m_bOffscreenRemove[2], 1);
}

TEST(BlockMap, TheSizesTheStageFormatCanHoldArePlayable) {
  // A placed block's cell is a 16-bit number, and a map cell's index
  // (column + row << shift) a 32-bit one: stages within both are played.
  EXPECT_TRUE(StageSizeAcceptable(4100, 240));
  EXPECT_TRUE(StageSizeAcceptable(32767, 15));
  EXPECT_TRUE(StageSizeAcceptable(1, 32767));
  EXPECT_TRUE(StageSizeAcceptable(32767, 32000));
  EXPECT_FALSE(StageSizeAcceptable(32768, 15));
  EXPECT_FALSE(StageSizeAcceptable(15, 32768));
  // 65536 x 32787 cells: past what a 32-bit index reaches.
  EXPECT_FALSE(StageSizeAcceptable(32767, 32767));
}

TEST_F(StageRunTest, AStageSizeThatCannotBePlayedStopsTheSetUp) {
  os::RecordingMessageBoxProvider boxes;
  os::SetMessageBoxProvider(&boxes);
  for (auto size : {std::make_pair(-5, 15), std::make_pair(40, -1), std::make_pair(kMaxStageSide + 1, 15)}) {
    g_StageData.m_nWidth = size.first;
    g_StageData.m_nHeight = size.second;
    EXPECT_FALSE(SetStage(scene, false, false)) << size.first << "x" << size.second;
    EXPECT_EQ(run.m_bSetupFailed, 1);
    EXPECT_TRUE(g_BlockMap.Empty());
    // Nothing runs on the missing map.
    EXPECT_FALSE(StepPlay());
    EXPECT_EQ(run.m_nFrame, 0);
  }
  EXPECT_EQ(host.closes, 3);
  // Each refusal says why, in a box, before the close.
  const auto shown = boxes.Boxes();
  os::SetMessageBoxProvider(nullptr);
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& box : shown) EXPECT_EQ(box.text.rfind(kStageSetupTooLarge, 0), 0u) << box.utf8Text;
  g_StageData.m_nWidth = 40;
  g_StageData.m_nHeight = 15;
  EXPECT_TRUE(SetStage(scene, false, false));
  EXPECT_EQ(run.m_bSetupFailed, 0);
}

TEST_F(StageRunTest, AMapLargerThanTheMemoryGivesTheNoMemoryBox) {
  // 65536 x 32020 cells the format holds, far more bytes than any machine:
  // refused before a byte is touched, with the out-of-memory box.
  os::RecordingMessageBoxProvider boxes;
  os::SetMessageBoxProvider(&boxes);
  g_StageData.m_nWidth = 32767;
  g_StageData.m_nHeight = 32000;
  EXPECT_FALSE(SetStage(scene, false, false));
  const auto shown = boxes.Boxes();
  os::SetMessageBoxProvider(nullptr);
  EXPECT_EQ(run.m_bSetupFailed, 1);
  EXPECT_EQ(host.closes, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kStageSetupNoMemory);
}

TEST_F(StageRunTest, ScoresAndTheSnapshotAtEveryRun) {
  g_SaveData.m_nStageScore = 50;
  g_SaveData.m_nTotalScore = 700;
  ASSERT_TRUE(SetStage(scene, false, false));
  EXPECT_EQ(g_SaveData.m_nStageScore, 0);
  EXPECT_EQ(g_SaveData.m_nTotalScore, 700);
  manager.m_nTitleChoice = 4;
  ASSERT_TRUE(SetStage(scene, false, false));
  EXPECT_EQ(g_SaveData.m_nTotalScore, 0);  // playback clears the running totals
}

}  // namespace

namespace {

TEST_F(StageRunTest, ARestartPointMovesTheHerosPlacementForGood) {
  // Where a hero placed on (20, 5) facing left starts.
  g_StageData.m_CharaPlacements[0].m_nCellX = 20;
  g_StageData.m_CharaPlacements[0].m_nCellY = 5;
  g_StageData.m_CharaPlacements[0].m_nFacing = 1;
  ASSERT_TRUE(SetStage(scene, false, false));
  const double x = g_Players[0].m_dX, y = g_Players[0].m_dY;
  BuildStage(40, 15);

  g_SaveData.m_bRestartPoint = 1;
  g_SaveData.m_nRestartX = 20;
  g_SaveData.m_nRestartY = 5;
  g_SaveData.m_nRestartFacing = 0;  // left
  ASSERT_TRUE(SetStage(scene, false, false));
  const cCharaData& def = g_StageData.m_CharaPlacements[0];
  EXPECT_EQ(def.m_nCellX, 20);
  EXPECT_EQ(def.m_nCellY, 5);
  EXPECT_EQ(def.m_nFacing, 1);  // a definition's 1 is left
  EXPECT_DOUBLE_EQ(g_Players[0].m_dX, x) << "not on the restart cell";
  EXPECT_DOUBLE_EQ(g_Players[0].m_dY, y);
  EXPECT_FALSE(g_Players[0].m_bFacingRight);
  // A later run of the same loaded stage starts there without the point.
  g_SaveData.m_bRestartPoint = 0;
  ASSERT_TRUE(SetStage(scene, true, false));
  EXPECT_DOUBLE_EQ(g_Players[0].m_dX, x);
  g_SaveData.m_bRestartPoint = 1;
  g_SaveData.m_nRestartFacing = 1;
  ASSERT_TRUE(SetStage(scene, true, false));
  EXPECT_EQ(g_StageData.m_CharaPlacements[0].m_nFacing, 0);
  EXPECT_TRUE(g_Players[0].m_bFacingRight);
  // A new game has none.
  g_SaveData.ResetProgress();
  EXPECT_EQ(g_SaveData.m_bRestartPoint, 0);
}

}  // namespace
