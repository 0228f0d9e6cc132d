/*
 * Puts moving characters on the test stage, each with one lasting flow of movement commands, so a
 * run shows how those commands behave. ParseMoveFixtureSwitch records a switch in MoveFixtures,
 * and AddMoveFixtures later reads the flags and appends blocks and characters to the stage. Each
 * character comes from Placed, which strips the stock flows, and then gets a flow built by Always
 * and Move.
 */
#include "mkproject/move_fixtures.h"

#include "mkproject/project_records.h"
#include "project/command_kinds.h"
#include "project/stage_data.h"

namespace mkproject {

// The columns here repeat kLedgeFrom, kLedgeTo and the numbers in AddMoveFixtures, so change both
// together.
const char kMoveFixtureUsage[] =
    "  --ledge-walker        a walker turning back at the ends of a brick ledge (columns 10 to 14)\n"
    "  --straight-mover      a walker going forward a second, then back a second, from column 16\n"
    "  --homing-flyer        a flyer homing on the hero half a second late, from column 15\n";

namespace {

constexpr int kLedgeRow = 9;
constexpr int kLedgeFrom = 10;
constexpr int kLedgeTo = 14;

cCommandData Move(uint8_t kind, int16_t tenths, int16_t speed) {
  cCommandData c;
  c.m_nCategory = 0;
  c.m_nKind = kind;
  c.m_nTime = tenths;
  NewMoveDefinition(c.m_pMove);
  c.m_pMove->m_nSpeed = speed;
  return c;
}

// A flow that runs for as long as the character lives.
cFlowData Always(std::initializer_list<cCommandData> commands) {
  cFlowData flow;
  flow.m_nTrigger = 0;
  flow.m_Commands = commands;
  return flow;
}

// The reference points into the vector, so the next push_back may leave it dangling; finish one
// character before placing another.
cCharaData& Placed(cStageData& stage, int def, int x, int y) {
  cCharaData c;
  MakeCharaDef(c, def);
  c.m_Flows.clear();
  c.m_nCellX = static_cast<int16_t>(x);
  c.m_nCellY = static_cast<int16_t>(y);
  c.m_nCarriedItem = -1;
  stage.m_CharaPlacements.push_back(c);
  return stage.m_CharaPlacements.back();
}

}  // namespace

bool ParseMoveFixtureSwitch(const std::string& arg, MoveFixtures* fixtures) {
  if (arg == "--ledge-walker") {
    fixtures->ledgeWalker = true;
  } else if (arg == "--straight-mover") {
    fixtures->straightMover = true;
  } else if (arg == "--homing-flyer") {
    fixtures->homingFlyer = true;
  } else {
    return false;
  }
  return true;
}

void AddMoveFixtures(cStageData& stage, const MoveFixtures& fixtures) {
  if (fixtures.ledgeWalker) {
    for (int x = kLedgeFrom; x <= kLedgeTo; ++x) {
      cBlockData brick;
      MakeBlockDef(brick, kBlockDefBrick);
      brick.m_nCellX = static_cast<int16_t>(x);
      brick.m_nCellY = kLedgeRow;
      stage.m_BlockPlacements.push_back(brick);
    }
    // Column 12, row 8: the middle of the ledge and one row above its bricks.
    cCharaData& walker = Placed(stage, kCharaDefSlime, kLedgeFrom + 2, kLedgeRow - 1);
    walker.m_Flows.push_back(Always({Move(kCmdGroundTurnMove, 10, 10)}));
  }
  if (fixtures.straightMover) {
    cCharaData& mover = Placed(stage, kCharaDefSlime, 16, 12);
    cCommandData forward = Move(kCmdStraightMove, 10, 15);
    forward.m_pMove->m_nDirection = 0;
    // A second Move call gives this command its own definition, so its direction does not touch
    // the forward one.
    cCommandData back = Move(kCmdStraightMove, 10, 15);
    back.m_pMove->m_nDirection = 1;
    mover.m_Flows.push_back(Always({forward, back}));
  }
  if (fixtures.homingFlyer) {
    cCharaData& flyer = Placed(stage, kCharaDefBird, 15, 5);
    cCommandData homing = Move(kCmdHomingMove, 50, 15);
    homing.m_pMove->m_nRadius = 30;  // the interval in frames
    flyer.m_Flows.push_back(Always({homing}));
  }
}

}  // namespace mkproject
