/*
 * Converts each submitted frame to 32-bit colour, hashes it and stores both, with one mutex
 * guarding everything that the submitting and the querying threads share.
 */
#include "platform/gfx/present/capture_presenter.h"

namespace present {

void CapturePresenter::SubmitFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) {
  CapturedFrame f;
  f.width = frame.width();
  f.height = frame.height();
  ToXrgb(frame, palette, &f.pixels);
  // Conversion and hashing work on a local frame, so the mutex is held only while storing.
  f.hash = HashXrgb(f.width, f.height, f.pixels);
  std::lock_guard<std::mutex> lock(mu_);
  // Hashes are never dropped, unlike frames: with keep_ at 4, six submits leave six hashes and
  // four frames.
  hashes_.push_back(f.hash);
  frames_.push_back(std::move(f));
  while (frames_.size() > keep_) frames_.pop_front();
}

void CapturePresenter::SetFullScreen(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  fullScreen_ = on;
}

size_t CapturePresenter::count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return hashes_.size();
}

std::vector<uint64_t> CapturePresenter::hashes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return hashes_;
}

CapturedFrame CapturePresenter::last() const {
  std::lock_guard<std::mutex> lock(mu_);
  return frames_.empty() ? CapturedFrame{} : frames_.back();
}

bool CapturePresenter::fullScreen() const {
  std::lock_guard<std::mutex> lock(mu_);
  return fullScreen_;
}

}  // namespace present
