// The main thread's pump: SDL events and the hooks that run on each turn.
#pragma once
#include <functional>

union SDL_Event;

namespace os {

// Called on the main thread for every SDL event the pump takes (input, window
// and text events). Returns an id for RemoveSdlEventListener.
int AddSdlEventListener(std::function<void(const SDL_Event&)> listener);
void RemoveSdlEventListener(int id);

// Called on the main thread once per pump turn (presenting frames, say).
int AddPumpHook(std::function<void()> hook);
void RemovePumpHook(int id);

// One turn: SDL events to the listeners, the window's queued requests served,
// the hooks run. Main thread only.
void PumpOnce();

}  // namespace os
