// The results of a cleared stage: the tally with its extra lives, the ranking
// places and their registration, the next stage of a series and the scene a
// clear leads to, with the challenge file.
#include "play/stage_results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "os/message_box.h"
#include "platform/input/input_state.h"
#include "play/game_scene.h"
#include "play/objects/player.h"
#include "play/stage_setup.h"
#include "project/ranking_data.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "support/recording_play_host.h"
#include "support/temp_dir.h"

namespace {

// Each test runs a real cGameScene on stage 0, 1 against recorded host calls and a temporary
// working folder. The save, system, stage and ranking data are globals that outlive a test, so
// SetUp puts them back to known values before the scene is built.
class StageResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both stage copies get the same size and no start banners, so a test that depends on one copy
    // is not upset by leftovers in the other.
    for (cStageData* stage : {&g_StageData, &g_StageDataCopy}) {
      stage->Reset();
      stage->m_nWidth = 20;
      stage->m_nHeight = 15;
      stage->m_bStartBanner1 = 0;
      stage->m_bStartBanner2 = 0;
    }
    g_StageDataCopy.m_bLoaded = 1;
    g_SaveData = cSaveData{};
    g_SystemData = cSystemData{};
    g_RankingData = cRankingData{};
    g_InputRecords.assign(1, cInputState{});
    os::SetMessageBoxProvider(&boxes_);
    ::mkdir(dir_.File("user_data").c_str(), 0755);
    ::mkdir(dir_.File("user_data/challenge").c_str(), 0755);
    manager_.m_nFadeSpeed = 0;
    // Title choice 3 is only the starting value; tests of other ways into play overwrite it before
    // they ask for the next scene.
    manager_.m_nPlayMode = 2;
    manager_.m_nTitleChoice = 3;
    // Waits and the ranking view end on the first poll's button 1.
    host_.buttonsAt = [](int) { return uint16_t{1}; };
    scene_ = std::make_unique<cGameScene>(manager_, host_);
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a stage that
    // was not set.
    ASSERT_TRUE(SetStage(*scene_, 0, 1));
  }
  void TearDown() override {
    // The scene goes first, while the provider, host and manager it may use still exist. The
    // provider is then unset because boxes_ dies with the fixture and the global must not keep its
    // address.
    scene_.reset();
    os::SetMessageBoxProvider(nullptr);
    g_SystemData = cSystemData{};
    g_RankingData = cRankingData{};
  }

  // Counts how often one sound number was played since host_.sounds was last cleared; a test that
  // loops over cases has to clear the list itself.
  int Count(int32_t sound) const {
    return static_cast<int>(std::count(host_.sounds.begin(), host_.sounds.end(), sound));
  }
  // Compares the whole event text, so a wait with other arguments is not counted.
  int Waits() const {
    return static_cast<int>(std::count(host_.events.begin(), host_.events.end(), std::string("wait 4 30")));
  }

  // Must stay above cwd_, whose initializer reads its path. Members are destroyed in reverse
  // order, so cwd_ also ends before the folder object does.
  kvtest::TempDir dir_;
  kvtest::ScopedChdir cwd_{dir_.path()};
  os::RecordingMessageBoxProvider boxes_;
  RecordingPlayHost host_;
  cGameManager manager_;  // declared before the scene: the manager outlives it
  std::unique_ptr<cGameScene> scene_;
};

// One zero byte is enough, since the look-up tests compare file names and not contents.
void Touch(const std::string& path) { kvtest::WriteBytes(path, {0}); }

}  // namespace

