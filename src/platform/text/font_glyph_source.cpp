/*
 * Turns a face name, a cell height and a Shift-JIS code into a one-byte-per-pixel glyph and keeps
 * the result. A lookup goes from the name to its ordered set of open FreeType faces, then to a
 * small table of recent hits, then to the set's own map, and renders only when both miss. Impl's
 * methods do not lock: the outer class holds the mutex around them, because a render changes the
 * size and glyph slot stored in a shared FreeType face.
 */
#include "platform/text/font_glyph_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "os/text_convert.h"
#include "platform/text/face_map.h"

namespace text {

namespace {

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One UTF-8 sequence to its code point; false unless `s` is exactly one.
bool DecodeOneUtf8(const std::string& s, char32_t* out) {
  if (s.empty()) return false;
  auto b = [&](size_t i) { return uint8_t(s[i]); };
  size_t n;
  char32_t c;
  if (b(0) < 0x80)
    n = 1, c = b(0);
  else if ((b(0) & 0xE0) == 0xC0)
    n = 2, c = b(0) & 0x1F;
  else if ((b(0) & 0xF0) == 0xE0)
    n = 3, c = b(0) & 0x0F;
  else if ((b(0) & 0xF8) == 0xF0)
    n = 4, c = b(0) & 0x07;
  else
    return false;
  // Rejects a conversion that gave more than one character, and also keeps the loop below inside
  // the string.
  if (s.size() != n) return false;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return false;
    c = c << 6 | (b(i) & 0x3F);
  }
  *out = c;
  return true;
}

}  // namespace

// ASCII passes straight through, so 0x5C stays a backslash; everything else goes through UTF-8.
// For 0x82A0 the bytes 82 A0 become E3 81 82, which decodes to U+3042.
bool DecodeSjisCode(uint32_t code, char32_t* out) {
  std::string bytes;
  if (code <= 0xFF) {
    if (code < 0x80) {
      *out = code;
      return true;
    }
    if (IsLead(uint8_t(code))) return false;
    bytes.push_back(char(code));
  } else if (code <= 0xFFFF && IsLead(uint8_t(code >> 8))) {
    bytes.push_back(char(code >> 8));
    bytes.push_back(char(code & 0xFF));
  } else {
    return false;
  }
  std::string utf8;
  if (!os::Cp932ToUtf8(bytes, &utf8)) return false;
  return DecodeOneUtf8(utf8, out);
}

struct FontGlyphSource::Impl {
  struct Font {
    FT_Face face = nullptr;
    long cellUnits = 0;  // ascender - descender, in font units
    long ascender = 0;
    int sizedFor = -1;  // the cell height FreeType's size is set to
  };
  // Glyph keys hold the cell height in the upper 32 bits and the character code in the lower, so
  // one face name serves every size.
  struct FaceSet {
    std::vector<Font*> fonts;  // primary first
    std::unordered_map<uint64_t, soft::Glyph> glyphs;
  };

  std::mutex mutex;
  FT_Library lib = nullptr;
  bool libOk = false;
  // Names that resolve to the same file and index share one Font, including its current size. Map
  // nodes do not move, so the Font pointers in the sets survive later insertions.
  std::map<std::pair<std::string, int>, Font> fonts;  // by file and index
  std::unordered_map<std::string, FaceSet> faces;
  const std::string* lastName = nullptr;
  FaceSet* lastSet = nullptr;
  // The glyphs found last, by a hash of cell and code: text asks for the
  // same few characters over and over. Sets and glyphs are never removed,
  // so the pointers stay valid.
  struct Recent {
    const FaceSet* set = nullptr;
    uint64_t key = 0;
    const soft::Glyph* glyph = nullptr;
  };
  std::array<Recent, 256> recent{};

  Impl() { libOk = FT_Init_FreeType(&lib) == 0; }
  // Faces go before the library, since FT_Done_FreeType destroys any face still open and would
  // leave these pointers dangling.
  ~Impl() {
    for (auto& [key, f] : fonts)
      if (f.face) FT_Done_Face(f.face);
    if (libOk) FT_Done_FreeType(lib);
  }

