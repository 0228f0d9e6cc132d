// Effects and shown pictures without a picture: where a hit effect lands,
// how long an effect and a timed picture live, what a game wait changes, and
// that an ended picture takes its own surface with it.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>

#include "core/checked.h"
#include "core/random.h"
#include "play/display/effect_instance.h"
#include "play/display/picture.h"
#include "play/objects/game_object.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"
#include "project/database_set.h"
#include "project/effect_data.h"

namespace {

class DisplayObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& effects = g_DatabaseSet.Effects();
    saved = effects;
    effects.clear();
    effects.emplace_back();  // entry 0
    // 1: two 32 x 32 cells of a tenth each; 2: 30 x 20 cells that grow with
    // the character; 3: no frames.
    Entry(effects.emplace_back(), 32, 32, 0, 2);
    Entry(effects.emplace_back(), 30, 20, 1, 1);
    Entry(effects.emplace_back(), 32, 32, 0, 0);
    BuildEffectFrameTables(g_EffectFrameTables);
    g_PlayField.m_pScrollX = &sx;
    g_PlayField.m_pScrollY = &sy;
  }
  void TearDown() override {
    g_DatabaseSet.Effects() = saved;
    g_EffectFrameTables.clear();
    g_PlayField.m_pScrollX = nullptr;
    g_PlayField.m_pScrollY = nullptr;
  }
  static void Entry(cEffectData& e, int32_t w, int32_t h, int32_t withChara, int32_t frames) {
    e.m_nCellWidth = w;
    e.m_nCellHeight = h;
    e.m_nValue4 = withChara;
    for (int32_t i = 0; i < frames; ++i) {
      cEffectFrameData f = MakeDefaultEffectFrame();
      f.m_nPattern = i;
      f.m_nDuration = 1;
      e.m_Frames.push_back(f);
    }
  }
  // Frames an effect list is drawn (without a picture) until it is empty.
  static int FramesUntilGone(std::list<cEffectInstance>& effects, bool noAdvance, int limit = 1000) {
    int n = 0;
    while (!effects.empty() && n < limit) {
      DrawEffects(effects, nullptr, noAdvance);
      ++n;
    }
    return n;
  }

  std::vector<cEffectData> saved;
  cScrollAxis sx, sy;
};

TEST_F(DisplayObjectsTest, HitEffectPlacement) {
  struct Row {
    const char* what;
    int32_t number;
    cRectD a, b;
    double zoom;
    double x, y;
    int32_t w, h, scaled;
  };
  // Seed 1234 gives -4 then 2 in -4..4, and -3 then 1 in -8..8.
  const Row rows[] = {
      {"overlap centred",
       1,
       {100, 200, 131, 231},
       {120, 210, 160, 250},
       1.0,
       120 + 6 - 16 - 4,
       210 + 11 - 16 + 2,
       32,
       32,
       0},
      {"disjoint boxes: around (0, 0)",
       1,
       {0, 0, 10, 10},
       {50, 50, 60, 60},
       1.0,
       -16 - 4,
       -16 + 2,
       32,
       32,
       0},
      {"zoom ignored without the flag",
       1,
       {100, 200, 131, 231},
       {100, 200, 131, 231},
       2.0,
       100 + 16 - 16 - 4,
       200 + 16 - 16 + 2,
       32,
       32,
       0},
      {"zoom grows the effect and its spread",
       2,
       {100, 200, 131, 231},
       {100, 200, 131, 231},
       2.0,
       100 + 16 - 30 - 3,
       200 + 16 - 20 + 1,
       60,
       40,
       1},
      {"zoom 1 with the flag keeps the frame size",
       2,
       {0, 0, 31, 31},
       {0, 0, 31, 31},
       1.0,
       16 - 15 - 4,
       16 - 10 + 2,
       30,
       20,
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SeedRandom(1234);
    cEffectInstance e;
    e.InitHitEffect(r.number, r.a, r.b, r.zoom);
    EXPECT_DOUBLE_EQ(e.m_dX, r.x);
    EXPECT_DOUBLE_EQ(e.m_dY, r.y);
    EXPECT_EQ(e.m_nWidth, r.w);
    EXPECT_EQ(e.m_nHeight, r.h);
    EXPECT_EQ(e.m_bScaled, r.scaled);
  }
}

TEST_F(DisplayObjectsTest, CommandSizesAndTheScaledFlag) {
  EXPECT_EQ(cEffectInstance::DrawnSize(32, 200), 64);
  EXPECT_EQ(cEffectInstance::DrawnSize(32, 100), 32);
  EXPECT_EQ(cEffectInstance::DrawnSize(30, 125), 38);  // 37.5: halves away from zero
  EXPECT_EQ(cEffectInstance::DrawnSize(25, 50), 13);
  EXPECT_EQ(cEffectInstance(1, 0, 0, 64, 64, 0).m_bScaled, 1);
  EXPECT_EQ(cEffectInstance(1, 0, 0, 32, 32, 0).m_bScaled, 0);
}

TEST_F(DisplayObjectsTest, AnEffectEndsAfterItsFrames) {
  std::list<cEffectInstance> effects;
  effects.emplace_back(1, 0, 0, 32, 32, 0);
  // Two frames of 6 steps, the first step of a fresh animation already
  // counting: 11 frames drawn, the 12th reaches the end frame.
  EXPECT_EQ(FramesUntilGone(effects, false), 12);

  effects.emplace_back(3, 0, 0, 32, 32, 0);  // no frames: gone at once
  EXPECT_EQ(FramesUntilGone(effects, false), 1);
}

TEST_F(DisplayObjectsTest, DuringAWaitOnlyTheHoldingEffectRuns) {
  std::list<cEffectInstance> effects;
  effects.emplace_back(1, 0, 0, 32, 32, 0);
  effects.emplace_back(1, 0, 0, 32, 32, 1);
  DrawEffects(effects, nullptr, false);
  for (int i = 0; i < 12; ++i) DrawEffects(effects, nullptr, true);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects.front().m_bRunsWhileWaiting, 0);
  EXPECT_EQ(effects.front().m_Anim.Current(), 0);
  // The one left goes on where it stood once the wait is over.
  EXPECT_EQ(FramesUntilGone(effects, false), 11);
}

