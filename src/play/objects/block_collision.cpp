#include "play/objects/block_collision.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "core/log.h"
#include "play/block_map.h"
#include "play/objects/chara.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"

namespace {

// Block triggers of the flows.
constexpr int32_t kTriggerBlock = 9;
constexpr int32_t kTriggerBlockSide = 10;
constexpr int32_t kTriggerBlockLeft = 11;
constexpr int32_t kTriggerBlockRight = 12;
constexpr int32_t kTriggerBlockVertical = 13;
constexpr int32_t kTriggerBlockAbove = 14;
constexpr int32_t kTriggerBlockBelow = 15;

// Without a stage's axis the field serves a fresh empty one, whose shift is
// the default: read so, the probes' quick paths call nothing. (Not through
// MoveAxisX: a shift read from the default axis's memory costs the axis
// passes an instruction or two each, where this default is a constant.)
int32_t Shift() {
  const cScrollAxis* axis = g_PlayField.m_pScrollX;
  return axis ? axis->m_nShift : cScrollAxis{}.m_nShift;
}

const cMapCell& CellAt(int32_t index) { return g_PlayField.BlockMap().At(index); }

int32_t Left(const cCharaBase& c) { return TruncToInt(c.m_dX); }
int32_t Top(const cCharaBase& c) { return TruncToInt(c.m_dY); }
int32_t Right(const cCharaBase& c) { return TruncToInt(c.m_dRight); }
int32_t Bottom(const cCharaBase& c) { return TruncToInt(c.m_dBottom); }

// What a probe reads of the field, looked up once for all its samples.
struct cProbeField {
  cHitReader m_Hits{g_PlayField.BlockMap()};
  int32_t m_nShift = Shift();

  int32_t CellOfDot(int32_t x, int32_t y) const { return cBlockMap::Index(x >> 5, y >> 5, m_nShift); }
  int32_t Hit(int32_t cell, int32_t side, bool& plain) const {
    return static_cast<int8_t>(m_Hits.Hit(cell, side, plain));
  }
  int32_t Hit(int32_t cell, int32_t side) const {
    bool plain;
    return Hit(cell, side, plain);
  }
};

// The cell a probe chose and, when a sample won, its hit value; plain when
// that cell is plain (see cHitReader).
struct cProbe {
  int32_t m_nCell = 0;
  int32_t m_nValue = 0;
  bool m_bPlain = false;
  bool m_bAllPlain = false;  // every sample's cell was plain
};

// The hit value of the probed cell. The probe's own value serves when asking
// again would change nothing; else the cell is asked again, as a cell with
// conditions may latch and a bad index is reported. `cell`: the probed cell
// when the caller has already fetched it.
inline int32_t ProbedHit(const cProbe& probe, int32_t side, const cMapCell* cell = nullptr) {
  if (probe.m_bPlain) return probe.m_nValue;
  return BlockHitValue(cell ? *cell : CellAt(probe.m_nCell), side);
}

// Samples along a horizontal line: the hardest cell wins, and among equal
// ones the sample nearest the centre.
struct HorizontalChoice {
  HorizontalChoice(const cProbeField& field, int32_t centre) : m_Field(field), m_nCentre(centre) {}
  const cProbeField& m_Field;
  int32_t m_nCentre;
  int32_t m_nBest = -1;
  int64_t m_nDistance = INT32_MAX;
  int32_t m_nResult = 0;
  bool m_bPlain = false;
  bool m_bAllPlain = true;

