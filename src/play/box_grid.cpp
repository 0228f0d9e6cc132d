#include "play/box_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

constexpr double kCellDots = 64;
constexpr int32_t kMaxCellsPerAxis = 128;
// A rectangle over more cells than this goes with every answer instead; a
// query over more is walked whole.
constexpr int64_t kMaxSpanCells = 64;

bool Finite(const cRectD& r) {
  return std::isfinite(r.m_dLeft) && std::isfinite(r.m_dTop) && std::isfinite(r.m_dRight) &&
         std::isfinite(r.m_dBottom);
}

// Finite and of a size the cells are for; a box over half the stage (or
// none at all) would stretch the grid until one cell held everything.
constexpr double kMostDots = 8192;
bool Placeable(const cRectD& r) {
  return Finite(r) && std::fabs(r.m_dRight - r.m_dLeft) <= kMostDots &&
         std::fabs(r.m_dBottom - r.m_dTop) <= kMostDots;
}

// Cells along an axis of `extent` dots.
int32_t CellsFor(double extent) {
  const double cells = std::ceil(extent / kCellDots);
  return cells >= kMaxCellsPerAxis ? kMaxCellsPerAxis : std::max(1, static_cast<int32_t>(cells));
}

// The cell of `v` (a monotone map, so a point inside an interval falls in a
// cell between the interval's end cells).
// Clamped without branches (a NaN to the first cell): the cells of boxes
// scattered over the grid would otherwise be guessed wrong half the time.
int32_t CellOf(double v, double min, double scale, int32_t cells) {
  const double c = std::max(0.0, (v - min) * scale);
  return static_cast<int32_t>(std::min(c, static_cast<double>(cells - 1)));
}

int64_t Area(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return (static_cast<int64_t>(x1) - x0 + 1) * (static_cast<int64_t>(y1) - y0 + 1);
}

// Over at most two cells each way: most boxes are, and their cells are
// found without a loop whose length the processor would have to guess.
template <class Span>
bool Small(const Span& s) {
  return s.x1 - s.x0 <= 1 && s.y1 - s.y0 <= 1;
}

// The cells over rectangles whose ordered edges span [minX, maxX] x
// [minY, maxY]: 64 dots a side, no more of them than `n` rectangles fill.
struct cLayout {
  int32_t cols, rows;
  double scaleX, scaleY;  // cells per dot
};
cLayout LayoutFor(double minX, double minY, double maxX, double maxY, size_t n) {
  const double w = maxX - minX + 1, h = maxY - minY + 1;
  cLayout l;
  l.cols = CellsFor(w);
  l.rows = CellsFor(h);
  const int64_t most = 2 * static_cast<int64_t>(n) + 16;
  while (static_cast<int64_t>(l.cols) * l.rows > most) {
    int32_t& larger = l.cols >= l.rows ? l.cols : l.rows;
    larger = (larger + 1) / 2;
  }
  // A span too wide for a double leaves one cell along it.
  l.scaleX = std::isfinite(w) ? l.cols / w : 0;
  l.scaleY = std::isfinite(h) ? l.rows / h : 0;
  return l;
}

// The bounds of the ordered rectangles taken so far; the first sets them.
struct cEdgeBounds {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  void Take(const cOrderedEdges& b) {
    if (!any) {
      minX = b.x0, maxX = b.x1, minY = b.y0, maxY = b.y1;
      any = true;
      return;
    }
    minX = std::min(minX, b.x0), maxX = std::max(maxX, b.x1);
    minY = std::min(minY, b.y0), maxY = std::max(maxY, b.y1);
  }
};

// The mark of a query that walks several cells, which takes each rectangle
// it meets once: a rectangle last taken under another mark is new to it.
uint32_t NextQuery(std::vector<uint32_t>& seen, uint32_t& query) {
  if (++query == 0) {
    std::fill(seen.begin(), seen.end(), 0);
    query = 1;
  }
  return query;
}

}  // namespace

bool g_bHitPassGrid = true;

