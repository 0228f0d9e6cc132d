/*
 * Draws a project's pictures in memory as indexed images, from shapes, text and letter-coded
 * sprites, and builds the palette they index into. The functions at the end hand back the pictures
 * paired with their stored paths, and the helpers above them each fill one sheet with pieces at
 * fixed places. Pixels hold palette indices, largely through Shade(ramp, step), so the art looks
 * right only with the colours MakeProjectPalette puts at those indices. Nothing depends on a clock
 * or a random source, so each run gives the same pictures.
 */
#include "mkproject/project_art.h"

#include <algorithm>

#include "mkproject/make_project.h"

namespace mkproject {

const char kCharaExcPicture[] = "bmp\\chara_sp\\Special1.bmp";
const char kSwordPicture1[] = "bmp\\sword\\Sword1.bmp";
const char kSwordPicture2[] = "bmp\\sword\\Sword2.bmp";
const char kEffectPicture[] = "bmp\\effect\\Burst.bmp";

namespace {

// Base colours in the order of the ramp numbers: MakeProjectPalette spreads entry r over Shade(r,
// 0) to Shade(r, 15). The order has to agree with the kRamp constants, or the drawings made
// through them change colour.
constexpr Rgb kRampBase[12] = {
    {96, 160, 255},   // sky
    {128, 128, 128},  // grey
    {220, 40, 40},    // red
    {150, 90, 40},    // brown
    {250, 210, 40},   // yellow
    {60, 180, 60},    // green
    {40, 200, 200},   // cyan
    {40, 80, 220},    // blue
    {150, 60, 200},   // purple
    {250, 130, 170},  // pink
    {250, 200, 150},  // skin
    {30, 100, 40},    // forest
};

// Goes num/den of the way from a to b. The difference is taken as int, so b may be below a:
// Mix(250, 0, 7, 9) is 250 - 194 = 56. With num between 0 and den the result stays between a and
// b.
uint8_t Mix(uint8_t a, uint8_t b, int num, int den) { return static_cast<uint8_t>(a + (b - a) * num / den); }

// Cells of the chip pictures: number a at column a / 15, row a % 15.
int ChipX(int a, int columnWidth) { return (a / 15) * columnWidth; }
// With 32-dot cells, number 17 lies at x 32, y 64; a sheet needs a second column only from number
// 15 on.
int ChipY(int a, int rowHeight) { return (a % 15) * rowHeight; }

// Palette indices, not the letters of the art below: a K in the art turns black only because the
// colour list has this value at the place K has in the key string.
const uint8_t K = kColourBlack;
const uint8_t W = kColourWhite;

// ---------------------------------------------------------------- characters

// 16x16 art, drawn twice the size; the pictures face left (the player makes
// the right-facing frames by mirroring).
const std::vector<std::string> kHeroArt = {
    "      RRRR      ", "     RRRRRR     ", "    RRRRRRRRR   ", "    RSSSSSSRRRR ",
    "    SKSSSSSRR RR", "    SSSSSSSR    ", "     SSSSSS     ", "    BBBBBBBB    ",
    "   SBBBBBBBBS   ", "   SBBWWBBBBS   ", "    BBBBBBBB    ", "    BBB  BBB    ",
    "    BBB  BBB    ", "    BBB  BBB    ", "   NNNN  NNN    ", "   NNNN  NNN    "};
const std::vector<std::string> kHeroStep = {
    "      RRRR      ", "     RRRRRR     ", "    RRRRRRRRR   ", "    RSSSSSSRRRR ",
    "    SKSSSSSRR  R", "    SSSSSSSR    ", "     SSSSSS     ", "    BBBBBBBB    ",
    "   SBBBBBBBBS   ", "   SBBWWBBBBS   ", "    BBBBBBBB    ", "   BBB   BBB    ",
    "  BBB     BBB   ", "  BBB     BBB   ", " NNNN     NNN   ", " NNNN      NNN  "};
const std::vector<std::string> kSlimeArt = {
    "                ", "                ", "                ", "                ",
    "                ", "      GGGG      ", "    GGGGGGGG    ", "   GGLLGGGGGG   ",
    "  GGLLGGGGGGGG  ", "  GWKGGGWKGGGG  ", "  GWKGGGWKGGGGG ", " GGGGGGGGGGGGGG ",
    " GGGGKKKKGGGGGG ", " GGGGGGGGGGGGGG ", "  GGGGGGGGGGGG  ", "   DDDDDDDDDD   "};
// The squashed body starts two rows lower and is wider, but still ends on row 15, so the slime
// stays on the ground when the poses alternate.
const std::vector<std::string> kSlimeSquash = {
    "                ", "                ", "                ", "                ",
    "                ", "                ", "                ", "     GGGGGG     ",
    "   GGLLGGGGGG   ", "  GGLLGGGGGGGG  ", "  GWKGGGWKGGGGG ", " GWKGGGGWKGGGGG ",
    "GGGGGKKKKGGGGGGG", "GGGGGGGGGGGGGGGG", " GGGGGGGGGGGGGG ", "  DDDDDDDDDDDD  "};
const std::vector<std::string> kBirdArt = {
    "                ", "                ", "         PP     ", "        PPPP    ",
    "  YY  PPPPPPP   ", " YYYPPKWPPPPPP  ", "  YPPPPPPPPPPPP ", "    PPPPPPPPPPP ",
    "     PPPLLLPPP  ", "      PLLLLLP   ", "       PPPPP    ", "        Y  Y    ",
    "        Y  Y    ", "                ", "                ", "                "};
const std::vector<std::string> kBirdFlap = {
    "                ", "                ", "                ", "                ",
    "  YY    PPPP    ", " YYYPPKWPPPPPPP ", "  YPPPPPPPPPPPP ", "    PPPPPPPPPPPP",
    "     PPPPPPPPPPP", "      PPPPPPPP  ", "       PPPPP    ", "        Y  Y    ",
    "        Y  Y    ", "                ", "                ", "                "};

// `row` is the character's picture number. Twenty frames of 32 dots fill the 640-dot sheet, so
// both poses have to be 16x16 art, which scale 2 turns into 32x32.
void DrawCharacterRow(IndexedPicture& pic, int row, const std::vector<std::string>& a,
                      const std::vector<std::string>& b, const std::string& keys,
                      const std::vector<uint8_t>& colours) {
  // Every frame of the row holds the character, so any frame a set or a
  // command names shows it; odd frames take the second pose.
  for (int frame = 0; frame < 20; ++frame) pic.Art(frame * 32, row * 32, frame % 2 ? b : a, keys, colours, 2);
}

IndexedPicture MakeCharacterPicture(bool first) {
  IndexedPicture pic(640, 480, kColourTransparent);
  if (!first) return pic;
  // The colours stand in the order of the key letters, so R is purple here and B cyan.
  // MakeTitlePicture and MakeAccessoryPicture repeat this list for the same hero and have to
  // change with it.
  DrawCharacterRow(
      pic, kCharaHero, kHeroArt, kHeroStep, "RSKBWN",
      {Shade(kRampPurple, 0), Shade(kRampSkin, 0), K, Shade(kRampCyan, 3), W, Shade(kRampBrown, 2)});
  DrawCharacterRow(pic, kCharaSlime, kSlimeArt, kSlimeSquash, "GLWKD",
                   {Shade(kRampGreen, 0), Shade(kRampGreen, 10), W, K, Shade(kRampGreen, 4)});
  DrawCharacterRow(pic, kCharaBird, kBirdArt, kBirdFlap, "PYKWL",
                   {Shade(kRampPurple, 0), Shade(kRampYellow, 0), K, W, Shade(kRampPurple, 10)});
  return pic;
}

// ---------------------------------------------------------------- blocks

void Speckle(IndexedPicture& pic, int x, int y, int w, int h, uint8_t colour, int seed) {
  // A fixed scatter: the same picture every run.
  uint32_t s = static_cast<uint32_t>(seed) * 2654435761u + 1;
  // One dot for each 24 of the area: 42 tries on a 32x32 tile, 32 on the 32x24 soil under the
  // grass. Two tries may hit the same place, so fewer dots can show.
  for (int n = 0; n < w * h / 24; ++n) {
    s = s * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the position comes from the
    // high half. The remainder keeps it inside the box, whatever the seed.
    const int px = static_cast<int>((s >> 16) % static_cast<uint32_t>(w));
    s = s * 1103515245u + 12345u;
    const int py = static_cast<int>((s >> 16) % static_cast<uint32_t>(h));
    pic.Set(x + px, y + py, colour);
  }
}

void Bevel(IndexedPicture& pic, int x, int y, uint8_t face, uint8_t light, uint8_t dark) {
  pic.Fill(x, y, 32, 32, face);
  pic.Fill(x, y, 32, 2, light);
  pic.Fill(x, y, 2, 32, light);
  pic.Fill(x, y + 30, 32, 2, dark);
  pic.Fill(x + 30, y, 2, 32, dark);
}

void DrawBlock(IndexedPicture& pic, int chip) {
  const int x = ChipX(chip, 32), y = ChipY(chip, 32);
  switch (chip) {
    case kChipGround:
      pic.Fill(x, y, 32, 32, Shade(kRampBrown, 0));
      // The soil specks start at row 8, below the seven rows of grass painted next, and the
      // highlight goes on last, over the top of the grass.
      Speckle(pic, x, y + 8, 32, 24, Shade(kRampBrown, 3), chip);
      pic.Fill(x, y, 32, 7, Shade(kRampGreen, 0));
      for (int i = 0; i < 32; i += 4) pic.Fill(x + i, y + 7, 2, 2 + (i / 4) % 2, Shade(kRampGreen, 2));
      pic.Fill(x, y, 32, 2, Shade(kRampGreen, 9));
      break;
    case kChipDirt:
      pic.Fill(x, y, 32, 32, Shade(kRampBrown, 0));
      Speckle(pic, x, y, 32, 32, Shade(kRampBrown, 3), chip);
      break;
    case kChipBrick:
      pic.Fill(x, y, 32, 32, Shade(kRampRed, 3));
      for (int row = 0; row < 4; ++row) {
        pic.Fill(x, y + row * 8 + 7, 32, 1, Shade(kRampGrey, 10));
        // Even courses have their upright joints at 8 and 24, odd ones at 0 and 16, so the joints
        // are staggered. Each course is 7 rows of brick and 1 of mortar.
        const int off = row % 2 ? 0 : 8;
        for (int c = off; c < 32; c += 16) pic.Fill(x + c, y + row * 8, 1, 7, Shade(kRampGrey, 10));
      }
      break;
    case kChipStone:
      Bevel(pic, x, y, Shade(kRampGrey, 0), Shade(kRampGrey, 11), Shade(kRampGrey, 5));
      break;
    case kChipBonus:
      // A crystal set in stone.
      Bevel(pic, x, y, Shade(kRampGrey, 2), Shade(kRampGrey, 9), Shade(kRampGrey, 6));
      for (int j = 0; j < 10; ++j) {
        pic.Fill(x + 16 - j, y + 6 + j, 2 * j + 1, 1, Shade(kRampCyan, 9 - j / 2));
        pic.Fill(x + 16 - j, y + 25 - j, 2 * j + 1, 1, Shade(kRampCyan, 2));
      }
      break;
    case kChipSpikes:
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 16; ++j)
          pic.Fill(x + i * 8 + j / 4, y + 16 + j, 8 - 2 * (j / 4), 1, Shade(kRampGrey, 9));
      pic.Fill(x, y + 28, 32, 4, Shade(kRampGrey, 4));
      break;
    case kChipCloud:
      pic.Disc(x + 9, y + 12, 8, W);
      pic.Disc(x + 20, y + 10, 10, W);
      pic.Fill(x + 2, y + 12, 28, 8, W);
      break;
    case kChipPlank:
      pic.Fill(x, y, 32, 10, Shade(kRampBrown, 8));
      pic.Fill(x, y + 9, 32, 1, Shade(kRampBrown, 4));
      pic.Fill(x + 3, y + 3, 2, 2, Shade(kRampBrown, 4));
      pic.Fill(x + 27, y + 3, 2, 2, Shade(kRampBrown, 4));
      break;
    // Bands of four rows take entries 208 to 211, the first group of the cycle table in
    // MakeProjectPalette. The pattern repeats every 16 rows, so stacked water tiles join without a
    // seam.
    case kChipWater:
      // The cycled entries: the water shimmers in 8-bit mode.
      for (int j = 0; j < 32; ++j) pic.Fill(x, y + j, 32, 1, static_cast<uint8_t>(208 + (j / 4) % 4));
      break;
    default:
      break;
  }
}

// 480 dots give 15 by 15 cells. The loop runs over the chip numbers from ground to water, so a new
// chip needs a number in that range as well as a case in DrawBlock.
IndexedPicture MakeBlockPicture() {
  IndexedPicture pic(480, 480, kColourTransparent);
  for (int chip = kChipGround; chip <= kChipWater; ++chip) DrawBlock(pic, chip);
  return pic;
}

// ---------------------------------------------------------------- items

void DrawItem(IndexedPicture& pic, int item, int frame, int cell, int x, int y) {
  // `cell` is the cell edge: 32 for the play picture, 16 for the small icons.
  const int h = cell / 2;
  // Sizes follow from the cell edge, so one drawing serves both sheets: the coin's radius is 16 -
  // 3 = 13 in the play picture and 8 - 3 = 5 in the icon. Frame 1 is a lighter shade of the item,
  // or for the goal a flag one dot lower.
  switch (item) {
    case kItemCoin:
      pic.Disc(x + h, y + h, h - 3, Shade(kRampYellow, 3));
      pic.Disc(x + h, y + h, h - 5, Shade(kRampYellow, frame ? 10 : 0));
      pic.Fill(x + h - 1, y + 5, 2, cell - 10, Shade(kRampYellow, 4));
      break;
    case kItemGoal:
      pic.Fill(x + 4, y + 2, 2, cell - 3, Shade(kRampGrey, 9));
      pic.Fill(x + 6, y + 3 + (frame ? 1 : 0), cell - 10, h - 2, Shade(kRampRed, 0));
      pic.Disc(x + 5, y + 2, 2, Shade(kRampYellow, 0));
      break;
    case kItemHeart:
      pic.Disc(x + h - h / 3, y + h - 2, h / 3 + 1, Shade(kRampPink, frame ? 8 : 0));
      pic.Disc(x + h + h / 3, y + h - 2, h / 3 + 1, Shade(kRampPink, frame ? 8 : 0));
      for (int j = 0; j < h; ++j)
        pic.Fill(x + 3 + j, y + h + j - 1, cell - 6 - 2 * j, 1, Shade(kRampPink, frame ? 8 : 0));
      break;
    case kItemGem:
      for (int j = 0; j < h; ++j) {
        pic.Fill(x + h - j, y + 3 + j, 2 * j + 1, 1, Shade(kRampCyan, frame ? 9 : 0));
        pic.Fill(x + h - j, y + cell - 3 - j, 2 * j + 1, 1, Shade(kRampCyan, 3));
      }
      break;
    default:
      break;
  }
}

IndexedPicture MakeItemPicture() {
  IndexedPicture pic(320, 480, kColourTransparent);
  for (int item = kItemCoin; item <= kItemGem; ++item)
    for (int frame = 0; frame < 2; ++frame)
      DrawItem(pic, item, frame, 32, ChipX(item, 64) + frame * 32, ChipY(item, 32));
  return pic;
}

// The play sheet's layout at half scale. There a column is 64 dots wide to hold two frames side by
// side; here it is 32, but only the first frame is drawn and the right half stays transparent.
IndexedPicture MakeItemIconPicture() {
  IndexedPicture pic(160, 240, kColourTransparent);
  for (int item = kItemCoin; item <= kItemGem; ++item)
    DrawItem(pic, item, 0, 16, ChipX(item, 32), ChipY(item, 16));
  return pic;
}

// ---------------------------------------------------------------- shots, marks

IndexedPicture MakeShotPicture() {
  // 8 columns x 30 rows of 16-dot tiles.
  IndexedPicture pic(128, 480, kColourTransparent);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 8; ++c) {
      const int ramp = (r + c) % 12;
      pic.Disc(16 * c + 8, 16 * r + 8, 5, Shade(ramp, 2));
      pic.Disc(16 * c + 8, 16 * r + 8, 3, Shade(ramp, 10));
      // A tail behind a shot that flies left, so the two facings differ.
      pic.Fill(16 * c + 14, 16 * r + 7, 2, 2, Shade(ramp, 6));
    }
  return pic;
}

