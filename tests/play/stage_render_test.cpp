// The generated two-background stage set up and drawn headless on both back
// ends and every depth: pixel probes of the layers, frame 1 as a PNG, and
// the frame's hash, which must not change between runs.
#include <cstring>
#include <string>

#include "gfx_fixture.h"
#include "mkproject/make_project.h"
#include "platform/gfx/dd_palette.h"
#include "play/display/stage_drawing.h"
#include "play/stage_setup.h"
#include "play/stage_step.h"
#include "png_writer.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "shell/global_objects.h"

namespace {

using gfxtest::Backend;
using gfxtest::Mode;

class StageRenderTest : public gfxtest::GfxTest, public ::testing::WithParamInterface<Mode> {
 protected:
  cStageRun run;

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
    const int slots[] = {2, 20, 21, 43, 46, 49, 51, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64};
    ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, slots, static_cast<int>(std::size(slots))));
    BuildShotCells();
  }
  void TearDown() override {
    for (DDSURFACEDATA& sd : g_Surfaces) DDReleaseSurface(&sd);
    g_StageData.Reset();
    g_StageDataCopy.Reset();
    GfxTest::TearDown();
  }

  uint32_t Px(int x, int y) { return ArgbAt(&g_BackBufferSD, x, y); }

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
  // The first frame of play with a known colour under it.
  void DrawFirstFrame(bool statusBar) {
    ASSERT_TRUE(SetStage(run, false, false));
    run.m_bShowStatus = statusBar;
    DDFillRect(&g_BackBufferSD, 0, 0, 640, 480, 2);
    DrawFrame(run, true, false, true, false);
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
  DrawFrame(run, true, false, true, false);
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
  ASSERT_TRUE(StepPlay(run));
  ASSERT_TRUE(SetStage(run, true, false));
  run.m_bShowStatus = 0;
  DrawFrame(run, true, false, true, false);
  EXPECT_EQ(Hash(Frame()), first);
}

TEST_P(StageRenderTest, ScreenColourCoversTheFrameAtItsLevel) {
  DrawFirstFrame(false);
  const uint32_t before = Px(320, 100);
  const int32_t p[8] = {255, 0, 0, 100, 0, 0, 0, 0};
  run.m_ScreenColor.Set(p);
  DrawFrame(run, true, false, true, false);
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

TEST_P(StageRenderTest, TheStatusBarDrawsItsWindowIconsAndGaugeWhereTheLayoutPutsThem) {
  g_SystemData.m_StatusItems.assign(5, cStatusItemData{});
  cStatusItemData& hp = g_SystemData.m_StatusItems[2];
  hp.m_bShown = hp.m_bIcon = 1;
  cStatusItemData& sp = g_SystemData.m_StatusItems[3];
  sp.m_bShown = sp.m_bIcon = 1;
  DrawFirstFrame(false);
  const uint32_t plain = Px(300, 10);
  run.m_HeroHp = {5, 10};  // half full
  run.m_HeroSp = {0, 0};   // maximum 0: an empty bar
  run.m_bShowStatus = 1;
  DrawFrame(run, true, false, true, false);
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
