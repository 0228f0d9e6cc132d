// The player from its command line to its exit code, on whatever host it is
// given (the SDL host in the player, the headless host in tests).
#pragma once
#include "platform/host/host.h"

int RunPlayer(int argc, char** argv, platform::Host& host);
