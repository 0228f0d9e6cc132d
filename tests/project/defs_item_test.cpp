// Item definitions: stored body, checks, palette look-up, commands.
#include "defs_fixtures.h"
#include "project/command_kinds.h"

namespace defs_test {
namespace {

using ItemTest = DefsTest;

TEST_F(ItemTest, FreshItemBody) {
  cItemData item;
  EXPECT_EQ(item.m_nPictureKind, 2);
  EXPECT_EQ(item.m_bShowWhenTaken, 1);
  EXPECT_EQ(item.m_nSize, 1);
  EXPECT_EQ(item.m_nGroup5Value, 6);
  // This goes through the real save, so the defaults above must also pass the save-time checks
  // unchanged.
  ASSERT_TRUE(item.SaveFile("i.dat"));
  Bytes bytes = kvtest::ReadBytes("i.dat");
  // head, u32 17, 24 bytes, u32 1, empty name, cell, 13 flags, no conditions,
  // no commands
  ASSERT_EQ(bytes.size(), 4u + 4 + 24 + 4 + 4 + 4 + 4 + 13 + 4 + 4);
  // Byte 4 is the low byte of the member count, right after the four-byte head.
  EXPECT_EQ(bytes[4], 17);
  const Bytes plain(bytes.begin() + 8, bytes.begin() + 32);
  // The only bytes that are not zero are the defaults checked above: 2 at offset 11 is the picture
  // kind, 6 at offset 14 is m_nGroup5Value, and the ones at 19 and 21 are the size and the
  // show-when-taken flag.
  const Bytes expectedPlain = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 6, 0, 0, 0, 0, 1, 0, 1, 0, 0};
  EXPECT_EQ(plain, expectedPlain);
  const Bytes tail(bytes.end() - 8, bytes.end());
  EXPECT_EQ(tail, Bytes(8, 0));
}

TEST_F(ItemTest, ChecksRepairSizeAndTakeSound) {
  const struct {
    const char* what;
    int8_t size;
    int16_t sound;
    int8_t sizeAfter;
    int16_t soundAfter;
  } rows[] = {
      {"size 0", 0, 0, 1, 0},
      {"size -3 (FD)", -3, 0, 1, 0},
      {"size 4 stays", 4, 0, 4, 0},
      {"take sound at the sound count", 1, 4, 1, 0},
      {"last take sound stays", 1, 3, 1, 3},
      {"negative take sound", 1, -2, 1, 0},
  };
  // The fixture sets four sounds, so 0 to 3 are valid and 4 is the first to be reset to 0. The
  // faulty values are stored through RoundTrip, because SaveFile would validate them before
  // writing.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cItemData stored;
    stored.m_nSize = row.size;
    stored.m_nTakeSound = row.sound;
    cItemData loaded = RoundTrip("i.dat", 744, stored);
    EXPECT_EQ(loaded.m_nSize, row.sizeAfter);
    EXPECT_EQ(loaded.m_nTakeSound, row.soundAfter);
  }
}

TEST_F(ItemTest, ReadsBackCommandsAndCell) {
  cItemData stored;
  stored.m_Name = "コイン";
  stored.m_nCellX = 12;
  stored.m_nCellY = 13;
  stored.m_nTakeMode = 2;
  stored.m_Commands.resize(2);
  // Only the second command differs from the default, so a lost or swapped command shows.
  stored.m_Commands[1].m_nCategory = 1;
  stored.m_Conditions = {Condition(4, 4)};
  ASSERT_TRUE(stored.SaveFile("i.dat"));
  cItemData loaded;
  ASSERT_TRUE(loaded.LoadFile("i.dat"));
  EXPECT_EQ(loaded.m_Name, stored.m_Name);
  EXPECT_EQ(loaded.m_nCellX, 12);
  EXPECT_EQ(loaded.m_nCellY, 13);
  EXPECT_EQ(loaded.m_nTakeMode, 2);
  ASSERT_EQ(loaded.m_Commands.size(), 2u);
  EXPECT_EQ(loaded.m_Commands[1].m_nCategory, 1);
  EXPECT_EQ(loaded.m_Conditions.size(), 1u);
}

