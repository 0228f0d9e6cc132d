#include "flows/commands/command_tables.h"

#include <cstddef>

#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "flows/flow_scene.h"
#include "project/command_data.h"

namespace {

// None, wait and loop: the command only takes its time (a loop never reaches
// run time; installation expands it).
int32_t CmdNothing(cCharaBase*, cCommandInstance*) { return 0; }
int32_t ItemNothing(cCharaBase*, cCommandData*) { return 0; }

// Flow adapters: the stateless routines take the instance's definition.
template <int32_t (*Routine)(cCharaBase*, cCommandData*)>
int32_t FlowAdapter(cCharaBase* chara, cCommandInstance* command) {
  return Routine(chara, command->m_pCommand);
}

int32_t FlowStageClear(cCharaBase* chara, cCommandInstance* command) {
  FlowScene().m_nEndCode = CmdStageClear(chara, command->m_pCommand);
  return 0;
}

int32_t FlowMessage(cCharaBase* chara, cCommandInstance* command) {
  const cFlowInstance* flow = FlowScene().m_pCurFlow;
  return CmdMessage(chara, command->m_pCommand, flow ? flow->m_bKeepMessage : 0);
}

int32_t FlowPlaySound(cCharaBase* chara, cCommandInstance* command) {
  return CmdPlaySound(command->m_pCommand, chara);
}

int32_t FlowPlayBgm(cCharaBase*, cCommandInstance* command) { return CmdPlayBgm(command->m_pCommand); }

// Item handlers: the same routines with a fixed result.
template <int32_t (*Routine)(cCharaBase*, cCommandData*)>
int32_t ItemAdapter(cCharaBase* chara, cCommandData* command) {
  Routine(chara, command);
  return 0;
}

// The list stops after a stage clear.
int32_t ItemStageClear(cCharaBase* chara, cCommandData* command) {
  CmdStageClear(chara, command);
  return 1;
}

int32_t ItemMessage(cCharaBase* chara, cCommandData* command) {
  cFlowScene& scene = FlowScene();
  CmdMessage(chara, command, scene.m_bItemMessage);
  scene.m_bItemMessage = 1;
  return 0;
}

int32_t ItemPlaySound(cCharaBase* chara, cCommandData* command) {
  CmdPlaySound(command, chara);
  return 0;
}

int32_t ItemPlayBgm(cCharaBase*, cCommandData* command) {
  CmdPlayBgm(command);
  return 0;
}

// The tables are written as rows naming their kind; each is checked to be in
// kind order, and its length is the table's through the return type.
template <typename Kind, typename Routine>
struct KindRow {
  Kind kind;
  Routine routine;
};

template <typename Kind, typename Routine, size_t N>
std::array<Routine, N> TableOf(const KindRow<Kind, Routine> (&rows)[N]) {
  std::array<Routine, N> table{};
  for (const auto& row : rows) table[static_cast<size_t>(row.kind)] = row.routine;
  return table;
}

constexpr KindRow<eFlowCommandKind, cCommandExecutor> kExecutorRows[] = {
    {kCmdNone, CmdNothing},
    {kCmdWait, CmdNothing},
    {kCmdStraightMove, CmdStraightMove},
    {kCmdGroundTurnMove, CmdGroundTurnMove},
    {kCmdCircleMove, CmdCircleMove},
    {kCmdChargeMove, CmdChargeMove},
    {kCmdHomingMove, CmdHomingMove},
    {kCmdScreenAvoidMove, CmdScreenAvoidMove},
    {kCmdStopMove, CmdStopMove},
    {kCmdTurn, CmdTurn},
    {kCmdJump, CmdJump},
    {kCmdShot, CmdShot},
    {kCmdSword, CmdSword},
    {kCmdSummonBlock, CmdSummonBlock},
    {kCmdSummonChara, CmdSummonChara},
    {kCmdSummonItem, CmdSummonItem},
    {kCmdFlowControl, CmdFlowControl},
    {kCmdStageClear, FlowStageClear},
    {kCmdGameWait, FlowAdapter<CmdGameWait>},
    {kCmdMessage, FlowMessage},
    {kCmdWarp, FlowAdapter<CmdWarp>},
    {kCmdSetTarget, FlowAdapter<CmdSetTarget>},
    {kCmdStatusOperation, FlowAdapter<ExecStatusOperation>},
    {kCmdStatusOperation2, FlowAdapter<CmdStatus2>},
    {kCmdVanish, FlowAdapter<CmdVanish>},
    {kCmdGetItem, FlowAdapter<CmdGetItem>},
    {kCmdChangeGraphic, FlowAdapter<CmdChangeGraphic>},
    {kCmdChangeAnimeSet, FlowAdapter<CmdChangeAnimeSet>},
    {kCmdPlayAnime, FlowAdapter<CmdPlayAnime>},
    {kCmdEffect, FlowAdapter<CmdEffect>},
    {kCmdCharaEffect, FlowAdapter<CmdCharaEffect>},
    {kCmdScreenEffect, FlowAdapter<CmdScreenEffect>},
    {kCmdShowPicture, FlowAdapter<CmdShowPicture>},
    {kCmdScreenColor, FlowAdapter<CmdScreenColor>},
    {kCmdChangeBackground, FlowAdapter<CmdChangeBackground>},
    {kCmdPlaySound, FlowPlaySound},
    {kCmdPlayBgm, FlowPlayBgm},
    {kCmdRunCode, FlowAdapter<CmdRunCode>},
    {kCmdArrange, FlowAdapter<CmdArrange>},
    {kCmdLoop, CmdNothing},
};
static_assert(RowsInKindOrder(kExecutorRows));

constexpr KindRow<eItemCommandKind, cItemCommandHandler> kItemHandlerRows[] = {
    {kItemCmdNone, ItemNothing},
    {kItemCmdFlowChange, ExecFlowChange},
    {kItemCmdStageClear, ItemStageClear},
    {kItemCmdGameWait, ItemAdapter<CmdGameWait>},
    {kItemCmdMessage, ItemMessage},
    {kItemCmdWarp, ItemAdapter<CmdWarp>},
    {kItemCmdSetTarget, ItemAdapter<CmdSetTarget>},
    {kItemCmdStatusOperation, ItemAdapter<ExecStatusOperation>},
    {kItemCmdStatusOperation2, ItemAdapter<CmdStatus2>},
    {kItemCmdVanish, ItemAdapter<CmdVanish>},
    {kItemCmdGetItem, ItemAdapter<CmdGetItem>},
    {kItemCmdChangeGraphic, ItemAdapter<CmdChangeGraphic>},
    {kItemCmdChangeAnimeSet, ItemAdapter<CmdChangeAnimeSet>},
    {kItemCmdPlayAnime, ItemAdapter<CmdPlayAnime>},
    {kItemCmdEffect, ItemAdapter<CmdEffect>},
    {kItemCmdCharaEffect, ItemAdapter<CmdCharaEffect>},
    {kItemCmdScreenEffect, ItemAdapter<CmdScreenEffect>},
    {kItemCmdShowPicture, ItemAdapter<CmdShowPicture>},
    {kItemCmdScreenColor, ItemAdapter<CmdScreenColor>},
    {kItemCmdChangeBackground, ItemAdapter<CmdChangeBackground>},
    {kItemCmdPlaySound, ItemPlaySound},
    {kItemCmdPlayBgm, ItemPlayBgm},
    {kItemCmdRunCode, ItemAdapter<CmdRunCode>},
    {kItemCmdArrange, ItemAdapter<CmdArrange>},
    {kItemCmdLoop, ItemNothing},
};
static_assert(RowsInKindOrder(kItemHandlerRows));

}  // namespace

