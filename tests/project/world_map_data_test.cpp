/*
 * Exercises the world map grid, its file format and its look-ups. Cells lie in one array at x + (y
 * << shift), with rows padded to a power of two, so resizing and loading must keep width, pitch,
 * shift and cells in step. The load tests build a file in memory with MapFile, write it to the
 * temp directory and read it into a fresh map, while the damage tests compare the saved map with
 * the defaults. The fixture supplies the data version, log and message window, and lets a test
 * check that no close was posted.
 */
#include "project/world_map_data.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "support/byte_builder.h"
#include "support/posted_close.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

using kvtest::ByteBuilder;

// A map file by hand: header members, no terrains, `cells` zero cells.
struct MapFile {
  // Change these members before calling Head, which copies them into the buffer; later changes
  // have no effect on the bytes.
  int32_t version = 744;
  int32_t width = 20, height = 15, pitch = 32, shift = 5;
  int32_t startX = 9, startY = 7;
  uint32_t cells = 480;
  ByteBuilder f;
  void Head() {
    // Each group after the version is led by its count: 8 for the eight ints, then 2 for the two
    // strings.
    f.U32(static_cast<uint32_t>(version)).U32(8);
    for (int32_t v : {width, height, pitch, shift, startX, startY, 16, 0}) f.I32(v);
    f.U32(2).Str("w").Str("");
    f.U32(0);  // terrains
    f.U32(cells);
    // Cell i holds the value i, so a value read back tells which index was used. With shift 5,
    // cell (1, 1) holds 33.
    for (uint32_t i = 0; i < cells; ++i) f.I32(static_cast<int32_t>(i));
  }
  // One area on (x, y) with one entry of `ints` values 1.., "t" and `stage`.
  void Area(int32_t x, int32_t y, int ints, const std::string& stage) {
    // The caller writes the number of areas first, then calls this once for each. The `ints`
    // parameter allows both the ten-int and the eleven-int entry layout.
    f.U32(2).I32(x).I32(y).U32(1).Str("area");
    f.U32(1).U32(static_cast<uint32_t>(ints));
    // Each value equals its position, so a member that loads as 10 was the tenth int.
    for (int i = 1; i <= ints; ++i) f.I32(i);
    f.U32(2).Str("t").Str(stage);
  }
};

class WorldMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataVersion = 744;
    g_bStripCR = 0;
    g_hWnd = os::CreateMessageWindow();
    CreateLogFile(dir.File("log.txt"));
  }
  // exchange clears g_hWnd before the window is destroyed, so the global never holds a dead
  // handle.
  void TearDown() override { os::DestroyMessageWindow(g_hWnd.exchange(nullptr)); }
  bool ClosePosted() { return kvtest::DrainClosePosted(); }
  std::string Write(const Bytes& b) {
    kvtest::WriteBytes(dir.File("WorldMap.dat"), b);
    return dir.File("WorldMap.dat");
  }
  // Saves an untouched map and returns its bytes, the yardstick for telling whether a failed load
  // changed anything.
  Bytes DefaultBytes() {
    cWorldMapData map;
    EXPECT_TRUE(map.SaveFile(dir.File("default.dat")));
    return kvtest::ReadBytes(dir.File("default.dat"));
  }
  kvtest::TempDir dir;
};

// ---------------------------------------------------------------- grid

struct PitchCase {
  int32_t width, pitch, shift;
};

TEST_F(WorldMapTest, PitchIsTheSmallestPowerOfTwoNotBelowTheWidth) {
  // The cases sit on both sides of a power of two: 32 keeps pitch 32, while 33 needs 64. Width 1
  // gives pitch 1 and shift 0.
  const PitchCase cases[] = {{1, 1, 0}, {2, 2, 1}, {3, 4, 2}, {20, 32, 5}, {32, 32, 5}, {33, 64, 6}};
  for (const auto& c : cases) {
    cWorldMapData map;
    ASSERT_TRUE(map.SetSize(c.width, 3));
    EXPECT_EQ(map.m_nPitch, c.pitch) << c.width;
    EXPECT_EQ(map.m_nPitchShift, c.shift) << c.width;
    EXPECT_EQ(map.m_Cells.size(), static_cast<size_t>(3 * c.pitch)) << c.width;
  }
}

