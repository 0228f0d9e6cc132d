// Error boxes and the out-of-memory exit. Boxes are modal: the caller waits
// until the box is dismissed. They are shown by the os layer's box provider on
// the main window's thread (see os/message_box.h).
#pragma once
#include <string>

#include "core/str_format.h"
#include "os/win32_defs.h"

// Formatted error texts are cut to 1023 bytes (never inside a double-byte
// character).
constexpr int kErrorBoxBufferSize = 1024;

// While the graphics library runs full screen it shows boxes itself, in its
// dialog mode. It sets this hook; true when it took the box, with the result.
using FullScreenBoxHook = bool (*)(const std::string& text, const std::string& caption, UINT type,
                                   int* result);
void SetFullScreenBoxHook(FullScreenBoxHook hook);

// Shows a box and returns the button pressed.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type);
// The box with the caption "エラー" and an OK button.
int ErrorBox(const std::string& text);
int ErrorBoxPrintf(const char* format, ...) KV_PRINTF(1, 2);
// As ErrorBoxPrintf, only while the trace log is switched on.
int DebugErrorBoxPrintf(const char* format, ...) KV_PRINTF(1, 2);
// Tells the user memory ran out and posts WM_CLOSE to the main window; the
// caller goes on until the close is handled.
void OutOfMemoryExit();

// Routes LogPrintfBox through ErrorBox. Done at start-up by itself; callable
// again after a test has replaced the log's hook.
void InstallLogErrorBox();
