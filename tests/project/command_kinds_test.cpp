#include "project/command_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandKindsTest, FlowKindParameterCounts) {
  const int32_t counts[kFlowCommandKindCount] = {0, 0, 0, 0, 0,  0,  0, 0,  0,  1, 5, 0, 0, 0,
                                                 0, 0, 3, 9, 1,  18, 0, 10, 18, 3, 3, 2, 3, 1,
                                                 1, 8, 3, 3, 15, 8,  2, 1,  2,  0, 5, 2};
  for (int32_t k = 0; k < kFlowCommandKindCount; ++k)
    EXPECT_EQ(g_FlowCommandKinds[k].m_nIntParams, counts[k]) << k;
  EXPECT_EQ(g_FlowCommandKinds[0].m_strName, "");
  // Names are Shift-JIS: "ウエイト".
  EXPECT_EQ(g_FlowCommandKinds[1].m_strName, "\x83\x45\x83\x47\x83\x43\x83\x67");
}

TEST(CommandKindsTest, ItemKindsAreTheFlowKindsFromTheStageClearOn) {
  EXPECT_EQ(g_ItemCommandKinds[0].m_nIntParams, 0);
  EXPECT_EQ(g_ItemCommandKinds[1].m_nIntParams, 2);
  EXPECT_EQ(g_ItemCommandKinds[1].m_strName, "フローの変更");
  for (int32_t k = 2; k < kItemCommandKindCount; ++k) {
    EXPECT_EQ(g_ItemCommandKinds[k].m_strName, g_FlowCommandKinds[k + 15].m_strName) << k;
    EXPECT_EQ(g_ItemCommandKinds[k].m_nIntParams, g_FlowCommandKinds[k + 15].m_nIntParams) << k;
  }
  EXPECT_EQ(g_ItemCommandKinds[2].m_strName, "ステージクリア");
  EXPECT_EQ(g_ItemCommandKinds[24].m_strName, "ループ");
}

TEST(CommandKindsTest, LookupByCategory) {
  struct Case {
    int32_t category, kind;
    int32_t params;  // -1: outside the table
  } cases[] = {{0, 19, 18}, {1, 4, 18},  {2, 4, 18},  {0, 39, 2},
               {0, 40, -1}, {1, 25, -1}, {0, -1, -1}, {1, 1, 2}};
  for (const auto& c : cases) {
    const cCommandKindDef* def = FindCommandKind(c.category, c.kind);
    if (c.params < 0) {
      EXPECT_EQ(def, nullptr) << c.category << "/" << c.kind;
    } else {
      ASSERT_NE(def, nullptr) << c.category << "/" << c.kind;
      EXPECT_EQ(def->m_nIntParams, c.params) << c.category << "/" << c.kind;
    }
  }
}

}  // namespace
