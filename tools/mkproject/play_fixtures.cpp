// The play fixtures: each switch turns the test stage into flat ground with
// the hero (column 2) and the goal, plus what the fixture shows:
//   --coin-item       a coin in column 6, taken and removed on touch, +50 score
//   --spring-item     a spring in column 6, applied once per touch and kept, +10
//   --toggle-summon   a pot in column 12, facing left, that summons a brick in
//                     toggle mode in front of it, and 2.5 s later again
//   --copy-placement  a pot placed in column 31 with three copies 3 columns
//                     apart (the last one off the stage), a single pot in 20
//   --spread-shooter  a pot in column 10, facing left, firing three shots
//                     spread 30 degrees apart every 3 s; a shot takes 3 HP
//   --sword-swing     the hero swings a sword on the second button; a pot worth
//                     100 stands right in front of it, in column 3
#include "mkproject/play_fixtures.h"

#include <cstdint>

#include "mkproject/project_art.h"
#include "mkproject/project_records.h"
#include "project/chara_data.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/effect_data.h"
#include "project/flow_data.h"
#include "project/item_data.h"
#include "project/stage_data.h"
#include "project/sword_type_data.h"

namespace mkproject {

namespace {

const char* const kFixtures[] = {"coin-item",      "spring-item",    "toggle-summon",
                                 "copy-placement", "spread-shooter", "sword-swing"};

// The status operation's parameters that add `amount` to the stage score.
std::vector<int32_t> AddScoreParams(int32_t amount) {
  std::vector<int32_t> p(18, 0);
  p[0] = 0;       // a status
  p[3] = 2;       // of the game
  p[4] = 3;       // the score
  p[5] = 1;       // add
  p[6] = 0;       // a constant
  p[7] = amount;  // this one
  return p;
}

cCommandData AddScore(int32_t amount) {
  cCommandData command;
  command.m_nCategory = 1;
  command.m_nKind = kItemCmdStatusOperation;
  command.m_Params = AddScoreParams(amount);
  return command;
}

cCommandData Wait(int16_t tenths) {
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = kCmdWait;
  command.m_nTime = tenths;
  return command;
}

// A flow command with a fresh shot or summon definition.
cCommandData WithShot(uint8_t kind, cEdShot** shot) {
  cCommandData command;
  command.m_nCategory = 0;
  command.m_nKind = kind;
  command.m_nTime = 0;
  NewShotDefinition(command.m_pShot);
  *shot = command.m_pShot.get();
  return command;
}

// A still character of the enemies' side: the slime's picture, no flows of
// its own, one hit point, no power.
cCharaData Pot(int16_t column, int8_t facing) {
  cCharaData pot;
  MakeCharaDef(pot, kCharaDefSlime);
  pot.m_Name = "つぼ";
  pot.m_Flows.clear();
  pot.m_nAttack = 0;
  pot.m_nScore = 0;
  pot.m_nFacing = facing;
  pot.m_nCellX = column;
  pot.m_nCellY = 12;
  pot.m_nCarriedItem = -1;
  return pot;
}

cFlowData Always(std::vector<cCommandData> commands) {
  cFlowData flow;
  flow.m_nTrigger = 0;
  flow.m_Commands = std::move(commands);
  return flow;
}

cItemData PlacedItem(int16_t picture, int8_t takeMode, int32_t score) {
  cItemData item;
  MakeItemDef(item, kItemDefCoin);
  item.m_nPictureIndex = picture;
  item.m_nTakeMode = takeMode;
  item.m_Commands = {AddScore(score)};
  item.m_nCellX = 6;
  item.m_nCellY = 12;
  return item;
}

void ToggleSummon(cStageData& stage) {
  cEdShot* d = nullptr;
  cCommandData summon = WithShot(kCmdSummonBlock, &d);
  d->m_nShot01 = 1;     // one block
  d->m_nFormation = 0;  // in a line, in front
  d->m_nAnimChoice = 0;
  d->m_nShot53 = 2;  // toggle
  d->m_nSummonPalette = 0;
  d->m_nSummonEntry = kBlockDefBrick;
  cCharaData pot = Pot(12, 1);
  pot.m_Flows.push_back(Always({summon, Wait(25), summon, Wait(600)}));
  stage.m_CharaPlacements.push_back(pot);
}

void CopyPlacement(cStageData& stage) {
  cCharaData copies = Pot(31, 0);
  copies.m_nGroup6Value = 3;  // three copies besides the first
  copies.m_nSpawnXStep = 96;
  stage.m_CharaPlacements.push_back(copies);
  stage.m_CharaPlacements.push_back(Pot(20, 0));
}

void SpreadShooter(cStageData& stage) {
  cEdShot* d = nullptr;
  cCommandData shot = WithShot(kCmdShot, &d);
  d->m_nShot01 = 3;     // three shots
  d->m_nFormation = 2;  // spread
  d->m_nShot03 = 30;    // degrees apart
  d->m_nAnimChoice = 0;
  d->m_nSpeed = 30;  // 3 dots a frame
  d->m_nShot47 = 3;  // power
  cCharaData pot = Pot(10, 1);
  pot.m_Flows.push_back(Always({shot, Wait(30)}));
  stage.m_CharaPlacements.push_back(pot);
}

void SwordSwing(cStageData& stage, cCharaData& hero) {
  cEdShot* d = nullptr;
  cCommandData sword = WithShot(kCmdSword, &d);
  d->m_nMoveKind = 0;  // sword type 0
  d->m_nShot47 = 1;    // power
  d->m_nEffect = 1;    // a spark where it hits
  cFlowData swing = WhileHeld({12});
  swing.m_Commands = {sword};
  hero.m_Flows.push_back(swing);
  cCharaData pot = Pot(3, 1);
  pot.m_nScore = 100;
  stage.m_CharaPlacements.push_back(pot);
}

}  // namespace

bool ParsePlayFixtureOption(const std::string& arg, ProjectOptions* options) {
  for (const char* name : kFixtures)
    if (arg == std::string("--") + name) {
      options->playFixture = name;
      options->flatStage = true;
      return true;
    }
  return false;
}

void ApplyPlayFixture(cStageData& stage, const ProjectOptions& options) {
  const std::string& f = options.playFixture;
  if (f.empty()) return;
  cCharaData* hero = nullptr;
  for (auto& c : stage.m_CharaPlacements)
    if (c.m_nRole == 0 && c.m_nPictureIndex != 0) {
      hero = &c;
      break;
    }
  if (f == "coin-item") stage.m_ItemPlacements.push_back(PlacedItem(kItemCoin, 0, 50));
  if (f == "spring-item") stage.m_ItemPlacements.push_back(PlacedItem(kItemHeart, 1, 10));
  if (f == "toggle-summon") ToggleSummon(stage);
  if (f == "copy-placement") CopyPlacement(stage);
  if (f == "spread-shooter") SpreadShooter(stage);
  if (f == "sword-swing" && hero) SwordSwing(stage, *hero);
}

void SetSwordFrames(std::vector<cSwordFrameData>& frames) {
  // Two frames of a tenth of a second each, 32 x 32 in front of the owner.
  frames.clear();
  for (int32_t i = 0; i < 2; ++i) {
    cSwordFrameData frame = MakeDefaultSwordFrame();
    frame.m_nPosition = 0;
    frame.m_nWidth = 32;
    frame.m_nHeight = 32;
    frame.m_nValue6 = 32 * i;
    frame.m_nValue7 = 0;
    frame.m_nValue10 = 1;
    frames.push_back(frame);
  }
}

void ApplyPlayFixtureDatabases(cDatabaseSet& set, const ProjectOptions& options) {
  if (options.playFixture != "sword-swing") return;
  SetSwordFrames(set.SwordTypes()[0].m_Frames);
  // The spark of the hit: four cells of the burst strip, a tenth of a second each.
  auto& spark = set.Effects()[1].m_Frames;
  spark.clear();
  for (int32_t i = 0; i < 4; ++i) {
    cEffectFrameData cell = MakeDefaultEffectFrame();
    cell.m_nPattern = 2 * i;
    cell.m_nDuration = 1;
    spark.push_back(cell);
  }
}

}  // namespace mkproject
