// Start-up and shut-down of the platform for a host, so that nothing above the
// platform touches SDL.
#pragma once
#include <string>

#include "platform/host/host.h"

namespace platform {

// Main thread: SDL video and events, then the host's swap points installed,
// the live input started when the host wants it. False (logged) when SDL
// cannot start; Shutdown still has to be called.
bool Startup(Host& host);

// Main thread, after Startup: the 640x480 main window (title in Shift-JIS),
// shown, with the host's presenter and dialog screen on it. Null when the
// window cannot be made.
HWND OpenMainWindow(const std::string& title, WNDPROC proc = nullptr);

// Undoes whatever Startup and OpenMainWindow did, in reverse order; safe after
// a partial start-up and when called twice.
void Shutdown();

}  // namespace platform
