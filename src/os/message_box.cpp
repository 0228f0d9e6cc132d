/*
 * Turns a Shift-JIS message box request into a button id through a replaceable provider.
 * ShowMessageBox picks the provider on the asking thread, then runs its Show by way of
 * RunOnWindowThread. The SDL provider falls back to stderr and SafeAnswer when no box appears, and
 * ShowMessageBox does the same when the hand-over is refused. The provider and parent pointers are
 * shared by all threads and not owned here.
 */
#include "os/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

#include "os/messages.h"
#include "os/text_convert.h"

namespace os {
namespace {

std::atomic<MessageBoxProvider*> g_Provider{nullptr};
std::atomic<SDL_Window*> g_Parent{nullptr};

// The line is built whole and written in one call, so that texts from several threads do not mix
// within a line.
void Echo(const std::string& caption, const std::string& text) {
  std::string line = Cp932ToUtf8Lossy(caption) + ": " + Cp932ToUtf8Lossy(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

// Icon bits are masked off first: MB_YESNO | MB_ICONERROR still gives IDNO, while MB_YESNOCANCEL
// falls to the default, IDCANCEL.
int SafeAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    default:
      return IDCANCEL;
  }
}

void EchoMessageBox(const std::string& text, const std::string& caption) { Echo(caption, text); }

bool TrySdlMessageBox(const std::string& text, const std::string& caption, UINT type, int* result) {
  std::string utf8Text = Cp932ToUtf8Lossy(text);
  std::string utf8Caption = Cp932ToUtf8Lossy(caption);
  std::vector<SDL_MessageBoxButtonData> buttons;
  auto add = [&](int id, const char* label, Uint32 flags) { buttons.push_back({flags, id, label}); };
  const Uint32 kReturn = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const Uint32 kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      add(IDOK, "OK", kReturn);
      add(IDCANCEL, "Cancel", kEscape);
      break;
    case MB_YESNOCANCEL:
      add(IDYES, "Yes", kReturn);
      add(IDNO, "No", 0);
      add(IDCANCEL, "Cancel", kEscape);
      break;
    case MB_YESNO:
      add(IDYES, "Yes", kReturn);
      add(IDNO, "No", kEscape);
      break;
    default:
      // The only button answers both Return and Escape.
      add(IDOK, "OK", kReturn | kEscape);
      break;
  }
  Uint32 flags = 0;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      flags = SDL_MESSAGEBOX_ERROR;
      break;
    case MB_ICONWARNING:
      flags = SDL_MESSAGEBOX_WARNING;
      break;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION:
      flags = SDL_MESSAGEBOX_INFORMATION;
      break;
    default:
      break;
  }
  // SDL gets bare pointers into the strings and the button vector, so these must stay alive and
  // unchanged until the call returns.
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = g_Parent.load();
  data.title = utf8Caption.c_str();
  data.message = utf8Text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = -1;
  // `pressed` starts at -1, so a box that reports no button counts as not shown and `*result`
  // keeps its value.
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) return false;
  *result = pressed;
  return true;
}

int SdlMessageBoxProvider::Show(const std::string& text, const std::string& caption, UINT type) {
  int pressed = 0;
  if (TrySdlMessageBox(text, caption, type, &pressed)) return pressed;
  // No box could be shown (no display): the text must not be lost.
  Echo(caption, text);
  return SafeAnswer(type);
}

int RecordingMessageBoxProvider::Show(const std::string& text, const std::string& caption, UINT type) {
  if (echo_) Echo(caption, text);
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.push_back(Box{text, caption, Cp932ToUtf8Lossy(text), type, std::this_thread::get_id()});
  // With IDYES queued once, two MB_YESNO boxes return IDYES, then IDNO.
  if (answers_.empty()) return SafeAnswer(type);
  int a = answers_.front();
  answers_.erase(answers_.begin());
  return a;
}

void RecordingMessageBoxProvider::QueueAnswer(int answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back(answer);
}

std::vector<RecordingMessageBoxProvider::Box> RecordingMessageBoxProvider::Boxes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

void RecordingMessageBoxProvider::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  boxes_.clear();
  answers_.clear();
}

void SetMessageBoxProvider(MessageBoxProvider* provider) { g_Provider.store(provider); }

MessageBoxProvider& CurrentMessageBoxProvider() {
  if (MessageBoxProvider* p = g_Provider.load()) return *p;
  // Built on first use, once even if threads race for it, and kept until the program exits.
  static RecordingMessageBoxProvider fallback(true);
  return fallback;
}

void SetMessageBoxParent(SDL_Window* window) { g_Parent.store(window); }

int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) {
  MessageBoxProvider& provider = CurrentMessageBoxProvider();
  int result = SafeAnswer(type);
  HWND main = g_hWnd.load();
  // Capturing by reference is sound because the call returns only after the function has run or
  // been cancelled. With no main window it runs on the asking thread.
  if (!RunOnWindowThread(main, [&] { result = provider.Show(text, caption, type); })) {
    Echo(caption, text);
    return SafeAnswer(type);
  }
  return result;
}

}  // namespace os
