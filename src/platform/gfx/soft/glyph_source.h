// Where text pixels come from. The text subsystem installs a source over the
// installed fonts; until then (and in tests) a built-in source draws a fixed,
// code-dependent pattern per character, so text drawing is deterministic.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soft {

struct Glyph {
  int width = 0, height = 0;  // of the coverage bitmap
  int left = 0, top = 0;      // of the bitmap, from the pen and the top of the cell
  int advance = 0;
  std::vector<uint8_t> coverage;  // width*height, 0 or 1 (monochrome rendering)
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // code: a single byte, or lead << 8 | trail for a double-byte character
  // (Shift-JIS). face: the Shift-JIS face name. cellHeight > 0.
  virtual bool Render(const std::string& face, int cellHeight, uint32_t code, Glyph* out) = 0;
  // The glyph to draw: a source that keeps its glyphs hands out its own
  // (valid while it lives), others render into scratch. Null where Render
  // would return false.
  virtual const Glyph* Get(const std::string& face, int cellHeight, uint32_t code, Glyph* scratch) {
    return Render(face, cellHeight, code, scratch) ? scratch : nullptr;
  }
};

// The built-in pattern source: a half-width cell is cellHeight/2 wide, a
// double-byte one cellHeight wide; spaces (0x20, 0x8140) draw nothing.
class PatternGlyphSource : public GlyphSource {
 public:
  bool Render(const std::string& face, int cellHeight, uint32_t code, Glyph* out) override;
};

void SetGlyphSource(GlyphSource* source);  // null: the pattern source
GlyphSource& CurrentGlyphSource();

inline bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Calls f(code) for each character code of Shift-JIS text (a lead byte
// without its trail byte at the end is taken as a single byte); count < 0
// reads up to the terminating zero.
template <class F>
void ForEachSjisCode(const char* text, int count, F&& f) {
  if (!text) return;
  int n = count;
  if (n < 0) {
    n = 0;
    while (text[n]) ++n;
  }
  for (int i = 0; i < n; ++i) {
    uint8_t b = uint8_t(text[i]);
    if (IsSjisLead(b) && i + 1 < n) {
      f(uint32_t(b) << 8 | uint8_t(text[i + 1]));
      ++i;
    } else {
      f(uint32_t(b));
    }
  }
}

// The same codes in a list.
std::vector<uint32_t> SplitSjis(const char* text, int count);

}  // namespace soft
