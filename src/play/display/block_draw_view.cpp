#include "play/display/block_draw_view.h"

#include "play/block_map.h"

namespace {

// Cells kept beyond the view each way while the map stands still, so that a
// scroll rebuilds the window once every few cells instead of every frame.
constexpr int32_t kMarginColumns = 8;
constexpr int32_t kMarginRows = 4;

}  // namespace

void cBlockDrawView::Cover(const cBlockMap& map, int32_t col0, int32_t row0, int32_t w, int32_t h) {
  const bool same = m_bBuilt && m_pMap == &map && m_nGeneration == map.Generation() &&
                    m_nShift == map.m_nShift && m_nColumns == map.m_nColumns && m_nRows == map.m_nRows;
  if (same && col0 >= m_nCol0 && row0 >= m_nRow0 && col0 + w <= m_nCol0 + m_nW && row0 + h <= m_nRow0 + m_nH)
    return;
  // A map that changes (latched conditions, say) may change every frame:
  // then the window is the view alone, one read of its cells as before.
  if (same)
    Build(map, col0 - kMarginColumns, row0 - kMarginRows, w + 2 * kMarginColumns, h + 2 * kMarginRows);
  else
    Build(map, col0, row0, w, h);
}

void cBlockDrawView::Build(const cBlockMap& map, int32_t col0, int32_t row0, int32_t w, int32_t h) {
  m_pMap = &map;
  m_nGeneration = map.Generation();
  m_nShift = map.m_nShift;
  m_nColumns = map.m_nColumns;
  m_nRows = map.m_nRows;
  m_nCol0 = col0;
  m_nRow0 = row0;
  m_nW = w;
  m_nH = h;
  m_Bits.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const std::vector<cMapCell>& cells = map.Cells();
  for (int32_t j = 0; j < h; ++j) {
    const int32_t row = row0 + j;
    if (row < 0 || row >= map.m_nRows) continue;
    for (int32_t k = 0; k < w; ++k) {
      const int32_t col = col0 + k;
      if (col < 0 || col >= map.m_nColumns) continue;
      const size_t index = static_cast<size_t>(map.Index(col, row));
      if (index >= cells.size()) continue;
      const cBlockData& b = cells[index].m_Block;
      if (b.m_nPictureIndex == 0 || b.m_bHidden) continue;
      m_Bits[static_cast<size_t>(j * w + k)] = LayerBit(b.m_bFrontLayer);
    }
  }
  m_bBuilt = true;
}
