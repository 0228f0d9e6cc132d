// The movement commands on characters of the small block map: the velocity
// routines, the common tail with inertia, and each movement kind run tick by
// tick through a flow installed as set-up installs it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "chara_fixture.h"
#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "platform/input/input_state.h"
#include "play/objects/aiming.h"
#include "project/command_data.h"
#include "project/command_kinds.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Builds a movement command with a fresh movement definition, which `set` may change before the
// command is installed. The time is in tenths of a second, six frames each: 3 becomes 18 ticks at
// S 1 and 36 at S 2. Tests of a missing definition reset m_pMove on the result.
cCommandData MoveCmd(uint8_t kind, int tenths, const std::function<void(cEdMove&)>& set = {}) {
  cCommandData c;
  c.m_nCategory = 0;
  c.m_nKind = kind;
  c.m_nTime = static_cast<int16_t>(tenths);
  c.m_Params.assign(5, 0);
  NewMoveDefinition(c.m_pMove);
  if (set) set(*c.m_pMove);
  return c;
}

// Runs commands without the game loop. The tests set up a character, install one command on it and
// read the velocity each tick leaves; the character's position is not advanced by that velocity,
// so a test that needs a path adds up the velocities itself.
class MoveCommandsTest : public CharaTest {
 protected:
  void SetUp() override {
    CharaTest::SetUp();
    SetSub(1);
  }
  void TearDown() override {
    // The sub-steps and the current character and flow live in a context that outlasts the test,
    // so they go back to one step and none before the base class tears down.
    CharaContext().m_nSubSteps = 1;
    CharaContext().ClearCurrent();
    CharaTest::TearDown();
  }
  // Sets the ticks per frame, S, for gravity and commands together. Start handlers turn times and
  // speeds into ticks with it, so it has to be called before Install.
  void SetSub(int b) {
    SetGravity(b, 0.4);
    CharaContext().m_nSubSteps = b;
  }

  // A character whose drawn 32 x 32 picture has its screen centre at (cx, cy).
  static void AtScreen(cCharaBase& c, int cx, int cy) {
    c.m_nDrawW = c.m_nDrawH = 32;
    // The rectangle's right and bottom are inclusive: centre 116 covers dots 100 to 131, which is
    // 32 dots.
    c.m_rcScreen = {cx - 16, cy - 16, cx + 15, cy + 15};
  }

  // One flow of one command on the character, installed as set-up installs
  // flows (the start handlers run); the command's instance, reset to run.
  static cCommandInstance& Install(TestChara& c, const cCommandData& command) {
    c.m_CharaData.m_Flows.assign(1, cFlowData{});
    c.m_CharaData.m_Flows[0].m_Commands.push_back(command);
    c.SetFlows(c.m_CharaData.m_Flows, false, -1);
    // The reference points into the character's own flows. Another Install on the same character
    // sets those flows anew, so a test is done with the earlier instance by then.
    cCommandInstance& ci = c.m_Flows[0].m_Commands[0];
    ci.Reset(CharaContext());
    return ci;
  }
  // One tick as a flow step runs it, the velocity starting from 0; 1 when
  // the command's time ran out.
  static int Tick(TestChara& c, cCommandInstance& ci) {
    // A command that moves nothing leaves the velocity as it was, so without this a still tick
    // would show the velocity of the tick before.
    c.m_dVX = c.m_dVY = 0;
    CharaContext().m_pCurChara = &c;
    CharaContext().m_pCurFlow = &c.m_Flows[0];
    const int done = ci.Tick(CharaContext());
    // The character and its flows belong to the test, so the context must not keep pointers to
    // them between ticks.
    CharaContext().ClearCurrent();
    return done;
  }
};