IndexedPicture MakeMarkPicture() {
  IndexedPicture pic(480, 480, kColourTransparent);
  // Overlay chips: small corner marks in a few colours.
  for (int n = 1; n < 15; ++n) {
    // Numbers 1 to 14 stay in the first column, as n / 15 is 0, and cell 0 is left blank. The ramp
    // wraps at 12, so marks 1 and 13 share a colour, as do 2 and 14.
    const int x = ChipX(n, 32), y = ChipY(n, 32);
    pic.Frame(x + 2, y + 2, 28, 28, Shade(n % 12, 0));
    pic.Disc(x + 16, y + 16, 3, Shade(n % 12, 9));
  }
  return pic;
}

// ---------------------------------------------------------------- menus

IndexedPicture MakeTitlePicture() {
  IndexedPicture pic(640, 480, kColourSky);
  // The top hundred rows go from shade 14, the palest, down to shade 8 at row 99; the plain ramp
  // colour follows to row 199.
  for (int j = 0; j < 200; ++j) pic.Fill(0, j, 640, 1, Shade(kRampSky, j < 100 ? 8 + (100 - j) / 15 : 0));
  // Hills and ground.
  for (int i = 0; i < 640; ++i) {
    // A parabola repeated every 240 dots, with crests at row 300 in columns 120, 360 and 600 and
    // feet at row 420. The ground painted from row 400 hides the feet, so it has to come later.
    const int a = i % 240 - 120;
    const int top = 300 + a * a / 120;
    pic.Fill(i, top, 1, 480 - top, Shade(kRampGreen, 2));
  }
  pic.Fill(0, 400, 640, 80, Shade(kRampBrown, 0));
  pic.Fill(0, 400, 640, 10, Shade(kRampGreen, 0));
  pic.Disc(110, 80, 20, W);
  pic.Disc(140, 75, 26, W);
  pic.Disc(170, 82, 18, W);
  pic.Disc(500, 120, 16, W);
  pic.Disc(525, 115, 22, W);
  const std::string title = "TINY QUEST";
  const int scale = 8;
  const int tx = (640 - IndexedPicture::TextWidth(title, scale)) / 2;
  pic.Text(tx + 4, 84, title, K, scale);
  pic.Text(tx, 80, title, Shade(kRampYellow, 0), scale);
  // 16 rows at scale 4 make 64 dots, so the hero's feet end at row 400, where the grass begins.
  // The last argument mirrors the art, which faces left.
  pic.Art(300, 336, kHeroArt, "RSKBWN",
          {Shade(kRampPurple, 0), Shade(kRampSkin, 0), K, Shade(kRampCyan, 3), W, Shade(kRampBrown, 2)}, 4,
          true);
  return pic;
}

