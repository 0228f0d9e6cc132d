// Routines that start-up calls and later work builds: each does nothing yet
// and says so once in the log.
#pragma once

// The command parameter descriptor table.
void BuildParamDescriptors();
// Starts the play of a stage file at once (flag 1: the newest numbered
// version). Succeeds without playing anything yet.
bool StartGameAtStage(const char* path, int latestVersion);
