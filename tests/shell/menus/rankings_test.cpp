// Rankings as the menus use them: places earned and insertion, the ranking
// file through LoadRankingFile (defaults, old versions, damaged files), the
// paths, the number texts, and the layout of a category and of the result
// panel as a log of drawing steps.
#include "play/display/rankings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/checked.h"
#include "core/log.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "project/stage_data.h"
#include "support/byte_builder.h"
#include "support/posted_close.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;
using kvtest::ByteBuilder;

// Fills the places from the top, in the order given and without sorting, so the caller passes the
// scores best first. The remaining places stay unused. More scores than the list has places would
// write past its end.
cRankingList ListOf(int higher, std::vector<int32_t> used) {
  cRankingList l;
  l.m_bHigherIsBetter = higher;
  for (size_t i = 0; i < used.size(); ++i) {
    l.m_Entries[i].m_bUsed = 1;
    l.m_Entries[i].m_nScore = used[i];
    l.m_Entries[i].m_strName = "old";
  }
  return l;
}

// A new value goes above the first entry it strictly beats, or else into the first empty place. So
// 500 among 900, 500 and 300 gets index 2, below the older 500. With times the lower one wins: 600
// goes between 500 and 700, and 900 after 100 and 200 takes the empty index 2. In a full list of
// 1000s another 1000 beats nothing and gets -1, while a time of 999 gets 0.
TEST(RankingPlaceTest, PlacesEarnedAndInsertion) {
  struct Case {
    const char* name;
    int higher;
    std::vector<int32_t> used;
    int32_t value;
    int wantPlace;
  };
  const std::vector<int32_t> full(20, 1000);
  const Case cases[] = {
      {"an equal score stays below the older one", 1, {900, 500, 300}, 500, 2},
      {"a clear time between two", 0, {500, 700}, 600, 1},
      {"the first registration", 1, {}, 5, 0},
      {"a time worse than all takes the first empty place", 0, {100, 200}, 900, 2},
      {"a full list the value beats nothing of", 1, full, 1000, -1},
      {"a full list of times beaten by a faster one", 0, full, 999, 0},
  };
  for (const Case& c : cases) {
    cRankingList l = ListOf(c.higher, c.used);
    EXPECT_EQ(l.FindInsertPos(c.value), c.wantPlace) << c.name;
    // Insert moves entries down, so the old order is kept for comparing.
    const cRankingList before = l;
    // Called for a place of -1 too, where it must leave the names as they were.
    l.Insert("NEW", c.value);
    // Inserting into a full list drops the last entry, so the list does not grow.
    ASSERT_EQ(l.m_Entries.size(), 20u) << c.name;
    if (c.wantPlace < 0) {
      for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(l.m_Entries[i].m_strName, before.m_Entries[i].m_strName) << c.name;
      continue;
    }
    EXPECT_EQ(l.m_Entries[c.wantPlace].m_strName, "NEW") << c.name;
    EXPECT_EQ(l.m_Entries[c.wantPlace].m_nScore, c.value) << c.name;
    EXPECT_EQ(l.m_Entries[c.wantPlace].m_bUsed, 1) << c.name;
    // The entry that held the place must now be one below. The last place has none below it.
    if (c.wantPlace + 1 < 20) {
      EXPECT_EQ(l.m_Entries[c.wantPlace + 1].m_nScore, before.m_Entries[c.wantPlace].m_nScore) << c.name;
    }
  }
}

