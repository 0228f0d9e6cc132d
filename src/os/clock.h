// The millisecond clock and sleeps, behind a clock that tests replace.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "os/win32_defs.h"

namespace os {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds as an unsigned 32-bit count that wraps after about 49.7 days.
  virtual DWORD NowMs() = 0;
  virtual void SleepMs(DWORD ms) = 0;
  // Waits for the display's next vertical blank. The default sleeps to the
  // next tick of the monotonic clock at that rate (60 when not above 0).
  virtual void WaitVerticalBlank(int refreshRate);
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

// Time that moves with the frames, so a headless run is the same on every run:
// each presented frame moves it one frame of the rate on (start + n * 1000 /
// rate, so 60 frames make exactly one second). Only the frame thread moves it
// otherwise: its own sleeps advance it, so a frame limiter waiting on the
// clock still ends. The frame thread is the one that presented the last frame
// (the constructing one before the first), so a thread that takes over the
// drawing takes the clock with it. A sleep on any other thread yields and never
// moves time, nor does the vertical-blank wait (the frame's step comes with
// its presentation).
class FrameLockedClock : public Clock {
 public:
  explicit FrameLockedClock(DWORD start = 0, int rate = 60);
  DWORD NowMs() override;
  void SleepMs(DWORD ms) override;
  void WaitVerticalBlank(int refreshRate) override;

  // One frame was presented, on the calling thread.
  void FramePresented();
  // Makes a thread the frame thread before it presents anything.
  void BindFrameThread(std::thread::id id);
  uint64_t frames() const { return frames_.load(); }

 private:
  const DWORD start_;
  const int rate_;
  std::atomic<uint64_t> frames_{0};
  std::atomic<DWORD> slept_{0};
  std::atomic<std::thread::id> frameThread_;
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
