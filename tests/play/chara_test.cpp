#include "play/objects/chara.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chara_fixture.h"
#include "flows/commands/command_routines.h"
#include "flows/commands/command_tables.h"
#include "flows/flow_instance.h"
#include "play/stage_run.h"
#include "play/stage_step.h"
#include "play/state_hash.h"
#include "project/command_data.h"
#include "project/command_kinds.h"

namespace {

// Computer characters on the 40 x 30 stage of the fixture; the view shows
// map dots 320..959 x 320..799.
class CharaClassTest : public CharaTest {
 protected:
  void SetUp() override {
    CharaTest::SetUp();
    g_CharaList.Clear();
    g_StageData.SetHitSizeDefaults();
  }
  void TearDown() override {
    g_CharaList.Clear();
    CharaTest::TearDown();
  }

  static cCharaData Definition(int form = 0) {
    cCharaData d;
    d.m_nPictureIndex = 1;
    d.m_nFlying = static_cast<int8_t>(form);
    d.m_nCarriedItem = -1;
    return d;
  }

  cChara& Add(const cCharaData& d, int col, int row, const cItem* drop = nullptr) {
    cChara& c = g_CharaList.Add(std::make_unique<cChara>());
    c.m_pContext = &CharaContext();
    c.SetupCharaOnStage(m_nKey++, d, drop, CellX(col) + 16, CellY(row) + 16, 0);
    c.SetCharaTilePosition(col, row);
    return c;
  }

