/*
 * Keeps the world map in memory, loads and saves it, and answers lookups on it. The plain members
 * go through the record base class, while the nested lists are read and written by hand in one
 * fixed order that Load and Save must share. A failed Load ends in SetDefaults; a good one has its
 * pitch repaired and is then validated, as is the map before each Save. The cells lie row by row
 * with a power-of-two pitch, so m_nPitch, m_nPitchShift and m_Cells must change together, which
 * SetSize does.
 */
#include "project/world_map_data.h"

#include <algorithm>
#include <limits>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"

cWorldMapData g_WorldMapData;

// Indexed by eWorldEntryKind, which has the values 0 to 2; the fourth slot is an empty string.
const char* const g_WorldEntryKindLabels[4] = {"ワールド", "道", "壁", ""};
const char* const g_WorldEndingLabels[4] = {"しない", "2周目へ突入", "タイトルへ戻る", ""};

namespace {

// Empties the list, then reads count fresh elements: nothing of what the list
// held before survives into the loaded ones.
template <typename T>
void ReadFreshRecordList(cDataFile* file, std::vector<T>& list) {
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  // Tested before the list is touched, so a rejected count allocates nothing and leaves the old
  // elements in place.
  if (!file->CheckCount(count, kMinRecordBody)) return;
  list.clear();
  list.resize(count);
  for (auto& e : list) {
    // After a failure the remaining elements stay default-constructed while the list keeps its
    // full length, so callers must look at Failed() before using it.
    if (file->Failed()) return;
    e.Load(file);
  }
}

}  // namespace

// ---------------------------------------------------------------- terrain

cWorldTerrain::cWorldTerrain() { RegisterMembers(g_DataVersion); }

void cWorldTerrain::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nUnused);
  KV_REG4(m_bBlocked);
  KV_REG4(m_nChip);
  KV_REGSTR(m_strText);
  KV_REGSTR(m_strName);
}

// ---------------------------------------------------------------- stage entry

cWorldStageEntry::cWorldStageEntry() { RegisterMembers(g_DataVersion); }

// The total sits between the integers and the strings and is registered only from version 209 on:
// version 208 gives 12 members, version 209 gives 13.
void cWorldStageEntry::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG4(m_nKind);
  KV_REG4(m_nIcon);
  KV_REG4(m_nClearSwitch);
  KV_REG4(m_bDone);
  KV_REG4(m_bReplay);
  KV_REG4(m_nUnused);
  KV_REG4(m_nShowSwitch);
  KV_REG4(m_nShowVariable);
  KV_REG4(m_nShowValue);
  KV_REG4(m_nShowCompare);
  if (version >= kWorldShowTotalFrom) KV_REG4(m_nShowTotal);
  KV_REGSTR(m_strTitle);
  KV_REGSTR(m_strStage);
}

void cWorldStageEntry::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // A file older than 209 holds no total, so the member is set to 0 and no value from before the
  // load remains.
  if (g_FileVersion < static_cast<uint32_t>(kWorldShowTotalFrom)) m_nShowTotal = 0;
}

void AssignWorldStageList(std::vector<cWorldStageEntry>& target,
                          const std::vector<cWorldStageEntry>& source) {
  AssignVector(target, source);
}

// ---------------------------------------------------------------- area

cWorldArea::cWorldArea() { RegisterMembers(g_DataVersion); }

void cWorldArea::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nX);
  KV_REG4(m_nY);
  KV_REGSTR(m_strName);
}

void cWorldArea::Reset() {
  ResetMembers();
  // The stage list is not a registered member and has to be replaced separately. The single new
  // entry has kind 0, a stage file.
  m_Stages.assign(1, cWorldStageEntry());
}

void cWorldArea::ValidateStages() {
  // Stage entries carry nothing to check.
}

void cWorldArea::Load(cDataFile* file) {
  cDataRecord::Load(file);
  // If the members could not be read, the stages are left alone; the map's Load sees the same
  // failure and replaces everything with defaults.
  if (!file->Failed()) ReadFreshRecordList(file, m_Stages);
  ValidateStages();
}

void cWorldArea::Save(cDataFile* file) {
  ValidateStages();
  cDataRecord::Save(file);
  WriteRecordList(file, m_Stages);
}

// ---------------------------------------------------------------- map

