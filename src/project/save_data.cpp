/*
 * Holds a player's progress, stores it in slot files and carries the hero's state from one stage
 * to the next. Loading goes through a copy that replaces the live record only on success, then
 * adapts the lives to the project's settings. Validate, run on each load and save, reads
 * g_WorldMapData and g_SystemData, so both must be loaded beforehand. StoreCarriedState fills the
 * carried record and marks its groups, and the two restore methods hand back only marked groups
 * that the project still carries. Snapshot must come before Restore, which takes a retry back to
 * the kept values.
 */
#include "project/save_data.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "core/checked.h"
#include "core/message_box.h"
#include "core/str_format.h"
#include "os/file_system.h"
#include "project/data_paths.h"
#include "project/ranking_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"

cSaveData g_SaveData;
cSaveData g_ReplaySaveData;
cSaveData g_ReplayAltSaveData;
std::vector<cSaveSlotEntry> g_SaveSlots(kSaveSlotCount);

namespace {

// Smallest stored bodies, which bound the counts a file may give: a carried
// hero is its own two counts and a character body (two counts, cell, carried
// item and three list counts); the others are their two counts.
constexpr uint64_t kMinCharaBody = kMinRecordBody + 2 + 2 + 4 + 4 + 4 + 4;
constexpr uint64_t kMinCarriedBody = kMinRecordBody + kMinCharaBody;

// While null, LocalSaveTime reads the system clock.
SaveTimeSource g_SaveTimeSource = nullptr;

// Empties the list and reads count elements, each a copy of a fresh default:
// nothing of what the list held survives into the loaded elements. A count
// the bytes left cannot hold fails the file and leaves the list alone; the
// list grows only as elements are read, so a count that lies costs no more
// memory than the file holds elements for.
template <typename T>
void ReadFreshList(cDataFile* file, std::vector<T>& list, uint64_t minBody) {
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, minBody)) return;
  const T proto;
  list.clear();
  for (uint32_t i = 0; i < count && !file->Failed(); ++i) {
    list.push_back(proto);
    list.back().Load(file);
  }
}

// A value of a per-index list of the project settings; a list that is too
// short counts as 0 there (an odd settings file must not close the program).
template <typename T>
int32_t ListValue(const std::vector<T>& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return 0;
  return static_cast<int32_t>(list[static_cast<size_t>(index)]);
}

// A group beyond the end of the settings list counts as not carried.
bool CarryFlag(int group) { return ListValue(g_SystemData.m_CarryFlags, group) != 0; }

// The challenge records the project asks for; capped, so a damaged settings
// file cannot ask for millions of them.
size_t ChallengeCount() {
  return static_cast<size_t>(std::clamp(g_SystemData.m_nChallengeCount, 0, kMaxChallengeRecords));
}

using eReadResult = cDataRecord::eOwnFile;

// A save file is the player's own: a damaged one is read as absent (and kept aside).
eReadResult ReadAndAssign(cSaveData& data, const std::string& path) {
  // Loading over a copy: members an older file lacks keep the values they
  // had, and a damaged file leaves the live record untouched.
  cSaveData loaded(data);
  const eReadResult result = loaded.LoadOwnFile(path);
  if (result == eReadResult::kLoaded) data = loaded;
  return result;
}

}  // namespace

// ---------------------------------------------------------------- save time

