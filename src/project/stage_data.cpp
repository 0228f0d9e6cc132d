#include "project/stage_data.h"

#include <algorithm>
#include <type_traits>

#include "core/large_pages.h"
#include "os/messages.h"
#include "project/common_palette.h"
#include "project/database_set.h"
#include "project/kept_blanks.h"
#include "project/palette_entry.h"

cStageData g_StageData;
cStageData g_StageDataCopy;

namespace {

// ---------------------------------------------------------------- tables

// One plain member of the stage body: the first version that stores it.
struct cStageMemberRow {
  int32_t since;
  uint8_t width;
  const char* name;
  void* (*at)(cStageData&);
};

constexpr int32_t kAll = 0;

#define KV_STAGE_I4(m, since)                                 \
  cStageMemberRow {                                           \
    since, 4, #m, [](cStageData& s) -> void* { return &s.m; } \
  }
#define KV_STAGE_F8(m, since)                                 \
  cStageMemberRow {                                           \
    since, 8, #m, [](cStageData& s) -> void* { return &s.m; } \
  }

// File order; every row is one member entry of count 1, so the count written
// at the head of the body is the number of rows a version stores.
const cStageMemberRow kStageMembers[] = {
    KV_STAGE_I4(m_nWidth, kAll),
    KV_STAGE_I4(m_nReserved1, kAll),
    KV_STAGE_I4(m_nReserved2, kAll),
    KV_STAGE_I4(m_nHeight, kAll),
    KV_STAGE_I4(m_bLimitLeft, kAll),
    KV_STAGE_I4(m_bLimitRight, kAll),
    KV_STAGE_I4(m_bLimitTop, kAll),
    KV_STAGE_I4(m_bLimitBottom, kAll),
    KV_STAGE_I4(m_nLimitLeft, kAll),
    KV_STAGE_I4(m_nLimitRight, kAll),
    KV_STAGE_I4(m_nLimitTop, kAll),
    KV_STAGE_I4(m_nLimitBottom, kAll),
    KV_STAGE_I4(m_nFps, kAll),
    KV_STAGE_I4(m_bTimeLimit, kAll),
    KV_STAGE_I4(m_nTimeLimit, kAll),
    KV_STAGE_I4(m_nTimeWarning, kAll),
    KV_STAGE_I4(m_nScrollModeX, kAll),
    KV_STAGE_I4(m_nScrollModeY, kAll),
    KV_STAGE_I4(m_nAutoScrollSpeedX, kAll),
    KV_STAGE_I4(m_nAutoScrollSpeedY, kAll),
    KV_STAGE_F8(m_dGravity, kAll),
    KV_STAGE_I4(m_nSpeedLevel, kAll),
    KV_STAGE_I4(m_nHitTestLevel, kAll),
    KV_STAGE_I4(m_nBgm, kAll),
    KV_STAGE_I4(m_bBgmLoop, 166),
    KV_STAGE_I4(m_bKeepBgm, 199),
    KV_STAGE_I4(m_bUseLayers, kAll),
    KV_STAGE_I4(m_bCarryIn, kAll),
    KV_STAGE_I4(m_bCarryOut, kAll),
    KV_STAGE_I4(m_bShowHud, 183),
    KV_STAGE_I4(m_bSkipResult, 184),
    KV_STAGE_I4(m_bStartBanner1, kAll),
    KV_STAGE_I4(m_bStartBanner2, 225),
    KV_STAGE_I4(m_bClearBanner, kAll),
    KV_STAGE_I4(m_bGameOverBanner, kAll),
    KV_STAGE_I4(m_HeroBodySize[0], 200),
    KV_STAGE_I4(m_HeroBodySize[1], 200),
    KV_STAGE_I4(m_HeroBodySize[2], 200),
    KV_STAGE_I4(m_HeroBodySize[3], 200),
    KV_STAGE_I4(m_HeroHitSize[0], kAll),
    KV_STAGE_I4(m_HeroHitSize[1], kAll),
    KV_STAGE_I4(m_HeroHitSize[2], 155),
    KV_STAGE_I4(m_HeroHitSize[3], 155),
    KV_STAGE_I4(m_HeroHitSize1[0], kAll),
    KV_STAGE_I4(m_HeroHitSize1[1], kAll),
    KV_STAGE_I4(m_HeroHitSizeExtra[0], kAll),
    KV_STAGE_I4(m_HeroHitSizeExtra[1], kAll),
    KV_STAGE_I4(m_bHeroBodyBottom[0], 200),
    KV_STAGE_I4(m_bHeroBodyBottom[1], 200),
    KV_STAGE_I4(m_bHeroHitFlag[0], 155),
    KV_STAGE_I4(m_bHeroHitFlag[1], 155),
    KV_STAGE_I4(m_nHitBoxShow[0], 200),
    KV_STAGE_I4(m_nHitBoxShow[1], kAll),
    KV_STAGE_I4(m_nHitBoxShow[2], kAll),
    KV_STAGE_I4(m_nHitBoxShow[3], kAll),
    KV_STAGE_I4(m_nHitBoxColour[0], 200),
    KV_STAGE_I4(m_nHitBoxColour[1], kAll),
    KV_STAGE_I4(m_nHitBoxColour[2], kAll),
    KV_STAGE_I4(m_nHitBoxColour[3], kAll),
    KV_STAGE_I4(m_CharaBodySize[0], 200),
    KV_STAGE_I4(m_CharaBodySize[1], 200),
    KV_STAGE_I4(m_CharaBodySize[2], 200),
    KV_STAGE_I4(m_CharaBodySize[3], 200),
    KV_STAGE_I4(m_CharaHitSize[0], kAll),
    KV_STAGE_I4(m_CharaHitSize[1], kAll),
    KV_STAGE_I4(m_CharaHitSize[2], 155),
    KV_STAGE_I4(m_CharaHitSize[3], 155),
    KV_STAGE_I4(m_CharaHitSize1[0], kAll),
    KV_STAGE_I4(m_CharaHitSize1[1], kAll),
    KV_STAGE_I4(m_bCharaBodyBottom[0], 200),
    KV_STAGE_I4(m_bCharaBodyBottom[1], 200),
    KV_STAGE_I4(m_bCharaHitFlag[0], 155),
    KV_STAGE_I4(m_bCharaHitFlag[1], 155),
    KV_STAGE_I4(m_ItemSize[0], kAll),
    KV_STAGE_I4(m_ItemSize[1], kAll),
    KV_STAGE_I4(m_HeroShotSize[0], kAll),
    KV_STAGE_I4(m_HeroShotSize[1], kAll),
    KV_STAGE_I4(m_HeroSizeSpare[0], kAll),
    KV_STAGE_I4(m_HeroSizeSpare[1], kAll),
    KV_STAGE_I4(m_CharaShotSize[0], kAll),
    KV_STAGE_I4(m_CharaShotSize[1], kAll),
    KV_STAGE_I4(m_CharaSizeSpare[0], kAll),
    KV_STAGE_I4(m_CharaSizeSpare[1], kAll),
    KV_STAGE_I4(m_nSizeSpare, kAll),
    KV_STAGE_I4(m_nViewRangeX, kAll),
    KV_STAGE_I4(m_nViewRangeY, kAll),
    KV_STAGE_I4(m_nSubSteps, kAll),
    KV_STAGE_F8(m_dSubSteps, kAll),
    KV_STAGE_F8(m_dSubStepsSquared, kAll),
    KV_STAGE_F8(m_dSpeedLimit, kAll),
    KV_STAGE_F8(m_dGravityPerStep, kAll),
    KV_STAGE_F8(m_dSpeedLimitPerStep, kAll),
    KV_STAGE_I4(m_nSubSteps8, kAll),
    KV_STAGE_I4(m_bCharaContactOption, kAll),
    KV_STAGE_I4(m_nHeroImmunity, kAll),
    KV_STAGE_I4(m_nHeroInvincible, kAll),
    KV_STAGE_I4(m_nCharaImmunity, kAll),
    KV_STAGE_I4(m_nCharaInvincible, kAll),
};

#undef KV_STAGE_I4
#undef KV_STAGE_F8

static_assert(std::size(kStageMembers) == 98);

// What a file older than `below` lacks, and the value it is given.
struct cStageUpgrade {
  int32_t below;
  void (*apply)(cStageData&);
};

const cStageUpgrade kStageUpgrades[] = {
    {155,
     [](cStageData& s) {
       s.m_HeroHitSize[2] = s.m_HeroHitSize[0];
       s.m_HeroHitSize[3] = s.m_HeroHitSize[1];
       s.m_CharaHitSize[2] = s.m_CharaHitSize[0];
       s.m_CharaHitSize[3] = s.m_CharaHitSize[1];
       s.m_bHeroHitFlag[0] = s.m_bHeroHitFlag[1] = 0;
       s.m_bCharaHitFlag[0] = s.m_bCharaHitFlag[1] = 0;
     }},
    {166, [](cStageData& s) { s.m_bBgmLoop = 1; }},
    // Files up to 180 counted three totals; the two added later stay off.
    {181,
     [](cStageData& s) {
       s.m_ResultTotals.resize(5, 0);
       s.m_ResultTotals[3] = 0;
       s.m_ResultTotals[4] = 0;
     }},
    {183, [](cStageData& s) { s.m_bShowHud = 1; }},
    {184, [](cStageData& s) { s.m_bSkipResult = 0; }},
    {199, [](cStageData& s) { s.m_bKeepBgm = 0; }},
    // The sizes these files were played with, not today's defaults.
    {200,
     [](cStageData& s) {
       const int32_t hero[4] = {16, 24, 16, 16};
       const int32_t chara[4] = {16, 30, 16, 30};
       std::copy(hero, hero + 4, s.m_HeroBodySize);
       std::copy(chara, chara + 4, s.m_CharaBodySize);
       s.m_bHeroBodyBottom[0] = 1;
       s.m_bHeroBodyBottom[1] = 0;
       s.m_nHitBoxShow[0] = 0;
       s.m_nHitBoxColour[0] = 5;
       s.m_bCharaBodyBottom[0] = 1;
       s.m_bCharaBodyBottom[1] = 1;
     }},
    {225, [](cStageData& s) { s.m_bStartBanner2 = 0; }},
};

// Play reads five result totals whatever the file held.
constexpr size_t kResultTotalCount = 5;

// ---------------------------------------------------------------- helpers

bool SameLists(const cPaletteLists& a, const cPaletteLists& b) {
  return a.blocks == b.blocks && a.charas == b.charas && a.items == b.items;
}

// Palette 2 is the stage's own palette while a stage record is read, checked
// or written: inheritance and references resolve into the record at hand.
// For the stage in play nothing changes (it is named palette 2 already).
class cStagePaletteScope {
 public:
  explicit cStagePaletteScope(cStageData& stage)
      : old_(GetStagePaletteLists()),
        new_{&stage.m_BlockPalette, &stage.m_CharaPalette, &stage.m_ItemPalette} {
    if (!SameLists(old_, new_)) SetStagePaletteLists(new_);
  }
  ~cStagePaletteScope() {
    if (SameLists(old_, new_)) return;
    SetStagePaletteLists(old_);
    PublishPaletteCounts();
  }
  cStagePaletteScope(const cStagePaletteScope&) = delete;
  cStagePaletteScope& operator=(const cStagePaletteScope&) = delete;

