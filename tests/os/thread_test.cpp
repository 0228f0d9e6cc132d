#include "core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/log.h"
#include "core/random.h"
#include "os/clock.h"
#include "os_test_support.h"
#include "support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  auto b = kvtest::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// Looks at its queue every millisecond and returns on WM_QUIT, as the game
// loop does.
unsigned Cooperative(void* arg) {
  auto* polls = static_cast<std::atomic<int>*>(arg);
  for (;;) {
    ++*polls;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message == WM_QUIT) return 0;
    Sleep(1);
  }
}

// Never reads its queue; ends only when the test lets it.
std::atomic<bool> g_Release{false};
unsigned Deaf(void*) {
  while (!g_Release) std::this_thread::yield();
  return 0;
}

class Threads : public ostest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(CreateLogFile(dir_.File("Report_Game.txt")));
    // The trace log truncates once per run; later runs append to it.
    kvtest::WriteBytes(dir_.File("trace.txt"), {});
    SetDebugLog(1, dir_.File("trace.txt"));
  }
  void TearDown() override {
    SetDebugLog(0, "");
    MainWindowTest::TearDown();
  }
  std::string Log() { return ReadText(dir_.File("Report_Game.txt")); }
  std::string Trace() { return ReadText(dir_.File("trace.txt")); }
  kvtest::TempDir dir_;
};

TEST_F(Threads, NoThreadMeansEveryOperationReturnsAtOnceAndTracesNothing) {
  cThread t;
  EXPECT_EQ(t.m_hThread, nullptr);
  EXPECT_EQ(t.m_dwThreadId, 0u);
  EXPECT_TRUE(t.Suspend());
  EXPECT_TRUE(t.Resume());
  t.WaitEnd();
  t.Exit();
  EXPECT_EQ(Trace(), "");
}

TEST_F(Threads, FirstPostIsAcceptedAndExitEndsACooperativeThread) {
  std::atomic<int> polls{0};
  cThread t;
  ASSERT_TRUE(t.Start(&Cooperative, &polls));
  EXPECT_NE(t.m_hThread, nullptr);
  EXPECT_TRUE(PostThreadMessage(t.m_dwThreadId, WM_APP, 0, 0));  // the starter's handshake
  DWORD id = t.m_dwThreadId;
  // A second start would lose the running thread.
  EXPECT_FALSE(t.Start(&Cooperative, &polls));
  EXPECT_EQ(t.m_dwThreadId, id);
  t.Exit();
  EXPECT_EQ(t.m_hThread, nullptr);
  EXPECT_EQ(cThread::CountAbandoned(), 0);
  EXPECT_EQ(Trace(), "Exit A\r\nExit B\r\nExit C\r\nExit D\r\nExit E\r\n");
  EXPECT_EQ(Log(), "");
}

TEST_F(Threads, ExitGivesUpOnAThreadThatNeverReadsItsQueue) {
  g_Release = false;
  cThread t;
  ASSERT_TRUE(t.Start(&Deaf, nullptr));
  t.Exit();
  EXPECT_EQ(t.m_hThread, nullptr);
  EXPECT_EQ(cThread::CountAbandoned(), 1);
  EXPECT_NE(Log().find("did not end within 200 ms"), std::string::npos);
  EXPECT_NE(Log().find("left running"), std::string::npos);
  g_Release = true;
  while (cThread::CountAbandoned() != 0) std::this_thread::yield();
}

TEST_F(Threads, ExitCancelsTheSendTheThreadIsBlockedIn) {
  // The thread sends to the window of the thread that ends it, which does
  // not pump while it waits in Exit.
  HWND w = g_hWnd;
  os::SetWindowProc(w, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; });
  static std::atomic<LRESULT> s_Result{-1};
  static std::atomic<HWND> s_Window{nullptr};
  s_Window = w;
  s_Result = -1;
  cThread t;
  ASSERT_TRUE(t.Start(
      [](void*) -> unsigned {
        s_Result = SendMessage(s_Window, WM_USER + 2, 0, 0);
        return 0;
      },
      nullptr));
  ASSERT_TRUE(WaitMessage(10000));  // the send has arrived
  t.Exit();
  EXPECT_EQ(s_Result.load(), 0);
  EXPECT_EQ(cThread::CountAbandoned(), 0);
}

// Reaches one suspend point when told to, then waits for its quit. The
// sleeps below can only miss a fault under heavy load, never invent one.
std::atomic<bool> g_Go{false}, g_Passed{false};
unsigned GatedOnce(void*) {
  while (!g_Go) std::this_thread::yield();
  cThread::SuspendPoint();
  g_Passed = true;
  for (;;) {
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_QUIT) return 0;
    Sleep(1);
  }
}

