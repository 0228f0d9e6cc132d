/*
 * Tests key conditions against recorded input and looks up input records by player. A condition
 * lists directions first and then buttons, and the newest history entry of each decides whether it
 * is pressed.
 */
#include "play/objects/player_input.h"

#include <cstddef>
#include <cstdint>

#include "platform/input/input_state.h"
#include "project/flow_data.h"

namespace {

constexpr size_t kKeyEntries = kDirectionHistories + kButtonHistories;

// A missing or empty history counts as not pressed.
bool NewestPressed(const std::vector<cKeyHistory>& histories, size_t i) {
  if (i >= histories.size() || histories[i].empty()) return false;
  return histories[i].front().bPressed != 0;
}

}  // namespace

bool KeyConditionMatches(const cInputState& input, const cKeyConditionData& condition) {
  int32_t matches = 0;
  bool failed = false;
  const size_t count =
      condition.m_KeyStates.size() < kKeyEntries ? condition.m_KeyStates.size() : kKeyEntries;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t want = condition.m_KeyStates[i];
    // 1 wants the key pressed and 2 wants it up; other values are ignored.
    if (want != 1 && want != 2) continue;
    const bool pressed = i < kDirectionHistories
                             ? NewestPressed(input.m_DirHistories, i)
                             : NewestPressed(input.m_ButtonHistories, i - kDirectionHistories);
    const bool match = (want == 1) == pressed;
    if (match) {
      if (condition.m_nMode == 1) return true;
      ++matches;
    } else {
      failed = true;
    }
  }
  // Mode 1 needs one match, mode 2 exactly one, and other modes no mismatch. With no wanted keys,
  // modes 1 and 2 fail and the others succeed.
  switch (condition.m_nMode) {
    case 1:
      return false;
    case 2:
      return matches == 1;
    default:
      return !failed;
  }
}

// Points into g_InputRecords, so it holds only while that container keeps its elements in place.
cInputState* InputRecordOf(int32_t playerNo) {
  if (playerNo < 0 || static_cast<size_t>(playerNo) >= g_InputRecords.size()) return nullptr;
  return &g_InputRecords[static_cast<size_t>(playerNo)];
}

uint16_t InputDirections(const cInputState* input) { return input ? input->m_wDirection : 0; }
uint16_t InputButtons(const cInputState* input) { return input ? input->m_wButtons : 0; }
