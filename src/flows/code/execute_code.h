// Running a code text for a character of the stage: the code language's
// names bound to the save data, the stage run and the characters.
#pragma once
#include <cstdint>
#include <string>

class cCharaBase;

// Runs `text` for `chara`; 1 after a run without error, 0 after an error.
// Without an error, changes to the character's own HP and SP show its gauges.
int32_t ExecuteCode(const std::string& text, cCharaBase* chara);
