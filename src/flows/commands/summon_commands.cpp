// Summons of blocks, characters and items, the flow operation and the stage
// clear.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdSummonBlock(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdSummonChara(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdSummonItem(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdFlowControl(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdStageClear(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