  int32_t m_nKey = 1;
};

struct BoxRow {
  const char* name;
  int form;
  int bodyKind;
  bool block;
  int w, h, drawOffX, drawOffY;
  int bodyOffX, bodyOffY, bodyW, bodyH;
  int shotOffX, shotOffY;
};

TEST_F(CharaClassTest, SetupGivesTheBoxesOfItsKind) {
  // Stage defaults: ground 16 x 24 bottom-aligned, flying 16 x 16 centred; hit
  // sizes 12 x 24 (ground, bottom) and 12 x 16; against shots 30 x 30; shots 16 x 16.
  const BoxRow rows[] = {
      {"block character", 0, 0, true, 32, 32, 0, 0, 0, 0, 32, 32, 0, 0},
      {"ground, body kind 0", 0, 0, false, 16, 24, 8, 8, 2, 0, 12, 24, -7, -7},
      {"flying, body kind 0", 2, 0, false, 16, 16, 8, 8, 2, 0, 12, 16, -7, -7},
      {"body kind 1: the size against shots", 0, 1, false, 16, 24, 8, 8, -7, -7, 30, 30, -7, -7},
      {"body kind 2: the size of shots", 0, 2, false, 16, 24, 8, 8, 0, 0, 16, 16, -7, -7},
      {"body kind 3: the drawing", 0, 3, false, 16, 24, 8, 8, -8, -8, 32, 32, -7, -7},
  };
  for (const BoxRow& row : rows) {
    SCOPED_TRACE(row.name);
    cCharaData d = Definition(row.form);
    d.m_nBodyKind = static_cast<int8_t>(row.bodyKind);
    d.m_bOffsetB = row.block ? 1 : 0;
    cChara& c = Add(d, 5, 5);
    EXPECT_EQ(c.m_bBlockChara, row.block ? 1 : 0);
    EXPECT_EQ(c.m_nW, row.w);
    EXPECT_EQ(c.m_nH, row.h);
    EXPECT_EQ(c.m_nDrawOffX, row.drawOffX);
    EXPECT_EQ(c.m_nDrawOffY, row.drawOffY);
    EXPECT_EQ(c.m_CharaBox.m_nOffX, row.bodyOffX);
    EXPECT_EQ(c.m_CharaBox.m_nOffY, row.bodyOffY);
    EXPECT_EQ(c.m_CharaBox.m_nW, row.bodyW);
    EXPECT_EQ(c.m_CharaBox.m_nH, row.bodyH);
    EXPECT_EQ(c.m_ShotBox.m_nOffX, row.shotOffX);
    EXPECT_EQ(c.m_ShotBox.m_nOffY, row.shotOffY);
    // The boxes follow the character.
    EXPECT_EQ(c.m_CharaBox.m_dLeft, TruncToInt(c.m_dX) + row.bodyOffX);
    EXPECT_EQ(c.m_CharaBox.m_dBottom, TruncToInt(c.m_dY) + row.bodyOffY + row.bodyH - 1);
    // Its cell: the drawing's top left on the cell's.
    EXPECT_EQ(c.m_dX, CellX(5) + row.drawOffX + 0.5);
    EXPECT_EQ(c.m_dY, CellY(5) + row.drawOffY);
  }
}

TEST_F(CharaClassTest, ABlockCharacterOfTwiceTheSizeKeepsItsBoxesOnItsBlock) {
  cCharaData d = Definition(2);
  d.m_bOffsetB = 1;
  d.m_nSize = 2;
  cChara& c = Add(d, 5, 5);
  EXPECT_EQ(c.m_nW, 64);
  EXPECT_EQ(c.m_CharaBox.m_nW, 64);
  EXPECT_EQ(c.m_ShotBox.m_nH, 64);
  EXPECT_EQ(c.m_CharaBox.m_nOffX, 0);
}

struct MoveRow {
  const char* name;
  int form;
  bool vertical;
  double at;
  double speed;
  int32_t code;
};

TEST_F(CharaClassTest, MovementReportsTheEdgesOfTheMap) {
  // The map is 1920 x 1600 dots; the stage 320..1599 x 320..1279.
  const MoveRow rows[] = {
      {"inside", 0, false, 640, 2, kEdgeInside},
      {"into the left margin", 0, false, 330, -20, kEdgeMargin},
      {"onto the map's left edge: removed", 0, false, 10, -20, kMoveLeftStageX},
      {"onto the map's right edge: removed", 2, false, 1890, 20, kMoveLeftStageX},
      {"ground, into the margin below: fell", 0, true, 1260, 20, kMoveFell},
      {"ground, onto the map's bottom: fell", 0, true, 1570, 20, kMoveFell},
      {"ground, onto the map's top", 0, true, 10, -20, kEdgeBorder},
      {"floating, onto the map's top: removed", 2, true, 10, -20, kMoveLeftStageY},
      {"floating, onto the map's bottom: removed", 2, true, 1570, 20, kMoveLeftStageY},
      {"floating, into the margin below", 2, true, 1260, 20, kEdgeMarginBelow},
  };
  for (const MoveRow& row : rows) {
    SCOPED_TRACE(row.name);
    cChara& c = Add(Definition(row.form), 5, 5);
    if (row.vertical) {
      c.m_dY = row.at;
      c.m_dVY = row.speed;
      EXPECT_EQ(c.MoveY(), row.code);
    } else {
      c.m_dX = row.at;
      c.m_dVX = row.speed;
      EXPECT_EQ(c.MoveX(), row.code);
    }
  }
}

TEST_F(CharaClassTest, AMoveEndsWhereASecondClampWouldLeaveIt) {
  // The map is 1920 x 1600 dots: a box larger than the map is the one a
  // second clamp moves again.
  struct Row {
    const char* name;
    int size;
    double at;
    double speed;
  };
  const Row rows[] = {
      {"inside", 16, 640, 2},
      {"past the near edge", 16, 3, -20},
      {"past the far edge", 16, 1590, 20},
      {"as large as the map", 1600, 5, -20},
      {"larger than the map, past the near edge", 2500, 3, -20},
      {"larger than the map, past the far edge", 2500, 100, 20},
      {"no size", 0, -4, -20},
      {"not a number", 16, std::nan(""), 1},
  };
  auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const Row& row : rows) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (vertical ? ", vertical" : ", across"));
      cChara& c = Add(Definition(2), 5, 5);
      cChara expected = c;
      for (cChara* o : {&c, &expected}) {
        (vertical ? o->m_nH : o->m_nW) = row.size;
        (vertical ? o->m_dY : o->m_dX) = row.at;
        (vertical ? o->m_dVY : o->m_dVX) = row.speed;
      }
      if (vertical) {
        expected.ApplyExternalSpeed();
        expected.StepY(2);
        expected.ClampY(2);
        c.MoveY();
      } else {
        expected.StepX(2);
        expected.ClampX(2);
        c.MoveX();
      }
      EXPECT_TRUE(same(c.m_dX, expected.m_dX)) << c.m_dX << " " << expected.m_dX;
      EXPECT_TRUE(same(c.m_dY, expected.m_dY)) << c.m_dY << " " << expected.m_dY;
      EXPECT_TRUE(same(c.m_dRight, expected.m_dRight));
      EXPECT_TRUE(same(c.m_dBottom, expected.m_dBottom));
      EXPECT_EQ(c.m_nCol, expected.m_nCol);
      EXPECT_EQ(c.m_nRightCol, expected.m_nRightCol);
      EXPECT_EQ(c.m_nRow, expected.m_nRow);
      EXPECT_EQ(c.m_nBottomRow, expected.m_nBottomRow);
      EXPECT_TRUE(same(c.m_CharaBox.m_dLeft, expected.m_CharaBox.m_dLeft));
      EXPECT_TRUE(same(c.m_ShotBox.m_dTop, expected.m_ShotBox.m_dTop));
    }
  }
}