// A working folder with the ranking folders, a log and a message window (a
// bad index posts WM_CLOSE to it).
class RankingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loading and saving depend on this global, so each test starts from the current version.
    g_DataVersion = kCurrentDataVersion;
    g_hWnd = os::CreateMessageWindow();
    CreateLogFile(dir.File("log.txt"));
    os::SetMessageBoxProvider(&boxes);
    for (const char* d : {"user_data", "user_data/story", "user_data/challenge", "user_data/free"})
      ::mkdir(dir.File(d).c_str(), 0755);
  }
  void TearDown() override {
    os::SetMessageBoxProvider(nullptr);
    // The exchange clears the global first, so nothing can post to a window that is being
    // destroyed.
    os::DestroyMessageWindow(g_hWnd.exchange(nullptr));
  }
  // Loads the bytes as the story ranking of stage "s." into a record that
  // held a result before.
  bool Load(const Bytes& b, cRankingData& r) {
    kvtest::WriteBytes(dir.File("user_data/story/s.rkg"), b);
    r.m_Lists[0].Insert("was", 1);
    // The key ends in a dot and the extension is added to it, which leads to the file s.rkg
    // written above.
    return LoadRankingFile(r, 0, "data\\stg4\\s.");
  }
  // Defaults are five lists of 20 unused places. The third list, the clear times, is the one where
  // lower is better. The failing ASSERT lines leave only this helper, not the test that called it.
  static void ExpectDefaults(const cRankingData& r, const char* what) {
    ASSERT_EQ(r.m_Lists.size(), 5u) << what;
    const int32_t order[] = {1, 1, 0, 1, 1};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(r.m_Lists[i].m_bHigherIsBetter, order[i]) << what;
      ASSERT_EQ(r.m_Lists[i].m_Entries.size(), 20u) << what;
      for (const cRankingEntry& e : r.m_Lists[i].m_Entries) EXPECT_EQ(e.m_bUsed, 0) << what;
    }
  }
  // Builds the 16-byte file head: version, two zeros and the number of lists.
  static ByteBuilder Head(uint32_t version, uint32_t lists) {
    ByteBuilder b;
    b.U32(version).U32(0).U32(0).U32(lists);
    return b;
  }
  // Writes one list as a 16-byte head followed by its entries, each of four numbers and a string.
  // A firstScore other than 0 makes the first entry a used one named ABC; with 0 all the entries
  // are unused, so a used entry scoring 0 cannot be made this way.
  static void AddList(ByteBuilder& b, int32_t higher, uint32_t entries, int32_t firstScore = 0) {
    b.U32(1).I32(higher).U32(0).U32(entries);
    for (uint32_t i = 0; i < entries; ++i) {
      if (i == 0 && firstScore)
        b.U32(2).I32(1).I32(firstScore).U32(1).Str("ABC");
      else
        b.U32(2).I32(0).I32(0).U32(1).Str("");
    }
  }
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd{dir.path()};
  os::RecordingMessageBoxProvider boxes;
};

TEST_F(RankingFileTest, DefaultFileRoundTrip) {
  cRankingData r;
  ASSERT_TRUE(SaveRankingFile(r, 2, "data\\stg4\\free1."));
  const Bytes b = kvtest::ReadBytes(dir.File("user_data/free/free1.rkg"));
  // Header 16, five lists of 16 and 20 empty entries of 20 bytes.
  EXPECT_EQ(b.size(), 2096u);
  // A list takes 16 + 20 x 20 = 416 bytes, five take 2080, and the head makes it 2096. The bytes
  // are compared as well, because the size alone would not show a swapped field.
  ByteBuilder want = Head(744, 5);
  for (int32_t higher : {1, 1, 0, 1, 1}) AddList(want, higher, 20);
  EXPECT_EQ(b, want.b);
  cRankingData e;
  // With no lists to start from, the five checked below can only come from the load.
  e.m_Lists.clear();
  EXPECT_TRUE(LoadRankingFile(e, 2, "data\\stg4\\free1."));
  ExpectDefaults(e, "read back");

  // A name counts its terminating zero.
  r.m_Lists[1].Insert("AB", 77);
  ASSERT_TRUE(SaveRankingFile(r, 2, "data\\stg4\\free1."));
  // Only the name changes the size: "AB" and its zero are 3 bytes, while the score and the used
  // flag overwrite numbers already there.
  EXPECT_EQ(kvtest::ReadBytes(dir.File("user_data/free/free1.rkg")).size(), 2096u + 3);
  ASSERT_TRUE(LoadRankingFile(e, 2, "data\\stg4\\free1."));
  EXPECT_EQ(e.m_Lists[1].m_Entries[0].m_strName, "AB");
  EXPECT_EQ(e.m_Lists[1].m_Entries[0].m_nScore, 77);
}