TEST_F(ItemTest, PaletteItemLookUp) {
  g_CommonPalette.m_Items.assign(3, cItemData());
  UseStagePalette();
  const struct {
    int32_t palette, index;
    const cItemData* expected;
  } rows[] = {
      {1, 0, &g_CommonPalette.m_Items[0]},
      {1, 2, &g_CommonPalette.m_Items[2]},
      {1, 3, nullptr},
      {1, -1, nullptr},
      {2, 0, &m_StageItems[0]},
      {2, 1, nullptr},
      {0, 0, nullptr},
      {3, 0, nullptr},
  };
  // Addresses are compared, not contents: the look-up must return the entry in the live list and
  // not a copy. The stage list has one entry, so index 1 is already out of range there.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.palette) + "," + std::to_string(row.index));
    EXPECT_EQ(GetPaletteItem(row.palette, row.index), row.expected);
  }
  // The fixture's stage items still exist here; only the registration is gone, and that alone must
  // make palette 2 empty.
  SetStagePaletteLists({});
  EXPECT_EQ(GetPaletteItem(2, 0), nullptr);
}

TEST_F(ItemTest, CommandGroupReplacesTheWholeList) {
  g_CommonPalette.m_Items.assign(3, cItemData());
  g_CommonPalette.m_Items[1].m_Commands.resize(1);
  g_CommonPalette.m_Items[1].m_Commands[0].m_nKind = kItemCmdWarp;

  cItemData item;
  item.m_Commands.resize(3);
  item.m_nSourcePalette = 1;
  item.m_nSourceEntry = 1;
  item.m_InheritFlags[12] = 1;
  item.Inherit();
  ASSERT_EQ(item.m_Commands.size(), 1u);
  EXPECT_EQ(item.m_Commands[0].m_nKind, kItemCmdWarp);

  // The flag is still set, so an empty source list is copied like any other and clears the
  // target's commands.
  item.m_nSourceEntry = 2;  // an entry without commands
  item.Inherit();
  EXPECT_TRUE(item.m_Commands.empty());
}

TEST_F(ItemTest, ResetAndAssignment) {
  cItemData source;
  source.m_Name = "s";
  source.m_nCellX = 1;
  source.m_nCellY = 2;
  source.m_nSourcePalette = 2;
  source.m_nSourceEntry = 3;
  // Two flags instead of the usual 13 show that assignment takes over the length as well; Reset
  // below brings back 13 cleared flags.
  source.m_InheritFlags.assign(2, 1);
  source.m_nTakeSound = 3;
  source.m_Conditions = {Condition(1, 9)};
  source.m_Commands.resize(2);
  cItemData target;
  target = source;
  EXPECT_EQ(target.m_Name, "s");
  EXPECT_EQ(target.m_nCellX, 1);
  EXPECT_EQ(target.m_nCellY, 2);
  EXPECT_EQ(target.m_nSourcePalette, 2);
  EXPECT_EQ(target.m_nSourceEntry, 3);
  EXPECT_EQ(target.m_InheritFlags, source.m_InheritFlags);
  EXPECT_EQ(target.m_nTakeSound, 3);
  EXPECT_EQ(target.m_Conditions.size(), 1u);
  EXPECT_EQ(target.m_Commands.size(), 2u);

  // Reset returns the attributes to their defaults but leaves the cell, so an item keeps its place
  // on the map.
  target.Reset();
  EXPECT_EQ(target.m_nCellX, 1);
  EXPECT_EQ(target.m_Name, "");
  EXPECT_EQ(target.m_nTakeSound, 0);
  EXPECT_EQ(target.m_nPictureKind, 2);
  EXPECT_EQ(target.m_InheritFlags, std::vector<uint8_t>(13, 0));
  EXPECT_EQ(source.m_nTakeSound, 3);

  std::vector<cItemData> list(3);
  ClearItemList(list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace defs_test
