#include <gtest/gtest.h>

#include <memory>

#include "chara_fixture.h"
#include "play/objects/block_collision.h"
#include "play/objects/chara.h"

namespace {

// Block characters (32 x 32, floating, hitting blocks) and what touches them,
// on the 40 x 30 stage of the fixture with gravity 0.4 and one sub-step.
class BlockContactTest : public CharaTest {
 protected:
  void SetUp() override {
    CharaTest::SetUp();
    g_CharaList.Clear();
    g_StageData.SetHitSizeDefaults();
  }
  void TearDown() override {
    g_CharaList.Clear();
    CharaTest::TearDown();
  }

  cChara& Add(cCharaData d, double x, double y) {
    d.m_nPictureIndex = 1;
    d.m_nCarriedItem = -1;
    cChara& c = g_CharaList.Add(std::make_unique<cChara>());
    c.m_pContext = &CharaContext();
    c.SetupCharaOnStage(m_nKey++, d, nullptr, x, y, 0);
    c.m_bAppeared = 1;
    MoveTo(c, x, y);
    return c;
  }
  // A block character with its top left at (x, y) moving by (vx, vy).
  cChara& BlockChara(double x, double y, double vx = 0, double vy = 0) {
    cCharaData d;
    d.m_bOffsetB = 1;
    d.m_nFlying = 2;
    cChara& b = Add(d, x, y);
    b.m_dVX = vx;
    b.m_dVY = vy;
    b.SavePosition();
    return b;
  }
  // A walker of 16 x 24 with its top left at (x, y).
  cChara& Walker(double x, double y, int form = 0) {
    cCharaData d;
    d.m_nFlying = static_cast<int8_t>(form);
    cChara& c = Add(d, x, y);
    c.m_bFalling = 0;
    c.SavePosition();
    return c;
  }
  static void MoveTo(cCharaBase& c, double x, double y) {
    c.m_dX = x;
    c.m_dY = y;
    c.ClampPosX();
    c.ClampPosY();
  }

