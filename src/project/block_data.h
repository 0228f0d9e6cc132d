// Block definitions: one 32x32 chip of a stage's block map. The same record is
// a palette entry (common or stage palette), a placed block (with its cell) and
// the body of a run-time map cell.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/flow_data.h"
#include "project/palette_entry.h"

constexpr size_t kBlockInheritGroups = 11;

class cBlockData : public cPaletteEntry {
 public:
  // Registered members after the entry's head (conditions: group 1). They
  // are declared so that they fill the entry's last bytes and a placed block
  // is 128 bytes; the stored order is RegisterMembers'.
  int8_t m_nPictureKind = 0;     // group 2: 0 chips, 1 chara, 2 item, 3 shot, 4 dedicated
  int32_t m_nSpecialValue = 0;   // group 8: the X of the special effect
  int16_t m_nPictureIndex = 0;   // group 2: 0 no picture (not drawn, no hit)
  int16_t m_nPictureFrame = 0;   // group 2
  int16_t m_nOverlayChip = 0;    // group 5: chip of the system chip sheet
  int16_t m_nItemEntry = 0;      // group 9
  int8_t m_bFrontLayer = 0;      // group 3: drawn after the characters
  int8_t m_bHidden = 0;          // group 4: not drawn, still hits
  int8_t m_nOverlayDisplay = 0;  // group 5: 1 overlay chip drawn (2: editor only)
  int8_t m_nHit = 1;             // group 6: 0 none, 1 solid, 2 deadly to the hero
  int8_t m_nPassSide = -1;       // group 7: side that passes through, -1 none
  int8_t m_nSpecialEffect = 0;   // group 8
  int8_t m_nItemPalette = 0;     // group 9: palette of the item it refers to
  int8_t m_bProtected = 0;       // group 10: a summoned block does not replace it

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
  // otherwise.
  bool LoadIfUsual(cDataFile* file, const record_plan::Usual& usual);
  // The usual shape of blocks in the file being read, found once for a list
  // of them.
  static record_plan::Usual UsualShape();
  void Save(cDataFile* file) override;

  // The built-in defaults on an existing record (the cell is kept).
  void Reset();
  void Inherit();
  void Validate();
  // Item palette and entry against the item lists of the palettes.
  void ValidateItemRef();

 private:
  // What follows the read: the upgrade, inheritance and the check. Inline
  // in the reads: it runs for every placed block.
  [[gnu::always_inline]] inline void FinishLoad();
};

// The copiers of the 11 attribute groups, by group number.
extern const std::array<InheritCopier<cBlockData>, kBlockInheritGroups> g_PaletteInheritCopiers;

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
