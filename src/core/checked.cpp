/*
 * Links live traps into a per-thread stack through outer_, so a logged bad index reaches either
 * the top trap's count or the window's message queue.
 */
#include "core/checked.h"

#include <string>

#include "core/log.h"
#include "core/str_format.h"
#include "os/messages.h"

namespace {
thread_local cBadIndexTrap* t_Trap = nullptr;
}  // namespace

cBadIndexTrap::cBadIndexTrap() : outer_(t_Trap) { t_Trap = this; }
// Traps must end in reverse order, on the thread that made them; the count is not passed outward.
cBadIndexTrap::~cBadIndexTrap() { t_Trap = outer_; }

void ReportBadIndex(char kind, int index, int count, int elementSize) {
  std::string message;
  if (kind == 'L')
    StrFormat(message, "err L[%d] ( %d , %d )", index, count, elementSize);
  else
    StrFormat(message, "err V[%d] ( %d , %d )", index, count, elementSize);
  DebugLogLine(message);
  LogLine(message);
  if (t_Trap) {
    ++t_Trap->count_;
    return;
  }
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
}
