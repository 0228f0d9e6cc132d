// Summons of blocks, characters and items, the flow operation and the stage
// clear.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdSummonBlock(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdSummonChara(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdSummonItem(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdFlowControl(cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdStageClear(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
