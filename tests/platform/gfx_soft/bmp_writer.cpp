/*
 * Builds a whole BMP file in memory from a BmpSpec. Header, separate colour masks, palette and
 * pixel data are each gathered in their own byte vector first, because the file header in front of
 * them needs the pixel offset and the total size. The description is written out as given, so the
 * caller must supply a picture, palette and header size that agree with each other.
 */
#include "bmp_writer.h"

#include <cstddef>

namespace gfxtest {

namespace {
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
}  // namespace

std::vector<uint8_t> WriteBmp(const BmpSpec& s) {
  std::vector<uint8_t> info;
  bool core = s.headerSize == 12;
  Put32(info, uint32_t(s.headerSize));
  if (core) {
    Put16(info, uint32_t(s.width));
    Put16(info, uint32_t(s.height));
    Put16(info, 1);
    Put16(info, uint32_t(s.bpp));
  } else {
    Put32(info, uint32_t(s.width));
    // A negative height marks a file whose first stored row is the top one; the rows below are
    // then stored unflipped.
    Put32(info, uint32_t(s.topDown ? -s.height : s.height));
    Put16(info, 1);
    Put16(info, uint32_t(s.bpp));
    Put32(info, s.compression);
    Put32(info, 0);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, uint32_t(s.palette.size()));
    Put32(info, 0);
    // Headers of 108 bytes and more hold the four masks themselves; a 40-byte one has no room, so
    // its three masks follow it as `extra`.
    if (s.headerSize >= 108) {
      for (uint32_t m : s.masks) Put32(info, m);
    }
    while (int(info.size()) < s.headerSize) info.push_back(0);
  }
  std::vector<uint8_t> extra;
  if (s.compression == 3 && s.headerSize == 40) {
    for (int i = 0; i < 3; ++i) Put32(extra, s.masks[i]);
  }
  std::vector<uint8_t> table;
  for (uint32_t c : s.palette) {
    table.push_back(uint8_t(c));
    table.push_back(uint8_t(c >> 8));
    table.push_back(uint8_t(c >> 16));
    // A 12-byte header goes with three-byte palette entries, the longer ones with four.
    if (!core) table.push_back(0);
  }
  std::vector<uint8_t> bits;
  if (s.compression == 1 || s.compression == 2) {
    bits = s.rle;
  } else {
    // Rows are padded to four bytes: 3 pixels of 24 bits give (72 + 31) / 32 = 3 words, 12 bytes.
    size_t stride = ((size_t(s.width) * s.bpp + 31) / 32) * 4;
    bits.assign(stride * s.height, 0);
    for (int y = 0; y < s.height; ++y) {
      int fileRow = s.topDown ? y : s.height - 1 - y;
      uint8_t* row = bits.data() + stride * fileRow;
      for (int x = 0; x < s.width; ++x) {
        uint32_t v = s.pixels[size_t(y) * s.width + x];
        if (s.bpp < 8) {
          int per = 8 / s.bpp;
          // The leftmost pixel takes the highest bits: at 4 bpp pixel 0 shifts by 4 and pixel 1 by
          // 0. An index too big for its bits would spill into the pixel to its left.
          int shift = 8 - s.bpp * (x % per + 1);
          row[x / per] |= uint8_t(v << shift);
        } else {
          for (int b = 0; b < s.bpp / 8; ++b) row[x * (s.bpp / 8) + b] = uint8_t(v >> (8 * b));
        }
      }
    }
  }
  std::vector<uint8_t> out{'B', 'M'};
  uint32_t off = uint32_t(14 + info.size() + extra.size() + table.size());
  Put32(out, uint32_t(off + bits.size()));
  Put32(out, 0);
  Put32(out, off);
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

}  // namespace gfxtest
