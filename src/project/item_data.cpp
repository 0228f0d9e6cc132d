/*
 * Builds item records, reads and writes them, and repairs their values. A load takes the
 * registered members, cell, flags, conditions and commands in the order a save writes them, then
 * renumbers old shot pictures, copies inherited groups from the source entry and validates the
 * result. A save validates first, so it can change the record it writes.
 */
#include "project/item_data.h"

#include "core/checked.h"
#include "project/database_set.h"

namespace {

using I = cItemData;

void CopyCommandGroup(cItemData& target, const cItemData& source) {
  AssignCommandList(target.m_Commands, source.m_Commands);
}

}  // namespace

// Position i answers to stored flag i, so reordering these changes what existing files inherit:
// with only flag 4 set, the three picture fields come from the source and the rest stays the
// item's own.
const std::array<InheritCopier<cItemData>, kItemInheritGroups> g_ItemInheritCopiers = {
    &CopyGroup<I, &I::m_Name>,                                                    // 0
    &CopyConditionGroup<I>,                                                       // 1
    &CopyGroup<I, &I::m_nGroup2Value>,                                            // 2
    &CopyGroup<I, &I::m_nGroup3Value>,                                            // 3
    &CopyGroup<I, &I::m_nPictureKind, &I::m_nPictureIndex, &I::m_nPictureFrame>,  // 4
    &CopyGroup<I, &I::m_nGroup5Value>,                                            // 5
    &CopyGroup<I, &I::m_bHidden>,                                                 // 6
    &CopyGroup<I, &I::m_nOverlayDisplay, &I::m_nOverlayChip>,                     // 7
    &CopyGroup<I, &I::m_nSize>,                                                   // 8
    &CopyGroup<I, &I::m_nTakeMode>,                                               // 9
    &CopyGroup<I, &I::m_bShowWhenTaken>,                                          // 10
    &CopyGroup<I, &I::m_nTakeSound>,                                              // 11
    &CopyCommandGroup,                                                            // 12
};

const char* const g_TakeModeLabels[4] = {"1回だけ取れる", "何回でも取れる", "取れない", ""};

cItemData::cItemData() {
  // From the plan: placed lists build one blank a read.
  RegisterCurrent();
  m_nCellX = 0;
  m_nCellY = 0;
  Reset();
}

void cItemData::Reset() {
  ResetMembers();
  // Thirteen flags are one more than cInheritFlags holds in place, so they take a heap block.
  ResetInheritFlags(m_InheritFlags, kItemInheritGroups);
  m_nPictureKind = 2;
  m_nPictureIndex = 0;
  m_bShowWhenTaken = 1;
  m_nSize = 1;
  m_nGroup5Value = 6;
}

void cItemData::RegisterMembers(int32_t) {
  ClearMembers();
  RegisterEntryHead();
  KV_REG2(m_nGroup2Value);
  KV_REG2(m_nGroup3Value);
  KV_REG2(m_nPictureIndex);
  KV_REG1(m_nPictureKind);
  KV_REG2(m_nPictureFrame);
  KV_REG1(m_nGroup5Value);
  KV_REG1(m_bHidden);
  KV_REG1(m_nOverlayDisplay);
  KV_REG2(m_nOverlayChip);
  KV_REG1(m_bShowWhenTaken);
  KV_REG1(m_nTakeMode);
  KV_REG1(m_nSize);
  KV_REG2(m_nTakeSound);
}

void cItemData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadCell(file);
  ReadFlagsAndConditions(file);
  ReadCommandList(m_Commands, file);
  // Must precede Inherit: a source that was loaded earlier has already been renumbered. An own
  // index 4 becomes 5 here, but an inherited 5 would wrongly become 6 if this ran afterwards.
  if (static_cast<int32_t>(g_FileVersion) < kShotPictureRenumbered)
    UpgradeShotPicture(m_nPictureKind, m_nPictureIndex);
  Inherit();
  Validate();
}

void cItemData::Save(cDataFile* file) {
  Validate();
  cDataRecord::Save(file);
  WriteCell(file);
  WriteFlagsAndConditions(file);
  WriteCommandList(file, m_Commands);
}

void cItemData::Inherit() { InheritPaletteGroups(*this, g_ItemInheritCopiers); }

void cItemData::Validate() {
  // On a load, Inherit may already have turned an out-of-range source (2, 50) into (0, 50), which
  // passes here unchanged; met here first, it becomes (0, 0).
  ClampPaletteRef<cItemData>(m_nSourcePalette, m_nSourceEntry);
  if (m_nSize <= 0) m_nSize = 1;
  ClampDatabaseRef<int16_t>(m_nTakeSound, g_DatabaseSet.Count(kDbSound));
  for (auto& condition : m_Conditions) condition.Validate();
  for (auto& command : m_Commands) ValidateCommandParams(command);
}

void cItemData::ValidatePaletteRefs() {
  for (auto& command : m_Commands) command.ValidateStage();
}

// The pointer leads into the list's own storage, so it is good only until that vector reallocates
// or is cleared.
cItemData* GetPaletteItem(int32_t palette, int32_t index) {
  std::vector<cItemData>* list = PaletteList<cItemData>(palette);
  if (!list || !IndexInRange(index, list->size())) return nullptr;
  return &(*list)[static_cast<size_t>(index)];
}

void ClearItemList(std::vector<cItemData>& list) { list.clear(); }
