// The database set: its defaults, the ten files read over them, the failure
// of a missing file, and the tables built from the loaded lists.
#include "project/database_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/checked.h"
#include "database_fixtures.h"
#include "os/message_box.h"

using db_test::Bytes;
using db_test::ProjectDir;
using db_test::VersionScope;

namespace {

// Checks the database set by writing its lists to files, reading them into a second set and
// comparing, then builds frame and effect tables from lists held in memory. Tests that touch files
// use this fixture: it makes a temporary project folder the current one, so the relative database
// paths lead there, and it records message boxes. A test fills one set, WriteAll stores it at a
// chosen version, the test may damage a file, and LoadDatabases reads the result into another set.
// The tests of defaults and tables need no folder and run without the fixture.
class DatabaseSetTest : public ::testing::Test {
 protected:
  // Both the message box provider and g_bStripCR are global, so they are set before each test and
  // put back in TearDown; otherwise one test's settings would reach the next.
  void SetUp() override {
    os::SetMessageBoxProvider(&boxes_);
    oldStrip_ = g_bStripCR;
    g_bStripCR = 1;
  }
  void TearDown() override {
    // The provider is a pointer to a member of this fixture, so it has to be withdrawn before the
    // fixture object is destroyed.
    os::SetMessageBoxProvider(nullptr);
    g_bStripCR = oldStrip_;
  }

  // Writes every database from `set`'s lists.
  static void WriteAll(cDatabaseSet& set, int32_t version = 744) {
    // The version holds until WriteAll returns. A failed ASSERT below leaves this function alone,
    // not the calling test, which then goes on with whatever files were written.
    VersionScope scope(version);
    ASSERT_TRUE(SaveDatabaseFile(set.AnimeSets(), DatabaseFilePath(kDbAnimeSet)));
    ASSERT_TRUE(SaveDatabaseFile(set.Animes(), DatabaseFilePath(kDbAnime)));
    ASSERT_TRUE(SaveDatabaseFile(set.CharaExcs(), DatabaseFilePath(kDbCharaExc)));
    ASSERT_TRUE(SaveDatabaseFile(set.SwordTypes(), DatabaseFilePath(kDbSwordType)));
    ASSERT_TRUE(SaveDatabaseFile(set.Effects(), DatabaseFilePath(kDbEffect)));
    ASSERT_TRUE(SaveDatabaseFile(set.CharaEffects(), DatabaseFilePath(kDbCharaEffect)));
    ASSERT_TRUE(SaveDatabaseFile(set.ScrEffects(), DatabaseFilePath(kDbScrEffect)));
    ASSERT_TRUE(SaveDatabaseFile(set.Pictures(), DatabaseFilePath(kDbPicture)));
    ASSERT_TRUE(SaveDatabaseFile(set.Sounds(), DatabaseFilePath(kDbSound)));
    ASSERT_TRUE(SaveDatabaseFile(set.Bgms(), DatabaseFilePath(kDbBgm)));
  }

  // Three named entries in every list.
  static void FillThree(cDatabaseSet& set) {
    // A generic lambda, because the ten lists have different element types. Names are the tag plus
    // the index, so the last animation is "anime2" and a list read from the wrong file shows by
    // its tag.
    auto fill = [](auto& list, const char* tag) {
      list.resize(3);
      for (size_t i = 0; i < 3; ++i) list[i].m_sName = std::string(tag) + std::to_string(i);
    };
    fill(set.AnimeSets(), "set");
    fill(set.Animes(), "anime");
    fill(set.CharaExcs(), "exc");
    fill(set.SwordTypes(), "sword");
    fill(set.Effects(), "effect");
    fill(set.CharaEffects(), "chara");
    fill(set.ScrEffects(), "scr");
    fill(set.Pictures(), "pic");
    fill(set.Sounds(), "sound");
    fill(set.Bgms(), "bgm");
  }

