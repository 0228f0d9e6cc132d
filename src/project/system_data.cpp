/*
 * Loads, upgrades and saves the project-wide settings, and measures and draws blocks of their
 * texts. A file holds the registered members first and then a fixed series of lists, some of which
 * exist only from a certain version. Load reads what the file's version stores, then runs the
 * upgrade steps newer than that version, which fill in new settings and make room in lists that
 * have since grown, and last clamps the menu music numbers. Save writes the lists without version
 * tests, in the order Load reads them. The gauge and text block functions work on the shared
 * g_SystemData, and drawing also needs a font set beforehand.
 */
#include "project/system_data.h"

#include <algorithm>
#include <limits>

#include "core/checked.h"
#include "core/str_format.h"
#include "project/database_set.h"

cSystemData g_SystemData;

// ---------------------------------------------------------------- strings

void ReadDataString(cDataFile* file, std::string& s) { ReadString(file, s); }

void WriteDataString(cDataFile* file, const std::string& s) {
  // Cuts at the first zero byte or at the limit, whichever comes first: a text of 6000 bytes is
  // stored as 5119, and "ab", a zero byte and "cd" as "ab". Without a zero byte find gives npos,
  // the largest size_t, so the limit wins. The caller's string stays whole.
  std::string cut = s.substr(0, std::min(s.find('\0'), kMaxDataStringBytes));
  WriteString(file, cut);
}

namespace {

// Each stored text is at least its length word.
constexpr uint64_t kMinStringBytes = 4;

void ReadTextList(cDataFile* file, std::vector<std::string>& list) {
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  // The count comes from the file, so it is checked against the least size of a text before resize
  // reserves memory for it. An early return leaves the list as it was.
  if (!file->CheckCount(count, kMinStringBytes)) return;
  list.resize(count);
  for (auto& s : list) {
    // Stops at the first failure instead of going through the remaining entries; cSystemData::Load
    // looks at the same flag after its last list and falls back to the defaults.
    if (file->Failed()) return;
    ReadDataString(file, s);
  }
}

void WriteTextList(cDataFile* file, const std::vector<std::string>& list) {
  file->WriteU32(static_cast<uint32_t>(list.size()));
  for (const auto& s : list) WriteDataString(file, s);
}

}  // namespace

// ---------------------------------------------------------------- sub-records

cStatusItemData::cStatusItemData() { RegisterMembers(g_DataVersion); }

void cStatusItemData::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG4(m_bShown);
  KV_REG4(m_bIcon);
  KV_REG4(m_nDigits);
  // Members join the layout at the place they have in the file, so the label stays last. A file of
  // version 300 has the value switch but neither warning member.
  if (version >= 204) KV_REG4(m_bShowValue);
  if (version >= 587) {
    KV_REG4(m_nWarnLevel);
    KV_REG4(m_bWarnPercent);
  }
  KV_REGSTR(m_strLabel);
}

void cStatusItemData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // Older files do not store the switch, so it is set after the read to keep the number over the
  // gauge shown.
  if (g_FileVersion < 204) m_bShowValue = 1;
}

cMenuItemData::cMenuItemData() { RegisterMembers(g_DataVersion); }

void cMenuItemData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_bEnabled);
  KV_REGSTR(m_strLabel);
}

cModeRankingData::cModeRankingData() { RegisterMembers(g_DataVersion); }

void cModeRankingData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_bRanking);
}

void cModeRankingData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // The flags follow the switch as a list with its own length, so a file may bring fewer than
  // kRankingCategoryCount; the upgrade step for 181 lengthens such lists.
  if (!file->Failed()) ReadValueList(file, m_Categories);
}

void cModeRankingData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteValueList(file, m_Categories);
}

cIniKeyData::cIniKeyData() { RegisterMembers(g_DataVersion); }

void cIniKeyData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_bTextKey);
  KV_REG4(m_nDefault);
  KV_REGSTR(m_strName);
  KV_REGSTR(m_strDefault);
}

// Sets name, kind and integer only; m_strDefault keeps its former text, just as SetTextKey leaves
// m_nDefault alone.
void cIniKeyData::SetIntKey(const std::string& name, int32_t value) {
  m_strName = name;
  m_bTextKey = 0;
  m_nDefault = value;
}

void cIniKeyData::SetTextKey(const std::string& name, const std::string& text) {
  m_strName = name;
  m_bTextKey = 1;
  m_strDefault = text;
}

// ---------------------------------------------------------------- members