  void Take(int32_t x, int32_t y, int32_t side) {
    const int32_t cell = m_Field.CellOfDot(x, y);
    bool plain;
    const int32_t value = m_Field.Hit(cell, side, plain);
    m_bAllPlain = m_bAllPlain && plain;
    const int64_t d = std::llabs(static_cast<int64_t>(x) - m_nCentre);
    if (value > m_nBest || (value == m_nBest && d < m_nDistance)) {
      m_nBest = value;
      m_nDistance = d;
      m_nResult = cell;
      m_bPlain = plain;
    }
  }
  cProbe Result() const { return {m_nResult, m_nBest, m_bPlain, m_bAllPlain}; }
};

// Inlined: returned through memory, its result waited on a store it could not forward.
[[gnu::always_inline]] inline cProbe ProbeEdgeCell(const cCharaBase& chara, int32_t x1, int32_t y1,
                                                   int32_t x2, int32_t y2) {
  const int32_t multiplier = chara.m_CharaData.m_nSize;
  if (multiplier < 0) return {};
  const cProbeField field;
  const int32_t samples = multiplier + 1;
  // Read once: the compiler cannot tell that the map's out-of-line asks leave them.
  const int32_t side = chara.m_nSide;
  if (x1 == x2) {
    const int32_t step = chara.m_nBaseH - 1;
    int32_t best = -1;
    int32_t result = 0;
    bool plainBest = false;
    bool allPlain = true;
    for (int32_t k = 0; k < samples; ++k) {
      const int32_t cell = field.CellOfDot(x1, y1 + k * step);
      bool plain;
      const int32_t value = field.Hit(cell, side, plain);
      allPlain = allPlain && plain;
      if (value > best) {
        best = value;
        result = cell;
        plainBest = plain;
      }
    }
    return {result, best, plainBest, allPlain};
  }
  if (y1 == y2) {
    const int32_t step = chara.m_nBaseW - 1;
    HorizontalChoice choice(field, static_cast<int32_t>((static_cast<int64_t>(x1) + x2) >> 1));
    for (int32_t k = 0; k < samples; ++k) choice.Take(x1 + k * step, y1, side);
    return choice.Result();
  }
  return {};
}

// Positions past this are not kept: the memo's sums stay far from overflow.
constexpr int64_t kMemoReach = int64_t{1} << 29;

// What a character's edge probes read besides their edges, read once for
// the probes of both edges of an axis. Only the map's mark is read again
// between them: a cell with conditions that a probe asked may have latched.
struct cProbeBasis {
  explicit cProbeBasis(const cCharaBase& chara)
      : m_nGeneration(g_PlayField.BlockMap().Generation()),
        m_nStepDown(chara.m_nBaseH - 1),
        m_nStepAlong(chara.m_nBaseW - 1),
        m_nSamples(chara.m_CharaData.m_nSize + 1),
        m_nSide(chara.m_nSide),
        m_nShift(Shift()) {}
  void Reread() { m_nGeneration = g_PlayField.BlockMap().Generation(); }
  uint64_t m_nGeneration;
  int32_t m_nStepDown;   // an edge sampled down a column
  int32_t m_nStepAlong;  // along a row
  int32_t m_nSamples;
  int32_t m_nSide;
  int32_t m_nShift;
};

// What an edge probe's memo is keyed by besides the map.
struct cEdgeKey {
  int64_t m_nSpan;  // x2 - x1
  bool m_bDown;     // sampled down a column
  int32_t m_nStep;
  int32_t m_nLine;
  int32_t m_nAlong;
};

[[gnu::always_inline]] inline cEdgeKey EdgeKey(const cProbeBasis& basis, int32_t x1, int32_t y1, int32_t x2) {
  const int64_t span = int64_t{x2} - x1;
  const bool down = span == 0;
  return {span, down, down ? basis.m_nStepDown : basis.m_nStepAlong, (down ? x1 : y1) >> 5, down ? y1 : x1};
}

// An answer of 0 holds for any first sample that keeps every sample over
// cells that are plain and stop nothing for the side: the callers read no
// cell of such an answer. `low`..`high`, the first sample's dots that keep
// every sample in its cell, widen to the run of such cells around the
// samples, looked for a few cells each way within the map.
constexpr int64_t kClearReach = 4;
void WidenOverClearCells(const cEdgeKey& key, const cProbeForm& form, int32_t& low, int32_t& high) {
  const cBlockMap& map = g_PlayField.BlockMap();
  const int64_t extent = key.m_bDown ? map.m_nRows : map.m_nColumns;
  const int64_t across = key.m_bDown ? map.m_nColumns : map.m_nRows;
  if (key.m_nLine < 0 || key.m_nLine >= across) return;
  const int64_t last = int64_t{form.m_nSamples - 1} * form.m_nStep;
  const int64_t before = std::min<int64_t>(0, last);
  const int64_t after = std::max<int64_t>(0, last);
  const int64_t first = (key.m_nAlong + before) >> 5;
  const int64_t end = (key.m_nAlong + after) >> 5;
  if (first < 0 || end >= extent) return;
  const cBlockMap::cCellHit* hits = map.FreshHits();
  auto clear = [&](int64_t c) {
    const int32_t cell = static_cast<int32_t>(c);
    const int32_t index = key.m_bDown ? cBlockMap::Index(key.m_nLine, cell, form.m_nShift)
                                      : cBlockMap::Index(cell, key.m_nLine, form.m_nShift);
    if (static_cast<size_t>(index) >= map.Size()) return false;
    const cBlockMap::cCellHit& hit = hits[index];
    return !hit.m_bConditional && hit.Plain(form.m_nSide) == 0;
  };
  for (int64_t c = first; c <= end; ++c)
    if (!clear(c)) return;
  int64_t from = first;
  while (from > 0 && first - from < kClearReach && clear(from - 1)) --from;
  int64_t to = end;
  while (to < extent - 1 && to - end < kClearReach && clear(to + 1)) ++to;
  low = static_cast<int32_t>(from * 32 - before);
  high = static_cast<int32_t>(to * 32 + 31 - after);
}

// The probe the memo did not answer, kept in it when its answer may be.
// Out of line: the memos answer nearly all probes. Given the map's mark the
// caller read rather than the caller's basis, whose address taken would keep
// it in memory on the memos' way too.
[[gnu::noinline]] cProbe ProbeEdgeAfresh(cCharaBase& chara, cEdgeProbeMemo& memo, uint64_t generation,
                                         int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const cProbe probe = ProbeEdgeCell(chara, x1, y1, x2, y2);
  memo.m_nGeneration = 0;
  if (!probe.m_bAllPlain || !probe.m_bPlain) return probe;
  cProbeBasis basis(chara);
  basis.m_nGeneration = generation;
  // The same cells, so the same answer, for any first sample that keeps
  // every sample in its cell (the samples' offsets from the first and from
  // the centre do not change with it).
  const cEdgeKey key = EdgeKey(basis, x1, y1, x2);
  const cProbeForm form{key.m_nStep, basis.m_nSamples, basis.m_nSide, basis.m_nShift};
  const int64_t last = int64_t{form.m_nSamples - 1} * form.m_nStep;
  if (key.m_nSpan < -kMemoReach || key.m_nSpan > kMemoReach || key.m_nAlong < -kMemoReach ||
      key.m_nAlong > kMemoReach || last < -kMemoReach || last > kMemoReach)
    return probe;
  int32_t back = 31, ahead = 31;
  for (int32_t k = 0; k < form.m_nSamples; ++k) {
    const int32_t dot = (key.m_nAlong + k * form.m_nStep) & 31;
    back = std::min(back, dot);
    ahead = std::min(ahead, 31 - dot);
  }
  int32_t low = key.m_nAlong - back;
  int32_t high = key.m_nAlong + ahead;
  // Along a column only: characters mostly fall or rise past the cells
  // beside them, while the rows above and below them change as they go.
  if (probe.m_nValue == 0 && key.m_bDown) WidenOverClearCells(key, form, low, high);
  memo = {basis.m_nGeneration, static_cast<int32_t>(key.m_nSpan), key.m_nLine, low, high, form, probe.m_nCell,
          probe.m_nValue};
  return probe;
}

// ProbeEdgeCell through the character's memo of that edge; only the memo's
// test is inlined into the callers. `basis` must be the character's as it
// stands.
[[gnu::always_inline]] inline cProbe ProbeEdgeMemo(cCharaBase& chara, eEdgeMemo edge,
                                                   const cProbeBasis& basis, int32_t x1, int32_t y1,
                                                   int32_t x2, int32_t y2) {
  const cEdgeKey key = EdgeKey(basis, x1, y1, x2);
  const cEdgeProbeMemo& memo = chara.m_EdgeMemos[edge];
  if (memo.m_nGeneration == basis.m_nGeneration && memo.m_nSpan == key.m_nSpan && (key.m_bDown || y1 == y2) &&
      memo.m_nLine == key.m_nLine && key.m_nAlong >= memo.m_nLow && key.m_nAlong <= memo.m_nHigh &&
      memo.m_Form.m_nStep == key.m_nStep && memo.m_Form.m_nSamples == basis.m_nSamples &&
      memo.m_Form.m_nSide == basis.m_nSide && memo.m_Form.m_nShift == basis.m_nShift) [[likely]]
    return {memo.m_nCell, memo.m_nValue, true, true};
  return ProbeEdgeAfresh(chara, chara.m_EdgeMemos[edge], basis.m_nGeneration, x1, y1, x2, y2);
}

// The box's edges as the probes truncate them.
struct cBoxDots {
  int32_t m_nLeft;
  int32_t m_nTop;
  int32_t m_nRight;
  int32_t m_nBottom;
};
inline cBoxDots BoxDots(const cCharaBase& c) { return {Left(c), Top(c), Right(c), Bottom(c)}; }

// A line of samples no stamp is kept for (see StampHolds).
constexpr int32_t kVagueLine = INT32_MIN >> 5;

// Whether the axis's stamp holds both its edges' answers for the character
// as it stands: the same map, form and lines of samples, the first sample
// within the dots both edges' memos held for (and along a row the same
// width). Asked first by every pass over an axis.
// The edges are truncated by the machine's conversion alone, without
// TruncToInt's second look: where they differ (the smallest int) the lines
// are ones no stamp keeps and the first sample lies past any memo's dots.
// What a stamp's form is compared with besides the step: read once for both
// axes where nothing between could change them.
struct cStampForm {
  int32_t m_nSamples;
  int32_t m_nSide;
  int32_t m_nShift;
};
inline cStampForm StampForm(const cCharaBase& c) { return {c.m_CharaData.m_nSize + 1, c.m_nSide, Shift()}; }

template <eAxisStamp axis>
[[gnu::always_inline]] inline bool StampHolds(const cCharaBase& c, const cAxisProbeStamp& s,
                                              const cStampForm& form = {}, bool formRead = false) {
  const cStampForm f = formRead ? form : StampForm(c);
  if (s.m_nGeneration != g_PlayField.BlockMap().Generation()) return false;
  const int32_t left = MachineTrunc(c.m_dX);
  const int32_t top = MachineTrunc(c.m_dY);
  const int32_t right = MachineTrunc(c.m_dRight);
  const int32_t bottom = axis == kStampX ? 0 : MachineTrunc(c.m_dBottom);
  const int32_t step = axis == kStampX ? c.m_nBaseH - 1 : c.m_nBaseW - 1;
  const int32_t along = axis == kStampX ? top : left;
  const uint32_t differs = static_cast<uint32_t>(
      (s.m_Form.m_nStep ^ step) | (s.m_Form.m_nSamples ^ f.m_nSamples) | (s.m_Form.m_nSide ^ f.m_nSide) |
      (s.m_Form.m_nShift ^ f.m_nShift) | (s.m_nLowLine ^ ((axis == kStampX ? left : top) >> 5)) |
      (s.m_nHighLine ^ ((axis == kStampX ? right : bottom) >> 5)));
  const bool within = static_cast<uint32_t>(along) - static_cast<uint32_t>(s.m_nFrom) <= s.m_nWidth;
  const bool span = axis == kStampX || int64_t{right} - left == s.m_nSpan;
  return (differs == 0) & within & span;
}
// A stamp that holds with nothing at either edge: the pass does nothing.
inline bool StampClear(const cAxisProbeStamp& s) { return (s.m_nLowValue | s.m_nHighValue) == 0; }

inline cProbe LowAnswer(const cAxisProbeStamp& s) { return {s.m_nLowCell, s.m_nLowValue, true, true}; }
inline cProbe HighAnswer(const cAxisProbeStamp& s) { return {s.m_nHighCell, s.m_nHighValue, true, true}; }

// Keeps both edges' answers, asked of one map state (`firstGeneration` the
// first edge's, `generation` the second's), when both edges' memos hold
// them: the stamp holds for what both memos hold for. An edge along a row
// of width 0 is keyed as one down a column, and not stamped.
template <eAxisStamp axis>
inline void KeepStamp(cAxisProbeStamp& s, const cEdgeProbeMemo& low, const cEdgeProbeMemo& high,
                      uint64_t firstGeneration, uint64_t generation) {
  if (firstGeneration != generation || low.m_nGeneration != generation || high.m_nGeneration != generation)
    return;
  if ((axis == kStampY) == (low.m_nSpan == 0) || low.m_nSpan != high.m_nSpan) return;
  const cProbeForm& f = low.m_Form;
  const cProbeForm& g = high.m_Form;
  if (f.m_nStep != g.m_nStep || f.m_nSamples != g.m_nSamples || f.m_nSide != g.m_nSide ||
      f.m_nShift != g.m_nShift)
    return;
  if (low.m_nLine == kVagueLine || high.m_nLine == kVagueLine) return;
  const int32_t from = std::max(low.m_nLow, high.m_nLow);
  const int32_t to = std::min(low.m_nHigh, high.m_nHigh);
  if (from > to) return;
  s = {generation,
       low.m_nLine,
       high.m_nLine,
       from,
       static_cast<uint32_t>(to) - static_cast<uint32_t>(from),
       low.m_nSpan,
       f,
       low.m_nCell,
       low.m_nValue,
       high.m_nCell,
       high.m_nValue};
}

// A pass's second edge, asked after the map's mark is read again (the
// first may have latched a cell), both answers then stamped where they may be.
template <eAxisStamp axis, class Probe>
[[gnu::always_inline]] inline cProbe SecondEdge(cCharaBase& chara, cProbeBasis& basis, cAxisProbeStamp& stamp,
                                                Probe&& probe) {
  const uint64_t firstGeneration = basis.m_nGeneration;
  basis.Reread();
  const cProbe answer = probe();
  const cEdgeProbeMemo* memos = chara.m_EdgeMemos;
  if constexpr (axis == kStampX)
    KeepStamp<axis>(stamp, memos[kMemoLeft], memos[kMemoRight], firstGeneration, basis.m_nGeneration);
  else
    KeepStamp<axis>(stamp, memos[kMemoTop], memos[kMemoBottom], firstGeneration, basis.m_nGeneration);
  return answer;
}

bool LandsWhileRising(const cCharaBase& c) {
  return g_PlayField.m_bRisingLanding || c.m_bFloating || c.m_dVY >= 0;
}

// The foot cell of a landing: the hero looks again across its feet.
const cMapCell* LandingCell(const cCharaBase& c, int32_t edgeCell) {
  return &CellAt(c.IsHero() ? ProbeFeet(c) : edgeCell);
}

void SetFirstPlayerFell() {
  if (!g_Players.empty()) g_Players.front().m_bFell = 1;
}

}  // namespace

