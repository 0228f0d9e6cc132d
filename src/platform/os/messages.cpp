/*
 * Holds the main window's handle and passes posts and peeks to the handle's own queue, after
 * turning away null handles.
 */
#include "platform/os/messages.h"

#include <deque>
#include <mutex>

#include "platform/os/window_queue.h"

std::atomic<HWND> g_hWnd{nullptr};

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return false;
  return os::QueueOf(hwnd).Post(MSG{hwnd, msg, wParam, lParam});
}

bool PeekWindowMessage(HWND hwnd, MSG* out, bool remove) {
  if (!hwnd) return false;
  return os::QueueOf(hwnd).Peek(out, remove);
}
