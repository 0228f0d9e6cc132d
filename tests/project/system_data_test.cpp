/*
 * Checks how the project settings record is stored, loaded, upgraded from older versions and used.
 * A case typically writes a file, through SaveFile, through SaveAsVersion or byte by byte with
 * ByteBuilder, then loads it into a second record and compares members and lists. The layout
 * written depends on the global g_DataVersion, and music numbers are checked against the size of
 * g_DatabaseSet.Bgms(), so the fixture sets both before a case and restores them after it. The
 * later cases cover functions that read the shared g_SystemData: the gauge warning, the text block
 * and the start-up load.
 */
#include "project/system_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/log.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "project/database_set.h"
#include "project/flow_data.h"
#include "project/project_load.h"
#include "support/byte_builder.h"
#include "support/posted_close.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

using kvtest::ByteBuilder;

// Reduces a menu to its labels in stored order, so that one comparison covers both the texts and
// their places.
std::vector<std::string> Labels(const std::vector<cMenuItemData>& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu) out.push_back(item.m_strLabel);
  return out;
}

// The part of a key that can be compared in one go. The text default is not in it, so cases that
// care about m_strDefault check it separately.
struct Key {
  std::string name;
  int32_t textKey;
  int32_t value;
  bool operator==(const Key&) const = default;
};

std::vector<Key> Keys(const std::vector<cIniKeyData>& keys) {
  std::vector<Key> out;
  for (const auto& k : keys) out.push_back({k.m_strName, k.m_bTextKey, k.m_nDefault});
  return out;
}

class SystemDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataVersion = 744;
    g_bStripCR = 0;
    g_hWnd = os::CreateMessageWindow();
    CreateLogFile(dir.File("log.txt"));
    // Eight entries make 0 to 7 the valid music numbers for the cases that do not resize the list
    // themselves.
    g_DatabaseSet.Bgms().resize(8);
    g_SystemData.SetDefaults();
  }
  void TearDown() override {
    g_DataVersion = 744;
    // The exchange runs before the call, so the global is already null when the window is
    // destroyed and never holds a dead handle.
    os::DestroyMessageWindow(g_hWnd.exchange(nullptr));
    g_DatabaseSet.SetDefaults();
    g_SystemData.SetDefaults();
  }
  bool ClosePosted() { return kvtest::DrainClosePosted(); }

  // Writes `rec` as a file of an older version would hold it: the members of
  // that version and only the lists that version stores.
  std::string SaveAsVersion(cSystemData& rec, int32_t version, const char* name = "System.dat") {
    std::string path = dir.File(name);
    // The version reaches the writing code through this global and not as an argument, so it has
    // to be set before the file is opened.
    g_DataVersion = version;
    cDataFile* file = OpenDataFileWrite(path);
    EXPECT_NE(file, nullptr);
    // The qualified call runs the base class's Save, which writes the members alone. The virtual
    // one would go on with the lists of the record, and the lists must be chosen by version here.
    rec.cDataRecord::Save(file);
    WriteValueList(file, rec.m_CarryFlags);
    // The lists carry no tag that names them. Each condition must match the version the loader
    // tests, and the order must stay as it is, or the lists that follow are read from the wrong
    // offsets.
    if (version >= kCarryResetFlagsFrom) WriteValueList(file, rec.m_CarryResetFlags);
    WriteRecordList(file, rec.m_StatusItems);
    WriteValueList(file, rec.m_Lives);
    if (version >= kUnlimitedLivesFrom) WriteValueList(file, rec.m_UnlimitedLives);
    if (version >= kRankingsFrom) WriteRecordList(file, rec.m_Rankings);
    // Both are lists of plain strings, stored as a count and then the strings.
    for (auto* list : {&rec.m_Texts, &rec.m_SoundFiles}) {
      file->WriteU32(static_cast<uint32_t>(list->size()));
      for (auto& s : *list) WriteDataString(file, s);
    }
    WriteValueList(file, rec.m_MenuBgm);
    if (version >= kMenuBgmLoopFrom) WriteValueList(file, rec.m_MenuBgmLoop);
    WriteRecordList(file, rec.m_TitleMenu);
    WriteRecordList(file, rec.m_MapMenu);
    WriteRecordList(file, rec.m_OptionMenu);
    if (version >= kRankingModeTextsFrom) {
      file->WriteU32(static_cast<uint32_t>(rec.m_RankingModeTexts.size()));
      for (auto& s : rec.m_RankingModeTexts) WriteDataString(file, s);
    }
    WriteRecordList(file, rec.m_IniKeys);
    EXPECT_TRUE(CloseDataFile(file));
    // Back to the current version, so that a later save in the same case does not use the old
    // layout.
    g_DataVersion = 744;
    return path;
  }

  // The bytes of an untouched record, used as the reference for comparisons. The file default.dat
  // stays in the directory, and the round trip case loads it from there.
  Bytes DefaultBytes() {
    cSystemData rec;
    EXPECT_TRUE(rec.SaveFile(dir.File("default.dat")));
    return kvtest::ReadBytes(dir.File("default.dat"));
  }

  kvtest::TempDir dir;
};

// ---------------------------------------------------------------- defaults

