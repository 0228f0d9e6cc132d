// The generated two-background stage set up and drawn headless on both back
// ends and every depth: pixel probes of the layers, frame 1 as a PNG, and
// the frame's hash, which must not change between runs.
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/checked.h"
#include "gfx_fixture.h"
#include "mkproject/make_project.h"
#include "platform/gfx/dd_effects.h"
#include "platform/gfx/dd_palette.h"
#include "play/display/stage_drawing.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/objects/shot.h"
#include "play/play_field.h"
#include "play/play_pictures.h"
#include "play/stage_setup.h"
#include "play/stage_step.h"
#include "png_writer.h"
#include "project/database_set.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "support/recording_play_host.h"

namespace {

using gfxtest::Backend;
using gfxtest::Mode;

class StageRenderTest : public gfxtest::GfxTest, public ::testing::WithParamInterface<Mode> {
 protected:
  RecordingPlayHost host;
  cGameManager manager;
  cGameScene scene{manager, host};
  cStageRun& run = scene.m_Run;

  // One frame of play, drawn unless it ended early.
  bool StepPlay() {
    if (!StepPlayFrame(scene)) return false;
    scene.DrawFrame(true, false, true, true);
    return true;
  }

  void SetUp() override {
    GfxTest::SetUp();
    mkproject::ProjectOptions options;
    options.twoBackgrounds = true;
    mkproject::ProjectReport report;
    ASSERT_TRUE(mkproject::MakeProject(".", options, &report)) << report.error;
    ASSERT_TRUE(g_StageData.LoadFile(mkproject::StageRevisionPath(mkproject::kTestStage, 1)));
    g_StageDataCopy.CopyValues(g_StageData);
    AssignBackgroundList(g_StageDataCopy.m_Backgrounds, g_StageData.m_Backgrounds);
    g_StageDataCopy.m_OffscreenRules = g_StageData.m_OffscreenRules;
    FillPictureTable(g_PictureTable);
    ASSERT_TRUE(Init(GetParam()));
    ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, g_PictureTable, GetParam().windowed));
    ASSERT_TRUE(DDSetTransmitFromFile(g_PictureTable));
    SetBackgroundPictureEntries(g_StageData, g_PictureTable);
    const int slots[] = {2,  3,  4,  5,  20, 21, 22, 23, 43, 44, 46, 49,
                         51, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 67};
    ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, slots, static_cast<int>(std::size(slots))));
    LinkDerivedSurfaces();
    BuildShotCells();
  }
  void TearDown() override {
    for (DDSURFACEDATA& sd : g_Surfaces) DDReleaseSurface(&sd);
    g_StageData.Reset();
    g_StageDataCopy.Reset();
    GfxTest::TearDown();
  }

  uint32_t Px(int x, int y) { return ArgbAt(&g_BackBufferSD, x, y); }

  // Every opaque dot of the w x h cell at (sx, sy) of the picture in `slot`
  // shows at (x, y) of the frame (mirrored left to right when asked).
  bool ShowsCell(int slot, int sx, int sy, int w, int h, int x, int y, bool mirrored = false) {
    DDSURFACEDATA* pic = &g_Surfaces[slot];
    const uint32_t clear = ArgbAt(pic, 0, sy);
    int opaque = 0, same = 0;
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx) {
        const uint32_t src = ArgbAt(pic, sx + (mirrored ? w - 1 - dx : dx), sy + dy);
        if (src == clear) continue;
        ++opaque;
        same += Px(x + dx, y + dy) == src;
      }
    return opaque > 0 && same == opaque;
  }

  // The frame as 0x00RRGGBB (8-bit: through the palette).
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> out;
    out.reserve(640 * 480);
    const bool indexed = PixelsOf(&g_BackBufferSD).format() == soft::Format::P8;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        uint32_t v = Px(x, y);
        if (indexed) {
          const DDPALENTRY& e = g_Palette[v & 0xFF];
          v = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
        }
        out.push_back(v & 0xFFFFFF);
      }
    return out;
  }
  static uint64_t Hash(const std::vector<uint32_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels)
      for (int i = 0; i < 4; ++i) {
        h ^= (p >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
      }
    return h;
  }
  // Block (col, row) of the map drawn from frame 1 of the hero's row (1) of
  // the first character picture, in the back or the front layer.
  static cBlockData& PutCharacterChipBlock(int col, int row, bool front) {
    cBlockData& b = g_BlockMap.Write(col + (row << g_BlockMap.m_nShift)).m_Block;
    b.m_nPictureKind = 1;
    b.m_nPictureIndex = 1;
    b.m_nPictureFrame = 1;
    b.m_nOverlayDisplay = 0;
    b.m_bHidden = 0;
    b.m_bFrontLayer = front;
    return b;
  }
  // Of that chip's opaque pixels: how many there are, and how many the frame
  // shows unchanged in the cell (the view at X, Y).
  std::pair<int, int> ChipPixelsShown(int col, int row, int X, int Y) {
    DDSURFACEDATA* sheet = &g_Surfaces[4];
    const uint32_t clear = ArgbAt(sheet, 0, 0);
    const int x = col * 32 - X, y = row * 32 - Y;
    int opaque = 0, same = 0;
    for (int dy = 0; dy < 32; ++dy)
      for (int dx = 0; dx < 32; ++dx) {
        const uint32_t src = ArgbAt(sheet, 32 + dx, 32 + dy);
        if (src == clear) continue;
        ++opaque;
        same += Px(x + dx, y + dy) == src;
      }
    return {opaque, same};
  }

  // The first frame of play with a known colour under it.
  void DrawFirstFrame(bool statusBar) {
    ASSERT_TRUE(SetStage(scene, false, false));
    run.m_bShowStatus = statusBar;
    DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 2);
    scene.DrawFrame(true, false, true, false);
  }
};

