/*
 * Supplies glyphs for text drawing: an atomic pointer picks the installed source, and while it is
 * null a built-in one computes a pattern from the character code. The pointer is not owned, so a
 * source must stay alive until it is replaced.
 */
#include "platform/gfx/soft/glyph_source.h"

#include <atomic>

namespace soft {

namespace {
std::atomic<GlyphSource*> g_source{nullptr};
}  // namespace

bool PatternGlyphSource::Render(const std::string&, int cellHeight, uint32_t code, Glyph* out) {
  *out = Glyph{};
  if (cellHeight <= 0) return false;
  bool wide = code > 0xFF;
  out->advance = wide ? cellHeight : cellHeight / 2;
  if (code == 0x20 || code == 0x8140 || out->advance < 3 || cellHeight < 3) return true;
  int w = out->advance - 1, h = cellHeight - 1;
  out->width = w, out->height = h, out->left = 0, out->top = 0;
  out->coverage.assign(size_t(w) * h, 0);
  // A frame with the code's bits along its inner diagonal.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      // The diagonal restarts at the left every w rows, and row y tests code bit y % 16. Code 0x42
      // at height 16 (w = 7) sets (1, 1) through bit 1.
      bool bit = x == y % w && ((code >> (y % 16)) & 1);
      out->coverage[size_t(y) * w + x] = edge || bit;
    }
  }
  return true;
}

void SetGlyphSource(GlyphSource* source) { g_source = source; }

GlyphSource& CurrentGlyphSource() {
  static PatternGlyphSource pattern;
  GlyphSource* s = g_source.load();
  return s ? *s : pattern;
}

std::vector<uint32_t> SplitSjis(const char* text, int count) {
  std::vector<uint32_t> out;
  ForEachSjisCode(text, count, [&](uint32_t code) { out.push_back(code); });
  return out;
}

}  // namespace soft
