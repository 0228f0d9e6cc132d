// A uniform grid over a list of rectangles, built once for a walk, that
// answers which of them overlap a rectangle (edges touching counted), in list
// order, so a walk over the answer meets the overlapping ones in the order a
// walk over the whole list would. A rectangle with a coordinate that is not
// finite, or too large for the cells, is in every answer: the caller's own
// test decides for it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "play/lease.h"
#include "play/objects/game_object.h"

// Whether two boxes meet as the grids and the shot pass test them: unless
// one lies wholly past the other on an edge (an edge that is NaN lies past
// nothing). Without a branch between the edges' tests: which pairs meet
// cannot be guessed.
inline bool BoxesMeet(const cRectD& a, const cRectD& b) {
  return !((a.m_dLeft > b.m_dRight) | (a.m_dRight < b.m_dLeft) | (a.m_dTop > b.m_dBottom) |
           (a.m_dBottom < b.m_dTop));
}

// A rectangle's edges in order, as the grids place it (a NaN edge stays).
struct cOrderedEdges {
  double x0, y0, x1, y1;
};
inline cOrderedEdges OrderedEdges(const cRectD& r) {
  return {std::min(r.m_dLeft, r.m_dRight), std::min(r.m_dTop, r.m_dBottom), std::max(r.m_dLeft, r.m_dRight),
          std::max(r.m_dTop, r.m_dBottom)};
}

// cRectD::Overlaps (false where an edge is NaN), two edges to a
// comparison: left and top against the other's right and bottom, and the
// other's left and top against right and bottom. Made once for a box that
// many are tested against.
class cPairedBox {
 public:
  explicit cPairedBox(const cRectD& b)
#if defined(__SSE2__)
      : m_LT(_mm_loadu_pd(&b.m_dLeft)), m_RB(_mm_loadu_pd(&b.m_dRight)) {
    static_assert(offsetof(cRectD, m_dTop) == sizeof(double) &&
                  offsetof(cRectD, m_dBottom) == 3 * sizeof(double));
  }
#else
      : m_Box(b) {
  }
#endif
  bool Overlaps(const cRectD& a) const {
#if defined(__SSE2__)
    const __m128d lt = _mm_loadu_pd(&a.m_dLeft), rb = _mm_loadu_pd(&a.m_dRight);
    return _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(lt, m_RB), _mm_cmple_pd(m_LT, rb))) == 3;
#else
    return a.Overlaps(m_Box);
#endif
  }
  // The same, 1 or 0, for boxes with no NaN edge (a walk adds it up).
  uint32_t OverlapsWithoutNan(const cRectD& a) const {
#if defined(__SSE2__)
    // Without a NaN, not below is at or above: the comparison then keeps
    // this box's edges in their registers.
    const __m128d lt = _mm_loadu_pd(&a.m_dLeft), rb = _mm_loadu_pd(&a.m_dRight);
    const int both = _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(lt, m_RB), _mm_cmpnlt_pd(rb, m_LT)));
    return static_cast<uint32_t>(both + 1) >> 2;  // 3, both lanes, to 1
#else
    return a.Overlaps(m_Box) ? 1 : 0;
#endif
  }

 private:
#if defined(__SSE2__)
  __m128d m_LT, m_RB;
#else
  cRectD m_Box;
#endif
};
inline bool OverlapsPaired(const cRectD& a, const cRectD& b) { return cPairedBox(b).Overlaps(a); }

class cBoxGrid {
 public:
  // The rectangles, as they stand now; later changes to them are not seen.
  void Build(const std::vector<cRectD>& boxes);
  // The same over the rectangles written into Boxes() beforehand.
  std::vector<cRectD>& Boxes() { return m_Boxes; }
  void Build();
  // The indices of those that overlap `r`, ascending, into `out`; false when
  // `r` cannot be looked up (not finite, or spread over much of the grid):
  // walk them all.
  bool Overlapping(const cRectD& r, std::vector<uint32_t>& out);

