// Tests that run the mixer and the sound module from several threads, and
// the real (headless) audio device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/log.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound_effects.h"
#include "support/temp_dir.h"
#include "wave_builder.h"

namespace {

using namespace wavetest;
using sound::Mixer;

// A slow source that counts its renders, shows when one is under way, and
// notes one that begins after it was removed.
class WatchedSource : public sound::StreamSource {
 public:
  size_t Render(int16_t* out, size_t frames) override {
    inside = true;
    if (removed.load()) lateRender = true;
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = 100;
    renders.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    inside = false;
    return frames;
  }
  std::atomic<bool> inside{false};
  std::atomic<bool> removed{false};
  std::atomic<bool> lateRender{false};
  std::atomic<int> renders{0};
};

TEST(MixerThreads, RemoveStreamWaitsForARenderInProgress) {
  Mixer& m = Mixer::Instance();
  m.SetDeviceAllowed(false);
  m.Open(44100);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<int16_t> buf(2 * 256);
    while (!stop) m.RenderOffline(buf.data(), 256);
  });
  for (int round = 0; round < 200; ++round) {
    auto src = std::make_shared<WatchedSource>();
    int id = m.AddStream(src);
    m.SetStreamVolume(id, -round);
    while (src->renders.load() == 0) std::this_thread::yield();
    m.RemoveStream(id);
    ASSERT_FALSE(src->inside) << "RemoveStream returned during a render, round " << round;
    src->removed = true;
    // One more full render: the removed source must not be pulled.
    std::vector<int16_t> buf(2 * 64);
    m.RenderOffline(buf.data(), 64);
    ASSERT_FALSE(src->lateRender) << round;
  }
  stop = true;
  audio.join();
}

TEST(MixerThreads, VoicesComeAndGoWhileTheMixRuns) {
  Mixer& m = Mixer::Instance();
  m.SetDeviceAllowed(false);
  m.Open(44100);
  const size_t base = m.VoiceCount();
  auto pcm = std::make_shared<sound::PcmData>();
  pcm->rate = 22050;
  pcm->channels = 1;
  pcm->samples = Tone(1000, 3000);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<int16_t> buf(2 * 300);
    while (!stop) m.RenderOffline(buf.data(), 300);
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        int v = m.AddVoice(pcm);
        m.SetVoiceVolume(v, -100 * t);
        m.PlayVoice(v, (i & 1) != 0);
        m.SetVoicePosition(v, static_cast<size_t>(i));
        if (m.VoicePlaying(v)) m.StopVoice(v);
        m.RemoveVoice(v);
      }
    });
  }
  for (auto& w : workers) w.join();
  stop = true;
  audio.join();
  EXPECT_EQ(m.VoiceCount(), base);
}

// Plays from the window's thread and cursor sounds from the game thread hit
// one sound at once while volumes change and the mix runs: the next copy
// always stays a valid index.
TEST(SoundThreads, PlaysFromTwoThreadsKeepTheCopyIndexValid) {
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd(dir.path());
  ASSERT_EQ(0, std::system("mkdir -p wave"));
  kvtest::WriteBytes("wave/se.wav", MonoWave16(44100, Tone(2000, 5000)));
  Mixer::Instance().SetDeviceAllowed(false);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  std::vector<DSSOUNDDATA> slots(1);
  std::vector<cSoundEntry> defs(1);
  std::snprintf(defs[0].szFileName, MAX_PATH, "wave\\se.wav");
  defs[0].nBufferCount = 3;
  ASSERT_TRUE(DS_LoadAllSounds(&slots, &defs, 0));
  ASSERT_EQ(slots[0].nCount, 3);

  std::atomic<bool> stop{false};
  std::atomic<bool> bad{false};
  std::thread audio([&] {
    std::vector<int16_t> buf(2 * 128);
    while (!stop) Mixer::Instance().RenderOffline(buf.data(), 128);
  });
  std::thread window([&] {
    for (int i = 0; i < 3000; ++i) DS_Play(&slots[0], 0);
  });
  std::thread game([&] {
    for (int i = 0; i < 3000; ++i) {
      PlayCursorSoundForDirection(4, 2, 0);
      DS_SetVolume(&slots[0], i % 3, -10, 1);
      if (DS_GetVolume(&slots[0], 0) > 0) bad = true;
    }
  });
  window.join();
  game.join();
  stop = true;
  audio.join();
  EXPECT_FALSE(bad);
  // 6000 plays over three copies: back at copy 0.
  EXPECT_EQ(slots[0].nNext, 0);
  DS_UnInit();
}

// A start with the headless audio driver: the device opens, its thread pulls
// the mix, and the module plays and closes without error.
TEST(SoundDevice, HeadlessDriverPlays) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd(dir.path());
  ASSERT_TRUE(CreateLogFile("Report_Game.txt"));
  ASSERT_EQ(0, std::system("mkdir -p wave"));
  kvtest::WriteBytes("wave/long.wav", MonoWave16(22050, Tone(22050, 8000)));
  Mixer::Instance().SetDeviceAllowed(true);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  ASSERT_TRUE(Mixer::Instance().HasDevice());
  EXPECT_GT(Mixer::Instance().Rate(), 0);
  std::vector<DSSOUNDDATA> slots(1);
  std::vector<cSoundEntry> defs(1);
  std::snprintf(defs[0].szFileName, MAX_PATH, "wave\\long.wav");
  ASSERT_TRUE(DS_LoadAllSounds(&slots, &defs, -300));
  DS_Play(&slots[0], 0);
  const int voice = slots[0].lpBuffers[0]->VoiceId();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Mixer::Instance().VoicePosition(voice) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(Mixer::Instance().VoicePosition(voice), 0u) << "the device thread mixes";
  DS_UnInit();
  EXPECT_FALSE(Mixer::Instance().HasDevice());
  auto log = kvtest::ReadBytes("Report_Game.txt");
  EXPECT_TRUE(log.empty()) << "a device that opens leaves no log line";
  Mixer::Instance().SetDeviceAllowed(false);
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
