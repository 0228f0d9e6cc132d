// Sound effects, music, code and the arrangement command.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdPlaySound(cPlayContext&, cCommandData*, cCharaBase*) { return FlowStandIn(__func__); }

int32_t CmdPlayBgm(cPlayContext&, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdRunCode(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdArrange(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
