#include "platform/gfx/present/frame_convert.h"

namespace present {

void ToXrgb(const soft::PixelSurface& frame, const soft::FramePalette* palette, std::vector<uint32_t>* out) {
  int w = frame.width(), h = frame.height();
  out->resize(size_t(w) * h);
  uint32_t* d = out->data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = frame.Row(y);
    switch (frame.format()) {
      case soft::Format::P8:
        for (int x = 0; x < w; ++x) *d++ = 0xFF000000u | (palette ? (*palette)[row[x]] : 0u);
        break;
      case soft::Format::X8R8G8B8:
      case soft::Format::A8R8G8B8:
        for (int x = 0; x < w; ++x) *d++ = 0xFF000000u | soft::LoadPixel(row + x * 4, 4);
        break;
      default:
        for (int x = 0; x < w; ++x) {
          *d++ = 0xFF000000u |
                 soft::ToArgb(frame.format(), soft::LoadPixel(row + x * frame.bytes(), frame.bytes()));
        }
        break;
    }
  }
}

namespace {

constexpr uint64_t kFnvBasis = 1469598103934665603ull;

inline void Mix(uint64_t& h, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    h ^= (v >> (8 * i)) & 0xFF;
    h *= 1099511628211ull;
  }
}

}  // namespace

uint64_t HashXrgb(int width, int height, const std::vector<uint32_t>& pixels) {
  uint64_t h = kFnvBasis;
  Mix(h, uint32_t(width));
  Mix(h, uint32_t(height));
  for (uint32_t p : pixels) Mix(h, p);
  return h;
}

uint64_t HashFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) {
  int w = frame.width(), h = frame.height();
  uint64_t hash = kFnvBasis;
  Mix(hash, uint32_t(w));
  Mix(hash, uint32_t(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = frame.Row(y);
    switch (frame.format()) {
      case soft::Format::P8:
        for (int x = 0; x < w; ++x) Mix(hash, 0xFF000000u | (palette ? (*palette)[row[x]] : 0u));
        break;
      case soft::Format::X8R8G8B8:
      case soft::Format::A8R8G8B8:
        for (int x = 0; x < w; ++x) Mix(hash, 0xFF000000u | soft::LoadPixel(row + x * 4, 4));
        break;
      default:
        for (int x = 0; x < w; ++x) {
          Mix(hash, 0xFF000000u | soft::ToArgb(frame.format(),
                                               soft::LoadPixel(row + x * frame.bytes(), frame.bytes())));
        }
        break;
    }
  }
  return hash;
}

}  // namespace present
