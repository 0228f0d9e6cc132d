// The player on the headless host in the game project of the current folder,
// timed from main to the first presented frame and to the last of N frames:
// startup_run [--frames N] [stage]. Without a stage the player starts at the
// title; with one it goes straight into that stage. scripts/measure-startup
// runs it and adds the peak resident memory.
//
// Release, taskset -c 9 on a shared machine, the demo project, 120 frames:
// the title's first frame 56-79 ms after main (120 frames 207-260 ms, 0.05 s
// of user CPU), peak RSS 35 MB; straight into the first stage 152-198 ms
// (120 frames 301-416 ms, 0.1 s of user CPU), peak RSS 61-62 MB. Most of
// the wait is not this process's CPU: loading, page faults and the core shared.
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/headless_host.h"
#include "shell/run_player.h"

namespace {

int64_t NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t start = NowUs();
  uint64_t frames = 120;
  std::vector<char*> args = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = std::strtoull(argv[++i], nullptr, 0);
    else
      args.push_back(argv[i]);
  }
  args.push_back(nullptr);
  platform::HeadlessScript script;
  script.frames = frames;
  platform::HeadlessHost host(script);
  // Frames are counted as they are presented; the first one is timed here.
  std::atomic<bool> done{false};
  std::atomic<int64_t> firstUs{-1};
  std::thread watch([&] {
    while (!done.load() && host.frames().count() == 0) ::usleep(50);
    if (host.frames().count() > 0) firstUs = NowUs() - start;
  });
  const int rc = RunPlayer(static_cast<int>(args.size()) - 1, args.data(), host);
  const int64_t totalUs = NowUs() - start;
  done = true;
  watch.join();
  std::printf("first frame %.1f ms, %zu frames in %.1f ms, exit %d\n", firstUs.load() / 1000.0,
              host.frames().count(), totalUs / 1000.0, rc);
  return firstUs.load() < 0 ? 1 : 0;
}