inline cBoxGrid::cSpan cBoxGrid::SpanOf(const cBounds& b) const {
  return {CellOf(b.x0, m_dMinX, m_dScaleX, m_nCols), CellOf(b.y0, m_dMinY, m_dScaleY, m_nRows),
          CellOf(b.x1, m_dMinX, m_dScaleX, m_nCols), CellOf(b.y1, m_dMinY, m_dScaleY, m_nRows)};
}

void cBoxGrid::Build(const std::vector<cRectD>& given) {
  m_Boxes.assign(given.begin(), given.end());
  Build();
}

void cBoxGrid::Build() {
  const std::vector<cRectD>& boxes = m_Boxes;
  const size_t n = boxes.size();
  m_Seen.assign(n, 0);
  m_nQuery = 0;
  m_Everywhere.clear();
  m_Entries.clear();

  // Each rectangle's edges put in order once; a NaN marks one the cells do
  // not hold.
  m_Bounds.resize(n);
  cEdgeBounds all;
  for (size_t i = 0; i < n; ++i) {
    const cRectD& r = boxes[i];
    cBounds& b = m_Bounds[i];
    if (!Placeable(r)) {
      b.x0 = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    b = OrderedEdges(r);
    all.Take(b);
  }
  const double minX = all.minX, minY = all.minY, maxX = all.maxX, maxY = all.maxY;
  const cLayout layout = LayoutFor(minX, minY, maxX, maxY, n);
  m_nCols = layout.cols;
  m_nRows = layout.rows;
  m_dMinX = minX;
  m_dMinY = minY;
  m_dMaxX = maxX;
  m_dMaxY = maxY;
  m_dScaleX = layout.scaleX;
  m_dScaleY = layout.scaleY;

  const size_t cells = static_cast<size_t>(m_nCols) * static_cast<size_t>(m_nRows);
  // Counted into the offsets, each rectangle one cell on, then summed up.
  // Locals throughout: the stores into the offsets could otherwise alias
  // the spans and the sizes, and be read back every cell.
  m_CellStart.assign(cells + 1, 0);
  uint32_t* const start = m_CellStart.data();
  const size_t cols = static_cast<size_t>(m_nCols);
  m_Spans.resize(n);
  cSpan* const spans = m_Spans.data();
  const cBounds* const bounds = m_Bounds.data();
  // Every span first, in a loop of its own that goes without a branch (one
  // that is not placed gets cells too, and is then passed by).
  for (size_t i = 0; i < n; ++i) spans[i] = SpanOf(bounds[i]);
  for (size_t i = 0; i < n; ++i) {
    if (std::isnan(bounds[i].x0)) {
      m_Everywhere.push_back(static_cast<uint32_t>(i));
      spans[i].x0 = -1;
      continue;
    }
    const cSpan sp = spans[i];
    if (Area(sp.x0, sp.y0, sp.x1, sp.y1) > kMaxSpanCells) {
      m_Everywhere.push_back(static_cast<uint32_t>(i));
      spans[i].x0 = -1;
      continue;
    }
    const size_t c = static_cast<size_t>(sp.y0) * cols + sp.x0 + 1;
    if (Small(sp)) {
      // Its four cells counted whether they are one, two or four: one a
      // box spans or not is added nothing to.
      const uint32_t dx = static_cast<uint32_t>(sp.x1 - sp.x0), dy = static_cast<uint32_t>(sp.y1 - sp.y0);
      start[c] += 1;
      start[c + dx] += dx;
      start[c + dy * cols] += dy;
      start[c + dy * cols + dx] += dx & dy;
      continue;
    }
    for (int32_t y = sp.y0; y <= sp.y1; ++y)
      for (int32_t x = sp.x0; x <= sp.x1; ++x) ++start[static_cast<size_t>(y) * cols + x + 1];
  }
  for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
  // One entry past the cells' takes what a small box writes for the cells it does not span.
  const size_t spare = start[cells];
  m_Entries.resize(spare + 1);
  uint32_t* const entries = m_Entries.data();
  m_Fill.assign(m_CellStart.begin(), m_CellStart.end() - 1);
  uint32_t* const fill = m_Fill.data();
  for (size_t i = 0; i < n; ++i) {
    const cSpan sp = spans[i];
    if (sp.x0 < 0) continue;
    const uint32_t box = static_cast<uint32_t>(i);
    const size_t c = static_cast<size_t>(sp.y0) * cols + sp.x0;
    if (Small(sp)) {
      const uint32_t dx = static_cast<uint32_t>(sp.x1 - sp.x0), dy = static_cast<uint32_t>(sp.y1 - sp.y0);
      const auto put = [entries, fill, spare, box](size_t cell, uint32_t spans) {
        const uint32_t at = fill[cell];
        // Picked by arithmetic: a compiler may branch on a choice.
        entries[spare + (at - spare) * spans] = box;
        fill[cell] = at + spans;
      };
      put(c, 1);
      put(c + dx, dx);
      put(c + dy * cols, dy);
      put(c + dy * cols + dx, dx & dy);
      continue;
    }
    for (int32_t y = sp.y0; y <= sp.y1; ++y)
      for (int32_t x = sp.x0; x <= sp.x1; ++x) entries[fill[static_cast<size_t>(y) * cols + x]++] = box;
  }
}

bool cBoxGrid::Overlapping(const cRectD& r, std::vector<uint32_t>& out) {
  out.clear();
  if (!Finite(r)) return false;
  // Edges in either order: Overlaps holds only where the ordered spans meet.
  const cBounds q = OrderedEdges(r);
  const cSpan s = SpanOf(q);
  if (Area(s.x0, s.y0, s.x1, s.y1) > kMaxSpanCells) return false;
  // Clear of every rectangle the cells hold: only those that are everywhere.
  if (q.x0 > m_dMaxX || q.x1 < m_dMinX || q.y0 > m_dMaxY || q.y1 < m_dMinY) {
    out.assign(m_Everywhere.begin(), m_Everywhere.end());
    return true;
  }
  const auto meets = [&r](const cRectD& b) { return BoxesMeet(b, r); };
  const auto addEverywhere = [this, &out](size_t sorted) {
    out.insert(out.end(), m_Everywhere.begin(), m_Everywhere.end());
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(sorted), out.end());
  };
  if (s.x0 == s.x1 && s.y0 == s.y1) {
    // One cell holds each of its rectangles once, in order.
    // Each written, and kept by whether it meets: the answers are few of
    // many, and which ones cannot be guessed.
    const size_t cell = static_cast<size_t>(s.y0) * m_nCols + s.x0;
    const uint32_t from = m_CellStart[cell], to = m_CellStart[cell + 1];
    out.resize(to - from);
    uint32_t* const o = out.data();
    size_t kept = 0;
    for (uint32_t e = from; e < to; ++e) {
      const uint32_t i = m_Entries[e];
      o[kept] = i;
      kept += static_cast<size_t>(meets(m_Boxes[i]));
    }
    out.resize(kept);
    addEverywhere(out.size());
    return true;
  }
  const uint32_t query = NextQuery(m_Seen, m_nQuery);
  size_t most = 0;
  for (int32_t y = s.y0; y <= s.y1; ++y) {
    const size_t row = static_cast<size_t>(y) * m_nCols;
    most += m_CellStart[row + s.x1 + 1] - m_CellStart[row + s.x0];
  }
  out.resize(most);
  uint32_t* const o = out.data();
  uint32_t* const seen = m_Seen.data();
  size_t kept = 0;
  for (int32_t y = s.y0; y <= s.y1; ++y) {
    const size_t row = static_cast<size_t>(y) * m_nCols;
    // The cells of a row lie one after the other, and so do their entries.
    for (uint32_t e = m_CellStart[row + s.x0], end = m_CellStart[row + s.x1 + 1]; e < end; ++e) {
      const uint32_t i = m_Entries[e];
      const bool fresh = seen[i] != query;
      seen[i] = query;
      o[kept] = i;
      kept += static_cast<size_t>(fresh & meets(m_Boxes[i]));
    }
  }
  out.resize(kept);
  std::sort(out.begin(), out.end());
  addEverywhere(out.size());
  return true;
}