 private:
  cPaletteLists old_;
  cPaletteLists new_;
};

// A quit asked of the reading thread ends the read: the file counts as not
// read, and the thread can end at once instead of being given up on.
bool ReadCancelled(cDataFile* file) {
  if (file->Failed()) return true;
  if (!os::QuitPosted()) return false;
  file->Fail();
  return true;
}

// How often a long list looks for a quit (a look takes a lock).
constexpr size_t kCancelCheckEvery = 64;

// The smallest placed element: its 0 word, its two counts and the count words
// that every definition appends (cell, inherit flags, conditions).
constexpr uint64_t kMinPlacementBytes = 4 + kMinRecordBody + 12;

// A large stage's placed elements are many times what the cache holds, and
// each read would wait for its element's memory: the element a few places on
// is fetched for writing meanwhile.
constexpr size_t kFetchAhead = 6;
// How far ahead the file's bytes are fetched while placed blocks are read.
constexpr uint64_t kFileFetchAhead = 512;

template <typename T>
void FetchAhead(const std::vector<T>& list, size_t i, size_t capacity) {
  if (i + kFetchAhead >= capacity) return;
  const char* next = reinterpret_cast<const char*>(list.data() + i + kFetchAhead);
  for (size_t b = 0; b < sizeof(T); b += 64) __builtin_prefetch(next + b, 1);
}

// Reads nothing; for the lists that have no run of their own.
struct cNoRun {
  size_t operator()(size_t i, size_t) const { return i; }
};

// Refills `list` with `count` elements read by `read`, each starting from
// `blank`. Elements already there are reused, so a stage read after another
// reuses what the last one allocated; on a failed read the list ends after
// the last element read. `read(element, isBlank)` sets an element that is not
// a blank yet to `blank` itself where its read needs that, and gives false,
// with the element a blank, when there was nothing to read into it.
// `run(i, end)` may read the elements from i on (below `end`, each already
// there) as `read` would, stopping before any that it cannot; before reading
// an element whose index is a multiple of kCancelCheckEvery it makes the
// quit check and stops there when it finds a quit (the check below then
// finds the file failed). It gives the index of the first it did not read.
template <typename T, typename Read, typename Run = cNoRun>
void RefillAndRead(std::vector<T>& list, uint32_t count, const T& blank, cDataFile* file, Read read,
                   Run run = {}) {
  if (list.size() > count) list.erase(list.begin() + count, list.end());
  // Bounded by what the file can hold, so a damaged count reserves little.
  const size_t before = list.capacity();
  list.reserve(std::min<uint64_t>(count, file->Remaining() / kMinRecordBody + list.size()));
  // New room is not touched yet: a large stage's elements take large pages.
  if (list.capacity() != before)
    AdviseLargePages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
  // Kept here rather than asked of the list each element (a division by an
  // element size that is seldom a power of two).
  const size_t held = list.size();
  size_t capacity = list.capacity();
  for (uint32_t i = 0; i < count; ++i) {
    if (i < held) {
      i = static_cast<uint32_t>(run(i, std::min<size_t>(count, held)));
      if (i == count) return;
    }
    FetchAhead(list, i, capacity);
    const bool fresh = i >= held;
    if (fresh) {
      list.push_back(blank);
      capacity = list.capacity();
    }
    bool ok = !(i % kCancelCheckEvery == 0 && ReadCancelled(file));
    if (!ok && !fresh) list[i] = blank;
    if (!ok || !read(list[i], fresh) || file->Failed()) {
      list.erase(list.begin() + i + 1, list.end());
      return;
    }
  }
}

using palette_entry_detail::LoadIfUsual;

// The elements a few places on from `e` and the file's bytes some eight
// blocks on from `p`, which the processor's own fetching does not bring in
// time. A fetch has no effect past the end of either, so its place is not
// tested (and taken as a number, never as a pointer there).
template <typename T>
[[gnu::always_inline]] inline void FetchElementAhead(const T* e) {
  const uintptr_t next = reinterpret_cast<uintptr_t>(e) + kFetchAhead * sizeof(T);
  for (size_t b = 0; b < sizeof(T); b += 64) __builtin_prefetch(reinterpret_cast<const void*>(next + b), 1);
}
template <typename T>
[[gnu::always_inline]] inline void FetchAheadInRun(const T* e, const char* p) {
  FetchElementAhead(e);
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + kFileFetchAhead));
}

