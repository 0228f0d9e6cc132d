// The screens of a stage in a real window (run under a virtual X server):
// the fade-in half way, the start banner with its sub-stage number, the
// pause menu, the clear banner coming in as bands and the fade-out half way,
// each written as OUTDIR/<name>.png for a person to look at, with a few
// checks of what each must show. The hero walks a short flat stage by real
// key presses sent through the X server's test extension.
//   xvfb-run -a play_screens_screenshot OUTDIR [--pause-shows-stage]
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_keyboard.h"
#include "mkproject/make_project.h"
#include "platform/host/sdl_host.h"
#include "platform/ui/in_window_provider.h"
#include "play/game_scene.h"
#include "shell/run_player.h"
#include "support/png_file.h"

namespace {

// Colours of the generated project's palette.
constexpr uint32_t kSky = 0x60A0FFu;
constexpr uint32_t kGrass = 0x3CB43Cu;

struct Grab {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; }
  bool Same(const Grab& other, int x0, int y0, int w, int h) const {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }
  double Brightness() const {
    double sum = 0;
    for (uint32_t p : pixels) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return sum / (3.0 * double(pixels.size()));
  }
};

// Takes the frame the window shows when the scene reaches each screen, and
// steers the hero: Right held from the start of play, Space to pause at play
// frame 30, Z to go on, Z again on the clear screen to leave.
class ScreensHost : public platform::SdlHost {
 public:
  void BeginFrame(uint64_t frame) override {
    ++frames;
    if (frame == 2) focused = keys.FocusPlayerWindow();
    const cGameScene* scene = g_pGameScene;
    if (!scene) return;
    const int step = scene->m_nStep;
    const cStageRun& run = scene->m_Run;
    // What the window shows now is the frame the step before this call drew.
    if (step == kGameStepFadeIn && scene->m_nFadeLevel == 5) Take("fade_in_half");
    if (step == kGameStepStartBanner && run.m_nBannerCount == 40) Take("start_banner");
    if (step == kGameStepPlay && run.m_nFrame == 1) {
      Take("play");
      keys.Key(XK_Right, true);
    }
    if (step == kGameStepPlay && run.m_nFrame == 30 && !paused) {
      paused = true;
      keys.Key(XK_space, true);
    }
    if (step == kGameStepPauseMenu) {
      keys.Key(XK_space, false);
      if (++pauseFrames == 8) Take("pause");
      if (pauseFrames == 10) keys.Key(XK_z, true);
    }
    if (step == kGameStepPlay && pauseFrames > 0 && !resumed) {
      resumed = true;
      keys.Key(XK_z, false);
    }
    // Items are not picked up yet: past the middle of the stage the run
    // takes the clear step itself, as the goal's stage clear would.
    if (step == kGameStepPlay && resumed && run.m_nFrame == 90) {
      g_pGameScene->m_nStep = kGameStepStageClear;
      g_pGameScene->m_nSubStep = 0;
    }
    // The banner was drawn from the value 4 below the counter.
    if (step == kGameStepStageClear && run.m_nBannerCount == 48) Take("clear_bands");
    if (step == kGameStepStageClear && run.m_nBannerCount == 208) {
      Take("clear_banner");
      keys.Key(XK_Right, false);
      keys.Key(XK_z, true);
    }
    if (step == kGameStepFadeOut && scene->m_nFadeLevel == 5) {
      keys.Key(XK_z, false);
      Take("fade_out_half");
    }
  }
  bool FrameLimitReached(uint64_t presented) override {
    return presented >= 1500 || grabs.count("fade_out_half") != 0;
  }

  void Take(const std::string& name) {
    if (grabs.count(name)) return;
    Grab g;
    if (ui::DialogScreen* screen = dialogScreen()) screen->LastFrame(&g.pixels, &g.width, &g.height);
    if (g.width == 640 && g.height == 480) grabs[name] = std::move(g);
  }

  FakeKeyboard keys;
  uint64_t frames = 0;
  bool focused = false, paused = false, resumed = false;
  int pauseFrames = 0;
  std::map<std::string, Grab> grabs;
};

int g_Failures = 0;
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "FAILED: %s\n", what);
  ++g_Failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string out = argv[1];
  if (out.front() != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) out = std::string(cwd) + "/" + out;
  }
  const bool pauseShowsStage = argc >= 3 && !std::strcmp(argv[2], "--pause-shows-stage");
  const std::string suffix = pauseShowsStage ? "_shown" : "";
  const std::string game = out + "/screens_game" + suffix;
  mkproject::ProjectOptions options;
  options.flatStage = true;
  options.stageWidth = 20;
  options.startBanner = true;
  options.pauseShowsStage = pauseShowsStage;
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(game, options, &report)) {
    std::fprintf(stderr, "project: %s\n", report.error.c_str());
    return 1;
  }
  if (chdir(game.c_str()) != 0) return 1;
  ScreensHost host;
  std::string stage = mkproject::StageRevisionPath(mkproject::kTestStage, 1);
  char name[] = "player";
  char* args[] = {name, stage.data(), nullptr};
  const int rc = RunPlayer(2, args, host);
  Check(rc == 0, "the player ended with a failure");
  Check(host.keys.usable() && host.focused, "no keyboard for the player's window");
  for (const auto& [shot, grab] : host.grabs)
    kvtest::WriteRgbPng(out + "/" + shot + suffix + ".png", grab.pixels, grab.width, grab.height);
  for (const char* shot :
       {"fade_in_half", "start_banner", "play", "pause", "clear_bands", "clear_banner", "fade_out_half"})
    if (!host.grabs.count(shot)) {
      std::fprintf(stderr, "FAILED: no %s screen\n", shot);
      ++g_Failures;
    }
  if (g_Failures) return 1;
  const auto& g = host.grabs;
  const Grab& play = g.at("play");
  const double lit = play.Brightness();
  Check(g.at("fade_in_half").Brightness() < 0.9 * lit, "the fade-in is not darker than play");
  Check(g.at("fade_in_half").Brightness() > 0.1 * lit, "the fade-in half way is black");
  Check(g.at("fade_out_half").Brightness() < 0.9 * g.at("clear_banner").Brightness(),
        "the fade-out is not darker than the clear screen");
  const Grab& banner = g.at("start_banner");
  Check(!banner.Same(play, 256, 224, 128, 32), "no start banner");
  Check(!banner.Same(play, 384, 224, 32, 32), "no sub-stage number beside the start banner");
  Check(!g.at("clear_bands").Same(g.at("clear_banner"), 200, 192, 240, 32),
        "the clear banner comes in without its bands");
  const Grab& pause = g.at("pause");
  if (pauseShowsStage) {
    Check(pause.At(100, 418) == kGrass, "the paused stage has no ground");
    bool bar = false;
    for (int x = 0; x < 640; ++x) bar |= pause.At(x, 10) != kSky;
    Check(bar, "the paused stage has no status bar");
  } else {
    Check(pause.At(100, 418) != kGrass, "the ground shows though the pause hides the stage");
  }
  return g_Failures ? 1 : 0;
}
