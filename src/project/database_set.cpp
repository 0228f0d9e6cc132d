#include "project/database_set.h"

#include "core/checked.h"
#include "core/message_box.h"
#include "project/data_paths.h"
#include "project/database_list_reader.h"

cDatabaseSet g_DatabaseSet;
std::vector<cFrameTimingTable> g_AnimeFrameTables;
std::vector<cFrameTimingTable> g_EffectFrameTables;

namespace {
// The database readers do not empty the list first: entries already there
// (the defaults) are loaded over, entries past the count go, and new ones
// start as copies of the reader's default.
template <typename T>
void ReadDatabaseList(std::vector<T>& list, cDataFile* file, const T& def) {
  uint32_t count = 0;
  if (!ReadStoredCount(file, &count)) return;
  LoadStoredEntries(list, count, def, file);
}

template <typename T>
T ResetEntry() {
  T entry;
  entry.ResetMembers();
  return entry;
}

enum class eLoadResult { kOk, kNotOpened, kDamaged };

template <typename T, typename Reader>
eLoadResult LoadListFile(std::vector<T>& list, const std::string& path, Reader reader) {
  cDataFile* file = OpenDataFileRead(path);
  if (!file) return eLoadResult::kNotOpened;
  reader(list, file);
  if (g_bStripCR)
    for (auto& entry : list) entry.StripCR();
  return CloseDataFile(file) ? eLoadResult::kOk : eLoadResult::kDamaged;
}

// Frame tables: frame j of table i > 0 timed in frames, the repeat flag held
// from the first frame that sets it (effect frames have none); table 0
// (the "none" entry) never advances and ends with its own mark.
template <typename Frame, typename Entry>
void BuildFrameTables(std::vector<cFrameTimingTable>& tables, const std::vector<Entry>& list,
                      const std::vector<Frame> Entry::*frames) {
  tables.clear();
  tables.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const std::vector<Frame>& f = list[i].*frames;
    cFrameTimingTable& table = tables[i];
    table.resize(f.size() + 1);
    int32_t repeat = 0;
    for (size_t j = 0; j < f.size(); ++j) {
      cFrameTimingEntry& e = table[j];
      e.m_nPattern = f[j].m_nPattern;
      if (i == 0) {
        e.m_nDuration = 0;
        e.m_nFlag = 1;
        continue;
      }
      // Wraps as 32-bit arithmetic does rather than overflowing.
      e.m_nDuration = static_cast<int32_t>(static_cast<uint32_t>(f[j].m_nDuration) * 6u);
      if constexpr (requires { f[j].m_nRepeat; })
        if (f[j].m_nRepeat != 0) repeat = 1;
      e.m_nFlag = repeat;
    }
    table[f.size()] = i == 0 ? cFrameTimingEntry{-2, 0, 1} : cFrameTimingEntry{-4, 0, 0};
  }
}
}  // namespace

// The ten lists in list order, each with its stored path and its reader;
// loading and the paths walk this one table (Count names the lists itself).
// A friend of the set, so the rows may name its lists.
struct cDatabaseListTable {
  struct Row {
    eDataPath path;
    eLoadResult (*load)(cDatabaseSet& set, const std::string& path);
  };
  template <auto List, auto Reader>
  static constexpr Row Make(eDataPath path) {
    return {path, [](cDatabaseSet& set, const std::string& p) { return LoadListFile(set.*List, p, Reader); }};
  }
  static const Row kRows[kDatabaseFileCount];
  static const Row* Find(eDatabaseList list) {
    return list >= 0 && list < kDatabaseFileCount ? &kRows[list] : nullptr;
  }
};

const cDatabaseListTable::Row cDatabaseListTable::kRows[kDatabaseFileCount] = {
    Make<&cDatabaseSet::m_AnimeSets, &ReadAnimeSetList>(kPathAnimeSet),
    Make<&cDatabaseSet::m_Animes, &ReadAnimeList>(kPathAnime),
    Make<&cDatabaseSet::m_CharaExcs, &ReadCharaExcList>(kPathBmpCharaExc),
    Make<&cDatabaseSet::m_SwordTypes, &ReadSwordTypeList>(kPathSwordType),
    Make<&cDatabaseSet::m_Effects, &ReadEffectList>(kPathEffect),
    Make<&cDatabaseSet::m_CharaEffects, &ReadCharaEffectList>(kPathCharaEffect),
    Make<&cDatabaseSet::m_ScrEffects, &ReadScrEffectList>(kPathScrEffect),
    Make<&cDatabaseSet::m_Pictures, &ReadPictureList>(kPathPicture),
    Make<&cDatabaseSet::m_Sounds, &ReadSoundList>(kPathSound),
    Make<&cDatabaseSet::m_Bgms, &ReadBgmList>(kPathBgm),
};

const std::string& DatabaseFilePath(eDatabaseList list) {
  const cDatabaseListTable::Row* row = cDatabaseListTable::Find(list);
  return g_DataPaths[static_cast<size_t>(row ? row->path : kPathAnimeSet)];
}

// ---------------------------------------------------------------- readers