TEST_P(StageRenderTest, TheFirstFrameShowsBothBackgroundsAndTheMarkedBlocks) {
  DrawFirstFrame(false);
  const std::vector<uint32_t> frame = Frame();
  const std::string name = "stage_frame_" + gfxtest::ModeName(GetParam()) + ".png";
  EXPECT_TRUE(gfxtest::WritePng(std::string(KV_PLAY_OUTPUT_DIR) + "/" + name, 640, 480, frame));

  const uint32_t sky = Px(20, 100);
  // The first layer is opaque: its transparent corner covers what was under it.
  const uint32_t corner = Px(2, 162);
  EXPECT_NE(corner, sky);
  EXPECT_EQ(corner, Px(202, 162)) << "the sky repeats every 200 dots";
  DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 2);
  const uint32_t prefill = Px(2, 162);
  scene.DrawFrame(true, false, true, false);
  EXPECT_NE(Px(2, 162), prefill) << "the first layer let the old frame through";
  // The sky's stripes every 40 rows repeat with its height of 160.
  EXPECT_EQ(Px(20, 0), Px(20, 160));
  EXPECT_NE(Px(20, 0), sky);
  // The hills (second layer, transparent) repeat every 100 dots.
  const uint32_t hill = Px(10, 45);
  EXPECT_NE(hill, sky);
  EXPECT_EQ(Px(110, 45), hill);
  EXPECT_EQ(Px(310, 45), hill);
  EXPECT_EQ(Px(10, 10), Px(10, 10 + 40)) << "above the hills the sky shows through";
  // The marked brick (column 8, row 9) shows its mark over the block; the
  // unmarked brick beside it does not.
  const int bx = 32 * 8, by = 32 * 9;
  EXPECT_NE(Px(bx + 16, by + 16), Px(bx + 32 + 16, by + 16));
  EXPECT_NE(Px(bx + 2, by + 10), Px(bx + 32 + 2, by + 10));
  // Ground blocks cover the bottom rows.
  EXPECT_EQ(Px(100, 13 * 32 + 16), Px(132, 13 * 32 + 16));
  EXPECT_NE(Px(100, 13 * 32 + 16), sky);
  // Without the blocks the ground rows show the backgrounds instead.
  const uint32_t ground = Px(100, 13 * 32 + 16);
  g_StageData.m_BlockPlacements.clear();
  DrawFirstFrame(false);
  EXPECT_NE(Px(100, 13 * 32 + 16), ground) << "the blocks were not drawn";
}

TEST_P(StageRenderTest, ABlockDrawsTheChipOfItsPictureKind) {
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bShowStatus = 0;
  const int X = static_cast<int>(run.m_ScrollX.m_dPosition), Y = static_cast<int>(run.m_ScrollY.m_dPosition);
  const int col = (X + 300) >> 5, row = (Y + 300) >> 5;
  PutCharacterChipBlock(col, row, false);
  scene.DrawFrame(true, false, true, false);
  const auto [opaque, same] = ChipPixelsShown(col, row, X, Y);
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(same, opaque) << "the cell does not show the character chip";
}

TEST_P(StageRenderTest, AStageWithoutShownBackgroundsIsColourSixteen) {
  for (auto& bg : g_StageData.m_Backgrounds) bg.m_bVisible = 0;
  g_StageData.m_BlockPlacements.clear();
  DrawFirstFrame(false);
  const uint32_t c16 = Px(0, 0);
  DDFillRect(&g_BackBufferSD, 0, 0, 1, 1, 16);
  EXPECT_EQ(Px(0, 0), c16);
  for (int y : {5, 240, 479})
    for (int x : {3, 320, 639}) EXPECT_EQ(Px(x, y), c16) << x << "," << y;
}

TEST_P(StageRenderTest, TheFrameHashIsTheSameOnEveryRun) {
  DrawFirstFrame(false);
  const uint64_t first = Hash(Frame());
  DrawFirstFrame(false);
  EXPECT_EQ(Hash(Frame()), first);
  ASSERT_TRUE(StepPlay());
  ASSERT_TRUE(SetStage(scene, true, false));
  run.m_bShowStatus = 0;
  scene.DrawFrame(true, false, true, false);
  EXPECT_EQ(Hash(Frame()), first);
}

