// The player on the headless host, for the two-process tests of the single
// instance: instance_peer yes|no FRAMES. The answer goes to the question of a
// second start; FRAMES 0 runs until the player is closed. Prints the boxes'
// texts (UTF-8), one a line, then exits with the player's code.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/win32_defs.h"
#include "platform/host/headless_host.h"
#include "shell/run_player.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  platform::HeadlessScript script;
  script.frames = std::strtoull(argv[2], nullptr, 10);
  platform::HeadlessHost host(script);
  host.boxes().QueueAnswer(std::strcmp(argv[1], "yes") == 0 ? IDYES : IDNO);
  char name[] = "player";
  char* args[] = {name, nullptr};
  const int rc = RunPlayer(1, args, host);
  for (const auto& box : host.boxes().Boxes()) std::printf("%s\n", box.utf8Text.c_str());
  std::fflush(stdout);
  return rc;
}
