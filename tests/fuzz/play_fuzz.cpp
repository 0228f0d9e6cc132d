// Play-level fuzzing: the demo project with its test stage, System.dat or
// common palette replaced by the input (see play_fuzz_project.h), read by the
// program's own loaders (the file's bytes served from memory) and played
// kFrames frames with a scripted walk, jumps and shots through the headless
// host, as play_harness plays a stage. A load the program refuses, a close it
// posts (a bad index) or a change of scene ends the input's run, as it would
// end the player's.
//
// Built with KV_FUZZ_REPLAY (fuzz_replay_play) the input is a whole replay
// file instead, read as the title's replay item reads one and played back
// (stage, log, seed and save data all from it), its restarts included.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/data_record.h"
#include "core/log.h"
#include "os/file_system.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/surface_data.h"
#include "platform/host/headless_host.h"
#include "platform/host/startup.h"
#include "platform/input/input_state.h"
#include "platform/input/virtual_keys.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "play_fuzz_project.h"
#include "project/project_load.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/replay_files.h"

namespace {

constexpr uint64_t kFrames = 300;

// Right held from frame 5; a jump every 40 frames, a shot every 25.
platform::HeadlessScript Script() {
  platform::HeadlessScript script;
  script.frames = 0;
  // Nothing looks at the frames, and hashing each would take a fifth of the time.
  script.hashFrames = false;
  script.keys.push_back({5, VK_RIGHT, true});
  for (uint64_t f = 20; f < kFrames; f += 40) {
    script.keys.push_back({f, 'Z', true});
    script.keys.push_back({f + 12, 'Z', false});
  }
  for (uint64_t f = 30; f < kFrames; f += 25) {
    script.keys.push_back({f, 'X', true});
    script.keys.push_back({f + 2, 'X', false});
  }
  return script;
}

// Requests are dropped, the clock is a fixed seed, frames are presented and
// counted, a close is remembered.
class FuzzPlayHost : public cPlayHost {
 public:
  explicit FuzzPlayHost(platform::Host& host) : host_(host) {}
  void PostClose() override { closed_ = true; }
  void RequestSe(int32_t) override {}
  void RequestMusic(int32_t, int32_t) override {}
  bool StartGameAtStage(const std::string&, int32_t) override { return true; }
  uint32_t Time() override { return 1; }
  bool Present() override {
    DDFlip(60);
    ++presented_;
    host_.BeginFrame(presented_);
    DDBeginScene();
    return true;
  }
  void Event(const std::string&) override {}

  void Restart() {
    presented_ = 0;
    closed_ = false;
  }
  uint64_t presented() const { return presented_; }
  bool closed() const { return closed_; }

