/*
 * Sets and reads the direction and button words of input record 0, which must exist first:
 * ResetInputRecords with a count of at least 1 makes it.
 */
#include "play_input_access.h"

#include "platform/input/input_state.h"

namespace playtest {

void ResetInputRecords(int count) { g_InputRecords.assign(static_cast<size_t>(count), cInputState{}); }
void SetWords(uint16_t directions, uint16_t buttons) {
  g_InputRecords[0].m_wDirection = directions;
  g_InputRecords[0].m_wButtons = buttons;
}
uint16_t Directions() { return g_InputRecords[0].m_wDirection; }
uint16_t Buttons() { return g_InputRecords[0].m_wButtons; }

}  // namespace playtest
