/*
 * Holds the cells of the stage in play and two compact copies derived from them: packed bytes for
 * hashing and small hit records for the probes. A write draws a new generation number and notes
 * the cell for both copies, which stay untouched until next asked for. The reader then sees that
 * the number has moved and redoes the noted cells, or the whole map once the notes were given up.
 * A change that bypasses Write and Changed leaves both copies stale.
 */
#include "play/block_map.h"

#include <unistd.h>

#include <atomic>
#include <functional>
#include <new>

#include "core/checked.h"
#include "core/log.h"
#include "play/scroll_axis.h"
#include "play/stage_step.h"

cBlockMap g_BlockMap;

bool StageSizeAcceptable(int32_t stageWidth, int32_t stageHeight) {
  if (stageWidth < 1 || stageHeight < 1 || stageWidth > kMaxStageSide || stageHeight > kMaxStageSide)
    return false;
  // Widened to 64 bits before the shift, so an oversized map is measured instead of overflowing.
  const int64_t rows = int64_t{stageHeight} + 2 * kMapMarginCells;
  return (rows << MapRowShift(stageWidth)) <= kMaxMapCells;
}

namespace {

// A map this large would not be refused by the allocator (memory is promised
// before it is there) but would end the program when it is filled.
bool FitsInMemory(int64_t cells) {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 when it cannot tell; the size then passes, and Resize still catches
  // bad_alloc.
  if (pages <= 0 || pageSize <= 0) return true;
  // 1000 pages of 4096 bytes allow 500 * 4096 = 2048000 bytes of cells.
  return cells <= int64_t{pages} / 2 * pageSize / static_cast<int64_t>(sizeof(cMapCell));
}

}  // namespace

bool cBlockMap::Resize(int32_t stageWidth, int32_t stageHeight) {
  // Done before the outcome is known: a refused size empties the map too, and the copies must
  // follow.
  Changed();
  if (!StageSizeAcceptable(stageWidth, stageHeight) ||
      !FitsInMemory((int64_t{stageHeight} + 2 * kMapMarginCells) << MapRowShift(stageWidth))) {
    m_Cells.clear();
    m_nShift = 0;
    m_nColumns = 0;
    m_nRows = 0;
    return false;
  }
  m_nShift = MapRowShift(stageWidth);
  m_nColumns = stageWidth + 2 * kMapMarginCells;
  m_nRows = stageHeight + 2 * kMapMarginCells;
  m_Cells.clear();
  cMapCell empty;
  empty.m_Block.m_nPictureKind = 0;
  empty.m_Block.m_nHit = 0;
  empty.m_Block.m_bProtected = 0;
  try {
    m_Cells.assign(static_cast<size_t>(m_nRows) << m_nShift, empty);
  } catch (const std::bad_alloc&) {
    m_Cells.clear();
    m_nColumns = 0;
    m_nRows = 0;
    return false;
  }
  return true;
}

void cBlockMap::Clear() {
  Changed();
  m_Cells.clear();
  m_Cells.shrink_to_fit();
}

// The element-access rule for a cell past the map: reported, the first cell served.
const cMapCell& cBlockMap::OutsideAt(int32_t index) const { return CheckedAt(m_Cells, index); }

cMapCell& cBlockMap::Write(int32_t index) {
  ChangedAt(index);
  return CheckedAt(m_Cells, index);
}

void cBlockMap::Changed(const cMapCell& cell) {
  const cMapCell* first = m_Cells.data();
  // std::less orders pointers into unrelated arrays, which a plain < does not promise.
  const std::less<const cMapCell*> before;
  // A cell of another map changes nothing here, but costs only a packing.
  if (m_Cells.empty() || before(&cell, first) || !before(&cell, first + m_Cells.size()))
    Changed();
  else
    ChangedAt(static_cast<int32_t>(&cell - first));
}

