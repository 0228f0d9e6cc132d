/*
 * Holds the program's replaceable time source: timeGetTime and Sleep both go through CurrentClock,
 * so a clock given to SetClock changes both together.
 */
#include "platform/os/clock.h"

#include <thread>

namespace os {
namespace {

class SteadyClock : public Clock {
 public:
  DWORD NowMs() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so 4294967301 ms reads as 5.
    return static_cast<DWORD>(static_cast<uint64_t>(ms.count()));
  }
  void SleepMs(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

std::atomic<Clock*> g_Clock{nullptr};

}  // namespace

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

void ManualClock::SleepMs(DWORD ms) {
  now_.fetch_add(ms);
  // Yielding lets other threads run when a loop sleeps on manual time.
  std::this_thread::yield();
}

void SetClock(Clock* clock) { g_Clock.store(clock); }

Clock& CurrentClock() {
  Clock* c = g_Clock.load();
  return c ? *c : SystemClock();
}

}  // namespace os

DWORD timeGetTime() { return os::CurrentClock().NowMs(); }
void Sleep(DWORD ms) { os::CurrentClock().SleepMs(ms); }