  int32_t m_nKey = 10;
  const double X0 = CellX(10);
  const double Y0 = CellY(10);
};

TEST_F(BlockContactTest, LandingOnABlockCharacterRidesIt) {
  cChara& platform = BlockChara(X0, Y0);
  cChara& q = Walker(X0 + 8, Y0 - 22);  // its bottom two dots into the platform
  q.m_dVY = 1;
  q.m_dMoveVY = 0.5;
  q.m_bJumping = q.m_bJumpRise = q.m_bJumpBlocked = 1;
  Triggers().clear();
  EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
  EXPECT_EQ(q.m_bRiding, 1);
  EXPECT_EQ(q.m_nRiddenKey, platform.m_nKey);
  EXPECT_EQ(q.m_dBottom, platform.m_dY - 1);
  EXPECT_EQ(q.m_dVY, 0);
  EXPECT_EQ(q.m_dMoveVY, 0);
  EXPECT_EQ(q.m_bJumping + q.m_bJumpRise + q.m_bJumpBlocked, 0);
  // Touched (17) on the platform, then the contact (5) and riding (6) on the rider.
  EXPECT_EQ(Triggers(), (std::vector<int>{17, 5, 6}));

  // The hero also fires "ridden by the hero" (16) on it.
  cPlayer& hero = AddHero(20, 5);
  MoveTo(hero, platform.m_dX + 8, platform.m_dY - hero.m_nH + 2);
  hero.m_dVY = 1;
  Triggers().clear();
  ContactBlockCharas(hero);
  EXPECT_EQ(hero.m_bRiding, 1);
  EXPECT_EQ(Triggers(), (std::vector<int>{16, 17, 5, 6}));
}

TEST_F(BlockContactTest, AFastFallOntoABlockCharacterStillLands) {
  cChara& platform = BlockChara(X0, Y0);
  // A sub-step ago its feet touched the platform; now it is half way through.
  cChara& q = Walker(X0 + 8, Y0 - 22);
  q.SavePosition();
  MoveTo(q, X0 + 8, Y0 - 10);
  q.m_dVY = 12;
  EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
  EXPECT_EQ(q.m_bRiding, 1);
  EXPECT_EQ(q.m_dBottom, platform.m_dY - 1);
}

TEST_F(BlockContactTest, ARiderIsCarriedAndLeavesWhatNoLongerHoldsIt) {
  cChara& platform = BlockChara(X0, Y0);
  cChara& q = Walker(X0 + 8, Y0 - 22);
  q.m_dVY = 1;
  ContactBlockCharas(q);
  ASSERT_EQ(q.m_bRiding, 1);
  const cRectD ridden = q.m_RiddenBox;

  struct Row {
    const char* name;
    int form;
    int falling;
    bool followsY;
  };
  const Row rows[] = {
      {"floating platform", 2, 0, true}, {"falling platform", 0, 1, true}, {"standing one", 0, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform.SetForm(row.form);
    platform.m_bFalling = row.falling;
    MoveTo(platform, ridden.m_dLeft + 3, ridden.m_dTop - 2);
    q.m_RiddenBox = ridden;
    q.m_dVX = 0.5;
    q.m_dVY = 7;
    Triggers().clear();
    RideBlockChara(q);
    EXPECT_DOUBLE_EQ(q.m_dVX, 3.5);
    EXPECT_EQ(q.m_dVY, row.followsY ? -2.0 : 7.0);
    EXPECT_EQ(Triggers(), std::vector<int>{17});
  }

  // The platform drops away more than 5 dots below its feet.
  MoveTo(platform, q.m_dX, q.m_dBottom + 7);
  q.m_dVY = 0;
  q.m_bPushed = 0;
  EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
  EXPECT_EQ(q.m_bRiding, 0);
  EXPECT_EQ(q.m_bPushed, 1);
}

TEST_F(BlockContactTest, ALandingOntoAPlatformGoingDownIntoTheBlocksIsDropped) {
  Block(10, 9);  // the cell the walker stands in is solid
  cChara& platform = BlockChara(X0, Y0, 0, 2);
  cChara& q = Walker(X0 + 8, Y0 - 22);
  q.m_dVY = 1;
  EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
  EXPECT_EQ(q.m_bRiding, 0);
  EXPECT_LT(q.m_dBottom, platform.m_dY + 10);
  EXPECT_GT(q.m_dBottom, platform.m_dY);
}

TEST_F(BlockContactTest, SidePushes) {
  struct Row {
    const char* name;
    double blockX;
    double expectLeft;
    bool left, right;
  };
  // The walker spans X0 + 8 .. X0 + 23; a block character beside it overlaps it by a few dots.
  const Row rows[] = {
      {"from the right", X0 + 21, X0 + 21 - 16 - 0.5, false, true},
      {"from the left", X0 + 8 + 2 - 32, X0 + 8 + 2 - 32 + 31 + 1.5, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_CharaList.Clear();
    cChara& b = BlockChara(row.blockX, Y0);
    cChara& q = Walker(X0 + 8, Y0 + 4);
    q.m_dMoveVX = 2;
    EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
    EXPECT_DOUBLE_EQ(q.m_dX, row.expectLeft);
    EXPECT_EQ(q.m_bHitLeft, row.left ? 1 : 0);
    EXPECT_EQ(q.m_bHitRight, row.right ? 1 : 0);
    EXPECT_EQ(q.m_bPushed, 1);
    EXPECT_EQ(q.m_dMoveVX, 0);
    EXPECT_FALSE(q.m_CharaBox.Rect().Overlaps(b.m_CharaBox.Rect()));
  }
}

TEST_F(BlockContactTest, CrushingKills) {
  {
    SCOPED_TRACE("between two block characters moving toward each other");
    BlockChara(X0 + 8 + 2 - 32, Y0, 1, 0);
    BlockChara(X0 + 21, Y0, -1, 0);
    cChara& q = Walker(X0 + 8, Y0 + 4);
    EXPECT_EQ(ContactBlockCharas(q), kCollideDies);
  }
  g_CharaList.Clear();
  {
    SCOPED_TRACE("under a block character coming down onto the ground");
    Row(12, 0, 39);
    cChara& q = Walker(X0 + 8, CellY(12) - 24);  // standing on row 12
    BlockChara(X0, q.m_dY - 32 + 3, 0, 2);
    EXPECT_EQ(ContactBlockCharas(q), kCollideDies);
    EXPECT_EQ(q.m_bHitTop, 1);
    EXPECT_EQ(q.m_bHitBottom, 1);
  }
  g_CharaList.Clear();
  {
    SCOPED_TRACE("between a rising block character and one coming down");
    cChara& q = Walker(X0 + 8, Y0 + 40);
    BlockChara(X0, q.m_dY - 32 + 3, 0, 1);
    BlockChara(X0, q.m_dBottom - 1, 0, -2);
    q.m_dVY = 0.1;
    EXPECT_EQ(ContactBlockCharas(q), kCollideDies);
  }
}

TEST_F(BlockContactTest, APushIntoTheMapIsUndoneByTenthsUpToFifteen) {
  struct Row {
    const char* name;
    double into;  // dots the push leaves the walker inside the wall
    double back;
  };
  const Row rows[] = {{"one dot in: out again", 1.0, 1.0},
                      {"three dots in: a dot and a half back", 3.0, 1.5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_CharaList.Clear();
    Block(5, 11);  // a wall whose right edge is CellX(6) - 1
    const double left = CellX(6) - row.into;
    // The block character on the right pushes the walker's left to `left`.
    BlockChara(left + 16.5, CellY(11));
    cChara& q = Walker(left + 3, CellY(11) + 4);
    EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
    ASSERT_EQ(q.m_bHitRight, 1);
    EXPECT_NEAR(q.m_dX, left + row.back, 0.15);
    EXPECT_GE(q.m_dX - left, row.back - 0.15);
  }
}

TEST_F(BlockContactTest, FloatingCharacters) {
  {
    SCOPED_TRACE("a block character on its right pushes it out");
    cChara& q = Walker(X0 + 8, Y0 + 4, 2);
    BlockChara(X0 + 21, Y0, 0, 0);
    EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
    EXPECT_DOUBLE_EQ(q.m_dX, X0 + 21 - q.m_nW);
    EXPECT_EQ(q.m_bHitRight, 1);
    EXPECT_EQ(q.m_bPushed, 1);
  }
  g_CharaList.Clear();
  {
    SCOPED_TRACE("moving with it, it is not pushed back");
    cChara& q = Walker(X0 + 8, Y0 + 4, 2);
    BlockChara(X0 + 21, Y0, 1.0, 0);
    q.m_dVX = 0;
    const double x = q.m_dX;
    EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
    EXPECT_EQ(q.m_dX, x);
    EXPECT_EQ(q.m_bHitRight, 0);
    // Out on the other axis instead.
    EXPECT_FALSE(IsOverlappingBlockChara(q));
  }
  g_CharaList.Clear();
  {
    SCOPED_TRACE("dies on blocks");
    cChara& q = Walker(X0 + 8, Y0 + 4, 3);
    BlockChara(X0 + 21, Y0, 0, 0);
    EXPECT_EQ(ContactBlockCharas(q), kCollideDies);
  }
  g_CharaList.Clear();
  {
    SCOPED_TRACE("passing through blocks: nothing");
    cChara& q = Walker(X0 + 8, Y0 + 4, 1);
    BlockChara(X0 + 21, Y0, 0, 0);
    EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
    EXPECT_FALSE(IsOverlappingBlockChara(q));
  }
}

TEST_F(BlockContactTest, OnlyLiveBlockCharactersThatHaveAppearedTakePart) {
  cChara& q = Walker(X0 + 8, Y0 + 4);
  cChara& b = BlockChara(X0 + 21, Y0);
  EXPECT_TRUE(IsOverlappingBlockChara(q));
  EXPECT_TRUE(IsCharaBlocked(q));
  EXPECT_FALSE(IsOverlappingBlockCharaExcept(q, b.m_nKey));
  b.m_bAppeared = 0;
  EXPECT_FALSE(IsOverlappingBlockChara(q));
  b.m_bAppeared = 1;
  b.m_bDead = 1;
  EXPECT_FALSE(IsOverlappingBlockChara(q));
  EXPECT_EQ(ContactBlockCharas(q), kCollideNone);
  EXPECT_EQ(q.m_dX, X0 + 8);
  // A block character never meets itself.
  b.m_bDead = 0;
  EXPECT_FALSE(IsOverlappingBlockChara(b));
}

// The contacts keep the list's block characters between changes of the list:
// one that joins (at the end of the pass it was made in) or leaves counts at once.
TEST_F(BlockContactTest, BlockCharactersThatJoinOrLeaveTheListCountAtOnce) {
  cChara& q = Walker(X0 + 8, Y0 + 4);
  EXPECT_FALSE(IsOverlappingBlockChara(q));
  cChara* b = nullptr;
  {
    cObjectList<cChara>::cPass pass(g_CharaList);
    b = &BlockChara(X0 + 21, Y0);
    EXPECT_FALSE(IsOverlappingBlockChara(q)) << "still waiting to join";
  }
  EXPECT_TRUE(IsOverlappingBlockChara(q));
  {
    cObjectList<cChara>::cPass pass(g_CharaList);
    g_CharaList.Remove(*b, [](cChara&) {});
    EXPECT_FALSE(IsOverlappingBlockChara(q)) << "removed in the pass";
  }
  EXPECT_FALSE(IsOverlappingBlockChara(q));
  BlockChara(X0 + 21, Y0);
  EXPECT_TRUE(IsOverlappingBlockChara(q));
  g_CharaList.Clear();
  cChara& alone = Walker(X0 + 8, Y0 + 4);
  EXPECT_FALSE(IsOverlappingBlockChara(alone));
}

TEST_F(BlockContactTest, TheViewHoldsTheHeroOnAnAxisThatScrollsByItself) {
  cPlayer& hero = AddHero(5, 5);
  struct Row {
    const char* name;
    bool autoX;
    bool autoY;
    int form;
    double x, y;
    int hitLeft, hitRight, hitTop, hitBottom;
    int32_t resultY;
  };
  // The view is at 320, 320.
  const Row rows[] = {
      {"left edge, auto scroll", true, false, 0, 300, 500, 1, 0, 0, 0, kCollideNone},
      {"right edge, auto scroll", true, false, 0, 960, 500, 0, 1, 0, 0, kCollideNone},
      {"left edge, no auto scroll", false, false, 0, 300, 500, 0, 0, 0, 0, kCollideNone},
      {"bottom edge on foot", false, true, 0, 500, 790, 0, 0, 0, 1, kCollideDies},
      {"bottom edge floating", false, true, 2, 500, 790, 0, 0, 0, 1, kCollideNone},
      {"top edge, floating", false, false, 2, 500, 300, 0, 0, 1, 0, kCollideNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_X.m_nAuto = row.autoX;
    m_Y.m_nAuto = row.autoY;
    hero.SetForm(row.form, false);
    hero.ClearContactFlags();
    hero.m_dX = row.x;
    hero.m_dY = row.y;
    m_X.m_dPosition = m_Y.m_dPosition = 320;
    ClampHeroToViewX(hero);
    EXPECT_EQ(ClampHeroToViewY(hero), row.resultY);
    EXPECT_EQ(hero.m_bHitLeft, row.hitLeft);
    EXPECT_EQ(hero.m_bHitRight, row.hitRight);
    EXPECT_EQ(hero.m_bHitTop, row.hitTop);
    EXPECT_EQ(hero.m_bHitBottom, row.hitBottom);
    if (row.hitLeft) {
      EXPECT_EQ(hero.m_dX, 320);
    }
    if (row.hitRight) {
      EXPECT_EQ(hero.m_dRight, 320 + 640 - 2);
    }
    if (row.hitTop) {
      EXPECT_EQ(hero.m_dY, 320);
    }
    if (row.hitBottom) {
      EXPECT_EQ(hero.m_dBottom, 320 + 480 - 2);
    }
  }
}

TEST_F(BlockContactTest, WedgedWhenEveryCornerIsInABlockCharacter) {
  cChara& q = Walker(X0 + 8, Y0 + 4);
  const cRectD before = {q.m_dX, q.m_dY, q.m_dRight, q.m_dBottom};
  cChara& whole = BlockChara(X0, Y0);  // covers all four corners
  EXPECT_TRUE(IsWedged(q, before));
  whole.m_bDead = 1;
  BlockChara(X0 - 20, Y0);  // the left corners only
  EXPECT_FALSE(IsWedged(q, before));
  // The right corners of the box before the pass were in it too.
  cRectD earlier = before;
  earlier.m_dLeft -= 30;
  earlier.m_dRight -= 30;
  EXPECT_TRUE(IsWedged(q, earlier));
}

}  // namespace
