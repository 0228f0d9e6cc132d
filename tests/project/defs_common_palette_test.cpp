// The common palette file and the palette list readers.
#include "defs_fixtures.h"
#include "project/command_kinds.h"

namespace defs_test {
namespace {

using CommonPaletteTest = DefsTest;

constexpr char kFile[] = "palette.cplt4";

void ExpectDefaultBlock(const cBlockData& b) {
  EXPECT_EQ(b.m_Name, "");
  EXPECT_EQ(b.m_nPictureIndex, 0);
  EXPECT_EQ(b.m_nPassSide, -1);
  EXPECT_EQ(b.m_InheritFlags, std::vector<uint8_t>(11, 0));
}

TEST_F(CommonPaletteTest, EmptyFileLoadsTwoEntriesInEachList) {
  const Bytes empty = {0xE8, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  kvtest::WriteBytes(kFile, empty);
  ASSERT_TRUE(g_CommonPalette.LoadFile(kFile));
  ASSERT_EQ(g_CommonPalette.m_Blocks.size(), 2u);
  ASSERT_EQ(g_CommonPalette.m_Charas.size(), 2u);
  ASSERT_EQ(g_CommonPalette.m_Items.size(), 2u);
  for (const auto& b : g_CommonPalette.m_Blocks) ExpectDefaultBlock(b);
  for (const auto& c : g_CommonPalette.m_Charas) {
    EXPECT_EQ(c.m_nHitPoints, 10);
    EXPECT_EQ(c.m_InheritFlags.size(), 37u);
  }
  for (const auto& i : g_CommonPalette.m_Items) EXPECT_EQ(i.m_nPictureKind, 2);

  // Written back it holds the two entries of each list.
  ASSERT_TRUE(g_CommonPalette.SaveFile("again.cplt4"));
  cDataFile* file = OpenDataFileRead("again.cplt4");
  ASSERT_NE(file, nullptr);
  uint32_t members = 9, strings = 9, blocks = 0;
  file->ReadU32(&members);
  file->ReadU32(&strings);
  file->ReadU32(&blocks);
  CloseDataFile(file);
  EXPECT_EQ(members, 0u);
  EXPECT_EQ(strings, 0u);
  EXPECT_EQ(blocks, 2u);
}

// Entry 0 is the built-in empty entry: its members go back to the defaults,
// its cell and lists stay.
TEST_F(CommonPaletteTest, EntryZeroIsResetButKeepsItsLists) {
  cBlockData b;
  b.m_Name = "named";
  b.m_nPictureIndex = 4;
  b.m_nHit = 2;
  b.m_nCellX = 6;
  b.m_Conditions = {Condition(1, 1), Condition(2, 2)};
  cCharaData c;
  c.m_Name = "hero";
  c.m_nHitPoints = 50;
  c.m_nCarriedItem = 3;
  c.m_Flows = {FlowWithCommand(1)};
  ASSERT_TRUE(WriteRawPalette(kFile, 744, {b}, {c}, {}));
  ASSERT_TRUE(g_CommonPalette.LoadFile(kFile));

  ASSERT_EQ(g_CommonPalette.m_Blocks.size(), 2u);
  const cBlockData& zero = g_CommonPalette.m_Blocks[0];
  ExpectDefaultBlock(zero);
  EXPECT_EQ(zero.m_nHit, 0);  // the check: no picture, no hit
  EXPECT_EQ(zero.m_nCellX, 6);
  EXPECT_EQ(zero.m_Conditions.size(), 2u);
  ExpectDefaultBlock(g_CommonPalette.m_Blocks[1]);
  EXPECT_TRUE(g_CommonPalette.m_Blocks[1].m_Conditions.empty());

  const cCharaData& chara = g_CommonPalette.m_Charas[0];
  EXPECT_EQ(chara.m_Name, "");
  EXPECT_EQ(chara.m_nHitPoints, 10);
  EXPECT_EQ(chara.m_nCarriedItem, 0);
  EXPECT_EQ(chara.m_Flows.size(), 1u);
  EXPECT_EQ(g_CommonPalette.m_Items.size(), 2u);
}

// Lists are read in place: a source before the entry is loaded, one after it
// (or the entry itself) is what stands there at that moment.
TEST_F(CommonPaletteTest, InheritanceInsideTheListBeingRead) {
  std::vector<cCharaData> charas(7);
  charas[2].m_nHitPoints = 77;
  charas[2].m_Name = "two";
  charas[5].m_nHitPoints = 55;
  charas[5].m_Name = "five";
  const struct {
    size_t entry;
    int16_t source;
  } links[] = {{3, 5}, {4, 2}, {6, 6}, {1, 6}};
  for (const auto& link : links) {
    charas[link.entry].m_nSourcePalette = 1;
    charas[link.entry].m_nSourceEntry = link.source;
    charas[link.entry].m_InheritFlags[0] = 1;   // name
    charas[link.entry].m_InheritFlags[23] = 1;  // hit points
  }
  charas[6].m_nHitPoints = 66;
  charas[6].m_Name = "six";
  ASSERT_TRUE(WriteRawPalette(kFile, 744, {}, charas, {}));
  ASSERT_TRUE(g_CommonPalette.LoadFile(kFile));
  const auto& list = g_CommonPalette.m_Charas;
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[3].m_nHitPoints, 10);  // entry 5 was still a default
  EXPECT_EQ(list[3].m_Name, "");
  EXPECT_EQ(list[4].m_nHitPoints, 77);
  EXPECT_EQ(list[4].m_Name, "two");
  EXPECT_EQ(list[6].m_nHitPoints, 66);  // from itself: its own values
  EXPECT_EQ(list[6].m_Name, "six");
  EXPECT_EQ(list[1].m_nHitPoints, 10);  // entry 6 was not loaded yet
  EXPECT_EQ(list[5].m_nHitPoints, 55);
  // The links are gone; the values stay.
  for (const auto& c : list)
    for (uint8_t flag : c.m_InheritFlags) EXPECT_EQ(flag, 0);
  EXPECT_EQ(list[3].m_nSourcePalette, 1);
  EXPECT_EQ(list[3].m_nSourceEntry, 5);
}

TEST_F(CommonPaletteTest, EntriesReadTheStagePaletteAsItStands) {
  UseStagePalette();
  m_StageBlocks.resize(2);
  m_StageBlocks[1].m_Name = "stage block";
  std::vector<cBlockData> blocks(3);
  blocks[1].m_nSourcePalette = 2;
  blocks[1].m_nSourceEntry = 1;
  blocks[1].m_InheritFlags[0] = 1;
  blocks[2].m_nSourcePalette = 2;
  blocks[2].m_nSourceEntry = 2;  // past the stage list
  blocks[2].m_InheritFlags[0] = 1;
  ASSERT_TRUE(WriteRawPalette(kFile, 744, blocks, {}, {}));
  ASSERT_TRUE(g_CommonPalette.LoadFile(kFile));
  EXPECT_EQ(g_CommonPalette.m_Blocks[1].m_Name, "stage block");
  EXPECT_EQ(g_CommonPalette.m_Blocks[1].m_nSourcePalette, 2);
  EXPECT_EQ(g_CommonPalette.m_Blocks[2].m_Name, "");
  EXPECT_EQ(g_CommonPalette.m_Blocks[2].m_nSourcePalette, 0);
  EXPECT_EQ(g_CommonPalette.m_Blocks[2].m_nSourceEntry, 2);  // kept by the inheritance
}

TEST_F(CommonPaletteTest, BlockItemReferencesAreCheckedAgainstTheItemList) {
  std::vector<cBlockData> blocks(3);
  blocks[1].m_nPictureIndex = 1;
  blocks[1].m_nItemPalette = 1;
  blocks[1].m_nItemEntry = 3;  // the item count
  blocks[2].m_nPictureIndex = 1;
  blocks[2].m_nItemPalette = 1;
  blocks[2].m_nItemEntry = 2;
  ASSERT_TRUE(WriteRawPalette(kFile, 744, blocks, {}, std::vector<cItemData>(3)));
  ASSERT_TRUE(g_CommonPalette.LoadFile(kFile));
  EXPECT_EQ(g_CommonPalette.m_Blocks[1].m_nItemPalette, 0);
  EXPECT_EQ(g_CommonPalette.m_Blocks[1].m_nItemEntry, 0);
  EXPECT_EQ(g_CommonPalette.m_Blocks[2].m_nItemPalette, 1);
  EXPECT_EQ(g_CommonPalette.m_Blocks[2].m_nItemEntry, 2);
  // The command checks learn the sizes of the palettes.
  EXPECT_EQ(g_CommandRefCounts.m_nPaletteBlocks[0], 3);
  EXPECT_EQ(g_CommandRefCounts.m_nPaletteItems[0], 3);
  EXPECT_EQ(g_CommandRefCounts.m_nPaletteCharas[0], 2);
}

// At start-up the common palette is read while the stage palettes hold their
// one empty entry: a summon or get-item command aimed into the stage palette
// is put on entry 1, which every loaded stage has, not on the empty entry.
TEST_F(CommonPaletteTest, StageReferencesCheckedAtStartUpPointAtEntryOne) {
  UseStagePalette();
  cFlowData flow = FlowWithCommand(1);
  cCommandData& summon = flow.m_Commands[0];
  summon.m_nKind = kCmdSummonChara;
  NewShotDefinition(summon.m_pShot);
  summon.m_pShot->m_nSummonPalette = 1;  // the stage's
  summon.m_pShot->m_nSummonEntry = 3;
  cCommandData getItem;
  getItem.m_nKind = kCmdGetItem;
  getItem.m_Params = {1, 2};  // the stage's item 2
  flow.m_Commands.push_back(getItem);
  cItemData item;
  cCommandData itemGet;
  itemGet.m_nCategory = 1;
  itemGet.m_nKind = kItemCmdGetItem;
  itemGet.m_Params = {1, 4};
  item.m_Commands.push_back(itemGet);
  std::vector<cCharaData> charas(2);
  charas[1].m_Flows = {flow};
  ASSERT_TRUE(WriteRawPalette(kFile, 744, {}, charas, {cItemData(), item}));
  ASSERT_TRUE(g_CommonPalette.LoadFile(kFile));
  const auto& commands = g_CommonPalette.m_Charas[1].m_Flows.at(0).m_Commands;
  ASSERT_EQ(commands.size(), 2u);
  ASSERT_TRUE(commands[0].m_pShot);
  EXPECT_EQ(commands[0].m_pShot->m_nSummonPalette, 1);
  EXPECT_EQ(commands[0].m_pShot->m_nSummonEntry, 1);
  EXPECT_EQ(commands[1].m_Params.at(0), 1);
  EXPECT_EQ(commands[1].m_Params.at(1), 1);
  const auto& held = g_CommonPalette.m_Items[1].m_Commands;
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].m_Params.at(1), 1);
}