IndexedPicture MakeWindowPicture() {
  IndexedPicture pic(640, 480, Shade(kRampBlue, 5));
  for (int j = 0; j < 480; ++j) pic.Fill(0, j, 640, 1, Shade(kRampBlue, 3 + (j * 4) / 480));
  return pic;
}

IndexedPicture MakeStatusWindowPicture() {
  IndexedPicture pic(640, 20, Shade(kRampGrey, 6));
  pic.Fill(0, 0, 640, 1, Shade(kRampGrey, 11));
  pic.Fill(0, 19, 640, 1, Shade(kRampGrey, 3));
  return pic;
}

IndexedPicture MakeAccessoryPicture() {
  IndexedPicture pic(256, 224, kColourTransparent);
  // Large cursor (0, 0), small cursor (64, 0), held sign (80, 0).
  for (int j = 0; j < 24; ++j) pic.Fill(8, 4 + j, (j < 12 ? j : 23 - j) + 1, 1, Shade(kRampYellow, 0));
  for (int j = 0; j < 12; ++j) pic.Fill(68, 2 + j, (j < 6 ? j : 11 - j) + 1, 1, W);
  pic.Fill(84, 4, 8, 8, Shade(kRampGrey, 10));
  // Status icons at (16k, 32): scores, HP, SP, lives; the message icon at (0, 48).
  pic.Disc(8, 40, 6, Shade(kRampYellow, 0));
  pic.Disc(24, 40, 6, Shade(kRampYellow, 9));
  DrawItem(pic, kItemHeart, 0, 16, 32, 32);
  pic.Disc(56, 40, 6, Shade(kRampBlue, 0));
  pic.Art(64, 32,
          {"   RRRR   ", "  RRRRRR  ", "   SSSS   ", "   SKSS   ", "  BBBBBB  ", "  BBBBBB  ", "  BB  BB  "},
          "RSKB", {Shade(kRampPurple, 0), Shade(kRampSkin, 0), K, Shade(kRampCyan, 3)}, 2);
  pic.Text(5, 52, "!", Shade(kRampYellow, 0), 1);
  // The walker of the world map: down, up, left, right, two frames each.
  const std::vector<uint8_t> hero = {Shade(kRampPurple, 0), Shade(kRampSkin, 0), K, Shade(kRampCyan, 3), W,
                                     Shade(kRampBrown, 2)};
  // The pairs follow the order down, up, left, right, so left lies at x 64 of its row and right at
  // x 0. All four use the same side view, and only the last is mirrored.
  const int places[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  for (int d = 0; d < 4; ++d)
    for (int f = 0; f < 2; ++f)
      pic.Art(places[d][0] + 32 * f, places[d][1], f ? kHeroStep : kHeroArt, "RSKBWN", hero, 2, d == 3);
  // Gauges: frames at (0, 128) HP and (64, 128) SP, fills at row 144 and,
  // when low, row 160.
  for (int g = 0; g < 2; ++g) {
    const int x = 64 * g;
    pic.Fill(x, 128, 50, 16, K);
    pic.Frame(x, 128, 50, 16, W);
    pic.Fill(x, 144, 50, 16, g ? Shade(kRampBlue, 0) : Shade(kRampGreen, 0));
    pic.Fill(x, 160, 50, 16, Shade(kRampRed, 0));
  }
  // A picture this wide is read with the gauges' rows from 208, two dots
  // apart: the frame, the value, the low value, the part lost, the part gained.
  for (int g = 0; g < 2; ++g) {
    // Five strips of two rows each take rows 208 to 217, so they fit in the 224 rows of the sheet.
    const int x = 64 * g;
    pic.Fill(x, 208, 50, 2, K);
    // A lighter green than the slimes', so that a gauge never reads as one.
    pic.Fill(x, 210, 50, 2, g ? Shade(kRampBlue, 0) : Shade(kRampGreen, 12));
    pic.Fill(x, 212, 50, 2, Shade(kRampRed, 0));
    pic.Fill(x, 214, 50, 2, Shade(kRampRed, 10));
    pic.Fill(x, 216, 50, 2, W);
  }
  return pic;
}

IndexedPicture MakeWordPicture() {
  IndexedPicture pic(320, 192, kColourTransparent);
  // Each banner has its own width, and its text is centred in that width rather than in the
  // 320-dot sheet; GAME OVER gets 144 dots for its longer text.
  const struct {
    const char* text;
    int y;
    int width;
    uint8_t colour;
  } banners[] = {
      {"READY", 0, 128, Shade(kRampYellow, 0)},
      {"REPLAY", 32, 128, Shade(kRampCyan, 0)},
      {"CLEAR!", 64, 128, Shade(kRampYellow, 0)},
      {"GAME OVER", 96, 144, Shade(kRampRed, 0)},
  };
  for (const auto& b : banners) {
    const int x = (b.width - IndexedPicture::TextWidth(b.text, 2)) / 2;
    pic.Text(x + 1, b.y + 10, b.text, K, 2);
    pic.Text(x, b.y + 9, b.text, b.colour, 2);
  }
  // Digit cells of 32x32 on two rows: the stage number and the time display.
  for (int row : {128, 160})
    for (int d = 0; d < 10; ++d) {
      const std::string digit(1, static_cast<char>('0' + d));
      pic.Text(32 * d + 9, row + 5, digit, K, 3);
      pic.Text(32 * d + 8, row + 4, digit, W, 3);
    }
  return pic;
}

IndexedPicture MakeWorldChipPicture() {
  // Chip c at ((c mod 5) x 32, (c div 5) x 32); terrain i uses chip i.
  IndexedPicture pic(160, 64, kColourTransparent);
  // Unlike ChipX and ChipY, this counts along the rows, five chips to each: chip 7 goes to x 64, y
  // 32.
  auto at = [](int c, int* x, int* y) {
    *x = (c % 5) * 32;
    *y = (c / 5) * 32;
  };
  int x = 0, y = 0;
  at(0, &x, &y);  // water
  for (int j = 0; j < 32; ++j) pic.Fill(x, y + j, 32, 1, static_cast<uint8_t>(208 + (j / 4) % 4));
  at(1, &x, &y);  // forest
  pic.Fill(x, y, 32, 32, Shade(kRampGreen, 0));
  pic.Disc(x + 16, y + 12, 10, Shade(kRampForest, 0));
  pic.Fill(x + 14, y + 22, 4, 8, Shade(kRampBrown, 3));
  at(2, &x, &y);  // mountain
  pic.Fill(x, y, 32, 32, Shade(kRampGreen, 0));
  for (int j = 0; j < 26; ++j)
    pic.Fill(x + 16 - j / 2, y + 4 + j, j + 1, 1, Shade(kRampBrown, j < 8 ? 10 : 2));
  at(3, &x, &y);  // rock
  pic.Fill(x, y, 32, 32, Shade(kRampGreen, 0));
  pic.Disc(x + 16, y + 18, 10, Shade(kRampGrey, 0));
  at(4, &x, &y);  // wall
  Bevel(pic, x, y, Shade(kRampGrey, 2), Shade(kRampGrey, 9), Shade(kRampGrey, 6));
  at(5, &x, &y);  // road
  pic.Fill(x, y, 32, 32, Shade(kRampYellow, 12));
  Speckle(pic, x, y, 32, 32, Shade(kRampBrown, 9), 5);
  at(6, &x, &y);  // grass
  pic.Fill(x, y, 32, 32, Shade(kRampGreen, 0));
  Speckle(pic, x, y, 32, 32, Shade(kRampGreen, 9), 6);
  at(7, &x, &y);  // sand
  pic.Fill(x, y, 32, 32, Shade(kRampYellow, 11));
  at(8, &x, &y);  // bridge
  pic.Fill(x, y, 32, 32, Shade(kRampBrown, 8));
  for (int i = 0; i < 32; i += 8) pic.Fill(x + i, y, 1, 32, Shade(kRampBrown, 3));
  at(9, &x, &y);  // flowers
  pic.Fill(x, y, 32, 32, Shade(kRampGreen, 0));
  for (int i = 0; i < 4; ++i) pic.Disc(x + 6 + 7 * i, y + 8 + 5 * (i % 3), 2, Shade(kRampPink, 0));
  return pic;
}

IndexedPicture MakeWorldEventPicture() {
  // Icon rows of 32: x 0 before, x 32 after the entry is cleared.
  IndexedPicture pic(64, 256, kColourTransparent);
  // Eight icons of 32 dots fill the 256 rows. The digit is the icon number plus one, so row 0
  // shows 1 and row 7 shows 8.
  for (int icon = 0; icon < 8; ++icon)
    for (int cleared = 0; cleared < 2; ++cleared) {
      const int x = cleared * 32, y = icon * 32;
      const uint8_t colour = cleared ? Shade(kRampBlue, 0) : Shade((icon + 2) % 12, 0);
      pic.Disc(x + 16, y + 16, 11, K);
      pic.Disc(x + 16, y + 16, 9, colour);
      pic.Text(x + 14, y + 13, std::string(1, static_cast<char>('1' + icon)), W, 1);
    }
  return pic;
}

// ---------------------------------------------------------------- database pictures

IndexedPicture MakeSwordPicture(bool second) {
  IndexedPicture pic(256, 64, kColourTransparent);
  // The upper row of cells repeats one sword, blade and hilt. In the lower row the blade shortens
  // from the left by a dot a frame, from 24 to 17, while its right end stays in place.
  for (int f = 0; f < 8; ++f) {
    const int x = f * 32;
    pic.Fill(x + 4, 14, 24, 4, second ? Shade(kRampCyan, 10) : Shade(kRampGrey, 11));
    pic.Fill(x + 24, 10, 3, 12, Shade(kRampBrown, 2));
    pic.Fill(x + 4 + f, 46, 24 - f, 4, second ? Shade(kRampCyan, 10) : Shade(kRampGrey, 11));
  }
  return pic;
}

IndexedPicture MakeBurstPicture() {
  IndexedPicture pic(256, 32, kColourTransparent);
  for (int f = 0; f < 8; ++f) {
    // The radius grows by 2 a frame and stops at 14, which keeps the burst inside its 32-dot cell.
    // Frames 0, 2, 4 and 6, which the sword-swing fixture uses, have radius 2, 6, 10 and 14.
    pic.Disc(32 * f + 16, 16, 2 + f * 2 > 14 ? 14 : 2 + f * 2, Shade(kRampYellow, f));
    if (f > 1) pic.Disc(32 * f + 16, 16, f - 1, kColourTransparent);
  }
  return pic;
}

IndexedPicture MakeSpecialCharaPicture() {
  // 16 cells of 32 to the row of a 512-dot sheet.
  IndexedPicture pic(512, 64, kColourTransparent);
  // Frame 17 lies at x 32, y 32. The bird's key letters are kept, but P and L map to cyan instead
  // of purple, which tells this sheet's birds from the common ones.
  for (int f = 0; f < 32; ++f)
    pic.Art((f % 16) * 32, (f / 16) * 32, f % 2 ? kBirdFlap : kBirdArt, "PYKWL",
            {Shade(kRampCyan, 0), Shade(kRampYellow, 0), K, W, Shade(kRampCyan, 10)}, 2);
  return pic;
}

}  // namespace

