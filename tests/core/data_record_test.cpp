/*
 * Checks the bytes a record writes and how it reads them back from whole, old, oversized and
 * damaged files. A record lists its members in RegisterMembers; saving writes the version, the
 * member count, the members, the string count and the strings, and loading follows the same order
 * with the layout of the version at the head of the file. The byte tables below spell out such
 * files by hand. The fixture sets the data version, the CR switch, the window and the log anew for
 * each case, because loading, saving and error reports depend on these globals.
 */
#include "core/data_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/log.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Two 4-byte values and one string; `m_nLate` exists only above version 195.
class cSample : public cDataRecord {
 public:
  int32_t m_Pair[2] = {1, 2};
  int32_t m_nLate = 0;
  int16_t m_nAfter = 0;
  std::string m_Text;
  // Left off, the record has one member and one string, the layout that most of the byte tables
  // assume.
  bool m_bWithLate = false;

  void RegisterMembers(int32_t version) override {
    ClearMembers();
    // The pair is one member with a count of 2, so it adds 1 to the member count and 8 bytes to
    // the body.
    KV_REGN4(m_Pair, 2);
    if (m_bWithLate) {
      if (version > 195) KV_REG4(m_nLate);
      KV_REG2(m_nAfter);
    }
    KV_REGSTR(m_Text);
  }
};

// Registers nothing, so a member found in a file has no first member to fall back on.
class cEmpty : public cDataRecord {};

class DataRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 744 is 0x2E8, which is why current files begin with the bytes 0xE8, 2, 0, 0.
    g_DataVersion = 744;
    g_bStripCR = 0;
    g_hWnd = os::CreateMessageWindow();
    CreateLogFile(dir.File("log.txt"));
  }
  void TearDown() override { os::DestroyMessageWindow(g_hWnd.exchange(nullptr)); }
  // Takes every waiting message off the queue, so a second call in the same case sees only a close
  // posted after the first.
  bool ClosePosted() {
    MSG m;
    bool seen = false;
    while (PeekWindowMessage(g_hWnd, &m)) seen |= m.message == WM_CLOSE;
    return seen;
  }
  kvtest::TempDir dir;
};

