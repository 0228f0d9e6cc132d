// A song through the real synthesiser and SoundFont. Not among the threaded
// tests run under ThreadSanitizer: FluidSynth loads a SoundFont's samples on
// OpenMP threads, which that cannot follow.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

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

}  // namespace
