// GameLoop on thGame: frames while the application is active.
#include "shell/game_loop.h"

#include <atomic>

#include "core/log.h"
#include "os/clock.h"
#include "os/messages.h"
#include "scene/game_manager.h"
#include "shell/main_window.h"

namespace {
GameFrameHook g_FrameHook;
std::atomic<uint64_t> g_FramesRun{0};
}  // namespace

void SetGameFrameHook(GameFrameHook hook) {
  // A new run counts from 0; the count of the last stays readable after it.
  if (hook) g_FramesRun.store(0);
  g_FrameHook = std::move(hook);
}
uint64_t GameFramesRun() { return g_FramesRun.load(); }

unsigned GameLoop(void*) {
  bool ended = false;
  for (;;) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        DebugLogPrintf("GameLoop WM_QUIT!");
        return 1;
      }
      // Anything else (the start's WM_APP among them) is dropped.
      continue;
    }
    if (ended) {
      // Only the quit is left to come; waiting moves no frame clock.
      WaitMessage(INFINITE);
      continue;
    }
    if (!g_bAppActive.load()) {
      Sleep(1);
      continue;
    }
    if (g_FrameHook && !g_FrameHook(g_FramesRun.load())) {
      // The host's run is over: close in order, then wait for the quit.
      PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
      ended = true;
      continue;
    }
    const bool ok = g_GameManager.Frame();
    g_FramesRun.fetch_add(1);
    if (!ok) {
      PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
      return 1;
    }
  }
}
