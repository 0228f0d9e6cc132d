// The demo's first stage in a real window (run under a virtual X server):
// the stage as play starts and 60 frames later, with the slimes walking by
// their flows and drawn where they are, then the hero walked by real key
// presses into the first slime and the frame that shows the hit. Each frame
// is written to OUTDIR as demo_stage_<what>.png for a person to look at.
//   xvfb-run -a demo_stage_screenshot OUTDIR [gtest flags]
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "demo_player_run.h"
#include "fake_keyboard.h"
#include "mkproject/make_project.h"
#include "platform/gfx/present/sdl_presenter.h"
#include "platform/host/sdl_host.h"
#include "platform/ui/in_window_provider.h"
#include "play/game_scene.h"
#include "play/objects/chara.h"
#include "play/objects/player.h"
#include "play/play_field.h"
#include "project/save_data.h"
#include "shell/run_player.h"
#include "support/png_file.h"

namespace {

std::string g_OutDir = ".";

// Play frames of the script: the two stage frames with no key down, then
// Right held until the hero has met the first slime.
constexpr int32_t kFirstGrab = 20;
constexpr int32_t kLaterGrab = kFirstGrab + 60;
constexpr int32_t kGiveUp = 900;
// Frames presented after the hit before the run ends.
constexpr int kAfterHit = 20;

// Colours of the demo project's palette: the sky and the slime's body.
constexpr uint32_t kSky = 0x60A0FFu;
constexpr uint32_t kSlimeGreen = 0x3CB43Cu;
// The slime's 32x32 picture holds far more body dots than this.
constexpr int kSlimeDots = 150;

struct Grab {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; }
  // Dots of `colour` in the w x h box at (x0, y0), clipped to the frame.
  int Count(uint32_t colour, int x0, int y0, int w, int h) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) n += At(x, y) == colour;
    return n;
  }
  bool SameRows(const Grab& other, int y0, int h) const {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }
};

// A computer character as the frame shows it: its key, where it is on the
// stage and where its picture goes on the screen.
struct CharaAt {
  int32_t key = 0;
  double x = 0, y = 0;
  int screenX = 0, screenY = 0, w = 0, h = 0;
  bool dead = false;
};

std::map<int32_t, CharaAt> Charas() {
  std::map<int32_t, CharaAt> out;
  const double viewX = std::trunc(g_PlayField.ScrollX().m_dPosition);
  const double viewY = std::trunc(g_PlayField.ScrollY().m_dPosition);
  for (const cChara& c : g_CharaList) {
    CharaAt a;
    a.key = c.m_nKey;
    a.x = c.m_dX;
    a.y = c.m_dY;
    // The picture's top-left is the object's less its draw offset, on the view.
    a.screenX = int(std::trunc(c.m_dX - c.m_nDrawOffX - viewX));
    a.screenY = int(std::trunc(c.m_dY - c.m_nDrawOffY - viewY));
    a.w = c.m_nDrawW;
    a.h = c.m_nDrawH;
    a.dead = c.m_bDead != 0;
    out[a.key] = a;
  }
  return out;
}

struct HeroAt {
  bool present = false;
  double x = 0;
  int32_t hp = 0;
  int screenX = 0, screenY = 0;
};

HeroAt Hero() {
  if (g_Players.empty()) return {};
  const cPlayer& p = g_Players.front();
  const double viewX = std::trunc(g_PlayField.ScrollX().m_dPosition);
  const double viewY = std::trunc(g_PlayField.ScrollY().m_dPosition);
  return {true, p.m_dX, p.m_nHp, int(std::trunc(p.m_dX - p.m_nDrawOffX - viewX)),
          int(std::trunc(p.m_dY - p.m_nDrawOffY - viewY))};
}

class DemoStageHost : public platform::SdlHost {
 public:
  void BeginFrame(uint64_t frame) override {
    ++frames;
    if (frame == 2) focused = keys.FocusPlayerWindow();
    const cGameScene* scene = g_pGameScene;
    if (!scene || scene->m_nStep != kGameStepPlay) return;
    // What the window shows now is the frame the step before this call
    // drew, and the objects are as that step left them.
    const int32_t play = scene->m_Run.m_nFrame;
    if (play == kFirstGrab && !grabs.count("start")) {
      Take("start");
      first = Charas();
      firstHero = Hero();
      score = g_SaveData.m_nStageScore;
    }
    if (play == kLaterGrab && !grabs.count("60_frames_later")) {
      Take("60_frames_later");
      later = Charas();
      laterHero = Hero();
      keys.Key(XK_Right, true);
    }
    if (play > kLaterGrab && !hitAt && (g_SaveData.m_nStageScore != score || Hero().hp != laterHero.hp)) {
      hitAt = frames;
      Take("hero_hits_slime");
      keys.Key(XK_Right, false);
      atHit = Charas();
      heroAtHit = Hero();
      scoreAtHit = g_SaveData.m_nStageScore;
    }
    if (play > kGiveUp) keys.Key(XK_Right, false);
  }
  bool FrameLimitReached(uint64_t presented) override {
    const cGameScene* scene = g_pGameScene;
    const bool gaveUp = scene && scene->m_nStep == kGameStepPlay && scene->m_Run.m_nFrame > kGiveUp + 10;
    return presented >= 3000 || gaveUp || (hitAt && frames >= hitAt + kAfterHit);
  }

  soft::FrameSink* StartPresenter(HWND mainWindow) override {
    soft::FrameSink* sink = platform::SdlHost::StartPresenter(mainWindow);
    presenter = dynamic_cast<present::SdlPresenter*>(sink);
    return sink;
  }

