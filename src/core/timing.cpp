/*
 * Keeps the clock-based state of the frame loop: a mark for elapsed time, a shared call counter, a
 * frame rate counted over windows, and two limiters that answer whether a frame may go ahead. The
 * limiters do not sleep; a caller that gets false has to ask again. Each timed part starts its
 * window at its first call.
 */
#include "core/timing.h"

#include <atomic>
#include <cstdint>

#include "os/clock.h"

namespace {

DWORD g_FrameMark = 0;
DWORD g_LastElapsed = 1;
DWORD g_NthCounter = 0;

bool g_FpsStarted = false;
DWORD g_FpsWindowStart = 0;
DWORD g_FpsFrames = 0;
DWORD g_FpsPublished = 0;

bool g_GateStarted = false;
DWORD g_GateNext = 0;

bool g_PaceStarted = false;
DWORD g_PaceWindowStart = 0;
DWORD g_PaceReleased = 0;

std::atomic<bool> g_bDirect3DPacing{false};

// Differences of 32-bit times, so the wrap after 49.7 days does not stop a
// limiter for another 49.7 days.
int32_t Diff(DWORD a, DWORD b) { return static_cast<int32_t>(a - b); }

}  // namespace

DWORD MarkTime() {
  g_FrameMark = timeGetTime();
  return g_FrameMark;
}

DWORD ElapsedSinceMark(int flag) {
  // The unsigned difference stays right when the clock wraps between mark and now.
  if (flag == 1) g_LastElapsed = timeGetTime() - g_FrameMark;
  return g_LastElapsed;
}

int EveryNth(int mode, DWORD n) {
  if (mode == 0) {
    g_NthCounter = 0;
    return 0;
  }
  if (mode == 2) return g_NthCounter == 0 ? 1 : 0;
  ++g_NthCounter;
  // With n = 3 the calls give 0, 0, 1 and start over; n of 0 or 1 gives 1 each time.
  if (g_NthCounter >= n) {
    g_NthCounter = 0;
    return 1;
  }
  return 0;
}

DWORD FramesPerSecond(int flag) {
  DWORD now = timeGetTime();
  if (!g_FpsStarted) {
    g_FpsStarted = true;
    g_FpsWindowStart = now;
  }
  if (flag == 0) return g_FpsPublished;
  if (now - g_FpsWindowStart >= 1000) {
    g_FpsPublished = g_FpsFrames;
    g_FpsWindowStart = now;
    g_FpsFrames = 0;
  } else {
    ++g_FpsFrames;
  }
  return g_FpsPublished;
}

bool RateGate(DWORD fps) {
  DWORD now = timeGetTime();
  if (!g_GateStarted) {
    g_GateStarted = true;
    g_GateNext = now;
  }
  if (fps == 0) return true;
  if (Diff(now, g_GateNext) < 0) return false;
  // Counted from now, not from the missed due time, so a late frame is not caught up. At 60 fps
  // the step is 16 ms; above 1000 fps it is 0.
  g_GateNext = now + 1000 / fps;
  return true;
}

bool WaitFrame(DWORD fps) {
  if (!g_bDirect3DPacing.load() || fps == 0) return true;
  DWORD now = timeGetTime();
  if (!g_PaceStarted) {
    g_PaceStarted = true;
    g_PaceWindowStart = now;
    g_PaceReleased = 0;
  }
  // Kept as a fraction, so rounding does not add up within a window: at 60 fps release 1 is due at
  // 16.67 ms and release 3 at 50 ms.
  double due = static_cast<double>(g_PaceReleased) * 1000 / fps;
  if (due > static_cast<double>(Diff(now, g_PaceWindowStart))) return false;
  if (++g_PaceReleased >= fps) {
    g_PaceWindowStart = now;
    g_PaceReleased = 0;
  }
  return true;
}

void SetWaitFrameBackEnd(bool direct3D) { g_bDirect3DPacing.store(direct3D); }

void ResetTimingState() {
  g_FrameMark = 0;
  g_LastElapsed = 1;
  g_NthCounter = 0;
  g_FpsStarted = false;
  g_FpsWindowStart = g_FpsFrames = g_FpsPublished = 0;
  g_GateStarted = false;
  g_GateNext = 0;
  g_PaceStarted = false;
  g_PaceWindowStart = g_PaceReleased = 0;
}
