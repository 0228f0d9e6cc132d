// The message queue behind a window handle.
#pragma once
#include <deque>
#include <mutex>

#include "platform/os/messages.h"

struct OsWindow;

namespace os {

class MessageQueue {
 public:
  bool Post(const MSG& m);
  bool Peek(MSG* out, bool remove);
  void Clear();

 private:
  std::mutex mutex_;
  std::deque<MSG> queue_;
};

MessageQueue& QueueOf(HWND hwnd);

// A window handle with a queue and nothing else; tests and the early start-up
// use it before the real main window exists.
HWND CreateMessageWindow();
void DestroyMessageWindow(HWND hwnd);

}  // namespace os