namespace {

// Rebuilt after this many updates however few moved: the cells date from
// the first of them, and a crowd that drifts away from them piles up in
// the edge cells.
constexpr uint32_t kUpdatesPerBuild = 64;
// Room a cell keeps past its entries at a build, and as much again: the
// crowd gathers and parts, and as it jumps together whole rows of it move
// into the cells above, which a cell out of room would lay out afresh.
constexpr uint32_t kSpareEntries = 4;

}  // namespace

inline cKeptBoxGrid::cSpan cKeptBoxGrid::SpanFor(const cRectD& r, double& minX, double& minY, double& maxX,
                                                 double& maxY) const {
  constexpr cSpan kNowhere = {-1, -1, -1, -1};
  if (!Placeable(r)) return kNowhere;
  const auto [x0, y0, x1, y1] = OrderedEdges(r);
  minX = std::min(minX, x0), maxX = std::max(maxX, x1);
  minY = std::min(minY, y0), maxY = std::max(maxY, y1);
  const cSpan s = {CellOf(x0, m_dOriginX, m_dScaleX, m_nCols), CellOf(y0, m_dOriginY, m_dScaleY, m_nRows),
                   CellOf(x1, m_dOriginX, m_dScaleX, m_nCols), CellOf(y1, m_dOriginY, m_dScaleY, m_nRows)};
  return Area(s.x0, s.y0, s.x1, s.y1) > kMaxSpanCells ? kNowhere : s;
}

