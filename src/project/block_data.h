// Block definitions: one 32x32 chip of a stage's block map. The same record is
// a palette entry (common or stage palette), a placed block (with its cell) and
// the body of a run-time map cell.
#pragma once
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data_record.h"
#include "project/flow_data.h"
#include "project/palette_entry.h"

constexpr size_t kBlockInheritGroups = 11;

class cBlockData : public cPaletteEntry {
 public:
  // Registered members after the entry's head (conditions: group 1). They
  // are declared so that they fill the entry's last bytes and a placed block
  // is 128 bytes, and so that runs of them lie as the file stores them: the
  // usual read copies them in four pieces (see kPackedPieces) rather than
  // one by one. The stored order is RegisterMembers'.
  int8_t m_bFrontLayer = 0;      // group 3: drawn after the characters
  int8_t m_bHidden = 0;          // group 4: not drawn, still hits
  int8_t m_nOverlayDisplay = 0;  // group 5: 1 overlay chip drawn (2: editor only)
  int16_t m_nOverlayChip = 0;    // group 5: chip of the system chip sheet
  int8_t m_nHit = 1;             // group 6: 0 none, 1 solid, 2 deadly to the hero
  int8_t m_nPassSide = -1;       // group 7: side that passes through, -1 none
  int16_t m_nPictureFrame = 0;   // group 2
  int16_t m_nPictureIndex = 0;   // group 2: 0 no picture (not drawn, no hit)
  int8_t m_nPictureKind = 0;     // group 2: 0 chips, 1 chara, 2 item, 3 shot, 4 dedicated
  int8_t m_nItemPalette = 0;     // group 9: palette of the item it refers to
  int16_t m_nItemEntry = 0;      // group 9
  int8_t m_bProtected = 0;       // group 10: a summoned block does not replace it
  int8_t m_nSpecialEffect = 0;   // group 8
  int32_t m_nSpecialValue = 0;   // group 8: the X of the special effect

  cBlockData();
  cBlockData(const cBlockData& other) = default;
  cBlockData& operator=(const cBlockData& other) = default;
  ~cBlockData() override = default;

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cBlockData)
  void Load(cDataFile* file) override;
  // Load, when the block at the read position has the usual shape (see
  // LoadUsualEntry): then every value the block holds is read or reset, so
  // it need not be cleared first. False, with nothing read or changed,
  // otherwise. Inline, with the shape nearly every placed block has read in
  // one look, since a large stage is mostly placed blocks.
  inline bool LoadIfUsual(cDataFile* file, const record_plan::Usual& usual);
  // The usual shape of blocks in the file being read, found once for a list
  // of them.
  static record_plan::Usual UsualShape();
  // The body as cStoredBlock with an empty name, the cell, flags held in
  // place and no conditions, every count looked at in place. UsualBytes gives
  // the bytes of such a body at `p` (after its head word, `left` bytes there)
  // or 0 when it has another shape; ReadUsualAt reads one UsualBytes found.
  [[gnu::always_inline]] static inline size_t UsualBytes(const char* p, uint64_t left,
                                                         const record_plan::Usual& usual);
  [[gnu::always_inline]] inline void ReadUsualAt(const char* p, size_t bytes,
                                                 const record_plan::Usual& usual);
  // For a loop over a list's blocks, each starting where its longest usual
  // shape still lies inside the file (so that no count needs a test of the
  // bytes left): the flag count of the usual body at `p` (after its head
  // word), or a count above cInheritFlags::kInPlace for another shape. The
  // loop takes the usual shape only where the members are cStoredBlock's.
  [[gnu::always_inline]] static inline size_t UsualInRun(const char* p);
  // True when UsualInRun would give a block's own flag count.
  [[gnu::always_inline]] static inline bool PlainInRun(const char* p);
  // ReadUsualAt for such a loop: the body's `flags`, the shape's path and
  // its depth found once for the loop, and whether the file's version has
  // the shot pictures' upgrade known for it.
  template <bool kUpgrade>
  [[gnu::always_inline]] inline void ReadUsualInRun(const char* p, size_t flags,
                                                    const record_layout::Path* path, uint16_t depth);
  // For such a loop, in a file with no shot pictures' upgrade: the usual
  // body at `p` of a block with its own flag count, read when nothing is left
  // to do after the read: its name, flags and conditions the length the
  // read leaves them already, and nothing for FinishLoad or ValidateItemRef
  // to change, all of it looked at before anything is written. False
  // otherwise, with nothing read; ReadUsualInRun then reads the block.
  [[gnu::always_inline]] inline bool ReadPlainInRun(const char* p, const record_layout::Path* path,
                                                    uint16_t depth);
  void Save(cDataFile* file) override;

  // The built-in defaults on an existing record (the cell is kept).
  void Reset();
  void Inherit();
  inline void Validate();
  // Item palette and entry against the item lists of the palettes. Inline
  // for the usual block that refers to no item: it runs for every one read.
  void ValidateItemRef() {
    if (RefersToItem(m_nItemPalette)) ValidateItemList();
  }
  // True for an item palette whose reference ValidateItemRef checks.
  static bool RefersToItem(int8_t palette) { return palette == kPaletteCommon || palette == kPaletteStage; }

 private:
  void ValidateItemList();
  // LoadIfUsual for any usual shape.
  bool LoadIfUsualShape(cDataFile* file, const record_plan::Usual& usual);
  // What follows the read: the upgrade, inheritance and the check. Inline
  // in the reads: it runs for every placed block.
  [[gnu::always_inline]] inline void FinishLoad();
  // The usual body's stored members, the path taken and the cell.
  [[gnu::always_inline]] inline void ReadUsualValues(const char* p, const record_layout::Path* path,
                                                     uint16_t depth);
  // The usual body's values, its flags `flags` long, the path taken.
  [[gnu::always_inline]] inline void ReadUsualBody(const char* p, size_t flags,
                                                   const record_layout::Path* path, uint16_t depth);
  // The flags made `flags` long, out of line: most blocks read over one a
  // load before filled have the length already.
  [[gnu::noinline]] void ResizeFlags(size_t flags);
};

