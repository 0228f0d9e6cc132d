/*
 * Feeds scripted keys into a run without a display and records what comes out. A submitted frame
 * is reduced to a hash, stored, and then moves the clock on. MIDI from every sink the factory
 * makes lands in one shared record, while the audio rendered is silence. Mutexes guard both lists,
 * and readers get copies.
 */
#include "platform/host/headless_host.h"

#include <cstring>

#include "platform/gfx/present/frame_convert.h"

namespace platform {
namespace {

class RecordingMidiSink : public music::IMidiSink {
 public:
  explicit RecordingMidiSink(std::shared_ptr<MidiRecord> record) : record_(std::move(record)) {}
  void ShortMsg(DWORD message) override { record_->Add({uint32_t(message), {}}); }
  void SysEx(const BYTE* data, size_t size) override {
    // shortMsg stays 0, which marks the entry as system-exclusive. Null data is still recorded,
    // with no bytes.
    MidiRecord::Message m;
    if (data) m.sysEx.assign(data, data + size);
    record_->Add(std::move(m));
  }
  void AllNotesOff() override {}
  void Render(int16_t* out, size_t frames) override {
    // Two 16-bit samples per frame: 256 frames clear 1024 bytes.
    if (out) std::memset(out, 0, frames * 2 * sizeof(int16_t));
  }

 private:
  std::shared_ptr<MidiRecord> record_;
};

}  // namespace

void HashFrameSink::SubmitFrame(const soft::PixelSurface& frame, const soft::FramePalette* palette) {
  // Hashed before the lock is taken, so readers wait only for the push.
  uint64_t hash = present::HashFrame(frame, palette);
  {
    std::lock_guard<std::mutex> lock(mu_);
    hashes_.push_back(hash);
  }
  if (clock_) clock_->FramePresented();
}

std::vector<uint64_t> HashFrameSink::hashes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return hashes_;
}

uint64_t HashFrameSink::last() const {
  std::lock_guard<std::mutex> lock(mu_);
  return hashes_.empty() ? 0 : hashes_.back();
}

size_t HashFrameSink::count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return hashes_.size();
}

void MidiRecord::Add(Message m) {
  std::lock_guard<std::mutex> lock(mu_);
  messages_.push_back(std::move(m));
}

std::vector<MidiRecord::Message> MidiRecord::messages() const {
  std::lock_guard<std::mutex> lock(mu_);
  return messages_;
}

// script_ is declared before clock_, so it is filled by the time clockStart is read; the parameter
// has been moved from.
HeadlessHost::HeadlessHost(HeadlessScript script) : script_(std::move(script)), clock_(script_.clockStart) {}

music::MidiSinkFactory HeadlessHost::midiSinks() {
  // Captured by value instead of through the host, so sinks and factory keep the record alive on
  // their own.
  std::shared_ptr<MidiRecord> record = midi_;
  return [record](int) -> std::shared_ptr<music::IMidiSink> {
    return std::make_shared<RecordingMidiSink>(record);
  };
}

void HeadlessHost::BeginFrame(uint64_t frame) {
  // The whole list is scanned, so it needs no sorting; for one key twice in a frame, the later
  // entry wins.
  for (const HeadlessScript::KeyEvent& k : script_.keys) {
    if (k.frame == frame) input_.SetKey(k.vk, k.down);
  }
}

bool HeadlessHost::FrameLimitReached(uint64_t presented) {
  return script_.frames != 0 && presented >= script_.frames;
}

}  // namespace platform
