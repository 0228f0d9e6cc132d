// Which cells of a window of the block map draw in which layer, a byte a
// cell, so that the two passes over the view a frame (behind and in front
// of the characters) read the few cells that draw rather than every cell's
// whole block. The window is built again when the map's change mark moves
// or the view leaves it; a built window holds only for the mark it was
// built at.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cBlockMap;

class cBlockDrawView {
 public:
  // Bit of a layer's candidates: a picture, not hidden, of that layer. The
  // conditions are left to the pass (they may latch).
  static constexpr uint8_t kBack = 1;
  static constexpr uint8_t kFront = 2;
  static uint8_t LayerBit(int32_t layer) { return layer == 0 ? kBack : layer == 1 ? kFront : 0; }

  // Up to date for the cells of columns [col0, col0 + w) and rows [row0,
  // row0 + h) of `map` as it stands.
  void Cover(const cBlockMap& map, int32_t col0, int32_t row0, int32_t w, int32_t h);
  // The bits of a covered cell (0 outside the map).
  uint8_t At(int32_t col, int32_t row) const {
    return m_Bits[static_cast<size_t>((row - m_nRow0) * m_nW + (col - m_nCol0))];
  }
  // The mark the window was built at.
  uint64_t Generation() const { return m_nGeneration; }
  // Built from nothing at the next Cover.
  void Forget() { m_bBuilt = false; }

 private:
  void Build(const cBlockMap& map, int32_t col0, int32_t row0, int32_t w, int32_t h);

  std::vector<uint8_t> m_Bits;
  const cBlockMap* m_pMap = nullptr;
  uint64_t m_nGeneration = 0;
  int32_t m_nCol0 = 0, m_nRow0 = 0, m_nW = 0, m_nH = 0;
  int32_t m_nShift = 0, m_nColumns = 0, m_nRows = 0;
  bool m_bBuilt = false;
};
