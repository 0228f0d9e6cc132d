// The game wait and the message.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdGameWait(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdMessage(cPlayContext&, cCharaBase*, cCommandData*, int32_t) { return FlowStandIn(__func__); }
