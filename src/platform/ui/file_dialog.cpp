/*
 * Shows the open and save dialogs and hands back the chosen names as Shift-JIS paths with
 * backslashes. OpenFileDialog and SaveFileDialog call RunFileDialog, which builds the window and
 * registers its state by window handle, so that FileDialogProc can find it. The procedure moves
 * between folders through Refill and passes names to Accept, which stores the result and ends the
 * dialog. Paths are joined as text by JoinStoredPath; the disk is read by ListFolder and the
 * existence checks.
 */
#include "platform/ui/file_dialog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/str_format.h"
#include "os/file_system.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "os/text_convert.h"
#include "platform/ui/dialog_provider.h"

namespace ui {
namespace {

// Called just before and just after the modal run; an empty one is skipped.
std::function<void()> g_PaletteOpen, g_PaletteClose;

// Character units of a Shift-JIS text: a pair is one unit; ASCII letters
// folded to lower case.
std::vector<uint32_t> Units(const std::string& s) {
  std::vector<uint32_t> u;
  for (size_t p = 0; p < s.size();) {
    auto c = static_cast<unsigned char>(s[p]);
    // A lead byte that ends the text has no partner and counts as a unit by itself, so nothing
    // past the end is read.
    if (IsSjisLeadByte(c) && p + 1 < s.size()) {
      u.push_back((uint32_t(c) << 8) | static_cast<unsigned char>(s[p + 1]));
      p += 2;
    } else {
      u.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      ++p;
    }
  }
  return u;
}

// Works on units, so '?' takes one whole character, be it one byte or two.
bool MatchOne(const std::vector<uint32_t>& n, const std::vector<uint32_t>& p) {
  // Iterative wildcard match with one backtrack point per '*'.
  size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  while (i < n.size()) {
    if (j < p.size() && (p[j] == '?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == '*') {
      // '*' is first tried as matching nothing; star and mark remember where to come back to.
      star = j++;
      mark = i;
    } else if (star != std::string::npos) {
      // On a mismatch the last '*' takes one more unit and the rest is tried again. For "ab.txt"
      // against "*.txt" it takes "a", then "b", after which ".txt" fits.
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == '*') ++j;
  return j == p.size();
}

// Components of a stored path (0x5C trail bytes belong to their character).
std::vector<std::string> Components(const std::string& path) {
  // Empty parts are kept: "a\\b" with a doubled separator gives "a", "", "b". The list has at
  // least one entry even for an empty path, which WithDefaultExtension needs for back().
  std::vector<std::string> out;
  std::string cur;
  for (size_t p = 0; p < path.size();) {
    auto c = static_cast<unsigned char>(path[p]);
    if (IsSjisLeadByte(c) && p + 1 < path.size()) {
      cur += path.substr(p, 2);
      p += 2;
    } else if (c == '\\' || c == '/') {
      out.push_back(cur);
      cur.clear();
      ++p;
    } else {
      cur += static_cast<char>(c);
      ++p;
    }
  }
  out.push_back(cur);
  return out;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  auto ua = Units(a), ub = Units(b);
  return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// Lives on RunFileDialog's stack for one run. `entries` runs parallel to the rows of the list box.
struct FileDialogState {
  bool save = false;
  bool multi = false;
  std::string folder;
  std::string patterns;
  std::string defaultExtension;
  int bufferSize = MAX_PATH;
  std::vector<FileEntry> entries;
  std::string result;
  DialogWindow* dialog = nullptr;
};

std::unordered_map<HWND, FileDialogState*>& States() {
  static auto* m = new std::unordered_map<HWND, FileDialogState*>;
  return *m;
}

// Rows are added in the order of st.entries because the procedure uses the selected row as an
// index into it. The brackets around a folder are for show only; its real name comes from the
// entry.
void Refill(FileDialogState& st) {
  HWND h = st.dialog->hwnd();
  st.entries = ListFolder(st.folder, st.patterns);
  HWND list = GetDlgItem(h, kFileDlgList);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const FileEntry& e : st.entries) {
    std::string shown = e.isFolder ? "[" + e.name + "]" : e.name;
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  std::string where = st.folder.empty() ? std::string(".") : st.folder;
  SetDlgItemTextA(h, kFileDlgFolder, ("場所: " + where).c_str());
}

void EnterFolder(FileDialogState& st, const std::string& name) {
  // `name` may refer into st.entries, which Refill replaces, so it must be used up before that
  // call.
  st.folder = JoinStoredPath(st.folder, name);
  Refill(st);
}

// Names typed as "first" "second" (a multi-select): the result is the folder
// and the names, each ended by a zero byte, the list by two.
bool AcceptSeveral(FileDialogState& st, const std::string& typed) {
  // False means the text is not a list of several names and Accept should treat it as one. True
  // means it was dealt with, also when a message was shown and the dialog stays open.
  std::vector<std::string> names;
  for (size_t p = typed.find('"'); p != std::string::npos;) {
    size_t q = typed.find('"', p + 1);
    if (q == std::string::npos) break;
    if (q > p + 1) names.push_back(typed.substr(p + 1, q - p - 1));
    p = typed.find('"', q + 1);
  }
  if (names.size() < 2) return false;
  std::string result = st.folder.empty() ? std::string(".") : st.folder;
  result += '\0';
  for (std::string n : names) {
    // The name as typed comes first; the default extension is tried only when that is not there.
    if (!os::PathExists(JoinStoredPath(st.folder, n)))
      n = WithDefaultExtension(n, st.defaultExtension.c_str());
    const std::string path = JoinStoredPath(st.folder, n);
    if (!os::PathExists(path) || os::IsDirectory(path)) {
      os::ShowMessageBox(path + "\nファイルが見つかりません。\nファイル名を確かめてください。",
                         st.dialog->title(), MB_OK | MB_ICONWARNING);
      return true;
    }
    result += n;
    result += '\0';
  }
  result += '\0';
  // The size counts every zero byte: folder "a" with names "b" and "c" needs 7 bytes.
  if (static_cast<int>(result.size()) > st.bufferSize) {
    os::ShowMessageBox("ファイル名が長すぎます。", st.dialog->title(), MB_OK | MB_ICONWARNING);
    return true;
  }
  st.result = result;
  EndDialog(st.dialog->hwnd(), IDOK);
  return true;
}

void Accept(FileDialogState& st, const std::string& typed) {
  if (typed.empty()) return;
  if (st.multi && !st.save && AcceptSeveral(st, typed)) return;
  // A typed path that begins with a separator replaces the current folder, others start from it.
  // In folder "save", "..\data\x" becomes "data\x".
  std::string path = IsSeparator(typed[0]) ? JoinStoredPath(typed, "") : JoinStoredPath(st.folder, typed);
  // Naming a folder opens it in the list instead of ending the dialog.
  if (os::IsDirectory(path)) {
    st.folder = path;
    Refill(st);
    SetDlgItemTextA(st.dialog->hwnd(), kFileDlgName, "");
    return;
  }
  if (!os::PathExists(path)) path = WithDefaultExtension(path, st.defaultExtension.c_str());
  // Asked again because the extension may just have changed the path.
  const bool exists = os::PathExists(path) && !os::IsDirectory(path);
  if (!st.save && !exists) {
    os::ShowMessageBox(path + "\nファイルが見つかりません。\nファイル名を確かめてください。",
                       st.dialog->title(), MB_OK | MB_ICONWARNING);
    return;
  }
  // Any answer but Yes returns to the dialog with the typed name still there.
  if (st.save && exists &&
      os::ShowMessageBox(path + " は既にあります。\n上書きしますか？", st.dialog->title(),
                         MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  // The extra 1 is the closing zero; SaveFileDialog copies the result without a check of its own
  // and depends on this one.
  if (static_cast<int>(path.size()) + 1 > st.bufferSize) {
    os::ShowMessageBox(path + "\nファイル名が長すぎます。", st.dialog->title(), MB_OK | MB_ICONWARNING);
    return;
  }
  st.result = path;
  EndDialog(st.dialog->hwnd(), IDOK);
}

INT_PTR FileDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  auto it = States().find(hwnd);
  // Messages that arrive while the window is not registered are left unhandled.
  if (it == States().end()) return 0;
  FileDialogState& st = *it->second;
  switch (msg) {
    case WM_INITDIALOG:
      Refill(st);
      return 1;
    case WM_CLOSE:
      EndDialog(hwnd, IDCANCEL);
      return 1;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == kFileDlgList) {
        int sel = static_cast<int>(SendMessage(GetDlgItem(hwnd, kFileDlgList), LB_GETCURSEL, 0, 0));
        if (sel < 0 || sel >= static_cast<int>(st.entries.size())) return 1;
        // A copy, since entering a folder refills st.entries while the name is still in use.
        const FileEntry e = st.entries[static_cast<size_t>(sel)];
        // Selecting a folder leaves the name field alone, so a typed name survives a look through
        // the list.
        if (code == LBN_SELCHANGE && !e.isFolder) SetDlgItemTextA(hwnd, kFileDlgName, e.name.c_str());
        if (code == LBN_DBLCLK) {
          if (e.isFolder)
            EnterFolder(st, e.name);
          else
            Accept(st, e.name);
        }
        return 1;
      }
      if (id == IDOK) {
        Widget* nameEdit = st.dialog->Find(kFileDlgName);
        const std::string typed = nameEdit ? nameEdit->text : std::string();
        int sel = static_cast<int>(SendMessage(GetDlgItem(hwnd, kFileDlgList), LB_GETCURSEL, 0, 0));
        Widget* list = st.dialog->Find(kFileDlgList);
        // With a folder selected, OK enters it if the name is empty or the list has the focus.
        // Otherwise the typed name counts, even though a folder row is still selected.
        const bool listFocused = st.dialog->focus() == list;
        if (sel >= 0 && sel < static_cast<int>(st.entries.size()) &&
            st.entries[static_cast<size_t>(sel)].isFolder && (typed.empty() || listFocused)) {
          EnterFolder(st, st.entries[static_cast<size_t>(sel)].name);
          return 1;
        }
        Accept(st, typed);
        return 1;
      }
      if (id == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// Runs one file dialog; true with the stored-form name in `result`.
bool RunFileDialog(bool save, bool multi, const char* initialFolder, const char* title, const char* filter,
                   const char* defaultExtension, int bufferSize, const std::string& offered,
                   std::string* result) {
  FileDialogState st;
  st.save = save;
  st.multi = multi;
  // Joining with an empty name tidies the path: "./data/" becomes "data", and null becomes the
  // empty path, the current directory.
  st.folder = JoinStoredPath(initialFolder ? initialFolder : "", "");
  st.patterns = FilterPatterns(filter);
  st.defaultExtension = defaultExtension ? defaultExtension : "";
  st.bufferSize = bufferSize;

  auto d = std::make_unique<DialogWindow>(MainWindowHandle(), &FileDialogProc, 0);
  st.dialog = d.get();
  // Must come before RunDialogModal: WM_INITDIALOG fills the list, and the procedure finds its
  // state only through this map.
  States()[d->hwnd()] = &st;
  d->SetStyle(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | WS_DLGFRAME);
  d->SetTitle(title ? title : "");
  const int w = 400, h = 300;
  d->SetWindowSize(w + 2 * d->borderWidth(), h + d->captionHeight() + 2 * d->borderWidth());
  POINT o = GameFrameOrigin();
  RECT wr = d->WindowRect();
  // Centred in the 640 x 480 frame: with a border of 3 the window is 406 wide and starts 117 from
  // the left.
  d->SetWindowPosition(o.x + (640 - (wr.right - wr.left)) / 2, o.y + (480 - (wr.bottom - wr.top)) / 2);
  d->AddControl(WidgetKind::Static, kFileDlgFolder, RECT{8, 6, w - 8, 22}, "");
  d->AddControl(WidgetKind::ListBox, kFileDlgList, RECT{8, 24, w - 8, 24 + 12 * kListItemHeight + 4}, "",
                WS_TABSTOP | WS_VSCROLL);
  d->AddControl(WidgetKind::Static, 0, RECT{8, 236, 80, 252}, "ファイル名:");
  Widget& name =
      d->AddControl(WidgetKind::Edit, kFileDlgName, RECT{80, 232, w - 8, 252}, offered, WS_TABSTOP);
  d->AddControl(WidgetKind::Static, kFileDlgFilter, RECT{8, 264, 220, 280}, FilterText(filter));
  d->AddControl(WidgetKind::DefButton, IDOK, RECT{228, 264, 308, 290}, save ? "保存" : "開く", WS_TABSTOP);
  d->AddControl(WidgetKind::Button, IDCANCEL, RECT{316, 264, w - 8, 290}, "キャンセル", WS_TABSTOP);
  // The offered name is selected whole, so that typing replaces it.
  name.selStart = 0;
  name.selEnd = static_cast<int>(offered.size());
  // Focus is set here, so RunDialogModal does not choose a control itself.
  d->SetFocus(save ? &name : d->Find(kFileDlgList));

  if (g_PaletteOpen) g_PaletteOpen();
  INT_PTR r = RunDialogModal(*d);
  if (g_PaletteClose) g_PaletteClose();
  // The map holds a pointer to the local `st`, which must not stay behind after the return.
  States().erase(d->hwnd());
  if (r != IDOK || st.result.empty()) return false;
  *result = st.result;
  return true;
}

}  // namespace

void SetFileDialogPaletteHooks(std::function<void()> onOpen, std::function<void()> onClose) {
  g_PaletteOpen = std::move(onOpen);
  g_PaletteClose = std::move(onClose);
}

bool MatchesPattern(const std::string& name, const std::string& patterns) {
  const auto n = Units(name);
  size_t start = 0;
  bool any = false;
  // With "<=" an empty pattern list still makes one pass, and the step past the last ';' or the
  // end stops the loop.
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    while (!p.empty() && p.back() == ' ') p.pop_back();
    if (!p.empty()) {
      any = true;
      // "*.*" names every file, with or without a dot.
      if (p == "*.*" || MatchOne(n, Units(p))) return true;
    }
    start = end + 1;
  }
  // A list with no pattern in it, such as "" or " ; ", lets every name through.
  return !any;
}

std::vector<FileEntry> ListFolder(const std::string& folder, const std::string& patterns) {
  // An empty folder means the current directory.
  std::string dir = folder.empty() ? std::string() : os::ResolvePath(folder);
  if (dir.empty()) dir.push_back('.');
  std::vector<FileEntry> folders, files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.empty() || n[0] == '.') continue;  // ".", ".." and hidden names
      struct stat sb;
      // stat follows links, so a link to a folder is listed as a folder and a dangling link is
      // left out.
      if (stat((dir + "/" + n).c_str(), &sb) != 0) continue;
      std::string sjis;
      // A name that cannot be written in Shift-JIS is skipped, as the dialog and its result have
      // no form for it.
      if (!os::Utf8ToCp932(n, &sjis) || sjis.empty()) continue;
      // Patterns apply to files alone; folders stay listed so that the user can walk through them.
      if (S_ISDIR(sb.st_mode))
        folders.push_back({sjis, true});
      else if (S_ISREG(sb.st_mode) && MatchesPattern(sjis, patterns))
        files.push_back({sjis, false});
    }
    closedir(d);
  }
  auto byName = [](const FileEntry& a, const FileEntry& b) { return LessIgnoringCase(a.name, b.name); };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<FileEntry> out;
  char real[4096];
  // Only the root goes without "..". A folder that cannot be opened still gets it, which leaves a
  // way back.
  if (!(realpath(dir.c_str(), real) && std::strcmp(real, "/") == 0)) out.push_back({"..", true});
  out.insert(out.end(), folders.begin(), folders.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

std::string JoinStoredPath(const std::string& folder, const std::string& name) {
  // Only `folder` decides whether the result is absolute; a separator at the start of `name` is
  // dropped. Accept therefore passes an absolute typed path as the folder.
  const bool absolute = !folder.empty() && IsSeparator(folder[0]);
  std::vector<std::string> stack;
  auto take = [&](const std::string& path) {
    for (const std::string& c : Components(path)) {
      if (c.empty() || c == ".") continue;
      if (c == "..") {
        // ".." removes the part before it: "a\b" with "..\c" gives "a\c". A relative path with
        // nothing left to remove keeps it, so "" with ".." gives "..", while at an absolute root
        // it is dropped.
        if (!stack.empty() && stack.back() != "..")
          stack.pop_back();
        else if (!absolute)
          stack.push_back(c);
        continue;
      }
      stack.push_back(c);
    }
  };
  take(folder);
  take(name);
  std::string out = absolute ? "\\" : "";
  for (size_t i = 0; i < stack.size(); ++i) {
    if (i) out += '\\';
    out += stack[i];
  }
  return out;
}

// Copies up to the first zero byte, which is the label of the first filter pair.
std::string FilterText(const char* filter) { return filter ? std::string(filter) : std::string(); }

std::string FilterPatterns(const char* filter) {
  if (!filter || !*filter) return "";
  // The filter is a label, a zero byte, then the patterns, so a filter that is not empty must hold
  // that second string. Later pairs are not used.
  const char* pattern = filter + std::strlen(filter) + 1;
  return std::string(pattern);
}

std::string WithDefaultExtension(const std::string& name, const char* defaultExtension) {
  // An extension holding a wildcard or ';' is a pattern, not something to append.
  if (!defaultExtension || !*defaultExtension || std::strpbrk(defaultExtension, "*?;")) return name;
  auto parts = Components(name);
  // Only the last part is searched for a dot: "a.b\c" with "txt" becomes "a.b\c.txt", while
  // "c.dat" stays as it is.
  if (parts.back().find('.') != std::string::npos || parts.back().empty()) return name;
  return name + "." + defaultExtension;
}

}  // namespace ui

namespace {
std::string StrFormat2(const std::string& folder, const std::string& name) {
  std::string s;
  StrFormat(s, "%s\\%s", folder.c_str(), name.c_str());
  return s;
}
}  // namespace

bool OpenFileDialog(HWND, char* buffer, int size, const char* initialFolder, const char* title,
                    const char* filter, const char* defaultExtension, bool multiSelect,
                    std::vector<std::string>* results) {
  if (!buffer || size <= 0) return false;
  // Cleared before the dialog runs, so a cancelled dialog leaves an empty string. The zeros also
  // mark the end of a single result below.
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::string chosen;
  if (!ui::RunFileDialog(false, multiSelect, initialFolder, title, filter, defaultExtension, size, "",
                         &chosen))
    return false;
  // Copied by size, not as a C string, because a multiple selection has zero bytes inside.
  std::memcpy(buffer, chosen.data(), std::min(chosen.size() + 1, static_cast<size_t>(size)));
  if (!results) return true;
  // One full path, or the folder followed by the names.
  const size_t first = strnlen(buffer, static_cast<size_t>(size));
  // A zero right after the first string means there was just one path.
  if (!multiSelect || first + 1 >= static_cast<size_t>(size) || buffer[first + 1] == 0) {
    results->push_back(std::string(buffer, first));
    return true;
  }
  const std::string folder(buffer, first);
  // "data", "a.bmp", "b.bmp" in the buffer give "data\a.bmp" and "data\b.bmp". They are appended
  // to whatever `results` already holds.
  for (size_t p = first + 1; p < static_cast<size_t>(size) && buffer[p];) {
    size_t n = strnlen(buffer + p, static_cast<size_t>(size) - p);
    results->push_back(StrFormat2(folder, std::string(buffer + p, n)));
    p += n + 1;
  }
  return true;
}

bool SaveFileDialog(HWND, char* buffer, const char* initialFolder, const char* title, const char* filter,
                    const char* defaultExtension, bool keep) {
  if (!buffer) return false;
  // The buffer must have room for MAX_PATH bytes. With `keep` its text is offered as the name and
  // survives a cancel.
  if (!keep) std::memset(buffer, 0, MAX_PATH);
  std::string offered(buffer, strnlen(buffer, MAX_PATH - 1));
  std::string chosen;
  if (!ui::RunFileDialog(true, false, initialFolder, title, filter, defaultExtension, MAX_PATH, offered,
                         &chosen))
    return false;
  std::memcpy(buffer, chosen.c_str(), chosen.size() + 1);
  return true;
}

// In the Windows file dialogs, a hook that returns 0 leaves the message to the dialog's own
// handling.
INT_PTR OfnHookProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
