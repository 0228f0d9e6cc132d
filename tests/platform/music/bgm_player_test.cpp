/*
 * Drives one cBgmPlayer through naming slots, playing, stopping, releasing and failed start-up,
 * and checks what reaches its Ogg and MIDI sides. Fake Ogg players append their calls to a global
 * log, while MIDI loads a real song file and plays it into a recording sink. The fixture installs
 * both through global hooks and removes them after each test. SetFile and Play take effect only
 * after Init, and SetFile's names land in tables owned by the fixture, where a test can read them.
 */
#include "platform/music/bgm_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "music_test_support.h"
#include "os/message_box.h"
#include "platform/music/midi_out.h"
#include "platform/sound/mixer.h"
#include "recording_sink.h"

namespace {

using namespace miditest;

// Ogg players that note every entry called and open only the files listed.
std::vector<std::string> g_Calls;
std::set<std::string> g_Openable;
int g_Made = 0;

class FakeOggPlayer final : public cOggPlayer {
 public:
  // The entry is added before the answer is known, so a refused file still shows up as an "open"
  // line.
  bool Open(const char* path) override {
    g_Calls.push_back(std::string("open ") + path);
    return g_Openable.count(path) > 0;
  }
  void Play() override { g_Calls.push_back("play"); }
  void Stop() override { g_Calls.push_back("stop"); }
  void Prepare() override { g_Calls.push_back("prepare"); }
  void SetLoopCount(int count) override { g_Calls.push_back("loop " + std::to_string(count)); }
  // SetVolume, Pause, Resume and IsPlaying leave no entry, so the expected lists say nothing about
  // them.
  void SetVolume(int) override {}
  void Pause() override {}
  void Resume() override {}
  bool IsPlaying() override { return false; }
  void Destroy() override {
    g_Calls.push_back("destroy");
    delete this;
  }

 private:
  ~FakeOggPlayer() = default;
};

cOggPlayer* MakeFake() {
  ++g_Made;
  return new FakeOggPlayer;
}

using Calls = std::vector<std::string>;

// The caller's name tables as the shell sets them up, a MIDI song on disk,
// the players on a recording sink and the fake Ogg players.
class BgmPlayerTest : public LogFolderTest {
 protected:
  void SetUp() override {
    LogFolderTest::SetUp();
    ASSERT_EQ(0, std::system("mkdir -p bgm"));
    // Six note events and the end make 7 ticks; at 500000 / 96, about 5.2 ms a tick, the song
    // lasts some 36 ms. Tests that expect kMidiPlaying therefore ask for looping.
    Write("bgm/a.mid", Smf(0, 96, {NoteRun(3, 500000)}));
    const char* names[] = {"Title", "WorldMap", "Challenge", "Option", "Stage"};
    for (int i = 0; i < 5; ++i) {
      std::snprintf(ogg_[i], sizeof ogg_[i], "bgm\\%s.ogg", names[i]);
      std::snprintf(midi_[i], sizeof midi_[i], "bgm\\%s.mid", names[i]);
    }
    sound::Mixer::Instance().SetDeviceAllowed(false);
    sound::Mixer::Instance().Open(44100);
    music::SetMidiSinkFactory([](int) { return std::make_shared<RecordingSink>(); });
    // Two levels: the loader hands out a factory and the factory a player, so a test can make
    // either one fail by itself.
    SetOggLoader([]() -> OggPlayerFactory { return MakeFake; });
    os::SetMessageBoxProvider(&boxes_);
    g_Calls.clear();
    g_Openable = {"bgm\\a.ogg", "a.OGG"};
    g_Made = 0;
    g_DebugLog.bOpenedOnce = 0;
    SetDebugLog(1, "trace.txt");
  }
  void TearDown() override {
    // Released while the hooks are still in place. The message box provider is a fixture member,
    // so its pointer is withdrawn before the fixture goes away.
    bgm_.Release();
    SetDebugLog(0, "");
    SetOggLoader(nullptr);
    music::SetMidiSinkFactory(nullptr);
    os::SetMessageBoxProvider(nullptr);
    LogFolderTest::TearDown();
  }
  bool Init() { return bgm_.Init(1, ogg_, midi_, 5); }
  const cMidiStream* Midi() { return bgm_.m_MidiList.m_List.empty() ? nullptr : bgm_.m_MidiList.m_List[0]; }
  std::string Trace() {
    auto b = kvtest::ReadBytes("trace.txt");
    return std::string(b.begin(), b.end());
  }

