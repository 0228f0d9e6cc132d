// The game-play scene's step machine, its lives and its game waits, on a
// play host that records what the scene asks of the program.
#include "play/game_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "flows/flow_instance.h"
#include "platform/input/input_state.h"
#include "platform/input/virtual_keys.h"
#include "play/block_map.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/play_field.h"
#include "play/play_host.h"
#include "play/play_pictures.h"
#include "play/scroll_axis.h"
#include "play/stage_setup.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "support/recording_play_host.h"
#include "support/temp_dir.h"

namespace {

class GameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (cStageData* stage : {&g_StageData, &g_StageDataCopy}) {
      stage->Reset();
      stage->m_nWidth = 20;
      stage->m_nHeight = 15;
      stage->m_bStartBanner1 = 0;
      stage->m_bStartBanner2 = 0;
    }
    g_StageDataCopy.m_bLoaded = 1;
    g_SaveData = cSaveData{};
    g_InputRecords.assign(1, cInputState{});
    manager_.m_nFadeSpeed = 0;
    manager_.m_nPlayMode = 2;
    manager_.m_nTitleChoice = 3;
    scene_ = std::make_unique<cGameScene>(manager_, host_);
    ASSERT_TRUE(SetStage(*scene_, 0, 1));
  }
  void TearDown() override { scene_.reset(); }
  // Frames of the scene with its steps run as the manager would, with the
  // input polled first; returns the frames run until `done` held.
  int RunUntil(const std::function<bool()>& done, int limit = 1000) {
    for (int n = 0; n < limit; ++n) {
      if (done()) return n;
      host_.PollInput(g_InputRecords[0]);
      scene_->Frame();
      host_.Present();
    }
    return -1;
  }
  void Start(int step) {
    scene_->m_nStep = step;
    scene_->m_nSubStep = 0;
  }

  RecordingPlayHost host_;
  cGameManager manager_;  // declared before the scene: the manager outlives it
  std::unique_ptr<cGameScene> scene_;
};

}  // namespace

TEST_F(GameSceneTest, UseLifeFollowsTheReserve) {
  struct Case {
    bool freeStage;
    int32_t lives;
    bool result;
    int32_t after;
  } cases[] = {{true, 0, true, 0},   {false, kUnlimitedLives, true, kUnlimitedLives},
               {false, 0, false, 0}, {false, -3, false, -3},
               {false, 3, true, 2},  {false, 1, true, 0}};
  for (const Case& c : cases) {
    host_.freeStage = c.freeStage;
    cSaveData save;
    save.m_nLives = c.lives;
    EXPECT_EQ(scene_->UseLife(save), c.result) << c.lives;
    EXPECT_EQ(save.m_nLives, c.after) << c.lives;
  }
}

TEST_F(GameSceneTest, ANewPlayForgetsTheRestartPointAndResetsTheResults) {
  g_SaveData.m_nStartLives = 4;
  g_SaveData.m_nLives = 1;
  g_SaveData.m_nTotalScore = 900;
  g_SaveData.m_nTotalClearTime = 77;
  g_SaveData.m_bRestartPoint = 1;
  g_SaveData.m_bBackToEntry = 1;  // the world map's own flag, read when it is shown next
  scene_->ResetForNewPlay();
  EXPECT_EQ(g_SaveData.m_nLives, 4);
  EXPECT_EQ(g_SaveData.m_nTotalScore, 0);
  EXPECT_EQ(g_SaveData.m_nTotalClearTime, 0);
  EXPECT_EQ(g_SaveData.m_bRestartPoint, 0);
  EXPECT_EQ(g_SaveData.m_bBackToEntry, 1);
}

TEST_F(GameSceneTest, TheScrollAxesLeaveThePlayFieldWithTheScene) {
  ASSERT_EQ(g_PlayField.m_pScrollX, &scene_->m_Run.m_ScrollX);
  scene_.reset();
  EXPECT_EQ(g_PlayField.m_pScrollX, nullptr);
  EXPECT_EQ(g_PlayField.m_pScrollY, nullptr);
  EXPECT_EQ(g_PlayField.ScrollX().m_dPosition, 0.0);  // an empty axis stands in
}

