#include "core/log.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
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

// The main log, opened once by CreateLogFile and kept open: a line is one
// write and a flush, so the file on disk is complete up to the last line and
// no line looks the path up again. Before each line the name is checked to
// still be the open file (one stat): a log removed or replaced meanwhile is
// opened again by its resolved name, and a line is lost only when that fails.
struct cMainLog {
  FILE* file = nullptr;
  std::string openedAs;  // g_szLogPath when it was opened
  std::string real;      // the absolute Linux path
  dev_t dev = 0;
  ino_t ino = 0;

  void Close() {
    if (file) std::fclose(file);
    file = nullptr;
    openedAs.clear();
    real.clear();
  }
  bool Adopt(FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0) {
      std::fclose(f);
      return false;
    }
    file = f;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
  }
  // The open file, when its name still names it (opened again otherwise).
  FILE* Current() {
    if (!file) return nullptr;
    struct stat st;
    if (::stat(real.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) return file;
    std::fclose(file);
    file = nullptr;
    FILE* f = std::fopen(real.c_str(), "r+be");
    if (!f || !Adopt(f)) return nullptr;
    std::fseek(file, 0, SEEK_END);
    return file;
  }
};

cMainLog& MainLog() {
  static cMainLog log;
  return log;
}

// One line to the main log: the kept file while g_szLogPath is the path it
// was opened for, else (a path set by hand) the path opened for the line.
bool AppendMain(const std::string& text) {
  cMainLog& log = MainLog();
  if (g_szLogPath.empty()) return false;
  if (log.openedAs != g_szLogPath) return AppendTo(g_szLogPath, text);
  FILE* f = log.Current();
  if (!f) return false;
  std::string bytes = ToCrLf(text + "\n");
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return (std::fflush(f) == 0) && ok;
}

// A plain read first: the one-time notes sit on per-frame paths, and after the
// first call nothing but the read is left.
bool FirstTime(std::atomic<bool>& said) {
  return !said.load(std::memory_order_relaxed) && !said.exchange(true);
}

}  // namespace

bool CreateLogFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  // Kept open: not handed to the programs the player starts ("e", close on exec).
  FILE* f = os::OpenFile(path, "wbe");
  if (!f) return false;
  cMainLog& log = MainLog();
  log.Close();
  g_szLogPath = path;
  char* real = ::realpath(os::ResolvePath(path).c_str(), nullptr);
  if (real && log.Adopt(f)) {
    log.real = real;
    log.openedAs = path;
  } else if (!real) {
    std::fclose(f);
  }
  std::free(real);
  return true;
}

bool LogLine(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(LogMutex());
  return AppendMain(text);
}

void LogLineOnce(std::atomic<bool>& said, const char* line) {
  if (FirstTime(said)) LogLine(line);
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
  if (!AppendMain(text)) return false;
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