int32_t BlockHitValue(const cMapCell& cell, int32_t side) {
  return static_cast<int8_t>(g_PlayField.BlockMap().HitFor(cell, side));
}

int32_t ProbeEdge(const cCharaBase& chara, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return ProbeEdgeCell(chara, x1, y1, x2, y2).m_nCell;
}

int32_t ProbeFeet(const cCharaBase& chara) {
  // The multiplier is at least 1 here: fewer than two samples would leave no step.
  const int32_t multiplier = chara.Zoom();
  const int32_t count = (multiplier & 1) ? multiplier + 2 : multiplier + 1;
  const int32_t step = chara.m_nW / (count - 1);
  const int32_t left = Left(chara);
  const int32_t right = Right(chara);
  const int32_t y = Bottom(chara);
  const cProbeField field;
  HorizontalChoice choice(field, static_cast<int32_t>((static_cast<int64_t>(left) + right) >> 1));
  for (int32_t k = 0; k < count - 1; ++k) choice.Take(left + k * step, y, chara.m_nSide);
  choice.Take(right, y, chara.m_nSide);
  return choice.m_nResult;
}

int32_t ProbeCorners(int32_t col1, int32_t row1, int32_t col2, int32_t row2, int32_t side) {
  const int32_t shift = Shift();
  const int32_t cells[4] = {cBlockMap::Index(col1, row1, shift), cBlockMap::Index(col2, row1, shift),
                            cBlockMap::Index(col1, row2, shift), cBlockMap::Index(col2, row2, shift)};
  int32_t best = -1;
  int32_t result = cells[0];
  const cProbeField field;
  for (int32_t cell : cells) {
    const int32_t value = field.Hit(cell, side);
    if (value > best) {
      best = value;
      result = cell;
    }
  }
  return result;
}