int32_t WorldPitchShift(int32_t width) {
  int32_t shift = 0;
  // Starting from width - 1 lets an exact power of two keep its own size. Width 20 runs through
  // 19, 9, 4, 2, 1 and gives shift 5, pitch 32; width 16 runs through 15, 7, 3, 1 and gives shift
  // 4, pitch 16. Width 1 gives 0.
  for (int32_t v = width - 1; v > 0; v /= 2) ++shift;
  return shift;
}

cWorldMapData::cWorldMapData() {
  // Registration comes before SetDefaults, because that begins by resetting the registered
  // members.
  RegisterMembers(g_DataVersion);
  SetDefaults();
}

void cWorldMapData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG4(m_nWidth);
  KV_REG4(m_nHeight);
  KV_REG4(m_nPitch);
  KV_REG4(m_nPitchShift);
  KV_REG4(m_nStartX);
  KV_REG4(m_nStartY);
  KV_REG4(m_nBackColour);
  KV_REG4(m_bBackPicture);
  KV_REGSTR(m_strName);
  KV_REGSTR(m_strBackPicture);
}

void cWorldMapData::SetDefaults() {
  ResetMembers();
  m_strName = "ワールド";
  m_nStartX = 9;
  m_nStartY = 7;
  m_nBackColour = 16;
  m_bBackPicture = 0;

  m_Terrains.assign(10, cWorldTerrain());
  // Terrains 0 to 4 are blocked and 5 to 9 passable. With five tiles to a row in the chip picture,
  // the first row is the blocked one and the second the passable one; terrain 7 shows the tile at
  // x 64, y 32.
  for (int i = 0; i < 10; ++i) {
    cWorldTerrain& t = m_Terrains[i];
    t.m_nChip = i;
    t.m_bBlocked = i < 5 ? 1 : 0;
    t.m_strName = i < 5 ? "通行不可" : "通行可";
  }

  // The grid starts empty so that no old cells are carried into the new one.
  m_Cells.clear();
  // Gives shift 5 and pitch 32, so 15 * 32 = 480 cells, of which 300 lie inside the width and the
  // rest pad the rows.
  SetSize(20, 15);

  m_Areas.clear();
  m_OtherAreas.assign(1, cWorldArea());
  m_OtherAreas[0].Reset();
  m_OtherAreas[0].m_strName = "デフォルト";
}

bool cWorldMapData::SetSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) {
    DebugErrorBoxPrintf("SetSize()で 0 を指定しました！");
    return false;
  }
  const int32_t shift = WorldPitchShift(width);
  // Checked before any member changes. A shift of 31 would overflow the int pitch, and the product
  // is taken in 64 bits. 4096 by 4096 is exactly the limit and passes; width 4097 doubles the
  // pitch to 8192, so the same height is refused.
  if (shift > 30 || (static_cast<int64_t>(height) << shift) > kMaxWorldCells) {
    DebugErrorBoxPrintf("SetSize(%d,%d): the grid would be too large", width, height);
    return false;
  }

  std::vector<int32_t> old;
  // The old layout has to be kept aside, since the members are overwritten before the cells are
  // copied.
  const int32_t oldWidth = m_nWidth, oldHeight = m_nHeight, oldShift = m_nPitchShift;
  if (!m_Cells.empty()) {
    DebugErrorBoxPrintf("nBeforeWidth = %d,nBeforePitch = %d,nBeforePitch_Shift = %d", m_nWidth, m_nPitch,
                        m_nPitchShift);
    old = m_Cells;
  }

  m_nWidth = width;
  m_nHeight = height;
  m_nPitchShift = shift;
  m_nPitch = 1 << shift;
  m_Cells.assign(static_cast<size_t>(height) << shift, 0);

  if (!old.empty() && oldShift >= 0 && oldShift <= 30) {
    const int32_t rows = std::min(oldHeight, height);
    const int32_t cols = std::min(oldWidth, width);
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < cols; ++x) {
        // A loaded grid may hold fewer cells than its size says; those read 0.
        const uint64_t from = static_cast<uint64_t>(x) + (static_cast<uint64_t>(y) << oldShift);
        // Cells are moved by coordinates, not as one block, because the pitch may differ. Going
        // from width 20 to 40, cell (3, 2) moves from 3 + 2 * 32 = 67 to 3 + 2 * 64 = 131.
        if (from < old.size()) m_Cells[x + (static_cast<size_t>(y) << shift)] = old[from];
      }
  }
  return true;
}