std::array<cCommandExecutor, kFlowCommandKindCount> BuildCommandExecutors() { return TableOf(kExecutorRows); }

std::array<cCommandStarter, kFlowCommandKindCount> BuildCommandStarters() {
  std::array<cCommandStarter, kFlowCommandKindCount> starters{};
  starters[kCmdStraightMove] = StartMoveCommand;
  starters[kCmdGroundTurnMove] = StartMoveCommand;
  starters[kCmdChargeMove] = StartMoveCommand;
  starters[kCmdScreenAvoidMove] = StartMoveCommand;
  starters[kCmdCircleMove] = StartCircleCommand;
  starters[kCmdHomingMove] = StartHomingCommand;
  starters[kCmdJump] = StartJumpCommand;
  return starters;
}

std::array<cItemCommandHandler, kItemCommandKindCount> BuildItemCommandHandlers() {
  return TableOf(kItemHandlerRows);
}

std::array<cCommandExecutor, kFlowCommandKindCount> g_CommandExecutors = BuildCommandExecutors();
std::array<cCommandStarter, kFlowCommandKindCount> g_CommandStarters = BuildCommandStarters();
std::array<cItemCommandHandler, kItemCommandKindCount> g_ItemCommandHandlers = BuildItemCommandHandlers();

int32_t RunItemCommand(cCharaBase* chara, cCommandData* command) {
  // The data layer keeps kinds inside the table; a kind that slips past it
  // must not index past the end.
  if (!command || command->m_nKind >= kItemCommandKindCount) return 0;
  return g_ItemCommandHandlers[command->m_nKind](chara, command);
}