cKeptBoxGrid::cRange cKeptBoxGrid::RangeOf(const cSpan& s) const {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  if (s.x0 < 0) return {kNan, kNan, kNan, kNan, kNan, kNan, kNan, kNan};
  const cEdges &x0 = m_EdgesX[static_cast<size_t>(s.x0)], &x1 = m_EdgesX[static_cast<size_t>(s.x1)];
  const cEdges &y0 = m_EdgesY[static_cast<size_t>(s.y0)], &y1 = m_EdgesY[static_cast<size_t>(s.y1)];
  return {x0.lo, y0.lo, x0.hi, y0.hi, x1.lo, y1.lo, x1.hi, y1.hi};
}

void cKeptBoxGrid::CellEdges(std::vector<cEdges>& edges, double origin, double scale, int32_t cells,
                             double last) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  edges.resize(static_cast<size_t>(cells));
  // A cell's edges a millionth of a cell inwards, and then asked of CellOf
  // itself: an edge between them is in the cell, CellOf being monotone.
  const double cell = 1 / scale, in = cell * 1e-6;
  for (int32_t c = 0; c < cells; ++c) {
    double lo = std::max(origin, origin + c * cell + in);
    double hi = std::min(last, origin + (c + 1) * cell - in);
    if (!(lo <= hi) || CellOf(lo, origin, scale, cells) != c || CellOf(hi, origin, scale, cells) != c)
      lo = hi = kNan;
    edges[static_cast<size_t>(c)] = {lo, hi};
  }
}

