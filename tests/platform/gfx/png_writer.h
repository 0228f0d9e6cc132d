// A small PNG writer for looking at rendered scenes: 8-bit RGB, deflate in
// stored blocks (no compression), so it needs no library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gfxtest {

// Pixels are 0x??RRGGBB, row by row from the top. False when the file cannot
// be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace gfxtest
