/*
 * Turns two command-line switches into extra blocks, characters and items on a stage. Parsing only
 * sets flags; the placements are added later in one call, after the stage's own, because the
 * platform fixture moves the hero already placed there and the coin is referred to by its position
 * in the item list. The two fixtures use separate columns and can be switched on together.
 */
#include "mkproject/contact_fixtures.h"

#include "mkproject/project_records.h"
#include "project/command_kinds.h"
#include "project/stage_data.h"

namespace mkproject {

// Repeats as plain text the column, row and amounts set by the constants here and in the header,
// so a change to those has to be made here too.
const char kContactFixtureUsage[] =
    "  --crushing-platform   the hero drops onto a floating platform (column 3) that moves right,\n"
    "                        then up into a brick ceiling on row 4\n"
    "  --coin-carrier        a slime in column 6 carries a coin: stage variable 3 += 5, score += 50\n";

namespace {

// Rows count downwards: the ceiling on row 4 is six rows above the platform's start on row 10, and
// the hero begins between them on row 8.
constexpr int kPlatformColumn = 3;
constexpr int kPlatformRow = 10;
constexpr int kCeilingRow = 4;
constexpr int kCarrierColumn = 6;

cCommandData Wait(int16_t tenths) {
  cCommandData c;
  c.m_nCategory = 0;
  c.m_nKind = kCmdWait;
  c.m_nTime = tenths;
  return c;
}

// Direction 3 is right and 6 is up, as the platform's flow uses them; the time is in tenths of a
// second, so 10 lasts one second.
cCommandData StraightMove(int8_t direction, int16_t tenths, int16_t speed) {
  cCommandData c;
  c.m_nCategory = 0;
  c.m_nKind = kCmdStraightMove;
  c.m_nTime = tenths;
  // Must come before the fields below are set, since they are written through this pointer.
  NewMoveDefinition(c.m_pMove);
  c.m_pMove->m_nPointMode = 0;  // by direction
  c.m_pMove->m_nDirection = direction;
  c.m_pMove->m_nSpeed = speed;
  return c;
}

// An item command that adds `amount` to stage variable `index`, or with a
// negative index to the score.
cCommandData ItemAdd(int32_t index, int32_t amount) {
  // All 18 parameters start at zero and only those that matter are set. ItemAdd(3, 5) gives [0]=1,
  // [1]=1, [2]=3, [5]=1, [7]=5; ItemAdd(-1, 50) gives [3]=2, [4]=3, [5]=1, [7]=50.
  cCommandData c;
  c.m_nCategory = 1;
  c.m_nKind = kItemCmdStatusOperation;
  c.m_Params.assign(18, 0);
  if (index >= 0) {
    c.m_Params[0] = 1;  // a variable
    c.m_Params[1] = 1;  // a stage variable
    c.m_Params[2] = index;
  } else {
    c.m_Params[3] = 2;  // the game's
    c.m_Params[4] = 3;  // score
  }
  c.m_Params[5] = 1;  // add
  c.m_Params[7] = amount;
  return c;
}

// Finds the first role-0 character that has a picture, or null if there is none. The pointer leads
// into the placement list, so use it before adding characters, which may move the elements.
cCharaData* Hero(cStageData& stage) {
  for (auto& c : stage.m_CharaPlacements)
    if (c.m_nRole == 0 && c.m_nPictureIndex != 0) return &c;
  return nullptr;
}

void AddCrushingPlatform(cStageData& stage) {
  // Twelve bricks, columns 0 to 11, so the platform is still under the ceiling after its move to
  // the right.
  for (int x = 0; x <= kPlatformColumn + 8; ++x) {
    cBlockData brick;
    MakeBlockDef(brick, kBlockDefBrick);
    brick.m_nCellX = static_cast<int16_t>(x);
    brick.m_nCellY = kCeilingRow;
    stage.m_BlockPlacements.push_back(brick);
  }
  // The hero starts two blocks above the platform and lands on it.
  if (cCharaData* hero = Hero(stage)) {
    hero->m_nCellX = kPlatformColumn;
    hero->m_nCellY = kPlatformRow - 2;
  }
  cCharaData platform;
  MakeCharaDef(platform, kCharaDefSlime);
  // The slime's own behaviour would otherwise run beside the flow added below.
  platform.m_Flows.clear();
  platform.m_nScore = 0;
  platform.m_bOffsetB = 1;  // a block character
  platform.m_nFlying = 2;   // floats, and blocks stop it
  platform.m_nCellX = kPlatformColumn;
  platform.m_nCellY = kPlatformRow;
  // Carries nothing; 0 would not do, as it is the index of the first placed item.
  platform.m_nCarriedItem = -1;
  // A second still, a second right, then up for as long as it lives.
  cFlowData flow;
  flow.m_nTrigger = 0;
  flow.m_Commands = {Wait(10), StraightMove(3, 10, 10), StraightMove(6, 100, 20)};
  platform.m_Flows.push_back(flow);
  stage.m_CharaPlacements.push_back(platform);
}

void AddCoinCarrier(cStageData& stage) {
  cItemData coin;
  MakeItemDef(coin, kItemDefCoin);
  coin.m_nCellX = kCarrierColumn;
  coin.m_nCellY = 12;
  // Replaces the coin's usual commands, so its effect is just these two additions.
  coin.m_Commands = {ItemAdd(kCarriedCoinVariable, kCarriedCoinVariableStep), ItemAdd(-1, kCarriedCoinScore)};
  stage.m_ItemPlacements.push_back(coin);

  cCharaData slime;
  MakeCharaDef(slime, kCharaDefSlime);
  slime.m_nCellX = kCarrierColumn;
  slime.m_nCellY = 12;
  // The index of the coin just added: with four items placed before it, 4. Inserting or removing
  // earlier items afterwards would make it point at another one.
  slime.m_nCarriedItem = static_cast<int32_t>(stage.m_ItemPlacements.size() - 1);
  stage.m_CharaPlacements.push_back(slime);
}

}  // namespace

// Sets the matching flag and leaves the other alone, so repeated calls add up; an unknown word
// changes nothing and returns false.
bool ParseContactFixtureSwitch(const std::string& arg, ContactFixtures* fixtures) {
  if (arg == "--crushing-platform") {
    fixtures->crushingPlatform = true;
  } else if (arg == "--coin-carrier") {
    fixtures->coinCarrier = true;
  } else {
    return false;
  }
  return true;
}

void AddContactFixtures(cStageData& stage, const ContactFixtures& fixtures) {
  if (fixtures.crushingPlatform) AddCrushingPlatform(stage);
  if (fixtures.coinCarrier) AddCoinCarrier(stage);
}

}  // namespace mkproject