void cKeptBoxGrid::Rebuild() {
  ++m_nBuilds;
  m_nUpdates = 0;
  const size_t n = m_Boxes.size();
  cEdgeBounds all;
  for (const cRectD& r : m_Boxes)
    if (Placeable(r)) all.Take(OrderedEdges(r));
  double minX = all.minX, minY = all.minY, maxX = all.maxX, maxY = all.maxY;
  const cLayout layout = LayoutFor(minX, minY, maxX, maxY, n);
  m_nCols = layout.cols;
  m_nRows = layout.rows;
  m_dScaleX = layout.scaleX;
  m_dScaleY = layout.scaleY;
  m_dOriginX = minX, m_dOriginY = minY;
  CellEdges(m_EdgesX, minX, m_dScaleX, m_nCols, maxX);
  CellEdges(m_EdgesY, minY, m_dScaleY, m_nRows, maxY);
  m_dMinX = minX, m_dMinY = minY, m_dMaxX = maxX, m_dMaxY = maxY;

  const size_t cols = static_cast<size_t>(m_nCols);
  const size_t cells = cols * static_cast<size_t>(m_nRows);
  m_Spans.resize(n);
  m_Ranges.resize(n);
  m_Cells.assign(cells + 1, {0, 0});
  for (size_t i = 0; i < n; ++i) {
    const cSpan s = m_Spans[i] = SpanFor(m_Boxes[i], minX, minY, maxX, maxY);
    m_Ranges[i] = RangeOf(s);
    if (s.x0 < 0) continue;
    for (int32_t y = s.y0; y <= s.y1; ++y)
      for (int32_t x = s.x0; x <= s.x1; ++x) ++m_Cells[static_cast<size_t>(y) * cols + x].count;
  }
  uint32_t room = 0;
  for (cCell& c : m_Cells) {
    c.start = room;
    room += 2 * c.count + kSpareEntries;
    c.count = 0;
  }
  m_Slots.resize(room);
  m_Everywhere.clear();
  // In order, so every cell's entries ascend.
  for (size_t i = 0; i < n; ++i) {
    const cSpan s = m_Spans[i];
    if (s.x0 < 0) {
      m_Everywhere.push_back(static_cast<uint32_t>(i));
      continue;
    }
    for (int32_t y = s.y0; y <= s.y1; ++y) {
      for (int32_t x = s.x0; x <= s.x1; ++x) {
        cCell& c = m_Cells[static_cast<size_t>(y) * cols + x];
        m_Slots[c.start + c.count++] = EntryOf(static_cast<uint32_t>(i), s, x, y);
      }
    }
  }
  m_Found.resize(n + 1);
}

bool cKeptBoxGrid::Enter(uint32_t box, const cSpan& s) {
  if (s.x0 < 0) {
    m_Everywhere.insert(std::lower_bound(m_Everywhere.begin(), m_Everywhere.end(), box), box);
    return true;
  }
  for (int32_t y = s.y0; y <= s.y1; ++y) {
    for (int32_t x = s.x0; x <= s.x1; ++x) {
      const size_t c = static_cast<size_t>(y) * m_nCols + x;
      cCell& cell = m_Cells[c];
      if (cell.start + cell.count == m_Cells[c + 1].start) return false;
      uint32_t* const slots = m_Slots.data() + cell.start;
      // The marks lie below the index: entries ascend as their indices do.
      const uint32_t entry = EntryOf(box, s, x, y);
      uint32_t at = cell.count++;
      for (; at > 0 && slots[at - 1] > entry; --at) slots[at] = slots[at - 1];
      slots[at] = entry;
    }
  }
  return true;
}

void cKeptBoxGrid::Leave(uint32_t box, const cSpan& s) {
  if (s.x0 < 0) {
    m_Everywhere.erase(std::lower_bound(m_Everywhere.begin(), m_Everywhere.end(), box));
    return;
  }
  for (int32_t y = s.y0; y <= s.y1; ++y) {
    for (int32_t x = s.x0; x <= s.x1; ++x) {
      const size_t c = static_cast<size_t>(y) * m_nCols + x;
      cCell& cell = m_Cells[c];
      uint32_t* const slots = m_Slots.data() + cell.start;
      uint32_t* const end = slots + cell.count--;
      uint32_t* const at = std::find(slots, end, EntryOf(box, s, x, y));
      std::copy(at + 1, end, at);
    }
  }
}

bool cKeptBoxGrid::BuildsAnyway(size_t n) {
  return m_nBuilds == 0 || n != m_Spans.size() || ++m_nUpdates >= kUpdatesPerBuild;
}

