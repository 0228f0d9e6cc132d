/*
 * Draws or measures Shift-JIS text with glyphs from the current source. One layout walk moves a
 * pen through the bytes and passes each set pixel to a callback. The drawing functions clip there
 * and store a colour or palette index, leaving unset pixels untouched; measuring passes an empty
 * callback, so its width matches the drawn one.
 */
#include "platform/text/text_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/str_format.h"
#include "platform/gfx/soft/glyph_source.h"

namespace text {

namespace {

// Lays the text out and calls plot(x, y) for every glyph pixel; returns the
// width of the widest line.
template <class Plot>
int Walk(int x, int y, int cellHeight, const char* sjis, const char* face, int count, Plot plot) {
  if (!sjis || cellHeight <= 0) return 0;
  std::string faceName = face ? face : DefaultFace();
  soft::GlyphSource& src = soft::CurrentGlyphSource();
  int pen = x, line = y, widest = 0;
  // Storage lent to Get; a source that keeps its own glyphs, such as FontGlyphSource, ignores it
  // and returns its own pointer.
  soft::Glyph g;
  // count is in bytes, not characters; a negative value means up to the terminating zero.
  int n = count < 0 ? int(std::strlen(sjis)) : count;
  for (int k = 0; k < n; ++k) {
    auto lead = uint8_t(sjis[k]);
    uint32_t code = lead;
    // A lead byte pairs only with a real trail byte: a line feed after it
    // still ends the line.
    if (k + 1 < n && IsSjisLeadByte(lead) && IsSjisTrailByte(uint8_t(sjis[k + 1])))
      code = code << 8 | uint8_t(sjis[++k]);
    if (code == '\n') {
      widest = std::max(widest, pen - x);
      pen = x;
      line += cellHeight;
      continue;
    }
    const soft::Glyph* gp = src.Get(faceName, cellHeight, code, &g);
    // Without a glyph the character is skipped and the pen stays put.
    if (!gp) continue;
    const uint8_t* cov = gp->coverage.data();
    for (int j = 0; j < gp->height; ++j)
      for (int i = 0; i < gp->width; ++i)
        if (cov[size_t(j) * gp->width + i]) plot(pen + gp->left + i, line + gp->top + j);
    pen += gp->advance;
  }
  // The last line has no line feed to record its width, so it is compared here.
  return std::max(widest, pen - x);
}

}  // namespace

const char* DefaultFace() { return "ＭＳ ゴシック"; }

int DrawSjisText(uint32_t* argb, int width, int height, int pitchBytes, int x, int y, int cellHeight,
                 const char* sjis, uint32_t color, const char* face, int count) {
  auto* base = reinterpret_cast<uint8_t*>(argb);
  return Walk(x, y, cellHeight, sjis, face, count, [&](int px, int py) {
    // A null surface still walks the text, so the width is returned all the same.
    if (!base || px < 0 || py < 0 || px >= width || py >= height) return;
    std::memcpy(base + std::ptrdiff_t(py) * pitchBytes + std::ptrdiff_t(px) * 4, &color, 4);
  });
}

int DrawSjisText8(uint8_t* indices, int width, int height, int pitchBytes, int x, int y, int cellHeight,
                  const char* sjis, uint8_t colorIndex, const char* face, int count) {
  return Walk(x, y, cellHeight, sjis, face, count, [&](int px, int py) {
    if (!indices || px < 0 || py < 0 || px >= width || py >= height) return;
    indices[std::ptrdiff_t(py) * pitchBytes + px] = colorIndex;
  });
}

TextSize MeasureSjisText(const char* sjis, int cellHeight, const char* face, int count) {
  TextSize s;
  if (!sjis || cellHeight <= 0) return s;
  // A trailing line feed counts as a further line: "A\n" at cell height 16 is 32 high, and an
  // empty text is 16.
  int lines = 1;
  int n = count < 0 ? int(std::strlen(sjis)) : count;
  for (int i = 0; i < n; ++i)
    if (sjis[i] == '\n') ++lines;
  s.width = Walk(0, 0, cellHeight, sjis, face, count, [](int, int) {});
  s.height = lines * cellHeight;
  return s;
}

}  // namespace text