  // A file that fails to open keeps its entry with a null face, so later names that resolve to it
  // do not try again.
  Font* Open(const FontFile& file) {
    auto key = std::make_pair(file.path, file.index);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.face ? &it->second : nullptr;
    Font& f = fonts[key];
    if (FT_New_Face(lib, file.path.c_str(), file.index, &f.face) != 0) {
      f.face = nullptr;
      return nullptr;
    }
    if (f.face->units_per_EM == 0 && f.face->num_fixed_sizes == 0) {
      FT_Done_Face(f.face);
      f.face = nullptr;
      return nullptr;
    }
    f.ascender = f.face->ascender;
    f.cellUnits = long(f.face->ascender) - f.face->descender;
    // Without usable vertical metrics the em square becomes the cell, four fifths of it above the
    // baseline: 1000 units give an ascender of 800.
    if (f.cellUnits <= 0) f.cellUnits = f.face->units_per_EM, f.ascender = f.cellUnits * 4 / 5;
    return &f;
  }

  // An empty set is stored too, so a name without fonts is resolved only once. lastName points at
  // the map's own key, which rehashing does not move.
  FaceSet& Set(const std::string& name) {
    if (lastName && *lastName == name) return *lastSet;
    auto it = faces.find(name);
    if (it == faces.end()) {
      it = faces.emplace(name, FaceSet{}).first;
      if (libOk)
        for (const FontFile& file : ResolveFace(name))
          if (Font* f = Open(file)) it->second.fonts.push_back(f);
    }
    lastName = &it->first;
    lastSet = &it->second;
    return it->second;
  }

  bool Size(Font& f, int cell) {
    if (f.sizedFor == cell) return true;
    FT_F26Dot6 h = 0;
    if (FT_IS_SCALABLE(f.face)) {
      // Scaled so that ascender + descender fill the cell.
      h = FT_F26Dot6((int64_t(cell) * 64 * f.face->units_per_EM + f.cellUnits / 2) / f.cellUnits);
      if (h < 1) h = 1;
      // At 72 dpi a point is a pixel, so h is the em height in 64ths of a pixel. With 1000 units
      // per em, 1200 cell units and a cell of 24, h is 1280, an em of 20 pixels.
      if (FT_Set_Char_Size(f.face, 0, h, 72, 72) != 0) return false;
    } else {
      // Bitmap-only faces cannot be scaled, so the strike nearest in height is taken; on a tie the
      // earlier one stays.
      int best = 0;
      for (int i = 1; i < f.face->num_fixed_sizes; ++i)
        if (std::abs(f.face->available_sizes[i].height - cell) <
            std::abs(f.face->available_sizes[best].height - cell))
          best = i;
      if (FT_Select_Size(f.face, best) != 0) return false;
    }
    f.sizedFor = cell;
    return true;
  }

  // Baseline below the top of the cell, from the primary font.
  static int Baseline(const Font& f, int cell) {
    // Rounds to the nearest pixel: ascender 880 of 1000 units in a cell of 16 is 14.08, giving 14.
    return int((int64_t(f.ascender) * cell * 2 + f.cellUnits) / (2 * f.cellUnits));
  }

