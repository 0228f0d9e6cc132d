/*
 * Plays generated Ogg tones through single players and through the player set used for music, and
 * judges them by the loudness of the mix rendered offline. An RMS above 8000 means the tone is
 * sounding and one below 1 means silence, so the tests need no exact samples and tolerate the loss
 * of the codec and the resampling. Song time advances with each Render call, which makes the order
 * and length of those calls part of every test.
 */
#include "platform/music/ogg_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ogg_writer.h"
#include "os/message_box.h"
#include "platform/music/bgm_player.h"
#include "platform/sound/mixer.h"
#include "support/temp_dir.h"

namespace {

using sound::Mixer;

constexpr int kRate = 44100;

// The range is half open and must lie within s, as it is not checked against the size. An empty
// range gives 0 instead of dividing by zero.
double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// A folder with a half-second tone at 22050 Hz mono ("bgm\tone.ogg") and the
// mixer offline at 44100 Hz.
class OggTest : public ::testing::Test {
 protected:
  OggTest() : cd_(dir_.path()) {}
  void SetUp() override {
    Mixer::Instance().SetDeviceAllowed(false);
    Mixer::Instance().Open(kRate);
    ASSERT_EQ(Mixer::Instance().Rate(), kRate);
    ASSERT_EQ(0, std::system("mkdir -p bgm"));
    const auto ogg = oggtest::ToneOgg(22050, 1, 0.5);
    ASSERT_FALSE(ogg.empty());
    kvtest::WriteBytes("bgm/tone.ogg", ogg);
    // It begins with the OggS capture pattern but holds no complete page, so looking at the first
    // four bytes is not enough to refuse it.
    kvtest::WriteBytes("bgm/not.ogg", {'O', 'g', 'g', 'S', 0, 1, 2, 3});
  }
  // `seconds` of the mix, left channel.
  std::vector<int16_t> Render(double seconds) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> out(frames * 2);
    Mixer::Instance().RenderOffline(out.data(), frames);
    std::vector<int16_t> left(frames);
    // The mix is interleaved stereo, so the left samples are the even ones.
    for (size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
  }