namespace {

// One registered member of table A: stored by files of versions from..until.
struct SystemMemberRow {
  // Both ends are inclusive: m_nDiscarded with 221 and 259 is registered for version 259 and no
  // longer for 260.
  int32_t from;
  int32_t until;
  uint8_t width;
  const char* name;
  // Takes the object as an argument so that one constant table serves each cSystemData, not just
  // the global one.
  void* (*address)(cSystemData&);
};

constexpr int32_t kAll = 0;
constexpr int32_t kOn = std::numeric_limits<int32_t>::max();

#define KV_SYSROW(from, until, width, m)                                 \
  {                                                                      \
    from, until, width, #m, [](cSystemData& s) -> void* { return &s.m; } \
  }

// The row order is the byte order of the file. A row moved, or added in the wrong place, makes the
// members after it read from the wrong bytes; a member that is no longer stored needs its last
// version in `until` rather than the removal of its row, or files of those versions would shift.
const SystemMemberRow kSystemMembers[] = {
    KV_SYSROW(185, kOn, 4, m_bExtraLifeByScore),
    KV_SYSROW(kAll, kOn, 4, m_nExtraLifeScoreStep),
    KV_SYSROW(kAll, kOn, 4, m_bPauseHidesStage),
    KV_SYSROW(kAll, kOn, 4, m_nTextFontOption),
    KV_SYSROW(205, kOn, 4, m_nFontFace),
    KV_SYSROW(170, kOn, 4, m_nTextFontSetting),
    KV_SYSROW(113, kOn, 4, m_bKeepDroppedFlows),
    KV_SYSROW(184, kOn, 4, m_bReplayRecording),
    KV_SYSROW(157, kOn, 4, m_bCentreTitleMenu),
    KV_SYSROW(kAll, kOn, 4, m_bCarryLives),
    KV_SYSROW(191, kOn, 4, m_bStoryContinue),
    KV_SYSROW(191, kOn, 4, m_bMapShowsLives),
    KV_SYSROW(kAll, kOn, 4, m_nChallengeCount),
    KV_SYSROW(kAll, kOn, 4, m_bAllChallengesOpen),
    KV_SYSROW(167, kOn, 4, m_bMapShowsAreaScore),
    KV_SYSROW(167, kOn, 4, m_bMenuShowsTotalScore),
    KV_SYSROW(188, kOn, 4, m_bRetryRestoresStory),
    KV_SYSROW(224, kOn, 4, m_bPauseRetryStory),
    KV_SYSROW(167, kOn, 4, m_bChallengeShowsBest),
    KV_SYSROW(167, kOn, 4, m_bChallengeShowsTotal),
    KV_SYSROW(188, kOn, 4, m_bRetryRestoresChallenge),
    KV_SYSROW(224, kOn, 4, m_bPauseRetryChallenge),
    KV_SYSROW(188, kOn, 4, m_bRetryRestoresStageFile),
    KV_SYSROW(192, kOn, 4, m_bRetryRestoresFreeStage),
    KV_SYSROW(187, kOn, 4, m_bFixedTransparent),
    KV_SYSROW(187, kOn, 1, m_nTransRed),
    KV_SYSROW(187, kOn, 1, m_nTransGreen),
    KV_SYSROW(187, kOn, 1, m_nTransBlue),
    KV_SYSROW(214, kOn, 4, m_bCompat214),
    KV_SYSROW(221, 259, 4, m_nDiscarded),
    KV_SYSROW(261, kOn, 4, m_bCompat261),
    KV_SYSROW(272, kOn, 4, m_nDefeatOrder),
    KV_SYSROW(287, kOn, 4, m_bColourChangePalettes),
    KV_SYSROW(515, kOn, 4, m_nColourPulseStep),
    KV_SYSROW(289, kOn, 4, m_bPaletteCycling),
    KV_SYSROW(525, kOn, 4, m_bCompat525),
    KV_SYSROW(555, kOn, 4, m_bCompat555),
    KV_SYSROW(637, kOn, 4, m_bCompat637),
    KV_SYSROW(669, kOn, 4, m_bCompat669),
    KV_SYSROW(677, kOn, 4, m_bCompat677),
    KV_SYSROW(695, kOn, 4, m_bCompat695),
    KV_SYSROW(696, kOn, 4, m_bCompat696),
    KV_SYSROW(697, kOn, 4, m_bCompat697),
    KV_SYSROW(721, kOn, 4, m_bCompat721),
    KV_SYSROW(728, kOn, 4, m_bCompat728),
    KV_SYSROW(733, kOn, 4, m_bCompat733),
    KV_SYSROW(744, kOn, 4, m_bCompat744),
    KV_SYSROW(670, kOn, 4, m_nD3DFullDepth),
    KV_SYSROW(670, kOn, 4, m_nDDFullDepth),
};

#undef KV_SYSROW

}  // namespace