  // Gives the texts of the recorded boxes in order and checks each caption on the way, so a test
  // that asks for the texts has the caption covered too.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (auto& b : boxes_.Boxes()) {
      texts.push_back(b.text);
      EXPECT_EQ(b.caption, "エラー");
    }
    return texts;
  }

  os::RecordingMessageBoxProvider boxes_;
  ProjectDir project_;
  int32_t oldStrip_ = 0;
};

// Lengths of the lists in eDatabaseList order, which is also the order in which LoadDatabases
// reads the files: animation sets, animations, character exceptions, sword types, effects,
// character effects, screen effects, pictures, sounds, music.
std::vector<int32_t> Counts(const cDatabaseSet& set) {
  std::vector<int32_t> c;
  for (int i = 0; i < kDatabaseFileCount; ++i) c.push_back(set.Count(static_cast<eDatabaseList>(i)));
  return c;
}

// ------------------------------------------------------------- defaults

TEST(DatabaseDefaults, TenListsWithTheirDefaultEntries) {
  cDatabaseSet set;
  // Animation sets and sword types start with one entry, the other eight lists with two. Later
  // tests depend on these numbers, since the readers load over the defaults.
  EXPECT_EQ(Counts(set), (std::vector<int32_t>{1, 2, 2, 1, 2, 2, 2, 2, 2, 2}));
  // The working copies stay empty until MakeEffectWorkingCopies is called; constructing the set
  // does not make them.
  EXPECT_TRUE(set.CharaEffectsWork().empty());
  EXPECT_TRUE(set.ScrEffectsWork().empty());
  EXPECT_TRUE(set.Members().empty());
  EXPECT_TRUE(set.Strings().empty());

  EXPECT_EQ(set.AnimeSets()[0].m_Animes.size(), 4u);
  EXPECT_EQ(set.Animes()[0].m_sName, "\x82\xC8\x82\xB5");                              // なし
  // The names are compared as Shift-JIS bytes. The closing A is written \x41 because a plain A
  // after \x93 would be taken as one more hex digit of that escape.
  EXPECT_EQ(set.Animes()[1].m_sName, "\x83\x41\x83\x4E\x83\x56\x83\x87\x83\x93\x41");  // アクションA
  for (auto& a : set.Animes()) {
    ASSERT_EQ(a.m_Frames.size(), 1u);
    EXPECT_EQ(a.m_Frames[0].m_nDuration, 1);
    EXPECT_EQ(a.m_bFlag, 1);
  }
  EXPECT_EQ(set.CharaExcs()[1].m_nCellSize, 0);
  EXPECT_EQ(set.SwordTypes()[0].m_Frames[0].m_nValue3, 1);
  EXPECT_EQ(set.SwordTypes()[0].m_Frames[0].m_nValue10, 1);
  EXPECT_EQ(set.Effects()[1].m_nCellWidth, 32);
  EXPECT_EQ(set.Effects()[1].m_nCellHeight, 32);
  // Entry 0 has kind 1 here as well. It becomes 0 only through the pass that follows a complete
  // load, or through ZeroEffectEntryKinds.
  for (auto& e : set.CharaEffects()) EXPECT_EQ(e.m_nKind, 1);
  for (auto& e : set.ScrEffects()) EXPECT_EQ(e.m_nKind, 1);
  EXPECT_EQ(set.Sounds()[1].m_sName, "");
  EXPECT_EQ(set.Bgms()[1].m_nValue, 0);
}

TEST(DatabaseDefaults, SetDefaultsEmptiesWhatWasLoaded) {
  cDatabaseSet set;
  // One list is made longer than its default and one shorter, so SetDefaults has to both cut and
  // refill; the working copies must go as well.
  set.Animes().resize(9);
  set.Sounds().clear();
  set.MakeEffectWorkingCopies();
  set.SetDefaults();
  EXPECT_EQ(Counts(set), (std::vector<int32_t>{1, 2, 2, 1, 2, 2, 2, 2, 2, 2}));
  EXPECT_TRUE(set.CharaEffectsWork().empty());
}

