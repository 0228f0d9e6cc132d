/*
 * Pins the sizes, end entries and some sample values of the flow label lists, and the entries of
 * the status and state flag tables. The lists are read by index, so a lost or inserted label would
 * shift those after it: the first test catches that by counts and landmarks, the second by
 * comparing trigger labels one by one with g_FlowTriggerLabels.
 */
#include "flows/vocabulary_tables.h"

#include <gtest/gtest.h>

#include "project/flow_data.h"

namespace {

TEST(VocabularyTablesTest, ListsEndWithTheirTerminator) {
  const std::pair<const cLabelList*, size_t> sizes[] = {
      {&g_LblConditionKind, 8}, {&g_LblFlowId, 28},       {&g_LblFlowGroup, 28}, {&g_LblTrigger, 21},
      {&g_LblFlowIdOrAll, 28},  {&g_LblGiant, 12},        {&g_LblZoom, 11},      {&g_LblDirection, 14},
      {&g_LblKeyState, 4},      {&g_LblFlowOperation, 7}, {&g_LblOn, 2},
  };
  for (auto [list, size] : sizes) EXPECT_EQ(list->size(), size) << list->front();
  EXPECT_EQ(g_LblConditionKind.back(), "距離条件");
  EXPECT_EQ(g_LblTrigger.back(), "");
  EXPECT_EQ(g_LblFlowId[1], "A");
  // A at 1 and Z at 26 leave exactly 26 places for the letters, so the 28 entries have one more at
  // each end.
  EXPECT_EQ(g_LblFlowId[26], "Z");
  EXPECT_EQ(g_LblFlowGroup[26], "z");
}

TEST(VocabularyTablesTest, TriggerNamesAreTheFlowDataLabels) {
  for (int32_t k = 0; k < kFlowTriggerCount; ++k) EXPECT_EQ(g_LblTrigger[k], g_FlowTriggerLabels[k]) << k;
}

TEST(VocabularyTablesTest, StatusAndStateFlagDefinitions) {
  EXPECT_EQ(g_CharaStatusDefs[1].m_strName, "HP");
  EXPECT_EQ(g_CharaStatusDefs[7].m_nChangeMin, -121);
  EXPECT_EQ(g_CharaStatusDefs[5].m_nValue3, 0);
  EXPECT_EQ(g_SystemStatusDefs[1].m_nMin, -480);
  EXPECT_EQ(g_StateFlagDefs[5].m_strName, "巨大化");
  EXPECT_EQ(g_StateFlagDefs[5].m_nDefault, 1);
  EXPECT_EQ(g_StateFlagDefs[5].m_ValueNames.size(), 10u);  // up to the first empty entry
  EXPECT_EQ(g_StateFlagDefs[3].m_ValueNames.size(), 4u);
  EXPECT_EQ(g_StateFlagDefs[0].m_ValueNames, (std::vector<std::string>{"ON"}));
  EXPECT_TRUE(g_SpareStateFlagDefs[1].m_strName.empty());
}

}  // namespace
