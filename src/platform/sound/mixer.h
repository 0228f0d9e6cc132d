// The program's one mixer: sound-effect voices and music streams mixed into
// interleaved stereo 16-bit frames at the device rate. Thread-safe. Without
// an audio device it still mixes (offline rendering for tests, or silence).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sound {

// A source of interleaved stereo 16-bit frames at the mixer's rate, pulled
// by the mixer (on the audio thread, or by RenderOffline).
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // Writes up to `frames` frames; returns how many it wrote (the rest of the
  // block is silence). Must not block for long.
  virtual size_t Render(int16_t* out, size_t frames) = 0;
};

// Samples of one sound as loaded: signed 16-bit, interleaved, 1 or 2
// channels, at the file's own rate. Every copy of a sound plays from the
// same array.
struct PcmData {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Linear gain of a volume in hundredths of a decibel: 0 at -10000 or below,
// 1 at 0 and above.
float GainOfVolume(int hundredthsDb);

class Mixer {
 public:
  static Mixer& Instance();

  // Opens the SDL audio device (false: no device, the mixer stays usable
  // for offline rendering and the program runs silent). Opening while a
  // device is open does nothing and returns true.
  bool Open(int rate = 44100);
  void Close();
  bool HasDevice() const;
  int Rate() const;

  // Tests keep the mixer offline: with false, Open never touches SDL and
  // returns false without a log line, so only RenderOffline pulls samples.
  void SetDeviceAllowed(bool allowed);

  // Music streams. The id stays valid until RemoveStream; RemoveStream
  // returns only once the source is no longer being rendered. Do not call it
  // from a source's Render, nor while holding a lock that Render takes.
  int AddStream(std::shared_ptr<StreamSource> source);
  void RemoveStream(int id);
  // Volume in hundredths of a decibel (0 full, -10000 silent).
  void SetStreamVolume(int id, int hundredthsDb);

  // Sound-effect voices: a voice plays a shared sample array from its own
  // position with its own volume. A new voice is stopped at position 0 with
  // volume 0. Unknown ids are ignored (queries give 0 / false).
  int AddVoice(std::shared_ptr<const PcmData> pcm);
  void RemoveVoice(int id);
  // Starts from the current position; `loop` wraps at the end.
  void PlayVoice(int id, bool loop);
  void StopVoice(int id);
  // Position in frames of the voice's own data (clamped to its length).
  void SetVoicePosition(int id, size_t frame);
  void SetVoiceVolume(int id, int hundredthsDb);
  bool VoicePlaying(int id) const;
  size_t VoicePosition(int id) const;
  size_t VoiceCount() const;

  // Mixes `frames` frames of everything that plays into `out` (tests, and
  // the device callback).
  void RenderOffline(int16_t* out, size_t frames);

 private:
  Mixer();
  ~Mixer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sound
