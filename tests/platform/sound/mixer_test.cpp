/*
 * Checks the mixer's arithmetic by rendering small known waves into memory and comparing the
 * samples that come out. The mixer is one shared object, opened at 44100 Hz with the device
 * disallowed, so playback moves on only when a test renders. Voices go in as PCM data and sound
 * after PlayVoice; streams are pulled through their Render method from the moment they are added.
 * Output is interleaved stereo, so frame i sits at 2*i and 2*i+1. The fixture compares the voice
 * count before and after each test to catch voices left behind.
 */
#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "wave_builder.h"

namespace {

using sound::Mixer;
using sound::PcmData;

// The mixer offline at a known rate; every test removes what it added.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device is ruled out before Open; a device pulling the mix at its own pace would make the
    // rendered frames unpredictable.
    Mixer::Instance().SetDeviceAllowed(false);
    Mixer::Instance().Open(44100);
    baseVoices_ = Mixer::Instance().VoiceCount();
  }
  void TearDown() override {
    for (int id : voices_) Mixer::Instance().RemoveVoice(id);
    for (int id : streams_) Mixer::Instance().RemoveStream(id);
    EXPECT_EQ(Mixer::Instance().VoiceCount(), baseVoices_);
  }
  // Adds a voice that is loaded but silent until PlayVoice, and notes its id for TearDown. Stereo
  // samples are given interleaved, left first.
  int Voice(int rate, int channels, std::vector<int16_t> samples) {
    auto pcm = std::make_shared<PcmData>();
    pcm->rate = rate;
    pcm->channels = channels;
    pcm->samples = std::move(samples);
    int id = Mixer::Instance().AddVoice(pcm);
    voices_.push_back(id);
    return id;
  }
  std::vector<int16_t> Render(size_t frames) {
    // The odd fill value exposes frames the mixer fails to write: silence has to be written as
    // zeros, not left alone.
    std::vector<int16_t> out(frames * 2, 12345);
    Mixer::Instance().RenderOffline(out.data(), frames);
    return out;
  }

  std::vector<int> voices_;
  std::vector<int> streams_;
  size_t baseVoices_ = 0;
};

// The gain is 10^(volume/2000), so -2000 gives 0.1 and -600 about 0.501. Values above 0 count as
// 0. From -10000 down the gain is exactly zero, while -9999 still follows the formula and gives
// about 0.00001.
TEST(MixerGain, HundredthsOfADecibel) {
  struct Row {
    int volume;
    double gain;
  };
  const Row rows[] = {{0, 1.0},
                      {500, 1.0},
                      {-2000, 0.1},
                      {-4000, 0.01},
                      {-600, std::pow(10.0, -0.3)},
                      {-9999, std::pow(10.0, -9999 / 2000.0)},
                      {-10000, 0.0},
                      {-30000, 0.0}};
  for (const Row& r : rows) EXPECT_NEAR(sound::GainOfVolume(r.volume), r.gain, 1e-6) << r.volume;
}

TEST_F(MixerTest, NothingPlayingIsSilence) {
  Voice(44100, 1, wavetest::Tone(100, 1000));  // added but never started
  for (int16_t s : Render(700)) ASSERT_EQ(s, 0);
}

TEST_F(MixerTest, ToneAtTwoVolumesGivesItsLevels) {
  const auto tone = wavetest::Tone(1000, 20000);
  for (int volume : {0, -600}) {
    SCOPED_TRACE(volume);
    int v = Voice(44100, 1, tone);
    Mixer::Instance().SetVoiceVolume(v, volume);
    Mixer::Instance().PlayVoice(v, false);
    auto out = Render(1200);
    const double gain = volume == 0 ? 1.0 : std::pow(10.0, -0.3);
    for (size_t i = 0; i < 1000; ++i) {
      const double want = tone[i] * gain;
      ASSERT_NEAR(out[2 * i], want, 1.0) << i;
      ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "mono sounds in both channels";
    }
    // A one-shot voice ends at its last frame and stays silent.
    for (size_t i = 2000; i < 2400; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_FALSE(Mixer::Instance().VoicePlaying(v));
    // TearDown removes this id a second time, which is harmless because unknown ids are ignored.
    Mixer::Instance().RemoveVoice(v);
  }
}

TEST_F(MixerTest, StereoKeepsItsChannelsAndSumsClamp) {
  int a = Voice(44100, 2, {30000, -30000, 1000, -1000});
  int b = Voice(44100, 2, {30000, -30000, 2000, 3000});
  Mixer::Instance().PlayVoice(a, false);
  Mixer::Instance().PlayVoice(b, false);
  auto out = Render(2);
  // The first frame sums to 60000 and -60000 and must stop at the 16-bit limits instead of
  // wrapping round. The second gives 1000 + 2000 and -1000 + 3000.
  EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 3000, 2000}));
}

