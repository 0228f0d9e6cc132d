/*
 * Checks the tables that lead from a command kind to the function that runs it, for flow and item
 * commands, and then runs commands through them. The plain tests read the global tables with no
 * probes in them. The fixture-based ones start with probes in some executor slots, which are
 * restored afterwards, so a test that needs a real routine first puts the saved entry back. Flow
 * tests install definitions, set the current character, start the flow by hand and run passes.
 */
#include "flows/commands/command_tables.h"

#include <gtest/gtest.h>

#include <map>

#include "flow_fixture.h"
#include "flows/commands/command_routines.h"
#include "project/command_data.h"

namespace {

// None and flow change have no flow counterpart, which the lookup reports as -1.
TEST(CommandTablesTest, ItemKindsFromTheStageClearOnAreTheirFlowTwins) {
  EXPECT_EQ(FlowKindOfItemKind(kItemCmdNone), -1);
  EXPECT_EQ(FlowKindOfItemKind(kItemCmdFlowChange), -1);
  struct Twin {
    eItemCommandKind item;
    eFlowCommandKind flow;
  } twins[] = {{kItemCmdStageClear, kCmdStageClear},
               {kItemCmdMessage, kCmdMessage},
               {kItemCmdGetItem, kCmdGetItem},
               {kItemCmdArrange, kCmdArrange},
               {kItemCmdLoop, kCmdLoop}};
  for (const Twin& t : twins) EXPECT_EQ(FlowKindOfItemKind(t.item), t.flow) << t.item;
  // The result is used directly as an index into g_FlowCommandKinds, so the range has to begin
  // after the kinds that map to -1.
  for (int32_t k = kItemCmdStageClear; k < kItemCommandKindCount; ++k) {
    const int32_t flow = FlowKindOfItemKind(k);
    EXPECT_EQ(g_ItemCommandKinds[k].m_strName, g_FlowCommandKinds[flow].m_strName) << k;
    EXPECT_EQ(g_ItemCommandKinds[k].m_nIntParams, g_FlowCommandKinds[flow].m_nIntParams) << k;
  }
}

// Executor and item handler slots must be filled even for kinds that do nothing, while a starter
// slot may be null.
TEST(CommandTablesTest, EveryKindHasAnEntryAndOnlyTheMovementKindsStartHandlers) {
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k) EXPECT_NE(g_CommandExecutors[k], nullptr) << k;
  for (int32_t k = 0; k < kItemCommandKindCount; ++k) EXPECT_NE(g_ItemCommandHandlers[k], nullptr) << k;
  // One handler serves the four plain movements.
  const std::map<eFlowCommandKind, cCommandStarter> starters = {
      {kCmdStraightMove, &StartMoveCommand}, {kCmdGroundTurnMove, &StartMoveCommand},
      {kCmdChargeMove, &StartMoveCommand},   {kCmdScreenAvoidMove, &StartMoveCommand},
      {kCmdCircleMove, &StartCircleCommand}, {kCmdHomingMove, &StartHomingCommand},
      {kCmdJump, &StartJumpCommand},
  };
  // Walks the kinds rather than the map, so a starter under an unlisted kind fails just as a
  // missing one does.
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k) {
    const auto it = starters.find(static_cast<eFlowCommandKind>(k));
    EXPECT_EQ(g_CommandStarters[k], it == starters.end() ? nullptr : it->second) << k;
  }
}

TEST(CommandTablesTest, InstanceRoutinesSitUnderTheirKinds) {
  // These kinds keep state in the instance, so their routine is the entry
  // itself; the stateless ones are reached through adapters.
  const struct {
    eFlowCommandKind kind;
    cCommandExecutor routine;
  } rows[] = {
      {kCmdStraightMove, &CmdStraightMove},
      {kCmdGroundTurnMove, &CmdGroundTurnMove},
      {kCmdCircleMove, &CmdCircleMove},
      {kCmdChargeMove, &CmdChargeMove},
      {kCmdHomingMove, &CmdHomingMove},
      {kCmdScreenAvoidMove, &CmdScreenAvoidMove},
      {kCmdStopMove, &CmdStopMove},
      {kCmdTurn, &CmdTurn},
      {kCmdJump, &CmdJump},
      {kCmdShot, &CmdShot},
      {kCmdSword, &CmdSword},
      {kCmdSummonBlock, &CmdSummonBlock},
      {kCmdSummonChara, &CmdSummonChara},
      {kCmdSummonItem, &CmdSummonItem},
      {kCmdFlowControl, &CmdFlowControl},
  };
  for (const auto& row : rows) EXPECT_EQ(g_CommandExecutors[row.kind], row.routine) << row.kind;
  // None, wait and loop share the entry that does nothing, and no other kind has it.
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k) {
    // The check works both ways: wait must equal the entry of none, and a kind such as turn must
    // differ from it.
    const bool nothing = k == kCmdNone || k == kCmdWait || k == kCmdLoop;
    EXPECT_EQ(g_CommandExecutors[k] == g_CommandExecutors[kCmdNone], nothing) << k;
  }
  EXPECT_EQ(g_ItemCommandHandlers[kItemCmdFlowChange], static_cast<cItemCommandHandler>(&ExecFlowChange));
  EXPECT_EQ(g_ItemCommandHandlers[kItemCmdLoop], g_ItemCommandHandlers[kItemCmdNone]);
}