  // Must stay ahead of cd_, which is built from its path; members are constructed in the order
  // they are declared.
  kvtest::TempDir dir_;
  kvtest::ScopedChdir cd_;
};

TEST_F(OggTest, PlaysOnceOrLoops) {
  for (int loops : {0, kOggLoopForever}) {
    SCOPED_TRACE(loops);
    cOggPlayer* p = CreateOggPlayer();
    ASSERT_TRUE(p);
    p->Prepare();
    ASSERT_TRUE(p->Open("bgm\\tone.ogg"));
    p->SetLoopCount(loops);
    p->Play();
    EXPECT_TRUE(p->IsPlaying());
    // Three passes' worth of time: a tone of amplitude 0.5 is about 11585 RMS.
    const auto mix = Render(1.5);
    EXPECT_GT(Rms(mix, 0, kRate / 5), 8000.0);
    if (loops == 0) {
      // The tone ends at 0.5 s; starting at 0.6 s leaves a margin for the resampler and for
      // buffered sound.
      EXPECT_LT(Rms(mix, kRate * 6 / 10, mix.size()), 1.0) << "silent after the only pass";
      EXPECT_FALSE(p->IsPlaying());
    } else {
      // The windows are 0.1 s long: two lie in the second pass and two in the third, all clear of
      // the joins at 0.5 and 1.0 s.
      for (double at : {0.55, 0.8, 1.05, 1.3}) {
        const size_t from = static_cast<size_t>(at * kRate);
        EXPECT_GT(Rms(mix, from, from + kRate / 10), 8000.0) << "still playing at " << at << " s";
      }
      EXPECT_TRUE(p->IsPlaying());
    }
    p->Destroy();
    EXPECT_LT(Rms(Render(0.1), 0, kRate / 10), 1.0) << "a destroyed player is gone from the mix";
  }
}

TEST_F(OggTest, StopPauseAndResume) {
  cOggPlayer* p = CreateOggPlayer();
  ASSERT_TRUE(p->Open("bgm\\tone.ogg"));
  p->Play();
  Render(0.1);
  p->Pause();
  EXPECT_FALSE(p->IsPlaying());
  // The pause lasts as long as the whole song, so a player that kept decoding in silence would
  // have nothing left to resume.
  EXPECT_LT(Rms(Render(0.5), 0, kRate / 2), 1.0);
  p->Resume();
  // 0.4 s of the tone were left.
  auto mix = Render(0.6);
  EXPECT_GT(Rms(mix, 0, kRate * 3 / 10), 8000.0);
  EXPECT_LT(Rms(mix, kRate / 2, mix.size()), 1.0);
  p->Stop();
  p->Play();  // the song has ended: nothing to play until the next open
  EXPECT_FALSE(p->IsPlaying());
  p->Destroy();
}

TEST_F(OggTest, FilesThatAreNoOggAreRefused) {
  cOggPlayer* p = CreateOggPlayer();
  // A damaged file, a missing one, a folder and an empty name. One player is used for them all, so
  // each failure must leave it fit for the next open.
  for (const char* name : {"bgm\\not.ogg", "bgm\\none.ogg", "bgm", ""}) {
    SCOPED_TRACE(name);
    p->Prepare();
    EXPECT_FALSE(p->Open(name));
    p->Play();
    EXPECT_FALSE(p->IsPlaying());
  }
  EXPECT_FALSE(p->Open(nullptr));
  p->Destroy();
}

TEST_F(OggTest, CaseOfTheStoredNameDoesNotMatter) {
  cOggPlayer* p = CreateOggPlayer();
  EXPECT_TRUE(p->Open("BGM\\Tone.OGG"));
  p->Destroy();
}

TEST_F(OggTest, StereoAtTheMixerRate) {
  kvtest::WriteBytes("bgm/stereo.ogg", oggtest::ToneOgg(kRate, 2, 0.3));
  cOggPlayer* p = CreateOggPlayer();
  ASSERT_TRUE(p->Open("bgm\\stereo.ogg"));
  p->Play();
  auto mix = Render(0.4);
  EXPECT_GT(Rms(mix, 0, kRate / 5), 8000.0);
  // The tone ends at 0.3 s, and the check starts 0.05 s later.
  EXPECT_LT(Rms(mix, kRate * 35 / 100, mix.size()), 1.0);
  p->Destroy();
}

// The players as the music player uses them.
class OggPlayersTest : public OggTest {
 protected:
  void SetUp() override {
    OggTest::SetUp();
    os::SetMessageBoxProvider(&boxes_);
  }
  void TearDown() override {
    // The replaced loader and the box provider are global, and the provider points at a member of
    // this fixture, so both are reset before it goes away.
    SetOggLoader(nullptr);
    os::SetMessageBoxProvider(nullptr);
  }
  os::RecordingMessageBoxProvider boxes_;
};

TEST_F(OggPlayersTest, PlayStopAndRelease) {
  cOggPlayers ogg;
  ASSERT_TRUE(ogg.Init());
  ASSERT_TRUE(ogg.CreatePlayers(1));
  EXPECT_FALSE(ogg.Play(0, "", 1));
  EXPECT_FALSE(ogg.Play(0, nullptr, 1));
  EXPECT_FALSE(ogg.Play(0, "bgm\\not.ogg", 1));
  // -1 stands for no current player, and a failed Play must leave it so.
  EXPECT_EQ(ogg.m_nPlaying, -1);
  EXPECT_TRUE(ogg.Play(0, "bgm\\tone.ogg", 1));
  EXPECT_EQ(ogg.m_nPlaying, 0);
  EXPECT_GT(Rms(Render(0.2), 0, kRate / 5), 8000.0);
  ogg.Stop();
  EXPECT_EQ(ogg.m_nPlaying, -1);
  EXPECT_LT(Rms(Render(0.2), 0, kRate / 5), 1.0);
  EXPECT_TRUE(ogg.Play(0, "bgm\\tone.ogg", 0));
  // Called while the song is still playing: Release has to silence the player as well as empty the
  // list.
  ogg.Release();
  EXPECT_TRUE(ogg.m_Players.empty());
  EXPECT_LT(Rms(Render(0.2), 0, kRate / 5), 1.0);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(OggPlayersTest, NoPlayerFactoryIsOneErrorBox) {
  SetOggLoader([]() -> OggPlayerFactory { return nullptr; });
  cOggPlayers ogg;
  EXPECT_FALSE(ogg.Init());
  auto boxes = boxes_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "oggの初期化に失敗！");
}

}  // namespace
