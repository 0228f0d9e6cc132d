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

uint64_t HashXrgb(int width, int height, const std::vector<uint32_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  mix(uint32_t(width));
  mix(uint32_t(height));
  for (uint32_t p : pixels) mix(p);
  return h;
}

}  // namespace present
