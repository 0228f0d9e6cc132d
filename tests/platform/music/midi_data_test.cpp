/*
 * Checks that cMidiData turns a standard MIDI file into a single-track format 0 image, and that it
 * refuses some broken files and salvages others. The file tests write bytes to disk, load them and
 * compare the image, the end time or the log. ImageEvents splits an image into events with the
 * bounded length reader, which the last test checks by itself.
 */
#include "platform/music/midi_data.h"

#include <gtest/gtest.h>

#include "music_test_support.h"

namespace {

using namespace miditest;

// The image's events from the first one on, each as its delta and bytes;
// fails the test when the image is not well formed.
std::vector<Bytes> ImageEvents(const std::vector<BYTE>& image) {
  std::vector<Bytes> out;
  EXPECT_GE(image.size(), kMidiImageHeaderSize);
  size_t p = kMidiImageHeaderSize;
  while (p < image.size()) {
    DWORD delta;
    const int n = ReadVarLenBounded(image.data() + p, image.size() - p, &delta);
    const size_t size = n ? MidiImageEventSize(image.data() + p + n, image.size() - p - n) : 0;
    // Leaving the loop here matters: a zero size gives no sure next position, and if the delta is
    // unreadable too, p would never advance.
    if (size == 0) {
      ADD_FAILURE() << "bad event at " << p;
      break;
    }
    out.emplace_back(image.begin() + static_cast<long>(p), image.begin() + static_cast<long>(p + n + size));
    p += n + size;
  }
  EXPECT_FALSE(out.empty());
  if (!out.empty()) {
    EXPECT_EQ(Bytes(out.back().end() - 3, out.back().end()), (Bytes{0xFF, 0x2F, 0x00}));
  }
  return out;
}

using MidiDataTest = LogFolderTest;

TEST_F(MidiDataTest, TwoTracksMergeIntoTheFormatZeroImage) {
  // Track 1 uses running status for its note off.
  Write("song.mid",
        Smf(1, 96,
            {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00},
             {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
  cMidiData data("song.mid");
  ASSERT_TRUE(data.m_pImage);
  // Format 1 becomes 0 and two tracks become one, with the division 96 kept. The length 22 is 7 +
  // 3 + 4 + 4 + 4: the note off grows by its written-out status byte, and track 0's own end of
  // track is gone.
  const Bytes want = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 22,
                      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo (track 0 wins the
                                                                 // tie)
                      0x00, 0xC0, 0x05,                          // program change
                      0x00, 0x90, 0x3C, 0x64,                    // note on
                      0x60, 0x90, 0x3C, 0x00,                    // running status written out
                      0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(*data.m_pImage, want);
  EXPECT_EQ(data.m_nEndTime, 96);
  EXPECT_EQ(Log(), "");
}

TEST_F(MidiDataTest, EqualTimesGoByTrackAndTheEndOfSongComesLast) {
  // Three tracks with events at ticks 0 and 10; the last track is the
  // shortest but carries the end of song, at the longest track's end (30).
  Write("three.mid", Smf(1, 480,
                         {{0x00, 0x90, 0x01, 0x01, 0x0A, 0x90, 0x02, 0x01, 0x14, 0xFF, 0x2F, 0x00},
                          {0x00, 0x91, 0x03, 0x01, 0x0A, 0x91, 0x04, 0x01, 0x00, 0xFF, 0x2F, 0x00},
                          {0x00, 0x92, 0x05, 0x01, 0x0A, 0x92, 0x06, 0x01, 0x00, 0xFF, 0x2F, 0x00}}));
  cMidiData data("three.mid");
  ASSERT_TRUE(data.m_pImage);
  // Deltas are worked out anew from absolute times. Of the three events at tick 10 the first gets
  // 0x0A and the others 0, and the end at 30 gets 30 - 10 = 0x14. The ends of the shorter tracks
  // at tick 10 leave nothing behind.
  const std::vector<Bytes> want = {
      {0x00, 0x90, 0x01, 0x01}, {0x00, 0x91, 0x03, 0x01}, {0x00, 0x92, 0x05, 0x01}, {0x0A, 0x90, 0x02, 0x01},
      {0x00, 0x91, 0x04, 0x01}, {0x00, 0x92, 0x06, 0x01}, {0x14, 0xFF, 0x2F, 0x00},
  };
  EXPECT_EQ(ImageEvents(*data.m_pImage), want);
  EXPECT_EQ(data.m_nEndTime, 30);
}

TEST_F(MidiDataTest, LongAndMetaEventsKeepTheirBytes) {
  Write("long.mid", Smf(0, 96, {{0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,  // system exclusive
                                 0x05, 0xFF, 0x01, 0x02, 'h',  'i',   // text
                                 0x81, 0x00, 0xB0, 0x07, 0x64,        // two-byte delta
                                 0x00, 0xFF, 0x2F, 0x00}}));
  cMidiData data("long.mid");
  ASSERT_TRUE(data.m_pImage);
  // The delta 0x81 0x00 means 1 * 128 + 0 = 128 ticks and stays two bytes long. The exclusive's
  // count of 3 includes its closing 0xF7.
  const std::vector<Bytes> want = {{0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7},
                                   {0x05, 0xFF, 0x01, 0x02, 'h', 'i'},
                                   {0x81, 0x00, 0xB0, 0x07, 0x64},
                                   {0x00, 0xFF, 0x2F, 0x00}};
  EXPECT_EQ(ImageEvents(*data.m_pImage), want);
}

TEST_F(MidiDataTest, RefusedFilesLogWhyAndLeaveNoImage) {
  const Bytes good = Smf(0, 96, {kEndOfTrack});
  // Overwrites bytes in place, so the patch must stay within the file's 26 bytes: 14 of header, 8
  // of track header, 4 of end of track. Offset 7 is the low byte of the header length, 8 the
  // format, 10 the track count and 14 the first track's tag.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    const char* line;
  };
  const Case cases[] = {
      {"not MThd", with(0, {'R', 'I', 'F', 'F'}), "Midi bad.mid Init 標準MIDIでない(4)"},
      {"header length 7", with(7, {7}), "Midi bad.mid Init 標準MIDIでない(6)"},
      {"format 2", with(8, {0, 2}), "Midi bad.mid Init 対応フォーマットが2でない"},
      {"format 3", with(8, {0, 3}), "Midi bad.mid Init 対応フォーマットが0または1でない"},
      {"no MTrk", with(14, {'M', 'T', 'r', 'x'}), "Midi bad.mid Init 標準MIDIでない(4)"},
      {"zero tracks", with(10, {0, 0}), "Midi bad.mid Init トラック数が0"},
      {"three bytes", Bytes{'M', 'T', 'h'}, "Midi bad.mid Init 標準MIDIでない(4)"},
      {"header cut short", Bytes(good.begin(), good.begin() + 11), "Midi bad.mid Init 標準MIDIでない(6)"},
      {"no track chunk", Bytes(good.begin(), good.begin() + 16), "Midi bad.mid Init 標準MIDIでない(4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh log for each round: the comparison below takes the whole log, so an earlier case's
    // line would make it fail.
    ASSERT_TRUE(CreateLogFile("log.txt"));
    Write("bad.mid", c.file);
    cMidiData data("bad.mid");
    EXPECT_FALSE(data.m_pImage);
    EXPECT_EQ(Log(), std::string(c.line) + "\r\n");
  }
}

TEST_F(MidiDataTest, MissingFileIsLogged) {
  cMidiData data("none.mid");
  EXPECT_FALSE(data.m_pImage);
  EXPECT_EQ(CountLines("Midi none.mid Create ファイルが開けません"), 1);
}

// Damaged tracks end at their last whole event; the reader never goes past
// the file and the image stays well formed.
TEST_F(MidiDataTest, DamagedTracksEndAtTheirLastWholeEvent) {
  const Bytes note = {0x00, 0x90, 0x3C, 0x64};
  struct Case {
    const char* what;
    Bytes file;
    std::vector<Bytes> events;
  };
  Bytes noEnd = Smf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C, 0x00}});
  // The note off lacks its last byte, so it is dropped together with its delta: the added end has
  // delta 0, not 0x10.
  Bytes cutEvent = Smf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x10, 0x80, 0x3C}});
  // 0x87 0x68 is a count of 7 * 128 + 104 = 1000 bytes, but two remain.
  Bytes longCount = Smf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x87, 0x68, 0x01, 0x02}});
  // Four bytes in a row with the top bit set make the delta unreadable, and the complete note off
  // behind it is given up as well.
  Bytes fiveByteDelta =
      Smf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x81, 0x81, 0x81, 0x81, 0x01, 0x80, 0x3C, 0x00}});
  Bytes moreTracksThanFile = Smf(1, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}});
  // Low byte of the track count: the header claims 9 tracks and one follows, which is kept.
  moreTracksThanFile[11] = 9;
  // Ends right after 0xFF, before the meta event's type and length.
  Bytes metaCut = Smf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF}});
  const Case cases[] = {
      {"no end of track", noEnd, {note, {0x10, 0x80, 0x3C, 0x00}, {0x00, 0xFF, 0x2F, 0x00}}},
      {"last event cut", cutEvent, {note, {0x00, 0xFF, 0x2F, 0x00}}},
      {"count past the end", longCount, {note, {0x00, 0xFF, 0x2F, 0x00}}},
      {"five-byte delta", fiveByteDelta, {note, {0x00, 0xFF, 0x2F, 0x00}}},
      {"track count larger than the file", moreTracksThanFile, {note, {0x00, 0xFF, 0x2F, 0x00}}},
      {"meta cut", metaCut, {note, {0x00, 0xFF, 0x2F, 0x00}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("d.mid", c.file);
    cMidiData data("d.mid");
    ASSERT_TRUE(data.m_pImage);
    EXPECT_EQ(ImageEvents(*data.m_pImage), c.events);
  }
}

TEST(MidiVarLen, ValuesAndTheirLengths) {
  struct Case {
    DWORD value;
    Bytes bytes;
  };
  // Values on both sides of each length limit: a byte carries seven bits, so 0x7F takes one byte
  // and 0x80 two. 0x10000000 needs 29 bits and is written as 0x0FFFFFFF.
  const Case cases[] = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x10000000, {0xFF, 0xFF, 0xFF, 0x7F}},  // the largest that fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BYTE out[4] = {};
    const int n = WriteVarLen(c.value, out);
    EXPECT_EQ(Bytes(out, out + n), c.bytes);
    // Starts at 1 so that the case of value 0 shows the result was really stored.
    DWORD back = 1;
    EXPECT_EQ(ReadVarLen(out, &back), n);
    EXPECT_EQ(back, std::min<DWORD>(c.value, 0x0FFFFFFF));
    EXPECT_EQ(ReadVarLenBounded(out, static_cast<size_t>(n), &back), n);
    // For one-byte values this passes size 0, so empty input gives 0 as well.
    EXPECT_EQ(ReadVarLenBounded(out, static_cast<size_t>(n - 1), &back), 0) << "cut off";
  }
  const BYTE five[] = {0x81, 0x81, 0x81, 0x81, 0x01};
  DWORD v;
  EXPECT_EQ(ReadVarLenBounded(five, sizeof five, &v), 0);
  EXPECT_EQ(ReadVarLen(five, &v), 4) << "never more than four bytes";
}

}  // namespace
