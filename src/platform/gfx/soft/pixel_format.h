// Pixel formats of memory surfaces and the fixed arithmetic of conversion and
// blending. Every back end converts through these functions, so output is
// bit-exact and the same on every machine.
#pragma once
#include <cstdint>

namespace soft {

// The numeric values are the device format codes the graphics library passes
// around (back-buffer and texture formats), so they can be stored as they are.
enum class Format : uint32_t {
  Unknown = 0,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  P8 = 41,
};

int BytesPerPixel(Format format);
int BitsPerPixel(Format format);
bool HasAlpha(Format format);
const char* FormatName(Format format);

// Channel widening by bit replication: every 5- or 6-bit value maps to the
// 8-bit value whose narrowing gives it back.
inline uint32_t Widen5(uint32_t c) { return (c << 3) | (c >> 2); }
inline uint32_t Widen6(uint32_t c) { return (c << 2) | (c >> 4); }
// Rounded narrowing; round-trips every 5- and 6-bit value through Widen.
inline uint32_t Narrow5(uint32_t c) { return (c * 31 + 127) / 255; }
inline uint32_t Narrow6(uint32_t c) { return (c * 63 + 127) / 255; }

// Raw pixel value <-> 0xAARRGGBB. Formats without alpha read as opaque; P8 is
// not convertible without a palette (returns the index unchanged).
// Inline: the rasteriser converts every pixel it writes.
inline uint32_t ToArgb(Format format, uint32_t raw);
inline uint32_t FromArgb(Format format, uint32_t argb);

// Reads and writes one pixel of a row (little-endian, as in memory).
inline uint32_t LoadPixel(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1:
      return p[0];
    case 2:
      return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 3:
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default:
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}
inline void StorePixel(uint8_t* p, int bytes, uint32_t v) {
  p[0] = uint8_t(v);
  if (bytes > 1) p[1] = uint8_t(v >> 8);
  if (bytes > 2) p[2] = uint8_t(v >> 16);
  if (bytes > 3) p[3] = uint8_t(v >> 24);
}

// Channel arithmetic (8-bit channels). Exact at 0 and 255.
inline uint32_t Mul255(uint32_t x, uint32_t y) { return (x * y + 127) / 255; }
inline uint32_t Lerp255(uint32_t s, uint32_t d, uint32_t a) { return (s * a + d * (255 - a) + 127) / 255; }

inline uint32_t ChanA(uint32_t c) { return c >> 24; }
inline uint32_t ChanR(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t ChanG(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t ChanB(uint32_t c) { return c & 0xFF; }
inline uint32_t MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

inline uint32_t ToArgb(Format format, uint32_t raw) {
  switch (format) {
    case Format::A8R8G8B8:
      return raw;
    case Format::X8R8G8B8:
      return raw | 0xFF000000u;
    case Format::R5G6B5:
      return MakeArgb(255, Widen5((raw >> 11) & 31), Widen6((raw >> 5) & 63), Widen5(raw & 31));
    case Format::X1R5G5B5:
      return MakeArgb(255, Widen5((raw >> 10) & 31), Widen5((raw >> 5) & 31), Widen5(raw & 31));
    case Format::A1R5G5B5:
      return MakeArgb((raw & 0x8000) ? 255 : 0, Widen5((raw >> 10) & 31), Widen5((raw >> 5) & 31),
                      Widen5(raw & 31));
    default:
      return raw;
  }
}

inline uint32_t FromArgb(Format format, uint32_t argb) {
  uint32_t a = ChanA(argb), r = ChanR(argb), g = ChanG(argb), b = ChanB(argb);
  switch (format) {
    case Format::A8R8G8B8:
      return argb;
    // The unused byte of X8R8G8B8 is written as 0xFF: an opaque read-back
    // whichever way a later lock interprets it.
    case Format::X8R8G8B8:
      return argb | 0xFF000000u;
    case Format::R5G6B5:
      return Narrow5(r) << 11 | Narrow6(g) << 5 | Narrow5(b);
    case Format::X1R5G5B5:
      return 0x8000u | Narrow5(r) << 10 | Narrow5(g) << 5 | Narrow5(b);
    case Format::A1R5G5B5:
      return (a >= 128 ? 0x8000u : 0u) | Narrow5(r) << 10 | Narrow5(g) << 5 | Narrow5(b);
    default:
      return argb & 0xFF;
  }
}

// Source-over blend with the source alpha, destination alpha included:
// dA = sA*sA + dA*(1-sA), as the device blends every channel alike.
inline uint32_t BlendSrcAlpha(uint32_t src, uint32_t dst) {
  uint32_t a = ChanA(src);
  if (a == 255) return src;
  if (a == 0) return dst;
  // Two channels per 32-bit word: each 16-bit lane holds
  // s*a + d*(255-a) + 127 <= 65152, and (v + 1 + (v >> 8)) >> 8 equals
  // v / 255 for every such v, so this is Lerp255 on all four channels.
  uint32_t na = 255 - a;
  uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * na + 0x007F007Fu;
  uint32_t ag = ((src >> 8) & 0x00FF00FFu) * a + ((dst >> 8) & 0x00FF00FFu) * na + 0x007F007Fu;
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  ag = ((ag + 0x00010001u + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  return rb | ag << 8;
}

// Channel masks of a format (alpha, red, green, blue), for pixel-format reports.
struct Masks {
  uint32_t a, r, g, b;
};
Masks FormatMasks(Format format);

}  // namespace soft
