// The main log "Report_Game.txt" and the start-up trace log behind its switch.
// The main log stays open from its creation and every line is flushed, so the
// file on disk is complete up to the last line (a line never looks the path up
// again: a flood of lines stays cheap); the trace log opens, appends and
// closes at every line. Lines end with CR LF as the stored logs do.
#pragma once
#include <atomic>
#include <cstdio>
#include <string>

#include "core/str_format.h"
#include "os/win32_defs.h"

struct cDebugLogState {
  FILE* file = nullptr;
  int bOpenedOnce = 0;
  int bEnable = 0;
};

extern std::string g_szLogPath;
extern cDebugLogState g_DebugLog;
extern std::string g_szDebugLogPath;

// Creates (or truncates) the main log; false when it cannot be opened.
bool CreateLogFile(const std::string& path);
// Appends the formatted text and a line end to the main log.
bool LogPrintf(const char* format, ...) KV_PRINTF(1, 2);
// As LogPrintf, and the same text to the trace log.
bool LogPrintfBoth(const char* format, ...) KV_PRINTF(1, 2);
// As LogPrintfBoth, then the text in an error box. The line is on disk before
// the box is shown.
bool LogPrintfBox(const char* format, ...) KV_PRINTF(1, 2);
// Appends one line as it stands (no formatting).
bool LogLine(const std::string& text);
// Appends the line only the first time this flag is passed (from any
// thread): a routine says once what it leaves out or mends.
void LogLineOnce(std::atomic<bool>& said, const char* line);

void SetDebugLog(int enable, const std::string& fileName);
void DebugLogLine(const std::string& text);
void DebugLogText(const std::string& text);
void DebugLogPrintf(const char* format, ...) KV_PRINTF(1, 2);
// Trace line when enabled; then, always, WM_CLOSE to the window.
void DebugLogPrintfAndClose(HWND hwnd, const char* format, ...) KV_PRINTF(2, 3);

// The error box the log uses; set by the message-box module (a box provider
// that records in tests). Null shows nothing.
using LogErrorBoxHook = void (*)(const std::string& text);
void SetLogErrorBoxHook(LogErrorBoxHook hook);
