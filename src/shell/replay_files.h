// The replay files the main window reads and writes for play: the save name
// proposed for a stage, the save dialog, and the files themselves over the
// play globals.
#pragma once
#include <string>

// The extension of replay files of this program's data version ("rpl4_744").
std::string ReplayExtension();

// The first free "<key>_ij.<ext>" (i, j from 0 to 8) in "user_data\rpl4" for
// a stage key, without its folder ("_88" when all 81 exist); empty for an
// empty key.
std::string ProposeReplayName(const std::string& stageKey);

// The save dialog with the proposed name; false when cancelled. `buffer`
// receives the stored path chosen.
bool AskReplaySaveName(char* buffer, int size, const char* stageKey);

// The replay file at `path` into the stage, its settings copy, the replay
// being played and the save data; a file that cannot be read is reported in
// a box and changes nothing (false).
bool ReadReplayForPlay(const char* path);
// The current (previous 0) or the previous attempt into a replay file; a
// file that cannot be written is reported in a box (false), play goes on.
bool WriteReplayOfPlay(const char* path, int previous);
