// The second status operation, the vanish and the get-item command.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdStatus2(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdVanish(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdGetItem(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
