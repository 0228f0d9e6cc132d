/*
 * Supplies the services of an interactive run and owns the presenter together with the dialog
 * screen built on it. StartPresenter makes the pair once and later calls return the same
 * presenter; StopPresenter takes it down, and the destructor calls it as well.
 */
#include "platform/host/sdl_host.h"

#include "os/clock.h"
#include "os/message_box.h"
#include "platform/gfx/present/sdl_presenter.h"
#include "platform/text/font_glyph_source.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/main_window.h"
#include "platform/ui/message_dialog.h"

namespace platform {

struct SdlHost::Impl {
  ui::DrawnFallbackMessageBoxProvider boxes;
  ui::InWindowDialogProvider dialogs;
  std::unique_ptr<present::SdlPresenter> presenter;
  std::unique_ptr<ui::PresenterDialogScreen> screen;
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}
SdlHost::~SdlHost() { StopPresenter(); }

os::Clock* SdlHost::clock() { return &os::SystemClock(); }
os::MessageBoxProvider* SdlHost::messageBoxes() { return &impl_->boxes; }
ui::DialogProvider* SdlHost::dialogs() { return &impl_->dialogs; }
soft::GlyphSource* SdlHost::glyphs() { return &text::SystemGlyphSource(); }

// The handle is ignored: the presenter takes its window from MainSdlWindow, so the main window
// must exist first.
soft::FrameSink* SdlHost::StartPresenter(HWND) {
  if (!impl_->presenter) {
    impl_->presenter = std::make_unique<present::SdlPresenter>(ui::MainSdlWindow());
    impl_->presenter->InstallPumpHooks();
    impl_->screen = std::make_unique<ui::PresenterDialogScreen>(*impl_->presenter);
  }
  return impl_->presenter.get();
}

// Null until StartPresenter has run.
ui::DialogScreen* SdlHost::dialogScreen() { return impl_->screen.get(); }

void SdlHost::StopPresenter() {
  // The screen was built on a reference to the presenter, so it goes first. The hooks come off
  // while the presenter still exists.
  impl_->screen.reset();
  if (impl_->presenter) impl_->presenter->RemovePumpHooks();
  impl_->presenter.reset();
}

}  // namespace platform
