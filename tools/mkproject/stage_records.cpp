// The stages of the generated project.
#include <algorithm>

#include "core/data_record.h"
#include "mkproject/code_flows.h"
#include "mkproject/counting_flows.h"
#include "mkproject/demo_stages.h"
#include "mkproject/display_flows.h"
#include "mkproject/make_project.h"
#include "mkproject/play_control_flows.h"
#include "mkproject/play_fixtures.h"
#include "mkproject/project_art.h"
#include "mkproject/project_music.h"
#include "mkproject/project_records.h"
#include "project/stage_data.h"

namespace mkproject {

namespace {

// Bytes of a record body as cDataRecord::Save writes it at the present
// registration.
uint64_t BodyBytes(const cDataRecord& record) {
  // One word ahead of the members and one ahead of the strings. A text of three bytes costs 4 + 3
  // + 1 = 8, an empty one just its 4-byte word, and a member with a negative count adds nothing
  // instead of wrapping to a huge size.
  uint64_t n = 4;
  for (const auto& m : record.Members())
    n += uint64_t{m.width} * static_cast<uint64_t>(m.count > 0 ? m.count : 0);
  n += 4;
  for (const auto& s : record.Strings()) n += 4 + (s.address->empty() ? 0 : s.address->size() + 1);
  return n;
}

bool In(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Builds a fresh record from its definition and appends it. The cell is set after make, so nothing
// make writes can replace it, and callers may adjust the new entry through back() until the next
// one is placed.
template <typename T>
void Place(std::vector<T>& list, void (*make)(T&, int), int def, int32_t x, int32_t y) {
  T e;
  make(e, def);
  e.m_nCellX = static_cast<int16_t>(x);
  e.m_nCellY = static_cast<int16_t>(y);
  list.push_back(e);
}

// Fills the stage from a layout. The options apply to every stage, while fixture is null for a
// stage that takes no test settings, so each use of it is guarded. Defaults come first and the
// fixture overrides them afterwards.
void BuildStage(cStageData& stage, const Layout& layout, const ProjectOptions& options,
                const ProjectOptions* fixture) {
  stage.Reset();
  stage.m_nWidth = layout.width;
  stage.m_nHeight = kViewBlocksY;
  // The limits are the last column and row inside the stage: width 40 gives 39. A changed height
  // must move its limit too, as the fixture branch does.
  stage.m_nLimitRight = layout.width - 1;
  stage.m_nLimitBottom = kViewBlocksY - 1;
  // Straight into play: no banner to wait for, no clock; the project's song.
  stage.m_bStartBanner1 = 0;
  stage.m_bStartBanner2 = 0;
  stage.m_bTimeLimit = 0;
  stage.m_nBgm = kSongEntry;
  if (fixture) {
    if (fixture->stageHeight > 0) {
      stage.m_nHeight = fixture->stageHeight;
      stage.m_nLimitBottom = fixture->stageHeight - 1;
    }
    if (fixture->autoScrollY) {
      stage.m_nScrollModeY = 1;
      stage.m_nAutoScrollSpeedY = 0;
    }
    if (fixture->timeLimit > 0) {
      stage.m_bTimeLimit = 1;
      stage.m_nTimeLimit = fixture->timeLimit;
    }
    stage.m_bStartBanner1 = fixture->startBanner ? 1 : 0;
    stage.m_nSpeedLevel = fixture->speedLevel;
    stage.m_nHitTestLevel = fixture->hitTestLevel;
  }

  // A definition's number is its palette index, so the lists are sized by the Count values. Index
  // 0 is reset below to stay the empty entry whatever the Make functions put there.
  ResizeBlockList(stage.m_BlockPalette, kBlockDefCount);
  for (int i = 0; i < kBlockDefCount; ++i) MakeBlockDef(stage.m_BlockPalette[i], i);
  ResizeCharaList(stage.m_CharaPalette, kCharaDefCount);
  for (int i = 0; i < kCharaDefCount; ++i) MakeCharaDef(stage.m_CharaPalette[i], i);
  ResizeItemList(stage.m_ItemPalette, kItemDefCount);
  for (int i = 0; i < kItemDefCount; ++i) MakeItemDef(stage.m_ItemPalette[i], i);
  stage.m_BlockPalette[0].Reset();
  stage.m_CharaPalette[0].Reset();
  stage.m_ItemPalette[0].Reset();
  // This touches the palette entries alone. Place makes each placement anew from its definition,
  // so birds standing in the stage do not get these flows.
  if (options.droppedFlows)
    AddDroppedFlows(stage.m_CharaPalette[kCharaDefBird], stage.m_ItemPalette[kItemDefHeart]);

  stage.m_BlockPlacements.clear();
  // The ground rows are fixed and do not follow the height, so a taller stage keeps its ground at
  // rows 13 and 14. A gap column leaves out both rows, which makes a pit.
  for (int32_t x = 0; x < layout.width; ++x) {
    if (In(layout.gaps, x)) continue;
    Place(stage.m_BlockPlacements, MakeBlockDef, kBlockDefGround, x, 13);
    Place(stage.m_BlockPlacements, MakeBlockDef, kBlockDefDirt, x, 14);
  }
  for (int32_t x : layout.bricks) Place(stage.m_BlockPlacements, MakeBlockDef, kBlockDefBrick, x, 9);
  // Past the 10-row margin below the stage: no cell of the map holds it.
  if (fixture && fixture->blockOutside)
    Place(stage.m_BlockPlacements, MakeBlockDef, kBlockDefBrick, 5, stage.m_nHeight + 12);
  for (int32_t x : layout.clouds) Place(stage.m_BlockPlacements, MakeBlockDef, kBlockDefCloud, x, 6);
  for (int32_t x : layout.spikes) Place(stage.m_BlockPlacements, MakeBlockDef, kBlockDefSpikes, x, 12);
  for (int32_t x : layout.gems) {
    // Scenery the hero walks past.
    Place(stage.m_BlockPlacements, MakeBlockDef, kBlockDefBrick, x, 12);
    // The reference is good only until the next placement, which may move the vector's storage.
    cBlockData& gem = stage.m_BlockPlacements.back();
    gem.m_nPictureKind = 2;
    gem.m_nPictureIndex = kItemGem;
    gem.m_nHit = 0;
  }

  stage.m_CharaPlacements.clear();
  if (fixture && fixture->heroIndex0First) {
    // Role 0 without a picture is no hero: the next one is.
    Place(stage.m_CharaPlacements, MakeCharaDef, kCharaDefHero, 1, 12);
    stage.m_CharaPlacements.back().m_nPictureIndex = 0;
  }
  if (!(fixture && fixture->noHero)) {
    // The flow helpers below change the entry at back(), so they must run before another character
    // is placed.
    Place(stage.m_CharaPlacements, MakeCharaDef, kCharaDefHero, 2, 12);
    if (fixture && fixture->countingFlows) AddCountingFlows(stage.m_CharaPlacements.back());
    if (fixture && fixture->codeFlows) AddCodeFlows(stage.m_CharaPlacements.back());
    if (fixture) AddDisplayFlow(stage.m_CharaPlacements.back(), *fixture);
    if (fixture && !fixture->playControl.empty())
      AddPlayControlFlow(stage.m_CharaPlacements.back(), fixture->playControl);
  }
  for (int32_t x : layout.slimes) Place(stage.m_CharaPlacements, MakeCharaDef, kCharaDefSlime, x, 12);
  for (int32_t x : layout.birds) Place(stage.m_CharaPlacements, MakeCharaDef, kCharaDefBird, x, 5);
  // Runs ahead of AddMoveFixtures, so what that call adds or sets is not overwritten here.
  for (auto& c : stage.m_CharaPlacements) c.m_nCarriedItem = -1;
  if (fixture) AddMoveFixtures(stage, fixture->moves);

  stage.m_ItemPlacements.clear();
  for (int32_t x : layout.coins) Place(stage.m_ItemPlacements, MakeItemDef, kItemDefCoin, x, 8);
  // The goal follows the width: column 37 in a stage of 40.
  Place(stage.m_ItemPlacements, MakeItemDef, kItemDefGoal, layout.width - 3, 12);
  if (fixture) AddContactFixtures(stage, fixture->contacts);
  // Comes after blocks, characters and items are all placed, so the fixture works on the filled
  // lists.
  if (fixture) ApplyPlayFixture(stage, *fixture);

  stage.m_Strings.clear();

  if (fixture && fixture->twoBackgrounds) {
    ResizeBackgroundList(stage.m_Backgrounds, 2);
    cBackgroundData& sky = stage.m_Backgrounds[0];
    sky.m_nKind = 0;
    sky.m_strPicture = kBackSkyPicture;
    sky.m_dSpeedX = 0.5;
    sky.m_dSpeedY = 0.5;
    cBackgroundData& hills = stage.m_Backgrounds[1];
    hills.m_nKind = 0;
    hills.m_strPicture = kBackHillsPicture;
    hills.m_dSpeedX = 1.0;
    hills.m_dSpeedY = 0.0;
    // A marked brick: the mark must show above the block.
    for (auto& b : stage.m_BlockPlacements)
      if (b.m_nPictureIndex == kChipBrick) {
        // The loop stops here, so one block at most carries the mark.
        b.m_nOverlayDisplay = 1;
        b.m_nOverlayChip = 1;
        break;
      }
  }
}

// A file for a version older than the program's: the members and lists
// that version stores, the trailer only from the version that has it.
bool SaveStageForVersion(cStageData& stage, const std::string& path, int32_t version) {
  stage.Validate();
  // The version is a global, so it is swapped just for the writing and put back below. Nothing may
  // return between the two, and a failed open passes through the restore as well.
  const int32_t saved = g_DataVersion;
  g_DataVersion = version;
  cDataFile* file = OpenDataFileWrite(path);
  bool ok = file != nullptr;
  if (ok) {
    // The qualified call writes the stage's own record alone; its lists follow by hand, and their
    // order is part of the file format.
    stage.cDataRecord::Save(file);
    WriteValueList(file, stage.m_ResultTotals);
    for (auto& rule : stage.m_OffscreenRules) rule.Save(file);
    WriteRecordList(file, stage.m_BlockPalette);
    WriteRecordList(file, stage.m_CharaPalette);
    WriteRecordList(file, stage.m_ItemPalette);
    // A placement list is a count, then a zero word ahead of each record, which is why it does not
    // go through WriteRecordList like the palettes.
    auto placements = [&](auto& list) {
      file->WriteU32(static_cast<uint32_t>(list.size()));
      for (auto& e : list) {
        file->WriteU32(0);
        e.Save(file);
      }
    };
    placements(stage.m_BlockPlacements);
    placements(stage.m_CharaPlacements);
    placements(stage.m_ItemPlacements);
    WriteRecordList(file, stage.m_Backgrounds);
    WriteRecordList(file, stage.m_Strings);
    if (version >= kStageTrailerSince) file->WriteU32(kStageTrailer);
    ok = CloseDataFile(file);
  }
  g_DataVersion = saved;
  return ok;
}

}  // namespace

bool WriteStages(const ProjectOptions& options, const StageSink& sink) {
  // Layouts are filled by position, the width and then lists of columns, so a list in the wrong
  // place still compiles but puts other things into the stage.
  const Layout test = {40,       {17, 18}, {8, 9, 10, 11, 24, 25, 26}, {}, {30},
                       {13, 28}, {21},     {8, 9, 10, 11, 25},         {}};
  const Layout second = {60,
                         {12, 13, 27, 28, 29, 44, 45},
                         {6, 7, 8, 20, 21, 22, 23, 36, 37, 38},
                         {27, 28, 29, 44, 45},
                         {16, 33, 50},
                         {10, 18, 25, 40, 48, 54},
                         {22, 35, 46},
                         {6, 7, 8, 21, 22, 37, 44, 45},
                         {4, 42}};
  const Layout challenge = {
      30, {10, 11, 20, 21}, {14, 15, 16}, {10, 11, 20, 21}, {}, {8, 17, 24}, {15}, {14, 15, 16}, {}};

  // Hands the sink a path and a writer, and the stage is built only when the sink calls that
  // writer. The writer captures locals by reference, so the sink has to call it before returning
  // and must not keep it.
  auto write = [&](const std::string& name, const Layout& layout, int revision, const ProjectOptions* fixture,
                   void (*build)(cStageData&) = nullptr) {
    const std::string path = StageRevisionPath(name, revision);
    return sink(path, [&](const std::string& stored) {
      cStageData stage;
      BuildStage(stage, layout, options, fixture);
      if (build) build(stage);
      const int32_t version = fixture ? fixture->stageVersion : kCurrentDataVersion;
      // The body size depends on which members are registered, so the file's version is registered
      // for the measurement and the program's own version right after it. The result is the offset
      // just past the stage's body: a body of 200 bytes gives 204.
      stage.RegisterMembers(version);
      const uint64_t firstCount = 4 + BodyBytes(stage);
      stage.RegisterMembers(g_DataVersion);
      bool ok = version == kCurrentDataVersion ? stage.SaveFile(stored)
                                               : SaveStageForVersion(stage, stored, version);
      if (!ok || !fixture) return ok;
      // Overwrites the word that follows the stage's body with a count of almost 2^32.
      if (fixture->countBomb) ok = PatchWord(stored, static_cast<int64_t>(firstCount), 0xFFFFFFF0u);
      if (ok && fixture->badTrailer) ok = PatchWord(stored, -4, kStageTrailer + 1);
      // The cut comes last because the trailer is addressed from the end of the file; after a cut
      // the last four bytes would be other data. 0 is a real length here, and a negative value
      // means no cut.
      if (ok && fixture->truncateStage >= 0) ok = CutFile(stored, fixture->truncateStage);
      return ok;
    });
  };

  for (size_t i = 0; i < options.revisions.size(); ++i) {
    // A flat stage keeps just the width, and the pit, spike and slime columns count only together
    // with it. A pit is two columns wide: column 5 opens 5 and 6.
    Layout layout = test;
    if (options.flatStage) layout = Layout{test.width, {}, {}, {}, {}, {}, {}, {}, {}};
    if (options.flatStage && options.pitColumn >= 0) layout.gaps = {options.pitColumn, options.pitColumn + 1};
    if (options.flatStage && options.spikeColumn >= 0) layout.spikes = {options.spikeColumn};
    if (options.flatStage && options.slimeColumn >= 0) layout.slimes = {options.slimeColumn};
    if (options.stageWidth > 0) layout.width = options.stageWidth;
    // Grows with the position in the list, not with the revision number: 40, 50, 60 and so on, so
    // revisions can be told apart by width. A stageWidth replaces the 40 before this is added.
    layout.width += static_cast<int32_t>(10 * i);
    // Only the test stage passes the options as its fixture as well. A failure ends the run and
    // leaves the files written so far in place.
    if (!write(kTestStage, layout, options.revisions[i], &options)) return false;
  }
  if (!write(kSecondStage, second, 1, nullptr) || !write(kChallengeStage, challenge, 1, nullptr))
    return false;
  // The small map reuses the challenge layout under two more names and leaves out the demo stages.
  if (options.smallMap)
    return write(kChallengeStage2, challenge, 1, nullptr) && write(kChallengeStage3, challenge, 1, nullptr);
  // A demo's build function, when it has one, runs on the finished stage just before saving, so it
  // can change anything the layout produced.
  for (const DemoStage& demo : DemoStages())
    if (!write(demo.path, demo.layout, 1, nullptr, demo.build)) return false;
  return true;
}

}  // namespace mkproject