bool PassedWithin10s() {
  for (int i = 0; i < 10000 && !g_Passed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g_Passed;
}

TEST_F(Threads, SuspendIsACountedGateAtSuspendPoints) {
  g_Go = false;
  g_Passed = false;
  cThread t;
  ASSERT_TRUE(t.Start(&GatedOnce, nullptr));
  EXPECT_TRUE(t.Suspend());
  EXPECT_TRUE(t.Suspend());
  g_Go = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(g_Passed);
  EXPECT_TRUE(t.Resume());  // one of two: still closed
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(g_Passed);
  EXPECT_TRUE(t.Resume());
  EXPECT_TRUE(PassedWithin10s());
  t.Exit();
  EXPECT_EQ(cThread::CountAbandoned(), 0);
}

TEST_F(Threads, ExitOpensTheGateSoASuspendedThreadCanEnd) {
  g_Go = false;
  g_Passed = false;
  cThread t;
  ASSERT_TRUE(t.Start(&GatedOnce, nullptr));
  t.Suspend();
  g_Go = true;
  t.Exit();
  EXPECT_TRUE(g_Passed);
  EXPECT_EQ(cThread::CountAbandoned(), 0);
}

// Waits at its gate and records what the gate answered.
std::atomic<int> g_GateAnswer{-1};
unsigned GateAnswer(void*) {
  while (!g_Go) std::this_thread::yield();
  g_GateAnswer = cThread::SuspendPoint() ? 1 : 0;
  g_Passed = true;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
  }
  return 0;
}

bool GateAnsweredWithin10s() {
  for (int i = 0; i < 10000 && g_GateAnswer < 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return g_GateAnswer >= 0;
}

TEST_F(Threads, AnOpenGateSaysGoOnAndAThreadWithoutACThreadNeverWaits) {
  EXPECT_TRUE(cThread::SuspendPoint());
  g_Go = true;
  g_Passed = false;
  g_GateAnswer = -1;
  cThread t;
  ASSERT_TRUE(t.Start(&GateAnswer, nullptr));
  ASSERT_TRUE(GateAnsweredWithin10s());
  EXPECT_EQ(g_GateAnswer.load(), 1);
  t.Exit();
}

// What ends a thread also opens its closed gate, with the answer to wind down.
TEST_F(Threads, AClosedGateLetsThroughOnAQuitOrShutDown) {
  const struct {
    const char* what;
    void (*end)(cThread&);
  } cases[] = {
      {"quit posted to the thread", [](cThread& t) { PostThreadMessage(t.m_dwThreadId, WM_QUIT, 0, 0); }},
      {"shut-down begun", [](cThread&) { os::BeginShutdown(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    os::ResetMessagingForTests();
    g_Go = false;
    g_Passed = false;
    g_GateAnswer = -1;
    cThread t;
    ASSERT_TRUE(t.Start(&GateAnswer, nullptr));
    t.Suspend();
    g_Go = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(g_Passed);
    c.end(t);
    EXPECT_TRUE(GateAnsweredWithin10s());
    EXPECT_EQ(g_GateAnswer.load(), 0);
    t.Exit();
    EXPECT_EQ(cThread::CountAbandoned(), 0);
  }
  os::ResetMessagingForTests();
}

TEST_F(Threads, StartIsRefusedOnceShutdownBeganAndWaitEndJoins) {
  static std::atomic<bool> s_Ran{false};
  s_Ran = false;
  cThread t;
  ASSERT_TRUE(t.Start(
      [](void*) -> unsigned {
        s_Ran = true;
        return 0;
      },
      nullptr));
  t.WaitEnd();
  EXPECT_TRUE(s_Ran);
  EXPECT_EQ(t.m_hThread, nullptr);
  // An ended thread that was never closed does not block the next start.
  ASSERT_TRUE(t.Start([](void*) -> unsigned { return 0; }, nullptr));
  while (PostThreadMessage(t.m_dwThreadId, WM_APP, 0, 0)) std::this_thread::yield();
  ASSERT_TRUE(t.Start([](void*) -> unsigned { return 0; }, nullptr));
  t.WaitEnd();
  os::BeginShutdown();
  EXPECT_FALSE(t.Start([](void*) -> unsigned { return 0; }, nullptr));
  EXPECT_EQ(t.m_hThread, nullptr);
}

// The close of the main window ends the stage loader (Exit, main thread)
// while the game thread may be letting go of it (WaitEnd): the two end the
// same thread one after the other, never both at once (a double join, or the
// state freed under the other).
TEST_F(Threads, ExitAndWaitEndFromTwoThreadsEndTheThreadOnce) {
  for (int i = 0; i < 300; ++i) {
    cThread t;
    ASSERT_TRUE(t.Start([](void*) -> unsigned { return 0; }, nullptr));
    std::atomic<bool> go{false};
    std::thread other([&] {
      while (!go) std::this_thread::yield();
      t.WaitEnd();
    });
    go = true;
    t.Exit();
    other.join();
    ASSERT_EQ(t.m_hThread, nullptr) << i;
    ASSERT_EQ(t.RunningThreadId(), 0u) << i;
  }
}

TEST_F(Threads, EachNewThreadDrawsFromSeedOne) {
  SeedRandom(12345);
  static int s_First[3];
  cThread t;
  ASSERT_TRUE(t.Start(
      [](void*) -> unsigned {
        for (int& v : s_First) v = NextRandom();
        return 0;
      },
      nullptr));
  t.WaitEnd();
  EXPECT_EQ(s_First[0], 41);
  EXPECT_EQ(s_First[1], 18467);
  EXPECT_EQ(s_First[2], 6334);
}

}  // namespace
