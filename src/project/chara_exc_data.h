// Dedicated character pictures (picture kind 4) and how they are cut.
#pragma once
#include <cstdint>
#include <string>

#include "core/data_record.h"

class cCharaExcData : public cDataRecord {
 public:
  cCharaExcData();
  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cCharaExcData)
  void Load(cDataFile* file) override;

  // Cell edge in dots: 32, or cell size × 32 when the cell mode is set.
  int32_t CellEdge() const;
  // Cells to a row of the 512-dot-wide sheet (0 when the cell size is not
  // positive in cell mode).
  int32_t CellsPerRow() const;

  int32_t m_nValue = 0;     // kept; stored from 152, cleared for files before 153
  int32_t m_nCellMode = 0;  // 0: 32×32 cells; else square cells of cell size blocks
  int32_t m_nCellSize = 0;  // stored from 172
  std::string m_sName;
  std::string m_sPicture;
};

// Files older than this do not carry the entries' member 1.
constexpr int32_t kEntryValueVersion = 153;