// Each list's count is its own list's length, whatever the others hold (the
// defaults give several lists the same length), and 0 outside the ten.
TEST(DatabaseDefaults, EachCountFollowsItsOwnList) {
  cDatabaseSet set;
  set.AnimeSets().resize(3);
  set.Animes().resize(4);
  set.CharaExcs().resize(5);
  set.SwordTypes().resize(6);
  set.Effects().resize(7);
  set.CharaEffects().resize(8);
  set.ScrEffects().resize(9);
  set.Pictures().resize(10);
  set.Sounds().resize(11);
  set.Bgms().resize(12);
  // With working copies present the two effect counts must still be 8 and 9, the lengths of the
  // lists themselves.
  set.MakeEffectWorkingCopies();
  EXPECT_EQ(Counts(set), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // The first value past the last list and the one before the first: both ends of the range check.
  EXPECT_EQ(set.Count(kDatabaseFileCount), 0);
  EXPECT_EQ(set.Count(static_cast<eDatabaseList>(-1)), 0);
}

TEST(DatabaseDefaults, PathsAreTheTenFilesOfTheDatabaseFolder) {
  EXPECT_EQ(DatabaseFilePath(kDbAnimeSet), "data\\database\\AnimeSet.dat");
  // The file name cannot be derived from the list's name: this one carries a Bmp_ prefix.
  EXPECT_EQ(DatabaseFilePath(kDbCharaExc), "data\\database\\Bmp_CharaExc.dat");
  EXPECT_EQ(DatabaseFilePath(kDbSound), "data\\database\\Sound.dat");
  EXPECT_EQ(DatabaseFilePath(kDbBgm), "data\\database\\Bgm.dat");
}

// ------------------------------------------------------------- loading

TEST_F(DatabaseSetTest, LoadsAllTenFilesAndClearsEntryZeroOfTheEffects) {
  cDatabaseSet written;
  FillThree(written);
  // Entry 0 is stored with kinds other than 0, so the zeros found after loading must come from the
  // set and not from the file. Entry 1 keeps its 5, which shows that the pass stops at entry 0.
  written.CharaEffects()[0].m_nKind = 5;
  written.ScrEffects()[0].m_nKind = 7;
  written.CharaEffects()[1].m_nKind = 5;
  WriteAll(written);

  cDatabaseSet set;
  ASSERT_TRUE(set.LoadDatabases());
  EXPECT_TRUE(Boxes().empty());
  // Round brackets make ten threes; braces would make a vector of the two numbers 10 and 3.
  EXPECT_EQ(Counts(set), (std::vector<int32_t>(10, 3)));
  EXPECT_EQ(set.AnimeSets()[2].m_sName, "set2");
  EXPECT_EQ(set.Bgms()[2].m_sName, "bgm2");
  EXPECT_EQ(set.CharaEffects()[0].m_nKind, 0);
  EXPECT_EQ(set.ScrEffects()[0].m_nKind, 0);
  EXPECT_EQ(set.CharaEffects()[1].m_nKind, 5);
}

TEST_F(DatabaseSetTest, MissingSoundFileNamesItAndLeavesTheLaterListsAtTheirDefaults) {
  cDatabaseSet written;
  FillThree(written);
  WriteAll(written);
  // Sound is the ninth of the ten files, so eight lists are read before the failure and the music
  // file, though present, comes after it.
  ASSERT_EQ(0, std::remove("data/database/Sound.dat"));

  cDatabaseSet set;
  EXPECT_FALSE(set.LoadDatabases());
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "data\\database\\Sound.dat のロードに失敗！");
  // The same message once as a literal and once as Shift-JIS bytes. Both must match, so the test
  // also notices if the source is compiled with another execution character set.
  EXPECT_EQ(boxes[0],
            "data\\database\\Sound.dat \x82\xCC\x83\x8D\x81\x5B\x83\x68\x82\xC9\x8E\xB8\x94\x73\x81\x49");
  // The first eight lists hold the three stored entries; sounds and music still have their two
  // defaults, because loading stops at the first file that fails.
  EXPECT_EQ(Counts(set), (std::vector<int32_t>{3, 3, 3, 3, 3, 3, 3, 3, 2, 2}));
  EXPECT_EQ(set.Pictures()[2].m_sName, "pic2");
  EXPECT_EQ(set.Sounds()[0].m_sName, "");
  EXPECT_EQ(set.Bgms()[1].m_sName, "");
  // The pass over the effects runs only after the tenth file.
  EXPECT_EQ(set.CharaEffects()[0].m_nKind, 1);
}

