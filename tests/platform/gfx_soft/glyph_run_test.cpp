// Glyph runs drawn by rows against the glyphs' own coverage, pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/soft/gdi.h"
#include "platform/gfx/soft/glyph_source.h"

namespace {

using namespace soft;

// What the run must leave: every covered pixel inside the clip in the
// colour, every other pixel as it was.
PixelSurface Expected(const PixelSurface& before, const Rect& clip, int cell, int x, int y, const char* text,
                      int count, uint32_t raw) {
  // Starting from a copy means any pixel the loops below don't touch must still match the old
  // background.
  PixelSurface want = before;
  PatternGlyphSource src;
  int pen = x;
  for (uint32_t code : SplitSjis(text, count)) {
    Glyph g;
    // A code the source can't render is skipped before the pen moves, so it takes up no width in
    // the run.
    if (!src.Render("", cell, code, &g)) continue;
    for (int j = 0; j < g.height; ++j)
      for (int i = 0; i < g.width; ++i) {
        int px = pen + g.left + i, py = y + g.top + j;
        bool inside = px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom;
        // Coverage counts as on or off here: any non-zero value puts the full colour, with no
        // blending. Its rows are g.width entries apart.
        if (inside && g.coverage[size_t(j) * g.width + i]) want.Put(px, py, raw);
      }
    pen += g.advance;
  }
  return want;
}

TEST(GlyphRun, RowsEqualTheCoverageAtEveryEdgeAndDepth) {
  SetGlyphSource(nullptr);  // the pattern source: fixed, code-dependent pixels
  // The literal is split before the 9 because a hex escape takes in all the hex digits that
  // follow: "\x9f9" would be read as one escape.
  const char text[] =
      "Ab\x82\xa0\x88\x9f"
      "9";
  // The count is in bytes without the closing zero: 7 here, for five characters, as two of them
  // take two bytes.
  const int count = int(sizeof text) - 1;
  struct Case {
    int x, y;
    Rect clip;  // empty: the whole surface
  } cases[] = {{3, 2, {}},
               {-5, 1, {}},
               {30, 4, {}},
               {2, -7, {}},
               {1, 15, {}},
               {-9, -9, {}},
               {4, 3, {6, 5, 21, 12}},
               {0, 0, {13, 0, 14, 24}},
               {2, 2, {0, 9, 40, 10}},
               {-40, 0, {}}};
  for (Format f : {Format::P8, Format::R5G6B5, Format::X8R8G8B8}) {
    for (const Case& c : cases) {
      PixelSurface s(40, 24, f);
      // The mask keeps the top bit of each byte clear, and the run colours 0xE5, 0xF81F and
      // 0x00C0FFEE have such a bit set. A drawn pixel therefore can't be mistaken for background.
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) s.Put(x, y, uint32_t(x * 7 + y * 131) & 0x7F7F7F);
      const PixelSurface before = s;
      const bool clipped = c.clip.right > c.clip.left;
      const Rect clip = clipped ? Intersect(c.clip, s.bounds()) : s.bounds();
      const uint32_t raw = BytesPerPixel(f) == 1 ? 0xE5u : BytesPerPixel(f) == 2 ? 0xF81Fu : 0x00C0FFEEu;
      // The unclipped cases pass null, so both ways of calling are covered; Expected gets the
      // surface bounds in that case.
      gdi::DrawGlyphRun(s, "", 12, c.x, c.y, text, count, raw, clipped ? &c.clip : nullptr);
      PixelSurface want = Expected(before, clip, 12, c.x, c.y, text, count, raw);
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
          ASSERT_EQ(s.Get(x, y), want.Get(x, y))
              << BytesPerPixel(f) << " bytes, run at " << c.x << "," << c.y << (clipped ? " clipped" : "")
              << ", pixel " << x << "," << y;
    }
  }
}

}  // namespace
