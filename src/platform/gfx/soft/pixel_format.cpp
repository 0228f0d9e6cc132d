/*
 * Answers layout questions about pixel formats through one switch per question, so a new format
 * needs a case in each. Unknown values get zero sizes and empty masks instead of an error.
 */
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

Masks FormatMasks(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
      return {0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu};
    case Format::X8R8G8B8:
      // The alpha mask is 0 although FromArgb fills the top byte with 0xFF: those bits carry no
      // alpha.
      return {0, 0xFF0000u, 0xFF00u, 0xFFu};
    case Format::R5G6B5:
      // Masks must match the shifts in ToArgb and FromArgb: green is six bits from bit 5, 63 << 5
      // = 0x07E0.
      return {0, 0xF800u, 0x07E0u, 0x001Fu};
    case Format::X1R5G5B5:
      return {0, 0x7C00u, 0x03E0u, 0x001Fu};
    case Format::A1R5G5B5:
      return {0x8000u, 0x7C00u, 0x03E0u, 0x001Fu};
    // P8 lands here too, as its pixels are palette indices without channels.
    default:
      return {0, 0, 0, 0};
  }
}

}  // namespace soft
