/*
 * Checks the label tables and the font face look-up. The closing empty text pins down the length
 * of each table, since it must stand at one known index. FontFaceName is tried with indexes inside
 * the table, by text and by raw bytes, and with indexes outside it, where the fallback entry and
 * the log are looked at.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/log.h"
#include "project/label_tables.h"
#include "project/system_data.h"
#include "support/temp_dir.h"

namespace {

TEST(LabelTables, EveryTableEndsWithAnEmptyText) {
  EXPECT_STREQ(g_FontFaceNames[kFontFaceCount - 1], "");
  EXPECT_STREQ(g_D3DDepthLabels[2], "");
  EXPECT_STREQ(g_DDDepthLabels[3], "");
  EXPECT_STREQ(g_PictureColourModeLabels[2], "");
  EXPECT_STREQ(g_ColourNameLabels[10], "");
  EXPECT_STREQ(g_CharaVariableLabels[8], "");
  EXPECT_STREQ(g_OperationLabels[7], "");
  EXPECT_STREQ(g_ComparisonLabels[8], "");
  EXPECT_STREQ(g_ConditionEndingLabels[2], "");
  EXPECT_STREQ(g_CharaVariableLabels[7], "8 キャラ変数-8");
}

TEST(LabelTables, FontFacesByIndex) {
  EXPECT_STREQ(FontFaceName(0), "System");
  EXPECT_STREQ(FontFaceName(59), "ＭＳ ゴシック");
  EXPECT_STREQ(FontFaceName(60), "ＭＳ Ｐゴシック");
  EXPECT_STREQ(FontFaceName(121), "Sydnie");
  EXPECT_STREQ(FontFaceName(122), "");
  // The face names reach the font look-up as Shift-JIS bytes.
  const unsigned char gothic[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83,
                                  0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};
  EXPECT_EQ(std::memcmp(FontFaceName(60), gothic, sizeof gothic), 0);
  EXPECT_STREQ(FontFaceName(cSystemData().m_nFontFace), "ＭＳ Ｐゴシック");
}

TEST(LabelTables, FontFaceOutsideTheTableFallsBackToTheDefaultAndIsLogged) {
  kvtest::TempDir dir;
  ASSERT_TRUE(CreateLogFile(dir.File("log.txt")));
  // Index 122, the closing empty text, still counts as inside the table, so 123 is the first index
  // above it that falls back.
  for (int32_t index : {-1, 123, 200, 1000, INT32_MIN}) {
    // This compares pointers, not characters: the result must be the table's own default entry.
    EXPECT_EQ(FontFaceName(index), g_FontFaceNames[kDefaultFontFace]) << index;
  }
  auto log = kvtest::ReadBytes(dir.File("log.txt"));
  std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("font face 200"), std::string::npos) << text;
  EXPECT_NE(text.find("font face -1"), std::string::npos) << text;
}

}  // namespace
