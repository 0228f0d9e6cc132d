// A memory surface: rows of pixels in one format, with a pitch that may be
// wider than the row (the hardware description pads it, so code that assumes
// pitch == width * bytes fails its tests).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "os/win32_defs.h"
#include "platform/gfx/soft/pixel_format.h"

namespace soft {

// The program's RECT with the arithmetic the pixel code needs.
struct Rect : ::RECT {
  Rect() = default;
  Rect(const ::RECT& r) : ::RECT(r) {}
  Rect(LONG l, LONG t, LONG r, LONG b) { left = l, top = t, right = r, bottom = b; }
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

class PixelSurface {
 public:
  PixelSurface() = default;
  // pitchPadding bytes are added to each row after rounding it up to 4 bytes.
  PixelSurface(int width, int height, Format format, int pitchPadding = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  Format format() const { return format_; }
  int bytes() const { return bytes_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  Rect bounds() const { return {0, 0, width_, height_}; }

  uint8_t* Row(int y) { return data_.data() + size_t(y) * pitch_; }
  const uint8_t* Row(int y) const { return data_.data() + size_t(y) * pitch_; }
  uint8_t* data() { return data_.data(); }
  const uint8_t* data() const { return data_.data(); }
  size_t sizeBytes() const { return data_.size(); }

  uint32_t Get(int x, int y) const { return LoadPixel(Row(y) + x * bytes_, bytes_); }
  void Put(int x, int y, uint32_t v) { StorePixel(Row(y) + x * bytes_, bytes_, v); }

  // Raw fill of a rectangle already inside the surface.
  void Fill(const Rect& r, uint32_t raw);
  // Every byte of the storage (padding included) set to b: lost contents.
  void Scribble(uint8_t b);

 private:
  int width_ = 0, height_ = 0, pitch_ = 0, bytes_ = 0;
  Format format_ = Format::Unknown;
  std::vector<uint8_t> data_;
};

bool RectInside(const Rect& r, const Rect& bounds);
Rect Intersect(const Rect& a, const Rect& b);

// Copies src (rectangle sr) to dst at (dx, dy), raw values; both already
// inside their surfaces and of one format. Overlap on one surface is handled.
// With keyed, pixels whose raw value lies in [keyLow, keyHigh] are left out.
void CopyRect(PixelSurface& dst, int dx, int dy, const PixelSurface& src, const Rect& sr, bool keyed,
              uint32_t keyLow, uint32_t keyHigh);

// Nearest-neighbour stretch of sr to dr: destination column i samples
// sr.left + floor(i * sw / w) (rows alike). Raw values, one format.
void StretchRect(PixelSurface& dst, const Rect& dr, const PixelSurface& src, const Rect& sr, bool keyed,
                 uint32_t keyLow, uint32_t keyHigh);

// Whether the processor runs the rows' AVX2 code (asked once).
bool HasAvx2();

// Asks for a target row (to be written) and its source row, every line of
// both, ahead of their copy or blend.
inline void AskForRow(const uint8_t* d, const uint8_t* s, size_t rowBytes) {
  for (size_t o = 0; o < rowBytes; o += 64) {
    __builtin_prefetch(d + o, 1);
    __builtin_prefetch(s + o);
  }
  __builtin_prefetch(d + rowBytes - 1, 1);
  __builtin_prefetch(s + rowBytes - 1);
}

}  // namespace soft