// The run over a list a load before filled, in stretches: reads the
// elements from `i` on (below `end`, each already there) by
// `stretch(e, until, p)`, which reads those from `e` up to `until` starting
// at the file's place `p`, moves both past those it read and gives true when
// it reached `until`. Before each element whose index is a multiple of
// kCancelCheckEvery it makes the quit check, as the list's loop makes it (a
// quit found is left for that loop to act on; made before the element's shape
// is looked at, since the list's loop makes the same check at an element the
// run stops at, so that either order ends alike). A stretch holds only
// elements that start at least `longest` bytes before the file's end, so that
// none of them needs a test of the bytes left; the last few go the
// one-by-one way. Gives the index of the first it did not read; `*read`
// counts those it read.
template <typename T, typename Stretch>
[[gnu::always_inline]] inline size_t ReadInStretches(T* const data, const size_t i, const size_t end,
                                                     cDataFile* file, const uint64_t longest, size_t* read,
                                                     Stretch stretch) {
  const char* const at = file->Peek(0);
  if (!at || file->Remaining() < longest) return i;
  // The last place such an element may start at.
  const char* const last = at + (file->Remaining() - longest);
  const char* p = at;
  T* e = data + i;
  T* const stopAll = data + end;
  while (e != stopAll) {
    const size_t index = static_cast<size_t>(e - data);
    if (index % kCancelCheckEvery == 0 && ReadCancelled(file)) break;
    if (p > last) break;
    // Up to the next quit check, and no further than the elements that
    // still start inside the file whatever their lengths.
    const size_t room = static_cast<size_t>(last - p) / longest + 1;
    T* const until =
        data + std::min({end, (index / kCancelCheckEvery + 1) * kCancelCheckEvery, index + room});
    if (!stretch(e, until, p)) break;
  }
  // Nothing else reads the file meanwhile.
  file->SkipPeeked(static_cast<size_t>(p - at));
  const size_t stopped = static_cast<size_t>(e - data);
  *read += stopped - i;
  return stopped;
}

