// The item list's flow change.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t ExecFlowChange(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