  // Needs a non-empty set. Each early return leaves an empty glyph that still has an advance: with
  // a cell of 16, 16 pixels for a two-byte code and 8 for a single byte.
  void RenderInto(FaceSet& set, int cell, uint32_t code, soft::Glyph* g) {
    *g = soft::Glyph{};
    bool wide = code > 0xFF;
    int fallbackAdvance = wide ? cell : cell / 2;
    g->advance = fallbackAdvance;
    char32_t cp = 0;
    if (!DecodeSjisCode(code, &cp) || cp < 0x20 || cp == 0x7F) return;
    Font* use = nullptr;
    FT_UInt index = 0;
    // Order decides: the first face that maps the character wins. If none does, index is left at
    // 0, which is FreeType's missing glyph.
    for (Font* f : set.fonts) {
      index = FT_Get_Char_Index(f->face, cp);
      if (index) {
        use = f;
        break;
      }
    }
    if (!use) use = set.fonts.front();  // its missing-glyph box, as a device context draws one
    if (!Size(*use, cell)) return;
    if (FT_Load_Glyph(use->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    FT_GlyphSlot slot = use->face->glyph;
    g->advance = int((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0 || !bm.buffer) return;
    g->width = int(bm.width);
    g->height = int(bm.rows);
    g->left = slot->bitmap_left;
    // The baseline comes from the primary font even when a fallback drew the glyph, so mixed
    // characters sit on one line. Baseline 14 and bitmap_top 12 put the first row 2 pixels down.
    g->top = Baseline(*set.fonts.front(), cell) - slot->bitmap_top;
    g->coverage.assign(size_t(g->width) * g->height, 0);
    bool any = false;
    for (int y = 0; y < g->height; ++y) {
      const uint8_t* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
      for (int x = 0; x < g->width; ++x) {
        // Monochrome rows are packed with the leftmost pixel in the high bit: x = 10 reads bit 5
        // of byte 1. A bitmap in another format is cut at half intensity.
        bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
        g->coverage[size_t(y) * g->width + x] = on;
        any = any || on;
      }
    }
    if (!any) g->width = g->height = 0, g->coverage.clear();  // a blank glyph (a space) draws nothing
  }

  const soft::Glyph* Find(const std::string& face, int cell, uint32_t code) {
    if (cell <= 0) return nullptr;
    FaceSet& set = Set(face);
    if (set.fonts.empty()) return nullptr;
    uint64_t key = uint64_t(uint32_t(cell)) << 32 | code;
    // Different keys can share a slot, so set and full key are both compared, and a collision
    // merely replaces the older entry. Cell 16 with code 0x41 lands in slot 0x31.
    Recent& r = recent[(code ^ (code >> 8) ^ uint32_t(cell) * 7u) & 0xFFu];
    if (r.set == &set && r.key == key) return r.glyph;
    auto it = set.glyphs.find(key);
    if (it == set.glyphs.end()) {
      soft::Glyph g;
      RenderInto(set, cell, code, &g);
      it = set.glyphs.emplace(key, std::move(g)).first;
    }
    r = {&set, key, &it->second};
    return &it->second;
  }
};

FontGlyphSource::FontGlyphSource() : impl_(std::make_unique<Impl>()) {}
FontGlyphSource::~FontGlyphSource() = default;

// The pointer is used after the lock is gone, which works because stored glyphs are neither
// changed nor erased.
const soft::Glyph* FontGlyphSource::Find(const std::string& face, int cellHeight, uint32_t code) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->Find(face, cellHeight, code);
}

// Takes no lock itself: Find does, and std::mutex must not be locked twice by one thread.
bool FontGlyphSource::Render(const std::string& face, int cellHeight, uint32_t code, soft::Glyph* out) {
  const soft::Glyph* g = Find(face, cellHeight, code);
  if (!g) {
    *out = soft::Glyph{};
    return false;
  }
  *out = *g;
  return true;
}

bool FontGlyphSource::HasGlyph(const std::string& face, uint32_t code) {
  char32_t cp = 0;
  if (!DecodeSjisCode(code, &cp)) return false;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (Impl::Font* f : impl_->Set(face).fonts)
    if (FT_Get_Char_Index(f->face, cp)) return true;
  return false;
}

std::string FontGlyphSource::PrimaryFile(const std::string& face) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl::FaceSet& set = impl_->Set(face);
  if (set.fonts.empty()) return {};
  // The Font does not know its file, so its address is matched against the map to recover the path
  // from the key.
  for (const auto& [key, f] : impl_->fonts)
    if (&f == set.fonts.front()) return key.first;
  return {};
}

FontGlyphSource& SystemGlyphSource() {
  static FontGlyphSource source;
  return source;
}

void InstallSystemGlyphSource() { soft::SetGlyphSource(&SystemGlyphSource()); }

}  // namespace text