TEST_F(DatabaseSetTest, DamagedFileFailsTheLoadLikeAMissingOne) {
  cDatabaseSet written;
  FillThree(written);
  WriteAll(written);
  Bytes b = kvtest::ReadBytes("data/database/Effect.dat");
  // The count at the head of the file still says three entries, but the data now ends three bytes
  // early.
  b.resize(b.size() - 3);
  kvtest::WriteBytes("data/database/Effect.dat", b);

  cDatabaseSet set;
  EXPECT_FALSE(set.LoadDatabases());
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "data\\database\\Effect.dat のロードに失敗！");
  // Whatever was read stays usable.
  for (auto& e : set.Effects()) EXPECT_LE(e.m_Frames.size(), 1u);
}

TEST_F(DatabaseSetTest, ALyingCountCostsOnlyTheEntriesTheFileHolds) {
  cDatabaseSet written;
  WriteAll(written);
  // 1000 entries claimed, 8000 bytes of zeros after the count: every body
  // that can be read takes 12 bytes, so the file runs out long before.
  Bytes b = {0xE8, 0x02, 0, 0, 0xE8, 0x03, 0, 0};
  b.resize(b.size() + 8000, 0);
  kvtest::WriteBytes("data/database/AnimeSet.dat", b);
  cDatabaseSet set;
  EXPECT_FALSE(set.LoadDatabases());
  // 8000 / 12 is 666 with 8 bytes left over, so 666 entries are read whole and at most one more is
  // begun. A reader that trusted the count would leave 1000.
  EXPECT_LE(set.AnimeSets().size(), 8000u / 12u + 1u);
  EXPECT_GE(set.AnimeSets().size(), 8000u / 12u);
  for (auto& s : set.AnimeSets()) EXPECT_LE(s.m_Animes.size(), 4u);
}

TEST_F(DatabaseSetTest, ReadersKeepEntriesAlreadyThereAndAddTheirOwnDefaults) {
  cDatabaseSet written;
  // Version 160 stores no cell members: the two defaults keep cell size 0,
  // the added entry gets the reader's 2.
  written.CharaExcs().resize(3);
  // No loaded entry may show this 5: the file version has no place for it, so a 5 would mean that
  // the value was stored after all.
  for (auto& e : written.CharaExcs()) e.m_nCellSize = 5;
  WriteAll(written, 160);
  cDatabaseSet set;
  ASSERT_TRUE(set.LoadDatabases());
  ASSERT_EQ(set.CharaExcs().size(), 3u);
  EXPECT_EQ(set.CharaExcs()[0].m_nCellSize, 0);
  EXPECT_EQ(set.CharaExcs()[1].m_nCellSize, 0);
  EXPECT_EQ(set.CharaExcs()[2].m_nCellSize, 2);
}

TEST_F(DatabaseSetTest, AnimeFileCountDecidesTheList) {
  struct Row {
    size_t stored;
    size_t loaded;
  };
  // The new set starts with two animations. One stored entry cuts the list, three make it grow,
  // and none empties it, so the count in the file wins over the defaults each time.
  for (Row row : {Row{1, 1}, Row{3, 3}, Row{0, 0}}) {
    cDatabaseSet written;
    written.Animes().resize(row.stored);
    for (auto& a : written.Animes()) a.m_sName = "stored";
    WriteAll(written, 54);  // no value a, flag or b in the file
    cDatabaseSet set;
    // A value that neither the file nor the reader's default supplies, which tells an entry that
    // was kept from one that was made anew.
    for (auto& a : set.Animes()) a.m_bFlag = 7;  // defaults already there
    ASSERT_TRUE(set.LoadDatabases());
    ASSERT_EQ(set.Animes().size(), row.loaded);
    for (size_t i = 0; i < row.loaded; ++i) {
      EXPECT_EQ(set.Animes()[i].m_sName, "stored");
      // Loaded over the defaults: entries 0 and 1 keep theirs, the third
      // comes from the reader's default.
      EXPECT_EQ(set.Animes()[i].m_bFlag, i < 2 ? 7 : 1) << i;
    }
  }
}