void ReadSaveTime(cDataFile* file, cSaveTime& t) {
  // The words follow the order WriteSaveTime uses, with the day of the week between month and day.
  // A read that fails leaves t as it was.
  uint16_t v[8] = {};
  if (!file->Read(v, kSaveTimeBytes)) return;
  t = cSaveTime{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

void WriteSaveTime(cDataFile* file, const cSaveTime& t) {
  const uint16_t v[8] = {t.wYear, t.wMonth,  t.wDayOfWeek, t.wDay,
                         t.wHour, t.wMinute, t.wSecond,    t.wMilliseconds};
  file->Write(v, kSaveTimeBytes);
}

cSaveTime LocalSaveTime() {
  if (g_SaveTimeSource) return g_SaveTimeSource();
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  cSaveTime t;
  // The C library counts years from 1900 and months from 0, so both are shifted to calendar
  // numbers.
  t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  t.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  t.wDay = static_cast<uint16_t>(tm.tm_mday);
  t.wHour = static_cast<uint16_t>(tm.tm_hour);
  t.wMinute = static_cast<uint16_t>(tm.tm_min);
  t.wSecond = static_cast<uint16_t>(tm.tm_sec);
  // Nanoseconds to milliseconds, rounded down: 987654321 gives 987.
  t.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  return t;
}

void SetSaveTimeSource(SaveTimeSource source) { g_SaveTimeSource = source; }

// ---------------------------------------------------------------- parts

cCarriedCharaData::cCarriedCharaData() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cCarriedCharaData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nHP);
  KV_REG4(m_nSP);
  KV_REG4(m_nTime);
  KV_REG4(m_nLives);
  KV_REG4(m_nMusic);
}

void cCarriedCharaData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // The character body follows the record's own members, so once those fail there is no known
  // place to read it from.
  if (file->Failed()) return;
  m_Chara.Load(file);
}

void cCarriedCharaData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  m_Chara.Save(file);
}

cStageScoreEntry::cStageScoreEntry() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cStageScoreEntry::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nScore);
  KV_REGSTR(m_strKey);
}

cSaveIntPair::cSaveIntPair() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cSaveIntPair::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_bCleared);
  KV_REG4(m_nBest);
}

cSaveSlotEntry::cSaveSlotEntry() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cSaveSlotEntry::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_bUsed);
}

// ---------------------------------------------------------------- record

cSaveData::cSaveData() {
  // Registration comes first because the reset inside ResetProgress works on the registered
  // members.
  RegisterMembers(kCurrentDataVersion);
  ResetProgress();
}

// Members that came with a later version are registered only from that version on, each at its own
// place in the order. Moving a line or dropping a version test would change the layout and make
// existing files read wrongly.
void cSaveData::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG4(m_bCarried);
  KV_REG4(m_nMapX);
  KV_REG4(m_nMapY);
  KV_REG4(m_nCurrentArea);
  KV_REG4(m_nWorldRestarts);
  KV_REG4(m_nStage);
  KV_REG4(m_nSubStage);
  KV_REG4(m_nStartLives);
  KV_REG4(m_nLives);
  KV_REG4(m_nStageScore);
  KV_REG4(m_nTotalScore);
  KV_REG4(m_nBestTotal);
  KV_REG4(m_nTotalTimeLeft);
  KV_REG4(m_nTotalClearTime);
  if (version >= kSaveTotalsHpSpFrom) {
    KV_REG4(m_nTotalHP);
    KV_REG4(m_nTotalSP);
  }
  KV_REG4(m_bMultiPart);
  KV_REG4(m_nBgm);
  if (version >= kSaveBgmLoopFrom) KV_REG4(m_bBgmLoop);
  if (version >= kSaveMapStateFrom) KV_REG4(m_nMapState);
  if (version >= kSaveBackToEntryFrom) KV_REG4(m_bBackToEntry);
  if (version >= kSaveEntryCellFrom) {
    KV_REG4(m_nEntryX);
    KV_REG4(m_nEntryY);
  }
  KV_REG4(m_nUnlockedChallenges);
  KV_REG4(m_nStorySlot);
  if (version >= kSaveAutoSaveFrom) KV_REG4(m_bAutoSave);
  KV_REG4(m_bRankingView);
  KV_REG4(m_nRankingCategory);
  if (version >= kSaveMapMoveFrom) {
    KV_REG4(m_bMapMovePending);
    KV_REG4(m_nMapMove1);
    KV_REG4(m_nMapMove2);
  }
  if (version >= kSaveMapMove3From) KV_REG4(m_nMapMove3);
  KV_REGSTR(m_strStageKey);
  if (version >= kSaveText2From) KV_REGSTR(m_strText2);
  KV_REGSTR(m_strRankingName);
}