class ItemHandlerTest : public kvtest::FlowTest {};

TEST_F(ItemHandlerTest, ResultsOfTheItemHandlers) {
  for (int32_t k = 0; k < kItemCommandKindCount; ++k) {
    cCommandData c;
    c.m_nCategory = 1;
    c.m_nKind = static_cast<uint8_t>(k);
    // Gives each command as many zero parameters as its table row states, so no handler meets a
    // short list here.
    c.m_Params.assign(static_cast<size_t>(g_ItemCommandKinds[k].m_nIntParams), 0);
    EXPECT_EQ(RunItemCommand(m_Scene, nullptr, &c), k == kItemCmdStageClear ? 1 : 0) << k;
  }
  // Kind 255 lies past the end of the handler table, so the result 0 has to come without a lookup;
  // a null command gives the same.
  cCommandData stray;
  stray.m_nCategory = 1;
  stray.m_nKind = 255;
  EXPECT_EQ(RunItemCommand(m_Scene, nullptr, &stray), 0);
  EXPECT_EQ(RunItemCommand(m_Scene, nullptr, nullptr), 0);
}

TEST_F(ItemHandlerTest, ItemMessageMarksTheNextMessage) {
  cCommandData message;
  message.m_nCategory = 1;
  message.m_nKind = kItemCmdMessage;
  message.m_Params.assign(static_cast<size_t>(g_ItemCommandKinds[kItemCmdMessage].m_nIntParams), 0);
  // Cleared first, so the 1 below can only come from the command.
  m_Scene.m_bItemMessage = 0;
  RunItemCommand(m_Scene, nullptr, &message);
  EXPECT_EQ(m_Scene.m_bItemMessage, 1);
}

TEST_F(ItemHandlerTest, FlowStageClearStoresTheRoutinesResult) {
  // SetUp left the probe in this slot, and the probe would not touch the end code.
  g_CommandExecutors[kCmdStageClear] = m_SavedExecutors[kCmdStageClear];
  m_Owner.m_Defs = {kvtest::Flow({kvtest::Cmd("s", 0, false, kCmdStageClear)}, 19)};
  m_Owner.Install();
  // Starts at a value other than 1, so the check below proves that the pass wrote the end code.
  m_Scene.m_nEndCode = 7;
  m_Scene.m_pCurChara = &m_Owner;
  m_Owner.m_Flows[0].Start(m_Scene);
  m_Owner.RunFlowPass(false);
  // The stage is cleared.
  EXPECT_EQ(m_Scene.m_nEndCode, 1);
}

TEST_F(ItemHandlerTest, EveryFlowKindRunsWithoutPlaySide) {
  // The stand-in routines and adapters must cope with no character and with
  // commands that carry no movement or shot definition.
  g_CommandExecutors = m_SavedExecutors;
  std::vector<cCommandData> all;
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k)
    all.push_back(kvtest::Cmd("k", 0, false, static_cast<uint8_t>(k)));
  m_Owner.m_Defs = {kvtest::Flow(all, 19)};
  m_Owner.Install();
  m_Scene.m_pCurChara = &m_Owner;
  m_Owner.m_Flows[0].Start(m_Scene);
  int passes = 0;
  // The limit keeps a flow that never ends from hanging the test.
  while (m_Owner.m_Flows[0].m_bRunning && passes < 100) {
    m_Owner.RunFlowPass(false);
    ++passes;
  }
  // A command takes one pass even with time 0, and a loop whose repeat and range are 0 only
  // removes itself, so N kinds give N - 1 passes.
  EXPECT_EQ(passes, kFlowCommandKindCount - 1);  // the loop command was expanded away
}

}  // namespace
