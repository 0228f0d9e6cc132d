#include "project/palette_entry.h"

#include <cstring>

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

void cPaletteEntry::RegisterEntryHead() {
  KV_REG1(m_nSourcePalette);
  KV_REG2(m_nSourceEntry);
  KV_REGSTR(m_Name);
  KV_REG1(m_nConditionMode);
  KV_REG1(m_bConditionsLatch);
}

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

namespace {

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

}  // namespace

bool cPaletteEntry::LoadUsualEntry(cDataFile* file, int32_t* carried) {
  const char* tail = LoadUsualBody(file, carried ? &UsualEntryTail<4, 2> : &UsualEntryTail<0, 1>);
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
  // A few bytes (a block has 11 flags): copied without a call.
  CopySmall(m_InheritFlags.data(), tail + 4, flags);
  m_Conditions.clear();
  return true;
}

void cPaletteEntry::WriteFlagsAndConditions(cDataFile* file) {
  WriteValueList(file, m_InheritFlags);
  WriteConditionList(file, m_Conditions);
}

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
  int32_t index = pictureIndex + 1;
  if (index > 119) index = 119;
  pictureIndex = static_cast<int16_t>(index);
}

void InsertInheritFlag(std::vector<uint8_t>& flags, size_t at, size_t total) {
  flags.resize(total, 0);
  if (at >= total) return;
  for (size_t i = total - 1; i > at; --i) flags[i] = flags[i - 1];
  flags[at] = 1;
}

void ResetInheritFlags(std::vector<uint8_t>& flags, size_t count) { flags.assign(count, 0); }
