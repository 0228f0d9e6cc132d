// The project's own pictures: its palette and every picture the player loads
// at start-up, in the menus and in play, drawn by code.
#pragma once
#include <string>
#include <vector>

#include "mkproject/indexed_picture.h"

namespace mkproject {

// Palette numbers the art and the records use.
constexpr uint8_t kColourTransparent = 0;  // the colour pictures leave out
constexpr uint8_t kColourBlack = 1;
constexpr uint8_t kColourWhite = 2;
constexpr uint8_t kColourSky = 16;     // screen fill of menus and stages
constexpr uint8_t kColourFrame = 240;  // window frames
constexpr uint8_t kColourText = 241;   // font colour
// 16-entry ramps from 16 on: entry 0 the base colour, 1..7 darker, 8..15
// lighter.
enum eRamp {
  kRampSky,
  kRampGrey,
  kRampRed,
  kRampBrown,
  kRampYellow,
  kRampGreen,
  kRampCyan,
  kRampBlue,
  kRampPurple,
  kRampPink,
  kRampSkin,
  kRampForest
};
constexpr uint8_t Shade(int ramp, int shade) { return static_cast<uint8_t>(16 + 16 * ramp + shade); }

Palette MakeProjectPalette();

// The palette picture: 16x24, entry n at (n mod 16, 8 + n div 16), the
// transparent colour at (0, 0).
IndexedPicture MakePalettePicture();

struct NamedPicture {
  std::string path;  // stored form
  IndexedPicture picture;
};

// Every picture of the project, the palette picture first.
std::vector<NamedPicture> MakeProjectPictures();
// The two background pictures of the two-background switch.
std::vector<NamedPicture> MakeBackgroundPictures();

// Picture numbers the stages and palettes use (kind 0 blocks, 1 characters,
// 2 items), by the chip layouts of the pictures.
enum eBlockChip {
  kChipGround = 1,
  kChipDirt,
  kChipBrick,
  kChipStone,
  kChipBonus,
  kChipSpikes,
  kChipCloud,
  kChipPlank,
  kChipWater
};
enum eCharaChip { kCharaHero = 1, kCharaSlime, kCharaBird };
enum eItemChip { kItemCoin = 1, kItemGoal, kItemHeart, kItemGem };

// Pictures the default databases name.
extern const char kCharaExcPicture[];
extern const char kSwordPicture1[];
extern const char kSwordPicture2[];
extern const char kEffectPicture[];

}  // namespace mkproject
