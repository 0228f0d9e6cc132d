// The block map of a stage in play: the stage's cells with a margin of
// kMapMarginCells on every side, rows of a power-of-two stride so that a cell
// index is column + (row << shift).
#pragma once
#include <cstdint>
#include <vector>

#include "project/block_data.h"

class cBlockMap {
 public:
  int32_t m_nShift = 0;    // log2 of the row stride
  int32_t m_nColumns = 0;  // stage width + both margins
  int32_t m_nRows = 0;     // stage height + both margins

  // Empty, passable cells for a stage of width x height cells; false, with
  // the map left empty, for a size StageSizeAcceptable refuses or a map
  // larger than half the machine's memory (taken as memory that ran out).
  bool Resize(int32_t stageWidth, int32_t stageHeight);
  // No cells, their memory given back.
  void Clear();
  static int32_t Index(int32_t column, int32_t row, int32_t shift) { return column + (row << shift); }
  int32_t Index(int32_t column, int32_t row) const { return Index(column, row, m_nShift); }
  const std::vector<cMapCell>& Cells() const { return m_Cells; }
  bool Empty() const { return m_Cells.empty(); }
  size_t Size() const { return m_Cells.size(); }
  // Bounds-guarded: a cell outside the map is reported and the first cell served.
  const cMapCell& At(int32_t index) const {
    // Bounded by the end's address: the count would take a division by the
    // cell's size, and the probes ask this several times a character.
    const cMapCell* first = m_Cells.data();
    if (index >= 0 && first + index < first + m_Cells.size()) return first[index];
    return OutsideAt(index);
  }
  const cMapCell& At(int32_t column, int32_t row) const { return At(Index(column, row)); }
  // The same cell for writing: every change of a cell goes through here (or
  // Changed), so that the generation tells when the map last changed. The
  // write is to be done before the next hash.
  cMapCell& Write(int32_t index);
  cMapCell& Write(int32_t column, int32_t row) { return Write(Index(column, row)); }
  // A cell of the map was changed in place (a latch of its conditions).
  void Changed(const cMapCell& cell);
  // Any cells may have changed.
  void Changed() {
    m_nGeneration = NextGeneration();
    m_bRepackAll = true;
    m_bHitsAll = true;
  }
  // Marks the cells' state; not play state itself. Every change draws a
  // number no map has had, so that the number alone tells one state of one
  // map's cells (a copy of a map shares it only while its cells are the same).
  uint64_t Generation() const { return m_nGeneration; }
  static uint64_t NextGeneration();
  // Hit value of a cell for one side: 0 none, 1 solid, 2 deadly. Inline, as
  // the probes ask it several times per character and sub-step; a cell with
  // conditions takes the out-of-line way (they may latch).
  int32_t HitFor(const cMapCell& cell, int32_t side) const {
    const cBlockData& block = cell.m_Block;
    if (!block.m_Conditions.empty()) return HitForConditional(cell, side);
    return PlainHit(block.m_nHit, block.m_nPassSide, side);
  }
  // The hit of a cell without conditions for one side: none for the side it
  // lets pass. The one rule of every way a cell's hit is read.
  static int32_t PlainHit(int32_t hit, int32_t passSide, int32_t side) { return passSide == side ? 0 : hit; }

  // The state a run's hash covers: what play changes of each cell, five
  // bytes a cell. The map is most of the state and seldom changes, so its
  // bytes are packed again only when the generation has moved.
  template <class H>
  void HashState(H& h) const {
    h(m_nShift, static_cast<uint64_t>(m_Cells.size()));
    const std::vector<uint8_t>& packed = PackedState();
    h.Bytes(packed.data(), packed.size());
  }
  const std::vector<uint8_t>& PackedState() const;

  // What HitFor reads of a cell.
  struct cCellHit {
    int8_t m_nHit = 0;
    int8_t m_nPassSide = 0;
    uint8_t m_bConditional = 0;

