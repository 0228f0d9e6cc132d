/*
 * Drives the character base class directly: the tests fill in a TestChara and its data record,
 * call one method or a few in sequence, and compare the fields left behind with numbers worked out
 * by hand. The chain runs from hit points and gauges through speeds and boxes to animation layers,
 * death, setup and drawing with a null target. Much of the input is global (play field, database
 * set, anime tables, players, score), so a test has to set those before the call that reads them,
 * and several put them back at the end. The hit box test alone needs no fixture.
 */
#include "play/objects/chara_base.h"

#include <gtest/gtest.h>

#include "chara_fixture.h"
#include "play/objects/chara.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/effect_anim.h"
#include "project/save_data.h"

namespace {

using CharaBaseTest = CharaTest;

// ChangeHp drops damage on an invincible character unless it is forced, but lets healing through,
// then holds the result between 0 and the maximum of 200: 100 + 500 ends at 200, 10 - 30 at 0. It
// returns 1 when the points run out. The gauge timer starts only for a change that was applied and
// left the character alive, so blocked damage, a change of 0 and the fatal hit all leave it at 0.
TEST_F(CharaBaseTest, ChangeHp) {
  struct Case {
    const char* name;
    int invincible;
    int hp;
    int delta;
    bool force;
    int result;
    int hpAfter;
    int timer;
  };
  const Case cases[] = {
      {"damage", 0, 100, -30, false, 0, 70, kGaugeTimer},
      {"damage on the invincible", 1, 100, -30, false, 0, 100, 0},
      {"forced damage on the invincible", 1, 100, -30, true, 0, 70, kGaugeTimer},
      {"heal on the invincible", 1, 100, 20, false, 0, 120, kGaugeTimer},
      {"heal beyond the maximum", 0, 100, 500, false, 0, 200, kGaugeTimer},
      {"down to nothing", 0, 10, -30, false, 1, 0, 0},
      {"nothing", 0, 100, 0, false, 0, 100, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestChara c;
    c.m_CharaData.m_nHitPoints = 200;
    c.m_CharaData.m_nInvincible = static_cast<int8_t>(k.invincible);
    c.m_nHp = k.hp;
    EXPECT_EQ(c.ChangeHp(k.delta, k.force, true), k.result);
    EXPECT_EQ(c.m_nHp, k.hpAfter);
    EXPECT_EQ(c.m_HpGauge.m_nTimer, k.timer);
  }
}

// The gauge is 50 dots wide at the maximum, and its moving part is scaled from the change after
// clamping. Here 200 + 500 is cut to 300, so 100 points count: 100 * 50 / 300 is about 16.67 dots,
// spread over 60 frames. Using the requested 500 would animate more than the bar can hold.
TEST_F(CharaBaseTest, AHealAnimatesOnlyWhatWasMissing) {
  TestChara c;
  c.m_CharaData.m_nHitPoints = 300;
  c.m_nHp = 200;
  c.ChangeHp(500, false, true);
  EXPECT_EQ(c.m_nHp, 300);
  EXPECT_EQ(c.m_HpGauge.m_nBarWidth, 50);
  EXPECT_DOUBLE_EQ(c.m_HpGauge.m_dRemainder, 100.0 * 50 / 300);
  EXPECT_DOUBLE_EQ(c.m_HpGauge.m_dStep, 100.0 * 50 / 300 / 60);
}

// A maximum of 0 means the character has no skill points at all: ChangeSp then reports 1, keeps
// the value at 0 and starts no gauge, even though showing it was asked for.
TEST_F(CharaBaseTest, ChangeSpAndGaugesWithoutAMaximum) {
  TestChara c;
  c.m_CharaData.m_nSkillPoints = 0;
  EXPECT_EQ(c.ChangeSp(5, true), 1);
  EXPECT_EQ(c.m_nSp, 0);
  EXPECT_EQ(c.m_SpGauge.m_nTimer, 0);
  // A gauge asked for directly of a character without maximum shows nothing.
  c.m_CharaData.m_nHitPoints = 0;
  // The width is a share of the maximum, so a maximum of 0 has to be turned away before any
  // scaling.
  c.ShowHpGauge(5);
  EXPECT_EQ(c.m_HpGauge.m_nTimer, 0);

  c.m_CharaData.m_nSkillPoints = 40;
  c.m_nSp = 30;
  EXPECT_EQ(c.ChangeSp(25, true), 0);
  EXPECT_EQ(c.m_nSp, 40);
  // Emptying the skill points returns 0, unlike ChangeHp, whose 1 means the character has run out.
  // The first change is held at 40, since 30 + 25 is 55.
  EXPECT_EQ(c.ChangeSp(-100, false), 0);
  EXPECT_EQ(c.m_nSp, 0);
}

// The expected speeds fit v * v - g * v = 2 * g * h, the height summed step by step with gravity
// taken off before each move. For g = 1 and h = 64, v is (1 + sqrt(1 + 512)) / 2 = 11.8248.
// Controller 0 gets 0.965 of that. With two substeps g becomes 1 / 4, giving 5.7832 per substep.
// Upward is negative.
TEST_F(CharaBaseTest, JumpArithmetic) {
  struct Case {
    int b;
    double G;
    double h;
    int controller;
    double v;
    int apex;
  };
  const Case cases[] = {
      {1, 1.0, 64, 1, -11.824751652906125, 12},
      {1, 1.0, 64, 0, -11.41088534505441, 12},
      {2, 1.0, 64, 1, -5.783235148878138, 25},
  };
  for (const Case& k : cases) {
    SetGravity(k.b, k.G);
    TestChara c;
    c.m_nController = k.controller;
    const double v = c.JumpSpeedForHeight(k.h);
    EXPECT_NEAR(v, k.v, 1e-12) << k.b << " " << k.controller;
    EXPECT_EQ(FramesToApex(v), k.apex) << k.b << " " << k.controller;
    // One unit of this height is 16 dots, so 4 units must give exactly the speed for 64 dots.
    EXPECT_DOUBLE_EQ(c.JumpSpeedForHbl(4), v);
  }
  // No height: gravity alone, and at least a tenth of a second.
  SetGravity(1, 0.4);
  TestChara c;
  // With h = 0 the root is g itself, and (0.4 + 0.4) / 2 leaves 0.4.
  EXPECT_DOUBLE_EQ(c.JumpSpeedForHbl(0), -0.4);
  EXPECT_GE(c.FramesFromValue(0), 1);
  // A negative height (an arranged parameter) still gives a number.
  const double v = c.JumpSpeedForHbl(-3);
  // At -3 units, h is -48 and the value under the root is 0.16 - 153.6. Counting that root as 0
  // leaves half of gravity, 0.2; a NaN here would spread into the position.
  EXPECT_EQ(v, -0.2);
  // Without gravity the count saturates instead of being undefined.
  g_PlayField.m_dGravity = 0;
  // Dividing by a gravity of 0 gives infinity, or NaN for a speed of 0, and converting either to
  // an int is undefined in C++. The two results pinned here are therefore explicit choices.
  EXPECT_EQ(FramesToApex(-5.0), INT32_MAX);
  EXPECT_EQ(FramesToApex(0.0), 0);
}

// One call takes 1 dot off the external speed, divided by the substeps, and stops at 0 without
// crossing it. With one substep 2.5 becomes 1.5; with two, -1.25 becomes -0.75, and 0.3 is less
// than the 0.5 taken, so it ends at 0. Both axes follow the same rule.
TEST_F(CharaBaseTest, KnockBackDecay) {
  struct Case {
    int b;
    double from;
    double to;
  };
  const Case cases[] = {{1, -0.3, 0.0}, {1, 2.5, 1.5}, {2, 0.3, 0.0}, {2, -1.25, -0.75}, {1, 0.0, 0.0}};
  for (const Case& k : cases) {
    SetSubSteps(k.b);
    TestChara c;
    c.m_dExtSpeedX = k.from;
    c.m_dExtSpeedY = k.from;
    c.DecayExternalSpeedX();
    c.DecayExternalSpeedY();
    EXPECT_EQ(c.m_dExtSpeedX, k.to) << k.from;
    EXPECT_EQ(c.m_dExtSpeedY, k.to) << k.from;
  }
}

// Gravity adds 0.4 to a vertical speed of 0 unless the character floats, rides or has it switched
// off. An upward external speed suspends it too, while a downward one does not, so the sign of the
// push matters.
TEST_F(CharaBaseTest, GravityIsSkipped) {
  struct Case {
    const char* name;
    int floating, riding, off;
    double ext;
    double vy;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, 0.0, 0.4},         {"floating", 1, 0, 0, 0.0, 0.0},
      {"riding", 0, 1, 0, 0.0, 0.0},        {"switched off", 0, 0, 1, 0.0, 0.0},
      {"knocked upward", 0, 0, 0, -1, 0.0}, {"knocked downward", 0, 0, 0, 1, 0.4},
  };
  for (const Case& k : cases) {
    TestChara c;
    c.m_bFloating = k.floating;
    c.m_bRiding = k.riding;
    c.m_bGravityOff = k.off;
    c.m_dExtSpeedY = k.ext;
    c.ApplyGravity();
    EXPECT_DOUBLE_EQ(c.m_dVY, k.vy) << k.name;
  }
}

// The external speed is mixed into the ordinary speed, so the share added last time must be
// remembered and removed before the new one goes in. Adding it afresh on every call would make a
// steady push accelerate the character.
TEST_F(CharaBaseTest, ExternalSpeedReplacesItsLastShare) {
  TestChara c;
  c.m_dExtSpeedY = -3.0;
  c.m_dVY = 1.0;
  c.ApplyExternalSpeed();
  EXPECT_EQ(c.m_dVY, -2.0);
  c.m_dExtSpeedY = -2.0;
  c.ApplyExternalSpeed();
  EXPECT_EQ(c.m_dVY, -1.0);  // the -3 taken back, -2 added
  // Pushed down while standing on solid ground: the push is dropped.
  Block(3, 3);
  c.m_pFootCell = &m_Map.At(MapCell(3, 3));
  // The foot cell is set by hand because no movement has run to find it. With solid ground there,
  // the downward push is cleared and the vertical speed stays at -1.
  c.m_dExtSpeedY = 2.0;
  c.ApplyExternalSpeed();
  EXPECT_EQ(c.m_dExtSpeedY, 0.0);
  EXPECT_EQ(c.m_dVY, -1.0);
}

// The position is the top of the character, so growing from size 1 to 2 must move it up by the
// height gained. Measured by the box that is 24 dots, 700 to 676; measured by the picture it is 32
// less the draw offset of 4, 700 to 672. An unchanged size moves nothing, so a repeated call does
// no harm.
TEST_F(CharaBaseTest, SizeChangeKeepsTheFeet) {
  for (bool byBox : {true, false}) {
    g_PlayField.m_bSizeChangeByBox = byBox;
    TestChara c;
    Place(c, 600, 700, 16, 24);
    c.m_nBaseDrawH = 32;
    c.m_nBaseDrawOffY = 4;
    c.AdjustYForSizeChange(2, 1);
    EXPECT_EQ(c.m_dY, byBox ? 700 - 24 : 700 - 32 + 4) << byBox;
    const double y = c.m_dY;
    c.AdjustYForSizeChange(2, 2);
    EXPECT_EQ(c.m_dY, y) << byBox;
  }
}

// The box is placed inside a 32-dot picture, relative to the draw offset of 8. Centred, the
// offsets are 16 - 8 - half the size, so a height of 20 gives -2. Standing, the bottom edge sits
// on the picture's bottom: 32 - 8 - 21 = 3. Across it is centred either way, and the odd width 13
// halves to 6. The base offset is set as well.
TEST_F(CharaBaseTest, CollisionBoxCentredOrStanding) {
  TestChara c;
  c.m_nDrawOffX = 8;
  c.m_nDrawOffY = 8;
  c.SetCollisionBox(false, 12, 20);
  EXPECT_EQ(c.m_CharaBox.m_nOffX, 16 - 8 - 6);
  EXPECT_EQ(c.m_CharaBox.m_nOffY, 16 - 8 - 10);
  EXPECT_EQ(c.m_CharaBox.m_nBaseW, 12);
  c.SetCollisionBox(true, 13, 21);
  EXPECT_EQ(c.m_CharaBox.m_nOffX, 16 - 8 - 6);
  EXPECT_EQ(c.m_CharaBox.m_nOffY, 32 - 8 - 21);
  EXPECT_EQ(c.m_CharaBox.m_nBaseOffY, 32 - 8 - 21);
}

// A box's far edge is its placed edge plus its size less one, as doubles;
// the placement sums whole numbers, which must give the same even where an
// int sum would overflow.
TEST(HitBox, PlacedEdgesAreTheDoubleSums) {
  struct Row {
    double at;
    int32_t off;
    int32_t size;
  };
  // Positions are cut toward zero before the offset is added: 5.7 - 3 starts at 2 and a size of 7
  // ends at 8, while -5.7 + 2 starts at -3. A size of 0 ends one dot before its start and -20 ends
  // well before it; neither is corrected. The rows near 2147483647 push the far edge beyond 32
  // bits.
  const Row rows[] = {{0, 0, 1},
                      {5.7, -3, 7},
                      {-5.7, 2, 30},
                      {0.999, 0, 0},
                      {2147483000.5, 600, 2147483647},
                      {-2147483000.5, -600, 2147483647},
                      {100, 5, -20},
                      {2147483647, 0, 2}};
  for (const Row& row : rows) {
    cHitBox box;
    box.m_nOffX = box.m_nOffY = row.off;
    box.m_nW = box.m_nH = row.size;
    box.PlaceX(row.at);
    box.PlaceY(row.at);
    // The rows keep this near edge within 32 bits, at most 2147483647. The size is added to a
    // double below, where whole numbers of this magnitude stay exact.
    const double edge = TruncToInt(row.at) + row.off;
    EXPECT_EQ(box.m_dLeft, edge) << row.at;
    EXPECT_EQ(box.m_dTop, edge) << row.at;
    EXPECT_EQ(box.m_dRight, edge + row.size - 1) << row.at << " size " << row.size;
    EXPECT_EQ(box.m_dBottom, edge + row.size - 1) << row.at << " size " << row.size;
  }
}

// Each anime of the set becomes the pattern with the same index. Durations are multiplied by 6, so
// 2 becomes 12 frames, and a loop marker is appended, which is why two frames give three entries.
TEST_F(CharaBaseTest, AnimeSetBecomesThePatternList) {
  cAnimeSetData& set = g_DatabaseSet.AnimeSets().front();
  set.m_Animes[1].m_Frames.clear();
  cAnimeFrameData f;
  f.m_nPattern = 3;
  f.m_nDuration = 2;
  set.m_Animes[1].m_Frames = {f, f};
  set.m_Animes[1].m_Frames[1].m_nPattern = 4;
  TestChara c;
  c.SetAnimeSet(0, true);
  ASSERT_EQ(c.m_Anim.m_Patterns.size(), set.m_Animes.size());
  const cAnimPattern& walk = c.m_Anim.m_Patterns[1];
  ASSERT_EQ(walk.size(), 3u);
  EXPECT_EQ(walk[0].m_nValue, 3);
  EXPECT_EQ(walk[0].m_nDuration, 12);
  EXPECT_EQ(walk[0].m_bLock, 1);
  EXPECT_EQ(walk[2].m_nValue, kAnimLoop);
  // Unforced and unchanged: the running pattern stays.
  c.m_Anim.m_nPattern = 1;
  // Calling again with the same set must not restart an animation in progress; only the forced
  // call rebuilds regardless.
  c.SetAnimeSet(0, false);
  EXPECT_EQ(c.m_Anim.m_nPattern, 1);
}

// Without layers the base animation shows. The first plain layer replaces it, and an override
// layer beats plain ones wherever it stands in the list. Among overrides the smaller counter wins,
// until a spent one follows another spent one: with counters -1, 0 and -5 the second is taken and
// the -5 is no longer considered.
TEST_F(CharaBaseTest, AnimeLayerChoice) {
  struct LayerRow {
    int override;
    int counter;
    int frame;
  };
  struct Case {
    const char* name;
    std::vector<LayerRow> layers;
    int expect;
  };
  const Case cases[] = {
      {"no layers: the base", {}, 7},
      {"a plain layer", {{0, 5, 1}}, 1},
      {"the first plain layer only", {{0, 5, 1}, {0, 0, 2}}, 1},
      {"an override layer beats a plain one", {{0, 5, 1}, {1, 3, 2}}, 2},
      {"the smaller override counter", {{1, 5, 1}, {1, 3, 2}, {1, 4, 3}}, 2},
      {"a spent override after a spent one settles", {{1, -1, 1}, {1, 0, 2}, {1, -5, 3}}, 2},
  };
  for (const Case& k : cases) {
    TestChara c;
    c.m_Anim.SetPatterns({{{7, 100, 0}, {kAnimLoop, 0, 0}}});
    for (const LayerRow& row : k.layers) {
      cAnimeLayer layer;
      layer.m_bOverride = row.override;
      layer.m_nCounter = row.counter;
      layer.m_Anim.SetPatterns({{{row.frame, 100, 0}, {kAnimLoop, 0, 0}}});
      c.m_AnimeLayers.push_back(layer);
    }
    // With false the choice is made without advancing any animation, so the row's frame can be
    // compared directly.
    EXPECT_EQ(c.SelectAnimeLayer(false), k.expect) << k.name;
  }
}

// An advancing call also tidies the list: a layer whose animation reaches its end marker is
// removed and the surviving counters drop by one.
TEST_F(CharaBaseTest, AnimeLayersEndAndCountDown) {
  TestChara c;
  c.m_Anim.SetPatterns({{{7, 100, 0}, {kAnimLoop, 0, 0}}});
  cAnimeLayer ending;
  ending.m_nFlowKey = 1;
  ending.m_Anim.SetPatterns({{{2, 1, 0}, {kAnimEnd, 0, 0}}});
  cAnimeLayer running;
  running.m_nFlowKey = 2;
  running.m_nCounter = 3;
  running.m_Anim.SetPatterns({{{5, 100, 0}, {kAnimLoop, 0, 0}}});
  c.m_AnimeLayers = {ending, running};
  // The first layer would normally win with frame 2, but its single frame runs out in this same
  // call, so the second shows its 5 and its counter goes from 3 to 2.
  EXPECT_EQ(c.SelectAnimeLayer(true), 5);
  ASSERT_EQ(c.m_AnimeLayers.size(), 1u);
  EXPECT_EQ(c.m_AnimeLayers.front().m_nCounter, 2);

  c.m_AnimeLayers.front().m_nRepeat = 0;
  c.FinishAnimeLayers(2);  // 0 + 2 - 1 is not negative: it ends later
  EXPECT_EQ(c.m_AnimeLayers.front().m_bEnding, 1);
  // A layer marked as ending stays in the list but is passed over, so the base frame 7 shows.
  // KeepAnimeLayers can therefore still take the mark back, while RemoveAnimeLayers drops the
  // layer outright.
  EXPECT_EQ(c.SelectAnimeLayer(true), 7);
  c.KeepAnimeLayers(2);
  EXPECT_EQ(c.m_AnimeLayers.front().m_bEnding, 0);
  c.RemoveAnimeLayers(2);
  EXPECT_TRUE(c.m_AnimeLayers.empty());
}

// Die adds the character's score within 0 to 999999 (999900 + 500 is cut, 10 - 50 becomes 0), runs
// the death trigger, marks the character dead and starts its death effect once, without repeat.
TEST_F(CharaBaseTest, DyingScoresFreesTheTargetsAndStartsTheDeathEffect) {
  struct Case {
    const char* what;
    int32_t before;
    int32_t score;  // the character's
    int32_t after;
  } cases[] = {{"added", 100, 250, 350}, {"held at the top", 999900, 500, 999999}, {"held at 0", 10, -50, 0}};
  for (const Case& c : cases) {
    g_SaveData.m_nStageScore = c.before;
    TestChara dying, hunter, prey;
    dying.m_CharaData.m_nScore = c.score;
    dying.m_CharaData.m_nDeathEffect = 3;
    dying.m_CharaData.m_nDeathEffectDir = 1;
    // A target link has two ends, the pointer and the entry in the target's list. Both directions
    // are set up here because Die has to clear both, for those hunting the character and for the
    // one it hunts; a leftover end would keep pointing at a dead character.
    hunter.m_pTarget = &dying;
    dying.m_Targeters.push_back(&hunter);
    dying.m_pTarget = &prey;
    prey.m_Targeters.push_back(&dying);
    Triggers().clear();
    EXPECT_EQ(dying.Die(), 0) << c.what;
    EXPECT_EQ(g_SaveData.m_nStageScore, c.after) << c.what;
    EXPECT_EQ(Triggers(), std::vector<int>{kTriggerDeath}) << c.what;
    EXPECT_EQ(dying.m_bDead, 1) << c.what;
    EXPECT_EQ(dying.m_CharaEffect.m_nNumber, 3) << c.what;
    EXPECT_EQ(dying.m_CharaEffect.m_nDirectionMode, 1) << c.what;
    EXPECT_EQ(dying.m_CharaEffect.m_bRepeat, 0) << c.what;
    EXPECT_EQ(hunter.m_pTarget, nullptr) << c.what;
    EXPECT_TRUE(dying.m_Targeters.empty()) << c.what;
    EXPECT_EQ(dying.m_pTarget, nullptr) << c.what;
    EXPECT_TRUE(prey.m_Targeters.empty()) << c.what;
  }
  // Death flows that cleared the stage end the death there: nothing dies.
  TestChara dying, hunter;
  hunter.m_pTarget = &dying;
  dying.m_Targeters.push_back(&hunter);
  // With an end code set, Die returns 1 and stops before marking the character dead or breaking
  // links, so the hunter keeps its target. The code is put back to 0 at once because the context
  // is shared.
  CharaContext().m_nEndCode = 1;
  EXPECT_EQ(dying.Die(), 1);
  CharaContext().m_nEndCode = 0;
  EXPECT_EQ(dying.m_bDead, 0);
  EXPECT_EQ(hunter.m_pTarget, &dying);
  g_SaveData = cSaveData{};
}

// StartCueAnime builds an override layer from the prepared frame table, taking its counter from
// the cue's frames and its repeat from the cue's hold. If the cue extends and holds, the first
// holding frame grows by hold - 1: 12 + 29 = 41 for a hold of 30, and nothing for a hold of 1.
// Later holding frames keep their length.
TEST_F(CharaBaseTest, ADueCueAddsAnOverridingAnimationLayer) {
  // Anime 1: frames 5 (6 frames), 6 (12, holding), 7 (6, holding), then its end.
  g_AnimeFrameTables.assign(2, {});
  g_AnimeFrameTables[1] = {{5, 6, 0}, {6, 12, 1}, {7, 6, 1}, {-4, 0, 0}};
  struct Case {
    const char* what;
    int16_t skip, hold;
    int32_t extend;
    int32_t frame;    // shown at once
    int32_t holding;  // frames the first holding frame lasts
  } cases[] = {
      {"from its start", 0, 30, 1, 5, 12 + 29},
      {"advanced by its skip", 6, 30, 1, 6, 12 + 29},
      {"a jump's pose is not lengthened", 0, 30, 0, 5, 12},
      {"a hold of one frame is not lengthened", 0, 1, 1, 5, 12},
  };
  for (const Case& c : cases) {
    TestChara chara;
    chara.m_Anim.SetPatterns({{{9, 100, 0}, {kAnimLoop, 0, 0}}});
    cFlowAnimeCue cue;
    cue.m_nAnime = 1;
    cue.m_nSkip = c.skip;
    cue.m_nFrames = 24;
    cue.m_nHold = c.hold;
    cue.m_bExtend = c.extend;
    // The call goes through the flow owner interface, the way a flow sees the character.
    cFlowOwner& owner = chara;
    owner.StartCueAnime(cue, 17);
    ASSERT_EQ(chara.m_AnimeLayers.size(), 1u) << c.what;
    const cAnimeLayer& layer = chara.m_AnimeLayers.front();
    EXPECT_EQ(layer.m_bOverride, 1) << c.what;
    EXPECT_EQ(layer.m_nCounter, 24) << c.what;
    EXPECT_EQ(layer.m_nRepeat, c.hold) << c.what;
    EXPECT_EQ(layer.m_nFlowKey, 17) << c.what;
    EXPECT_EQ(layer.m_bEnding, 0) << c.what;
    ASSERT_EQ(layer.m_Anim.m_Patterns.size(), 1u) << c.what;
    EXPECT_EQ(layer.m_Anim.m_Patterns[0][1].m_nDuration, c.holding) << c.what;
    EXPECT_EQ(layer.m_Anim.m_Patterns[0][2].m_nDuration, 6) << c.what;
    // A skip of 6 uses up the first frame's whole duration, so frame 6 shows immediately; the base
    // frame 9 never does.
    EXPECT_EQ(chara.SelectAnimeLayer(false), c.frame) << c.what;
  }
  // The animation plays out and its layer goes.
  TestChara chara;
  cFlowAnimeCue cue;
  cue.m_nAnime = 1;
  cue.m_nFrames = 24;
  cue.m_nHold = 0;
  chara.StartCueAnime(cue, 1);
  // The table's frames last 6 + 12 + 6 = 24, so the layer is gone after exactly this many
  // advancing calls.
  for (int i = 0; i < 24; ++i) chara.SelectAnimeLayer(true);
  EXPECT_TRUE(chara.m_AnimeLayers.empty());
  g_AnimeFrameTables.clear();
}

// The variables and group flags are sized on construction, so they can be indexed before Setup has
// run.
TEST_F(CharaBaseTest, ANewCharacterHasItsVariablesAndGroups) {
  TestChara c;
  EXPECT_EQ(c.m_Vars, std::vector<int32_t>(9, 0));
  EXPECT_EQ(c.m_GroupBusy.size(), 27u);
}

// Setup copies the definition and converts its units: a view radius of 3 becomes 48 dots at 16
// each, and a speed of 50 becomes 50 * 0.01 / 4, the 4 being two substeps squared.
TEST_F(CharaBaseTest, SetupFromADefinition) {
  g_Players.resize(1);
  g_Players[0].m_nKey = 77;
  cCharaData d;
  d.m_nHitPoints = 30;
  d.m_nSkillPoints = 12;
  d.m_nViewRadius = 3;
  d.m_nSpeed = 50;
  d.m_bAutoScrollSync = 1;
  d.m_nStartEffect = 1;
  d.m_nStartEffectDir = 1;
  SetGravity(2, 0.4);
  TestChara c;
  // Stale values are planted first, to show that Setup also resets a character that has already
  // been used.
  c.m_bDead = 1;
  c.m_nLastBlockSide = 1;
  c.Setup(&d, 400.0, 500.0, 3);
  EXPECT_EQ(c.m_nHp, 30);
  EXPECT_EQ(c.m_nSp, 12);
  EXPECT_EQ(c.m_nSightDots, 48);
  EXPECT_DOUBLE_EQ(c.m_dFriction, 50 * 0.01 / 4);
  EXPECT_EQ(c.m_bScreenLocked, 1);
  EXPECT_EQ(c.m_nCloneIndex, 3);
  EXPECT_EQ(c.m_bDead, 0);
  EXPECT_EQ(c.m_bFalling, 1);
  EXPECT_EQ(c.m_nLastBlockSide, -1);
  EXPECT_EQ(c.m_Vars.size(), 9u);
  EXPECT_EQ(c.m_GroupBusy.size(), 27u);
  EXPECT_EQ(c.m_CharaEffect.m_nNumber, 1);
  EXPECT_EQ(c.m_CharaEffect.m_nDirectionMode, 1);
  EXPECT_EQ(c.m_pTarget, &g_Players[0]);
  // A second Setup aims at the same player again, and the player's list must still hold the
  // character once. A duplicate entry would survive a single removal.
  c.Setup(&d, 400.0, 500.0, 3);
  EXPECT_EQ(g_Players[0].m_Targeters, std::vector<cCharaBase*>{&c});

  TestChara copy;
  copy.CopyState(c);
  EXPECT_EQ(copy.m_nHp, 30);
  EXPECT_EQ(copy.m_CharaData.m_nSkillPoints, 12);
  EXPECT_EQ(copy.m_pTarget, &g_Players[0]);

  // The key lookup covers the players and the character list, and gives null for a key found in
  // neither. The list is global and is emptied before and after.
  g_CharaList.Clear();
  cChara& listed = g_CharaList.Add(std::make_unique<cChara>());
  listed.m_nKey = 5;
  EXPECT_EQ(FindCharaByKey(77), &g_Players[0]);
  EXPECT_EQ(FindCharaByKey(5), &listed);
  EXPECT_EQ(FindCharaByKey(6), nullptr);
  g_CharaList.Clear();
}

// A stage cell is offset by the map's margin of 10 cells. The 16-dot box is centred across cell
// 13, which starts at 416: 416 + 8 + 0.5. Down, cell 14 starts at 448, and 448 + 8 + 24 puts the
// feet on its bottom edge, 480.
TEST_F(CharaBaseTest, BlockPosition) {
  TestChara c;
  c.m_nW = c.m_nBaseW = 16;
  c.m_nH = c.m_nBaseH = 24;
  c.m_nBaseDrawOffX = 8;
  c.m_nBaseDrawOffY = 8;
  c.m_nBaseDrawH = 32;
  c.SetBlockPosition(3, 4);
  EXPECT_EQ(c.m_dX, (3 + 10) * 32 + 8 + 0.5);
  EXPECT_EQ(c.m_dY, (4 + 10) * 32 + 8);
}

}  // namespace

