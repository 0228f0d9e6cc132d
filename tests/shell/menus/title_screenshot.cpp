// The title menu of the demo project in a real window (run under a virtual X
// server, with the system's fonts): takes the frame the window shows once the
// title has faded in, checks that it is 640x480 and shows a menu, and writes
// it as OUTDIR/title_menu.png for a person to read.
//   xvfb-run -a title_screenshot OUTDIR
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "platform/host/sdl_host.h"
#include "platform/ui/in_window_provider.h"
#include "shell/run_player.h"
#include "support/png_file.h"

namespace {

// The title fades in over its first ten frames; frame 30 shows the menu.
constexpr uint64_t kGrabFrame = 30;

class TitleGrabHost : public platform::SdlHost {
 public:
  void BeginFrame(uint64_t frame) override {
    if (frame != kGrabFrame) return;
    if (ui::DialogScreen* screen = dialogScreen()) screen->LastFrame(&pixels, &width, &height);
  }
  bool FrameLimitReached(uint64_t presented) override { return presented > kGrabFrame + 2; }
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  const std::string game = out + "/title_screenshot_game";
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(game, {}, &report)) {
    std::fprintf(stderr, "project: %s\n", report.error.c_str());
    return 1;
  }
  if (chdir(game.c_str()) != 0) return 1;
  TitleGrabHost host;
  char name[] = "player";
  char* args[] = {name, nullptr};
  const int rc = RunPlayer(1, args, host);
  int failures = 0;
  if (rc != 0) {
    std::fprintf(stderr, "exit code %d\n", rc);
    ++failures;
  }
  if (host.width != 640 || host.height != 480 || host.pixels.size() != 640u * 480u) {
    std::fprintf(stderr, "frame of %dx%d\n", host.width, host.height);
    return 1;
  }
  // The menu's window and its labels: more than the title picture's few
  // colours in the menu's rows.
  std::set<uint32_t> colours;
  for (int y = 240; y < 480; ++y)
    for (int x = 192; x < 448; ++x) colours.insert(host.pixels[size_t(y) * 640 + size_t(x)]);
  if (colours.size() < 3) {
    std::fprintf(stderr, "no menu drawn (%zu colours)\n", colours.size());
    ++failures;
  }
  if (!kvtest::WriteRgbPng(out + "/title_menu.png", host.pixels, host.width, host.height)) ++failures;
  return failures ? 1 : 0;
}