TEST_F(CharaClassTest, MovementTakesItsOwnSpeedOrTheExternalOne) {
  cChara& c = Add(Definition(2), 5, 5);
  const double x = c.m_dX;
  c.m_dMoveVX = 3;
  c.m_dFriction = 0.5;
  c.m_bFrictionX = 1;
  c.MoveX();
  EXPECT_DOUBLE_EQ(c.m_dMoveVX, 2.5);
  EXPECT_DOUBLE_EQ(c.m_dX, x + 2.5);
  c.m_dVX = 0;
  c.m_dExtSpeedX = -4;
  c.MoveX();
  EXPECT_DOUBLE_EQ(c.m_dX, x + 2.5 - 4);
}

struct AreaRow {
  int area;
  bool active[4];  // in view, x only in view, y only in view, neither
};

TEST_F(CharaClassTest, ActivationAreas) {
  const AreaRow rows[] = {
      {0, {true, false, false, false}},
      {1, {true, true, false, false}},
      {2, {true, false, true, false}},
      {3, {true, true, true, true}},
  };
  // Cells of the four places: the view covers columns 0..19 and rows 0..14.
  const int places[4][2] = {{5, 5}, {5, 25}, {30, 5}, {30, 25}};
  for (const AreaRow& row : rows) {
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(testing::Message() << "area " << row.area << ", place " << p);
      cCharaData d = Definition(1);  // floating: never kept awake by a fall
      d.m_nActivationOptC = static_cast<int8_t>(row.area);
      cChara& c = Add(d, places[p][0], places[p][1]);
      std::vector<uint8_t> groups(60, 0);
      c.UpdateOnScreenState(groups);
      EXPECT_EQ(c.TryActivate(groups), row.active[p]);
    }
  }
}

TEST_F(CharaClassTest, AnActivationGroupWakesTheWholeGroup) {
  cCharaData d = Definition(1);
  d.m_bActivationGroupOn = 1;
  d.m_nActivationGroup = 7;
  cChara& seen = Add(d, 5, 5);
  cChara& far = Add(d, 35, 25);
  cCharaData other = d;
  other.m_nActivationGroup = 8;
  cChara& otherGroup = Add(other, 35, 25);
  cCharaData damaged = d;
  damaged.m_nActivationGroup = 5000;  // beyond the play's flags
  cChara& outside = Add(damaged, 5, 5);
  std::vector<uint8_t> groups(60, 0);
  for (cChara& c : g_CharaList) c.UpdateOnScreenState(groups);
  EXPECT_EQ(groups[7], 1);
  EXPECT_EQ(groups[8], 0);
  EXPECT_TRUE(seen.TryActivate(groups));
  EXPECT_TRUE(far.TryActivate(groups));
  EXPECT_FALSE(otherGroup.TryActivate(groups));
  EXPECT_TRUE(outside.TryActivate(groups));  // on screen itself
}

// Through the stage's refresh, a group seen by a character later in the
// list wakes the earlier ones in the same refresh, whether or not the
// stage's placements carry appearance conditions (with none, the refresh
// activates most characters on its first walk).
TEST_F(CharaClassTest, ARefreshWakesAGroupSeenByACharacterLaterInTheList) {
  for (const bool conditions : {false, true}) {
    SCOPED_TRACE(conditions ? "a placement with conditions" : "no conditions");
    g_CharaList.Clear();
    g_StageData.m_CharaPlacements.assign(2, Definition(1));
    if (conditions) g_StageData.m_CharaPlacements[1].m_Conditions.resize(1);  // placement 1: used by none
    cCharaData d = Definition(1);
    d.m_bActivationGroupOn = 1;
    d.m_nActivationGroup = 7;
    cChara& far = Add(d, 35, 25);
    cCharaData other = d;
    other.m_nActivationGroup = 8;
    cChara& otherGroup = Add(other, 35, 25);
    cChara& seen = Add(d, 5, 5);
    cChara& plain = Add(Definition(1), 6, 5);
    for (cChara& c : g_CharaList) c.m_nDef = 0;
    cStageRun run;
    RefreshActivity(run);
    EXPECT_EQ(far.m_bActivated, 1);
    EXPECT_EQ(otherGroup.m_bActivated, 0);
    EXPECT_EQ(seen.m_bActivated, 1);
    EXPECT_EQ(plain.m_bActivated, 1);
    EXPECT_EQ(far.m_bAppeared, 1);
    EXPECT_EQ(far.m_bOnScreen, 0);
  }
  g_StageData.m_CharaPlacements.clear();
}