void ReadAnimeSetList(std::vector<cAnimeSetData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, cAnimeSetData());
}
void ReadAnimeList(std::vector<cAnimeData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, cAnimeData());
}
void ReadCharaExcList(std::vector<cCharaExcData>& list, cDataFile* file) {
  cCharaExcData def = ResetEntry<cCharaExcData>();
  def.m_nCellMode = 0;
  def.m_nCellSize = 2;
  ReadDatabaseList(list, file, def);
}
void ReadSwordTypeList(std::vector<cSwordTypeData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, cSwordTypeData());
}
void ReadEffectList(std::vector<cEffectData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, cEffectData());
}
// The plain readers' default is all zero: an added effect entry has kind 0.
void ReadCharaEffectList(std::vector<cCharaEffectData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, ResetEntry<cCharaEffectData>());
}
void ReadScrEffectList(std::vector<cScrEffectData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, ResetEntry<cScrEffectData>());
}
void ReadPictureList(std::vector<cPictureData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, ResetEntry<cPictureData>());
}
void ReadSoundList(std::vector<cSoundData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, ResetEntry<cSoundData>());
}
void ReadBgmList(std::vector<cBgmData>& list, cDataFile* file) {
  ReadDatabaseList(list, file, ResetEntry<cBgmData>());
}

bool LoadCharaEffectFile(std::vector<cCharaEffectData>& list, const std::string& path) {
  return LoadListFile(list, path, ReadCharaEffectList) == eLoadResult::kOk;
}
bool LoadScrEffectFile(std::vector<cScrEffectData>& list, const std::string& path) {
  return LoadListFile(list, path, ReadScrEffectList) == eLoadResult::kOk;
}
bool LoadPictureFile(std::vector<cPictureData>& list, const std::string& path) {
  return LoadListFile(list, path, ReadPictureList) == eLoadResult::kOk;
}
bool LoadSoundFile(std::vector<cSoundData>& list, const std::string& path) {
  return LoadListFile(list, path, ReadSoundList) == eLoadResult::kOk;
}
bool LoadBgmFile(std::vector<cBgmData>& list, const std::string& path) {
  return LoadListFile(list, path, ReadBgmList) == eLoadResult::kOk;
}

// ---------------------------------------------------------------- the set

cDatabaseSet::cDatabaseSet() {
  RegisterMembers(kCurrentDataVersion);
  SetDefaults();
}

void cDatabaseSet::RegisterMembers(int32_t) { ClearMembers(); }

void cDatabaseSet::SetDefaults() {
  ResetMembers();
  m_AnimeSets.assign(1, cAnimeSetData());
  m_Animes.assign(2, cAnimeData());
  m_Animes[0].m_sName = "なし";
  m_Animes[1].m_sName = "アクションA";
  m_CharaExcs.assign(2, cCharaExcData());
  m_SwordTypes.assign(1, cSwordTypeData());
  m_Effects.assign(2, cEffectData());
  m_CharaEffects.assign(2, cCharaEffectData());
  m_ScrEffects.assign(2, cScrEffectData());
  m_Pictures.assign(2, cPictureData());
  m_Sounds.assign(2, cSoundData());
  m_Bgms.assign(2, cBgmData());
  m_CharaEffectsWork.clear();
  m_ScrEffectsWork.clear();
}

bool cDatabaseSet::LoadDatabases() {
  for (const cDatabaseListTable::Row& row : cDatabaseListTable::kRows) {
    const std::string& path = g_DataPaths[static_cast<size_t>(row.path)];
    // A file cut short or with counts it cannot hold fails the start as a
    // missing one does, rather than running a game on half its data.
    if (row.load(*this, path) != eLoadResult::kOk) {
      ErrorBoxPrintf("%s のロードに失敗！", path.c_str());
      return false;
    }
  }
  ZeroEffectEntryKinds();
  return true;
}

void cDatabaseSet::ZeroEffectEntryKinds() {
  // A file may hold no entries at all; there is then no entry 0 to clear.
  if (!m_CharaEffects.empty()) m_CharaEffects[0].m_nKind = 0;
  if (!m_ScrEffects.empty()) m_ScrEffects[0].m_nKind = 0;
}

void cDatabaseSet::MakeEffectWorkingCopies() {
  m_CharaEffectsWork = m_CharaEffects;
  m_ScrEffectsWork = m_ScrEffects;
}

bool LoadDatabases() { return g_DatabaseSet.LoadDatabases(); }

// ---------------------------------------------------------------- tables

void BuildAnimeFrameTables(std::vector<cFrameTimingTable>& tables, const cDatabaseSet& set) {
  BuildFrameTables(tables, set.Animes(), &cAnimeData::m_Frames);
}

void BuildEffectFrameTables(std::vector<cFrameTimingTable>& tables, const cDatabaseSet& set) {
  BuildFrameTables(tables, set.Effects(), &cEffectData::m_Frames);
}

void BuildCharaEffectTables(std::vector<cCharaEffectAnim>& forward, std::vector<cCharaEffectAnim>& reverse,
                            cDatabaseSet& set) {
  const int32_t n = set.Count(kDbCharaEffect);
  forward.resize(static_cast<size_t>(n));
  reverse.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    forward[static_cast<size_t>(i)].Prepare(i, CheckedAt(set.CharaEffects(), i), 0);
    reverse[static_cast<size_t>(i)].Prepare(i, CheckedAt(set.CharaEffectsWork(), i), 1);
  }
}

void BuildScrEffectTables(std::vector<cScreenEffectAnim>& forward, std::vector<cScreenEffectAnim>& reverse,
                          cDatabaseSet& set) {
  const int32_t n = set.Count(kDbScrEffect);
  forward.resize(static_cast<size_t>(n));
  reverse.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    forward[static_cast<size_t>(i)].Prepare(i, CheckedAt(set.ScrEffects(), i), 0);
    reverse[static_cast<size_t>(i)].Prepare(i, CheckedAt(set.ScrEffectsWork(), i), 1);
  }
}