cSystemData::cSystemData() {
  RegisterMembers(g_DataVersion);
  SetDefaults();
}

void cSystemData::RegisterMembers(int32_t version) {
  // Starts from an empty list so that the same object can be registered again for another version.
  ClearMembers();
  for (const auto& row : kSystemMembers) {
    if (version < row.from || version > row.until) continue;
    void* address = row.address(*this);
    // The three transparent colour parts are uint8_t; registering them with four bytes would reach
    // into the neighbouring members.
    if (row.width == 1)
      AddMember1(address, 1, row.name);
    else
      AddMember4(address, 1, row.name);
  }
  KV_REGSTR(m_strTitle);
}

// ---------------------------------------------------------------- upgrades

namespace {

template <typename T>
void MakeLong(std::vector<T>& list, size_t n) {
  // Goes straight to the current length, not to the one that was current at the step's version.
  // The new entries at the end are the room that this and later insertions push out. A list longer
  // than n is cut.
  list.resize(n);
}

template <typename T>
void InsertAt(std::vector<T>& list, int n, const T& value) {
  // The length stays the same: inserting x at 1 into a, b, c, d gives a, x, b, c. The list
  // therefore has to be made long enough first, or a real entry drops off the end.
  InsertInList(list, n);
  CheckedAt(list, n) = value;
}

void InsertKey(std::vector<cIniKeyData>& keys, int n, const char* name, int32_t value) {
  InsertInList(keys, n);
  CheckedAt(keys, n).SetIntKey(name, value);
}

void SetMenuItem(cMenuItemData& item, const char* label) {
  item.m_bEnabled = 1;
  item.m_strLabel = label;
}

// One step: applied to a file older than `below`, in table order. The order
// matters: later insertions shift what earlier steps placed.
struct SystemUpgradeStep {
  int32_t below;
  void (*apply)(cSystemData& s, int32_t fileVersion);
};

// Positions in a step are those of the list at that moment, not the current ones. A setting that
// newer files store needs its step here, or an older file leaves it without a chosen value.
const SystemUpgradeStep kSystemUpgrades[] = {
    {113, [](cSystemData& s, int32_t) { s.m_bKeepDroppedFlows = 0; }},
    {157, [](cSystemData& s, int32_t) { s.m_bCentreTitleMenu = 0; }},
    {167,
     [](cSystemData& s, int32_t) {
       s.m_bMapShowsAreaScore = 1;
       s.m_bMenuShowsTotalScore = 1;
       s.m_bChallengeShowsBest = 1;
       s.m_bChallengeShowsTotal = 1;
     }},
    {168,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_CarryFlags, kCarryFlagCount);
       // Runs downwards so that each flag is copied before its place is overwritten; 16 to 23
       // become 17 to 24. The steps for 201 and 210 insert below it, so the flag set at 16 ends at
       // 18.
       for (int i = 23; i >= 16; --i) CheckedAt(s.m_CarryFlags, i + 1) = CheckedAt(s.m_CarryFlags, i);
       CheckedAt(s.m_CarryFlags, 16) = 1;
     }},
    {169,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_MapMenu, kMapMenuCount);
       // Entry 2 has to move to 3 before entry 1 moves to 2, otherwise entry 1 would fill both
       // places. This frees place 1 for the new item.
       CheckedAt(s.m_MapMenu, 3) = CheckedAt(s.m_MapMenu, 2);
       CheckedAt(s.m_MapMenu, 2) = CheckedAt(s.m_MapMenu, 1);
       SetMenuItem(CheckedAt(s.m_MapMenu, 1), "オートセーブ");
       MakeLong(s.m_Texts, kSystemTextCount);
       // Each insertion lands at 12, so the last one ends first.
       for (const char* text :
            {"保存先が不明です！一度は「セーブ」して下さい！", "オートセーブＯＦＦ", "オートセーブＯＮ"})
         InsertAt(s.m_Texts, 12, std::string(text));
     }},
    {170, [](cSystemData& s, int32_t) { s.m_nTextFontSetting = 0; }},
    {181,
     [](cSystemData& s, int32_t) {
       // Files this old store no rankings (see kRankingsFrom), so this works on the lists the
       // object already held, and there must be one for each of the four play modes.
       for (int i = 0; i < 4; ++i) {
         auto& flags = CheckedAt(s.m_Rankings, i).m_Categories;
         MakeLong(flags, kRankingCategoryCount);
         flags[3] = 0;
         flags[4] = 0;
       }
       MakeLong(s.m_Texts, kSystemTextCount);
       // The second insertion counts on the first: the new texts end at 8 and 9, and the three
       // placed at 12 to 14 by the step for 169 move to 14 to 16.
       InsertAt(s.m_Texts, 8, std::string("残りHP"));
       InsertAt(s.m_Texts, 9, std::string("残りSP"));
     }},
    {184, [](cSystemData& s, int32_t) { s.m_bReplayRecording = 1; }},
    {185, [](cSystemData& s, int32_t) { s.m_bExtraLifeByScore = 1; }},
    {187,
     [](cSystemData& s, int32_t) {
       s.m_bFixedTransparent = 0;
       s.m_nTransRed = 0;
       s.m_nTransGreen = 177;
       s.m_nTransBlue = 0;
     }},
    {188,
     [](cSystemData& s, int32_t) {
       s.m_bRetryRestoresStory = 1;
       s.m_bRetryRestoresChallenge = 1;
       s.m_bRetryRestoresStageFile = 1;
     }},
    {191,
     [](cSystemData& s, int32_t) {
       // Indexed by play mode, so only kModeFree gets unlimited lives. The assignment also sets
       // the length, as files before 191 have no such list.
       s.m_UnlimitedLives = {0, 0, 0, 1};
       s.m_bStoryContinue = 0;
       s.m_bMapShowsLives = 0;
     }},
    {192, [](cSystemData& s, int32_t) { s.m_bRetryRestoresFreeStage = 1; }},
    {193,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_Texts, kSystemTextCount);
       InsertAt(s.m_Texts, 22, std::string("リトライ"));
       InsertAt(s.m_Texts, 23, std::string("マップへ戻る"));
     }},
    {201,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_CarryFlags, kCarryFlagCount);
       InsertAt(s.m_CarryFlags, 14, uint8_t{0});
     }},
    {202, [](cSystemData& s, int32_t) { s.m_MenuBgmLoop.assign(kMenuMusicCount, 1); }},
    {205, [](cSystemData& s, int32_t) { s.m_nFontFace = 60; }},
    {210,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_CarryFlags, kCarryFlagCount);
       InsertAt(s.m_CarryFlags, 9, uint8_t{0});
     }},
    {214, [](cSystemData& s, int32_t) { s.m_bCompat214 = 1; }},
    {224,
     [](cSystemData& s, int32_t) {
       s.m_bPauseRetryStory = 0;
       s.m_bPauseRetryChallenge = 0;
     }},
    {261, [](cSystemData& s, int32_t) { s.m_bCompat261 = 1; }},
    {272, [](cSystemData& s, int32_t) { s.m_nDefeatOrder = 0; }},
    {286,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_IniKeys, kIniKeyCount);
       // Inserting at 0 moves the old keys up one place, so kIniVSync names the right key only
       // after this line.
       InsertKey(s.m_IniKeys, kIniDirect3D, "Direct3D", 1);
       cIniKeyData& vsync = CheckedAt(s.m_IniKeys, kIniVSync);
       // Defaults of 3 and above become 2; 0 to 2 stay.
       if (vsync.m_nDefault >= 3) vsync.m_nDefault = 2;
     }},
    {287, [](cSystemData& s, int32_t) { s.m_bColourChangePalettes = 0; }},
    {289, [](cSystemData& s, int32_t) { s.m_bPaletteCycling = s.m_bFixedTransparent == 0 ? 1 : 0; }},
    {501, [](cSystemData& s, int32_t) { s.m_CarryResetFlags.assign(kCarryFlagCount, 0); }},
    {515, [](cSystemData& s, int32_t) { s.m_nColourPulseStep = 16; }},
    {525, [](cSystemData& s, int32_t) { s.m_bCompat525 = 1; }},
    {555, [](cSystemData& s, int32_t) { s.m_bCompat555 = 1; }},
    {567,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_IniKeys, kIniKeyCount);
       InsertKey(s.m_IniKeys, 4, "DD_VideoStretch", 0);
     }},
    {568,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_IniKeys, kIniKeyCount);
       // Places 4 and 5 push the DD_VideoStretch key, put at 4 by the step for 567, up to 6, which
       // is kIniDDVideoStretch. Swapping these two steps would leave the keys out of line with
       // eIniKey.
       InsertKey(s.m_IniKeys, 4, "D3D_FontCache", 0);
       InsertKey(s.m_IniKeys, 5, "DD_FontCache", 1);
     }},
    {587,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_StatusItems, kStatusItemCount);
       // Items 2 and 3 are the HP and SP gauges; both warn at 33 percent of the maximum.
       for (int i : {2, 3}) {
         CheckedAt(s.m_StatusItems, i).m_nWarnLevel = 33;
         CheckedAt(s.m_StatusItems, i).m_bWarnPercent = 1;
       }
     }},
    {637, [](cSystemData& s, int32_t v) { s.m_bCompat637 = v <= 616 ? 1 : 0; }},
    {669, [](cSystemData& s, int32_t) { s.m_bCompat669 = 1; }},
    {670,
     [](cSystemData& s, int32_t) {
       s.m_nD3DFullDepth = 0;
       s.m_nDDFullDepth = 2;
     }},
    {672,
     [](cSystemData& s, int32_t) {
       MakeLong(s.m_IniKeys, kIniKeyCount);
       // English is the last key, so its place is set directly and nothing has to move.
       CheckedAt(s.m_IniKeys, kIniEnglish).SetIntKey("English", 0);
     }},
    {677, [](cSystemData& s, int32_t) { s.m_bCompat677 = 1; }},
    {695, [](cSystemData& s, int32_t) { s.m_bCompat695 = 1; }},
    {696, [](cSystemData& s, int32_t) { s.m_bCompat696 = 1; }},
    {697, [](cSystemData& s, int32_t) { s.m_bCompat697 = 1; }},
    {721, [](cSystemData& s, int32_t) { s.m_bCompat721 = 1; }},
    {728, [](cSystemData& s, int32_t) { s.m_bCompat728 = 1; }},
    {733, [](cSystemData& s, int32_t) { s.m_bCompat733 = 1; }},
    {744, [](cSystemData& s, int32_t) { s.m_bCompat744 = 1; }},
};

}  // namespace

