// Computer characters in the play step: a stage built in code with a moving
// platform, the activation of characters by the view, their deaths.
#include <gtest/gtest.h>

#include <algorithm>

#include "play/objects/block_collision.h"
#include "play/placement.h"
#include "stage_run_fixture.h"

namespace {

class CharaStepTest : public StageRunTest {
 protected:
  // A placed character at stage cell (col, row).
  static cCharaData& Place(int16_t col, int16_t row, int form = 0, bool block = false) {
    cCharaData d;
    d.m_nPictureIndex = 2;
    d.m_nCellX = col;
    d.m_nCellY = row;
    d.m_nCarriedItem = -1;
    d.m_nFlying = static_cast<int8_t>(form);
    d.m_bOffsetB = block ? 1 : 0;
    for (cStageData* s : {&g_StageData, &g_StageDataCopy}) s->m_CharaPlacements.push_back(d);
    return g_StageData.m_CharaPlacements.back();
  }
  static void Ceiling(int16_t row, int16_t from, int16_t to) {
    for (int16_t x = from; x <= to; ++x) {
      cBlockData b;
      b.m_nPictureIndex = 1;
      b.m_nCellX = x;
      b.m_nCellY = row;
      g_StageData.m_BlockPlacements.push_back(b);
    }
  }
  static cChara& First() { return *g_CharaList.begin(); }
  bool Died(const char* what) const {
    return std::find(host.events.begin(), host.events.end(), what) != host.events.end();
  }
};

// The platform's own speed comes from its flows; here the test gives it an
// external speed each frame, which its movement takes over its own.
TEST_F(CharaStepTest, APlatformCarriesTheHeroAndThenCrushesItIntoTheCeiling) {
  g_StageData.m_CharaPlacements[0].m_nCellY = 7;  // the hero drops onto the platform
  Place(2, 9, 2, true);
  Ceiling(4, 0, 39);
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bRenderOff = 1;
  cPlayer& hero = *run.Hero();
  cChara& platform = First();
  ASSERT_EQ(platform.m_bBlockChara, 1);

  for (int f = 0; f < 60 && !hero.m_bRiding; ++f) ASSERT_TRUE(StepPlay());
  ASSERT_EQ(hero.m_bRiding, 1);
  EXPECT_EQ(hero.m_dBottom, platform.m_dY - 1);

  // Carried to the right.
  const double heroX = hero.m_dX;
  const double platformX = platform.m_dX;
  for (int f = 0; f < 10; ++f) {
    platform.m_dExtSpeedX = 2;
    ASSERT_TRUE(StepPlay());
  }
  EXPECT_GT(platform.m_dX, platformX + 10);
  EXPECT_NEAR(hero.m_dX - heroX, platform.m_dX - platformX, 2.5);
  EXPECT_EQ(hero.m_bRiding, 1);

  // Up into the ceiling.
  int frames = 0;
  while (frames < 120 && !run.m_bHeroDying) {
    platform.m_dExtSpeedY = -2;
    StepPlay();
    ++frames;
  }
  EXPECT_TRUE(run.m_bHeroDying);
  EXPECT_TRUE(Died("Dead 6"));
}

// The block characters' pass is left out while the list holds none: one that
// joins later, placed or summoned, still moves from the next frame on.
TEST_F(CharaStepTest, ABlockCharacterThatJoinsLaterMoves) {
  Place(10, 9);
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bRenderOff = 1;
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(StepPlay());
  ASSERT_FALSE(AnyBlockCharas());

  for (bool summoned : {true, false}) {
    SCOPED_TRACE(summoned ? "summoned during a pass" : "placed");
    cCharaData d = g_StageData.m_CharaPlacements.back();
    d.m_nCellX = static_cast<int16_t>(summoned ? 17 : 15);
    d.m_nFlying = 2;
    d.m_bOffsetB = 1;
    g_StageData.m_CharaPlacements.push_back(d);
    const int32_t def = static_cast<int32_t>(g_StageData.m_CharaPlacements.size()) - 1;
    if (summoned) {
      cObjectList<cChara>::cPass pass(g_CharaList);
      PlaceStageChara(scene, def, d, -1);
    } else {
      PlaceStageChara(scene, def, d, -1);
    }
    cChara* platform = nullptr;
    for (cChara& c : g_CharaList)
      if (c.m_nDef == def) platform = &c;
    ASSERT_NE(platform, nullptr);
    ASSERT_EQ(platform->m_bBlockChara, 1);
    const double x = platform->m_dX;
    for (int f = 0; f < 5; ++f) {
      platform->m_dExtSpeedX = 2;
      ASSERT_TRUE(StepPlay());
    }
    EXPECT_GT(platform->m_dX, x + 5);
  }
}

TEST_F(CharaStepTest, CharactersActOnlyOnceTheViewReachesThem) {
  BuildStage(80, 15);
  Place(10, 12);  // in view
  Place(60, 12);  // beyond the view's right edge
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bRenderOff = 1;
  auto it = g_CharaList.begin();
  cChara& near = *it;
  cChara& far = *++it;
  ASSERT_TRUE(StepPlay());
  EXPECT_EQ(near.m_bActivated, 1);
  EXPECT_EQ(far.m_bActivated, 0);
  // The near one fell onto the ground; the far one stays where it was put.
  const double farY = far.m_dY;
  for (int f = 0; f < 30; ++f) ASSERT_TRUE(StepPlay());
  EXPECT_NEAR(near.m_dBottom, (13 + kMapMarginCells) * kCellDots - 1, 1.0);
  EXPECT_EQ(far.m_dY, farY);
}

TEST_F(CharaStepTest, ACharacterFallingOutOfTheStageIsGone) {
  // A character over a gap in the ground falls out of the stage and dies.
  auto& blocks = g_StageData.m_BlockPlacements;
  blocks.erase(
      std::remove_if(blocks.begin(), blocks.end(), [](const cBlockData& b) { return b.m_nCellX == 8; }),
      blocks.end());
  Place(8, 11);
  ASSERT_TRUE(SetStage(scene, false, false));
  run.m_bRenderOff = 1;
  // It dies in a step, and without a death effect the frame's drawing takes it away.
  bool died = false;
  for (int f = 0; f < 120 && !died; ++f) {
    ASSERT_TRUE(StepPlayFrame(scene));
    ASSERT_FALSE(g_CharaList.empty());
    died = g_CharaList.begin()->m_bDead == 1;
    scene.DrawFrame(true, false, true, true);
  }
  EXPECT_TRUE(died);
  EXPECT_TRUE(g_CharaList.empty());
  EXPECT_TRUE(std::count(host.sounds.begin(), host.sounds.end(), 9) >= 1);
}

}  // namespace
