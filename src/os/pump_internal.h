// Between the message layer and the SDL event pump (os internal).
#pragma once
#include "os/win32_defs.h"

namespace os::detail {

// True on the thread that pumps SDL events, once SDL's event queue is up.
bool IsSdlPumpThread();
// Id of the thread that pumps SDL events (0 before the first pump).
DWORD SdlPumpThreadId();
// Wakes the pumping thread out of an SDL wait (coalesced; any thread).
void WakeSdlPump();
// On the pumping thread: waits for one SDL event and hands it to the
// listeners. False when the time ran out.
bool WaitSdlEvent(DWORD timeoutMs);

}  // namespace os::detail