namespace {

// Running flows hold pointers into the character's own data, so a plain memberwise copy would
// leave them aimed at the source. Copy construction, growth of a vector and assignment must each
// point them at the new object's flows and commands.
TEST_F(CharaBaseTest, CopiesRunTheirOwnFlows) {
  TestChara c;
  c.m_CharaData.m_Flows.resize(2);
  for (cFlowData& flow : c.m_CharaData.m_Flows) flow.m_Commands.emplace_back().m_nKind = kCmdStraightMove;
  c.SetFlows(c.m_CharaData.m_Flows, false, 0);
  std::vector<TestChara> list;
  list.push_back(c);
  list.push_back(c);  // the first one moves when the list grows
  for (const TestChara& copy : list) {
    ASSERT_EQ(copy.m_Flows.size(), 2u);
    EXPECT_EQ(copy.m_Flows[1].m_pFlow, &copy.m_CharaData.m_Flows[1]);
    EXPECT_EQ(copy.m_Flows[1].m_Commands[0].m_pCommand, &copy.m_CharaData.m_Flows[1].m_Commands[0]);
  }
  TestChara assigned;
  assigned = c;
  EXPECT_EQ(assigned.m_Flows[0].m_pFlow, &assigned.m_CharaData.m_Flows[0]);
}

}  // namespace

