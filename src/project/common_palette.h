// The common palette: the block, character and item definitions that every
// stage of a project can use beside its own palette, read once at start-up.
#pragma once
#include <cstdint>
#include <vector>

#include "core/data_record.h"
#include "project/block_data.h"
#include "project/chara_data.h"
#include "project/item_data.h"

// Where start-up reads it from.
constexpr const char kCommonPaletteFile[] = "data\\CommonPalette.cplt4";

// File: u32 version, u32 0, u32 0 (no members, no strings), then the block,
// character and item lists, each a u32 count and the bodies.
class cCommonPalette : public cDataRecord {
 public:
  // Entry 0 of every list is the built-in empty entry.
  std::vector<cBlockData> m_Blocks;
  std::vector<cCharaData> m_Charas;
  std::vector<cItemData> m_Items;

  cCommonPalette();
  ~cCommonPalette() override = default;

  void RegisterMembers(int32_t version) override;  // no members
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;
  // Every list padded to 2 entries, then every entry's checks, the palette
  // references last.
  void Validate();
};

extern cCommonPalette g_CommonPalette;

// Palette list readers (the common palette's and a stage's palettes): u32
// count; the list emptied and refilled with count default entries, then each
// entry loaded in place, so an entry inheriting from its own list sees the
// entries before it loaded and those after it as defaults. A count the bytes
// left cannot hold fails the file and leaves the list as it was.
void ReadBlockList(cDataRecord* record, std::vector<cBlockData>& list, cDataFile* file);
void ReadCharaList(cDataRecord* record, std::vector<cCharaData>& list, cDataFile* file);
void ReadItemList(cDataRecord* record, std::vector<cItemData>& list, cDataFile* file);

// Hands the sizes of the palettes as they stand now to the command checks
// (cCommandData::ValidateStage): [0] the common palette, [1] the stage's.
void PublishPaletteCounts();
