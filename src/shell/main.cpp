// Entry of the player: the game on the SDL host.
#include "platform/host/sdl_host.h"
#include "shell/run_player.h"

int main(int argc, char** argv) {
  platform::SdlHost host;
  return RunPlayer(argc, argv, host);
}
