// What block, character and item definitions share as palette entries: the
// palette numbers they store, the lists those numbers name, inheritance of
// attribute groups from a source entry, and the checks of stored references.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/data_record.h"
#include "project/flow_data.h"
#include "project/inherit_flags.h"

class cBlockData;
class cCharaData;
class cItemData;

// What every palette entry (block, character, item) stores first and keeps
// after its registered body.
class cPaletteEntry : public cDataRecord {
 public:
  // Declared so that the entry packs (a placed block fills two cache lines);
  // the stored order is RegisterEntryHead's: the source palette and entry,
  // the name, the condition mode and latch. The cell, flags and conditions
  // are kept by the record itself, after the registered body.
  int8_t m_nSourcePalette = 0;               // 0 none, 1 common palette, 2 stage palette
  int8_t m_nConditionMode = 0;               // condition group: 0 all hold, 1 any holds, else never
  int16_t m_nSourceEntry = 0;                // 0: no inheritance
  int16_t m_nCellX = 0;                      // placed entry: column of its cell
  std::string m_Name;                        // group 0
  std::vector<cConditionData> m_Conditions;  // empty: always present
  cInheritFlags m_InheritFlags;              // one per attribute group; the kind sizes it
  int16_t m_nCellY = 0;                      // placed entry: row of its cell
  int8_t m_bConditionsLatch = 0;             // condition group

 protected:
  // The five leading members, for the kind's RegisterMembers. Inline, so
  // that the place on the registration path stays in a register through the
  // kind's whole registration.
  void RegisterEntryHead() {
    KV_REG1(m_nSourcePalette);
    KV_REG2(m_nSourceEntry);
    KV_REGSTR(m_Name);
    KV_REG1(m_nConditionMode);
    KV_REG1(m_bConditionsLatch);
  }
  // The cell: two 16-bit values.
  void ReadCell(cDataFile* file);
  void WriteCell(cDataFile* file);
  // The inheritance flags, then the conditions.
  void ReadFlagsAndConditions(cDataFile* file);
  // The body, the cell, the flags and an empty condition list in one read
  // when they have that usual shape (`usual`, see ReadUsual); false, nothing
  // read, otherwise. With `carried`, the shape of a character: the item it
  // carries (read into it) after the cell, and an empty flow list after the
  // conditions (the caller empties its flows). `copy(stored members)` copies
  // the members.
  // Inline into the kind's read, where `carried` is known to be set or not.
  template <typename Copy>
  [[gnu::always_inline]] inline bool LoadUsualEntry(cDataFile* file, const record_plan::Usual& usual,
                                                    int32_t* carried, Copy copy);
  // The usual shape of kind T in the file being read; `fixed` when Stored
  // (a record_plan::Fixed) matches its plan.
  template <typename T, typename Stored>
  static record_plan::Usual UsualShapeOf();
  // LoadUsualEntry for kind T, its members copied as the shape chose.
  template <typename T, typename Stored>
  bool LoadStoredEntry(cDataFile* file, const record_plan::Usual& usual, int32_t* carried);
  void WriteFlagsAndConditions(cDataFile* file);
};