void cKeptBoxGrid::Update() {
  // The boxes written in already, each written over with itself.
  const cRectD* const boxes = m_Boxes.data();
  Update(m_Boxes.size(), [boxes](size_t i) { return boxes[i]; });
}

void cKeptBoxGrid::MoveLeavers() {
  // Past this many moves the cells are laid out afresh: a move costs about
  // as much as a rectangle's share of a build, and the cells follow the
  // crowd. Fewer (a crowd that jumps together) are moved.
  const size_t most = m_Boxes.size() / 2 + 4;
  m_Moves.clear();
  double minX = m_dMinX, minY = m_dMinY, maxX = m_dMaxX, maxY = m_dMaxY;
  for (const uint32_t i : m_Leavers) {
    const cSpan s = SpanFor(m_Boxes[i], minX, minY, maxX, maxY);
    if (s == m_Spans[i]) continue;
    if (m_Moves.size() == most) {
      Rebuild();
      return;
    }
    m_Moves.push_back({i, s});
  }
  m_dMinX = minX, m_dMinY = minY, m_dMaxX = maxX, m_dMaxY = maxY;
  for (const cMove& m : m_Moves) {
    Leave(m.box, m_Spans[m.box]);
    m_Spans[m.box] = m.to;
    m_Ranges[m.box] = RangeOf(m.to);
    // A cell out of room: laid out afresh, with room for what it holds now.
    if (!Enter(m.box, m.to)) {
      Rebuild();
      return;
    }
  }
}

bool cKeptBoxGrid::Overlapping(const cRectD& r, std::vector<uint32_t>& out) {
  size_t count = 0;
  const uint32_t* const found = Overlapping(r, count);
  if (found)
    out.assign(found, found + count);
  else
    out.clear();
  return found != nullptr;
}