TEST_F(MoveCommandsTest, DirectionAndAngleVelocities) {
  struct Case {
    const char* name;
    int choice;
    int angle;
    bool right, floating, fixed;
    double vx, vy;
    // The facing a move asks for: 1 left, 2 right, 0 leave it as it is.
    int facing;
  };
  const double d = 2 * 0.7071067811865476;
  // Angles start at left and run clockwise on the screen, where y grows downward: 0 left, 90 up,
  // 180 right, 270 down. Up-right is 135, so 10 more is 145, giving about 1.64 right and 1.15 up
  // at speed 2.
  const double c145 = -2 * std::cos(145 * kPi / 180), s145 = -2 * std::sin(145 * kPi / 180);
  const Case cases[] = {
      {"up-left walking does not rise", 8, 0, true, false, false, -d, 0, 1},
      {"up-left floating", 8, 0, true, true, false, -d, -d, 1},
      {"forward facing left", 0, 0, false, false, false, -2, 0, 1},
      {"backward facing left", 1, 0, false, false, false, 2, 0, 2},
      {"forward Y facing left is up", 4, 0, false, true, false, 0, -2, 0},
      {"backward Y facing left is down", 5, 0, false, true, false, 0, 2, 0},
      {"up walking gives nothing", 6, 0, true, false, false, 0, 0, 0},
      {"a fixed facing is not turned", 2, 0, true, false, true, -2, 0, 0},
      {"up-right by 10 degrees is 145", 10, 10, true, true, false, c145, s145, 2},
      {"right by 90 degrees is down", 3, 90, true, true, false, 0, 2, 2},
      {"an unknown choice", 13, 0, true, true, false, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestChara c;
    c.m_bFacingRight = k.right;
    c.m_bFloating = k.floating;
    c.m_CharaData.m_bFixedFacing = k.fixed;
    // All three results start at 9, so a path that leaves one unwritten shows up, above all for
    // the unknown choice, which has to write zeros.
    double vx = 9, vy = 9;
    int32_t facing = 9;
    if (k.angle == 0)
      c.DirectionVelocity(vx, vy, facing, 2.0, k.choice);
    else
      c.AngleVelocity(vx, vy, facing, 2.0, k.choice, k.angle);
    EXPECT_NEAR(vx, k.vx, 1e-12);
    EXPECT_NEAR(vy, k.vy, 1e-12);
    EXPECT_EQ(facing, k.facing);
  }
  // The diagonal share is the exact one.
  TestChara c;
  double vx, vy;
  int32_t facing;
  c.DirectionVelocity(vx, vy, facing, 2.0, 8);
  // The tolerance of 1e-12 above would accept a share cut after thirteen decimals; this exact
  // comparison does not.
  EXPECT_EQ(vx, -1.4142135623730951);
}

TEST_F(MoveCommandsTest, DirectionCodes) {
  struct Case {
    int choice;
    bool right;
    int input;  // the flow's input direction: 1 left .. 8 down-right
    // False drops the vertical part of a diagonal: input 5, up-left, gives 8 with it and 2, plain
    // left, without it. Straight up, input 3, still gives 6.
    bool vertical;
    // The resolved code uses the numbers of the fixed choices: 2 left, 3 right, 6 up, 7 down, 8
    // up-left, 10 up-right.
    int code;
  };
  // Choices 0, 1, 4 and 5 depend on the facing, with forward Y being down when facing right and up
  // when facing left. Choice 12 takes the input direction; for 0 and 9, which are no direction, it
  // falls back on forward, so 0 facing left gives 2.
  const Case cases[] = {
      {0, true, 0, true, 3},   {0, false, 0, true, 2},   {1, false, 0, true, 3},  {1, true, 0, true, 2},
      {4, true, 0, true, 7},   {4, false, 0, true, 6},   {5, false, 0, true, 7},  {2, true, 0, true, 2},
      {9, true, 0, false, 9},  {11, true, 0, false, 11}, {12, true, 5, true, 8},  {12, true, 5, false, 2},
      {12, true, 8, false, 3}, {12, true, 3, false, 6},  {12, false, 0, true, 2}, {12, true, 9, true, 3},
  };
  TestChara c;
  cFlowInstance flow;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "choice " << k.choice << " input " << k.input);
    c.m_bFacingRight = k.right;
    flow.m_nInputDir = k.input;
    // Choice 12 reads the input direction from the current flow, so the flow has to be in the
    // context before the call.
    CharaContext().m_pCurFlow = &flow;
    EXPECT_EQ(c.ResolveDirection(k.choice, false, k.vertical), k.code);
    CharaContext().ClearCurrent();
  }
  // Live: the input direction of player 0 now, not the flow's.
  ASSERT_FALSE(g_InputRecords.empty());
  cInputState& input = g_InputRecords.front();
  input.m_wDirection = 2 | 4;  // up-right
  input.UpdateKeyHistories();
  // The flow says left while the key state says up-right, so the results below tell which of the
  // two was read: 10 and 3 come from the keys, 2 from the flow.
  flow.m_nInputDir = 1;
  CharaContext().m_pCurFlow = &flow;
  EXPECT_EQ(c.ResolveDirection(12, true, true), 10);
  EXPECT_EQ(c.ResolveDirection(12, true, false), 3);
  EXPECT_EQ(c.ResolveDirection(12, false, true), 2);
  CharaContext().ClearCurrent();
  // The input record is global, so the release is recorded too, or later tests would find up-right
  // still held.
  input.m_wDirection = 0;
  input.UpdateKeyHistories();
}

TEST_F(MoveCommandsTest, PointVelocities) {
  struct Case {
    const char* name;
    int ref;
    double x, y, speed;
    std::function<void(cEdMove&)> set;
    double vx, vy;
    // A facing of -1 marks the case that runs with a fixed facing, where the expected result is 0.
    // Remaining is the ticks left to the point, or the untouched 77 where the routine must not set
    // it.
    int facing, remaining;
  };
  // The character's centre is (436, 386) on the map, its spawn (500, 386);
  // the view's top-left is at (320, 320).
  const Case cases[] = {
      {"relative", 1, 30, 40, 5, {}, 3, 4, 2, 10},
      {"from the spawn point", 0, 0, 0, 5, {}, 5, 0, 2, 12},
      {"absolute", 2, 100, 70, 5, {}, 0, 5, 0, 4},
      {"screen", 3, 40, 50, 5, {}, -5, 0, 1, 12},
      {"x locked", 1, 30, 40, 5, [](cEdMove& m) { m.m_bLockX = 1; }, 0, 4, 0, 10},
      {"y unused", 1, 30, 40, 5, [](cEdMove& m) { m.m_bUseY = 0; }, 5, 0, 2, 6},
      {"arrived", 1, 3, 4, 10, [](cEdMove& m) { m.m_bCheckArrival = 1; }, 0, 0, 0, 0},
      {"fixed facing", 1, -30, 40, 5, {}, -3, 4, -1, 10},
      {"no time from the distance", 1, 30, 40, 5, [](cEdMove& m) { m.m_bTimeFromDistance = 0; }, 3, 4, 2, 77},
      {"already there", 1, 0, 0, 5, {}, 0, 0, 0, 77},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestChara c;
    AtScreen(c, 116, 66);
    c.m_dSpawnX = 500;
    c.m_dSpawnY = 386;
    const bool fixed = k.facing < 0;
    c.m_CharaData.m_bFixedFacing = fixed;
    cEdMove move;
    move.m_nPointRef = static_cast<int8_t>(k.ref);
    if (k.set) k.set(move);
    double vx = 9, vy = 9;
    // 77 is no result of any distance here, so finding it afterwards means the time was left
    // alone.
    int32_t facing = 9, remaining = 77;
    c.PointVelocity(vx, vy, facing, k.speed, k.x, k.y, move, remaining);
    EXPECT_NEAR(vx, k.vx, 1e-12);
    EXPECT_NEAR(vy, k.vy, 1e-12);
    EXPECT_EQ(facing, fixed ? 0 : k.facing);
    EXPECT_EQ(remaining, k.remaining);
  }
}

