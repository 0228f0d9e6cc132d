// Requests sent by worker threads and served by the main thread's pump, and
// closes that come while workers run, wait or are blocked in a request.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include "core/thread.h"
#include "platform/input/virtual_keys.h"
#include "platform/ui/file_dialog.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "project/replay_data.h"
#include "project/stage_load.h"
#include "shell/menus/start_play.h"
#include "shell/request_fixture.h"

namespace request_test {

namespace {

// The platform's own play host: requests go to the main window.
cPlayHost g_PlatformPlayHost;

using Clock = std::chrono::steady_clock;
using ui::DialogStep;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Takes the worker's own messages; true once its quit has come.
bool QuitArrived() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) return true;
  return false;
}

void SleepOneMs() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void WaitForQuit() {
  while (!QuitArrived()) SleepOneMs();
}

class RequestThreadsTest : public RequestTest {
 protected:
  void TearDown() override {
    // Whatever a failed case left running ends before the fixture goes.
    thPause.Exit();
    thRanking.Exit();
    thGame.Exit();
    ResetRequestWork();
    RequestTest::TearDown();
  }

  // The main loop: serves sends and dispatches until the quit (its exit
  // code) or until `limitMs` has passed (-1). `turn` runs on every turn.
  int PumpUntilQuit(int limitMs, const std::function<void()>& turn = {}) {
    const Clock::time_point start = Clock::now();
    while (MsSince(start) < limitMs) {
      if (turn) turn();
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
        DispatchMessage(&msg);
      }
      WaitMessage(1);
    }
    return -1;
  }
};

// The file requests in the order a player might make them; the last one
// names a damaged stage, which closes the program.
std::atomic<int> g_Results[5];
std::atomic<int> g_nWritten{-1};
std::string g_ReadReplay;

unsigned FileRequestsProc(void*) {
  g_Results[0] = RequestFileAndWait(kRequestOpenStage, 0);  // cancelled
  g_Results[1] = AskMainWindow() ? 1 : 0;                   // a good stage
  g_Results[2] = RequestFileAndWait(kRequestSaveReplay, 1);
  g_Results[3] = RequestFileAndWait(kRequestOpenReplay, 0);
  g_Results[4] = AskMainWindow() ? 1 : 0;  // the damaged one
  WaitForQuit();
  return 1;
}

TEST_F(RequestThreadsTest, FileRequestsAnswerThroughTheirFlags) {
  WriteStage("a.stg4_001");
  WriteStage("b.stg4_001", true);
  std::filesystem::create_directories(File("user_data/rpl4"));
  kvtest::WriteBytes(File("user_data/rpl4/r.rpl4_744"), {1, 2, 3, 4});
  g_SystemIni.m_nWindowMode = 0;
  cRequestWork work;
  work.writeReplay = [](const char* path, int previous) {
    g_nWritten = previous;
    return std::string(path) == "user_data\\rpl4\\mine.rpl4_744";
  };
  work.askReplayName = [](char* buffer, int size, const char* defaultName) {
    // The stage key of the play the good stage started.
    EXPECT_STREQ(defaultName, "data\\stg4\\a.");
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "user_data\\rpl4\\mine.rpl4_744");
    return true;
  };
  work.readReplay = [](const char* path) {
    g_ReadReplay = path;
    return true;
  };
  SetRequestWork(work);
  // List rows: "[..]", then the files in name order.
  dialogs_.QueueScript({DialogStep::Key(VK_ESCAPE)});
  dialogs_.QueueScript({DialogStep::DoubleClick(kFileDlgList, 1)});
  dialogs_.QueueScript({DialogStep::DoubleClick(kFileDlgList, 1)});
  dialogs_.QueueScript({DialogStep::DoubleClick(kFileDlgList, 2)});

  ASSERT_TRUE(thGame.Start(&FileRequestsProc, nullptr));
  EXPECT_EQ(PumpUntilQuit(5000), 0) << "the damaged stage closes the program";
  EXPECT_EQ(thGame.m_hThread, nullptr);
  EXPECT_EQ(g_Results[0], 0);
  EXPECT_EQ(g_Results[1], 1);
  EXPECT_EQ(g_Results[2], 1);
  EXPECT_EQ(g_nWritten, 1);
  EXPECT_EQ(g_Results[3], 1);
  EXPECT_EQ(g_ReadReplay, "user_data\\rpl4\\r.rpl4_744");
  EXPECT_EQ(g_Results[4], 1) << "a chosen file answers 1 also when it cannot be played";
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"ステージファイル data\\stg4\\b.stg4_001 が破損しています！"});
  ASSERT_EQ(dialogs_.records().size(), 4u);
  EXPECT_EQ(dialogs_.records()[0].title, "ステージファイルの読み込み");
  EXPECT_EQ(dialogs_.records()[2].title, "リプレイファイルの読み込み");
}

