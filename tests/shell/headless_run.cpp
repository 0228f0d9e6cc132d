// The player on the headless host for 120 frames, in the demo project written
// into the current folder (with the frame rate shown); prints each frame's
// hash, one a line, in hexadecimal.
#include <cinttypes>
#include <cstdio>

#include "mkproject/make_project.h"
#include "platform/host/headless_host.h"
#include "shell/run_player.h"

int main(int argc, char** argv) {
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(".", {}, &report)) {
    std::fprintf(stderr, "project: %s\n", report.error.c_str());
    return 1;
  }
  if (FILE* f = std::fopen("System.ini", "wb")) {
    std::fputs("Direct3D=1\r\nWindowMode=1\r\nVSync=1\r\nShowFps=1\r\nExit\r\n", f);
    std::fclose(f);
  }
  platform::HeadlessScript script;
  script.frames = 120;
  platform::HeadlessHost host(script);
  int rc = RunPlayer(argc, argv, host);
  for (uint64_t h : host.frames().hashes()) std::printf("%016" PRIx64 "\n", h);
  return rc;
}
