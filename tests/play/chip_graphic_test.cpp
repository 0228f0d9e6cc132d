/*
 * Checks the source position computed for a chip (surface, x and y) and the corner at which a
 * sight mask is read around the hero. Locate turns purpose, kind, number, frame and the owner's
 * facing into fields of the chip, which the tests compare with worked positions. It reads global
 * surface sizes and the global database, so these are filled before the call. Nothing is drawn;
 * only sizes and coordinates count.
 */
#include "play/objects/chip_graphic.h"

#include <gtest/gtest.h>

#include "chara_fixture.h"
#include "platform/gfx/surface_data.h"
#include "project/chara_exc_data.h"

namespace {

class ChipGraphicTest : public CharaTest {
 protected:
  void SetUp() override {
    CharaTest::SetUp();
    // Only the slots expected in the table get a size, since the bounds of a sheet decide whether
    // a cell lies inside it. g_Surfaces is global, so TearDown zeroes every slot again.
    for (int slot : {3, 22, 23, 24, 25, 38, 39, 41}) Size(slot, 640, 480);
  }
  void TearDown() override {
    for (int slot = 0; slot < kPictureCount; ++slot) Size(slot, 0, 0);
    CharaTest::TearDown();
  }
  static void Size(int slot, int w, int h) {
    g_Surfaces[slot].nWidth = w;
    g_Surfaces[slot].nHeight = h;
  }
};

TEST_F(ChipGraphicTest, SourceCellsByKind) {
  struct Case {
    const char* name;
    int purpose, kind, number, frame;
    bool right;
    int slot, x, y;
  };
  // DirectDraw without video stretching draws from the second variant.
  const Case cases[] = {
      {"block", kChipPlain, kChipBlock, 17, 0, false, 3, 32, 64},
      {"character facing right", kChipForObject, kChipChara, 16, 3, true, 25, 96, 32},
      {"character facing left", kChipForObject, kChipChara, 16, 3, false, 24, 96, 32},
      {"character frame of the second surface", kChipPlain, kChipChara, 1, 23, false, 23, 96, 32},
      {"character cell outside its picture", kChipForObject, kChipChara, 16, 30, true, 22, 0, 0},
      {"character picture past the eighth", kChipForObject, kChipChara, 130, 0, true, 22, 0, 0},
      {"item drawing", kChipForItem, kChipItem, 16, 1, false, 41, 96, 32},
      {"item chip", kChipPlain, kChipItem, 16, 1, false, 41, 64, 32},
      {"shot facing left", kChipForObject, kChipShot, 31, 0, false, 38, 64, 32},
      {"shot facing right", kChipForObject, kChipShot, 31, 0, true, 39, 64, 32},
  };
  // A new owner and chip per row keep a result from leaking into the next one. Rows with a cell
  // outside the sheet still expect a surface, with the source at 0, 0.
  for (const Case& k : cases) {
    cGameObject owner;
    owner.m_bFacingRight = k.right;
    cChipGraphic chip;
    chip.Locate(k.purpose, k.kind, k.number, k.frame, &owner);
    EXPECT_EQ(chip.m_pSource, &g_Surfaces[k.slot]) << k.name;
    EXPECT_EQ(chip.m_nSrcX, k.x) << k.name;
    EXPECT_EQ(chip.m_nSrcY, k.y) << k.name;
  }
}

// The expected cells fit rows 512 dots wide. Size 2 gives 64-dot cells, 8 to a row, so frame 9 is
// column 1, row 1. Size 40 gives 1280 dots, where a row still holds one cell, so frame 2 sits at y
// 2560.
TEST_F(ChipGraphicTest, OwnPictureCells) {
  g_DatabaseSet.CharaExcs().resize(3);
  g_DatabaseSet.CharaExcs()[1].m_nCellMode = 1;
  g_DatabaseSet.CharaExcs()[1].m_nCellSize = 2;
  g_DatabaseSet.CharaExcs()[2].m_nCellMode = 1;
  g_DatabaseSet.CharaExcs()[2].m_nCellSize = 40;  // wider than a row
  cChipGraphic chip;
  chip.Locate(kChipForObject, kChipOwn, 1, 9, nullptr);
  EXPECT_EQ(chip.m_nCellDots, 64);
  EXPECT_EQ(chip.m_nSrcX, 64);
  EXPECT_EQ(chip.m_nSrcY, 64);
  EXPECT_EQ(chip.m_pSource, nullptr);  // no own pictures loaded
  chip.Locate(kChipForObject, kChipOwn, 2, 2, nullptr);
  EXPECT_EQ(chip.m_nSrcX, 0);
  EXPECT_EQ(chip.m_nSrcY, 2 * 1280);
  chip.Locate(kChipForObject, kChipOwn, 0, 17, nullptr);
  EXPECT_EQ(chip.m_nSrcX, 32);
  EXPECT_EQ(chip.m_nSrcY, 32);
}

// Source x is the hole's centre minus the hero's centre: 640 - 316 = 324. Looking ahead by 64
// moves the hole to 364 on the screen. With left at -100 the sum is 724, held to 1280 - 640 = 640;
// at 700 it is -76, held to 0.
TEST_F(ChipGraphicTest, SpotlightHoleOnOrAheadOfTheHero) {
  cPlayer& hero = AddHero(5, 10);
  hero.m_rcScreen.m_nLeft = 300;
  hero.m_rcScreen.m_nTop = 200;
  hero.m_nSightDots = 64;
  struct Case {
    int mode;
    bool right;
    int left;
    int sx, sy;
  };
  // A 1280 x 960 mask: the hole in its middle.
  const Case cases[] = {
      {1, true, 300, 640 - 16 - 300, 480 - 16 - 200},
      {2, true, 300, 640 - 16 - 300 + 16 - 64, 480 - 16 - 200},
      {4, false, 300, 640 - 16 - 300 - 16 + 64, 480 - 16 - 200},
      {1, true, -100, 640, 480 - 16 - 200},  // held inside the mask
      {1, true, 700, 0, 480 - 16 - 200},
  };
  for (const Case& k : cases) {
    hero.m_CharaData.m_nViewMode = static_cast<int8_t>(k.mode);
    hero.m_bFacingRight = k.right;
    hero.m_rcScreen.m_nLeft = k.left;
    int32_t sx = -1;
    int32_t sy = -1;
    hero.ViewOverlaySource(1280, 960, sx, sy);
    EXPECT_EQ(sx, k.sx) << k.mode << " " << k.left;
    EXPECT_EQ(sy, k.sy) << k.mode << " " << k.left;
  }
}

}  // namespace
