/*
 * Checks sends, posts, waits and quits between threads, with the test's thread owning the main
 * window and short-lived workers on the other side. A worker's send blocks until the owner serves
 * it, shutdown begins or the window is destroyed, so a test has to serve or cancel before it joins
 * a worker with a pending send. The window procedure records its thread and its number of calls in
 * globals, which tell a served send from a refused one. The base fixture resets the messaging
 * state, shutdown included, around each test.
 */
#include "os/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "os_test_support.h"

namespace {

std::atomic<std::thread::id> g_ProcThread;
std::atomic<int> g_ProcCalls{0};

// Doubles wParam for one message only, so a result such as 42 for 21 shows that the procedure ran
// and got the right argument. A refused send gives 0.
LRESULT DoublingProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  g_ProcThread = std::this_thread::get_id();
  ++g_ProcCalls;
  return msg == WM_USER + 1 ? static_cast<LRESULT>(wParam * 2) : 0;
}

class Messages : public ostest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    g_ProcCalls = 0;
    // Needs the window the base SetUp has just made. The call counter is a global and still holds
    // the previous test's count until it is cleared above.
    os::SetWindowProc(g_hWnd, &DoublingProc);
  }
};

TEST_F(Messages, SendFromWorkerRunsOnTheWindowThreadAndReturnsItsResult) {
  HWND w = g_hWnd;
  std::atomic<LRESULT> result{-1};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = SendMessage(w, WM_USER + 1, 21, 0);
    done = true;
  });
  ASSERT_TRUE(ostest::ServeUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(g_ProcThread.load(), std::this_thread::get_id());
}

TEST_F(Messages, SendOnTheWindowThreadCallsTheProcedureDirectly) {
  // Nobody serves here: a send that queued itself for its own thread would wait for itself.
  EXPECT_EQ(SendMessage(g_hWnd, WM_USER + 1, 5, 0), 10);
  EXPECT_EQ(g_ProcCalls.load(), 1);
}

TEST_F(Messages, SendDuringShutdownReturnsAtOnceWithoutRunningTheProcedure) {
  os::BeginShutdown();
  HWND w = g_hWnd;
  // Starts at a value that is neither the refusal's 0 nor a doubled argument, so the check shows
  // that the send really returned 0.
  LRESULT r = -1;
  std::thread worker([&] { r = SendMessage(w, WM_USER + 1, 21, 0); });
  worker.join();  // nobody serves: only the refusal lets this return
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g_ProcCalls.load(), 0);
}

TEST_F(Messages, PendingSendIsCancelledWhenShutdownBegins) {
  HWND w = g_hWnd;
  std::atomic<LRESULT> r{-1};
  std::thread worker([&] { r = SendMessage(w, WM_USER + 1, 21, 0); });
  // Wait until the send is queued for us (it wakes this thread).
  ASSERT_TRUE(WaitMessage(10000));
  os::BeginShutdown();
  // Joining before shutdown begins would hang, as this thread never serves the queued send.
  worker.join();
  EXPECT_EQ(r.load(), 0);
  // The cancelled send must have left the queue too; otherwise serving it now would run the
  // procedure for a sender that has already gone on.
  EXPECT_EQ(os::ServeSentMessages(), 0);
  EXPECT_EQ(g_ProcCalls.load(), 0);
}

TEST_F(Messages, SendToAGoneWindowOrAnEndedThreadReturnsZero) {
  EXPECT_EQ(SendMessage(nullptr, WM_USER + 1, 1, 0), 0);
  HWND gone = os::CreateMessageWindow();
  os::DestroyMessageWindow(gone);
  EXPECT_EQ(SendMessage(gone, WM_USER + 1, 1, 0), 0);
  EXPECT_FALSE(PostMessage(gone, WM_CLOSE, 0, 0));

  // A window whose thread has ended never serves a send.
  HWND orphan = nullptr;
  std::thread maker([&] { orphan = os::CreateMessageWindow(); });
  maker.join();
  // The handle is still valid but its thread is gone, so waiting for a reply would never end. The
  // post below is still accepted, because it waits for nobody.
  EXPECT_EQ(SendMessage(orphan, WM_USER + 1, 1, 0), 0);
  EXPECT_TRUE(PostMessage(orphan, WM_CLOSE, 0, 0));
  // TearDown destroys only the main window, so this one is destroyed here.
  os::DestroyMessageWindow(orphan);
}

TEST_F(Messages, DestroyingTheWindowCancelsSendsToItAndClearsTheMainHandle) {
  // The handle is kept in a local because destroying the window clears g_hWnd.
  HWND w = g_hWnd;
  std::atomic<LRESULT> r{-1};
  std::thread worker([&] { r = SendMessage(w, WM_USER + 1, 21, 0); });
  ASSERT_TRUE(WaitMessage(10000));
  os::DestroyMessageWindow(w);
  worker.join();
  EXPECT_EQ(r.load(), 0);
  EXPECT_EQ(g_hWnd.load(), nullptr);
}

TEST_F(Messages, PostsFromWorkersArriveInOrderAndAreDispatched) {
  HWND w = g_hWnd;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) PostMessage(w, WM_USER + 1, i, 0);
  });
  // Joining first puts all 100 posts in the queue, so a failing peek below means a lost message
  // and not a late one.
  worker.join();
  MSG m;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(i));
  }
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  PostMessage(w, WM_USER + 1, 4, 0);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // Dispatching runs the procedure on the posted message: 4 comes back as 8.
  EXPECT_EQ(DispatchMessage(&m), 8);
}

