// WM_CLOSE of the main window: the window placement, the close deferred to
// the game scene while thPause holds the game, then the ordered end of the
// worker threads.
#pragma once
#include "platform/ui/window.h"

// What the caller does next.
enum class eCloseOutcome {
  kDeferred,  // asked again later: return from WM_CLOSE
  kEnded,     // threads ended: destroy the window
  kAlready,   // a close queued behind the one that ended everything
};

// Asks the game scene to close (its run's m_bClosing); false when there is no
// game scene to ask. Tests put in their own; null: the game-play scene.
using GameSceneCloseHook = bool (*)();
void SetGameSceneCloseHook(GameSceneCloseHook hook);

// Told the name of each thread right after it ended (tests).
using ThreadEndObserver = void (*)(const char* threadName);
void SetThreadEndObserver(ThreadEndObserver observer);

// The whole close, on the main thread. `gameReady`: InitGame succeeded.
// With `deferrable` false the threads end now, whatever holds the game.
eCloseOutcome CloseMainWindow(cWindow& window, int gameReady, bool deferrable = true);
// True (once) when a close came while a request was served and must be
// asked again after it.
bool TakeCloseHeldByRequest();
// True once a close has ended the threads.
bool MainWindowClosed();
// A new run of the player in the same process.
void ResetMainWindowClose();
