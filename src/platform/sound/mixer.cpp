/*
 * Sums sound-effect voices and pulled music streams in float, then clamps the sum to stereo 16-bit
 * output. SDL's audio thread and direct callers enter through the same render call, which works in
 * passes of at most 512 frames. In each pass the voices are mixed under the state lock, while
 * streams are only listed there and rendered after it is released. Where both locks are held, the
 * render lock is taken before the state lock; the device lock guards opening and closing and is
 * never taken while rendering.
 */
#include "platform/sound/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "core/log.h"

namespace sound {

namespace {

// Frames mixed per pass; the scratch buffers are this size, so the audio
// thread never allocates for mixing.
constexpr size_t kChunkFrames = 512;

// Limits are tested before rounding, so a loud sum flattens instead of wrapping: 30000 + 10000
// gives 32767, not a negative sample.
int16_t ClampToSample(float v) {
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(std::lrint(v));
}

}  // namespace

// Amplitude gain is 10^(dB/20) and the input is in hundredths, hence the 2000: -600 gives 10^-0.3,
// about 0.5. The lower cut makes -10000 true silence instead of a tiny gain.
float GainOfVolume(int hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

struct Mixer::Impl {
  struct Voice {
    std::shared_ptr<const PcmData> pcm;
    // The upper 32 bits are the frame index, the lower 32 the fraction between two frames.
    uint64_t pos = 0;  // 32.32 fixed point, in frames of the voice's data
    bool playing = false;
    bool loop = false;
    float gain = 1.0f;
  };
  struct Stream {
    std::shared_ptr<StreamSource> source;
    float gain = 1.0f;
  };
  // A stream's gain as it was when listed, with a bare pointer; the matching entry in pulled owns
  // the source until the pass ends.
  struct Pull {
    StreamSource* source;
    float gain;
  };

  // Voices, streams and their settings; held briefly, never while a stream
  // source renders, so a source may call back into the mixer's setters.
  mutable std::mutex state;
  std::map<int, Voice> voices;
  std::map<int, Stream> streams;
  int nextVoiceId = 1;
  int nextStreamId = 1;

  // Held over a whole render; RemoveStream waits on it.
  std::mutex render;
  std::vector<std::shared_ptr<StreamSource>> pulled;  // kept alive while rendered
  std::vector<Pull> pulls;
  // Float, so the running sum may pass the 16-bit range before the final clamp.
  float acc[kChunkFrames * 2];
  int16_t scratch[kChunkFrames * 2];

  // Guards deviceId, subsystemUp and loggedNoDevice. The atomics below are read without it, so the
  // callback can learn the rate while Close holds this lock and waits for that callback.
  std::mutex device;
  SDL_AudioDeviceID deviceId = 0;
  bool subsystemUp = false;
  bool loggedNoDevice = false;
  std::atomic<bool> hasDevice{false};
  std::atomic<bool> deviceAllowed{true};
  std::atomic<int> rate{44100};

  // Adds every playing voice to acc, resampling by linear interpolation; the caller holds the
  // state lock and has cleared acc.
  void MixVoices(size_t frames, int outRate) {
    for (auto& [id, v] : voices) {
      if (!v.playing || !v.pcm) continue;
      const PcmData& d = *v.pcm;
      const size_t n = d.Frames();
      if (n == 0 || d.rate <= 0 || outRate <= 0) {
        v.playing = false;
        continue;
      }
      // Source frames per output frame in 32.32: 22050 Hz data at 44100 Hz gives 0x80000000, half
      // a frame, so each source frame spans two output frames.
      const uint64_t step = (static_cast<uint64_t>(d.rate) << 32) / static_cast<uint64_t>(outRate);
      const uint64_t end = static_cast<uint64_t>(n) << 32;
      const int16_t* s = d.samples.data();
      const bool stereo = d.channels == 2;
      for (size_t f = 0; f < frames; ++f) {
        if (v.pos >= end) {
          if (!v.loop) {
            v.playing = false;
            // Parked exactly at the end, so the reported position is the frame count; a one-shot
            // replay stays silent until the position is set back.
            v.pos = end;
            break;
          }
          // The remainder keeps the overshoot past the end, so the loop does not drift in pitch or
          // length.
          v.pos %= end;
        }
        const size_t i = static_cast<size_t>(v.pos >> 32);
        const float frac = static_cast<float>(v.pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // Past the last frame a looping voice leans on its first frame, a
        // one-shot one holds its last.
        const size_t j = i + 1 < n ? i + 1 : (v.loop ? 0 : i);
        float l, r;
        if (stereo) {
          l = s[2 * i] + (s[2 * j] - s[2 * i]) * frac;
          r = s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * frac;
        } else {
          // Mono data goes equally to both sides.
          l = r = s[i] + (s[j] - s[i]) * frac;
        }
        acc[2 * f] += l * v.gain;
        acc[2 * f + 1] += r * v.gain;
        v.pos += step;
      }
    }
  }
};

Mixer& Mixer::Instance() {
  // Never destroyed: the audio thread may still run while statics go away.
  static Mixer* mixer = new Mixer;
  return *mixer;
}

// Room for 16 streams up front, so listing that many does not allocate on the audio thread.
Mixer::Mixer() : impl_(std::make_unique<Impl>()) {
  impl_->pulled.reserve(16);
  impl_->pulls.reserve(16);
}

Mixer::~Mixer() { Close(); }

static void AudioCallback(void* userdata, Uint8* stream, int len) {
  auto* mixer = static_cast<Mixer*>(userdata);
  // A frame is 4 bytes, two 16-bit samples. Open lets SDL change only the frequency, so this holds
  // for any device.
  mixer->RenderOffline(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

bool Mixer::Open(int rate) {
  std::lock_guard<std::mutex> lock(impl_->device);
  if (impl_->deviceId != 0) return true;
  // Stored even when no device may be opened, so offline rendering uses the requested rate too.
  if (rate > 0) impl_->rate = rate;
  if (!impl_->deviceAllowed) return false;
  if (!impl_->subsystemUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (!impl_->loggedNoDevice) {
        impl_->loggedNoDevice = true;
        LogPrintf("No audio device (%s): running without sound", SDL_GetError());
      }
      return false;
    }
    impl_->subsystemUp = true;
  }
  SDL_AudioSpec want{};
  want.freq = impl_->rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    if (!impl_->loggedNoDevice) {
      impl_->loggedNoDevice = true;
      LogPrintf("No audio device (%s): running without sound", SDL_GetError());
    }
    // Undone completely, so a later Open starts over; the log line is still written only once.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->subsystemUp = false;
    return false;
  }
  impl_->deviceId = id;
  // The device may run at another rate than asked. It is stored before the device is unpaused, so
  // the first callback already resamples to the real rate.
  if (have.freq > 0) impl_->rate = have.freq;
  impl_->hasDevice = true;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void Mixer::Close() {
  std::lock_guard<std::mutex> lock(impl_->device);
  if (impl_->deviceId != 0) {
    // Returns once the callback has left; it takes no lock of ours.
    SDL_CloseAudioDevice(impl_->deviceId);
    impl_->deviceId = 0;
    impl_->hasDevice = false;
  }
  if (impl_->subsystemUp) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->subsystemUp = false;
  }
}

bool Mixer::HasDevice() const { return impl_->hasDevice; }
int Mixer::Rate() const { return impl_->rate; }
// Checked only by Open; a device already open stays open.
void Mixer::SetDeviceAllowed(bool allowed) { impl_->deviceAllowed = allowed; }

// Ids count up from 1, so 0 can mean that no source was given.
int Mixer::AddStream(std::shared_ptr<StreamSource> source) {
  if (!source) return 0;
  std::lock_guard<std::mutex> lock(impl_->state);
  int id = impl_->nextStreamId++;
  impl_->streams[id] = Impl::Stream{std::move(source), 1.0f};
  return id;
}

// The state lock is released before the render lock is taken; holding both in this order could
// deadlock with a render. The local reference outlives the wait, so the mixer's last hold on the
// source is dropped on this thread, not the audio thread.
void Mixer::RemoveStream(int id) {
  std::shared_ptr<StreamSource> dropped;
  {
    std::lock_guard<std::mutex> lock(impl_->state);
    auto it = impl_->streams.find(id);
    if (it == impl_->streams.end()) return;
    dropped = std::move(it->second.source);
    impl_->streams.erase(it);
  }
  // A render that took the source before it left the list ends before this
  // lock is free; later renders no longer see it.
  std::lock_guard<std::mutex> wait(impl_->render);
}

void Mixer::SetStreamVolume(int id, int hundredthsDb) {
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->streams.find(id);
  if (it != impl_->streams.end()) it->second.gain = GainOfVolume(hundredthsDb);
}

int Mixer::AddVoice(std::shared_ptr<const PcmData> pcm) {
  if (!pcm) return 0;
  std::lock_guard<std::mutex> lock(impl_->state);
  int id = impl_->nextVoiceId++;
  Impl::Voice v;
  v.pcm = std::move(pcm);
  impl_->voices[id] = std::move(v);
  return id;
}

// Needs no wait on the render lock, since voices are mixed entirely under the state lock.
void Mixer::RemoveVoice(int id) {
  std::shared_ptr<const PcmData> dropped;  // freed outside the lock
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  dropped = std::move(it->second.pcm);
  impl_->voices.erase(it);
}

void Mixer::PlayVoice(int id, bool loop) {
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  it->second.playing = true;
  it->second.loop = loop;
}

// Keeps the position, so a later PlayVoice resumes there.
void Mixer::StopVoice(int id) {
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->voices.find(id);
  if (it != impl_->voices.end()) it->second.playing = false;
}

void Mixer::SetVoicePosition(int id, size_t frame) {
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->voices.find(id);
  if (it == impl_->voices.end()) return;
  size_t n = it->second.pcm ? it->second.pcm->Frames() : 0;
  // The frame count itself is allowed: a one-shot voice then ends at the next pass, a looping one
  // wraps to frame 0.
  it->second.pos = static_cast<uint64_t>(std::min(frame, n)) << 32;
}

void Mixer::SetVoiceVolume(int id, int hundredthsDb) {
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->voices.find(id);
  if (it != impl_->voices.end()) it->second.gain = GainOfVolume(hundredthsDb);
}

bool Mixer::VoicePlaying(int id) const {
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->voices.find(id);
  return it != impl_->voices.end() && it->second.playing;
}

size_t Mixer::VoicePosition(int id) const {
  std::lock_guard<std::mutex> lock(impl_->state);
  auto it = impl_->voices.find(id);
  return it == impl_->voices.end() ? 0 : static_cast<size_t>(it->second.pos >> 32);
}

size_t Mixer::VoiceCount() const {
  std::lock_guard<std::mutex> lock(impl_->state);
  return impl_->voices.size();
}

// Output is filled completely, with silence where nothing plays. Voice and stream changes take
// effect at the next pass: 1024 frames make two passes of 512.
void Mixer::RenderOffline(int16_t* out, size_t frames) {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> renderLock(m.render);
  const int outRate = m.rate;
  while (frames > 0) {
    const size_t n = std::min(frames, kChunkFrames);
    std::fill(m.acc, m.acc + 2 * n, 0.0f);
    {
      std::lock_guard<std::mutex> lock(m.state);
      m.MixVoices(n, outRate);
      for (auto& [id, s] : m.streams) {
        m.pulled.push_back(s.source);
        m.pulls.push_back(Impl::Pull{s.source.get(), s.gain});
      }
    }
    for (const Impl::Pull& p : m.pulls) {
      // A short return leaves the rest of acc untouched, which is silence from this source; the
      // cap keeps a too large return from reading beyond this pass.
      size_t got = std::min(p.source->Render(m.scratch, n), n);
      for (size_t i = 0; i < 2 * got; ++i) m.acc[i] += m.scratch[i] * p.gain;
    }
    m.pulls.clear();
    // Cleared while the render lock is still held, so a waiting RemoveStream finds no reference
    // left here.
    m.pulled.clear();
    for (size_t i = 0; i < 2 * n; ++i) out[i] = ClampToSample(m.acc[i]);
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace sound