// Reads the elements from `e` up to `until`, each starting inside the file
// at `*p` (its longest usual shape ending there), that T::ReadPlainInRun
// takes: the usual shape with a block's own flag count, and nothing left to
// do after the read. Gives the first it did not read, `*p` moved past those
// it read. Out of line and calling nothing, so that all it keeps stays in
// registers.
template <typename T>
[[gnu::noinline, gnu::flatten]] T* ReadPlainRun(T* e, T* const until, const char** p,
                                                const record_layout::Path* const path, const uint16_t depth) {
  constexpr size_t kStep = 4 + kUsualLeast + kBlockInheritGroups;
  const char* at = *p;
  auto plain = [&](T & element, const char* head) __attribute__((always_inline)) {
    return T::PlainInRun(head + 4) && element.ReadPlainInRun(head + 4, path, depth);
  };
  // Four a turn: the loop's own steps and test, and the fetches ahead of the
  // file's bytes (two for its some four lines a turn), are made once for all
  // four.
  constexpr size_t kTurn = 4;
  size_t turns = static_cast<size_t>(until - e) / kTurn;
  for (; turns != 0; --turns, e += kTurn, at += kTurn * kStep) {
    FetchAheadInRun(e, at);
    FetchElementAhead(e + 1);
    FetchAheadInRun(e + 2, at + 2 * kStep);
    FetchElementAhead(e + 3);
    size_t k = 0;
    while (k < kTurn && plain(e[k], at + k * kStep)) ++k;
    if (k != kTurn) {
      e += k;
      at += k * kStep;
      break;
    }
  }
  // The few left over when every turn was read.
  if (turns == 0)
    while (e != until && plain(*e, at)) {
      ++e;
      at += kStep;
    }
  *p = at;
  return e;
}

// Reads the characters from `e` up to `until`, each starting inside the file
// at `*p` with a plain character's bytes ending there, that
// cCharaData::ReadPlainInRun takes. Gives the first it did not read, `*p`
// moved past those it read. Out of line and calling nothing, so that all it
// keeps stays in registers; the counts are a copy of its own, which no store
// to a character can change.
[[gnu::noinline]] cCharaData* ReadPlainCharaRun(cCharaData* e, cCharaData* const until, const char** p,
                                                const record_layout::Path* const path, const uint16_t depth,
                                                const cCharaCheckCounts counts) {
  const char* at = *p;
  for (; e != until; ++e) {
    const char* const body = at + 4;
    if (!cCharaData::PlainInRun(body)) break;
    FetchAheadInRun(e, at);
    if (!e->ReadPlainInRun(body, path, depth, counts)) break;
    at += kPlainCharaBytes;
  }
  *p = at;
  return e;
}

// The characters' run over a list a load before filled (see
// ReadInStretches), by ReadPlainCharaRun. Only in a file of the current
// version (no upgrade), with the database counts kept for the load and the
// usual shape's straight-line copy. Gives the index of the first it did not
// read, which the list's loop reads the general way.
size_t ReadCharaRun(std::vector<cCharaData>& list, size_t i, size_t end, cDataFile* file,
                    const record_plan::Usual& usual, size_t* read) {
  if (!usual.fixed || usual.stringCount != 1 || usual.members != cStoredChara::kCount) return i;
  if (static_cast<int32_t>(g_FileVersion) < kCurrentDataVersion) return i;
  const cCharaCheckCounts* const counts = g_pKeptCharaCounts;
  if (!counts) return i;
  const record_layout::Path* const path = usual.path;
  const auto depth = static_cast<uint16_t>(path->depth);
  return ReadInStretches(list.data(), i, end, file, kPlainCharaBytes, read,
                         [&](cCharaData*& e, cCharaData* const until, const char*& p) {
                           e = ReadPlainCharaRun(e, until, &p, path, depth, *counts);
                           return e == until;
                         });
}