// The three stored lists keep their places as score, time left and clear time, and the lists at 3
// and 4 are added empty behind them. Load puts a result into the first list beforehand, so finding
// 900 there shows that the file replaced it.
TEST_F(RankingFileTest, OldFileOfThreeListsGetsTheHpAndSpRankings) {
  ByteBuilder b = Head(150, 3);
  AddList(b, 1, 20, 900);
  AddList(b, 1, 20);
  AddList(b, 0, 20, 6543);
  cRankingData r;
  ASSERT_TRUE(Load(b.b, r));
  ASSERT_EQ(r.m_Lists.size(), 5u);
  EXPECT_EQ(r.m_Lists[0].m_Entries[0].m_nScore, 900);
  EXPECT_EQ(r.m_Lists[2].m_Entries[0].m_nScore, 6543);
  for (int i : {3, 4}) {
    EXPECT_EQ(r.m_Lists[i].m_bHigherIsBetter, 1) << i;
    EXPECT_EQ(r.m_Lists[i].m_Entries.size(), 20u) << i;
    EXPECT_EQ(r.m_Lists[i].m_Entries[0].m_bUsed, 0) << i;
  }
}

// The file supplies lists 0 and 1, and the load adds 2 to 4. Each added list needs the order of
// its own category: the clear times at 2 must rank low values first, or later insertions would go
// to the wrong place.
TEST_F(RankingFileTest, NewerFileWithFewerListsGetsTheMissingOnesEmpty) {
  ByteBuilder b = Head(744, 2);
  AddList(b, 1, 20, 42);
  AddList(b, 1, 3);  // place counts are taken as stored
  cRankingData r;
  ASSERT_TRUE(Load(b.b, r));
  ASSERT_EQ(r.m_Lists.size(), 5u);
  EXPECT_EQ(r.m_Lists[0].m_Entries[0].m_nScore, 42);
  EXPECT_EQ(r.m_Lists[1].m_Entries.size(), 3u);
  const int32_t order[] = {1, 1, 0, 1, 1};
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(r.m_Lists[i].m_bHigherIsBetter, order[i]) << i;
    EXPECT_EQ(r.m_Lists[i].m_Entries.size(), 20u) << i;
  }
  // Drawing any category then needs no fall-back access.
  for (int c = 0; c < 5; ++c) LayoutRankingList(CheckedAt(r.m_Lists, c), 0, 0, c, -1, {});
  // A bad index would have posted WM_CLOSE. The list of three places is laid out as well, so the
  // layout has to follow the stored number of places and not assume 20.
  EXPECT_FALSE(kvtest::DrainClosePosted());

  // Lists beyond five are kept.
  ByteBuilder seven = Head(744, 7);
  for (int i = 0; i < 7; ++i) AddList(seven, 1, 1);
  // Loads into the record that already holds five lists; the file's seven replace them.
  ASSERT_TRUE(Load(seven.b, r));
  EXPECT_EQ(r.m_Lists.size(), 7u);
}

// Every damaged file must make the load return false and leave the full defaults, not the lists
// read before the damage and not the result the record held. The counts in the first three cases
// claim far more than the bytes behind them can hold.
TEST_F(RankingFileTest, DamagedFilesGiveTheDefaults) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  ByteBuilder hugeLists = Head(744, 0x7FFFFFFF);
  AddList(hugeLists, 1, 20);
  ByteBuilder hugeEntries = Head(744, 5);
  hugeEntries.U32(1).I32(1).U32(0).U32(0xFFFFFFF0u);
  hugeEntries.U32(2).I32(1).I32(5).U32(1).Str("ABC");
  ByteBuilder hugeMembers = Head(744, 1);
  hugeMembers.U32(0x40000000).I32(1);
  // The head promises five lists and only one follows, so a load that kept the good part would
  // show up as a wrong number of lists or a leftover.
  ByteBuilder goodHead = Head(744, 5);
  AddList(goodHead, 1, 20);
  Bytes whole;
  {
    cRankingData r;
    r.m_Lists[0].Insert("XYZ", 5);
    r.SaveFile("whole.rkg");
    // Taken from a real save, so the cut below hits the layout the program writes. It keeps both
    // 16-byte heads and 18 bytes of the first entry, which ends two bytes into the string field
    // behind the four numbers.
    whole = kvtest::ReadBytes(dir.File("whole.rkg"));
  }
  const Case cases[] = {
      {"a list count far beyond the file", hugeLists.b},
      {"an entry count far beyond the file", hugeEntries.b},
      {"a member count far beyond the file", hugeMembers.b},
      {"a file cut after its first list", goodHead.b},
      {"a file cut inside a name", Bytes(whole.begin(), whole.begin() + 16 + 16 + 18)},
      {"only a version", Bytes{0xE8, 0x02, 0, 0}},
      {"an empty file", Bytes{}},
  };
  for (const Case& c : cases) {
    // A new record for each case, so that none can pass on the defaults left by the one before.
    cRankingData r;
    EXPECT_FALSE(Load(c.bytes, r)) << c.name;
    ExpectDefaults(r, c.name);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << "nothing is reported";
}