TEST_F(GameSceneTest, GameWaitKeyDelayOnlyForMessagesWaitingForAKey) {
  struct Case {
    int32_t kind, waitKey, noDelay, delay;
  } cases[] = {{1, 1, 0, 10}, {1, 1, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {3, 1, 0, 0}};
  for (const Case& c : cases) {
    cGameWait wait;
    wait.m_nSpare = 7;
    wait.Set(c.kind, c.waitKey, 25, c.noDelay);
    EXPECT_EQ(wait.m_nKeyDelay, c.delay) << c.kind << c.waitKey << c.noDelay;
    EXPECT_EQ(wait.m_nFrames, 25);
    EXPECT_EQ(wait.m_nSpare, 0);
  }
}

TEST_F(GameSceneTest, ThirtyFrameWaitDrawsThirtyFramesAndHoldsPlay) {
  Start(kGameStepPlay);
  RunUntil([&] { return scene_->m_Run.m_nFrame == 5; });
  const int before = host_.presents;
  scene_->m_GameWait.Set(0, 0, 30, 0);
  scene_->RunGameWait(false);
  EXPECT_EQ(host_.presents - before, 30);
  EXPECT_EQ(scene_->m_Run.m_nFrame, 5);
  EXPECT_EQ(scene_->m_Run.m_nElapsedFrames, 5);
  // The wait polls its own copy: the game's record is left as it was.
  EXPECT_EQ(g_InputRecords[0].m_wButtons, 0);
}

TEST_F(GameSceneTest, MessageWaitIgnoresTheKeyForTenFramesThenEndsOnANewPress) {
  // Button 1 held from the start, let go at present 12, pressed again at 15.
  host_.buttonsAt = [](int present) { return uint16_t(present < 12 || present >= 15 ? 1 : 0); };
  scene_->m_GameWait.Set(1, 1, 0, 0);
  scene_->RunGameWait(false);
  EXPECT_EQ(host_.presents, 15);
  EXPECT_EQ(scene_->m_Run.m_bKeyLatch, 1);
  ASSERT_FALSE(host_.sounds.empty());
  EXPECT_EQ(host_.sounds.back(), 12);

  // Without the delay a press in the first frame ends a plain key wait, with sound 1.
  host_.presents = 0;
  host_.sounds.clear();
  host_.buttonsAt = [](int) { return uint16_t(1); };
  scene_->m_GameWait.Set(0, 1, 0, 1);
  scene_->RunGameWait(false);
  EXPECT_EQ(host_.presents, 0);
  EXPECT_EQ(host_.sounds, std::vector<int32_t>{1});
}

TEST_F(GameSceneTest, ClosingEndsAWaitBeforeItStarts) {
  scene_->m_Run.m_bClosing = 1;
  EXPECT_EQ(GameWaitLoop(scene_.get()), 0u);
  EXPECT_EQ(host_.presents, 0);
}

TEST_F(GameSceneTest, StartBannersLastSeventyNineFramesEach) {
  struct Case {
    int32_t banner1, banner2, titleChoice;
    bool editorFree;
    int frames;
  } cases[] = {{1, 0, 3, false, 79}, {1, 1, 3, false, 158}, {0, 1, 3, false, 79},
               {0, 0, 3, false, 0},  {1, 1, 4, false, 158}, {1, 1, 3, true, 0}};
  for (const Case& c : cases) {
    g_StageDataCopy.m_bStartBanner1 = c.banner1;
    g_StageDataCopy.m_bStartBanner2 = c.banner2;
    manager_.m_nTitleChoice = c.titleChoice;
    host_.freeStage = host_.launchedByEditor = c.editorFree;
    scene_->m_Run.m_nBannerCount = scene_->m_Run.m_nBannerCount2 = 0;
    Start(kGameStepStartBanner);
    // The step that ends the banners is one more frame.
    EXPECT_EQ(RunUntil([&] { return scene_->m_nStep == kGameStepPlay; }), c.frames + 1)
        << c.banner1 << c.banner2 << c.titleChoice << c.editorFree;
  }
}

TEST_F(GameSceneTest, PauseMenuContinueLatchesTheButtons) {
  Start(kGameStepPlay);
  RunUntil([&] { return scene_->m_Run.m_nFrame == 3; });
  host_.space = true;
  RunUntil([&] { return scene_->m_nStep == kGameStepPauseMenu; });
  host_.space = false;
  EXPECT_EQ(host_.sounds, std::vector<int32_t>{4});
  EXPECT_EQ(scene_->m_Run.m_nSavedStep, kGameStepPlay);
  RunUntil([&] { return scene_->m_nSubStep == 1; });
  EXPECT_EQ(scene_->m_nCursorRow, 1);

  // Button 1 on "continue", held on into play: play sees no button until it is let go.
  const int pressedAt = host_.presents;
  host_.buttonsAt = [&](int present) { return uint16_t(present < pressedAt + 5 ? 1 : 0); };
  RunUntil([&] { return scene_->m_nStep == kGameStepPlay; });
  EXPECT_EQ(scene_->m_Run.m_bKeyLatch, 1);
  EXPECT_EQ(scene_->m_Run.m_nFrame, 3);
  RunUntil([&] { return scene_->m_Run.m_bKeyLatch == 0; });
  EXPECT_EQ(host_.presents, pressedAt + 5 + 1);
}

TEST_F(GameSceneTest, PauseMenuRowsAndCancel) {
  struct Case {
    int32_t playMode;
    bool freeStage;
    int32_t row;
    uint16_t button;
    int32_t step;
    int closes;
  } cases[] = {
      {2, false, 0, 1, kGameStepFadeOut, 0},      // back to the title
      {2, true, 0, 1, kGameStepFadeOut, 1},       // free stage: the program closes
      {2, false, 2, 1, kGameStepStartBanner, 0},  // retry
      {2, false, 0, 2, kGameStepPlay, 0},         // cancel: back where it was
  };
  for (const Case& c : cases) {
    manager_.m_nPlayMode = c.playMode;
    host_.freeStage = c.freeStage;
    host_.closes = 0;
    host_.buttonsAt = nullptr;
    scene_->m_Run.m_nSavedStep = kGameStepPlay;
    scene_->m_Run.m_nSavedSubStep = 0;
    Start(kGameStepPauseMenu);
    RunUntil([&] { return scene_->m_nSubStep == 1; });
    scene_->m_nCursorRow = c.row;
    g_InputRecords[0].m_bLatch = 0;
    host_.buttonsAt = [&](int) { return c.button; };
    RunUntil([&] { return scene_->m_nStep != kGameStepPauseMenu; }, 3);
    EXPECT_EQ(scene_->m_nStep, c.step) << c.row << c.button;
    EXPECT_EQ(host_.closes, c.closes) << c.row << c.button;
    if (c.button == 2) {
      EXPECT_EQ(host_.sounds.back(), 2);
    }
  }
}

TEST_F(GameSceneTest, PauseMenuHasThreeRowsOnlyWhereRetryIsOffered) {
  struct Case {
    int32_t playMode, retryOption, cleared, stage, rows;
  } cases[] = {{0, 1, 1, 3, 3}, {0, 1, 0, 3, 2}, {0, 0, 1, 3, 2}, {1, 1, 1, 3, 3},
               {1, 1, 1, 0, 2}, {1, 0, 1, 3, 2}, {2, 0, 0, 1, 3}, {3, 1, 1, 3, 2}};
  const cSystemData savedSystem = g_SystemData;
  for (const Case& c : cases) {
    manager_.m_nPlayMode = c.playMode;
    g_SystemData.m_bPauseRetryStory = c.retryOption;
    g_SystemData.m_bPauseRetryChallenge = c.retryOption;
    g_SaveData = cSaveData{};
    g_SaveData.m_nStage = c.stage;
    g_SaveData.m_Switches.assign(kSwitchCount, 0);
    g_SaveData.m_Switches[size_t(c.stage)] = c.cleared;
    g_SaveData.m_Challenges.assign(4, cSaveIntPair{});
    if (c.stage >= 1) g_SaveData.m_Challenges[size_t(c.stage - 1)].m_bCleared = c.cleared;
    g_InputRecords.assign(1, cInputState{});
    Start(kGameStepPauseMenu);
    scene_->StepPauseMenu();  // the cursor goes to "continue"
    g_InputRecords[0].m_wDirection = 8;
    scene_->StepPauseMenu();
    // Down from "continue": to "retry" with three rows, round to the first with two.
    EXPECT_EQ(scene_->m_nCursorRow, c.rows == 3 ? 2 : 0)
        << c.playMode << c.retryOption << c.cleared << c.stage;
  }
  g_SystemData = savedSystem;
}

TEST_F(GameSceneTest, FadeOutLeavesForTheNextScene) {
  manager_.m_nNextScene = kSceneTitle;
  manager_.m_nTitleChoice = 0;
  Start(kGameStepFadeOut);
  manager_.m_nFadeSpeed = 64;
  // The fade draws 90, 26 and 0 degrees of the picture.
  EXPECT_EQ(RunUntil([&] { return scene_->m_nStep == -1; }), 3);
  EXPECT_EQ(manager_.m_nScene, kSceneTitle);
  EXPECT_EQ(manager_.m_nPrevScene, kSceneGame);
  EXPECT_EQ(manager_.m_nFps, 60);
}

// A fade steps a quarter turn of degrees by the manager's fade speed, one
// step a frame, the end state drawn on its own last step.
TEST_F(GameSceneTest, FadesTakeTheFramesTheirSpeedAsks) {
  struct Case {
    int32_t speed;
    int frames;
  } cases[] = {{10, 10}, {30, 4}, {32, 4}, {45, 3}, {64, 3}, {90, 2}, {200, 2}};
  for (const Case& c : cases) {
    manager_.m_nFadeSpeed = c.speed;
    Start(kGameStepFadeIn);
    EXPECT_EQ(RunUntil([&] { return scene_->m_nStep == kGameStepStartBanner; }), c.frames) << c.speed;
    EXPECT_EQ(scene_->m_nFadeLevel, 0) << "a finished fade leaves no count";
    manager_.m_nNextScene = kSceneGame;
    Start(kGameStepFadeOut);
    EXPECT_EQ(RunUntil([&] { return scene_->m_nStep == -1; }), c.frames) << c.speed;
  }
}

TEST_F(GameSceneTest, ZeroOrNegativeFadeSpeedEndsTheFadeAtOnce) {
  for (int speed : {0, -5}) {
    manager_.m_nFadeSpeed = speed;
    Start(kGameStepFadeIn);
    EXPECT_EQ(RunUntil([&] { return scene_->m_nStep == kGameStepStartBanner; }), 1) << speed;
  }
}

TEST_F(GameSceneTest, DamagedStageSizesAreRefusedAndTheSceneStaysInert) {
  struct Case {
    int32_t w, h;
  } cases[] = {{0, 15}, {-4, 15}, {20, 0}, {2147483647, 15}, {20, 2147483647}, {8192, 8192}};
  for (const Case& c : cases) {
    g_StageData.m_nWidth = c.w;
    g_StageData.m_nHeight = c.h;
    EXPECT_FALSE(SetStage(*scene_, 0, 0)) << c.w << "x" << c.h;
    EXPECT_TRUE(g_BlockMap.Empty());
  }
  for (Case c : {Case{20, 15}, Case{1000, 200}, Case{8000, 100}}) {
    g_StageData.m_nWidth = c.w;
    g_StageData.m_nHeight = c.h;
    EXPECT_TRUE(SetStage(*scene_, 0, 0)) << c.w << "x" << c.h;
    EXPECT_EQ(g_BlockMap.m_nRows, c.h + 20);
  }
}

TEST_F(GameSceneTest, StageFrameRateBecomesTheManagersAndNeverZero) {
  struct Case {
    int32_t stored, used;
  } cases[] = {{60, 60}, {30, 30}, {120, 120}, {0, 60}, {-7, 60}};
  for (const Case& c : cases) {
    g_StageDataCopy.m_nFps = c.stored;
    ASSERT_TRUE(SetStage(*scene_, 1, 0));
    EXPECT_EQ(manager_.m_nFps, c.used) << c.stored;
  }
}

// A replay that runs out sets the stage up again from within the play step:
// that set-up's frame rate and music number reach the manager as well.
TEST_F(GameSceneTest, AReplayRunningOutInPlayHandsItsSetUpToTheManager) {
  g_Replay.Clear();  // nothing recorded: the first play frame ends the replay
  manager_.m_nTitleChoice = 4;
  ASSERT_TRUE(SetStage(*scene_, 0, 1));
  // The replay starts again from its file, which holds the stage's rate and,
  // as every replay does, a hero.
  g_StageDataCopy.m_nFps = 30;
  cCharaData hero;
  hero.m_nRole = 0;
  hero.m_nPictureIndex = 1;
  g_StageData.m_CharaPlacements.push_back(hero);
  kvtest::TempDir dir;
  kvtest::ScopedChdir cwd(dir.path());
  ASSERT_TRUE(g_Replay.WriteReplayFile("r.rpl4_744", g_StageData, g_StageDataCopy, g_SaveData));
  g_StageData.g_StagePath = "r.rpl4_744";
  manager_.m_nFps = 60;
  manager_.m_nBgm = 5;
  Start(kGameStepPlay);
  scene_->Frame();
  EXPECT_EQ(scene_->m_nStep, kGameStepStartBanner);
  EXPECT_EQ(scene_->m_Run.m_nFrame, 0);
  EXPECT_EQ(manager_.m_nFps, 30);
  EXPECT_EQ(manager_.m_nBgm, 0);
}

// Every set-up empties the shown pictures and the message windows.
TEST_F(GameSceneTest, SetUpEmptiesThePictureLists) {
  g_PictureEntries.resize(2);
  g_MsgPictureEntries.resize(1);
  EXPECT_TRUE(SetStage(*scene_, 0, 1));
  EXPECT_TRUE(g_PictureEntries.empty());
  EXPECT_TRUE(g_MsgPictureEntries.empty());
}

TEST_F(GameSceneTest, FailedEntryClosesOnceAndStepsNothing) {
  // No graphics device here: the pictures of Enter cannot be loaded.
  scene_ = std::make_unique<cGameScene>(manager_, host_);
  for (int i = 0; i < 5; ++i) scene_->Frame();
  EXPECT_EQ(host_.closes, 1);
  // The fade-in (which would end at once at fade speed 0) never ran.
  EXPECT_EQ(scene_->m_nStep, kGameStepFadeIn);
  EXPECT_EQ(scene_->m_Run.m_bSetupFailed, 1);
}

TEST_F(GameSceneTest, EqualRunsHashEqual) {
  auto run = [&] {
    scene_ = std::make_unique<cGameScene>(manager_, host_);
    EXPECT_TRUE(SetStage(*scene_, 0, 0));
    Start(kGameStepPlay);
    std::vector<uint64_t> hashes;
    for (int i = 0; i < 20; ++i) {
      host_.PollInput(g_InputRecords[0]);
      scene_->Frame();
      hashes.push_back(PlayStateHash(*scene_));
    }
    return hashes;
  };
  const auto first = run();
  EXPECT_EQ(first, run());
  EXPECT_NE(first.front(), first.back());
}

// Leaving a stage from the continue prompt sets the save data's give-up flag,
// which the world map reads to put the hero back; the hero's facing on the map
// is left as it was.
TEST_F(GameSceneTest, BackToTheMapFromTheContinuePromptSetsTheGiveUpFlag) {
  manager_.m_nPlayMode = 0;
  manager_.m_nTitleChoice = 0;
  g_SaveData.m_nMapState = 3;
  g_SaveData.m_bBackToEntry = 0;
  Start(kGameStepContinue);
  scene_->StepContinue();
  scene_->m_nCursorRow = 1;
  g_InputRecords[0].m_wButtons = 1;
  scene_->StepContinue();
  EXPECT_EQ(scene_->m_nStep, kGameStepFadeOut);
  EXPECT_EQ(manager_.m_nNextScene, kSceneWorldMap);
  EXPECT_EQ(g_SaveData.m_bBackToEntry, 1);
  EXPECT_EQ(g_SaveData.m_nMapState, 3);
}

namespace {

// A stage with a hero (one flow that waits while a key is held) and one
// computer character with a flow of its own.
void PlaceHeroAndChara() {
  cFlowData flow;
  flow.m_nTrigger = 0;
  flow.m_Commands.resize(1);
  flow.m_Commands[0].m_nKind = kCmdWait;
  flow.m_Commands[0].m_nTime = 10;
  cCharaData hero;
  hero.m_nRole = 0;
  hero.m_nPictureIndex = 1;
  hero.m_nCellX = 2;
  hero.m_nCellY = 5;
  hero.m_nCarriedItem = -1;
  hero.m_Flows.push_back(flow);
  cCharaData chara = hero;
  chara.m_nRole = 1;
  chara.m_nCellX = 6;
  g_StageData.m_CharaPlacements = {hero, chara};
}

cMapCell& LastCell() { return g_BlockMap.Write(static_cast<int32_t>(g_BlockMap.Size()) - 1); }

}  // namespace

TEST_F(GameSceneTest, TheStateHashFollowsTheHeroTheCharactersAndTheirFlows) {
  PlaceHeroAndChara();
  ASSERT_TRUE(SetStage(*scene_, 0, 1));
  ASSERT_EQ(g_Players.size(), 1u);
  ASSERT_EQ(g_Players[0].m_Flows.size(), 1u);
  cCharaBase* chara = FindCharaByKey(1);
  ASSERT_NE(chara, nullptr);
  ASSERT_EQ(chara->m_Flows.size(), 1u);
  const uint64_t base = PlayStateHash(*scene_);
  struct Case {
    const char* what;
    std::function<void(int)> change;  // +1 changes, -1 puts back
  } cases[] = {
      {"hero x", [](int d) { g_Players[0].m_dX += d; }},
      {"hero y speed", [](int d) { g_Players[0].m_dVY += d; }},
      {"hero's death wait", [](int d) { g_Players[0].m_nDeathTicks += d; }},
      {"hero flow running", [](int d) { g_Players[0].m_Flows[0].m_bRunning += d; }},
      {"hero command remaining", [](int d) { g_Players[0].m_Flows[0].m_Commands[0].m_nRemain += d; }},
      {"character x", [&](int d) { chara->m_dX += d; }},
      {"character flow ticks", [&](int d) { chara->m_Flows[0].m_nTicks += d; }},
      // The map is hashed in packed runs of cells: a cell at either end and
      // one past the first run count as much as any other state.
      {"first cell's picture", [](int d) { g_BlockMap.Write(0).m_Block.m_nPictureIndex += d; }},
      {"cell 600's hit", [](int d) { g_BlockMap.Write(600).m_Block.m_nHit += d; }},
      {"cell 513's kind", [](int d) { g_BlockMap.Write(513).m_Block.m_nPictureKind += d; }},
      {"last cell met", [](int d) { LastCell().m_bMet += d; }},
      {"last cell's picture high byte",
       [](int d) { LastCell().m_Block.m_nPictureIndex += int16_t(d * 256); }},
  };
  for (const Case& c : cases) {
    c.change(1);
    EXPECT_NE(PlayStateHash(*scene_), base) << c.what;
    c.change(-1);
    EXPECT_EQ(PlayStateHash(*scene_), base) << c.what;
  }
}

TEST_F(GameSceneTest, TheSceneIsTheContextOfItsCharacters) {
  PlaceHeroAndChara();
  g_StageDataCopy.m_nSpeedLevel = g_StageData.m_nSpeedLevel = 3;
  ASSERT_TRUE(SetStage(*scene_, 0, 1));
  ASSERT_FALSE(g_Players.empty());
  ASSERT_EQ(g_CharaList.size(), 1u);
  EXPECT_EQ(g_Players[0].m_pContext, static_cast<cPlayContext*>(scene_.get()));
  EXPECT_EQ(g_CharaList.At(0)->m_pContext, static_cast<cPlayContext*>(scene_.get()));
  EXPECT_EQ(scene_->m_nSubSteps, g_StageData.m_nSubSteps);
  // Both are in the group list of their side (1 for both here), the hero first.
  ASSERT_EQ(scene_->m_Run.m_CharaGroups[1].size(), 2u);
  EXPECT_EQ(scene_->m_Run.m_CharaGroups[1].front(), &g_Players[0]);
  // The hero's always-flow starts in play and its command's start is an event.
  Start(kGameStepPlay);
  RunUntil([&] { return scene_->m_Run.m_nFrame == 2; });
  EXPECT_EQ(g_Players[0].m_Flows[0].m_bRunning, 1);
  EXPECT_NE(std::find(host_.events.begin(), host_.events.end(), "command chara 0 flow 0 command 0 kind 1"),
            host_.events.end());
  scene_.reset();
  EXPECT_TRUE(g_Players.empty());
  EXPECT_TRUE(g_CharaList.empty());
}

// At the end of the banners the hero's animation is forced to pattern 2 when
// it floats, else to pattern 0, even from a frame that holds.
TEST_F(GameSceneTest, TheHeroStartsOnPatternTwoWhenItFloats) {
  PlaceHeroAndChara();
  ASSERT_TRUE(SetStage(*scene_, 0, 1));
  ASSERT_FALSE(g_Players.empty());
  cPlayer& hero = g_Players.front();
  const cAnimFrame held[] = {{7, 1, 1}, {-1, 0, 0}};
  const cAnimFrame walk[] = {{8, 1, 0}, {-2, 0, 0}};
  const cAnimFrame* const patterns[] = {held, walk, walk, nullptr};
  for (int32_t floating : {1, 0}) {
    hero.m_Anim.LoadPatterns(patterns);
    hero.m_Anim.m_nPattern = floating ? 0 : 1;  // the floating hero starts on the locked frame
    hero.m_Anim.m_nFrame = 0;
    hero.m_bFloating = floating;
    SetHeroStartPattern();
    EXPECT_EQ(hero.m_Anim.m_nPattern, floating ? 2 : 0) << floating;
  }
}

// The line a command's start sends to the trace, and none to a host that keeps none.
TEST(GameSceneTraceTest, CommandStartsReachOnlyAHostThatKeepsATrace) {
  struct TracelessHost : RecordingPlayHost {
    bool KeepsTrace() const override { return false; }
  };
  cCommandData data;
  data.m_nKind = 13;
  cChara chara;
  chara.m_nKey = 7;
  cFlowInstance flow;
  flow.m_nIndex = 2;
  flow.m_Commands.resize(2);
  flow.m_Commands[1].m_pCommand = &data;
  RecordingPlayHost tracing;
  TracelessHost traceless;
  const std::pair<RecordingPlayHost*, std::vector<std::string>> cases[] = {
      {&tracing, {"command chara 7 flow 2 command 1 kind 13"}},
      {&traceless, {}},
  };
  for (const auto& [host, expected] : cases) {
    cGameManager manager;
    cGameScene scene(manager, *host);
    scene.OnCommandStart(chara, flow, flow.m_Commands[1]);
    EXPECT_EQ(host->events, expected);
  }
}
