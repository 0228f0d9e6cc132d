/*
 * Holds the emulated device's shared state. The fault set is guarded by the mutex, while the loss
 * flags and the video memory count are atomics changed without it.
 */
#include "platform/gfx/soft/hardware.h"

#include "os/clock.h"

namespace soft {

Hardware::Hardware() { Reset(); }

Hardware& Hardware::Get() {
  static Hardware hw;
  return hw;
}

// The video memory count is kept, since bytes reserved before a reset can still be freed after it.
void Hardware::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  config = HardwareConfig{};
  // Through the current clock, so a frame-locked run never waits on real time.
  config.waitVerticalBlank = [this] { os::CurrentClock().WaitVerticalBlank(config.refreshRate); };
  faults_.clear();
  deviceLost_ = false;
  canReset_ = true;
  keyedBltWithoutKey = 0;
}

void Hardware::SetFault(Fault f, bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  if (on) {
    faults_.insert(f);
  } else {
    faults_.erase(f);
  }
}

bool Hardware::Fails(Fault f) const {
  std::lock_guard<std::mutex> lock(mu_);
  return faults_.count(f) != 0;
}

void Hardware::LoseDevice() {
  deviceLost_ = true;
  canReset_ = false;
}
void Hardware::RegainFocus() { canReset_ = true; }
void Hardware::DeviceWasReset() {
  deviceLost_ = false;
  canReset_ = true;
}

bool Hardware::ReserveVideoMemory(int64_t bytes) {
  int64_t used = vramUsed_.load();
  // A failed exchange reloads used, so the limit is checked again against the newest count. With
  // 100 bytes in all and 90 used, 10 more succeed, while 20 return false and leave the count
  // unchanged.
  do {
    if (used + bytes > config.videoMemoryBytes) return false;
  } while (!vramUsed_.compare_exchange_weak(used, used + bytes));
  return true;
}

void Hardware::FreeVideoMemory(int64_t bytes) { vramUsed_ -= bytes; }

void Hardware::WaitVerticalBlank() const {
  if (config.waitVerticalBlank) config.waitVerticalBlank();
}

}  // namespace soft
