/*
 * Pins the tables of command kinds and the lookup over them. The flow table is checked against
 * literal parameter counts, and the item table is then compared entry by entry with the flow table
 * through FlowKindOfItemKind, so a wrong flow count shows up in the first test. FindCommandKind is
 * checked last, with a category and a kind that may lie outside the table.
 */
#include "project/command_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandKindsTest, FlowKindParameterCounts) {
  // Indexed by flow kind, so the order must follow the enum. A new kind without a number here is
  // zero-filled and expected to have no parameters.
  const int32_t counts[kFlowCommandKindCount] = {0, 0, 0, 0, 0,  0,  0, 0,  0,  1, 5, 0, 0, 0,
                                                 0, 0, 3, 9, 1,  18, 0, 10, 18, 3, 3, 2, 3, 1,
                                                 1, 8, 3, 3, 15, 8,  2, 1,  2,  0, 5, 2};
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k)
    EXPECT_EQ(g_FlowCommandKinds[k].m_nIntParams, counts[k]) << k;
  EXPECT_EQ(g_FlowCommandKinds[kCmdNone].m_strName, "");
  // Names are Shift-JIS: "ウエイト".
  EXPECT_EQ(g_FlowCommandKinds[kCmdWait].m_strName, "\x83\x45\x83\x47\x83\x43\x83\x67");
}

TEST(CommandKindsTest, ItemKindsAreTheFlowKindsFromTheStageClearOn) {
  EXPECT_EQ(g_ItemCommandKinds[kItemCmdNone].m_nIntParams, 0);
  EXPECT_EQ(g_ItemCommandKinds[kItemCmdFlowChange].m_nIntParams, 2);
  EXPECT_EQ(g_ItemCommandKinds[kItemCmdFlowChange].m_strName, "フローの変更");
  for (int32_t k = kItemCmdStageClear; k < kItemCommandKindCount; ++k) {
    EXPECT_EQ(g_ItemCommandKinds[k].m_strName, g_FlowCommandKinds[FlowKindOfItemKind(k)].m_strName) << k;
    EXPECT_EQ(g_ItemCommandKinds[k].m_nIntParams, g_FlowCommandKinds[FlowKindOfItemKind(k)].m_nIntParams)
        << k;
  }
  EXPECT_EQ(g_ItemCommandKinds[kItemCmdStageClear].m_strName, "ステージクリア");
  EXPECT_EQ(g_ItemCommandKinds[kItemCmdLoop].m_strName, "ループ");
}

TEST(CommandKindsTest, LookupByCategory) {
  // Category 0 reads the flow table, 1 and 2 the item table. A kind equal to the table's count is
  // already one past the end.
  struct Case {
    int32_t category, kind;
    int32_t params;  // -1: outside the table
  } cases[] = {{0, kCmdMessage, 18}, {1, kItemCmdMessage, 18},       {2, kItemCmdMessage, 18},
               {0, kCmdLoop, 2},     {0, kFlowCommandKindCount, -1}, {1, kItemCommandKindCount, -1},
               {0, -1, -1},          {1, kItemCmdFlowChange, 2}};
  for (const auto& c : cases) {
    const cCommandKindDef* def = FindCommandKind(c.category, c.kind);
    if (c.params < 0) {
      EXPECT_EQ(def, nullptr) << c.category << "/" << c.kind;
    } else {
      // Stops the test here on null, before def is dereferenced below.
      ASSERT_NE(def, nullptr) << c.category << "/" << c.kind;
      EXPECT_EQ(def->m_nIntParams, c.params) << c.category << "/" << c.kind;
    }
  }
}

}  // namespace