TEST_F(StageResultsTest, TallyAddsTheResultsAndEarnsExtraLives) {
  // Lives earned are the multiples of step passed between the old and new total. From 9500, a
  // score of 700 gives 10200, which passes 10000 only: one life. A score of 11500 gives 21000:
  // twelve multiples of 1000, or two of 10000. 9100 plus 800 stops at 9900 and passes none. With a
  // stock of 99 the life is still announced, but the stock does not grow.
  struct Case {
    const char* name;
    int32_t total, stageScore, step, lives;
    int32_t extraLifeOption;
    int32_t livesAfter, extraLives;
  } cases[] = {
      {"one step crossed", 9500, 700, 1000, 3, 1, 4, 1},
      {"two steps crossed", 9500, 11500, 10000, 3, 1, 5, 2},
      {"every step crossed counts", 9500, 11500, 1000, 3, 1, 15, 12},
      {"no step crossed", 9100, 800, 1000, 3, 1, 3, 0},
      {"a full stock stays full", 9500, 700, 1000, 99, 1, 99, 1},
      {"unlimited lives", 9500, 11500, 1000, kUnlimitedLives, 1, kUnlimitedLives, 0},
      {"the option off", 9500, 11500, 1000, 3, 0, 3, 0},
      {"no score step", 9500, 11500, 0, 3, 1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Count and Waits look at the whole recording, so without this each case would also count the
    // lives of the cases before it.
    host_.sounds.clear();
    host_.events.clear();
    g_SystemData.m_bExtraLifeByScore = c.extraLifeOption;
    g_SystemData.m_nExtraLifeScoreStep = c.step;
    g_SaveData = cSaveData{};
    g_SaveData.m_nTotalScore = c.total;
    g_SaveData.m_nStageScore = c.stageScore;
    g_SaveData.m_nLives = c.lives;
    scene_->TallyStage();
    EXPECT_EQ(g_SaveData.m_nTotalScore, c.total + c.stageScore);
    EXPECT_EQ(g_SaveData.m_nLives, c.livesAfter);
    EXPECT_EQ(Count(15), c.extraLives);
    // Each extra life holds the game for its own 30-frame wait.
    EXPECT_EQ(Waits(), c.extraLives);
  }
}

TEST_F(StageResultsTest, TallySumsTimeOnlyWithARunningClock) {
  // Guards the front() calls below, which are undefined on an empty list.
  ASSERT_FALSE(g_Players.empty());
  g_Players.front().m_nHp = 7;
  g_Players.front().m_nSp = 2;
  scene_->m_Run.m_nElapsedTime = 1234;
  scene_->m_Run.m_nTimeLeft = 50;
  scene_->m_Run.m_bClockStopped = 1;
  scene_->TallyStage();
  EXPECT_EQ(g_SaveData.m_nTotalTimeLeft, 0);
  EXPECT_EQ(g_SaveData.m_nTotalClearTime, 1234);
  EXPECT_EQ(g_SaveData.m_nTotalHP, 7);
  EXPECT_EQ(g_SaveData.m_nTotalSP, 2);
  scene_->m_Run.m_bClockStopped = 0;
  // The second tally adds to the first, as nothing is reset between them: clear time goes from
  // 1234 to 2468, while time left goes from 0 to 50 because only this tally ran with the clock
  // going.
  scene_->TallyStage();
  EXPECT_EQ(g_SaveData.m_nTotalTimeLeft, 50);
  EXPECT_EQ(g_SaveData.m_nTotalClearTime, 2468);
}

TEST_F(StageResultsTest, NextStageIsTheNewestNumberedFile) {
  Touch(dir_.File("w1-2.stg4_000"));
  Touch(dir_.File("w1-2.stg4_017"));
  Touch(dir_.File("boss.stg4_003"));
  // The key keeps its final dot, and the number goes in before it: "w1." with 2 looks for
  // "w1-2.stg4_" and three digits. Of 000 and 017 the higher one wins.
  g_SaveData.m_strStageKey = dir_.File("w1.");
  g_SaveData.m_bMultiPart = 1;
  // Has to be non-zero for any look-up to succeed, even though the number is passed as an
  // argument; the last check sets it to 0 and finds nothing.
  scene_->m_Run.m_nNextStage = 2;
  // A non-empty start value shows that a hit replaces the text and that a miss empties it.
  std::string out = "old";

  // By number: the stage key with "-n".
  EXPECT_TRUE(scene_->NextStageFileName(out, 2));
  EXPECT_EQ(out, dir_.File("w1-2.stg4_017"));
  EXPECT_FALSE(scene_->IsLastStage(2));
  EXPECT_FALSE(scene_->NextStageFileName(out, 3));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(scene_->IsLastStage(3));

  // By name, kept with its final dot.
  scene_->m_strNextStage = dir_.File("boss.");
  // The name takes precedence over the number: w1-2 files still exist and 2 is still passed, yet
  // the boss file is returned.
  EXPECT_TRUE(scene_->NextStageFileName(out, 2));
  EXPECT_EQ(out, dir_.File("boss.stg4_003"));

  // Not a series, or no next stage: none.
  scene_->m_strNextStage.clear();
  // The w1-2 files are still there, so the misses below come from the run's state and not from the
  // folder.
  g_SaveData.m_bMultiPart = 0;
  EXPECT_FALSE(scene_->NextStageFileName(out, 2));
  g_SaveData.m_bMultiPart = 1;
  scene_->m_Run.m_nNextStage = 0;
  EXPECT_FALSE(scene_->NextStageFileName(out, 2));
}

TEST_F(StageResultsTest, TheSceneAfterAClearFollowsHowPlayStarted) {
  // The series field goes into m_bMultiPart and afterClear into m_nEntryAfterClear. In story play,
  // afterClear 0 leads to the map, 1 restarts the world and still leads to the map, and 2 leads to
  // the title.
  struct Case {
    const char* name;
    int32_t titleChoice;
    bool freeStage;
    int32_t series;
    int32_t nextStage;  // no file of it exists
    int32_t afterClear;
    int32_t scene;
  } cases[] = {
      {"stage select: the challenge list", 2, false, 0, 0, 0, kSceneStageSelect},
      {"stage select, series ended", 2, false, 1, 4, 0, kSceneStageSelect},
      {"free stage: the same stage", 3, true, 1, 4, 0, kSceneGame},
      {"stage file, no series: the same stage", 3, false, 0, 0, 0, kSceneGame},
      {"stage file, series ended: the title", 3, false, 1, 4, 0, kSceneTitle},
      {"replay: plays again", 4, false, 0, 0, 0, kSceneGame},
      {"story: the map", 0, false, 0, 0, 0, kSceneWorldMap},
      {"story, series ended: the map", 1, false, 1, 4, 0, kSceneWorldMap},
      {"story, world restarted", 0, false, 0, 0, 1, kSceneWorldMap},
      {"story, back to the title", 0, false, 0, 0, 2, kSceneTitle},
  };
  g_SystemData.m_nChallengeCount = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager_.m_nTitleChoice = c.titleChoice;
    host_.freeStage = c.freeStage;
    g_SaveData = cSaveData{};
    g_SaveData.m_Challenges.resize(10);
    // Stage 3 is switch index 3 but challenge index 2, because challenges are stored from zero;
    // the checks below rely on both.
    g_SaveData.m_nStage = 3;
    g_SaveData.m_nSubStage = 2;
    g_SaveData.m_nTotalScore = 800;
    g_SaveData.m_strStageKey = "w3.";
    g_SaveData.m_bMultiPart = c.series;
    g_SaveData.m_bRestartPoint = 1;
    g_SaveData.m_nEntryAfterClear = c.afterClear;
    g_SaveData.m_nLives = 5;
    // The snapshot holds 5 lives and the live data then drops to 1, so the count after the call
    // tells whether the snapshot was restored.
    g_SaveData.Snapshot();
    g_SaveData.m_nLives = 1;
    scene_->m_Run.m_nNextStage = c.nextStage;
    EXPECT_EQ(scene_->NextSceneAfterClear(), c.scene);

    // Title choices 0 and 1 are story play. Only they set the stage switch and record the best
    // score, and a world restart clears the switches but keeps that best.
    const bool story = c.titleChoice <= 1;
    // A world restart turns every switch off again, the one just set too.
    EXPECT_EQ(g_SaveData.m_Switches[3], story && c.afterClear != 1 ? 1 : 0);
    EXPECT_EQ(g_SaveData.GetBest("w3."), story ? 800 : 0);
    EXPECT_EQ(g_SaveData.m_nWorldRestarts, story && c.afterClear == 1 ? 1 : 0);
    EXPECT_EQ(g_SaveData.m_Challenges[2].m_bCleared, c.titleChoice == 2 ? 1 : 0);
    // The restart point is dropped only when choice 3 plays the same stage again, as a free stage
    // or outside a series. A series that ends at the title keeps it.
    EXPECT_EQ(g_SaveData.m_bRestartPoint, c.titleChoice == 3 && (c.freeStage || !c.series) ? 0 : 1);
    // A replay starts again from its own start, lives included.
    EXPECT_EQ(g_SaveData.m_nLives, c.titleChoice == 4 ? 5 : 1);
    // The sub-stage the failed look-up tried is put back.
    if (c.afterClear != 2) {
      EXPECT_EQ(g_SaveData.m_nSubStage, 2);
    }
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(StageResultsTest, ChallengeFileHoldsTheClear) {
  g_SystemData.m_nChallengeCount = 4;
  cSaveData& save = g_SaveData;
  save.m_Challenges.resize(4);
  save.m_Challenges[1].m_nBest = 300;
  // The total of bests moves by the gain alone: replacing 300 with 1000 gives 300 + 700 = 1000,
  // not 1300.
  save.m_nBestTotal = 300;
  save.m_nUnlockedChallenges = 2;
  save.m_nStage = 2;
  save.m_nTotalScore = 1000;
  ASSERT_TRUE(RecordChallengeClear(save, 4));
  EXPECT_EQ(save.m_Challenges[1].m_bCleared, 1);
  EXPECT_EQ(save.m_Challenges[1].m_nBest, 1000);
  EXPECT_EQ(save.m_nBestTotal, 1000);
  EXPECT_EQ(save.m_nUnlockedChallenges, 3);

  // The file's bytes are the record's, and read back whole.
  const std::vector<unsigned char> bytes = kvtest::ReadBytes(dir_.File("user_data/challenge/Challenge.dat"));
  ASSERT_GE(bytes.size(), 4u);
  // The file opens with the data version as four bytes, lowest first; the size check above keeps
  // these reads in range.
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, kCurrentDataVersion);
  cSaveData copy = save;
  ASSERT_TRUE(copy.SaveFile("again.dat"));
  EXPECT_EQ(kvtest::ReadBytes(dir_.File("again.dat")), bytes);
  // A fresh object, so every value checked below can only have come from the file.
  cSaveData read;
  ASSERT_TRUE(read.LoadChallenge());
  EXPECT_EQ(read.m_Challenges.size(), 4u);
  EXPECT_EQ(read.m_Challenges[1].m_bCleared, 1);
  EXPECT_EQ(read.m_Challenges[1].m_nBest, 1000);
  EXPECT_EQ(read.m_nBestTotal, 1000);
  EXPECT_EQ(read.m_nUnlockedChallenges, 3);

  // A lower score keeps the best; the last challenge opens no more than there are.
  save.m_nStage = 4;
  save.m_nTotalScore = 10;
  ASSERT_TRUE(RecordChallengeClear(save, 4));
  EXPECT_EQ(save.m_Challenges[3].m_nBest, 10);
  // Challenge 4 had no best, so its 10 is added to 1000. Clearing stage 2 opened challenge 3, but
  // clearing stage 4 would open a fifth, so the count stops at 4.
  EXPECT_EQ(save.m_nBestTotal, 1010);
  EXPECT_EQ(save.m_nUnlockedChallenges, 4);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(StageResultsTest, AnUnwritableChallengeFileIsReportedAndPlayGoesOn) {
  // A folder where the file should be.
  ::mkdir(dir_.File("user_data/challenge/Challenge.dat").c_str(), 0755);
  g_SystemData.m_nChallengeCount = 4;
  manager_.m_nTitleChoice = 2;
  g_SaveData.m_Challenges.resize(4);
  g_SaveData.m_nStage = 1;
  g_SaveData.m_nTotalScore = 500;
  EXPECT_EQ(scene_->NextSceneAfterClear(), kSceneStageSelect);
  // Has to be fatal, since the next line indexes the first box.
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find("Challenge.dat"), std::string::npos);
  EXPECT_EQ(host_.closes, 0);
  // The clear is kept for the next write.
  EXPECT_EQ(g_SaveData.m_Challenges[0].m_bCleared, 1);
  EXPECT_EQ(g_SaveData.m_Challenges[0].m_nBest, 500);
}

TEST_F(StageResultsTest, AClearEarnsRankingPlacesThatRegisterOnce) {
  manager_.m_bRankingOn = 1;
  host_.freeStage = true;
  g_SystemData.m_Rankings.resize(3);
  g_SystemData.m_Rankings[2].m_bRanking = 1;
  // A category is ranked only if both the ranking and the stage's result totals count it. Category
  // 1 is off in the ranking and 3 is off in the stage, so both get place -1, leaving 0 and 2.
  g_SystemData.m_Rankings[2].m_Categories = {1, 0, 1, 1, 0};
  g_StageDataCopy.m_ResultTotals = {1, 1, 1, 0, 0};
  g_StageData.m_ResultTotals = g_StageDataCopy.m_ResultTotals;
  // The existing entry of 10 beats the new 900 in list 2, where lower is better, so the clear
  // takes place 1, counted from zero. List 0 has no entry yet and gives place 0.
  g_RankingData.m_Lists[2].m_Entries[0].m_bUsed = 1;
  g_RankingData.m_Lists[2].m_Entries[0].m_nScore = 10;
  g_SaveData.m_nStageScore = 40;
  g_SaveData.m_strStageKey = "solo.";
  scene_->m_Run.m_nElapsedTime = 900;
  scene_->StageClear();
  EXPECT_EQ(Count(14), 1);
  // Score and clear time are counted by both; clear time 900 is slower than 10.
  EXPECT_EQ(scene_->m_RankPlaces, (std::vector<int32_t>{0, -1, 1, -1, -1}));
  EXPECT_EQ(scene_->m_RankValues[0], 40);
  EXPECT_EQ(scene_->m_bRankingDue, 1);

  ::mkdir(dir_.File("user_data/free").c_str(), 0755);
  host_.typedName = "ZZZ";
  scene_->RegisterRanking();
  // The repeated call must change nothing: the checks below allow one name entry, one sound and
  // one ranking view for both calls together.
  scene_->RegisterRanking();
  EXPECT_EQ(host_.nameEntries, 1);
  EXPECT_EQ(Count(16), 1);
  EXPECT_EQ(g_SaveData.m_strRankingName, "ZZZ");
  EXPECT_EQ(g_RankingData.m_Lists[0].m_Entries[0].m_strName, "ZZZ");
  EXPECT_EQ(g_RankingData.m_Lists[0].m_Entries[0].m_nScore, 40);
  EXPECT_EQ(g_RankingData.m_Lists[2].m_Entries[1].m_nScore, 900);
  EXPECT_EQ(scene_->m_bRanked, 1);
  EXPECT_EQ(std::count(host_.events.begin(), host_.events.end(), std::string("ranking view")), 1);

  // Launched by the editor: no place, nothing to register.
  host_.launchedByEditor = true;
  // The places from the first clear are still set here, so this also checks that a new clear
  // overwrites them with -1.
  scene_->StageClear();
  EXPECT_EQ(scene_->m_RankPlaces, std::vector<int32_t>(5, -1));
  EXPECT_EQ(scene_->m_bRankingDue, 0);
}
