// Items in play: their command lists, the hero's pick-up, placement and the
// run-time summons of blocks, characters and items.
#include <gtest/gtest.h>

#include <memory>

#include "flows/commands/command_routines.h"
#include "flows/commands/command_tables.h"
#include "play/item_apply.h"
#include "play/placement.h"
#include "project/command_kinds.h"
#include "project/common_palette.h"
#include "stage_run_fixture.h"

namespace {

// A probe in the table slot of one item command kind: counts its runs and
// does what the test asks.
struct cProbe {
  int32_t runs = 0;
  int32_t hpAfter = 1;  // the hero's HP after it ran; 1 leaves it
  int32_t result = 0;
  std::vector<cCommandData>* recurse = nullptr;  // a list it runs inside itself
};
cProbe g_Probe;

int32_t ProbeHandler(cPlayContext&, cCharaBase* chara, cCommandData*) {
  ++g_Probe.runs;
  if (g_Probe.hpAfter != 1) chara->m_nHp = g_Probe.hpAfter;
  if (g_Probe.recurse) chara->RunCommandList(*g_Probe.recurse);
  return g_Probe.result;
}

cCommandData ItemCommand(int32_t kind) {
  cCommandData c;
  c.m_nCategory = 1;
  c.m_nKind = static_cast<uint8_t>(kind);
  c.m_Params.assign(4, 0);
  return c;
}

class ItemsTest : public StageRunTest {
 protected:
  cItemCommandHandler saved = nullptr;
  void SetUp() override {
    StageRunTest::SetUp();
    g_Probe = cProbe{};
    saved = g_ItemCommandHandlers[kItemCmdGameWait];
    g_ItemCommandHandlers[kItemCmdGameWait] = ProbeHandler;
  }
  void TearDown() override {
    g_ItemCommandHandlers[kItemCmdGameWait] = saved;
    g_CommonPalette.m_Blocks.clear();
    StageRunTest::TearDown();
  }
  cPlayer& Hero() { return g_Players.front(); }
  void Start() { ASSERT_TRUE(SetStage(scene, false, false)); }
  // An item of the stage on the hero's cell.
  static void PlaceItemOnHero(int8_t mode) {
    cItemData item;
    item.m_nPictureIndex = 3;
    item.m_nTakeMode = mode;
    item.m_nCellX = 2;
    item.m_nCellY = 12;
    item.m_Commands.push_back(ItemCommand(kItemCmdGameWait));
    g_StageData.m_ItemPlacements.push_back(item);
  }
};

TEST_F(ItemsTest, CommandListsStopAtAClearOrWhenTheHpRunsOut) {
  struct Row {
    const char* name;
    int32_t commands;  // probes in the list
    int32_t hpBefore;
    int32_t hpAfter;
    int32_t result;  // of each probe
    int32_t expected;
    int32_t runs;
  };
  const Row rows[] = {
      {"empty list", 0, 10, 1, 0, 0, 0},
      {"empty list, no HP", 0, 0, 1, 0, 2, 0},
      {"runs through", 3, 10, 1, 0, 0, 3},
      {"no HP before: the first command still runs", 3, 0, 1, 0, 2, 1},
      {"HP brought to 0 stops at once", 3, 10, 0, 0, 2, 1},
      {"a clear stops the list", 3, 10, 1, 1, 1, 1},
  };
  Start();
  for (const Row& row : rows) {
    g_Probe = cProbe{};
    g_Probe.hpAfter = row.hpAfter;
    g_Probe.result = row.result;
    std::vector<cCommandData> list(static_cast<size_t>(row.commands), ItemCommand(kItemCmdGameWait));
    Hero().m_nHp = row.hpBefore;
    EXPECT_EQ(Hero().RunCommandList(list), row.expected) << row.name;
    EXPECT_EQ(g_Probe.runs, row.runs) << row.name;
  }
}

TEST_F(ItemsTest, AListThatRunsItselfStopsAtTheDepthLimit) {
  Start();
  std::vector<cCommandData> list{ItemCommand(kItemCmdGameWait)};
  g_Probe.recurse = &list;
  Hero().m_nHp = 10;
  EXPECT_EQ(Hero().RunCommandList(list), 0);
  EXPECT_EQ(g_Probe.runs, kMaxItemListDepth);
}

TEST_F(ItemsTest, AFlowChangeWaitsWhileTheHerosFlowsAreStepped) {
  Start();
  cCommandData change = ItemCommand(kItemCmdFlowChange);
  change.m_Flows.resize(1);
  const size_t before = Hero().m_Flows.size();
  scene.m_pCurChara = &Hero();
  ExecFlowChange(scene, &Hero(), &change);
  EXPECT_EQ(Hero().m_Flows.size(), before);
  ASSERT_EQ(Hero().m_PendingFlowChanges.size(), 1u);
  scene.ClearCurrent();
  Hero().OnFlowStepsDone();
  EXPECT_EQ(Hero().m_Flows.size(), before + 1);
  EXPECT_TRUE(Hero().m_PendingFlowChanges.empty());
  // Outside the hero's pass it takes effect at once; delete of ID 0 removes all.
  ExecFlowChange(scene, &Hero(), &change);
  EXPECT_EQ(Hero().m_Flows.size(), before + 2);
  change.m_Params[0] = 2;
  ExecFlowChange(scene, &Hero(), &change);
  EXPECT_TRUE(Hero().m_Flows.empty());
}

// The hero's own flow takes an item whose list changes the hero's flows:
// the change waits for the pass to end, so the running flow is neither
// moved nor freed under its step, whatever the change does to the list.
TEST_F(ItemsTest, AFlowChangeFromTheHerosOwnFlowLandsAfterThePass) {
  struct Row {
    const char* name;
    int32_t mode;
    int32_t id;
    std::vector<int32_t> idsAfter;
  };
  const Row rows[] = {
      {"add: the list the pass walks grows", 0, 0, {1, 2}},
      {"replace the running flow", 1, 1, {2}},
      {"delete every flow", 2, 0, {}},
  };
  for (const Row& row : rows) {
    cFlowData arriving;
    arriving.m_nID = 2;
    arriving.m_nTrigger = 5;  // never fired here
    cCommandData change = ItemCommand(kItemCmdFlowChange);
    change.m_Params[0] = row.mode;
    change.m_Params[1] = row.id;
    change.m_Flows = {arriving};
    cItemData item;
    item.m_Commands = {change};
    g_CommonPalette.m_Items = {item};

    cFlowData own;
    own.m_nID = 1;
    own.m_nTrigger = kTriggerAlways;
    cCommandData take;
    take.m_nKind = kCmdGetItem;
    take.m_Params = {0, 0};  // the common palette's first item
    own.m_Commands = {take};
    g_StageData.m_CharaPlacements[0].m_Flows = {own};
    Start();
    ASSERT_EQ(Hero().m_Flows.size(), 1u) << row.name;

    StepPlay();
    std::vector<int32_t> ids;
    for (const cFlowInstance& f : Hero().m_Flows) ids.push_back(f.m_pFlow ? f.m_pFlow->m_nID : -1);
    EXPECT_EQ(ids, row.idsAfter) << row.name;
    EXPECT_TRUE(Hero().m_PendingFlowChanges.empty()) << row.name;
  }
  g_CommonPalette.m_Items.clear();
}

TEST_F(ItemsTest, ModeZeroIsTakenOnce) {
  PlaceItemOnHero(kPickUpTaken);
  Start();
  ASSERT_EQ(g_ItemList.size(), 1u);
  for (int i = 0; i < 5; ++i) StepPlay();
  EXPECT_EQ(g_Probe.runs, 1);
  EXPECT_TRUE(g_ItemList.empty());
}

TEST_F(ItemsTest, ModeOneAppliesOncePerTouchAndAgainAfterLeaving) {
  PlaceItemOnHero(kPickUpOnce);
  Start();
  for (int i = 0; i < 5; ++i) StepPlay();
  EXPECT_EQ(g_Probe.runs, 1);
  ASSERT_EQ(g_ItemList.size(), 1u);
  cItem& item = *g_ItemList.At(0);
  const double x = item.m_dX;
  item.m_dX += 200;
  item.m_dRight += 200;
  StepPlay();
  EXPECT_TRUE(Hero().m_Contacts.empty());
  item.m_dX = x;
  item.m_dRight = x + item.m_nW - 1;
  for (int i = 0; i < 3; ++i) StepPlay();
  EXPECT_EQ(g_Probe.runs, 2);
}

TEST_F(ItemsTest, ModeTwoAndHeldItemsAreNeverTaken) {
  PlaceItemOnHero(kPickUpNever);
  PlaceItemOnHero(kPickUpTaken);
  Start();
  ASSERT_EQ(g_ItemList.size(), 2u);
  g_ItemList.At(1)->m_bHeld = 1;
  for (int i = 0; i < 3; ++i) StepPlay();
  EXPECT_EQ(g_Probe.runs, 0);
  EXPECT_EQ(g_ItemList.size(), 2u);
  // Graphic 0 is no item: applying it does nothing.
  cItem none;
  none.m_bAppeared = 1;
  none.m_ItemData.m_Commands.push_back(ItemCommand(kItemCmdGameWait));
  EXPECT_EQ(ApplyHitEffect(scene, &none, &Hero()), 0);
  EXPECT_EQ(g_Probe.runs, 0);
}

TEST_F(ItemsTest, ItemInitDefaultsAndZoom) {
  Start();
  cItemData d;
  d.m_nPictureIndex = 5;
  d.m_nSize = 0;
  cItem held;
  held.Init(7, d, true);
  EXPECT_EQ(held.m_bAppeared, 1);
  EXPECT_EQ(held.Zoom(), 1);
  EXPECT_EQ(held.m_nDrawOffX, 16 - g_StageData.m_ItemSize[0] / 2);
  EXPECT_EQ(held.m_bFloating, 1);
  held.m_dY = 400;
  held.AdjustYForZoom(3, 1);
  EXPECT_DOUBLE_EQ(held.m_dY, 400 - 2 * (held.m_nBaseH + held.m_nBaseDrawOffY));
}

TEST_F(ItemsTest, CopiesOfAPlacedCharacterTakeOffsetsAndOnlyKeptOnesTakeIds) {
  cCharaData c;
  c.m_nCellX = 10;
  c.m_nCellY = 5;
  c.m_nCarriedItem = -1;
  c.m_nGroup6Value = 2;
  c.m_nSpawnXStep = 64;
  g_StageData.m_CharaPlacements.push_back(c);
  c.m_nCellX = 38;  // its copies step past the stage's right edge
  g_StageData.m_CharaPlacements.push_back(c);
  Start();
  ASSERT_EQ(g_CharaList.size(), 4u);
  EXPECT_DOUBLE_EQ(g_CharaList.At(1)->m_dX - g_CharaList.At(0)->m_dX, 64);
  EXPECT_EQ(g_CharaList.At(3)->m_nKey, 4);
  EXPECT_EQ(run.m_nNextCharaId, 5);
}

// A summon definition with the block mode and refuse options.
cEdShot BlockSummon(int8_t mode, int8_t refuseHero) {
  cEdShot d;
  d.m_nShot53 = mode;
  d.m_nShot54 = refuseHero;
  return d;
}

TEST_F(ItemsTest, BlockSummonModesAndProtection) {
  Start();
  g_CommonPalette.m_Blocks.assign(1, cBlockData{});
  g_CommonPalette.m_Blocks[0].m_nPictureIndex = 0;
  cBlockData stone;
  stone.m_nPictureIndex = 7;
  struct Row {
    const char* name;
    int8_t mode;
    int16_t before;  // picture of the cell's block, 0 empty
    int8_t protect;
    int32_t option;  // the project's protect-every-cell switch
    int16_t after;
  };
  const Row rows[] = {
      {"summon into an empty cell", 0, 0, 0, 0, 7},
      {"erase", 1, 5, 0, 0, 0},
      {"toggle a block away", 2, 5, 0, 0, 0},
      {"toggle into an empty cell", 2, 0, 0, 0, 7},
      {"unknown mode", 3, 5, 0, 0, 5},
      {"protected and visible", 0, 5, 1, 0, 5},
      {"protected, every cell guarded", 0, 0, 1, 1, 0},
      {"protected but invisible is overwritten", 0, 0, 1, 0, 7},
  };
  const double x = 20 * 32, y = 15 * 32;  // cell (20, 15)
  for (const Row& row : rows) {
    cMapCell& cell = g_BlockMap.Write(20, 15);
    cell.m_Block = cBlockData{};
    cell.m_Block.m_nPictureIndex = row.before;
    cell.m_Block.m_bProtected = row.protect;
    g_SystemData.m_bCompat637 = row.option;
    run.m_SummonedCells.clear();
    SummonBlock(scene, x, y, BlockSummon(row.mode, 0), stone);
    EXPECT_EQ(g_BlockMap.At(20, 15).m_Block.m_nPictureIndex, row.after) << row.name;
  }
  g_SystemData.m_bCompat637 = 0;
  // Two blocks of one toggle summon on one cell toggle it once.
  run.m_SummonedCells.clear();
  g_BlockMap.Write(20, 15).m_Block = cBlockData{};
  SummonBlock(scene, x, y, BlockSummon(2, 0), stone);
  SummonBlock(scene, x + 10, y, BlockSummon(2, 0), stone);
  EXPECT_EQ(g_BlockMap.At(20, 15).m_Block.m_nPictureIndex, 7);
  // The nearest cell to the top-left corner: 15.4 rounds down, 15.5 up.
  SummonBlock(scene, x + 15.5, y, BlockSummon(0, 0), stone);
  EXPECT_EQ(g_BlockMap.At(21, 15).m_Block.m_nPictureIndex, 7);
}

TEST_F(ItemsTest, ABlockOverTheHeroGivesGraceOrIsRefused) {
  Start();
  cPlayer& hero = Hero();
  const double x = TruncToInt(hero.m_dX) & ~31, y = TruncToInt(hero.m_dY) & ~31;
  const int16_t before = g_BlockMap.At(TruncToInt(x) >> 5, TruncToInt(y) >> 5).m_Block.m_nPictureIndex;
  cBlockData stone;
  stone.m_nPictureIndex = 7;
  SummonBlock(scene, x, y, BlockSummon(0, 1), stone);
  EXPECT_EQ(g_BlockMap.At(TruncToInt(x) >> 5, TruncToInt(y) >> 5).m_Block.m_nPictureIndex, before);
  EXPECT_EQ(hero.m_nCountdown, 2);
  hero.m_nCountdown = 0;
  SummonBlock(scene, x, y, BlockSummon(0, 0), stone);
  EXPECT_EQ(g_BlockMap.At(TruncToInt(x) >> 5, TruncToInt(y) >> 5).m_Block.m_nPictureIndex, 7);
  EXPECT_EQ(hero.m_nCountdown, 2);
}

TEST_F(ItemsTest, SummonedCharactersInBlocksOrOutsideAreNotKept) {
  Start();
  cCharaData c;
  c.m_nGroup6Value = 1;
  cEdShot def;
  def.m_nShot39 = 1;    // timed
  def.m_nOffsetY = 10;  // one second
  // In the air: both copies kept, timed, in their group, joining after the walk.
  {
    cObjectList<cChara>::cPass pass(g_CharaList);
    SummonChara(scene, 20 * 32, 11 * 32, 1, 0, def, c);
    EXPECT_TRUE(g_CharaList.empty());
  }
  ASSERT_EQ(g_CharaList.size(), 2u);
  EXPECT_EQ(g_CharaList.At(0)->m_nLifetime, 10 * 6 * g_StageData.m_nSubSteps);
  EXPECT_EQ(run.m_CharaGroups[1].size(), 2u);  // the two, in the list of their side
  // In the ground row: removed at once, no id taken.
  const int32_t next = run.m_nNextCharaId;
  SummonChara(scene, 20 * 32, 23 * 32, 1, 0, def, c);
  // Past the stage: not created.
  SummonChara(scene, 5, 5, 1, 0, def, c);
  EXPECT_EQ(g_CharaList.size(), 2u);
  EXPECT_EQ(run.m_nNextCharaId, next);
}

TEST_F(ItemsTest, HostileListsAndSummonStormsEndWithoutCrashing) {
  PlaceItemOnHero(kPickUpOnce);
  Start();
  // The item's own list runs the item's list again, without end.
  cItem& item = *g_ItemList.At(0);
  g_Probe.recurse = &item.m_ItemData.m_Commands;
  cCharaData c;
  cEdShot def;
  {
    cObjectList<cChara>::cPass pass(g_CharaList);
    for (int i = 0; i < 10000; ++i) SummonChara(scene, 45 * 32 + (i % 300), 11 * 32, 1, 0, def, c);
  }
  EXPECT_EQ(g_CharaList.size(), kMaxLiveCharas);
  for (int i = 0; i < 600; ++i) StepPlay();
  EXPECT_LE(g_CharaList.size(), kMaxLiveCharas);
  EXPECT_GT(g_Probe.runs, 0);
}

}  // namespace
