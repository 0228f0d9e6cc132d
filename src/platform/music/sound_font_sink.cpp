#include "platform/music/sound_font_sink.h"

#include <fluidsynth.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/log.h"
#include "platform/sound/mixer.h"

namespace music {

namespace {

// fluid-soundfont-gm's font sounds best; TimGM6mb is small and always there
// with the synthesiser's package; default-GM is the system's own choice.
const char* const kStandardSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

std::mutex g_Mutex;
std::condition_variable g_LoadDone;
std::vector<std::string> g_Candidates;
bool g_CandidatesSet = false;
bool g_Loading = false;  // the start-up load is running
SoundFontLoadObserver g_Observer;

// The synthesiser's default gain is faint beside the sound effects, and the
// SoundFonts differ by some 9 dB among themselves. Each gain puts a typical
// General MIDI song near -14 dBFS RMS, next to full-scale effects, without
// clipping its peaks.
struct cSoundFontGain {
  const char* fileName;
  double gain;
};
const cSoundFontGain kSoundFontGains[] = {
    {"FluidR3_GM.sf2", 1.4},
    {"TimGM6mb.sf2", 0.6},
};
constexpr double kOtherSoundFontGain = 0.6;

// By the file a path leads to: default-GM.sf2 is a link to one of them.
double GainFor(const std::string& path) {
  std::string target = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  const std::string name = target.substr(target.find_last_of('/') + 1);
  for (const cSoundFontGain& g : kSoundFontGains) {
    if (name == g.fileName) return g.gain;
  }
  return kOtherSoundFontGain;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// FluidSynth's own messages go to the trace log; its warnings (a SoundFont's
// odd samples) are dropped.
void FluidLog(int level, const char* message, void*) {
  if (level <= FLUID_ERR && message) DebugLogPrintf("FluidSynth: %s", message);
}

class SoundFontSink : public IMidiSink {
 public:
  SoundFontSink(fluid_settings_t* settings, fluid_synth_t* synth) : settings_(settings), synth_(synth) {}
  ~SoundFontSink() override {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }

  void ShortMsg(DWORD message) override {
    const int status = static_cast<int>(message & 0xFF);
    const int channel = status & 0x0F;
    const int d1 = static_cast<int>((message >> 8) & 0x7F);
    const int d2 = static_cast<int>((message >> 16) & 0x7F);
    switch (status & 0xF0) {
      case 0x80:
        fluid_synth_noteoff(synth_, channel, d1);
        break;
      case 0x90:
        if (d2 == 0)
          fluid_synth_noteoff(synth_, channel, d1);
        else
          fluid_synth_noteon(synth_, channel, d1, d2);
        break;
      case 0xA0:
        fluid_synth_key_pressure(synth_, channel, d1, d2);
        break;
      case 0xB0:
        fluid_synth_cc(synth_, channel, d1, d2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth_, channel, d1);
        break;
      case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, d1);
        break;
      case 0xE0:
        fluid_synth_pitch_bend(synth_, channel, (d2 << 7) | d1);
        break;
      default:
        break;
    }
  }

  void SysEx(const BYTE* data, size_t size) override {
    // FluidSynth takes the body without F0 and the closing F7; an F7
    // continuation packet has nothing it can use.
    if (size < 2 || data[0] != 0xF0) return;
    size_t body = size - 1;
    if (data[size - 1] == 0xF7) --body;
    if (body == 0) return;
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data + 1), static_cast<int>(body), nullptr,
                      nullptr, nullptr, 0);
  }

  void AllNotesOff() override { fluid_synth_all_notes_off(synth_, -1); }
  void Reset() override { fluid_synth_system_reset(synth_); }

  void Render(int16_t* out, size_t frames) override {
    while (frames > 0) {
      const int n = static_cast<int>(std::min<size_t>(frames, 4096));
      fluid_synth_write_s16(synth_, n, out, 0, 2, out, 1, 2);
      out += 2 * static_cast<size_t>(n);
      frames -= static_cast<size_t>(n);
    }
  }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
};

std::shared_ptr<IMidiSink> g_Sink;
int g_SinkRate = 0;

// Joined at exit, before the state above goes (it is made after it).
struct cLoaderThread {
  std::thread thread;
  ~cLoaderThread() {
    if (thread.joinable()) thread.join();
  }
};
cLoaderThread& Loader() {
  static cLoaderThread loader;
  return loader;
}

void WaitForLoad(std::unique_lock<std::mutex>& lock) {
  g_LoadDone.wait(lock, [] { return !g_Loading; });
}

std::shared_ptr<IMidiSink> MakeSink(int rate) {
  static std::once_flag logRouted;
  std::call_once(logRouted, [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
      fluid_set_log_function(level, FluidLog, nullptr);
  });
  for (const std::string& path : SoundFontCandidates()) {
    if (!IsFile(path)) continue;
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(rate));
    fluid_settings_setnum(settings, "synth.gain", GainFor(path));
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
      delete_fluid_settings(settings);
      return nullptr;
    }
    if (fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) {
      SoundFontLoadObserver observer;
      {
        std::lock_guard<std::mutex> lock(g_Mutex);
        observer = g_Observer;
      }
      if (observer) observer(path);
      return std::make_shared<SoundFontSink>(settings, synth);
    }
    DebugLogPrintf("FluidSynth: %s did not load", path.c_str());
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> SoundFontCandidates() {
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_CandidatesSet) return g_Candidates;
  return std::vector<std::string>(std::begin(kStandardSoundFonts), std::end(kStandardSoundFonts));
}

void SetSoundFontCandidates(std::vector<std::string> paths) {
  std::unique_lock<std::mutex> lock(g_Mutex);
  WaitForLoad(lock);
  g_CandidatesSet = !paths.empty();
  g_Candidates = std::move(paths);
  g_Sink.reset();
  g_SinkRate = 0;
}

std::string FindSoundFont() {
  for (const std::string& path : SoundFontCandidates())
    if (IsFile(path)) return path;
  return std::string();
}

void SetSoundFontLoadObserver(SoundFontLoadObserver observer) {
  std::lock_guard<std::mutex> lock(g_Mutex);
  g_Observer = std::move(observer);
}

void StartSoundFontLoad() {
  // The synthesiser must run at the device's rate: open it now (sound
  // effects open the same device later, which then does nothing).
  sound::Mixer::Instance().Open(sound::Mixer::Instance().Rate());
  const int rate = sound::Mixer::Instance().Rate();
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (g_Loading || (g_Sink && g_SinkRate == rate)) return;
  cLoaderThread& loader = Loader();
  if (loader.thread.joinable()) loader.thread.join();  // done: g_Loading is clear
  g_Loading = true;
  loader.thread = std::thread([rate] {
    std::shared_ptr<IMidiSink> sink = MakeSink(rate);
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (sink) {
      g_Sink = sink;
      g_SinkRate = rate;
    }
    g_Loading = false;
    g_LoadDone.notify_all();
  });
}

std::shared_ptr<IMidiSink> MakeSoundFontSink(int rate) {
  {
    std::unique_lock<std::mutex> lock(g_Mutex);
    WaitForLoad(lock);
    if (g_Sink && g_SinkRate == rate) return g_Sink;
  }
  std::shared_ptr<IMidiSink> sink = MakeSink(rate);
  std::lock_guard<std::mutex> lock(g_Mutex);
  if (sink) {
    g_Sink = sink;
    g_SinkRate = rate;
  }
  return sink;
}

}  // namespace music