void cSaveData::ResetProgress() {
  // Has to come first: the starting values that are not zero, such as the unlocked count, the slot
  // and the ranking name, would be wiped by a reset after them.
  ResetMembers();
  m_SaveTime = cSaveTime{};
  m_SavedFlags.assign(kSavedFlagCount, 0);
  m_Carried.clear();
  m_Carried.resize(1);
  m_Switches.assign(kSwitchCount, 0);
  m_Switches[0] = 1;
  m_Variables.assign(kCommonVariableCount, 0);
  m_BestScores.clear();
  m_Challenges.clear();
  m_nUnlockedChallenges = 1;
  // Slots count from 0, so -1 names none of them.
  m_nStorySlot = -1;
  m_strRankingName = "aaa";
  m_bRestartPoint = 0;
}

// The parts are read in the order Save writes them, with the saved flags skipped for versions that
// had none. A part added to one method must be added at the same place in the other.
void cSaveData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  const uint32_t version = g_FileVersion;
  ReadSaveTime(file, m_SaveTime);
  if (version >= static_cast<uint32_t>(kSaveSavedFlagsFrom)) ReadValueList(file, m_SavedFlags);
  ReadFreshList(file, m_Carried, kMinCarriedBody);
  ReadFreshList(file, m_BestScores, kMinRecordBody);
  ReadFreshList(file, m_Challenges, kMinRecordBody);
  ReadValueList(file, m_Switches);
  ReadValueList(file, m_Variables);
  // Loading runs over a copy of the live record, so a member the file lacks would keep the value
  // of the game in progress. These lines replace such leftovers with what an old file implies.
  if (version < static_cast<uint32_t>(kCurrentDataVersion)) {
    // The one member here whose old-file value is 1: music without a stored switch loops.
    if (version < static_cast<uint32_t>(kSaveBgmLoopFrom)) m_bBgmLoop = 1;
    if (version < static_cast<uint32_t>(kSaveAutoSaveFrom)) m_bAutoSave = 0;
    if (version < static_cast<uint32_t>(kSaveTotalsHpSpFrom)) m_nTotalHP = m_nTotalSP = 0;
    if (version < static_cast<uint32_t>(kSaveBackToEntryFrom)) m_bBackToEntry = 0;
    if (version < static_cast<uint32_t>(kSaveEntryCellFrom)) m_nEntryX = m_nEntryY = 0;
    if (version < static_cast<uint32_t>(kSaveMapStateFrom)) m_nMapState = 0;
    // Before the saved flags existed every carried group counted as saved.
    if (version < static_cast<uint32_t>(kSaveSavedFlagsFrom)) m_SavedFlags.assign(kSavedFlagCount, 1);
  }
  // Fits the loaded position and challenge list to the project as it is now, which may have
  // changed since the file was written.
  Validate();
}

void cSaveData::Save(cDataFile* file) {
  // Comes before the first write, so the stored challenge list has the length the settings ask
  // for.
  Validate();
  cDataRecord::Save(file);
  WriteSaveTime(file, m_SaveTime);
  WriteValueList(file, m_SavedFlags);
  WriteRecordList(file, m_Carried);
  WriteRecordList(file, m_BestScores);
  WriteRecordList(file, m_Challenges);
  WriteValueList(file, m_Switches);
  WriteValueList(file, m_Variables);
}