TEST_F(DatabaseSetTest, AddedEffectEntriesStartFromAnAllZeroDefault) {
  // A body that stores no members shows the reader's default: kind 0, not
  // the kind 1 of a new entry.
  {
    VersionScope scope(744);
    cDataFile* file = OpenDataFileWrite("raw.dat");
    ASSERT_NE(file, nullptr);
    file->WriteU32(1);  // one entry
    file->WriteU32(0);  // no members
    file->WriteU32(0);  // no strings
    ASSERT_TRUE(CloseDataFile(file));
  }
  // The same bytes serve both readers, because an entry without members or strings looks the same
  // for character and screen effects.
  for (int screen = 0; screen < 2; ++screen) {
    cDataFile* file = OpenDataFileRead("raw.dat");
    ASSERT_NE(file, nullptr);
    // Starts at -1, so that neither the expected 0 nor the 1 of a new entry can be there by
    // accident.
    int32_t kind = -1;
    if (screen) {
      std::vector<cScrEffectData> list;
      ReadScrEffectList(list, file);
      ASSERT_EQ(list.size(), 1u);
      kind = list[0].m_nKind;
    } else {
      std::vector<cCharaEffectData> list;
      ReadCharaEffectList(list, file);
      ASSERT_EQ(list.size(), 1u);
      kind = list[0].m_nKind;
    }
    EXPECT_TRUE(CloseDataFile(file));
    EXPECT_EQ(kind, 0) << screen;
  }
}

TEST_F(DatabaseSetTest, EmptyEffectFilesLeaveEmptyListsAndNoEntryZeroToClear) {
  cDatabaseSet written;
  // The set that loads these files has two default entries in each list, so empty lists afterwards
  // show that a count of zero is obeyed. The pass that clears entry 0 must then cope with having
  // no entry.
  written.CharaEffects().clear();
  written.ScrEffects().clear();
  WriteAll(written);
  cDatabaseSet set;
  ASSERT_TRUE(set.LoadDatabases());
  EXPECT_TRUE(set.CharaEffects().empty());
  EXPECT_TRUE(set.ScrEffects().empty());
  // A later "entry 0" lookup gets a usable stand-in, not memory past an
  // empty list.
  cScrEffectData& none = CheckedAt(set.ScrEffects(), 0);
  EXPECT_EQ(none.m_sName, "");
  EXPECT_TRUE(set.ScrEffects().empty());
  set.MakeEffectWorkingCopies();
  // Two elements are put in beforehand: the builder has to shrink the tables to the length of the
  // list, not just skip its loop.
  std::vector<cCharaEffectAnim> forward(2), reverse(2);
  BuildCharaEffectTables(forward, reverse, set);
  EXPECT_TRUE(forward.empty());
  EXPECT_TRUE(reverse.empty());
  std::vector<cScreenEffectAnim> sf, sr;
  BuildScrEffectTables(sf, sr, set);
  EXPECT_TRUE(sf.empty());
}

TEST_F(DatabaseSetTest, CarriageReturnsAreDroppedFromLoadedNames) {
  cDatabaseSet written;
  // One return stands before a newline and one alone: only the return goes, the newline stays, and
  // nothing takes its place. The second name lies in a nested list, which must be treated alike.
  // This relies on g_bStripCR, which SetUp turns on.
  written.Pictures()[1].m_sName = "two\r\nlines";
  written.AnimeSets()[0].m_Animes[1].m_sName = "a\rb";
  WriteAll(written);
  cDatabaseSet set;
  ASSERT_TRUE(set.LoadDatabases());
  EXPECT_EQ(set.Pictures()[1].m_sName, "two\nlines");
  EXPECT_EQ(set.AnimeSets()[0].m_Animes[1].m_sName, "ab");
}

