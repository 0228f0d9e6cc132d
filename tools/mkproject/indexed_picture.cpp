/*
 * Draws shapes, text and text art into a grid of palette numbers and turns that grid into an 8-bit
 * BMP. The drawing methods end in Set, which drops pixels outside the grid, so none of them clips
 * for itself. Colours stay plain numbers until EncodeBmp8 joins the grid with a palette; WriteBmp8
 * then stores the encoded bytes through the path resolver.
 */
#include "mkproject/indexed_picture.h"

#include <cstdio>
#include <cstring>

#include "os/file_system.h"

namespace mkproject {

namespace {

// 5x7 cells, one string of seven rows of five per glyph.
struct Glyph {
  char c;
  const char* rows[7];
};

// Text reads seven rows of five characters from a glyph without checking, so a new entry needs
// exactly that shape; a missing row would be a null pointer. Only '#' is drawn.
constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
};

// Lower-case letters share the upper-case glyphs. A character without a glyph, the space among
// them, gives null, which Text turns into an empty cell.
const Glyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

// Writes the low byte first whatever the host's byte order: 40 becomes 28 00 in hex. The caller
// must leave room for both bytes.
void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Four bytes, lowest first: the header size 1078 (hex 436) is stored as 36 04 00 00.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// A negative size counts as zero, so the cast to size_t cannot turn it into a huge one. The pixel
// count uses the members, which works because width_ and height_ are declared before pixels_.
IndexedPicture::IndexedPicture(int width, int height, uint8_t fill)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

uint8_t IndexedPicture::At(int x, int y) const {
  // Reading outside gives 0, which a caller cannot tell from a real pixel of colour 0.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void IndexedPicture::Set(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

// A zero or negative width or height draws nothing, since the loops do not start.
void IndexedPicture::Fill(int x, int y, int w, int h, uint8_t colour) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) Set(x + i, y + j, colour);
}

// The four bars lie inside the rectangle: a 100 x 40 frame at 0,0 has its last row at 39 and its
// last column at 99.
void IndexedPicture::Frame(int x, int y, int w, int h, uint8_t colour) {
  Fill(x, y, w, 1, colour);
  Fill(x, y + h - 1, w, 1, colour);
  Fill(x, y, 1, h, colour);
  Fill(x + w - 1, y, 1, h, colour);
}

void IndexedPicture::Disc(int cx, int cy, int r, uint8_t colour) {
  // The extra r / 2 rounds the shape off. With r = 2 the limit is 5, so the pixel at 2,1 (4 + 1)
  // is still in; a limit of 4 would leave single-pixel tips.
  for (int j = -r; j <= r; ++j)
    for (int i = -r; i <= r; ++i)
      if (i * i + j * j <= r * r + r / 2) Set(cx + i, cy + j, colour);
}

void IndexedPicture::Art(int x, int y, const std::vector<std::string>& rows, const std::string& keys,
                         const std::vector<uint8_t>& colours, int scale, bool mirror) {
  for (size_t j = 0; j < rows.size(); ++j) {
    const std::string& row = rows[j];
    for (size_t i = 0; i < row.size(); ++i) {
      const char c = row[i];
      // Tested before the key lookup, so a space or dot cannot be given a colour even if `keys`
      // holds it.
      if (c == ' ' || c == '.') continue;
      const size_t k = keys.find(c);
      // A character with no key, or a key with no colour at its position, is skipped; this also
      // keeps colours[k] in range.
      if (k == std::string::npos || k >= colours.size()) continue;
      // The flip uses the length of this row alone, so mirrored art needs rows of equal length to
      // keep its columns lined up. In a row of five, character 0 lands in column 4.
      const int col = mirror ? static_cast<int>(row.size() - 1 - i) : static_cast<int>(i);
      Fill(x + col * scale, y + static_cast<int>(j) * scale, scale, scale, colours[k]);
    }
  }
}

void IndexedPicture::Text(int x, int y, const std::string& text, uint8_t colour, int scale) {
  int pen = x;
  for (char c : text) {
    if (const Glyph* g = FindGlyph(c)) {
      for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i)
          if (g->rows[j][i] == '#') Fill(pen + i * scale, y + j * scale, scale, scale, colour);
    }
    // Five columns and one of gap. The pen also moves for characters without a glyph, which keeps
    // TextWidth right for them.
    pen += 6 * scale;
  }
}

int IndexedPicture::TextWidth(const std::string& text, int scale) {
  // The gap after the last character is taken off: "GOAL" at scale 1 is 4 * 6 - 1 = 23 wide. Empty
  // text is handled apart, or it would come out negative.
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

void IndexedPicture::Blit(const IndexedPicture& from, int sx, int sy, int w, int h, int dx, int dy) {
  // Colour 0 is copied like any other, and source pixels outside `from` arrive as 0, so the whole
  // target rectangle is overwritten.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) Set(dx + i, dy + j, from.At(sx + i, sy + j));
}

std::vector<uint8_t> EncodeBmp8(const IndexedPicture& picture, const Palette& palette) {
  const int w = picture.Width(), h = picture.Height();
  // Rounds the row up to a multiple of four bytes: width 5 gives 8, width 8 stays 8.
  const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
  const size_t headers = 14 + 40 + 256 * 4;
  const size_t imageBytes = stride * static_cast<size_t>(h);
  // Starting from zeros settles the reserved header fields, the fourth byte of each colour entry
  // and the row padding, none of which is written below.
  std::vector<uint8_t> out(headers + imageBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<uint32_t>(out.size()));
  PutU32(out, 10, static_cast<uint32_t>(headers));
  PutU32(out, 14, 40);
  PutU32(out, 18, static_cast<uint32_t>(w));
  PutU32(out, 22, static_cast<uint32_t>(h));  // positive: bottom-up rows
  PutU16(out, 26, 1);
  PutU16(out, 28, 8);
  PutU32(out, 30, 0);  // uncompressed
  PutU32(out, 34, static_cast<uint32_t>(imageBytes));
  PutU32(out, 38, 2835);  // 72 dpi
  PutU32(out, 42, 2835);
  PutU32(out, 46, 256);
  PutU32(out, 50, 256);
  for (int i = 0; i < 256; ++i) {
    const size_t at = 54 + static_cast<size_t>(i) * 4;
    out[at] = palette[i].b;
    out[at + 1] = palette[i].g;
    out[at + 2] = palette[i].r;
  }
  for (int y = 0; y < h; ++y) {
    // Row 0 of the grid goes last in the file: with h = 40 it lands in file row 39.
    uint8_t* row = out.data() + headers + stride * static_cast<size_t>(h - 1 - y);
    std::memcpy(row, picture.Pixels().data() + static_cast<size_t>(y) * w, static_cast<size_t>(w));
  }
  return out;
}

bool WriteBmp8(const std::string& storedPath, const IndexedPicture& picture, const Palette& palette) {
  const std::vector<uint8_t> bytes = EncodeBmp8(picture, palette);
  FILE* f = os::OpenFile(storedPath, "wb");
  if (!f) return false;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and the result counts because buffered bytes may
  // fail only now.
  const bool closed = std::fclose(f) == 0;
  return wrote && closed;
}

}  // namespace mkproject
