// Writes 0x00RRGGBB pixels as an RGB PNG (stored deflate blocks, no
// compression), for pictures a person looks at after a test.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kvtest {

namespace png_detail {
// CRC-32 one bit at a time, low bit first; the all-ones start and the final inversion are part of
// the checksum PNG readers expect.
inline uint32_t Crc32(const uint8_t* data, size_t n) {
  uint32_t crc = ~0u;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // The bracketed subtraction gives all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
inline void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
// The length counts the body alone, while the CRC covers the four type letters too.
inline void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  Be32(png, uint32_t(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  Be32(png, Crc32(typed.data(), typed.size()));
}
}  // namespace png_detail

inline bool WriteRgbPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  using namespace png_detail;
  // The exact size match keeps the pixel index below in range.
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    // Each row starts with its filter byte; 0 means the bytes are stored unfiltered.
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored block's length has 16 bits, hence the split: 640x480 gives 922080 raw bytes, so 14
  // full blocks and a last one of 4590.
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    // 1 marks the final block; the length follows low byte first, then its complement.
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
  }
  // Adler-32 of the uncompressed bytes, which closes the zlib stream high byte first.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, uint32_t(width));
  Be32(ihdr, uint32_t(height));
  // Eight bits a channel, colour type 2 (RGB), then default compression and filter methods, no
  // interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Closing comes first so that it happens even after a short write, and a failed final flush also
  // returns false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kvtest