 private:
  struct cSpan {
    int32_t x0, y0, x1, y1;
  };
  using cBounds = cOrderedEdges;
  cSpan SpanOf(const cBounds& b) const;

  double m_dMinX = 0, m_dMinY = 0;
  double m_dMaxX = 0, m_dMaxY = 0;      // of the rectangles the cells hold
  double m_dScaleX = 0, m_dScaleY = 0;  // cells per dot
  int32_t m_nCols = 0, m_nRows = 0;
  std::vector<cRectD> m_Boxes;
  std::vector<uint32_t> m_CellStart;  // m_nCols * m_nRows + 1 offsets into m_Entries
  std::vector<uint32_t> m_Entries;
  std::vector<uint32_t> m_Everywhere;  // too wide for cells, or not finite
  std::vector<uint32_t> m_Seen;        // the query that last took each rectangle
  uint32_t m_nQuery = 0;
  std::vector<cBounds> m_Bounds;  // scratch of Build
  std::vector<cSpan> m_Spans;
  std::vector<uint32_t> m_Fill;
};

// A grid kept from one pass to the next over a list whose boxes move a
// little between them (the crowd between sub-steps): its cells stay, and
// only the rectangles whose cells changed are moved between them, most of
// them keeping theirs. Unlike cBoxGrid, its answer holds only the
// rectangles that meet the query as BoxesMeet has it (the cells' by the
// paired test, no edge being NaN there; the others by BoxesMeet itself), so
// a walk over boxes that have not moved since the Update needs no test of
// its own.
class cKeptBoxGrid {
 public:
  // The rectangles as they stand now, written in before each Update.
  std::vector<cRectD>& Boxes() { return m_Boxes; }
  void Update();
  // The same over the `n` rectangles `boxAt(i)` gives, written into Boxes()
  // as each is asked whether it keeps its cells: one walk over them.
  template <class BoxAt>
  void Update(size_t n, BoxAt boxAt);
  bool Overlapping(const cRectD& r, std::vector<uint32_t>& out);
  // The same into the grid's own room, good until the next lookup or
  // Update: null where `r` cannot be looked up, else `count` indices.
  const uint32_t* Overlapping(const cRectD& r, size_t& count);
  // How many times the cells were laid out afresh.
  uint64_t Builds() const { return m_nBuilds; }

 private:
  struct cSpan {
    int32_t x0, y0, x1, y1;
    bool operator==(const cSpan&) const = default;
  };
  struct cMove {
    uint32_t box;
    cSpan to;
  };
  // Where each ordered edge of a rectangle may lie while its cells stay:
  // within the cells its edges are in, and within the bounds of the build.
  // NaN where that cannot be said (an update then works its cells out).
  // Laid out as an update asks it, lower and upper ends of the near edges
  // and then of the far ones, two edges to a comparison.
  struct alignas(16) cRange {
    double x0lo, y0lo, x0hi, y0hi, x1lo, y1lo, x1hi, y1hi;
  };
  // {-1,..}: no cell holds it; the bounds grown by a rectangle the cells hold.
  cSpan SpanFor(const cRectD& r, double& minX, double& minY, double& maxX, double& maxY) const;
  cRange RangeOf(const cSpan& s) const;
  // Where an edge lies in each cell along an axis (NaN: not said).
  struct cEdges {
    double lo, hi;
  };
  static void CellEdges(std::vector<cEdges>& edges, double origin, double scale, int32_t cells, double last);
  void Rebuild();
  // Before an update: whether it lays the cells out afresh anyway.
  bool BuildsAnyway(size_t n);
  // The update of the rectangles in m_Leavers, which left their cells'
  // ranges (in order); the others keep their cells.
  void MoveLeavers();
  bool Enter(uint32_t box, const cSpan& s);
  void Leave(uint32_t box, const cSpan& s);