// A refresh reads the view once for its walks: what it writes of every
// character is what the view as it stands gives, also after the view moved
// (and began to scroll by itself, which truncates the draw rectangles' two
// terms apart) between two refreshes, with or without appearance conditions.
TEST_F(CharaClassTest, ARefreshTakesTheViewAsItStandsAtEachWalk) {
  struct Place {
    int col, row, area;
    bool inView[2];  // before the view moves, after
  };
  const Place places[] = {
      {5, 5, 0, {true, true}},    {1, 5, 0, {true, false}}, {21, 5, 0, {false, true}},
      {5, 20, 3, {false, false}}, {1, 5, 3, {true, false}}, {5, 5, 3, {true, true}},
  };
  for (const bool conditions : {false, true}) {
    SCOPED_TRACE(conditions ? "a placement with conditions" : "no conditions");
    g_CharaList.Clear();
    g_StageData.m_CharaPlacements.assign(2, Definition(1));
    if (conditions) g_StageData.m_CharaPlacements[1].m_Conditions.resize(1);  // placement 1: used by none
    std::vector<cChara*> charas;
    for (const Place& p : places) {
      cCharaData d = Definition(1);  // floating: awake only while on screen
      d.m_nActivationOptC = static_cast<int8_t>(p.area);
      charas.push_back(&Add(d, p.col, p.row));
      charas.back()->m_nDef = 0;
    }
    m_X.m_dPosition = m_Y.m_dPosition = 320;
    m_X.m_nAuto = 0;
    for (int walk = 0; walk < 2; ++walk) {
      cStageRun run;
      RefreshActivity(run);
      for (size_t i = 0; i < charas.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "walk " << walk << ", character " << i);
        cChara& c = *charas[i];
        const bool inView = places[i].inView[walk];
        EXPECT_EQ(c.m_bInView, inView ? 1 : 0);
        EXPECT_EQ(c.IsInView(), inView);
        EXPECT_EQ(c.m_bActivated, inView || places[i].area == 3 ? 1 : 0);
        if (!c.m_bActivated) continue;
        const cScreenRect kept = c.m_rcScreen;
        c.UpdateDrawRect();
        EXPECT_EQ(kept.m_nLeft, c.m_rcScreen.m_nLeft);
        EXPECT_EQ(kept.m_nTop, c.m_rcScreen.m_nTop);
        EXPECT_EQ(kept.m_nRight, c.m_rcScreen.m_nRight);
        EXPECT_EQ(kept.m_nBottom, c.m_rcScreen.m_nBottom);
      }
      m_X.m_dPosition = 399.75;
      m_X.m_nAuto = 1;
      m_Y.m_dPosition = 300.25;
    }
    // The character at column 5 is drawn from its truncated place and the
    // truncated view, 399, a dot right of where truncating once puts it.
    const cChara& first = *charas[0];
    const int apart = static_cast<int>(first.m_dX) - 399 - first.m_nDrawOffX;
    ASSERT_NE(apart, static_cast<int>(first.m_dX - 399.75 - first.m_nDrawOffX));
    EXPECT_EQ(first.m_rcScreen.m_nLeft, apart);
  }
  g_StageData.m_CharaPlacements.clear();
  m_X.m_nAuto = 0;
}

