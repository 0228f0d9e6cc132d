// What projcheck shows of the files the player reads with its platform
// readers: pictures, wave files, MIDI files and the key configuration. Each
// writes its lines through `d` and says whether the player can use the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "projcheck/record_dump.h"

namespace projcheck {

// Every byte of a file named by its stored path; *opened false (and nothing
// read) when it does not open.
std::vector<uint8_t> ReadRaw(const std::string& stored, bool* opened);

// The file's own header (bit depth, compression, colour table size) and what
// the reader made of it: size, bit depth, row bytes, masks and every colour
// of the table. False when the reader refuses it.
bool DumpPictureFile(Dump d, const std::string& path);
// Every field of the format header and the data size; *playable false when
// the mixer cannot play it. False when the reader refuses it.
bool DumpWaveFile(Dump d, const std::string& path, bool* playable);
// The file's header and the merged stream the player streams: its bytes,
// events, notes, tempo changes, length in ticks. False when it is refused.
bool DumpMidiFile(Dump d, const std::string& path);
// Every entry, the counts and the switch. False when it does not open.
bool DumpKeyConfigFile(Dump d, const std::string& path);

}  // namespace projcheck
