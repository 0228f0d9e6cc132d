// Window messages: the main window's queue, served on the main thread.
#pragma once
#include <atomic>

#include "platform/os/win32_defs.h"

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The main window (null until it is created).
extern std::atomic<HWND> g_hWnd;

// Thread-safe post to a window's queue. False when the window is null or the
// queue refuses posts (shut-down).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Takes the oldest message of the window's queue without waiting. With
// `remove` false the message stays queued.
bool PeekWindowMessage(HWND hwnd, MSG* out, bool remove = true);