TEST_F(CommonPaletteTest, SavedPaletteReadsBackToTheSameBytes) {
  g_CommonPalette.m_Blocks.resize(3);
  g_CommonPalette.m_Blocks[2].m_Name = "岩";
  g_CommonPalette.m_Blocks[2].m_nPictureIndex = 12;
  g_CommonPalette.m_Charas.resize(2);
  g_CommonPalette.m_Charas[1].m_Flows = {FlowWithCommand(2)};
  g_CommonPalette.m_Items.resize(4);
  g_CommonPalette.m_Items[3].m_nTakeSound = 2;
  ASSERT_TRUE(g_CommonPalette.SaveFile("a.cplt4"));
  g_CommonPalette = cCommonPalette();
  ASSERT_TRUE(g_CommonPalette.LoadFile("a.cplt4"));
  EXPECT_EQ(g_CommonPalette.m_Blocks.size(), 3u);
  EXPECT_EQ(g_CommonPalette.m_Blocks[2].m_Name, "岩");
  EXPECT_EQ(g_CommonPalette.m_Items.size(), 4u);
  ASSERT_TRUE(g_CommonPalette.SaveFile("b.cplt4"));
  EXPECT_EQ(kvtest::ReadBytes("a.cplt4"), kvtest::ReadBytes("b.cplt4"));
}

