#include "core/checked.h"

#include <string>

#include "core/log.h"
#include "core/str_format.h"
#include "os/messages.h"

void ReportBadIndex(char kind, int index, int count, int elementSize) {
  std::string message;
  if (kind == 'L')
    StrFormat(message, "err L[%d] ( %d , %d )", index, count, elementSize);
  else
    StrFormat(message, "err V[%d] ( %d , %d )", index, count, elementSize);
  DebugLogLine(message);
  LogLine(message);
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
}
