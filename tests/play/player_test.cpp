/*
 * Checks the hero's boxes, view following, deaths, jumps and flow pass against worked numbers.
 * Most tests make a hero with AddHero, set the fields that matter and call one step such as
 * StartJump or RunFlows directly; the death and repeated-jump tests run whole frames through
 * HeroFrame. Stage sizes in g_StageData have to be set before AddHero, since the boxes are built
 * by the time it returns. Y grows downwards, so a negative m_dVY is a rise.
 */
#include "play/objects/player.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chara_fixture.h"
#include "flows/flow_owner.h"
#include "project/command_kinds.h"
#include "project/flow_data.h"

namespace {

using PlayerTest = CharaTest;

TEST_F(PlayerTest, InitTakesTheStageSizes) {
  cPlayer& hero = AddHero(5, 10);
  EXPECT_EQ(hero.m_nController, 0);
  EXPECT_EQ(hero.m_nW, 16);
  EXPECT_EQ(hero.m_nH, 24);
  EXPECT_EQ(hero.m_nDrawOffX, 8);
  EXPECT_EQ(hero.m_nDrawOffY, 8);  // standing on the cell's bottom
  EXPECT_EQ(hero.m_CharaBox.m_nOffY, 0);
  EXPECT_EQ(hero.m_ShotBox.m_nW, 12);
  // Cell centre 16, less half the box's width of 12, less the draw offset 8: the box starts 2 dots
  // into the body, centred in its 16.
  EXPECT_EQ(hero.m_ShotBox.m_nOffX, 16 - 6 - 8);
  EXPECT_EQ(hero.m_ShotBox.m_nOffY, 16 - 4 - 8);
  EXPECT_EQ(hero.m_rcItemBox.m_nW, 16);
  EXPECT_EQ(hero.m_bJumpReady, 1);
  EXPECT_EQ(hero.m_bFacingRight, 1);
  // m_dBottom is the last dot inside the hero, so standing on the bottom of a 32-dot cell gives +
  // 31, not + 32.
  EXPECT_EQ(hero.m_dBottom, CellY(10) + 31);
  // The boxes sorted by area, largest first; body before hit at equal size.
  ASSERT_EQ(hero.m_HitBoxes.size(), 4u);
  const int kinds[] = {kHitBoxBody, kHitBoxHit, kHitBoxItem, kHitBoxShot};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hero.m_HitBoxes[i].m_nKind, kinds[i]);

  // Show mode and colour are copied into the boxes when they are built, hence the rebuild. Item
  // colour 7 comes out as 236, which is 208 + 7 * 4.
  g_StageData.m_nHitBoxShow[kHitBoxItem] = 2;
  g_StageData.m_nHitBoxColour[kHitBoxItem] = 7;
  hero.BuildHitBoxes();
  EXPECT_EQ(hero.m_HitBoxes[2].m_nMode, 2);
  EXPECT_EQ(hero.m_HitBoxes[2].m_nColour, 236);
  EXPECT_EQ(hero.m_HitBoxes[0].m_nColour, 208);
}

TEST_F(PlayerTest, EqualAreasKeepBodyItemHitShot) {
  for (int i = 0; i < 2; ++i) {
    g_StageData.m_HeroHitSize[i] = 16;
    g_StageData.m_HeroHitSize1[i] = 16;
    g_StageData.m_HeroHitSizeExtra[i] = 16;
  }
  g_StageData.m_HeroBodySize[0] = g_StageData.m_HeroBodySize[1] = 16;
  cPlayer& hero = AddHero(5, 10);
  // At equal areas the item box comes before the hit box, the reverse of the test above, where
  // area decides between them.
  const int kinds[] = {kHitBoxBody, kHitBoxItem, kHitBoxHit, kHitBoxShot};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hero.m_HitBoxes[i].m_nKind, kinds[i]);
}

