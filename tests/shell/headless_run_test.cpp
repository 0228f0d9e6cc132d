// The player on the headless host: the same script gives the same frames, the
// script's frame limit and keys end the run, and time moves with the frames.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "os/messages.h"
#include "platform/host/headless_host.h"
#include "platform/input/virtual_keys.h"
#include "shell/run_player.h"
#include "shell_fixture.h"
#include "support/temp_dir.h"

namespace {

struct RunResult {
  int rc = -1;
  std::vector<uint64_t> hashes;
  DWORD clockMs = 0;
  std::string log;
};

// In the demo project, with the frame rate shown (so frames show something).
RunResult RunOn(platform::HeadlessHost& host) {
  kvtest::TempDir dir;
  EXPECT_TRUE(kvtest::MakeProjectIn(dir));
  kvtest::WriteText(dir.File("System.ini"), "Direct3D=1\r\nWindowMode=1\r\nVSync=1\r\nShowFps=1\r\nExit\r\n");
  kvtest::ScopedChdir cwd(dir.path());
  char name[] = "player";
  char* argv[] = {name, nullptr};
  RunResult run;
  run.rc = RunPlayer(1, argv, host);
  run.hashes = host.frames().hashes();
  run.clockMs = host.frameClock().NowMs();
  auto bytes = kvtest::ReadBytes(dir.File("Report_Game.txt"));
  run.log.assign(bytes.begin(), bytes.end());
  return run;
}

RunResult RunHeadless(const platform::HeadlessScript& script) {
  platform::HeadlessHost host(script);
  return RunOn(host);
}

TEST(HeadlessRun, TwoRunsOfOneScriptGiveTheSameFrames) {
  platform::HeadlessScript script;
  script.frames = 120;
  script.clockStart = 70000;
  RunResult a = RunHeadless(script);
  RunResult b = RunHeadless(script);
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(b.rc, 0);
  ASSERT_EQ(a.hashes.size(), 120u);
  EXPECT_EQ(a.hashes, b.hashes);
  // The frames show something that changes: the frame rate, once measured.
  EXPECT_GT(std::set<uint64_t>(a.hashes.begin(), a.hashes.end()).size(), 1u);
  // 120 frames at 60 per second: two seconds from the script's start, whatever
  // the run took.
  EXPECT_EQ(a.clockMs, 72000u);
  EXPECT_NE(a.log.find("App : ver 744"), std::string::npos) << a.log;
}

TEST(HeadlessRun, TheScriptEndsTheRun) {
  struct Case {
    const char* what;
    uint64_t frames;
    std::vector<platform::HeadlessScript::KeyEvent> keys;
    size_t presented;
  } cases[] = {
      {"frame limit", 7, {}, 7},
      {"Esc", 120, {{30, VK_ESCAPE, true}}, 30},
      {"Esc pressed and released before it is seen", 40, {{5, VK_ESCAPE, true}, {5, VK_ESCAPE, false}}, 40},
      {"another key", 12, {{3, 'Z', true}}, 12},
  };
  for (const Case& c : cases) {
    platform::HeadlessScript script;
    script.frames = c.frames;
    script.keys = c.keys;
    RunResult run = RunHeadless(script);
    EXPECT_EQ(run.rc, 0) << c.what;
    EXPECT_EQ(run.hashes.size(), c.presented) << c.what;
  }
}

// A close of the window, or a quit, ends the run as Esc does.
TEST(HeadlessRun, ACloseOrAQuitEndsTheRun) {
  struct Ending : platform::HeadlessHost {
    uint64_t at = 0;
    bool quit = false;
    void BeginFrame(uint64_t frame) override {
      HeadlessHost::BeginFrame(frame);
      if (frame != at) return;
      if (quit) {
        PostQuitMessage(0);
      } else {
        PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
      }
    }
  };
  Ending close;
  close.at = 9;
  EXPECT_EQ(RunOn(close).hashes.size(), 9u);
  // The quit stays set for this thread, so it comes last.
  Ending quit;
  quit.at = 4;
  quit.quit = true;
  EXPECT_EQ(RunOn(quit).hashes.size(), 4u);
}

}  // namespace
