#include "play/stage_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/input_state.h"
#include "play/objects/chara.h"
#include "play/objects/object_list.h"
#include "play/objects/player.h"
#include "stage_run_fixture.h"

namespace {

class PlayStepTest : public StageRunTest {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    g_InputRecords.assign(1, cInputState{});
    run.m_bRenderOff = 1;
  }
  void TearDown() override {
    g_InputRecords.assign(1, cInputState{});  // as the program starts: one record
    StageRunTest::TearDown();
  }
};

TEST_F(PlayStepTest, TheTimeLimitFallsOncePerSixtyFramesAndStopsAtZero) {
  g_StageData.m_bTimeLimit = 1;
  g_StageData.m_nTimeLimit = 2;
  ASSERT_TRUE(SetStage(scene, false, false));
  std::vector<int32_t>& sounds = host.sounds;
  sounds.clear();
  int frames = 0;
  while (run.m_nTimeLeft == 2 && frames < 1000) {
    StepPlay();
    ++frames;
  }
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(run.m_nTimeLeft, 1);
  // Inside the warning time the warning sounds once, on the second it changed.
  EXPECT_EQ(sounds, std::vector<int32_t>{13});
  for (int i = 0; i < 59; ++i) EXPECT_TRUE(StepPlay());
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_FALSE(StepPlay());  // ran out: sound 8, the hero dies, the frame is not drawn
  EXPECT_EQ(run.m_nTimeLeft, 0);
  EXPECT_EQ(sounds, (std::vector<int32_t>{13, 8}));
}

TEST_F(PlayStepTest, TimeLimitClampsAt999AndAStoppedClockNeverMoves) {
  run.m_bClockStopped = 0;
  run.m_nTimeLeft = 998;
  EveryNth(0, 0);
  bool out = false;
  for (int i = 0; i < 60; ++i) out = TickTimeLimit(run, 5) || out;
  EXPECT_FALSE(out);
  EXPECT_EQ(run.m_nTimeLeft, 999);
  run.m_bClockStopped = 1;
  for (int i = 0; i < 120; ++i) EXPECT_FALSE(TickTimeLimit(run, -1000));
  EXPECT_EQ(run.m_nTimeLeft, 999);
}

TEST_F(PlayStepTest, ElapsedTimeCountsHundredthsFromFramesUpToItsCap) {
  TickElapsedTime(run);
  EXPECT_EQ(run.m_nElapsedTime, 1);
  for (int i = 1; i < 60; ++i) TickElapsedTime(run);
  EXPECT_EQ(run.m_nElapsedTime, 100);
  run.m_nElapsedFrames = 359999;
  run.m_nElapsedTime = 599998;
  TickElapsedTime(run);
  EXPECT_EQ(run.m_nElapsedTime, 599999);
  TickElapsedTime(run);
  EXPECT_EQ(run.m_nElapsedFrames, 360000);  // above 599998 nothing moves
}

TEST_F(PlayStepTest, AFrameRunsTheStagesSubStepsAndCountsOnce) {
  g_StageData.m_nSpeedLevel = 3;
  ASSERT_TRUE(SetStage(scene, false, false));
  ASSERT_TRUE(StepPlay());
  EXPECT_EQ(run.m_nFrame, 1);
  EXPECT_EQ(run.m_nSubStepCount, 3);
  EXPECT_EQ(run.m_nSubStepIndex, 3);
  EXPECT_EQ(run.m_nElapsedFrames, 1);
}

TEST_F(PlayStepTest, EarlyExitsComeBeforeTheFrameIsCounted) {
  ASSERT_TRUE(SetStage(scene, false, false));
  host.space = true;
  scene.m_nStep = 2;
  scene.m_nSubStep = 5;
  EXPECT_FALSE(StepPlay());
  EXPECT_EQ(scene.m_nStep, 3);
  EXPECT_EQ(scene.m_nSubStep, 0);
  EXPECT_EQ(run.m_nSavedStep, 2);
  EXPECT_EQ(run.m_nSavedSubStep, 5);
  EXPECT_EQ(run.m_nFrame, 0);
  host.space = false;
  run.m_bClosing = 1;
  EXPECT_FALSE(StepPlay());
  EXPECT_EQ(run.m_nFrame, 0);
}

