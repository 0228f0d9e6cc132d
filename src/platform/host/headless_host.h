// The host of headless runs: SDL's dummy drivers, a frame-locked clock, keys
// from a script, boxes and dialogs recorded (never blocking), MIDI recorded
// and rendered as silence, the built-in glyph pattern (no installed fonts
// needed), and a frame sink that keeps only each frame's hash. Two runs with
// the same script give the same frames.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "os/clock.h"
#include "os/message_box.h"
#include "platform/gfx/soft/frame_sink.h"
#include "platform/gfx/soft/glyph_source.h"
#include "platform/host/host.h"
#include "platform/input/input_source.h"
#include "platform/ui/dialog_provider.h"

namespace platform {

// What a headless run does: how many frames it lasts and the keys pressed
// and released before given frames.
struct HeadlessScript {
  struct KeyEvent {
    uint64_t frame = 0;  // applied before this frame is drawn
    int vk = 0;
    bool down = true;
  };
  uint64_t frames = 120;  // 0: no limit (Esc or a close ends the run)
  // The clock's time at the first frame; seeds taken from the clock follow it.
  DWORD clockStart = 0;
  std::vector<KeyEvent> keys;
  // False: nothing looks at the frames (runs for speed): they are neither
  // hashed nor do they move the clock.
  bool hashFrames = true;
};

// Keeps the hash of every frame (the same hash the capture presenter keeps),
// never the pixels; each frame moves the clock one frame on.
class HashFrameSink : public soft::FrameSink {
 public:
  explicit HashFrameSink(os::FrameLockedClock* clock = nullptr) : clock_(clock) {}
  void SubmitFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) override;
  std::vector<uint64_t> hashes() const;
  size_t count() const;
  // The latest frame's hash (0 before the first): no copy of the list.
  uint64_t last() const;

 private:
  os::FrameLockedClock* clock_;
  mutable std::mutex mu_;
  std::vector<uint64_t> hashes_;
};

// Every MIDI message the streams sent, across all the synthesisers made.
class MidiRecord {
 public:
  struct Message {
    uint32_t shortMsg = 0;  // 0 for a system-exclusive message
    std::vector<uint8_t> sysEx;
  };
  void Add(Message m);
  std::vector<Message> messages() const;

 private:
  mutable std::mutex mu_;
  std::vector<Message> messages_;
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HeadlessScript script = {});

  os::Clock* clock() override { return &clock_; }
  input::InputSource* inputSource() override { return &input_; }
  os::MessageBoxProvider* messageBoxes() override { return &boxes_; }
  ui::DialogProvider* dialogs() override { return &dialogs_; }
  soft::GlyphSource* glyphs() override { return &glyphs_; }
  music::MidiSinkFactory midiSinks() override;
  bool audioDevice() override { return false; }
  bool liveInput() override { return false; }
  const char* videoDriver() override { return "dummy"; }
  const char* audioDriver() override { return "dummy"; }

  soft::FrameSink* StartPresenter(HWND) override {
    return script_.hashFrames ? static_cast<soft::FrameSink*>(&frames_) : &unseen_;
  }
  ui::DialogScreen* dialogScreen() override { return nullptr; }
  void StopPresenter() override {}

  void BeginFrame(uint64_t frame) override;
  bool FrameLimitReached(uint64_t presented) override;

  os::FrameLockedClock& frameClock() { return clock_; }
  input::ScriptedInputSource& input() { return input_; }
  os::RecordingMessageBoxProvider& boxes() { return boxes_; }
  ui::ScriptedDialogProvider& dialogRecorder() { return dialogs_; }
  const HashFrameSink& frames() const { return frames_; }
  const MidiRecord& midi() const { return *midi_; }

 private:
  HeadlessScript script_;
  os::FrameLockedClock clock_;
  input::ScriptedInputSource input_;
  os::RecordingMessageBoxProvider boxes_{true};
  ui::ScriptedDialogProvider dialogs_;
  soft::PatternGlyphSource glyphs_;
  HashFrameSink frames_{&clock_};
  struct : soft::FrameSink {
    void SubmitFrame(const soft::PixelSurface&, const soft::FramePalette*) override {}
  } unseen_;
  std::shared_ptr<MidiRecord> midi_ = std::make_shared<MidiRecord>();
};

}  // namespace platform
