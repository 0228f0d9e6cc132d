#include "flows/commands/command_tables.h"

#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "flows/commands/command_routines.h"
#include "project/command_data.h"

namespace {

TEST(CommandTablesTest, ItemKindKIsFlowKindKPlus15) {
  for (int32_t k = 2; k < kItemCommandKindCount; ++k) {
    EXPECT_EQ(g_ItemCommandKinds[k].m_strName, g_FlowCommandKinds[k + kItemToFlowKindOffset].m_strName) << k;
    EXPECT_EQ(g_ItemCommandKinds[k].m_nIntParams, g_FlowCommandKinds[k + kItemToFlowKindOffset].m_nIntParams)
        << k;
  }
}

TEST(CommandTablesTest, EveryKindHasAnEntryAndOnlyTheMovementKindsStartHandlers) {
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k) EXPECT_NE(g_CommandExecutors[k], nullptr) << k;
  for (int32_t k = 0; k < kItemCommandKindCount; ++k) EXPECT_NE(g_ItemCommandHandlers[k], nullptr) << k;
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k) {
    const bool has = k == 2 || k == 3 || k == 4 || k == 5 || k == 6 || k == 7 || k == 10;
    EXPECT_EQ(g_CommandStarters[k] != nullptr, has) << k;
  }
  // One handler serves the four plain movements.
  EXPECT_EQ(g_CommandStarters[2], g_CommandStarters[3]);
  EXPECT_EQ(g_CommandStarters[2], g_CommandStarters[5]);
  EXPECT_EQ(g_CommandStarters[2], g_CommandStarters[7]);
  EXPECT_NE(g_CommandStarters[2], g_CommandStarters[4]);
  EXPECT_EQ(g_CommandStarters[4], &StartCircleCommand);
  EXPECT_EQ(g_CommandStarters[6], &StartHomingCommand);
  EXPECT_EQ(g_CommandStarters[10], &StartJumpCommand);
  // Kinds 2 to 16 call their routine directly.
  EXPECT_EQ(g_CommandExecutors[2], &CmdStraightMove);
  EXPECT_EQ(g_CommandExecutors[16], &CmdFlowControl);
  EXPECT_EQ(g_ItemCommandHandlers[1], &ExecFlowChange);
}

class ItemHandlerTest : public kvtest::FlowTest {};

TEST_F(ItemHandlerTest, ResultsOfTheItemHandlers) {
  for (int32_t k = 0; k < kItemCommandKindCount; ++k) {
    cCommandData c;
    c.m_nCategory = 1;
    c.m_nKind = static_cast<uint8_t>(k);
    c.m_Params.assign(static_cast<size_t>(g_ItemCommandKinds[k].m_nIntParams), 0);
    EXPECT_EQ(RunItemCommand(nullptr, &c), k == 2 ? 1 : 0) << k;
  }
  cCommandData stray;
  stray.m_nCategory = 1;
  stray.m_nKind = 255;
  EXPECT_EQ(RunItemCommand(nullptr, &stray), 0);
  EXPECT_EQ(RunItemCommand(nullptr, nullptr), 0);
}

TEST_F(ItemHandlerTest, ItemMessageMarksTheNextMessage) {
  cCommandData message;
  message.m_nCategory = 1;
  message.m_nKind = 4;
  message.m_Params.assign(18, 0);
  m_Scene.m_bItemMessage = 0;
  RunItemCommand(nullptr, &message);
  EXPECT_EQ(m_Scene.m_bItemMessage, 1);
}

TEST_F(ItemHandlerTest, FlowStageClearStoresTheRoutinesResult) {
  g_CommandExecutors[17] = m_SavedExecutors[17];
  m_Owner.m_Defs = {kvtest::Flow({kvtest::Cmd("s", 0, false, 17)}, 19)};
  m_Owner.Install();
  m_Scene.m_nEndCode = 7;
  m_Scene.m_pCurChara = &m_Owner;
  m_Owner.m_Flows[0].Start();
  m_Owner.RunFlowPass(false);
  // The routine is still to come and reports 0.
  EXPECT_EQ(m_Scene.m_nEndCode, 0);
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
  m_Owner.m_Flows[0].Start();
  int passes = 0;
  while (m_Owner.m_Flows[0].m_bRunning && passes < 100) {
    m_Owner.RunFlowPass(false);
    ++passes;
  }
  EXPECT_EQ(passes, kFlowCommandKindCount - 1);  // the loop command was expanded away
}

}  // namespace