TEST_F(CharaClassTest, AGroundCharacterStaysAwakeWhileItFallsOrJumps) {
  std::vector<uint8_t> groups(60, 0);
  cChara& c = Add(Definition(0), 5, 5);
  c.m_bFalling = 0;
  c.UpdateOnScreenState(groups);
  ASSERT_TRUE(c.TryActivate(groups));
  c.m_dX = CellX(35);
  c.ClampPosX();
  c.UpdateOnScreenState(groups);
  EXPECT_FALSE(c.TryActivate(groups));
  c.m_bFalling = 1;
  EXPECT_TRUE(c.TryActivate(groups));
  c.m_bFalling = 0;
  c.m_bJumping = 1;
  EXPECT_TRUE(c.TryActivate(groups));

  // Falling alone does not wake one never woken.
  cChara& asleep = Add(Definition(0), 35, 5);
  asleep.UpdateOnScreenState(groups);
  EXPECT_FALSE(asleep.TryActivate(groups));
  // A floating one sleeps whatever it does.
  cChara& flyer = Add(Definition(1), 5, 5);
  flyer.UpdateOnScreenState(groups);
  ASSERT_TRUE(flyer.TryActivate(groups));
  flyer.m_dX = CellX(35);
  flyer.ClampPosX();
  flyer.m_bJumping = flyer.m_bFalling = 1;
  flyer.UpdateOnScreenState(groups);
  EXPECT_FALSE(flyer.TryActivate(groups));
}

TEST_F(CharaClassTest, KeepActiveMakesTheAreaEverywhereOnceWoken) {
  std::vector<uint8_t> groups(60, 0);
  cCharaData d = Definition(1);
  d.m_nActivationOptD = 1;
  cChara& c = Add(d, 35, 5);
  c.UpdateOnScreenState(groups);
  ASSERT_FALSE(c.TryActivate(groups));
  c.m_dX = CellX(5);
  c.ClampPosX();
  c.UpdateOnScreenState(groups);
  ASSERT_TRUE(c.TryActivate(groups));
  c.m_dX = CellX(35);
  c.m_dY = CellY(25);
  c.ClampPosX();
  c.ClampPosY();
  c.UpdateOnScreenState(groups);
  EXPECT_TRUE(c.TryActivate(groups));
}

struct JumpRow {
  const char* name;
  int falling, blocked, impact, fallCount;
  bool jumps;
};
const JumpRow kJumpRows[] = {
    {"standing", 0, 0, 0, 0, true},
    {"falling", 1, 0, 0, 0, false},
    {"blocked above", 0, 1, 0, 0, false},
    {"knocked back", 0, 0, 1, 0, false},
    {"no ground found yet", 0, 0, 0, 2, false},
};

class CharaJumpTest : public CharaClassTest {
 protected:
  // A ground character riding a block character in the row's state, no sound played yet.
  cChara& AddForJump(const JumpRow& row) {
    Sounds().clear();
    cChara& c = Add(Definition(0), 5, 5);
    c.m_bFalling = row.falling;
    c.m_bJumpBlocked = row.blocked;
    c.m_bImpact = row.impact;
    c.m_nFallCount = row.fallCount;
    c.m_bRiding = 1;
    return c;
  }
  // The jump of speed -6.5 and sound 3, or nothing.
  static void ExpectJumped(const cChara& c, bool jumps) {
    EXPECT_EQ(c.m_dVY, jumps ? -6.5 : 0.0);
    EXPECT_EQ(c.m_bJumping, jumps ? 1 : 0);
    EXPECT_EQ(c.m_bJumpRise, jumps ? 1 : 0);
    EXPECT_EQ(c.m_bRiding, jumps ? 0 : 1);
    EXPECT_EQ(Sounds(), jumps ? std::vector<int>{3} : std::vector<int>{});
  }
};

TEST_F(CharaJumpTest, AJumpIsRefusedWhileFallingBlockedOrKnockedBack) {
  for (const JumpRow& row : kJumpRows) {
    SCOPED_TRACE(row.name);
    cChara& c = AddForJump(row);
    cJumpControl jump;
    jump.m_dSpeed = -6.5;
    jump.m_nSound = 3;
    c.StartJump(jump);
    ExpectJumped(c, row.jumps);
    EXPECT_EQ(c.JumpRefusal() != 0, !row.jumps);
  }
}

// The jump command passes over a refused jump before it gathers the jump's
// settings: what it leaves must be what the character's own jump leaves,
// with the command's tick counted either way and its state kept.
TEST_F(CharaJumpTest, TheJumpCommandJumpsJustWhenTheCharacterWould) {
  for (const JumpRow& row : kJumpRows) {
    SCOPED_TRACE(row.name);
    cChara& c = AddForJump(row);
    c.m_bFixedScreenX = c.m_bFixedScreenY = 1;
    cCommandData data;
    data.m_nKind = kCmdJump;
    data.m_nSound = 3;
    cCommandInstance command;
    command.m_pCommand = &data;
    command.m_dSpeed = -6.5;
    command.m_nTime = 4;
    command.m_nRemain = 3;
    command.m_nTickCount = 2;
    EXPECT_EQ(CmdJump(CharaContext(), &c, &command), 0);
    ExpectJumped(c, row.jumps);
    EXPECT_EQ(c.m_bFixedScreenX + c.m_bFixedScreenY, 0);
    EXPECT_EQ(command.m_nTickCount, 3);
    EXPECT_EQ(command.m_nRemain, 3);
    EXPECT_EQ(command.m_dSpeed, -6.5);
    EXPECT_EQ(command.m_bBegun, 0);
  }
}

