// The whole player as a program of its own in a real window (run under a
// virtual X server), steered only by key events sent through the X test
// extension and watched only through the window's pixels and the files it
// writes: from the title a new story, the world map, the first stage played
// to its clear, a save to slot 1 from the map's menu, a quit; then a second
// start continues from that slot and the map is as it was. A picture of
// every step goes to OUTDIR; on a failure the last frame seen is kept there
// as walkthrough_last.png.
//   xvfb-run -a walkthrough_test OUTDIR PLAYER [gtest flags]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "mkproject/make_project.h"
#include "project/save_data.h"
#include "support/fake_desktop.h"
#include "support/png_file.h"

namespace {

std::string g_OutDir = ".";
std::string g_Player;

constexpr int kWidth = 640, kHeight = 480;

void Sleep(int ms) { usleep(useconds_t(ms) * 1000); }

// How long a menu that has just shown is left before the next key.
constexpr int kSettleMs = 250;

// Milliseconds of the monotonic clock.
int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Colours of the demo's screens, in the window's pixels.
constexpr uint32_t kTitleSky = 0xCFE2FFu;     // top band of the title picture
constexpr uint32_t kDirt = 0x965A28u;         // title and stage ground
constexpr uint32_t kStatusBar = 0x2B2B2Bu;    // a stage's status bar
constexpr uint32_t kSky = 0x60A0FFu;          // a stage's sky
constexpr uint32_t kMapBox = 0x1B3693u;       // the map's lives box and its prompt
constexpr uint32_t kMapRowShade = 0x172D7Bu;  // every other row of a slot list
constexpr uint32_t kHeroColours[] = {0x1B8686u, 0xFAC896u, 0x963CC8u};

struct Frame {
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const {
    return pixels.empty() ? 0 : pixels[size_t(y) * kWidth + size_t(x)] & 0xFFFFFFu;
  }
  bool Title() const { return at(10, 10) == kTitleSky && at(5, 470) == kDirt; }
  bool Stage() const { return at(10, 10) == kStatusBar && at(320, 200) == kSky; }
  bool MapPrompt() const {
    return at(600, 20) == kMapBox && at(245, 262) == kMapBox && at(365, 290) == kMapBox;
  }
  // The clear's results over the stage, waiting for a key.
  bool Results() const {
    return at(10, 10) == kStatusBar && at(340, 228) == kMapBox && at(588, 300) == kMapBox;
  }
  bool MapMenu() const { return at(10, 10) == kSky && at(200, 250) == kSky && at(265, 195) == kMapBox; }
  bool SlotList() const { return at(10, 10) == kSky && at(200, 250) != kSky && at(265, 420) == kSky; }
  bool SaveQuestion() const { return at(10, 10) == kSky && at(200, 250) != kSky && at(265, 420) == kMapBox; }
  bool TitleSlotList() const { return Title() && (at(450, 200) == kMapBox || at(450, 200) == kMapRowShade); }
  bool Map() const { return at(600, 20) == kMapBox && !MapPrompt(); }
};

bool IsHeroColour(uint32_t c) {
  return std::find(std::begin(kHeroColours), std::end(kHeroColours), c) != std::end(kHeroColours);
}

// What the hero must jump: a slime (its greens) or spikes (greys) just above
// the ground; a pit shows the sky through the ground.
bool IsObstacleColour(uint32_t c) {
  const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  const bool grey = r == g && g == b && r >= 40 && r <= 230;
  const bool slime = c == 0x3CB43Cu || c == 0x226422u;
  return grey || slime;
}

// The player running in its folder; ended when it has not ended itself.
class PlayerProcess {
 public:
  ~PlayerProcess() { Stop(); }
  bool Start(const std::string& dir) {
    pid_ = fork();
    if (pid_ == 0) {
      // A test killed by its time limit takes the player with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execl(g_Player.c_str(), "player", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid_ > 0;
  }
  pid_t pid() const { return pid_; }
  // True when it ended within `ms`, with its exit status.
  bool WaitExit(int ms, int* status) {
    const int64_t end = NowMs() + ms;
    while (pid_ > 0) {
      const pid_t got = waitpid(pid_, status, WNOHANG);
      if (got == pid_) {
        pid_ = -1;
        return true;
      }
      if (got < 0 || NowMs() > end) return false;
      Sleep(20);
    }
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    int status = 0;
    kill(pid_, SIGTERM);
    if (!WaitExit(5000, &status) && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

// The test's own connection to the X server: the player's window found by
// its process id, given the keyboard, its pixels read back.
class Desktop : public kvtest::FakeDesktop {
 public:
  Desktop() : display_(display()) {
    // A window gone between two requests is a failed grab, not the end of
    // the test program (Xlib's own handler exits).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }

  // The viewable 640x480 window of process `pid` (the topmost, should it
  // have several), given the focus.
  bool FindWindow(pid_t pid) {
    pid_ = pid;
    window_ = 0;
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (pidAtom == None || !XQueryTree(display_, root, &root, &parent, &children, &count)) return false;
    for (unsigned i = count; i-- > 0 && !window_;) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable ||
          a.width != kWidth || a.height != kHeight)
        continue;
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                             &after, &data) == Success &&
          data && items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid)
        window_ = children[i];
      if (data) XFree(data);
    }
    if (children) XFree(children);
    if (!window_) return false;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window_, root, 0, 0, &left_, &top_, &child)) return false;
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    return true;
  }