// Modes 0, 1 and 2 lead to the story, challenge and free folders. From the key only the part after
// the last backslash is used, and "rkg" follows its closing dot: "data\stg4\sub\x." in mode 2
// gives "user_data\free\x.rkg". Modes 3 and 4 have no ranking file.
TEST_F(RankingFileTest, PathsByPlayMode) {
  struct Case {
    int mode;
    const char* key;
    bool ok;
    const char* want;
  };
  const Case cases[] = {
      {1, "data\\stg4\\c03.", true, "user_data\\challenge\\c03.rkg"},
      {0, "data\\stg4\\w1.", true, "user_data\\story\\w1.rkg"},
      {2, "data\\stg4\\sub\\x.", true, "user_data\\free\\x.rkg"},
      {2, "ソ.", true, "user_data\\free\\ソ.rkg"},  // 0x5C as a trail byte is no separator
      {3, "data\\stg4\\c03.", false, "kept"},
      {4, "c03.", false, "kept"},
  };
  for (const Case& c : cases) {
    // A refused mode must leave the caller's string alone, which this text shows.
    std::string path = "kept";
    EXPECT_EQ(MakeRankingPath(path, c.mode, c.key), c.ok) << c.key;
    EXPECT_EQ(path, c.want) << c.key;
  }
  // A replay keeps no rankings: the defaults, whatever was there.
  cRankingData r;
  r.m_Lists[0].Insert("was", 1);
  // The return value is false, yet the record is reset, so a caller can go on using it without
  // checking.
  EXPECT_FALSE(LoadRankingFile(r, 3, "data\\stg4\\c03."));
  ExpectDefaults(r, "replay");
  EXPECT_FALSE(SaveRankingFile(r, 3, "data\\stg4\\c03."));
}

TEST(RankingNumberTextTest, DigitsPaddedNumbersAndTimes) {
  // The minus sign is not counted: -10 has two digits. The smallest int32_t is in the list because
  // its positive counterpart does not fit the type; it is written as a subtraction for the same
  // reason.
  const std::pair<int32_t, int> digits[] = {
      {0, 1}, {9, 1}, {10, 2}, {-10, 2}, {999999, 6}, {2147483647, 10}, {-2147483647 - 1, 10}};
  for (auto [v, want] : digits) EXPECT_EQ(DigitCount(v), want) << v;

  struct Padded {
    int32_t v;
    int width, keep, plus;
    const char* want;
  };
  // The width covers the digits alone and the sign stands before the padding, so -7 in width 3
  // gives four characters, "-  7". With keep set the padding is zeros instead of spaces. A number
  // wider than the width is not cut, and zero still shows one digit and takes a plus when asked.
  const Padded padded[] = {
      {42, 5, 0, 0, "   42"}, {42, 5, 1, 0, "00042"},    {42, 0, 1, 1, "+42"}, {0, 3, 0, 0, "  0"},
      {-7, 3, 0, 0, "-  7"},  {12345, 3, 1, 0, "12345"}, {0, 0, 0, 1, "+0"},
  };
  for (const Padded& p : padded) {
    std::string out;
    IntToPaddedText(out, p.v, p.width, p.keep, p.plus);
    EXPECT_EQ(out, p.want) << p.v << " in " << p.width;
  }

  // The value is in hundredths of a second: 6543 is 65.43 seconds, so one minute and 5.43. Minutes
  // have at least two digits and no upper limit: 2147483647 is 357913 minutes and 5647 hundredths.
  // A negative time carries the sign in each part, as division and remainder both round toward
  // zero.
  const std::pair<int32_t, const char*> times[] = {
      {6543, "01:05.43"},           {99, "00:00.99"},   {0, "00:00.00"},
      {600000, "100:00.00"},        {5999, "00:59.99"}, {-6543, "-01:-05.-43"},
      {2147483647, "357913:56.47"},
  };
  for (auto [t, want] : times) {
    std::string out;
    FormatCentiseconds(out, t);
    EXPECT_EQ(out, want) << t;
  }
}

