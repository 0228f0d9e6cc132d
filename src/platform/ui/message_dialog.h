// Message boxes the program draws itself, for desktops where the system's
// box cannot be shown (SDL asks a helper program that may be missing): the
// box is a dialog of the framework, in the game window once that exists,
// before it in a small window of its own.
#pragma once
#include <string>

#include "os/message_box.h"
#include "platform/ui/window_system.h"

namespace ui {

// The buttons of a box type, left to right (MB_OK, MB_OKCANCEL, MB_YESNO,
// MB_YESNOCANCEL; anything else has OK alone).
std::vector<int> MessageBoxButtons(UINT type);

// Runs the box (Shift-JIS texts) and returns the button pressed. Return
// presses the focused button (the first at the start), Escape and closing
// the box answer Cancel, or No when there is no Cancel.
int RunMessageDialog(const std::string& text, const std::string& caption, UINT type);

// Whether SDL's own box can show these (Shift-JIS) texts under the video
// driver named: on X11 it draws with the X server's core fonts, which seldom
// have Japanese glyphs, so a text with double-byte characters would come out
// as unreadable escape codes. Null (no video yet) leaves it to SDL.
bool NativeBoxShowsText(const std::string& text, const std::string& caption, const char* videoDriver);

// The player's boxes: SDL's own box, and when SDL cannot show it (or its
// text), the drawn one above. Main thread (os::ShowMessageBox brings boxes
// there).
class DrawnFallbackMessageBoxProvider : public os::MessageBoxProvider {
 public:
  // The box tried first: SDL's own; false when it could not be shown.
  using NativeBox = bool (*)(const std::string& text, const std::string& caption, UINT type, int* pressed);
  explicit DrawnFallbackMessageBoxProvider(NativeBox native = &os::TrySdlMessageBox) : native_(native) {}
  int Show(const std::string& text, const std::string& caption, UINT type) override;

 private:
  NativeBox native_;
};

}  // namespace ui