  // The game thread waits while this runs, so the newest frame handed over
  // is the one the last step drew; the pump may not have shown it yet.
  void Take(const std::string& name) {
    if (presenter) presenter->ShowPending();
    Grab g;
    if (ui::DialogScreen* screen = dialogScreen()) screen->LastFrame(&g.pixels, &g.width, &g.height);
    if (g.width == 640 && g.height == 480) grabs[name] = std::move(g);
  }

  present::SdlPresenter* presenter = nullptr;
  FakeKeyboard keys;
  uint64_t frames = 0, hitAt = 0;
  bool focused = false;
  std::map<std::string, Grab> grabs;
  std::map<int32_t, CharaAt> first, later, atHit;
  HeroAt firstHero, laterHero, heroAtHit;
  int32_t score = 0, scoreAtHit = 0;
};

// One run of the player for every check.
class DemoStageScreenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_ = new DemoStageHost;
    if (!RunPlayerOnDemoStage(g_OutDir + "/demo_stage_game", *host_, &exitCode_, &error_)) return;
    for (const auto& [shot, grab] : host_->grabs)
      kvtest::WriteRgbPng(g_OutDir + "/demo_stage_" + shot + ".png", grab.pixels, grab.width, grab.height);
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    ASSERT_NE(host_, nullptr);
    EXPECT_EQ(exitCode_, 0);
  }
  const Grab* Shot(const char* name) const {
    auto it = host_->grabs.find(name);
    return it == host_->grabs.end() ? nullptr : &it->second;
  }

  static DemoStageHost* host_;
  static std::string error_;
  static int exitCode_;
};

DemoStageHost* DemoStageScreenshot::host_ = nullptr;
std::string DemoStageScreenshot::error_;
int DemoStageScreenshot::exitCode_ = -1;

TEST_F(DemoStageScreenshot, TheSlimesWalkByTheirFlowsAndAreDrawnWhereTheyAre) {
  const DemoStageHost& h = *host_;
  const Grab* start = Shot("start");
  const Grab* later = Shot("60_frames_later");
  ASSERT_TRUE(start && later) << "the stage frames were not taken";
  ASSERT_TRUE(h.firstHero.present);
  EXPECT_EQ(h.laterHero.x, h.firstHero.x) << "no key was down: the hero stays";
  EXPECT_EQ(start->At(320, 200), kSky);
  int moved = 0;
  for (const auto& [key, a] : h.first) {
    auto b = h.later.find(key);
    if (b == h.later.end() || a.dead || b->second.dead) continue;
    const CharaAt& then = b->second;
    if (std::abs(then.x - a.x) < 16 || then.screenX < 0 || then.screenX + then.w > 640) continue;
    ++moved;
    SCOPED_TRACE("character " + std::to_string(key) + " from x " + std::to_string(a.x) + " to " +
                 std::to_string(then.x));
    // Its body in each frame where the objects say it is, and sky where it
    // was before it walked on.
    for (const auto& [grab, at] : {std::pair{start, a}, std::pair{later, then}}) {
      const int inside = grab->Count(kSlimeGreen, at.screenX, at.screenY, at.w, at.h);
      EXPECT_GE(inside, kSlimeDots);
      // None of it beside or above its place (the ground, also green, is below).
      EXPECT_EQ(grab->Count(kSlimeGreen, at.screenX - 32, at.screenY - 32, at.w + 64, at.h + 32), inside)
          << "the slime is drawn off its place";
    }
    if (std::abs(then.x - a.x) >= a.w) {
      EXPECT_EQ(later->Count(kSlimeGreen, a.screenX, a.screenY, a.w, a.h), 0)
          << "its old place still shows it";
    }
  }
  EXPECT_GE(moved, 1) << "no character walked a picture's width in 60 frames";
}

TEST_F(DemoStageScreenshot, TheHeroWalksIntoTheFirstSlimeAndTheHitShows) {
  const DemoStageHost& h = *host_;
  ASSERT_TRUE(h.keys.usable()) << "no XTest on this display";
  ASSERT_TRUE(h.focused) << "the player's window could not take the keyboard focus";
  ASSERT_NE(h.hitAt, 0u) << "the hero never met a slime";
  const Grab* later = Shot("60_frames_later");
  const Grab* hit = Shot("hero_hits_slime");
  ASSERT_TRUE(later && hit);
  EXPECT_GT(h.heroAtHit.x, h.laterHero.x + 32) << "the hero did not walk";
  // The body hit went both ways: the slime's one hit point is gone and its
  // score counted, the hero lost one of its own.
  EXPECT_EQ(h.scoreAtHit, h.score + 100);
  EXPECT_EQ(h.heroAtHit.hp, h.laterHero.hp - 1);
  // The first slime (the nearest to the hero's start) is the one that went.
  int32_t firstSlime = 0;
  double nearest = 1e9;
  for (const auto& [key, a] : h.later)
    if (a.x > h.laterHero.x && a.x < nearest) nearest = a.x, firstSlime = key;
  ASSERT_NE(firstSlime, 0);
  auto it = h.atHit.find(firstSlime);
  EXPECT_TRUE(it == h.atHit.end() || it->second.dead) << "the first slime lives on";
  // The frame shows it: the status bar's score and gauge changed, and the
  // slime, which has no death effect, is no longer drawn at the hero.
  EXPECT_FALSE(hit->SameRows(*later, 0, 20)) << "the status bar did not change with the score";
  const HeroAt& hero = h.heroAtHit;
  EXPECT_EQ(hit->Count(kSlimeGreen, hero.screenX - 48, hero.screenY - 32, 128, 64), 0)
      << "the dead slime is still drawn";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc >= 2) g_OutDir = argv[1];
  // The run moves into the project folder; the pictures go beside it.
  if (g_OutDir.front() != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) g_OutDir = std::string(cwd) + "/" + g_OutDir;
  }
  return RUN_ALL_TESTS();
}