  // Long enough for a frame to see it, released before a menu repeats it.
  void Press(KeySym sym) {
    Key(sym, true);
    Sleep(90);
    Key(sym, false);
    Sleep(90);
  }

  // The window's pixels as the screen shows them; a window replaced since
  // it was found is found again.
  bool Grab(Frame* frame) {
    if (!window_ && !FindWindow(pid_)) return false;
    const Window root = DefaultRootWindow(display_);
    // The window may be moved after it first shows.
    Window child = 0;
    if (!XTranslateCoordinates(display_, window_, root, 0, 0, &left_, &top_, &child) && !FindWindow(pid_))
      return false;
    XImage* image = XGetImage(display_, root, left_, top_, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image && FindWindow(pid_))
      image = XGetImage(display_, root, left_, top_, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return false;
    frame->pixels.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      if (image->bits_per_pixel == 32) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * image->bytes_per_line);
        std::copy(row, row + kWidth, frame->pixels.begin() + ptrdiff_t(y) * kWidth);
      } else {
        for (int x = 0; x < kWidth; ++x)
          frame->pixels[size_t(y) * kWidth + size_t(x)] = XGetPixel(image, x, y);
      }
    }
    for (uint32_t& p : frame->pixels) p &= 0xFFFFFFu;
    XDestroyImage(image);
    return true;
  }

 private:
  Display* display_;
  Window window_ = 0;
  int left_ = 0, top_ = 0;
  pid_t pid_ = -1;
};

class WalkthroughTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!last_.pixels.empty() && HasFailure()) Save("walkthrough_last", last_);
  }

  void Save(const std::string& name, const Frame& frame) {
    EXPECT_TRUE(kvtest::WriteRgbPng(g_OutDir + "/" + name + ".png", frame.pixels, kWidth, kHeight)) << name;
  }

  // Polls the window until `ready` holds; false after `ms`.
  bool WaitFor(const std::function<bool(const Frame&)>& ready, int ms) {
    const int64_t end = NowMs() + ms;
    while (NowMs() < end) {
      if (desktop_.Grab(&last_) && ready(last_)) return true;
      Sleep(15);
    }
    return false;
  }

  // The player started in the game folder, its window found and focused.
  bool StartPlayer(PlayerProcess& player) {
    if (!player.Start(game_)) return false;
    const int64_t end = NowMs() + 15000;
    while (NowMs() < end) {
      if (desktop_.FindWindow(player.pid())) return true;
      Sleep(50);
    }
    return false;
  }

  // Runs right through the stage, jumping whatever is just ahead, until the
  // world map shows again; deaths only restart the stage. False after `ms`.
  bool PlayStageToItsClear(int ms) {
    const int64_t end = NowMs() + ms;
    int64_t jumpEnd = 0;
    bool jumping = false;
    desktop_.Key(XK_Right, true);
    desktop_.Key(XK_x, true);  // run
    bool cleared = false, resultsSeen = false;
    const int64_t pictureAt = NowMs() + 1300;  // the hero among the first slime, the bricks and the pit
    bool pictured = false;
    while (NowMs() < end) {
      if (!desktop_.Grab(&last_)) break;
      if (!pictured && NowMs() >= pictureAt && last_.Stage()) {
        Save("walkthrough_running", last_);
        pictured = true;
      }
      if (last_.Map()) {
        cleared = true;
        break;
      }
      if (last_.Results()) {
        desktop_.Key(XK_z, false);
        desktop_.Key(XK_x, false);
        desktop_.Key(XK_Right, false);
        jumping = false;
        if (!resultsSeen) Save("walkthrough_clear", last_);
        resultsSeen = true;
        Sleep(200);
        desktop_.Press(XK_z);
        continue;
      }
      if (jumping && NowMs() >= jumpEnd) {
        desktop_.Key(XK_z, false);
        jumping = false;
      }
      if (!jumping && last_.Stage() && ShouldJump(last_)) {
        // A short press: the jump stays under the bricks above the ground.
        desktop_.Key(XK_z, true);
        jumping = true;
        jumpEnd = NowMs() + 130;
        ++jumps_;
      }
      Sleep(4);
    }
    desktop_.Key(XK_z, false);
    desktop_.Key(XK_x, false);
    desktop_.Key(XK_Right, false);
    return cleared && resultsSeen;
  }

  // The hero on the ground with a pit, a slime or spikes at most a little
  // ahead of it. An obstacle is a few columns wide: the goal's thin pole is
  // not one.
  static bool ShouldJump(const Frame& f) {
    int left = kWidth, right = -1, bottom = -1;
    for (int y = 300; y < 418; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (IsHeroColour(f.at(x, y))) {
          left = std::min(left, x);
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
    if (right < 0 || bottom < 410) return false;
    constexpr int kObstacleWidth = 6;
    int ahead = kWidth, run = 0;
    for (int x = left; x < kWidth && ahead == kWidth; ++x) {
      if (f.at(x, 430) == kSky) ahead = x;
      bool column = false;
      for (int y = 398; y < 416 && !column; ++y) column = x > right && IsObstacleColour(f.at(x, y));
      run = column ? run + 1 : 0;
      if (run == kObstacleWidth) ahead = std::min(ahead, x - kObstacleWidth + 1);
    }
    return ahead - right <= 24;
  }

  static void SetUpTestSuite() {}

  std::string SlotFile(int slot) const {
    return game_ + "/user_data/story/Story0" + std::to_string(slot + 1) + ".dat";
  }

  // From the world map: its menu, "セーブ", the slot (0 from the top; the
  // list opens on the slot last used), "セーブする", and back to the map.
  // Each menu is given a moment after it shows before the next key: a key
  // that comes while a window is still opening can be lost on a busy machine.
  bool SaveFromTheMap(int slot) {
    desktop_.Press(XK_x);
    if (!WaitFor([](const Frame& f) { return f.MapMenu(); }, 15000)) return Failed("no map menu");
    Sleep(kSettleMs);
    desktop_.Press(XK_z);
    if (!WaitFor([](const Frame& f) { return f.SlotList(); }, 15000)) return Failed("no save slots");
    Sleep(kSettleMs);
    for (int i = 0; i < slot; ++i) desktop_.Press(XK_Down);
    desktop_.Press(XK_z);
    if (!WaitFor([](const Frame& f) { return f.SaveQuestion(); }, 15000)) return Failed("no save question");
    Sleep(kSettleMs);
    desktop_.Press(XK_Up);
    desktop_.Press(XK_z);
    const std::string file = SlotFile(slot);
    if (!WaitFor([&](const Frame& f) { return f.SlotList() && std::filesystem::exists(file); }, 15000))
      return Failed("no file " + file);
    Save("walkthrough_saved" + std::to_string(slot + 1), last_);
    Sleep(kSettleMs);
    desktop_.Press(XK_x);
    if (!WaitFor([](const Frame& f) { return f.MapMenu(); }, 15000))
      return Failed("no map menu after the save");
    Sleep(kSettleMs);
    desktop_.Press(XK_x);
    return WaitFor([](const Frame& f) { return f.Map(); }, 15000) || Failed("no map after the menu");
  }

  static bool Failed(const std::string& why) {
    ADD_FAILURE() << why;
    return false;
  }

  static bool ReadSlot(const std::string& path, cSaveData* data) {
    g_DataVersion = kCurrentDataVersion;
    data->ResetProgress();
    return data->LoadOwnFile(path) == cDataRecord::eOwnFile::kLoaded;
  }

  // The story's state in a slot, without the slot's number and time.
  static std::string Where(const cSaveData& d) {
    std::string s = "map " + std::to_string(d.m_nMapX) + "," + std::to_string(d.m_nMapY) + " facing " +
                    std::to_string(d.m_nMapState) + " lives " + std::to_string(d.m_nLives) + " total " +
                    std::to_string(d.m_nTotalScore) + " best " + std::to_string(d.m_nBestTotal) + " stage " +
                    std::to_string(d.m_nStage) + " switches";
    for (int32_t v : d.m_Switches) s += " " + std::to_string(v);
    s += " variables";
    for (int32_t v : d.m_Variables) s += " " + std::to_string(v);
    s += " bests";
    for (const auto& b : d.m_BestScores) s += " " + b.m_strKey + "=" + std::to_string(b.m_nScore);
    return s;
  }

  static size_t DifferingPixels(const Frame& a, const Frame& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
  }

  Desktop desktop_;
  Frame last_;
  std::string game_ = g_OutDir + "/walkthrough_game";
  int jumps_ = 0;
};

TEST_F(WalkthroughTest, ANewStoryClearedSavedAndContinued) {
  ASSERT_FALSE(g_Player.empty()) << "usage: walkthrough_test OUTDIR PLAYER";
  ASSERT_TRUE(desktop_.usable()) << "no X display with the test extension";
  std::filesystem::remove_all(game_);
  mkproject::ProjectReport report;
  ASSERT_TRUE(mkproject::MakeProject(game_, {}, &report)) << report.error;

  Frame mapBefore;
  {
    PlayerProcess player;
    ASSERT_TRUE(StartPlayer(player)) << "no player window";
    ASSERT_TRUE(WaitFor([](const Frame& f) { return f.Title(); }, 10000)) << "no title";
    Save("walkthrough_title", last_);
    Sleep(kSettleMs);
    desktop_.Press(XK_z);  // はじめから
    ASSERT_TRUE(WaitFor([](const Frame& f) { return f.Map(); }, 10000)) << "no world map";
    Save("walkthrough_map_start", last_);
    // Two cells east along the road: the first stage, whose prompt opens.
    Sleep(kSettleMs);
    desktop_.Press(XK_Right);
    desktop_.Press(XK_Right);
    ASSERT_TRUE(WaitFor([](const Frame& f) { return f.MapPrompt(); }, 15000)) << "no stage prompt";
    Sleep(kSettleMs);
    desktop_.Press(XK_Up);  // ステージに挑む
    desktop_.Press(XK_z);
    ASSERT_TRUE(WaitFor([](const Frame& f) { return f.Stage(); }, 10000)) << "no stage";
    Save("walkthrough_stage", last_);
    ASSERT_TRUE(PlayStageToItsClear(45000)) << "the stage was not cleared (" << jumps_ << " jumps)";
    Save("walkthrough_map_cleared", last_);
    ASSERT_TRUE(SaveFromTheMap(0)) << "the save to slot 1 failed";
    mapBefore = last_;
    Save("walkthrough_map_saved", mapBefore);
    desktop_.Press(XK_Escape);
    int status = -1;
    ASSERT_TRUE(player.WaitExit(10000, &status)) << "Esc did not close the player";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
  }

  {
    PlayerProcess player;
    ASSERT_TRUE(StartPlayer(player)) << "no player window the second time";
    ASSERT_TRUE(WaitFor([](const Frame& f) { return f.Title(); }, 10000)) << "no title the second time";
    Sleep(kSettleMs);
    desktop_.Press(XK_Down);  // つづきから
    desktop_.Press(XK_z);
    ASSERT_TRUE(WaitFor([](const Frame& f) { return f.TitleSlotList(); }, 15000)) << "no slot list";
    Save("walkthrough_slots", last_);
    Sleep(kSettleMs);
    desktop_.Press(XK_z);  // slot 1
    ASSERT_TRUE(WaitFor([](const Frame& f) { return f.Map(); }, 10000)) << "no map after the continue";
    // The same map: the hero where it stood, the stage marked cleared, the
    // lives. Its walk has two pictures, so it may take a moment to match.
    const bool same = WaitFor([&](const Frame& f) { return f.pixels == mapBefore.pixels; }, 3000);
    Save("walkthrough_map_continued", last_);
    EXPECT_TRUE(same) << DifferingPixels(mapBefore, last_) << " pixels differ from the map before the quit";
    // What the continue loaded, saved again to slot 2.
    ASSERT_TRUE(SaveFromTheMap(1)) << "the save to slot 2 failed";
    desktop_.Press(XK_Escape);
    int status = -1;
    ASSERT_TRUE(player.WaitExit(10000, &status)) << "Esc did not close the player the second time";
  }

  cSaveData first, again;
  ASSERT_TRUE(ReadSlot(SlotFile(0), &first));
  ASSERT_TRUE(ReadSlot(SlotFile(1), &again));
  EXPECT_EQ(first.m_nMapX, 9);
  EXPECT_EQ(first.m_nMapY, 7);
  ASSERT_GT(first.m_Switches.size(), 1u);
  EXPECT_NE(first.m_Switches[1], 0) << "the first stage is not marked cleared";
  EXPECT_EQ(Where(first), Where(again));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc >= 2) g_OutDir = argv[1];
  if (argc >= 3) g_Player = argv[2];
  // The player starts in the game folder: both paths from here.
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) {
    if (g_OutDir.front() != '/') g_OutDir = std::string(cwd) + "/" + g_OutDir;
    if (!g_Player.empty() && g_Player.front() != '/') g_Player = std::string(cwd) + "/" + g_Player;
  }
  return RUN_ALL_TESTS();
}