// u32 count, then per element a u32 nobody reads and the element's body.
// `check` runs on each element read; their number is `*read` (also on a
// failed read: the element kept from it may be a blank never read).
template <typename T, typename Check>
void ReadPlacementList(std::vector<T>& list, cDataFile* file, Check check, size_t* read) {
  *read = 0;
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, kMinPlacementBytes)) return;
  const T& blank = kept_blanks::Blank<T>();
  const record_plan::Usual usual = kept_blanks::UsualShapeOf<T>();
  auto one = [&](T& element, bool isBlank) {
    uint32_t ignored = 0;
    const bool head = file->ReadU32(&ignored);
    if (head && LoadIfUsual(element, file, usual)) {
      check(element);
      ++*read;
      return true;
    }
    if (!isBlank) element = blank;
    if (!head) return false;
    element.Load(file);
    check(element);
    ++*read;
    return true;
  };
  if constexpr (requires(T & e, const char* p) {
                  T::UsualBytes(p, uint64_t{0}, usual);
                  T::UsualInRun(p);
                  e.template ReadUsualInRun<false>(p, size_t{0}, usual.path, uint16_t{0});
                }) {
    // Elements of the usual shape, each in a list a load before filled, are
    // read one after the other in a loop of their own: what `one` does for
    // them, with the shape's test and the list's bounds looked up once.
    auto run = [&](size_t i, size_t end) __attribute__((flatten)) {
      // Kept here: the elements' byte-wide stores could otherwise be the
      // shape's, the count's, the check's or the file's, which would be
      // loaded again after every element.
      const record_plan::Usual shape = usual;
      if (!shape.fixed || shape.stringCount != 1 || shape.members != cStoredBlock::kCount) return i;
      const record_layout::Path* const path = shape.path;
      const auto depth = static_cast<uint16_t>(path->depth);
      // The place in the list a stretch moves on.
      using Cursor = T*;
      // The elements from `e` up to `until`; false where one has another
      // shape (`e` is then that one). The shot pictures' upgrade is known
      // for the whole list, so that a loop is made for either answer.
      auto elements = [&]<bool kUpgrade>(Cursor & e, T* const until, const char*& p, const Check own)
          __attribute__((always_inline)) {
        while (e != until) {
          // Nearly every element is read by ReadPlainRun, which leaves out
          // the check: the blocks' (their item reference, at most) changes
          // nothing of a block it takes. The one it stops at, when of the
          // usual shape, is read here.
          if constexpr (!kUpgrade) {
            e = ReadPlainRun(e, until, &p, path, depth);
            if (e == until) break;
          }
          // The head word, then the body: its member count, one string of
          // length 0 or 1, the flags held in place and no conditions, as
          // UsualBytes finds them.
          const char* const body = p + 4;
          const size_t flags = T::UsualInRun(body);
          if (flags > cInheritFlags::kInPlace) return false;
          FetchAheadInRun(e, p);
          e->template ReadUsualInRun<kUpgrade>(body, flags, path, depth);
          own(*e);
          p += 4 + kUsualLeast + flags;
          ++e;
        }
        return true;
      };
      const bool upgrade = static_cast<int32_t>(g_FileVersion) < kShotPictureRenumbered;
      // Every element the loop reads starts where its longest usual shape
      // (the most flags held in place) still ends inside the file.
      constexpr uint64_t kLongest = 4 + kUsualLeast + cInheritFlags::kInPlace;
      return ReadInStretches(
          list.data(), i, end, file, kLongest,
          read, [&](Cursor & e, T* const until, const char*& p) __attribute__((always_inline)) {
            return upgrade ? elements.template operator()<true>(e, until, p, check)
                           : elements.template operator()<false>(e, until, p, check);
          });
    };
    RefillAndRead(list, count, blank, file, one, run);
  } else if constexpr (std::is_same_v<T, cCharaData>) {
    // Plain characters, each in a list a load before filled, are read by a
    // run of their own; any other goes the way of `one`. The run leaves out
    // `check`: the characters' (their commands' palette references) changes
    // nothing of a character with no flows, and the run takes only those.
    RefillAndRead(list, count, blank, file, one,
                  [&](size_t i, size_t end) { return ReadCharaRun(list, i, end, file, usual, read); });
  } else {
    RefillAndRead(list, count, blank, file, one);
  }
}

template <typename T>
void ReadPlacementList(std::vector<T>& list, cDataFile* file) {
  size_t read = 0;
  ReadPlacementList(
      list, file, [](T&) {}, &read);
}

template <typename T>
void WritePlacementList(cDataFile* file, std::vector<T>& list) {
  file->WriteU32(static_cast<uint32_t>(list.size()));
  for (auto& e : list) {
    file->WriteU32(0);
    e.Save(file);
  }
}

template <typename T>
void ReadDefaultedList(std::vector<T>& list, cDataFile* file, const T& blank) {
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, kMinRecordBody)) return;
  RefillAndRead(list, count, blank, file, [file, &blank](T& element, bool isBlank) {
    if (!isBlank) element = blank;
    element.Load(file);
    return true;
  });
}

template <typename T>
void PadList(std::vector<T>& list, size_t size) {
  while (list.size() < size) list.emplace_back();
}

template <typename T>
void RefillList(std::vector<T>& list, size_t n) {
  list.clear();
  list.resize(n);
}

// Lowers `limit` to `highest` (never raises it); in 64 bits, so a damaged
// width cannot overflow.
void LowerTo(int32_t& limit, int64_t highest) {
  if (limit > highest) limit = static_cast<int32_t>(std::max<int64_t>(highest, INT32_MIN));
}

}  // namespace

// ---------------------------------------------------------------- small records

cOffscreenRule::cOffscreenRule() {
  RegisterMembers(g_DataVersion);
  ResetMembers();
}

void cOffscreenRule::RegisterMembers(int32_t version) {
  ClearMembers();
  KV_REG4(m_bLeft);
  if (version >= 125) {
    KV_REG4(m_bRight);
    KV_REG4(m_bTop);
    KV_REG4(m_bBottom);
  }
  KV_REG4(m_nMarginLeft);
  KV_REG4(m_nMarginRight);
  KV_REG4(m_nMarginTop);
  KV_REG4(m_nMarginBottom);
}

void cOffscreenRule::Set(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t marginLeft,
                         int32_t marginRight, int32_t marginTop, int32_t marginBottom) {
  m_bLeft = left;
  m_bRight = right;
  m_bTop = top;
  m_bBottom = bottom;
  m_nMarginLeft = marginLeft;
  m_nMarginRight = marginRight;
  m_nMarginTop = marginTop;
  m_nMarginBottom = marginBottom;
}