// Fills the entries by block: 1 to 15 plain colours, then the ramps, 208 to 239 the cycled groups,
// 242 to 255 greys. The pictures store indices into this table, so moving a block recolours the
// art that uses it.
Palette MakeProjectPalette() {
  Palette p{};
  p[0] = {255, 0, 255};  // nothing the art draws uses this colour
  const Rgb basics[15] = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},   {0, 255, 0},     {0, 0, 255},
                          {255, 255, 0},   {0, 255, 255},   {200, 0, 200}, {64, 64, 64},    {128, 128, 128},
                          {192, 192, 192}, {255, 128, 0},   {128, 64, 0},  {255, 160, 192}, {0, 0, 128}};
  for (int i = 0; i < 15; ++i) p[1 + i] = basics[i];
  for (int r = 0; r < 12; ++r) {
    const Rgb base = kRampBase[r];
    for (int s = 0; s < 16; ++s) {
      Rgb c = base;
      // Step 0 is the base, 1 to 7 go towards black and 8 to 15 towards white, so the steps do not
      // run from dark to light: step 7 is the darkest, and step 8 is only a tenth of the way from
      // the base to white.
      if (s >= 1 && s <= 7) {
        c = {Mix(base.r, 0, s, 9), Mix(base.g, 0, s, 9), Mix(base.b, 0, s, 9)};
      } else if (s >= 8) {
        c = {Mix(base.r, 255, s - 7, 10), Mix(base.g, 255, s - 7, 10), Mix(base.b, 255, s - 7, 10)};
      }
      p[Shade(r, s)] = c;
    }
  }
  // Eight groups of four that 8-bit mode cycles: water, fire, and tints.
  const Rgb cycle[8][4] = {
      {{30, 90, 200}, {50, 120, 230}, {80, 150, 250}, {50, 120, 230}},
      {{200, 40, 0}, {240, 100, 0}, {255, 180, 0}, {240, 100, 0}},
      {{40, 160, 40}, {80, 200, 80}, {120, 240, 120}, {80, 200, 80}},
      {{160, 40, 160}, {200, 80, 200}, {240, 120, 240}, {200, 80, 200}},
      {{200, 200, 40}, {230, 230, 80}, {255, 255, 140}, {230, 230, 80}},
      {{40, 200, 200}, {80, 230, 230}, {140, 255, 255}, {80, 230, 230}},
      {{120, 120, 120}, {160, 160, 160}, {200, 200, 200}, {160, 160, 160}},
      {{200, 60, 90}, {230, 100, 130}, {255, 150, 170}, {230, 100, 130}},
  };
  // In each group the fourth colour equals the second, so the cycle runs up and back without a
  // jump. Group 0 starts at 208, which the water tiles use by number.
  for (int g = 0; g < 8; ++g)
    for (int k = 0; k < 4; ++k) p[208 + 4 * g + k] = cycle[g][k];
  p[kColourFrame] = {230, 230, 230};
  p[kColourText] = {255, 255, 255};
  for (int i = 242; i < 256; ++i) {
    // Fourteen greys in 13 steps: 242 is black, 243 is 255 / 13 = 19, and 255 is pure white.
    const uint8_t v = static_cast<uint8_t>((i - 242) * 255 / 13);
    p[i] = {v, v, v};
  }
  return p;
}

