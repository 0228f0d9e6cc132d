// A synthesiser stand-in that keeps what it was told and when (in samples
// rendered so far), and renders silence.
#pragma once
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/music/midi_out.h"

namespace miditest {

// A message as the sink got it: kAllNotesOff and kReset for those calls,
// kSysEx for a system-exclusive message (its bytes kept), else the short
// message's word.
constexpr DWORD kAllNotesOff = 0xFFFFFFF0u;
constexpr DWORD kReset = 0xFFFFFFF1u;
constexpr DWORD kSysEx = 0xFFFFFFF2u;

struct SinkEntry {
  uint64_t at;
  DWORD message;
  std::vector<BYTE> bytes;
};

class RecordingSink : public music::IMidiSink {
 public:
  void ShortMsg(DWORD message) override { Add(message); }
  void SysEx(const BYTE* data, size_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back({rendered_, kSysEx, std::vector<BYTE>(data, data + size)});
  }
  void AllNotesOff() override { Add(kAllNotesOff); }
  void Reset() override { Add(kReset); }
  void Render(int16_t* out, size_t frames) override {
    std::memset(out, 0, frames * 4);
    std::lock_guard<std::mutex> lock(mutex_);
    rendered_ += frames;
  }

  std::vector<SinkEntry> Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // The short messages only, in order.
  std::vector<SinkEntry> Notes() {
    std::vector<SinkEntry> out;
    for (const SinkEntry& e : Log())
      if (e.message < kAllNotesOff) out.push_back(e);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
  }

 private:
  void Add(DWORD message) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back({rendered_, message, {}});
  }
  std::mutex mutex_;
  uint64_t rendered_ = 0;
  std::vector<SinkEntry> log_;
};

}  // namespace miditest