cBackgroundData::cBackgroundData() { SetDefaults(); }

void cBackgroundData::RegisterMembers(int32_t version) {
  ClearMembers();
  if (version >= 62) {
    KV_REG4(m_bVisible);
    KV_REG4(m_nKind);
    KV_REG4(m_nColour);
    KV_REG4(m_nLayer);
    KV_REG8(m_dSpeedX);
    KV_REG8(m_dSpeedY);
    KV_REG4(m_bAutoX);
    KV_REG4(m_bAutoY);
    KV_REG8(m_dOffsetX);
    KV_REG8(m_dOffsetY);
  } else if (version == 61) {
    KV_REG4(m_nKind);
    KV_REG4(m_nColour);
    KV_REG4(m_nLayer);
    KV_REG8(m_dSpeedX);
    KV_REG8(m_dSpeedY);
    KV_REG4(m_bAutoX);
    KV_REG4(m_bAutoY);
    KV_REG4(m_nDiscarded);
    KV_REG4(m_nDiscarded);
  } else {
    KV_REG4(m_nKind);
    KV_REG4(m_nColour);
    KV_REG4(m_nLayer);
    KV_REG4(m_nDiscarded);
    KV_REG4(m_nDiscarded);
  }
  KV_REGSTR(m_strPicture);
}

void cBackgroundData::SetDefaults() {
  RegisterMembers(g_DataVersion);
  ResetMembers();
  m_nDiscarded = 0;
  m_bVisible = 1;
  m_nColour = 16;
  m_dSpeedX = 0.1;
  m_dSpeedY = 0.1;
}

cStageStringData::cStageStringData() {
  RegisterMembers(g_DataVersion);
  ResetMembers();
}

void cStageStringData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REGSTR(m_strText);
}

// ---------------------------------------------------------------- list operations

void ResizeBlockList(std::vector<cBlockData>& list, size_t n) { RefillList(list, n); }
void ResizeCharaList(std::vector<cCharaData>& list, size_t n) { RefillList(list, n); }
void ResizeItemList(std::vector<cItemData>& list, size_t n) { RefillList(list, n); }
void ResizeBackgroundList(std::vector<cBackgroundData>& list, size_t n) { RefillList(list, n); }

void AssignBackgroundList(std::vector<cBackgroundData>& target, const std::vector<cBackgroundData>& source) {
  if (&target == &source) return;
  target.resize(source.size());
  for (size_t i = 0; i < source.size(); ++i) target[i] = source[i];
}

void AssignStageStringList(std::vector<cStageStringData>& target,
                           const std::vector<cStageStringData>& source) {
  if (&target == &source) return;
  target.resize(source.size());
  for (size_t i = 0; i < source.size(); ++i) target[i] = source[i];
}

void ReadBackgroundList(std::vector<cBackgroundData>& list, cDataFile* file) {
  ReadDefaultedList(list, file, kept_blanks::Blank<cBackgroundData>());
}

void ReadStageStringList(std::vector<cStageStringData>& list, cDataFile* file) {
  ReadDefaultedList(list, file, kept_blanks::Blank<cStageStringData>());
}

// ---------------------------------------------------------------- the stage

cStageData::cStageData() {
  // The stage in play is palette 2 for every definition that refers to it.
  if (this == &g_StageData) SetStagePaletteLists({&m_BlockPalette, &m_CharaPalette, &m_ItemPalette});
  RegisterMembers(g_DataVersion);
  Reset();
}

cStageData::~cStageData() {
  if (this != &g_StageData) return;
  const cPaletteLists& named = GetStagePaletteLists();
  if (named.blocks == &m_BlockPalette) SetStagePaletteLists({});
}

void cStageData::RegisterMembers(int32_t version) {
  ClearMembers();
  for (const auto& row : kStageMembers) {
    if (version < row.since) continue;
    if (row.width == 8)
      AddMember8(row.at(*this), 1, row.name);
    else
      AddMember4(row.at(*this), 1, row.name);
  }
  KV_REGSTR(m_strText);
}

void cStageData::Reset() {
  ResetMembers();
  m_BlockPlacements.clear();
  m_CharaPlacements.clear();
  m_ItemPlacements.clear();
  ResizeBlockList(m_BlockPalette, 1);
  ResizeCharaList(m_CharaPalette, 1);
  ResizeItemList(m_ItemPalette, 1);
  m_nTimeLimit = 200;
  m_nTimeWarning = 20;
  m_dGravity = 0.4;
  m_nFps = 60;
  m_nSpeedLevel = 10;
  m_bUseLayers = 1;
  m_bCharaContactOption = 1;
  m_bShowHud = 1;
  m_bStartBanner2 = 1;
  m_bClearBanner = 1;
  m_bGameOverBanner = 1;
  m_nHeroImmunity = 30;
  m_nCharaImmunity = 30;
  ResizeBackgroundList(m_Backgrounds, 1);
  m_Backgrounds[0].m_nKind = 1;  // a fill of colour 16
  m_ResultTotals.assign(kResultTotalCount, 1);
  for (int i = 0; i < 3; ++i) m_OffscreenRules[i].Set(0, 0, 0, 0, 0, 0, 0, 0);
  m_OffscreenRules[3].Set(1, 1, 1, 1, 0, 0, 0, 0);
  m_OffscreenRules[4].Set(1, 1, 1, 1, 10, 10, 10, 10);
  SetHitSizeDefaults();
  // The stored derived values follow the default level.
  ApplySpeedLevel(m_nSpeedLevel);
}