TEST_F(PlayStepTest, AButtonHeldThroughThePauseDoesNotActUntilReleased) {
  g_SystemData.m_bReplayRecording = 1;
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bKeyLatch = 1;
  g_InputRecords[0].m_wDirection = 0;
  g_InputRecords[0].m_wButtons = 1;
  StepPlay();
  EXPECT_EQ(g_InputRecords[0].m_wButtons, 0);
  EXPECT_EQ(run.m_bKeyLatch, 1);
  g_InputRecords[0].m_wDirection = 0;
  g_InputRecords[0].m_wButtons = 0;
  StepPlay();
  EXPECT_EQ(run.m_bKeyLatch, 0);
  g_InputRecords[0].m_wDirection = 0;
  g_InputRecords[0].m_wButtons = 1;
  StepPlay();
  EXPECT_EQ(g_InputRecords[0].m_wButtons, 1);
  // Only what play saw is recorded.
  ASSERT_EQ(g_Replay.m_ButtonWords.size(), 2u);
  EXPECT_EQ(g_Replay.m_ButtonWords[0], 0);
  EXPECT_EQ(g_Replay.m_ButtonRuns[0], 2);
  EXPECT_EQ(g_Replay.m_ButtonWords[1], 1);
}

TEST_F(PlayStepTest, PlaybackFeedsTheRecordedWordsAndRestartsAtItsEnd) {
  g_Replay.RecordFrame(2, 0);
  g_Replay.RecordFrame(2, 1);
  g_Replay.m_nSeed = 9;
  manager.m_nTitleChoice = 4;
  ASSERT_TRUE(SetStage(scene, false, true));
  g_InputRecords[0].m_wDirection = 8;
  g_InputRecords[0].m_wButtons = 0;  // the player's keys are not read
  ASSERT_TRUE(StepPlay());
  EXPECT_EQ(g_InputRecords[0].m_wDirection, 2);
  ASSERT_TRUE(StepPlay());
  EXPECT_EQ(g_InputRecords[0].m_wButtons, 1);
  scene.m_nStep = 2;
  EXPECT_FALSE(StepPlay());
  EXPECT_EQ(scene.m_nStep, 1);  // back to the start banner
  EXPECT_EQ(run.m_nFrame, 0);
  EXPECT_EQ(run.m_nSeed, 9u);
}

TEST_F(PlayStepTest, RefreshMarksTheHeroAndKeepsAOnceOnlyConditionMet) {
  ASSERT_TRUE(SetStage(scene, false, false));
  cGameObject& hero = g_Players[0];
  hero.m_bAppeared = hero.m_bInView = 0;
  RefreshActivity(run);
  EXPECT_EQ(hero.m_bAppeared, 1);
  EXPECT_EQ(hero.m_bInView, 1);
  cMapCell cell;
  EXPECT_TRUE(CheckBlockConditions(cell));  // no conditions: always there
  cell.m_Block.m_Conditions.resize(1);
  cell.m_Block.m_Conditions[0].m_nKind = 2;  // stage variable 3 = 1
  cell.m_Block.m_Conditions[0].m_nLeftVarIndex = 3;
  cell.m_Block.m_Conditions[0].m_nConstant = 1;
  cell.m_Block.m_bConditionsLatch = 1;
  EXPECT_FALSE(CheckBlockConditions(cell));
  EXPECT_EQ(cell.m_bMet, 0);
  run.m_StageVars[3] = 1;
  EXPECT_TRUE(CheckBlockConditions(cell));
  EXPECT_EQ(cell.m_bMet, 1);
  run.m_StageVars[3] = 0;
  EXPECT_TRUE(CheckBlockConditions(cell));  // once met, latched
  cell.m_Block.m_bConditionsLatch = 0;
  EXPECT_FALSE(CheckBlockConditions(cell));
}

