#include "flows/commands/command_tables.h"

#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "flows/flow_scene.h"
#include "project/command_data.h"

namespace {

// Kinds 0, 1 and 39: the command only takes its time (a loop never reaches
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

}  // namespace

std::array<cCommandExecutor, kFlowCommandKindCount> BuildCommandExecutors() {
  return {
      CmdNothing,                        // 0
      CmdNothing,                        // 1 "ウエイト"
      CmdStraightMove,                   // 2
      CmdGroundTurnMove,                 // 3
      CmdCircleMove,                     // 4
      CmdChargeMove,                     // 5
      CmdHomingMove,                     // 6
      CmdScreenAvoidMove,                // 7
      CmdStopMove,                       // 8
      CmdTurn,                           // 9
      CmdJump,                           // 10
      CmdShot,                           // 11
      CmdSword,                          // 12
      CmdSummonBlock,                    // 13
      CmdSummonChara,                    // 14
      CmdSummonItem,                     // 15
      CmdFlowControl,                    // 16
      FlowStageClear,                    // 17
      FlowAdapter<CmdGameWait>,          // 18
      FlowMessage,                       // 19
      FlowAdapter<CmdWarp>,              // 20
      FlowAdapter<CmdSetTarget>,         // 21
      FlowAdapter<ExecStatusOperation>,  // 22
      FlowAdapter<CmdStatus2>,           // 23
      FlowAdapter<CmdVanish>,            // 24
      FlowAdapter<CmdGetItem>,           // 25
      FlowAdapter<CmdChangeGraphic>,     // 26
      FlowAdapter<CmdChangeAnimeSet>,    // 27
      FlowAdapter<CmdPlayAnime>,         // 28
      FlowAdapter<CmdEffect>,            // 29
      FlowAdapter<CmdCharaEffect>,       // 30
      FlowAdapter<CmdScreenEffect>,      // 31
      FlowAdapter<CmdShowPicture>,       // 32
      FlowAdapter<CmdScreenColor>,       // 33
      FlowAdapter<CmdChangeBackground>,  // 34
      FlowPlaySound,                     // 35
      FlowPlayBgm,                       // 36
      FlowAdapter<CmdRunCode>,           // 37
      FlowAdapter<CmdArrange>,           // 38
      CmdNothing,                        // 39 "ループ"
  };
}

std::array<cCommandStarter, kFlowCommandKindCount> BuildCommandStarters() {
  std::array<cCommandStarter, kFlowCommandKindCount> starters{};
  starters[2] = StartMoveCommand;
  starters[3] = StartMoveCommand;
  starters[5] = StartMoveCommand;
  starters[7] = StartMoveCommand;
  starters[4] = StartCircleCommand;
  starters[6] = StartHomingCommand;
  starters[10] = StartJumpCommand;
  return starters;
}

std::array<cItemCommandHandler, kItemCommandKindCount> BuildItemCommandHandlers() {
  return {
      ItemNothing,                       // 0
      ExecFlowChange,                    // 1 "フローの変更"
      ItemStageClear,                    // 2
      ItemAdapter<CmdGameWait>,          // 3
      ItemMessage,                       // 4
      ItemAdapter<CmdWarp>,              // 5
      ItemAdapter<CmdSetTarget>,         // 6
      ItemAdapter<ExecStatusOperation>,  // 7
      ItemAdapter<CmdStatus2>,           // 8
      ItemAdapter<CmdVanish>,            // 9
      ItemAdapter<CmdGetItem>,           // 10
      ItemAdapter<CmdChangeGraphic>,     // 11
      ItemAdapter<CmdChangeAnimeSet>,    // 12
      ItemAdapter<CmdPlayAnime>,         // 13
      ItemAdapter<CmdEffect>,            // 14
      ItemAdapter<CmdCharaEffect>,       // 15
      ItemAdapter<CmdScreenEffect>,      // 16
      ItemAdapter<CmdShowPicture>,       // 17
      ItemAdapter<CmdScreenColor>,       // 18
      ItemAdapter<CmdChangeBackground>,  // 19
      ItemPlaySound,                     // 20
      ItemPlayBgm,                       // 21
      ItemAdapter<CmdRunCode>,           // 22
      ItemAdapter<CmdArrange>,           // 23
      ItemNothing,                       // 24 "ループ"
  };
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