namespace palette_entry_detail {

// The cell, `extra` bytes, the flag count and flags, then `lists` list
// counts of 0 (the conditions, and a character's flows).
template <size_t extra, size_t lists>
size_t UsualEntryTail(const char* at, uint64_t left) {
  constexpr size_t fixed = 4 + extra + 4 + 4 * lists;
  if (left < fixed) return 0;
  uint32_t flags = 0;
  std::memcpy(&flags, at + 4 + extra, 4);
  if (flags > left - fixed) return 0;
  for (size_t i = 0; i < lists; ++i) {
    uint32_t count = 0;
    std::memcpy(&count, at + 8 + extra + flags + 4 * i, 4);
    if (count != 0) return 0;
  }
  return fixed + flags;
}

// The flags' bytes: a character's 37 as three 16-byte copies that may
// overlap, without a call; other counts as CopySmall copies them.
inline void CopyFlagBytes(uint8_t* to, const char* from, size_t bytes) {
  if (bytes > 16 && bytes <= 48) {
    std::memcpy(to, from, 16);
    std::memcpy(to + bytes / 2 - 8, from + bytes / 2 - 8, 16);
    std::memcpy(to + bytes - 16, from + bytes - 16, 16);
    return;
  }
  CopySmall(to, from, bytes);
}

// One piece of a usual read's copy of the stored members: `bytes` stored
// bytes from byte `from` of them to byte `to` of the record (counted from its
// cDataRecord).
struct cPiece {
  size_t from;
  size_t to;
  size_t bytes;
};

// Where each member of Stored (a record_plan::Fixed) lies in a record, and
// its width.
template <typename Stored>
struct StoredMembers;
template <auto... Members>
struct StoredMembers<record_plan::Fixed<Members...>> {
  static constexpr size_t kCount = sizeof...(Members);
  template <typename T>
  static void Places(const T& probe, size_t* at, size_t* widths) {
    const char* base = reinterpret_cast<const char*>(static_cast<const cDataRecord*>(&probe));
    size_t i = 0;
    ((at[i] = static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*Members)) - base),
      widths[i] = sizeof(probe.*Members), ++i),
     ...);
  }
};

// True when `pieces`, copied in their order, put every stored member of
// Stored after the first `head` (which are copied one by one) where `probe`
// holds it, and write no byte that is not one of those members'.
template <typename Stored, typename T, size_t N>
bool PiecesHold(const T& probe, const cPiece (&pieces)[N], size_t head) {
  constexpr size_t kCount = StoredMembers<Stored>::kCount;
  constexpr size_t kSize = sizeof(T);
  size_t at[kCount];
  size_t widths[kCount];
  StoredMembers<Stored>::Places(probe, at, widths);
  // The stored byte each record byte is left with: the last piece to write
  // a byte decides it.
  size_t from[kSize];
  for (size_t& f : from) f = SIZE_MAX;
  for (const cPiece& piece : pieces) {
    if (piece.to + piece.bytes > kSize || piece.from + piece.bytes > Stored::kBytes) return false;
    for (size_t b = 0; b < piece.bytes; ++b) from[piece.to + b] = piece.from + b;
  }
  bool member[kSize] = {};
  size_t byte = 0;
  for (size_t m = 0; m < kCount; ++m)
    for (size_t b = 0; b < widths[m]; ++b, ++byte) {
      if (m < head) continue;
      if (at[m] + b >= kSize || from[at[m] + b] != byte) return false;
      member[at[m] + b] = true;
    }
  for (size_t b = 0; b < kSize; ++b)
    if (from[b] != SIZE_MAX && !member[b]) return false;
  return byte == Stored::kBytes;
}

// An element read from the usual shape without being set to a blank first,
// for the kinds that can (every value is then read or reset); false, nothing
// read, otherwise.
template <typename T>
bool LoadIfUsual(T& element, cDataFile* file, const record_plan::Usual& usual) {
  if constexpr (requires { element.LoadIfUsual(file, usual); })
    return element.LoadIfUsual(file, usual);
  else
    return false;
}

// The stored members at `stored` into `entry`: the head's four (the source
// and the condition settings) one by one, then `kPieces` in their order, each
// in a constant size so that each is a move or two. Only where PiecesHold
// found that the pieces put every member where the entry holds it.
template <const auto& kPieces, class Entry>
[[gnu::always_inline]] inline void CopyStoredMembers(Entry& entry, const char* stored) {
  std::memcpy(&entry.m_nSourcePalette, stored, 1);
  std::memcpy(&entry.m_nSourceEntry, stored + 1, 2);
  std::memcpy(&entry.m_nConditionMode, stored + 3, 1);
  std::memcpy(&entry.m_bConditionsLatch, stored + 4, 1);
  char* base = reinterpret_cast<char*>(static_cast<cDataRecord*>(&entry));
  [&]<size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
    (std::memcpy(base + kPieces[I].to, stored + kPieces[I].from, kPieces[I].bytes), ...);
  }
  (std::make_index_sequence<std::size(kPieces)>());
}