TEST_F(MoveCommandsTest, AimingAtAnOffsetPoint) {
  TestChara target;
  AtScreen(target, 100, 50);
  struct Case {
    const char* name;
    bool definition, lockX, lockY;
    double x, y;
  };
  // The target's centre is (100, 50) and the offset (10, 20), so the full result is (110, 70). A
  // locked axis loses its offset and keeps the target's own coordinate; with both locked, x still
  // gets its offset.
  const Case cases[] = {
      {"both axes", true, false, false, 110, 70},
      {"locked on y: x only", true, false, true, 110, 50},
      {"locked on x: y only", true, true, false, 100, 70},
      {"locked on both: x only", true, true, true, 110, 50},
      {"no definition", false, false, false, 110, 70},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cCommandData command = MoveCmd(kCmdHomingMove, 1, [&k](cEdMove& m) {
      m.m_bLockX = k.lockX;
      m.m_bLockY = k.lockY;
    });
    // Without a definition there are no locks to read, and the offset applies on both axes.
    if (!k.definition) command.m_pMove.reset();
    cCommandInstance ci;
    ci.m_pCommand = &command;
    ci.m_nTargetX = 10;
    ci.m_nTargetY = 20;
    double x = 0, y = 0;
    OffsetPoint(target, x, y, ci);
    EXPECT_EQ(x, k.x);
    EXPECT_EQ(y, k.y);
  }

  // Arriving needs the movement's own stop on arrival; it places the mover
  // and ends its velocity.
  for (int stop : {0, 1}) {
    SCOPED_TRACE(stop);
    TestChara c;
    Place(c, CellX(10), CellY(10), 32, 32);
    c.m_nDrawW = c.m_nDrawH = 32;
    // The screen centre comes from the rectangle, which has to be refreshed after the placing,
    // before the aim is derived from it.
    c.UpdateScreenRect();
    cCommandData command = MoveCmd(kCmdHomingMove, 1, [stop](cEdMove& m) { m.m_bCheckArrival = stop; });
    cCommandInstance ci;
    ci.m_pCommand = &command;
    ci.m_dSpeed = 5;
    // Three dots away at speed 5, the point lies within one tick's move, which is what counts as
    // arriving.
    const double toX = c.ScreenCenterX() + 3, toY = c.ScreenCenterY();
    MoveTowardPoint(c, ci, &target, toX, toY, false, true);
    EXPECT_EQ(ci.m_dVelocityX, stop ? 0.0 : 5.0);
    EXPECT_EQ(ci.m_nDirResult, 2);
    // With the stop the mover itself has been placed on the point, which shows in the screen
    // centre after a refresh. Without it only the velocity was set, and the centre is still 3 dots
    // short.
    c.UpdateScreenRect();
    EXPECT_EQ(c.ScreenCenterX(), stop ? toX : toX - 3);
  }
}