IndexedPicture MakePalettePicture() {
  IndexedPicture pic(16, 24, kColourTransparent);
  // Each index appears once as a pixel, below eight transparent rows: entry 208 is at x 0, y 21.
  for (int n = 0; n < 256; ++n) pic.Set(n % 16, 8 + n / 16, static_cast<uint8_t>(n));
  return pic;
}

std::vector<NamedPicture> MakeProjectPictures() {
  std::vector<NamedPicture> list;
  list.push_back({"bmp\\plt\\Palette.bmp", MakePalettePicture()});
  // A blank transparent sheet, so the file is there although no art is drawn for it; Symbol.bmp
  // below is the same.
  list.push_back({"bmp\\Debug.bmp", IndexedPicture(256, 256, kColourTransparent)});
  list.push_back({"bmp\\Block.bmp", MakeBlockPicture()});
  list.push_back({"bmp\\Character1.bmp", MakeCharacterPicture(true)});
  list.push_back({"bmp\\Shot.bmp", MakeShotPicture()});
  list.push_back({"bmp\\Item.bmp", MakeItemPicture()});
  list.push_back({"bmp\\Item_Mini.bmp", MakeItemIconPicture()});
  list.push_back({"bmp\\Mark.bmp", MakeMarkPicture()});
  list.push_back({"bmp\\Window.bmp", MakeWindowPicture()});
  list.push_back({"bmp\\StatusWindow.bmp", MakeStatusWindowPicture()});
  list.push_back({"bmp\\Title.bmp", MakeTitlePicture()});
  list.push_back({"bmp\\Accessory.bmp", MakeAccessoryPicture()});
  list.push_back({"bmp\\Symbol.bmp", IndexedPicture(256, 256, kColourTransparent)});
  list.push_back({"bmp\\Word.bmp", MakeWordPicture()});
  list.push_back({"bmp\\WorldMapChip.bmp", MakeWorldChipPicture()});
  list.push_back({"bmp\\WorldEvent.bmp", MakeWorldEventPicture()});
  list.push_back({kSwordPicture1, MakeSwordPicture(false)});
  list.push_back({kSwordPicture2, MakeSwordPicture(true)});
  list.push_back({kEffectPicture, MakeBurstPicture()});
  list.push_back({kCharaExcPicture, MakeSpecialCharaPicture()});
  return list;
}

std::vector<NamedPicture> MakeBackgroundPictures() {
  IndexedPicture sky(200, 160, Shade(kRampSky, 4));
  for (int j = 0; j < 160; j += 40) sky.Fill(0, j, 200, 2, Shade(kRampSky, 8));
  // Cut after the stripes, since the first stripe covers rows 0 and 1 of this corner.
  sky.Fill(0, 0, 8, 8, kColourTransparent);
  IndexedPicture hills(100, 50, kColourTransparent);
  for (int i = 0; i < 100; ++i) {
    const int a = i % 50 - 25;
    const int top = 25 + a * a / 50;
    hills.Fill(i, top, 1, 50 - top, Shade(kRampGreen, 5));
  }
  // Rows 25 to 49 are solid across the whole width, so the transparent part ends in a straight
  // line at row 25, half the picture's height.
  hills.Fill(0, 25, 100, 25, Shade(kRampGreen, 5));
  return {{kBackSkyPicture, sky}, {kBackHillsPicture, hills}};
}

}  // namespace mkproject