// A placed entry's usual body at the file's place (a fixed shape with one
// string, its least `kLeast` bytes there), read by the entry's own
// UsualBytes and ReadUsualAt; false, with nothing read, for any other.
template <size_t kLeast, class Entry>
[[gnu::always_inline]] inline bool ReadUsualHere(Entry& entry, cDataFile* file,
                                                 const record_plan::Usual& usual) {
  const char* p = usual.fixed && usual.stringCount == 1 ? file->Peek(kLeast) : nullptr;
  if (!p) return false;
  const size_t bytes = Entry::UsualBytes(p, file->Remaining(), usual);
  if (!bytes) return false;
  file->SkipPeeked(bytes);
  entry.ReadUsualAt(p, bytes, usual);
  return true;
}

}  // namespace palette_entry_detail

template <typename Copy>
inline bool cPaletteEntry::LoadUsualEntry(cDataFile* file, const record_plan::Usual& usual, int32_t* carried,
                                          Copy copy) {
  using palette_entry_detail::UsualEntryTail;
  const char* tail =
      carried ? ReadUsual(
                    file, usual, [](const char* at, uint64_t left) { return UsualEntryTail<4, 2>(at, left); },
                    copy)
              : ReadUsual(
                    file, usual, [](const char* at, uint64_t left) { return UsualEntryTail<0, 1>(at, left); },
                    copy);
  if (!tail) return false;
  std::memcpy(&m_nCellX, tail, 2);
  std::memcpy(&m_nCellY, tail + 2, 2);
  tail += 4;
  if (carried) {
    std::memcpy(carried, tail, 4);
    tail += 4;
  }
  uint32_t flags = 0;
  std::memcpy(&flags, tail, 4);
  m_InheritFlags.resize(flags);
  // A few bytes (a block has 11 flags, a character 37): copied without a call.
  palette_entry_detail::CopyFlagBytes(m_InheritFlags.data(), tail + 4, flags);
  if (!m_Conditions.empty()) m_Conditions.clear();
  return true;
}

template <typename T, typename Stored>
record_plan::Usual cPaletteEntry::UsualShapeOf() {
  T probe;
  record_plan::Usual usual = probe.FindUsual();
  usual.fixed = usual.plan && Stored::Matches(probe, usual.plan->path->tables);
  return usual;
}

template <typename T, typename Stored>
bool cPaletteEntry::LoadStoredEntry(cDataFile* file, const record_plan::Usual& usual, int32_t* carried) {
  if (usual.fixed)
    return LoadUsualEntry(file, usual, carried, [this](const char* all) {
      // Through a copy of the stored bytes of its own, which no store to the
      // record can change: members that lie side by side in both are then
      // copied together rather than one by one.
      char stored[Stored::kBytes];
      std::memcpy(stored, all, Stored::kBytes);
      Stored::Copy(static_cast<T&>(*this), stored);
    });
  return LoadUsualEntry(file, usual, carried, [this, &usual](const char* all) { CopyByPlan(usual, all); });
}

// Palette numbers as definitions store them (source palette, item palette,
// the palettes of command parameters).
constexpr int kPaletteNone = 0;
constexpr int kPaletteCommon = 1;
constexpr int kPaletteStage = 2;

// The three lists of one palette.
struct cPaletteLists {
  std::vector<cBlockData>* blocks = nullptr;
  std::vector<cCharaData>* charas = nullptr;
  std::vector<cItemData>* items = nullptr;
};

// The stage record names its three palette lists here (the stage in play is
// palette 2). Until one does, palette 2 is a palette with no entries, so every
// reference into it is out of range.
void SetStagePaletteLists(const cPaletteLists& lists);
const cPaletteLists& GetStagePaletteLists();

// The list that palette number `palette` names: the common palette's for 1,
// the stage's for 2, null for 0 and for any other number.
template <typename T>
std::vector<T>* PaletteList(int palette);
template <>
std::vector<cBlockData>* PaletteList<cBlockData>(int palette);
template <>
std::vector<cCharaData>* PaletteList<cCharaData>(int palette);
template <>
std::vector<cItemData>* PaletteList<cItemData>(int palette);

