/*
 * Draws text and bitmaps into a PixelSurface in the manner of Win32 GDI. A Dc ties together the
 * target surface, the selected font and bitmap and the text colour. Text runs from TextOutA
 * through DrawGlyphRun, which fetches glyphs and moves the pen, to DrawGlyphCoverage, which writes
 * the pixels. Pictures are loaded, selected into a second Dc and read from there by StretchBlt.
 * Selected objects are held by plain pointer, so they must outlive their use by the Dc.
 */
#include "platform/gfx/soft/gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/soft/glyph_source.h"

namespace soft::gdi {

// Returns the raw pixel value for the target's format, ignoring the alpha passed in. Without a
// target the result is 0.
uint32_t Dc::ArgbToTarget(uint32_t argb) const {
  if (!target_) return 0;
  uint32_t r = ChanR(argb), g = ChanG(argb), b = ChanB(argb);
  switch (target_->format()) {
    case Format::P8: {
      int best = 0;
      // A negative distance means nothing has been compared yet. The strict comparison keeps the
      // lowest index on a tie: for 0x101010, entries 0x000000 and 0x202020 both score 768 and the
      // earlier one wins.
      int64_t bestD = -1;
      for (int i = 0; i < 256; ++i) {
        uint32_t p = palette_[size_t(i)];
        int64_t dr = int64_t(ChanR(p)) - r, dg = int64_t(ChanG(p)) - g, db = int64_t(ChanB(p)) - b;
        int64_t d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) best = i, bestD = d;
      }
      return uint32_t(best);
    }
    // Dropping the low bits round-trips the library's own c*255/mask values.
    case Format::R5G6B5:
      return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    // The unused top bit of a 555 display stays 0, as colour fills and
    // colour keys leave it: otherwise no drawn pixel could match the key.
    case Format::X1R5G5B5:
      return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case Format::A1R5G5B5:
      // Here the top bit is alpha and is set so that the pixel is opaque: white becomes 0xFFFF,
      // against 0x7FFF in the X1 format.
      return 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    default:
      return FromArgb(target_->format(), 0xFF000000u | r << 16 | g << 8 | b);
  }
}

uint32_t Dc::ToTarget(COLORREF c) const {
  // COLORREF keeps red in its low byte, so red and blue trade places: 0x00030201 becomes
  // 0xFF010203.
  return ArgbToTarget(0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

Object* LoadImageA(void*, const char* name, UINT type, int, int, UINT flags) {
  if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE)) return nullptr;
  Bitmap bm;
  if (!ReadBmpFile(name, &bm)) return nullptr;
  // The caller owns the result and frees it with DeleteObject. The requested size is ignored; the
  // bitmap keeps that of the file.
  return new BitmapObject(std::move(bm));
}

int GetObject(Object* obj, int size, void* out) {
  auto* b = dynamic_cast<BitmapObject*>(obj);
  if (!b || !out || size < int(sizeof(BitmapInfo))) return 0;
  BitmapInfo info;
  info.bmWidth = b->bitmap.width;
  info.bmHeight = b->bitmap.height;
  info.bmWidthBytes = b->bitmap.widthBytes;
  info.bmBitsPixel = WORD(b->bitmap.bitsPixel);
  // Points into the bitmap object's own storage, so it must not be used after DeleteObject.
  info.bmBits = b->bitmap.bits.data();
  std::memcpy(out, &info, sizeof info);
  return int(sizeof info);
}

Font* CreateFontA(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  const char* face) {
  return new Font(height, face ? face : "");
}

bool DeleteObject(Object* obj) {
  // Does not clear the pointer in a Dc that still has the object selected, so select another
  // object first.
  delete obj;
  return obj != nullptr;
}

Dc* CreateCompatibleDC(Dc*) { return new Dc(); }

bool DeleteDC(Dc* dc) {
  delete dc;
  return dc != nullptr;
}

// The object's runtime type picks the slot, and the previous object of the same kind is returned.
// Null may just mean that the slot was empty, so it is not proof of failure.
Object* SelectObject(Dc* dc, Object* obj) {
  if (!dc || !obj) return nullptr;
  if (auto* f = dynamic_cast<Font*>(obj)) {
    Object* old = dc->font_;
    dc->font_ = f;
    return old;
  }
  if (auto* b = dynamic_cast<BitmapObject*>(obj)) {
    Object* old = dc->bitmap_;
    dc->bitmap_ = b;
    return old;
  }
  return nullptr;
}

UINT GetDIBColorTable(Dc* dc, UINT start, UINT count, RgbQuad* out) {
  if (!dc || !dc->bitmap() || !out || dc->bitmap()->bitmap.bitsPixel != 8 || start >= 256) return 0;
  // Limits the copy to the end of the table: start 250 with count 10 yields 6 entries.
  UINT n = std::min<UINT>(count, 256 - start);
  for (UINT i = 0; i < n; ++i) out[i] = dc->bitmap()->bitmap.colors[start + i];
  return n;
}

int SetBkMode(Dc* dc, int mode) {
  if (!dc) return 0;
  int old = dc->bkMode_;
  // The mode is only remembered; TextOutA does not consult it and paints covered pixels alone.
  dc->bkMode_ = mode;
  return old;
}

COLORREF SetTextColor(Dc* dc, COLORREF color) {
  if (!dc) return 0;
  COLORREF old = dc->textColor_;
  dc->textColor_ = color;
  return old;
}

