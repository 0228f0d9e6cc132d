/*
 * Sends timeGetTime and Sleep to the clock last given to SetClock, or to a steady clock when none
 * is set. The steady clock ignores changes to the system's date and time. The chosen clock is held
 * as a plain atomic pointer, so it can be switched while other threads read the time, but nothing
 * here owns it.
 */
#include "os/clock.h"

#include <time.h>

#include <thread>

namespace os {
namespace {

class SteadyClock : public Clock {
 public:
  DWORD NowMs() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<DWORD>(static_cast<uint64_t>(ms.count()));
  }
  void SleepMs(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

std::atomic<Clock*> g_Clock{nullptr};

}  // namespace

void Clock::WaitVerticalBlank(int refreshRate) {
  int rate = refreshRate > 0 ? refreshRate : 60;
  int64_t period = 1000000000ll / rate;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t ns = int64_t(now.tv_sec) * 1000000000ll + now.tv_nsec;
  // At rate 60 the period is 16666666 ns, so 10000000 ns past a tick leaves 6666666 to sleep.
  // Exactly on a tick it waits a whole period, never zero.
  int64_t wait = period - ns % period;
  timespec d{time_t(wait / 1000000000ll), long(wait % 1000000000ll)};
  nanosleep(&d, nullptr);
}

FrameLockedClock::FrameLockedClock(DWORD start, int rate)
    : start_(start), rate_(rate > 0 ? rate : 60), frameThread_(std::this_thread::get_id()) {}

DWORD FrameLockedClock::NowMs() {
  // Whole frames first, so the sum does not drift from the frame count.
  uint64_t ms = frames_.load() * 1000u / uint64_t(rate_);
  return start_ + DWORD(ms) + slept_.load();
}

void FrameLockedClock::SleepMs(DWORD ms) {
  if (std::this_thread::get_id() == frameThread_.load()) slept_.fetch_add(ms);
  std::this_thread::yield();
}

void FrameLockedClock::WaitVerticalBlank(int) { std::this_thread::yield(); }

void FrameLockedClock::FramePresented() {
  frameThread_.store(std::this_thread::get_id());
  frames_.fetch_add(1);
}

void FrameLockedClock::BindFrameThread(std::thread::id id) { frameThread_.store(id); }

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

void ManualClock::SleepMs(DWORD ms) {
  now_.fetch_add(ms);
  std::this_thread::yield();
}

void SetClock(Clock* clock) { g_Clock.store(clock); }

Clock& CurrentClock() {
  // Loaded once, so the null test and the result use the same pointer even if SetClock runs in
  // between.
  Clock* c = g_Clock.load();
  return c ? *c : SystemClock();
}

}  // namespace os

DWORD timeGetTime() { return os::CurrentClock().NowMs(); }
void Sleep(DWORD ms) { os::CurrentClock().SleepMs(ms); }