TEST_F(DatabaseSetTest, SingleListLoadersFailOnAMissingOrDamagedFileWithoutABox) {
  cDatabaseSet written;
  FillThree(written);
  WriteAll(written);
  std::vector<cSoundData> sounds;
  EXPECT_TRUE(LoadSoundFile(sounds, DatabaseFilePath(kDbSound)));
  EXPECT_EQ(sounds.size(), 3u);
  std::vector<cBgmData> bgms;
  // The message box belongs to LoadDatabases. These loaders report failure by their result alone,
  // and the caller decides what to show.
  EXPECT_FALSE(LoadBgmFile(bgms, "data\\database\\None.dat"));
  Bytes b = kvtest::ReadBytes("data/database/Bgm.dat");
  // One byte short is enough for a failure, yet the three entries stay in the list, so false does
  // not mean that the list is empty.
  b.resize(b.size() - 1);
  kvtest::WriteBytes("data/database/Bgm.dat", b);
  EXPECT_FALSE(LoadBgmFile(bgms, DatabaseFilePath(kDbBgm)));
  EXPECT_EQ(bgms.size(), 3u);
  EXPECT_EQ(bgms[1].m_sName, "bgm1");
  EXPECT_TRUE(Boxes().empty());
}

// ------------------------------------------------------------- frame tables

using T = cFrameTimingEntry;

// Starts from the default frame and sets just the three fields that the frame tables depend on in
// these tests.
cAnimeFrameData Frame(int32_t pattern, int32_t duration, int32_t repeat = 0) {
  cAnimeFrameData f = MakeDefaultAnimeFrame();
  f.m_nPattern = pattern;
  f.m_nDuration = duration;
  f.m_nRepeat = repeat;
  return f;
}

TEST(FrameTables, AnimationsTimeTheirFramesAndHoldTheRepeatFlag) {
  cDatabaseSet set;
  set.Animes().resize(4);
  set.Animes()[0].m_Frames = {Frame(3, 2), Frame(4, 5, 1)};
  set.Animes()[1].m_Frames = {Frame(10, 3), Frame(11, 2, 1)};
  set.Animes()[2].m_Frames = {Frame(7, 3), Frame(8, 2, 1), Frame(9, 1, 0)};
  set.Animes()[3].m_Frames.clear();
  // The tables begin with too many rows and with junk in them, so the builder must replace the
  // contents and cut six tables to four.
  std::vector<cFrameTimingTable> tables(6, cFrameTimingTable(5, T{1, 1, 1}));
  BuildAnimeFrameTables(tables, set);
  ASSERT_EQ(tables.size(), 4u);
  // Table 0 is a special case: every duration is 0, the flag is 1 throughout, and it ends with -2
  // where the others end with -4.
  EXPECT_EQ(tables[0], (cFrameTimingTable{{3, 0, 1}, {4, 0, 1}, {-2, 0, 1}}));
  EXPECT_EQ(tables[1], (cFrameTimingTable{{10, 18, 0}, {11, 12, 1}, {-4, 0, 0}}));
  // Durations are multiplied by 6, so 3 becomes 18. The repeat flag sticks once a frame sets it:
  // the third frame has 0 of its own but gets 1 from the second. The end entry goes back to 0.
  EXPECT_EQ(tables[2], (cFrameTimingTable{{7, 18, 0}, {8, 12, 1}, {9, 6, 1}, {-4, 0, 0}}));
  // An animation without frames still gets its end entry, so a table is never empty.
  EXPECT_EQ(tables[3], (cFrameTimingTable{{-4, 0, 0}}));
}

