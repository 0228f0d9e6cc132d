/*
 * Takes SDL events and hands them to the registered listeners, then serves sent messages and runs
 * the hooks. The first thread to call PumpOnce claims the pump, and from then on PumpOnce polls
 * SDL on that thread alone. WaitSdlEvent blocks until an event comes, and WakeSdlPump ends such a
 * wait by pushing a private user event that Deliver keeps from the listeners.
 */
#include "os/event_pump.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "os/messages.h"
#include "os/pump_internal.h"

namespace os {
namespace {

template <class F>
struct Registry {
  std::mutex mutex;
  // Listeners and hooks count separately, so both can hold id 1; an id must go back to the Remove
  // function of its own kind.
  int nextId = 1;
  std::vector<std::pair<int, F>> entries;

  int Add(F f) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.emplace_back(nextId, std::move(f));
    return nextId++;
  }
  void Remove(int id) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](auto& e) { return e.first == id; }),
                  entries.end());
  }
  // A copy, so a callback may add or remove entries while it runs.
  std::vector<std::pair<int, F>> Snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
  }
};

Registry<std::function<void(const SDL_Event&)>>& Listeners() {
  // Allocated and never freed, so the registry still exists while other static objects are
  // destroyed at exit.
  static auto* r = new Registry<std::function<void(const SDL_Event&)>>;
  return *r;
}
Registry<std::function<void()>>& Hooks() {
  static auto* r = new Registry<std::function<void()>>;
  return *r;
}

// The thread that pumps SDL events: the first to call PumpOnce.
std::atomic<DWORD> g_PumpThread{0};
// SDL user event that only wakes the pump; registered once.
std::atomic<Uint32> g_WakeEvent{0};

bool SdlEventsUp() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

Uint32 WakeEventType() {
  Uint32 t = g_WakeEvent.load();
  if (t == 0) {
    static std::once_flag once;
    std::call_once(once, [] { g_WakeEvent.store(SDL_RegisterEvents(1)); });
    t = g_WakeEvent.load();
  }
  return t;
}

// False for the wake event, which no listener sees.
bool Deliver(const SDL_Event& e) {
  if (e.type == g_WakeEvent.load() && e.type != 0) return false;
  // Runs on a copy without the lock held, so a listener removed during this loop can still get the
  // current event.
  for (auto& [id, listener] : Listeners().Snapshot()) listener(e);
  return true;
}

}  // namespace

int AddSdlEventListener(std::function<void(const SDL_Event&)> listener) {
  return Listeners().Add(std::move(listener));
}
void RemoveSdlEventListener(int id) { Listeners().Remove(id); }
int AddPumpHook(std::function<void()> hook) { return Hooks().Add(std::move(hook)); }
void RemovePumpHook(int id) { Hooks().Remove(id); }

void PumpOnce() {
  DWORD self = GetCurrentThreadId();
  DWORD none = 0;
  // Succeeds only while the id is still 0, so later callers leave the first thread's claim in
  // place.
  g_PumpThread.compare_exchange_strong(none, self);
  if (SdlEventsUp() && g_PumpThread.load() == self) {
    WakeEventType();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Deliver(e);
  }
  ServeSentMessages();
  for (auto& [id, hook] : Hooks().Snapshot()) hook();
}

namespace detail {

DWORD SdlPumpThreadId() { return g_PumpThread.load(); }

bool IsSdlPumpThread() {
  return SdlEventsUp() && g_PumpThread.load() != 0 && g_PumpThread.load() == GetCurrentThreadId();
}

void WakeSdlPump() {
  if (g_PumpThread.load() == 0 || !SdlEventsUp()) return;
  Uint32 type = WakeEventType();
  // SDL_RegisterEvents returns -1 as a Uint32 when no user event numbers are left; no wake is
  // pushed then.
  if (type == 0 || type == static_cast<Uint32>(-1)) return;
  // One queued wake event is enough. Two posters may both push one: harmless.
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) > 0) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  SDL_PushEvent(&e);
}

bool WaitSdlEvent(DWORD timeoutMs) {
  WakeEventType();
  SDL_Event e;
  int got = timeoutMs == INFINITE
                ? SDL_WaitEvent(&e)
                : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<DWORD>(timeoutMs, 0x7FFFFFFF)));
  if (!got) return false;
  Deliver(e);
  // Also true for the wake event, so true does not mean that a listener was called.
  return true;
}

}  // namespace detail
}  // namespace os
