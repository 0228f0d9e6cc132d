// The stage record: one playable level with its settings, its own palettes,
// the blocks, characters and items placed in it, its background layers and
// texts, and the stage file that holds all of it.
//
// Stage file: u32 version, the stage body (plain members and m_strText), the
// result totals, the five off-screen rules, the block, character and item
// palettes, the three placement lists (each element preceded by a u32 0), the
// backgrounds, the strings and, from version 173, the u32 trailer 123456789.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "project/block_data.h"
#include "project/chara_data.h"
#include "project/item_data.h"

// Last word of every stage file written since the trailer came in.
constexpr uint32_t kStageTrailer = 123456789;
constexpr int32_t kStageTrailerSince = 173;    // written and read from here
constexpr int32_t kStageTrailerChecked = 174;  // tested before a load from here

// The view in blocks; the scroll limits leave at least one view inside.
constexpr int32_t kViewBlocksX = 20;
constexpr int32_t kViewBlocksY = 15;

// Speed levels the editor stores are 1 to 19. A level of 20 or more runs that
// many sub-steps; beyond this bound the frame would never end and the derived
// counts would overflow, so a stored level is taken as at most this.
constexpr int32_t kSpeedLevelMin = 1;
constexpr int32_t kSpeedLevelMax = 1000;

// Rule i of a stage: 0 and 1 the two kinds of characters, 2 items, 3 and 4 the
// two shot groups. An object beyond a side whose flag is set by more than that
// side's margin (in blocks) is out of range.
class cOffscreenRule : public cDataRecord {
 public:
  int32_t m_bLeft = 0;
  int32_t m_bRight = 0;   // stored from 125
  int32_t m_bTop = 0;     // stored from 125
  int32_t m_bBottom = 0;  // stored from 125
  int32_t m_nMarginLeft = 0;
  int32_t m_nMarginRight = 0;
  int32_t m_nMarginTop = 0;
  int32_t m_nMarginBottom = 0;

  cOffscreenRule();
  cOffscreenRule(const cOffscreenRule& other) = default;
  cOffscreenRule& operator=(const cOffscreenRule& other) = default;
  ~cOffscreenRule() override = default;

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cOffscreenRule)
  void Set(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t marginLeft, int32_t marginRight,
           int32_t marginTop, int32_t marginBottom);
};

constexpr int kOffscreenRuleCount = 5;

// One background layer.
class cBackgroundData : public cDataRecord {
 public:
  int32_t m_bVisible = 1;
  int32_t m_nKind = 0;  // 0 a picture; anything else fills the screen with m_nColour
  int32_t m_nColour = 16;
  int32_t m_nLayer = 0;    // drawn in the pass whose key equals this
  double m_dSpeedX = 0.1;  // factor of the view's position; with m_bAutoX the step per frame
  double m_dSpeedY = 0.1;
  int32_t m_bAutoX = 0;
  int32_t m_bAutoY = 0;
  std::string m_strPicture;
  double m_dOffsetX = 0.0;  // auto-scroll offsets
  double m_dOffsetY = 0.0;

  cBackgroundData();
  cBackgroundData(const cBackgroundData& other) = default;
  cBackgroundData& operator=(const cBackgroundData& other) = default;
  ~cBackgroundData() override = default;

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cBackgroundData)
  void SetDefaults();

 private:
  // Old files store two values here that nothing uses.
  int32_t m_nDiscarded = 0;
};

// One text of the stage's list of texts (stored and copied, not read in play).
class cStageStringData : public cDataRecord {
 public:
  std::string m_strText;

  cStageStringData();
  cStageStringData(const cStageStringData& other) = default;
  cStageStringData& operator=(const cStageStringData& other) = default;
  ~cStageStringData() override = default;

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cStageStringData)
};