TEST_F(MixerTest, ResamplesToTheMixerRate) {
  // 22050 Hz into 44100: every second frame lies halfway between two.
  int v = Voice(22050, 1, {0, 1000, -1000, 400});
  Mixer::Instance().PlayVoice(v, false);
  auto out = Render(10);
  std::vector<int16_t> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  // Each source frame covers two output frames: 0 and 1000 give 500 between them, -1000 and 400
  // give -300. After the last frame there is nothing to blend with, so 400 is held once more, then
  // silence.
  EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 0, -1000, -300, 400, 400, 0, 0}));

  // 48000 into 44100: the length follows the rates.
  int w = Voice(48000, 1, std::vector<int16_t>(4800, 1000));
  Mixer::Instance().PlayVoice(w, false);
  out = Render(4500);
  size_t sounding = 0;
  for (size_t i = 0; i < out.size(); i += 2) sounding += out[i] == 1000;
  // 4800 frames * 44100 / 48000 = 4410. Blending equal samples gives 1000 again, so counting that
  // value measures the length.
  EXPECT_NEAR(static_cast<double>(sounding), 4410.0, 1.0);
}

TEST_F(MixerTest, LoopingWrapsAndPositionsRestart) {
  int v = Voice(44100, 1, {100, 200, 300});
  Mixer::Instance().PlayVoice(v, true);
  auto out = Render(7);
  std::vector<int16_t> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  EXPECT_EQ(left, (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));
  EXPECT_TRUE(Mixer::Instance().VoicePlaying(v));

  Mixer::Instance().StopVoice(v);
  Mixer::Instance().SetVoicePosition(v, 2);
  EXPECT_EQ(Mixer::Instance().VoicePosition(v), 2u);
  // The end is 3, one past the last frame, so a voice set there has nothing left to play.
  Mixer::Instance().SetVoicePosition(v, 99);  // clamped to the end
  EXPECT_EQ(Mixer::Instance().VoicePosition(v), 3u);
  Mixer::Instance().SetVoicePosition(v, 1);
  // PlayVoice starts from the set position and does not rewind: frames 1 and 2 sound, then
  // silence, as looping is now off.
  Mixer::Instance().PlayVoice(v, false);
  out = Render(3);
  EXPECT_EQ(out, (std::vector<int16_t>{200, 200, 300, 300, 0, 0}));
}

TEST_F(MixerTest, UnknownIdsAreIgnored) {
  Mixer& m = Mixer::Instance();
  m.PlayVoice(-5, true);
  m.StopVoice(12345678);
  m.SetVoiceVolume(0, -100);
  m.SetVoicePosition(99999, 3);
  m.RemoveVoice(99999);
  m.SetStreamVolume(424242, 0);
  m.RemoveStream(424242);
  EXPECT_FALSE(m.VoicePlaying(99999));
  // 0 is the answer for a failed add, so it can't be the id of a real voice or stream.
  EXPECT_EQ(m.AddVoice(nullptr), 0);
  EXPECT_EQ(m.AddStream(nullptr), 0);
}

class ConstantSource : public sound::StreamSource {
 public:
  ConstantSource(int16_t level, size_t limit) : level_(level), limit_(limit) {}
  size_t Render(int16_t* out, size_t frames) override {
    // given_ never passes limit_, so the subtraction can't wrap below zero; once the limit is
    // reached the source returns 0 frames.
    size_t n = std::min(frames, limit_ - given_);
    for (size_t i = 0; i < 2 * n; ++i) out[i] = level_;
    // What lies beyond the count it returns must not be heard.
    for (size_t i = 2 * n; i < 2 * frames; ++i) out[i] = 9999;
    given_ += n;
    return n;
  }

 private:
  int16_t level_;
  size_t limit_;
  size_t given_ = 0;
};

TEST_F(MixerTest, StreamsMixWithTheirVolumeUntilRemoved) {
  auto src = std::make_shared<ConstantSource>(8000, 1000);
  int id = Mixer::Instance().AddStream(src);
  ASSERT_NE(id, 0);
  int v = Voice(44100, 1, std::vector<int16_t>(100, 1000));
  Mixer::Instance().PlayVoice(v, false);
  auto out = Render(10);
  EXPECT_EQ(out[0], 9000);
  Mixer::Instance().SetStreamVolume(id, -2000);
  out = Render(100);
  // At -2000 the stream falls to 800, while the voice keeps its 1000: stream and voice volumes are
  // separate.
  EXPECT_EQ(out[0], 1800);
  EXPECT_EQ(out[2 * 99], 800);  // the voice ended at frame 90
  // The source runs dry after 1000 frames: the rest is silence.
  out = Render(1000);
  // The two earlier renders took 10 + 100 frames, which leaves 890 of the 1000: frame 889 is the
  // last one that sounds.
  EXPECT_EQ(out[2 * 889], 800);
  EXPECT_EQ(out[2 * 890], 0);
  EXPECT_EQ(out[2 * 999], 0);
  Mixer::Instance().RemoveStream(id);
  EXPECT_EQ(src.use_count(), 1) << "the mixer keeps no reference after RemoveStream";
}

}  // namespace