  double m_dOriginX = 0, m_dOriginY = 0;  // of the cells, from the build
  double m_dScaleX = 0, m_dScaleY = 0;
  double m_dMinX = 0, m_dMinY = 0;
  double m_dMaxX = 0, m_dMaxY = 0;  // of every rectangle the cells held since the build
  int32_t m_nCols = 0, m_nRows = 0;
  uint32_t m_nUpdates = 0;
  uint64_t m_nBuilds = 0;
  std::vector<cRectD> m_Boxes;
  std::vector<cSpan> m_Spans;  // each rectangle's cells
  std::vector<cRange> m_Ranges;
  // Whether `b` still lies within the cells its range is of (false for a
  // NaN edge).
  static bool KeepsCells(const cRectD& b, const cRange& g);
  std::vector<cEdges> m_EdgesX, m_EdgesY;  // within the bounds of the build
  // Each cell's entries, ascending, from `start` in m_Slots, with room up
  // to the next cell's start (one more cell marks the end). Each cell has
  // room for only a few more than it held at the build, so that the cells
  // walked stay in the nearer caches. An entry is the rectangle's index
  // shifted past two marks: whether the rectangle's cells begin in this
  // cell's column, and in its row. A lookup over several cells takes a
  // rectangle only in the first of them that it is in, so without a mark of
  // its own.
  static constexpr uint32_t kFirstColumn = 1, kFirstRow = 2, kMarkBits = 2;
  static uint32_t EntryOf(uint32_t box, const cSpan& s, int32_t x, int32_t y) {
    return box << kMarkBits | (x == s.x0 ? kFirstColumn : 0) | (y == s.y0 ? kFirstRow : 0);
  }
  struct cCell {
    uint32_t start, count;
  };
  std::vector<cCell> m_Cells;
  std::vector<uint32_t> m_Slots;
  std::vector<uint32_t> m_Everywhere;
  // Room for every rectangle (each is in an answer once) and one more: a
  // lookup writes each entry before it judges it, also one seen again in a
  // later cell when every rectangle is in the answer already.
  std::vector<uint32_t> m_Found = std::vector<uint32_t>(1);
  std::vector<cMove> m_Moves;  // scratch of Update
  std::vector<uint32_t> m_Leavers;
};

inline bool cKeptBoxGrid::KeepsCells(const cRectD& b, const cRange& g) {
#if defined(__SSE2__)
  static_assert(offsetof(cRectD, m_dTop) == sizeof(double) &&
                offsetof(cRectD, m_dBottom) == 3 * sizeof(double));
  const __m128d lt = _mm_loadu_pd(&b.m_dLeft), rb = _mm_loadu_pd(&b.m_dRight);
  // As std::min and std::max order them, a NaN included.
  const __m128d lo = _mm_min_pd(rb, lt), hi = _mm_max_pd(rb, lt);
  const __m128d in =
      _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(lo, _mm_load_pd(&g.x0lo)), _mm_cmple_pd(lo, _mm_load_pd(&g.x0hi))),
                 _mm_and_pd(_mm_cmpge_pd(hi, _mm_load_pd(&g.x1lo)), _mm_cmple_pd(hi, _mm_load_pd(&g.x1hi))));
  return _mm_movemask_pd(in) == 3;
#else
  const auto [x0, y0, x1, y1] = OrderedEdges(b);
  return (x0 >= g.x0lo) & (x0 <= g.x0hi) & (x1 >= g.x1lo) & (x1 <= g.x1hi) & (y0 >= g.y0lo) & (y0 <= g.y0hi) &
         (y1 >= g.y1lo) & (y1 <= g.y1hi);
#endif
}

