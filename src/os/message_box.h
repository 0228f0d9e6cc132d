// Message boxes. Texts come in as Shift-JIS and leave as UTF-8.
//
// Who shows the box is a provider:
//  - the SDL provider shows a modal SDL message box;
//  - the recording provider never blocks: it keeps each box, answers from a
//    script (or with the box's safe answer) and echoes the text to stderr, so
//    a headless run still tells what went wrong.
// The host installs the provider; until one is set, boxes go to an echoing
// recording provider, so nothing blocks and no text is lost.
//
// A box asked for on another thread than the main window's is shown on the
// main window's thread (SDL video belongs to it), and the asking thread waits.
// Once shut-down has begun the box cannot be shown; its text goes to stderr
// and the safe answer is returned.
#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/win32_defs.h"

struct SDL_Window;

namespace os {

class MessageBoxProvider {
 public:
  virtual ~MessageBoxProvider() = default;
  // Shows the box (texts in Shift-JIS) and returns the button: IDOK, IDCANCEL,
  // IDYES or IDNO.
  virtual int Show(const std::string& text, const std::string& caption, UINT type) = 0;
};

// The answer of a box nobody could answer: OK for a box with only OK, else
// Cancel, or No when there is no Cancel.
int SafeAnswer(UINT type);

// SDL's box (it may need a helper program of the desktop); false when it
// could not be shown, else the button pressed in `pressed`.
bool TrySdlMessageBox(const std::string& text, const std::string& caption, UINT type, int* pressed);
// The text on stderr, as a box nobody could see leaves it.
void EchoMessageBox(const std::string& text, const std::string& caption);

class SdlMessageBoxProvider : public MessageBoxProvider {
 public:
  int Show(const std::string& text, const std::string& caption, UINT type) override;
};

class RecordingMessageBoxProvider : public MessageBoxProvider {
 public:
  struct Box {
    std::string text;     // Shift-JIS, as asked for
    std::string caption;  // Shift-JIS
    std::string utf8Text;
    UINT type = 0;
    std::thread::id shownOn;
  };
  explicit RecordingMessageBoxProvider(bool echo = false) : echo_(echo) {}
  int Show(const std::string& text, const std::string& caption, UINT type) override;
  // Answers for the next boxes, in order; when they run out, the safe answer.
  void QueueAnswer(int answer);
  std::vector<Box> Boxes();
  void Clear();

 private:
  std::mutex mutex_;
  bool echo_;
  std::vector<Box> boxes_;
  std::vector<int> answers_;
};

// Null returns to the default. The provider must outlive its use.
void SetMessageBoxProvider(MessageBoxProvider* provider);
MessageBoxProvider& CurrentMessageBoxProvider();

// The window SDL boxes are modal for (null: none).
void SetMessageBoxParent(SDL_Window* window);

// Shows a box through the current provider, on the main window's thread.
int ShowMessageBox(const std::string& text, const std::string& caption, UINT type);

}  // namespace os
