// The program's one mixer: sound-effect voices and music streams mixed into
// interleaved stereo 16-bit frames at the device rate. Thread-safe. Without
// an audio device it still mixes (offline rendering for tests, or silence).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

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

class Mixer {
 public:
  static Mixer& Instance();

  // Opens the SDL audio device (false: no device, the mixer stays usable
  // for offline rendering and the program runs silent).
  bool Open(int rate = 44100);
  void Close();
  bool HasDevice() const;
  int Rate() const;

  // Music streams. The id stays valid until RemoveStream; RemoveStream
  // returns only once the source is no longer being rendered.
  int AddStream(std::shared_ptr<StreamSource> source);
  void RemoveStream(int id);
  // Volume in hundredths of a decibel (0 full, -10000 silent).
  void SetStreamVolume(int id, int hundredthsDb);

  // Mixes `frames` frames of everything that plays into `out` (tests, and
  // the device callback).
  void RenderOffline(int16_t* out, size_t frames);

 private:
  Mixer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sound
