/*
 * Shows modal boxes, offering each one first to the full-screen hook and going to the os layer
 * when there is no hook or it declines. The error variants all end in ShowMessageBox, and the
 * log's boxes arrive there through LogBox.
 */
#include "core/message_box.h"

#include <atomic>
#include <cstdarg>

#include "core/log.h"
#include "os/message_box.h"
#include "os/messages.h"

namespace {

std::atomic<FullScreenBoxHook> g_FullScreenBoxHook{nullptr};

// Cut at the buffer's limit, stepping back off a lead byte whose trail was cut.
std::string CutToBuffer(std::string text) {
  const size_t limit = kErrorBoxBufferSize - 1;
  if (text.size() <= limit) return text;
  size_t end = 0;
  while (end < limit) {
    size_t step = IsDoubleByteAt(text.c_str() + end) ? 2 : 1;
    // With 1022 bytes kept, a double-byte character would end at 1024, past the limit of 1023, so
    // the text ends at 1022.
    if (end + step > limit) break;
    end += step;
  }
  text.resize(end);
  return text;
}

void LogBox(const std::string& text) { ErrorBox(text); }

const bool kLogBoxInstalled = (InstallLogErrorBox(), true);

}  // namespace

void InstallLogErrorBox() { SetLogErrorBoxHook(&LogBox); }

void SetFullScreenBoxHook(FullScreenBoxHook hook) { g_FullScreenBoxHook.store(hook); }

int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) {
  (void)kLogBoxInstalled;
  // Loaded once, so the pointer tested is the pointer called even if another thread changes the
  // hook.
  if (FullScreenBoxHook hook = g_FullScreenBoxHook.load()) {
    int result = 0;
    if (hook(text, caption, type, &result)) return result;
  }
  return os::ShowMessageBox(text, caption, type);
}

int ErrorBox(const std::string& text) { return ShowMessageBox(text, "エラー", MB_OK); }

int ErrorBoxPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = FormatUnboundedV(format, ap);
  va_end(ap);
  return ErrorBox(CutToBuffer(text));
}

int DebugErrorBoxPrintf(const char* format, ...) {
  // Returns before any formatting; 0 here means no box was shown.
  if (!g_DebugLog.bEnable) return 0;
  va_list ap;
  va_start(ap, format);
  std::string text = FormatUnboundedV(format, ap);
  va_end(ap);
  return ErrorBox(CutToBuffer(text));
}

void OutOfMemoryExit() {
  ErrorBox("メモリが不足しています！");
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
}