// A computer character past the view's right edge goes by the computer
// characters' rule only, whichever other rules remove things: the walk over
// the characters is left out only where neither of their rules removes any.
TEST_F(PlayStepTest, AnOffscreenCharacterGoesByItsOwnKindsRuleOnly) {
  struct Row {
    const char* name;
    bool rules[3];  // computer characters, block characters, items: the right side removes
    bool gone;
  };
  const Row rows[] = {
      {"none", {false, false, false}, false},
      {"its own", {true, false, false}, true},
      {"block characters'", {false, true, false}, false},
      {"items'", {false, false, true}, false},
      {"all", {true, true, true}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BuildStage(40, 15);
    cCharaData c = g_StageData.m_CharaPlacements[0];
    c.m_nRole = 1;
    c.m_nCellX = 35;  // the view shows columns 0..19
    g_StageData.m_CharaPlacements.push_back(c);
    for (int i = 0; i < 3; ++i)
      g_StageData.m_OffscreenRules[static_cast<size_t>(i)].Set(0, row.rules[i], 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(SetStage(scene, false, false));
    ASSERT_EQ(g_CharaList.size(), 1u);
    ASSERT_TRUE(StepPlay());
    EXPECT_EQ(g_CharaList.size(), row.gone ? 0u : 1u);
  }
}

TEST_F(PlayStepTest, BlockEffectsPushSlowAndEndWithAFloorStep) {
  g_StageData.m_nSpeedLevel = 2;
  ASSERT_TRUE(SetStage(scene, false, false));
  cPlayer& hero = g_Players[0];
  cMapCell cell;
  cell.m_Block.m_nHit = 1;
  cell.m_Block.m_nSpecialEffect = 4;
  cell.m_Block.m_nSpecialValue = 10;
  hero.m_dVX = 0;
  hero.m_dMoveVX = 2;
  hero.m_dVY = 0;
  ApplyBlockEffect(scene, &cell);
  EXPECT_DOUBLE_EQ(hero.m_dVX, -10 * 0.1 / 2);
  EXPECT_DOUBLE_EQ(hero.m_dMoveVX, 0);
  EXPECT_EQ(hero.m_nFloorTime, 1);
  ApplyBlockEffect(scene, nullptr);
  EXPECT_DOUBLE_EQ(hero.m_dVX, -1.0);
  EXPECT_EQ(hero.m_nFloorTime, 0);
  EXPECT_DOUBLE_EQ(hero.m_dVY, 1.0);
  cell.m_Block.m_nSpecialEffect = 3;
  cell.m_Block.m_nSpecialValue = 50;
  hero.m_dVX = 4;
  ApplyBlockEffect(scene, &cell);
  EXPECT_DOUBLE_EQ(hero.m_dVX, 2.0);
  run.m_bHeroFloating = 1;  // a floating hero feels no block
  hero.m_nFloorTime = 0;
  hero.m_dVX = 4;
  ApplyBlockEffect(scene, &cell);
  EXPECT_DOUBLE_EQ(hero.m_dVX, 4.0);
}

// What a stage whose whole ground is one kind of block does to the hero in
// 40 frames: how far it went, how high it rose, what was heard, whether a
// block item's cool-down began and what was left of it.
struct GroundOutcome {
  double dx = 0;
  double rise = 0;
  int springSounds = 0;
  bool itemStarted = false;
  int32_t itemCooldown = 0;  // sub-steps left at the end
};

class GroundKindTest : public PlayStepTest {
 protected:
  // A gliding hero keeps the own speed it is given: nothing steers it.
  GroundOutcome Run(int8_t kind, int32_t value, bool glide, bool item = false) {
    BuildStage(40, 15);
    for (cBlockData& b : g_StageData.m_BlockPlacements) {
      b.m_nSpecialEffect = kind;
      b.m_nSpecialValue = value;
      if (item) b.m_nItemPalette = b.m_nItemEntry = 1;
    }
    g_StageData.m_CharaPlacements[0].m_nSpeed = 0;  // no stopping tendency
    EXPECT_TRUE(SetStage(scene, false, false));
    host.sounds.clear();
    cPlayer& hero = g_Players[0];
    if (glide) hero.m_dMoveVX = 2.0 / g_StageData.m_nSubSteps;  // 2 dots a frame to the right
    const double x0 = hero.m_dX, y0 = hero.m_dY;
    GroundOutcome o;
    double top = y0;
    for (int f = 0; f < 40; ++f) {
      StepPlay();
      top = std::min(top, hero.m_dY);
      o.itemStarted = o.itemStarted || run.m_nBlockItemCooldown > 0;
    }
    o.itemCooldown = run.m_nBlockItemCooldown;
    o.dx = hero.m_dX - x0;
    o.rise = y0 - top;
    for (int32_t n : host.sounds) o.springSounds += n == 10;
    return o;
  }
};

TEST_F(GroundKindTest, TheBlockUnderAStandingHerosFeetActs) {
  const GroundOutcome plainGlide = Run(0, 0, true);
  const GroundOutcome plainStand = Run(0, 0, false);
  ASSERT_GT(plainGlide.dx, 40);
  ASSERT_EQ(plainStand.dx, 0);
  ASSERT_LT(plainStand.rise, 2);
  struct Case {
    const char* name;
    int8_t kind;
    int32_t value;
    bool glide;
    int dxAgainstPlain;  // -1 less far, 0 as far, 1 farther
    bool rises;
  } cases[] = {
      {"spring", 1, 4, false, 0, true},           {"slow floor", 3, 50, true, -1, false},
      {"fast floor", 3, 150, true, 1, false},     {"left conveyor", 4, 10, false, -1, false},
      {"right conveyor", 5, 10, false, 1, false}, {"no jumping", 2, 0, true, 0, false},
  };
  for (const Case& c : cases) {
    const GroundOutcome o = Run(c.kind, c.value, c.glide);
    const double plain = c.glide ? plainGlide.dx : plainStand.dx;
    if (c.dxAgainstPlain < 0) {
      EXPECT_LT(o.dx, plain - 8) << c.name;
    } else if (c.dxAgainstPlain > 0) {
      EXPECT_GT(o.dx, plain + 8) << c.name;
    } else {
      EXPECT_DOUBLE_EQ(o.dx, plain) << c.name;
    }
    if (c.rises) {
      EXPECT_GT(o.rise, 32) << c.name;
      EXPECT_GE(o.springSounds, 1) << c.name;
    } else {
      EXPECT_LT(o.rise, 2) << c.name;
      EXPECT_EQ(o.springSounds, 0) << c.name;
    }
  }
  // A block that holds an item gives it and starts its cool-down of one
  // second, which holds while the hero stays on that block.
  const GroundOutcome item = Run(0, 0, false, true);
  EXPECT_TRUE(item.itemStarted);
  EXPECT_GT(item.itemCooldown, 0);
  EXPECT_LT(item.itemCooldown, 60 * 10 - 30 * 10);
  EXPECT_FALSE(plainStand.itemStarted);
}

TEST_F(PlayStepTest, ASpringSetsTheJumpForItsHeight) {
  ASSERT_TRUE(SetStage(scene, false, false));
  cPlayer& hero = g_Players[0];
  cMapCell cell;
  cell.m_Block.m_nHit = 1;
  cell.m_Block.m_nSpecialEffect = 1;
  cell.m_Block.m_nSpecialValue = 0x105;  // read as a signed byte: 5 half blocks
  hero.m_dVY = 0;
  hero.m_bJumpReady = 1;
  host.sounds.clear();
  ApplyBlockEffect(scene, &cell);
  const double v = hero.JumpSpeedForHbl(5);
  EXPECT_LT(v, 0);
  EXPECT_DOUBLE_EQ(hero.m_dVY, v);
  EXPECT_EQ(hero.m_bJumping, 1);
  EXPECT_EQ(hero.m_bJumpRise, 1);
  EXPECT_EQ(hero.m_bJumpReady, 0);
  EXPECT_EQ(hero.m_nJumpHold, FramesToApex(v));
  EXPECT_EQ(host.sounds, std::vector<int32_t>{10});
}

}  // namespace

namespace {}  // namespace

TEST_F(PlayStepTest, TheHeroStandsOnGroundAndDiesOfPitsAndDeadlyBlocks) {
  struct Case {
    const char* ground;
    int8_t hit;         // of every ground block; -1 no ground at all
    const char* death;  // empty: the hero still stands after 120 frames
  } cases[] = {{"solid", 1, ""}, {"deadly", 2, "Dead 4"}, {"none", -1, "Dead 2"}};
  for (const Case& c : cases) {
    BuildStage(40, 15);
    if (c.hit < 0)
      g_StageData.m_BlockPlacements.clear();
    else
      for (cBlockData& b : g_StageData.m_BlockPlacements) b.m_nHit = c.hit;
    ASSERT_TRUE(SetStage(scene, false, false)) << c.ground;
    host.events.clear();
    std::vector<int32_t>& sounds = host.sounds;
    sounds.clear();
    int frames = 0;
    while (!run.m_bHeroDying && frames < 120) {
      StepPlay();
      ++frames;
    }
    const cPlayer& hero = g_Players[0];
    if (*c.death == 0) {
      EXPECT_EQ(run.m_bHeroDying, 0) << c.ground;
      EXPECT_EQ(hero.m_bFalling, 0) << c.ground;
      EXPECT_TRUE(host.events.empty()) << c.ground;
      // Standing on row 13: the feet are at the top of the ground row.
      EXPECT_EQ(TruncToInt(hero.m_dBottom) >> 5, 13 + kMapMarginCells - 1) << c.ground;
    } else {
      EXPECT_EQ(run.m_bHeroDying, 1) << c.ground;
      EXPECT_EQ(hero.m_bDead, 1) << c.ground;
      EXPECT_EQ(host.events, std::vector<std::string>{c.death}) << c.ground;
      EXPECT_EQ(sounds, std::vector<int32_t>{8}) << c.ground;
      // A dying hero no longer moves.
      const double y = hero.m_dY;
      StepPlay();
      EXPECT_EQ(hero.m_dY, y) << c.ground;
    }
  }
}

// A pit death lingers for the death wait, then ends by the play mode, the
// lives in stock and the continue prompt.
TEST_F(PlayStepTest, AHerosDeathEndsInARetryTheContinuePromptOrGameOver) {
  struct Case {
    const char* what;
    int playMode;
    int32_t storyContinue;
    int32_t lives;  // in stock when the hero dies
    int32_t livesAfter;
    int32_t step;  // after the death
  } cases[] = {
      {"stage file, lives left", 2, 1, 3, 2, kGameStepStartBanner},
      {"story with the prompt", 0, 1, 3, 2, kGameStepContinue},
      {"story without the prompt", 0, 0, 3, 2, kGameStepStartBanner},
      {"the last life", 2, 1, 0, 0, kGameStepGameOver},
      {"unlimited lives", 2, 1, kUnlimitedLives, kUnlimitedLives, kGameStepStartBanner},
  };
  constexpr int32_t kWait = 5;
  const int32_t savedContinue = g_SystemData.m_bStoryContinue;
  for (const Case& c : cases) {
    BuildStage(40, 15);
    g_StageData.m_BlockPlacements.clear();
    manager.m_nPlayMode = c.playMode;
    manager.m_nTitleChoice = c.playMode == 0 ? 0 : 3;
    g_SystemData.m_bStoryContinue = c.storyContinue;
    ASSERT_TRUE(SetStage(scene, false, false)) << c.what;
    g_PlayField.m_nDeathWait = kWait;
    g_SaveData.m_nLives = c.lives;
    scene.m_nStep = kGameStepPlay;
    int frames = 0;
    while (!run.m_bHeroDying && frames < 200) {
      StepPlay();
      ++frames;
    }
    ASSERT_EQ(run.m_bHeroDying, 1) << c.what;
    int dying = 0;
    while (scene.m_nStep == kGameStepPlay && dying < 200) {
      StepPlay();
      ++dying;
    }
    EXPECT_EQ(dying, kWait + 1) << c.what;
    EXPECT_EQ(scene.m_nStep, c.step) << c.what;
    EXPECT_EQ(g_SaveData.m_nLives, c.livesAfter) << c.what;
    // The prompt and game over draw the stage still: the death has ended once.
    for (int i = 0; i < 3; ++i) scene.DrawFrame(false, true, false, true);
    EXPECT_EQ(scene.m_nStep, c.step) << c.what;
    EXPECT_EQ(g_SaveData.m_nLives, c.livesAfter) << c.what;
    ASSERT_FALSE(g_Players.empty()) << c.what;
    if (c.step == kGameStepStartBanner) {
      // Set up again: the hero stands at its start, alive.
      EXPECT_EQ(run.m_bHeroDying, 0) << c.what;
      EXPECT_EQ(g_Players[0].m_bDead, 0) << c.what;
    }
  }
  g_SystemData.m_bStoryContinue = savedContinue;
}

// A hurt character in view and a hurt hero show their HP gauges: the gauge
// runs its two seconds on the frames, drawn or not, then is gone.
TEST_F(PlayStepTest, HurtCharactersInViewAndTheHeroShowTheirGauges) {
  ASSERT_TRUE(SetStage(scene, false, false));
  scene.m_nStep = kGameStepPlay;
  auto c = std::make_unique<cChara>();
  c->m_nController = 1;
  c->m_pContext = &scene;
  c->m_nKey = 900;
  c->m_CharaData.m_nHitPoints = 10;
  c->m_nHp = 10;
  c->m_bAppeared = c->m_bInView = 1;
  cChara& boss = g_CharaList.Add(std::move(c));
  ASSERT_FALSE(g_Players.empty());
  cPlayer& hero = g_Players.front();
  hero.m_CharaData.m_nHitPoints = 5;
  hero.m_nHp = 5;
  boss.ChangeHp(-3, true, true);
  hero.ChangeHp(-1, true, true);
  ASSERT_EQ(boss.m_HpGauge.m_nTimer, kGaugeTimer);
  ASSERT_EQ(hero.m_HpGauge.m_nTimer, kGaugeTimer);
  for (int frame = 0; frame < 30; ++frame) scene.DrawFrame(true, false, true, true);
  EXPECT_EQ(boss.m_HpGauge.m_nTimer, kGaugeTimer - 30);
  EXPECT_EQ(hero.m_HpGauge.m_nTimer, kGaugeTimer - 30);
  for (int frame = 0; frame < kGaugeTimer; ++frame) scene.DrawFrame(true, false, true, true);
  EXPECT_EQ(boss.m_HpGauge.m_nTimer, 0);
  EXPECT_EQ(hero.m_HpGauge.m_nTimer, 0);
}

// A character's lifetime ticks once a sub-step: it goes in the sub-step it
// runs out, and whatever aimed at it lets go; an unlimited or a dead
// character's lifetime stands, and none ticks while the hero is dying.
TEST_F(PlayStepTest, LifetimesTickEverySubStepAndTakeOutTheCharactersTheyRanOut) {
  ASSERT_TRUE(SetStage(scene, false, false));
  scene.m_nStep = kGameStepPlay;
  const int32_t subSteps = std::max<int32_t>(g_StageData.m_nSubSteps, 1);
  struct Case {
    int32_t lifetime;
    bool dead;
    bool gone;          // after one frame
    int32_t remaining;  // the lifetime left when it stays
  };
  const Case cases[] = {
      {subSteps - 1, false, true, 0},  // runs out in the frame's last sub-step
      {0, false, true, 0},             // runs out in its first
      {subSteps, false, false, 0},     // down to 0, not yet below
      {kUnlimitedLifetime, false, false, kUnlimitedLifetime},
      {0, true, false, 0},  // a dead one waits for its end instead
      {subSteps + 5, false, false, 5},
  };
  std::vector<cChara*> charas;
  for (const Case& k : cases) {
    auto c = std::make_unique<cChara>();
    c->m_nController = 1;
    c->m_pContext = &scene;
    c->m_nKey = 900 + static_cast<int32_t>(charas.size());
    c->m_nHp = 1;
    c->m_bFloating = 1;
    c->m_nLifetime = k.lifetime;
    c->m_bDead = k.dead ? 1 : 0;
    charas.push_back(&g_CharaList.Add(std::move(c)));
  }
  ASSERT_FALSE(g_Players.empty());
  cPlayer& hero = g_Players.front();
  hero.m_pTarget = charas[0];
  ASSERT_TRUE(StepPlayFrame(scene));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(!g_CharaList.Contains(charas[i]), cases[i].gone);
    if (!cases[i].gone) {
      EXPECT_EQ(charas[i]->m_nLifetime, cases[i].remaining);
    }
  }
  EXPECT_EQ(hero.m_pTarget, nullptr);

  // While the hero is dying nothing ticks.
  cChara& last = *charas.back();
  run.m_bHeroDying = 1;
  StepPlayFrame(scene);
  EXPECT_TRUE(g_CharaList.Contains(&last));
  EXPECT_EQ(last.m_nLifetime, 5);
}
