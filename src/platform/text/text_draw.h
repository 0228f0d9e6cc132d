// Plain text drawing into a pixel buffer, for code that draws outside the
// graphics library (the in-window dialogs): a Shift-JIS string at (x, y),
// the top of its cell there, with a cell height in pixels, into an ARGB
// (0xAARRGGBB per pixel) or an 8-bit (palette index per pixel) buffer.
// Pixels outside the buffer are skipped; glyph pixels are written as the
// colour, others are left alone. A line feed starts a new line one cell
// height lower at x.
//
// Glyphs come from the current glyph source (soft::CurrentGlyphSource): the
// installed fonts once InstallSystemGlyphSource() has run (the player does
// so at start-up), the fixed pattern source otherwise (tests).
//
//   text::DrawSjisText(buf, 640, 480, 640 * 4, 8, 8, 16, "はい", 0xFFFFFFFF);
#pragma once
#include <cstdint>

namespace text {

// The face used when none is given: the projects' own default, a Gothic.
const char* DefaultFace();

// Each returns the width of the widest line drawn (in pixels). face may be
// null (DefaultFace()); count < 0 runs to the terminating zero.
int DrawSjisText(uint32_t* argb, int width, int height, int pitchBytes, int x, int y, int cellHeight,
                 const char* sjis, uint32_t color, const char* face = nullptr, int count = -1);
int DrawSjisText8(uint8_t* indices, int width, int height, int pitchBytes, int x, int y, int cellHeight,
                  const char* sjis, uint8_t colorIndex, const char* face = nullptr, int count = -1);

struct TextSize {
  int width = 0, height = 0;
};
// Width of the widest line and lines × cell height (an empty text is one
// line), as the drawing calls above lay the text out.
TextSize MeasureSjisText(const char* sjis, int cellHeight, const char* face = nullptr, int count = -1);

}  // namespace text
