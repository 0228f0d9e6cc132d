// Where finished frames go: the emulated devices hand every presented frame to
// the sink set in the hardware description (the SDL presenter in the player,
// a capture presenter in tests).
#pragma once
#include <array>
#include <cstdint>

#include "platform/gfx/soft/surface.h"

namespace soft {

// 256 palette colours as 0x00RRGGBB, for P8 frames.
using FramePalette = std::array<uint32_t, 256>;

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Called on the drawing thread. `frame` is only valid during the call: the
  // sink copies what it keeps. `palette` is non-null exactly for P8 frames.
  virtual void SubmitFrame(const PixelSurface& frame, const FramePalette* palette) = 0;
  // Full screen or windowed, as the device was set up (desktop full screen;
  // the real display mode never changes).
  virtual void SetFullScreen(bool /*on*/) {}
};

}  // namespace soft