TEST(FrameTables, EffectsNeverRepeatAndTableZeroHolds) {
  cDatabaseSet set;
  set.Effects().resize(3);
  cEffectFrameData f = MakeDefaultEffectFrame();
  f.m_nPattern = 2;
  f.m_nDuration = 3;
  set.Effects()[0].m_Frames = {f};
  set.Effects()[1].m_Frames = {f, MakeDefaultEffectFrame()};
  std::vector<cFrameTimingTable> tables;
  BuildEffectFrameTables(tables, set);
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0], (cFrameTimingTable{{2, 0, 1}, {-2, 0, 1}}));
  // Same factor of 6 as for animations: 3 gives 18 and the default frame's 1 gives 6. The flag
  // stays 0 in every row.
  EXPECT_EQ(tables[1], (cFrameTimingTable{{2, 18, 0}, {0, 6, 0}, {-4, 0, 0}}));
  EXPECT_EQ(tables[2], (cFrameTimingTable{{-4, 0, 0}}));
}

TEST(FrameTables, HugeDurationsWrapInsteadOfOverflowing) {
  cDatabaseSet set;
  set.Animes()[1].m_Frames = {Frame(0, 0x40000000)};
  std::vector<cFrameTimingTable> tables;
  BuildAnimeFrameTables(tables, set);
  // 0x40000000 * 6 is 0x180000000, of which 32 bits keep 0x80000000, a negative duration. The
  // expected value is computed unsigned because signed overflow is undefined in C++.
  EXPECT_EQ(tables[1][0].m_nDuration, static_cast<int32_t>(0x40000000u * 6u));
}

TEST(EffectTables, ForwardFromTheListReverseFromTheWorkingCopy) {
  cDatabaseSet set;
  set.CharaEffects()[1].m_nKind = 11;
  int32_t params[5] = {10, 32, 64, 0, 0};
  std::copy(params, params + 5, set.CharaEffects()[1].m_nParams);
  set.ScrEffects()[1].m_nKind = 4;
  int32_t sp[5] = {10, 0, 640, 15, 0};
  std::copy(sp, sp + 5, set.ScrEffects()[1].m_nParams);
  // Runs before the copies are made, so that entry 0 has kind 0 in the lists and in the working
  // copies alike.
  set.ZeroEffectEntryKinds();
  set.MakeEffectWorkingCopies();

  std::vector<cCharaEffectAnim> forward(5), reverse;
  // Preparing a reverse effect exchanges values in the entry it is given. Reverse tables are
  // therefore built on the working copies, and the loaded lists keep their 32 and 64 for the
  // forward direction.
  BuildCharaEffectTables(forward, reverse, set);
  ASSERT_EQ(forward.size(), 2u);
  ASSERT_EQ(reverse.size(), 2u);
  EXPECT_EQ(forward[1].m_nStart, 32);
  EXPECT_EQ(reverse[1].m_nStart, 64);
  // The tables point into the set's vectors. Resizing a list or remaking the copies after this
  // would leave those pointers dangling, so the tables have to be built last.
  EXPECT_EQ(forward[1].m_pDef, &set.CharaEffects()[1]);
  EXPECT_EQ(reverse[1].m_pDef, &set.CharaEffectsWork()[1]);
  EXPECT_EQ(set.CharaEffects()[1].m_nParams[1], 32);
  EXPECT_EQ(set.CharaEffectsWork()[1].m_nParams[1], 64);
  EXPECT_EQ(forward[0].m_nNumber, 0);

  std::vector<cScreenEffectAnim> sf, sr;
  BuildScrEffectTables(sf, sr, set);
  ASSERT_EQ(sf.size(), 2u);
  EXPECT_EQ(sf[1].m_dCurrent, 0.0);
  // The reverse screen effect starts at its stored end, 640, where the forward one starts at 0.
  EXPECT_EQ(sr[1].m_dCurrent, 640.0);
  EXPECT_EQ(sr[1].m_pDef, &set.ScrEffectsWork()[1]);
}

}  // namespace