namespace {

// The side probes share their hit rules: a deadly cell kills the hero and is
// a plain wall for the others. Returns -1 when the side is to be pushed. Inlined
// into its callers, which are little more than it.
[[gnu::always_inline]] inline int32_t SideHit(cCharaBase& chara, const cProbe& probe) {
  int32_t v = ProbedHit(probe, chara.m_nSide);
  if (v == 2) {
    if (chara.IsHero()) return kCollideDies;
    v = 1;
  }
  if (v != 1) return kCollideNone;
  if (chara.DiesOnBlocks()) return kCollideDies;
  return -1;
}

// The push out of a wall, with its triggers. Out of line: most probes find none.
[[gnu::noinline]] void PushOffLeft(cCharaBase& chara) {
  chara.m_dX += 32 - (Left(chara) & 31);
  chara.m_bHitLeft = 1;
  chara.m_dMoveVX = 0;
  chara.ClampPosX();
  chara.m_nLastBlockSide = 0;
  FireTrigger(chara, kTriggerBlock);
  FireTrigger(chara, kTriggerBlockSide);
  FireTrigger(chara, kTriggerBlockLeft);
}

[[gnu::noinline]] void PushOffRight(cCharaBase& chara) {
  chara.m_dX -= (Right(chara) & 31) + 1;
  chara.m_bHitRight = 1;
  chara.m_dMoveVX = 0;
  chara.ClampPosX();
  chara.m_nLastBlockSide = 1;
  FireTrigger(chara, kTriggerBlock);
  FireTrigger(chara, kTriggerBlockSide);
  FireTrigger(chara, kTriggerBlockRight);
}

// Both sides, `first` first, the second probed with what the first read
// unless the first pushed the character (which moves it and fires triggers
// that may change anything).
// `kept`: the character's stamp of the axis holds (StampHolds).
template <eEdgeMemo first>
[[gnu::noinline]] int32_t ProbeSides(cCharaBase& chara, bool kept) {
  constexpr bool leftFirst = first == kMemoLeft;
  constexpr eEdgeMemo second = leftFirst ? kMemoRight : kMemoLeft;
  cProbeBasis basis(chara);
  const cBoxDots box = BoxDots(chara);
  const int32_t top = box.m_nTop;
  const int32_t bottom = box.m_nBottom;
  cAxisProbeStamp& stamp = chara.m_AxisStamps[kStampX];
  auto sideAt = [&](eEdgeMemo edge) { return edge == kMemoLeft ? box.m_nLeft : box.m_nRight; };
  const cProbe a = kept ? (leftFirst ? LowAnswer(stamp) : HighAnswer(stamp))
                        : ProbeEdgeMemo(chara, first, basis, sideAt(first), top, sideAt(first), bottom);
  const int32_t hit = SideHit(chara, a);
  if (hit == kCollideDies) return kCollideDies;
  if (hit < 0) {
    if (leftFirst) {
      PushOffLeft(chara);
      return ProbeRight(chara);
    }
    PushOffRight(chara);
    return ProbeLeft(chara);
  }
  cProbe b;
  if (kept) {
    b = leftFirst ? HighAnswer(stamp) : LowAnswer(stamp);
  } else {
    b = SecondEdge<kStampX>(chara, basis, stamp, [&] {
      return ProbeEdgeMemo(chara, second, basis, sideAt(second), top, sideAt(second), bottom);
    });
  }
  const int32_t secondHit = SideHit(chara, b);
  if (secondHit >= 0) return secondHit;
  if (leftFirst)
    PushOffRight(chara);
  else
    PushOffLeft(chara);
  return kCollideNone;
}

// The top edge at `top`; `moved` when it hit the ceiling.
[[gnu::always_inline]] inline int32_t TopHit(cCharaBase& chara, const cProbe& probe, bool& moved) {
  const int32_t v = ProbedHit(probe, chara.m_nSide);
  if (v == 1 || (v == 2 && !chara.IsHero())) {
    if (chara.DiesOnBlocks()) return kCollideDies;
    chara.OnHitCeiling();
    moved = true;
    return kCollideNone;
  }
  if (v == 2) return kCollideDies;
  return kCollideNone;
}

// The bottom edge found nothing to stand on.
inline int32_t NothingUnderFeet(cCharaBase& chara) {
  chara.m_pFootCell = nullptr;
  if (++chara.m_nFallCount >= g_PlayField.FallThreshold()) {
    if (chara.IsHero()) {
      if (chara.m_bRiding) return kCollideNone;
      SetFirstPlayerFell();
    }
    chara.m_bFalling = 1;
  }
  return kCollideNone;
}

// The bottom edge at `bottom`; `moved` when it landed.
[[gnu::always_inline]] inline int32_t BottomHit(cCharaBase& chara, const cProbe& probe, bool& moved) {
  // A plain cell lies in the map, so fetching it would report nothing: feet
  // over plain cells that stop nothing leave no foot cell, unfetched.
  int32_t v = 0;
  if (!probe.m_bPlain || probe.m_nValue != 0) {
    chara.m_pFootCell = &CellAt(probe.m_nCell);
    v = ProbedHit(probe, chara.m_nSide, chara.m_pFootCell);
  }
  if (v == 0) return NothingUnderFeet(chara);
  if (v == 2) {
    chara.m_pLastHitCell = chara.m_pFootCell;
    if (chara.IsHero()) return kCollideDies;
  }
  if (v == 1 || v == 2) {
    if (chara.DiesOnBlocks()) return kCollideDies;
    if (LandsWhileRising(chara)) {
      if (chara.IsHero()) chara.m_pFootCell = &CellAt(ProbeFeet(chara));
      chara.m_pLastHitCell = chara.m_pFootCell;
      chara.OnLand();
      moved = true;
    }
  }
  return kCollideNone;
}

[[gnu::always_inline]] inline cProbe TopProbe(cCharaBase& chara, const cProbeBasis& basis, int32_t left,
                                              int32_t top, int32_t right) {
  return ProbeEdgeMemo(chara, kMemoTop, basis, left, top, right, top);
}
[[gnu::always_inline]] inline cProbe BottomProbe(cCharaBase& chara, const cProbeBasis& basis, int32_t left,
                                                 int32_t bottom, int32_t right) {
  return ProbeEdgeMemo(chara, kMemoBottom, basis, left, bottom, right, bottom);
}

// One side alone, pushed off where it meets a wall.
template <eEdgeMemo edge>
[[gnu::always_inline]] inline int32_t ProbeOneSide(cCharaBase& chara) {
  if (chara.PassesThroughBlocks()) return kCollideNone;
  const int32_t x = edge == kMemoLeft ? Left(chara) : Right(chara);
  const int32_t hit =
      SideHit(chara, ProbeEdgeMemo(chara, edge, cProbeBasis(chara), x, Top(chara), x, Bottom(chara)));
  if (hit >= 0) return hit;
  if constexpr (edge == kMemoLeft)
    PushOffLeft(chara);
  else
    PushOffRight(chara);
  return kCollideNone;
}

}  // namespace

