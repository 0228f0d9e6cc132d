/*
 * Drives the MIDI stream player, the list that owns players and the raw midiStream calls, with the
 * mixer offline and a sink that records messages against rendered samples. Some tests convert a
 * song image with FillBuffer and decode the records it packs; the others render audio and compare
 * the sink's messages and times with what the song's ticks predict. Rendering runs faster than
 * real time, so Play waits after each block until the callback thread has caught up, which keeps
 * buffer refills and loops in step with the sound. Songs are small files written into the
 * fixture's working folder before a player opens them.
 */
#include "platform/music/midi_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "music_test_support.h"
#include "os/messages.h"
#include "platform/music/midi_out.h"
#include "platform/music/sound_font_sink.h"
#include "platform/sound/mixer.h"
#include "recording_sink.h"

namespace {

using namespace miditest;
using sound::Mixer;

constexpr int kRate = 44100;
// 9600 us a quarter note at division 96: 100 us a tick, 4.41 samples.
constexpr uint32_t kFastTempo = 9600;

// Status in the low byte, then key, then velocity 100: NoteOn(60) is 0x00643C90. NoteOff leaves
// the velocity 0, so NoteOff(60) is 0x00003C80.
DWORD NoteOn(int key) { return static_cast<DWORD>(0x64 << 16 | key << 8 | 0x90); }
DWORD NoteOff(int key) { return static_cast<DWORD>(key << 8 | 0x80); }

// One decoded stream event. The stream id is checked while decoding and not kept, and params holds
// the padding too, so a comparison also covers the pad bytes.
struct Record {
  DWORD delta;
  DWORD event;
  std::vector<BYTE> params;
  bool operator==(const Record& o) const {
    return delta == o.delta && event == o.event && params == o.params;
  }
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
  return os << "{" << r.delta << ", 0x" << std::hex << r.event << std::dec << ", " << r.params.size()
            << " bytes}";
}

// Walks the recorded bytes as a chain: three words for each event, then, for a long event, its
// parameters. The next header is found only through the padded length, so a wrong length shows up
// as garbage in the records after it.
std::vector<Record> Records(const MIDIHDR& h) {
  std::vector<Record> out;
  for (DWORD p = 0; p + 12 <= h.dwBytesRecorded;) {
    DWORD w[3];
    std::memcpy(w, h.lpData + p, 12);
    Record r{w[0], w[2], {}};
    EXPECT_EQ(w[1], 0u) << "stream id";
    p += 12;
    if (w[2] & MEVT_F_LONG) {
      // The low 24 bits are the length in bytes, rounded up to a whole DWORD: 301 becomes 304.
      const DWORD padded = ((w[2] & 0xFFFFFF) + 3) & ~3u;
      r.params.assign(h.lpData + p, h.lpData + p + padded);
      p += padded;
    }
    out.push_back(r);
  }
  return out;
}

// A header over a buffer of the player's size, for FillBuffer.
struct TestBuffer {
  // The filler is not zero, so a stream id or pad byte that FillBuffer fails to write cannot pass
  // for a written zero.
  std::vector<DWORD> words = std::vector<DWORD>(kMidiBufferSize / 4, 0xDEADBEEF);
  MIDIHDR header;
  TestBuffer() {
    header.lpData = reinterpret_cast<char*>(words.data());
    header.dwBufferLength = kMidiBufferSize;
  }
};

// The mixer offline at 44100 Hz and the players on a recording sink.
class MidiStreamTest : public LogFolderTest {
 protected:
  void SetUp() override {
    LogFolderTest::SetUp();
    Mixer::Instance().SetDeviceAllowed(false);
    Mixer::Instance().Open(kRate);
    sink_ = std::make_shared<RecordingSink>();
    // The factory captures this fixture, so TearDown has to take it out again before the fixture
    // is gone. Sharing sink_ lets a test read the log while a player uses the sink, and after that
    // player is deleted.
    music::SetMidiSinkFactory([this](int) { return std::static_pointer_cast<music::IMidiSink>(sink_); });
  }
  void TearDown() override {
    music::SetMidiSinkFactory(nullptr);
    music::SetSoundFontCandidates({});
    LogFolderTest::TearDown();
  }