// Flows that each run one jump command of a height: which ran shows in the
// speed of the jump.
class CharaFlowTest : public CharaClassTest {
 protected:
  static cFlowData JumpFlow(int trigger, int height) {
    cFlowData flow;
    flow.m_nTrigger = static_cast<int8_t>(trigger);
    cCommandData& jump = flow.m_Commands.emplace_back();
    jump.m_nKind = kCmdJump;
    jump.m_Params = {0, 0, height, 0, 0};
    return flow;
  }
  cChara& WithFlows(std::vector<cFlowData> flows) {
    cCharaData d = Definition(0);
    d.m_Flows = std::move(flows);
    cChara& c = Add(d, 5, 5);
    c.m_bFalling = 0;
    c.TriggerFlows(kTriggerAlways);
    c.TriggerFlows(kTriggerDeath);
    return c;
  }
};

TEST_F(CharaFlowTest, ADeathPassStepsOnlyTheDeathFlows) {
  cChara& c = WithFlows({JumpFlow(kTriggerDeath, 8), JumpFlow(kTriggerAlways, 4)});
  EXPECT_EQ(c.RunFlows(true), 0);
  EXPECT_DOUBLE_EQ(c.m_dVY, c.JumpSpeedForHbl(8));
  cChara& d = WithFlows({JumpFlow(kTriggerDeath, 8), JumpFlow(kTriggerAlways, 4)});
  EXPECT_EQ(d.RunFlows(false), 0);
  EXPECT_DOUBLE_EQ(d.m_dVY, d.JumpSpeedForHbl(4));
}

TEST_F(CharaFlowTest, APassEndsAtOnceWhenTheLifeIsGoneOrTheCharacterRemoved) {
  cChara& dead = WithFlows({JumpFlow(kTriggerAlways, 4), JumpFlow(kTriggerAlways, 8)});
  dead.m_nHp = 0;
  EXPECT_EQ(dead.RunFlows(false), 1);
  EXPECT_DOUBLE_EQ(dead.m_dVY, dead.JumpSpeedForHbl(4));
  // A running death flow does not end an ordinary pass.
  cChara& dying = WithFlows({JumpFlow(kTriggerDeath, 4), JumpFlow(kTriggerAlways, 8)});
  dying.m_nHp = 0;
  EXPECT_EQ(dying.RunFlows(false), 1);
  EXPECT_DOUBLE_EQ(dying.m_dVY, dying.JumpSpeedForHbl(8));
  // Removed: even a death pass ends.
  cChara& removed = WithFlows({JumpFlow(kTriggerDeath, 4), JumpFlow(kTriggerDeath, 8)});
  removed.m_bRemoved = 1;
  EXPECT_EQ(removed.RunFlows(true), 1);
  EXPECT_DOUBLE_EQ(removed.m_dVY, removed.JumpSpeedForHbl(4));
}

// A routine behind a stand-in that only forwards to it: the flow pass does
// not know the stand-in, so a tick through it always runs in full.
template <cCommandExecutor Routine>
int32_t Forwarded(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return Routine(context, chara, command);
}

uint64_t FlowStateHash(const cChara& c) {
  cStateHash h;
  // The object's own fields hold its placement key, which differs.
  static_cast<const cCharaBaseFields&>(c).HashState(h);
  static_cast<const cFlowOwner&>(c).HashState(h);
  for (const cFlowInstance& flow : c.m_Flows) h(flow.m_nFirstOpen, flow.m_bAbort);
  h(c.m_bFixedScreenX, c.m_bFixedScreenY, c.m_dVX, c.m_dVY, c.m_bJumping, c.m_bJumpRise, c.m_Anim.m_nPattern,
    static_cast<uint64_t>(c.m_AnimeLayers.size()));
  return h.Value();
}

