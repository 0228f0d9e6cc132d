#include "platform/gfx/soft/surface.h"

#include <algorithm>
#include <cstring>

namespace soft {

PixelSurface::PixelSurface(int width, int height, Format format, int pitchPadding)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(BytesPerPixel(format)),
      format_(format) {
  pitch_ = ((width_ * bytes_ + 3) & ~3) + std::max(pitchPadding, 0);
  data_.assign(size_t(pitch_) * height_, 0);
}

void PixelSurface::Fill(const Rect& r, uint32_t raw) {
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = Row(y) + r.left * bytes_;
    if (bytes_ == 1) {
      std::memset(p, int(raw & 0xFF), size_t(r.Width()));
    } else if (bytes_ == 4) {
      // Whole words, low byte first as StorePixel writes them; the compiler
      // turns this into vector stores.
      const uint8_t b[4] = {uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24)};
      for (int x = r.left; x < r.right; ++x, p += 4) std::memcpy(p, b, 4);
    } else if (bytes_ == 2) {
      const uint8_t b[2] = {uint8_t(raw), uint8_t(raw >> 8)};
      for (int x = r.left; x < r.right; ++x, p += 2) std::memcpy(p, b, 2);
    } else {
      for (int x = r.left; x < r.right; ++x, p += bytes_) StorePixel(p, bytes_, raw);
    }
  }
}

void PixelSurface::Scribble(uint8_t b) { std::fill(data_.begin(), data_.end(), b); }

bool RectInside(const Rect& r, const Rect& b) {
  return r.left >= b.left && r.top >= b.top && r.right <= b.right && r.bottom <= b.bottom &&
         r.left <= r.right && r.top <= r.bottom;
}

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

namespace {

template <int B>
void CopyRowKeyed(uint8_t* d, const uint8_t* s, int n, uint32_t lo, uint32_t hi) {
  for (int i = 0; i < n; ++i, d += B, s += B) {
    uint32_t v = LoadPixel(s, B);
    if (v < lo || v > hi) StorePixel(d, B, v);
  }
}

void CopyRow(uint8_t* d, const uint8_t* s, int n, int bytes, bool keyed, uint32_t lo, uint32_t hi) {
  if (!keyed) {
    std::memmove(d, s, size_t(n) * bytes);
    return;
  }
  switch (bytes) {
    case 1:
      CopyRowKeyed<1>(d, s, n, lo, hi);
      break;
    case 2:
      CopyRowKeyed<2>(d, s, n, lo, hi);
      break;
    default:
      CopyRowKeyed<4>(d, s, n, lo, hi);
      break;
  }
}

}  // namespace

void CopyRect(PixelSurface& dst, int dx, int dy, const PixelSurface& src, const Rect& sr, bool keyed,
              uint32_t keyLow, uint32_t keyHigh) {
  int w = sr.Width(), h = sr.Height(), bytes = dst.bytes();
  if (w <= 0 || h <= 0) return;
  bool same = &dst == &src;
  // Keyed overlapping copies need a snapshot: the row walk would read what it
  // has just written.
  if (same && keyed) {
    PixelSurface tmp(w, h, src.format());
    CopyRect(tmp, 0, 0, src, sr, false, 0, 0);
    CopyRect(dst, dx, dy, tmp, tmp.bounds(), true, keyLow, keyHigh);
    return;
  }
  bool upward = same && dy > sr.top;
  for (int j = 0; j < h; ++j) {
    int row = upward ? h - 1 - j : j;
    CopyRow(dst.Row(dy + row) + dx * bytes, src.Row(sr.top + row) + sr.left * bytes, w, bytes, keyed, keyLow,
            keyHigh);
  }
}

void StretchRect(PixelSurface& dst, const Rect& dr, const PixelSurface& src, const Rect& sr, bool keyed,
                 uint32_t keyLow, uint32_t keyHigh) {
  int w = dr.Width(), h = dr.Height(), sw = sr.Width(), sh = sr.Height();
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  if (w == sw && h == sh) {
    CopyRect(dst, dr.left, dr.top, src, sr, keyed, keyLow, keyHigh);
    return;
  }
  const PixelSurface* from = &src;
  Rect fr = sr;
  PixelSurface tmp;
  if (&dst == &src) {
    tmp = PixelSurface(sw, sh, src.format());
    CopyRect(tmp, 0, 0, src, sr, false, 0, 0);
    from = &tmp;
    fr = tmp.bounds();
  }
  int bytes = dst.bytes();
  std::vector<int> cols(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) cols[size_t(i)] = (fr.left + int(int64_t(i) * sw / w)) * bytes;
  for (int j = 0; j < h; ++j) {
    const uint8_t* s = from->Row(fr.top + int(int64_t(j) * sh / h));
    uint8_t* d = dst.Row(dr.top + j) + dr.left * bytes;
    for (int i = 0; i < w; ++i, d += bytes) {
      uint32_t v = LoadPixel(s + cols[size_t(i)], bytes);
      if (!keyed || v < keyLow || v > keyHigh) StorePixel(d, bytes, v);
    }
  }
}

}  // namespace soft
