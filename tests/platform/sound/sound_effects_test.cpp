/*
 * Drives the sound module from wave files on disk to mixed samples, in a temporary project folder.
 * A test writes a file, loads it into a slot as one or more copies, plays it, then renders the mix
 * offline to see what would be heard. Each copy is a voice in the shared mixer, so voice counts
 * show whether buffers are freed. The module remembers the table given to DS_LoadAllSounds and
 * releases it in DS_UnInit; sounds loaded singly stay with the caller. Failures are read back from
 * the trace log.
 */
#include "platform/sound/sound_effects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/log.h"
#include "platform/sound/mixer.h"
#include "support/temp_dir.h"
#include "wave_builder.h"

namespace {

using namespace wavetest;
using sound::Mixer;

std::string ReadText(const std::string& path) {
  auto b = kvtest::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// A project folder with a "wave" folder, the trace log on, the sound module
// open over the offline mixer at 44100 Hz.
class SoundTest : public ::testing::Test {
 protected:
  SoundTest() : cd_(dir_.path()) {}
  void SetUp() override {
    // The fixture's constructor has already moved into the temporary folder, so relative paths
    // land there.
    ASSERT_EQ(0, std::system("mkdir -p wave"));
    g_DebugLog.bOpenedOnce = 0;
    SetDebugLog(1, "trace.txt");
    Mixer::Instance().SetDeviceAllowed(false);
    // The mixer is opened at 44100 before DS_Init asks for 22050, and it keeps the first rate:
    // tests that compare 44100 Hz files sample by sample depend on that.
    Mixer::Instance().Open(44100);
    baseVoices_ = Mixer::Instance().VoiceCount();
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  }
  void TearDown() override {
    // DS_UnInit releases the remembered table, but not sounds loaded one at a time, so those in
    // loose_ are released by hand before the voices are counted. Slots that were never loaded pass
    // through harmlessly.
    DS_UnInit();
    for (DSSOUNDDATA& s : loose_) DS_ReleaseSound(&s);
    SetDebugLog(0, "");
    EXPECT_EQ(Mixer::Instance().VoiceCount(), baseVoices_) << "every buffer's voice is gone";
  }
  void Write(const std::string& name, const Bytes& bytes) { kvtest::WriteBytes("wave/" + name, bytes); }
  // Renders the mix and keeps the left channel. Each call also moves every playing voice forward
  // by that many frames, so tests use it to let time pass as well.
  std::vector<int16_t> Left(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    Mixer::Instance().RenderOffline(out.data(), frames);
    std::vector<int16_t> left(frames);
    for (size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
  }
  std::string Trace() { return ReadText("trace.txt"); }

  // Must stay declared before cd_: members are built in this order, and cd_ needs the path. They
  // are destroyed in reverse, so cd_ goes before the folder it points into.
  kvtest::TempDir dir_;
  kvtest::ScopedChdir cd_;
  size_t baseVoices_ = 0;
  DSSOUNDDATA loose_[4];
  // Tables handed to DS_LoadAllSounds outlive the TearDown that releases them.
  std::vector<DSSOUNDDATA> slots_;
  std::vector<cSoundEntry> defs_;
};

TEST(SoundVolumeTable, LevelsToHundredthsOfADecibel) {
  const LONG want[] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};
  for (int level = 0; level < kSoundVolumeLevels; ++level) EXPECT_EQ(SoundVolumeForLevel(level), want[level]);
  // Levels outside 0 to 10 take the nearest end of the table: silence below, full volume above.
  EXPECT_EQ(SoundVolumeForLevel(-1), -10000);
  EXPECT_EQ(SoundVolumeForLevel(11), 0);
}

TEST_F(SoundTest, ToneAtTwoVolumesThroughTheBuffers) {
  const auto tone = Tone(500, 16000);
  Write("tone.wav", MonoWave16(44100, tone));
  DSSOUNDDATA& full = loose_[0];
  DSSOUNDDATA& soft = loose_[1];
  ASSERT_TRUE(DS_LoadSound(&full, "wave\\tone.wav", 1, 0));
  ASSERT_TRUE(DS_LoadSound(&soft, "wave\\tone.wav", 1, -600));
  EXPECT_STREQ(full.szFileName, "wave\\tone.wav");
  EXPECT_EQ(DS_GetVolume(&full, 0), 0);
  EXPECT_EQ(DS_GetVolume(&soft, 0), -600);

  DS_Play(&full, 0);
  // 600 frames outlast the 500-frame tone, so the first sound is over and the next render holds
  // the softer one alone.
  auto a = Left(600);
  DS_Play(&soft, 0);
  auto b = Left(600);
  const double g = std::pow(10.0, -600 / 2000.0);
  for (size_t i = 0; i < 500; ++i) {
    ASSERT_EQ(a[i], tone[i]) << i;
    ASSERT_NEAR(b[i], tone[i] * g, 1.0) << i;
  }
  for (size_t i = 500; i < 600; ++i) ASSERT_EQ(a[i], 0);
}

TEST_F(SoundTest, EightBitMonoAtTheStartUpRateIsResampled) {
  Write("low.wav", Riff({Fmt(1, 22050, 8), Chunk("data", Bytes(100, 0xC0))}));
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\low.wav", 1, 0));
  DS_Play(&s, 0);
  auto out = Left(250);
  // Eight-bit samples are unsigned around 0x80: 0xC0 lies 0x40 above the middle and is scaled by
  // 256 to 16384. The 100 frames at 22050 Hz fill 200 frames at 44100.
  for (size_t i = 0; i < 200; ++i) ASSERT_EQ(out[i], 0x40 * 256) << i;
  for (size_t i = 200; i < 250; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST_F(SoundTest, CopiesPlayRoundRobin) {
  // 4000 frames are far more than the 40 rendered below, so no copy ends by itself.
  Write("beep.wav", MonoWave16(44100, Tone(4000, 8000)));
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\beep.wav", 3, 0));
  ASSERT_EQ(s.nCount, 3);
  ASSERT_EQ(s.lpBuffers.size(), 3u);
  for (int i = 1; i < 3; ++i)
    EXPECT_EQ(s.lpBuffers[i]->Samples(), s.lpBuffers[0]->Samples()) << "shared samples";

  // nNext names the copy the next play will use; after the last of the three it goes back to 0,
  // even though that copy is still sounding.
  const int expectedCopy[] = {0, 1, 2, 0};
  for (int play = 0; play < 4; ++play) {
    SCOPED_TRACE(play);
    EXPECT_EQ(s.nNext, expectedCopy[play]);
    DS_Play(&s, 0);
    Left(10);
  }
  EXPECT_EQ(s.nNext, 1);
  Mixer& m = Mixer::Instance();
  // Copy 0 was cut and restarted by the fourth play; 1 and 2 kept going.
  EXPECT_EQ(m.VoicePosition(s.lpBuffers[0]->VoiceId()), 10u);
  // Copy 1 has run through three renders of 10 frames since its start, and copy 2 through two.
  // Without the restart, copy 0 would stand at 40.
  EXPECT_EQ(m.VoicePosition(s.lpBuffers[1]->VoiceId()), 30u);
  EXPECT_EQ(m.VoicePosition(s.lpBuffers[2]->VoiceId()), 20u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.lpBuffers[i]->IsPlaying());
}

TEST_F(SoundTest, OneCopyIsCutAndRestartsFromItsFirstSample) {
  const auto tone = Tone(300, 12000);
  Write("one.wav", MonoWave16(44100, tone));
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\one.wav", 1, 0));
  DS_Play(&s, 0);
  // Stops partway through the tone. The exact match below then proves two things: the new play
  // begins at sample 0, and the rest of the old one isn't mixed in.
  Left(137);
  DS_Play(&s, 0);
  auto out = Left(300);
  for (size_t i = 0; i < 300; ++i) ASSERT_EQ(out[i], tone[i]) << i;
}

TEST_F(SoundTest, LoopingFlagKeepsTheCopyPlaying) {
  Write("loop.wav", MonoWave16(44100, {100, 200}));
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\loop.wav", 1, 0));
  DS_Play(&s, DSBPLAY_LOOPING);
  EXPECT_EQ(Left(5), (std::vector<int16_t>{100, 200, 100, 200, 100}));
  EXPECT_TRUE(s.lpBuffers[0]->IsPlaying());
}

// Files that fail the load leave the slot loaded-but-silent, with the trace
// text of the failure; the other slots load.
TEST_F(SoundTest, FailedFilesLeaveSilentSlots) {
  struct Row {
    const char* name;
    Bytes file;  // empty: no file at all
    const char* trace;
  };
  // Two messages tell the stages apart. "読み込み失敗" (loading failed) means the file could not be read
  // as a usable wave; "生成失敗" (creation failed) means it was read but no buffer could be made from
  // it, as with 24 bits, four channels or no samples.
  const Row rows[] = {
      {"missing.wav", {}, "wave\\missing.wav読み込み失敗！"},
      {"adpcm.wav", Riff({Fmt(1, 22050, 4, 20, 2), Chunk("data", Bytes(64, 1))}),
       "wave\\adpcm.wav読み込み失敗！"},
      {"nodata.wav", Riff({Fmt(1, 22050, 8)}), "wave\\nodata.wav読み込み失敗！"},
      {"riff.wav", Riff({Fmt(1, 22050, 8), Chunk("data", Bytes(64, 1))}, "AVI "),
       "wave\\riff.wav読み込み失敗！"},
      {"deep.wav", Riff({Fmt(1, 22050, 24), Chunk("data", Bytes(64, 1))}), "wave\\deep.wav生成失敗！"},
      {"quad.wav", Riff({Fmt(4, 22050, 16), Chunk("data", Bytes(64, 1))}), "wave\\quad.wav生成失敗！"},
      {"empty.wav", Riff({Fmt(1, 22050, 16), Chunk("data", {})}), "wave\\empty.wav生成失敗！"},
  };
  auto& slots = slots_;
  auto& defs = defs_;
  // One slot more than there are bad files: the last takes a good file, to show that earlier
  // failures don't stop the loading.
  slots.resize(std::size(rows) + 1);
  defs.resize(slots.size());
  for (size_t i = 0; i < std::size(rows); ++i) {
    if (!rows[i].file.empty()) Write(rows[i].name, rows[i].file);
    std::snprintf(defs[i].szFileName, MAX_PATH, "wave\\%s", rows[i].name);
  }
  Write("good.wav", MonoWave16(44100, {5000, 5000}));
  std::snprintf(defs.back().szFileName, MAX_PATH, "wave\\good.wav");
  // The result is true even though seven files fail, so it does not tell the caller that every
  // sound can be heard.
  EXPECT_TRUE(DS_LoadAllSounds(&slots, &defs, 0));
  const std::string trace = Trace();
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_NE(trace.find(rows[i].trace), std::string::npos) << trace;
    // A failed slot counts as loaded but its buffer pointer is null, so code that uses lpBuffers
    // directly must check the pointer as well as IsLoaded().
    EXPECT_TRUE(slots[i].IsLoaded());
    EXPECT_EQ(slots[i].lpBuffers[0], nullptr);
    EXPECT_EQ(DS_GetVolume(&slots[i], 0), 0);
    DS_Play(&slots[i], 0);
    EXPECT_EQ(slots[i].nNext, 0);
  }
  for (int16_t v : Left(4)) EXPECT_EQ(v, 0);
  DS_Play(&slots.back(), 0);
  EXPECT_EQ(Left(3), (std::vector<int16_t>{5000, 5000, 0}));
  // TearDown calls DS_UnInit again, so closing twice has to work.
  DS_UnInit();  // releases the remembered table
  for (const DSSOUNDDATA& s : slots) EXPECT_FALSE(s.IsLoaded());
}

// A damaged file plays what it holds, then silence: never memory the file
// did not fill.
TEST_F(SoundTest, TruncatedDataPlaysWhatIsThere) {
  // The data chunk is given a size of 1000 but holds 50 samples, that is 100 bytes. Playback must
  // follow the bytes present, and the odd one added next is dropped because it doesn't fill a
  // 16-bit frame.
  Bytes file = Riff({Fmt(1, 44100, 16), Chunk("data", Pcm16(std::vector<int16_t>(50, 7000)), 1000)});
  file.push_back(0x11);  // half a frame
  Write("cut.wav", file);
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\cut.wav", 1, 0));
  DS_Play(&s, 0);
  auto out = Left(60);
  for (size_t i = 0; i < 50; ++i) ASSERT_EQ(out[i], 7000) << i;
  for (size_t i = 50; i < 60; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST_F(SoundTest, LoadAllUsesTheGivenVolumeOrEachDefinitionsOwn) {
  Write("a.wav", MonoWave16(44100, {1, 2}));
  struct Row {
    LONG given;
    int32_t own;
    LONG want;
  };
  // A given volume of 0 means "use the definition's own"; anything else overrides it, so -800 wins
  // over -1200. A caller therefore can't force full volume by passing 0.
  const Row rows[] = {{0, 0, 0}, {0, -1200, -1200}, {-800, -1200, -800}, {-10000, 0, -10000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.given);
    std::vector<DSSOUNDDATA> slots(2);
    std::vector<cSoundEntry> defs(2);
    for (auto& d : defs) {
      std::snprintf(d.szFileName, MAX_PATH, "wave\\a.wav");
      d.nBufferCount = 2;
      d.nVolume = r.own;
    }
    ASSERT_TRUE(DS_LoadAllSounds(&slots, &defs, r.given));
    ASSERT_EQ(DS_SoundTable(), &slots);
    for (auto& s : slots)
      for (int copy = 0; copy < 2; ++copy) EXPECT_EQ(DS_GetVolume(&s, copy), r.want);
    // The module holds a pointer to this pass's local table, so it must be closed before the table
    // goes out of scope. It is then reopened for the next pass.
    DS_UnInit();
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  }
}

TEST_F(SoundTest, LoadAllSkipsLoadedSoundsAndStopsAtTheShorterTable) {
  Write("a.wav", MonoWave16(44100, {1, 2}));
  Write("b.wav", MonoWave16(44100, {3, 4}));
  auto& slots = slots_;
  auto& defs = defs_;
  slots.resize(3);
  defs.resize(2);
  std::snprintf(defs[0].szFileName, MAX_PATH, "wave\\b.wav");
  std::snprintf(defs[1].szFileName, MAX_PATH, "wave\\b.wav");
  // Slot 0 is filled first with a different file from the one its definition names, so the name
  // shows whether it was loaded again. Slot 2 has no definition and stays empty.
  ASSERT_TRUE(DS_LoadSound(&slots[0], "wave\\a.wav", 1, 0));
  ASSERT_TRUE(DS_LoadAllSounds(&slots, &defs, 0));
  EXPECT_STREQ(slots[0].szFileName, "wave\\a.wav");
  EXPECT_STREQ(slots[1].szFileName, "wave\\b.wav");
  EXPECT_FALSE(slots[2].IsLoaded());
}

TEST_F(SoundTest, SetVolumeClampsAndAddsWhenRelative) {
  Write("a.wav", MonoWave16(44100, {1, 2}));
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\a.wav", 2, 0));
  struct Row {
    LONG start;
    LONG volume;
    int32_t relative;
    LONG want;
  };
  // Sums are held between -10000 and 0: -9000 - 3000 stops at -10000, and -200 + 500 at 0. The
  // INT_MIN row needs care, since -5000 + INT_MIN in 32 bits would wrap to a large positive number
  // and end as full volume instead of silence.
  const Row rows[] = {
      {-9000, -3000, 1, -10000},   {-200, 500, 1, 0},   {-200, -300, 1, -500},
      {-200, -300, 0, -300},       {0, 300, 0, 0},      {0, -20000, 0, -10000},
      {-5000, INT_MIN, 1, -10000}, {-1, INT_MAX, 1, 0}, {-700, -100, 2, -100},  // only 1 means relative
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.start << " " << r.volume << " " << r.relative);
    // Sets the starting level as an absolute value, so a row doesn't depend on the one before.
    DS_SetVolume(&s, 1, r.start, 0);
    EXPECT_EQ(DS_SetVolume(&s, 1, r.volume, r.relative), r.want);
    EXPECT_EQ(DS_GetVolume(&s, 1), r.want);
    EXPECT_EQ(DS_GetVolume(&s, 0), 0) << "one copy only";
  }
  // A copy index out of range, or no sound at all, gives 0. That is also the value for full
  // volume, so the result alone can't tell the two apart.
  EXPECT_EQ(DS_SetVolume(&s, 2, -100, 0), 0);
  EXPECT_EQ(DS_SetVolume(&s, -1, -100, 0), 0);
  EXPECT_EQ(DS_GetVolume(&s, 7), 0);
  EXPECT_EQ(DS_SetVolume(nullptr, 0, -100, 0), 0);
}

TEST_F(SoundTest, ReleaseAndReloadFreeTheVoices) {
  Write("a.wav", MonoWave16(44100, {1, 2}));
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\a.wav", 4, 0));
  // Each copy takes a voice of its own, although the copies share their samples.
  EXPECT_EQ(Mixer::Instance().VoiceCount(), baseVoices_ + 4);
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\a.wav", 2, 0));  // a reload replaces the copies
  EXPECT_EQ(Mixer::Instance().VoiceCount(), baseVoices_ + 2);
  DS_ReleaseSound(&s);
  EXPECT_FALSE(s.IsLoaded());
  EXPECT_EQ(s.nCount, 0);
  EXPECT_EQ(Mixer::Instance().VoiceCount(), baseVoices_);
  DS_ReleaseSound(&s);  // twice is harmless
}

TEST_F(SoundTest, CopyCountsOutsideTheSaneRange) {
  Write("a.wav", MonoWave16(44100, {1, 2}));
  DSSOUNDDATA& s = loose_[0];
  // No copies asked for still gives the one made from the file.
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\a.wav", 0, 0));
  EXPECT_EQ(s.nCount, 1);
  DS_Play(&s, 0);
  DS_Play(&s, 0);
  // With a single copy the index wraps straight back to 0 after each play.
  EXPECT_EQ(s.nNext, 0);
  // An absurd copy count is refused as a failed allocation: the call returns false and the slot
  // stays unloaded, unlike a bad file in DS_LoadAllSounds, which leaves a loaded but silent slot.
  EXPECT_FALSE(DS_LoadSound(&loose_[1], "wave\\a.wav", 0x7FFFFFFF, 0));
  EXPECT_NE(Trace().find("wave\\a.wavのメモリ確保失敗！"), std::string::npos);
  EXPECT_FALSE(loose_[1].IsLoaded());
}

TEST_F(SoundTest, ClosedModuleDoesNothing) {
  Write("a.wav", MonoWave16(44100, {1000, 1000}));
  DSSOUNDDATA& s = loose_[0];
  ASSERT_TRUE(DS_LoadSound(&s, "wave\\a.wav", 1, -500));
  DS_UnInit();
  EXPECT_FALSE(DS_IsOpen());
  DSSOUNDDATA& other = loose_[1];
  // While closed, the load reports success without doing anything, so only IsLoaded() shows
  // whether there is a sound.
  EXPECT_TRUE(DS_LoadSound(&other, "wave\\a.wav", 1, 0));
  EXPECT_FALSE(other.IsLoaded()) << "nothing loaded while closed";
  ASSERT_TRUE(s.IsLoaded()) << "not in the remembered table, so still held";
  DS_Play(&s, 0);
  EXPECT_EQ(s.nNext, 0);
  EXPECT_FALSE(s.lpBuffers[0]->IsPlaying());
  EXPECT_EQ(DS_SetVolume(&s, 0, -100, 0), 0);
  // The copy was loaded at -500, but a closed module answers 0 and doesn't look at the buffer.
  EXPECT_EQ(DS_GetVolume(&s, 0), 0);
  std::unique_ptr<cSoundBuffer> b;
  EXPECT_FALSE(DS_CreateBuffer(&b, "wave\\a.wav"));
  for (int16_t v : Left(4)) EXPECT_EQ(v, 0);
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
}

TEST_F(SoundTest, CursorSoundByModeAndDirection) {
  Write("cur.wav", MonoWave16(44100, {1, 2}));
  auto& slots = slots_;
  auto& defs = defs_;
  slots.resize(1);
  defs.resize(1);
  std::snprintf(defs[0].szFileName, MAX_PATH, "wave\\cur.wav");
  // Eight copies let nNext serve as a play counter: no row plays more than twice, so it can't
  // wrap.
  defs[0].nBufferCount = 8;
  ASSERT_TRUE(DS_LoadAllSounds(&slots, &defs, 0));
  struct Row {
    uint16_t direction;
    int32_t mode;
    int plays;
  };
  // Direction bits: 1 left, 2 right, 4 up, 8 down.
  const Row rows[] = {{0, 3, 0}, {1, 1, 1}, {2, 1, 1}, {4, 1, 0},  {8, 2, 1},  {1, 2, 0},
                      {5, 3, 2}, {5, 2, 1}, {5, 1, 1}, {10, 3, 2}, {15, 0, 0}, {3, 3, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.direction << " mode " << r.mode);
    slots[0].nNext = 0;
    // Mode bit 1 listens to left and right, bit 2 to up and down, and each axis sounds at most
    // once. Direction 5 (left and up) in mode 3 plays twice, but direction 3 (left and right)
    // plays once, as both lie on one axis.
    PlayCursorSoundForDirection(r.direction, r.mode, 0);
    EXPECT_EQ(slots[0].nNext, r.plays);
  }
}

}  // namespace

namespace {

// No audio device: the module opens all the same, plays into the offline
// mix, and the main log gets one line however often the device is tried.
TEST(SoundNoDevice, RunsSilentWithOneLogLine) {
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd(dir.path());
  ASSERT_TRUE(CreateLogFile("Report_Game.txt"));
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  // The device has to be allowed here, or it would not be tried and there would be no failure to
  // log.
  Mixer::Instance().SetDeviceAllowed(true);
  EXPECT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  EXPECT_FALSE(Mixer::Instance().HasDevice());
  EXPECT_TRUE(DS_IsOpen());
  // One more try between the two DS_Init calls; none of the repeats may add a log line.
  EXPECT_FALSE(Mixer::Instance().Open());
  DS_UnInit();
  EXPECT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  DS_UnInit();
  // The mixer is shared, so the device is ruled out again for the tests that follow.
  Mixer::Instance().SetDeviceAllowed(false);
  // If the variable was not set before, it is removed; setting it to an empty string would not be
  // the same state.
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  const std::string log = ReadText("Report_Game.txt");
  EXPECT_NE(log.find("No audio device"), std::string::npos) << log;
  // The first line ending is also the last two bytes of the file, so there is exactly one line.
  EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one line: " << log;
}

}  // namespace