void cStageData::SetHitSizeDefaults() {
  const int32_t body[4] = {16, 24, 16, 16};
  std::copy(body, body + 4, m_HeroBodySize);
  std::copy(body, body + 4, m_CharaBodySize);
  m_bHeroBodyBottom[0] = 1;
  m_bHeroBodyBottom[1] = 0;
  std::copy(body, body + 4, m_HeroHitSize);
  m_HeroHitSize1[0] = 12;
  m_HeroHitSize1[1] = 8;
  m_HeroHitSizeExtra[0] = 16;
  m_HeroHitSizeExtra[1] = 16;
  m_bHeroHitFlag[0] = 1;
  m_bHeroHitFlag[1] = 0;
  m_bCharaBodyBottom[0] = 1;
  m_bCharaBodyBottom[1] = 0;
  const int32_t charaHit[4] = {12, 24, 12, 16};
  std::copy(charaHit, charaHit + 4, m_CharaHitSize);
  m_CharaHitSize1[0] = 30;
  m_CharaHitSize1[1] = 30;
  m_bCharaHitFlag[0] = 1;
  m_bCharaHitFlag[1] = 0;
  m_ItemSize[0] = 28;
  m_ItemSize[1] = 28;
  for (int32_t* pair : {m_HeroShotSize, m_HeroSizeSpare, m_CharaShotSize, m_CharaSizeSpare}) {
    pair[0] = 16;
    pair[1] = 16;
  }
  m_nSizeSpare = 1;
}

void cStageData::Load(cDataFile* file) {
  cStagePaletteScope palette(*this);
  // The databases' counts, found once for every character's check.
  cKeepCharaCounts charaCounts;
  const int32_t version = static_cast<int32_t>(g_FileVersion);
  cDataRecord::Load(file);
  if (!file->Failed()) ReadValueList(file, m_ResultTotals);
  for (auto& rule : m_OffscreenRules)
    if (!file->Failed()) rule.Load(file);
  if (!ReadCancelled(file)) ReadBlockList(this, m_BlockPalette, file);
  if (!ReadCancelled(file)) ReadCharaList(this, m_CharaPalette, file);
  if (!ReadCancelled(file)) ReadItemList(this, m_ItemPalette, file);
  // Entry 0 is the empty entry whatever was stored; its lists stay as read.
  if (!m_BlockPalette.empty()) m_BlockPalette[0].Reset();
  if (!m_CharaPalette.empty()) m_CharaPalette[0].Reset();
  if (!m_ItemPalette.empty()) m_ItemPalette[0].Reset();
  // A placed block or character read while its palettes are as the check
  // after the load pads them (each holds two entries or more) is checked as
  // it is read: the check gives the same answer then, and a second pass over
  // a large stage's placements would cost as much as reading them. Not with
  // plans off, which read the way they always did.
  const bool plans = record_plan::g_bUsePlans.load(std::memory_order_relaxed);
  const bool blocksAsRead = plans && m_BlockPalette.size() >= 2 && m_ItemPalette.size() >= 2;
  // A character's palette references (its flows' commands') are checked as
  // it is read where all three palettes are as the check pads them: the
  // counts the check publishes are published before the read.
  const bool charaRefsAsRead = blocksAsRead && m_CharaPalette.size() >= 2;
  size_t blocksRead = 0;
  size_t charasRead = 0;
  // The blocks' loop reads a block that refers to no item as if this check
  // had run: it changes nothing of such a block.
  if (!file->Failed())
    ReadPlacementList(
        m_BlockPlacements, file,
        [blocksAsRead](cBlockData& b) {
          if (blocksAsRead) b.ValidateItemRef();
        },
        &blocksRead);
  // A character's own check runs at the end of its read.
  if (!file->Failed()) {
    if (charaRefsAsRead) PublishPaletteCounts();
    ReadPlacementList(
        m_CharaPlacements, file,
        [charaRefsAsRead](cCharaData& c) {
          if (charaRefsAsRead) c.ValidatePaletteRefs();
        },
        &charasRead);
  }
  if (!file->Failed()) ReadPlacementList(m_ItemPlacements, file);
  if (!file->Failed()) ReadBackgroundList(m_Backgrounds, file);
  if (!file->Failed()) ReadStageStringList(m_Strings, file);
  if (version >= kStageTrailerSince && !file->Failed()) {
    uint32_t trailer = 0;  // tested before the load, not here
    file->ReadU32(&trailer);
  }
  if (version < kCurrentDataVersion)
    for (const auto& step : kStageUpgrades)
      if (version < step.below) step.apply(*this);
  if (m_ResultTotals.size() < kResultTotalCount) m_ResultTotals.resize(kResultTotalCount, 0);
  // Also after a failed read: the record stays one that play can use.
  Validate(blocksAsRead ? blocksRead : 0, charaRefsAsRead ? charasRead : 0);
}

void cStageData::SaveLists(cDataFile* file) {
  WriteRecordList(file, m_BlockPalette);
  WriteRecordList(file, m_CharaPalette);
  WriteRecordList(file, m_ItemPalette);
  WritePlacementList(file, m_BlockPlacements);
  WritePlacementList(file, m_CharaPlacements);
  WritePlacementList(file, m_ItemPlacements);
}

void cStageData::Save(cDataFile* file) {
  cStagePaletteScope palette(*this);
  Validate();
  cDataRecord::Save(file);
  WriteValueList(file, m_ResultTotals);
  for (auto& rule : m_OffscreenRules) rule.Save(file);
  SaveLists(file);
  WriteRecordList(file, m_Backgrounds);
  WriteRecordList(file, m_Strings);
  file->WriteU32(kStageTrailer);
}

