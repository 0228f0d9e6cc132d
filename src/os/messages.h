// Window and thread messages.
//
// Every thread has a message context, made on first use (a cThread's is made
// before its thread runs, so posts to a new thread id are accepted at once).
// A window belongs to the thread that created it: its posted messages wait in
// its own queue, and a send from another thread is queued for the owner and
// blocks until the owner has run the window procedure. The owner serves such
// sends whenever it peeks, gets or waits for messages, pumps (os::PumpOnce) or
// waits in cThread::Exit, so every nested loop serves them too.
//
// WM_QUIT is sticky: once a thread has one (PostQuitMessage, or WM_QUIT posted
// to its thread id), PeekMessage and GetMessage report it every time the queue
// is otherwise empty and never clear it, so a nested loop that leaves on it
// leaves it for the outer loop.
//
// Once shut-down has begun (os::BeginShutdown), a send from another thread
// returns 0 at once and pending ones are cancelled: no sender can hang on a
// main thread that is busy ending the program.
#pragma once
#include <atomic>
#include <functional>

#include "os/win32_defs.h"

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The main window (null until it is created).
extern std::atomic<HWND> g_hWnd;

// Thread-safe post to a window's queue. False when the window is null or gone.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Takes the oldest message of the window's queue without waiting. With
// `remove` false the message stays queued.
bool PeekWindowMessage(HWND hwnd, MSG* out, bool remove = true);

// Runs the window procedure on the window's thread and returns its result. On
// that thread the procedure is called directly; from another thread the call
// blocks until it was served, and returns 0 when the window is gone, its
// thread has ended, or shut-down has begun (also while waiting).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Post to a thread's queue; WM_QUIT sets the thread's sticky quit (its wParam
// is the exit code). False when no running thread has this id.
bool PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// The calling thread's id, the target of PostThreadMessage (never 0).
DWORD GetCurrentThreadId();
// Sets the calling thread's sticky quit.
void PostQuitMessage(int exitCode);

namespace os {
// True once the calling thread has its quit: long work (a stage read, say)
// asks this between its steps, without taking other messages.
bool QuitPosted();
}  // namespace os

// Serves pending sends, then takes the oldest message for the calling thread
// (hwnd null: its thread queue, then its windows; else that window's queue)
// whose number lies in [filterMin, filterMax] (both 0: any). With nothing
// queued, a sticky quit is reported as WM_QUIT whatever the filter.
bool PeekMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message as PeekMessage would take it: 0 for WM_QUIT, else 1.
int GetMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax);
// Blocks until the calling thread has a message, a send to serve or a quit,
// or the time is up (INFINITE: no limit). On the pumping thread SDL events
// wake it as well, and are handed to the listeners. True unless timed out.
bool WaitMessage(DWORD timeoutMs = INFINITE);
namespace os {
// Wakes the thread's wait (WaitMessage, WaitMessageUnless) without queueing
// anything for it. False when no running thread has this id.
bool WakeThread(DWORD threadId);
// WaitMessage that also returns, true, once `done` is set. A thread that sets
// `done` and then calls WakeThread for the waiter is never missed: `done` is
// looked at under the lock the wake takes.
bool WaitMessageUnless(const std::atomic<bool>& done, DWORD timeoutMs);
}  // namespace os
// Calls the procedure of the message's window; 0 when it has none.
LRESULT DispatchMessage(const MSG* msg);
// Keys are translated by the input layer; kept for the shape of the loops.
inline bool TranslateMessage(const MSG*) { return false; }

namespace os {

// The procedure that SendMessage and DispatchMessage call for the window.
void SetWindowProc(HWND hwnd, WNDPROC proc);
// True when the calling thread created the window.
bool IsWindowThread(HWND hwnd);

// Runs `fn` on the window's thread as a send would; false when the request was
// refused or cancelled (`fn` did not run). Null window: runs here.
bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn);

// Serves the sends pending for the calling thread's windows; their count.
int ServeSentMessages();
// Cancels the sends pending for the calling thread's windows (their senders
// get 0). cThread::Exit does this while it waits, since the thread it ends may
// be blocked in a send to it.
void CancelSentMessages();

// From now on sends from other threads are refused and pending ones cancelled;
// cThread::Start is refused as well.
void BeginShutdown();
bool ShutdownBegun();

// Tests: ends shut-down, and empties the calling thread's queue and quit.
void ResetMessagingForTests();

// A cThread's queue: made before its thread runs, adopted by that thread as
// its context; released if the thread never started. Internal to cThread.
DWORD CreateThreadQueue();
void AdoptThreadQueue(DWORD threadId);
void ReleaseThreadQueue(DWORD threadId);

}  // namespace os
