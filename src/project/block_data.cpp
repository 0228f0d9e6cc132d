/*
 * Defines the block record's inherit table, editor labels, defaults, stored order and slower load
 * paths. A load tries the usual shape first and falls back to the general read; both end in
 * FinishLoad, which upgrades, inherits and validates. RegisterMembers, cStoredBlock and
 * kPackedPieces describe the same bytes, so they have to change together.
 */
#include "project/block_data.h"

#include <cstdint>
#include <iterator>

#include "core/checked.h"
#include "project/item_data.h"

// The position is the group number, so entries cannot be reordered: entry 6 copies the hit, and
// entry 9 copies the item palette and entry as a pair.
const std::array<InheritCopier<cBlockData>, kBlockInheritGroups> g_PaletteInheritCopiers = {
    &CopyGroup<cBlockData, &cBlockData::m_Name>,
    &CopyConditionGroup<cBlockData>,
    &CopyGroup<cBlockData, &cBlockData::m_nPictureKind, &cBlockData::m_nPictureIndex,
               &cBlockData::m_nPictureFrame>,
    &CopyGroup<cBlockData, &cBlockData::m_bFrontLayer>,
    &CopyGroup<cBlockData, &cBlockData::m_bHidden>,
    &CopyGroup<cBlockData, &cBlockData::m_nOverlayDisplay, &cBlockData::m_nOverlayChip>,
    &CopyGroup<cBlockData, &cBlockData::m_nHit>,
    &CopyGroup<cBlockData, &cBlockData::m_nPassSide>,
    &CopyGroup<cBlockData, &cBlockData::m_nSpecialEffect, &cBlockData::m_nSpecialValue>,
    &CopyGroup<cBlockData, &cBlockData::m_nItemPalette, &cBlockData::m_nItemEntry>,
    &CopyGroup<cBlockData, &cBlockData::m_bProtected>,
};

const char* const g_SourcePaletteLabels[4] = {"継承しない", "コモンパレット", "ステージパレット", ""};
const char* const g_SourcePaletteCommonLabels[3] = {"継承しない", "コモンパレット", ""};
const char* const g_SourcePaletteStageLabels[3] = {"継承しない", "ステージパレット", ""};
const char* const g_SourcePaletteNoneLabels[2] = {"継承しない", ""};
const char* const g_PictureKindLabels[6] = {"ブロック", "キャラ", "アイテム", "ショット", "専用bmp", ""};
const char* const g_OverlayDisplayLabels[4] = {"表示しない", "表示する", "エディターでのみ表示", ""};
const char* const g_BlockHitLabels[4] = {"当たらない", "当たる", "主人公が当たると即死", ""};
// Starts at value -1, so a label sits one place further on than its value: side 3 is at index 4.
const char* const g_PassSideLabels[10] = {"なし", "0", "1", "2", "3", "4", "5", "6", "7", ""};
const char* const g_SpecialEffectLabels[7] = {"なし",
                                              "ジャンプ X=高さ(hbl)",
                                              "ジャンプ禁止",
                                              "移動速度変更 X=％",
                                              "左移動 X=移動速度",
                                              "右移動 X=移動速度",
                                              ""};
const char* const g_ItemPaletteLabels[4] = {"なし", "コモンパレット", "ステージパレット", ""};
const char* const g_ItemPaletteCommonLabels[3] = {"なし", "コモンパレット", ""};
const char* const g_OnOffLabels[3] = {"OFF", "ON", ""};
const char* const g_PaletteNameLabels[3] = {"ステージパレット", "コモンパレット", ""};

cBlockData::cBlockData() {
  // From the plan: placed lists build one blank a read.
  RegisterCurrent();
  Reset();
}

// Hit 1 with picture 0 lasts only until Validate runs, which clears the hit of a block with no
// picture.
void cBlockData::Reset() {
  ResetMembers();
  m_nHit = 1;
  ResetInheritFlags(m_InheritFlags, kBlockInheritGroups);
  m_nPassSide = -1;
  m_nPictureIndex = 0;
}

void cBlockData::RegisterMembers(int32_t) {
  ClearMembers();
  RegisterEntryHead();
  KV_REG2(m_nPictureIndex);
  KV_REG1(m_nPictureKind);
  KV_REG2(m_nPictureFrame);
  KV_REG1(m_bFrontLayer);
  KV_REG1(m_bHidden);
  KV_REG1(m_nOverlayDisplay);
  KV_REG2(m_nOverlayChip);
  KV_REG1(m_nHit);
  KV_REG1(m_nPassSide);
  KV_REG1(m_nSpecialEffect);
  KV_REG4(m_nSpecialValue);
  KV_REG1(m_nItemPalette);
  KV_REG2(m_nItemEntry);
  KV_REG1(m_bProtected);
}

void cBlockData::ResizeFlags(size_t flags) { m_InheritFlags.resize(flags); }

// Copies groups only. Unlike FinishLoad it does not validate afterwards, so a block that inherits
// picture 0 keeps its hit until Validate is called.
void cBlockData::Inherit() { InheritPaletteGroups(*this, g_PaletteInheritCopiers); }

void cBlockData::Load(cDataFile* file) {
  // Placed blocks are most of a stage and nearly all have the usual shape.
  if (LoadIfUsual(file, FindUsual())) return;
  cDataRecord::Load(file);
  ReadCell(file);
  ReadFlagsAndConditions(file);
  FinishLoad();
}

record_plan::Usual cBlockData::UsualShape() {
  record_plan::Usual usual = UsualShapeOf<cBlockData, cStoredBlock>();
  // LoadIfUsual's one look takes the one string for the name.
  if (usual.fixed && usual.stringCount == 1) {
    // A live block to measure on, with offsets taken from its cDataRecord base like the plan's. A
    // mismatch clears fixed, and UsualBytes then returns 0 for any body, which leaves the work to
    // the slower reads.
    const cBlockData probe;
    const auto* base = reinterpret_cast<const char*>(static_cast<const cDataRecord*>(&probe));
    if (usual.strings[0].offset !=
            static_cast<uintptr_t>(reinterpret_cast<const char*>(&probe.m_Name) - base) ||
        !palette_entry_detail::PiecesHold<cStoredBlock>(probe, kPackedPieces, 4))
      usual.fixed = false;
  }
  return usual;
}

bool cBlockData::LoadIfUsualShape(cDataFile* file, const record_plan::Usual& usual) {
  if (!LoadStoredEntry<cBlockData, cStoredBlock>(file, usual, nullptr)) return false;
  FinishLoad();
  return true;
}

void cBlockData::Save(cDataFile* file) {
  // Changes the block itself before writing: with picture 0, hit and protection become 0 in memory
  // as well as in the file.
  Validate();
  cDataRecord::Save(file);
  WriteCell(file);
  WriteFlagsAndConditions(file);
}

// FinishLoad and Validate leave the item reference alone, so it is checked only through
// ValidateItemRef, which gets here just for the common and stage palettes.
void cBlockData::ValidateItemList() { ClampPaletteRef<cItemData>(m_nItemPalette, m_nItemEntry); }

// A large stage is mostly placed blocks: each fills two cache lines (with the
// usual 32-byte string and 24-byte vector), so that a list of them is read and
// written in as few.
static_assert(sizeof(std::string) != 32 || sizeof(std::vector<cConditionData>) != 24 ||
              sizeof(cBlockData) == 128);
