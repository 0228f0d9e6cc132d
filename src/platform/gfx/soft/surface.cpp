#include "platform/gfx/soft/surface.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace soft {

PixelSurface::PixelSurface(int width, int height, Format format, int pitchPadding)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(BytesPerPixel(format)),
      format_(format) {
  pitch_ = ((width_ * bytes_ + 3) & ~3) + std::max(pitchPadding, 0);
  data_.assign(size_t(pitch_) * height_, 0);
}

namespace {

// One row of n pixels of one raw value. Bounds and pointers are locals: the
// byte stores could otherwise alias them, and the loop would reload them
// every pixel instead of becoming vector stores.
static_assert(std::endian::native == std::endian::little, "pixels are stored low byte first");

template <class T>
void FillRow(uint8_t* p, size_t n, T v) {
  for (size_t i = 0; i < n; ++i) std::memcpy(p + i * sizeof(T), &v, sizeof(T));
}

}  // namespace

void PixelSurface::Fill(const Rect& r, uint32_t raw) {
  const int top = r.top, bottom = r.bottom, bytes = bytes_;
  const size_t n = size_t(r.Width()), pitch = size_t(pitch_);
  if (bottom <= top || n == 0) return;
  uint8_t* p = Row(top) + size_t(r.left) * size_t(bytes);
  // Formats store low byte first, as StorePixel writes them.
  const bool bytewise = bytes == 1 || (bytes == 2 && uint8_t(raw) == uint8_t(raw >> 8)) ||
                        (bytes == 4 && raw == (raw & 0xFF) * 0x01010101u);
  for (int y = top; y < bottom; ++y, p += pitch) {
    if (bytewise) {
      std::memset(p, int(raw & 0xFF), n * size_t(bytes));
    } else if (bytes == 4) {
      FillRow<uint32_t>(p, n, raw);
    } else if (bytes == 2) {
      FillRow<uint16_t>(p, n, uint16_t(raw));
    } else {
      for (size_t x = 0; x < n; ++x) StorePixel(p + x * size_t(bytes), bytes, raw);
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

// Raw values of one pixel width; keyed pixels (v - lo <= span, unsigned) keep
// the target. The select has no branch, so rows of mixed pixels cost no
// mispredictions and the compiler turns the loop into vector code.
template <class T>
inline T KeySelect(T v, T old, T lo, T span) {
  return T(v - lo) <= span ? old : v;
}

template <class T>
__attribute__((always_inline)) inline void CopyRowKeyed(uint8_t* d, const uint8_t* s, size_t n, T lo,
                                                        T span) {
  for (size_t i = 0; i < n; ++i) {
    T v, o;
    std::memcpy(&v, s + i * sizeof(T), sizeof(T));
    std::memcpy(&o, d + i * sizeof(T), sizeof(T));
    v = KeySelect(v, o, lo, span);
    std::memcpy(d + i * sizeof(T), &v, sizeof(T));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// A whole keyed rectangle of 32-bit pixels at least eight wide, eight at a
// time with AVX2, rows a pitch apart: a sprite's rows are short (a call, a
// test of the processor and of the width per row cost as much as the row),
// so the key is set up once and a row's last pixels go as one more vector
// over the row's end instead of a loop of their own (the select gives the
// same pixel twice over: a keyed pixel keeps what it had). Each row's
// successor two ahead is asked for as CopyRect asks for it. The rows lie
// apart from the target's (a copy within one surface goes by a snapshot).
__attribute__((target("avx2"), always_inline)) inline void KeyEight32(uint8_t* d, const uint8_t* s,
                                                                      __m256i low, __m256i width) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  const __m256i off = _mm256_sub_epi32(v, low);
  const __m256i keyed = _mm256_cmpeq_epi32(_mm256_min_epu32(off, width), off);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(v, old, keyed));
}

__attribute__((target("avx2"))) void CopyRectKeyed32Avx2(uint8_t* d, size_t dpitch, const uint8_t* s,
                                                         size_t spitch, size_t n, int h, uint32_t lo,
                                                         uint32_t span) {
  const __m256i low = _mm256_set1_epi32(int(lo)), width = _mm256_set1_epi32(int(span));
  const size_t rowBytes = n * 4, last = rowBytes - 32;
  for (int j = 0; j < h; ++j, d += dpitch, s += spitch) {
    if (j + 2 < h) AskForRow(d + 2 * dpitch, s + 2 * spitch, rowBytes);
    for (size_t o = 0; o < last; o += 32) KeyEight32(d + o, s + o, low, width);
    KeyEight32(d + last, s + last, low, width);
  }
}

#define KV_KEYED_AVX2 1
#endif

// The key range as seen by pixels of `bytes` bytes: false when no pixel value
// falls inside it (the copy is then a plain one).
bool KeyRange(int bytes, uint32_t lo, uint32_t hi, uint32_t& span) {
  uint32_t max = bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
  if (lo > hi || lo > max) return false;
  span = std::min(hi, max) - lo;
  return true;
}

void CopyRow(uint8_t* d, const uint8_t* s, int count, int bytes, bool keyed, uint32_t lo, uint32_t span) {
  size_t n = size_t(count);
  if (!keyed) {
    std::memmove(d, s, n * size_t(bytes));
    return;
  }
  switch (bytes) {
    case 1:
      CopyRowKeyed<uint8_t>(d, s, n, uint8_t(lo), uint8_t(span));
      break;
    case 2:
      CopyRowKeyed<uint16_t>(d, s, n, uint16_t(lo), uint16_t(span));
      break;
    default:
      CopyRowKeyed<uint32_t>(d, s, n, lo, span);
      break;
  }
}

// Each source row is stretched once into a scratch row (rows repeat when the
// picture grows), then copied like an unscaled row.
template <class T>
void StretchRows(PixelSurface& dst, const Rect& dr, const PixelSurface& src, const Rect& fr, int sh,
                 const std::vector<int>& cols, bool keyed, T lo, T span) {
  const int w = dr.Width(), h = dr.Height();
  const int* c = cols.data();
  thread_local std::vector<T> scratch;
  scratch.resize(size_t(w));
  T* row = scratch.data();
  int last = -1;
  for (int j = 0; j < h; ++j) {
    int sy = fr.top + int(int64_t(j) * sh / h);
    if (sy != last) {
      const uint8_t* s = src.Row(sy);
      for (int i = 0; i < w; ++i) std::memcpy(&row[i], s + c[i], sizeof(T));
      last = sy;
    }
    uint8_t* d = dst.Row(dr.top + j) + size_t(dr.left) * sizeof(T);
    if (keyed) {
      CopyRowKeyed<T>(d, reinterpret_cast<const uint8_t*>(row), size_t(w), lo, span);
    } else {
      std::memcpy(d, row, size_t(w) * sizeof(T));
    }
  }
}

}  // namespace

void CopyRect(PixelSurface& dst, int dx, int dy, const PixelSurface& src, const Rect& sr, bool keyed,
              uint32_t keyLow, uint32_t keyHigh) {
  int w = sr.Width(), h = sr.Height(), bytes = dst.bytes();
  if (w <= 0 || h <= 0) return;
  uint32_t span = 0;
  if (keyed && !KeyRange(bytes, keyLow, keyHigh, span)) keyed = false;
  bool same = &dst == &src;
  // Keyed overlapping copies need a snapshot: the row walk would read what it
  // has just written.
  if (same && keyed) {
    PixelSurface tmp(w, h, src.format());
    CopyRect(tmp, 0, 0, src, sr, false, 0, 0);
    CopyRect(dst, dx, dy, tmp, tmp.bounds(), true, keyLow, keyHigh);
    return;
  }
#if defined(KV_KEYED_AVX2)
  // Keyed copies within one surface went through the snapshot above.
  if (keyed && bytes == 4 && w >= 8 && HasAvx2()) {
    CopyRectKeyed32Avx2(dst.Row(dy) + size_t(dx) * 4, size_t(dst.pitch()),
                        src.Row(sr.top) + size_t(sr.left) * 4, size_t(src.pitch()), size_t(w), h, keyLow,
                        span);
    return;
  }
#endif
  bool upward = same && dy > sr.top;
  const size_t rowBytes = size_t(w) * size_t(bytes);
  for (int j = 0; j < h; ++j) {
    int row = upward ? h - 1 - j : j;
    // A sprite's rows lie a pitch apart, too far for the hardware to guess
    // the next: it is asked for two rows ahead, while this one is copied.
    if (j + 2 < h) {
      const int ahead = upward ? row - 2 : row + 2;
      AskForRow(dst.Row(dy + ahead) + dx * bytes, src.Row(sr.top + ahead) + sr.left * bytes, rowBytes);
    }
    CopyRow(dst.Row(dy + row) + dx * bytes, src.Row(sr.top + row) + sr.left * bytes, w, bytes, keyed, keyLow,
            span);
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
  uint32_t span = 0;
  if (keyed && !KeyRange(bytes, keyLow, keyHigh, span)) keyed = false;
  std::vector<int> cols(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) cols[size_t(i)] = (fr.left + int(int64_t(i) * sw / w)) * bytes;
  switch (bytes) {
    case 1:
      StretchRows<uint8_t>(dst, dr, *from, fr, sh, cols, keyed, uint8_t(keyLow), uint8_t(span));
      break;
    case 2:
      StretchRows<uint16_t>(dst, dr, *from, fr, sh, cols, keyed, uint16_t(keyLow), uint16_t(span));
      break;
    default:
      StretchRows<uint32_t>(dst, dr, *from, fr, sh, cols, keyed, keyLow, span);
      break;
  }
}

bool HasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

}  // namespace soft
