// The warp and the target setting on a fixture block map: direction and
// coordinate warps, refused warps, the screen fix, and the target searches.
#include <algorithm>
#include <memory>

#include "chara_fixture.h"
#include "flows/commands/command_routines.h"
#include "play/stage_run.h"
#include "project/command_data.h"
#include "project/command_kinds.h"

namespace {

class WarpTest : public CharaTest {
 protected:
  TestChara c;
  cStageRun run;

  void SetUp() override {
    CharaTest::SetUp();
    Row(20, 0, 39);  // the ground
    Block(12, 19);   // a block standing on it
    Place(c, CellX(8), CellY(19), 32, 32);
    c.m_nDrawW = c.m_nDrawH = 32;
    c.m_dVY = 3.0;
    CharaContext().m_pRun = &run;
  }
  void TearDown() override {
    CharaContext().m_pRun = nullptr;
    CharaTest::TearDown();
  }
  static cCommandData Warp(int8_t mode, int8_t direction, int16_t distance) {
    cCommandData command;
    command.m_nKind = kCmdWarp;
    command.m_pMove = std::make_shared<cEdMove>();
    command.m_pMove->m_nPointMode = mode;
    command.m_pMove->m_nDirection = direction;
    command.m_pMove->m_nDistance = distance;
    command.m_pMove->m_bMirrorX = 0;
    return command;
  }
  void Run(cCommandData command) { CmdWarp(CharaContext(), &c, &command); }
};

TEST_F(WarpTest, ADirectionWarpMovesByHalfBlocksOrIsRefused) {
  const struct {
    int8_t direction;
    int16_t distance;
    bool facingRight;
    double dx, dy;
  } rows[] = {
      {2, 4, true, -64, 0},   // "left" is absolute
      {0, 4, true, 64, 0},    // "front" faces the character's way
      {0, 4, false, -64, 0},  // facing left
      {6, 4, true, 0, -64},   // up
      {3, 8, true, 0, 0},     // into the block at column 12: refused
      {7, 2, true, 0, 0},     // into the ground: refused
      {2, 64, true, 0, 0},    // out of the stage: refused
  };
  for (const auto& r : rows) {
    Place(c, CellX(8), CellY(19), 32, 32);
    c.m_bFacingRight = r.facingRight;
    c.m_dVY = 3.0;
    Run(Warp(0, r.direction, r.distance));
    EXPECT_DOUBLE_EQ(c.m_dX, CellX(8) + r.dx) << int(r.direction) << " " << r.distance;
    EXPECT_DOUBLE_EQ(c.m_dY, CellY(19) + r.dy) << int(r.direction) << " " << r.distance;
    // A warp that took place stops the fall of a character on foot.
    EXPECT_EQ(c.m_dVY, r.dx == 0 && r.dy == 0 ? 3.0 : 0.0);
  }
}

TEST_F(WarpTest, AScreenWarpFixesTheDrawingForTheFrame) {
  cCommandData command = Warp(2, 0, 0);
  command.m_pMove->m_nPointRef = 2;
  command.m_pMove->m_nTargetBlockX = 3;
  command.m_pMove->m_nTargetDotX = 5;
  Run(command);
  EXPECT_EQ(c.m_bFixedScreenX, 1);
  EXPECT_EQ(c.m_bFixedScreenY, 1);
  EXPECT_EQ(c.m_nFixedScreenX, c.m_rcScreen.m_nLeft);
  // Without a target a warp from the target does nothing but clear the fix.
  const double x = c.m_dX;
  Run(Warp(1, 2, 4));
  EXPECT_EQ(c.m_bFixedScreenX, 0);
  EXPECT_EQ(c.m_dX, x);
}

TEST_F(WarpTest, TargetsAreTheHeroItselfOrTheNearestInView) {
  cPlayer& hero = AddHero(2, 19);
  TestChara far;
  Place(far, CellX(30), CellY(19), 32, 32);
  far.m_bAppeared = 1;
  far.m_bInView = 0;
  run.m_CharaGroups[1] = {&far};
  cCommandData command;
  command.m_nKind = kCmdSetTarget;
  command.m_Params.assign(10, 0);
  CmdSetTarget(CharaContext(), &c, &command);
  EXPECT_EQ(c.m_pTarget, &hero);
  EXPECT_EQ(std::count(hero.m_Targeters.begin(), hero.m_Targeters.end(), &c), 1);
  command.m_Params[0] = 1;  // itself: its own target and targeter, once
  CmdSetTarget(CharaContext(), &c, &command);
  CmdSetTarget(CharaContext(), &c, &command);
  EXPECT_EQ(c.m_pTarget, &c);
  EXPECT_EQ(std::count(hero.m_Targeters.begin(), hero.m_Targeters.end(), &c), 0);
  EXPECT_EQ(c.m_Targeters, std::vector<cCharaBase*>{&c});
  command.m_Params[0] = 2;  // nearest, every group, in view only: none
  command.m_Params[2] = 1;
  command.m_Params[3] = 2;
  CmdSetTarget(CharaContext(), &c, &command);
  EXPECT_EQ(c.m_pTarget, nullptr);
  command.m_Params[3] = 1;  // anywhere
  CmdSetTarget(CharaContext(), &c, &command);
  EXPECT_EQ(c.m_pTarget, &far);
  run.m_CharaGroups[1].clear();
  c.m_Targeters.clear();
  far.m_Targeters.clear();
}

}  // namespace
