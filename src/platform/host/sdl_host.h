// The player's host: the real clock, the live keyboard and joysticks, SDL
// message boxes, dialogs drawn in the game window, the SDL presenter, the
// audio device, the SoundFont synthesiser and the installed fonts.
#pragma once
#include <memory>

#include "platform/host/host.h"

namespace platform {

class SdlHost : public Host {
 public:
  SdlHost();
  ~SdlHost() override;

  os::Clock* clock() override;
  input::InputSource* inputSource() override { return nullptr; }
  os::MessageBoxProvider* messageBoxes() override;
  ui::DialogProvider* dialogs() override;
  soft::GlyphSource* glyphs() override;
  music::MidiSinkFactory midiSinks() override { return {}; }
  bool audioDevice() override { return true; }
  bool liveInput() override { return true; }

  soft::FrameSink* StartPresenter(HWND mainWindow) override;
  ui::DialogScreen* dialogScreen() override;
  void StopPresenter() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