TEST_P(StageRenderTest, ScreenColourCoversTheFrameAtItsLevel) {
  DrawFirstFrame(false);
  const uint32_t before = Px(320, 100);
  const int32_t p[8] = {255, 0, 0, 100, 0, 0, 0, 0};
  run.m_ScreenColor.Set(p);
  scene.DrawFrame(true, false, true, false);
  const bool shows = lpDTCon || g_ColorDepth.nBits == 8;
  if (lpDTCon) {
    EXPECT_NE(Px(320, 100), before);
    EXPECT_EQ(run.m_ScreenColor.m_nLevel, 0);
    EXPECT_TRUE(run.m_ScreenColor.m_bActive);  // strength 100 holds
  } else {
    EXPECT_EQ(Px(320, 100), before);  // pixels untouched: the palette or nothing changes
    EXPECT_EQ(run.m_ScreenColor.m_bActive != 0, shows);
  }
}

TEST_P(StageRenderTest, DuringATransitionTheScreenColourIsATranslucentSheet) {
  if (!lpDTCon) GTEST_SKIP() << "only Direct3D draws into a virtual back buffer";
  DrawFirstFrame(false);
  const uint32_t before = Px(320, 100);
  auto drawWithColour = [&](int32_t strength) {
    run.m_ScreenColor.Reset();
    const int32_t p[8] = {0, 0, 255, strength, 0, 0, 0, 0};
    run.m_ScreenColor.Set(p);
    SetVirtualBackBuffer(1);
    scene.DrawFrame(true, false, true, false);
    SetVirtualBackBuffer(0);  // the transition's picture reaches the back buffer
    return Px(320, 100);
  };
  const uint32_t full = drawWithColour(100);
  EXPECT_EQ(full & 0xFFFFFF, 0x0000FFu) << std::hex << full;
  const uint32_t half = drawWithColour(50);
  EXPECT_NE(half, full);
  EXPECT_NE(half, before);
  EXPECT_GT(half & 0xFF, before & 0xFF) << "the sheet pulls the frame toward blue";
}

TEST_P(StageRenderTest, TheStatusBarDrawsItsWindowIconsAndGaugeWhereTheLayoutPutsThem) {
  g_SystemData.m_StatusItems.assign(5, cStatusItemData{});
  cStatusItemData& hp = g_SystemData.m_StatusItems[2];
  hp.m_bShown = hp.m_bIcon = 1;
  cStatusItemData& sp = g_SystemData.m_StatusItems[3];
  sp.m_bShown = sp.m_bIcon = 1;
  DrawFirstFrame(false);
  const uint32_t plain = Px(300, 10);
  // The hero's own values as they are now, not as the stage began.
  cPlayer& hero = g_Players[0];
  hero.m_CharaData.m_nHitPoints = 10;
  hero.m_nHp = 5;  // half full
  hero.m_CharaData.m_nSkillPoints = 0;
  hero.m_nSp = 0;  // maximum 0: an empty bar
  run.m_bShowStatus = 1;
  scene.DrawFrame(true, false, true, false);
  const cStatusBarLayout l = LayoutStatusBar(g_SystemData.m_StatusItems);
  ASSERT_EQ(l.nX[2], (638 - 132) / 3);
  // The window covers the top 20 rows.
  EXPECT_NE(Px(300, 10), plain);
  EXPECT_EQ(Px(300, 10), Px(5, 10));
  // HP: icon, then the gauge from x + 16; its fill reaches 25 of 50 dots.
  const int gx = l.nX[2] + 16;
  EXPECT_NE(Px(gx + 10, 10), Px(gx + 40, 10));
  const int sx = l.nX[3] + 16;
  EXPECT_EQ(Px(sx + 10, 10), Px(sx + 40, 10));
}

TEST_P(StageRenderTest, ShotCellsCentreEachTileInAThirtyTwoDotCell) {
  DDSURFACEDATA* shot = &g_Surfaces[kSlotShot];
  DDSURFACEDATA* cells = &g_Surfaces[kSlotShotCells];
  for (int c : {0, 3, 7})
    for (int r : {0, 11, 29}) {
      SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
      // The tile's centre, where the fixture draws its disc.
      EXPECT_EQ(ArgbAt(cells, 8 + 32 * c + 8, 8 + 32 * r + 8), ArgbAt(shot, 16 * c + 8, 16 * r + 8));
      EXPECT_EQ(ArgbAt(cells, 32 * c + 2, 32 * r + 2), ArgbAt(cells, 0, 0));  // the border stays clear
    }
  EXPECT_NE(ArgbAt(cells, 16, 16), ArgbAt(cells, 0, 0));
}

TEST_P(StageRenderTest, DedicatedSetsSkipEntryZeroExceptSwords) {
  DDSurfaceVector& charaExc = g_CharaExcSurfaces;
  DDSurfaceVector& swords = g_SwordSurfaces;
  DDSurfaceVector& effects = g_EffectSurfaces;
  const cPictureVector& charaExcRows = g_CharaExcPictures;
  LoadCharaExcPictures();
  LoadSwordPictures();
  LoadEffectPictures();
  const size_t nExc = g_DatabaseSet.CharaExcs().size(), nSword = g_DatabaseSet.SwordTypes().size(),
               nEffect = g_DatabaseSet.Effects().size();
  ASSERT_GE(nExc, 2u);
  EXPECT_EQ(charaExc.size(), 4 * (nExc - 1));
  EXPECT_EQ(charaExcRows.size(), charaExc.size());
  EXPECT_EQ(swords.size(), 4 * nSword);
  EXPECT_EQ(effects.size(), 2 * (nEffect - 1));
  // Entry 1's surfaces: the plain picture was made; the others draw from it.
  EXPECT_TRUE(charaExc[0].HasSurface());
  EXPECT_EQ(charaExc[1].lpAlias, &charaExc[0]);
  EXPECT_EQ(charaExc[3].lpAlias, &charaExc[0]);
  EXPECT_EQ(swords[SwordSurfaceIndex(0) + 3].lpAlias, &swords[1]);
  EXPECT_EQ(effects[1].lpAlias, &effects[0]);
  EXPECT_EQ(charaExcRows[1].nMirrorWidth, 32);
  DDReleaseSurfaceVector(charaExc);
  DDReleaseSurfaceVector(swords);
  DDReleaseSurfaceVector(effects);
  charaExc.clear();
  swords.clear();
  effects.clear();
  g_CharaExcPictures.clear();
  g_SwordPictures.clear();
  g_EffectPictures.clear();
}

