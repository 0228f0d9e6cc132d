#include "core/log.h"

#include <cstdarg>
#include <mutex>

#include "os/file_system.h"
#include "os/messages.h"

std::string g_szLogPath;
cDebugLogState g_DebugLog;
std::string g_szDebugLogPath;

namespace {

// Lines from several threads never interleave: one lock for both logs.
std::recursive_mutex& LogMutex() {
  static std::recursive_mutex m;
  return m;
}

LogErrorBoxHook g_ErrorBoxHook = nullptr;

// Text mode on the original platform turns every line feed into CR LF.
std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool AppendTo(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  FILE* f = os::OpenFile(path, "r+b");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  std::string bytes = ToCrLf(text + "\n");
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// A plain read first: the stand-ins sit on per-frame paths, and after the
// first call nothing but the read is left.
bool FirstTime(std::atomic<bool>& said) {
  return !said.load(std::memory_order_relaxed) && !said.exchange(true);
}

}  // namespace

bool CreateLogFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  FILE* f = os::OpenFile(path, "wb");
  if (!f) return false;
  std::fclose(f);
  g_szLogPath = path;
  return true;
}

bool LogLine(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  return AppendTo(g_szLogPath, text);
}

void LogLineOnce(std::atomic<bool>& said, const char* line) {
  if (FirstTime(said)) LogLine(line);
}

void LogNotBuiltOnce(std::atomic<bool>& said, const char* name) {
  if (FirstTime(said)) LogPrintf("%s : not built yet", name);
}

bool LogPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = FormatUnboundedV(format, ap);
  va_end(ap);
  return LogLine(text);
}

// One line to the main log and, when it was written, the same to the trace log.
static bool LogLineBoth(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  if (!AppendTo(g_szLogPath, text)) return false;
  DebugLogLine(text);
  return true;
}

bool LogPrintfBoth(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = FormatUnboundedV(format, ap);
  va_end(ap);
  return LogLineBoth(text);
}

bool LogPrintfBox(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = FormatUnboundedV(format, ap);
  va_end(ap);
  // The box blocks; the log is not locked meanwhile.
  if (!LogLineBoth(text)) return false;
  if (g_ErrorBoxHook) g_ErrorBoxHook(text);
  return true;
}

void SetLogErrorBoxHook(LogErrorBoxHook hook) { g_ErrorBoxHook = hook; }

void SetDebugLog(int enable, const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  g_DebugLog.bEnable = enable;
  g_szDebugLogPath = fileName;
}

void DebugLogLine(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  if (!g_DebugLog.bEnable) return;
  if (!g_DebugLog.bOpenedOnce) {
    g_DebugLog.bOpenedOnce = 1;
    FILE* f = os::OpenFile(g_szDebugLogPath, "wb");
    if (!f) return;
    std::string bytes = ToCrLf(text + "\n");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return;
  }
  AppendTo(g_szDebugLogPath, text);
}

void DebugLogText(const std::string& text) { DebugLogLine(text); }

void DebugLogPrintf(const char* format, ...) {
  if (!g_DebugLog.bEnable) return;
  va_list ap;
  va_start(ap, format);
  std::string text = FormatUnboundedV(format, ap);
  va_end(ap);
  DebugLogLine(text);
}

void DebugLogPrintfAndClose(HWND hwnd, const char* format, ...) {
  if (g_DebugLog.bEnable) {
    va_list ap;
    va_start(ap, format);
    std::string text = FormatUnboundedV(format, ap);
    va_end(ap);
    DebugLogLine(text);
  }
  PostMessage(hwnd, WM_CLOSE, 0, 0);
}