namespace {

// Past a few thousand cells copying them all is as quick.
constexpr size_t kChangedCellsKept = 4096;

// Notes a written cell for one of the copies of the cells.
void NoteChanged(int32_t index, size_t cells, std::vector<int32_t>& changed, bool& all) {
  if (all) return;
  // The refreshes use noted indices unchecked, so a bad one must turn into a full redo. A cell
  // noted twice is merely copied twice.
  if (index < 0 || static_cast<size_t>(index) >= cells || changed.size() >= kChangedCellsKept)
    all = true;
  else
    changed.push_back(index);
}

}  // namespace

uint64_t cBlockMap::NextGeneration() {
  static std::atomic<uint64_t> last{0};
  // The first number is 1, which leaves 0 to mean never copied. Relaxed order is enough, as only
  // uniqueness matters.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void cBlockMap::ChangedAt(int32_t index) {
  m_nGeneration = NextGeneration();
  // Two lists, because each copy is refreshed at its own time and clears only its own notes.
  NoteChanged(index, m_Cells.size(), m_ChangedCells, m_bRepackAll);
  NoteChanged(index, m_Cells.size(), m_HitsChanged, m_bHitsAll);
}

void cBlockMap::RefreshHits() const {
  auto copy = [this](size_t i) {
    const cBlockData& block = m_Cells[i].m_Block;
    m_Hits[i] = {block.m_nHit, block.m_nPassSide, static_cast<uint8_t>(block.m_Conditions.empty() ? 0 : 1)};
  };
  if (m_bHitsAll || m_Hits.size() != m_Cells.size()) {
    m_Hits.resize(m_Cells.size());
    for (size_t i = 0; i < m_Cells.size(); ++i) copy(i);
  } else {
    // Cells are read now, not when noted: Write notes the index before its caller has stored
    // anything.
    for (int32_t index : m_HitsChanged) copy(static_cast<size_t>(index));
  }
  m_HitsChanged.clear();
  m_bHitsAll = false;
  m_nHitsGeneration = m_nGeneration;
}

namespace {

void PackCell(const cMapCell& cell, uint8_t* out) {
  // Low byte first: picture 300 packs as 44, 1.
  const uint16_t picture = static_cast<uint16_t>(cell.m_Block.m_nPictureIndex);
  out[0] = uint8_t(picture);
  out[1] = uint8_t(picture >> 8);
  out[2] = static_cast<uint8_t>(cell.m_Block.m_nPictureKind);
  out[3] = static_cast<uint8_t>(cell.m_Block.m_nHit);
  out[4] = cell.m_bMet;
}

}  // namespace

const std::vector<uint8_t>& cBlockMap::PackedState() const {
  if (m_nPackedGeneration == m_nGeneration) return m_Packed;
  if (m_bRepackAll || m_Packed.size() != m_Cells.size() * 5) {
    m_Packed.resize(m_Cells.size() * 5);
    uint8_t* out = m_Packed.data();
    for (const cMapCell& cell : m_Cells) {
      PackCell(cell, out);
      out += 5;
    }
  } else {
    // Cell 7 rewrites bytes 35 to 39 alone.
    for (int32_t index : m_ChangedCells)
      PackCell(m_Cells[static_cast<size_t>(index)], m_Packed.data() + static_cast<size_t>(index) * 5);
  }
  m_ChangedCells.clear();
  m_bRepackAll = false;
  m_nPackedGeneration = m_nGeneration;
  return m_Packed;
}

int32_t cBlockMap::HitAtOutOfLine(int32_t index, int32_t side) const { return HitAt(index, side); }

int32_t cBlockMap::HitForConditional(const cMapCell& cell, int32_t side) const {
  const cBlockData& block = cell.m_Block;
  // Asked before the pass side, so conditions are evaluated even for a side the cell lets through.
  if (!CheckBlockConditions(cell)) return 0;
  return PlainHit(block.m_nHit, block.m_nPassSide, side);
}
