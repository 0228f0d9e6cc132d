// Writes BMP files of every layout the reader accepts, for fixtures.
#pragma once
#include <cstdint>
#include <vector>

namespace gfxtest {

struct BmpSpec {
  int headerSize = 40;  // 12, 40, 108, 124
  int width = 0, height = 0;
  int bpp = 24;              // 1, 4, 8, 16, 24, 32
  uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 BITFIELDS
  bool topDown = false;
  std::vector<uint32_t> palette;     // 0x00RRGGBB
  uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a for BITFIELDS
  // Top-down picture: palette indices (<= 8 bpp) or raw pixel values.
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> rle;  // the stream for RLE files, as given
};

std::vector<uint8_t> WriteBmp(const BmpSpec& spec);

}  // namespace gfxtest
