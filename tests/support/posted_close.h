// Whether the player asked to close: drains the main window's queue and says
// if a WM_CLOSE was among the messages (nothing is left for the next check).
#pragma once
#include "os/messages.h"

namespace kvtest {

inline bool DrainClosePosted() {
  MSG m;
  bool seen = false;
  while (PeekWindowMessage(g_hWnd, &m)) seen |= m.message == WM_CLOSE;
  return seen;
}

}  // namespace kvtest