TEST_P(StageRenderTest, SpotlightMaskHasASquareOrRoundHoleOfTheSightRadius) {
  DDSURFACEDATA* mask = &g_Surfaces[kSlotSpotMask];
  DDSURFACEDATA* stencil = &g_Surfaces[kSlotSpotStencil];
  ASSERT_TRUE(SetStage(scene, false, false));
  cPlayer& hero = g_Players[0];
  hero.m_CharaData.m_nViewMode = 3;  // a square hole
  hero.m_nSightDots = 0;
  SetupSpotlightSurfaces(run, mask, stencil);
  ASSERT_EQ(mask->nWidth, 1280);
  const uint32_t dark = ArgbAt(mask, 640, 480);
  EXPECT_EQ(ArgbAt(mask, 0, 0), dark);
  hero.m_nSightDots = 40;
  SetupSpotlightSurfaces(run, mask, stencil);
  ASSERT_EQ(mask->nWidth, 1360);
  const uint32_t hole = ArgbAt(mask, 680, 520);
  EXPECT_NE(hole, dark);
  EXPECT_EQ(ArgbAt(mask, 680 - 39, 520 - 39), hole);  // a square reaches its corners
  EXPECT_EQ(ArgbAt(mask, 680 - 41, 520), dark);
  hero.m_CharaData.m_nViewMode = 1;  // a round one
  SetupSpotlightSurfaces(run, mask, stencil);
  EXPECT_EQ(ArgbAt(mask, 680, 520), hole);
  EXPECT_EQ(ArgbAt(mask, 680 - 38, 520), hole);
  EXPECT_EQ(ArgbAt(mask, 680 - 39, 520 - 39), dark);  // a disc does not
  DDReleaseSurface(stencil);
}

// A hero with a limited view sees the stage only through the hole of the
// mask, on itself; a hero without one sees the whole frame.
TEST_P(StageRenderTest, ALimitedViewDarkensAllButAHoleOnTheHero) {
  cCharaData& def = CheckedAt(g_StageData.m_CharaPlacements, g_StageData.FindHeroChara());
  def.m_nViewMode = 0;
  DrawFirstFrame(false);
  const std::vector<uint32_t> open = Frame();
  const cPlayer& hero = g_Players[0];
  const int hx = TruncToInt((hero.m_dX + hero.m_dRight) / 2 - run.m_ScrollX.m_dPosition);
  const int hy = TruncToInt((hero.m_dY + hero.m_dBottom) / 2 - run.m_ScrollY.m_dPosition);
  ASSERT_TRUE(hx >= 0 && hx < 640 && hy >= 0 && hy < 480);
  const int fx = hx < 320 ? 630 : 10, fy = hy < 240 ? 470 : 10;  // far from the hero
  for (int8_t mode : {1, 3}) {
    SCOPED_TRACE(mode);
    def.m_nViewMode = mode;  // 1 a round hole, 3 a square one
    def.m_nViewRadius = 4;   // half blocks: 64 dots
    DrawFirstFrame(false);
    EXPECT_EQ(g_Players[0].m_nSightDots, 64);
    const std::vector<uint32_t> limited = Frame();
    EXPECT_EQ(limited[static_cast<size_t>(hy * 640 + hx)], open[static_cast<size_t>(hy * 640 + hx)]);
    const uint32_t dark = limited[static_cast<size_t>(fy * 640 + fx)];
    EXPECT_NE(dark, open[static_cast<size_t>(fy * 640 + fx)]);
    EXPECT_EQ(limited[static_cast<size_t>(hy * 640 + hx + 100)], dark) << "the hole is wider than the sight";
  }
  def.m_nViewMode = 0;
}

TEST_P(StageRenderTest, TheTimeLeftIsCentredInAThreeDigitField) {
  g_StageData.m_bTimeLimit = 1;
  DrawFirstFrame(false);
  // Every opaque dot of digit d's cell lands in the field cell at x.
  auto shows = [&](int d, int x) { return ShowsCell(kSlotWord, 32 * d, 160, 32, 32, x, 24); };
  run.m_nTimeLeft = 7;
  DrawTimeLeft(run, g_StageData, &g_BackBufferSD, false);
  EXPECT_TRUE(shows(7, 272 + 32)) << "one digit moves right by half of two cells";
  run.m_nTimeLeft = 250;
  DrawTimeLeft(run, g_StageData, &g_BackBufferSD, false);
  EXPECT_TRUE(shows(2, 272));
  EXPECT_TRUE(shows(5, 304));
  EXPECT_TRUE(shows(0, 336));
}