void cSystemData::Upgrade(int32_t fileVersion) {
  // Each step is tested against the version of the file, which does not change on the way: a file
  // of version 568 skips the step for 568 and starts with the one for 587.
  for (const auto& step : kSystemUpgrades)
    if (fileVersion < step.below) step.apply(*this, fileVersion);
}

// ---------------------------------------------------------------- file

void cSystemData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  const int32_t version = static_cast<int32_t>(g_FileVersion);
  ReadValueList(file, m_CarryFlags);
  // A list that the file's version lacks is not touched here; it keeps what the object held unless
  // an upgrade step writes it. Reading it anyway would take the next list's bytes for it.
  if (version >= kCarryResetFlagsFrom) ReadValueList(file, m_CarryResetFlags);
  ReadRecordList(file, m_StatusItems);
  ReadValueList(file, m_Lives);
  if (version >= kUnlimitedLivesFrom) ReadValueList(file, m_UnlimitedLives);
  if (version >= kRankingsFrom) ReadRecordList(file, m_Rankings);
  ReadTextList(file, m_Texts);
  ReadTextList(file, m_SoundFiles);
  ReadValueList(file, m_MenuBgm);
  if (version >= kMenuBgmLoopFrom) ReadValueList(file, m_MenuBgmLoop);
  ReadRecordList(file, m_TitleMenu);
  ReadRecordList(file, m_MapMenu);
  ReadRecordList(file, m_OptionMenu);
  if (version >= kRankingModeTextsFrom) ReadTextList(file, m_RankingModeTexts);
  ReadRecordList(file, m_IniKeys);
  if (file->Failed()) {
    // A half-read record would mix the file's lists with lengths no reader
    // expects; a damaged file leaves the built-in settings instead.
    SetDefaults();
    // Leaves before Upgrade, because the defaults already have the current layout and the
    // insertions would shift their entries.
    return;
  }
  if (version < kCurrentDataVersion) Upgrade(version);
  ClampMusicNumbers();
}

