/*
 * Builds the commands, flows, characters and items that the demo stages are put together from.
 * FlowCmd and ItemCmd look up the kind's parameter count and let Fill size the list; the more
 * specific command builders go through FlowCmd, then add a movement, a shot or a text. Flow and
 * Once wrap finished commands, and the placing helpers work on the stage's own lists.
 */
#include "mkproject/demo_flows.h"

#include "mkproject/project_records.h"
#include "project/command_kinds.h"
#include "project/stage_data.h"

namespace mkproject {

namespace {

// Positions past the count are dropped silently: count 3 with {0, 5} and {7, 9} gives 5, 0, 0. A
// kind missing from the table has count 0, so all its values are lost.
void Fill(cCommandData& c, int32_t count, std::initializer_list<std::pair<size_t, int32_t>> set) {
  c.m_Params.assign(static_cast<size_t>(count), 0);
  for (const auto& [at, value] : set)
    if (at < c.m_Params.size()) c.m_Params[at] = value;
}

}  // namespace

cCommandData FlowCmd(int32_t kind, std::initializer_list<std::pair<size_t, int32_t>> set, int16_t tenths) {
  cCommandData c;
  c.m_nCategory = 0;
  c.m_nKind = static_cast<uint8_t>(kind);
  c.m_nTime = tenths;
  const cCommandKindDef* def = FindCommandKind(0, kind);
  Fill(c, def ? def->m_nIntParams : 0, set);
  return c;
}

cCommandData ItemCmd(int32_t kind, std::initializer_list<std::pair<size_t, int32_t>> set) {
  cCommandData c;
  c.m_nCategory = 1;
  c.m_nKind = static_cast<uint8_t>(kind);
  const cCommandKindDef* def = FindCommandKind(1, kind);
  Fill(c, def ? def->m_nIntParams : 0, set);
  return c;
}

cCommandData AsItemCmd(const cCommandData& flowCommand) {
  cCommandData c = flowCommand;
  c.m_nCategory = 1;
  // Only the number is shifted; the parameters stay as sized for the flow kind. A kind below the
  // offset would wrap round in the uint8_t.
  c.m_nKind = static_cast<uint8_t>(flowCommand.m_nKind - kItemToFlowKindOffset);
  c.m_nTime = 0;
  return c;
}

cCommandData Pause(int16_t tenths) { return FlowCmd(kCmdWait, {}, tenths); }

cCommandData MoveCmd(int32_t kind, int16_t tenths, int16_t speed) {
  cCommandData c = FlowCmd(kind, {}, tenths);
  NewMoveDefinition(c.m_pMove);
  c.m_pMove->m_nSpeed = speed;
  return c;
}

cCommandData ShotCmd(int32_t kind, cEdShot** shot) {
  cCommandData c = FlowCmd(kind);
  NewShotDefinition(c.m_pShot);
  *shot = c.m_pShot.get();
  return c;
}

// The duration goes into parameter 7; the command's own m_nTime stays 0.
cCommandData Say(const std::string& text, int16_t tenths) {
  // Timed, variable tags read, in the window; the game goes on meanwhile.
  cCommandData c = FlowCmd(kCmdMessage, {{6, 2}, {7, tenths}, {9, 1}, {14, 1}});
  c.m_strCode = text;
  return c;
}

cCommandData Code(const std::string& text) {
  cCommandData c = FlowCmd(kCmdRunCode);
  c.m_strCode = text;
  c.m_bNoWait = 1;
  return c;
}

cCommandData SetVariable(int32_t varClass, int32_t index, int32_t value) {
  // SetVariable(1, 1, 7) gives 1, 1, 1, 0, 0, 0, 0, 7 from parameter 0 on.
  return FlowCmd(kCmdStatusOperation, {{0, 1}, {1, varClass}, {2, index}, {5, 0}, {6, 0}, {7, value}});
}

cCommandData AddGameStatus(int32_t status, int32_t amount) {
  return FlowCmd(kCmdStatusOperation, {{0, 0}, {3, 2}, {4, status}, {5, 1}, {6, 0}, {7, amount}});
}

cCommandData StopThisFlow() { return FlowCmd(kCmdFlowControl, {{0, 5}}); }

cFlowData Flow(int8_t trigger, std::vector<cCommandData> commands) {
  cFlowData flow;
  flow.m_nTrigger = trigger;
  flow.m_Commands = std::move(commands);
  return flow;
}

cFlowData Once(std::vector<cCommandData> commands) {
  // Must come last, as commands after the stop would not be reached.
  commands.push_back(StopThisFlow());
  return Flow(kOnAlways, std::move(commands));
}

cCharaData DemoChara(int def, int16_t x, int16_t y) {
  cCharaData c;
  MakeCharaDef(c, def);
  c.m_Flows.clear();
  c.m_nCellX = x;
  c.m_nCellY = y;
  c.m_nCarriedItem = -1;
  return c;
}

// Stores a copy and returns a reference into the vector, which the next placement may invalidate,
// so finish editing first.
cCharaData& PlaceChara(cStageData& stage, const cCharaData& chara) {
  stage.m_CharaPlacements.push_back(chara);
  return stage.m_CharaPlacements.back();
}

cItemData DemoItem(int def, int16_t picture, int16_t x, int16_t y) {
  cItemData item;
  MakeItemDef(item, def);
  item.m_nPictureIndex = picture;
  item.m_nCellX = x;
  item.m_nCellY = y;
  return item;
}

// Returns the first match; adding placements may leave the pointer dangling.
cCharaData* HeroOf(cStageData& stage) {
  for (auto& c : stage.m_CharaPlacements)
    if (c.m_nRole == 0 && c.m_nPictureIndex != 0) return &c;
  return nullptr;
}

}  // namespace mkproject
