// The message queue behind a window handle.
#pragma once
#include <deque>

#include "os/messages.h"

struct OsWindow;

namespace os {

// A window's posted messages. Guarded by the messaging lock; a post wakes the
// window's thread.
class MessageQueue {
 public:
  bool Post(const MSG& m);
  bool Peek(MSG* out, bool remove);
  void Clear();

 private:
  friend struct MessagingAccess;
  std::deque<MSG> queue_;
};

// The queue of a live window.
MessageQueue& QueueOf(HWND hwnd);

// A window with a queue and no visible part, owned by the calling thread; the
// main window is one of these, and tests use them as stand-ins.
HWND CreateMessageWindow();
// Ends the window: later posts to it fail, pending sends to it get 0.
void DestroyMessageWindow(HWND hwnd);

}  // namespace os
