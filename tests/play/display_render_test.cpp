// Effects, pictures and screen transitions drawn on the emulated hardware:
// a frame with a coordinate grid redrawn zoomed, shrunk and slid; an effect
// stretched or cut cell by cell; pictures fixed on the screen or riding the
// stage; and the virtual back buffer switched off when a transition stops.
#include <gtest/gtest.h>

#include <deque>

#include "gfx_fixture.h"
#include "platform/gfx/dd_palette.h"
#include "play/display/effect_instance.h"
#include "play/display/picture.h"
#include "play/display/screen_effect.h"
#include "play/play_field.h"
#include "play/play_pictures.h"
#include "play/stage_run.h"
#include "project/database_set.h"
#include "project/effect_anim.h"
#include "project/effect_data.h"
#include "project/scr_effect_data.h"
#include "project/stage_data.h"
#include "screen_effect_entries.h"

namespace {

using gfxtest::Backend;
using gfxtest::Mode;

constexpr uint32_t kFill = 0x102030;  // palette colour 16

// The grid's colour at (x, y): 8 x 8 cells numbered in red and green.
uint32_t Grid(int x, int y) { return uint32_t((x / 8) * 3) << 16 | uint32_t((y / 8) * 4) << 8 | 0x40; }

class DisplayRenderTest : public gfxtest::GfxTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(Init(GetParam()));
    g_Palette[16] = {0x10, 0x20, 0x30, 0};
    DDSetTransmit(255, 0, 255);
    for (int slot : {kSlotWork, kSlotWorkCopy})
      ASSERT_TRUE(DDCreateSurface(&g_Surfaces[slot], 640, 480, 1, slot == kSlotWorkCopy, 0, 0, 0));
    g_PlayField.m_pScrollX = &run.m_ScrollX;
    g_PlayField.m_pScrollY = &run.m_ScrollY;
  }
  void TearDown() override {
    SetVirtualBackBuffer(0);
    g_Players.clear();
    for (DDSURFACEDATA& sd : g_EffectSurfaces) DDReleaseSurface(&sd);
    g_EffectSurfaces.clear();
    DDReleaseSurfaceList(g_PictureSurfaces);
    g_PictureSurfaces.clear();
    g_PictureEntries.clear();
    g_DatabaseSet.Effects().assign(2, cEffectData());
    g_EffectFrameTables.clear();
    for (DDSURFACEDATA& sd : g_Surfaces) DDReleaseSurface(&sd);
    g_PlayField.m_pScrollX = nullptr;
    g_PlayField.m_pScrollY = nullptr;
    GfxTest::TearDown();
  }

  uint32_t Px(int x, int y) { return ArgbAt(&g_BackBufferSD, x, y) & 0xFFFFFF; }

  // Screen effect 1 of the kind and parameters, started.
  void Start(int32_t kind, std::array<int32_t, 5> p, int32_t mode = 0, int32_t repeat = 0) {
    entries.Define({{kind, p}});
    StartScreenEffect(run, 1, mode, repeat);
  }
  // One frame as the frame drawing makes it: the grid, then the transition,
  // and what the virtual back buffer held reaches the back buffer.
  void Frame() {
    if (run.m_Transition.m_nNumber != 0) SetVirtualBackBuffer(1);
    for (int y = 0; y < 480; y += 8)
      for (int x = 0; x < 640; x += 8) DDFillRectRGB(&g_BackBufferSD, x, y, 8, 8, 0xFF000000u | Grid(x, y));
    DrawScreenEffect(run, stage, &g_BackBufferSD, false);
    SetVirtualBackBuffer(0);
  }
  void PlaceHero(int left, int top) {
    cPlayer& hero = g_Players.emplace_back();
    hero.m_rcScreen.m_nLeft = left;
    hero.m_rcScreen.m_nTop = top;
    hero.m_nDrawW = hero.m_nDrawH = 32;
  }

  cScreenEffectEntries entries;
  cStageRun run;
  cStageData stage;
};

TEST_P(DisplayRenderTest, ZoomShowsTheScreenWideThePartAroundTheHeroOrTheWholeShrunk) {
  // Held at 640 dots: the frame as it was.
  Start(11, {10, 640, 640, 0, 0});
  Frame();
  for (auto [x, y] : {std::pair{4, 4}, {321, 243}, {636, 476}})
    EXPECT_EQ(Px(x, y), Grid(x, y)) << x << "," << y;

  // 1280 dots: 320 x 240 around the screen's middle (no hero) at double size.
  Start(11, {10, 1280, 1280, 0, 0});
  Frame();
  for (auto [x, y] : {std::pair{8, 8}, {200, 104}, {632, 472}})
    EXPECT_EQ(Px(x, y), Grid(160 + x / 2, 120 + y / 2)) << x << "," << y;

  // Around a hero near the bottom right corner the part stays on the screen.
  PlaceHero(600, 440);
  Frame();
  EXPECT_EQ(Px(8, 8), Grid(324, 244));
  EXPECT_EQ(Px(632, 472), Grid(636, 476));

  // 320 dots: the whole frame at half size in the middle, colour 16 around.
  Start(11, {10, 320, 320, 0, 0});
  Frame();
  EXPECT_EQ(Px(100, 60), kFill);
  EXPECT_EQ(Px(600, 460), kFill);
  EXPECT_EQ(Px(160 + 42, 120 + 42), Grid(84, 84));
  EXPECT_EQ(Px(160 + 318, 120 + 238), Grid(636, 476));
}

