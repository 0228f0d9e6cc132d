// Stage play in a real window (run under a virtual X server): the player
// starts the demo project's first stage, the frame it shows is taken and
// saved as OUTDIR/window_play.png, and real key presses sent through the X
// server's test extension steer the hero, whose position is read between
// frames while the game thread waits for the main thread.
//   xvfb-run -a window_play_test OUTDIR [gtest flags]
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "demo_player_run.h"
#include "fake_keyboard.h"
#include "mkproject/make_project.h"
#include "platform/host/sdl_host.h"
#include "platform/ui/in_window_provider.h"
#include "play/objects/player.h"
#include "shell/run_player.h"
#include "support/fake_desktop.h"
#include "support/png_file.h"

namespace {

std::string g_OutDir = ".";

// The script, in frames: the stage settles (no start banner in the demo),
// Right is held, the hero stands, then the jump key is tapped and the hero
// is watched until it has landed.
constexpr uint64_t kIdleFrame = 30;
constexpr uint64_t kGrabFrame = 60;
constexpr uint64_t kRightDown = kGrabFrame;
constexpr uint64_t kRightUp = kRightDown + 30;
constexpr uint64_t kStood = kRightUp + 15;
constexpr uint64_t kJumpDown = kStood + 5;
constexpr uint64_t kJumpUp = kJumpDown + 8;
constexpr uint64_t kLanded = kJumpDown + 100;
constexpr uint64_t kLastFrame = kLanded + 2;

// Colours of the demo project's palette.
constexpr uint32_t kSky = 0x60A0FFu;
constexpr uint32_t kGrass = 0x3CB43Cu;
constexpr uint32_t kDirt = 0x965A28u;

// A hero standing on the ground settles within a dot of it from frame to
// frame.
constexpr double kGroundSlack = 1.5;

struct HeroAt {
  bool present = false;
  double x = 0, y = 0;
};

class WindowPlayHost : public platform::SdlHost {
 public:
  void BeginFrame(uint64_t frame) override {
    ++frames;
    const HeroAt hero = Hero();
    if (frame == kIdleFrame) idle = hero;
    if (frame == kGrabFrame) {
      if (ui::DialogScreen* screen = dialogScreen()) screen->LastFrame(&pixels, &width, &height);
      focused = keys.FocusPlayerWindow();
      start = hero;
    }
    if (frame == kRightDown) keys.Key(XK_Right, true);
    if (frame == kRightUp) keys.Key(XK_Right, false);
    if (frame == kStood) stood = hero;
    if (frame == kJumpDown) keys.Key(XK_z, true);
    if (frame == kJumpUp) keys.Key(XK_z, false);
    if (frame > kJumpDown && frame <= kLanded && hero.present) highestY = std::min(highestY, hero.y);
    if (frame == kLanded) landed = hero;
  }
  bool FrameLimitReached(uint64_t presented) override { return presented >= kLastFrame; }

  static HeroAt Hero() {
    if (g_Players.empty()) return {};
    return {true, g_Players.front().m_dX, g_Players.front().m_dY};
  }

  FakeKeyboard keys;
  uint64_t frames = 0;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  bool focused = false;
  HeroAt idle, start, stood, landed;
  double highestY = 1e9;
};

// One run of the player for every check.
class WindowPlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_ = new WindowPlayHost;
    if (!RunPlayerOnDemoStage(g_OutDir + "/window_play_game", *host_, &exitCode_, &error_)) return;
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    ASSERT_NE(host_, nullptr);
    EXPECT_EQ(exitCode_, 0);
    ASSERT_GE(host_->frames, kLastFrame) << "the run ended early";
  }

  static WindowPlayHost* host_;
  static std::string error_;
  static int exitCode_;
};

WindowPlayHost* WindowPlayTest::host_ = nullptr;
std::string WindowPlayTest::error_;
int WindowPlayTest::exitCode_ = -1;

TEST_F(WindowPlayTest, TheWindowShowsTheStage) {
  const WindowPlayHost& h = *host_;
  ASSERT_EQ(h.width, 640);
  ASSERT_EQ(h.height, 480);
  ASSERT_EQ(h.pixels.size(), 640u * 480u);
  EXPECT_TRUE(kvtest::WriteRgbPng(g_OutDir + "/window_play.png", h.pixels, h.width, h.height));
  ASSERT_TRUE(h.start.present) << "no hero on the stage";
  // The demo stage is drawn: its sky fill above, its ground (grass on dirt)
  // in the bottom rows, and the status bar's own colours along the top.
  auto at = [&](int x, int y) { return h.pixels[size_t(y) * 640 + size_t(x)] & 0xFFFFFFu; };
  EXPECT_EQ(at(320, 200), kSky);
  EXPECT_EQ(at(100, 418), kGrass);
  EXPECT_EQ(at(100, 440), kDirt);
  std::set<uint32_t> bar;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 640; ++x) bar.insert(at(x, y));
  EXPECT_EQ(bar.count(kSky), 0u) << "no status bar";
  EXPECT_GE(bar.size(), 4u) << "no status bar";
}

TEST_F(WindowPlayTest, HoldingRightWalksTheHeroRight) {
  const WindowPlayHost& h = *host_;
  ASSERT_TRUE(h.keys.usable()) << "no XTest on this display";
  ASSERT_TRUE(h.focused) << "the player's window could not take the keyboard focus";
  ASSERT_TRUE(h.idle.present && h.start.present && h.stood.present);
  // Untouched, the hero stays where it is: the walk is the key's.
  EXPECT_EQ(h.idle.x, h.start.x);
  // 30 frames at the walk speed are 60 dots; some frames may pass before
  // the key reaches the game.
  EXPECT_GT(h.stood.x, h.start.x + 30) << "from " << h.start.x << " to " << h.stood.x;
  EXPECT_NEAR(h.stood.y, h.start.y, kGroundSlack) << "the walk left the ground";
}

TEST_F(WindowPlayTest, TheJumpKeyRaisesTheHeroAndItLandsAgain) {
  const WindowPlayHost& h = *host_;
  ASSERT_TRUE(h.keys.usable()) << "no XTest on this display";
  ASSERT_TRUE(h.focused);
  ASSERT_TRUE(h.stood.present && h.landed.present);
  EXPECT_LT(h.highestY, h.stood.y - 16) << "standing at " << h.stood.y << ", highest " << h.highestY;
  EXPECT_NEAR(h.landed.y, h.stood.y, kGroundSlack) << "the hero did not land";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc >= 2) g_OutDir = argv[1];
  // The run moves into the project folder; the picture goes beside it.
  if (g_OutDir.front() != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) g_OutDir = std::string(cwd) + "/" + g_OutDir;
  }
  return RUN_ALL_TESTS();
}