namespace {

// One row of a glyph's coverage in the text colour: a select per pixel, no
// branch, so the compiler makes vector code of it.
template <class T>
void CoverRow(uint8_t* d, const uint8_t* coverage, int n, T value) {
  for (int i = 0; i < n; ++i) {
    T old;
    // Copying through memcpy avoids any alignment or aliasing demand on the byte pointer.
    std::memcpy(&old, d + size_t(i) * sizeof(T), sizeof(T));
    T v = coverage[i] ? value : old;
    std::memcpy(d + size_t(i) * sizeof(T), &v, sizeof(T));
  }
}

}  // namespace

// Expects raw already in the target's format and a clip that lies inside the target, since rows
// are addressed without a further check; DrawGlyphRun sees to both the surface bounds and the
// caller's clip.
void DrawGlyphCoverage(PixelSurface& target, const Glyph& g, int gx, int gy, const Rect& clip, uint32_t raw) {
  const int bytes = target.bytes();
  // The glyph's columns inside the clip, the same for every row.
  const int i0 = std::max(0, int(clip.left) - gx), i1 = std::min(g.width, int(clip.right) - gx);
  for (int j = 0; i0 < i1 && j < g.height; ++j) {
    int py = gy + j;
    if (py < clip.top || py >= clip.bottom) continue;
    // Coverage and destination both start at the first visible column. A glyph 8 wide at gx -3
    // with the clip starting at 0 skips 3 columns and draws up to 5.
    const uint8_t* cov = g.coverage.data() + size_t(j) * size_t(g.width) + i0;
    uint8_t* d = target.Row(py) + size_t(gx + i0) * size_t(bytes);
    switch (bytes) {
      case 1:
        CoverRow<uint8_t>(d, cov, i1 - i0, uint8_t(raw));
        break;
      case 2:
        CoverRow<uint16_t>(d, cov, i1 - i0, uint16_t(raw));
        break;
      case 4:
        CoverRow<uint32_t>(d, cov, i1 - i0, raw);
        break;
      default:
        for (int i = i0; i < i1; ++i)
          if (cov[i - i0]) target.Put(gx + i, py, raw);
        break;
    }
  }
}

void DrawGlyphRun(PixelSurface& target, const std::string& face, int cellHeight, int x, int y,
                  const char* text, int count, uint32_t raw, const Rect* clip) {
  Rect c = clip ? Intersect(*clip, target.bounds()) : target.bounds();
  GlyphSource& src = CurrentGlyphSource();
  int pen = x;
  Glyph scratch;
  ForEachSjisCode(text, count, [&](uint32_t code) {
    const Glyph* g = src.Get(face, cellHeight, code, &scratch);
    // A missing glyph is skipped without moving the pen. MeasureGlyphRun does likewise, so
    // measured and drawn widths agree.
    if (!g) return;
    DrawGlyphCoverage(target, *g, pen + g->left, y + g->top, c, raw);
    pen += g->advance;
  });
}

int MeasureGlyphRun(const std::string& face, int cellHeight, const char* text, int count) {
  GlyphSource& src = CurrentGlyphSource();
  int w = 0;
  Glyph scratch;
  ForEachSjisCode(text, count, [&](uint32_t code) {
    if (const Glyph* g = src.Get(face, cellHeight, code, &scratch)) w += g->advance;
  });
  return w;
}

bool TextOutA(Dc* dc, int x, int y, const char* text, int count) {
  // A negative count is refused, not taken as a request to find the text's length.
  if (!dc || !dc->target_ || !dc->font_ || !text || count < 0) return false;
  DrawGlyphRun(*dc->target_, dc->font_->face(), dc->font_->cellHeight(), x, y, text, count,
               dc->ToTarget(dc->textColor_), nullptr);
  return true;
}

bool GetTextExtentPoint32A(Dc* dc, const char* text, int count, Size* out) {
  if (!dc || !dc->font_ || !text || !out || count < 0) return false;
  out->cx = MeasureGlyphRun(dc->font_->face(), dc->font_->cellHeight(), text, count);
  // The height is that of the font's cell, even for empty text.
  out->cy = dc->font_->cellHeight();
  return true;
}

bool StretchBlt(Dc* dst, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh, DWORD rop) {
  if (!dst || !dst->target() || !src || !src->bitmap() || rop != SRCCOPY || sw <= 0 || sh <= 0) return false;
  const Bitmap& bm = src->bitmap()->bitmap;
  PixelSurface& t = *dst->target();
  // A negative extent runs from the origin backwards: the picture mirrored.
  int aw = w < 0 ? -w : w, ah = h < 0 ? -h : h;
  for (int j = 0; j < ah; ++j) {
    int ty = h < 0 ? y - j : y + j;
    // Picks the nearest earlier source row: stretching 10 rows to 20, row 7 reads source row 3. A
    // zero extent never gets here, so there is no division by zero.
    int by = sy + int(int64_t(j) * sh / ah);
    if (ty < 0 || ty >= t.height() || by < 0 || by >= bm.height) continue;
    for (int i = 0; i < aw; ++i) {
      int tx = w < 0 ? x - i : x + i;
      int bx = sx + int(int64_t(i) * sw / aw);
      // Pixels outside the target or the bitmap are skipped one by one, so a partly visible
      // picture still draws the rest.
      if (tx < 0 || tx >= t.width() || bx < 0 || bx >= bm.width) continue;
      // On a P8 target each pixel costs a search of the 256 palette colours.
      t.Put(tx, ty, dst->ArgbToTarget(bm.ArgbAt(bx, by)));
    }
  }
  return true;
}

bool BitBlt(Dc* dst, int x, int y, int w, int h, Dc* src, int sx, int sy, DWORD rop) {
  // The extents also serve as source extents, which StretchBlt requires to be positive, so unlike
  // there a negative size is refused and does not mirror.
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

}  // namespace soft::gdi
