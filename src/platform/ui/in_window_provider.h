// The player's dialog provider: the dialog runs inside the game window on the
// main thread. The pump goes on (sends from the game's threads are served,
// frames of other threads are not drawn over the dialog: it is shown again),
// keys, text and mouse reach the dialog and never the main window, and the
// dialog is drawn over the last frame shown, windowed or full screen alike.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/dialog_provider.h"

namespace present {
class SdlPresenter;
}

namespace ui {

// Where dialogs are shown.
class DialogScreen {
 public:
  virtual ~DialogScreen() = default;
  // The last frame shown (0xFFRRGGBB); false when there is none yet.
  virtual bool LastFrame(std::vector<uint32_t>* pixels, int* width, int* height) = 0;
  virtual void Show(const std::vector<uint32_t>& pixels, int width, int height) = 0;
};

// The screen over the player's presenter.
class PresenterDialogScreen : public DialogScreen {
 public:
  explicit PresenterDialogScreen(present::SdlPresenter& presenter) : presenter_(presenter) {}
  bool LastFrame(std::vector<uint32_t>* pixels, int* width, int* height) override;
  void Show(const std::vector<uint32_t>& pixels, int width, int height) override;

 private:
  present::SdlPresenter& presenter_;
};

// Null: dialogs run without being shown (their keys still work).
void SetDialogScreen(DialogScreen* screen);
DialogScreen* CurrentDialogScreen();

class InWindowDialogProvider : public DialogProvider {
 public:
  INT_PTR RunModal(DialogWindow& dialog) override;
};

}  // namespace ui