const Mode kModes[] = {{Backend::D3D, 32, 1},
                       {Backend::D3D, 16, 1},
                       {Backend::DD, 32, 1},
                       {Backend::DD, 16, 1},
                       {Backend::DD, 8, 0}};

INSTANTIATE_TEST_SUITE_P(BackEnds, StageRenderTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return gfxtest::ModeName(info.param);
                         });

}  // namespace

// The hero is drawn in its z layer, under the front blocks, the status bar
// and the screen colour, and not at all while the pause menu hides the stage.
TEST_P(StageRenderTest, TheFrontLayersTheScreenColourAndTheHiddenPauseCoverTheHero) {
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bShowStatus = 0;
  ASSERT_FALSE(g_Players.empty());
  const cPlayer& hero = g_Players[0];
  const int X = static_cast<int>(run.m_ScrollX.m_dPosition), Y = static_cast<int>(run.m_ScrollY.m_dPosition);
  const int hx = static_cast<int>(hero.m_dX + hero.m_dRight) / 2 - X;
  const int hy = static_cast<int>(hero.m_dY + hero.m_dBottom) / 2 - Y;
  auto frameWithoutHero = [&](bool playing) {
    const cPlayer kept = g_Players[0];
    g_Players.clear();
    scene.DrawFrame(playing, !playing, playing, false);
    std::vector<uint32_t> pixels = Frame();
    g_Players.push_back(kept);
    return pixels;
  };
  const std::vector<uint32_t> bare = frameWithoutHero(true);
  scene.DrawFrame(true, false, true, false);
  const std::vector<uint32_t> withHero = Frame();
  ASSERT_NE(withHero, bare) << "the hero is not drawn at all";

  // A front-layer block on the hero's cell: where its chip is opaque, only
  // the chip shows.
  const int col = (hx + X) >> 5, row = (hy + Y) >> 5;
  cBlockData& b = PutCharacterChipBlock(col, row, true);
  scene.DrawFrame(true, false, true, false);
  const auto [opaque, covered] = ChipPixelsShown(col, row, X, Y);
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(covered, opaque) << "the hero shows over a front-layer block";
  b.m_bFrontLayer = 0;
  b.m_nPictureIndex = 0;

  // Under Direct3D a screen colour at full strength is an opaque sheet over
  // the whole frame, the hero too (DirectDraw washes the pixels instead).
  if (GetParam().backend == Backend::D3D) {
    const int32_t p[8] = {255, 0, 0, 100, 0, 0, 0, 0};
    run.m_ScreenColor.Set(p);
    for (int i = 0; i < 3; ++i) scene.DrawFrame(true, false, true, false);
    EXPECT_EQ(Px(hx, hy), Px(5, 5)) << "the hero shows over the screen colour";
    run.m_ScreenColor.Reset();
  }

  // The pause menu with the stage hidden shows no hero.
  g_SystemData.m_bPauseHidesStage = 1;
  scene.m_nStep = kGameStepPauseMenu;
  const std::vector<uint32_t> pausedBare = frameWithoutHero(false);
  scene.DrawFrame(false, true, false, false);
  EXPECT_EQ(Frame(), pausedBare) << "the hero shows on the hidden play field";
  g_SystemData.m_bPauseHidesStage = 0;
}

// Objects are drawn by z layer: a character in layer 3 over the hero in layer
// 0, the hero in layer 3 over a character in layer 0; with the stage's z-layer
// option off one pass draws the hero, then the characters.
TEST_P(StageRenderTest, CharactersAndTheHeroAreDrawnByTheirZLayers) {
  const int32_t heroDef = g_StageData.FindHeroChara();
  ASSERT_GE(heroDef, 0);
  cCharaData chara = g_StageData.m_CharaPlacements[static_cast<size_t>(heroDef)];
  chara.m_nRole = 1;
  chara.m_nPictureIndex = 2;  // another row of the character picture
  chara.m_nCarriedItem = -1;
  chara.m_Flows.clear();
  g_StageData.m_CharaPlacements.push_back(chara);
  struct Case {
    int8_t heroZ, charaZ;
    int32_t useLayers;
    bool charaOnTop;
  };
  const Case cases[] = {{0, 3, 1, true}, {3, 0, 1, false}, {3, 0, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "hero z " << int(k.heroZ) << ", character z " << int(k.charaZ)
                                    << ", layers " << k.useLayers);
    g_StageData.m_CharaPlacements[static_cast<size_t>(heroDef)].m_nGroup11Value = k.heroZ;
    g_StageData.m_CharaPlacements.back().m_nGroup11Value = k.charaZ;
    g_StageData.m_bUseLayers = k.useLayers;
    ASSERT_TRUE(SetStage(scene, false, false));
    run.m_bShowStatus = 0;
    // The stage's own characters stay out of the picture; the added one is the last.
    cChara* added = nullptr;
    for (cChara& other : g_CharaList) {
      other.m_bInView = other.m_bActivated = 0;
      added = &other;
    }
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->m_nDef, static_cast<int32_t>(g_StageData.m_CharaPlacements.size()) - 1);
    cChara& c = *added;
    c.m_bInView = c.m_bActivated = 1;
    // The character stands where the hero stands.
    c.m_dX = g_Players[0].m_dX;
    c.m_dY = g_Players[0].m_dY;
    c.m_dRight = g_Players[0].m_dRight;
    c.m_dBottom = g_Players[0].m_dBottom;
    auto draw = [&] {
      scene.DrawFrame(true, false, true, false);
      return Frame();
    };
    const std::vector<uint32_t> both = draw();
    const cPlayer hero = g_Players[0];
    g_Players.clear();
    const std::vector<uint32_t> charaOnly = draw();
    g_Players.push_back(hero);
    c.m_bInView = c.m_bActivated = 0;
    const std::vector<uint32_t> heroOnly = draw();
    g_Players.clear();
    const std::vector<uint32_t> neither = draw();
    g_Players.push_back(hero);
    int top = 0, shown = 0;
    const std::vector<uint32_t>& upper = k.charaOnTop ? charaOnly : heroOnly;
    for (size_t i = 0; i < both.size(); ++i) {
      if (upper[i] == neither[i]) continue;  // not a pixel of the upper object
      ++top;
      shown += both[i] == upper[i];
    }
    EXPECT_GT(top, 0);
    EXPECT_EQ(shown, top) << "the lower object shows over the upper one";
  }
  g_StageData.m_bUseLayers = 1;
}