// What RegisterMembers stores at the current version, in its order.
using cStoredBlock =
    record_plan::Fixed<&cBlockData::m_nSourcePalette, &cBlockData::m_nSourceEntry,
                       &cBlockData::m_nConditionMode, &cBlockData::m_bConditionsLatch,
                       &cBlockData::m_nPictureIndex, &cBlockData::m_nPictureKind,
                       &cBlockData::m_nPictureFrame, &cBlockData::m_bFrontLayer, &cBlockData::m_bHidden,
                       &cBlockData::m_nOverlayDisplay, &cBlockData::m_nOverlayChip, &cBlockData::m_nHit,
                       &cBlockData::m_nPassSide, &cBlockData::m_nSpecialEffect, &cBlockData::m_nSpecialValue,
                       &cBlockData::m_nItemPalette, &cBlockData::m_nItemEntry, &cBlockData::m_bProtected>;

// Where the usual block's parts lie after its head word: the member count and
// members, the string count and the name's length, the cell, the flag count,
// the flags and the condition count.
constexpr size_t kUsualStringsAt = 4 + cStoredBlock::kBytes;
constexpr size_t kUsualCellAt = kUsualStringsAt + 8;
constexpr size_t kUsualLeast = kUsualCellAt + 12;  // with no flags

// The usual read's pieces of the stored members (cStoredBlock's bytes): each
// copies `bytes` stored bytes from `from` to the block's byte `to`, in this
// order, so that a piece's bytes that are not its members' are written over
// by a later piece. The head's four (the source and the condition settings)
// are copied one by one.
constexpr palette_entry_detail::cPiece kPackedPieces[] = {
    {14, 120, 8},   // special effect and value (and three bytes for the next piece)
    {10, 107, 16},  // front layer, hidden, overlay display and chip, hit, pass side, item palette and
                    // entry, protected (and five bytes for the next two)
    {4, 115, 4},    // picture index and kind (and a byte for the next piece)
    {8, 114, 2},    // picture frame
};