  // SetFile writes into these arrays after Init, so they must outlive the player; being declared
  // before bgm_, they are destroyed after it.
  char ogg_[5][kBgmOggNameSize];
  char midi_[5][kBgmMidiNameSize];
  os::RecordingMessageBoxProvider boxes_;
  cBgmPlayer bgm_;
};

// Extensions .ogg and .mid, all lower or all upper case, settle the kind and fill one table, with
// .MID stored as .mid. The others tried, mixed-case .Mid included, go into both tables and SetFile
// returns false. With no extension both entries become empty and no Ogg call follows.
TEST_F(BgmPlayerTest, TheExtensionDecidesHowASlotPlays) {
  struct Case {
    const char* file;
    bool set;
    int kind;
    const char* ogg;
    const char* midi;
    bool played;
    Calls calls;
    bool midiPlaying;
  };
  const Case cases[] = {
      {"bgm\\a.ogg",
       true,
       kBgmOgg,
       "bgm\\a.ogg",
       "bgm\\Stage.mid",
       true,
       {"prepare", "open bgm\\a.ogg", "loop 2147483647", "play"},
       false},
      {"a.OGG",
       true,
       kBgmOgg,
       "a.OGG",
       "bgm\\Stage.mid",
       true,
       {"prepare", "open a.OGG", "loop 2147483647", "play"},
       false},
      {"bgm\\a.MID", true, kBgmMidi, "bgm\\Stage.ogg", "bgm\\a.mid", true, {}, true},
      {"bgm\\a.mid", true, kBgmMidi, "bgm\\Stage.ogg", "bgm\\a.mid", true, {}, true},
      // Neither: Ogg first, then MIDI, which refuses the extension too.
      {"bgm\\a.wav",
       false,
       kBgmUndecided,
       "bgm\\a.wav",
       "bgm\\a.wav",
       false,
       {"prepare", "open bgm\\a.wav"},
       false},
      {"bgm\\a.Mid",
       false,
       kBgmUndecided,
       "bgm\\a.Mid",
       "bgm\\a.Mid",
       false,
       {"prepare", "open bgm\\a.Mid"},
       false},
      {"bgm\\a", false, kBgmUndecided, "", "", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Init());
    // A MIDI song sounds in another slot before.
    ASSERT_TRUE(bgm_.SetFile(0, "bgm\\a.mid"));
    ASSERT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
    ASSERT_TRUE(Midi());
    ASSERT_EQ(Midi()->m_nState.load(), kMidiPlaying);
    g_Calls.clear();

    EXPECT_EQ(bgm_.SetFile(4, c.file), c.set);
    EXPECT_EQ(bgm_.m_SlotKinds[4], c.kind);
    EXPECT_STREQ(ogg_[4], c.ogg);
    EXPECT_STREQ(midi_[4], c.midi);
    EXPECT_EQ(bgm_.Play(0, 4, 1, 0, 1), c.played);
    EXPECT_EQ(g_Calls, c.calls);
    // A failed Play does not fall back to slot 0: the current slot becomes -1 and the song that
    // was sounding has stopped.
    EXPECT_EQ(bgm_.m_nCurrentSlot, c.played ? 4 : -1);
    EXPECT_EQ(Midi() && Midi()->m_nState.load() == kMidiPlaying, c.midiPlaying);
    if (c.midiPlaying) {
      EXPECT_EQ(Midi()->m_szFileName, "bgm\\a.mid");
    }
    bgm_.Release();
    // SetFile changed the fixture's own tables, so the next case needs the default Stage names
    // back.
    std::strcpy(ogg_[4], "bgm\\Stage.ogg");
    std::strcpy(midi_[4], "bgm\\Stage.mid");
  }
}

// Games made on a case-insensitive system: "X.MID" becomes "X.mid", which
// still finds the file.
TEST_F(BgmPlayerTest, CapitalMidStillFindsItsFile) {
  Write("bgm/Upper.MID", Smf(0, 96, {NoteRun(3, 500000)}));
  ASSERT_TRUE(Init());
  ASSERT_TRUE(bgm_.SetFile(3, "bgm\\Upper.MID"));
  EXPECT_STREQ(midi_[3], "bgm\\Upper.mid");
  ASSERT_TRUE(bgm_.Play(0, 3, 1, 0, 1));
  ASSERT_TRUE(Midi());
  EXPECT_TRUE(Midi()->m_pImage);
  EXPECT_EQ(Midi()->m_nState.load(), kMidiPlaying);
}

TEST_F(BgmPlayerTest, OneKindSoundsAtATime) {
  ASSERT_TRUE(Init());
  bgm_.SetFile(0, "bgm\\a.ogg");
  bgm_.SetFile(1, "bgm\\a.mid");
  ASSERT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
  g_Calls.clear();
  ASSERT_TRUE(bgm_.Play(0, 1, 0, 0, 1));
  EXPECT_EQ(g_Calls, (Calls{"stop"})) << "the Ogg song stops";
  ASSERT_TRUE(Midi());
  // The third argument asks for looping: 0 gives m_bLoop 0 here and "loop 0" for Ogg, where 1
  // gives 2147483647.
  EXPECT_EQ(Midi()->m_bLoop, 0);
  g_Calls.clear();
  ASSERT_TRUE(bgm_.Play(0, 0, 0, 0, 1));
  EXPECT_EQ(g_Calls, (Calls{"prepare", "open bgm\\a.ogg", "loop 0", "play"}));
  EXPECT_EQ(Midi()->m_nState.load(), kMidiStopped);
  g_Calls.clear();
  bgm_.Stop();
  EXPECT_EQ(g_Calls, (Calls{"stop"}));
  EXPECT_EQ(bgm_.m_nCurrentSlot, 0) << "a stop keeps the current slot";
}

TEST_F(BgmPlayerTest, TheCurrentSlotRestartsOnlyWhenForced) {
  ASSERT_TRUE(Init());
  bgm_.SetFile(2, "bgm\\a.ogg");
  ASSERT_TRUE(bgm_.Play(0, 2, 1, 0, 1));
  g_Calls.clear();
  // A last argument of 0 leaves the current song alone and still returns true; 1 stops it and
  // opens the file again.
  EXPECT_TRUE(bgm_.Play(0, 2, 1, 0, 0));
  EXPECT_TRUE(g_Calls.empty());
  EXPECT_TRUE(bgm_.Play(0, 2, 1, 0, 1));
  EXPECT_EQ(g_Calls, (Calls{"stop", "prepare", "open bgm\\a.ogg", "loop 2147483647", "play"}));
}

// Before Init, SetFile, Play and SetPlayerCount return true without touching tables, players or
// slot, so true is no proof that anything sounds.
TEST_F(BgmPlayerTest, UninitialisedEveryCallDoesNothing) {
  EXPECT_TRUE(bgm_.SetFile(0, "bgm\\a.mid"));
  EXPECT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
  bgm_.Stop();
  bgm_.Release();
  EXPECT_TRUE(bgm_.SetPlayerCount(3));
  EXPECT_STREQ(midi_[0], "bgm\\Title.mid");
  EXPECT_TRUE(g_Calls.empty());
  EXPECT_TRUE(bgm_.m_MidiList.m_List.empty());
  EXPECT_EQ(bgm_.m_nCurrentSlot, -1);
}

TEST_F(BgmPlayerTest, ReleaseDestroysThePlayersAndInitComesBack) {
  ASSERT_TRUE(Init());
  EXPECT_EQ(g_Made, 1);
  bgm_.SetFile(0, "bgm\\a.mid");
  ASSERT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
  bgm_.Release();
  EXPECT_EQ(g_Calls, (Calls{"destroy"}));
  EXPECT_TRUE(bgm_.m_MidiList.m_List.empty());
  EXPECT_EQ(bgm_.m_bInit, 0);
  EXPECT_TRUE(bgm_.Play(0, 0, 1, 0, 1)) << "does nothing";
  EXPECT_TRUE(bgm_.m_MidiList.m_List.empty());
  ASSERT_TRUE(Init());
  // Slot 0 was kBgmMidi before; a new Init sets every slot back to undecided.
  EXPECT_EQ(bgm_.m_SlotKinds, std::vector<int>(5, kBgmUndecided));
  EXPECT_TRUE(bgm_.Play(0, 0, 1, 0, 1)) << "bgm\\Title.ogg is refused, bgm\\Title.mid is missing";
}

// A null factory makes Init fail and the player stays uninitialised, so later calls return true
// and do nothing.
TEST_F(BgmPlayerTest, WithoutOggPlayersThereIsNoMusicAtAll) {
  SetOggLoader([]() -> OggPlayerFactory { return nullptr; });
  EXPECT_FALSE(Init());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "oggの初期化に失敗！");
  EXPECT_NE(Trace().find("m_Ogg.Init失敗！"), std::string::npos);
  EXPECT_TRUE(bgm_.SetFile(0, "bgm\\a.mid"));
  EXPECT_TRUE(bgm_.Play(0, 0, 1, 0, 1));
  EXPECT_TRUE(bgm_.m_MidiList.m_List.empty()) << "MIDI does not play either";
}