// A damaged file fails the load and leaves a palette that can be used.
TEST_F(CommonPaletteTest, DamagedFilesFailAndLeaveAUsablePalette) {
  ASSERT_TRUE(WriteRawPalette(kFile, 744, std::vector<cBlockData>(4), std::vector<cCharaData>(3), {}));
  Bytes whole = kvtest::ReadBytes(kFile);

  Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  kvtest::WriteBytes("cut.cplt4", cut);
  EXPECT_FALSE(g_CommonPalette.LoadFile("cut.cplt4"));
  EXPECT_GE(g_CommonPalette.m_Blocks.size(), 2u);
  EXPECT_GE(g_CommonPalette.m_Charas.size(), 2u);
  EXPECT_GE(g_CommonPalette.m_Items.size(), 2u);

  Bytes huge = whole;
  huge[12] = 0xFF, huge[13] = 0xFF, huge[14] = 0xFF, huge[15] = 0x7F;  // block count
  kvtest::WriteBytes("huge.cplt4", huge);
  g_CommonPalette = cCommonPalette();
  EXPECT_FALSE(g_CommonPalette.LoadFile("huge.cplt4"));
  EXPECT_EQ(g_CommonPalette.m_Blocks.size(), 2u);

  Bytes members = whole;
  members[4] = 1;  // a member count the palette has no member for
  kvtest::WriteBytes("members.cplt4", members);
  EXPECT_FALSE(g_CommonPalette.LoadFile("members.cplt4"));
  EXPECT_GE(g_CommonPalette.m_Blocks.size(), 2u);

  EXPECT_FALSE(g_CommonPalette.LoadFile("missing.cplt4"));
}

}  // namespace
}  // namespace defs_test
