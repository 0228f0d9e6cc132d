// play_harness: runs the play of one stage headless and writes a trace of it.
// The same project, stage, seed and input script give the same trace.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "core/log.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/surface_data.h"
#include "platform/host/headless_host.h"
#include "platform/host/startup.h"
#include "platform/input/input_state.h"
#include "platform/input/virtual_keys.h"
#include "play/game_scene.h"
#include "play/objects/player.h"
#include "play/play_host.h"
#include "project/database_set.h"
#include "project/project_load.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/harness/coverage.h"
#include "shell/harness/object_lines.h"

namespace {

// Printed to standard output for --help and to standard error after a bad option or script. It
// repeats the defaults held in Options and the layouts written by the trace code, so a change to
// either has to be made here too.
const char kUsage[] =
    "usage: play_harness [options]\n"
    "Plays one stage of the game project in the current folder headless and\n"
    "writes a trace: one line per frame, \"F <frame> step=<s> sub=<n> play=<m>\n"
    "latch=<l> h=<state hash> hero=<x>,<y> v=<vx>,<vy> fall=<f> dead=<d> time=<t>\n"
    "view=<x>,<y>\", and event lines \"E <frame> <text>\" (sounds,\n"
    "music, waits, closes, deaths, command starts, lives in stock, boxes shown).\n"
    "  --project DIR     the game project's folder (default: current folder); the\n"
    "                    files of the other options are named from the current one\n"
    "  --stage PATH      stored path of the stage (default data\\stg4\\Test.stg4)\n"
    "  --seed N          the clock's time at set-up: the stage seed (default 1)\n"
    "  --frames N        frames to present (default 300)\n"
    "  --input FILE      the scripted input (below)\n"
    "  --trace FILE      where the trace goes (default: standard output)\n"
    "  --frame-hash      also \"P <frame> <hash>\" of every presented back buffer\n"
    "  --render-off      advance play only: nothing drawn or presented (the frames\n"
    "                    still count); not with --frame-hash\n"
    "  --wait F:N        a plain game wait of N frames after play frame F\n"
    "  --fade N          fade speed (default 32; 0 ends fades at once)\n"
    "  --story           play the stage as a story stage (default: a stage file)\n"
    "  --lives N         lives a play starts with (default 0: the first death is\n"
    "                    the last; 999999 unlimited)\n"
    "  --objects         every live object and the changed variables (below)\n"
    "  --state-lines     also \"S <play frame> w=<hash> <hero fields>\" once per play\n"
    "                    frame that took input: the running stage alone (no steps,\n"
    "                    menus or waits), comparable between a live run and its\n"
    "                    replay, and with pauses added\n"
    "  --record FILE     record the play (the project's replay switch on) and write\n"
    "                    the attempt being played when the frames end as a replay file\n"
    "  --replay FILE     play the replay file back (its stage, seed, save data and\n"
    "                    input; --stage, --lives and the input script are not used)\n"
    "  --coverage FILE   write the kinds the run reached, a line per category:\n"
    "                    \"<category> <kind> ...\", then \"missing <category> <kind> ...\"\n"
    "                    for the kinds it never reached. Categories: flow (command\n"
    "                    kinds 1-39), item (item command kinds 1-24), move (the\n"
    "                    movement commands 2-8), shotmove (a fired shot's movement\n"
    "                    0-9), formation (a shot command's formation 0-5),\n"
    "                    charaeffect (1-16) and screeneffect (0-13) (the kinds of the\n"
    "                    effects that ran). Loops count when they are expanded.\n"
    "Input script: one event a line, '#' starts a comment:\n"
    "  <frame> down <KEY>      key pressed before frame <frame> is drawn\n"
    "  <frame> up <KEY>        key released\n"
    "  <frame> press <KEY> [N] pressed for N frames (default 1)\n"
    "KEY: SPACE Z X C V A S D F LEFT RIGHT UP DOWN F1 F2 F3 RETURN, or a number\n"
    "(a virtual-key code). Frames count presented frames, 0 first, waits included.\n"
    "With --objects the F line ends in the hero's \" x=<x> y=<y> v=<vx>,<vy> hp=<hp> sp=<sp> face=<f> "
    "inv=<i>\n"
    "imm=<key>:<left>,...\" (face 1 right; inv: invincible sub-steps left; imm: the\n"
    "per-attacker immunities, \"-\" for none), and after it come:\n"
    "  O <frame> <list> <index> key=<k> x=<x> y=<y> v=<vx>,<vy> face=<f> hp=<hp>\n"
    "    sp=<sp> dead=<0|1> act=<a> hit=<l><r><t><b>\n"
    "      one per live object, lists in the order chara, item, shot, effect, each\n"
    "      in list order:\n"
    "      k the placement key or serial, x/y the top-left corner in dots, v the\n"
    "      speed in dots per sub-step, act activated (items: appeared), hit the\n"
    "      block contacts left, right, top, bottom; \"-\" where the object has no\n"
    "      such field. Numbers with a fraction are written exactly: the shortest\n"
    "      text that reads back as the same double. A shot line (list \"shot\": shots\n"
    "      and swords; act appeared) ends in \" owner=<k> kind=shot|sword\" (k the\n"
    "      key of the one that made it); an effect line (list \"effect\": effects\n"
    "      played at a place, such as hit sparks) has key, v, face and act \"-\"\n"
    "      and ends in \" number=<n> size=<w>x<h>\" (the Effect entry, drawn size).\n"
    "  V <frame> <name>=<value>\n"
    "      each variable that changed in the frame: stage[i], common[i], score,\n"
    "      total_score, total_time_left, total_clear_time, total_hp, total_sp.\n"
    "Exit status: 0, 1 when the run could not start, 2 when play closed the program.\n";

// Gives the virtual-key code of a script's key name, or -1 when there is none. Names are tried
// first, then single capital letters, then numbers; names and letters are case-sensitive.
int KeyCode(const std::string& name) {
  static const std::map<std::string, int> keys = {
      {"SPACE", VK_SPACE}, {"LEFT", VK_LEFT}, {"RIGHT", VK_RIGHT}, {"UP", VK_UP},        {"DOWN", VK_DOWN},
      {"F1", VK_F1},       {"F2", VK_F2},     {"F3", VK_F3},       {"RETURN", VK_RETURN}};
  auto it = keys.find(name);
  if (it != keys.end()) return it->second;
  // The virtual-key codes of A to Z equal their ASCII codes, so the character itself is the
  // answer.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return name[0];
  char* end = nullptr;
  // Base 0 also accepts hexadecimal, so 0x20 and 32 both mean the space bar. A single digit is
  // taken as a code and not as that digit's key: "5" gives 5. The whole word has to be a number
  // from 1 to 255.
  long n = std::strtol(name.c_str(), &end, 0);
  if (end && *end == 0 && n > 0 && n < 256) return int(n);
  return -1;
}

// Appends the file's events to the script in file order. It stops at the first bad line and names
// it in error; events of the lines before it are already in the script by then, so a false return
// means the script is not to be used.
bool ReadScript(const std::string& path, platform::HeadlessScript& script, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    long long frame = 0;
    std::string verb, key;
    // Blank lines and lines holding just a comment end here, since they yield no number. So does
    // any other line that does not start with one.
    if (!(words >> frame)) continue;
    long long count = 1;
    // Negative frames are refused here because the number is cast to an unsigned one below, where
    // -1 would become a huge frame.
    if (!(words >> verb >> key) || frame < 0) {
      error = path + ":" + std::to_string(lineNo) + ": expected <frame> down|up|press <KEY>";
      return false;
    }
    const int vk = KeyCode(key);
    if (vk < 0) {
      error = path + ":" + std::to_string(lineNo) + ": unknown key " + key;
      return false;
    }
    if (verb == "down" || verb == "up") {
      script.keys.push_back({uint64_t(frame), vk, verb == "down"});
    } else if (verb == "press") {
      // Without a count the stream is already at its end and count stays 1; a word that is no
      // number sets it to 0, which the next line raises to 1.
      words >> count;
      if (count < 1) count = 1;
      script.keys.push_back({uint64_t(frame), vk, true});
      // The release falls on the first frame the key is no longer held: "10 press Z 3" is down at
      // 10 and up at 13, so frames 10, 11 and 12 have it pressed.
      script.keys.push_back({uint64_t(frame + count), vk, false});
    } else {
      error = path + ":" + std::to_string(lineNo) + ": unknown action " + verb;
      return false;
    }
  }
  return true;
}