// On a layered stage a character that is taken out as it is drawn (a dead
// one without a death effect) leaves the rest of its layer drawn, and one of
// a later layer is still found once the list has changed.
TEST_P(StageRenderTest, RemovedCharactersLeaveTheRestOfTheirLayersDrawn) {
  const int32_t heroDef = g_StageData.FindHeroChara();
  ASSERT_GE(heroDef, 0);
  cCharaData chara = g_StageData.m_CharaPlacements[static_cast<size_t>(heroDef)];
  chara.m_nRole = 1;
  chara.m_nCarriedItem = -1;
  chara.m_Flows.clear();
  // Dead, alive and dead: layers 2, 2 and 5.
  for (int8_t z : {2, 2, 5}) {
    chara.m_nGroup11Value = z;
    g_StageData.m_CharaPlacements.push_back(chara);
  }
  g_StageData.m_bUseLayers = 1;
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bShowStatus = 0;
  std::vector<cChara*> added;
  for (cChara& c : g_CharaList) {
    c.m_bInView = c.m_bActivated = 0;
    if (c.m_nDef >= static_cast<int32_t>(g_StageData.m_CharaPlacements.size()) - 3) added.push_back(&c);
  }
  ASSERT_EQ(added.size(), 3u);
  cChara& shown = *added[1];
  shown.m_bInView = shown.m_bActivated = 1;
  // The hero is taken out of the frame; the characters aiming at it let go
  // first, or taking the dead ones out would reach into the freed hero.
  for (cChara& c : g_CharaList) c.m_pTarget = nullptr;
  g_Players.clear();
  scene.DrawFrame(true, true, true, false);
  const std::vector<uint32_t> alone = Frame();
  const size_t before = g_CharaList.size();
  added[0]->m_bDead = added[2]->m_bDead = 1;
  scene.DrawFrame(true, true, true, false);
  EXPECT_EQ(g_CharaList.size(), before - 2) << "a dead character was not taken out";
  EXPECT_TRUE(g_CharaList.Contains(&shown));
  EXPECT_EQ(Frame(), alone) << "the living character of the layer was not drawn as it is alone";
}

// The start banner: the word at (256, 224) and the save data's sub-stage
// number from the digit strip at (0, 128) in one 32-dot field at (384, 224).
TEST_P(StageRenderTest, TheStartBannerShowsTheWordAndTheSubStageNumber) {
  for (int32_t subStage : {1, 7}) {
    SCOPED_TRACE(subStage);
    ASSERT_TRUE(SetStage(scene, false, false));
    g_StageData.m_bStartBanner1 = g_StageDataCopy.m_bStartBanner1 = 1;
    g_SaveData.m_nSubStage = subStage;
    scene.m_nStep = kGameStepStartBanner;
    run.m_nBannerCount = 0;
    scene.StepStartBanner();
    EXPECT_TRUE(ShowsCell(kSlotWord, 0, 0, 128, 32, 256, 224)) << "no banner word";
    EXPECT_TRUE(ShowsCell(kSlotWord, 32 * subStage, 128, 32, 32, 384, 224)) << "no sub-stage number";
  }
  g_StageData.m_bStartBanner1 = g_StageDataCopy.m_bStartBanner1 = 0;
}

// The clear banner comes in as rows of 4 dots, the even ones shifted right
// and the odd ones left by 96 minus the counter, and stands still from 96.
TEST_P(StageRenderTest, TheClearBannerComesInAsShiftedBands) {
  ASSERT_TRUE(SetStage(scene, false, false));
  g_StageData.m_bClearBanner = g_StageDataCopy.m_bClearBanner = 1;
  for (int32_t value : {0, 44, 92, 96, 120}) {
    SCOPED_TRACE(value);
    scene.m_nStep = kGameStepStageClear;
    scene.m_nSubStep = 1;
    run.m_nBannerCount = value;
    scene.StepStageClear();
    EXPECT_EQ(run.m_nBannerCount, value + 4);
    const int shift = value < 96 ? 96 - value : 0;
    // Bands 2 to 5 hold the word's dots.
    for (int band = 2; band < 6; ++band) {
      const int x = 256 + (band % 2 ? -shift : shift);
      EXPECT_TRUE(ShowsCell(kSlotWord, 0, 64 + 4 * band, 128, 4, x, 192 + 4 * band)) << "band " << band;
    }
  }
}