const uint32_t* cKeptBoxGrid::Overlapping(const cRectD& r, size_t& count) {
  count = 0;
  uint32_t* const o = m_Found.data();
  size_t kept = 0;
#if defined(__SSE2__)
  // Both axes at once, each step as the scalar one below takes it.
  const __m128d lt = _mm_loadu_pd(&r.m_dLeft), rb = _mm_loadu_pd(&r.m_dRight);
  const __m128d zero = _mm_setzero_pd();
  // x - x is 0 only for a finite x.
  if (_mm_movemask_pd(
          _mm_and_pd(_mm_cmpeq_pd(_mm_sub_pd(lt, lt), zero), _mm_cmpeq_pd(_mm_sub_pd(rb, rb), zero))) != 3)
    return nullptr;
  const __m128d lo = _mm_min_pd(rb, lt), hi = _mm_max_pd(rb, lt);  // as std::min and std::max
  // Clear of every rectangle the cells hold, asked first: many shots fly
  // where no character is.
  const bool clear = _mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(lo, _mm_set_pd(m_dMaxY, m_dMaxX)),
                                               _mm_cmplt_pd(hi, _mm_set_pd(m_dMinY, m_dMinX)))) != 0;
  if (!(clear || m_Cells.empty())) {
    const __m128d origin = _mm_set_pd(m_dOriginY, m_dOriginX), scale = _mm_set_pd(m_dScaleY, m_dScaleX);
    const __m128d last = _mm_set_pd(m_nRows - 1, m_nCols - 1);
    // CellOf: max(0, c) and min(c, last) as std::max and std::min have them.
    const auto cellsOf = [&](__m128d v) {
      const __m128i c =
          _mm_cvttpd_epi32(_mm_min_pd(last, _mm_max_pd(_mm_mul_pd(_mm_sub_pd(v, origin), scale), zero)));
      return std::pair<int32_t, int32_t>(_mm_cvtsi128_si32(c), _mm_cvtsi128_si32(_mm_shuffle_epi32(c, 1)));
    };
    const auto [x0, y0] = cellsOf(lo);
    const auto [x1, y1] = cellsOf(hi);
    const cSpan s = {x0, y0, x1, y1};
#else
  if (!Finite(r)) return nullptr;
  const auto [qx0, qy0, qx1, qy1] = OrderedEdges(r);
  // Clear of every rectangle the cells hold, asked first: many shots fly
  // where no character is.
  if (!(qx0 > m_dMaxX || qx1 < m_dMinX || qy0 > m_dMaxY || qy1 < m_dMinY || m_Cells.empty())) {
    const cSpan s = {CellOf(qx0, m_dOriginX, m_dScaleX, m_nCols), CellOf(qy0, m_dOriginY, m_dScaleY, m_nRows),
                     CellOf(qx1, m_dOriginX, m_dScaleX, m_nCols),
                     CellOf(qy1, m_dOriginY, m_dScaleY, m_nRows)};
#endif
    if (Area(s.x0, s.y0, s.x1, s.y1) > kMaxSpanCells) return nullptr;
    const cRectD* const boxes = m_Boxes.data();
    const cCell* const cells = m_Cells.data();
    const uint32_t* const slots = m_Slots.data();
    const size_t cols = static_cast<size_t>(m_nCols);
    // As BoxesMeet: no edge is NaN here (the query is finite, and so is
    // what the cells hold).
    const cPairedBox query(r);
    // An entry's box: the marks below the index cleared, the rest scaled
    // to the box's offset.
    static_assert(sizeof(cRectD) == 8u << kMarkBits);
    const auto meets = [boxes, &query](uint32_t entry) {
      const auto* at = reinterpret_cast<const char*>(boxes) + size_t{entry & ~((1u << kMarkBits) - 1)} * 8;
      return query.OverlapsWithoutNan(*reinterpret_cast<const cRectD*>(at));
    };
    // Each entry written, and kept by whether it meets: the answers are few
    // of many, and which ones cannot be guessed. Past the first column and
    // row, only where the rectangle's cells begin (the first cell, which
    // most lookups are, asks no marks).
    // The entries are written whole, their marks dropped once from those
    // kept (a few of many); the index above the marks orders them as the
    // indices do. Two a turn.
    const auto walk = [&](const cCell cell, auto marked, uint32_t need) {
      const auto take = [&](uint32_t entry) {
        o[kept] = entry;
        if constexpr (decltype(marked)::value)
          kept += static_cast<size_t>(((entry & need) == need) & meets(entry));
        else
          kept += static_cast<size_t>(meets(entry));
      };
      const uint32_t* e = slots + cell.start;
      const uint32_t* const end = e + cell.count;
      for (; end - e >= 2; e += 2) {
        take(e[0]);
        take(e[1]);
      }
      if (e != end) take(*e);
    };
    if (s.x0 == s.x1 && s.y0 == s.y1) {
      // Most lookups: one cell, which holds each of its rectangles once, in order.
      walk(cells[static_cast<size_t>(s.y0) * cols + s.x0], std::false_type{}, 0);
    } else {
      for (int32_t y = s.y0; y <= s.y1; ++y) {
        const uint32_t rowMark = y == s.y0 ? 0 : kFirstRow;
        for (int32_t x = s.x0; x <= s.x1; ++x) {
          const cCell cell = cells[static_cast<size_t>(y) * cols + x];
          if (x == s.x0 && y == s.y0)
            walk(cell, std::false_type{}, 0);
          else
            walk(cell, std::true_type{}, rowMark | (x == s.x0 ? 0 : kFirstColumn));
        }
      }
      std::sort(o, o + kept);
    }
    for (size_t k = 0; k < kept; ++k) o[k] >>= kMarkBits;
  }
  if (!m_Everywhere.empty()) {
    // Tested as BoxesMeet has them (a NaN edge lies past nothing), so that
    // every answer meets the query.
    const cRectD* const boxes = m_Boxes.data();
    size_t more = 0;
    for (const uint32_t i : m_Everywhere) {
      o[kept + more] = i;
      more += static_cast<size_t>(BoxesMeet(boxes[i], r));
    }
    std::inplace_merge(o, o + kept, o + kept + more);
    kept += more;
  }
  count = kept;
  return o;
}