template <class BoxAt>
void cKeptBoxGrid::Update(size_t n, BoxAt boxAt) {
  m_Boxes.resize(n);
  cRectD* const boxes = m_Boxes.data();
  if (BuildsAnyway(n)) {
    for (size_t i = 0; i < n; ++i) boxes[i] = boxAt(i);
    Rebuild();
    return;
  }
  // Most boxes keep their cells: their edges are asked only whether they
  // are still where the cells are (false for a NaN).
  m_Leavers.clear();
  const cRange* const ranges = m_Ranges.data();
  for (size_t i = 0; i < n; ++i) {
    boxes[i] = boxAt(i);
    if (!KeepsCells(boxes[i], ranges[i])) m_Leavers.push_back(static_cast<uint32_t>(i));
  }
  MoveLeavers();
}

// The hit passes look up what may overlap in grids; off, they walk every
// pair. The same hits in the same order either way: the tests compare the two.
extern bool g_bHitPassGrid;

// Building a grid costs a few walks over its objects, and a lookup a few
// tests: it is worth it from this many lookups and objects on.
constexpr size_t kGridLookups = 8;

// A walk over a snapshot of objects that looks up the ones whose boxes a
// rectangle overlaps, in the snapshot's order; built afresh after the walk
// is told boxes may have moved. Off, for fewer than kGridLookups `lookups`
// or objects, or for a rectangle the grid cannot look up, it walks the whole
// snapshot.
// `boxOf` gets each entry (may be null). Given a kept grid, the walk updates
// it instead of building one of its own.
template <class T, class BoxOf>
class cSnapshotGrid {
 public:
  cSnapshotGrid(const std::vector<T*>& objects, BoxOf boxOf, size_t lookups, cKeptBoxGrid* kept = nullptr)
      : m_Objects(objects),
        m_BoxOf(boxOf),
        m_pKept(kept),
        m_bOn(g_bHitPassGrid && lookups >= kGridLookups && objects.size() >= kGridLookups) {}
  // The snapshot's indices to walk for `r`, ascending: the candidates, or all.
  void Walk(const cRectD& r) {
    m_bAll = true;
    if (!m_bOn) return;
    if (!m_bFresh) {
      T* const* const objects = m_Objects.data();
      if (m_pKept) {
        m_pKept->Update(m_Objects.size(), [objects, this](size_t i) { return m_BoxOf(objects[i]); });
      } else {
        std::vector<cRectD>& boxes = m_Grid->Boxes();
        boxes.resize(m_Objects.size());
        for (size_t i = 0; i < boxes.size(); ++i) boxes[i] = m_BoxOf(objects[i]);
        m_Grid->Build();
      }
      m_bFresh = true;
    }
    if (m_pKept) {
      // The kept grid answers into room of its own, which no other walk uses.
      m_pFound = m_pKept->Overlapping(r, m_nFound);
    } else {
      m_pFound = m_Grid->Overlapping(r, m_Candidates) ? m_Candidates.data() : nullptr;
      m_nFound = m_Candidates.size();
    }
    m_bAll = m_pFound == nullptr;
  }
  size_t Count() const { return m_bAll ? m_Objects.size() : m_nFound; }
  // Whether every index the walk gives meets the rectangle, as BoxesMeet
  // has it, while no box has moved: a kept grid's answer.
  bool Meets() const { return m_pKept && !m_bAll; }
  size_t At(size_t n) const { return m_bAll ? n : m_pFound[n]; }
  // Boxes may have moved: the walk goes on over every index after the n-th.
  void Moved(size_t& n, size_t& count) {
    m_bFresh = false;
    if (m_bAll) return;
    n = m_pFound[n];
    count = m_Objects.size();
    m_bAll = true;
  }

 private:
  const std::vector<T*>& m_Objects;
  BoxOf m_BoxOf;
  cKeptBoxGrid* m_pKept;
  cLease<cBoxGrid> m_Grid;
  cLease<std::vector<uint32_t>> m_LeasedCandidates;
  std::vector<uint32_t>& m_Candidates = *m_LeasedCandidates;
  const uint32_t* m_pFound = nullptr;
  size_t m_nFound = 0;
  bool m_bOn;
  bool m_bFresh = false;
  bool m_bAll = true;
};
