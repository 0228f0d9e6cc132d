// The castle: a great slime that fires in every formation and with every
// shot movement by turns, charging between volleys. The hero shoots on the
// third button and swings a sword on the fourth; hits show the boss's HP
// gauge, and its defeat opens the garden and clears the stage.
#include "mkproject/demo_flows.h"
#include "mkproject/demo_stages.h"
#include "mkproject/project_art.h"
#include "mkproject/project_records.h"
#include "project/command_kinds.h"
#include "project/stage_data.h"

namespace mkproject {

namespace {

// Key-condition entries of buttons 3 and 4 (the C and V keys).
constexpr int kKeyButton3 = 13;
constexpr int kKeyButton4 = 14;

struct Volley {
  int8_t formation;  // line, line turned, spread, lightning, burst, surround
  int8_t movement;   // straight, aim (hero, nearest, target), home (hero, nearest, target, again), wave, fall
  int8_t shots;
  int16_t speed;  // tenths of a dot a frame
};

cCommandData Fire(const Volley& v) {
  cEdShot* d = nullptr;
  cCommandData shot = ShotCmd(kCmdShot, &d);
  d->m_nShot01 = v.shots;
  d->m_nFormation = v.formation;
  d->m_nMoveKind = v.movement;
  d->m_nSpeed = v.speed;
  d->m_nShot47 = 1;  // power
  d->m_nAnimChoice = 0;
  switch (v.formation) {
    case 2:
      d->m_nShot03 = 20;  // degrees apart
      break;
    case 3:
      d->m_nShot04 = 1;  // on the hero
      d->m_nShot24 = 1;  // one row
      d->m_nShot26 = 1;
      d->m_nAnimChoice = 4;  // from above
      break;
    case 5:
      d->m_nShot04 = 1;
      d->m_nShot03 = 6;  // blocks from the hero
      break;
    default:
      break;
  }
  switch (v.movement) {
    case 8:  // a wave: height, speed, phase
      d->m_nShot28 = 2;
      d->m_nShot48 = 30;
      break;
    case 9:  // falls after half a block
      d->m_nShot28 = 1;
      break;
    default:
      d->m_nShot28 = 4;  // turns after two blocks
      break;
  }
  // Gone after four seconds wherever it is.
  d->m_nShot39 = 1;
  d->m_nOffsetY = 40;
  return shot;
}

cCharaData Boss() {
  cCharaData boss = DemoChara(kCharaDefSlime, 15, 10);
  boss.m_Name = "おおスライム";
  boss.m_nSize = 3;
  boss.m_nHitPoints = 60;
  boss.m_nAttack = 1;
  boss.m_nScore = 5000;
  boss.m_nFacing = 1;
  boss.m_bFixedFacing = 1;

  static const Volley kVolleys[] = {
      {0, 0, 3, 30}, {3, 9, 3, 0},  {5, 5, 6, 15}, {2, 8, 5, 25}, {1, 1, 2, 30},
      {0, 2, 2, 30}, {4, 4, 8, 20}, {2, 3, 3, 30}, {4, 6, 6, 20}, {0, 7, 2, 25},
  };
  std::vector<cCommandData> attack = {Pause(15)};
  int n = 0;
  for (const Volley& v : kVolleys) {
    attack.push_back(FlowCmd(kCmdSetTarget));
    attack.push_back(FlowCmd(kCmdTurn, {{0, 2}}, 1));
    attack.push_back(Fire(v));
    attack.push_back(Pause(8));
    if (++n % 3 == 0) {
      // A short charge and a hop between the volleys.
      attack.push_back(MoveCmd(kCmdChargeMove, 6, 20));
      attack.push_back(FlowCmd(kCmdJump, {{2, 3}}, 5));
      attack.push_back(FlowCmd(kCmdStopMove, {}, 3));
    }
  }
  boss.m_Flows.push_back(Flow(kOnAlways, attack));

  // The defeat: the shots go, the garden opens, the stage is cleared. The
  // death pass steps the flow once, so every command goes without a wait.
  cFlowData defeat =
      Flow(kOnDeath, {FlowCmd(kCmdVanish, {{0, 1}, {2, 1}}), SetVariable(0, kGardenKeyVariable, 1),
                      AddGameStatus(3, 1000), FlowCmd(kCmdScreenEffect, {{0, kDemoScrEffect0 + 2}}),
                      FlowCmd(kCmdStageClear)});
  for (cCommandData& c : defeat.m_Commands) c.m_bNoWait = 1;
  boss.m_Flows.push_back(defeat);
  return boss;
}

void ArmHero(cCharaData& hero) {
  hero.m_nHitPoints = 5;  // the castle's armour
  cEdShot* d = nullptr;
  cCommandData shot = ShotCmd(kCmdShot, &d);
  d->m_nShot01 = 1;
  d->m_nSpeed = 60;
  d->m_nShot47 = 1;
  cFlowData fire = WhileHeld({kKeyButton3});
  fire.m_Commands = {shot, Pause(3)};
  hero.m_Flows.push_back(fire);

  cCommandData sword = ShotCmd(kCmdSword, &d);
  d->m_nMoveKind = 0;  // sword type 0
  d->m_nShot47 = 2;
  d->m_nEffect = kDemoEffect;
  cFlowData swing = WhileHeld({kKeyButton4});
  swing.m_Commands = {sword, Pause(4)};
  hero.m_Flows.push_back(swing);
  hero.m_Flows.push_back(Once({Say("しろの あるじが あらわれた！ Cで うつ、Vで きる", 15)}));
}

}  // namespace

void BuildCastleStage(cStageData& stage) {
  // No flag: the boss is the way out.
  std::erase_if(stage.m_ItemPlacements,
                [](const cItemData& item) { return item.m_nPictureIndex == kItemGoal; });
  // The castle's hall: the cave's stone wall behind it.
  ResizeBackgroundList(stage.m_Backgrounds, 1);
  stage.m_Backgrounds[0].m_strPicture = kCaveBackPicture;
  stage.m_Backgrounds[0].m_dSpeedX = 0.25;
  stage.m_Backgrounds[0].m_dSpeedY = 0.0;
  if (cCharaData* hero = HeroOf(stage)) ArmHero(*hero);
  stage.m_CharaPlacements.push_back(Boss());
  cItemData heart;
  MakeItemDef(heart, kItemDefHeart);
  heart.m_Name = "いのち";
  heart.m_nCellX = 8;
  heart.m_nCellY = 8;
  heart.m_Commands = {AsItemCmd(AddGameStatus(4, 1))};
  stage.m_ItemPlacements.push_back(heart);
}

}  // namespace mkproject