void cSaveData::Validate() {
  // A position past the map's edge goes back to the start cell on that axis alone. With a width of
  // 20, column 19 stays and column 20 becomes m_nStartX.
  if (m_nMapX >= g_WorldMapData.m_nWidth) m_nMapX = g_WorldMapData.m_nStartX;
  if (m_nMapY >= g_WorldMapData.m_nHeight) m_nMapY = g_WorldMapData.m_nStartY;
  const size_t count = ChallengeCount();
  // A shorter count drops the records at the end, and a longer one adds default records. The
  // unlocked number is then held to that count, so 5 unlocked of 3 becomes 3.
  m_Challenges.resize(count);
  if (m_nUnlockedChallenges > static_cast<int32_t>(count))
    m_nUnlockedChallenges = static_cast<int32_t>(count);
}

// ---------------------------------------------------------------- files

std::string MakeStorySlotPath(int n) {
  std::string number;
  // Slots count from 0 but files from 1, with at least two digits: slot 0 gives "01.dat" and slot
  // 9 gives "10.dat".
  IntToPaddedText(number, n + 1, 2);
  std::string path;
  StrFormat(path, "%s%s.dat", g_DataPaths[kPathStorySlot].c_str(), number.c_str());
  return path;
}

void CopySlotHeader(cSaveSlotEntry& entry, const cSaveData& data) {
  entry.m_bUsed = 1;
  entry.m_SaveTime = data.m_SaveTime;
}

bool cSaveData::SaveToSlot(int n) {
  if (n < 0 || n >= static_cast<int>(g_SaveSlots.size())) {
    CheckedAt(g_SaveSlots, n);  // reported as any bad index; no file named after it
    return false;
  }
  const std::string path = MakeStorySlotPath(n);
  // Stamped before the write so that the file itself holds the time. The slot list takes it over
  // only after the write succeeds, and so keeps describing the file last written.
  m_SaveTime = LocalSaveTime();
  if (!SaveFile(path)) {
    ErrorBoxPrintf("%s にセーブできませんでした！", path.c_str());
    return false;
  }
  CopySlotHeader(CheckedAt(g_SaveSlots, n), *this);
  return true;
}

// Settles a loaded save with settings that may have changed since. Unlimited lives in the settings
// override the saved number, and a saved unlimited mark under limited settings becomes the mode's
// normal number. A plain saved number under limited settings stays.
void cSaveData::ApplyLivesRule(int mode) {
  if (ListValue(g_SystemData.m_UnlimitedLives, mode)) {
    m_nStartLives = kUnlimitedLives;
    m_nLives = kUnlimitedLives;
  } else if (m_nLives == kUnlimitedLives) {
    m_nLives = ListValue(g_SystemData.m_Lives, mode);
  }
}

bool cSaveData::LoadFromSlot(int n) {
  const std::string path = MakeStorySlotPath(n);
  // On failure the record in play is untouched, and the lives rule is not run on it.
  if (ReadAndAssign(*this, path) != eReadResult::kLoaded) {
    ErrorBoxPrintf("%s を読み込めませんでした！", path.c_str());
    return false;
  }
  ApplyLivesRule(kModeStory);
  return true;
}

bool cSaveData::LoadChallenge() {
  // No file yet is the usual first start; a damaged one is as if absent
  // (logged and kept aside by the read).
  const std::string& path = g_DataPaths[kPathChallengeSave];
  if (ReadAndAssign(*this, path) != eReadResult::kLoaded) return false;
  ApplyLivesRule(kModeChallenge);
  return true;
}

void ScanSaveSlots(std::vector<cSaveSlotEntry>& slots) {
  // One record serves all slots. Each file is read in full, though only its save time goes into
  // the list.
  cSaveData scratch;
  scratch.ResetProgress();
  for (size_t n = 0; n < slots.size(); ++n) {
    cSaveSlotEntry& entry = slots[n];
    // A slot whose file cannot be read is an empty slot (the file kept aside).
    scratch.m_SaveTime = cSaveTime{};
    if (scratch.LoadOwnFile(MakeStorySlotPath(static_cast<int>(n))) != eReadResult::kLoaded) {
      // The entry's old time may remain, which does no harm because FormatSaveDate looks at
      // m_bUsed first.
      entry.m_bUsed = 0;
      continue;
    }
    CopySlotHeader(entry, scratch);
  }
}

