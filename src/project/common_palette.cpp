#include "project/common_palette.h"

#include "project/kept_blanks.h"

cCommonPalette g_CommonPalette;

namespace {

using palette_entry_detail::LoadIfUsual;

// Every body holds at least its member and string counts. The list ends up
// with `count` entries: as many as the file holds are read as a reset blank
// read by Load, the others are that blank. Entries already there are reused,
// so a palette read after another reuses what the last one made.
template <typename T>
void ReadPaletteList(std::vector<T>& list, cDataFile* file) {
  uint32_t count = 0;
  if (!file->ReadU32(&count)) return;
  if (!file->CheckCount(count, kMinRecordBody)) return;
  const T& blank = kept_blanks::Blank<T, true>();
  const record_plan::Usual usual = kept_blanks::UsualShapeOf<T>();
  if (list.size() > count) list.erase(list.begin() + count, list.end());
  const size_t held = list.size();
  list.resize(count, blank);
  for (size_t i = 0; i < count; ++i) {
    T& entry = list[i];
    if (file->Failed()) {
      for (; i < held; ++i) list[i] = blank;
      return;
    }
    if (LoadIfUsual(entry, file, usual)) continue;
    if (i < held) entry = blank;
    entry.Load(file);
  }
}

template <typename T>
void PadList(std::vector<T>& list, size_t size) {
  while (list.size() < size) list.emplace_back();
}

template <typename T>
void ClearInheritFlags(std::vector<T>& list) {
  for (auto& entry : list)
    for (auto& flag : entry.m_InheritFlags) flag = 0;
}

template <typename T>
int32_t CountOf(const std::vector<T>* list) {
  return list ? static_cast<int32_t>(list->size()) : 0;
}

}  // namespace

void ReadBlockList(cDataRecord*, std::vector<cBlockData>& list, cDataFile* file) {
  ReadPaletteList(list, file);
}
void ReadCharaList(cDataRecord*, std::vector<cCharaData>& list, cDataFile* file) {
  ReadPaletteList(list, file);
}
void ReadItemList(cDataRecord*, std::vector<cItemData>& list, cDataFile* file) {
  ReadPaletteList(list, file);
}

void PublishPaletteCounts() {
  for (int p = 0; p < 2; ++p) {
    int palette = p == 0 ? kPaletteCommon : kPaletteStage;
    g_CommandRefCounts.m_nPaletteBlocks[p] = CountOf(PaletteList<cBlockData>(palette));
    g_CommandRefCounts.m_nPaletteCharas[p] = CountOf(PaletteList<cCharaData>(palette));
    g_CommandRefCounts.m_nPaletteItems[p] = CountOf(PaletteList<cItemData>(palette));
  }
}

cCommonPalette::cCommonPalette() {
  ClearMembers();
  ResetMembers();
  m_Blocks.assign(1, cBlockData());
  m_Charas.assign(1, cCharaData());
  m_Items.assign(1, cItemData());
}

void cCommonPalette::RegisterMembers(int32_t) { ClearMembers(); }

void cCommonPalette::Load(cDataFile* file) {
  cDataRecord::Load(file);
  ReadBlockList(this, m_Blocks, file);
  ReadCharaList(this, m_Charas, file);
  ReadItemList(this, m_Items, file);
  // Entry 0 is the built-in empty entry whatever was stored there; its cell
  // and its lists stay.
  if (!m_Blocks.empty()) m_Blocks[0].Reset();
  if (!m_Charas.empty()) m_Charas[0].Reset();
  if (!m_Items.empty()) m_Items[0].Reset();
  // The inherited values stay; the common palette keeps no links.
  ClearInheritFlags(m_Blocks);
  ClearInheritFlags(m_Charas);
  ClearInheritFlags(m_Items);
  Validate();
}

void cCommonPalette::Save(cDataFile* file) {
  Validate();
  cDataRecord::Save(file);
  WriteRecordList(file, m_Blocks);
  WriteRecordList(file, m_Charas);
  WriteRecordList(file, m_Items);
}

void cCommonPalette::Validate() {
  PadList(m_Blocks, 2);
  PadList(m_Charas, 2);
  PadList(m_Items, 2);
  if (this == &g_CommonPalette) PublishPaletteCounts();
  for (auto& block : m_Blocks) {
    block.Validate();
    block.ValidateItemRef();
  }
  for (auto& chara : m_Charas) {
    chara.Validate();
    chara.ValidatePaletteRefs();
  }
  for (auto& item : m_Items) {
    item.Validate();
    item.ValidatePaletteRefs();
  }
}