// The copiers of the 11 attribute groups, by group number.
extern const std::array<InheritCopier<cBlockData>, kBlockInheritGroups> g_PaletteInheritCopiers;

inline void cBlockData::Validate() {
  ClampPaletteRef<cBlockData>(m_nSourcePalette, m_nSourceEntry);
  for (auto& condition : m_Conditions) condition.Validate();
  if (m_nPictureIndex == 0) {
    m_nHit = 0;
    m_bProtected = 0;
  }
}

inline void cBlockData::FinishLoad() {
  if (static_cast<int32_t>(g_FileVersion) < kShotPictureRenumbered)
    UpgradeShotPicture(m_nPictureKind, m_nPictureIndex);
  InheritPaletteGroups(*this, g_PaletteInheritCopiers);
  Validate();
}

inline size_t cBlockData::UsualBytes(const char* p, uint64_t left, const record_plan::Usual& usual) {
  if (!usual.fixed || usual.stringCount != 1 || left < kUsualLeast) return 0;
  uint32_t members = 0, strings = 0, length = 0, flags = 0, conditions = 1;
  std::memcpy(&members, p, 4);
  std::memcpy(&strings, p + kUsualStringsAt, 4);
  std::memcpy(&length, p + kUsualStringsAt + 4, 4);
  std::memcpy(&flags, p + kUsualCellAt + 4, 4);
  if (flags <= cInheritFlags::kInPlace && flags <= left - kUsualLeast)
    std::memcpy(&conditions, p + kUsualCellAt + 8 + flags, 4);
  if (members == usual.members && strings == 1 && length <= 1 && conditions == 0) return kUsualLeast + flags;
  return 0;
}

inline void cBlockData::ReadUsualValues(const char* p, const record_layout::Path* path, uint16_t depth) {
  // UsualShape found the members where the pieces put them.
  palette_entry_detail::CopyStoredMembers<kPackedPieces>(*this, p + 4);
  TakeUsualPath(path, depth);
  std::memcpy(&m_nCellX, p + kUsualCellAt, 2);
  std::memcpy(&m_nCellY, p + kUsualCellAt + 2, 2);
}

inline void cBlockData::ReadUsualBody(const char* p, size_t flags, const record_layout::Path* path,
                                      uint16_t depth) {
  // UsualBytes found them held in place.
  if (flags > cInheritFlags::kInPlace) __builtin_unreachable();
  ReadUsualValues(p, path, depth);
  // Read as empty; no CR to strip.
  if (!m_Name.empty()) m_Name.clear();
  if (__builtin_expect(m_InheritFlags.size() != flags, 0)) ResizeFlags(flags);
  if (m_InheritFlags.size() > cInheritFlags::kInPlace) __builtin_unreachable();
  // A block's own count (nearly every one) copies in a fixed size.
  if (flags == kBlockInheritGroups)
    std::memcpy(m_InheritFlags.data(), p + kUsualCellAt + 8, kBlockInheritGroups);
  else
    CopySmall(m_InheritFlags.data(), p + kUsualCellAt + 8, flags);
  if (!m_Conditions.empty()) m_Conditions.clear();
}

inline void cBlockData::ReadUsualAt(const char* p, size_t bytes, const record_plan::Usual& usual) {
  ReadUsualBody(p, bytes - kUsualLeast, usual.path, static_cast<uint16_t>(usual.path->depth));
  FinishLoad();
}

inline bool cBlockData::PlainInRun(const char* p) {
  // Each count compared where it lies, one test apiece.
  auto word = [p](size_t at) {
    uint32_t w = 0;
    std::memcpy(&w, p + at, 4);
    return w;
  };
  if (word(0) != cStoredBlock::kCount || word(kUsualStringsAt) != 1 || word(kUsualStringsAt + 4) > 1)
    return false;
  // The flag count and the condition count in one test.
  return ((word(kUsualCellAt + 4) ^ kBlockInheritGroups) | word(kUsualCellAt + 8 + kBlockInheritGroups)) == 0;
}

