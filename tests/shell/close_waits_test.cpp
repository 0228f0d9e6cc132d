// A close that comes while a thread of the player is blocked ends the whole
// process in bounded time, and no thread is left: the game thread blocked in
// a request to the main window, the game thread waiting for the stage loader,
// and the main thread in the start-up dialog. Many times over, so that the
// close lands at every point of the waits (the thread sanitizer runs this).
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <string>

#include "core/thread.h"
#include "os/messages.h"
#include "platform/ui/dialog_provider.h"
#include "project/stage_load.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/scene_factory.h"
#include "shell_fixture.h"
#include "support/empty_scene.h"

namespace {

enum class Wait { Request, StageLoad, Dialog };
std::atomic<int> g_Iteration{0};

// The title scene of these runs: on its third frame it asks for a close and
// then blocks where the case says.
class cBlockingScene : public cSceneBase {
 public:
  explicit cBlockingScene(Wait wait) : m_Wait(wait) {}
  void Frame() override {
    if (++m_nFrames != 3) return;
    HWND main = g_hWnd.load();
    // Alternate which comes first, so the close meets the wait at its start too.
    if (g_Iteration.load() % 2 == 0) PostMessage(main, WM_CLOSE, 0, 0);
    if (m_Wait == Wait::Request) {
      // A request of the game thread: answered, or cancelled by the close.
      for (int i = 0; i < 50 && !os::QuitPosted(); ++i) SendMessage(main, WM_USER + 1, 0, 0);
    } else {
      LoadStageForPlay(mkproject::kTestStage, 1, nullptr);
    }
    PostMessage(main, WM_CLOSE, 0, 0);
  }
  Wait m_Wait;
  int m_nFrames = 0;
};

Wait g_Wait = Wait::Request;
cSceneBase* MakeBlocking(int id) {
  if (id != kSceneTitle) return new cEmptyScene(id);
  return new cBlockingScene(g_Wait);
}

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

TEST(CloseDuringWaits, EveryWaitEndsAndNoThreadIsLeft) {
  kvtest::TempDir game, dialogGame;
  mkproject::ProjectOptions wide;
  wide.revisions = {1, 2, 3};
  ASSERT_TRUE(kvtest::MakeProjectIn(game, wide));
  ASSERT_TRUE(kvtest::MakeProjectIn(dialogGame));
  // "Direct3D" 2 asks for the back end at every start.
  kvtest::WriteText(dialogGame.File("System.ini"), "Direct3D=2\r\nWindowMode=1\r\nExit\r\n");
  SetSceneMakerForTests(MakeBlocking);

  double longest = 0;
  for (int i = 0; i < 200; ++i) {
    g_Iteration.store(i);
    const Wait wait = Wait(i % 3);
    g_Wait = wait;
    platform::HeadlessScript script;
    script.frames = 0;  // only the close ends the run
    platform::HeadlessHost host(script);
    if (wait == Wait::Dialog) {
      // The window's close box while the dialog is up.
      host.dialogRecorder().QueueScript(
          {ui::DialogStep::Call([](ui::DialogWindow&) { PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0); })});
    }
    const double start = NowSeconds();
    kvtest::PlayerRun run = kvtest::RunPlayerIn(wait == Wait::Dialog ? dialogGame : game, host);
    const double took = NowSeconds() - start;
    longest = std::max(longest, took);
    ASSERT_EQ(run.rc, 0) << "iteration " << i;
    ASSERT_EQ(thGame.m_hThread, nullptr) << "iteration " << i;
    ASSERT_EQ(thStageLoad.m_hThread, nullptr) << "iteration " << i;
    ASSERT_EQ(cThread::CountAbandoned(), 0) << "iteration " << i;
    // Far below what a hang would take; generous for sanitised builds.
    ASSERT_LT(took, 20.0) << "iteration " << i;
  }
  SetSceneMakerForTests(nullptr);
  RecordProperty("longest_run_ms", int(longest * 1000));
}

}  // namespace