// Entering and leaving a stage fades the frame from and to black, one step a
// frame: with a step of 30 degrees the shares shown are 0, 1/2, 0.87 and all
// of it coming in, the reverse going out.
TEST_P(StageRenderTest, TheStageFadesInAndOutStepByStep) {
  for (int b : {0, 1}) {
    gfx_internal::FadeInAngle(b) = 0.0;
    gfx_internal::FadeOutAngle(b) = 90.0;
  }
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bShowStatus = 0;
  scene.DrawFrame(false, true, false, false);
  const int x = 20, y = 100;
  const bool indexed = PixelsOf(&g_BackBufferSD).format() == soft::Format::P8;
  // As start-up leaves it: the fades write the display palette from the loaded one.
  std::memcpy(g_PaletteSaved, g_Palette, sizeof(DDPALENTRY) * 256);
  // The brightness shown at (x, y): 8-bit fades the display palette.
  auto shown = [&] {
    uint32_t v = Px(x, y);
    if (indexed) {
      const DDPALENTRY& e = g_PaletteSaved[v & 0xFF];
      v = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
    }
    return int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF);
  };
  const int full = shown();
  ASSERT_GT(full, 0);
  // 16-bit fields may lose a step each in the fade's arithmetic.
  const double slack = full * 0.05 + 24;
  manager.m_nFadeSpeed = 30;
  scene.m_nStep = kGameStepFadeIn;
  const double fadeIn[] = {0.0, 0.5, 0.866, 1.0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("fade-in step " + std::to_string(i));
    EXPECT_EQ(scene.m_nStep, kGameStepFadeIn);
    scene.StepFadeIn();
    EXPECT_NEAR(shown(), full * fadeIn[i], slack);
  }
  EXPECT_EQ(scene.m_nStep, kGameStepStartBanner) << "the fade-in ends on its fourth step";
  scene.m_nStep = kGameStepFadeOut;
  manager.m_nNextScene = kSceneTitle;
  const double fadeOut[] = {1.0, 0.866, 0.5};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("fade-out step " + std::to_string(i));
    scene.StepFadeOut();
    EXPECT_NEAR(shown(), full * fadeOut[i], slack);
  }
  scene.StepFadeOut();
  EXPECT_EQ(scene.m_nStep, -1) << "the fade-out ends on its fourth step";
  // The palette comes back with the next fade-in; here it is put back by hand.
  std::memcpy(g_PaletteSaved, g_Palette, sizeof(DDPALENTRY) * 256);
  if (indexed) DDSetPaletteEntries(0, 256, g_PaletteSaved);
}

// Under the pause menu the whole stage shows (blocks, hero, status bar) as
// in play; with the System option that hides the play field only the
// backgrounds do.
TEST_P(StageRenderTest, ThePauseMenuShowsTheStageUnlessTheOptionHidesIt) {
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bShowStatus = 1;
  const int gx = 100, gy = 13 * 32 + 16;  // a ground block
  scene.m_nStep = kGameStepPlay;
  scene.DrawFrame(false, true, false, false);
  const std::vector<uint32_t> inPlay = Frame();
  const uint32_t ground = Px(gx, gy);
  g_SystemData.m_bPauseHidesStage = 0;
  scene.m_nStep = kGameStepPauseMenu;
  scene.DrawFrame(false, true, false, false);
  EXPECT_EQ(Frame(), inPlay) << "the pause menu lost part of the stage";

  g_SystemData.m_bPauseHidesStage = 1;
  scene.DrawFrame(false, true, false, false);
  const std::vector<uint32_t> hidden = Frame();
  EXPECT_NE(Px(gx, gy), ground) << "the ground shows on the hidden play field";
  // What shows is the backgrounds alone: the same frame of a stage with nothing on it.
  g_StageData.m_BlockPlacements.clear();
  g_StageData.m_CharaPlacements.clear();
  g_StageData.m_ItemPlacements.clear();
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bShowStatus = 0;
  scene.m_nStep = kGameStepPlay;
  scene.DrawFrame(false, true, false, false);
  EXPECT_EQ(Frame(), hidden);
  g_SystemData.m_bPauseHidesStage = 0;
}