int32_t ProbeLeft(cCharaBase& chara) { return ProbeOneSide<kMemoLeft>(chara); }

int32_t ProbeRight(cCharaBase& chara) { return ProbeOneSide<kMemoRight>(chara); }

int32_t ProbeTop(cCharaBase& chara) {
  if (chara.PassesThroughBlocks()) return kCollideNone;
  bool moved = false;
  return TopHit(chara, TopProbe(chara, cProbeBasis(chara), Left(chara), Top(chara), Right(chara)), moved);
}

int32_t ProbeBottom(cCharaBase& chara) {
  if (chara.PassesThroughBlocks()) return kCollideNone;
  bool moved = false;
  return BottomHit(chara, BottomProbe(chara, cProbeBasis(chara), Left(chara), Bottom(chara), Right(chara)),
                   moved);
}

namespace {

// CollideMapX; `clear` when its stamp held with nothing at either edge, so
// that the pass did nothing.
[[gnu::always_inline]] inline int32_t CollideMapX(cCharaBase& chara, bool& clear, const cStampForm& form = {},
                                                  bool formRead = false) {
  clear = false;
  if (chara.PassesThroughBlocks()) return kCollideNone;
  const cAxisProbeStamp& stamp = chara.m_AxisStamps[kStampX];
  const bool kept = StampHolds<kStampX>(chara, stamp, form, formRead);
  if (kept && StampClear(stamp)) {
    clear = true;
    return kCollideNone;
  }
  const bool rightFirst = (chara.m_bFloating && chara.m_nBlockMode == 1) || chara.m_dVX > 0;
  return rightFirst ? ProbeSides<kMemoRight>(chara, kept) : ProbeSides<kMemoLeft>(chara, kept);
}

}  // namespace