// ---------------------------------------------------------------- progress

void cSaveData::SetStageKey(const std::string& name) {
  // The whole name is the fallback key, kept when the name has neither a "-1" nor a dot.
  m_strStageKey = name;
  m_bMultiPart = 0;
  // Both marks are plain ASCII, never the second byte of a double-byte
  // character, so a byte scan is safe in Shift-JIS names.
  for (size_t p = name.size(); p-- > 0;) {
    // The scan runs from the end, so the last "-1" decides. "cave-1.dat" gives the key "cave." and
    // marks the stage as multi-part, and "a-1-1.dat" gives "a-1.".
    if (name[p] == '-' && p + 1 < name.size() && name[p + 1] == '1') {
      m_bMultiPart = 1;
      m_strStageKey = name.substr(0, p) + ".";
      return;
    }
  }
  // "cave.dat" becomes "cave.". The dot stays because MakeRankingPath puts the extension straight
  // after the key.
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) m_strStageKey = name.substr(0, dot + 1);
}

// Keeps one entry per key and m_nBestTotal in step with it. Raising a best of 300 to 500 adds 200
// to the total, while an equal or lower score changes nothing.
void cSaveData::RecordBest(const std::string& key, int32_t score) {
  for (auto& e : m_BestScores) {
    if (std::strcmp(e.m_strKey.c_str(), key.c_str()) != 0) continue;
    if (e.m_nScore >= score) return;
    m_nBestTotal += score - e.m_nScore;
    e.m_nScore = score;
    return;
  }
  cStageScoreEntry entry;
  entry.m_strKey = key;
  entry.m_nScore = score;
  m_BestScores.push_back(entry);
  // A new key had no share in the total yet, so its score is added whole.
  m_nBestTotal += score;
}

int32_t cSaveData::GetBest(const std::string& key) const {
  for (const auto& e : m_BestScores)
    if (std::strcmp(e.m_strKey.c_str(), key.c_str()) == 0) return e.m_nScore;
  // A stage without a record gives 0, the same as one whose best is 0.
  return 0;
}

// Builds the total anew from the entries whose stage is on the world map. Entries of other stages
// stay in the list but no longer count, whereas RecordBest adds scores without asking the map.
void cSaveData::RecountTotal() {
  int32_t total = 0;
  for (const auto& e : m_BestScores)
    if (WorldMapHasStage(g_WorldMapData, e.m_strKey)) total += e.m_nScore;
  m_nBestTotal = total;
}

// Variables, scores and lives are kept. Switch 0 is cleared with the rest, although ResetProgress
// starts it at 1.
void cSaveData::ResetToWorldStart() {
  ++m_nWorldRestarts;
  std::fill(m_Switches.begin(), m_Switches.end(), 0);
  m_nMapX = g_WorldMapData.m_nStartX;
  m_nMapY = g_WorldMapData.m_nStartY;
}