// A stored index names an entry only when it is not negative and below the
// count; a 16-bit index of -1 is no entry, not the entry before the first.
inline bool IndexInRange(int64_t index, size_t count) {
  return index >= 0 && static_cast<uint64_t>(index) < count;
}

// A reference into a database list of `count` entries: an index outside it
// becomes `repair`, or 0 when the list does not hold `repair` either.
template <typename I>
void ClampDatabaseRef(I& index, int32_t count, I repair = 0) {
  if (IndexInRange(index, static_cast<size_t>(count > 0 ? count : 0))) return;
  index = repair < count ? repair : 0;
}

// A reference (palette, entry) into the T lists: palette 1 or 2 with an entry
// outside its list becomes (0, 0). Palette 0 and unknown palettes are kept.
template <typename T, typename P, typename E>
void ClampPaletteRef(P& palette, E& entry) {
  if (palette != kPaletteCommon && palette != kPaletteStage) return;
  const std::vector<T>* list = PaletteList<T>(palette);
  if (!list || !IndexInRange(entry, list->size())) {
    palette = 0;
    entry = 0;
  }
}

// Copies one attribute group from `source` to `target`.
template <typename T>
using InheritCopier = void (*)(T& target, const T& source);

// Copies plain members (and strings) of a group as they are.
template <typename T, auto... Members>
void CopyGroup(T& target, const T& source) {
  ((target.*Members = source.*Members), ...);
}

// The group every kind has: the condition list with its two settings.
template <typename T>
void CopyConditionGroup(T& target, const T& source) {
  AssignConditionList(target.m_Conditions, source.m_Conditions);
  target.m_nConditionMode = source.m_nConditionMode;
  target.m_bConditionsLatch = source.m_bConditionsLatch;
}

// Inheritance of a palette entry: every group i whose flag is set is copied
// from the source entry through copiers[i]. The list is the source palette's
// list as it stands now; inside a list read in place that means earlier
// entries are loaded and later ones are still defaults.
template <typename T, size_t N>
void InheritFromSource(T& self, const std::array<InheritCopier<T>, N>& copiers);
// Inline up to the answer most entries give (no source), since it runs for
// every placed block read.
template <typename T, size_t N>
[[gnu::always_inline]] inline void InheritPaletteGroups(T& self,
                                                        const std::array<InheritCopier<T>, N>& copiers) {
  if (self.m_nSourceEntry == 0 || self.m_nSourcePalette == 0) return;
  InheritFromSource(self, copiers);
}
template <typename T, size_t N>
void InheritFromSource(T& self, const std::array<InheritCopier<T>, N>& copiers) {
  std::vector<T>* list = PaletteList<T>(self.m_nSourcePalette);
  if (!list) return;  // an unknown palette: the record is its own source
  if (!IndexInRange(self.m_nSourceEntry, list->size())) {
    self.m_nSourcePalette = 0;  // the entry number is kept
    return;
  }
  const T& source = (*list)[static_cast<size_t>(self.m_nSourceEntry)];
  // From itself: every group already holds the source's values; copying a
  // list onto itself would only churn it.
  if (&source == &self) return;
  size_t groups = self.m_InheritFlags.size() < N ? self.m_InheritFlags.size() : N;
  for (size_t i = 0; i < groups; ++i)
    if (self.m_InheritFlags[i]) copiers[i](self, source);
}

// Upgrade of files before 219, which counted shot pictures (kind 3) from 0:
// they count from 1 now, and the last shot picture is 119.
constexpr int32_t kShotPictureRenumbered = 219;
void UpgradeShotPicture(int32_t pictureKind, int16_t& pictureIndex);

// Flag insertion of an upgrade: the flags are made `total` long, flags from
// `at` on move up by one (the last one drops) and flag `at` becomes 1, so a
// group added after the file was written is inherited as its neighbours were.
void InsertInheritFlag(cInheritFlags& flags, size_t at, size_t total);

// Makes `flags` `count` zeros.
void ResetInheritFlags(cInheritFlags& flags, size_t count);
