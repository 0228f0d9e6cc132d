// Glyphs from the installed fonts: FreeType renders, fontconfig finds the
// files (see face_map.h), Shift-JIS codes are decoded through code page 932.
// Rendering is monochrome, so colour keys and 8-bit palettes get exact
// pixels. Every glyph is rendered once per face, cell height and character
// and kept for the rest of the run.
//
// Metrics follow the device-context convention for a positive font height:
// the height is the whole cell, ascender plus descender; the baseline sits
// the ascender below the top of the cell.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/soft/glyph_source.h"

namespace text {

class FontGlyphSource : public soft::GlyphSource {
 public:
  FontGlyphSource();
  ~FontGlyphSource() override;
  FontGlyphSource(const FontGlyphSource&) = delete;
  FontGlyphSource& operator=(const FontGlyphSource&) = delete;

  // Thread-safe. False only when no font is installed at all or the cell
  // height is not positive. Spaces, control codes and bytes without a
  // character give an empty glyph that still advances the pen.
  bool Render(const std::string& face, int cellHeight, uint32_t code, soft::Glyph* out) override;
  // Find: no copy of the glyph per character drawn.
  const soft::Glyph* Get(const std::string& face, int cellHeight, uint32_t code, soft::Glyph*) override {
    return Find(face, cellHeight, code);
  }

  // The cached glyph itself: stays valid as long as the source lives.
  // Null where Render would return false.
  const soft::Glyph* Find(const std::string& face, int cellHeight, uint32_t code);

  // True when one of the face's fonts has a real glyph for the character
  // (not the missing-glyph box).
  bool HasGlyph(const std::string& face, uint32_t code);

  // The file that draws the face's Latin letters (its first font); empty
  // when nothing is installed.
  std::string PrimaryFile(const std::string& face);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The source shared by the player: created on first use.
FontGlyphSource& SystemGlyphSource();

// Makes the installed fonts the glyph source of every text call of the
// emulated devices and of the drawing calls in text_draw.h.
void InstallSystemGlyphSource();

// The character a code stands for (Unicode), through code page 932; false
// for bytes without one (lone lead bytes, undefined codes).
bool DecodeSjisCode(uint32_t code, char32_t* out);

}  // namespace text