TEST_P(DisplayRenderTest, SlideUncoversColourSixteen) {
  Start(1, {10, 0, 0, 640, 0});
  for (int i = 0; i < 3; ++i) Frame();  // the third frame draws at x 10
  EXPECT_EQ(Px(5, 100), kFill);
  EXPECT_EQ(Px(10 + 12, 100), Grid(12, 100));
  EXPECT_EQ(Px(639, 300), Grid(629, 300));

  // Shaking sideways fills the strip it uncovers.
  Start(2, {10, 4, 4, 0, 0});
  Frame();
  Frame();  // a strip of 2 filled, the picture drawn one dot right over it
  EXPECT_EQ(Px(0, 50), kFill);
  EXPECT_EQ(Px(1, 50), Grid(0, 50));
  EXPECT_EQ(Px(12, 50), Grid(11, 50));
}

TEST_P(DisplayRenderTest, AStoppedOrEndedTransitionSwitchesTheVirtualBackBufferOff) {
  if (!lpDTCon) GTEST_SKIP() << "only Direct3D draws into a virtual back buffer";
  Start(4, {1, 0, 60, 15, 0});
  SetVirtualBackBuffer(1);
  StartScreenEffect(run, 0, 0, 0);
  EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 0);
  EXPECT_EQ(run.m_Transition.m_nNumber, 0);

  StartScreenEffect(run, 1, 0, 0);
  SetVirtualBackBuffer(1);
  int frames = 0;
  while (run.m_Transition.m_nNumber != 0 && frames < 100) {
    EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 1);
    DrawScreenEffect(run, stage, &g_BackBufferSD, false);
    ++frames;
  }
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 0);
}

TEST_P(DisplayRenderTest, EffectsStretchedOrCellByCell) {
  // Entry 1: two 32 x 32 cells, red then green, a tenth each.
  auto& db = g_DatabaseSet.Effects();
  db.assign(2, cEffectData());
  for (int i = 0; i < 2; ++i) {
    cEffectFrameData f = MakeDefaultEffectFrame();
    f.m_nPattern = i;
    db[1].m_Frames.push_back(f);
  }
  BuildEffectFrameTables(g_EffectFrameTables);
  g_EffectSurfaces.resize(2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(DDCreateSurface(&g_EffectSurfaces[static_cast<size_t>(i)], 64, 32, 1, i, 0, 0, 0));
    DDFillRectRGB(&g_EffectSurfaces[static_cast<size_t>(i)], 0, 0, 32, 32, 0xFFFF0000u);
    DDFillRectRGB(&g_EffectSurfaces[static_cast<size_t>(i)], 32, 0, 32, 32, 0xFF00FF00u);
  }
  run.m_ScrollX.m_dPosition = 50.5;
  run.m_ScrollY.m_dPosition = 20;
  std::list<cEffectInstance> effects;
  effects.emplace_back(1, 150.5, 120, 64, 64, 0);  // 200 %
  effects.emplace_back(1, 400, 120, 32, 32, 0);    // 100 %
  DDClearRGB(&g_BackBufferSD, 0xFF000000u);
  DrawEffects(effects, &g_BackBufferSD, false);
  // Screen (100, 100): the stage point less the scroll.
  EXPECT_EQ(Px(100, 100), 0xFF0000u);
  EXPECT_EQ(Px(163, 163), 0xFF0000u);
  EXPECT_EQ(Px(165, 165), 0u);
  // 400 - 50.5 truncates to 349.
  EXPECT_EQ(Px(348, 100), 0u);
  EXPECT_EQ(Px(349, 100), 0xFF0000u);
  EXPECT_EQ(Px(380, 131), 0xFF0000u);
  EXPECT_EQ(Px(382, 133), 0u);
}

TEST_P(DisplayRenderTest, PicturesFixedOnTheScreenOrRidingTheStage) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(DDAddSurfaceToList(g_PictureSurfaces, g_PictureEntries, 16, 16, 1, 0, 0, 0));
    DDFillRectRGB(&g_PictureSurfaces.back(), 0, 0, 16, 16, 0xFF0000FFu);
  }
  run.m_Pictures.emplace_back(1, 200, 100, 16, 16, 1, 0, 100, 0, 0, 0, 0, 0);
  run.m_Pictures.emplace_back(1, 300, 100, 32, 32, 0, 1, 200, 0, 0, 0, 0, 0);
  run.m_ScrollX.m_dPosition = 50;
  DDClearRGB(&g_BackBufferSD, 0xFF000000u);
  DrawPictureLayer(run.m_Pictures, g_PictureSurfaces, g_PictureEntries, &g_BackBufferSD, 0, false);
  DrawPictureLayer(run.m_Pictures, g_PictureSurfaces, g_PictureEntries, &g_BackBufferSD, 1, false);
  EXPECT_EQ(Px(200, 100), 0x0000FFu);  // where it was made
  EXPECT_EQ(Px(215, 115), 0x0000FFu);
  EXPECT_EQ(Px(150, 100), 0u);
  EXPECT_EQ(Px(250, 100), 0x0000FFu);  // moved with the stage, stretched to 32
  EXPECT_EQ(Px(281, 131), 0x0000FFu);
  EXPECT_EQ(Px(283, 133), 0u);
}

const Mode kModes[] = {{Backend::D3D, 32, 1}, {Backend::DD, 32, 1}};
INSTANTIATE_TEST_SUITE_P(BackEnds, DisplayRenderTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return gfxtest::ModeName(info.param);
                         });

}  // namespace
