// 8-bit pictures made by code: a grid of palette numbers, the drawing steps
// the project's art is made of, and the BMP file they are written as.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mkproject {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};
using Palette = std::array<Rgb, 256>;

class IndexedPicture {
 public:
  IndexedPicture() = default;
  IndexedPicture(int width, int height, uint8_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint8_t At(int x, int y) const;
  // Pixels outside the picture are ignored, so shapes may run over the edge.
  void Set(int x, int y, uint8_t colour);
  void Fill(int x, int y, int w, int h, uint8_t colour);
  void Frame(int x, int y, int w, int h, uint8_t colour);
  void Disc(int cx, int cy, int r, uint8_t colour);
  // Rows of text art, one character a pixel: a space (or '.') leaves the
  // pixel alone, any other character is looked up in `keys` and takes the
  // colour of the same position in `colours`. Each art pixel is scale² dots;
  // `mirror` draws the art flipped left to right.
  void Art(int x, int y, const std::vector<std::string>& rows, const std::string& keys,
           const std::vector<uint8_t>& colours, int scale = 1, bool mirror = false);
  // Upper-case letters, digits and a few signs in a 5x7 cell font.
  void Text(int x, int y, const std::string& text, uint8_t colour, int scale = 1);
  static int TextWidth(const std::string& text, int scale = 1);
  // Copies a rectangle of `from` (palette numbers as they are).
  void Blit(const IndexedPicture& from, int sx, int sy, int w, int h, int dx, int dy);

  const std::vector<uint8_t>& Pixels() const { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;  // top-down rows
};

// The bytes of an uncompressed 8-bit BMP (40-byte header, 256-entry colour
// table, bottom-up rows padded to 4 bytes).
std::vector<uint8_t> EncodeBmp8(const IndexedPicture& picture, const Palette& palette);
// Writes the BMP at a stored-form path (Shift-JIS, backslashes) through the
// program's path resolver; false when it cannot be written whole.
bool WriteBmp8(const std::string& storedPath, const IndexedPicture& picture, const Palette& palette);

}  // namespace mkproject
