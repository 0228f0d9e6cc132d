// The warp and the target setting.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdWarp(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdSetTarget(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
