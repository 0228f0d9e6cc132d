// The project's world map ("data\WorldMap.dat"): a grid of terrain cells with a
// power-of-two row pitch, and the areas whose stage entries start stages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"

class cWorldTerrain : public cDataRecord {
 public:
  cWorldTerrain();
  cWorldTerrain(const cWorldTerrain&) = default;
  cWorldTerrain& operator=(const cWorldTerrain&) = default;
  ~cWorldTerrain() override = default;
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cWorldTerrain)

  int32_t m_nUnused = 0;   // stored, never read by the player
  int32_t m_bBlocked = 0;  // the cursor may not enter cells of this terrain
  int32_t m_nChip = 0;     // tile in the chip picture: x (chip mod 5) * 32, y (chip div 5) * 32
  std::string m_strText;   // stored, never read by the player
  std::string m_strName;
};

// Comparisons of an entry's show variable with its value.
enum eWorldCompare {
  kWorldEqual,
  kWorldNotEqual,
  kWorldAtLeast,
  kWorldAtMost,
  kWorldAbove,
  kWorldBelow,
  kWorldMultiple,
  kWorldNotMultiple
};

// Entry kinds: a stage file, a road, a wall.
enum eWorldEntryKind { kWorldEntryStage, kWorldEntryRoad, kWorldEntryWall };

constexpr int32_t kWorldShowTotalFrom = 209;

class cWorldStageEntry : public cDataRecord {
 public:
  cWorldStageEntry();
  cWorldStageEntry(const cWorldStageEntry&) = default;
  cWorldStageEntry& operator=(const cWorldStageEntry&) = default;
  ~cWorldStageEntry() override = default;
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cWorldStageEntry)
  void Load(cDataFile* file) override;

  int32_t m_nKind = 0;
  int32_t m_nIcon = 0;          // icon row: y = icon * 32, x = 32 once cleared
  int32_t m_nClearSwitch = 0;   // save-data switch that marks the entry cleared
  int32_t m_bDone = 0;          // counts as done while its switch is off
  int32_t m_bReplay = 0;        // a cleared entry may be entered again
  int32_t m_nUnused = 0;        // after a clear: 0 the map, 1 the world restarted, 2 the title
  int32_t m_nShowSwitch = 0;    // above 0: considered only while this switch is on
  int32_t m_nShowVariable = 0;  // not 0: considered only while this variable passes
  int32_t m_nShowValue = 0;
  int32_t m_nShowCompare = 0;  // eWorldCompare
  int32_t m_nShowTotal = 0;    // (209) best-score total needed
  std::string m_strTitle;
  std::string m_strStage;
};

void AssignWorldStageList(std::vector<cWorldStageEntry>& target, const std::vector<cWorldStageEntry>& source);

class cWorldArea : public cDataRecord {
 public:
  cWorldArea();
  cWorldArea(const cWorldArea&) = default;
  cWorldArea& operator=(const cWorldArea&) = default;
  ~cWorldArea() override = default;
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cWorldArea)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Every member zero or empty, one default stage entry.
  void Reset();
  void ValidateStages();

  int32_t m_nX = 0;
  int32_t m_nY = 0;
  std::string m_strName;
  std::vector<cWorldStageEntry> m_Stages;
};

class cWorldMapData : public cDataRecord {
 public:
  cWorldMapData();
  cWorldMapData(const cWorldMapData&) = default;
  cWorldMapData& operator=(const cWorldMapData&) = default;
  ~cWorldMapData() override = default;
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cWorldMapData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  void SetDefaults();
  void Validate();

  // Resizes the grid, keeping the cells both sizes share; false for a size
  // of 0 (or one the grid cannot hold), and then nothing changes.
  bool SetSize(int32_t width, int32_t height);
  // The first area of m_Areas on that cell, or null.
  cWorldArea* FindArea(int32_t x, int32_t y);
  // The cell of column x and row y, both clamped into the grid first.
  int32_t& CellAt(int32_t x, int32_t y);

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nPitch = 0;       // smallest power of two not below the width
  int32_t m_nPitchShift = 0;  // log2 of the pitch
  int32_t m_nStartX = 0;
  int32_t m_nStartY = 0;
  int32_t m_nBackColour = 0;
  int32_t m_bBackPicture = 0;
  std::string m_strName;
  std::string m_strBackPicture;

  std::vector<cWorldTerrain> m_Terrains;
  std::vector<int32_t> m_Cells;  // m_nHeight * m_nPitch, cell (x, y) at x + (y << shift)
  std::vector<cWorldArea> m_Areas;
  std::vector<cWorldArea> m_OtherAreas;  // stored and validated only
};

extern cWorldMapData g_WorldMapData;

// Row shift for a grid of this width: how often width - 1 halves to 0.
int32_t WorldPitchShift(int32_t width);
// The largest grid SetSize accepts, in cells (rows times pitch).
constexpr int64_t kMaxWorldCells = int64_t{1} << 24;

// True when a kind-0 entry of an area names a stage whose key is `key` (the
// stage name without its extension, a final "-1" cut, a dot appended).
bool WorldMapHasStage(const cWorldMapData& map, const std::string& key);

// Editor vocabulary: entry kinds, and what happens after the last stage.
extern const char* const g_WorldEntryKindLabels[4];
extern const char* const g_WorldEndingLabels[4];
