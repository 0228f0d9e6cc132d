// The player on the headless host for 120 frames; prints each frame's hash,
// one a line, in hexadecimal.
#include <cinttypes>
#include <cstdio>

#include "platform/host/headless_host.h"
#include "shell/run_player.h"

int main(int argc, char** argv) {
  platform::HeadlessScript script;
  script.frames = 120;
  platform::HeadlessHost host(script);
  int rc = RunPlayer(argc, argv, host);
  for (uint64_t h : host.frames().hashes()) std::printf("%016" PRIx64 "\n", h);
  return rc;
}
