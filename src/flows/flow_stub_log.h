// Routines that a later piece of the flows fills in log their name the first
// time they are called, so a project that reaches one shows it in the log.
#pragma once
#include <cstdint>

void LogFlowStubOnce(const char* name);

// The whole body of a stand-in command routine: logs once, does nothing and
// reports 0. Called with __func__, so the name logged is the routine's.
inline int32_t FlowStandIn(const char* name) {
  LogFlowStubOnce(name);
  return 0;
}