// Moves the shown category by n enabled ones, backwards for a negative n and wrapping at both
// ends. With n 0 it stays, or goes forward to the next enabled category if the current one is
// disabled.
void cSaveData::StepRankingCategory(int mode, int n) {
  if (mode < 0 || static_cast<size_t>(mode) >= g_SystemData.m_Rankings.size()) return;
  const auto& flags = g_SystemData.m_Rankings[static_cast<size_t>(mode)].m_Categories;
  auto enabled = [&](int c) { return ListValue(flags, c) != 0; };
  int count = 0;
  for (int c = 0; c < kRankingCategoryCount; ++c) count += enabled(c);
  // With nothing enabled, the searches below would never end.
  if (count == 0) return;
  // The remainder of a negative number is negative in C++, so the count is added and the remainder
  // taken again. With 5 categories, -1 becomes 4.
  int cur = ((m_nRankingCategory % kRankingCategoryCount) + kRankingCategoryCount) % kRankingCategoryCount;
  if (n == 0) {
    while (!enabled(cur)) cur = (cur + 1) % kRankingCategoryCount;
    m_nRankingCategory = cur;
    return;
  }
  // Whole rounds land where they started; only the rest needs walking.
  const int dir = n > 0 ? 1 : -1;
  // Widened before the sign change, because the lowest int has no positive counterpart in 32 bits.
  int64_t steps = n > 0 ? static_cast<int64_t>(n) : -static_cast<int64_t>(n);
  // With 3 categories enabled, 7 steps land where 1 step does.
  steps %= count;
  if (steps == 0 && !enabled(cur)) steps = count;  // from a disabled category, a round still moves
  for (int64_t s = 0; s < steps; ++s) {
    do {
      // Adding the count keeps the left side from going below 0 when dir is -1.
      cur = (cur + dir + kRankingCategoryCount) % kRankingCategoryCount;
    } while (!enabled(cur));
  }
  m_nRankingCategory = cur;
}

// ---------------------------------------------------------------- carry-over

bool cSaveData::SavedFlag(int group) const { return ListValue(m_SavedFlags, group) != 0; }

// The list may come from a file with fewer groups, so it grows on demand and the groups in between
// start unmarked. Setting group 12 in a list of 10 makes it 13 long, with 10 and 11 at 0.
void cSaveData::SetSavedFlag(int group, int32_t value) {
  if (group < 0) return;
  if (static_cast<size_t>(group) >= m_SavedFlags.size())
    m_SavedFlags.resize(static_cast<size_t>(group) + 1, 0);
  m_SavedFlags[static_cast<size_t>(group)] = value;
}

namespace {

// The definition members of each carried group, by group number: a stage
// clear copies them from the hero's definition into the carried record, the
// next stage's set-up copies them back. Null for the groups whose values are
// not definition members (HP, SP, time, lives, music) and for the effect,
// which the clear takes from the running effect rather than the definition.
using CharaCopier = InheritCopier<cCharaData>;
using C = cCharaData;
void CopyCharaFlows(C& target, const C& source) { AssignFlowList(target.m_Flows, source.m_Flows); }

const std::array<CharaCopier, kSavedFlagCount> kCarriedMembers = [] {
  std::array<CharaCopier, kSavedFlagCount> t{};
  t[kCarryPicture] = &CopyGroup<C, &C::m_nPictureKind, &C::m_nPictureIndex, &C::m_nPictureFrame>;
  t[kCarryAnimeSet] = &CopyGroup<C, &C::m_nAnimeSet>;
  t[kCarryStatusValue] = &CopyGroup<C, &C::m_nGroup11Value>;
  t[kCarryHidden] = &CopyGroup<C, &C::m_bHidden>;
  // Used only on the way back: StoreCarriedState has its own case for the effect, while
  // RestoreCarriedState reaches this entry through its default branch.
  t[kCarryEffect] = &CopyGroup<C, &C::m_nStartEffect, &C::m_nStartEffectDir, &C::m_bStartEffectRepeat>;
  t[kCarryFixedFacing] = &CopyGroup<C, &C::m_bFixedFacing>;
  t[kCarryFlying] = &CopyGroup<C, &C::m_nFlying>;
  t[kCarryInvincible] = &CopyGroup<C, &C::m_nInvincible>;
  t[kCarrySize] = &CopyGroup<C, &C::m_nSize>;
  t[kCarryAutoScrollSync] = &CopyGroup<C, &C::m_bAutoScrollSync>;
  t[kCarryView] = &CopyGroup<C, &C::m_nViewMode, &C::m_nViewRadius>;
  t[kCarryMaxHP] = &CopyGroup<C, &C::m_nHitPoints>;
  t[kCarryMaxSP] = &CopyGroup<C, &C::m_nSkillPoints>;
  t[kCarryBodyKind] = &CopyGroup<C, &C::m_nBodyKind>;
  t[kCarryAttack] = &CopyGroup<C, &C::m_nAttack>;
  t[kCarryImpact] = &CopyGroup<C, &C::m_nImpact>;
  t[kCarryDefence] = &CopyGroup<C, &C::m_nDefence>;
  t[kCarryImpactResist] = &CopyGroup<C, &C::m_nImpactResist>;
  t[kCarrySpeed] = &CopyGroup<C, &C::m_nSpeed>;
  t[kCarryFlows] = &CopyCharaFlows;
  return t;
}();

}  // namespace

