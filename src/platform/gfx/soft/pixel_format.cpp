#include "platform/gfx/soft/pixel_format.h"

namespace soft {

int BytesPerPixel(Format format) {
  switch (format) {
    case Format::P8:
      return 1;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
      return 2;
    case Format::X8R8G8B8:
    case Format::A8R8G8B8:
      return 4;
    default:
      return 0;
  }
}

int BitsPerPixel(Format format) { return BytesPerPixel(format) * 8; }

bool HasAlpha(Format format) { return format == Format::A8R8G8B8 || format == Format::A1R5G5B5; }

const char* FormatName(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
      return "A8R8G8B8";
    case Format::X8R8G8B8:
      return "X8R8G8B8";
    case Format::R5G6B5:
      return "R5G6B5";
    case Format::X1R5G5B5:
      return "X1R5G5B5";
    case Format::A1R5G5B5:
      return "A1R5G5B5";
    case Format::P8:
      return "P8";
    default:
      return "UNKNOWN";
  }
}

uint32_t ToArgb(Format format, uint32_t raw) {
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

uint32_t FromArgb(Format format, uint32_t argb) {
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

Masks FormatMasks(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
      return {0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu};
    case Format::X8R8G8B8:
      return {0, 0xFF0000u, 0xFF00u, 0xFFu};
    case Format::R5G6B5:
      return {0, 0xF800u, 0x07E0u, 0x001Fu};
    case Format::X1R5G5B5:
      return {0, 0x7C00u, 0x03E0u, 0x001Fu};
    case Format::A1R5G5B5:
      return {0x8000u, 0x7C00u, 0x03E0u, 0x001Fu};
    default:
      return {0, 0, 0, 0};
  }
}

}  // namespace soft