TEST_F(SystemDataTest, DefaultRecordHasTheListsOfTheCurrentVersion) {
  // The constructor alone must give full lists: the cases below index them, up to m_Texts[27],
  // without calling SetDefaults.
  cSystemData s;
  EXPECT_EQ(s.m_Texts.size(), 28u);
  EXPECT_EQ(s.m_SoundFiles.size(), 17u);
  EXPECT_EQ(s.m_CarryFlags.size(), 25u);
  EXPECT_EQ(s.m_CarryResetFlags.size(), 25u);
  EXPECT_EQ(s.m_StatusItems.size(), 5u);
  EXPECT_EQ(s.m_Rankings.size(), 4u);
  EXPECT_EQ(s.m_TitleMenu.size(), 7u);
  EXPECT_EQ(s.m_MapMenu.size(), 4u);
  EXPECT_EQ(s.m_OptionMenu.size(), 6u);
  EXPECT_EQ(s.m_RankingModeTexts.size(), 4u);
  EXPECT_EQ(s.m_IniKeys.size(), 10u);
  EXPECT_EQ(s.m_MenuBgm, (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(s.m_MenuBgmLoop, (std::vector<uint8_t>{1, 1, 1, 1}));
  EXPECT_EQ(s.m_Lives, (std::vector<int32_t>{5, 5, 5, 99}));
  EXPECT_EQ(s.m_UnlimitedLives, (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST_F(SystemDataTest, DefaultFlagsMembersAndItems) {
  cSystemData s;
  std::vector<uint8_t> carry(25, 0), reset(25, 0);
  // The listed positions are the flags that start at 1; the other sixteen stay 0.
  for (int i : {0, 1, 13, 14, 16, 17, 19, 20, 21}) carry[i] = 1;
  reset[11] = reset[12] = 1;
  EXPECT_EQ(s.m_CarryFlags, carry);
  EXPECT_EQ(s.m_CarryResetFlags, reset);

  EXPECT_EQ(s.m_nExtraLifeScoreStep, 100);
  EXPECT_EQ(s.m_nFontFace, 60);
  EXPECT_EQ(s.m_nChallengeCount, 40);
  EXPECT_EQ(s.m_nColourPulseStep, 16);
  EXPECT_EQ(s.m_nD3DFullDepth, 0);
  EXPECT_EQ(s.m_nDDFullDepth, 2);
  EXPECT_EQ(s.m_bRetryRestoresFreeStage, 0);
  EXPECT_EQ(s.m_bCompat744, 0);
  EXPECT_EQ(s.m_strTitle, "");

  ASSERT_EQ(s.m_StatusItems.size(), 5u);
  EXPECT_EQ(s.m_StatusItems[0].m_nDigits, 4);
  EXPECT_EQ(s.m_StatusItems[4].m_strLabel, "人");
  EXPECT_EQ(s.m_StatusItems[2].m_nWarnLevel, 0);

  EXPECT_EQ(s.m_OptionMenu[5].m_bEnabled, 1);
  EXPECT_EQ(s.m_OptionMenu[5].m_strLabel, "");
  EXPECT_EQ(s.m_MapMenu[1].m_strLabel, "オートセーブ");
  EXPECT_EQ(s.m_Texts[16], "保存先が不明です！一度は「セーブ」して下さい！");
  EXPECT_EQ(s.m_Texts[27], "F3キーでランキングへ登録");
}

TEST_F(SystemDataTest, DefaultIniKeysInStoredOrder) {
  cSystemData s;
  // The order matters as much as the content, because keys are reached by position through
  // constants such as kIniFreeStage.
  std::vector<Key> expected = {
      {"Direct3D", 0, 2},        {"WindowMode", 0, 0},    {"Bpp", 0, 0},
      {"VSync", 0, 2},           {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1},
      {"DD_VideoStretch", 0, 0}, {"ShowFps", 0, 1},       {"FreeStage", 1, 0},
      {"English", 0, 0},
  };
  EXPECT_EQ(Keys(s.m_IniKeys), expected);
  EXPECT_EQ(s.m_IniKeys[kIniFreeStage].m_strDefault, "");
}

TEST_F(SystemDataTest, CountRankingCategories) {
  cSystemData s;
  EXPECT_EQ(s.CountRankingCategories(0), 5);
  EXPECT_EQ(s.CountRankingCategories(1), 5);
  EXPECT_EQ(s.CountRankingCategories(2), 5);
  // The ranking of mode 3 is off by default, so its count is 0 whatever its flags hold.
  EXPECT_EQ(s.CountRankingCategories(3), 0);
  // Flags of a mode whose ranking is off do not count.
  s.m_Rankings[3].m_Categories = {1, 1, 0, 0, 0};
  EXPECT_EQ(s.CountRankingCategories(3), 0);
  // The same two flags count as soon as the ranking is on.
  s.m_Rankings[3].m_bRanking = 1;
  EXPECT_EQ(s.CountRankingCategories(3), 2);
  EXPECT_FALSE(ClosePosted());
}

// ---------------------------------------------------------------- file layout

TEST_F(SystemDataTest, CurrentFileHeadHoldsFortyEightMembersWithThreeBytes) {
  Bytes b = DefaultBytes();
  ASSERT_GT(b.size(), 200u);
  // The three one-byte members put what follows off the four-byte borders, so numbers are joined
  // from single bytes, lowest first.
  auto u32 = [&](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  EXPECT_EQ(u32(0), 744u);
  EXPECT_EQ(u32(4), 48u);
  // The version and the member count take the first 8 bytes and member 1 the next 4, so member 2
  // is at 12.
  EXPECT_EQ(u32(8 + 4), 100u);  // member 2, the extra-life step
  // 45 four-byte members and the three one-byte colour parts.
  const size_t strings = 8 + 45 * 4 + 3;
  EXPECT_EQ(u32(strings), 1u);       // one string: the title
  // An empty string is the length word 1 with no bytes after it. The strings start at 191, so the
  // count of B1 is found at 199.
  EXPECT_EQ(u32(strings + 4), 1u);   // empty
  EXPECT_EQ(u32(strings + 8), 25u);  // B1
}

// Table A in stored order, each member given its number; the bytes must
// hold 1 .. 48 in that order.
TEST_F(SystemDataTest, CurrentFileStoresTheMembersInTableOrder) {
  cSystemData s;
  // Pointers keep the stored order in one place. These are the 25 four-byte members in front of
  // the colour parts, and `late` holds the 20 behind them: 25 + 3 + 20 = 48.
  int32_t* wide[] = {
      &s.m_bExtraLifeByScore,
      &s.m_nExtraLifeScoreStep,
      &s.m_bPauseHidesStage,
      &s.m_nTextFontOption,
      &s.m_nFontFace,
      &s.m_nTextFontSetting,
      &s.m_bKeepDroppedFlows,
      &s.m_bReplayRecording,
      &s.m_bCentreTitleMenu,
      &s.m_bCarryLives,
      &s.m_bStoryContinue,
      &s.m_bMapShowsLives,
      &s.m_nChallengeCount,
      &s.m_bAllChallengesOpen,
      &s.m_bMapShowsAreaScore,
      &s.m_bMenuShowsTotalScore,
      &s.m_bRetryRestoresStory,
      &s.m_bPauseRetryStory,
      &s.m_bChallengeShowsBest,
      &s.m_bChallengeShowsTotal,
      &s.m_bRetryRestoresChallenge,
      &s.m_bPauseRetryChallenge,
      &s.m_bRetryRestoresStageFile,
      &s.m_bRetryRestoresFreeStage,
      &s.m_bFixedTransparent,
  };
  int32_t* late[] = {
      &s.m_bCompat214,       &s.m_bCompat261,      &s.m_nDefeatOrder,  &s.m_bColourChangePalettes,
      &s.m_nColourPulseStep, &s.m_bPaletteCycling, &s.m_bCompat525,    &s.m_bCompat555,
      &s.m_bCompat637,       &s.m_bCompat669,      &s.m_bCompat677,    &s.m_bCompat695,
      &s.m_bCompat696,       &s.m_bCompat697,      &s.m_bCompat721,    &s.m_bCompat728,
      &s.m_bCompat733,       &s.m_bCompat744,      &s.m_nD3DFullDepth, &s.m_nDDFullDepth,
  };
  int32_t n = 1;
  for (int32_t* m : wide) *m = n++;
  // The colour parts take one byte each in the file, so they stay out of the pointer tables and
  // get their numbers by hand.
  s.m_nTransRed = 26;
  s.m_nTransGreen = 27;
  s.m_nTransBlue = 28;
  n = 29;
  for (int32_t* m : late) *m = n++;
  ASSERT_TRUE(s.SaveFile(dir.File("order.dat")));
  Bytes b = kvtest::ReadBytes(dir.File("order.dat"));
  auto i32 = [&](size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
  };
  // Starts behind the version and the member count. The loops then move on by 4, 1 and 4 bytes a
  // member: 8 to 108, to 111, to 191.
  size_t at = 8;
  for (int32_t m = 1; m <= 25; ++m, at += 4) EXPECT_EQ(i32(at), m);
  for (int32_t m = 26; m <= 28; ++m, ++at) EXPECT_EQ(b[at], m);
  for (int32_t m = 29; m <= 48; ++m, at += 4) EXPECT_EQ(i32(at), m);
  EXPECT_EQ(i32(at), 1);  // the string count follows
}

TEST_F(SystemDataTest, CurrentFileRoundTripsByteForByte) {
  Bytes first = DefaultBytes();
  cSystemData s;
  ASSERT_TRUE(s.LoadFile(dir.File("default.dat")));
  ASSERT_TRUE(s.SaveFile(dir.File("again.dat")));
  // Equal bytes mean that loading neither dropped nor changed a stored value, without naming the
  // members one by one.
  EXPECT_EQ(kvtest::ReadBytes(dir.File("again.dat")), first);
}

TEST_F(SystemDataTest, CurrentFileRunsNoUpgradeButClampsMusic) {
  cSystemData src;
  // With eight entries in the database 8 is the first number outside and 7 the last one inside.
  src.m_MenuBgm = {8, 7, 0, 3};
  // Not the default of 16, which the upgrade from version 250 gives, so a step that ran by mistake
  // would overwrite it.
  src.m_nColourPulseStep = 3;
  // Saving clamps too; write the raw list past that.
  std::string path = dir.File("System.dat");
  {
    cDataFile* file = OpenDataFileWrite(path);
    ASSERT_NE(file, nullptr);
    // With 100 entries the 8 passes the clamp on saving. The list goes back to eight before the
    // load, so the clamp seen below is the one of LoadFile.
    g_DatabaseSet.Bgms().resize(100);
    src.Save(file);
    ASSERT_TRUE(CloseDataFile(file));
    g_DatabaseSet.Bgms().resize(8);
  }
  cSystemData s;
  ASSERT_TRUE(s.LoadFile(path));
  EXPECT_EQ(s.m_MenuBgm, (std::vector<int32_t>{0, 7, 0, 3}));
  EXPECT_EQ(s.m_nColourPulseStep, 3);
  // A file of version 160 ends up with 1 here and with a Direct3D default of 1; the 0 and the 2
  // below show that no such step ran.
  EXPECT_EQ(s.m_bCompat744, 0);
  EXPECT_EQ(s.m_bCompat214, 0);
  EXPECT_EQ(s.m_IniKeys[kIniDirect3D].m_nDefault, 2);
}

// Version 250 by hand: one dropped 4-byte value follows member 29 and nothing
// after it is stored.
TEST_F(SystemDataTest, Version250DropsTheValueAfterMember29) {
  ByteBuilder f;
  // The member count of 30 includes the dropped value: 25 wide members, three colour bytes, member
  // 29 and the value after it.
  f.U32(250).U32(30);
  // Each member holds a different number, so a shift by even one place shows. Member 13 is
  // m_nChallengeCount and gets 12.
  for (int m = 1; m <= 25; ++m) f.I32(m == 13 ? 12 : 1000 + m);
  f.U8(11).U8(22).U8(33);
  f.I32(29029);   // member 29
  // If it were taken for the next member, it would land in m_bCompat261. If it were not read at
  // all, the title and all lists would start four bytes early.
  f.I32(-77777);  // the dropped value
  f.U32(1).Str("タイトル");
  f.U32(25);
  for (int i = 0; i < 25; ++i) f.U8(static_cast<uint8_t>(i));
  f.U32(5);  // status items of four members
  // A member count, four values, a string count and the label. The third value is the number of
  // digits, which is why item 3 is expected to have 3.
  for (int i = 0; i < 5; ++i) f.U32(4).I32(1).I32(0).I32(i).I32(0).U32(1).Str("L");
  f.U32(4).I32(3).I32(3).I32(3).I32(3);  // lives
  f.U32(4).I32(0).I32(0).I32(0).I32(0);  // unlimited lives
  f.U32(4);
  // One member that switches the ranking on, no strings, then five category flags of one byte
  // each.
  for (int i = 0; i < 4; ++i) f.U32(1).I32(1).U32(0).U32(5).U8(1).U8(0).U8(1).U8(0).U8(1);
  f.U32(28);
  for (int i = 0; i < 28; ++i) f.Str(i == 27 ? "last" : "");
  f.U32(17);
  for (int i = 0; i < 17; ++i) f.Str("");
  f.U32(4).I32(1).I32(2).I32(3).I32(4);  // music, all below the 8 entries
  f.U32(4).U8(0).U8(1).U8(0).U8(1);
  // The three menus in stored order with 7, 4 and 6 entries. The label carries the size, so "m6"
  // in the option menu proves that the right list was read; odd entries are enabled.
  for (int n : {7, 4, 6}) {
    f.U32(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) f.U32(1).I32(i % 2).U32(1).Str("m" + std::to_string(n));
  }
  f.U32(5);
  const char* names[] = {"WindowMode", "Bpp", "VSync", "ShowFps", "FreeStage"};
  // Two numbers, the text-key flag and the default, and then two strings, the name and the text
  // default. FreeStage at index 4 is the one text key, and VSync is the one with a default of 1.
  for (int i = 0; i < 5; ++i) f.U32(2).I32(i == 4).I32(i == 2 ? 1 : 0).U32(2).Str(names[i]).Str("");
  kvtest::WriteBytes(dir.File("System.dat"), f.b);

  cSystemData s;
  ASSERT_TRUE(s.LoadFile(dir.File("System.dat")));
  EXPECT_EQ(s.m_bExtraLifeByScore, 1001);
  EXPECT_EQ(s.m_nFontFace, 1005);
  EXPECT_EQ(s.m_nChallengeCount, 12);
  EXPECT_EQ(s.m_bFixedTransparent, 1025);
  EXPECT_EQ(s.m_nTransRed, 11);
  EXPECT_EQ(s.m_nTransBlue, 33);
  EXPECT_EQ(s.m_bCompat214, 29029);
  EXPECT_EQ(s.m_strTitle, "タイトル");
  // Not stored at 250: the upgrade steps give them.
  EXPECT_EQ(s.m_bCompat261, 1);
  EXPECT_EQ(s.m_nDefeatOrder, 0);
  EXPECT_EQ(s.m_nColourPulseStep, 16);
  EXPECT_EQ(s.m_bPaletteCycling, 0);  // the fixed colour is set
  EXPECT_EQ(s.m_bCompat637, 1);
  EXPECT_EQ(s.m_nDDFullDepth, 2);
  // The lists after the members are read from the right offsets.
  for (int i = 0; i < 25; ++i) EXPECT_EQ(s.m_CarryFlags[i], i) << i;
  EXPECT_EQ(s.m_StatusItems[3].m_nDigits, 3);
  // The 33 is not among the four stored values; it is given by an upgrade step.
  EXPECT_EQ(s.m_StatusItems[3].m_nWarnLevel, 33);
  EXPECT_EQ(s.m_Rankings[0].m_Categories, (std::vector<uint8_t>{1, 0, 1, 0, 1}));
  EXPECT_EQ(s.CountRankingCategories(0), 3);
  EXPECT_EQ(s.m_Texts[27], "last");
  EXPECT_EQ(s.m_MenuBgm, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(s.m_MenuBgmLoop, (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_EQ(s.m_OptionMenu[1].m_bEnabled, 1);
  EXPECT_EQ(s.m_OptionMenu[0].m_bEnabled, 0);
  EXPECT_EQ(s.m_OptionMenu[5].m_strLabel, "m6");
  // This list is not stored at 250, so the default text is still in place.
  EXPECT_EQ(s.m_RankingModeTexts[0], "手動登録（登録名入力）");
  std::vector<Key> keys = {
      {"Direct3D", 0, 1},        {"WindowMode", 0, 0},    {"Bpp", 0, 0},
      {"VSync", 0, 1},           {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1},
      {"DD_VideoStretch", 0, 0}, {"ShowFps", 0, 0},       {"FreeStage", 1, 0},
      {"English", 0, 0},
  };
  // Five stored keys become ten. Direct3D is inserted with 1 where a new project has 2, and the
  // stored VSync of 1 is kept.
  EXPECT_EQ(Keys(s.m_IniKeys), keys);
  EXPECT_FALSE(ClosePosted());
}

// ---------------------------------------------------------------- old files

// A project of version 160: 22 carry flags, 21 texts, a map menu of three and
// the five keys of that time.
cSystemData Version160Record() {
  cSystemData s;
  s.m_CarryFlags.clear();
  for (int i = 0; i < 22; ++i) s.m_CarryFlags.push_back(static_cast<uint8_t>(100 + i));
  // The texts of that time are today's without the seven added since.
  s.m_Texts.erase(s.m_Texts.begin() + 22, s.m_Texts.begin() + 24);
  // The ranges are erased from the back to the front, so that the indexes of the ones still to go
  // stay valid. With 2 + 3 + 2 texts gone, 28 become 21.
  s.m_Texts.erase(s.m_Texts.begin() + 14, s.m_Texts.begin() + 17);
  s.m_Texts.erase(s.m_Texts.begin() + 8, s.m_Texts.begin() + 10);
  // Takes out the auto-save entry at index 1, which the upgrade has to put back there.
  s.m_MapMenu.erase(s.m_MapMenu.begin() + 1);
  s.m_MapMenu[0].m_strLabel = "a";
  s.m_MapMenu[1].m_strLabel = "b";
  s.m_MapMenu[2].m_strLabel = "c";
  s.m_IniKeys.clear();
  for (auto [name, value] : {std::pair{"WindowMode", 1}, {"Bpp", 16}, {"VSync", 3}, {"ShowFps", 0}}) {
    s.m_IniKeys.emplace_back();
    s.m_IniKeys.back().SetIntKey(name, value);
  }
  s.m_IniKeys.emplace_back();
  s.m_IniKeys.back().SetTextKey("FreeStage", "x.stg4");
  // Stored as 0 so that the 1 expected after loading must come from an upgrade step.
  for (auto& item : s.m_StatusItems) item.m_bShowValue = 0;
  s.m_bCentreTitleMenu = 0;
  s.m_bKeepDroppedFlows = 1;
  return s;
}

TEST_F(SystemDataTest, Version160CarryFlagsTakeTheThreeInsertions) {
  cSystemData old = Version160Record();
  std::string path = SaveAsVersion(old, 160);
  cSystemData s;
  ASSERT_TRUE(s.LoadFile(path));
  // Original flag n is 100 + n. The flag inserted below 168 (1) ends at 18,
  // the zeros inserted below 201 and 210 at 15 and 9.
  std::vector<uint8_t> expected = {100, 101, 102, 103, 104, 105, 106, 107, 108, 0,   109, 110, 111,
                                   112, 113, 0,   114, 115, 1,   116, 117, 118, 119, 120, 121};
  // Worked in version order, the 1 goes in at 16, the first zero at 14 and the second at 9. Each
  // later insertion lies in front of the earlier ones and pushes them on by one, so 16 ends at 18
  // and 14 at 15. The 22 stored flags become 25.
  EXPECT_EQ(s.m_CarryFlags, expected);
}

TEST_F(SystemDataTest, Version160TextsMenusAndKeys) {
  cSystemData old = Version160Record();
  // Makes sure the three erasures left the number of texts a file of version 160 holds, before
  // anything is built on it.
  ASSERT_EQ(old.m_Texts.size(), 21u);
  std::string path = SaveAsVersion(old, 160);
  cSystemData s;
  ASSERT_TRUE(s.LoadFile(path));
  EXPECT_EQ(s.m_Texts[14], "オートセーブＯＮ");
  EXPECT_EQ(s.m_Texts[15], "オートセーブＯＦＦ");
  EXPECT_EQ(s.m_Texts[16], "保存先が不明です！一度は「セーブ」して下さい！");
  // The stored texts were today's minus seven, so equality with a new record shows that all seven
  // came back at their places.
  EXPECT_EQ(s.m_Texts, cSystemData().m_Texts);

  // The stored entries keep their own labels and order around the inserted one.
  EXPECT_EQ(Labels(s.m_MapMenu), (std::vector<std::string>{"a", "オートセーブ", "b", "c"}));
  EXPECT_EQ(s.m_MapMenu[1].m_bEnabled, 1);

  std::vector<Key> keys = {
      {"Direct3D", 0, 1},        {"WindowMode", 0, 1},    {"Bpp", 0, 16},
      {"VSync", 0, 2},           {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1},
      {"DD_VideoStretch", 0, 0}, {"ShowFps", 0, 0},       {"FreeStage", 1, 0},
      {"English", 0, 0},
  };
  // The stored VSync of 3 becomes 2, while the Bpp of 16 and the WindowMode of 1 come through
  // unchanged.
  EXPECT_EQ(Keys(s.m_IniKeys), keys);
  EXPECT_EQ(s.m_IniKeys[kIniFreeStage].m_strDefault, "x.stg4");
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SystemDataTest, Version160MembersAndSubRecordsFromTheUpgrades) {
  cSystemData old = Version160Record();
  std::string path = SaveAsVersion(old, 160);
  cSystemData s;
  // Members a version-160 file does not store, set apart from the defaults.
  s.m_bStoryContinue = s.m_bMapShowsLives = 7;
  s.m_bPauseRetryStory = s.m_bRetryRestoresFreeStage = 7;
  s.m_nTextFontSetting = s.m_nFontFace = 7;
  ASSERT_TRUE(s.LoadFile(path));
  EXPECT_EQ(s.m_bCentreTitleMenu, 0);   // stored since 157
  EXPECT_EQ(s.m_bKeepDroppedFlows, 1);  // stored since 113
  EXPECT_EQ(s.m_nTextFontSetting, 0);
  EXPECT_EQ(s.m_nFontFace, 60);
  EXPECT_EQ(s.m_bStoryContinue, 0);
  EXPECT_EQ(s.m_bMapShowsLives, 0);
  EXPECT_EQ(s.m_bPauseRetryStory, 0);
  // An old project gets 1 here although a new one has 0, so the default cannot stand in for the
  // upgrade step.
  EXPECT_EQ(s.m_bRetryRestoresFreeStage, 1);
  EXPECT_EQ(s.m_bReplayRecording, 1);
  EXPECT_EQ(s.m_bExtraLifeByScore, 1);
  EXPECT_EQ(s.m_nTransGreen, 177);
  EXPECT_EQ(s.m_bPaletteCycling, 1);
  EXPECT_EQ(s.m_bCompat637, 1);
  EXPECT_EQ(s.m_bCompat744, 1);
  // This differs from a new record, where all four are 1.
  EXPECT_EQ(s.m_UnlimitedLives, (std::vector<int32_t>{0, 0, 0, 1}));
  // A new record has flags 11 and 12 set; the upgrade clears them.
  EXPECT_EQ(s.m_CarryResetFlags, std::vector<uint8_t>(25, 0));
  // Rankings are not stored before 186; below 181 two categories go off.
  EXPECT_EQ(s.m_Rankings[0].m_Categories, (std::vector<uint8_t>{1, 1, 1, 0, 0}));
  EXPECT_EQ(s.CountRankingCategories(2), 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.m_StatusItems[i].m_bShowValue, 1) << i;
  EXPECT_EQ(s.m_StatusItems[2].m_nWarnLevel, 33);
  EXPECT_EQ(s.m_StatusItems[3].m_bWarnPercent, 1);
  EXPECT_EQ(s.m_StatusItems[0].m_bWarnPercent, 0);
}

// The keys written to a file of the given version and the full list expected after loading it.
struct KeyUpgradeCase {
  int32_t version;
  std::vector<Key> stored;
  std::vector<Key> loaded;
};

TEST_F(SystemDataTest, KeyListUpgrades) {
  const std::vector<Key> ten = {
      {"Direct3D", 0, 2},        {"WindowMode", 0, 0},    {"Bpp", 0, 0},
      {"VSync", 0, 3},           {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1},
      {"DD_VideoStretch", 0, 0}, {"ShowFps", 0, 1},       {"FreeStage", 1, 0},
      {"English", 0, 0},
  };
  // The list expected when Direct3D itself had to be inserted: its default is then 1, and a VSync
  // of 3 or 4 has become 2.
  std::vector<Key> inserted = ten;
  inserted[0].value = 1;
  inserted[3].value = 2;
  // 285 is the last version below the limit. The VSync of 3 becomes 2 there and stays 3 at 290,
  // where only the four keys still absent are added.
  const KeyUpgradeCase cases[] = {
      // Direct3D inserted and VSync 3 or more made 2 before 286.
      {285,
       {{"WindowMode", 0, 0}, {"Bpp", 0, 0}, {"VSync", 0, 3}, {"ShowFps", 0, 1}, {"FreeStage", 1, 0}},
       inserted},
      {285,
       {{"WindowMode", 0, 0}, {"Bpp", 0, 0}, {"VSync", 0, 4}, {"ShowFps", 0, 1}, {"FreeStage", 1, 0}},
       inserted},
      // From 286 on the stored VSync default is kept.
      {290,
       {{"Direct3D", 0, 2},
        {"WindowMode", 0, 0},
        {"Bpp", 0, 0},
        {"VSync", 0, 3},
        {"ShowFps", 0, 1},
        {"FreeStage", 1, 0}},
       ten},
      {744, ten, ten},
  };
  for (const auto& c : cases) {
    cSystemData old;
    old.m_IniKeys.clear();
    for (const auto& k : c.stored) {
      old.m_IniKeys.emplace_back();
      // Text keys and number keys have separate setters, and the flag that tells them apart is
      // part of the comparison.
      if (k.textKey)
        old.m_IniKeys.back().SetTextKey(k.name, "");
      else
        old.m_IniKeys.back().SetIntKey(k.name, k.value);
    }
    std::string path = SaveAsVersion(old, c.version);
    cSystemData s;
    ASSERT_TRUE(s.LoadFile(path)) << c.version;
    EXPECT_EQ(Keys(s.m_IniKeys), c.loaded) << c.version;
  }
  EXPECT_FALSE(ClosePosted());
}

// The list name serves as a label for failures; what is checked depends on the version alone.
struct AbsentListCase {
  int32_t version;
  const char* list;
};

// A list a version does not store is not read: what the record held stays,
// unless an upgrade step sets it, and the lists after it stay aligned.
TEST_F(SystemDataTest, ListsAbsentByVersionAreNotRead) {
  const AbsentListCase cases[] = {
      {500, "B2"}, {190, "B5"}, {185, "B6"}, {201, "B10"}, {673, "B14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    cSystemData old;
    // The nines match neither a default nor an upgrade result, so they show up if one of these
    // lists is stored or read where it should be absent.
    old.m_CarryResetFlags.assign(25, 9);
    old.m_UnlimitedLives = {9, 9, 9, 9};
    old.m_Rankings[0].m_Categories.assign(5, 9);
    old.m_MenuBgmLoop = {9, 9, 9, 9};
    old.m_RankingModeTexts = {"x"};
    old.m_OptionMenu[5].m_strLabel = "after";
    old.m_IniKeys[kIniFreeStage].m_strDefault = "after";
    std::string path = SaveAsVersion(old, c.version);
    cSystemData s;
    ASSERT_TRUE(s.LoadFile(path));
    // A new record stands for what `s` held before the load. Rankings and ranking mode texts must
    // still equal it, while the two lists checked first are set by upgrade steps.
    cSystemData def;
    if (c.version < kCarryResetFlagsFrom) {
      EXPECT_EQ(s.m_CarryResetFlags, std::vector<uint8_t>(25, 0));
    }
    if (c.version < kUnlimitedLivesFrom) {
      EXPECT_EQ(s.m_UnlimitedLives, (std::vector<int32_t>{0, 0, 0, 1}));
    }
    if (c.version < kRankingsFrom) {
      EXPECT_EQ(s.m_Rankings[0].m_Categories, def.m_Rankings[0].m_Categories);
    }
    if (c.version < kMenuBgmLoopFrom) {
      EXPECT_EQ(s.m_MenuBgmLoop, (std::vector<uint8_t>{1, 1, 1, 1}));
    }
    if (c.version < kRankingModeTextsFrom) {
      EXPECT_EQ(s.m_RankingModeTexts, def.m_RankingModeTexts);
    }
    // The option menu is stored behind the lists that may be absent, so its label reads correctly
    // only if each of them was skipped without taking bytes.
    EXPECT_EQ(s.m_OptionMenu[5].m_strLabel, "after");
    // The key list is the last one; older versions move its entries about.
    if (c.version >= 672) {
      EXPECT_EQ(s.m_IniKeys[kIniFreeStage].m_strDefault, "after");
    }
  }
}

// ---------------------------------------------------------------- damage

TEST_F(SystemDataTest, EveryTruncationFailsAndLeavesTheDefaults) {
  // The file differs from the defaults, so a value kept from a load that broke off would show in
  // the comparison.
  cSystemData changed;
  changed.m_strTitle = "changed";
  changed.m_Texts[3] = "changed";
  ASSERT_TRUE(changed.SaveFile(dir.File("full.dat")));
  Bytes full = kvtest::ReadBytes(dir.File("full.dat"));
  Bytes defaults = DefaultBytes();
  // Covers every length from an empty file to one byte short of the full one.
  for (size_t n = 0; n < full.size(); ++n) {
    kvtest::WriteBytes(dir.File("cut.dat"), Bytes(full.begin(), full.begin() + n));
    cSystemData s;
    // A failed load must not leave the earlier content either: this title has to be gone
    // afterwards.
    s.m_strTitle = "before";
    ASSERT_FALSE(s.LoadFile(dir.File("cut.dat"))) << n;
    // Saving the record and comparing bytes covers all that is stored. The assertions end the case
    // at the first length that goes wrong.
    ASSERT_TRUE(s.SaveFile(dir.File("after.dat")));
    ASSERT_EQ(kvtest::ReadBytes(dir.File("after.dat")), defaults) << n;
  }
}

TEST_F(SystemDataTest, HugeListCountFailsTheLoad) {
  Bytes b = DefaultBytes();
  // B1's count follows the title.
  const size_t at = 8 + 45 * 4 + 3 + 8;
  // Confirms that the offset, 8 + 183 + 8 = 199, is still that of the count before it is
  // overwritten.
  ASSERT_EQ(b[at], 25);
  b[at] = 0xF0;
  // The count is now 0xFFFFFFF0, over four thousand million entries, far more than the file has
  // bytes.
  b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
  kvtest::WriteBytes(dir.File("bomb.dat"), b);
  cSystemData s;
  EXPECT_FALSE(s.LoadFile(dir.File("bomb.dat")));
  // The list is back at its default length and not partly filled.
  EXPECT_EQ(s.m_CarryFlags.size(), 25u);
}

// ---------------------------------------------------------------- texts

TEST_F(SystemDataTest, WrittenTextsStopAtAZeroAndAt5119Bytes) {
  cSystemData s;
  s.m_Texts[0] = std::string(6000, 'a');
  // The length is given because a plain literal would end at the zero, and the bytes after it
  // would never reach the record.
  s.m_Texts[1] = std::string("ab\0cd", 5);
  ASSERT_TRUE(s.SaveFile(dir.File("texts.dat")));
  cSystemData r;
  ASSERT_TRUE(r.LoadFile(dir.File("texts.dat")));
  EXPECT_EQ(r.m_Texts[0], std::string(5119, 'a'));
  // The text ends in front of the zero, and the "cd" behind it is not stored.
  EXPECT_EQ(r.m_Texts[1], "ab");
  EXPECT_EQ(s.m_Texts[0].size(), 6000u);  // the record's own text is not cut
}

// ---------------------------------------------------------------- queries

struct MusicCase {
  int32_t stored;
  int32_t loaded;
};

TEST_F(SystemDataTest, ClampMusicNumbers) {
  // Three entries allow 0 to 2, so 3 is the first number that becomes 0.
  g_DatabaseSet.Bgms().resize(3);
  const MusicCase cases[] = {{3, 0}, {2, 2}, {0, 0}, {1000, 0}, {-1, 0}};
  for (const auto& c : cases) {
    cSystemData s;
    // A list of one entry is enough, as the clamp goes by the length of the list and not by a
    // fixed four.
    s.m_MenuBgm = {c.stored};
    s.ClampMusicNumbers();
    EXPECT_EQ(s.m_MenuBgm[0], c.loaded) << c.stored;
  }
}

struct GaugeCase {
  int32_t percent, level, value, maximum;
  bool low;
};

// The percent rows fit a comparison of value * 100 with level * maximum, equality included: 66
// gives 6600 against 6600 and is low, 67 gives 6700 and is not. With the percent switch off the
// value is compared with the level itself and the maximum plays no part.
TEST_F(SystemDataTest, IsGaugeLow) {
  const GaugeCase cases[] = {
      {1, 33, 60, 200, true},   // 30 %
      {1, 33, 70, 200, false},  // 35 %
      {1, 33, 66, 200, true},   // exactly 33 %
      {1, 33, 67, 200, false},  // 33.5 %: an integer division would say 33
      {0, 33, 33, 200, true},  {0, 33, 34, 200, false}, {0, 0, -1, 10, true},
  };
  for (const auto& c : cases) {
    // IsGaugeLow gets only the index of the status item and takes the settings from the shared
    // record.
    g_SystemData.m_StatusItems[2].m_bWarnPercent = c.percent;
    g_SystemData.m_StatusItems[2].m_nWarnLevel = c.level;
    EXPECT_EQ(IsGaugeLow(2, c.value, c.maximum), c.low) << c.value << "/" << c.maximum;
  }
}

// Stands in for a real font and keeps the arguments of each call, with its own copy of the text,
// so that they can be checked after drawing.
class RecordingFont : public iTextBlockFont {
 public:
  struct Call {
    int x, y, width, height;
    std::string text;
    int margin;
  };
  void DrawInBox(int x, int y, int width, int height, const std::string& text, int margin) override {
    calls.push_back({x, y, width, height, text, margin});
  }
  std::vector<Call> calls;
};

TEST_F(SystemDataTest, TextBlockCentresTheLongestText) {
  // Every character of the 16-dot font is 16 dots wide, a double-byte one
  // too: "しゅうりょう" is 6 characters (12 bytes), "つづける" 4 (8 bytes).
  EXPECT_EQ(TextBlockLeft(320, 19, 2, 1), 264);
  // The left edge is the centre minus 8 dots, half a character, for each character of the longest
  // text and of the indent. Without an indent that is 320 - 6 * 8 = 272, and with an indent of 1
  // it is 264.
  EXPECT_EQ(TextBlockLeft(320, 19, 2, 0), 272);
  EXPECT_EQ(TextBlockLeft(320, 20, 1, 0), 288);
  // With no texts the indent alone still counts: 320 - 8 = 312.
  EXPECT_EQ(TextBlockLeft(320, 19, 0, 1), 312);
  // Mixed: "Quit?" and "はい" count 5 and 2.
  g_SystemData.m_Texts[19] = "Quit?";
  g_SystemData.m_Texts[20] = "はい";
  EXPECT_EQ(TextBlockLeft(320, 19, 2, 1), 320 - 6 * 8);
}

TEST_F(SystemDataTest, DrawTextBlockLaysOutOneLinePerText) {
  RecordingFont font;
  SetTextBlockFont(&font);
  // A block of no lines must not reach the font at all.
  DrawTextBlock(100, 50, 19, 0, 1);
  EXPECT_TRUE(font.calls.empty());
  DrawTextBlock(100, 50, 19, 2, 1);
  DrawTextBlock(10, 20, 19, 3, 0);
  // The font is a local object, so the global pointer is cleared before the first assertion that
  // could leave the function.
  SetTextBlockFont(nullptr);
  ASSERT_EQ(font.calls.size(), 2u);
  EXPECT_EQ(font.calls[0].x, 100);
  EXPECT_EQ(font.calls[0].y, 50);
  // Six characters of the longest text and one of indent, at 16 dots each.
  EXPECT_EQ(font.calls[0].width, 7 * 16);
  EXPECT_EQ(font.calls[0].height, 32);
  // The whole block goes to the font in one call. Each line starts with the indent as a space and
  // ends with a line break, the last one included.
  EXPECT_EQ(font.calls[0].text, " しゅうりょう\n つづける\n");
  EXPECT_EQ(font.calls[0].margin, 0);
  EXPECT_EQ(font.calls[1].width, 6 * 16);
  // Three lines of 16 dots.
  EXPECT_EQ(font.calls[1].height, 48);
  EXPECT_EQ(font.calls[1].text, "しゅうりょう\nつづける\nリトライ\n");
  EXPECT_FALSE(ClosePosted());
}

TEST_F(SystemDataTest, NarrowLiteralsAreShiftJis) {
  const char* text = "つづける";
  // Four characters of two bytes each and the closing zero. Comparing the zero as well checks the
  // length, and under UTF-8 the same literal would take three bytes a character.
  const unsigned char expected[] = {0x82, 0xC2, 0x82, 0xC3, 0x82, 0xAF, 0x82, 0xE9, 0};
  EXPECT_EQ(std::memcmp(text, expected, sizeof expected), 0);
}

// Start-up reads "data\System.dat" and, before any character or command is
// read, hands its keep-dropped-flows switch and the editor flag to the flow
// loaders.
TEST_F(SystemDataTest, ProjectSettingsSetTheFlowLoadOptions) {
  // The settings are read from a relative path, so the working directory has to be the temporary
  // one.
  kvtest::ScopedChdir cwd(dir.path());
  std::filesystem::create_directories(dir.File("data"));
  os::RecordingMessageBoxProvider boxes;
  os::SetMessageBoxProvider(&boxes);
  // The row with 7 shows that any value other than 0 reaches the flow loaders as 1.
  const struct { int32_t keep, editor; } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {7, 0}};
  for (const auto& c : cases) {
    g_SystemData.SetDefaults();
    g_SystemData.m_bKeepDroppedFlows = c.keep;
    ASSERT_TRUE(g_SystemData.SaveFile("data\\System.dat"));
    // Clears the switch in memory after saving, so that the value seen below can only have come
    // from the file.
    g_SystemData.SetDefaults();
    g_FlowLoadOptions = {};
    ASSERT_TRUE(LoadProjectSettings(c.editor));
    EXPECT_EQ(g_FlowLoadOptions.m_bKeepDroppedFlows, c.keep ? 1 : 0) << c.keep << "," << c.editor;
    EXPECT_EQ(g_FlowLoadOptions.m_bLaunchedByEditor, c.editor) << c.keep << "," << c.editor;
    // Dropped flows are removed only when both switches are off; either one is enough to keep
    // them.
    EXPECT_EQ(ShouldRemoveDroppedFlows(), !c.keep && !c.editor) << c.keep << "," << c.editor;
  }
  EXPECT_TRUE(boxes.Boxes().empty());

  // A project without its settings: start-up fails with the path named, and
  // the loaders are left as the built-in settings say.
  std::filesystem::remove(dir.File("data/System.dat"));
  g_SystemData.SetDefaults();
  // Starts at 1 so that the 0 below proves the options are written even when the load fails.
  g_FlowLoadOptions.m_bKeepDroppedFlows = 1;
  EXPECT_FALSE(LoadProjectSettings(0));
  EXPECT_EQ(g_FlowLoadOptions.m_bKeepDroppedFlows, 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].utf8Text.find("data\\System.dat"), std::string::npos)
      << boxes.Boxes()[0].utf8Text;
  // The provider is a local object and must not stay registered after the case ends.
  os::SetMessageBoxProvider(nullptr);
  g_FlowLoadOptions = {};
  ClosePosted();
}

}  // namespace
