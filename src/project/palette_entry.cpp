/*
 * Turns palette numbers into entry lists and handles the parts of an entry stored outside its
 * registered members. Palette 2 leads to whatever lists SetStagePaletteLists last stored, so a
 * stage must name its lists before references into them are resolved. Two upgrade helpers adjust
 * values from older files.
 */
#include "project/palette_entry.h"

#include "project/block_data.h"
#include "project/chara_data.h"
#include "project/common_palette.h"
#include "project/item_data.h"

namespace {

cPaletteLists& StageLists() {
  static cPaletteLists lists;
  return lists;
}

// Palette 2 before a stage has named its lists: no entries. Nothing writes
// to it (every user finds no entry to write), so threads may share it.
template <typename T>
std::vector<T>* NoEntries() {
  static std::vector<T> none;
  return &none;
}

template <typename T>
std::vector<T>* Pick(int palette, std::vector<T>* common, std::vector<T>* stage) {
  if (palette == kPaletteCommon) return common;
  if (palette == kPaletteStage) return stage ? stage : NoEntries<T>();
  return nullptr;
}

}  // namespace

void cPaletteEntry::ReadCell(cDataFile* file) {
  file->Read(&m_nCellX, 2);
  file->Read(&m_nCellY, 2);
}

void cPaletteEntry::WriteCell(cDataFile* file) {
  file->Write(&m_nCellX, 2);
  file->Write(&m_nCellY, 2);
}

void cPaletteEntry::ReadFlagsAndConditions(cDataFile* file) {
  ReadValueList(file, m_InheritFlags);
  ReadConditionList(this, m_Conditions, file);
}

void cPaletteEntry::WriteFlagsAndConditions(cDataFile* file) {
  WriteValueList(file, m_InheritFlags);
  WriteConditionList(file, m_Conditions);
}

// Only the three pointers are copied: the vectors stay the caller's and must outlive their use as
// palette 2.
void SetStagePaletteLists(const cPaletteLists& lists) { StageLists() = lists; }
const cPaletteLists& GetStagePaletteLists() { return StageLists(); }

template <>
std::vector<cBlockData>* PaletteList<cBlockData>(int palette) {
  return Pick(palette, &g_CommonPalette.m_Blocks, StageLists().blocks);
}
template <>
std::vector<cCharaData>* PaletteList<cCharaData>(int palette) {
  return Pick(palette, &g_CommonPalette.m_Charas, StageLists().charas);
}
template <>
std::vector<cItemData>* PaletteList<cItemData>(int palette) {
  return Pick(palette, &g_CommonPalette.m_Items, StageLists().items);
}

void UpgradeShotPicture(int32_t pictureKind, int16_t& pictureIndex) {
  if (pictureKind != 3) return;
  // Added in 32 bits, so 32767 cannot overflow before the cap: 0 becomes 1, while 118 and 119 both
  // give 119.
  int32_t index = pictureIndex + 1;
  if (index > 119) index = 119;
  pictureIndex = static_cast<int16_t>(index);
}

void InsertInheritFlag(cInheritFlags& flags, size_t at, size_t total) {
  flags.resize(total, 0);
  if (at >= total) return;
  // Runs from the top down so that each flag is read before it is overwritten: 1,0,1 with at 1 and
  // total 4 is first lengthened to 1,0,1,0 and ends as 1,1,0,1.
  for (size_t i = total - 1; i > at; --i) flags[i] = flags[i - 1];
  flags[at] = 1;
}

void ResetInheritFlags(cInheritFlags& flags, size_t count) { flags.assign(count, 0); }
