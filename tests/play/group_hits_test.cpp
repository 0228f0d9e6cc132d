/*
 * Runs hits between characters of different groups on a stage set up as in play and checks what
 * each hit changes. The fixture parks the hero far off and gives it and the added characters a
 * recording context, so triggers can be compared in the order they fired while sounds go to the
 * host. The first tests call the impact, damage and immunity methods directly, the next run the
 * whole passes CheckBodyHits and CheckDeaths. The last ones step whole play frames, with the scene
 * itself as the context so that it handles the deaths.
 */
#include "play/group_hits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/input/input_state.h"
#include "play/objects/player.h"
#include "project/chara_effect_data.h"
#include "project/database_set.h"
#include "project/effect_anim.h"
#include "stage_run_fixture.h"

namespace {

// The triggers fired on each character, by key; sounds go to the fixture's host.
class TriggerRecorder : public cPlayContext {
 public:
  explicit TriggerRecorder(cPlayHost& host) : m_Host(host) {}
  cPlayHost& Host() override { return m_Host; }
  void OnTrigger(cCharaBase& chara, int32_t trigger) override { fired.emplace_back(chara.m_nKey, trigger); }
  // Keeps the firing order, which the tests rely on to see contact before damage and damage before
  // death; a key that fired nothing gives an empty list.
  std::vector<int32_t> Of(int32_t key) const {
    std::vector<int32_t> out;
    for (const auto& [k, t] : fired)
      if (k == key) out.push_back(t);
    return out;
  }
  cPlayHost& m_Host;
  std::vector<std::pair<int32_t, int32_t>> fired;
};

// The right and bottom edges belong to the box, hence the minus one: Box(0, 0) covers dots 0 to
// 15, so a box starting at 15 still touches it and one starting at 16 does not.
cRectD Box(double left, double top, double w = 16, double h = 16) {
  return {left, top, left + w - 1, top + h - 1};
}

// Writes the four edges and leaves position and size as they were. That is enough for passes
// called directly; a character that goes through play steps needs its body set as well, as
// EnemyOnHero does.
void PlaceBox(cCharaBase& c, const cRectD& r) {
  c.m_CharaBox.m_dLeft = r.m_dLeft;
  c.m_CharaBox.m_dTop = r.m_dTop;
  c.m_CharaBox.m_dRight = r.m_dRight;
  c.m_CharaBox.m_dBottom = r.m_dBottom;
}

// Tests add their own characters to the stage the base fixture sets up. The hero belongs to that
// stage and is not in g_CharaList, so list sizes count the added characters alone.
class GroupHitsTest : public StageRunTest {
 protected:
  TriggerRecorder triggers{host};
  cPlayer* hero = nullptr;

  void SetUp() override {
    // The base set-up comes first, since the scene and the run are used right after it; the hero
    // can be fetched once SetStage has filled the stage.
    StageRunTest::SetUp();
    g_InputRecords.assign(1, cInputState{});
    run.m_bRenderOff = 1;
    ASSERT_TRUE(SetStage(scene, false, false));
    hero = run.Hero();
    ASSERT_NE(hero, nullptr);
    // The hero reports to the recorder by default. Tests that step play set its context back to
    // the scene.
    hero->m_pContext = &triggers;
    // Far from the boxes near the origin, so that the hero joins no hit unless a test places an
    // enemy on it.
    PlaceBox(*hero, Box(1000, 1000));
    // The sound lists are compared whole, so whatever the set-up played must be gone.
    host.sounds.clear();
  }
  void TearDown() override {
    // This option is global and one test turns it on; left at 1 it would keep the dead in the list
    // for the tests that follow.
    g_SystemData.m_nDefeatOrder = 0;
    g_InputRecords.assign(1, cInputState{});  // as the program starts: one record
    StageRunTest::TearDown();
  }

