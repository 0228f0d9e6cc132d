// The project folder at start: made from the default project when it is
// missing, then the folders the player writes into.
#pragma once
#include <string>

#include "os/win32_defs.h"

// True when "data\" is usable: it was there, or the user agreed and the
// default project was copied into it. False when there is no default project,
// the user declined, or the copy failed (a folder the copy made is removed
// again; anything that was there before is left alone).
bool CreateDefaultData(HWND window);

// Creates the start-up folders in order; folders that exist or cannot be made
// are passed over.
void CreateStartupFolders();
