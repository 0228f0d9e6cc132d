/*
 * Checks a game's save record: starting values, stored layout across file versions, repairs on
 * load, scores, lives, story slots, snapshots and the hero state carried between stages. Many
 * tests fill one record, send it through a file or a method and compare the outcome with a table
 * of expected values. The record takes limits and rules from the global settings and world map, so
 * a test sets the globals it depends on before the call. In the carry-over tests,
 * StoreCarriedState takes the groups that the settings switch on, and the two restore methods
 * bring them back.
 */
#include "project/save_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>

#include "save_fixtures.h"

namespace {

using namespace save_test;

// A constant clock reading. The eight numbers all differ, so two swapped fields would show; the
// slot list prints the first, second, fourth, fifth and sixth of them as 2024/03/12 21:07.
cSaveTime FixedTime() { return cSaveTime{2024, 3, 5, 12, 21, 7, 9, 345}; }

class SaveDataTest : public SaveEnv {};

TEST_F(SaveDataTest, NewGameState) {
  cSaveData d;
  EXPECT_EQ(d.m_SavedFlags, std::vector<int32_t>(25, 0));
  ASSERT_EQ(d.m_Carried.size(), 1u);
  ASSERT_EQ(d.m_Switches.size(), 1000u);
  EXPECT_EQ(d.m_Switches[0], 1);
  EXPECT_EQ(d.m_Switches[1], 0);
  EXPECT_EQ(d.m_Variables, std::vector<int32_t>(256, 0));
  EXPECT_TRUE(d.m_BestScores.empty());
  EXPECT_EQ(d.m_nUnlockedChallenges, 1);
  EXPECT_EQ(d.m_nStorySlot, -1);
  EXPECT_EQ(d.m_strRankingName, "aaa");
  EXPECT_EQ(d.m_SaveTime, cSaveTime{});
  EXPECT_EQ(d.Members().size(), 32u);
  EXPECT_EQ(d.Strings().size(), 3u);
}

TEST_F(SaveDataTest, BodyRoundTripKeepsEveryPartAndTheSaveTimeLayout) {
  cSaveData d;
  d.m_nMapX = 3;
  d.m_nMapY = 4;
  d.m_nLives = 7;
  d.m_nTotalScore = 12345;
  d.m_nTotalSP = -2;
  d.m_nMapMove3 = 99;
  d.m_strStageKey = "";
  d.m_strText2 = "";
  d.m_SaveTime = FixedTime();
  d.m_SavedFlags[24] = 1;
  d.m_Carried[0].m_nHP = 33;
  d.m_Carried[0].m_Chara.m_nAttack = 8;
  d.RecordBest("s1.", 500);
  d.m_Switches[999] = 1;
  d.m_Variables[255] = -9;
  ASSERT_TRUE(d.SaveFile("s.dat"));

  // Head: version, 32 members, 3 strings ("", "", "aaa"), then the time.
  Bytes b = kvtest::ReadBytes(dir.File("s.dat"));
  ASSERT_GT(b.size(), 200u);
  EXPECT_EQ(U32At(b, 0), 744u);
  EXPECT_EQ(U32At(b, 4), 32u);
  EXPECT_EQ(U32At(b, 4 + 4 + 128), 3u);
  // Sums the parts before the time: version 4, member count 4, 32 members of 4 bytes, string count
  // 4, two empty strings of 4 each, which store a length and no characters, and "aaa" with a
  // 4-byte length, 3 letters and a zero. That gives 156, so the time fills bytes 156 to 171 and
  // the flag count sits at 172.
  const size_t at = 4 + 4 + 128 + 4 + 4 + 4 + 8;
  const uint16_t want[8] = {2024, 3, 5, 12, 21, 7, 9, 345};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(U16At(b, at + 2 * i), want[i]) << i;
  EXPECT_EQ(U32At(b, at + 16), 25u);  // saved flags follow

  cSaveData e;
  ASSERT_TRUE(e.LoadFile("s.dat"));
  EXPECT_EQ(e.m_nMapX, 3);
  EXPECT_EQ(e.m_nMapY, 4);
  EXPECT_EQ(e.m_nLives, 7);
  EXPECT_EQ(e.m_nTotalScore, 12345);
  EXPECT_EQ(e.m_nTotalSP, -2);
  EXPECT_EQ(e.m_nMapMove3, 99);
  EXPECT_EQ(e.m_SaveTime, FixedTime());
  EXPECT_EQ(e.m_SavedFlags, d.m_SavedFlags);
  ASSERT_EQ(e.m_Carried.size(), 1u);
  EXPECT_EQ(e.m_Carried[0].m_nHP, 33);
  EXPECT_EQ(e.m_Carried[0].m_Chara.m_nAttack, 8);
  EXPECT_EQ(e.GetBest("s1."), 500);
  EXPECT_EQ(e.m_Challenges.size(), 40u);
  EXPECT_EQ(e.m_Switches, d.m_Switches);
  EXPECT_EQ(e.m_Variables, d.m_Variables);
  EXPECT_EQ(e.m_strRankingName, "aaa");
}

// A body built by hand from the stored layout: each member of the version
// holds its place number, so a member read from the wrong place shows.
TEST_F(SaveDataTest, MembersSitWhereTheStoredLayoutPutsThem) {
  struct Member {
    int32_t cSaveData::*member;
    int32_t from;
  };
  // The rows are in file order, which the test depends on: the place number of a row is its
  // position among the rows the version has. The multi-part mark is member 17 when the HP and SP
  // totals are stored, but member 15 in version 165, which lacks them.
  const Member layout[] = {
      {&cSaveData::m_bCarried, 0},
      {&cSaveData::m_nMapX, 0},
      {&cSaveData::m_nMapY, 0},
      {&cSaveData::m_nCurrentArea, 0},
      {&cSaveData::m_nWorldRestarts, 0},
      {&cSaveData::m_nStage, 0},
      {&cSaveData::m_nSubStage, 0},
      {&cSaveData::m_nStartLives, 0},
      {&cSaveData::m_nLives, 0},
      {&cSaveData::m_nStageScore, 0},
      {&cSaveData::m_nTotalScore, 0},
      {&cSaveData::m_nBestTotal, 0},
      {&cSaveData::m_nTotalTimeLeft, 0},
      {&cSaveData::m_nTotalClearTime, 0},
      {&cSaveData::m_nTotalHP, 182},
      {&cSaveData::m_nTotalSP, 182},
      {&cSaveData::m_bMultiPart, 0},
      {&cSaveData::m_nBgm, 0},
      {&cSaveData::m_bBgmLoop, 166},
      {&cSaveData::m_nMapState, 194},
      {&cSaveData::m_bBackToEntry, 190},
      {&cSaveData::m_nEntryX, 191},
      {&cSaveData::m_nEntryY, 191},
      {&cSaveData::m_nUnlockedChallenges, 0},
      {&cSaveData::m_nStorySlot, 0},
      {&cSaveData::m_bAutoSave, 169},
      {&cSaveData::m_bRankingView, 0},
      {&cSaveData::m_nRankingCategory, 0},
      {&cSaveData::m_bMapMovePending, 678},
      {&cSaveData::m_nMapMove1, 678},
      {&cSaveData::m_nMapMove2, 678},
      {&cSaveData::m_nMapMove3, 679},
  };
  // The map and challenge checks must leave the numbers alone.
  g_WorldMapData.SetSize(100, 100);
  // With room for 100, no place number from 1 to 32 is over a limit, so the repairs on load have
  // nothing to change.
  g_SystemData.m_nChallengeCount = 100;
  // The versions lie at steps of the table: 165 has 20 members, 182 has 24, 190 has 25, 191 has
  // 27, 194 has 28, 678 has 31, and from 679 on there are 32. 723 and 744 lie on either side of
  // the second text, which starts at 724.
  for (int32_t version : {165, 182, 190, 191, 194, 678, 679, 723, 744}) {
    SCOPED_TRACE(version);
    std::vector<const Member*> stored;
    for (const Member& m : layout)
      if (m.from <= version) stored.push_back(&m);
    ByteBuilder f;
    f.U32(static_cast<uint32_t>(version)).U32(static_cast<uint32_t>(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i) f.I32(static_cast<int32_t>(i + 1));
    const bool text2 = version >= 724;
    f.U32(text2 ? 3 : 2).Str("key.");
    if (text2) f.Str("second");
    f.Str("ABC");
    for (uint16_t v : {2001, 2, 3, 4, 5, 6, 7, 8}) f.U16(v);
    // The flag block is a count of 25 and 25 zero words. The object expression is evaluated before
    // the argument (C++17), so the size already includes the 4 bytes of the count and the resize
    // adds exactly 100 after it.
    if (version >= 501) f.U32(25).b.resize(f.b.size() + 100, 0);
    f.U32(0).U32(0).U32(0);                 // carried heroes, best scores, challenges
    f.U32(2).I32(1).I32(0).U32(1).I32(-7);  // switches, variables
    kvtest::WriteBytes(dir.File("hand.dat"), f.b);

    cSaveData d;
    ASSERT_TRUE(d.LoadFile("hand.dat"));
    for (size_t i = 0; i < stored.size(); ++i)
      EXPECT_EQ(d.*(stored[i]->member), static_cast<int32_t>(i + 1)) << "member " << i;
    EXPECT_EQ(d.m_strStageKey, "key.");
    EXPECT_EQ(d.m_strText2, text2 ? "second" : "");
    EXPECT_EQ(d.m_strRankingName, "ABC");
    EXPECT_EQ(d.m_SaveTime, (cSaveTime{2001, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(d.m_Carried.empty());
    EXPECT_EQ(d.m_Switches, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(d.m_Variables, (std::vector<int32_t>{-7}));
  }
}

// Files of older writers: members a version lacks keep the loader's values
// or take the upgrade's; the saved flags exist from 501.
TEST_F(SaveDataTest, OlderVersionsLoadWithTheirUpgrades) {
  struct Case {
    int32_t version;
    int32_t bgmLoopLoaded;   // stored 0
    int32_t autoSaveLoaded;  // stored 1
    int32_t totalHpLoaded;   // stored 5
    int32_t entryXLoaded;    // stored 6
    int32_t mapStateLoaded;  // stored 4
    int32_t flag0;           // stored flags: flag 0 = 0, 25 long
  };
  // Version 160 lacks the five members, so the expected 1, 0, 0, 0, 0 come from the upgrade. At
  // 190 the loop, auto-save and HP values are in the file, but the entry column (from 191) and the
  // map state (from 194) are not. 500 and 501 differ only in flag 0: without stored flags it comes
  // back 1, with them it is the stored 0.
  const Case cases[] = {
      {160, 1, 0, 0, 0, 0, 1}, {190, 0, 1, 5, 0, 0, 1}, {400, 0, 1, 5, 6, 4, 1},
      {500, 0, 1, 5, 6, 4, 1}, {501, 0, 1, 5, 6, 4, 0}, {744, 0, 1, 5, 6, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    cSaveData d;
    d.m_bBgmLoop = 0;
    d.m_bAutoSave = 1;
    d.m_nTotalHP = 5;
    d.m_nEntryX = 6;
    d.m_nMapState = 4;
    d.m_nTotalScore = 77;
    d.m_SavedFlags.assign(25, 0);
    d.m_Switches[5] = 1;
    ASSERT_TRUE(WriteSaveAs("old.dat", d, c.version));
    // The loader starts from values the file must override or upgrade.
    cSaveData e;
    // None of the expected values is 9, so a member that the load neither reads nor upgrades shows
    // up.
    e.m_bBgmLoop = 9;
    e.m_bAutoSave = 9;
    e.m_nTotalHP = 9;
    e.m_nEntryX = 9;
    e.m_nMapState = 9;
    ASSERT_TRUE(e.LoadFile("old.dat"));
    EXPECT_EQ(e.m_bBgmLoop, c.bgmLoopLoaded);
    EXPECT_EQ(e.m_bAutoSave, c.autoSaveLoaded);
    EXPECT_EQ(e.m_nTotalHP, c.totalHpLoaded);
    EXPECT_EQ(e.m_nEntryX, c.entryXLoaded);
    EXPECT_EQ(e.m_nMapState, c.mapStateLoaded);
    ASSERT_EQ(e.m_SavedFlags.size(), 25u);
    EXPECT_EQ(e.m_SavedFlags[0], c.flag0);
    EXPECT_EQ(e.m_nTotalScore, 77);  // read from the right place after the gaps
    EXPECT_EQ(e.m_Switches[5], 1);
  }
}

// Each coordinate is checked by itself against the map size, and one past the edge goes to the
// start cell: (25, 3) becomes (9, 3) because columns end at 19, and (19, 15) becomes (19, 7)
// because rows end at 14. Negative values pass unchanged. The record list is cut or filled up to
// the count of 40, and the unlocked number 50 comes down to 40.
TEST_F(SaveDataTest, ValidateFitsChallengesAndCursor) {
  struct Case {
    size_t stored;
    int32_t unlocked;
    int32_t x, y;
    size_t wantRecords;
    int32_t wantUnlocked, wantX, wantY;
  };
  // The world map is 20 x 15 with its start cell at (9, 7).
  const Case cases[] = {
      {39, 3, 25, 3, 40, 3, 9, 3},
      {45, 50, 19, 15, 40, 40, 19, 7},
      {40, 40, -1, -5, 40, 40, -1, -5},
      {0, 1, 0, 0, 40, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    cSaveData d;
    d.m_Challenges.assign(c.stored, cSaveIntPair());
    for (auto& r : d.m_Challenges) r.m_bCleared = r.m_nBest = 1;
    d.m_nUnlockedChallenges = c.unlocked;
    d.m_nMapX = c.x;
    d.m_nMapY = c.y;
    ASSERT_TRUE(WriteSaveAs("v.dat", d, 744));
    cSaveData e;
    ASSERT_TRUE(e.LoadFile("v.dat"));
    ASSERT_EQ(e.m_Challenges.size(), c.wantRecords);
    if (c.stored < c.wantRecords) {
      EXPECT_EQ(e.m_Challenges.back().m_bCleared, 0);
      EXPECT_EQ(e.m_Challenges.back().m_nBest, 0);
    }
    if (c.stored > 0) {
      EXPECT_EQ(e.m_Challenges.front().m_nBest, 1);
    }
    EXPECT_EQ(e.m_nUnlockedChallenges, c.wantUnlocked);
    EXPECT_EQ(e.m_nMapX, c.wantX);
    EXPECT_EQ(e.m_nMapY, c.wantY);
  }
}

// A negative count acts as none: the list empties and the unlocked number falls from 1 to 0. A
// huge count stops at kMaxChallengeRecords, so the settings cannot ask for some two billion
// records.
TEST_F(SaveDataTest, ChallengeCountFromSettingsIsBounded) {
  cSaveData d;
  g_SystemData.m_nChallengeCount = -3;
  d.Validate();
  EXPECT_TRUE(d.m_Challenges.empty());
  EXPECT_EQ(d.m_nUnlockedChallenges, 0);
  g_SystemData.m_nChallengeCount = 0x7FFFFFFF;
  d.Validate();
  EXPECT_EQ(d.m_Challenges.size(), static_cast<size_t>(kMaxChallengeRecords));
}

TEST_F(SaveDataTest, RecordBestKeepsTheBetterScore) {
  cSaveData d;
  // Starts from 10 to show that RecordBest changes the total by the gain and does not add it up
  // anew: 10 + 100 = 110, then 80 is no improvement, then 150 adds the difference of 50 and gives
  // 160.
  d.m_nBestTotal = 10;
  d.RecordBest("a.", 100);
  EXPECT_EQ(d.m_nBestTotal, 110);
  d.RecordBest("a.", 80);
  EXPECT_EQ(d.m_nBestTotal, 110);
  d.RecordBest("a.", 150);
  EXPECT_EQ(d.m_nBestTotal, 160);
  ASSERT_EQ(d.m_BestScores.size(), 1u);
  EXPECT_EQ(d.m_BestScores[0].m_nScore, 150);
  EXPECT_EQ(d.GetBest("a."), 150);
  EXPECT_EQ(d.GetBest("A."), 0);  // keys compare byte for byte
  EXPECT_EQ(d.GetBest("a"), 0);
}

TEST_F(SaveDataTest, RecountTotalCountsOnlyStagesOfTheMap) {
  cWorldArea area;
  area.m_nX = 1;
  area.m_nY = 1;
  cWorldStageEntry entry;
  entry.m_nKind = kWorldEntryStage;
  entry.m_strStage = "st01-1.stg4";
  area.m_Stages = {entry};
  g_WorldMapData.m_Areas.push_back(area);
  cSaveData d;
  d.RecordBest("st01.", 40);
  // Together the two scores make 1040. The recount keeps the 40, whose key matches the map entry
  // st01-1.stg4 once its part number and extension are off, and leaves out the 1000, which belongs
  // to no stage on the map.
  d.RecordBest("gone.", 1000);
  d.RecountTotal();
  EXPECT_EQ(d.m_nBestTotal, 40);
}

// The key is the name up to and including its last dot, so "a.b.c" gives "a.b.". A part that
// starts with "-1" just before the extension is dropped and marks a multi-part stage:
// "stage3-1.stg4" and "stage3-10.stg4" give the same key. Another number, as in "x-2.stg4", stays
// in the key, and names without a dot are kept whole.
TEST_F(SaveDataTest, StageKeys) {
  struct Case {
    const char* name;
    const char* key;
    int32_t multi;
  };
  const Case cases[] = {
      {"stage3.stg4", "stage3.", 0},
      {"stage3-1.stg4", "stage3.", 1},
      {"a-1b-1.x", "a-1b.", 1},
      {"stage3-10.stg4", "stage3.", 1},
      {"noext", "noext", 0},
      {"a.b.c", "a.b.", 0},
      {"x-2.stg4", "x-2.", 0},
      {"end-", "end-", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    cSaveData d;
    d.m_bMultiPart = 1;
    d.SetStageKey(c.name);
    EXPECT_EQ(d.m_strStageKey, c.key) << c.name;
    EXPECT_EQ(d.m_bMultiPart, c.multi) << c.name;
  }
}

// Slots count from 0 and file names from 1 with two digits, so slot 8 is Story09.dat.
TEST_F(SaveDataTest, SlotFileNames) {
  EXPECT_EQ(MakeStorySlotPath(0), "user_data\\story\\Story01.dat");
  EXPECT_EQ(MakeStorySlotPath(8), "user_data\\story\\Story09.dat");
  EXPECT_EQ(MakeStorySlotPath(98), "user_data\\story\\Story99.dat");
}

TEST_F(SaveDataTest, SaveToSlotMarksTheSlotOnlyWhenWritten) {
  SetSaveTimeSource(FixedTime);
  cSaveData d;
  d.m_nTotalScore = 5;
  ASSERT_TRUE(d.SaveToSlot(0));
  EXPECT_EQ(g_SaveSlots[0].m_bUsed, 1);
  EXPECT_EQ(g_SaveSlots[0].m_SaveTime, FixedTime());
  EXPECT_TRUE(boxes.Boxes().empty());
  struct stat st;
  EXPECT_EQ(::stat(dir.File("user_data/story/Story01.dat").c_str(), &st), 0);

  // A folder in the file's place: the save fails, the slot stays as it was
  // and the player is told.
  ::mkdir(dir.File("user_data/story/Story02.dat").c_str(), 0755);
  EXPECT_FALSE(d.SaveToSlot(1));
  EXPECT_EQ(g_SaveSlots[1].m_bUsed, 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find("Story02.dat"), std::string::npos);
}

TEST_F(SaveDataTest, LoadFromSlotFailsWithoutChangingTheRecord) {
  cSaveData saved;
  saved.m_nTotalScore = 900;
  saved.m_nLives = 3;
  ASSERT_TRUE(saved.SaveToSlot(2));

  cSaveData d;
  d.m_nTotalScore = 1;
  EXPECT_FALSE(d.LoadFromSlot(5));  // no file
  EXPECT_EQ(d.m_nTotalScore, 1);

  // A damaged file: cut inside the switches.
  Bytes b = kvtest::ReadBytes(dir.File("user_data/story/Story03.dat"));
  // Takes off the last 25 variables, 4 bytes each, which end the file. What stands before them
  // reads well, so the unchanged score shows that nothing is handed over until the whole file has
  // been read.
  b.resize(b.size() - 100);
  kvtest::WriteBytes(dir.File("user_data/story/Story04.dat"), b);
  EXPECT_FALSE(d.LoadFromSlot(3));
  EXPECT_EQ(d.m_nTotalScore, 1);
  EXPECT_EQ(d.m_Switches.size(), 1000u);

  EXPECT_EQ(boxes.Boxes().size(), 2u);  // the player hears of both

  EXPECT_TRUE(d.LoadFromSlot(2));
  EXPECT_EQ(d.m_nTotalScore, 900);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(SaveDataTest, LivesRuleByMode) {
  struct Case {
    int mode;
    int32_t unlimited;
    int32_t stockBefore;
    int32_t wantStart, wantStock;
  };
  const Case cases[] = {
      {kModeStory, 1, 3, kUnlimitedLives, kUnlimitedLives},
      {kModeStory, 0, kUnlimitedLives, 0, 5},
      {kModeStory, 0, 3, 0, 3},
      {kModeChallenge, 0, kUnlimitedLives, 0, 7},
  };
  // The lists are indexed by mode. A limited mode replaces an unlimited stock left from before
  // with its own number, 5 for story and 7 for challenge, and leaves a limited stock such as 3
  // alone; an unlimited mode sets both start and stock to kUnlimitedLives.
  g_SystemData.m_Lives = {5, 7, 5, 99};
  for (const Case& c : cases) {
    g_SystemData.m_UnlimitedLives.assign(4, c.unlimited);
    cSaveData d;
    d.m_nStartLives = 0;
    d.m_nLives = c.stockBefore;
    d.ApplyLivesRule(c.mode);
    EXPECT_EQ(d.m_nStartLives, c.wantStart);
    EXPECT_EQ(d.m_nLives, c.wantStock);
  }
  // A settings file with short lists leaves the rule nothing to index.
  g_SystemData.m_Lives.clear();
  g_SystemData.m_UnlimitedLives.clear();
  cSaveData d;
  d.m_nLives = kUnlimitedLives;
  d.ApplyLivesRule(kModeFree);
  EXPECT_EQ(d.m_nLives, 0);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SaveDataTest, LoadChallengeAppliesTheChallengeLives) {
  g_SystemData.m_UnlimitedLives = {0, 1, 0, 0};
  cSaveData d;
  EXPECT_FALSE(d.LoadChallenge());
  EXPECT_TRUE(boxes.Boxes().empty());  // no challenge played yet
  cSaveData c;
  c.m_nBestTotal = 42;
  ASSERT_TRUE(c.SaveFile("user_data\\challenge\\Challenge.dat"));
  EXPECT_TRUE(d.LoadChallenge());
  EXPECT_EQ(d.m_nBestTotal, 42);
  EXPECT_EQ(d.m_nLives, kUnlimitedLives);

  Bytes b = kvtest::ReadBytes(dir.File("user_data/challenge/Challenge.dat"));
  b.resize(b.size() - 1);
  kvtest::WriteBytes(dir.File("user_data/challenge/Challenge.dat"), b);
  d.m_nBestTotal = 1;
  EXPECT_FALSE(d.LoadChallenge());
  EXPECT_EQ(d.m_nBestTotal, 1);
  // The player's own file that cannot be read is as if absent: no box, a
  // log line, the file kept aside for whoever wants to look at it.
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("user_data/challenge/Challenge.dat")));
  EXPECT_EQ(kvtest::ReadBytes(dir.File("user_data/challenge/Challenge.dat.damaged")), b);
  const Bytes log = kvtest::ReadBytes(dir.File("log.txt"));
  EXPECT_NE(std::string(log.begin(), log.end()).find("user_data\\challenge\\Challenge.dat : damaged"),
            std::string::npos);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SaveDataTest, ASlotWithASurplusMemberIsReadAsAnEmptySlot) {
  cSaveData d;
  d.m_SaveTime = FixedTime();
  ASSERT_TRUE(d.SaveFile(MakeStorySlotPath(0)));
  ASSERT_TRUE(d.SaveFile(MakeStorySlotPath(1)));
  // One member more than the version has: a bad index that once closed the game.
  Bytes b = kvtest::ReadBytes(dir.File("user_data/story/Story02.dat"));
  // Byte 4 is the low byte of the member count that follows the 4-byte version: 32 becomes 33, one
  // place past the last member of version 744.
  b[4] = static_cast<unsigned char>(b[4] + 1);
  kvtest::WriteBytes(dir.File("user_data/story/Story02.dat"), b);
  ScanSaveSlots(g_SaveSlots);
  EXPECT_EQ(g_SaveSlots[0].m_bUsed, 1);
  EXPECT_EQ(g_SaveSlots[1].m_bUsed, 0);
  EXPECT_FALSE(ClosePosted()) << "play goes on";
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(kvtest::ReadBytes(dir.File("user_data/story/Story02.dat.damaged")), b);
  // A second damaged copy is kept beside the first.
  kvtest::WriteBytes(dir.File("user_data/story/Story02.dat"), b);
  // The name ending in .damaged is taken by now, so this copy gets -2 and the earlier one is not
  // overwritten.
  ScanSaveSlots(g_SaveSlots);
  EXPECT_EQ(g_SaveSlots[1].m_bUsed, 0);
  EXPECT_EQ(kvtest::ReadBytes(dir.File("user_data/story/Story02.dat.damaged-2")), b);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SaveDataTest, ScanMarksUsedSlotsWithTheirOwnTimes) {
  cSaveData d;
  d.m_SaveTime = FixedTime();
  ASSERT_TRUE(d.SaveFile(MakeStorySlotPath(0)));
  // A file cut before its time, read after a good one.
  Bytes b = kvtest::ReadBytes(dir.File("user_data/story/Story01.dat"));
  b.resize(40);
  kvtest::WriteBytes(dir.File("user_data/story/Story02.dat"), b);
  // Slot 5 has no file, so the scan must clear marks as well as set them.
  g_SaveSlots[5].m_bUsed = 1;  // stale

  ScanSaveSlots(g_SaveSlots);
  EXPECT_EQ(g_SaveSlots[0].m_bUsed, 1);
  EXPECT_EQ(g_SaveSlots[0].m_SaveTime, FixedTime());
  // The cut file cannot be read: an empty slot, not the time read before it.
  EXPECT_EQ(g_SaveSlots[1].m_bUsed, 0);
  EXPECT_EQ(g_SaveSlots[1].m_SaveTime, cSaveTime{});
  EXPECT_EQ(g_SaveSlots[5].m_bUsed, 0);
}

TEST_F(SaveDataTest, ResetToWorldStart) {
  cSaveData d;
  d.m_nMapX = d.m_nMapY = 2;
  // Switch 0 is on in a new record as well, so the check below shows that a restart clears every
  // switch and is not a return to new-game values.
  d.m_Switches[0] = d.m_Switches[7] = 1;
  d.ResetToWorldStart();
  EXPECT_EQ(d.m_nWorldRestarts, 1);
  EXPECT_EQ(d.m_Switches, std::vector<int32_t>(1000, 0));
  EXPECT_EQ(d.m_nMapX, 9);
  EXPECT_EQ(d.m_nMapY, 7);
}

// Steps count enabled categories only, forward or back, and wrap at the ends. With 2 and 4
// enabled, -3 from 4 goes 2, 4, 2. Zero steps stay on an enabled category but go on from a
// disabled one to the next enabled: 3 becomes 4. With two enabled, a million steps or the lowest
// int is an even number, so the start comes back. With none enabled the value stays.
TEST_F(SaveDataTest, StepRankingCategoryWrapsAmongEnabled) {
  struct Case {
    std::vector<uint8_t> flags;
    int32_t from;
    int n;
    int32_t want;
  };
  const std::vector<uint8_t> some = {0, 0, 1, 0, 1};
  const Case cases[] = {
      {some, 0, 1, 2},
      {some, 2, 1, 4},
      {some, 4, 1, 2},
      {some, 0, 2, 4},
      {some, 3, 0, 4},
      {some, 2, 0, 2},
      {some, 2, -1, 4},
      {some, 4, -3, 2},
      {some, 0, -1, 4},
      {some, 4, 1000000, 4},
      {some, 3, 2, 2},
      {some, 7, 1, 4},
      {some, 2, -2147483647 - 1, 2},
      {{0, 0, 0, 0, 0}, 3, 1, 3},
      {{0, 0, 0, 0, 0}, 3, 0, 3},
      {{1, 1, 1, 1, 1}, 4, 1, 0},
      {{1, 1, 1, 1, 1}, 0, -1, 4},
  };
  for (const Case& c : cases) {
    g_SystemData.m_Rankings[kModeStory].m_Categories = c.flags;
    cSaveData d;
    d.m_nRankingCategory = c.from;
    d.StepRankingCategory(kModeStory, c.n);
    EXPECT_EQ(d.m_nRankingCategory, c.want) << "from " << c.from << " by " << c.n;
  }
  cSaveData d;
  d.m_nRankingCategory = 1;
  d.StepRankingCategory(17, 1);  // no such mode
  EXPECT_EQ(d.m_nRankingCategory, 1);
}

// Three parts follow different rules. The total score goes back to the snapshot in every row, the
// lives only when forced, and the variables when forced or when the retry setting for the mode
// says so. Some rows set the flags against each other: story off with the other three on must not
// restore, which shows that no wrong flag is read.
TEST_F(SaveDataTest, RestoreMatrix) {
  struct Case {
    bool force;
    int mode;
    bool free;
    int32_t story, challenge, stageFile, freeStage;
    bool wantVariables, wantLives;
  };
  const Case cases[] = {
      {true, kModeStory, false, 0, 0, 0, 0, true, true},
      {false, kModeStory, false, 0, 1, 1, 1, false, false},
      {false, kModeStory, false, 1, 0, 0, 0, true, false},
      {false, kModeChallenge, false, 1, 0, 1, 1, false, false},
      {false, kModeChallenge, false, 0, 1, 0, 0, true, false},
      {false, kModeStageFile, false, 0, 0, 1, 0, true, false},
      {false, kModeStageFile, false, 1, 1, 0, 1, false, false},
      {false, kModeFree, false, 0, 0, 0, 0, true, false},   // other modes always restore
      {false, kModeStory, true, 1, 1, 1, 0, false, false},  // a free stage has its own rule
      {false, kModeStageFile, true, 0, 0, 0, 1, true, false},
  };
  for (const Case& c : cases) {
    g_SystemData.m_bRetryRestoresStory = c.story;
    g_SystemData.m_bRetryRestoresChallenge = c.challenge;
    g_SystemData.m_bRetryRestoresStageFile = c.stageFile;
    g_SystemData.m_bRetryRestoresFreeStage = c.freeStage;
    cSaveData d;
    d.m_Variables[3] = 11;
    d.m_nLives = 4;
    d.m_nTotalScore = 100;
    d.Snapshot();
    d.m_Variables[3] = 22;
    d.m_nLives = 2;
    d.m_nTotalScore = 180;
    d.Restore(c.force, c.mode, c.free);
    SCOPED_TRACE(testing::Message() << c.force << " mode " << c.mode << " free " << c.free);
    EXPECT_EQ(d.m_Variables[3], c.wantVariables ? 11 : 22);
    EXPECT_EQ(d.m_nLives, c.wantLives ? 4 : 2);
    EXPECT_EQ(d.m_nTotalScore, 100);
  }
}

// ---------------------------------------------------------------- carry-over

class CarryTest : public SaveEnv {
 protected:
  void SetUp() override {
    SaveEnv::SetUp();
    g_SystemData.m_CarryFlags.assign(25, 1);
    hero.m_nPictureKind = 2;
    hero.m_nPictureIndex = 0;
    hero.m_nPictureFrame = 6;
    hero.m_nAnimeSet = 0;
    hero.m_nHitPoints = 40;
    hero.m_nAttack = 12;
    hero.m_nSpeed = 30;
    hero.m_nViewMode = 2;
    hero.m_nViewRadius = 5;
    hero.m_Flows.resize(2);
  }
  // The arguments after the hero are, in order, HP 17, SP 4, the running effect 1 with direction 1
  // and repeat 0, time 250, lives 6 and music 3. They are running values; the definition has its
  // own maximum HP of 40.
  void Store(cSaveData& d) { d.StoreCarriedState(0, hero, 17, 4, 1, 1, 0, 250, 6, 3); }
  cCharaData hero;
};

TEST_F(CarryTest, StoredGroupsComeBackIntoANewDefinition) {
  cSaveData d;
  Store(d);
  EXPECT_EQ(d.m_bCarried, 1);
  EXPECT_EQ(d.m_SavedFlags, std::vector<int32_t>(25, 1));
  cCharaData next;
  int32_t time = 999, bgm = 0;
  // Cleared after the store, so the 6 seen at the end can only come from the carried state.
  d.m_nLives = 0;
  d.RestoreCarriedState(0, next, &time, &bgm);
  EXPECT_EQ(next.m_nPictureKind, 2);
  EXPECT_EQ(next.m_nPictureIndex, 1);  // index 0 comes back as 1
  EXPECT_EQ(next.m_nPictureFrame, 6);
  EXPECT_EQ(next.m_nHitPoints, 40);
  EXPECT_EQ(next.m_nAttack, 12);
  EXPECT_EQ(next.m_nSpeed, 30);
  EXPECT_EQ(next.m_nViewMode, 2);
  EXPECT_EQ(next.m_nViewRadius, 5);
  EXPECT_EQ(next.m_nStartEffect, 1);
  EXPECT_EQ(next.m_nStartEffectDir, 1);
  EXPECT_EQ(next.m_bStartEffectRepeat, 0);
  EXPECT_EQ(next.m_Flows.size(), 2u);
  EXPECT_EQ(time, 250);
  EXPECT_EQ(bgm, 3);
  EXPECT_EQ(d.m_nLives, 6);

  // HP and SP only through the extra restore.
  int32_t hp = -1, sp = -1;
  d.RestoreCarriedExtra(0, &hp, &sp);
  EXPECT_EQ(hp, 17);
  EXPECT_EQ(sp, 4);
}

TEST_F(CarryTest, OnlyGroupsCarriedAndSavedComeBack) {
  g_SystemData.m_CarryFlags.assign(25, 0);
  g_SystemData.m_CarryFlags[kCarryAttack] = 1;
  // HP and maximum HP are separate groups. Only the running HP is on here, so the new definition
  // keeps its 10 and does not take the hero's 40.
  g_SystemData.m_CarryFlags[kCarryHP] = 1;
  cSaveData d;
  Store(d);
  EXPECT_EQ(d.m_SavedFlags[kCarryAttack], 1);
  EXPECT_EQ(d.m_SavedFlags[kCarryMaxHP], 0);
  cCharaData next;
  d.RestoreCarriedState(0, next);
  EXPECT_EQ(next.m_nAttack, 12);
  EXPECT_EQ(next.m_nHitPoints, 10);  // default kept

  // A death on a carry-in stage drops the marks the project resets.
  g_SystemData.m_CarryResetFlags.assign(25, 0);
  g_SystemData.m_CarryResetFlags[kCarryHP] = 1;
  // Only the HP mark is reset, so hp keeps its -1 below, while attack still comes back as 12.
  d.ClearCarriedMarks();
  int32_t hp = -1;
  d.RestoreCarriedExtra(0, &hp, nullptr);
  EXPECT_EQ(hp, -1);
  cCharaData again;
  d.RestoreCarriedState(0, again);
  EXPECT_EQ(again.m_nAttack, 12);
}

TEST_F(CarryTest, NothingComesBackBeforeAStore) {
  cSaveData d;
  // Flags alone are not enough: nothing comes back until StoreCarriedState has run on the record.
  d.m_SavedFlags.assign(25, 1);
  cCharaData next;
  next.m_nAttack = 3;
  int32_t hp = -1;
  d.RestoreCarriedState(0, next);
  d.RestoreCarriedExtra(0, &hp, nullptr);
  EXPECT_EQ(next.m_nAttack, 3);
  EXPECT_EQ(hp, -1);
}

// Each definition member that a carried group takes, to see every group carry
// exactly its own members and no other.
template <auto M>
int64_t GetMember(const cCharaData& c) {
  return static_cast<int64_t>(c.*M);
}
template <auto M>
void SetMember(cCharaData& c, int64_t v) {
  // decltype of c.*M is a reference type, so the reference has to be taken off to cast to the
  // member's own type.
  c.*M = static_cast<std::remove_reference_t<decltype(c.*M)>>(v);
}
struct CarriedMember {
  const char* name;
  int group;
  int64_t (*get)(const cCharaData&);
  void (*set)(cCharaData&, int64_t);
};
template <auto M>
constexpr CarriedMember Carried(const char* name, int group) {
  return {name, group, &GetMember<M>, &SetMember<M>};
}
using C = cCharaData;
// Several members may share a group, as the picture has three. A group with no row here, such as
// the running HP, is tested too: it must leave each listed member at its default.
const CarriedMember kCarriedMembers[] = {
    Carried<&C::m_nPictureKind>("picture kind", kCarryPicture),
    Carried<&C::m_nPictureIndex>("picture index", kCarryPicture),
    Carried<&C::m_nPictureFrame>("picture frame", kCarryPicture),
    Carried<&C::m_nAnimeSet>("anime set", kCarryAnimeSet),
    Carried<&C::m_nGroup11Value>("status value", kCarryStatusValue),
    Carried<&C::m_bHidden>("hidden", kCarryHidden),
    Carried<&C::m_nStartEffect>("start effect", kCarryEffect),
    Carried<&C::m_nStartEffectDir>("start effect dir", kCarryEffect),
    Carried<&C::m_bStartEffectRepeat>("start effect repeat", kCarryEffect),
    Carried<&C::m_bFixedFacing>("fixed facing", kCarryFixedFacing),
    Carried<&C::m_nFlying>("flying", kCarryFlying),
    Carried<&C::m_nInvincible>("invincible", kCarryInvincible),
    Carried<&C::m_nSize>("size", kCarrySize),
    Carried<&C::m_bAutoScrollSync>("auto-scroll sync", kCarryAutoScrollSync),
    Carried<&C::m_nViewMode>("view mode", kCarryView),
    Carried<&C::m_nViewRadius>("view radius", kCarryView),
    Carried<&C::m_nHitPoints>("max HP", kCarryMaxHP),
    Carried<&C::m_nSkillPoints>("max SP", kCarryMaxSP),
    Carried<&C::m_nBodyKind>("body kind", kCarryBodyKind),
    Carried<&C::m_nAttack>("attack", kCarryAttack),
    Carried<&C::m_nImpact>("impact", kCarryImpact),
    Carried<&C::m_nDefence>("defence", kCarryDefence),
    Carried<&C::m_nImpactResist>("impact resist", kCarryImpactResist),
    Carried<&C::m_nSpeed>("speed", kCarrySpeed),
};

TEST_F(CarryTest, EachGroupCarriesExactlyItsOwnMembersBothWays) {
  const cCharaData plain;
  cCharaData from;
  for (const auto& m : kCarriedMembers) m.set(from, m.get(plain) + 7);
  // The effect group is taken from the running effect, not the definition.
  const int32_t effect = 9, effectDir = 1, effectRepeat = 0;
  for (int g = 0; g < kSavedFlagCount; ++g) {
    SCOPED_TRACE(g);
    g_SystemData.m_CarryFlags.assign(25, 0);
    g_SystemData.m_CarryFlags[static_cast<size_t>(g)] = 1;
    cSaveData d;
    d.StoreCarriedState(0, from, 17, 4, effect, effectDir, effectRepeat, 250, 6, 3);
    cCharaData next;
    d.RestoreCarriedState(0, next);
    for (const auto& m : kCarriedMembers) {
      SCOPED_TRACE(m.name);
      // For the effect group the record holds the 9, 1 and 0 passed to the store, not the values
      // in `from`, so its three rows cannot be compared with the definition.
      if (m.group == g && g == kCarryEffect) continue;  // below
      EXPECT_EQ(m.get(next), m.group == g ? m.get(from) : m.get(plain));
    }
    if (g == kCarryEffect) {
      EXPECT_EQ(next.m_nStartEffect, effect);
      EXPECT_EQ(next.m_nStartEffectDir, effectDir);
      EXPECT_EQ(next.m_bStartEffectRepeat, effectRepeat);
    }
  }
}

TEST_F(CarryTest, AHeroWithoutACarriedRecordIsABadIndex) {
  cSaveData d;
  Store(d);
  cCharaData next;
  // The record has a single carried hero, at index 0. Index 3 asks the program to close, but the
  // call still answers from the first record, so attack is 12.
  d.RestoreCarriedState(3, next);
  EXPECT_TRUE(ClosePosted());
  EXPECT_EQ(next.m_nAttack, 12);  // served from the first record
}

TEST_F(CarryTest, CarriedStateSurvivesAFile) {
  cSaveData d;
  Store(d);
  ASSERT_TRUE(d.SaveFile("c.dat"));
  cSaveData e;
  ASSERT_TRUE(e.LoadFile("c.dat"));
  cCharaData next;
  // The saved flags, the carried mark and the stored hero all have to survive the file for this to
  // give 12 and 17.
  e.RestoreCarriedState(0, next);
  EXPECT_EQ(next.m_nAttack, 12);
  int32_t hp = 0;
  e.RestoreCarriedExtra(0, &hp, nullptr);
  EXPECT_EQ(hp, 17);
}

// ---------------------------------------------------------------- slot list

struct RecordingCanvas : iSaveSlotCanvas {
  std::vector<std::string> ops;
  void DrawFrame(int x, int y, int w, int h) override {
    ops.push_back("frame " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                  std::to_string(h));
  }
  void FillRect(int x, int y, int w, int h, int c) override {
    ops.push_back("line " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                  std::to_string(h) + " c" + std::to_string(c));
  }
  void DrawText(int x, int y, const std::string& t) override {
    ops.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + t);
  }
};

TEST_F(SaveDataTest, SlotListLayout) {
  std::vector<cSaveSlotEntry> slots(3);
  slots[1].m_bUsed = 1;
  slots[1].m_SaveTime = FixedTime();
  RecordingCanvas canvas;
  // Starts at index 1 and shows 3 rows of 16 pixels, so the frame is 48 high. The line under a row
  // sits on its last pixel: 20 + 15 = 35, then 51. The number is the index plus one and starts 16
  // in, at 26; the date starts 64 in, at 74. Row 2 would be index 3, but there are only 3 slots.
  DrawSaveSlotList(canvas, 10, 20, slots, 1, 3);
  const std::vector<std::string> want = {
      "frame 10,20 320x48",    "line 10,35 320x1 c240", "text 26,20 2", "text 74,20 2024/03/12 21:07\n",
      "line 10,51 320x1 c240",
      "text 26,36 3",  // not used: number, no date
                       // row 2 (slot 4) is past the list: its line is drawn (none for the
                       // last row), then the drawing stops
  };
  EXPECT_EQ(canvas.ops, want);
}

}  // namespace