// A shot shows the cell of its graphic (a column pair per 30 graphics, the
// animation frame within the pair) from the shot picture facing left, and
// mirrored facing right, at its place in the view.
TEST_P(StageRenderTest, ShotsShowTheCellOfTheirGraphicForTheirFacing) {
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bShowStatus = 0;
  cPlayer* hero = run.Hero();
  ASSERT_NE(hero, nullptr);
  const int X = static_cast<int>(run.m_ScrollX.m_dPosition), Y = static_cast<int>(run.m_ScrollY.m_dPosition);
  cEdShot def;
  def.m_nPicture = 31;  // second column pair, row 1
  const struct {
    double vx;
    int x, y;
  } cases[] = {{-1.0, 200, 100}, {1.0, 400, 100}};
  std::vector<cShot*> shots;
  for (const auto& c : cases) {
    cShotLaunch launch;
    launch.m_dVX = c.vx;
    launch.m_nX = X + c.x;
    launch.m_nY = Y + c.y;
    auto shot = std::make_unique<cShot>();
    shot->Init(run.m_nNextShotId++, *hero, kShotKindShot, def, launch);
    cShot& added = AddShotToList(run, std::move(shot));
    added.m_bInView = 1;
    shots.push_back(&added);
  }
  scene.DrawFrame(false, true, false, false);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const bool right = c.vx > 0;
    SCOPED_TRACE(right ? "facing right" : "facing left");
    const cShot& s = *shots[i];
    EXPECT_EQ(s.m_bFacingRight, right ? 1 : 0);
    EXPECT_EQ(s.m_rcScreen.m_nLeft, c.x);
    EXPECT_EQ(s.m_rcScreen.m_nTop, c.y);
    // Either frame of the pair, as far as the animation has gone.
    bool shown = false;
    for (int a : {0, 1}) {
      const int sx = (a + 2) * 16, sy = 16;
      const bool straight = ShowsCell(kSlotShot, sx, sy, 16, 16, c.x, c.y);
      const bool mirrored = ShowsCell(kSlotShot, sx, sy, 16, 16, c.x, c.y, true);
      shown = shown || (right ? mirrored : straight);
      EXPECT_FALSE(right ? straight : mirrored) << "drawn for the other facing";
    }
    EXPECT_TRUE(shown) << "the shot's cell is not where the shot is";
  }
  g_ShotList.Clear();
}

// The block passes pass over cells by what a window of the map, kept from
// frame to frame, says of them. Whatever changed since the window was made
// (the cells written, the view scrolled near or far) must show as it does
// in a frame whose window is made afresh: the stage set up again, the same
// changes made before its first frame. Drawn frozen, so that nothing else
// of the two frames moves on.
namespace {

// The map's block (dx, dy) cells from the view's top left.
cBlockData& ViewCell(const cStageRun& r, int dx, int dy) {
  const int col = (TruncToInt(r.m_ScrollX.m_dPosition) >> 5) + dx;
  const int row = (TruncToInt(r.m_ScrollY.m_dPosition) >> 5) + dy;
  return g_BlockMap.Write(col + (row << g_BlockMap.m_nShift)).m_Block;
}

void PutChip(const cStageRun& r, int dx, int dy, int front) {
  cBlockData& b = ViewCell(r, dx, dy);
  b.m_nPictureKind = 1;
  b.m_nPictureIndex = 1;
  b.m_nPictureFrame = 1;
  b.m_nOverlayDisplay = 0;
  b.m_bHidden = 0;
  b.m_bFrontLayer = static_cast<int8_t>(front);
}

}  // namespace

TEST_P(StageRenderTest, ChangedCellsAndScrollsShowAsInAFreshlyDrawnFrame) {
  const struct {
    const char* name;
    void (*change)(cStageRun&);
  } cases[] = {
      {"a ground block hidden", [](cStageRun& r) { ViewCell(r, 3, 13).m_bHidden = 1; }},
      {"a ground block's picture taken", [](cStageRun& r) { ViewCell(r, 5, 13).m_nPictureIndex = 0; }},
      {"a ground block sent to the front", [](cStageRun& r) { ViewCell(r, 4, 13).m_bFrontLayer = 1; }},
      {"a chip put behind", [](cStageRun& r) { PutChip(r, 9, 7, 0); }},
      {"a chip put in front", [](cStageRun& r) { PutChip(r, 10, 7, 1); }},
      {"a chip of neither layer", [](cStageRun& r) { PutChip(r, 11, 7, 3); }},
      {"scrolled a few dots", [](cStageRun& r) { r.m_ScrollX.m_dPosition += 7; }},
      {"scrolled three cells", [](cStageRun& r) { r.m_ScrollX.m_dPosition += 96; }},
      {"scrolled past the kept cells", [](cStageRun& r) { r.m_ScrollX.m_dPosition += 20 * 32 + 5; }},
      {"scrolled, then a chip put in the new view",
       [](cStageRun& r) {
         r.m_ScrollX.m_dPosition += 2 * 32;
         PutChip(r, 20, 6, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& bg : g_StageData.m_Backgrounds) bg.m_bVisible = 0;
    ASSERT_TRUE(SetStage(scene, false, false));
    run.m_bShowStatus = 0;
    scene.DrawFrame(true, true, false, false);
    c.change(run);
    scene.DrawFrame(true, true, false, false);
    const std::vector<uint32_t> kept = Frame();
    ASSERT_TRUE(SetStage(scene, false, false));
    run.m_bShowStatus = 0;
    c.change(run);
    scene.DrawFrame(true, true, false, false);
    const std::vector<uint32_t> fresh = Frame();
    size_t differ = 0;
    for (size_t i = 0; i < kept.size(); ++i) differ += kept[i] != fresh[i];
    EXPECT_EQ(differ, 0u);
  }
}
