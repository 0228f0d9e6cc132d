/*
 * Keeps a locked first-in, first-out message queue inside each window handle, so a handle must
 * stay alive while any thread posts to it or peeks.
 */
#include "platform/os/window_queue.h"

struct OsWindow {
  os::MessageQueue queue;
};

namespace os {

bool MessageQueue::Post(const MSG& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(m);
  return true;
}

bool MessageQueue::Peek(MSG* out, bool remove) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return false;
  // A null out with remove set discards the oldest message.
  if (out) *out = queue_.front();
  if (remove) queue_.pop_front();
  return true;
}

void MessageQueue::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

MessageQueue& QueueOf(HWND hwnd) { return hwnd->queue; }

HWND CreateMessageWindow() { return new OsWindow; }
void DestroyMessageWindow(HWND hwnd) { delete hwnd; }

}  // namespace os