int32_t CollideMapX(cCharaBase& chara) {
  bool clear;
  return CollideMapX(chara, clear);
}

int32_t CollideMapXBoth(cCharaBase& chara) {
  if (chara.PassesThroughBlocks()) return kCollideNone;
  const cAxisProbeStamp& stamp = chara.m_AxisStamps[kStampX];
  const bool kept = StampHolds<kStampX>(chara, stamp);
  if (kept && StampClear(stamp)) return kCollideNone;
  return ProbeSides<kMemoRight>(chara, kept);
}

namespace {

// CollideMapY past its stamp's quick answer; `kept` as StampHolds told.
[[gnu::noinline]] int32_t CollideMapYProbed(cCharaBase& chara, bool bottomFirst, bool kept) {
  // The second edge is probed with what the first read unless the first
  // moved the character (and fired triggers).
  cProbeBasis basis(chara);
  const cBoxDots box = BoxDots(chara);
  const int32_t left = box.m_nLeft;
  const int32_t right = box.m_nRight;
  cAxisProbeStamp& stamp = chara.m_AxisStamps[kStampY];
  bool moved = false;
  if (bottomFirst) {
    const cProbe a = kept ? HighAnswer(stamp) : BottomProbe(chara, basis, left, box.m_nBottom, right);
    if (BottomHit(chara, a, moved) == kCollideDies) return kCollideDies;
    if (moved) return ProbeTop(chara);
    if (kept) return TopHit(chara, LowAnswer(stamp), moved);
    const cProbe b = SecondEdge<kStampY>(chara, basis, stamp,
                                         [&] { return TopProbe(chara, basis, left, box.m_nTop, right); });
    return TopHit(chara, b, moved);
  }
  const cProbe a = kept ? LowAnswer(stamp) : TopProbe(chara, basis, left, box.m_nTop, right);
  if (TopHit(chara, a, moved) == kCollideDies) return kCollideDies;
  if (moved) return ProbeBottom(chara);
  if (kept) return BottomHit(chara, HighAnswer(stamp), moved);
  const cProbe b = SecondEdge<kStampY>(chara, basis, stamp,
                                       [&] { return BottomProbe(chara, basis, left, box.m_nBottom, right); });
  return BottomHit(chara, b, moved);
}

// CollideMapYBoth past its stamp's quick answer.
[[gnu::noinline]] int32_t CollideMapYBothProbed(cCharaBase& chara, bool kept) {
  cProbeBasis basis(chara);
  const cBoxDots box = BoxDots(chara);
  const int32_t left = box.m_nLeft;
  const int32_t right = box.m_nRight;
  cAxisProbeStamp& stamp = chara.m_AxisStamps[kStampY];
  const cProbe probe = kept ? HighAnswer(stamp) : BottomProbe(chara, basis, left, box.m_nBottom, right);
  const int32_t cell = probe.m_nCell;
  const int32_t v = ProbedHit(probe, chara.m_nSide);
  if (v == 1) {
    if (chara.DiesOnBlocks()) return kCollideDies;
    if (!LandsWhileRising(chara)) return kCollideNone;
    chara.m_pFootCell = chara.m_pLastHitCell = LandingCell(chara, cell);
    chara.OnLand();
    return ProbeTop(chara);
  }
  if (v == 2) {
    chara.m_pFootCell = chara.m_pLastHitCell = LandingCell(chara, cell);
    if (chara.IsHero() || chara.DiesOnBlocks()) return kCollideDies;
    if (!LandsWhileRising(chara)) return kCollideNone;
    chara.OnLand();
    return ProbeTop(chara);
  }
  bool moved = false;
  if (kept) return TopHit(chara, LowAnswer(stamp), moved);
  const cProbe top = SecondEdge<kStampY>(chara, basis, stamp,
                                         [&] { return TopProbe(chara, basis, left, box.m_nTop, right); });
  return TopHit(chara, top, moved);
}

}  // namespace