void cSystemData::Save(cDataFile* file) {
  // Changes the object as well as the file. Numbers made invalid since loading, by a shorter Bgm
  // database, are not written.
  ClampMusicNumbers();
  cDataRecord::Save(file);
  WriteValueList(file, m_CarryFlags);
  WriteValueList(file, m_CarryResetFlags);
  WriteRecordList(file, m_StatusItems);
  WriteValueList(file, m_Lives);
  WriteValueList(file, m_UnlimitedLives);
  WriteRecordList(file, m_Rankings);
  WriteTextList(file, m_Texts);
  WriteTextList(file, m_SoundFiles);
  WriteValueList(file, m_MenuBgm);
  WriteValueList(file, m_MenuBgmLoop);
  WriteRecordList(file, m_TitleMenu);
  WriteRecordList(file, m_MapMenu);
  WriteRecordList(file, m_OptionMenu);
  WriteTextList(file, m_RankingModeTexts);
  WriteRecordList(file, m_IniKeys);
}

// ---------------------------------------------------------------- queries

void cSystemData::ClampMusicNumbers() {
  // The Bgm database has to be filled before settings are loaded or saved: with a count of 0 each
  // number becomes 0. With a count of 5, 4 stays while 5 and -1 become 0.
  const int32_t count = g_DatabaseSet.Count(kDbBgm);
  // A negative number would index before the database as surely as one past
  // its end; both mean no music.
  for (auto& n : m_MenuBgm)
    if (n >= count || n < 0) n = 0;
}

