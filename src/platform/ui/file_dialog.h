// The open and save dialogs for stage and replay files, drawn in the game
// window like every dialog. Names come and go in the program's stored form:
// Shift-JIS, backslashes, relative to the current directory when the file is
// under it ("data\stg4\a.stg4_744"); folders are listed through the os
// resolver, so case and encoding differences of the disk do not show.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window_system.h"

// The controls of the file dialogs (for scripts).
constexpr int kFileDlgList = 1120;
constexpr int kFileDlgName = 1152;
constexpr int kFileDlgFolder = 1088;
constexpr int kFileDlgFilter = 1089;

// `filter` is a list of pairs ended by an empty string, each "text\0pattern\0"
// with patterns separated by ';' (the first pair is used).
// Single selection: the chosen name goes into buffer (size bytes). With
// multi-select and a result list, every chosen file is appended to it.
// False when cancelled (the buffer stays zeroed).
bool OpenFileDialog(HWND owner, char* buffer, int size, const char* initialFolder, const char* title,
                    const char* filter, const char* defaultExtension, bool multiSelect,
                    std::vector<std::string>* results);
// The buffer (260 bytes) may hold a name to offer (keep set); otherwise it is
// zeroed first. A name that exists is confirmed before it is taken.
bool SaveFileDialog(HWND owner, char* buffer, const char* initialFolder, const char* title,
                    const char* filter, const char* defaultExtension, bool keep);

// Does nothing: the in-window dialogs need no hook while full screen.
INT_PTR OfnHookProc(HWND, UINT, WPARAM, LPARAM);

namespace ui {

// Around both dialogs: the graphics library's palette handling (entry 0 is
// made black for the dialog's time in 8-bit mode, and restored afterwards,
// confirmed or cancelled). Null: nothing.
void SetFileDialogPaletteHooks(std::function<void()> onOpen, std::function<void()> onClose);

struct FileEntry {
  std::string name;  // Shift-JIS
  bool isFolder = false;
};

// ';'-separated wildcard patterns ('*', '?'), case-insensitive for ASCII,
// a double-byte character matching one '?'.
bool MatchesPattern(const std::string& name, const std::string& patterns);
// The folder's entries: sub-folders (with ".." first unless the folder is the
// root), then the files matching the patterns, each group sorted ignoring
// ASCII case. Names without a Shift-JIS form and hidden names are left out.
std::vector<FileEntry> ListFolder(const std::string& folder, const std::string& patterns);
// A stored path joined and tidied: "." parts dropped, ".." taken back where
// it can be, no trailing separator, "" for the current directory.
std::string JoinStoredPath(const std::string& folder, const std::string& name);
// The pattern list of a filter (see OpenFileDialog).
std::string FilterPatterns(const char* filter);
std::string FilterText(const char* filter);
// The name with the default extension added when it has none and the
// extension is a plain one (no wildcard).
std::string WithDefaultExtension(const std::string& name, const char* defaultExtension);

}  // namespace ui
