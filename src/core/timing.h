// Frame time stamps, the frame counters and the two frame limiters. Times are
// unsigned 32-bit milliseconds of timeGetTime (the os clock, which tests
// replace). The state is process-wide; the threads that call these take turns
// and never overlap, so it is not locked.
#pragma once
#include "os/win32_defs.h"

// Stores now as the frame mark and returns it.
DWORD MarkTime();
// flag 1: stores and returns now - mark; flag 0: the value stored last (1
// before the first store).
DWORD ElapsedSinceMark(int flag);
// One counter for all callers: mode 0 resets it (0), mode 2 tells whether it
// is 0, any other mode counts and returns 1 (resetting) once it reaches n.
int EveryNth(int mode, DWORD n);
// flag 1 counts a frame, publishing the window's count once 1000 ms have
// passed (the closing frame is counted in neither window); returns the
// published count.
DWORD FramesPerSecond(int flag);
// The limiter before a frame (DirectDraw): true at most once per 1000 / fps
// ms (integer), measured from the last opening; fps 0 is always true.
bool RateGate(DWORD fps);
// The limiter before presenting (Direct3D without vertical sync): frame k of
// a window is due at start + k * 1000 / fps; the window restarts on its fps-th
// release. Always true while the Direct3D back end is not in use.
bool WaitFrame(DWORD fps);

// The graphics library says whether the Direct3D back end is in use.
void SetWaitFrameBackEnd(bool direct3D);
// Back to the state at program start (tests).
void ResetTimingState();
