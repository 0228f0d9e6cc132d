// The millisecond clock and sleeps, behind a clock that tests replace.
#pragma once
#include <atomic>

#include "platform/os/win32_defs.h"

namespace os {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds as an unsigned 32-bit count that wraps after about 49.7 days.
  virtual DWORD NowMs() = 0;
  virtual void SleepMs(DWORD ms) = 0;
};

// The monotonic system clock.
Clock& SystemClock();

// A clock that moves only when told to (or when someone sleeps on it).
class ManualClock : public Clock {
 public:
  explicit ManualClock(DWORD start = 0) : now_(start) {}
  DWORD NowMs() override { return now_.load(); }
  // Sleeping advances the time; the thread still yields.
  void SleepMs(DWORD ms) override;
  void Set(DWORD ms) { now_.store(ms); }
  void Advance(DWORD ms) { now_.fetch_add(ms); }

 private:
  std::atomic<DWORD> now_;
};

// Null restores the system clock. The clock must outlive its use.
void SetClock(Clock* clock);
Clock& CurrentClock();

}  // namespace os

// The program's millisecond time and its 1 ms sleep, on the current clock.
DWORD timeGetTime();
void Sleep(DWORD ms);
// The timer already runs at 1 ms; kept so start-up and shut-down read as they do.
inline UINT timeBeginPeriod(UINT) { return 0; }
inline UINT timeEndPeriod(UINT) { return 0; }