class cStageData : public cDataRecord {
 public:
  std::string m_strText;
  std::vector<cBlockData> m_BlockPlacements;
  std::vector<cCharaData> m_CharaPlacements;
  std::vector<cItemData> m_ItemPlacements;
  std::vector<cBlockData> m_BlockPalette;  // entry 0 is the empty entry
  std::vector<cCharaData> m_CharaPalette;
  std::vector<cItemData> m_ItemPalette;
  std::vector<cBackgroundData> m_Backgrounds;
  std::vector<cStageStringData> m_Strings;

  // Plain members, in file order. "since V": stored from file version V.
  int32_t m_nWidth = 0;  // in blocks
  int32_t m_nReserved1 = 0;
  int32_t m_nReserved2 = 0;
  int32_t m_nHeight = 0;
  int32_t m_bLimitLeft = 0;
  int32_t m_bLimitRight = 0;
  int32_t m_bLimitTop = 0;
  int32_t m_bLimitBottom = 0;
  int32_t m_nLimitLeft = 0;  // leftmost column the view may show
  int32_t m_nLimitRight = 0;
  int32_t m_nLimitTop = 0;
  int32_t m_nLimitBottom = 0;
  int32_t m_nFps = 60;
  int32_t m_bTimeLimit = 0;
  int32_t m_nTimeLimit = 200;
  int32_t m_nTimeWarning = 20;
  int32_t m_nScrollModeX = 0;  // 0 follow the hero, 1 auto scroll
  int32_t m_nScrollModeY = 0;
  int32_t m_nAutoScrollSpeedX = 0;  // tenths of a dot per frame
  int32_t m_nAutoScrollSpeedY = 0;
  double m_dGravity = 0.4;
  int32_t m_nSpeedLevel = 10;
  int32_t m_nHitTestLevel = 0;  // 0 every sub-step, n: n sub-steps per frame
  int32_t m_nBgm = 0;
  int32_t m_bBgmLoop = 0;  // since 166
  int32_t m_bKeepBgm = 0;  // since 199
  int32_t m_bUseLayers = 1;
  int32_t m_bCarryIn = 0;
  int32_t m_bCarryOut = 0;
  int32_t m_bShowHud = 1;     // since 183
  int32_t m_bSkipResult = 0;  // since 184
  int32_t m_bStartBanner1 = 0;
  int32_t m_bStartBanner2 = 1;  // since 225
  int32_t m_bClearBanner = 1;
  int32_t m_bGameOverBanner = 1;
  // Size pairs are (width, height); "form" pairs hold form 0 then form 1.
  int32_t m_HeroBodySize[4] = {16, 24, 16, 16};  // since 200
  int32_t m_HeroHitSize[4] = {16, 24, 16, 16};   // form 1 since 155
  int32_t m_HeroHitSize1[2] = {12, 8};
  int32_t m_HeroHitSizeExtra[2] = {16, 16};
  int32_t m_bHeroBodyBottom[2] = {1, 0};          // since 200
  int32_t m_bHeroHitFlag[2] = {1, 0};             // since 155
  int32_t m_nHitBoxShow[4] = {0, 0, 0, 0};        // [0] since 200
  int32_t m_nHitBoxColour[4] = {0, 0, 0, 0};      // [0] since 200
  int32_t m_CharaBodySize[4] = {16, 24, 16, 16};  // since 200
  int32_t m_CharaHitSize[4] = {12, 24, 12, 16};   // form 1 since 155
  int32_t m_CharaHitSize1[2] = {30, 30};
  int32_t m_bCharaBodyBottom[2] = {1, 0};  // since 200
  int32_t m_bCharaHitFlag[2] = {1, 0};     // since 155
  int32_t m_ItemSize[2] = {28, 28};
  int32_t m_HeroShotSize[2] = {16, 16};
  int32_t m_HeroSizeSpare[2] = {16, 16};
  int32_t m_CharaShotSize[2] = {16, 16};
  int32_t m_CharaSizeSpare[2] = {16, 16};
  int32_t m_nSizeSpare = 1;
  int32_t m_nViewRangeX = 0;
  int32_t m_nViewRangeY = 0;
  // Stored, but always derived again from the speed level (ApplySpeedLevel).
  int32_t m_nSubSteps = 0;
  double m_dSubSteps = 0.0;
  double m_dSubStepsSquared = 0.0;
  double m_dSpeedLimit = 0.0;
  double m_dGravityPerStep = 0.0;
  double m_dSpeedLimitPerStep = 0.0;
  int32_t m_nSubSteps8 = 0;
  int32_t m_bCharaContactOption = 1;
  int32_t m_nHeroImmunity = 30;
  int32_t m_nHeroInvincible = 0;
  int32_t m_nCharaImmunity = 30;
  int32_t m_nCharaInvincible = 0;