    // HitFor of the cell, which must have no conditions.
    int32_t Plain(int32_t side) const { return PlainHit(m_nHit, m_nPassSide, side); }
  };
  // The compact copy, up to date. A latch of a cell's conditions changes
  // nothing in it, so it stays right while cells are only latched.
  const cCellHit* FreshHits() const {
    if (m_nHitsGeneration != m_nGeneration) RefreshHits();
    return m_Hits.data();
  }

  // HitFor of the cell at `index`, read from a compact copy of what it
  // depends on, so that the probes touch a few bytes a cell rather than the
  // whole block. Like the packed state, the copy is brought up to date from
  // the cells written since, when the generation has moved. An index outside
  // the map is served (and reported) as At serves it.
  int32_t HitAt(int32_t index, int32_t side) const {
    if (static_cast<size_t>(index) >= m_Cells.size()) return HitFor(At(index), side);
    const cCellHit& hit = FreshHits()[index];
    if (hit.m_bConditional) return HitForConditional(m_Cells[static_cast<size_t>(index)], side);
    return hit.Plain(side);
  }
  // HitAt kept out of line, for the probes' rare cells: their loops stay small.
  [[gnu::noinline]] int32_t HitAtOutOfLine(int32_t index, int32_t side) const;
  // Whether the cell at `index` (inside the map) has conditions.
  bool HasConditions(int32_t index) const { return FreshHits()[index].m_bConditional != 0; }

 private:
  std::vector<cMapCell> m_Cells;
  void ChangedAt(int32_t index);
  int32_t HitForConditional(const cMapCell& cell, int32_t side) const;
  const cMapCell& OutsideAt(int32_t index) const;

  uint64_t m_nGeneration = NextGeneration();
  mutable uint64_t m_nPackedGeneration = 0;  // 0: never packed
  mutable std::vector<uint8_t> m_Packed;
  // The cells written since the packing, unless all are to be packed again.
  mutable std::vector<int32_t> m_ChangedCells;
  mutable bool m_bRepackAll = true;

  void RefreshHits() const;
  mutable uint64_t m_nHitsGeneration = 0;  // 0: never copied
  mutable std::vector<cCellHit> m_Hits;
  mutable std::vector<int32_t> m_HitsChanged;
  mutable bool m_bHitsAll = true;
};

extern cBlockMap g_BlockMap;

// HitAt of many cells in a row, the copy looked up once: a plain cell (in
// the map, without conditions) is read in place, any other is asked of the
// map, which reports a bad index and latches conditions as HitAt does.
class cHitReader {
 public:
  explicit cHitReader(const cBlockMap& map)
      : m_Map(map), m_pHits(map.FreshHits()), m_nCells(static_cast<uint32_t>(map.Size())) {}
  // `plain`: the cell is plain, so asking it again would give the same value
  // and do nothing else.
  int32_t Hit(int32_t index, int32_t side, bool& plain) const {
    if (static_cast<uint32_t>(index) < m_nCells) {
      const cBlockMap::cCellHit& hit = m_pHits[index];
      if (!hit.m_bConditional) {
        plain = true;
        return hit.Plain(side);
      }
    }
    plain = false;
    return m_Map.HitAtOutOfLine(index, side);
  }
  int32_t Hit(int32_t index, int32_t side) const {
    bool plain;
    return Hit(index, side, plain);
  }
  const cBlockMap& Map() const { return m_Map; }

 private:
  const cBlockMap& m_Map;
  const cBlockMap::cCellHit* m_pHits;
  uint32_t m_nCells;
};

// Stage sizes the stage format can hold: a placed block's cell is a 16-bit
// number (no block lies past column or row 32767), and a map cell's index,
// column + (row << shift), is a 32-bit int. A size beyond either is damaged.
constexpr int32_t kMaxStageSide = 32767;
constexpr int64_t kMaxMapCells = int64_t{INT32_MAX};
bool StageSizeAcceptable(int32_t stageWidth, int32_t stageHeight);
