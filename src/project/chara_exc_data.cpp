/*
 * Holds the record of a character picture sheet and works out how the sheet is cut into square
 * cells. Which members are registered depends on the file version; CellEdge and CellsPerRow work
 * from the cell mode and size.
 */
#include "project/chara_exc_data.h"

#include <cstdint>

namespace {
constexpr int32_t kCharaExcValueVersion = 152;
constexpr int32_t kCharaExcCellVersion = 172;
constexpr int32_t kBlockDots = 32;
constexpr int32_t kSheetBlocks = 16;  // a sheet row is 16 blocks wide
}  // namespace

cCharaExcData::cCharaExcData() {
  RegisterMembers(kCurrentDataVersion);
  ResetMembers();
}

void cCharaExcData::RegisterMembers(int32_t version) {
  ClearMembers();
  if (version >= kCharaExcValueVersion) KV_REG4(m_nValue);
  if (version >= kCharaExcCellVersion) {
    KV_REG4(m_nCellMode);
    KV_REG4(m_nCellSize);
  }
  KV_REGSTR(m_sName);
  KV_REGSTR(m_sPicture);
}

void cCharaExcData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  if (static_cast<int32_t>(g_FileVersion) < kEntryValueVersion) m_nValue = 0;
}

int32_t cCharaExcData::CellEdge() const {
  if (m_nCellMode == 0) return kBlockDots;
  if (m_nCellSize <= 0) return 0;
  // Tested before multiplying, as a huge size would overflow int32_t.
  if (m_nCellSize > INT32_MAX / kBlockDots) return INT32_MAX;
  return m_nCellSize * kBlockDots;
}

int32_t cCharaExcData::CellsPerRow() const {
  if (m_nCellMode == 0) return kSheetBlocks;
  if (m_nCellSize <= 0) return 0;
  // Whole cells only: size 3 gives 5, a size above 16 gives 0.
  return kSheetBlocks / m_nCellSize;
}
