// Item definitions: a palette entry (common or stage palette) or a placed item
// (with its cell). Blocks refer to item definitions by palette and entry.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/command_data.h"
#include "project/flow_data.h"
#include "project/palette_entry.h"

constexpr size_t kItemInheritGroups = 13;

class cItemData : public cPaletteEntry {
 public:
  // Registered members after the entry's head (conditions: group 1), in
  // file order (the name is written after them).
  int16_t m_nGroup2Value = 0;    // group 2: kept by the item object
  int16_t m_nGroup3Value = 0;    // group 3: kept by the item object
  int16_t m_nPictureIndex = 0;   // group 4
  int8_t m_nPictureKind = 2;     // group 4: 0 chips, 1 chara, 2 item, 3 shot, 4 dedicated
  int16_t m_nPictureFrame = 0;   // group 4
  int8_t m_nGroup5Value = 6;     // group 5: kept by the item object
  int8_t m_bHidden = 0;          // group 6
  int8_t m_nOverlayDisplay = 0;  // group 7
  int16_t m_nOverlayChip = 0;    // group 7
  int8_t m_bShowWhenTaken = 1;   // group 10: picture shown at the taker
  int8_t m_nTakeMode = 0;        // group 9: 0 once, 1 any number of times, 2 never
  int8_t m_nSize = 1;            // group 8: blocks, at least 1
  int16_t m_nTakeSound = 0;      // group 11: Sound database entry, 0 none

  // Kept by the record itself, after the registered body.
  std::vector<cCommandData> m_Commands;  // group 12: run when the item is taken

  cItemData();
  cItemData(const cItemData& other) = default;
  cItemData& operator=(const cItemData& other) = default;
  ~cItemData() override = default;

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cItemData)
  void Load(cDataFile* file) override;
  void Save(cDataFile* file) override;

  // The built-in defaults on an existing record (the cell is kept).
  void Reset();
  void Inherit();
  void Validate();
  // The palette references of the commands (once all lists are loaded).
  void ValidatePaletteRefs();
};

// Take-mode labels in value order, ended by an empty text (for the editor).
extern const char* const g_TakeModeLabels[4];

// The copiers of the 13 attribute groups, by group number.
extern const std::array<InheritCopier<cItemData>, kItemInheritGroups> g_ItemInheritCopiers;

// The item definition of a palette reference, or null: palette 1 common, 2
// stage; a negative index, like one past the end, names nothing.
cItemData* GetPaletteItem(int32_t palette, int32_t index);

// Empties an item list.
void ClearItemList(std::vector<cItemData>& list);
