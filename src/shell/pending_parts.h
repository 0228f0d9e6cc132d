// Routines that start-up calls and later work builds: each does nothing yet
// and says so once in the log.
#pragma once

// The command parameter descriptor table.
void BuildParamDescriptors();