// Drawing steps written out one per line, to compare as a log.
std::vector<std::string> Log(const cMenuDrawList& ops) {
  std::vector<std::string> lines;
  for (const cMenuDrawOp& op : ops) {
    // A text step with noPictureFont set is marked "plain", so the expected logs also fix which
    // texts avoid the picture font.
    switch (op.kind) {
      case cMenuDrawOp::kFrame:
        lines.push_back(FormatUnbounded("frame %d,%d %dx%d", op.x, op.y, op.w, op.h));
        break;
      case cMenuDrawOp::kText:
        lines.push_back(FormatUnbounded("text %d,%d%s %s", op.x, op.y, op.noPictureFont ? " plain" : "",
                                        op.text.c_str()));
        break;
      case cMenuDrawOp::kCell:
        lines.push_back(FormatUnbounded("cell %d,%d from %d,%d", op.x, op.y, op.cell.x, op.cell.y));
        break;
    }
  }
  return lines;
}

// Every mode has its ranking on but no category counted, so each test enables just those it needs
// and the layout can be traced to them. Texts 5 to 9 are the labels of the five categories in
// order, and 24 is the hint. The saved totals have different lengths, which makes the widths of
// the result panel differ from case to case.
class RankingLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_SystemData.SetDefaults();
    g_SystemData.m_Texts[5] = "SCORE";
    g_SystemData.m_Texts[6] = "LEFT";
    g_SystemData.m_Texts[7] = "クリア時間";
    g_SystemData.m_Texts[8] = "HP";
    g_SystemData.m_Texts[9] = "SP";
    g_SystemData.m_Texts[24] = "hint";
    for (auto& mode : g_SystemData.m_Rankings) {
      mode.m_bRanking = 1;
      mode.m_Categories.assign(5, 0);
    }
    g_StageData.m_ResultTotals.assign(5, 1);
    save_.m_nTotalScore = 12345;
    save_.m_nTotalTimeLeft = 87;
    save_.m_nTotalClearTime = 6543;
    save_.m_nTotalHP = 3;
    save_.m_nTotalSP = 0;
  }
  // The settings are global, so categories enabled here would otherwise reach later tests.
  void TearDown() override { g_SystemData.SetDefaults(); }
  // Only adds categories; a test that wants fewer than before has to clear them itself.
  void Enable(int mode, std::vector<int> categories) {
    for (int c : categories) g_SystemData.m_Rankings[mode].m_Categories[c] = 1;
  }
  cSaveData save_;
};

// Rows are 16 pixels apart and keyed to the place, so the fifth place is drawn at 66 + 4 x 16 =
// 130 and the empty fourth leaves a gap. Scores end at the same x: 12000 starts at 244, 900 at 276
// and 7 at 308, all ending at 324. The badge argument 1 marks the second row, at y 82, and its
// cell comes last in the list.
TEST_F(RankingLayoutTest, ScoreCategoryWithTheHintAndABadge) {
  cRankingList l = ListOf(1, {12000, 900, 7});
  l.m_Entries[1].m_strName = "abc";
  l.m_Entries[1].m_bUsed = 1;
  l.m_Entries[4].m_bUsed = 1;  // a used place below empty ones is drawn in its own row
  l.m_Entries[4].m_nScore = 5;
  l.m_Entries[4].m_strName = "e";
  // Two categories, because the hint appears only when there is another one to turn to.
  Enable(0, {0, 2});
  EXPECT_EQ(Log(LayoutRankingList(l, 100, 50, 0, 1, {0, 0, 0})), (std::vector<std::string>{
                                                                     "frame 101,51 270x350",
                                                                     "text 100,50 ランキング    SCORE",
                                                                     "text 116,66 1",
                                                                     "text 164,66 plain old",
                                                                     "text 244,66 12000",
                                                                     "text 116,82 2",
                                                                     "text 164,82 plain abc",
                                                                     "text 276,82 900",
                                                                     "text 116,98 3",
                                                                     "text 164,98 plain old",
                                                                     "text 308,98 7",
                                                                     "text 116,130 5",
                                                                     "text 164,130 plain e",
                                                                     "text 308,130 5",
                                                                     "text 204,386 hint",
                                                                     "cell 100,82 from 16,48",
                                                                 }));
}