TEST_F(Messages, PeekFiltersAndNoRemoveLeavesTheMessage) {
  PostMessage(g_hWnd, WM_CLOSE, 0, 0);
  PostMessage(g_hWnd, WM_USER + 1, 0, 0);
  MSG m;
  // WM_CLOSE was posted first but lies below WM_USER, so the filter steps over it. It has to stay
  // queued for the unfiltered peek at the end.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, g_hWnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CLOSE);
}

TEST_F(Messages, QuitIsStickyForNestedLoopsAndComesAfterQueuedMessages) {
  PostMessage(g_hWnd, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  PostQuitMessage(9);  // the first code stays
  MSG m;
  ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_USER + 1);
  // A nested loop leaves on the quit…
  ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.wParam, 3u);
  // …and the outer loop still finds it, whatever its filter.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  // Even the PM_REMOVE peek did not use the quit up.
  EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
}

TEST_F(Messages, ThreadQueuesTakePostsAndQuit) {
  EXPECT_FALSE(PostThreadMessage(0xFFFFFF00u, WM_APP, 0, 0));
  std::atomic<DWORD> id{0};
  std::atomic<bool> ready{false};
  // Needs no lock: the worker alone fills it, and the test reads it after the join.
  std::vector<UINT> seen;
  std::atomic<bool> quitSeen{false};
  std::thread worker([&] {
    id = GetCurrentThreadId();
    // Set after the id is stored, so the test never posts to id 0.
    ready = true;
    MSG m;
    while (!os::QuitPosted()) std::this_thread::yield();
    // The worker leaves its queue unread until the quit is posted, so WM_APP and WM_QUIT are both
    // waiting when it starts to read and their order is put to the test.
    quitSeen = true;
    while (GetMessage(&m, nullptr, 0, 0)) seen.push_back(m.message);
    // GetMessage ends the loop on the quit but fills the message in as well, so WM_QUIT becomes
    // the last entry.
    seen.push_back(m.message);
  });
  while (!ready) std::this_thread::yield();
  EXPECT_NE(id.load(), GetCurrentThreadId());
  EXPECT_TRUE(PostThreadMessage(id, WM_APP, 0, 0));
  EXPECT_TRUE(PostThreadMessage(id, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_TRUE(quitSeen);
  // The quit did not push the earlier post aside.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP, WM_QUIT}));
  // The thread has ended: its id takes no posts.
  EXPECT_FALSE(PostThreadMessage(id, WM_APP, 0, 0));
}

TEST_F(Messages, WaitMessageWakesOnAPostFromAnotherThreadAndTimesOutOtherwise) {
  EXPECT_FALSE(WaitMessage(1));
  HWND w = g_hWnd;
  std::thread worker([&] {
    // Gives the main thread time to be asleep in its wait. Should the post come first all the
    // same, the wait has to return for the message already queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    PostMessage(w, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(WaitMessage(INFINITE));
  worker.join();
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

// A wake ends a wait that looks at a flag without putting anything in the
// waiter's queue, and is not lost when it comes between the waiter's own
// look at the flag and its wait (each round below would then wait forever).
TEST_F(Messages, AWakeEndsAFlaggedWaitAndQueuesNothing) {
  EXPECT_FALSE(os::WakeThread(0xFFFFFF00u));
  std::atomic<bool> done{true};
  // The flag is already set, so even an endless wait returns at once; the clear flag on the next
  // line lets the wait run into its timeout.
  EXPECT_TRUE(os::WaitMessageUnless(done, INFINITE));
  EXPECT_FALSE(os::WaitMessageUnless(std::atomic<bool>{false}, 1));

  const DWORD self = GetCurrentThreadId();
  std::atomic<int> asked{0};
  std::atomic<int> answered{0};
  std::thread worker([&] {
    for (int round = 1; round <= 200; ++round) {
      while (asked.load() != round) std::this_thread::yield();
      // Stored before the flag, so that a waiter who sees the flag also sees this round's number.
      answered.store(round);
      done.store(true);
      EXPECT_TRUE(os::WakeThread(self));
    }
  });
  for (int round = 1; round <= 200; ++round) {
    // Cleared before the worker is asked: the other way round, the worker's answer could be wiped
    // out and the wait would never end. A wake from the previous round may still arrive late and
    // end a wait early, which is why the flag is looked at in a loop.
    done.store(false);
    asked.store(round);
    while (!done.load()) os::WaitMessageUnless(done, INFINITE);
    EXPECT_EQ(answered.load(), round);
  }
  worker.join();
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));

  // A thread that has ended takes no wake.
  std::atomic<DWORD> ended{0};
  std::thread([&] { ended = GetCurrentThreadId(); }).join();
  EXPECT_FALSE(os::WakeThread(ended));
}

TEST_F(Messages, RunOnWindowThreadRunsThereOrReportsTheRefusal) {
  HWND w = g_hWnd;
  std::atomic<bool> ran{false}, done{false}, accepted{false};
  std::thread::id where;
  std::thread worker([&] {
    accepted = os::RunOnWindowThread(w, [&] {
      where = std::this_thread::get_id();
      ran = true;
    });
    done = true;
  });
  ASSERT_TRUE(ostest::ServeUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(where, std::this_thread::get_id());

  os::BeginShutdown();
  // Cleared so that true could only come from the late task. The acceptance flag still holds true
  // from the first call, so the refusal has to overwrite it.
  ran = false;
  std::thread late([&] { accepted = os::RunOnWindowThread(w, [&] { ran = true; }); });
  late.join();
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(ran);
}

}  // namespace
