// Graphic and animation changes and the three kinds of effect.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdChangeGraphic(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdChangeAnimeSet(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdPlayAnime(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdEffect(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdCharaEffect(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdScreenEffect(cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