TEST_F(PlayerTest, FloatingFormAndItsBoxes) {
  cPlayer& hero = AddHero(5, 10, 2);
  EXPECT_EQ(hero.m_bFloating, 1);
  EXPECT_EQ(hero.m_nH, 16);
  EXPECT_EQ(hero.m_nDrawOffY, 8);  // centred
  hero.m_dVX = hero.m_dVY = hero.m_dMoveVX = 3.0;
  // Going back to form 0 stops all motion, starts a countdown of 2 and restores the standing
  // height of 24.
  hero.SetForm(0, false);
  EXPECT_EQ(hero.m_nCountdown, 2);
  EXPECT_EQ(hero.m_dVX, 0.0);
  EXPECT_EQ(hero.m_dMoveVX, 0.0);
  EXPECT_EQ(hero.m_nH, 24);
}

TEST_F(PlayerTest, TheViewFollowsOnAxesThatDoNotScrollByThemselves) {
  cPlayer& hero = AddHero(20, 15);
  // 320 and 240 are half the view, 8 and 12 half the hero, so the hero's middle lies at the view's
  // middle.
  EXPECT_EQ(m_X.m_dPosition, hero.m_dX - (320 - 8));
  EXPECT_EQ(m_Y.m_dPosition, hero.m_dY - (240 - 12));
  // Near the stage's left end the view stops at its limit.
  hero.m_dX = CellX(1);
  hero.FollowScrollX();
  EXPECT_EQ(m_X.m_dPosition, m_X.m_nScrollMin);

  m_X.SetAutoScroll(true, 10);
  m_X.m_dPosition = 700.0;
  // Following would move the view to 1000 - 312 = 688; on an axis that scrolls by itself it must
  // stay at 700.
  hero.m_dX = 1000.0;
  hero.FollowScrollX();
  EXPECT_EQ(m_X.m_dPosition, 700.0);
  hero.m_dX = CellX(41);  // past the stage: held at its end on foot
  EXPECT_EQ(hero.FollowScrollX(), 0);
  EXPECT_EQ(hero.m_dRight, m_X.m_nStageMax - 1);
}

TEST_F(PlayerTest, FallingOutOfTheStage) {
  for (int form : {0, 2}) {
    // Row 29 is the stage's last, so a fall from here leaves the stage. Only form 0 gets code 7
    // from MoveY; the floating form 2 gets 0.
    cPlayer& hero = AddHero(5, 29, form);
    hero.m_dVY = 3.0;
    const int code = hero.MoveY();
    EXPECT_EQ(code, form == 0 ? 7 : 0) << form;
  }
}