// Fits the start cell and the areas to the current size. SetSize does not call it, so after a
// shrink the areas outside the grid remain until the next Save or Load.
void cWorldMapData::Validate() {
  if (m_nStartX >= m_nWidth) m_nStartX = m_nWidth - 1;
  if (m_nStartY >= m_nHeight) m_nStartY = m_nHeight - 1;
  // Terrains carry nothing to check.
  for (size_t i = 0; i < m_Areas.size();) {
    cWorldArea& area = m_Areas[i];
    area.ValidateStages();
    // An area beyond the grid is removed, not moved inside: with width 20, column 19 stays and
    // column 20 goes.
    if (area.m_nX >= m_nWidth || area.m_nY >= m_nHeight)
      m_Areas.erase(m_Areas.begin() + static_cast<std::ptrdiff_t>(i));  // the next one moves here
    else
      ++i;
  }
  // These areas are not tested against the grid size and are never removed here.
  for (auto& area : m_OtherAreas) area.ValidateStages();
}

void cWorldMapData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadFreshRecordList(file, m_Terrains);
  ReadValueList(file, m_Cells);
  ReadFreshRecordList(file, m_Areas);
  ReadFreshRecordList(file, m_OtherAreas);
  // The editor never stores an empty grid; one that is, or one too wide for
  // any row shift, is damage.
  if (m_nWidth <= 0 || m_nHeight <= 0 || WorldPitchShift(m_nWidth) > 30) file->Fail();
  if (file->Failed()) {
    // Drops whatever was read up to the failure, so the map is never a mix of file data and older
    // contents.
    SetDefaults();
    return;
  }
  // The grid is taken as stored, except that a pitch or shift that disagrees
  // with the width is recomputed: a damaged shift must not reach the shifts
  // that index the cells.
  const int32_t shift = WorldPitchShift(m_nWidth);
  if (m_nPitchShift != shift || m_nPitch != (1 << shift)) {
    LogPrintf("WorldMap: pitch %d and shift %d do not fit width %d; recomputed", m_nPitch, m_nPitchShift,
              m_nWidth);
    // Only the layout numbers change; m_Cells is neither resized nor rearranged, so it can be
    // shorter than height times pitch.
    m_nPitchShift = shift;
    m_nPitch = 1 << shift;
  }
  Validate();
}

void cWorldMapData::Save(cDataFile* file) {
  // Saving can therefore change the map in memory, by moving the start cell or removing areas.
  Validate();
  cDataRecord::Save(file);
  WriteRecordList(file, m_Terrains);
  WriteValueList(file, m_Cells);
  WriteRecordList(file, m_Areas);
  WriteRecordList(file, m_OtherAreas);
}

// The pointer leads into m_Areas and is valid only until that list is changed.
cWorldArea* cWorldMapData::FindArea(int32_t x, int32_t y) {
  for (auto& area : m_Areas)
    if (area.m_nX == x && area.m_nY == y) return &area;
  return nullptr;
}

int32_t& cWorldMapData::CellAt(int32_t x, int32_t y) {
  x = std::min(std::max(x, 0), m_nWidth - 1);
  y = std::min(std::max(y, 0), m_nHeight - 1);
  // -1 marks a cell that cannot be computed, as in a grid of width 0, where the clamp itself
  // yields -1; CheckedAt then receives that index. In a 20 by 15 grid, (25, -3) is clamped to (19,
  // 0) and gives 19, while (4, 2) gives 4 + 2 * 32 = 68.
  int64_t index = -1;
  if (x >= 0 && y >= 0 && m_nPitchShift >= 0 && m_nPitchShift <= 30)
    index = static_cast<int64_t>(x) + (static_cast<int64_t>(y) << m_nPitchShift);
  if (index > std::numeric_limits<int32_t>::max()) index = -1;
  return CheckedAt(m_Cells, static_cast<int32_t>(index));
}

// ---------------------------------------------------------------- stage keys

namespace {

std::string WorldStageKey(std::string name) {
  StripExtensionStr(name);
  // Everything from the last "-1" on is replaced by a dot, so "map-1" and "map" share the key
  // "map.".
  const size_t run = name.rfind("-1");
  if (run != std::string::npos) {
    name[run] = '.';
    name.resize(run + 1);
  } else {
    name += '.';
  }
  return name;
}

}  // namespace

// The key must already have the form WorldStageKey returns, trailing dot included, since the
// comparison is exact. Roads, walls and m_OtherAreas are not considered.
bool WorldMapHasStage(const cWorldMapData& map, const std::string& key) {
  for (const auto& area : map.m_Areas)
    for (const auto& entry : area.m_Stages)
      if (entry.m_nKind == kWorldEntryStage && WorldStageKey(entry.m_strStage) == key) return true;
  return false;
}
