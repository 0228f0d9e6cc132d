// The player with the SDL host in a real window (run under a virtual X
// server): takes the frame the window shows at two moments, checks that it is
// 640x480 and that the frames moved on between them, and writes the second
// as OUTDIR/player_frame.png for a person to look at.
//   xvfb-run -a player_screenshot OUTDIR
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/host/sdl_host.h"
#include "platform/ui/in_window_provider.h"
#include "scene/scene_base.h"
#include "shell/run_player.h"
#include "shell/scene_factory.h"
#include "support/empty_scene.h"
#include "support/png_file.h"

namespace {

struct Grab {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

// In place of the title, a scene whose frame shows how many frames it has
// drawn (a bar growing by one dot a frame), so a frame taken later must
// differ from one taken earlier.
class cCountingScene : public cSceneBase {
 public:
  void Frame() override {
    DDClearRGB(&g_BackBufferSD, 0xFF102040u);
    DDFillRectRGB(&g_BackBufferSD, 20, 200, 1 + m_nFrames % 600, 40, 0xFFE0C040u);
    ++m_nFrames;
  }
  int m_nFrames = 0;
};

cSceneBase* MakeScene(int id) {
  if (id == 0) return new cCountingScene;
  return new cEmptyScene(id);
}

class ScreenshotHost : public platform::SdlHost {
 public:
  void BeginFrame(uint64_t frame) override {
    if (frame != 40 && frame != 100) return;
    Grab g;
    if (ui::DialogScreen* screen = dialogScreen()) screen->LastFrame(&g.pixels, &g.width, &g.height);
    grabs.push_back(std::move(g));
  }
  bool FrameLimitReached(uint64_t presented) override { return presented >= 110; }
  std::vector<Grab> grabs;
};

bool WritePng(const std::string& path, const Grab& g) {
  return kvtest::WriteRgbPng(path, g.pixels, g.width, g.height);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  const std::string game = out + "/screenshot_game";
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(game, {}, &report)) {
    std::fprintf(stderr, "project: %s\n", report.error.c_str());
    return 1;
  }
  // The frame rate shown, so the frames have something that moves on.
  if (FILE* f = std::fopen((game + "/System.ini").c_str(), "wb")) {
    std::fputs("Direct3D=1\r\nWindowMode=1\r\nVSync=0\r\nShowFps=1\r\nExit\r\n", f);
    std::fclose(f);
  }
  if (chdir(game.c_str()) != 0) return 1;
  SetSceneMakerForTests(MakeScene);
  ScreenshotHost host;
  char name[] = "player";
  char* args[] = {name, nullptr};
  const int rc = RunPlayer(1, args, host);
  int failures = 0;
  if (rc != 0) {
    std::fprintf(stderr, "exit code %d\n", rc);
    ++failures;
  }
  if (host.grabs.size() != 2) {
    std::fprintf(stderr, "%zu frames taken\n", host.grabs.size());
    return 1;
  }
  for (const Grab& g : host.grabs) {
    if (g.width != 640 || g.height != 480 || g.pixels.size() != 640u * 480u) {
      std::fprintf(stderr, "frame of %dx%d\n", g.width, g.height);
      ++failures;
    }
  }
  if (host.grabs[0].pixels == host.grabs[1].pixels) {
    std::fprintf(stderr, "the frames did not move on\n");
    ++failures;
  }
  if (!host.grabs[1].pixels.empty() && !WritePng(out + "/player_frame.png", host.grabs[1])) ++failures;
  return failures ? 1 : 0;
}
