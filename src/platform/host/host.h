// One seam for everything the platform lets a caller swap: the clock, the
// input source, message boxes, dialogs and their screen, the frame sink, the
// audio device, the MIDI synthesiser and the glyph source. platform::Startup
// installs a host's choices in one call; the player and the tests differ only
// in the host they pass.
#pragma once
#include <cstdint>

#include "os/win32_defs.h"
#include "platform/music/midi_out.h"

namespace os {
class Clock;
class MessageBoxProvider;
}  // namespace os
namespace input {
class InputSource;
}
namespace ui {
class DialogProvider;
class DialogScreen;
}  // namespace ui
namespace soft {
class FrameSink;
class GlyphSource;
}  // namespace soft

namespace platform {

class Host {
 public:
  virtual ~Host() = default;

  // The swap points. Null (or an empty factory) keeps the platform's default.
  virtual os::Clock* clock() = 0;
  virtual input::InputSource* inputSource() = 0;
  virtual os::MessageBoxProvider* messageBoxes() = 0;
  virtual ui::DialogProvider* dialogs() = 0;
  virtual soft::GlyphSource* glyphs() = 0;
  virtual music::MidiSinkFactory midiSinks() = 0;
  // Whether the mixer may open the audio device (false: it stays offline).
  virtual bool audioDevice() = 0;
  // Whether the joysticks and the live key table are started.
  virtual bool liveInput() = 0;
  // The SDL video and audio drivers to use (null: SDL's own choice).
  virtual const char* videoDriver() { return nullptr; }
  virtual const char* audioDriver() { return nullptr; }

  // Main thread, once the main window exists: where frames go, and the
  // screen dialogs are drawn on (null: dialogs run unseen).
  virtual soft::FrameSink* StartPresenter(HWND mainWindow) = 0;
  virtual ui::DialogScreen* dialogScreen() = 0;
  // Undoes StartPresenter; safe when it did not run.
  virtual void StopPresenter() = 0;

  // Main thread, before frame `frame` (0 first) is drawn.
  virtual void BeginFrame(uint64_t /*frame*/) {}
  // True once the host wants the run to end after `presented` frames.
  virtual bool FrameLimitReached(uint64_t /*presented*/) { return false; }
};

}  // namespace platform
