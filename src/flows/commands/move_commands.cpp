// Movement, turn, jump, shot and sword commands and the start handlers of the
// movement kinds.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdStraightMove(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdGroundTurnMove(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdCircleMove(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdChargeMove(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdHomingMove(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdScreenAvoidMove(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdStopMove(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdTurn(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdJump(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdShot(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdSword(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

void StartMoveCommand(cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartCircleCommand(cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartHomingCommand(cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }

void StartJumpCommand(cCommandInstance*, cCharaBase*) { FlowStandIn(__func__); }
