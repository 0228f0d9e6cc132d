// Pictures, the screen colour and the background.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdShowPicture(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdScreenColor(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdChangeBackground(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