// Writes only the groups the settings carry, so the others keep what an earlier clear stored. The
// record is chosen by hero, but the saved marks belong to the group and are shared by all heroes.
void cSaveData::StoreCarriedState(int hero, const cCharaData& def, int32_t hp, int32_t sp, int32_t effect,
                                  int32_t effectOption, int32_t effectFlag, int32_t timeLeft, int32_t lives,
                                  int32_t music) {
  // Both restore methods return at once while this is 0.
  m_bCarried = 1;
  cCarriedCharaData& rec = CheckedAt(m_Carried, hero);
  cCharaData& c = rec.m_Chara;
  for (int g = 0; g < kSavedFlagCount; ++g) {
    if (!CarryFlag(g)) continue;
    switch (g) {
      case kCarryEffect:
        c.m_nStartEffect = static_cast<int16_t>(effect);
        c.m_nStartEffectDir = static_cast<int8_t>(effectOption);
        c.m_bStartEffectRepeat = static_cast<int8_t>(effectFlag);
        break;
      case kCarryHP:
        rec.m_nHP = hp;
        break;
      case kCarrySP:
        rec.m_nSP = sp;
        break;
      case kCarryTime:
        rec.m_nTime = timeLeft;
        break;
      case kCarryLives:
        rec.m_nLives = lives;
        break;
      case kCarryMusic:
        rec.m_nMusic = music;
        break;
      default:
        // A group without a copier stores nothing here but is still marked below.
        if (kCarriedMembers[static_cast<size_t>(g)]) kCarriedMembers[static_cast<size_t>(g)](c, def);
        break;
    }
    SetSavedFlag(g, 1);
  }
}

// A group comes back only if the settings carry it now and it was marked as saved, so a group
// switched on since the last clear leaves the stage's own value in place. Either output pointer
// may be null, which skips that value.
void cSaveData::RestoreCarriedState(int hero, cCharaData& def, int32_t* stageTimeLimit, int32_t* stageBgm) {
  if (!m_bCarried) return;
  cCarriedCharaData& rec = CheckedAt(m_Carried, hero);
  const cCharaData& c = rec.m_Chara;
  for (int g = 0; g < kSavedFlagCount; ++g) {
    if (g == kCarryHP || g == kCarrySP) continue;  // RestoreCarriedExtra's
    if (!CarryFlag(g) || !SavedFlag(g)) continue;
    switch (g) {
      case kCarryTime:
        if (stageTimeLimit) *stageTimeLimit = rec.m_nTime;
        break;
      case kCarryLives:
        // Lives go into this save record, not into the hero's definition or an output.
        m_nLives = rec.m_nLives;
        break;
      case kCarryMusic:
        if (stageBgm) *stageBgm = rec.m_nMusic;
        break;
      default:
        // Same copier as in StoreCarriedState with the arguments swapped: the definition is now
        // the target.
        if (kCarriedMembers[static_cast<size_t>(g)]) kCarriedMembers[static_cast<size_t>(g)](def, c);
        // Picture 0 would show nothing: the first picture instead.
        if (g == kCarryPicture && def.m_nPictureIndex == 0) def.m_nPictureIndex = 1;
        break;
    }
  }
}