  // A computer character of `group` on `box`, appeared and in view.
  cChara& AddChara(size_t group, int32_t hp, int32_t attack, const cRectD& box) {
    // The list owns the character and the group holds a bare pointer to it, so the returned
    // reference is good until the character is removed.
    cChara& c = g_CharaList.Add(std::make_unique<cChara>());
    c.m_pContext = &triggers;
    c.m_nController = 1;
    // A key of its own for each character: both the recorder and the hit immunities tell
    // characters apart by it.
    c.m_nKey = run.m_nNextCharaId++;
    c.m_nLifetime = kUnlimitedLifetime;
    c.m_nGroup = static_cast<int32_t>(group);
    // The maximum and the current hit points start equal; a test that wants a wounded character
    // lowers m_nHp afterwards.
    c.m_CharaData.m_nHitPoints = hp;
    c.m_nHp = hp;
    c.m_CharaData.m_nAttack = attack;
    c.m_bAppeared = c.m_bInView = 1;
    PlaceBox(c, box);
    // The body pass works by group, so being in g_CharaList alone would not make the character hit
    // anything.
    run.m_CharaGroups[group].push_back(&c);
    return c;
  }
  static bool InGroup(const cStageRun& run, const cCharaBase& c) {
    for (const auto& g : run.m_CharaGroups)
      if (std::find(g.begin(), g.end(), &c) != g.end()) return true;
    return false;
  }
};

// Resistance never turns a push round: -5 against 10 stops at 0, and 0 stays 0 even against -9.
// The result is capped after the subtraction, so 30 less 5 gives 20, and 127 against -128, which
// makes 255 and no longer fits the type, gives 20 too.
TEST(ImpactTest, ResistanceBringsTheStrengthTowardZeroAndTwentyIsTheMost) {
  struct Case {
    int8_t strength, resistance, want;
  } cases[] = {
      {-5, 10, 0}, {30, 5, 20}, {-30, 5, -20}, {10, 3, 7},      {-10, 3, -7},
      {5, 10, 0},  {0, 0, 0},   {0, -9, 0},    {127, -128, 20}, {-128, 127, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReduceImpact(c.strength, c.resistance), c.want)
        << int(c.strength) << " against " << int(c.resistance);
}

TEST_F(GroupHitsTest, AnImpactBecomesKnockBackSpeedsAndStopsOwnSpeedsAgainstIt) {
  // The sub-step count is kept as an integer and as a double; the two are set together so that
  // they agree.
  g_PlayField.m_nSubSteps = 1;
  g_PlayField.m_dSubSteps = 1;
  cChara& c = AddChara(1, 10, 0, Box(0, 0));
  c.m_dMoveVX = 2;   // against the push to the left
  c.m_dMoveVY = -1;  // across it: the push has no vertical part
  c.m_dVY = 3;
  // Strength 1, to the left. The -4 gives the side and not the distance: one unit of strength is
  // half a block, 16 dots.
  c.ApplyImpact(1, -4, 0);
  EXPECT_DOUBLE_EQ(c.m_dExtSpeedX, -5.178908345800274);  // covers 16 dots
  EXPECT_EQ(c.m_dExtSpeedY, 0);
  EXPECT_EQ(c.m_dMoveVX, 0);
  EXPECT_EQ(c.m_dMoveVY, -1);
  EXPECT_EQ(c.m_dVY, 3);
  EXPECT_EQ(c.m_bImpact, 1);

  g_PlayField.m_nSubSteps = 3;
  g_PlayField.m_dSubSteps = 3;
  // An upward speed this time, against a push that goes down. The earlier 3 survived because that
  // push had no vertical part; now both vertical speeds are stopped.
  c.m_dVY = -0.5;
  c.ApplyImpact(4, 1, 1);  // two half blocks on each axis
  EXPECT_DOUBLE_EQ(c.m_dExtSpeedX, 4.455141541287349);
  EXPECT_DOUBLE_EQ(c.m_dExtSpeedY, 4.455141541287349);
  EXPECT_EQ(c.m_dMoveVY, 0);
  EXPECT_EQ(c.m_dVY, 0);
}

// Three ways to get no push, each with its own trace. Strength -5 against resistance 10 leaves the
// old speed of 1.5 but sets the impact flag; strength 0 does not even set the flag; strength 8
// without a direction overwrites the old speed with zero.
TEST_F(GroupHitsTest, AnImpactResistedToNothingOrWithoutDirectionPushesNothing) {
  cChara& c = AddChara(1, 10, 0, Box(0, 0));
  c.m_CharaData.m_nImpactResist = 10;
  c.m_dExtSpeedX = 1.5;
  c.ApplyImpact(-5, 1, 0);
  EXPECT_EQ(c.m_dExtSpeedX, 1.5);
  EXPECT_EQ(c.m_bImpact, 1);
  c.m_bImpact = 0;
  c.ApplyImpact(0, 1, 0);
  EXPECT_EQ(c.m_bImpact, 0);
  c.m_CharaData.m_nImpactResist = 0;
  c.ApplyImpact(8, 0, 0);
  EXPECT_EQ(c.m_dExtSpeedX, 0);
  EXPECT_EQ(c.m_dExtSpeedY, 0);
}

// The limit itself counts as fast: 0.9 of it gives no push and exactly the limit does. A flying
// attacker needs no such speed, as a tenth of the limit is enough.
TEST_F(GroupHitsTest, AnAttackerPushesDownOnlyWhenItFallsFastOrFlies) {
  cChara& target = AddChara(1, 10, 0, Box(0, 0));
  cChara& attacker = AddChara(2, 10, 0, Box(0, 0));
  attacker.m_CharaData.m_nImpact = 6;
  const double fast = g_PlayField.FallThreshold() * g_PlayField.m_dGravity;
  // With a limit of zero an attacker at rest would already count as falling fast, and the 0.9 case
  // would prove nothing.
  ASSERT_GT(fast, 0);
  attacker.m_dVX = 0;
  attacker.m_dVY = fast * 0.9;
  target.ApplyImpactFromChara(attacker);
  EXPECT_EQ(target.m_dExtSpeedY, 0);  // no direction at all: no knock-back
  attacker.m_dVY = fast;
  target.ApplyImpactFromChara(attacker);
  EXPECT_GT(target.m_dExtSpeedY, 0);
  // Cleared so that the last check sees the flying attacker's push and not the one before it.
  target.m_dExtSpeedY = 0;
  attacker.m_dVY = fast * 0.1;
  attacker.m_CharaData.m_nFlying = 1;
  target.ApplyImpactFromChara(attacker);
  EXPECT_GT(target.m_dExtSpeedY, 0);
}

// The result is 1 when the hit leaves no hit points. Defence can bring damage to 0 but not turn it
// into healing (3 less 5 changes nothing), and it does not count against healing: power -4 with
// defence 99 takes 3 to 7. Healing stops at the maximum, even for INT32_MIN, whose negation does
// not fit. Damage stops at 999999, so 1000000 hit points keep 1.
TEST_F(GroupHitsTest, DamageIsPowerLessDefenceAndANegativePowerHeals) {
  struct Case {
    int32_t power, defence, hp, maximum, invincible;
    int32_t wantHp, wantResult;
  } cases[] = {
      {5, 2, 10, 10, 0, 7, 0},
      {3, 5, 10, 10, 0, 10, 0},
      {10, 0, 10, 10, 0, 0, 1},
      {-4, 99, 3, 10, 0, 7, 0},
      {-40, 0, 3, 10, 0, 10, 0},
      {2000000, 0, 999999, 999999, 0, 0, 1},
      {2000000, -5, 1000000, 1000000, 0, 1, 0},
      {5, 0, 10, 10, 1, 10, 0},
      {5, 0, 10, 10, 2, 10, 0},
      {INT32_MIN, 0, 3, 10, 0, 10, 0},
      {1, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& k : cases) {
    // New characters for each case; the older ones stay in the groups without effect, because
    // TakeCharaHit is called directly and no group is walked.
    cChara& target = AddChara(1, k.maximum, 0, Box(0, 0));
    target.m_nHp = k.hp;
    target.m_CharaData.m_nDefence = k.defence;
    target.m_CharaData.m_nInvincible = static_cast<int8_t>(k.invincible);
    cChara& attacker = AddChara(2, 10, k.power, Box(0, 0));
    EXPECT_EQ(target.TakeCharaHit(attacker), k.wantResult) << "power " << k.power << " defence " << k.defence;
    EXPECT_EQ(target.m_nHp, k.wantHp) << "power " << k.power << " defence " << k.defence;
    // A bar only for a character with a maximum to measure it by.
    if (k.maximum <= 0) {
      EXPECT_EQ(target.m_HpGauge.m_nTimer, 0);
    }
  }
}

// A trigger fires for a value that is not zero, whatever its sign, so the healing power -1 and the
// impact -3 count as well. When an attacker has both, power comes first.
TEST_F(GroupHitsTest, AHitFiresThePowerAndImpactTriggersOfWhatTheAttackerHas) {
  cChara& target = AddChara(1, 10, 0, Box(0, 0));
  cChara& power = AddChara(2, 10, 1, Box(0, 0));
  cChara& impact = AddChara(2, 10, 0, Box(0, 0));
  impact.m_CharaData.m_nImpact = 3;
  cChara& both = AddChara(2, 10, -1, Box(0, 0));
  both.m_CharaData.m_nImpact = -3;
  target.TakeCharaHit(power);
  target.TakeCharaHit(impact);
  target.TakeCharaHit(both);
  EXPECT_EQ(triggers.Of(target.m_nKey), (std::vector<int32_t>{kTriggerHitByPower, kTriggerHitByImpact,
                                                              kTriggerHitByPower, kTriggerHitByImpact}));
}

// Stage values are multiplied by the sub-steps, as the count goes down once per tick: 2 becomes 6
// for the hero's invincibility, and 4 becomes 12 for the other character's immunity. A value of 0
// gives no invincibility at all.
TEST_F(GroupHitsTest, InvincibilityAndImmunitiesCountSubStepsAndTickAway) {
  g_PlayField.m_nSubSteps = 3;
  g_StageData.m_nHeroInvincible = 2;
  g_StageData.m_nHeroImmunity = 1;
  g_StageData.m_nCharaInvincible = 0;
  g_StageData.m_nCharaImmunity = 4;
  cChara& c = AddChara(1, 10, 0, Box(0, 0));
  hero->StartInvincibility();
  EXPECT_EQ(hero->m_nInvincible, 6);
  c.StartInvincibility();
  EXPECT_FALSE(c.IsInvincible());

  c.AddHitImmunity(7);
  ASSERT_EQ(c.m_Immunities.size(), 1u);
  EXPECT_EQ(c.m_Immunities.front().m_nRemaining, 12);
  EXPECT_TRUE(c.IsImmuneTo(7));
  EXPECT_FALSE(c.IsImmuneTo(8));
  for (int i = 0; i < 11; ++i) c.TickInvincibility();
  EXPECT_TRUE(c.IsImmuneTo(7));  // the count is 1 now
  c.TickInvincibility();
  EXPECT_FALSE(c.IsImmuneTo(7));
  EXPECT_TRUE(c.m_Immunities.empty());

  hero->AddHitImmunity(7);  // invincible to everyone for 6, immune to 7 for 3
  EXPECT_TRUE(hero->IsImmuneTo(8));
  for (int i = 0; i < 3; ++i) hero->TickInvincibility();
  EXPECT_TRUE(hero->IsImmuneTo(8));
  EXPECT_TRUE(hero->m_Immunities.empty());
  for (int i = 0; i < 3; ++i) hero->TickInvincibility();
  EXPECT_FALSE(hero->IsImmuneTo(7));
  // One tick more than the count holds: it stays at 0 and does not go negative.
  hero->TickInvincibility();
  EXPECT_EQ(hero->m_nInvincible, 0);
}

// The boxes share dots 110 to 115 across and 108 to 115 down. Both hits are dealt before a death
// is handled, so the weak one, at 3 less 4, still takes 5 from the strong one. The one that dies
// gets no immunity, and the exchange makes one hit sound, 7, ahead of the death sound, 9.
TEST_F(GroupHitsTest, TwoBodyHitsLandBeforeEitherDeathAndTheSurvivorIsImmune) {
  cChara& weak = AddChara(1, 3, 5, Box(100, 100));
  cChara& strong = AddChara(2, 10, 4, Box(110, 108));
  EXPECT_EQ(scene.CheckBodyHits(), 0);
  EXPECT_EQ(weak.m_nHp, 0);
  EXPECT_EQ(strong.m_nHp, 5);  // hit back by one already down
  EXPECT_EQ(weak.m_bDead, 1);
  EXPECT_FALSE(strong.m_bDead);
  EXPECT_TRUE(strong.IsImmuneTo(weak.m_nKey));
  EXPECT_TRUE(weak.m_Immunities.empty());
  EXPECT_EQ(host.sounds, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(triggers.Of(weak.m_nKey),
            (std::vector<int32_t>{kTriggerBodyContact, kTriggerHitByPower, kTriggerDeath}));
  EXPECT_EQ(triggers.Of(strong.m_nKey), (std::vector<int32_t>{kTriggerBodyContact, kTriggerHitByPower}));

  // Immune now: the touch goes on, the damage does not.
  host.sounds.clear();
  // The dead one is still in its group after the pass, so clearing the flag and giving it hit
  // points is enough to have it walked again.
  weak.m_bDead = 0;
  weak.m_nHp = 3;
  EXPECT_EQ(scene.CheckBodyHits(), 0);
  EXPECT_EQ(strong.m_nHp, 5);
  EXPECT_EQ(weak.m_nHp, 0);
  EXPECT_EQ(host.sounds, (std::vector<int32_t>{7, 9}));
}

TEST_F(GroupHitsTest, TheBodyPassSkipsItsOwnGroupBlockCharactersTheDeadAndTheUnseen) {
  cChara& a = AddChara(1, 10, 5, Box(0, 0));
  cChara& sameGroup = AddChara(1, 10, 5, Box(-10, -10));
  cChara& block = AddChara(2, 10, 5, Box(4, 4));
  block.m_bBlockChara = 1;
  cChara& dead = AddChara(3, 10, 5, Box(4, 4));
  dead.m_bDead = 1;
  cChara& hidden = AddChara(4, 10, 5, Box(4, 4));
  hidden.m_bAppeared = 0;
  cChara& away = AddChara(5, 10, 5, Box(16, 0, 16, 8));  // one dot past the right edge
  // Shares the single dot (15, 15) with the first box. That must count as a touch in the second
  // pass, where it costs both of them 5.
  cChara& unseen = AddChara(6, 10, 5, Box(15, 15));
  unseen.m_bInView = 0;
  g_PlayField.m_bHitsOnlyOnScreen = true;
  EXPECT_EQ(scene.CheckBodyHits(), 0);
  for (cChara* c : {&a, &sameGroup, &block, &dead, &hidden, &away, &unseen}) EXPECT_EQ(c->m_nHp, 10);
  EXPECT_TRUE(host.sounds.empty());

  // Off screen counts when the stage hits everywhere; corners touching overlap.
  g_PlayField.m_bHitsOnlyOnScreen = false;
  EXPECT_EQ(scene.CheckBodyHits(), 0);
  EXPECT_EQ(unseen.m_nHp, 5);
  EXPECT_EQ(a.m_nHp, 5);
}

// The same with groups large enough to be looked up in a grid, and a death
// at the walk's start that has the grid built again on the way: each kind
// that takes no hits stands on a crowd of the other group and touches none
// of it, and the one after them touches all of it, in the crowd's order.
TEST_F(GroupHitsTest, TheSkippedTouchNothingOfALookedUpCrowdAfterADeath) {
  g_PlayField.m_bHitsOnlyOnScreen = true;
  cChara& killer = AddChara(1, 10, 99, Box(0, 0));
  // Lambdas without captures, so they convert to plain function pointers.
  const struct {
    const char* kind;
    void (*make)(cChara&);
  } skippedKinds[] = {
      {"block", [](cChara& c) { c.m_bBlockChara = 1; }},
      {"dead", [](cChara& c) { c.m_bDead = 1; }},
      {"not appeared", [](cChara& c) { c.m_bAppeared = 0; }},
      {"unseen", [](cChara& c) { c.m_bInView = 0; }},
  };
  // The order within the group matters: the killer first, then the skipped kinds, then the one
  // that touches. The skipped are thus reached after the death has changed things.
  std::vector<cChara*> skipped;
  for (const auto& k : skippedKinds) {
    skipped.push_back(&AddChara(1, 10, 5, Box(100, 0)));
    k.make(*skipped.back());
  }
  cChara& last = AddChara(1, 10, 5, Box(100, 0));
  for (int i = 0; i < 4; ++i) AddChara(1, 10, 0, Box(3000 + 100 * i, 3000));  // far off
  cChara& victim = AddChara(2, 1, 0, Box(0, 0));
  std::vector<cChara*> crowd;
  for (int i = 0; i < 9; ++i) crowd.push_back(&AddChara(2, 10, 0, Box(100 + i, i)));

  EXPECT_EQ(scene.CheckBodyHits(), 0);
  EXPECT_EQ(victim.m_bDead, 1);
  EXPECT_EQ(killer.m_nHp, 10);
  for (size_t i = 0; i < skipped.size(); ++i) {
    EXPECT_TRUE(triggers.Of(skipped[i]->m_nKey).empty()) << skippedKinds[i].kind;
    EXPECT_EQ(skipped[i]->m_nHp, 10) << skippedKinds[i].kind;
  }
  // One contact for each of the nine in the crowd: none missed and none met twice when the grid
  // was rebuilt.
  EXPECT_EQ(triggers.Of(last.m_nKey), std::vector<int32_t>(crowd.size(), kTriggerBodyContact));
  // Contacts of everyone but the three named characters. A skipped one that touched something
  // would show up here as an extra key.
  std::vector<int32_t> touched;
  for (const auto& [key, trigger] : triggers.fired)
    if (trigger == kTriggerBodyContact && key != last.m_nKey && key != killer.m_nKey && key != victim.m_nKey)
      touched.push_back(key);
  std::vector<int32_t> crowdKeys;
  for (const cChara* c : crowd) {
    crowdKeys.push_back(c->m_nKey);
    EXPECT_EQ(c->m_nHp, 5);
  }
  EXPECT_EQ(touched, crowdKeys);
}

// A character whose death flows run `onDeath`.
class DeathFlowChara : public cChara {
 public:
  // Ordinary flow runs do nothing here; the callback is for the death run, and 0 lets the pass go
  // on.
  int32_t RunFlows(bool deathOnly) override {
    if (deathOnly && onDeath) onDeath();
    return 0;
  }
  std::function<void()> onDeath;
};

TEST_F(GroupHitsTest, WhatADeathRemovesOrSummonsMidWalkIsNotWalked) {
  cChara& l = AddChara(1, 10, 9, Box(0, 0));
  // Built by hand, because AddChara makes a plain cChara. The reference is taken before ownership
  // moves to the list; the object itself stays where it is.
  auto owned = std::make_unique<DeathFlowChara>();
  DeathFlowChara& dying = *owned;
  g_CharaList.Add(std::move(owned));
  dying.m_pContext = &triggers;
  dying.m_nController = 1;
  dying.m_nKey = run.m_nNextCharaId++;
  dying.m_nGroup = 2;
  dying.m_CharaData.m_nHitPoints = dying.m_nHp = 1;
  dying.m_bAppeared = dying.m_bInView = 1;
  PlaceBox(dying, Box(0, 0));
  run.m_CharaGroups[2].push_back(&dying);
  cChara& next = AddChara(2, 10, 3, Box(0, 0));
  cChara* summoned = nullptr;
  // Changes the very group being walked: one character behind the dying one goes, and a new one is
  // appended, which may also move the group's storage. The walk must not rely on iterators kept
  // across a death. The removed character must not be read after this.
  dying.onDeath = [&] {
    RemoveChara(run, next);
    summoned = &AddChara(2, 10, 3, Box(0, 0));
  };
  EXPECT_EQ(scene.CheckBodyHits(), 0);
  EXPECT_EQ(dying.m_bDead, 1);
  EXPECT_EQ(l.m_nHp, 10);  // neither the removed one nor the new one hit it
  ASSERT_NE(summoned, nullptr);
  EXPECT_TRUE(g_CharaList.Contains(summoned));
  EXPECT_TRUE(InGroup(run, *summoned));
  // The walker, the dead one, which this pass leaves in the list, and the summoned one.
  EXPECT_EQ(g_CharaList.size(), 3u);
  // The next pass walks the new one.
  EXPECT_EQ(scene.CheckBodyHits(), 0);
  EXPECT_EQ(l.m_nHp, 7);
}

// Contact is reported for both sides, but with nothing to deal there is no sound and no immunity,
// so the next pass would report the touch again.
TEST_F(GroupHitsTest, ACharacterWithoutPowerOrImpactOnlyTouches) {
  cChara& a = AddChara(1, 10, 0, Box(0, 0));
  cChara& b = AddChara(2, 10, 0, Box(0, 0));
  EXPECT_EQ(scene.CheckBodyHits(), 0);
  EXPECT_EQ(triggers.Of(a.m_nKey), std::vector<int32_t>{kTriggerBodyContact});
  EXPECT_EQ(triggers.Of(b.m_nKey), std::vector<int32_t>{kTriggerBodyContact});
  EXPECT_TRUE(host.sounds.empty());
  EXPECT_TRUE(a.m_Immunities.empty());
}

// The pass stops as soon as the hero is down: the enemy has not been hit back, and the second
// enemy on the same spot has not been touched by anyone.
TEST_F(GroupHitsTest, TheHeroDownedByABodyHitEndsThePassWithTwo) {
  cChara& enemy = AddChara(1, 10, 99, Box(1000, 1000));
  cChara& later = AddChara(2, 10, 99, Box(1000, 1000));
  hero->m_nHp = 1;
  EXPECT_EQ(scene.CheckBodyHits(), 2);
  EXPECT_EQ(hero->m_nHp, 0);
  EXPECT_FALSE(hero->m_bDead);  // the play step runs its death
  EXPECT_EQ(enemy.m_nHp, 10);
  EXPECT_TRUE(triggers.Of(later.m_nKey).empty());
  EXPECT_EQ(host.sounds, std::vector<int32_t>{7});
}

// The stage score is held between 0 and 999999: 999500 plus 700 stops at the top, and -2000000
// ends at 0. The score is added before the end code is looked at, so a death that clears the stage
// still counts.
TEST_F(GroupHitsTest, KillByHitGivesTwoForTheHeroNothingForTheDeadElseTheDeath) {
  cChara& c = AddChara(1, 10, 0, Box(0, 0));
  c.m_CharaData.m_nScore = 700;
  g_SaveData.m_nStageScore = 999500;
  EXPECT_EQ(scene.KillByHit(*hero), 2);
  EXPECT_FALSE(hero->m_bDead);
  EXPECT_EQ(scene.KillByHit(c), 0);
  EXPECT_EQ(c.m_bDead, 1);
  EXPECT_EQ(g_SaveData.m_nStageScore, 999999);
  EXPECT_EQ(scene.KillByHit(c), 0);  // already dead: no second score
  EXPECT_EQ(g_SaveData.m_nStageScore, 999999);

  cChara& clears = AddChara(1, 10, 0, Box(0, 0));
  clears.m_CharaData.m_nScore = -2000000;
  triggers.m_nEndCode = 1;  // its death flows cleared the stage
  EXPECT_EQ(scene.KillByHit(clears), 1);
  EXPECT_EQ(g_SaveData.m_nStageScore, 0);
  EXPECT_FALSE(clears.m_bDead);  // the clear comes before the clean-up
}

// A link is stored at both ends, the target pointer on one side and the list of targeters on the
// other. Both have to go, since a character taken out of the list would otherwise leave pointers
// to it behind.
TEST_F(GroupHitsTest, ADeathCutsTheTargetLinksBothWays) {
  cChara& c = AddChara(1, 10, 0, Box(0, 0));
  cChara& aims = AddChara(2, 10, 0, Box(0, 0));
  aims.m_pTarget = &c;
  c.m_Targeters.push_back(&aims);
  c.m_pTarget = hero;
  hero->m_Targeters.push_back(&c);
  c.m_CharaData.m_nDeathEffect = 3;
  EXPECT_EQ(c.Die(), 0);
  EXPECT_EQ(aims.m_pTarget, nullptr);
  EXPECT_TRUE(c.m_Targeters.empty());
  EXPECT_EQ(c.m_pTarget, nullptr);
  EXPECT_EQ(std::count(hero->m_Targeters.begin(), hero->m_Targeters.end(), &c), 0);
  EXPECT_EQ(c.m_CharaEffect.m_nNumber, 3);
  EXPECT_EQ(c.m_CharaEffect.m_bRepeat, 0);
}

TEST_F(GroupHitsTest, PendingDeathsLeaveAtOnceWithoutTheKeepOption) {
  cChara& down = AddChara(1, 10, 0, Box(0, 0));
  down.m_nHp = 0;
  cChara& removed = AddChara(2, 10, 0, Box(0, 0));
  removed.m_bRemoved = 1;
  cChara& alive = AddChara(3, 10, 0, Box(0, 0));
  // Copied first, because the pass takes the character out of the list that owns it and the
  // reference is no longer usable then.
  const int32_t downKey = down.m_nKey;
  EXPECT_EQ(scene.CheckDeaths(), 0);
  EXPECT_EQ(g_CharaList.size(), 1u);
  EXPECT_TRUE(g_CharaList.Contains(&alive));
  EXPECT_TRUE(InGroup(run, alive));
  EXPECT_TRUE(host.sounds.empty());
  // Only the one without HP died; the removed one just went.
  EXPECT_EQ(triggers.fired, (std::vector<std::pair<int32_t, int32_t>>{{downKey, kTriggerDeath}}));
  (void)removed;
}

// The option holds back those who died of lost hit points. One merely marked as removed leaves at
// once all the same.
TEST_F(GroupHitsTest, WithTheKeepOptionTheDeadStayForTheirDeathEffect) {
  g_SystemData.m_nDefeatOrder = 1;
  cChara& down = AddChara(1, 10, 0, Box(0, 0));
  down.m_nHp = 0;
  cChara& removed = AddChara(2, 10, 0, Box(0, 0));
  removed.m_bRemoved = 1;
  EXPECT_EQ(scene.CheckDeaths(), 0);
  EXPECT_TRUE(g_CharaList.Contains(&down));
  EXPECT_TRUE(InGroup(run, down));
  EXPECT_EQ(down.m_bDead, 1);
  EXPECT_FALSE(g_CharaList.Contains(&removed));
  EXPECT_EQ(host.sounds, std::vector<int32_t>{9});
  // Already dead: the next pass leaves it be, without a second sound.
  EXPECT_EQ(scene.CheckDeaths(), 0);
  EXPECT_TRUE(g_CharaList.Contains(&down));
  EXPECT_EQ(host.sounds, std::vector<int32_t>{9});

  // A death that clears the stage takes the character out and ends the pass.
  cChara& clears = AddChara(1, 10, 0, Box(0, 0));
  clears.m_nHp = 0;
  // Stands for death flows that cleared the stage: the pass returns the code and moves the scene
  // to its stage clear step.
  triggers.m_nEndCode = 1;
  EXPECT_EQ(scene.CheckDeaths(), 1);
  EXPECT_FALSE(g_CharaList.Contains(&clears));
  EXPECT_EQ(scene.m_nStep, kGameStepStageClear);
}

// The hero's death ends the pass with 1, so the other character without hit points is not dealt
// with and its death sound, 9, is not heard.
TEST_F(GroupHitsTest, TheHeroWithoutHpDiesFirstInThePendingDeaths) {
  cChara& down = AddChara(1, 10, 0, Box(0, 0));
  down.m_nHp = 0;
  hero->m_nHp = 0;
  EXPECT_EQ(scene.CheckDeaths(), 1);
  EXPECT_EQ(hero->m_bDead, 1);
  EXPECT_EQ(run.m_bHeroDying, 1);
  EXPECT_EQ(host.sounds, std::vector<int32_t>{8});
  EXPECT_FALSE(down.m_bDead);
}

// In play: the hero walks into nothing, an enemy stands on it.
class GroupHitsStepTest : public GroupHitsTest {
 protected:
  // Copies the hero's state as it is at the call. The fixture moved the hero's box without its
  // position, so the tests call OnMovedX and OnMovedY on the hero first.
  cChara& EnemyOnHero(int32_t hp, int32_t attack) {
    cChara& c = AddChara(1, hp, attack, hero->m_CharaBox.Rect());
    c.m_dX = hero->m_dX;
    c.m_dY = hero->m_dY;
    c.m_dRight = hero->m_dRight;
    c.m_dBottom = hero->m_dBottom;
    // Its body as the hero's, so that its own moves keep the box on the hero.
    c.m_nW = hero->m_nW;
    c.m_nH = hero->m_nH;
    // The whole box and not just its edges, which is all that PlaceBox would set.
    c.m_CharaBox = hero->m_CharaBox;
    c.m_ShotBox = hero->m_ShotBox;
    return c;
  }
};

TEST_F(GroupHitsStepTest, TheHeroKillsAnEnemyByABodyHitAndGainsItsScore) {
  hero->m_pContext = &scene;
  hero->OnMovedX();
  hero->OnMovedY();
  hero->m_CharaData.m_nAttack = 5;
  cChara& enemy = EnemyOnHero(5, 0);
  enemy.m_CharaData.m_nScore = 120;
  enemy.m_pContext = &scene;
  // Undrawn: drawing the frame takes a dead one without a death effect away.
  ASSERT_TRUE(StepPlayFrame(scene));
  EXPECT_EQ(enemy.m_bDead, 1);
  EXPECT_EQ(g_SaveData.m_nStageScore, 120);
  EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 9), 1);
}

// A dead enemy stays, dead, while its death effect runs, and the frame that
// draws the effect's end takes it out of the list and its group; without an
// effect that is the frame it died in. Drawn or not, the same frame.
TEST_F(GroupHitsStepTest, AnEnemyKilledByABodyHitLeavesWhenItsDeathEffectHasRun) {
  struct Case {
    const char* what;
    int16_t effect;
    bool renderOff;
    int framesInList;  // after the frame of its death
  } cases[] = {
      {"no effect, undrawn", 0, true, 0},
      {"a burst of 7 steps, undrawn", 1, true, 6},
      {"a burst of 7 steps, drawn", 1, false, 6},
  };
  auto& effects = g_DatabaseSet.CharaEffects();
  effects.assign(2, cCharaEffectData());
  effects[1].m_nKind = 1;
  effects[1].m_nParams[0] = 1;  // a tenth of a second: 7 steps
  effects[1].m_nParams[2] = 32;
  // The working copy is given the same entries, and the animation tables are built after that
  // because they are derived from the effect data.
  g_DatabaseSet.CharaEffectsWork() = effects;
  BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);
  hero->m_pContext = &scene;
  hero->OnMovedX();
  hero->OnMovedY();
  hero->m_CharaData.m_nAttack = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.m_bRenderOff = c.renderOff ? 1 : 0;
    // What the hero kept from the case before is dropped, so that each case starts alike.
    hero->m_Immunities.clear();
    hero->m_nInvincible = 0;
    cChara& enemy = EnemyOnHero(1, 0);
    enemy.m_CharaData.m_nDeathEffect = c.effect;
    enemy.m_pContext = &scene;
    // The stage score adds up over the cases, so each one is measured from where it began.
    const int32_t score = g_SaveData.m_nStageScore;
    enemy.m_CharaData.m_nScore = 10;
    ASSERT_TRUE(StepPlayFrame(scene));
    ASSERT_EQ(enemy.m_bDead, 1);
    int frames = 0;
    // The step above did not draw, which let the death be checked first; the loop's start draws
    // that same frame. The bound of 100 ends the loop if the character never leaves.
    for (scene.DrawFrame(true, false, true, true); g_CharaList.Contains(&enemy) && frames < 100; ++frames) {
      EXPECT_EQ(enemy.m_bDead, 1);
      EXPECT_TRUE(InGroup(run, enemy));
      ASSERT_TRUE(StepPlay());
    }
    EXPECT_EQ(frames, c.framesInList);
    // The address alone is used here: once out of the list, the enemy must not be read.
    EXPECT_FALSE(g_CharaList.Contains(&enemy));
    EXPECT_EQ(g_SaveData.m_nStageScore, score + 10) << "scored once";
  }
  // The effect database and its tables are global, so they are emptied and built again for the
  // tests that follow.
  effects.clear();
  g_DatabaseSet.CharaEffectsWork().clear();
  BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);
}

