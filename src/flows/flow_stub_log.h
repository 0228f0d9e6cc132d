// Routines that a later piece of the flows fills in log their name the first
// time they are called, so a project that reaches one shows it in the log.
#pragma once

void LogFlowStubOnce(const char* name);