// The English flag changes the title word and takes its text off the picture font. The category
// label still comes from the settings, so it stays as set there. Values of category 2 are written
// as times.
TEST_F(RankingLayoutTest, EnglishClearTimesWithoutHintOrBadge) {
  cRankingList l = ListOf(0, {6543, 99});
  Enable(1, {2});  // one category only: no hint
  EXPECT_EQ(Log(LayoutRankingList(l, 0, 0, 2, -1, {1, 1, 0})), (std::vector<std::string>{
                                                                   "frame 1,1 270x350",
                                                                   "text 0,0 plain Ranking     クリア時間",
                                                                   "text 16,16 1",
                                                                   "text 64,16 plain old",
                                                                   "text 144,16 01:05.43",
                                                                   "text 16,32 2",
                                                                   "text 64,32 plain old",
                                                                   "text 144,32 00:00.99",
                                                               }));
  // A mode whose ranking is off counts no categories either.
  Enable(2, {0, 1, 2});
  g_SystemData.m_Rankings[2].m_bRanking = 0;
  // Eight steps are the frame, the title and three texts for each of the two used places; a hint
  // would make nine. Three enabled categories are not enough for it while the mode's ranking is
  // off.
  EXPECT_EQ(Log(LayoutRankingList(l, 0, 0, 2, -1, {2, 0, 0})).size(), 8u);
}

// The frame does not shrink with the list, and the title needs no entry to read from.
TEST_F(RankingLayoutTest, AListWithNoPlacesDrawsItsTitleOnly) {
  cRankingList empty(0);
  EXPECT_EQ(Log(LayoutRankingList(empty, 0, 0, 0, -1, {})),
            (std::vector<std::string>{"frame 1,1 270x350", "text 0,0 ランキング    SCORE"}));
}

// A row appears when both the mode and the stage count the category. The panel's width is the
// widest label plus the widest value plus three cells of 16 pixels. The clear time alone gives 5 +
// 8 + 3 = 16 cells, so 256. Score and SP give 5 + 5 + 3 = 13 cells, so 208. SP alone gives 2 + 1 +
// 3 = 6 cells, so 96. All values start in one column, one cell behind the widest label.
TEST_F(RankingLayoutTest, ResultPanelShowsWhatStageAndModeCount) {
  const std::vector<int32_t> noPlaces(5, -1);
  // Only the clear time: 8 value cells, the label's 5 characters.
  Enable(0, {2});
  EXPECT_EQ(
      Log(LayoutResultPanel(save_, {1, 1, 1, 1, 1}, 336, 224, noPlaces, {0, 0, 0})),
      (std::vector<std::string>{"frame 336,224 256x16", "text 352,224 クリア時間", "text 448,224 01:05.43"}));

  // Score and SP: the score's digits, the widest label.
  g_SystemData.m_Rankings[0].m_Categories.assign(5, 0);
  Enable(0, {0, 4});
  EXPECT_EQ(Log(LayoutResultPanel(save_, {1, 1, 1, 1, 1}, 0, 0, {-1, 2, -1, -1, -1}, {0, 0, 0})),
            (std::vector<std::string>{"frame 0,0 208x32", "text 16,0 SCORE", "text 112,0 12345",
                                      "text 16,16 SP", "text 112,16 0", "cell 0,0 from 16,48"}));

  // The stage's flag takes a category out.
  EXPECT_EQ(Log(LayoutResultPanel(save_, {0, 1, 1, 1, 1}, 0, 0, noPlaces, {0, 0, 0})),
            (std::vector<std::string>{"frame 0,0 96x16", "text 16,0 SP", "text 64,0 0"}));
  // Nothing counted: nothing drawn.
  EXPECT_TRUE(LayoutResultPanel(save_, {0, 1, 1, 1, 0}, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0}).empty());
}

// The last 1 in the braces marks free stage play, where the mode's empty categories no longer hide
// the rows. "LEFT" and the two digits of 87 give 4 + 2 + 3 = 9 cells, so 144. Places 0 and 4 both
// get the same badge cell, so the badge tells that a place was earned and not which one.
TEST_F(RankingLayoutTest, ResultPanelInFreeStagePlayFollowsTheStageAlone) {
  // The mode counts nothing; the stage counts time left and HP.
  const auto ops = LayoutResultPanel(save_, {0, 1, 0, 1, 0}, 10, 20, {-1, 0, -1, 4, -1}, {2, 0, 1});
  EXPECT_EQ(Log(ops), (std::vector<std::string>{"frame 10,20 144x32", "text 26,20 LEFT", "text 106,20 87",
                                                "text 26,36 HP", "text 106,36 3", "cell 10,20 from 16,48",
                                                "cell 10,36 from 16,48"}));
}

}  // namespace
