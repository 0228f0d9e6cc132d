// A song through the real synthesiser and SoundFont. Not among the threaded
// tests run under ThreadSanitizer: FluidSynth loads a SoundFont's samples on
// OpenMP threads, which that cannot follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "midi_builder.h"
#include "music_test_support.h"
#include "platform/music/midi_out.h"
#include "platform/music/midi_stream.h"
#include "platform/music/sound_font_sink.h"
#include "platform/sound/mixer.h"

namespace {

using namespace miditest;

using SoundFontTest = LogFolderTest;

TEST_F(SoundFontTest, AShortSongIsNotSilent) {
  if (music::FindSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  sound::Mixer::Instance().SetDeviceAllowed(false);
  sound::Mixer::Instance().Open(44100);
  // Piano, middle C for a quarter note.
  Write("note.mid",
        Smf(0, 96,
            {{0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
  cMidiStream s("note.mid");
  ASSERT_TRUE(s.m_hStream);
  s.Play(0);
  const size_t frames = 44100 / 2;
  std::vector<int16_t> out(frames * 2);
  for (size_t done = 0; done < frames; done += 512)
    sound::Mixer::Instance().RenderOffline(out.data() + 2 * done, std::min<size_t>(512, frames - done));
  double sum = 0;
  for (int16_t v : out) sum += static_cast<double>(v) * v;
  EXPECT_GT(std::sqrt(sum / static_cast<double>(out.size())), 50.0);
  EXPECT_EQ(Log(), "");
}

// Start-up begins the load on a thread of its own; the first song waits
// for it and loads nothing more, nor does a second start.
TEST_F(SoundFontTest, StartUpLoadsTheSoundFontOnceOffTheCallingThread) {
  if (music::FindSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  sound::Mixer::Instance().SetDeviceAllowed(false);
  sound::Mixer::Instance().Open(44100);
  music::SetSoundFontCandidates({music::FindSoundFont()});  // nothing loaded yet
  std::mutex mutex;
  std::vector<std::thread::id> loads;
  music::SetSoundFontLoadObserver([&](const std::string&) {
    std::lock_guard<std::mutex> lock(mutex);
    loads.push_back(std::this_thread::get_id());
  });
  music::PrepareMidiSink();
  music::PrepareMidiSink();
  Write("note.mid", Smf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
  for (int song = 0; song < 2; ++song) {
    cMidiStream s("note.mid");
    EXPECT_TRUE(s.m_hStream) << song;
  }
  music::SetSoundFontLoadObserver(nullptr);
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_NE(loads[0], std::this_thread::get_id());
  music::SetSoundFontCandidates({});
}

// A song as General MIDI files for games are written: channel volume 100,
// piano melody, bass, a string pad and drums, two bars at 120 beats a minute.
Bytes TypicalSong() {
  Bytes ev = Tempo(500000);
  auto put = [&](uint32_t delta, std::initializer_list<uint8_t> msg) {
    Append(ev, VarLen(delta));
    ev.insert(ev.end(), msg);
  };
  for (uint8_t ch : {0, 1, 2, 9}) put(0, {uint8_t(0xB0 | ch), 7, 100});
  put(0, {0xC0, 0});
  put(0, {0xC1, 33});
  put(0, {0xC2, 48});
  const uint8_t melody[8] = {72, 74, 76, 77, 79, 77, 76, 74};
  for (int b = 0; b < 32; ++b) {
    if (b % 8 == 0) {
      for (uint8_t k : {60, 64, 67}) put(0, {0x92, k, 80});
      put(0, {0x91, 36, 100});
    }
    put(0, {0x90, melody[b % 8], 100});
    put(0, {0x99, 42, 80});
    if (b % 4 == 0) put(0, {0x99, 36, 110});
    if (b % 4 == 2) put(0, {0x99, 38, 100});
    put(48, {0x80, melody[b % 8], 0});
    if (b % 8 == 7) {
      for (uint8_t k : {60, 64, 67}) put(0, {0x82, k, 0});
      put(0, {0x81, 36, 0});
    }
  }
  Append(ev, kEndOfTrack);
  return Smf(0, 96, {ev});
}

double RmsDb(const std::vector<int16_t>& v) {
  double sum = 0;
  for (int16_t x : v) sum += static_cast<double>(x) * x;
  return 20.0 * std::log10(std::sqrt(sum / static_cast<double>(v.size())) / 32768.0);
}

std::vector<int16_t> RenderMixer(size_t frames) {
  std::vector<int16_t> out(frames * 2);
  for (size_t done = 0; done < frames; done += 512)
    sound::Mixer::Instance().RenderOffline(out.data() + 2 * done, std::min<size_t>(512, frames - done));
  return out;
}

// Music and sound effects sit at comparable loudness: a typical song through
// each installed standard SoundFont is within 8 dB of a full-scale sound
// effect (a tone that dies away over half a second) played at full volume,
// and louder not by clipping.
TEST_F(SoundFontTest, TypicalSongIsAsLoudAsAFullScaleEffect) {
  if (music::FindSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
  sound::Mixer& mixer = sound::Mixer::Instance();
  mixer.SetDeviceAllowed(false);
  mixer.Open(44100);

  auto pcm = std::make_shared<sound::PcmData>();
  pcm->rate = 44100;
  pcm->channels = 1;
  for (int i = 0; i < 22050; ++i) {
    const double fade = 1.0 - i / 22050.0;
    pcm->samples.push_back(static_cast<int16_t>(32767.0 * fade * std::sin(i * 2.0 * M_PI * 440.0 / 44100.0)));
  }
  const int voice = mixer.AddVoice(pcm);
  mixer.PlayVoice(voice, false);
  const double effect = RmsDb(RenderMixer(22050));
  mixer.RemoveVoice(voice);

  Write("song.mid", TypicalSong());
  for (const std::string& font : music::SoundFontCandidates()) {
    if (!std::ifstream(font)) continue;
    SCOPED_TRACE(font);
    music::SetSoundFontCandidates({font});
    cMidiStream s("song.mid");
    ASSERT_TRUE(s.m_hStream);
    s.Play(0);
    std::vector<int16_t> out = RenderMixer(44100 * 4);
    const double music = RmsDb(out);
    int clipped = 0;
    for (int16_t v : out) clipped += v == 32767 || v == -32768;
    EXPECT_NEAR(music, effect, 8.0) << "music " << music << " dBFS, effect " << effect << " dBFS";
    EXPECT_LT(clipped, static_cast<int>(out.size() / 1000)) << clipped << " samples clipped";
  }
  music::SetSoundFontCandidates({});
}

}  // namespace