// The body pass reports the hero as down without killing it, and the play step then runs the
// death. That is why the hit sound 7 precedes the hero's death sound 8, and why the step returns
// false.
TEST_F(GroupHitsStepTest, AnEnemyThatDownsTheHeroEndsTheFrameInTheHerosDeath) {
  hero->m_pContext = &scene;
  hero->OnMovedX();
  hero->OnMovedY();
  hero->m_nHp = 1;
  cChara& enemy = EnemyOnHero(5, 3);
  enemy.m_pContext = &scene;
  EXPECT_FALSE(StepPlay());
  EXPECT_EQ(hero->m_bDead, 1);
  EXPECT_EQ(run.m_bHeroDying, 1);
  EXPECT_EQ(host.sounds, (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(host.events.back(), "Dead hit");
}

TEST_F(GroupHitsStepTest, ImmunityTicksAtTheStartOfEverySubStep) {
  hero->m_pContext = &scene;
  hero->m_nInvincible = 25;
  // Immune to key 3 for 25 sub-steps; one frame of ten takes both counts to 15.
  hero->m_Immunities.push_back({3, 25});
  ASSERT_TRUE(StepPlay());  // ten sub-steps at the default speed
  EXPECT_EQ(hero->m_nInvincible, 15);
  EXPECT_EQ(hero->m_Immunities.front().m_nRemaining, 15);
}

// Lost hit points alone do not remove a character during play. The pending deaths are looked
// through when m_bCheckDeaths is set, and with the keep option off the character then leaves in
// that same step.
TEST_F(GroupHitsStepTest, PendingDeathsRunInTheHerosTurnWhenAskedFor) {
  hero->m_pContext = &scene;
  cChara& down = AddChara(1, 10, 0, Box(0, 0));
  down.m_nHp = 0;
  down.m_pContext = &scene;
  ASSERT_TRUE(StepPlay());
  EXPECT_TRUE(g_CharaList.Contains(&down));  // nobody asked
  run.m_bCheckDeaths = 1;
  ASSERT_TRUE(StepPlay());
  EXPECT_FALSE(g_CharaList.Contains(&down));
}

}  // namespace
