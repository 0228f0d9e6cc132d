// Sound effects, music, code and the arrangement command.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdPlaySound(cCommandData*, cCharaBase*) { return FlowStandIn(__func__); }

int32_t CmdPlayBgm(cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdRunCode(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdArrange(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
