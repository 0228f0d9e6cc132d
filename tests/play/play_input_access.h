// Input record 0 for step tests, from a file of its own: the input record's
// direction bits and the play objects' direction codes share names.
#pragma once
#include <cstdint>

namespace playtest {
void ResetInputRecords(int count);
void SetWords(uint16_t directions, uint16_t buttons);
uint16_t Directions();
uint16_t Buttons();
}  // namespace playtest
