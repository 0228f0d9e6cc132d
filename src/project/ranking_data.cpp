#include "project/ranking_data.h"

#include <cstdlib>

#include "core/paths.h"
#include "core/str_format.h"
#include "project/data_paths.h"

cRankingData g_RankingData;

namespace {

// Smallest stored bodies: an entry is its two counts; a list adds its entry
// count. Counts are bounded by these so a damaged file cannot ask for more
// elements than its bytes could describe.
constexpr uint64_t kMinEntryBody = kMinRecordBody;
constexpr uint64_t kMinListBody = kMinRecordBody + 4;

constexpr int32_t kDefaultOrder[kRankingListCount] = {1, 1, 0, 1, 1};

}  // namespace

// ---------------------------------------------------------------- entry

cRankingEntry::cRankingEntry() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cRankingEntry::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_bUsed);
  KV_REG4(m_nScore);
  KV_REGSTR(m_strName);
}

// ---------------------------------------------------------------- list

cRankingList::cRankingList() : cRankingList(kRankingPlaceCount) {}

cRankingList::cRankingList(size_t places) : m_Entries(places) {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cRankingList::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_bHigherIsBetter);
}

void cRankingList::Load(cDataFile* file) {
  cDataRecord::Load(file);
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, kMinEntryBody)) return;
  // The places grow as they are read: a count that lies costs no more than
  // the entries the file holds.
  m_Entries.clear();
  for (uint32_t i = 0; i < count && !file->Failed(); ++i) {
    m_Entries.emplace_back();
    m_Entries.back().Load(file);
  }
}

void cRankingList::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteRecordList(file, m_Entries);
}

void cRankingList::ResizeTo20() {
  RegisterMembers(g_DataVersion);
  ResetMembers();
  m_Entries.resize(kRankingPlaceCount);
}

int cRankingList::FindInsertPos(int32_t value) const {
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    const cRankingEntry& e = m_Entries[i];
    if (!e.m_bUsed) return static_cast<int>(i);
    if (m_bHigherIsBetter ? e.m_nScore < value : e.m_nScore > value) return static_cast<int>(i);
  }
  return -1;
}

void cRankingList::Insert(const std::string& name, int32_t value) {
  int p = FindInsertPos(value);
  cRankingEntry entry;
  entry.m_bUsed = 1;
  entry.m_strName = name;
  entry.m_nScore = value;
  if (!m_Entries.empty() && p >= 0 && static_cast<size_t>(p) < m_Entries.size())
    m_Entries.insert(m_Entries.begin() + p, entry);
  else
    m_Entries.push_back(entry);
  m_Entries.pop_back();
}

// ---------------------------------------------------------------- data

cRankingData::cRankingData() {
  RegisterMembers(kCurrentDataVersion);
  SetDefaults();
}

void cRankingData::RegisterMembers(int32_t) { ClearMembers(); }

void cRankingData::SetDefaults() {
  ResetMembers();
  m_Lists.clear();
  m_Lists.resize(kRankingListCount);
  for (int i = 0; i < kRankingListCount; ++i) m_Lists[i].m_bHigherIsBetter = kDefaultOrder[i];
}

void cRankingData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, kMinListBody)) return;
  // Each list makes its own places as it reads them; starting the lists
  // empty keeps a file of many tiny lists from costing 20 places apiece.
  std::vector<cRankingList> lists;
  for (uint32_t i = 0; i < count && !file->Failed(); ++i) {
    lists.emplace_back(0);
    lists.back().Load(file);
  }
  m_Lists.swap(lists);
  if (file->Failed()) return;
  if (g_FileVersion <= static_cast<uint32_t>(kRankingFixUpUpTo)) {
    // Files of that age knew fewer categories; the HP and SP rankings came
    // with their higher-is-better order.
    m_Lists.resize(kRankingListCount);
    m_Lists[3].m_bHigherIsBetter = 1;
    m_Lists[4].m_bHigherIsBetter = 1;
  }
  // Every menu looks up the five categories by index: a newer file that
  // holds fewer lists gets the missing ones empty, in their usual order
  // (lists beyond five are kept).
  for (size_t i = m_Lists.size(); i < static_cast<size_t>(kRankingListCount); ++i) {
    m_Lists.emplace_back();
    m_Lists.back().m_bHigherIsBetter = kDefaultOrder[i];
  }
}

void cRankingData::Save(cDataFile* file) {
  cDataRecord::Save(file);
  WriteRecordList(file, m_Lists);
}

// ---------------------------------------------------------------- files

bool MakeRankingPath(std::string& path, int mode, const std::string& stageKey) {
  if (mode < 0 || mode > 2) return false;
  std::string name = stageKey;
  StripDirectoryStr(name);
  path = g_DataPaths[kPathRankingStory + mode] + name + g_FileExtensions[kExtRanking];
  return true;
}

bool LoadRankingFile(cRankingData& data, int mode, const std::string& stageKey) {
  std::string path;
  if (MakeRankingPath(path, mode, stageKey)) {
    cRankingData loaded;
    if (loaded.LoadOwnFile(path) == cDataRecord::eOwnFile::kLoaded) {
      data = loaded;
      return true;
    }
  }
  data.SetDefaults();
  return false;
}

bool SaveRankingFile(cRankingData& data, int mode, const std::string& stageKey) {
  std::string path;
  if (!MakeRankingPath(path, mode, stageKey)) return false;
  return data.SaveFile(path);
}

// ---------------------------------------------------------------- numbers

int DigitCount(int32_t v) {
  int64_t a = std::llabs(static_cast<int64_t>(v));
  int d = 1;
  while (a >= 10 && d < 10) {
    a /= 10;
    ++d;
  }
  return d;
}

void IntToPaddedText(std::string& out, int32_t v, int width, int keepZeros, int plusSign) {
  int d = DigitCount(v);
  if (width <= 0 || width < d) width = d;
  int64_t a = std::llabs(static_cast<int64_t>(v));
  out.clear();
  for (int i = 0; i < width; ++i) {
    out.insert(out.begin(), static_cast<char>('0' + a % 10));
    a /= 10;
  }
  if (!keepZeros)
    for (size_t i = 0; i + 1 < out.size() && out[i] == '0'; ++i) out[i] = ' ';
  if (v < 0)
    out.insert(out.begin(), '-');
  else if (plusSign)
    out.insert(out.begin(), '+');
}

void FormatCentiseconds(std::string& out, int32_t t) {
  std::string minutes, seconds, hundredths;
  IntToPaddedText(minutes, (t / 100) / 60, 2, 1, 0);
  IntToPaddedText(seconds, (t / 100) % 60, 2, 1, 0);
  IntToPaddedText(hundredths, t % 100, 2, 1, 0);
  StrFormat(out, "%s:%s.%s", minutes.c_str(), seconds.c_str(), hundredths.c_str());
}
