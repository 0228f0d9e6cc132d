/*
 * Checks how option, replay and ranking records are stored, read back and recovered from damage.
 * Bytes built by hand go into a temporary folder, a record loads them, and its members, or the
 * bytes it saves again, are compared with the expected ones. SaveEnv makes that folder the current
 * one, so a relative name given to a record and dir.File of the same name reach the same file.
 * Damage is expected to end in a false result with usable values, without a message box or a
 * posted close. The last test covers the number formatting and needs no files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "project/option_data.h"
#include "project/ranking_data.h"
#include "project/replay_data.h"
#include "save_fixtures.h"

namespace {

using namespace save_test;

class RecordsTest : public SaveEnv {
 protected:
  // Returns the bare name, not the full path, so the result can go straight into a load call.
  // Calls that leave out the name share f.dat, so write and load one case before writing the next.
  std::string Write(const Bytes& b, const char* name = "f.dat") {
    kvtest::WriteBytes(dir.File(name), b);
    return name;
  }
};

// ---------------------------------------------------------------- options

TEST_F(RecordsTest, OptionDefaultsAndAMissingFile) {
  cOptionData o;
  EXPECT_EQ(o.m_nPalette, 0);
  EXPECT_EQ(o.m_bMusic, 1);
  EXPECT_EQ(o.m_nVolume, 7);
  EXPECT_EQ(o.m_nRankingMode, 0);
  EXPECT_EQ(o.m_strRankingName, "aaa");
  // A missing file is no error for the caller to repair: the load returns false and the defaults
  // stay in place.
  EXPECT_FALSE(o.LoadOptions("user_data\\Option.dat"));
  EXPECT_EQ(o.m_nVolume, 7);
  EXPECT_EQ(o.m_strRankingName, "aaa");
}

TEST_F(RecordsTest, OptionFileAsStored) {
  ByteBuilder f;
  // Layout: version 744, the member count 4 and its four values, then the string count 1 and the
  // string. Palette, music, volume and ranking mode follow in that order.
  f.U32(744).U32(4).I32(5).I32(0).I32(10).I32(3).U32(1).Str("ABC");
  cOptionData o;
  ASSERT_TRUE(o.LoadOptions(Write(f.b)));
  EXPECT_EQ(o.m_nPalette, 5);
  EXPECT_EQ(o.m_bMusic, 0);
  EXPECT_EQ(o.m_nVolume, 10);
  EXPECT_EQ(o.m_nRankingMode, 3);
  EXPECT_EQ(o.m_strRankingName, "ABC");
  // Saving what was just loaded has to give identical bytes, which pins the order, the counts and
  // the version written at the front.
  ASSERT_TRUE(o.SaveOptions("again.dat"));
  EXPECT_EQ(kvtest::ReadBytes(dir.File("again.dat")), f.b);
}

TEST_F(RecordsTest, OptionValuesOutsideTheirRangesAreClamped) {
  struct Case {
    int32_t in[4];
    int32_t want[4];
  };
  // The rows give the ranges: palette 0 to 23, music 0 to 1, volume 0 to 10, ranking mode 0 to 3.
  // The first row is one above each upper end, the second lies below zero. The lowest int is
  // written as a subtraction because 2147483648 alone does not fit in an int.
  const Case cases[] = {
      {{24, 2, 11, 4}, {23, 1, 10, 3}},
      {{-1, -1, -5, -2147483647 - 1}, {0, 0, 0, 0}},
      {{2147483647, 1, 7, 2}, {23, 1, 7, 2}},
  };
  for (const Case& c : cases) {
    ByteBuilder f;
    f.U32(744).U32(4);
    for (int32_t v : c.in) f.I32(v);
    f.U32(1).Str("x");
    cOptionData o;
    ASSERT_TRUE(o.LoadOptions(Write(f.b)));
    EXPECT_EQ(o.m_nPalette, c.want[0]);
    EXPECT_EQ(o.m_bMusic, c.want[1]);
    EXPECT_EQ(o.m_nVolume, c.want[2]);
    EXPECT_EQ(o.m_nRankingMode, c.want[3]);
  }
}

TEST_F(RecordsTest, ADamagedOptionFileKeepsTheOptions) {
  ByteBuilder f;
  f.U32(744).U32(4).I32(5).I32(0);  // cut inside the members
  cOptionData o;
  // The 5 and the 0 are present in the file, yet neither may reach the record: a load that fails
  // partway leaves palette 0 and music 1, not a mixture.
  EXPECT_FALSE(o.LoadOptions(Write(f.b)));
  EXPECT_EQ(o.m_nPalette, 0);
  EXPECT_EQ(o.m_bMusic, 1);
}

// The file: the member count says 5, one member too many. It once
// closed the game at every start; now it is read as absent.
TEST_F(RecordsTest, AnOptionFileWithASurplusMemberIsSetAside) {
  ByteBuilder f;
  // Apart from the count, these are the bytes that OptionFileAsStored accepts, so the 5 alone
  // causes the refusal.
  f.U32(744).U32(5).I32(5).I32(0).I32(10).I32(3).U32(1).Str("ABC");
  cOptionData o;
  EXPECT_FALSE(o.LoadOptions(Write(f.b, "Option.dat")));
  EXPECT_FALSE(ClosePosted());
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(o.m_nPalette, 0);
  EXPECT_EQ(o.m_nVolume, 7);
  EXPECT_EQ(o.m_strRankingName, "aaa");
  // Setting aside is a rename: the old name is free again, and the unchanged bytes remain under
  // the .damaged name.
  EXPECT_FALSE(std::filesystem::exists(dir.File("Option.dat")));
  EXPECT_EQ(kvtest::ReadBytes(dir.File("Option.dat.damaged")), f.b);
  const Bytes log = kvtest::ReadBytes(dir.File("log.txt"));
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("Option.dat : damaged, read as absent; kept as Option.dat.damaged"), std::string::npos)
      << text;
  // The defaults save again, and the next start reads them.
  ASSERT_TRUE(o.SaveOptions("Option.dat"));
  cOptionData again;
  EXPECT_TRUE(again.LoadOptions("Option.dat"));
}

// ---------------------------------------------------------------- replay

TEST_F(RecordsTest, ReplayRecordsRunsAndPlaysThemBack) {
  cReplayData r;
  // Directions and buttons are logged separately as runs. Directions 1, 1, 1, 2 become words {1,
  // 2} with runs {3, 1}, while the unchanged button word 0 becomes one run of 4. Both logs add up
  // to the same four frames.
  const uint16_t dirs[] = {1, 1, 1, 2};
  for (uint16_t d : dirs) r.RecordFrame(d, 0);
  EXPECT_EQ(r.m_DirectionWords, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(r.m_DirectionRuns, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(r.m_ButtonWords, (std::vector<uint16_t>{0}));
  EXPECT_EQ(r.m_ButtonRuns, (std::vector<int32_t>{4}));

  r.m_nSeed = 1234;
  ASSERT_TRUE(r.SaveFile("r.dat"));
  // u32 744, u32 1, seed, u32 0; words 2+2*2, 2+2*1... as stored.
  ByteBuilder want;
  // The four lists follow the seed as direction words, button words, direction runs, button runs,
  // each with its own count in front. Words take 16 bits and runs 32.
  want.U32(744).U32(1).I32(1234).U32(0).U32(2).U16(1).U16(2).U32(1).U16(0).U32(2).I32(3).I32(1).U32(1).I32(4);
  EXPECT_EQ(kvtest::ReadBytes(dir.File("r.dat")), want.b);

  cReplayData p;
  ASSERT_TRUE(p.LoadFile("r.dat"));
  EXPECT_EQ(p.m_nSeed, 1234);
  for (uint16_t d : dirs) {
    // 99 occurs in neither log, so a PlayFrame that returned 0 without filling its outputs would
    // be noticed.
    uint16_t gotD = 99, gotB = 99;
    ASSERT_EQ(p.PlayFrame(&gotD, &gotB), 0);
    EXPECT_EQ(gotD, d);
    EXPECT_EQ(gotB, 0);
  }
  // The fifth call finds the four frames used up: it returns 1 and leaves the caller's direction
  // as it was.
  uint16_t gotD = 77, gotB = 77;
  EXPECT_EQ(p.PlayFrame(&gotD, &gotB), 1);
  EXPECT_EQ(gotD, 77);
}

TEST_F(RecordsTest, ReplayEndsWithTheShorterLog) {
  cReplayData r;
  // Directions cover 2 frames and buttons 2 + 3 = 5. The third call returns 1 although three
  // button frames remain.
  r.m_DirectionWords = {5};
  r.m_DirectionRuns = {2};
  r.m_ButtonWords = {1, 2};
  r.m_ButtonRuns = {2, 3};
  uint16_t d, b;
  EXPECT_EQ(r.PlayFrame(&d, &b), 0);
  EXPECT_EQ(r.PlayFrame(&d, &b), 0);
  EXPECT_EQ(r.PlayFrame(&d, &b), 1);
}

TEST_F(RecordsTest, ReplayLogsThatDoNotPairUpAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint16_t> dirWords;
    std::vector<int32_t> dirRuns;
    bool ok;
  };
  // Each word needs exactly one run, and each run must be at least 1. The button log is valid in
  // every row, so the direction log decides. The empty row passes beside a button log of 4 frames:
  // the two logs need not be equally long.
  const Case cases[] = {
      {"pairs", {1, 2}, {3, 1}, true},      {"fewer runs", {1, 2}, {3}, false},
      {"more runs", {1}, {3, 1}, false},    {"a run of 0", {1, 2}, {3, 0}, false},
      {"a negative run", {1}, {-4}, false}, {"empty", {}, {}, true},
  };
  for (const Case& c : cases) {
    ByteBuilder f;
    f.U32(744).U32(1).I32(9).U32(0);
    f.U32(static_cast<uint32_t>(c.dirWords.size()));
    for (uint16_t w : c.dirWords) f.U16(w);
    f.U32(1).U16(0);
    f.U32(static_cast<uint32_t>(c.dirRuns.size()));
    for (int32_t v : c.dirRuns) f.I32(v);
    f.U32(1).I32(4);
    cReplayData r;
    EXPECT_EQ(r.LoadFile(Write(f.b)), c.ok) << c.what;
    // Holds after a refused load too: the record stays consistent and has no frame to play.
    EXPECT_TRUE(r.IsConsistent()) << c.what;
    uint16_t d, b;
    if (!c.ok) {
      EXPECT_EQ(r.PlayFrame(&d, &b), 1) << c.what;
    }
  }
}

TEST_F(RecordsTest, ReplayClear) {
  cReplayData r;
  r.m_nSeed = 5;
  r.RecordFrame(1, 2);
  uint16_t d, b;
  // Playing the recorded frame uses it up, so the checks below cover the playback position as well
  // as the logs.
  r.PlayFrame(&d, &b);
  EXPECT_EQ(r.Clear(), 0);
  EXPECT_EQ(r.m_nSeed, 0);
  EXPECT_TRUE(r.m_DirectionWords.empty());
  EXPECT_TRUE(r.m_ButtonRuns.empty());
  EXPECT_EQ(r.m_nDirectionCursor, 0);
  EXPECT_EQ(r.m_nButtonUsed, 0);
}

// ---------------------------------------------------------------- ranking

TEST_F(RecordsTest, NewRankingHasFiveListsOfTwentyPlaces) {
  cRankingData r;
  ASSERT_EQ(r.m_Lists.size(), 5u);
  // List 2 is the odd one out, where the lower score wins.
  const int32_t order[] = {1, 1, 0, 1, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.m_Lists[i].m_bHigherIsBetter, order[i]);
    EXPECT_EQ(r.m_Lists[i].m_Entries.size(), 20u);
  }
}

TEST_F(RecordsTest, RankingFileRoundTripAndLayout) {
  cRankingData r;
  r.m_Lists[0].Insert("ABC", 500);
  ASSERT_TRUE(r.SaveFile("k.rkg"));
  Bytes b = kvtest::ReadBytes(dir.File("k.rkg"));
  // version, no members, no strings, 5 lists; list 0: 1 member (1), 0 strings,
  // 20 entries; entry 0: 2 members (1, 500), 1 string "ABC".
  ByteBuilder head;
  head.U32(744).U32(0).U32(0).U32(5).U32(1).I32(1).U32(0).U32(20).U32(2).I32(1).I32(500).U32(1).Str("ABC");
  ASSERT_GE(b.size(), head.b.size());
  EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(head.b.size())), head.b);
  // Every other entry: 2 members (0, 0), 1 string, empty.
  EXPECT_EQ(b.size(), head.b.size() + 19 * 20 + 4 * (16 + 20 * 20));
  cRankingData e;
  ASSERT_TRUE(e.LoadFile("k.rkg"));
  EXPECT_EQ(e.m_Lists[0].m_Entries[0].m_strName, "ABC");
  EXPECT_EQ(e.m_Lists[0].m_Entries[0].m_nScore, 500);
  EXPECT_EQ(e.m_Lists[2].m_bHigherIsBetter, 0);
}

TEST_F(RecordsTest, OldRankingFileGetsFiveLists) {
  // Version 180, three lists of two places, all ordered lower-is-better.
  ByteBuilder f;
  f.U32(180).U32(0).U32(0).U32(3);
  for (int i = 0; i < 3; ++i) {
    f.U32(1).I32(0).U32(0).U32(2);
    // The first place of each list is used and scores 10, 11 or 12, so a score tells which list it
    // came from. The second place is unused.
    f.U32(2).I32(1).I32(10 + i).U32(1).Str("n");
    f.U32(2).I32(0).I32(0).U32(1).Str("");
  }
  cRankingData r;
  ASSERT_TRUE(r.LoadFile(Write(f.b)));
  ASSERT_EQ(r.m_Lists.size(), 5u);
  EXPECT_EQ(r.m_Lists[0].m_Entries.size(), 2u);  // counts taken from the file
  EXPECT_EQ(r.m_Lists[2].m_Entries[0].m_nScore, 12);
  EXPECT_EQ(r.m_Lists[3].m_Entries.size(), 20u);
  EXPECT_EQ(r.m_Lists[0].m_bHigherIsBetter, 0);
  EXPECT_EQ(r.m_Lists[3].m_bHigherIsBetter, 1);
  EXPECT_EQ(r.m_Lists[4].m_bHigherIsBetter, 1);

  // From 181 the lists are taken as stored, and the missing ones come empty
  // in their usual order.
  f.b[0] = 181;
  // Both version numbers fit in the lowest byte, so changing byte 0 leaves the rest of the file
  // the same.
  cRankingData n;
  ASSERT_TRUE(n.LoadFile(Write(f.b)));
  ASSERT_EQ(n.m_Lists.size(), 5u);
  EXPECT_EQ(n.m_Lists[0].m_Entries.size(), 2u);
  EXPECT_EQ(n.m_Lists[2].m_bHigherIsBetter, 0);
  EXPECT_EQ(n.m_Lists[2].m_Entries[0].m_nScore, 12);
  EXPECT_EQ(n.m_Lists[3].m_Entries.size(), 20u);
  EXPECT_EQ(n.m_Lists[3].m_bHigherIsBetter, 1);
  EXPECT_EQ(n.m_Lists[4].m_bHigherIsBetter, 1);
}

TEST_F(RecordsTest, RankingInsertKeepsTheLengthAndOlderEqualResultsAbove) {
  cRankingList higher;
  higher.m_bHigherIsBetter = 1;
  higher.m_Entries.resize(3);
  higher.Insert("a", 50);
  higher.Insert("b", 70);
  higher.Insert("c", 50);  // equal: below the older one
  ASSERT_EQ(higher.m_Entries.size(), 3u);
  EXPECT_EQ(higher.m_Entries[0].m_strName, "b");
  EXPECT_EQ(higher.m_Entries[1].m_strName, "a");
  EXPECT_EQ(higher.m_Entries[2].m_strName, "c");
  // The places now hold 70, 50, 50. Another 50 does not beat the last one, so there is no position
  // for it and -1 comes back.
  EXPECT_EQ(higher.FindInsertPos(50), -1);
  higher.Insert("d", 10);  // earns no place
  EXPECT_EQ(higher.m_Entries[2].m_strName, "c");

  // A new list has 20 places and the lower-is-better order. Its unused places store score 0, which
  // would beat 900 and 300 if scores alone counted, so the used flag has to rank them last.
  cRankingList lower;  // times: smaller is better
  lower.Insert("x", 900);
  lower.Insert("y", 300);
  EXPECT_EQ(lower.m_Entries[0].m_nScore, 300);
  EXPECT_EQ(lower.m_Entries.size(), 20u);

  lower.m_bHigherIsBetter = 1;
  // Besides the length, this puts the order back to lower-is-better. A caller that wants the other
  // order must set the flag afterwards.
  lower.ResizeTo20();
  EXPECT_EQ(lower.m_bHigherIsBetter, 0);
  EXPECT_EQ(lower.m_Entries.size(), 20u);
}

TEST_F(RecordsTest, RankingPaths) {
  std::string path;
  // The folders in front of the name are dropped and "rkg" is appended directly, so the name
  // passed in must bring its own final dot.
  ASSERT_TRUE(MakeRankingPath(path, 0, "data\\stg4\\stage3."));
  EXPECT_EQ(path, "user_data\\story\\stage3.rkg");
  ASSERT_TRUE(MakeRankingPath(path, 1, "c01."));
  EXPECT_EQ(path, "user_data\\challenge\\c01.rkg");
  ASSERT_TRUE(MakeRankingPath(path, 2, "x."));
  EXPECT_EQ(path, "user_data\\free\\x.rkg");
  // An unknown mode must return false without touching the caller's path.
  path = "kept";
  EXPECT_FALSE(MakeRankingPath(path, 3, "x."));
  EXPECT_FALSE(MakeRankingPath(path, -1, "x."));
  EXPECT_EQ(path, "kept");
}

TEST_F(RecordsTest, RankingFilesLoadOrFallBackToDefaults) {
  cRankingData r;
  r.m_Lists[1].Insert("Q", 3);
  ASSERT_TRUE(SaveRankingFile(r, 0, "s."));
  cRankingData e;
  EXPECT_TRUE(LoadRankingFile(e, 0, "s."));
  EXPECT_EQ(e.m_Lists[1].m_Entries[0].m_strName, "Q");
  // Unlike the options, a failed ranking load does not keep the old values: the "Q" loaded above
  // is replaced by the defaults.
  EXPECT_FALSE(LoadRankingFile(e, 3, "s."));
  EXPECT_EQ(e.m_Lists[1].m_Entries[0].m_bUsed, 0);
  // A damaged file gives the defaults too.
  Bytes b = kvtest::ReadBytes(dir.File("user_data/story/s.rkg"));
  b.resize(b.size() / 2);
  kvtest::WriteBytes(dir.File("user_data/story/s.rkg"), b);
  // With the lists emptied first, the five found afterwards can only come from the fallback.
  e.m_Lists.clear();
  EXPECT_FALSE(LoadRankingFile(e, 0, "s."));
  EXPECT_EQ(e.m_Lists.size(), 5u);
}

// A ranking record has no members: a head that counts one is damaged. It
// once ended the game when a new story opened the world map.
TEST_F(RecordsTest, ARankingFileWithADamagedHeadIsSetAside) {
  cRankingData r;
  r.m_Lists[1].Insert("Q", 3);
  ASSERT_TRUE(SaveRankingFile(r, 0, "s."));
  Bytes b = kvtest::ReadBytes(dir.File("user_data/story/s.rkg"));
  // Bytes 0 to 3 hold the version and bytes 4 to 7 the member count, so this turns the count from
  // 0 into 1.
  b[4] = 1;
  kvtest::WriteBytes(dir.File("user_data/story/s.rkg"), b);
  cRankingData e;
  EXPECT_FALSE(LoadRankingFile(e, 0, "s."));
  EXPECT_FALSE(ClosePosted());
  EXPECT_TRUE(boxes.Boxes().empty());
  ASSERT_EQ(e.m_Lists.size(), 5u);
  EXPECT_EQ(e.m_Lists[1].m_Entries[0].m_bUsed, 0);
  EXPECT_EQ(kvtest::ReadBytes(dir.File("user_data/story/s.rkg.damaged")), b);
  EXPECT_FALSE(std::filesystem::exists(dir.File("user_data/story/s.rkg")));
}

TEST_F(RecordsTest, PaddedNumbers) {
  struct Case {
    int32_t v;
    int width, keep, plus;
    const char* want;
  };
  // The width counts digits without the sign, so -5 at width 3 gives "-005". It is a minimum: 123
  // at width 2 is not cut. keep selects zeros instead of blanks as padding, and plus marks zero as
  // well. The lowest int is included because its positive value does not fit in 32 bits.
  const Case cases[] = {
      {7, 2, 1, 0, "07"},    {7, 2, 0, 0, " 7"},
      {0, 3, 0, 0, "  0"},   {123, 2, 1, 0, "123"},
      {-5, 3, 1, 0, "-005"}, {5, 0, 1, 1, "+5"},
      {0, 1, 1, 1, "+0"},    {-2147483647 - 1, 0, 1, 0, "-2147483648"},
  };
  for (const Case& c : cases) {
    std::string out;
    IntToPaddedText(out, c.v, c.width, c.keep, c.plus);
    EXPECT_EQ(out, c.want) << c.v;
  }
  // Zero counts as one digit, and a minus sign is not counted.
  EXPECT_EQ(DigitCount(0), 1);
  EXPECT_EQ(DigitCount(-10), 2);
  EXPECT_EQ(DigitCount(2147483647), 10);
}

}  // namespace