// Here the factory exists but yields no player. Init still returns true, and the failure shows in
// one message box.
TEST_F(BgmPlayerTest, APlayerThatCannotBeMadeEndsTheProgram) {
  SetOggLoader([]() -> OggPlayerFactory { return []() -> cOggPlayer* { return nullptr; }; });
  EXPECT_TRUE(Init());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "メモリが不足しています！");
}

// Both names are 304 characters. They are accepted by the extension of the full argument, then
// stored cut to the entry size less one for the terminator.
TEST_F(BgmPlayerTest, NamesAreCutToTheirEntries) {
  ASSERT_TRUE(Init());
  const std::string longName = std::string(300, 'x') + ".ogg";
  EXPECT_TRUE(bgm_.SetFile(1, longName.c_str()));
  EXPECT_EQ(std::string(ogg_[1]), longName.substr(0, kBgmOggNameSize - 1));
  const std::string longMidi = std::string(300, 'y') + ".MID";
  EXPECT_TRUE(bgm_.SetFile(1, longMidi.c_str()));
  EXPECT_EQ(std::string(midi_[1]), longMidi.substr(0, kBgmMidiNameSize - 1));
  // Slots run from 0 to 4, so 7 is refused by both calls and logged, and the current slot stays
  // -1.
  EXPECT_FALSE(bgm_.SetFile(7, "bgm\\a.ogg"));
  EXPECT_FALSE(bgm_.Play(0, 7, 1, 0, 1));
  EXPECT_EQ(bgm_.m_nCurrentSlot, -1);
  EXPECT_NE(Log().find("err V[7]"), std::string::npos);
}

}  // namespace