// The play host of the harness: requests are recorded, the clock is the
// given seed, frames are presented and counted, keys follow the script.
class HarnessPlayHost : public cPlayHost {
 public:
  // The host and the trace file remain the caller's: they are used here but not closed, and must
  // stay usable for as long as play can call in.
  HarnessPlayHost(platform::HeadlessHost& host, FILE* trace, uint32_t seed, bool frameHashes, bool renderOff)
      : host_(host), trace_(trace), seed_(seed), frameHashes_(frameHashes), renderOff_(renderOff) {}

  // Only notes the request. The frame that asked for the close still gets its trace lines and is
  // presented; main tests closed() after that and leaves its loop.
  void PostClose() override {
    closed_ = true;
    Event("close");
  }
  void RequestSe(int32_t number) override { Event("se " + std::to_string(number)); }
  void RequestMusic(int32_t slot, int32_t number) override {
    Event("bgm " + std::to_string(slot) + " " + std::to_string(number));
  }
  void SaveReplay(int32_t previous) override { Event("save replay " + std::to_string(previous)); }
  // The request goes into the trace and is answered with success, but no other stage is started
  // here.
  bool StartGameAtStage(const std::string& path, int32_t latest) override {
    Event("restart stage " + path + " " + std::to_string(latest));
    return true;
  }
  // A fixed answer in place of a real clock: time read through this host is the same in each run
  // with the same seed.
  uint32_t Time() override { return seed_; }
  // Ends the current frame and opens the next one. The frame number moves on in between, so a
  // trace line written before this call carries the number of the frame just made, and one written
  // after it the number of the next.
  bool Present() override {
    if (renderOff_) {
      // The frame passes as a presented one would, without its pixels.
      DDEndScene();
      host_.frameClock().FramePresented();
    } else {
      DDFlip(60);
    }
    // Written before the number is raised, so the P line has the same number as the frame's F
    // line. The count test keeps last() from being asked before any frame was kept.
    if (frameHashes_ && host_.frames().count() > 0) {
      std::fprintf(trace_, "P %" PRIu64 " %016" PRIx64 "\n", presented_, host_.frames().last());
    }
    ++presented_;
    // The next frame's scripted keys are applied under its new number before play runs it. main
    // does the same for frame 0, which no earlier Present prepares.
    host_.BeginFrame(presented_);
    DDBeginScene();
    return true;
  }
  void Event(const std::string& text) override {
    // Boxes shown before this event are written first, so the trace keeps the order in which
    // things happened.
    TraceBoxes();
    std::fprintf(trace_, "E %" PRIu64 " %s\n", presented_, text.c_str());
  }
  // "E <frame> box <text>" for each box shown since the last call (or since
  // SkipBoxes), one line each.
  void TraceBoxes() {
    const auto boxes = host_.boxes().Boxes();
    for (size_t i = boxesSeen_; i < boxes.size(); ++i) {
      // Works on a copy of the text. Line breaks become spaces because the trace is read line by
      // line and a box must stay on its one line.
      std::string text = boxes[i].utf8Text;
      for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
      std::fprintf(trace_, "E %" PRIu64 " box %s\n", presented_, text.c_str());
    }
    boxesSeen_ = std::max(boxesSeen_, boxes.size());
  }
  // Boxes of the start (before the first frame) stay out of the trace.
  void SkipBoxes() { boxesSeen_ = host_.boxes().Boxes().size(); }

