// Frames as the screen shows them: 0xFFRRGGBB pixels, tightly packed.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gfx/soft/frame_sink.h"

namespace present {

// Converts any emulated frame (P8 with its palette, 16- or 32-bit) to
// 0xFFRRGGBB pixels, width*height of them.
void ToXrgb(const soft::PixelSurface& frame, const soft::FramePalette* palette, std::vector<uint32_t>* out);

// A frame's identity for goldens: a wide hash of the size and the 0xFFRRGGBB pixels.
uint64_t HashXrgb(int width, int height, const std::vector<uint32_t>& pixels);

// The same hash straight from an emulated frame, without converting it into a
// buffer first.
uint64_t HashFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette);

}  // namespace present
