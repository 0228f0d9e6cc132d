// What the play objects read of an input record: the key-condition test and
// the words of the frame. Kept apart from the play objects' headers: the input
// record's direction bits and the play objects' direction codes share names.
#pragma once
#include <cstdint>

class cInputState;
class cKeyConditionData;

// Entries 0..9 read the direction histories, 10..18 the button histories, each
// by its newest run; mode 0 all, 1 one or more, 2 exactly one.
bool KeyConditionMatches(const cInputState& input, const cKeyConditionData& condition);

// The input record of a player number; null when there is none.
cInputState* InputRecordOf(int32_t playerNo);
// The frame's direction word (1 left, 2 right, 4 up, 8 down) and button word
// (bit n is button n + 1); 0 without a record.
uint16_t InputDirections(const cInputState* input);
uint16_t InputButtons(const cInputState* input);
