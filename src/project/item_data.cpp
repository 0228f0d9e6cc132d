#include "project/item_data.h"

#include "core/checked.h"
#include "project/database_set.h"

namespace {

using I = cItemData;

void CopyCommandGroup(cItemData& target, const cItemData& source) {
  AssignCommandList(target.m_Commands, source.m_Commands);
}

}  // namespace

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
  RegisterMembers(g_DataVersion);
  m_nCellX = 0;
  m_nCellY = 0;
  Reset();
}

void cItemData::Reset() {
  ResetMembers();
  ResetInheritFlags(m_InheritFlags, kItemInheritGroups);
  m_nPictureKind = 2;
  m_nPictureIndex = 0;
  m_bShowWhenTaken = 1;
  m_nSize = 1;
  m_nGroup5Value = 6;
}

void cItemData::RegisterMembers(int32_t) {
  ClearMembers();
  KV_REG1(m_nSourcePalette);
  KV_REG2(m_nSourceEntry);
  KV_REGSTR(m_Name);
  KV_REG1(m_nConditionMode);
  KV_REG1(m_bConditionsLatch);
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

cItemData& cItemData::operator=(const cItemData& other) {
  if (this == &other) return *this;
  cDataRecord::operator=(other);
  m_nCellX = other.m_nCellX;
  m_nCellY = other.m_nCellY;
  m_nSourcePalette = other.m_nSourcePalette;
  m_nSourceEntry = other.m_nSourceEntry;
  m_InheritFlags = other.m_InheritFlags;
  // The groups hold the name, the conditions, every other registered member
  // and the commands.
  for (const auto& copy : g_ItemInheritCopiers) copy(*this, other);
  return *this;
}

void cItemData::Load(cDataFile* file) {
  cDataRecord::Load(file);
  file->Read(&m_nCellX, 2);
  file->Read(&m_nCellY, 2);
  ReadValueList(file, m_InheritFlags);
  ReadConditionList(this, m_Conditions, file);
  ReadCommandList(m_Commands, file);
  if (static_cast<int32_t>(g_FileVersion) < kShotPictureRenumbered)
    UpgradeShotPicture(m_nPictureKind, m_nPictureIndex);
  Inherit();
  Validate();
}

void cItemData::Save(cDataFile* file) {
  Validate();
  cDataRecord::Save(file);
  file->Write(&m_nCellX, 2);
  file->Write(&m_nCellY, 2);
  WriteValueList(file, m_InheritFlags);
  WriteConditionList(file, m_Conditions);
  WriteCommandList(file, m_Commands);
}

void cItemData::Inherit() { InheritPaletteGroups(*this, g_ItemInheritCopiers); }

void cItemData::Validate() {
  ClampPaletteRef<cItemData>(m_nSourcePalette, m_nSourceEntry);
  if (m_nSize <= 0) m_nSize = 1;
  ClampDatabaseRef<int16_t>(m_nTakeSound, g_DatabaseSet.Count(kDbSound));
  for (auto& condition : m_Conditions) condition.Validate();
  for (auto& command : m_Commands) ValidateCommandParams(command);
}

void cItemData::ValidatePaletteRefs() {
  for (auto& command : m_Commands) command.ValidateStage();
}

cItemData* GetPaletteItem(int32_t palette, int32_t index) {
  std::vector<cItemData>* list = PaletteList<cItemData>(palette);
  if (!list || !IndexInRange(index, list->size())) return nullptr;
  return &(*list)[static_cast<size_t>(index)];
}

void ClearItemList(std::vector<cItemData>& list) { list.clear(); }