TEST_F(DisplayObjectsTest, BadEffectNumbersAreReported) {
  for (int32_t n : {0x8001, 4, -1}) {
    SCOPED_TRACE(n);
    cBadIndexTrap trap;
    std::list<cEffectInstance> effects;
    effects.emplace_back(n, 0, 0, 32, 32, 0);
    EXPECT_EQ(trap.Count(), 1);
    // Entry 0 (no frames here) serves; drawing reports nothing more.
    EXPECT_EQ(FramesUntilGone(effects, false), 1);
    EXPECT_EQ(trap.Count(), 1);
  }
}

TEST_F(DisplayObjectsTest, ATimedPictureIsDrawnItsTimeThenErasedWithItsSurface) {
  std::list<cPicture> pictures;
  DDSurfaceList surfaces(3);
  cPictureList entries(3);
  int k = 0;
  for (DDSURFACEDATA& s : surfaces) std::snprintf(s.szFileName, sizeof s.szFileName, "s%d", k++);
  pictures.emplace_back(1, 0, 0, 16, 16, 0, 0, 100, 0, 0, 0, 0, 0);                 // shown until removed
  pictures.emplace_back(2, 0, 0, 16, 16, 0, 0, 100, kPictureEndTimed, 6, 0, 0, 0);  // 6 frames
  pictures.emplace_back(3, 0, 0, 16, 16, 0, 1, 100, kPictureEndTimed, 1, 0, 0, 0);  // front layer
  for (int i = 0; i < 6; ++i) {
    DrawPictureLayer(pictures, surfaces, entries, nullptr, 0, false);
    ASSERT_EQ(pictures.size(), 3u) << i;
  }
  DrawPictureLayer(pictures, surfaces, entries, nullptr, 0, false);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures.back().m_nNumber, 3);  // the other layer did not count
  EXPECT_EQ(pictures.back().m_nDisplayTime, 1);
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_STREQ(surfaces.front().szFileName, "s0");
  EXPECT_STREQ(surfaces.back().szFileName, "s2");
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(DisplayObjectsTest, WaitsCountOnlyPicturesThatHoldTheGame) {
  cPicture plain(1, 0, 0, 16, 16, 0, 0, 100, kPictureEndTimed, 3, 0, 0, 0);
  cPicture holding(2, 0, 0, 16, 16, 0, 0, 100, kPictureEndTimed, 3, 1, 0, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plain.DrawPicture(nullptr, nullptr, true), 0);
    EXPECT_EQ(holding.DrawPicture(nullptr, nullptr, true), 0);
  }
  EXPECT_EQ(plain.m_nDisplayTime, 3);
  EXPECT_EQ(holding.DrawPicture(nullptr, nullptr, true), 1);
}

TEST_F(DisplayObjectsTest, AScreenFixedPictureKeepsItsScreenPlace) {
  sx.m_dPosition = 100.7;
  sy.m_dPosition = 40.2;
  const cPicture fixed(1, 250.9, 90.5, 16, 16, 1, 0, 150, 0, 0, 0, 1, 7);
  EXPECT_EQ(fixed.m_bScreenStored, 1);
  EXPECT_EQ(fixed.m_nScreenX, 250 - 100);
  EXPECT_EQ(fixed.m_nScreenY, 90 - 40);
  EXPECT_EQ(fixed.m_bScaled, 1);
  const cPicture moving(1, 250.9, 90.5, 16, 16, 0, 0, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(moving.m_bScreenStored, 0);
  EXPECT_EQ(moving.m_bScaled, 0);
}

}  // namespace