TEST_F(PlayerTest, DeathsOfTheSubStep) {
  struct Case {
    const char* name;
    int gapFrom, gapTo;  // stage columns without ground on row 29
    int deadlyCol;       // a deadly cell in the ground, -1 none
    int wallCol;         // a deadly wall on row 28, -1 none
    double walk;
    const char* death;
  };
  const Case cases[] = {
      {"standing", -1, -1, -1, -1, 0.0, ""},
      {"a pit", 4, 6, -1, -1, 0.0, "Dead 2"},
      {"a deadly floor", -1, -1, 5, -1, 0.0, "Dead 4"},
      {"walking into a deadly wall", -1, -1, -1, 8, 2.0, "Dead 1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m_Map.Resize(kStageW, kStageH);
    Row(29, 0, 39);
    // The test on gapFrom keeps cases without a gap out of the loop, which would otherwise run
    // once for column -1. The ground is laid first because gaps and deadly cells replace parts of
    // it.
    for (int c = k.gapFrom; k.gapFrom >= 0 && c <= k.gapTo; ++c) Block(c, 29, 0);
    if (k.deadlyCol >= 0) Block(k.deadlyCol, 29, 2);
    if (k.wallCol >= 0) Block(k.wallCol, 28, 2);
    // Starting on row 27, the hero drops onto the ground of row 29 and then stands in row 28,
    // level with the deadly wall.
    cPlayer& hero = AddHero(5, 27);
    // Walking at a steady speed: an own speed that no friction takes away.
    hero.m_dFriction = 0;
    hero.m_dMoveVX = k.walk;
    std::string death;
    for (int frame = 0; frame < 200 && death.empty(); ++frame) death = HeroFrame(hero);
    EXPECT_EQ(death, k.death);
    if (death.empty()) {
      // Standing: gravity pulls by fractions of a dot, landings lift it back.
      EXPECT_EQ(TruncToInt(hero.m_dBottom), CellY(29) - 1);
      EXPECT_EQ(hero.m_bFalling, 0);
    }
  }
}

// The jump control of a jump command; mode 0 is held, mode 1 without keys is
// not, so switching the mode presses and lets go.
class JumpTest : public PlayerTest {
 protected:
  cJumpControl m_Jump;

  // Sets speed, time and sound of the jump control but not m_bStarted, which carries over between
  // the cases of a test unless the test sets it.
  cPlayer& Airborne() {
    cPlayer& hero = AddHero(5, 10);
    hero.m_bFalling = 0;
    hero.m_pFootCell = nullptr;
    m_Jump.m_nTime = 20;
    m_Jump.m_dSpeed = -8.0;
    m_Jump.m_nSound = 5;
    return hero;
  }
  // StartJump marks the jump as handled, so the mark is cleared before each step. Gravity is added
  // after it, so the first held step ends at -8.0 + 0.4 = -7.6.
  void Step(cPlayer& hero, bool held) {
    hero.m_bJumpHandled = 0;
    m_Jump.m_Params[0] = held ? 0 : 1;
    hero.StartJump(m_Jump);
    hero.m_dVY += g_PlayField.m_dGravity;
  }
};

TEST_F(JumpTest, AnEarlyReleaseCutsTheRiseOnce) {
  cPlayer& hero = Airborne();
  double vy = -8.0;
  for (int i = 0; i < 3; ++i) {
    Step(hero, true);
    vy += 0.4;
    EXPECT_EQ(hero.m_dVY, vy);
  }
  EXPECT_EQ(Sounds(), std::vector<int>{5});
  Step(hero, false);
  // Three held steps reach -6.8; letting go gives -6.8 * 0.3 + 0.4 = -1.64. m_bJumpRise then
  // records the cut, so the next step adds gravity only: -1.24.
  vy = vy * 0.3 + 0.4;
  EXPECT_EQ(hero.m_dVY, vy);
  EXPECT_EQ(hero.m_bJumpRise, 1);
  Step(hero, false);
  vy += 0.4;
  EXPECT_EQ(hero.m_dVY, vy);
}

TEST_F(JumpTest, AReleaseAfterTheHoldTimeChangesNothing) {
  cPlayer& hero = Airborne();
  double vy = -8.0;
  for (int i = 0; i < 20; ++i) {
    Step(hero, true);
    vy += 0.4;
  }
  // Using up the 20 steps of m_nTime sets the same mark as an early release, so letting go
  // afterwards no longer cuts the speed.
  EXPECT_EQ(hero.m_bJumpRise, 1);
  EXPECT_EQ(hero.m_bJumpReady, 0);
  Step(hero, false);
  EXPECT_EQ(hero.m_dVY, vy + 0.4);
}

TEST_F(JumpTest, APressHeldTooLongDoesNotJump) {
  struct Case {
    int b;
    int heldBefore;
    bool jumps;
  };
  // A press still jumps while its earlier hold count is below the number of sub-steps: with 2
  // sub-steps a count of 1 jumps and 2 does not. The press is marked handled either way.
  const Case cases[] = {{1, 0, true}, {1, 1, false}, {2, 1, true}, {2, 2, false}};
  for (const Case& k : cases) {
    SetGravity(k.b, 0.4);
    cPlayer& hero = Airborne();
    m_Jump.m_bStarted = 0;
    hero.m_nJumpHold = k.heldBefore;
    hero.m_bJumpHandled = 0;
    m_Jump.m_Params[0] = 0;
    hero.StartJump(m_Jump);
    EXPECT_EQ(hero.m_dVY == -8.0, k.jumps) << k.b << " " << k.heldBefore;
    EXPECT_EQ(hero.m_bJumpHandled, 1);
  }
}

TEST_F(JumpTest, OffAPlatformOnlyInTheLastSubStep) {
  SetGravity(2, 0.4);
  cPlayer& hero = Airborne();
  hero.m_bRiding = 1;
  // Sub-step 1 of 2 leaves the hero riding, with no speed and no sound; the same call in sub-step
  // 2 takes off.
  g_PlayField.m_nSubStepIndex = 1;
  hero.m_bJumpHandled = 0;
  hero.StartJump(m_Jump);
  EXPECT_EQ(hero.m_dVY, 0.0);
  EXPECT_EQ(hero.m_bRiding, 1);
  EXPECT_TRUE(Sounds().empty());
  g_PlayField.m_nSubStepIndex = 2;
  hero.m_bJumpHandled = 0;
  hero.m_bJumpRise = 0;
  hero.StartJump(m_Jump);
  // The factor is 1.02 stored as a float and widened to double; the exact comparison needs these
  // digits. The take-off speed is about -8.16.
  EXPECT_EQ(hero.m_dVY, -8.0 * 1.0199999809265137);
  EXPECT_EQ(hero.m_bRiding, 0);
  EXPECT_EQ(Sounds(), std::vector<int>{5});
}

TEST_F(JumpTest, RunningJumpHeight) {
  struct Case {
    double speed;
    int height;
  };
  // The heights fit a line between two points in the parameters: speed 1.0 (10 tenths) gives 2 and
  // 4.0 (40 tenths) gives 6. Speed 2.5 lies halfway, so 4. Outside that range the nearer end
  // holds, and the direction does not matter.
  const Case cases[] = {{2.5, 4}, {4.0, 6}, {9.0, 6}, {1.0, 2}, {-2.5, 4}, {0.0, 2}};
  for (const Case& k : cases) {
    cPlayer& hero = Airborne();
    const int32_t params[5] = {2, 40, 6, 10, 2};
    for (int i = 0; i < 5; ++i) m_Jump.m_Params[i] = params[i];
    hero.m_dMoveVX = k.speed;
    hero.m_bJumpHandled = 0;
    hero.StartJump(m_Jump);
    EXPECT_EQ(m_Jump.m_dSpeed, hero.JumpSpeedForHeight(k.height * 16.0)) << k.speed;
  }
}

TEST_F(JumpTest, LandingEndsTheJump) {
  Row(11, 0, 39);
  cPlayer& hero = Airborne();
  hero.m_pFootCell = &m_Map.At(MapCell(5, 11));
  cKeyConditionData key;
  key.Reset();
  key.m_KeyStates[11] = 1;  // button 1, which nobody presses
  // Landing ends the jump in both cases, but the remaining time is dropped from 9 to 0 only when a
  // last key condition is set and its button is up.
  for (bool keyed : {false, true}) {
    m_Jump.m_bStarted = 1;
    m_Jump.m_nRemaining = 9;
    m_Jump.m_pLastKey = keyed ? &key : nullptr;
    m_Jump.m_Params[0] = 1;
    hero.m_dVY = 0.0;
    hero.m_bJumpHandled = 0;
    hero.m_bImpact = 1;
    hero.StartJump(m_Jump);
    EXPECT_EQ(m_Jump.m_bStarted, 0);
    EXPECT_EQ(m_Jump.m_nRemaining, keyed ? 0 : 9);
    EXPECT_EQ(hero.m_bImpact, 0);
    EXPECT_EQ(hero.m_bJumpReady, 1);
  }
}

// A flow that runs a jump command whenever it is not running: each run of
// the command jumps once, so the hero jumps again after every landing.
TEST_F(PlayerTest, EveryRunOfAJumpCommandJumps) {
  Row(29, 0, 39);
  cPlayer& hero = AddHero(5, 27);
  cFlowData& flow = hero.m_CharaData.m_Flows.emplace_back();
  flow.m_nTrigger = kTriggerAlways;
  cCommandData& jump = flow.m_Commands.emplace_back();
  jump.m_nKind = kCmdJump;
  jump.m_Params = {0, 0, 4, 0, 0};  // not held by a key, 4 half blocks high
  hero.SetFlows(hero.m_CharaData.m_Flows, false, 0);
  ASSERT_EQ(hero.m_Flows.size(), 1u);
  const cCommandInstance& instance = hero.m_Flows[0].m_Commands[0];
  EXPECT_EQ(instance.m_dSpeed, hero.JumpSpeedForHbl(4));
  // The running instance gets six times the time held in the command's data.
  EXPECT_EQ(instance.m_nTime, hero.FramesFromValue(4) * 6);
  EXPECT_EQ(jump.m_nTime, hero.FramesFromValue(4));

  int jumps = 0;
  bool rising = false;
  double ground = hero.m_dY;
  double top = ground;
  for (int frame = 0; frame < 300; ++frame) {
    hero.ResetTriggerMarks();
    hero.TriggerFlows(kTriggerAlways);
    ASSERT_EQ(HeroFrame(hero), "");
    // Counts only the frame where a rise begins, so one long rise is one jump.
    if (hero.m_dVY < 0 && !rising) ++jumps;
    rising = hero.m_dVY < 0;
    // The hero starts above the ground, so the ground level is the largest y seen, and the top of
    // the jumps the smallest.
    ground = std::max(ground, hero.m_dY);
    if (jumps > 0) top = std::min(top, hero.m_dY);
  }
  EXPECT_GE(jumps, 3);
  // About 4 half blocks: 64 dots.
  EXPECT_GT(ground - top, 56.0);
  EXPECT_LT(ground - top, 72.0);
}

TEST_F(PlayerTest, FlowPassBookkeeping) {
  cPlayer& hero = AddHero(5, 10);
  hero.m_Anim.SetPatterns(
      {{{1, 9, 0}, {kAnimLoop, 0, 0}}, {{2, 9, 0}, {kAnimLoop, 0, 0}}, {{3, 9, 0}, {kAnimLoop, 0, 0}}});
  hero.m_Anim.SetPattern(1, true);
  hero.m_nJumpHold = 4;
  hero.m_bJumpReady = 0;
  hero.m_nCountdown = 1;
  hero.m_bScreenLocked = 1;
  m_X.m_dSpeed = 0.5;
  m_X.m_bHeld = 0;
  EXPECT_EQ(hero.RunFlows(false), 0);
  EXPECT_EQ(hero.m_Anim.m_nPattern, 0);  // idle on foot
  EXPECT_EQ(hero.m_nJumpHold, 0);
  EXPECT_EQ(hero.m_bJumpReady, 1);
  EXPECT_EQ(hero.m_nCountdown, 0);
  EXPECT_EQ(hero.m_nPassCount, 1);
  // With the screen locked, the hero takes over the scroll speed of 0.5; once the axis is held,
  // the next pass gives 0.
  EXPECT_EQ(hero.m_dVX, 0.5);
  EXPECT_EQ(hero.m_bFrictionX, 1);
  m_X.m_bHeld = 1;
  hero.RunFlows(false);
  EXPECT_EQ(hero.m_dVX, 0.0);

  hero.m_nHp = 0;
  // Without hit points the pass returns 1 instead of 0.
  EXPECT_EQ(hero.RunFlows(false), 1);
}

TEST_F(PlayerTest, ContactList) {
  cPlayer& hero = AddHero(5, 10);
  hero.m_Contacts = {3, 4, 3};
  EXPECT_FALSE(hero.IsNotInContactList(3));
  // Removing 3 takes out both of its entries and leaves only the 4.
  hero.RemoveFromContactList(3);
  EXPECT_TRUE(hero.IsNotInContactList(3));
  EXPECT_EQ(hero.m_Contacts.size(), 1u);
}

}  // namespace
