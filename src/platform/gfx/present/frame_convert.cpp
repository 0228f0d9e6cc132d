/*
 * Expands frames of several pixel formats to opaque 32-bit colour and hashes the result. A frame
 * can be converted by ToXrgb and then hashed by HashXrgb, or hashed directly by HashFrame one row
 * at a time. Both ways feed the size and then the same pixel values, so a change to one conversion
 * has to be made in the other.
 */
#include "platform/gfx/present/frame_convert.h"

#include <cstring>

#include "core/wide_hash.h"

namespace present {

void ToXrgb(const soft::PixelSurface& frame, const soft::FramePalette* palette, std::vector<uint32_t>* out) {
  int w = frame.width(), h = frame.height();
  out->resize(size_t(w) * h);
  uint32_t* d = out->data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = frame.Row(y);
    switch (frame.format()) {
      case soft::Format::P8:
        // Without a palette every 8-bit pixel comes out as opaque black, 0xFF000000.
        for (int x = 0; x < w; ++x) *d++ = 0xFF000000u | (palette ? (*palette)[row[x]] : 0u);
        break;
      case soft::Format::X8R8G8B8:
      case soft::Format::A8R8G8B8:
        // The top byte is forced to 0xFF, so alpha or unused bits cannot make equal pictures hash
        // differently.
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

// The size first (two little-endian 32-bit words), then the pixels row by row.
void HashSize(cWideHash& h, int width, int height) {
  // Hashing the size keeps apart pictures with the same pixels in another shape, such as 2 × 8 and
  // 4 × 4.
  const uint32_t size[2] = {uint32_t(width), uint32_t(height)};
  h.Update(size, sizeof size);
}

}  // namespace

uint64_t HashXrgb(int width, int height, const std::vector<uint32_t>& pixels) {
  cWideHash h;
  HashSize(h, width, height);
  h.Update(pixels.data(), pixels.size() * sizeof(uint32_t));
  return h.Digest();
}

uint64_t HashFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) {
  int w = frame.width(), rows = frame.height();
  cWideHash h;
  HashSize(h, w, rows);
  // One row buffer per thread keeps its memory between calls and needs no lock.
  thread_local std::vector<uint32_t> row;
  row.resize(size_t(w));
  for (int y = 0; y < rows; ++y) {
    const uint8_t* p = frame.Row(y);
    uint32_t* d = row.data();
    switch (frame.format()) {
      case soft::Format::P8:
        for (int x = 0; x < w; ++x) d[x] = 0xFF000000u | (palette ? (*palette)[p[x]] : 0u);
        break;
      case soft::Format::X8R8G8B8:
      case soft::Format::A8R8G8B8:
        for (int x = 0; x < w; ++x) {
          uint32_t v;
          std::memcpy(&v, p + 4 * x, 4);
          d[x] = 0xFF000000u | v;
        }
        break;
      default:
        for (int x = 0; x < w; ++x) {
          d[x] = 0xFF000000u |
                 soft::ToArgb(frame.format(), soft::LoadPixel(p + x * frame.bytes(), frame.bytes()));
        }
        break;
    }
    h.Update(d, size_t(w) * sizeof(uint32_t));
  }
  return h.Digest();
}

}  // namespace present
