// The block map of a stage in play: the stage's cells with a margin of
// kMapMarginCells on every side, rows of a power-of-two stride so that a cell
// index is column + (row << shift).
#pragma once
#include <cstdint>
#include <vector>

#include "project/block_data.h"

class cBlockMap {
 public:
  std::vector<cMapCell> m_Cells;
  int32_t m_nShift = 0;    // log2 of the row stride
  int32_t m_nColumns = 0;  // stage width + both margins
  int32_t m_nRows = 0;     // stage height + both margins

  // Empty, passable cells for a stage of width x height cells; false, with
  // the map left empty, for a size StageSizeAcceptable refuses or a map
  // larger than half the machine's memory (taken as memory that ran out).
  bool Resize(int32_t stageWidth, int32_t stageHeight);
  static int32_t Index(int32_t column, int32_t row, int32_t shift) { return column + (row << shift); }
  int32_t Index(int32_t column, int32_t row) const { return Index(column, row, m_nShift); }
  // Bounds-guarded: a cell outside the map is reported and the first cell served.
  cMapCell& At(int32_t index);
  cMapCell& At(int32_t column, int32_t row) { return At(Index(column, row)); }
  // Hit value of a cell for one side: 0 none, 1 solid, 2 deadly.
  int32_t HitFor(const cMapCell& cell, int32_t side) const;

  // The state a run's hash covers: what play changes of each cell.
  template <class H>
  void HashState(H& h) const {
    h(m_nShift, static_cast<uint64_t>(m_Cells.size()));
    // The same bytes as each cell's four fields in turn, packed a run of
    // cells at a time: the map is most of the state.
    uint8_t run[5 * 512];
    size_t used = 0;
    for (const cMapCell& cell : m_Cells) {
      const uint16_t picture = static_cast<uint16_t>(cell.m_Block.m_nPictureIndex);
      run[used] = uint8_t(picture);
      run[used + 1] = uint8_t(picture >> 8);
      run[used + 2] = static_cast<uint8_t>(cell.m_Block.m_nPictureKind);
      run[used + 3] = static_cast<uint8_t>(cell.m_Block.m_nHit);
      run[used + 4] = cell.m_bMet;
      used += 5;
      if (used == sizeof run) {
        h.Bytes(run, used);
        used = 0;
      }
    }
    h.Bytes(run, used);
  }
};

extern cBlockMap g_BlockMap;

// Stage sizes the stage format can hold: a placed block's cell is a 16-bit
// number (no block lies past column or row 32767), and a map cell's index,
// column + (row << shift), is a 32-bit int. A size beyond either is damaged.
constexpr int32_t kMaxStageSide = 32767;
constexpr int64_t kMaxMapCells = int64_t{INT32_MAX};
bool StageSizeAcceptable(int32_t stageWidth, int32_t stageHeight);
