// Pending arrangements applied to a command before it runs.
// Stand-ins until built: each logs its name once and does nothing.
#include "flows/commands/command_routines.h"
#include "flows/flow_stub_log.h"

void ApplyArrangementsOfList(cPlayContext&, cCommandData&, cCharaBase*, cFlowInstance&) {
  FlowStandIn(__func__);
}

void ApplyArrangementsOfChara(cPlayContext&, cCommandData&, cCharaBase*) { FlowStandIn(__func__); }