namespace {

// CollideMapY; `clear` as CollideMapX tells it, the feet's count gone on.
[[gnu::always_inline]] inline int32_t CollideMapY(cCharaBase& chara, bool& clear, const cStampForm& form = {},
                                                  bool formRead = false) {
  clear = false;
  if (chara.PassesThroughBlocks()) return kCollideNone;
  chara.m_pFootCell = nullptr;
  const cAxisProbeStamp& stamp = chara.m_AxisStamps[kStampY];
  const bool kept = StampHolds<kStampY>(chara, stamp, form, formRead);
  // Nothing above or below, in either order: only the feet's count goes on.
  if (kept && StampClear(stamp)) {
    clear = true;
    return NothingUnderFeet(chara);
  }
  const bool bottomFirst = (chara.m_bFloating && chara.m_nBlockMode == 1) || chara.m_dVY > 0;
  return CollideMapYProbed(chara, bottomFirst, kept);
}

// Whether the X stamp, which held clear for the character's first pass over
// x, holds for it now that it has moved on y alone: the same map, the first
// sample within the stamp's dots (the columns and the form are those the
// first pass found).
inline bool ClearXStampHoldsAfterY(const cCharaBase& c) {
  const cAxisProbeStamp& s = c.m_AxisStamps[kStampX];
  return s.m_nGeneration == g_PlayField.BlockMap().Generation() &&
         static_cast<uint32_t>(MachineTrunc(c.m_dY)) - static_cast<uint32_t>(s.m_nFrom) <= s.m_nWidth;
}

}  // namespace