void cStageData::SaveForReplay(cDataFile* file, cStageData& settings) {
  cStagePaletteScope palette(*this);
  Validate();
  settings.cDataRecord::Save(file);
  WriteValueList(file, settings.m_ResultTotals);
  for (auto& rule : settings.m_OffscreenRules) rule.Save(file);
  SaveLists(file);
  WriteRecordList(file, settings.m_Backgrounds);
  WriteRecordList(file, settings.m_Strings);
  file->WriteU32(kStageTrailer);
}

void cStageData::Validate() { Validate(0, 0); }

void cStageData::Validate(size_t blocksChecked, size_t charasChecked) {
  cStagePaletteScope palette(*this);
  LowerTo(m_nLimitLeft, int64_t{m_nWidth} - kViewBlocksX);
  LowerTo(m_nLimitRight, int64_t{m_nWidth} - 1);
  LowerTo(m_nLimitTop, int64_t{m_nHeight} - kViewBlocksY);
  LowerTo(m_nLimitBottom, int64_t{m_nHeight} - 1);
  // The record being checked, whichever it is; the level is bounded there.
  ApplySpeedLevel(m_nSpeedLevel);
  // A negative level would make the contact schedule step backwards forever.
  if (m_nHitTestLevel < 0) m_nHitTestLevel = 0;
  // A negative number names no music either.
  ClampDatabaseRef<int32_t>(m_nBgm, g_DatabaseSet.Count(kDbBgm));
  PadList(m_BlockPalette, 2);
  PadList(m_CharaPalette, 2);
  PadList(m_ItemPalette, 2);
  PublishPaletteCounts();
  for (auto& block : m_BlockPalette) {
    block.Validate();
    block.ValidateItemRef();
  }
  for (auto& chara : m_CharaPalette) {
    chara.Validate();
    chara.ValidatePaletteRefs();
  }
  for (auto& item : m_ItemPalette) {
    item.Validate();
    item.ValidatePaletteRefs();
  }
  for (size_t i = blocksChecked; i < m_BlockPlacements.size(); ++i) {
    m_BlockPlacements[i].Validate();
    m_BlockPlacements[i].ValidateItemRef();
  }
  for (size_t i = charasChecked; i < m_CharaPlacements.size(); ++i) {
    cCharaData& chara = m_CharaPlacements[i];
    chara.Validate();
    // Against the palette counts published above.
    chara.ValidatePaletteRefs();
  }
  for (auto& item : m_ItemPlacements) {
    item.Validate();
    item.ValidatePaletteRefs();
  }
}

void cStageData::ApplySpeedLevel(int32_t level) {
  const int32_t L = std::clamp(level, kSpeedLevelMin, kSpeedLevelMax);
  // Levels 11 to 19 run as few sub-steps as 1 to 9 with the limit of 10.
  const bool capped = L >= 11 && L <= 19;
  const int32_t b = capped ? L - 10 : L;
  m_nSpeedLevel = L;
  m_nSubSteps = b;
  m_dSubSteps = static_cast<double>(b);
  m_nSubStepsPerTenth = 6 * b;
  m_dSubStepsSquared = static_cast<double>(b * b);
  m_dSpeedLimit = capped ? 60.0 : 6.0 * b;
  m_nSubSteps8 = 8 * b;
  m_dSpeedLimitPerStep = m_dSpeedLimit / b;
  m_dGravityPerStep = m_dGravity / static_cast<double>(b * b);
}

int32_t cStageData::FindHeroChara() const {
  for (size_t i = 0; i < m_CharaPlacements.size(); ++i) {
    const cCharaData& c = m_CharaPlacements[i];
    if (c.m_nRole == 0 && c.m_nPictureIndex != 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// ---------------------------------------------------------------- labels

const char* const g_ScrollModeLabels[3] = {"主人公の位置に合わせてスクロール", "オートスクロール", ""};
const char* const g_ResizeXLabels[3] = {"右方向へ拡張（または右を削除）", "左方向へ拡張（または左を削除）",
                                        ""};
const char* const g_ResizeYLabels[3] = {"下方向へ拡張（または下を削除）", "上方向へ拡張（または上を削除）",
                                        ""};
const char* const g_SpeedLevelLabels[20] = {
    "レベル1 (速度制限=60)",  "レベル2 (速度制限=120)",  "レベル3 (速度制限=180)", "レベル4 (速度制限=240)",
    "レベル5 (速度制限=300)", "レベル6 (速度制限=360)",  "レベル7 (速度制限=420)", "レベル8 (速度制限=480)",
    "レベル9 (速度制限=540)", "レベル10 (速度制限=600)", "レベル1 (速度制限=600)", "レベル2 (速度制限=600)",
    "レベル3 (速度制限=600)", "レベル4 (速度制限=600)",  "レベル5 (速度制限=600)", "レベル6 (速度制限=600)",
    "レベル7 (速度制限=600)", "レベル8 (速度制限=600)",  "レベル9 (速度制限=600)", "",
};
const char* const g_HitTestLevelLabels[7] = {
    "最大 (当たり判定レベルと同じ)",
    "1 (対応速度=60)",
    "2 (対応速度=最大120)",
    "3 (対応速度=最大180)",
    "4 (対応速度=最大240)",
    "5 (対応速度=最大300)",
    "",
};
const char* const g_PlacementALabels[3] = {"中央", "下", ""};
const char* const g_PlacementBLabels[3] = {"中", "下", ""};
const char* const g_HitBoxShowLabels[4] = {"表示しない", "表示する", "枠のみ表示", ""};
const char* const g_HitBoxColourLabels[9] = {"赤", "緑", "青", "黄", "赤紫", "青紫", "黒", "虹", ""};
const char* const g_DirectionLabels[3] = {"水平方向", "垂直方向", ""};
