// The world map in a real window (run under a virtual X server) with the
// installed fonts: the hero walks onto a stage of the small generated map,
// and the frame with the stage prompt, the information panel, the lives box
// and the ranking window is written as OUTDIR/world_map.png for a person to
// look at. Exit code 0 when the frame was taken, 640x480 and not one colour.
//   xvfb-run -a world_map_screenshot OUTDIR
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "platform/host/sdl_host.h"
#include "platform/input/input_state.h"
#include "platform/ui/in_window_provider.h"
#include "project/save_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"
#include "scene/game_manager.h"
#include "shell/menus/world_map_scene.h"
#include "shell/run_player.h"
#include "shell/scene_factory.h"
#include "support/empty_scene.h"
#include "support/png_file.h"

namespace {

std::atomic<bool> g_bPromptShown{false};

// The hero steps right until the prompt opens, then stands.
class WalkingMap : public cWorldMapScene {
 public:
  void Frame() override {
    cInputState& in = g_InputRecords[0];
    in.m_wDirection = 0;
    in.m_wButtons = 0;
    if (m_nStep == 1 && ++frames_ % 8 == 0) in.m_wDirection = kDirRight;
    cWorldMapScene::Frame();
    if (m_nStep == 2 && ++promptFrames_ > 20) g_bPromptShown = true;
  }

 private:
  int frames_ = 0;
  int promptFrames_ = 0;
};

// The title's new story, with the panel's extras switched on.
class StartScene : public cSceneBase {
 public:
  void Frame() override {
    g_SaveData.ResetProgress();
    g_SaveData.m_nMapX = g_WorldMapData.m_nStartX;
    g_SaveData.m_nMapY = g_WorldMapData.m_nStartY;
    g_SaveData.m_nLives = 12;
    g_SaveData.RecordBest("data\\stg4\\Test.", 1200);
    g_SaveData.m_bRankingView = 1;
    g_SystemData.m_bMapShowsLives = 1;
    g_SystemData.m_bMapShowsAreaScore = 1;
    if (!g_SystemData.m_Rankings.empty()) g_SystemData.m_Rankings[0].m_bRanking = 1;
    g_GameManager.m_nPlayMode = 0;
    g_GameManager.m_bRankingOn = 1;
    g_GameManager.m_nScene = kSceneWorldMap;
  }
};

cSceneBase* MakeScene(int id) {
  if (id == kSceneTitle) return new StartScene();
  if (id == kSceneWorldMap) return new WalkingMap();
  return new cEmptyScene(id);
}

struct Grab {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

class ScreenshotHost : public platform::SdlHost {
 public:
  void BeginFrame(uint64_t) override {
    if (!g_bPromptShown || taken) return;
    if (ui::DialogScreen* screen = dialogScreen()) screen->LastFrame(&grab.pixels, &grab.width, &grab.height);
    taken = true;
  }
  bool FrameLimitReached(uint64_t presented) override { return taken || presented > 1200; }
  Grab grab;
  bool taken = false;
};

bool WritePng(const std::string& path, const Grab& g) {
  return kvtest::WriteRgbPng(path, g.pixels, g.width, g.height);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  const std::string game = out + "/world_map_game";
  mkproject::ProjectOptions options;
  options.smallMap = true;
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(game, options, &report)) {
    std::fprintf(stderr, "project: %s\n", report.error.c_str());
    return 1;
  }
  if (FILE* f = std::fopen((game + "/System.ini").c_str(), "wb")) {
    std::fputs("Direct3D=1\r\nWindowMode=1\r\nVSync=0\r\nShowFps=0\r\nExit\r\n", f);
    std::fclose(f);
  }
  if (chdir(game.c_str()) != 0) return 1;
  SetSceneMakerForTests(&MakeScene);
  ScreenshotHost host;
  char name[] = "player";
  char* args[] = {name, nullptr};
  const int rc = RunPlayer(1, args, host);
  SetSceneMakerForTests(nullptr);
  const Grab& g = host.grab;
  if (!host.taken || g.width != 640 || g.height != 480 || g.pixels.size() != 640u * 480u) {
    std::fprintf(stderr, "no 640x480 frame of the prompt (run %d, taken %d, %dx%d)\n", rc, int(host.taken),
                 g.width, g.height);
    return 1;
  }
  size_t differing = 0;
  for (uint32_t p : g.pixels) differing += p != g.pixels[0];
  if (differing < 1000) {
    std::fprintf(stderr, "the frame is nearly one colour\n");
    return 1;
  }
  if (!WritePng(out + "/world_map.png", g)) return 1;
  std::printf("wrote %s/world_map.png\n", out.c_str());
  return 0;
}