  // Waits until the callback thread has handled every callback posted.
  static void Settle(cMidiStream& s) {
    for (int i = 0; i < 10000; ++i) {
      if (s.m_nCallbacksHandled.load() >= music::MidiStreamCallbacksPosted(s.m_hStream)) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    FAIL() << "the callback thread did not keep up";
  }
  // Renders in small blocks, letting the callback thread catch up after each.
  static void Play(cMidiStream& s, double seconds) {
    int16_t block[256 * 2];
    for (size_t done = 0; done < static_cast<size_t>(seconds * kRate); done += 256) {
      Mixer::Instance().RenderOffline(block, 256);
      Settle(s);
    }
  }

  std::shared_ptr<RecordingSink> sink_;
};

TEST_F(MidiStreamTest, MergedImagePacksIntoRecords) {
  Write("song.mid",
        Smf(1, 96,
            {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00},
             {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
  cMidiStream s("song.mid");
  ASSERT_TRUE(s.m_pImage);
  ASSERT_TRUE(s.m_hStream);
  TestBuffer b;
  // The 22 bytes are the tempo (7), the program change (3), two notes (4 each) and one end of
  // track (4). The second note had no status byte in the file but counts one here.
  EXPECT_EQ(s.FillBuffer(kMidiImageHeaderSize, &b.header), 22u);
  // Five short records of 12 bytes. The tempo moves into the low 24 bits of its event word,
  // 0x07A120 being 500000 us.
  EXPECT_EQ(b.header.dwBytesRecorded, 60u);
  const std::vector<Record> want = {{0, 0x0107A120, {}},
                                    {0, 0x000005C0, {}},
                                    {0, 0x00643C90, {}},
                                    {96, 0x00003C90, {}},
                                    {0, 0x40002FFF, {}}};
  EXPECT_EQ(Records(b.header), want);
  // The stream's own first buffer was filled and queued at open.
  EXPECT_EQ(s.m_nPosition, s.m_pImage->size());
  EXPECT_TRUE(LoadHeaderWord(s.m_Headers[0].dwFlags) & MHDR_INQUEUE);
}

TEST_F(MidiStreamTest, MetaTimeGoesToTheNextRecord) {
  Write("text.mid", Smf(0, 96,
                        {{0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x01, 0x01, 'x', 0x00, 0x80, 0x3C, 0x00, 0x00,
                          0xFF, 0x2F, 0x00}}));
  cMidiStream s("text.mid");
  TestBuffer b;
  s.FillBuffer(kMidiImageHeaderSize, &b.header);
  // The text event makes no record, but its 96 ticks must not be lost: they are added to the note
  // off, whose own delta is 0.
  const std::vector<Record> want = {{0, 0x00643C90, {}}, {96, 0x00003C80, {}}, {0, 0x40002FFF, {}}};
  EXPECT_EQ(Records(b.header), want);
}

TEST_F(MidiStreamTest, SystemExclusiveBecomesOneLongRecord) {
  Bytes ev = {0x00, 0xF0};
  // The length counts the 299 data bytes and the closing F7, but not the F0 in front. The record
  // holds the F0 as well, hence 301 bytes, padded to 304.
  Append(ev, VarLen(300));
  for (int i = 0; i < 299; ++i) ev.push_back(static_cast<uint8_t>(i & 0x7F));
  ev.push_back(0xF7);
  Append(ev, kEndOfTrack);
  Write("sysex.mid", Smf(0, 96, {ev}));
  cMidiStream s("sysex.mid");
  TestBuffer b;
  s.FillBuffer(kMidiImageHeaderSize, &b.header);
  const auto recs = Records(b.header);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].event, MEVT_F_LONG | 301);
  ASSERT_EQ(recs[0].params.size(), 304u);
  EXPECT_EQ(b.header.dwBytesRecorded, 12u + 304 + 12);
  std::vector<BYTE> params = {0xF0};
  for (int i = 0; i < 299; ++i) params.push_back(static_cast<BYTE>(i & 0x7F));
  params.insert(params.end(), {0xF7, 0, 0, 0});
  EXPECT_EQ(recs[0].params, params);
}

TEST_F(MidiStreamTest, EventLargerThanABufferIsLeftOutAndTheSongGoesOn) {
  Bytes ev = {0x05, 0xF0};
  // More than a whole buffer, which holds 24000 bytes, so no refill could ever make room for it.
  Append(ev, VarLen(30000));
  ev.insert(ev.end(), 29999, 0x01);
  ev.push_back(0xF7);
  Append(ev, {0x07, 0x90, 0x3C, 0x64});
  Append(ev, kEndOfTrack);
  Write("big.mid", Smf(0, 96, {ev}));
  cMidiStream s("big.mid");
  ASSERT_TRUE(s.m_pImage);
  TestBuffer b;
  // The return value counts image bytes consumed, the skipped event included; otherwise the next
  // fill would meet the same event again.
  EXPECT_EQ(s.FillBuffer(kMidiImageHeaderSize, &b.header), s.m_pImage->size() - kMidiImageHeaderSize);
  // 5 ticks of the dropped event plus 7 of the note make 12.
  const std::vector<Record> want = {{12, 0x00643C90, {}}, {0, 0x40002FFF, {}}};
  EXPECT_EQ(Records(b.header), want) << "its time is kept";
  EXPECT_NE(Log().find("Midi big.mid Fill"), std::string::npos);
  // And it plays to its end.
  s.Play(0);
  // At the default 500000 us a quarter note, 12 ticks take 62.5 ms, so 0.2 s is well past the end.
  Play(s, 0.2);
  EXPECT_EQ(s.m_nState.load(), kMidiStopped);
  ASSERT_EQ(sink_->Notes().size(), 1u);
  EXPECT_EQ(sink_->Notes()[0].message, NoteOn(0x3C));
}

TEST_F(MidiStreamTest, LongSongFillsBuffersThatEachEndWithACallback) {
  // 2000 notes fill a buffer exactly; the text event after them is passed
  // over in the first fill and its time arrives with the next buffer's
  // first record.
  Bytes ev;
  for (int i = 0; i < 2000; ++i) Append(ev, {0x01, 0x90, 0x3C, 0x64});
  Append(ev, {0x32, 0xFF, 0x01, 0x01, 'x', 0x00, 0x80, 0x3C, 0x00});
  for (int i = 0; i < 2500; ++i) Append(ev, {0x01, 0x90, 0x3C, 0x64});
  Append(ev, kEndOfTrack);
  Write("long.mid", Smf(0, 96, {ev}));
  cMidiStream s("long.mid");
  TestBuffer a, b, c;
  size_t at = kMidiImageHeaderSize;
  // Each return value moves the offset on, just as consecutive refills continue through the image.
  at += s.FillBuffer(at, &a.header);
  at += s.FillBuffer(at, &b.header);
  at += s.FillBuffer(at, &c.header);
  EXPECT_EQ(at, s.m_pImage->size());
  auto ra = Records(a.header), rb = Records(b.header), rc = Records(c.header);
  ASSERT_EQ(ra.size(), 2000u);
  ASSERT_EQ(rb.size(), 2000u);
  // Buffer b takes the note off and 1999 of the 2500 notes; the 501 left and the end-of-song
  // record make 502.
  ASSERT_EQ(rc.size(), 502u);
  for (const auto* recs : {&ra, &rb}) {
    // Only the last record of a full buffer may carry the callback flag, as an earlier one would
    // announce the buffer as played while it still sounds.
    for (size_t i = 0; i + 1 < recs->size(); ++i) ASSERT_FALSE((*recs)[i].event & MEVT_F_CALLBACK) << i;
    EXPECT_EQ(recs->back().event, NoteOn(0x3C) | MEVT_F_CALLBACK);
  }
  EXPECT_EQ(rb[0], (Record{50, NoteOff(0x3C), {}}));
  EXPECT_EQ(rc.back(), (Record{0, kMidiEndOfSongEvent, {}}));
}

TEST_F(MidiStreamTest, PlaysEveryEventOnTimeAcrossBuffers) {
  // 6000 note messages and the end record need more than three buffers of 2000 records, so both
  // headers are refilled and reused during one pass.
  Write("run.mid", Smf(0, 96, {NoteRun(3000, kFastTempo)}));
  for (int loop : {0, 1}) {
    SCOPED_TRACE(loop);
    sink_->Clear();
    cMidiStream s("run.mid");
    s.Play(loop);
    EXPECT_EQ(s.m_nState.load(), kMidiPlaying);
    // Rendering 1.5 s covers two full passes of 0.6 s and part of a third, which the looped case
    // needs for its 12000 notes.
    Play(s, 1.5);  // the song lasts 6001 ticks, 0.6 s
    const auto notes = sink_->Notes();
    ASSERT_GE(notes.size(), 6000u);
    // Tick 1 falls at floor(4.41) = 4 samples, so taking 4 off gives the sample where the song
    // started.
    const uint64_t base = notes[0].at - 4;  // the first note is at tick 1
    for (size_t k = 0; k < 6000; ++k) {
      const int key = 36 + static_cast<int>(k / 2) % 48;
      ASSERT_EQ(notes[k].message, k % 2 ? NoteOff(key) : NoteOn(key)) << k;
      // Tick k + 1 is at floor((k + 1) * 4.41) samples: no gap at any buffer.
      ASSERT_EQ(notes[k].at - base, (k + 1) * 441 / 100) << k;
    }
    if (loop) {
      EXPECT_EQ(s.m_nState.load(), kMidiPlaying);
      ASSERT_GT(notes.size(), 12000u) << "a second pass";
      for (size_t k = 6000; k < 12000; ++k) {
        ASSERT_EQ(notes[k].message, notes[k - 6000].message) << k;
        // k = 6000 is the join between two passes. Only gaps inside a pass are compared, since the
        // restart depends on the callback thread.
        if (k > 6000) {
          ASSERT_EQ(notes[k].at - notes[k - 1].at, notes[k - 6000].at - notes[k - 6001].at) << k;
        }
      }
    } else {
      EXPECT_EQ(s.m_nState.load(), kMidiStopped);
      EXPECT_EQ(notes.size(), 6000u);
      EXPECT_EQ(sink_->Log().back().message, kAllNotesOff);
    }
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(MidiStreamTest, ASongOfNoLengthIsNotLooped) {
  Write("empty.mid", Smf(0, 96, {kEndOfTrack}));
  cMidiStream s("empty.mid");
  s.Play(1);
  Play(s, 0.05);
  EXPECT_EQ(s.m_nState.load(), kMidiStopped);
  // One callback means one pass. Looping a song without length would post end-of-song callbacks
  // endlessly with no time passing between them.
  EXPECT_EQ(music::MidiStreamCallbacksPosted(s.m_hStream), 1);
}

TEST_F(MidiStreamTest, LoopingStartsAgainFromTheFirstEvent) {
  Write("short.mid", Smf(0, 96, {NoteRun(3, 500000 / 4)}));  // 7 ticks of 1.3 ms
  for (int loop : {0, 1}) {
    SCOPED_TRACE(loop);
    sink_->Clear();
    cMidiStream s("short.mid");
    s.Play(loop);
    // A pass lasts about 9 ms, so 0.1 s has time for some ten. Asking for three leaves room for
    // the delay before each restart.
    Play(s, 0.1);
    const auto notes = sink_->Notes();
    ASSERT_GE(notes.size(), 6u);
    if (!loop) {
      EXPECT_EQ(notes.size(), 6u);
      EXPECT_EQ(s.m_nState.load(), kMidiStopped);
      continue;
    }
    EXPECT_EQ(s.m_nState.load(), kMidiPlaying);
    ASSERT_GE(notes.size(), 18u) << "three passes at least";
    for (size_t k = 6; k < notes.size(); ++k) {
      EXPECT_EQ(notes[k].message, notes[k % 6].message) << k;
      if (k % 6) {
        EXPECT_EQ(notes[k].at - notes[k - 1].at, notes[k % 6].at - notes[k % 6 - 1].at) << k;
      }
    }
  }
}

TEST_F(MidiStreamTest, PauseResumesWhereItWasAndStopStartsOver) {
  Write("run.mid", Smf(0, 96, {NoteRun(3000, kFastTempo)}));
  cMidiStream s("run.mid");
  s.Play(0);
  Play(s, 0.1);
  s.Stop(1);
  EXPECT_EQ(s.m_nState.load(), kMidiPaused);
  // The position moves on whenever a buffer is filled, so an unchanged value after the resume
  // shows that the queued buffers were kept.
  const size_t position = s.m_nPosition;
  const size_t heard = sink_->Notes().size();
  ASSERT_GT(heard, 100u);
  EXPECT_EQ(sink_->Log().back().message, kAllNotesOff);
  Play(s, 0.1);
  EXPECT_EQ(sink_->Notes().size(), heard) << "nothing plays while paused";
  s.Play(0);
  EXPECT_EQ(s.m_nPosition, position) << "a resume refills nothing";
  Play(s, 0.01);
  auto notes = sink_->Notes();
  ASSERT_GT(notes.size(), heard);
  // The number of notes heard is also the index of the next one: even is a note on, odd the
  // matching note off, with keys running from 36 to 83 in a cycle.
  EXPECT_EQ(notes[heard].message, heard % 2 ? NoteOff(36 + static_cast<int>(heard / 2) % 48)
                                            : NoteOn(36 + static_cast<int>(heard / 2) % 48));

  s.Stop(0);
  EXPECT_EQ(s.m_nState.load(), kMidiStopped);
  // m_nNextBuffer names the buffer to fill next, so of the two the other one was filled last, here
  // by the stop.
  EXPECT_TRUE(LoadHeaderWord(s.m_Headers[(s.m_nNextBuffer + 1) % 2].dwFlags) & MHDR_INQUEUE)
      << "the first buffer waits again";
  Play(s, 0.05);
  const size_t stopped = sink_->Notes().size();
  Play(s, 0.05);
  EXPECT_EQ(sink_->Notes().size(), stopped);
  s.Play(0);
  Play(s, 0.01);
  notes = sink_->Notes();
  ASSERT_GT(notes.size(), stopped);
  EXPECT_EQ(notes[stopped].message, NoteOn(36)) << "from the first note again";
}

// An end-of-song callback that the thread takes only after the music was
// stopped must not start the song again; and only the whole end-of-song word
// ends the song.
TEST_F(MidiStreamTest, LateOrLookalikeEndOfSongCallbacks) {
  Write("short.mid", Smf(0, 96, {NoteRun(3, 500000)}));
  struct Case {
    const char* what;
    DWORD event;
    bool stopFirst;
    int state;
    bool stopped;  // the callback stopped the stream (its notes off)
  };
  // All four words end in 0x2FFF. The end-of-song word is 0x40002FFF; the long record's is
  // 0xC0002FFF and the tempo's 0x41002FFF, so a test of the low bits or the callback flag alone
  // would confuse them.
  const Case cases[] = {
      {"end of song after a stop", kMidiEndOfSongEvent, true, kMidiStopped, false},
      {"end of song while playing", kMidiEndOfSongEvent, false, kMidiPlaying, true},  // and looped
      {"long record of 0x2FFF bytes", MEVT_F_LONG | MEVT_F_CALLBACK | 0x2FFF, false, kMidiPlaying, false},
      {"tempo of 0x2FFF", MEVT_F_CALLBACK | 0x01002FFFu, false, kMidiPlaying, false},
  };
  // The state alone cannot tell a restarted song from an ignored callback, as both end up playing.
  // Stopping sends one all-notes-off, so the count shows which happened.
  auto notesOff = [&] {
    const auto log = sink_->Log();
    return std::count_if(log.begin(), log.end(),
                         [](const SinkEntry& e) { return e.message == kAllNotesOff; });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cMidiStream s("short.mid");
    s.Play(1);
    // The song lasts about 36 ms and this renders under 12, so its own end-of-song callback cannot
    // get mixed up with the posted one.
    Play(s, 0.01);
    if (c.stopFirst) s.Stop(0);
    const auto before = notesOff();
    DWORD words[3] = {0, 0, c.event};
    MIDIHDR h;
    h.lpData = reinterpret_cast<char*>(words);
    h.dwBufferLength = h.dwBytesRecorded = sizeof words;
    // Read before posting, or a callback handled at once would be missed. The wait below also
    // keeps h and words, which live on this stack, in place while the thread reads them.
    const int handled = s.m_nCallbacksHandled.load();
    ASSERT_TRUE(
        PostThreadMessage(s.m_Thread.m_dwThreadId, MM_MOM_POSITIONCB, 0, reinterpret_cast<LPARAM>(&h)));
    for (int i = 0; i < 5000 && s.m_nCallbacksHandled.load() == handled; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(s.m_nState.load(), c.state);
    EXPECT_EQ(notesOff() - before, c.stopped ? 1 : 0);
  }
}

TEST_F(MidiStreamTest, PlayersComeAndGoWhileTheMixerRenders) {
  // Two events per sample or nearly so: a tick is 12.5 us and a pass about 75 ms, which keeps the
  // refills busy while players are deleted.
  Write("run.mid", Smf(0, 96, {NoteRun(3000, kFastTempo / 8)}));
  std::atomic<bool> done{false};
  std::thread audio([&] {
    int16_t block[64 * 2];
    while (!done) Mixer::Instance().RenderOffline(block, 64);
  });
  for (int i = 0; i < 20; ++i) {
    auto* s = new cMidiStream("run.mid");
    s->Play(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(i % 4));
    // Every third player is stopped or paused in turn and the others are deleted while playing, so
    // the destructor meets all three states.
    if (i % 3 == 0) s->Stop(i % 2);
    delete s;
  }
  // Set only after the last delete, so that each player is removed while the audio thread is still
  // rendering.
  done = true;
  audio.join();
  EXPECT_EQ(Log(), "");
}

TEST_F(MidiStreamTest, WithoutASoundFontMidiIsOffWithOneLine) {
  music::SetMidiSinkFactory(nullptr);
  music::SetSoundFontCandidates({dir_.File("none.sf2")});
  Write("song.mid", Smf(0, 96, {NoteRun(3, 500000)}));
  {
    cMidiStream s("song.mid");
    EXPECT_TRUE(s.m_pImage);
    EXPECT_FALSE(s.m_hStream);
    // These calls have no stream to work on and must add nothing to the log, which the count of
    // one line below confirms.
    s.Play(1);
    s.Stop(1);
    s.Stop(0);
  }
  const std::string log = Log();
  EXPECT_EQ(log.find("Midi song.mid Open "), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// The stream calls themselves, with no callback thread.
TEST_F(MidiStreamTest, StreamCallsKeepTheBufferRules) {
  UINT device = MIDI_MAPPER;
  HMIDISTRM h = nullptr;
  ASSERT_EQ(midiStreamOpen(&h, &device, 1, 0, 0, 0), MMSYSERR_NOERROR);
  HMIDISTRM second = nullptr;
  EXPECT_EQ(midiStreamOpen(&second, &device, 1, 0, 0, 0), MMSYSERR_ALLOCATED);
  UINT other = 3;
  EXPECT_EQ(midiStreamOpen(&second, &other, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);

  // The first field is the structure's size, and 4 is too small for its two words.
  MIDIPROPTIMEDIV bad{4, 96};
  EXPECT_EQ(midiStreamProperty(h, reinterpret_cast<BYTE*>(&bad), MIDIPROP_SET | MIDIPROP_TIMEDIV),
            MMSYSERR_INVALPARAM);
  // Time code: 25 frames of 40 ticks, 1000 ticks a second, 44.1 samples a tick.
  MIDIPROPTIMEDIV smpte{8, 0xE728};
  EXPECT_EQ(midiStreamProperty(h, reinterpret_cast<BYTE*>(&smpte), MIDIPROP_SET | MIDIPROP_TIMEDIV),
            MMSYSERR_NOERROR);

  DWORD words[6] = {10, 0, NoteOn(60), 10, 0, NoteOff(60)};
  MIDIHDR hdr;
  hdr.lpData = reinterpret_cast<char*>(words);
  hdr.dwBufferLength = hdr.dwBytesRecorded = sizeof words;
  // The order matters from here on: a header must be prepared before it is queued, and while
  // queued it can be neither queued again nor unprepared, nor can the stream be closed.
  EXPECT_EQ(midiStreamOut(h, &hdr, 64), MIDIERR_UNPREPARED);
  ASSERT_EQ(midiOutPrepareHeader(h, &hdr, 64), MMSYSERR_NOERROR);
  ASSERT_EQ(midiStreamOut(h, &hdr, 64), MMSYSERR_NOERROR);
  EXPECT_EQ(midiStreamOut(h, &hdr, 64), MIDIERR_STILLPLAYING);
  EXPECT_EQ(midiOutUnprepareHeader(h, &hdr, 64), MIDIERR_STILLPLAYING);
  EXPECT_EQ(midiStreamClose(h), MIDIERR_STILLPLAYING);

  int16_t block[1000 * 2];
  Mixer::Instance().RenderOffline(block, 1000);
  EXPECT_TRUE(sink_->Notes().empty()) << "a stream starts paused";
  ASSERT_EQ(midiStreamRestart(h), MMSYSERR_NOERROR);
  // The 1000 samples rendered while paused do not count as song time; ticks run from the restart,
  // so 10 ticks put the first note at 1441.
  const uint64_t start = 1000;
  Mixer::Instance().RenderOffline(block, 1000);
  auto notes = sink_->Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].at - start, 441u);
  EXPECT_EQ(notes[1].at - start, 882u);
  EXPECT_EQ(LoadHeaderWord(hdr.dwFlags) & (MHDR_INQUEUE | MHDR_DONE), MHDR_DONE);

  // A stop hands every queued buffer back before it returns.
  hdr.dwFlags = 0;
  ASSERT_EQ(midiOutPrepareHeader(h, &hdr, 64), MMSYSERR_NOERROR);
  ASSERT_EQ(midiStreamOut(h, &hdr, 64), MMSYSERR_NOERROR);
  ASSERT_EQ(midiStreamStop(h), MMSYSERR_NOERROR);
  EXPECT_EQ(LoadHeaderWord(hdr.dwFlags) & (MHDR_INQUEUE | MHDR_DONE), MHDR_DONE);
  EXPECT_EQ(midiOutUnprepareHeader(h, &hdr, 64), MMSYSERR_NOERROR);
  // A short message goes straight to the sink, even with the stream stopped and nothing queued.
  EXPECT_EQ(midiOutShortMsg(h, NoteOn(61)), MMSYSERR_NOERROR);
  EXPECT_EQ(sink_->Notes().back().message, NoteOn(61));
  EXPECT_EQ(midiStreamClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(midiStreamRestart(h), MMSYSERR_INVALHANDLE);
  char text[512];
  EXPECT_TRUE(mciGetErrorStringA(MMSYSERR_NODRIVER, text, sizeof text));
  EXPECT_NE(std::string(text).find("SoundFont"), std::string::npos);
  EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
}

using MidiListTest = MidiStreamTest;

TEST_F(MidiListTest, LoadTakesOnlyMidAndDeletesThePlayersFirst) {
  Write("song.mid", Smf(0, 96, {NoteRun(3, 500000)}));
  Write("upper.MID", Smf(0, 96, {NoteRun(3, 500000)}));
  cMidiList list;
  list.Resize(1);
  EXPECT_TRUE(list.Load(0, "song.mid", 1));
  ASSERT_TRUE(list.m_List[0]);
  EXPECT_EQ(list.m_List[0]->m_nState.load(), kMidiPlaying);
  // The refusal comes after the old player was deleted, so a failed load leaves the slot empty
  // instead of keeping the previous song.
  EXPECT_FALSE(list.Load(0, "upper.MID", 1)) << "the extension test is case-sensitive";
  EXPECT_FALSE(list.m_List[0]);
  EXPECT_FALSE(list.Load(0, "gone.mid", 1));
  ASSERT_TRUE(list.m_List[0]) << "the player stays, silent";
  EXPECT_FALSE(list.m_List[0]->m_pImage);
  EXPECT_TRUE(list.Load(0, "song.mid", 0));
  list.StopAll(1);
  EXPECT_EQ(list.m_List[0]->m_nState.load(), kMidiPaused);
  // An index past the end also deletes the existing players before it fails, and the bad index is
  // logged.
  EXPECT_FALSE(list.Load(3, "song.mid", 0));
  EXPECT_FALSE(list.m_List[0]);
  EXPECT_NE(Log().find("err V[3]"), std::string::npos);
}

}  // namespace