  std::vector<int32_t> m_ResultTotals;  // five switches, 1: counted at stage clear
  std::array<cOffscreenRule, kOffscreenRuleCount> m_OffscreenRules;

  // Not stored.
  std::string g_StagePath;  // the file the record was loaded from, relative
  int32_t m_bUseNewest = 0;
  int32_t m_bLoaded = 0;
  int32_t m_nSubStepsPerTenth = 0;  // 6 x sub-steps per frame

  cStageData();
  cStageData(const cStageData&) = delete;
  cStageData& operator=(const cStageData&) = delete;
  ~cStageData() override;

  void RegisterMembers(int32_t version) override;
  KV_RECORD_PLAN(cStageData)
  // Reads the body that follows the version head, then upgrades and checks.
  void Load(cDataFile* file) override;
  // Checks, then writes the body at the current version.
  void Save(cDataFile* file) override;

  void Reset();
  void SetHitSizeDefaults();
  void Validate();
  // Stores the level (taken into kSpeedLevelMin..kSpeedLevelMax) and every
  // value derived from it and from m_dGravity.
  void ApplySpeedLevel(int32_t level);
  // Index in m_CharaPlacements of the hero (first placement of role 0 with a
  // picture), -1 when there is none.
  int32_t FindHeroChara() const;
  bool HasHero() const { return FindHeroChara() != -1; }
  // The stage part of a replay: `settings` (the stage as loaded) for the
  // settings, this record for the palettes and placements.
  void SaveForReplay(cDataFile* file, cStageData& settings);

 private:
  // Palettes, then placements, as Save writes them.
  void SaveLists(cDataFile* file);
  // Validate, but for the first placed blocks and characters that were
  // checked as they were read.
  void Validate(size_t blocksChecked, size_t charasChecked);
};

extern cStageData g_StageData;
extern cStageData g_StageDataCopy;

// List operations: empty the list, then n default elements.
void ResizeBlockList(std::vector<cBlockData>& list, size_t n);
void ResizeCharaList(std::vector<cCharaData>& list, size_t n);
void ResizeItemList(std::vector<cItemData>& list, size_t n);
void ResizeBackgroundList(std::vector<cBackgroundData>& list, size_t n);
// Element by element: the target ends as long as the source.
void AssignBackgroundList(std::vector<cBackgroundData>& target, const std::vector<cBackgroundData>& source);
void AssignStageStringList(std::vector<cStageStringData>& target,
                           const std::vector<cStageStringData>& source);

// u32 count, the list refilled with that many default elements, each loaded.
void ReadBackgroundList(std::vector<cBackgroundData>& list, cDataFile* file);
void ReadStageStringList(std::vector<cStageStringData>& list, cDataFile* file);

// Labels of the stage settings in value order, each list ended by an empty
// text; they name the values for the editor, the player shows none of them.
extern const char* const g_ScrollModeLabels[3];
extern const char* const g_ResizeXLabels[3];
extern const char* const g_ResizeYLabels[3];
extern const char* const g_SpeedLevelLabels[20];  // levels 1 to 19
extern const char* const g_HitTestLevelLabels[7];
extern const char* const g_PlacementALabels[3];
extern const char* const g_PlacementBLabels[3];
extern const char* const g_HitBoxShowLabels[4];
extern const char* const g_HitBoxColourLabels[9];
extern const char* const g_DirectionLabels[3];