 private:
  platform::Host& host_;
  uint64_t presented_ = 0;
  bool closed_ = false;
};

struct Env {
  std::string folder;
  std::unique_ptr<platform::HeadlessHost> host;
  std::unique_ptr<FuzzPlayHost> playHost;
  HWND hwnd = nullptr;
  bool ready = false;
};

bool ClosePending(HWND hwnd) {
  MSG pending;
  return PeekMessage(&pending, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != 0;
}

void DrainMessages() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// In the project's folder for the while of a run: the program reads its
// files by paths relative to it, libFuzzer its corpus by paths relative to
// the folder it was started in.
class ProjectFolder {
 public:
  explicit ProjectFolder(const std::string& folder) : back_(::open(".", O_RDONLY | O_DIRECTORY)) {
    in_ = back_ >= 0 && ::chdir(folder.c_str()) == 0;
  }
  ~ProjectFolder() {
    if (back_ >= 0 && ::fchdir(back_) != 0) __builtin_trap();
    if (back_ >= 0) ::close(back_);
  }
  bool in() const { return in_; }

 private:
  int back_;
  bool in_ = false;
};

Env& Setup() {
  static Env env = [] {
    Env e;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    e.folder = kvfuzz_play::MakeProjectFolder();
    if (e.folder.empty()) return e;
    ProjectFolder in(e.folder);
    if (!in.in()) return e;
    // The project goes with the process (libFuzzer ends by exit()).
    static const std::string folder = e.folder;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    CreateLogFile("/dev/null");
    g_DataVersion = kCurrentDataVersion;
    g_bStripCR = 1;
    FillPictureTable(g_PictureTable);
    e.host = std::make_unique<platform::HeadlessHost>(Script());
    e.playHost = std::make_unique<FuzzPlayHost>(*e.host);
    if (!platform::Startup(*e.host)) return e;
    e.hwnd = platform::OpenMainWindow("Play fuzz");
    // DirectDraw: its blits cost a frame a fraction of Direct3D's shading.
    if (!e.hwnd ||
        !DDInit(0, e.hwnd, 640, 480, 32, 1, 1, 1, 60, 1, g_Surfaces, g_PictureTable, kPictureCount))
      return e;
    // The databases stay as read; each input reads the rest again.
    e.ready = LoadProjectFiles(0);
    DrainMessages();
    return e;
  }();
  return env;
}

#ifdef KV_FUZZ_REPLAY
// The replay file the input is, where the open dialog would have found it;
// it stays served for the playback's restarts, which read it again.
constexpr char kReplayFile[] = "user_data\\rpl4\\fuzz_00.rpl4_744";
constexpr int kPlayMode = 3;
constexpr int kTitleChoice = 4;

bool LoadProject(const uint8_t* data, size_t size) {
  if (!LoadProjectSettings(0) || !LoadWorldMapAndCommonPalette()) return false;
  os::SetMemoryFileContents(kReplayFile, std::string(reinterpret_cast<const char*>(data), size));
  if (!ReadReplayForPlay(kReplayFile)) return false;
  g_StageData.g_StagePath = kReplayFile;
  return true;
}
#else
constexpr int kPlayMode = 2;
constexpr int kTitleChoice = 3;

// The project's files as the player reads them, the input standing for one.
bool LoadProject(const uint8_t* data, size_t size) {
  const int file = size ? data[0] % kvfuzz_play::kInputFiles : kvfuzz_play::kStageInput;
  const std::string bytes = size ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
  os::SetMemoryFileContents(kvfuzz_play::StoredPath(file), bytes);
  const bool loaded = LoadProjectSettings(0) && LoadWorldMapAndCommonPalette() &&
                      LoadStageForPlay(kvfuzz_play::kStage, 1, &g_StageDataCopy);
  os::SetMemoryFileContents("", "");
  return loaded;
}
#endif

void Play(Env& env) {
  g_StageDataCopy.m_bLoaded = 1;
  FuzzPlayHost& playHost = *env.playHost;
  playHost.Restart();
  // The scene manager's shared values, as the title leaves them for a stage-file play.
  auto manager = std::make_unique<cGameManager>();
  manager->m_nScene = kSceneGame;
  manager->m_nPrevScene = kSceneTitle;
  manager->m_nPlayMode = kPlayMode;
  manager->m_nTitleChoice = kTitleChoice;
  manager->m_nFadeSpeed = 32;
  g_pGameScene = new cGameScene(*manager, playHost);
  env.host->BeginFrame(0);
  DDBeginScene();
  while (playHost.presented() < kFrames && !ClosePending(env.hwnd)) {
    if (!g_InputRecords.empty()) playHost.PollInput(g_InputRecords[0]);
    g_pGameScene->Frame();
    playHost.Present();
    if (playHost.closed() || manager->m_nScene != kSceneGame) break;
  }
  delete g_pGameScene;
  g_pGameScene = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Env& env = Setup();
  if (!env.ready) __builtin_trap();  // the project itself must load
  ProjectFolder in(env.folder);
  env.host->input().ReleaseAllKeys();
  if (LoadProject(data, size) && !ClosePending(env.hwnd)) Play(env);
  os::SetMemoryFileContents("", "");
  DrainMessages();
  env.host->boxes().Clear();
  return 0;
}
