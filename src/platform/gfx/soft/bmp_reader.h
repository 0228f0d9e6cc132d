// The BMP reader: every header size (12, 40, 52, 56, 108, 124), 1/4/8/16/24/32
// bits per pixel, uncompressed, bit fields, RLE4 and RLE8, top-down and
// bottom-up files. The result is laid out as a device-independent bitmap
// section: bottom-up rows padded to 4 bytes, colour table padded to 256.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soft {

struct RgbQuad {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  bool operator==(const RgbQuad&) const = default;
};

struct Bitmap {
  int width = 0;
  int height = 0;
  // 8, 16, 24 or 32. 1- and 4-bit files and RLE files are widened to 8 bits
  // (one palette index per byte), so consumers see one indexed layout.
  int bitsPixel = 0;
  // The depth the file stores (1, 4, 8, 16, 24 or 32): a 1- or 4-bit
  // picture's table is no 8-bit colour table, whatever the layout above.
  int storedBitsPixel = 0;
  int widthBytes = 0;                 // row stride of `bits`, a multiple of 4
  std::vector<uint8_t> bits;          // bottom-up: picture row r is row height-1-r
  std::array<RgbQuad, 256> colors{};  // entries past colorCount are zero
  int colorCount = 0;
  // 16- and 32-bit channel masks (defaults 555 and 888 when the file has none).
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  const uint8_t* RowTopDown(int y) const { return bits.data() + size_t(height - 1 - y) * widthBytes; }
  // 0xAARRGGBB of a pixel, y counted from the top. Without an alpha mask the
  // pixel is opaque.
  uint32_t ArgbAt(int x, int y) const;
  // Palette index of a pixel of an indexed bitmap (0 for others).
  int IndexAt(int x, int y) const;
};

// Decodes a BMP image held in memory. False on any damage; *out is then empty.
bool DecodeBmp(const uint8_t* data, size_t size, Bitmap* out);

// Reads a BMP file by its stored path (Shift-JIS, backslashes) through the
// program's path resolver.
bool ReadBmpFile(const std::string& storedPath, Bitmap* out);

// An n-bit channel widened to 8 bits by bit replication.
uint32_t ExpandBits(uint32_t v, int n);

}  // namespace soft