inline size_t cBlockData::UsualInRun(const char* p) {
  uint32_t members = 0, strings = 0, length = 0, flags = 0, conditions = 0;
  std::memcpy(&members, p, 4);
  std::memcpy(&strings, p + kUsualStringsAt, 4);
  std::memcpy(&length, p + kUsualStringsAt + 4, 4);
  std::memcpy(&flags, p + kUsualCellAt + 4, 4);
  constexpr size_t kOther = cInheritFlags::kInPlace + 1;
  if (members != cStoredBlock::kCount || strings != 1 || length > 1 || flags > cInheritFlags::kInPlace)
    return kOther;
  std::memcpy(&conditions, p + kUsualCellAt + 8 + flags, 4);
  return conditions == 0 ? flags : kOther;
}

inline bool cBlockData::ReadPlainInRun(const char* p, const record_layout::Path* path, uint16_t depth) {
  // What FinishLoad and ValidateItemRef look at, in the file's bytes.
  const char* const stored = p + 4;
  int16_t picture = 0;
  std::memcpy(&picture, stored + cStoredBlock::At<&cBlockData::m_nPictureIndex>(), 2);
  if (stored[cStoredBlock::At<&cBlockData::m_nSourcePalette>()] != 0 || picture == 0 ||
      RefersToItem(static_cast<int8_t>(stored[cStoredBlock::At<&cBlockData::m_nItemPalette>()])))
    return false;
  // The name's length and the conditions' extent in one test.
  const auto conditionBytes = reinterpret_cast<uintptr_t>(std::to_address(m_Conditions.end())) -
                              reinterpret_cast<uintptr_t>(m_Conditions.data());
  if ((m_Name.size() | conditionBytes) != 0 || m_InheritFlags.size() != kBlockInheritGroups) return false;
  ReadUsualValues(p, path, depth);
  // The flags and the condition count after them (0) as one copy: the block
  // starts where its longest usual shape ends inside the file, so that the
  // 16 bytes lie there.
  static_assert(kUsualCellAt + 8 + 16 <= kUsualLeast + cInheritFlags::kInPlace);
  m_InheritFlags.AssignHeld16(p + kUsualCellAt + 8, kBlockInheritGroups);
  return true;
}

template <bool kUpgrade>
inline void cBlockData::ReadUsualInRun(const char* p, size_t flags, const record_layout::Path* path,
                                       uint16_t depth) {
  ReadUsualBody(p, flags, path, depth);
  // Without the upgrade, a block with no source palette and a picture is
  // left as it is by FinishLoad: no source to inherit from or to check, and
  // its hit and protection kept. Nearly every placed block is one.
  if (kUpgrade || m_nSourcePalette != 0 || m_nPictureIndex == 0) FinishLoad();
}

inline bool cBlockData::LoadIfUsual(cDataFile* file, const record_plan::Usual& usual) {
  return palette_entry_detail::ReadUsualHere<kUsualLeast>(*this, file, usual) ||
         LoadIfUsualShape(file, usual);
}

// Labels of stored block values, in value order, each list ended by an empty
// text. They name the values for the editor; the player shows none of them.
extern const char* const g_SourcePaletteLabels[4];        // none, common, stage
extern const char* const g_SourcePaletteCommonLabels[3];  // none, common
extern const char* const g_SourcePaletteStageLabels[3];   // none, stage
extern const char* const g_SourcePaletteNoneLabels[2];    // none
extern const char* const g_PictureKindLabels[6];
extern const char* const g_OverlayDisplayLabels[4];
extern const char* const g_BlockHitLabels[4];
extern const char* const g_PassSideLabels[10];  // -1 first, then 0 to 7
extern const char* const g_SpecialEffectLabels[7];
extern const char* const g_ItemPaletteLabels[4];
extern const char* const g_ItemPaletteCommonLabels[3];
extern const char* const g_OnOffLabels[3];
extern const char* const g_PaletteNameLabels[3];  // stage palette, common palette

// One cell of the block map of a stage in play.
struct cMapCell {
  cBlockData m_Block;
  // Set the first time the cell's conditions hold; read back when the block
  // latches its conditions. 0 for a new cell and a summoned block.
  uint8_t m_bMet = 0;
};