  uint64_t presented() const { return presented_; }
  bool closed() const { return closed_; }

 private:
  platform::HeadlessHost& host_;
  FILE* trace_;
  uint32_t seed_;
  bool frameHashes_;
  bool renderOff_;
  // The number of the frame now being made, which equals how many have been presented so far.
  // Trace lines and scripted keys both go by it.
  uint64_t presented_ = 0;
  bool closed_ = false;
  size_t boxesSeen_ = 0;
};

// What the command line asked for. An empty path means the option was not given, and a negative
// waitAt means no wait is inserted.
struct Options {
  std::string project;
  std::string stage = "data\\stg4\\Test.stg4";
  uint32_t seed = 1;
  uint64_t frames = 300;
  std::string input, trace;
  bool frameHash = false;
  bool renderOff = false;
  long long waitAt = -1;
  int waitFrames = 0;
  int fade = 32;
  bool story = false;
  int32_t lives = 0;
  bool objects = false;
  std::string record, replay;
  bool stateLines = false;
  std::string coverage;
};

// Fills o from the arguments, left to right, so a repeated option keeps its last value. On false,
// error holds the reason and o may be partly filled.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it as an option. The argument is taken whatever it looks like: "--input --story" names a
    // file called --story.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--project") {
      if (!value(o.project)) return false;
    } else if (a == "--stage") {
      if (!value(o.stage)) return false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      // Base 0 accepts hexadecimal as well, so 0x10 is seed 16.
      o.seed = uint32_t(std::strtoul(v.c_str(), nullptr, 0));
    } else if (a == "--frames") {
      if (!value(v)) return false;
      o.frames = std::strtoull(v.c_str(), nullptr, 0);
    } else if (a == "--input") {
      if (!value(o.input)) return false;
    } else if (a == "--trace") {
      if (!value(o.trace)) return false;
    } else if (a == "--frame-hash") {
      o.frameHash = true;
    } else if (a == "--render-off") {
      o.renderOff = true;
    } else if (a == "--wait") {
      if (!value(v)) return false;
      // "120:30" means 30 frames of waiting after play frame 120. Both numbers are required, and a
      // wait of 0 frames is accepted.
      if (std::sscanf(v.c_str(), "%lld:%d", &o.waitAt, &o.waitFrames) != 2 || o.waitFrames < 0) {
        error = "--wait takes F:N";
        return false;
      }
    } else if (a == "--fade") {
      if (!value(v)) return false;
      o.fade = std::atoi(v.c_str());
    } else if (a == "--story") {
      o.story = true;
    } else if (a == "--objects") {
      o.objects = true;
    } else if (a == "--state-lines") {
      o.stateLines = true;
    } else if (a == "--record") {
      if (!value(o.record)) return false;
    } else if (a == "--replay") {
      if (!value(o.replay)) return false;
    } else if (a == "--coverage") {
      if (!value(o.coverage)) return false;
    } else if (a == "--lives") {
      if (!value(v)) return false;
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // The empty text needs its own test: strtol leaves end at the terminator for it, which looks
      // like a fully read number. Base 10 makes "010" ten lives, not eight.
      if (v.empty() || *end != 0 || n < 0 || n > kUnlimitedLives) {
        error = "--lives takes 0 to 999999";
        return false;
      }
      o.lives = static_cast<int32_t>(n);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // Tested after the loop so that the two options clash in either order.
  if (o.renderOff && o.frameHash) {
    error = "--frame-hash needs the frames drawn: not with --render-off";
    return false;
  }
  return true;
}