int32_t CollideMapY(cCharaBase& chara) {
  bool clear;
  return CollideMapY(chara, clear);
}

int32_t CollideMapYBoth(cCharaBase& chara) {
  if (chara.PassesThroughBlocks()) return kCollideNone;
  const cAxisProbeStamp& stamp = chara.m_AxisStamps[kStampY];
  const bool kept = StampHolds<kStampY>(chara, stamp);
  if (kept && StampClear(stamp)) return kCollideNone;
  return CollideMapYBothProbed(chara, kept);
}

cCharaMoves MoveCharaAgainstBlocks(cChara& c) {
  cCharaMoves m;
  bool xClear, yClear, untouched;
  // The stamps' form, read once: only a first pass over x that probed (and
  // may have fired triggers) leaves it to be read again.
  const cStampForm form = StampForm(c);
  m.m_nMoveX = c.MoveX();
  const int32_t cx = CollideMapX(c, xClear, form, true);
  c.ApplyGravity();
  m.m_nMoveY = c.MoveY();
  const int32_t cy = CollideMapY(c, yClear, form, xClear);
  // The contacts' own first look, inline: no block character to meet, and
  // a character that floats, or stands with no contact flag or ride to look
  // after, is left untouched.
  int32_t contact = kCollideNone;
  untouched = g_CharaList.Changes() == g_nNoBlockCharasSeen && (c.m_bFloating || !c.HasContactsToKeep());
  if (!untouched) contact = ContactBlockCharas(c, untouched);
  // Since the first passes, both clear by their stamps, only the vertical
  // move and the feet's count have run, and the contacts did nothing: the
  // second pass over x is answered by its stamp while the rows of samples
  // keep to its dots, and the second pass over y by the first one's stamp,
  // untouched since.
  if (xClear && yClear && untouched && ClearXStampHoldsAfterY(c)) {
    m.m_bDies = cx == kCollideDies || cy == kCollideDies || contact == kCollideDies;
    return m;
  }
  CollideMapXBoth(c);
  CollideMapYBoth(c);
  m.m_bDies = cx == kCollideDies || cy == kCollideDies || contact == kCollideDies;
  return m;
}

bool IsCharaBlocked(cCharaBase& chara) {
  if (chara.PassesThroughBlocks()) return false;
  const int32_t cell =
      ProbeCorners(chara.m_nCol, chara.m_nRow, chara.m_nRightCol, chara.m_nBottomRow, chara.m_nSide);
  if (BlockHitValue(CellAt(cell), chara.m_nSide) != 0) return true;
  return IsOverlappingBlockChara(chara);
}

void cCharaBase::OnLand() {
  m_dVY = 0;
  m_dMoveVY = 0;
  m_bHitBottom = 1;
  m_nFallCount = 0;
  m_bFalling = 0;
  m_bJumpRise = 0;
  m_bJumping = 0;
  m_bImpact = 0;
  if (!IsHero()) m_bJumpBlocked = 0;
  m_dY -= (TruncToInt(m_dBottom) & 31) + 1;
  ClampPosY();
  FireTrigger(*this, kTriggerBlock);
  FireTrigger(*this, kTriggerBlockVertical);
  FireTrigger(*this, kTriggerBlockBelow);
}

void cCharaBase::OnHitCeiling() {
  m_bJumpRise = 1;
  m_bJumping = 1;
  m_bHitTop = 1;
  m_bJumpBlocked = 1;
  m_dVY = 0;
  m_dMoveVY = 0;
  m_dY += 32 - (TruncToInt(m_dY) & 31);
  ClampPosY();
  FireTrigger(*this, kTriggerBlock);
  FireTrigger(*this, kTriggerBlockVertical);
  FireTrigger(*this, kTriggerBlockAbove);
}

bool cCharaBase::IsOnSolidBlock() const {
  if (m_pFootCell && BlockHitValue(*m_pFootCell, m_nSide) != 0) return true;
  return m_bRiding != 0;
}

void cCharaBase::RestorePosition() {
  m_dX = m_SavedBox.m_dLeft;
  m_dY = m_SavedBox.m_dTop;
  m_dRight = m_SavedBox.m_dRight;
  m_dBottom = m_SavedBox.m_dBottom;
}

std::vector<int32_t> MarkHitSubSteps(int32_t subSteps, int32_t level) {
  if (subSteps < 1) subSteps = 1;
  std::vector<int32_t> marks(static_cast<size_t>(subSteps), level > 0 ? 0 : 1);
  if (level <= 0) return marks;
  const double step = static_cast<double>(subSteps) / level;
  double pos = 0;
  int32_t count = 0;
  while (static_cast<int32_t>(std::floor(pos)) < subSteps) {
    marks[static_cast<size_t>(std::floor(pos))] = 1;
    ++count;
    pos += step;
  }
  if (count < level) marks.back() = 1;
  return marks;
}