// The pass's quick ticks (a command partway through its time whose routine
// only counts: a wait, a refused jump) against every tick run in full: two
// characters start alike and take the same ticks, one with the table of
// routines as it is, the other with its routines behind stand-ins.
TEST_F(CharaFlowTest, QuickTicksLeaveWhatFullTicksLeave) {
  auto wait = [](int tenths, bool noWait = false) {
    cCommandData c;
    c.m_nKind = kCmdWait;
    c.m_nTime = static_cast<int16_t>(tenths);
    c.m_bNoWait = noWait ? 1 : 0;
    return c;
  };
  auto jump = [](int height, bool noWait = false) {
    cCommandData c;
    c.m_nKind = kCmdJump;
    c.m_Params = {0, 0, height, 0, 0};
    c.m_bNoWait = noWait ? 1 : 0;
    return c;
  };
  auto flow = [](std::vector<cCommandData> commands) {
    cFlowData f;
    f.m_nTrigger = kTriggerAlways;
    f.m_Commands = std::move(commands);
    return f;
  };
  struct Case {
    const char* name;
    std::vector<cFlowData> flows;
    // One a tick: 'f' falling (a jump is refused), '.' on the ground.
    std::string falling;
    int lifeGoneAt = -1;
    // Before this tick's pass the first flow is put in a state its commands
    // do not reach in these flows (as other commands may leave it).
    int pokeAt = -1;
    void (*poke)(cFlowInstance&) = nullptr;
    // The passes from this tick on are death passes.
    int deathFrom = -1;
  };
  // The last command done while an earlier one runs.
  auto lastDone = [](cFlowInstance& f) { f.m_Commands.back().m_bDone = 1; };
  // Back to the first command, which does not wait, partway through it.
  auto backToFirst = [](cFlowInstance& f) { f.m_nCurrent = 0; };
  auto pause = [](cFlowInstance& f) { f.Pause(); };
  auto stop = [](cFlowInstance& f) { f.m_bStopped = 1; };
  auto notRunning = [](cFlowInstance& f) { f.m_bRunning = 0; };
  // A linked animation due on the next tick.
  auto cue = [](cFlowInstance& f) { f.m_AnimeCues.push_back({f.m_nTicks + 1, 1, 0, 2, 6, 0}); };
  const Case cases[] = {
      {"a jump refused while falling, taken on the ground",
       {flow({jump(4)})},
       "ffff.fffffff.ff.ffffffffffff..fffff"},
      {"a wait, then a jump", {flow({wait(1), jump(3)})}, "fffffffff.ffffff.fffffffffffffff.ff"},
      {"a wait and a jump that do not wait",
       {flow({wait(1, true), jump(3, true), wait(1)})},
       "fffffff.fffffffffffff.fffff"},
      {"two flows",
       {flow({jump(4)}), flow({wait(1), jump(2), wait(2)})},
       "ffffffff.fffffffff.ffffffff..fffff"},
      {"the life gone partway", {flow({wait(2), jump(4)})}, "ffffffffffffff", 5},
      {"the last command done early", {flow({wait(2), jump(4)})}, "ffffffffff", -1, 3, lastDone},
      {"back to a command that does not wait",
       {flow({wait(2, true), jump(3, true), wait(1)})},
       "ffffffffff",
       -1,
       3,
       backToFirst},
      {"paused partway", {flow({wait(2), jump(4)})}, "fffffff", -1, 3, pause},
      {"stopped partway", {flow({wait(2), jump(4)})}, "fffffff", -1, 3, stop},
      {"a linked animation due", {flow({wait(2), jump(4)})}, "fffffff", -1, 3, cue},
      {"marked not running partway", {flow({wait(2), jump(4)})}, "fffffff", -1, 3, notRunning},
      {"death passes partway", {flow({wait(2), jump(4)})}, "fffffff", -1, -1, nullptr, 3},
  };
  // The linked animation's frames.
  const std::vector<cFrameTimingTable> tables = g_AnimeFrameTables;
  g_AnimeFrameTables.assign(2, {{1, 4, 0}, {-4, 0, 0}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cChara& quick = WithFlows(k.flows);
    cChara& full = WithFlows(k.flows);
    for (cChara* c : {&quick, &full})
      c->m_Anim.SetPatterns({{{1, 9, 0}, {kAnimLoop, 0, 0}}, {{2, 9, 0}, {kAnimLoop, 0, 0}}});
    EXPECT_EQ(FlowStateHash(quick), FlowStateHash(full));
    auto tick = [&](cChara& c, size_t t) {
      // A pass that runs to its end sets the standing pattern back.
      c.m_Anim.SetPattern(1, true);
      c.m_bFalling = k.falling[t] == 'f' ? 1 : 0;
      c.m_bFixedScreenX = c.m_bFixedScreenY = 1;
      if (static_cast<int>(t) == k.lifeGoneAt) c.m_nHp = 0;
      c.ResetTriggerMarks();
      c.TriggerFlows(kTriggerAlways);
      if (static_cast<int>(t) == k.pokeAt) k.poke(c.m_Flows.front());
      return c.RunFlows(k.deathFrom >= 0 && static_cast<int>(t) >= k.deathFrom);
    };
    for (size_t t = 0; t < k.falling.size(); ++t) {
      const int32_t quickEnd = tick(quick, t);
      const auto table = g_CommandExecutors;
      g_CommandExecutors[kCmdWait] = Forwarded<CmdNothing>;
      g_CommandExecutors[kCmdJump] = Forwarded<CmdJump>;
      const int32_t fullEnd = tick(full, t);
      g_CommandExecutors = table;
      EXPECT_EQ(quickEnd, fullEnd) << "tick " << t;
      EXPECT_EQ(FlowStateHash(quick), FlowStateHash(full)) << "tick " << t;
    }
  }
  g_AnimeFrameTables = tables;
}

TEST_F(CharaFlowTest, AnIdleCharacterStandsAndAScreenLockedOneTakesTheScroll) {
  for (int form : {0, 2}) {
    SCOPED_TRACE(form);
    cChara& c = Add(Definition(form), 5, 5);
    c.m_Anim.SetPatterns(
        {{{1, 9, 0}, {kAnimLoop, 0, 0}}, {{2, 9, 0}, {kAnimLoop, 0, 0}}, {{3, 9, 0}, {kAnimLoop, 0, 0}}});
    c.m_Anim.SetPattern(1, true);
    c.m_dMoveVX = 1;
    c.RunFlows(false);
    EXPECT_EQ(c.m_Anim.m_nPattern, 1);
    c.m_dMoveVX = 0;
    c.RunFlows(false);
    EXPECT_EQ(c.m_Anim.m_nPattern, form ? 2 : 0);
  }
  m_X.m_dSpeed = 1.5;
  m_Y.m_dSpeed = -0.5;
  cChara& ground = Add(Definition(0), 5, 5);
  cChara& flyer = Add(Definition(2), 5, 5);
  for (cChara* c : {&ground, &flyer}) {
    c->m_bScreenLocked = 1;
    c->m_dVY = 3;
    c->RunFlows(false);
    EXPECT_EQ(c->m_dVX, 1.5);
  }
  EXPECT_EQ(ground.m_dVY, 3);  // gravity keeps adding up
  EXPECT_EQ(flyer.m_dVY, -0.5);
  m_X.m_bHeld = 1;
  flyer.RunFlows(false);
  EXPECT_EQ(flyer.m_dVX, 0);
  // The project switch that turns screen-relative movement off.
  m_X.m_bHeld = 0;
  g_PlayField.m_bScrollCarryMode = true;
  flyer.RunFlows(false);
  EXPECT_EQ(flyer.m_dVX, 0);
  EXPECT_EQ(flyer.m_dVY, 0);
}

TEST_F(CharaClassTest, TheDropItemMarkBlinksOnACycleOf96Draws) {
  cItem drop;
  drop.m_nDef = 0;
  cChara& holder = Add(Definition(0), 5, 5, &drop);
  cChara& empty = Add(Definition(0), 5, 5);
  holder.m_bInView = empty.m_bInView = 1;
  ASSERT_NE(holder.GetDropItem(), nullptr);
  EXPECT_EQ(empty.GetDropItem(), nullptr);
  for (int draw = 1; draw <= 2 * kMarkCycle; ++draw) {
    const int inCycle = (draw - 1) % kMarkCycle + 1;
    EXPECT_EQ(holder.DrawCharaMark(nullptr), inCycle >= kMarkShownFrom) << "draw " << draw;
    EXPECT_FALSE(empty.DrawCharaMark(nullptr));
  }
  // Out of view the count does not go on.
  holder.m_bInView = 0;
  for (int draw = 0; draw < 70; ++draw) EXPECT_FALSE(holder.DrawCharaMark(nullptr));
  holder.m_bInView = 1;
  EXPECT_FALSE(holder.DrawCharaMark(nullptr));
}

}  // namespace
