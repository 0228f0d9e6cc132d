// Graphic and animation changes and the three kinds of effect.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

int32_t CmdChangeGraphic(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdChangeAnimeSet(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdPlayAnime(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdEffect(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdCharaEffect(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }

int32_t CmdScreenEffect(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