unsigned OpenReplayProc(void*) {
  g_Results[0] = RequestFileAndWait(kRequestOpenReplay, 0);
  // The title stays after a refused file: the player closes it.
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
  WaitForQuit();
  return 1;
}

// A chosen replay that cannot be read is reported in a box and answers 0: the
// program goes on (the title stays) and nothing of the file is taken.
TEST_F(RequestThreadsTest, AReplayThatCannotBeReadIsReportedAndRefused) {
  std::filesystem::create_directories(File("user_data/rpl4"));
  kvtest::WriteBytes(File("user_data/rpl4/r.rpl4_744"), {1, 2, 3, 4});
  g_SystemIni.m_nWindowMode = 0;
  ResetRequestWork();
  g_Results[0] = -1;
  g_Replay.Clear();
  g_Replay.m_nSeed = 77;
  dialogs_.QueueScript({DialogStep::DoubleClick(kFileDlgList, 1)});
  ASSERT_TRUE(thGame.Start(&OpenReplayProc, nullptr));
  EXPECT_EQ(PumpUntilQuit(5000), 0);
  EXPECT_EQ(g_Results[0], 0);
  EXPECT_EQ(g_Replay.m_nSeed, 77) << "nothing of the damaged file was taken";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "リプレイファイル user_data\\rpl4\\r.rpl4_744 の読み込みに失敗しました！"});
}

// The game scene of the deferred close: thGame waits for thPause, which
// runs frames until its quit; the scene's closing flag then closes again.
std::atomic<bool> g_bSceneClosing{false};
std::atomic<int> g_nSceneHookCalls{0};
std::atomic<bool> g_bFirstSaveSeen{false};
std::vector<std::string> g_EndOrder;

unsigned PauseProc(void*) {
  while (!QuitArrived()) {
    RequestSe(1);
    SleepOneMs();
  }
  return 1;
}

unsigned GameWithPauseProc(void*) {
  if (!thPause.Start(&PauseProc, nullptr)) return 0;
  thPause.WaitEnd();
  if (g_bSceneClosing) PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
  WaitForQuit();
  return 1;
}

