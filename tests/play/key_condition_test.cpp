/*
 * Checks KeyConditionMatches, which compares a table of wanted key states with an input's recorded
 * histories. The first test holds right and buttons 1 and 2, records them with UpdateKeyHistories,
 * and tries combinations of wants under the modes all, one or more and exactly one. The second
 * covers a table shorter than the entry list and an input without direction history.
 */
#include <gtest/gtest.h>

#include "platform/input/input_state.h"
#include "play/objects/chara_base.h"
#include "project/flow_data.h"

namespace {

// Entries: 0..9 direction states (none, left, right, up, down, the four
// diagonals, any), 10 no button, 11.. buttons 1..8.
struct Case {
  const char* name;
  int mode;
  std::vector<std::pair<int, int>> wants;  // entry, 1 pressed / 2 not pressed
  bool expect;
};

TEST(KeyCondition, ModesAgainstTheNewestKeyState) {
  cInputState input;
  input.m_wDirection = kDirRight;
  input.m_wButtons = 1 | 2;  // buttons 1 and 2
  input.UpdateKeyHistories();

  const Case cases[] = {
      {"all: right and button 1", 0, {{2, 1}, {11, 1}}, true},
      {"all: right and not button 2", 0, {{2, 1}, {12, 2}}, false},
      {"all: nothing tested", 0, {}, true},
      {"one or more: left or button 1", 1, {{1, 1}, {11, 1}}, true},
      {"one or more: left or up", 1, {{1, 1}, {3, 1}}, false},
      {"exactly one: two keys both match", 2, {{11, 1}, {12, 1}}, false},
      {"exactly one: one of two matches", 2, {{11, 1}, {13, 1}}, true},
      {"exactly one: not left matches alone", 2, {{1, 2}, {3, 1}}, true},
      {"any direction", 0, {{9, 1}}, true},
      {"no direction", 0, {{0, 1}}, false},
  };
  for (const Case& k : cases) {
    cKeyConditionData condition;
    condition.Reset();
    condition.m_nMode = static_cast<int8_t>(k.mode);
    // Entries a case does not list stay as Reset left them.
    for (const auto& [entry, want] : k.wants)
      condition.m_KeyStates[static_cast<size_t>(entry)] = static_cast<uint8_t>(want);
    EXPECT_EQ(KeyConditionMatches(input, condition), k.expect) << k.name;
  }
}

TEST(KeyCondition, ShortKeyStatesAndEmptyHistoriesReadAsReleased) {
  cInputState input;
  input.m_DirHistories.clear();
  cKeyConditionData condition;
  // Without history even entry 0, no direction, counts as not pressed, so both wants hold.
  condition.m_KeyStates = {2, 2};
  EXPECT_TRUE(KeyConditionMatches(input, condition));
  condition.m_KeyStates = {0, 1};
  EXPECT_FALSE(KeyConditionMatches(input, condition));
}

}  // namespace