TEST_F(MoveCommandsTest, StraightMoves) {
  // To a point 20 dots to the right at 2 dots a tick, stopping on arrival:
  // ten ticks, whatever the command's own time.
  {
    TestChara c;
    AtScreen(c, 116, 66);
    // Characters have a fixed facing by default, and a move turns them only when this is cleared.
    c.m_CharaData.m_bFixedFacing = 0;
    cCommandInstance& ci = Install(c, MoveCmd(kCmdStraightMove, 50, [](cEdMove& m) {
                                     m.m_nPointMode = 1;
                                     m.m_nPointRef = 1;
                                     m.m_nTargetDotX = 20;
                                     m.m_nSpeed = 20;
                                     m.m_bCheckArrival = 1;
                                   }));
    double moved = 0;
    int ticks = 0;
    // The command's own time is 50 tenths, 300 ticks, so a missed arrival would end there with the
    // wrong count, and the limit of 400 stops a command that does not end at all.
    for (int done = 0; !done && ticks < 400; ++ticks) {
      done = Tick(c, ci);
      moved += c.m_dVX;
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_DOUBLE_EQ(moved, 20.0);
    EXPECT_EQ(c.m_bFacingRight, 1);
    EXPECT_EQ(c.m_bMoved, 1);
  }
  // A walker's up-left move neither rises nor falls.
  {
    TestChara c;
    c.m_CharaData.m_bFixedFacing = 0;
    c.m_bFacingRight = 1;
    cCommandInstance& ci = Install(c, MoveCmd(kCmdStraightMove, 1, [](cEdMove& m) {
                                     m.m_nDirection = 8;
                                     m.m_nSpeed = 20;
                                   }));
    Tick(c, ci);
    EXPECT_EQ(c.m_dVX, -1.4142135623730951);
    EXPECT_EQ(c.m_dVY, 0.0);
    EXPECT_EQ(c.m_bFacingRight, 0);
  }
  // With a fixed facing, a turn reverses a move that reverses on turns.
  for (int reverse : {0, 1}) {
    SCOPED_TRACE(reverse);
    TestChara c;
    c.m_bFacingRight = 1;
    cCommandInstance& ci = Install(c, MoveCmd(kCmdStraightMove, 1, [reverse](cEdMove& m) {
                                     m.m_nDirection = 0;
                                     m.m_nSpeed = 10;
                                     m.m_bReverseOnTurn = static_cast<int8_t>(reverse);
                                   }));
    Tick(c, ci);
    EXPECT_EQ(c.m_dVX, 1.0);
    // The character is turned from outside, not by the move. Forward was resolved to right at the
    // start, so without the reversal the velocity stays 1 although the character now faces left.
    c.m_bFacingRight = 0;
    Tick(c, ci);
    EXPECT_EQ(c.m_dVX, reverse ? -1.0 : 1.0);
    // The facing has not changed since the last tick, so the move must not reverse a second time.
    Tick(c, ci);
    EXPECT_EQ(c.m_dVX, reverse ? -1.0 : 1.0);
  }
}

TEST_F(MoveCommandsTest, TheCommonTail) {
  // Inertia: the own speed accelerates by v / b / 60 toward the top speed.
  struct Case {
    const char* name;
    double own, v, turn, top;
    double ownAfter;
    int friction;
  };
  // At S 1 a velocity of 60 adds 1 a tick. From 4.5 that would be 5.5 and is held at 5. Against
  // the own speed the change is multiplied by the turn factor: 2 - 1 * 0.5 is 1.5, and 2 - 10 is
  // held at -5. A factor that is not finite leaves the own speed alone. The friction flag is set
  // beforehand; it survives a turn and is cleared otherwise.
  const Case cases[] = {
      {"from rest", 0, 60, 1, 5, 1, 0},
      {"held at the top speed", 4.5, 60, 1, 5, 5, 0},
      {"turning by the factor", 2, -60, 0.5, 5, 1.5, 1},
      {"turning past the top speed", 2, -600, 1, 5, -5, 1},
      {"no velocity", 1, 0, 1, 5, 1, 0},
      {"a damaged turn factor", 2, -60, std::numeric_limits<double>::infinity(), 5, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestChara c;
    c.m_dMoveVX = k.own;
    c.m_bFrictionX = 1;
    cEdMove move;
    move.m_bInertia = 1;
    move.m_dTurnFactor = k.turn;
    cCommandInstance ci;
    ci.m_dSpeed2 = k.top;
    c.ApplyMoveVelocity(k.v, 0, 0, ci, move, false);
    EXPECT_DOUBLE_EQ(c.m_dMoveVX, k.ownAfter);
    EXPECT_EQ(c.m_bFrictionX, k.friction);
    // With inertia the move goes into the character's own speed and adds nothing to this tick's
    // velocity.
    EXPECT_EQ(c.m_dVX, 0.0);
  }

  // Facing, the walking patterns, and velocities that are not numbers.
  TestChara c;
  // Four looping patterns, so that the number chosen by a move can be read back: 1 after a walking
  // move, 3 when floating without velocity.
  c.m_Anim.SetPatterns({{{1, 9, 0}, {kAnimLoop, 0, 0}},
                        {{2, 9, 0}, {kAnimLoop, 0, 0}},
                        {{3, 9, 0}, {kAnimLoop, 0, 0}},
                        {{4, 9, 0}, {kAnimLoop, 0, 0}}});
  c.m_Anim.SetPattern(0, true);
  cCommandInstance ci;
  cEdMove move;
  c.m_bFacingRight = 0;
  c.ApplyMoveVelocity(1, 1, 2, ci, move, false);  // fixed by default
  EXPECT_EQ(c.m_bFacingRight, 0);
  EXPECT_EQ(c.m_dVX, 1.0);
  EXPECT_EQ(c.m_dVY, 1.0);
  EXPECT_EQ(c.m_Anim.m_nPattern, 1);
  // The last argument turns the character even though its facing is fixed.
  c.ApplyMoveVelocity(0, 0, 2, ci, move, true);
  EXPECT_EQ(c.m_bFacingRight, 1);
  move.m_bKeepFacing = 1;
  // Keeping the facing wins over that argument: asked to face left, the character still faces
  // right.
  c.ApplyMoveVelocity(0, 0, 1, ci, move, true);
  EXPECT_EQ(c.m_bFacingRight, 1);
  c.m_bFloating = 1;
  c.ApplyMoveVelocity(0, 0, 0, ci, move, false);
  EXPECT_EQ(c.m_Anim.m_nPattern, 3);
  c.m_bMoved = 0;
  move.m_bNoWalkAnim = 1;
  c.m_bFloating = 0;
  // One value that is not finite is enough to spoil a position, so such a move is dropped: the
  // velocity stays at the 1 from the first call and the character does not count as moved. Nor
  // does the pattern leave 3 though the character no longer floats.
  c.ApplyMoveVelocity(std::nan(""), std::numeric_limits<double>::infinity(), 0, ci, move, false);
  EXPECT_EQ(c.m_bMoved, 0);
  EXPECT_EQ(c.m_Anim.m_nPattern, 3);
  EXPECT_EQ(c.m_dVX, 1.0);
  EXPECT_EQ(c.m_dVY, 1.0);
}

TEST_F(MoveCommandsTest, GroundTurnBack) {
  // Ground lies under columns 0 to 5, so a walker on columns 5 and 6 has its right foot over the
  // gap and one on -1 and 0 its left foot.
  Row(20, 0, 5);
  struct Case {
    const char* name;
    int col;  // the walker spans this column and the next
    bool right;
    bool pushed;
    double ridden;  // the ridden block's move d, NaN none
    double vx;
    int facing;
  };
  const double none = std::nan("");
  // At a ledge the velocity keeps its old direction and just the facing result turns; a push
  // reverses both at once. The ridden block's move is added to a pushed walker, twice when it runs
  // against the walker's facing: -2 + 2 * -3 is -8, but 2 - 3 is -1.
  const Case cases[] = {
      {"right foot over the gap", 5, true, false, none, 2, 1},
      {"both feet on the ground", 3, true, false, none, 2, 0},
      {"left foot over the gap", -1, false, false, none, -2, 2},
      {"pushed", 3, true, true, none, -2, 1},
      {"pushed facing left", 3, false, true, none, 2, 2},
      {"pushed against the ride", 3, true, true, -3, -8, 1},
      {"pushed with the ride", 3, false, true, -3, -1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Some cases add a player as the ridden block, and the next case must not find it.
    g_Players.clear();
    TestChara c;
    // Starting half a cell in, 32 dots reach into the next column, and 8 + 24 dots down puts the
    // feet exactly on top of row 20.
    Place(c, CellX(k.col) + 16, CellY(19) + 8, 32, 24);
    ASSERT_EQ(c.m_nRightCol, c.m_nCol + 1);
    c.m_bFacingRight = k.right;
    c.m_bPushed = k.pushed;
    if (!std::isnan(k.ridden)) {
      cPlayer& block = AddHero(10, 10);
      // The ride is the block's present x less the left edge remembered in m_RiddenBox: 497 - 500
      // is -3.
      block.m_dX = 500 + k.ridden;
      c.m_nRiddenKey = block.m_nKey;
      c.m_RiddenBox.m_dLeft = 500;
    } else {
      // No player is left after the clear, so this key finds no block and no ride is added.
      c.m_nRiddenKey = 12345;
    }
    cCommandInstance ci;
    ci.m_dSpeed = 2;
    c.TurnBackVelocity(ci);
    EXPECT_DOUBLE_EQ(ci.m_dVelocityX, k.vx);
    EXPECT_EQ(ci.m_dVelocityY, 0.0);
    EXPECT_EQ(ci.m_nDirResult, k.facing);
    // The push is used up by the call, so it turns the walker once.
    EXPECT_EQ(c.m_bPushed, 0);
  }

  // At the ledge the walker turns (even with its facing fixed) and walks
  // back from the next tick on; knocked back, it keeps its way.
  TestChara c;
  Place(c, CellX(5) + 16, CellY(19) + 8, 32, 24);
  c.m_bFacingRight = 1;
  cCommandInstance& ci = Install(c, MoveCmd(kCmdGroundTurnMove, 10, [](cEdMove& m) { m.m_nSpeed = 10; }));
  Tick(c, ci);
  EXPECT_EQ(c.m_dVX, 1.0);
  EXPECT_EQ(c.m_bFacingRight, 0);
  // The walker has not been moved and its right foot is still over the gap, but facing left it
  // looks at its left foot, which has ground.
  Tick(c, ci);
  EXPECT_EQ(c.m_dVX, -1.0);
  c.m_bFacingRight = 1;
  // Same place and facing as on the first tick, which turned the walker; the knock-back speed
  // alone makes the difference.
  c.m_dExtSpeedX = -3;
  Tick(c, ci);
  EXPECT_EQ(c.m_dVX, 1.0);
  EXPECT_EQ(c.m_bFacingRight, 1);
  c.m_bFloating = 1;
  Tick(c, ci);
  EXPECT_EQ(c.m_dVX, 0.0);
}

TEST_F(MoveCommandsTest, CircleSetUp) {
  struct Case {
    const char* name;
    int b;
    int radius, start, end, speedMode, tenths, speed;  // speed in tenths per frame
    bool mirrored;
    int dir;
    // The radius in dots, the start angle and the end angle, as the start handler leaves them in
    // the work values.
    int work0, work1, work2;
    double speedAfter;
    int time, dirAfter;
  };
  // The radius counts in steps of 16 dots and is capped at 20 steps. Mode 0 derives the speed: 360
  // degrees in 36 ticks is 10 a tick. Mode 1 derives the time: 90 degrees at 2 a tick is 45 ticks.
  // At S 2 the radius, end angle and time double and the speed halves. The mirrored case moves
  // both angles on by 180 and flips the sense.
  const Case cases[] = {
      {"speed from the sweep", 1, 2, 0, 360, 0, 6, 10, false, 0, 32, 0, 360, 10, 36, 0},
      {"by S", 2, 2, 0, 360, 0, 6, 10, false, 1, 64, 0, 720, 5, 72, 1},
      {"radius 25 is 20", 1, 25, 0, 360, 0, 6, 10, false, 0, 320, 0, 360, 10, 36, 0},
      {"time 0 sweeps at once", 1, 2, 0, 90, 0, 0, 10, false, 0, 32, 0, 90, 90, 0, 0},
      {"time from the sweep", 1, 2, 90, 0, 1, 6, 20, false, 0, 32, 90, 0, 2, 45, 0},
      {"speed 0 keeps the time", 1, 2, 0, 90, 1, 6, 0, false, 0, 32, 0, 90, 0, 36, 0},
      {"mirrored", 1, 2, 0, 90, 0, 6, 10, true, 0, 32, 180, 270, 2.5, 36, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetSub(k.b);
    TestChara c;
    // The start handler reads the facing of the character data, so it has to be set before
    // Install.
    c.m_CharaData.m_nFacing = k.mirrored ? 1 : 0;
    cCommandInstance& ci = Install(c, MoveCmd(kCmdCircleMove, k.tenths, [&k](cEdMove& m) {
                                     m.m_nRadius = static_cast<int16_t>(k.radius);
                                     m.m_nAngle = static_cast<int16_t>(k.start);
                                     m.m_nDistance = static_cast<int16_t>(k.end);
                                     m.m_nSpeedMode = static_cast<int8_t>(k.speedMode);
                                     m.m_nSpeed = static_cast<int16_t>(k.speed);
                                     m.m_nDirection = static_cast<int8_t>(k.dir);
                                   }));
    EXPECT_EQ(ci.m_nWork[0], k.work0);
    EXPECT_EQ(ci.m_nWork[1], k.work1);
    EXPECT_EQ(ci.m_nWork[2], k.work2);
    EXPECT_DOUBLE_EQ(ci.m_dSpeed, k.speedAfter);
    EXPECT_EQ(ci.m_nTime, k.time);
    EXPECT_EQ(ci.m_nDir, k.dirAfter);
  }
}

TEST_F(MoveCommandsTest, CirclesCloseAndRadiusZeroStands) {
  for (int sense : {0, 1}) {
    SCOPED_TRACE(sense);
    TestChara c;
    c.m_bFloating = 1;
    cCommandInstance& ci = Install(c, MoveCmd(kCmdCircleMove, 6, [sense](cEdMove& m) {
                                     m.m_nRadius = 2;  // 32 dots
                                     m.m_nDistance = 360;
                                     m.m_nDirection = static_cast<int8_t>(sense);
                                   }));
    double x = 0, y = 0, minX = 0, maxX = 0, maxY = 0, minY = 0;
    for (int t = 0; t < 36; ++t) {
      Tick(c, ci);
      x += c.m_dVX;
      y += c.m_dVY;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
      // Nine ticks of 10 degrees have run, a quarter of the circle. The character should be about
      // 32 dots above or below its start, and up is negative y.
      if (t == 8) {
        EXPECT_LT(sense == 0 ? y : -y, -20);  // a quarter turn: sense 0 goes up
      }
    }
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    // The diameter is 64 dots; the slack allows for a circle walked in 36 straight steps.
    EXPECT_NEAR(maxX - minX, 64, 6);
    EXPECT_NEAR(maxY - minY, 64, 6);
  }
  TestChara c;
  c.m_bFloating = 1;
  // The radius is left at its default of 0, so the sweep runs without moving the character.
  cCommandInstance& ci = Install(c, MoveCmd(kCmdCircleMove, 6, [](cEdMove& m) { m.m_nDistance = 360; }));
  Tick(c, ci);
  EXPECT_EQ(c.m_dVX, 0.0);
  EXPECT_EQ(c.m_dVY, 0.0);
  EXPECT_EQ(c.m_bMoved, 0);
}

TEST_F(MoveCommandsTest, HomingFollowsThePathLate) {
  struct Case {
    int b, intervalFrames;
    // Without an interval the new place is used on the very next tick. With one it takes twice the
    // interval: 10 frames at S 2 are 20 ticks, and the flyer turns at tick 40.
    int firstLeftTick;  // the first tick aimed at the target's new place
  };
  // The target is right of the flyer at tick 0 and left of it from then on.
  for (const Case& k : {Case{1, 0, 1}, Case{2, 0, 1}, Case{2, 10, 40}, Case{1, 3, 6}}) {
    SCOPED_TRACE(testing::Message() << "S " << k.b << " interval " << k.intervalFrames);
    SetSub(k.b);
    TestChara target;
    AtScreen(target, 300, 100);
    TestChara c;
    AtScreen(c, 100, 100);
    c.m_bFloating = 1;
    c.m_pTarget = &target;
    cCommandInstance& ci = Install(c, MoveCmd(kCmdHomingMove, 100, [&k](cEdMove& m) {
                                     m.m_nRadius = static_cast<int16_t>(k.intervalFrames);
                                     // Speeds are in tenths of a dot per frame, so scaling by S
                                     // gives one dot a tick in all the cases.
                                     m.m_nSpeed = static_cast<int16_t>(10 * k.b);
                                   }));
    EXPECT_EQ(ci.m_nWork[0], k.intervalFrames * k.b);
    for (int t = 0; t < 60; ++t) {
      Tick(c, ci);
      if (t == 0) AtScreen(target, 0, 100);
      EXPECT_DOUBLE_EQ(c.m_dVX, t < k.firstLeftTick ? 1.0 : -1.0) << "tick " << t;
    }
  }
  // Without a target, or with a dead one, nothing moves.
  TestChara c;
  c.m_bFloating = 1;
  cCommandInstance& ci = Install(c, MoveCmd(kCmdHomingMove, 10));
  Tick(c, ci);
  EXPECT_EQ(c.m_bMoved, 0);
  TestChara target;
  // A dead target is treated like none, although the pointer is set.
  target.m_bDead = 1;
  c.m_pTarget = &target;
  Tick(c, ci);
  EXPECT_EQ(c.m_bMoved, 0);
}

TEST_F(MoveCommandsTest, ChargeKeepsItsFirstAim) {
  TestChara target;
  AtScreen(target, 100, 0);
  TestChara c;
  AtScreen(c, 0, 0);
  c.m_bFloating = 1;
  c.m_pTarget = &target;
  cCommandInstance& ci = Install(c, MoveCmd(kCmdChargeMove, 10, [](cEdMove& m) { m.m_nSpeed = 20; }));
  Tick(c, ci);
  EXPECT_DOUBLE_EQ(c.m_dVX, 2.0);
  // The aim was taken on the first tick, so moving the target below the character changes nothing
  // from here on.
  AtScreen(target, 0, 100);
  Tick(c, ci);
  EXPECT_DOUBLE_EQ(c.m_dVX, 2.0);
  EXPECT_DOUBLE_EQ(c.m_dVY, 0.0);

  // Turned by 90 degrees: the aim to the right becomes down, at the same speed.
  AtScreen(target, 100, 0);
  // A newly installed charge aims afresh, so the target is put back to the right first.
  cCommandInstance& turned = Install(c, MoveCmd(kCmdChargeMove, 10, [](cEdMove& m) {
                                       m.m_nSpeed = 20;
                                       m.m_nAngle = 90;
                                       m.m_bMirrorAngle = 0;
                                     }));
  Tick(c, turned);
  EXPECT_NEAR(c.m_dVX, 0.0, 1e-12);
  EXPECT_NEAR(c.m_dVY, 2.0, 1e-12);

  // No target: no velocity, and no movement on the first tick.
  c.m_pTarget = nullptr;
  cCommandInstance& alone = Install(c, MoveCmd(kCmdChargeMove, 10, [](cEdMove& m) { m.m_nSpeed = 20; }));
  // The left-over velocity shows that the first tick writes zero when there is no target instead
  // of carrying on with the old value.
  alone.m_dVelocityX = 5;
  c.m_bMoved = 0;
  Tick(c, alone);
  EXPECT_EQ(alone.m_dVelocityX, 0.0);
  EXPECT_EQ(c.m_bMoved, 0);
}

TEST_F(MoveCommandsTest, StartersWithTimeOrSpeedZero) {
  // Time from the distance (mode 2) at speed 0 keeps the command's time; speed
  // from the distance (mode 1) in time 0 covers the distance in the one run.
  TestChara c;
  cCommandInstance& still = Install(c, MoveCmd(kCmdStraightMove, 5, [](cEdMove& m) {
                                      m.m_nSpeedMode = 2;
                                      m.m_nSpeed = 0;
                                      m.m_nDistance = 4;
                                    }));
  // Distance over speed would divide by 0 here, so the 5 tenths stand as 30 ticks.
  EXPECT_EQ(still.m_nTime, 30);
  cCommandInstance& once = Install(c, MoveCmd(kCmdStraightMove, 0, [](cEdMove& m) {
                                     m.m_nSpeedMode = 1;
                                     m.m_nDistance = 4;  // half blocks
                                     m.m_nDirection = 3;
                                   }));
  // Four half blocks are 4 * 16 = 64 dots, all covered in one tick because there is no time to
  // divide them over.
  EXPECT_EQ(once.m_dSpeed, 64.0);
  Tick(c, once);
  EXPECT_EQ(c.m_dVX, 64.0);
  cCommandInstance& homing = Install(c, MoveCmd(kCmdHomingMove, 0, [](cEdMove& m) {
                                       m.m_nSpeedMode = 1;
                                       m.m_nDistance = 2;
                                     }));
  EXPECT_EQ(homing.m_dSpeed, 32.0);
}

TEST_F(MoveCommandsTest, AMissingDefinitionMovesNothing) {
  // Relies on the movement kinds being numbered without gaps from the straight move to the screen
  // avoidance.
  for (uint8_t kind = kCmdStraightMove; kind <= kCmdScreenAvoidMove; ++kind) {
    SCOPED_TRACE(static_cast<int>(kind));
    TestChara c;
    TestChara target;
    // With a live target in place, standing still can only come from the missing definition.
    c.m_pTarget = &target;
    cCommandData command = MoveCmd(kind, 3);
    command.m_pMove.reset();
    cCommandInstance& ci = Install(c, command);
    // The time belongs to the command, not to its movement definition, so 3 tenths still give 18
    // ticks and the command runs on without moving.
    EXPECT_EQ(ci.m_nTime, 18);
    EXPECT_EQ(ci.m_dSpeed, 0.0);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Tick(c, ci), 0);
    EXPECT_EQ(c.m_dVX, 0.0);
    EXPECT_EQ(c.m_bMoved, 0);
  }
}

TEST_F(MoveCommandsTest, StopAndTurn) {
  TestChara c;
  c.m_dExtSpeedX = c.m_dExtSpeedY = c.m_dMoveVX = c.m_dMoveVY = c.m_dVX = c.m_dVY = 1;
  c.m_bFixedScreenX = c.m_bFixedScreenY = 1;
  cCommandInstance stop;
  CmdStopMove(CharaContext(), &c, &stop);
  for (double v : {c.m_dExtSpeedX, c.m_dExtSpeedY, c.m_dMoveVX, c.m_dMoveVY, c.m_dVX, c.m_dVY})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(c.m_bFixedScreenX + c.m_bFixedScreenY, 0);
  EXPECT_EQ(c.m_bGravityOff, 1);

  SetSub(2);
  cCommandData turn = MoveCmd(kCmdTurn, 1);
  // Turning takes its choice from the parameters, 1 for right and 2 for toward the target, and
  // works without a movement definition.
  turn.m_pMove.reset();
  turn.m_nSound = 3;
  turn.m_Params[0] = 1;  // face right
  // Not for a character that movement turns.
  c.m_CharaData.m_bFixedFacing = 0;
  c.m_bFacingRight = 0;
  cCommandInstance& free = Install(c, turn);
  Tick(c, free);
  EXPECT_EQ(c.m_bFacingRight, 0);
  EXPECT_TRUE(Sounds().empty());
  // Repeated every tenth of a second (12 ticks at S 2).
  c.m_CharaData.m_bFixedFacing = 1;
  turn.m_nTime = 5;
  cCommandInstance& fixed = Install(c, turn);
  for (int t = 0; t < 13; ++t) {
    // Turned away after the first turn, the character has to stay that way until tick 12, which
    // shows that the ticks between do not turn it. Thirteen ticks hold two turns and so two
    // sounds.
    if (t == 1) c.m_bFacingRight = 0;
    Tick(c, fixed);
    EXPECT_EQ(c.m_bFacingRight, t == 0 || t == 12 ? 1 : 0) << t;
  }
  EXPECT_EQ(Sounds(), (std::vector<int>{3, 3}));
  // Toward a target that is not there: waits without counting or sounds.
  Sounds().clear();
  turn.m_Params[0] = 2;
  cCommandInstance& toward = Install(c, turn);
  Tick(c, toward);
  // The count stays at 0 while there is no target, so the turn is still due on the first tick that
  // has one.
  EXPECT_EQ(toward.m_nTickCount, 0);
  TestChara target;
  // The last turn left the character facing right, so a target to its left makes the new turn
  // visible.
  target.m_dX = c.m_dX - 100;
  c.m_pTarget = &target;
  Tick(c, toward);
  EXPECT_EQ(c.m_bFacingRight, 0);
  EXPECT_EQ(Sounds(), (std::vector<int>{3}));
}

TEST_F(MoveCommandsTest, ScreenAvoidance) {
  struct Case {
    const char* name;
    int dir, left, top;
    double scroll;
    double vx, vy;
  };
  // The screen is 640 x 480. A picture from 620 to 651 crosses the right edge and is sent left at
  // 1 dot a tick; one inside gets no velocity. The scroll speed is added to the way back: 1 + 0.5
  // is 1.5.
  const Case cases[] = {
      {"back in from the right edge", 2, 620, 100, 0, -1, 0}, {"inside", 2, 300, 100, 0, 0, 0},
      {"back in from the left edge", 3, -40, 100, 0, 1, 0},   {"back up from below", 6, 300, 470, 0, 0, -1},
      {"with the scroll", 3, -40, 100, 0.5, 1.5, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestChara c;
    c.m_bFloating = 1;
    c.m_nDrawW = c.m_nDrawH = 32;
    c.m_rcScreen = {k.left, k.top, k.left + 31, k.top + 31};
    // The scroll state belongs to the fixture and not to the case, so it is set again on each
    // pass.
    m_X.m_dSpeed = k.scroll;
    m_X.m_bHeld = 0;
    cCommandInstance& ci = Install(c, MoveCmd(kCmdScreenAvoidMove, 1, [&k](cEdMove& m) {
                                     m.m_nDirection = static_cast<int8_t>(k.dir);
                                     m.m_nSpeed = 10;
                                   }));
    Tick(c, ci);
    EXPECT_DOUBLE_EQ(c.m_dVX, k.vx);
    EXPECT_DOUBLE_EQ(c.m_dVY, k.vy);
  }
}

}  // namespace