// Replaces the file's content. A failed open leaves the stream in a failed state through the write
// and the flush, so the one result covers opening, writing and flushing.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  // Looked for ahead of the real parsing, so help is shown even when another argument is wrong.
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  Options o;
  std::string error;
  platform::HeadlessScript script;
  script.frames = 0;
  // The script is read while the caller's folder is still the current one, and only once the
  // options have parsed.
  if (!ParseOptions(argc, argv, o, error) || (!o.input.empty() && !ReadScript(o.input, script, error))) {
    std::fprintf(stderr, "play_harness: %s\n%s", error.c_str(), kUsage);
    return 1;
  }
  FILE* trace = stdout;
  // Opened before the change of folder, so a relative name is taken from where the caller stood.
  if (!o.trace.empty() && !(trace = std::fopen(o.trace.c_str(), "w"))) {
    std::fprintf(stderr, "play_harness: cannot write %s\n", o.trace.c_str());
    return 1;
  }
  // The project folder becomes the current one: the files named go where
  // the caller meant, as the trace does.
  for (std::string* path : {&o.coverage, &o.record, &o.replay})
    if (!path->empty()) *path = std::filesystem::absolute(*path).string();
  // A run whose counts could not be kept is not started.
  if (!o.coverage.empty() && !WriteText(o.coverage, "")) {
    std::fprintf(stderr, "play_harness: cannot write %s\n", o.coverage.c_str());
    return 1;
  }
  if (!o.project.empty() && chdir(o.project.c_str()) != 0) {
    std::fprintf(stderr, "play_harness: no project folder %s\n", o.project.c_str());
    return 1;
  }
  CreateLogFile("Report_Harness.txt");
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;
  FillPictureTable(g_PictureTable);

  platform::HeadlessHost host(script);
  HarnessPlayHost playHost(host, trace, o.seed, o.frameHash, o.renderOff);
  // Stands for "could not start" until the scene is set up, so each failure on the way there
  // leaves with 1 and needs no assignment of its own.
  int rc = 1;
  if (platform::Startup(host)) {
    HWND hwnd = platform::OpenMainWindow("Play harness");
    const bool playback = !o.replay.empty();
    std::string why;
    // Each step runs only when those before it succeeded: window, drawing, project files, then the
    // stage. A replay brings its own stage and save data, so it takes the place of the stage load
    // and fills both stage copies and g_SaveData.
    if (hwnd && DDInit(1, hwnd, 640, 480, 32, 1, 1, 1, 60, 1, g_Surfaces, g_PictureTable, kPictureCount) &&
        LoadProjectFiles(0) &&
        (playback ? g_Replay.ReadReplayFile(o.replay, g_StageData, g_StageDataCopy, g_SaveData, &why)
                  : LoadStageForPlay(o.stage, 1, &g_StageDataCopy) != 0)) {
      g_StageDataCopy.m_bLoaded = 1;
      if (playback) g_StageData.g_StagePath = o.replay;
      // As the player starts Direct3D: the mirrored and derived pictures draw
      // from their sources' textures (unlinked, they have none and draw nothing).
      if (lpDTCon) LinkDerivedSurfaces();
      BuildAnimeFrameTables(g_AnimeFrameTables);
      BuildEffectFrameTables(g_EffectFrameTables);
      // As start-up prepares them: without these a character or screen
      // effect reads an empty table and play closes.
      BuildCharaEffectTables(g_CharaEffectAnims, g_CharaEffectAnimsRev);
      BuildScrEffectTables(g_ScreenEffectAnims, g_ScreenEffectAnimsRev);
      // Set before the scene is made. In playback the replay has already filled the save data,
      // which --lives must not overwrite.
      if (!playback) g_SaveData.m_nStartLives = o.lives;
      if (!o.record.empty()) g_SystemData.m_bReplayRecording = 1;
      // The scene manager's shared values, as the title leaves them for a
      // stage-file play or a new story.
      auto manager = std::make_unique<cGameManager>();  // holds no scene: the harness owns this one
      manager->m_nScene = kSceneGame;
      manager->m_nPrevScene = kSceneTitle;
      // Playback is tested first, so --story has no effect together with --replay. The mode and
      // the title choice below are chosen by the same tests and have to stay in step: 3 with 4, 0
      // with 0, 2 with 3.
      manager->m_nPlayMode = playback ? 3 : o.story ? 0 : 2;
      manager->m_nTitleChoice = playback ? 4 : o.story ? 0 : 3;
      manager->m_nFadeSpeed = o.fade;
      // Counting starts before the scene sets its characters up: their
      // flows' loops are expanded then.
      std::unique_ptr<cCoverage> coverage;
      if (!o.coverage.empty()) coverage = std::make_unique<cCoverage>();
      g_pGameScene = new cGameScene(*manager, playHost);
      cGameScene& scene = *g_pGameScene;
      scene.m_Run.m_bRenderOff = o.renderOff ? 1 : 0;
      playHost.SkipBoxes();
      // Opens frame 0: its scripted keys are applied and drawing begins, as Present does for each
      // later frame.
      host.BeginFrame(0);
      DDBeginScene();
      bool waited = false;
      int64_t lives = -1;  // known from the first frame on, which enters the scene
      // Made after the scene because it takes its first snapshot at once; the first lines are
      // therefore changes since this point.
      cVariableWatch watch(scene);
      // No play frame has this number, so the first one, even frame 0, gets its state line.
      int32_t lastPlayFrame = -1;
      rc = 0;
      // Counts presented frames, not turns of the loop: a wait presents frames of its own, so one
      // turn can move the number on by more than one.
      while (playHost.presented() < o.frames) {
        // As the player's frame loop: a close waiting for the window (a bad
        // index posts one) ends the frames before the next one runs.
        MSG pending;
        if (PeekMessage(&pending, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) {
          playHost.Event("close");
          rc = 2;
          break;
        }
        if (!g_InputRecords.empty()) playHost.PollInput(g_InputRecords[0]);
        scene.Frame();
        if (coverage) coverage->ObserveFrame(&scene.m_Run);
        playHost.TraceBoxes();
        // The first turn only remembers the stock, so the starting value is not reported. After
        // that a drop from 3 to 2 writes "lives 2".
        if (lives >= 0 && lives != g_SaveData.m_nLives)
          playHost.Event("lives " + std::to_string(g_SaveData.m_nLives));
        lives = g_SaveData.m_nLives;
        // Written after the frame ran and before it is presented, so it shows the state that the
        // frame's picture was made from. Events raised while the frame ran stand above it in the
        // trace; object, variable and hash lines follow below.
        std::fprintf(trace, "F %" PRIu64 " step=%d sub=%d play=%d latch=%d h=%016" PRIx64 "%s%s\n",
                     playHost.presented(), scene.m_nStep, scene.m_nSubStep, scene.m_Run.m_nFrame,
                     scene.m_Run.m_bKeyLatch.load(), PlayStateHash(scene), HeroFields(scene).c_str(),
                     o.objects ? HeroObjectFields().c_str() : "");
        // The play frame number stands still while play does not advance, so comparing it with the
        // last one gives a single line per play frame. The line is labelled with that number
        // instead of the presented one, which pauses would shift.
        if (o.stateLines && scene.m_nStep == kGameStepPlay && scene.m_Run.m_nFrame != lastPlayFrame) {
          lastPlayFrame = scene.m_Run.m_nFrame;
          std::fprintf(trace, "S %d w=%016" PRIx64 "%s%s\n", scene.m_Run.m_nFrame, PlayWorldHash(scene),
                       HeroFields(scene).c_str(), HeroObjectFields().c_str());
        }
        if (o.objects) {
          std::fputs(ObjectLines(playHost.presented(), &scene.m_Run).c_str(), trace);
          std::fputs(watch.Lines(playHost.presented()).c_str(), trace);
        }
        // The flag is needed because the play frame can still have this number in later turns, or
        // reach it again when play starts over; without it the wait would run each time.
        if (!waited && o.waitAt >= 0 && scene.m_nStep == kGameStepPlay && scene.m_Run.m_nFrame == o.waitAt) {
          waited = true;
          scene.m_GameWait.Set(0, 0, o.waitFrames, 0);
          scene.RunGameWait(false);
        }
        playHost.Present();
        if (playHost.closed()) {
          rc = 2;
          break;
        }
        // Play has asked for another scene. The harness runs just this one, so the frames end
        // here, with exit status 0.
        if (manager->m_nScene != kSceneGame) {
          playHost.Event("scene " + std::to_string(manager->m_nScene));
          break;
        }
      }
      // Done however the loop ended, so a run closed by play still leaves its replay. A failed
      // write turns the status into 1, even where it was 2.
      if (!o.record.empty() &&
          !g_Replay.WriteReplayFile(o.record, g_StageData, g_StageDataCopy, g_ReplaySaveData)) {
        std::fprintf(stderr, "play_harness: cannot write the replay %s\n", o.record.c_str());
        rc = 1;
      }
      // Replaces the empty file made before the run started. The report is taken while the counter
      // still exists; it goes at the end of this block.
      if (coverage && !WriteText(o.coverage, coverage->Report())) {
        std::fprintf(stderr, "play_harness: cannot write %s\n", o.coverage.c_str());
        rc = 1;
      }
      // The scene was given the manager by reference, so it is deleted by hand here, before the
      // manager and the counter are destroyed at the end of the block.
      delete g_pGameScene;
      g_pGameScene = nullptr;
    } else if (!why.empty()) {
      std::fprintf(stderr, "play_harness: the replay %s is refused: %s\n", o.replay.c_str(), why.c_str());
    }
    DDUnInit();
  }
  platform::Shutdown();
  // Standard output was not opened here and is left open; its buffer is flushed when the program
  // exits.
  if (trace != stdout) std::fclose(trace);
  return rc;
}