// Where a value is not carried or not marked, the output is left alone, so the caller must fill in
// the normal HP and SP beforehand.
void cSaveData::RestoreCarriedExtra(int hero, int32_t* hp, int32_t* sp) {
  if (!m_bCarried) return;
  cCarriedCharaData& rec = CheckedAt(m_Carried, hero);
  if (CarryFlag(kCarryHP) && SavedFlag(kCarryHP) && hp) *hp = rec.m_nHP;
  if (CarryFlag(kCarrySP) && SavedFlag(kCarrySP) && sp) *sp = rec.m_nSP;
}

// Takes away the marks and leaves the stored values. The restore methods then pass the group over
// until StoreCarriedState marks it again.
void cSaveData::ClearCarriedMarks() {
  const auto& reset = g_SystemData.m_CarryResetFlags;
  for (size_t i = 0; i < reset.size(); ++i)
    if (reset[i] && i < m_SavedFlags.size()) m_SavedFlags[i] = 0;
}

// ---------------------------------------------------------------- retry

void cSaveData::Snapshot() {
  m_KeptVariables = m_Variables;
  m_nKeptLives = m_nLives;
  m_nKeptTotal = m_nTotalScore;
}

// A forced restore brings back variables, lives and total score. Otherwise the lives stay as they
// are now, the variables follow the setting for the kind of play, and the total score still goes
// back.
void cSaveData::Restore(bool force, int playMode, bool freeStage) {
  if (force) {
    m_Variables = m_KeptVariables;
    m_nLives = m_nKeptLives;
  } else {
    // Stays 1 for a mode not named below, so the variables are restored there. A free stage is
    // tested first and so uses its own setting in whatever mode it is played.
    int32_t rule = 1;
    if (freeStage)
      rule = g_SystemData.m_bRetryRestoresFreeStage;
    else if (playMode == kModeStory)
      rule = g_SystemData.m_bRetryRestoresStory;
    else if (playMode == kModeChallenge)
      rule = g_SystemData.m_bRetryRestoresChallenge;
    else if (playMode == kModeStageFile)
      rule = g_SystemData.m_bRetryRestoresStageFile;
    if (rule) m_Variables = m_KeptVariables;
  }
  m_nTotalScore = m_nKeptTotal;
}

// ---------------------------------------------------------------- slot list

void FormatSaveDate(const cSaveSlotEntry& entry, iSaveSlotCanvas& canvas, int x, int y) {
  // An empty slot shows its number alone.
  if (!entry.m_bUsed) return;
  const cSaveTime& t = entry.m_SaveTime;
  std::string text;
  StrFormat(text, "%04d/%02d/%02d %02d:%02d\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  canvas.DrawText(x, y, text);
}

void DrawSaveSlotList(iSaveSlotCanvas& canvas, int x, int y, const std::vector<cSaveSlotEntry>& slots,
                      int first, int count) {
  constexpr int kRowHeight = 16;
  constexpr int kListWidth = 320;
  constexpr int kLineColour = 240;
  // Sized by the rows asked for, so the frame keeps its height when fewer slots remain.
  canvas.DrawFrame(x, y, kListWidth, count * kRowHeight);
  for (int i = 0; i < count; ++i) {
    const int rowY = y + kRowHeight * i;
    // The line takes the last pixel row of each 16-pixel slot except the bottom one: with y at
    // 100, the first lies at 115.
    if (i + 1 < count) canvas.FillRect(x, rowY + 15, kListWidth, 1, kLineColour);
    // Added in 64 bits so that a large first row cannot overflow.
    const int64_t index = static_cast<int64_t>(first) + i;
    // The index only grows, so nothing is left to draw past the end. A negative first row also
    // stops here, before any text.
    if (index < 0 || index >= static_cast<int64_t>(slots.size())) break;
    std::string number;
    // Counted from 1, to match the number in the slot's file name.
    StrFormat(number, "%d", static_cast<int>(index) + 1);
    canvas.DrawText(x + 16, rowY, number);
    FormatSaveDate(slots[static_cast<size_t>(index)], canvas, x + 64, rowY);
  }
}
