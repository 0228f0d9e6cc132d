// Movement, turn, jump, shot and sword commands and the start handlers of the
// movement kinds.
// The routines not built yet are stand-ins: each logs its name once and does
// nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "flows/flow_stub_log.h"
#include "play/objects/chara_base.h"
#include "play/play_context.h"
#include "project/command_data.h"

namespace {

// A parameter of a command that may have been stored with fewer.
int32_t ParamOr0(const cCommandData& command, size_t i) {
  return i < command.m_Params.size() ? command.m_Params[i] : 0;
}

constexpr size_t kJumpHeightParam = 2;

}  // namespace

int32_t CmdStraightMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdGroundTurnMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdCircleMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdChargeMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdHomingMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdScreenAvoidMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdStopMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdTurn(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

// The character's jump reads and writes the instance through its jump
// state: the begun flag is the jump's started flag, so every run of the
// command may jump once.
int32_t CmdJump(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  if (!chara || !command || !command->m_pCommand) return 0;
  const cCommandData& data = *command->m_pCommand;
  cJumpControl jump;
  for (size_t i = 0; i < std::size(jump.m_Params); ++i) jump.m_Params[i] = ParamOr0(data, i);
  jump.m_nTime = command->m_nTime;
  jump.m_dSpeed = command->m_dSpeed;
  jump.m_bStarted = command->m_bBegun;
  jump.m_nRemaining = command->m_nRemain;
  jump.m_nSound = data.m_nSound;
  const cFlowInstance* flow = context.m_pCurFlow;
  jump.m_pLastKey = flow && !flow->m_KeyConds.empty() ? flow->m_KeyConds.back() : nullptr;
  chara->StartJump(jump);
  command->m_dSpeed = jump.m_dSpeed;
  command->m_bBegun = jump.m_bStarted;
  command->m_nRemain = jump.m_nRemaining;
  ++command->m_nTickCount;
  return 0;
}

// Shot and sword commands (shot_commands.cpp).

void StartMoveCommand(cPlayContext&, cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartCircleCommand(cPlayContext&, cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartHomingCommand(cPlayContext&, cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

// The command lasts about until the top of the jump.
void StartJumpCommand(cPlayContext& context, cCommandInstance* command, cCharaBase* chara) {
  if (!chara || !command || !command->m_pCommand) return;
  cCommandData& data = *command->m_pCommand;
  const auto height = static_cast<int8_t>(ParamOr0(data, kJumpHeightParam) & 0xFF);
  command->m_dSpeed = chara->JumpSpeedForHbl(height);
  // A stage without gravity never reaches the top: the longest time instead.
  const int32_t tenths = std::min<int32_t>(chara->FramesFromValue(height), INT16_MAX);
  data.m_nTime = static_cast<int16_t>(tenths);
  command->m_nTime =
      static_cast<int32_t>(std::min<int64_t>(int64_t(tenths) * context.SubSteps() * 6, INT32_MAX));
}

// Stand-in until the movement commands resolve direction choices: no direction.
int32_t cCharaBase::ResolveDirection(int32_t, bool, bool) const {
  LogFlowStubOnce("cCharaBase::ResolveDirection");
  return 0;
}
