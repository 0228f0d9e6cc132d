// Movement, turn, jump, shot and sword commands and the start handlers of the
// movement kinds.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdStraightMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdGroundTurnMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdCircleMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdChargeMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdHomingMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdScreenAvoidMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdStopMove(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdTurn(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdJump(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdShot(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdSword(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

void StartMoveCommand(cPlayContext&, cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartCircleCommand(cPlayContext&, cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartHomingCommand(cPlayContext&, cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartJumpCommand(cPlayContext&, cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }
