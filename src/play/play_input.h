// Input record 0 as the play step takes it. Kept apart from the play objects,
// whose direction codes share names with the input record's direction bits.
#pragma once
#include <cstdint>

// Every input record: its input history cleared and its key histories trimmed.
void ClearPlayInputHistories();
// Playback: the next recorded words into record 0, its numpad direction and
// histories. False once the replay's log has ended (the record is then left
// with cleared words).
bool TakeReplayInput();
// Live: the key latch (the button word is 0 until every button is released),
// the histories, and the words recorded when `record` is set.
void TakeLiveInput(int32_t& keyLatch, bool record);