const std::string& cSystemData::Text(int32_t n) const {
  // Static, so that the returned reference stays valid after the call.
  static const std::string kNone;
  if (n < 0 || static_cast<size_t>(n) >= m_Texts.size()) return kNone;
  return m_Texts[static_cast<size_t>(n)];
}

int cSystemData::CountRankingCategories(int mode) const {
  const cModeRankingData& r = CheckedAt(m_Rankings, mode);
  if (!r.m_bRanking) return 0;
  return static_cast<int>(
      std::count_if(r.m_Categories.begin(), r.m_Categories.end(), [](uint8_t f) { return f != 0; }));
}

bool IsGaugeLow(int n, int value, int maximum) {
  const cStatusItemData& item = CheckedAt(g_SystemData.m_StatusItems, n);
  if (!item.m_bWarnPercent) return value <= item.m_nWarnLevel;
  // Computed in double so that no fraction is lost: at level 33, 33 of 100 warns, but 1 of 3 is
  // 33.3 percent and does not, though integer division would give 33.
  return static_cast<double>(item.m_nWarnLevel) >=
         static_cast<double>(value) * 100.0 / static_cast<double>(maximum);
}

namespace {

// In characters: every character of the text font takes one 16-dot cell,
// a double-byte one too.
int LongestText(int first, int count) {
  int longest = 0;
  // Gives 0 when count is 0 or less, since the loop does not run.
  for (int i = first; i < first + count; ++i)
    longest = std::max(longest, CountChars(CheckedAt(g_SystemData.m_Texts, i).c_str()));
  return longest;
}

iTextBlockFont* g_pTextBlockFont = nullptr;

}  // namespace

int TextBlockLeft(int x, int first, int count, int cursorColumn) {
  // Must measure the width as LayoutTextBlock does, or the box is off centre. With a longest text
  // of 6 characters and a cursor column the block is 7 * 16 = 112 dots wide, so x = 320 gives 264.
  return x - ((cursorColumn ? 1 : 0) + LongestText(first, count)) * 16 / 2;
}

TextBlockLayout LayoutTextBlock(int first, int count, int cursorColumn) {
  TextBlockLayout layout;
  if (count <= 0) return layout;
  layout.width = (LongestText(first, count) + (cursorColumn ? 1 : 0)) * 16;
  layout.height = count * 16;
  for (int i = first; i < first + count; ++i) {
    // The space keeps the first cell of each line free for the cursor and is the extra cell
    // counted in the width. Three texts of at most 6 characters give a box of 112 by 48.
    if (cursorColumn) layout.text += ' ';
    layout.text += CheckedAt(g_SystemData.m_Texts, i);
    layout.text += '\n';
  }
  return layout;
}

// Keeps the bare pointer without owning it: the font must outlive its use here, or null must be
// set before it goes.
void SetTextBlockFont(iTextBlockFont* font) { g_pTextBlockFont = font; }

// Here x is the left edge, not the centre; TextBlockLeft with the same first, count and
// cursorColumn turns a centre into it.
void DrawTextBlock(int x, int y, int first, int count, int cursorColumn) {
  if (count <= 0 || !g_pTextBlockFont) return;
  TextBlockLayout layout = LayoutTextBlock(first, count, cursorColumn);
  g_pTextBlockFont->DrawInBox(x, y, layout.width, layout.height, layout.text, 0);
}
