// The forest shows the movements, the summons and the treasures whose
// command lists do everything an item can; the cave shows the display
// commands, the effects and the code; the garden and the two challenge
// stages are for play. Showcase characters act by themselves from the
// stage's start, near where the hero walks in, so that simply walking right
// meets them.
#include "mkproject/demo_stages.h"

#include <memory>

#include "mkproject/demo_flows.h"
#include "mkproject/make_project.h"
#include "mkproject/play_fixtures.h"
#include "mkproject/project_music.h"
#include "mkproject/project_records.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/effect_data.h"
#include "project/picture_data.h"
#include "project/stage_data.h"
#include "project/sword_type_data.h"
#include "project/world_map_data.h"

namespace mkproject {

namespace {

constexpr char kSignPictureFile[] = "bmp\\DemoSign.bmp";
constexpr char kStarPictureFile[] = "bmp\\DemoStar.bmp";
constexpr char kForestBackFile[] = "bmp\\ForestBack.bmp";
constexpr char kCaveCrystalsFile[] = "bmp\\CaveCrystals.bmp";

// Stage palette entries the demo adds after the common ones.
constexpr int kCharaDefFirefly = kCharaDefCount;  // a harmless flyer the nest summons
constexpr int kItemDefPebble = kItemDefCount;     // a small score, handed out by get-item

cCommandData Warp(int16_t blocksRight, int16_t blocksDown) {
  cCommandData warp = FlowCmd(kCmdWarp);
  warp.m_pMove = std::make_shared<cEdMove>();
  warp.m_pMove->m_nPointMode = 2;  // to coordinates
  warp.m_pMove->m_nPointRef = 0;   // relative to the character
  warp.m_pMove->m_nTargetBlockX = blocksRight;
  warp.m_pMove->m_nTargetBlockY = blocksDown;
  warp.m_pMove->m_bMirrorX = 0;
  warp.m_pMove->m_bMirrorY = 0;
  return warp;
}

// Picture `entry` at the screen's middle for `tenths`, without holding play.
cCommandData ShowPictureFor(int32_t entry, int32_t tenths, int32_t scale) {
  return FlowCmd(kCmdShowPicture, {{0, entry}, {6, 1}, {7, scale}, {8, 2}, {9, tenths}});
}

cCommandData ScreenColour(int32_t r, int32_t g, int32_t b, int32_t strength, bool back) {
  return FlowCmd(kCmdScreenColor, {{0, r}, {1, g}, {2, b}, {3, strength}, {4, back ? 1 : 0}, {5, 8}});
}

cCommandData CharaEffect(int32_t kind) {
  return FlowCmd(kCmdCharaEffect, {{0, kDemoCharaEffect0 + kind - 1}});
}
cCommandData ScreenEffect(int32_t kind) { return FlowCmd(kCmdScreenEffect, {{0, kDemoScrEffect0 + kind}}); }
// The burst of sparkles on the hero's middle.
cCommandData Sparkle() { return FlowCmd(kCmdEffect, {{0, kDemoEffect}, {1, 2}, {6, 100}}); }
cCommandData Sound(int32_t entry) { return FlowCmd(kCmdPlaySound, {{0, entry}}); }
cCommandData Bgm() { return FlowCmd(kCmdPlayBgm, {{0, kSongEntry}, {1, 1}}); }
cCommandData Loop(int32_t times, int32_t commands) { return FlowCmd(kCmdLoop, {{0, times}, {1, commands}}); }
cCommandData TargetHero() { return FlowCmd(kCmdSetTarget); }

// A treasure: a gem on the ground whose command list runs when taken.
cItemData Treasure(int16_t picture, int16_t column, std::vector<cCommandData> flowCommands) {
  cItemData item = DemoItem(kItemDefCoin, picture, column, 12);
  item.m_Name = "たから";
  item.m_Commands.clear();
  for (const cCommandData& c : flowCommands) item.m_Commands.push_back(AsItemCmd(c));
  return item;
}

cItemData ExtraLife(int16_t column, int16_t row) {
  cItemData heart = DemoItem(kItemDefHeart, kItemHeart, column, row);
  heart.m_Name = "いのち";
  heart.m_Commands = {AsItemCmd(AddGameStatus(4, 1)), AsItemCmd(Sound(kSoundCoin))};
  return heart;
}

// A character that does not hurt: the showcase's movers.
cCharaData Harmless(int def, int16_t x, int16_t y) {
  cCharaData c = DemoChara(def, x, y);
  c.m_nAttack = 0;
  c.m_nScore = 50;
  return c;
}

void AddPalettes(cStageData& stage) {
  cCharaData firefly;
  MakeCharaDef(firefly, kCharaDefBird);
  firefly.m_Name = "ほたる";
  firefly.m_nAttack = 0;
  firefly.m_nScore = 10;
  cCommandData circle = MoveCmd(kCmdCircleMove, 20, 20);
  circle.m_pMove->m_nRadius = 2;
  circle.m_pMove->m_nDistance = 360;
  firefly.m_Flows = {Flow(kOnAlways, {circle})};
  stage.m_CharaPalette.push_back(firefly);

  cItemData pebble;
  MakeItemDef(pebble, kItemDefCoin);
  pebble.m_Name = "こいし";
  pebble.m_Commands = {AsItemCmd(AddGameStatus(3, 10))};
  stage.m_ItemPalette.push_back(pebble);
}

// ---- the forest

void AddForestMovers(cStageData& stage) {
  // Circles over the start.
  cCharaData& circler = PlaceChara(stage, Harmless(kCharaDefBird, 6, 4));
  cCommandData circle = MoveCmd(kCmdCircleMove, 30, 30);
  circle.m_pMove->m_nRadius = 3;
  circle.m_pMove->m_nDistance = 360;
  circler.m_Flows = {Flow(kOnAlways, {circle})};

  // Charges at the hero, stops, turns to it, jumps.
  cCharaData& charger = PlaceChara(stage, Harmless(kCharaDefSlime, 9, 12));
  cCommandData charge = MoveCmd(kCmdChargeMove, 8, 25);
  cCommandData jump = FlowCmd(kCmdJump, {{2, 4}}, 5);
  charger.m_Flows = {Flow(kOnAlways, {TargetHero(), charge, FlowCmd(kCmdStopMove, {}, 5),
                                      FlowCmd(kCmdTurn, {{0, 2}}, 1), jump, Pause(5)})};

  // Follows the hero at a distance.
  cCharaData& homer = PlaceChara(stage, Harmless(kCharaDefBird, 12, 5));
  cCommandData homing = MoveCmd(kCmdHomingMove, 50, 15);
  homing.m_pMove->m_nRadius = 30;
  homer.m_Flows = {Flow(kOnAlways, {TargetHero(), homing})};

  // Keeps away from the screen's edges.
  cCharaData& avoider = PlaceChara(stage, Harmless(kCharaDefBird, 15, 3));
  avoider.m_Flows = {Flow(kOnAlways, {MoveCmd(kCmdScreenAvoidMove, 20, 20), FlowCmd(kCmdStopMove, {}, 10)})};

  // Paces back and forth.
  cCharaData& pacer = PlaceChara(stage, Harmless(kCharaDefSlime, 16, 12));
  cCommandData forward = MoveCmd(kCmdStraightMove, 10, 15);
  forward.m_pMove->m_nDirection = 0;
  cCommandData back = MoveCmd(kCmdStraightMove, 10, 15);
  back.m_pMove->m_nDirection = 1;
  pacer.m_Flows = {Flow(kOnAlways, {forward, back})};
}

void AddForestSummons(cStageData& stage) {
  // A nest that lets out fireflies, twice.
  cEdShot* d = nullptr;
  cCommandData firefly = ShotCmd(kCmdSummonChara, &d);
  d->m_nShot01 = 1;
  d->m_nSummonPalette = 1;
  d->m_nSummonEntry = kCharaDefFirefly;
  cCharaData& nest = PlaceChara(stage, Harmless(kCharaDefBird, 22, 4));
  nest.m_Name = "す";
  nest.m_Flows = {Once({firefly, Pause(40), firefly})};

  // A builder that bridges the wide gap before it and drops a coin.
  cCommandData bricks = ShotCmd(kCmdSummonBlock, &d);
  d->m_nShot01 = 3;
  d->m_nFormation = 0;
  d->m_nShot15 = 32;  // a row down: level with the ground
  d->m_nSummonPalette = 0;
  d->m_nSummonEntry = kBlockDefBrick;
  cCommandData coin = ShotCmd(kCmdSummonItem, &d);
  d->m_nShot01 = 1;
  d->m_nAnimChoice = 4;  // upwards
  d->m_nSummonPalette = 1;
  d->m_nSummonEntry = kItemDefCoin;
  cCharaData builder = Harmless(kCharaDefSlime, 45, 12);
  builder.m_Name = "だいく";
  builder.m_nFacing = 0;
  builder.m_Flows = {Once({bricks, Pause(10), coin})};
  PlaceChara(stage, builder);
}

void AddForestTreasures(cStageData& stage) {
  auto& items = stage.m_ItemPlacements;
  // A flow handed to the hero: a chime and a bonus once.
  cCommandData gift = ItemCmd(kItemCmdFlowChange);
  gift.m_Flows = {Once({Sound(kSoundCoin), AddGameStatus(3, 50)})};
  items.push_back(Treasure(kItemGem, 4, {}));
  items.back().m_Commands = {gift};
  for (const cCommandData& c :
       {AddGameStatus(3, 100), Say("もりの たからを みつけた！ スコア +100", 15), CharaEffect(6), Sparkle()})
    items.back().m_Commands.push_back(AsItemCmd(c));

  items.push_back(ExtraLife(11, 7));

  cCommandData wait = FlowCmd(kCmdGameWait, {{0, 5}});
  items.push_back(Treasure(kItemGem, 14,
                           {wait, ScreenEffect(2), ScreenColour(255, 255, 160, 40, false),
                            ShowPictureFor(kDemoPictureStar, 10, 100),
                            FlowCmd(kCmdChangeBackground, {{0, 2}, {1, 0}}), Sound(kSoundJump), Bgm()}));

  cCommandData vanishShots = FlowCmd(kCmdVanish, {{0, 1}, {2, 1}});
  items.push_back(
      Treasure(kItemGem, 26,
               {Warp(2, 0), TargetHero(), FlowCmd(kCmdStatusOperation2, {{1, 1}}), vanishShots,
                FlowCmd(kCmdGetItem, {{0, 1}, {1, kItemDefPebble}}),
                FlowCmd(kCmdChangeGraphic, {{0, 1}, {1, kCharaHero}}), ScreenColour(0, 0, 0, 0, true)}));

  // Three chimes from a loop; the code counts the treasures in common
  // variable 1, which the arrangement adds to the next bonus.
  cCommandData bonus = AddGameStatus(3, 10);
  items.push_back(
      Treasure(kItemGem, 34,
               {FlowCmd(kCmdChangeAnimeSet), FlowCmd(kCmdPlayAnime, {{0, 1}}), Code("C1 = C1 + 1"),
                FlowCmd(kCmdArrange, {{0, kCmdStatusOperation}, {1, 1}, {2, 1}, {3, 0}, {4, 1}}), bonus,
                Loop(3, 1), Sound(kSoundCoin)}));
  items.push_back(ExtraLife(54, 7));
}

void BuildForest(cStageData& stage) {
  AddPalettes(stage);
  // The sky's colour under trees whose gaps are transparent.
  ResizeBackgroundList(stage.m_Backgrounds, 2);
  stage.m_Backgrounds[0].m_nKind = 1;
  stage.m_Backgrounds[0].m_nColour = kColourSky;
  stage.m_Backgrounds[1].m_strPicture = kForestBackFile;
  stage.m_Backgrounds[1].m_dSpeedX = 0.5;
  stage.m_Backgrounds[1].m_dSpeedY = 0.0;
  AddForestMovers(stage);
  AddForestSummons(stage);
  AddForestTreasures(stage);
}

// ---- the cave

void AddCaveShow(cCharaData& hero) {
  // The welcome: the counter set by code, a moment's wait, the window with
  // the counter in it, the sign, a darker screen, the backgrounds switched.
  // Before the stage starts the flow is stepped once: no command waits.
  cFlowData start = Flow(kOnStageStart, {Code("C2 = 3"), SetVariable(1, 1, 7), Bgm()});
  for (cCommandData& c : start.m_Commands) c.m_bNoWait = 1;
  hero.m_Flows.push_back(start);
  // Every two seconds a code text counts common variable 3 on, and an
  // arrangement raises the upper bound of a random stage variable 2 by it.
  cCommandData roll = FlowCmd(kCmdStatusOperation, {{0, 1}, {1, 1}, {2, 2}, {6, 1}, {8, 0}, {9, 10}});
  hero.m_Flows.push_back(
      Flow(kOnAlways,
           {Code("C3 = C3 + 1"), FlowCmd(kCmdArrange, {{0, kCmdStatusOperation}, {1, 1}, {2, 1}, {4, 3}}),
            roll, Pause(20)}));
  hero.m_Flows.push_back(
      Once({Pause(3), FlowCmd(kCmdGameWait, {{0, 10}}),
            Say("くらい どうくつ… ほしは #C2. こ、ちずは #S1. まい", 20),
            ShowPictureFor(kDemoPictureSign, 15, 100), ScreenColour(0, 0, 96, 35, false), Pause(10),
            FlowCmd(kCmdChangeBackground, {{0, 2}, {1, 1}}), Pause(5),
            FlowCmd(kCmdChangeBackground, {{0, 2}, {1, 2}}), Sparkle(), Sound(kSoundJump)}));
  // The cave's magic: every screen effect in turn, the shakes twice.
  std::vector<cCommandData> effects = {Pause(10)};
  for (int32_t kind = 0; kind <= 13; ++kind) {
    if (kind == 2) effects.push_back(Loop(2, 4));
    effects.push_back(ScreenEffect(kind));
    effects.push_back(Pause(kind == 0 ? 2 : 7));
  }
  effects.push_back(ScreenColour(0, 0, 0, 0, true));
  hero.m_Flows.push_back(Once(effects));
}

void AddCaveCrystals(cStageData& stage) {
  // A row of crystal spirits over the entrance, each in its own effect.
  for (int32_t kind = 1; kind <= 16; ++kind) {
    cCharaData c = Harmless(kCharaDefBird, static_cast<int16_t>(2 + kind), 2 + (kind % 2));
    c.m_Name = "せいれい";
    c.m_Flows = {Flow(kOnAlways, {CharaEffect(kind), Pause(25)})};
    PlaceChara(stage, c);
  }
  // A shape-shifter: takes the bird's look, plays an animation, turns
  // invincible, hops up by warping, hands the hero a pebble, clears shots.
  cCharaData mimic = Harmless(kCharaDefSlime, 24, 12);
  mimic.m_Name = "へんしん";
  mimic.m_Flows = {Once({Pause(5), TargetHero(), FlowCmd(kCmdChangeGraphic, {{0, 1}, {1, kCharaBird}}),
                         FlowCmd(kCmdChangeAnimeSet), FlowCmd(kCmdPlayAnime, {{0, 1}}),
                         FlowCmd(kCmdStatusOperation2, {{1, 4}, {2, 1}}), Pause(10), Warp(0, -2),
                         FlowCmd(kCmdGetItem, {{0, 1}, {1, kItemDefPebble}}),
                         FlowCmd(kCmdVanish, {{0, 1}, {2, 1}}), Sound(kSoundCoin)})};
  PlaceChara(stage, mimic);
}

void BuildCave(cStageData& stage) {
  AddPalettes(stage);
  stage.m_bTimeLimit = 1;
  stage.m_nTimeLimit = 150;
  ResizeBackgroundList(stage.m_Backgrounds, 2);
  stage.m_Backgrounds[0].m_strPicture = kCaveBackPicture;
  stage.m_Backgrounds[0].m_dSpeedX = 0.25;
  stage.m_Backgrounds[0].m_dSpeedY = 0.0;
  stage.m_Backgrounds[1].m_strPicture = kCaveCrystalsFile;
  stage.m_Backgrounds[1].m_dSpeedX = 0.6;
  stage.m_Backgrounds[1].m_dSpeedY = 0.0;
  if (cCharaData* hero = HeroOf(stage)) AddCaveShow(*hero);
  AddCaveCrystals(stage);
  stage.m_ItemPlacements.push_back(ExtraLife(29, 7));
  // The way out leads straight on into the castle.
  for (auto& item : stage.m_ItemPlacements)
    if (item.m_nPictureIndex == kItemGoal && !item.m_Commands.empty()) {
      item.m_Commands[0].m_Params[0] = 2;
      item.m_Commands[0].m_strCode = kCastleStage;
    }
}

// ---- the garden and the challenges

void BuildGarden(cStageData& stage) {
  AddPalettes(stage);
  for (int16_t x : {8, 16, 24, 32}) stage.m_ItemPlacements.push_back(ExtraLife(x, 11));
  for (int16_t x = 5; x < 40; x += 3) {
    cCharaData firefly = stage.m_CharaPalette[kCharaDefFirefly];
    firefly.m_nCellX = x;
    firefly.m_nCellY = static_cast<int16_t>(3 + x % 4);
    firefly.m_nCarriedItem = -1;
    PlaceChara(stage, firefly);
  }
}

void BuildStones(cStageData& stage) {
  stage.m_bTimeLimit = 1;
  stage.m_nTimeLimit = 60;
}

void BuildFlock(cStageData& stage) {
  AddPalettes(stage);
  // The flock comes at the hero.
  for (int16_t x : {12, 20, 28}) {
    cCharaData& bird = PlaceChara(stage, DemoChara(kCharaDefBird, x, 7));
    cCommandData homing = MoveCmd(kCmdHomingMove, 40, 12);
    homing.m_pMove->m_nRadius = 40;
    bird.m_Flows = {Flow(kOnAlways, {TargetHero(), homing})};
  }
}

}  // namespace

std::vector<DemoStage> DemoStages() {
  return {
      {kForestStage,
       {72,
        {18, 19, 46, 47, 48},
        {10, 11, 12, 13, 30, 31, 32, 33, 52, 53, 54, 55},
        {},
        {38},
        {28, 41, 60},
        {},
        {10, 11, 12, 13, 31, 32, 53, 54},
        {}},
       BuildForest},
      {kCaveStage,
       {64,
        {20, 21, 42, 43},
        {8, 9, 10, 28, 29, 30, 50, 51, 52},
        {},
        {36},
        {14, 46},
        {},
        {8, 9, 10, 29, 51},
        {56}},
       BuildCave},
      {kCastleStage, {20, {}, {4, 5, 6, 11, 12}, {}, {}, {}, {}, {5, 11}, {}}, BuildCastleStage},
      {kGardenStage,
       {48,
        {},
        {6, 7, 8, 14, 15, 16, 22, 23, 24, 30, 31, 32},
        {},
        {},
        {},
        {},
        {6, 7, 8, 15, 22, 23, 24, 31},
        {40, 43}},
       BuildGarden},
      {"data\\stg4\\c02-1.stg4",
       {44,
        {6, 7, 12, 13, 18, 19, 25, 26, 32, 33},
        {9, 10, 15, 16, 22, 29, 30, 36},
        {},
        {},
        {},
        {},
        {9, 10, 15, 16, 22, 29, 30, 36},
        {}},
       BuildStones},
      {"data\\stg4\\c03-1.stg4",
       {40,
        {15, 16, 30, 31},
        {8, 9, 22, 23, 24},
        {15, 16, 30, 31},
        {},
        {10, 26, 34},
        {},
        {8, 9, 22, 23, 24},
        {}},
       BuildFlock},
  };
}

void SetDemoDatabases(cDatabaseSet& set) {
  cEffectData sparkle;
  sparkle.SetDefaults();
  sparkle.m_sName = "きらめき";
  sparkle.m_sPicture = kEffectPicture;
  for (int32_t cell = 0; cell < 8; ++cell) {
    cEffectFrameData frame = MakeDefaultEffectFrame();
    frame.m_nPattern = cell;
    frame.m_nDuration = 1;
    sparkle.m_Frames.push_back(frame);
  }
  set.Effects().resize(kDemoEffect);
  set.Effects().push_back(sparkle);

  // One character effect of every kind: a second long, running out and back.
  static const struct {
    const char* name;
    int32_t p[kEffectParamCount];
  } kCharaEffects[] = {
      {"はれつ", {10, 0, 32}},        {"よこずれ", {10, 0, 6, 4}},    {"たてずれ", {10, 0, 6, 4}},
      {"よこなみ", {10, 0, 8, 2, 1}}, {"たてなみ", {10, 0, 8, 2, 1}}, {"てんめつ", {10, 2}},
      {"かいてん", {10, 0, 360}},     {"かいてん2", {10, 0, 360}},    {"うらがえし", {10, 32, 0}},
      {"まる", {10, 32, 4, 1}},       {"きょだい", {10, 32, 64}},     {"レンズ", {10, 1, 5, 0, 0}},
      {"いろ", {10, 0, 2, 32}},       {"すける", {10, 9999}},         {"モザイク", {10, 1, 8}},
      {"ぶれ", {10, 1, 4}},
  };
  auto& chara = set.CharaEffects();
  chara.resize(kDemoCharaEffect0);
  int32_t kind = 1;
  for (const auto& e : kCharaEffects) {
    cCharaEffectData& d = chara.emplace_back();
    d.m_sName = e.name;
    d.m_nKind = kind++;
    for (int i = 0; i < kEffectParamCount; ++i) d.m_nParams[i] = e.p[i];
  }

  // One screen effect of every kind, none of them leaving a trace.
  static const struct {
    const char* name;
    int32_t p[kEffectParamCount];
  } kScreenEffects[] = {
      {"なし", {1}},
      {"スライド", {8, 0, 0, 64, 0}},
      {"よこゆれ", {8, 6, 4}},
      {"たてゆれ", {8, 6, 4}},
      {"よこわれ", {8, 0, 64, 15}},
      {"たてわれ", {8, 0, 64, 20}},
      {"よこなみ", {10, 0, 16, 4, 8}},
      {"たてなみ", {10, 0, 16, 4, 8}},
      {"てんめつ", {6, 3}},
      {"かいてん", {10, 0, 360}},
      {"まるく", {10, 800, 160, 4}},
      {"ズーム", {10, 640, 960}},
      {"レンズ", {10, 0, 40}},
      {"モザイク", {10, 1, 12}},
  };
  auto& screen = set.ScrEffects();
  screen.resize(kDemoScrEffect0);
  kind = 0;
  for (const auto& e : kScreenEffects) {
    cScrEffectData& d = screen.emplace_back();
    d.m_sName = e.name;
    d.m_nKind = kind++;
    for (int i = 0; i < kEffectParamCount; ++i) d.m_nParams[i] = e.p[i];
  }

  // The pictures come after the entries other switches fill; empty ones
  // below them show the sign rather than name no file.
  auto& pictures = set.Pictures();
  pictures.resize(kDemoPictureSign);
  for (auto& p : pictures)
    if (p.m_sFile.empty()) {
      p.m_sName = "かんばん";
      p.m_sFile = kSignPictureFile;
    }
  pictures.resize(kDemoPictureStar + 1);
  pictures[kDemoPictureSign].m_sName = "かんばん";
  pictures[kDemoPictureSign].m_sFile = kSignPictureFile;
  pictures[kDemoPictureStar].m_sName = "ほし";
  pictures[kDemoPictureStar].m_sFile = kStarPictureFile;

  // The castle's sword, unless a switch gave the type its own frames.
  if (set.SwordTypes()[0].m_Frames.empty()) SetSwordFrames(set.SwordTypes()[0].m_Frames);
}

void AddDemoPictures(std::vector<NamedPicture>& pictures) {
  IndexedPicture sign(160, 48, Shade(kRampBrown, 4));
  sign.Frame(0, 0, 160, 48, kColourBlack);
  sign.Frame(3, 3, 154, 42, Shade(kRampBrown, 10));
  sign.Text(20, 14, "DEEP CAVE", kColourWhite, 2);
  pictures.push_back({kSignPictureFile, sign});

  IndexedPicture star(96, 96, kColourTransparent);
  for (int i = 0; i < 48; ++i) {
    star.Fill(48 - i / 3, i, 2 * (i / 3) + 1, 1, Shade(kRampYellow, 8));
    star.Fill(i, 48 - i / 3, 1, 2 * (i / 3) + 1, Shade(kRampYellow, 8));
    star.Fill(48 - (47 - i) / 3, 48 + i, 2 * ((47 - i) / 3) + 1, 1, Shade(kRampYellow, 8));
    star.Fill(48 + i, 48 - (47 - i) / 3, 1, 2 * ((47 - i) / 3) + 1, Shade(kRampYellow, 8));
  }
  star.Disc(48, 48, 14, Shade(kRampYellow, 12));
  pictures.push_back({kStarPictureFile, star});

  // Tree trunks and leaves behind the forest, repeating every 160 dots.
  IndexedPicture forest(160, 480, kColourTransparent);
  for (int t : {20, 90}) {
    forest.Fill(t, 200, 14, 280, Shade(kRampBrown, 3));
    forest.Disc(t + 7, 190, 40, Shade(kRampForest, 2));
    forest.Disc(t - 10, 220, 26, Shade(kRampForest, 4));
    forest.Disc(t + 26, 215, 28, Shade(kRampForest, 3));
  }
  pictures.push_back({kForestBackFile, forest});

  IndexedPicture cave(128, 480, Shade(kRampGrey, 6));
  for (int y = 0; y < 480; y += 24)
    for (int x = (y / 24) % 2 * 16; x < 128; x += 32) cave.Fill(x, y, 30, 22, Shade(kRampGrey, 5));
  for (int x = 0; x < 128; x += 16) cave.Fill(x, 0, 8, 20 + (x * 7) % 40, Shade(kRampGrey, 3));
  pictures.push_back({kCaveBackPicture, cave});

  IndexedPicture crystals(200, 480, kColourTransparent);
  for (int c = 0; c < 4; ++c) {
    const int x = 20 + 50 * c, y = 120 + (c * 97) % 200, h = 30 + (c * 13) % 30;
    for (int i = 0; i < h; ++i) crystals.Fill(x - i / 4, y + i, 2 * (i / 4) + 1, 1, Shade(kRampCyan, 9 + c));
  }
  pictures.push_back({kCaveCrystalsFile, crystals});
}

void AddDemoAreas(cWorldMapData& map) {
  enum { kRoad = 5 };
  // On from the hill east, down the east side, back west under it.
  for (int32_t x = 15; x <= 17; ++x) map.CellAt(x, 7) = kRoad;
  for (int32_t y = 8; y <= 10; ++y) map.CellAt(17, y) = kRoad;
  for (int32_t x = 9; x <= 16; ++x) map.CellAt(x, 10) = kRoad;

  AddStoryArea(map, {17, 7, "森", kForestStage, 0, 3});
  AddStoryArea(map, {17, 10, "洞窟", kCaveStage, 1, 4});
  // The castle is reached from the cave; once there, it may be played again.
  AddStoryArea(map, {13, 10, "城", kCastleStage, 1, 5, 4});
  // Hidden until the boss is beaten.
  AddStoryArea(map, {9, 10, "秘密の庭", kGardenStage, 0, 6, 0, kGardenKeyVariable});
}

}  // namespace mkproject