TEST_F(DataRecordTest, SavesThe24ByteFileOfTwoValuesAndAnEmptyString) {
  cSample r;
  ASSERT_TRUE(r.SaveFile(dir.File("a.dat")));
  // Version, member count 1, the values 1 and 2, string count 1 and string length 1. The empty
  // string stores that length with no terminator byte after it, so the file has 24 bytes and not
  // 25.
  Bytes expect = {0xE8, 2, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(kvtest::ReadBytes(dir.File("a.dat")), expect);
}

TEST_F(DataRecordTest, StringEncodings) {
  struct Case {
    std::string in;
    Bytes tail;         // the string part of the body
    std::string after;  // the record's string after the save
  } cases[] = {
      {"", {1, 0, 0, 0}, ""},
      {"abc", {4, 0, 0, 0, 'a', 'b', 'c', 0}, "abc"},
      {std::string("ab\0cd", 5), {3, 0, 0, 0, 'a', 'b', 0}, "ab"},
  };
  for (auto& c : cases) {
    cSample r;
    r.m_Text = c.in;
    ASSERT_TRUE(r.SaveFile(dir.File("s.dat")));
    Bytes all = kvtest::ReadBytes(dir.File("s.dat"));
    // The strings' bytes start at 20, after the version (4), member count (4), pair (8) and string
    // count (4). A stored length includes the terminator, so "abc" gives 4. Text after an embedded
    // zero is dropped from the file and, by the save itself, from the record.
    Bytes tail(all.begin() + 20, all.end());
    EXPECT_EQ(tail, c.tail) << c.in;
    EXPECT_EQ(r.m_Text, c.after);
  }
}

TEST_F(DataRecordTest, RoundTripKeepsValuesAndStripsCarriageReturnsWhenAsked) {
  cSample r;
  r.m_Pair[0] = -7;
  r.m_Pair[1] = 123456;
  r.m_Text = "a\r\nb";
  ASSERT_TRUE(r.SaveFile(dir.File("r.dat")));
  cSample kept;
  ASSERT_TRUE(kept.LoadFile(dir.File("r.dat")));
  EXPECT_EQ(kept.m_Pair[0], -7);
  EXPECT_EQ(kept.m_Pair[1], 123456);
  EXPECT_EQ(kept.m_Text, "a\r\nb");
  // The switch acts while loading: the same file, which still holds the carriage return, now gives
  // a shorter string.
  g_bStripCR = 1;
  cSample stripped;
  ASSERT_TRUE(stripped.LoadFile(dir.File("r.dat")));
  EXPECT_EQ(stripped.m_Text, "a\nb");
  EXPECT_EQ(g_FileVersion, 744u);
}

TEST_F(DataRecordTest, OlderVersionLeavesNewMemberAndReadsTheNextFromItsPlace) {
  // Version 195: pair, after (2 bytes), string; no late member.
  Bytes file = {195, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 9, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'x', 0};
  kvtest::WriteBytes(dir.File("old.dat"), file);
  cSample r;
  r.m_bWithLate = true;
  // A marker value: version 195 does not register this member, so the load must neither overwrite
  // nor clear it.
  r.m_nLate = 77;
  ASSERT_TRUE(r.LoadFile(dir.File("old.dat")));
  EXPECT_EQ(r.m_Pair[0], 5);
  EXPECT_EQ(r.m_Pair[1], 6);
  EXPECT_EQ(r.m_nLate, 77);
  EXPECT_EQ(r.m_nAfter, 9);
  EXPECT_EQ(r.m_Text, "x");
  // Registered again for the current version, so a save writes all four.
  EXPECT_EQ(r.Members().size(), 3u);
}

TEST_F(DataRecordTest, SurplusMemberIsReportedAndReadIntoTheFirst) {
  // Two members in the file, one registered (the pair of two 4-byte values).
  Bytes file = {0xE8, 2, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  kvtest::WriteBytes(dir.File("surplus.dat"), file);
  cSample r;
  // The surplus member takes another 8 bytes from the file, so 3 and 4 replace 1 and 2 and the
  // string count of zero is still found in its place. The load succeeds although the error is
  // logged and a close is posted.
  EXPECT_TRUE(r.LoadFile(dir.File("surplus.dat")));
  EXPECT_EQ(r.m_Pair[0], 3);
  EXPECT_EQ(r.m_Pair[1], 4);
  EXPECT_TRUE(ClosePosted());
  Bytes log = kvtest::ReadBytes(dir.File("log.txt"));
  std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("err V[1] ( 1 , "), std::string::npos) << text;
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(DataRecordTest, AHugeSurplusCountIsReportedOncePerFile) {
  // 0x7FFFFFFF members and 4 MiB of zeros: one line, not one per member.
  Bytes file = {0xE8, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  // The zeros hold 524288 members of 8 bytes, far fewer than the count claims, so the data runs
  // out and the load has to fail.
  file.resize(file.size() + (4u << 20), 0);
  kvtest::WriteBytes(dir.File("flood.dat"), file);
  cSample r;
  EXPECT_FALSE(r.LoadFile(dir.File("flood.dat")));
  EXPECT_TRUE(ClosePosted());
  Bytes log = kvtest::ReadBytes(dir.File("log.txt"));
  std::string text(log.begin(), log.end());
  EXPECT_EQ(CountOf(text, "err V["), 1u) << text.substr(0, 400);
  EXPECT_NE(text.find("err V[1] ( 1 , "), std::string::npos) << text.substr(0, 400);

  // Surplus members and surplus strings of one file: still one line.
  Bytes both = {0xE8, 2, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
                5,    0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Three members where one is registered, then three strings of length 0 where one is registered.
  // The last surplus pair, 5 and 6, is what stays in m_Pair.
  kvtest::WriteBytes(dir.File("both.dat"), both);
  // Starts the log again, so that the count below covers this second file alone.
  CreateLogFile(dir.File("log.txt"));
  cSample s;
  EXPECT_TRUE(s.LoadFile(dir.File("both.dat")));
  EXPECT_EQ(s.m_Pair[0], 5);
  log = kvtest::ReadBytes(dir.File("log.txt"));
  text.assign(log.begin(), log.end());
  EXPECT_EQ(CountOf(text, "err V["), 1u) << text;
  EXPECT_TRUE(ClosePosted());
}

TEST_F(DataRecordTest, AMemoryFileHoldsTheBytesAFileWould) {
  cSample r;
  r.m_Pair[0] = 7;
  r.m_Text = "hi";
  ASSERT_TRUE(r.SaveFile(dir.File("a.dat")));
  cDataFile* file = OpenMemoryFileWrite();
  r.Save(file);
  std::string bytes;
  ASSERT_TRUE(CloseMemoryFileWrite(file, &bytes));
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), kvtest::ReadBytes(dir.File("a.dat")));
  // Large enough to pass the chunk a file flushes at: still whole.
  r.m_Text.assign(3 << 20, 'x');
  file = OpenMemoryFileWrite();
  r.Save(file);
  ASSERT_TRUE(CloseMemoryFileWrite(file, &bytes));
  // Version, member count, pair, string count, string length, text and terminator: 3145753 bytes.
  EXPECT_EQ(bytes.size(), 4u + 4u + 8u + 4u + 4u + (3u << 20) + 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("(memory)")));
}

// Files past a large page are read into memory of another kind than small
// ones; a stream that is not a regular file is read into a buffer that grows
// past that size on the way.
TEST_F(DataRecordTest, AFileLargerThanALargePageReadsWhole) {
  cSample r;
  r.m_Pair[1] = 9;
  // The odd length and the different last character make a lost or cut tail show up in the
  // comparison.
  r.m_Text.assign((5u << 20) + 3, 'x');
  r.m_Text.back() = 'y';
  ASSERT_TRUE(r.SaveFile(dir.File("big.dat")));
  const Bytes bytes = kvtest::ReadBytes(dir.File("big.dat"));

  cSample fromFile;
  ASSERT_TRUE(fromFile.LoadFile(dir.File("big.dat")));
  EXPECT_EQ(fromFile.m_Pair[1], 9);
  EXPECT_EQ(fromFile.m_Text, r.m_Text);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // A pipe holds far less than these 5 MiB, so writing them on this thread would block before
  // anything could read them.
  std::thread writer([&] {
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = write(ends[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // The reader sees the end of the stream only once the write end is closed.
    close(ends[1]);
  });
  cDataFile* file = OpenDataFileRead(fdopen(ends[0], "rb"), "pipe");
  // The writer can finish only when the pipe is drained, so the open has to read the whole stream
  // and not leave it for Load.
  writer.join();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), bytes.size());
  cSample fromPipe;
  fromPipe.Load(file);
  EXPECT_TRUE(CloseDataFile(file));
  EXPECT_EQ(fromPipe.m_Text, r.m_Text);
}

// A descriptor is read to its end whatever size its status gave: a file that
// grew since then is read whole (its buffer grown on the way), one cut since
// then to what is left, and a buffer too small or not there at all grows.
TEST_F(DataRecordTest, ADescriptorIsReadToItsEndWhateverItsSizeWasTaken) {
  struct Case {
    const char* what;
    size_t bytes;     // in the file
    size_t expected;  // the size its status gave
    size_t capacity;  // the buffer to start with
  };
  const Case cases[] = {
      {"as its status gave", 5000, 5000, 5001},
      {"grown since", 70000, 5000, 5001},
      {"cut since", 3000, 5000, 5001},
      {"no buffer yet", 9000, 0, 0},
      {"filling the buffer exactly", 4096, 4096, 4096},
      {"empty", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes(c.bytes);
    // The second term keeps the pattern from repeating every 256 bytes: offset 0 holds 0 and
    // offset 256 holds 1, so a block put in the wrong place is noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    kvtest::WriteBytes(dir.File("d.bin"), bytes);
    FILE* f = std::fopen(dir.File("d.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    LargeBytes buffer = c.capacity ? AllocateLargeBytes(c.capacity) : LargeBytes();
    size_t capacity = c.capacity;
    // A value no case expects, so the call has to set the size itself, even for an empty file or a
    // failed read.
    size_t size = 99;
    EXPECT_TRUE(ReadDescriptorToEnd(fileno(f), c.expected, &buffer, &capacity, &size));
    std::fclose(f);
    ASSERT_EQ(size, bytes.size());
    EXPECT_GE(capacity, size);
    EXPECT_TRUE(size == 0 || std::memcmp(bytes.data(), buffer.get(), size) == 0);
  }
  // A descriptor that cannot be read fails the read.
  LargeBytes buffer = AllocateLargeBytes(16);
  size_t capacity = 16;
  size_t size = 99;
  EXPECT_FALSE(ReadDescriptorToEnd(-1, 0, &buffer, &capacity, &size));
  EXPECT_EQ(size, 0u);
}

TEST_F(DataRecordTest, DamagedFilesFailTheLoadAndLeaveAUsableRecord) {
  // In order: 3 of the pair's 8 bytes, a string length of 0x7FFFFFFF with one byte behind it, 16
  // members with no data, and a version without even a member count.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"short member", {0xE8, 2, 0, 0, 1, 0, 0, 0, 1, 0, 0}},
      {"string longer than the file", {0xE8, 2, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
      {"count with nothing after it", {0xE8, 2, 0, 0, 0x10, 0, 0, 0}},
      {"head only", {0xE8, 2, 0, 0}},
  };
  for (auto& c : cases) {
    kvtest::WriteBytes(dir.File("bad.dat"), c.bytes);
    cSample r;
    r.m_Text = "kept";
    EXPECT_FALSE(r.LoadFile(dir.File("bad.dat"))) << c.what;
    // Saving after the failed load shows that the record still has members and strings registered
    // that can be written.
    r.m_Text = "usable";
    EXPECT_TRUE(r.SaveFile(dir.File("again.dat"))) << c.what;
  }
}

TEST_F(DataRecordTest, CountOnARecordWithNoMembersFailsWithoutWriting) {
  kvtest::WriteBytes(dir.File("e.dat"), {0xE8, 2, 0, 0, 3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  cEmpty r;
  EXPECT_FALSE(r.LoadFile(dir.File("e.dat")));
  EXPECT_TRUE(ClosePosted());
}

TEST_F(DataRecordTest, ShortHeadGivesFileVersionZero) {
  cSample r;
  ASSERT_TRUE(r.SaveFile(dir.File("good.dat")));
  ASSERT_TRUE(r.LoadFile(dir.File("good.dat")));
  // Makes sure the version is not zero beforehand, so the zero below must come from the short
  // file.
  ASSERT_EQ(g_FileVersion, 744u);
  kvtest::WriteBytes(dir.File("short.dat"), {0xE8, 2});
  EXPECT_FALSE(r.LoadFile(dir.File("short.dat")));
  EXPECT_EQ(g_FileVersion, 0u);
}

TEST_F(DataRecordTest, EmptyPathOpensErrAndFails) {
  // Relative names now resolve inside the temporary directory, so a file lying where the tests
  // were started cannot affect the result.
  kvtest::ScopedChdir cd(dir.path());
  cSample r;
  EXPECT_FALSE(r.LoadFile(""));
}

TEST_F(DataRecordTest, SaveFailureKeepsTheOldFile) {
  cSample r;
  r.m_Pair[0] = 42;
  ASSERT_TRUE(r.SaveFile(dir.File("keep.dat")));
  Bytes before = kvtest::ReadBytes(dir.File("keep.dat"));
  EXPECT_FALSE(r.SaveFile(dir.File("missing-folder/keep.dat")));
  // A directory in the way fails too and leaves the file alone.
  std::filesystem::create_directory(dir.File("adir"));
  EXPECT_FALSE(r.SaveFile(dir.File("adir")));
  EXPECT_EQ(kvtest::ReadBytes(dir.File("keep.dat")), before);
}

TEST_F(DataRecordTest, CopyThenResetLeavesTheSourceAlone) {
  cSample a;
  a.m_Pair[0] = 9;
  a.m_Text = "src";
  // Registers the tables with this record's own addresses and clears the values, which is why they
  // are set again before the copy.
  a.ResetMembers();
  a.m_Pair[0] = 9;
  a.m_Text = "src";
  cSample b(a);
  // Resetting writes through the registered addresses. Had the copy kept those of the source, this
  // would clear a instead of b.
  b.ResetMembers();
  EXPECT_EQ(b.m_Pair[0], 0);
  EXPECT_EQ(b.m_Text, "");
  EXPECT_EQ(a.m_Pair[0], 9);
  EXPECT_EQ(a.m_Text, "src");
  cSample c;
  c.CopyValues(a);
  EXPECT_EQ(c.m_Pair[0], 9);
  EXPECT_EQ(c.m_Text, "src");
}

TEST_F(DataRecordTest, ValueAndRecordListsRoundTripAndRefuseHugeCounts) {
  std::vector<int16_t> words = {1, -2, 3};
  std::vector<cSample> recs(2);
  recs[1].m_Text = "second";
  cDataFile* out = OpenDataFileWrite(dir.File("l.dat"));
  ASSERT_NE(out, nullptr);
  WriteValueList(out, words);
  WriteRecordList(out, recs);
  ASSERT_TRUE(CloseDataFile(out));

  cDataFile* in = OpenDataFileRead(dir.File("l.dat"));
  std::vector<int16_t> w2;
  std::vector<cSample> r2;
  // The lists share one file and must be read in the order they were written. The reads return no
  // result here; a failure shows when the file is closed.
  ReadValueList(in, w2);
  ReadRecordList(in, r2);
  EXPECT_TRUE(CloseDataFile(in));
  EXPECT_EQ(w2, words);
  ASSERT_EQ(r2.size(), 2u);
  EXPECT_EQ(r2[1].m_Text, "second");

  // A count of 0xFFFFFFFF with two bytes behind it. Sizing the list by the count alone would ask
  // for 4294967295 records, so the list has to stay empty and the close has to report the failure.
  kvtest::WriteBytes(dir.File("huge.dat"), {0xE8, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
  in = OpenDataFileRead(dir.File("huge.dat"));
  std::vector<cSample> r3;
  ReadRecordList(in, r3);
  EXPECT_TRUE(r3.empty());
  EXPECT_FALSE(CloseDataFile(in));
}

}  // namespace
