// Pixel access to a surface record for the library's own per-pixel work: a
// scope that locks the record (after alias and virtual back buffer are
// resolved) and unlocks it, writing render targets back through their
// system copies.
#pragma once
#include <cstdint>

#include "platform/gfx/surface_data.h"

namespace gfx_internal {

class PixelLock {
 public:
  explicit PixelLock(DDSURFACEDATA* sd, bool resolve = true);
  ~PixelLock();
  PixelLock(const PixelLock&) = delete;
  PixelLock& operator=(const PixelLock&) = delete;

  bool ok() const { return bits_ != nullptr; }
  DDSURFACEDATA* record() const { return sd_; }
  uint8_t* Row(int y) const { return bits_ + intptr_t(y) * pitch_; }
  int pitch() const { return pitch_; }
  int pitchPixels() const { return bytes_ ? pitch_ / bytes_ : 0; }
  int bytes() const { return bytes_; }
  // Size of the locked surface (may exceed the record's requested size).
  int width() const { return w_; }
  int height() const { return h_; }
  uint32_t Get(int x, int y) const;
  void Put(int x, int y, uint32_t v) const;

 private:
  DDSURFACEDATA* sd_ = nullptr;
  uint8_t* bits_ = nullptr;
  int pitch_ = 0;
  int bytes_ = 4;
  int w_ = 0, h_ = 0;
  enum class Kind { None, BackBuffer, RenderTarget, Plain, DirectDraw } kind_ = Kind::None;
};

}  // namespace gfx_internal
