// Block definitions: stored body, load order, checks and copies.
#include "defs_fixtures.h"

namespace defs_test {
namespace {

using BlockTest = DefsTest;

// A new block has hit 1, but Save checks first, and a block without a picture
// does not hit.
TEST_F(BlockTest, FreshBlockSavesTheSixtyOneByteBody) {
  cBlockData block;
  EXPECT_EQ(block.m_nHit, 1);
  ASSERT_TRUE(block.SaveFile("b.dat"));
  const Bytes expected = {
      0xE8, 0x02, 0x00, 0x00,                          // file version 744
      0x12, 0x00, 0x00, 0x00,                          // 18 members
      0x00, 0x00, 0x00,                                // source palette, source entry
      0x00, 0x00,                                      // condition mode, latch
      0x00, 0x00, 0x00, 0x00, 0x00,                    // picture index, kind, frame
      0x00, 0x00, 0x00, 0x00, 0x00,                    // front, hidden, overlay display, chip
      0x00, 0xFF,                                      // hit (checked to 0), pass-through side -1
      0x00, 0x00, 0x00, 0x00, 0x00,                    // special effect and its value
      0x00, 0x00, 0x00, 0x00,                          // item palette, item entry, protected
      0x01, 0x00, 0x00, 0x00,                          // 1 string
      0x01, 0x00, 0x00, 0x00,                          // the empty name
      0x00, 0x00, 0x00, 0x00,                          // cell column, row
      0x0B, 0x00, 0x00, 0x00,                          // 11 flags
      0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0,  //
      0x00, 0x00, 0x00, 0x00,                          // no conditions
  };
  Bytes bytes = kvtest::ReadBytes("b.dat");
  EXPECT_EQ(bytes.size(), 4u + 61u);
  EXPECT_EQ(bytes, expected);
}

TEST_F(BlockTest, ReadsBackEveryPart) {
  cBlockData stored;
  stored.m_Name = "ブロック";
  stored.m_nPictureIndex = 7;
  stored.m_nPictureKind = 1;
  stored.m_nPictureFrame = -2;
  stored.m_nHit = 2;
  stored.m_nPassSide = 5;
  stored.m_nSpecialEffect = 3;
  stored.m_nSpecialValue = 150;
  stored.m_bProtected = 1;
  stored.m_nCellX = 300;
  stored.m_nCellY = -4;
  stored.m_Conditions = {Condition(1, 11), Condition(2, 22)};
  ASSERT_TRUE(stored.SaveFile("b.dat"));

  cBlockData loaded;
  ASSERT_TRUE(loaded.LoadFile("b.dat"));
  EXPECT_EQ(loaded.m_Name, stored.m_Name);
  EXPECT_EQ(loaded.m_nPictureIndex, 7);
  EXPECT_EQ(loaded.m_nPictureKind, 1);
  EXPECT_EQ(loaded.m_nPictureFrame, -2);
  EXPECT_EQ(loaded.m_nHit, 2);
  EXPECT_EQ(loaded.m_nPassSide, 5);
  EXPECT_EQ(loaded.m_nSpecialEffect, 3);
  EXPECT_EQ(loaded.m_nSpecialValue, 150);
  EXPECT_EQ(loaded.m_bProtected, 1);
  EXPECT_EQ(loaded.m_nCellX, 300);
  EXPECT_EQ(loaded.m_nCellY, -4);
  ASSERT_EQ(loaded.m_Conditions.size(), 2u);
  EXPECT_EQ(loaded.m_Conditions[1].m_nConstant, 22);
}

TEST_F(BlockTest, BlockWithoutPictureLoadsWithoutHitOrProtection) {
  cBlockData stored;
  stored.m_nPictureIndex = 0;
  stored.m_nHit = 1;
  stored.m_bProtected = 1;
  cBlockData loaded = RoundTrip("b.dat", 744, stored);
  EXPECT_EQ(loaded.m_nHit, 0);
  EXPECT_EQ(loaded.m_bProtected, 0);

  stored.m_nPictureIndex = 1;
  loaded = RoundTrip("b.dat", 744, stored);
  EXPECT_EQ(loaded.m_nHit, 1);
  EXPECT_EQ(loaded.m_bProtected, 1);
}

// The stored flag count is kept: none inherit nothing, surplus flags stay.
TEST_F(BlockTest, StoredFlagCountIsKept) {
  g_CommonPalette.m_Blocks.assign(2, cBlockData());
  g_CommonPalette.m_Blocks[1].m_Name = "source";
  g_CommonPalette.m_Blocks[1].m_nOverlayChip = 9;

  cBlockData stored;
  stored.m_nPictureIndex = 1;
  stored.m_nSourcePalette = 1;
  stored.m_nSourceEntry = 1;
  stored.m_InheritFlags.clear();
  cBlockData loaded = RoundTrip("b.dat", 744, stored);
  EXPECT_TRUE(loaded.m_InheritFlags.empty());
  EXPECT_EQ(loaded.m_Name, "");

  stored.m_InheritFlags.assign(13, 0);
  stored.m_InheritFlags[11] = 1;
  stored.m_InheritFlags[12] = 1;
  loaded = RoundTrip("b.dat", 744, stored);
  EXPECT_EQ(loaded.m_InheritFlags.size(), 13u);
  EXPECT_EQ(loaded.m_Name, "");
  EXPECT_EQ(loaded.m_nOverlayChip, 0);

  stored.m_InheritFlags[5] = 1;
  loaded = RoundTrip("b.dat", 744, stored);
  EXPECT_EQ(loaded.m_nOverlayChip, 9);
  EXPECT_EQ(loaded.m_Name, "");
}

// Both references of a block: the source into the block lists, the item into
// the item lists. Common palette: 3 blocks, 2 items.
TEST_F(BlockTest, ChecksRepairReferences) {
  g_CommonPalette.m_Blocks.assign(3, cBlockData());
  g_CommonPalette.m_Items.assign(2, cItemData());
  struct Row {
    const char* what;
    int8_t palette;
    int16_t entry;
    int8_t paletteAfter;
    int16_t entryAfter;
  };
  const Row sources[] = {
      {"last common entry", 1, 2, 1, 2},         {"one past the common list", 1, 3, 0, 0},
      {"negative entry", 1, -1, 0, 0},           {"stage palette without a stage", 2, 1, 0, 0},
      {"palette 0 keeps its entry", 0, 7, 0, 7},
  };
  for (const auto& row : sources) {
    SCOPED_TRACE(row.what);
    cBlockData b;
    b.m_nSourcePalette = row.palette;
    b.m_nSourceEntry = row.entry;
    b.Validate();
    EXPECT_EQ(b.m_nSourcePalette, row.paletteAfter);
    EXPECT_EQ(b.m_nSourceEntry, row.entryAfter);
  }
  const Row items[] = {
      {"last common item", 1, 1, 1, 1},
      {"the common item count", 1, 2, 0, 0},
      {"negative item", 1, -1, 0, 0},
      {"stage palette without a stage", 2, 0, 0, 0},
      {"palette 0 keeps its entry", 0, 7, 0, 7},
  };
  for (const auto& row : items) {
    SCOPED_TRACE(row.what);
    cBlockData b;
    b.m_nItemPalette = row.palette;
    b.m_nItemEntry = row.entry;
    b.ValidateItemRef();
    EXPECT_EQ(b.m_nItemPalette, row.paletteAfter);
    EXPECT_EQ(b.m_nItemEntry, row.entryAfter);
  }
}

// Load does not check the item reference; the palettes do once all lists are in.
TEST_F(BlockTest, LoadLeavesTheItemReference) {
  cBlockData stored;
  stored.m_nPictureIndex = 1;
  stored.m_nItemPalette = 1;
  stored.m_nItemEntry = 40;
  cBlockData loaded = RoundTrip("b.dat", 744, stored);
  EXPECT_EQ(loaded.m_nItemPalette, 1);
  EXPECT_EQ(loaded.m_nItemEntry, 40);
}

TEST_F(BlockTest, AssignmentCopiesEverythingAndStaysOwnRecord) {
  cBlockData source;
  source.m_Name = "a";
  source.m_nCellX = 3;
  source.m_nCellY = 4;
  source.m_nSourcePalette = 2;
  source.m_nSourceEntry = 6;
  source.m_InheritFlags.assign(4, 1);
  source.m_Conditions = {Condition(5, 55)};
  source.m_nSpecialValue = 1234;
  cBlockData target;
  target = source;
  EXPECT_EQ(target.m_Name, "a");
  EXPECT_EQ(target.m_nCellX, 3);
  EXPECT_EQ(target.m_nCellY, 4);
  EXPECT_EQ(target.m_nSourcePalette, 2);
  EXPECT_EQ(target.m_nSourceEntry, 6);
  EXPECT_EQ(target.m_InheritFlags, source.m_InheritFlags);
  ASSERT_EQ(target.m_Conditions.size(), 1u);
  EXPECT_EQ(target.m_Conditions[0].m_nConstant, 55);
  EXPECT_EQ(target.m_nSpecialValue, 1234);
  // The copy's member table names the copy's members.
  target.ResetMembers();
  EXPECT_EQ(source.m_nSpecialValue, 1234);
  EXPECT_EQ(source.m_Name, "a");
  EXPECT_EQ(target.m_nSpecialValue, 0);

  cMapCell cell;
  cell.m_Block = source;
  EXPECT_EQ(cell.m_Block.m_nSpecialValue, 1234);
  EXPECT_EQ(cell.m_bMet, 0);
}

TEST_F(BlockTest, ResetKeepsTheCell) {
  cBlockData b;
  b.m_nCellX = 8;
  b.m_nCellY = 9;
  b.m_Name = "x";
  b.m_nPassSide = 3;
  b.m_nHit = 0;
  b.m_InheritFlags.assign(3, 1);
  b.Reset();
  EXPECT_EQ(b.m_nCellX, 8);
  EXPECT_EQ(b.m_nCellY, 9);
  EXPECT_EQ(b.m_Name, "");
  EXPECT_EQ(b.m_nPassSide, -1);
  EXPECT_EQ(b.m_nHit, 1);
  EXPECT_EQ(b.m_InheritFlags, std::vector<uint8_t>(11, 0));
}

// Damage: a body cut short, and a flag count the file cannot hold.
TEST_F(BlockTest, DamagedBodyFailsTheLoad) {
  cBlockData stored;
  stored.m_nPictureIndex = 3;
  stored.m_Conditions = {Condition(1, 1)};
  ASSERT_TRUE(stored.SaveFile("b.dat"));
  Bytes bytes = kvtest::ReadBytes("b.dat");

  Bytes cut(bytes.begin(), bytes.end() - 5);
  kvtest::WriteBytes("cut.dat", cut);
  cBlockData loaded;
  EXPECT_FALSE(loaded.LoadFile("cut.dat"));

  Bytes huge = bytes;
  const size_t flagCount = 4 + 4 + 26 + 4 + 4 + 4;  // head, body, name, cell
  huge[flagCount] = 0xFF;
  huge[flagCount + 1] = 0xFF;
  huge[flagCount + 2] = 0xFF;
  huge[flagCount + 3] = 0x7F;
  kvtest::WriteBytes("huge.dat", huge);
  cBlockData other;
  EXPECT_FALSE(other.LoadFile("huge.dat"));
  EXPECT_EQ(other.m_InheritFlags.size(), 11u);
}

// The block's stored pieces put every member where the block holds it, so
// that the usual shape takes them; a piece moved a byte does not hold.
TEST_F(BlockTest, StoredPiecesHoldAndTheUsualShapeTakesThem) {
  using palette_entry_detail::cPiece;
  const cBlockData probe;
  EXPECT_TRUE(palette_entry_detail::PiecesHold<cStoredBlock>(probe, kPackedPieces, 4));
  cPiece moved[std::size(kPackedPieces)];
  std::copy(std::begin(kPackedPieces), std::end(kPackedPieces), moved);
  ++moved[1].to;
  EXPECT_FALSE(palette_entry_detail::PiecesHold<cStoredBlock>(probe, moved, 4));
  g_FileVersion = kCurrentDataVersion;
  EXPECT_TRUE(cBlockData::UsualShape().fixed);
}

}  // namespace
}  // namespace defs_test