TEST_F(WorldMapTest, ResizingKeepsTheCellsBothSizesShare) {
  cWorldMapData map;
  ASSERT_EQ(map.m_Cells.size(), 480u);
  // Width 20 has pitch 32, hence the shift of 5. The values are nonzero and differ from cell to
  // cell, for example 1420 at (19, 14), so a misplaced or lost cell shows up.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) map.m_Cells[x + (y << 5)] = 1 + x + 100 * y;

  // Going from pitch 32 to 64 moves each row after the first: cell (0, 1) goes from index 32 to
  // 64. A plain resize of the array would leave the rows in the wrong places.
  ASSERT_TRUE(map.SetSize(40, 15));
  EXPECT_EQ(map.m_nPitch, 64);
  ASSERT_EQ(map.m_Cells.size(), 15u * 64);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(map.m_Cells[x + (y << 6)], x < 20 ? 1 + x + 100 * y : 0) << x << "," << y;

  // Width 5 has pitch 8, so columns 5 to 7 are padding and must be zero. Cell (5, 0) held 6
  // before, which must not leak into the padding.
  ASSERT_TRUE(map.SetSize(5, 2));
  EXPECT_EQ(map.m_nPitch, 8);
  ASSERT_EQ(map.m_Cells.size(), 16u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(map.m_Cells[x + (y << 3)], x < 5 ? 1 + x + 100 * y : 0);
}

TEST_F(WorldMapTest, SizesTheGridCannotTakeChangeNothing) {
  // The last pair has valid sides, but would need 2^40 cells, more than a 32-bit count can hold.
  const std::pair<int32_t, int32_t> sizes[] = {{0, 15}, {20, 0}, {-4, 15}, {20, -1}, {1 << 20, 1 << 20}};
  for (auto [w, h] : sizes) {
    cWorldMapData map;
    // A marked cell shows that a refused size leaves the contents alone as well as the dimensions.
    map.m_Cells[3] = 7;
    EXPECT_FALSE(map.SetSize(w, h)) << w << "x" << h;
    EXPECT_EQ(map.m_nWidth, 20);
    EXPECT_EQ(map.m_nHeight, 15);
    EXPECT_EQ(map.m_nPitch, 32);
    EXPECT_EQ(map.m_Cells.size(), 480u);
    EXPECT_EQ(map.m_Cells[3], 7);
  }
}

TEST_F(WorldMapTest, CellAtClampsIntoTheGrid) {
  cWorldMapData map;
  map.m_Cells[0] = 1;
  map.m_Cells[19 + (14 << 5)] = 2;
  map.m_Cells[0 + (14 << 5)] = 3;
  EXPECT_EQ(map.CellAt(-5, -5), 1);
  // Clamping goes by width and height, not by pitch: (25, 100) becomes (19, 14) at index 467, not
  // a padding cell further along the row.
  EXPECT_EQ(map.CellAt(25, 100), 2);
  EXPECT_EQ(map.CellAt(-1, 14), 3);
  EXPECT_FALSE(ClosePosted());
}

// ---------------------------------------------------------------- defaults

TEST_F(WorldMapTest, Defaults) {
  cWorldMapData map;
  EXPECT_EQ(map.m_strName, "ワールド");
  EXPECT_EQ(map.m_nStartX, 9);
  EXPECT_EQ(map.m_nStartY, 7);
  EXPECT_EQ(map.m_nBackColour, 16);
  EXPECT_EQ(map.m_bBackPicture, 0);
  EXPECT_EQ(map.m_nWidth, 20);
  EXPECT_EQ(map.m_nHeight, 15);
  EXPECT_EQ(map.m_nPitch, 32);
  EXPECT_EQ(map.m_nPitchShift, 5);
  // 15 rows of pitch 32 make 480 cells, although only 20 x 15 = 300 of them are on the map.
  EXPECT_EQ(map.m_Cells, std::vector<int32_t>(480, 0));
  ASSERT_EQ(map.m_Terrains.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(map.m_Terrains[i].m_nChip, i);
    EXPECT_EQ(map.m_Terrains[i].m_bBlocked, i < 5 ? 1 : 0);
    EXPECT_EQ(map.m_Terrains[i].m_strName, i < 5 ? "通行不可" : "通行可");
  }
  EXPECT_TRUE(map.m_Areas.empty());
  ASSERT_EQ(map.m_OtherAreas.size(), 1u);
  EXPECT_EQ(map.m_OtherAreas[0].m_strName, "デフォルト");
  EXPECT_EQ(map.m_OtherAreas[0].m_nX, 0);
  EXPECT_EQ(map.m_OtherAreas[0].m_Stages.size(), 1u);
}

TEST_F(WorldMapTest, SaveLoadRoundTripsByteForByte) {
  cWorldMapData map;
  map.m_Cells[40] = 3;
  map.m_Areas.emplace_back();
  map.m_Areas[0].Reset();
  map.m_Areas[0].m_nX = 4;
  map.m_Areas[0].m_Stages[0].m_strStage = "data\\stg4\\a.stg4";
  map.m_Areas[0].m_Stages[0].m_nShowTotal = 500;
  ASSERT_TRUE(map.SaveFile(dir.File("a.dat")));
  cWorldMapData loaded;
  ASSERT_TRUE(loaded.LoadFile(dir.File("a.dat")));
  EXPECT_EQ(loaded.m_Areas.at(0).m_Stages.at(0).m_nShowTotal, 500);
  ASSERT_TRUE(loaded.SaveFile(dir.File("b.dat")));
  // Comparing the two files covers whatever SaveFile writes, without naming each member here.
  EXPECT_EQ(kvtest::ReadBytes(dir.File("b.dat")), kvtest::ReadBytes(dir.File("a.dat")));
}

// ---------------------------------------------------------------- loading

TEST_F(WorldMapTest, LoadLowersTheStartCellAndDropsAreasOutsideTheGrid) {
  MapFile m;
  // 25 is past the last column of a map 20 wide, so the start is lowered to 19, while startY 3 is
  // in range and stays.
  m.startX = 25;
  m.startY = 3;
  m.Head();
  m.f.U32(4);
  // Column 20 and row 15 are the first ones outside a 20 x 15 grid; (19, 14) below is the last
  // cell inside.
  m.Area(20, 0, 11, "out1");
  m.Area(3, 15, 11, "out2");  // two in a row: the second is looked at too
  m.Area(19, 14, 11, "in");
  m.Area(-1, 2, 11, "negative");  // only upper bounds are checked
  m.f.U32(1);
  // The same position that drops an area from the first list is kept in this one.
  m.Area(20, 0, 11, "other");
  cWorldMapData map;
  ASSERT_TRUE(map.LoadFile(Write(m.f.b)));
  EXPECT_EQ(map.m_nStartX, 19);
  EXPECT_EQ(map.m_nStartY, 3);
  ASSERT_EQ(map.m_Areas.size(), 2u);
  EXPECT_EQ(map.m_Areas[0].m_Stages.at(0).m_strStage, "in");
  EXPECT_EQ(map.m_Areas[1].m_Stages.at(0).m_strStage, "negative");
  ASSERT_EQ(map.m_OtherAreas.size(), 1u);
  EXPECT_EQ(map.m_OtherAreas[0].m_nX, 20);
  EXPECT_EQ(map.m_Cells.size(), 480u);
  EXPECT_EQ(map.m_Cells[479], 479);
  EXPECT_TRUE(map.m_Terrains.empty());  // the defaults do not survive a load
  EXPECT_FALSE(ClosePosted());
}

struct EntryVersionCase {
  int32_t version;
  int ints;
  int32_t showTotal;
};

TEST_F(WorldMapTest, StageEntriesBefore209HaveTenInts) {
  // Version 209 is the first with the eleventh int. For 208 the entry has ten, so m_nShowTotal
  // must come out as 0, not as bytes taken from the strings that follow.
  const EntryVersionCase cases[] = {{208, 10, 0}, {209, 11, 11}, {744, 11, 11}};
  for (const auto& c : cases) {
    MapFile m;
    m.version = c.version;
    m.Head();
    m.f.U32(1);
    m.Area(2, 2, c.ints, "st.stg4");
    m.f.U32(0);
    cWorldMapData map;
    ASSERT_TRUE(map.LoadFile(Write(m.f.b))) << c.version;
    const cWorldStageEntry& e = map.m_Areas.at(0).m_Stages.at(0);
    EXPECT_EQ(e.m_nShowCompare, 10) << c.version;
    EXPECT_EQ(e.m_nShowTotal, c.showTotal) << c.version;
    EXPECT_EQ(e.m_strTitle, "t") << c.version;
    EXPECT_EQ(e.m_strStage, "st.stg4") << c.version;
  }
}

// The eleventh int of an entry read from an old file is cleared, not left
// as the entry held it.
TEST_F(WorldMapTest, OldEntryBodyClearsTheShowTotal) {
  ByteBuilder f;
  // An entry loaded by itself starts with its own version, then has the same layout as the entries
  // written by MapFile::Area.
  f.U32(208).U32(10);
  for (int i = 1; i <= 10; ++i) f.I32(i);
  f.U32(2).Str("t").Str("s");
  cWorldStageEntry e;
  e.m_nShowTotal = 99;
  ASSERT_TRUE(e.LoadFile(Write(f.b)));
  EXPECT_EQ(e.m_nShowTotal, 0);
  EXPECT_EQ(e.m_nShowCompare, 10);
  EXPECT_EQ(e.m_strStage, "s");
}

struct PitchRepairCase {
  int32_t width, pitch, shift;
};

// The stored pitch and shift are kept when they fit the width; damaged ones
// are recomputed from it, so no cell index shifts by a stored amount.
TEST_F(WorldMapTest, DamagedPitchOrShiftIsRecomputedFromTheWidth) {
  // In turn: shift too large, shift negative, pitch not a power of two, and a matching pair that
  // is larger than width 20 needs. The last case fits width 33 and is kept.
  const PitchRepairCase cases[] = {{20, 32, 40}, {20, 32, -3}, {20, 7, 5}, {20, 64, 6}, {33, 64, 6}};
  for (const auto& c : cases) {
    MapFile m;
    m.width = c.width;
    m.pitch = c.pitch;
    m.shift = c.shift;
    m.Head();
    m.f.U32(0).U32(0);
    cWorldMapData map;
    ASSERT_TRUE(map.LoadFile(Write(m.f.b)));
    const int32_t shift = c.width == 33 ? 6 : 5;
    EXPECT_EQ(map.m_nPitchShift, shift) << c.pitch << "/" << c.shift;
    EXPECT_EQ(map.m_nPitch, 1 << shift) << c.pitch << "/" << c.shift;
    // Head stored each index as its value, so this reads 33 with shift 5 and 65 with shift 6,
    // showing which shift the look-up used.
    EXPECT_EQ(map.CellAt(1, 1), 1 + (1 << shift));
  }
  EXPECT_FALSE(ClosePosted());
}

TEST_F(WorldMapTest, DamagedFilesFailAndLeaveTheDefaults) {
  Bytes defaults = DefaultBytes();
  auto expectDefaults = [&](cWorldMapData& map, const std::string& what) {
    ASSERT_TRUE(map.SaveFile(dir.File("after.dat")));
    EXPECT_EQ(kvtest::ReadBytes(dir.File("after.dat")), defaults) << what;
  };
  // For 0x7FFFFFFF the next power of two is 2^31, which does not fit in an int32_t.
  for (int32_t width : {0, -5, 0x7FFFFFFF}) {
    MapFile m;
    m.width = width;
    m.Head();
    m.f.U32(0).U32(0);
    cWorldMapData map;
    EXPECT_FALSE(map.LoadFile(Write(m.f.b))) << width;
    expectDefaults(map, "width " + std::to_string(width));
  }
  MapFile m;
  m.Head();
  m.f.U32(1);
  m.Area(1, 1, 11, "x");
  m.f.U32(0);
  Bytes full = m.f.b;
  // Cuts the file at each possible length, from empty to one byte short. A load that fails late
  // has already read good data, none of which may stay in the map.
  for (size_t n = 0; n < full.size(); ++n) {
    cWorldMapData map;
    ASSERT_FALSE(map.LoadFile(Write(Bytes(full.begin(), full.begin() + n)))) << n;
    expectDefaults(map, "cut at " + std::to_string(n));
  }
  // A count far beyond the bytes left is refused before anything is made.
  Bytes bomb = full;
  // Skips the version, int count, eight ints, string count, the two strings and the terrain count,
  // which gives offset 58. Any change to what Head writes must be followed here.
  const size_t cellsCount = 4 + 4 + 32 + 4 + 6 + 4 + 4;
  // Byte 3 is the highest of the little-endian count, so 480 (0x1E0) becomes 0x7F0001E0.
  bomb[cellsCount + 3] = 0x7F;
  cWorldMapData map;
  EXPECT_FALSE(map.LoadFile(Write(bomb)));
}

// ---------------------------------------------------------------- lookups

TEST_F(WorldMapTest, FindAreaTakesTheFirstOnTheCell) {
  cWorldMapData map;
  for (auto [x, y, name] : {std::tuple{1, 2, "a"}, {3, 4, "b"}, {3, 4, "c"}}) {
    map.m_Areas.emplace_back();
    map.m_Areas.back().m_nX = x;
    map.m_Areas.back().m_nY = y;
    map.m_Areas.back().m_strName = name;
  }
  ASSERT_NE(map.FindArea(3, 4), nullptr);
  EXPECT_EQ(map.FindArea(3, 4)->m_strName, "b");
  // Swapped coordinates must not match.
  EXPECT_EQ(map.FindArea(4, 3), nullptr);
  EXPECT_EQ(map.FindArea(0, 0), nullptr);  // the other area list is not searched
}

struct StageKeyCase {
  const char* stage;
  int32_t kind;
  const char* key;
  bool found;
};

TEST_F(WorldMapTest, WorldMapHasStage) {
  // A key matches when it equals the stage name cut at its last "-1", or else at its extension,
  // with a dot added. "st01-1.stg4" gives "st01.", while "st01-2.stg4" keeps its number. Only kind
  // 0 counts. In Shift-JIS the second byte of ソ is a backslash, so that case catches byte-wise
  // path handling.
  const StageKeyCase cases[] = {
      {"st01-1.stg4", 0, "st01.", true},
      {"st01.stg4", 0, "st01.", true},
      {"st01-1.stg4", 1, "st01.", false},
      {"st01-1.stg4", 2, "st01.", false},
      {"st01-2.stg4", 0, "st01.", false},
      {"st01-2.stg4", 0, "st01-2.", true},
      {"st01-10.stg4", 0, "st01.", true},  // the last "-1" wherever it stands
      {"a-1b-1.x", 0, "a-1b.", true},
      {"noext", 0, "noext.", true},
      {"data\\stg4\\ソ-1.stg4", 0, "data\\stg4\\ソ.", true},
      {"st01-1.stg4", 0, "st01", false},
  };
  for (const auto& c : cases) {
    cWorldMapData map;
    // The stage goes into the second entry of the second area, so a search that stops at the first
    // area or entry fails.
    map.m_Areas.resize(2);
    map.m_Areas[1].m_Stages.resize(2);
    map.m_Areas[1].m_Stages[1].m_strStage = c.stage;
    map.m_Areas[1].m_Stages[1].m_nKind = c.kind;
    EXPECT_EQ(WorldMapHasStage(map, c.key), c.found) << c.stage << " / " << c.key;
  }
  cWorldMapData other;
  other.m_OtherAreas[0].m_Stages[0].m_strStage = "st01.stg4";
  EXPECT_FALSE(WorldMapHasStage(other, "st01."));
}

}  // namespace
