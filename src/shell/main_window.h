// The main window object and its procedure on the main thread: the ordered
// shut-down of WM_CLOSE, activation, Esc, and the device restore the frame
// asks for.
#pragma once
#include <atomic>

#include "platform/ui/window.h"

class cMainWindow : public cWindow {
 public:
  // Records the procedure of the window (after the window exists).
  void Init();
  LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void SetCreatedFlag() { m_bCreated = 1; }
  // The shut-down of WM_CLOSE when it has not run (a quit that came alone).
  void CloseIfOpen();
  // A new run of the player in the same process starts with an open window.
  void ResetForRun();

  int m_bCreated = 0;

 private:
  // `deferrable` false: the threads end now, whatever holds the game.
  void OnClose(HWND hwnd, bool deferrable);
  void OnDestroy();
  // Set once the threads have been ended: a close queued behind the first
  // finds nothing left to do.
  bool m_bClosed = false;
};

extern cMainWindow g_MainWindow;

// The procedure registered for the window: MainWndProc of g_MainWindow.
LRESULT MainWndProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// wParam of the last WM_ACTIVATEAPP; the game thread and the pump idle while
// it is 0.
extern std::atomic<int> g_bAppActive;
// The client area in screen coordinates, kept on every WM_MOVE.
extern RECT g_rcClientScreen;

// Shut-down hooks for tests: called on the main thread in WM_CLOSE, after the
// threads have ended, with their end order recorded.
void SetCloseObserverForTests(void (*observer)(const char* threadName));