TEST_F(RequestThreadsTest, CloseWhilePausedEndsThePauseThenEverything) {
  std::filesystem::create_directories(File("user_data"));
  g_SystemIni.m_nWindowMode = 1;
  g_MainWindow.m_nClientWidth = 640;
  g_MainWindow.m_nClientHeight = 480;
  g_bSceneClosing = false;
  g_nSceneHookCalls = 0;
  g_EndOrder.clear();
  SetGameSceneCloseHook([] {
    g_bFirstSaveSeen = std::filesystem::remove("user_data/Window.dat");
    g_nSceneHookCalls.fetch_add(1);
    g_bSceneClosing = true;
    return true;
  });
  SetThreadEndObserver([](const char* name) { g_EndOrder.push_back(name); });

  ASSERT_TRUE(thGame.Start(&GameWithPauseProc, nullptr));
  bool posted = false;
  const int code = PumpUntilQuit(5000, [&] {
    // Once thPause is sending, it runs.
    if (!posted && sinks_.Served() > 0) {
      PostMessage(m_hWnd, WM_CLOSE, 0, 0);
      posted = true;
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(g_nSceneHookCalls, 1);
  EXPECT_TRUE(g_bFirstSaveSeen) << "the deferred close saves the placement";
  EXPECT_TRUE(std::filesystem::exists(File("user_data/Window.dat"))) << "and the second one again";
  EXPECT_EQ(g_EndOrder, (std::vector<std::string>{"thStageLoad", "thPause", "thRanking", "thGame"}));
  EXPECT_EQ(thPause.m_hThread, nullptr);
  EXPECT_EQ(thGame.m_hThread, nullptr);
}

TEST_F(RequestThreadsTest, WithoutAGameSceneToAskTheCloseIsNotDeferred) {
  // Nobody would close again: the close ends thPause itself.
  g_SystemIni.m_nWindowMode = 0;
  ASSERT_EQ(g_pGameScene, nullptr);
  g_EndOrder.clear();
  SetThreadEndObserver([](const char* name) { g_EndOrder.push_back(name); });
  ASSERT_TRUE(thPause.Start(&PauseProc, nullptr));
  PostMessage(m_hWnd, WM_CLOSE, 0, 0);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(PumpUntilQuit(5000), 0);
  EXPECT_LT(MsSince(start), 1000);
  EXPECT_EQ(g_EndOrder, (std::vector<std::string>{"thStageLoad", "thPause", "thRanking", "thGame"}));
  EXPECT_EQ(thPause.m_hThread, nullptr);
}

std::atomic<int> g_nAskResult{-1};

unsigned AskThenWaitProc(void*) {
  g_nAskResult = AskMainWindow() ? 1 : 0;
  WaitForQuit();
  return 1;
}

TEST_F(RequestThreadsTest, CloseDuringTheLoadOfARequestWaitsForTheRequest) {
  WriteStage("a.stg4_001");
  g_SystemIni.m_nWindowMode = 0;
  g_nAskResult = -1;
  // The close comes while the dialog is up; the main window takes it only
  // once the dialog has ended, in the middle of the stage load the request
  // starts. Its requester cannot end before the request is done.
  HWND hwnd = m_hWnd;
  dialogs_.QueueScript({DialogStep::Call([hwnd](ui::DialogWindow&) { PostMessage(hwnd, WM_CLOSE, 0, 0); }),
                        DialogStep::DoubleClick(kFileDlgList, 1)});
  ASSERT_TRUE(thGame.Start(&AskThenWaitProc, nullptr));
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(PumpUntilQuit(5000), 0);
  EXPECT_LT(MsSince(start), 1000);
  EXPECT_EQ(g_nAskResult, 1);
  EXPECT_EQ(g_StageData.g_StagePath, "data\\stg4\\a.stg4_001");
  EXPECT_EQ(cThread::CountAbandoned(), 0);
  EXPECT_TRUE(MainWindowClosed());
}

// A worker that draws (passes its suspend point) until its quit, and a game
// thread that asks for the name entry once the worker runs.
std::atomic<int> g_nWorkerSteps{0};
std::atomic<int> g_nStepsWhileSuspended{-1};
std::atomic<bool> g_bNameAnswered{false};

unsigned DrawingWorkerProc(void*) {
  while (!QuitArrived()) {
    cThread::SuspendPoint();
    g_nWorkerSteps.fetch_add(1);
    SleepOneMs();
  }
  return 1;
}

unsigned AskNameProc(void*) {
  while (g_nWorkerSteps.load() < 3) SleepOneMs();
  g_bNameAnswered = RequestNameEntry();
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
  WaitForQuit();
  return 1;
}

TEST_F(RequestThreadsTest, TheWorkersStandStillDuringTheNameEntry) {
  g_SystemIni.m_nWindowMode = 0;
  g_nWorkerSteps = 0;
  g_nStepsWhileSuspended = -1;
  g_bNameAnswered = false;
  cRequestWork work;
  work.nameEntry = [] {
    // A worker may finish the step it was in when the gate closed.
    const int before = g_nWorkerSteps.load();
    for (int i = 0; i < 30; ++i) SleepOneMs();
    g_nStepsWhileSuspended = g_nWorkerSteps.load() - before;
  };
  SetRequestWork(work);
  ASSERT_TRUE(thRanking.Start(&DrawingWorkerProc, nullptr));
  ASSERT_TRUE(thGame.Start(&AskNameProc, nullptr));
  EXPECT_EQ(PumpUntilQuit(5000), 0);
  EXPECT_TRUE(g_bNameAnswered);
  EXPECT_GE(g_nStepsWhileSuspended, 0);
  EXPECT_LE(g_nStepsWhileSuspended, 1);
  EXPECT_EQ(thRanking.m_hThread, nullptr) << "the close ends a worker also after a suspension";
}

// A game thread that plays sounds and switches music every frame.
unsigned StormProc(void*) {
  for (int frame = 0;; ++frame) {
    if (QuitArrived()) return 1;
    RequestSe(frame % 17);
    RequestUserSe(1 + frame % 4);
    RequestBgm(g_PlatformPlayHost, frame % 4, frame & 1);
    SendMessage(g_hWnd.load(), kRequestMusic, static_cast<WPARAM>(frame % 4), 0);
  }
}

TEST_F(RequestThreadsTest, ClosesAtRandomMomentsOfARequestStormEndInTime) {
  g_SystemIni.m_nWindowMode = 0;
  std::mt19937 rng(4711);
  for (int run = 0; run < 1000; ++run) {
    SCOPED_TRACE(run);
    os::ResetMessagingForTests();
    g_MainWindow.ResetForRun();
    g_hWnd.store(m_hWnd);
    {
      std::lock_guard<std::mutex> lock(sinks_.m);
      sinks_.sounds.clear();
      sinks_.music.clear();
    }
    const size_t before = rng() % 24;
    ASSERT_TRUE(thGame.Start(&StormProc, nullptr));
    Clock::time_point closed{};
    bool posted = false;
    const int code = PumpUntilQuit(5000, [&] {
      if (!posted && sinks_.Served() >= before) {
        PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        closed = Clock::now();
        posted = true;
      }
    });
    ASSERT_EQ(code, 0);
    ASSERT_LT(MsSince(closed), 1000);
    ASSERT_EQ(thGame.m_hThread, nullptr);
    ASSERT_EQ(cThread::CountAbandoned(), 0);
  }
  EXPECT_EQ(Log().find("did not end"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("err "), std::string::npos) << Log();
}

}  // namespace
}  // namespace request_test