namespace {

// Losing 40 of 100 leaves a bar of 30 dots and a lost part of -20, which takes 60 draws to
// disappear. The gauge counts down in the draw call itself, even with a null target.
TEST_F(CharaBaseTest, GaugeAnimatesSixtyFramesAndStaysSixtyMore) {
  TestChara c;
  c.m_CharaData.m_nHitPoints = 100;
  c.m_nHp = 100;
  c.ChangeHp(-40, false, true);
  const double step = c.m_HpGauge.m_dStep;
  EXPECT_DOUBLE_EQ(c.m_HpGauge.m_dRemainder, -20.0);
  EXPECT_EQ(c.m_HpGauge.m_nBarWidth, 30);
  for (int frame = 1; frame <= 60; ++frame) c.DrawHpGauge(nullptr);
  EXPECT_EQ(c.m_HpGauge.m_nTimer, 60);
  // Sixty additions of a rounded step may miss 0 by a hair, hence the tolerance; the next draw
  // sets the remainder to exactly 0.
  EXPECT_NEAR(c.m_HpGauge.m_dRemainder, -20.0 - 60 * step, 1e-9);  // the lost part shrinks toward 0
  c.DrawHpGauge(nullptr);
  EXPECT_EQ(c.m_HpGauge.m_dRemainder, 0.0);
  // The loop deliberately runs on past the end of the timer, which must rest at 0 and not go
  // negative.
  for (int frame = 62; frame <= 130; ++frame) c.DrawHpGauge(nullptr);
  EXPECT_EQ(c.m_HpGauge.m_nTimer, 0);
  // A dead character shows no gauge and its timer stands.
  c.ShowHpGauge(-1);
  c.m_bDead = 1;
  c.DrawHpGauge(nullptr);
  EXPECT_EQ(c.m_HpGauge.m_nTimer, kGaugeTimer);
}

// Draw is also what moves the animation and the effect, so a hidden character still has to go
// through it, or it would reappear out of step.
TEST_F(CharaBaseTest, HiddenCharactersOnlyAdvance) {
  TestChara c;
  c.m_Anim.SetPatterns({{{1, 2, 0}, {2, 2, 0}, {kAnimLoop, 0, 0}}});
  c.m_CharaData.m_bHidden = 1;
  // A burst from 0 to 32 over a tenth: 32/6 a frame, over after 7 frames.
  cCharaEffectData& burst = g_DatabaseSet.CharaEffects()[1];
  burst.m_nKind = 1;
  burst.m_nParams[0] = 1, burst.m_nParams[1] = 0, burst.m_nParams[2] = 32;
  // The tables are built after the work list has been refreshed, so the edited entry is in both
  // before the effect starts.
  g_DatabaseSet.CharaEffectsWork() = g_DatabaseSet.CharaEffects();
  BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);
  c.m_CharaEffect.Start(1, 0, 0);
  c.Draw(nullptr, false);
  c.Draw(nullptr, false);
  EXPECT_EQ(c.m_Anim.Current(), 2);
  EXPECT_DOUBLE_EQ(c.m_CharaEffect.m_dCurrent, 2 * 32.0 / 6);  // the effect advanced unseen
  c.Draw(nullptr, true);
  EXPECT_EQ(c.m_Anim.Current(), 2);  // frames drawn again move nothing
  EXPECT_DOUBLE_EQ(c.m_CharaEffect.m_dCurrent, 2 * 32.0 / 6);
  // The redraw above does not count, so this brings the advancing draws to seven, the last of
  // which ends the effect and clears its number.
  for (int frame = 3; frame <= 7; ++frame) c.Draw(nullptr, false);
  EXPECT_EQ(c.m_CharaEffect.m_nNumber, 0);
}

}  // namespace
