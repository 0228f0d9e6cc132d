// The project's tune: a short song made by code, written as a one-track
// standard MIDI file (format 0) that the music player loops.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkproject {

// Entry 1 of the Bgm database; the title and the stages play it.
extern const char kSongFile[];
constexpr int32_t kSongEntry = 1;

std::vector<uint8_t> MakeSong();
bool WriteSong(const std::string& storedPath);

}  // namespace mkproject
