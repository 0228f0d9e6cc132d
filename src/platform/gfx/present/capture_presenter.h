// A presenter for tests: keeps every frame's hash and the last few frames in
// memory. Safe to feed from any thread.
#pragma once
#include <deque>
#include <mutex>
#include <vector>

#include "platform/gfx/present/frame_convert.h"

namespace present {

struct CapturedFrame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB
  uint64_t hash = 0;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

class CapturePresenter : public soft::FrameSink {
 public:
  explicit CapturePresenter(size_t keep = 4) : keep_(keep) {}
  void SubmitFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) override;
  void SetFullScreen(bool on) override;

  size_t count() const;
  std::vector<uint64_t> hashes() const;
  CapturedFrame last() const;  // empty when nothing came
  bool fullScreen() const;

 private:
  size_t keep_;
  mutable std::mutex mu_;
  std::deque<CapturedFrame> frames_;
  std::vector<uint64_t> hashes_;
  bool fullScreen_ = false;
};

}  // namespace present
