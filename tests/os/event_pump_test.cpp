#include "os/event_pump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "os_test_support.h"

namespace {

// The pumping thread is the first to pump: every test here runs on the test
// program's main thread, which owns SDL's event queue.
class EventPump : public ostest::MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    MainWindowTest::SetUp();
    userEvent_ = SDL_RegisterEvents(1);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SDL_Quit();
  }
  void PushUser(int code) {
    SDL_Event e;
    SDL_zero(e);
    e.type = userEvent_;
    e.user.code = code;
    SDL_PushEvent(&e);
  }
  Uint32 userEvent_ = 0;
};

TEST_F(EventPump, ListenersGetEventsInOrderAndHooksRunEachTurn) {
  std::vector<int> codes;
  int turns = 0;
  int l = os::AddSdlEventListener([&](const SDL_Event& e) {
    if (e.type == userEvent_) codes.push_back(e.user.code);
  });
  int h = os::AddPumpHook([&] { ++turns; });
  PushUser(1);
  PushUser(2);
  os::PumpOnce();
  os::PumpOnce();
  EXPECT_EQ(codes, (std::vector<int>{1, 2}));
  EXPECT_EQ(turns, 2);
  os::RemoveSdlEventListener(l);
  os::RemovePumpHook(h);
  PushUser(3);
  os::PumpOnce();
  EXPECT_EQ(codes, (std::vector<int>{1, 2}));
  EXPECT_EQ(turns, 2);
}

TEST_F(EventPump, PumpServesSendsAndPostsWakeTheSdlWaitWithoutReachingListeners) {
  os::PumpOnce();  // this thread pumps
  std::atomic<int> seenByListeners{0};
  int l = os::AddSdlEventListener([&](const SDL_Event&) { ++seenByListeners; });
  HWND w = g_hWnd;
  os::SetWindowProc(w, [](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT { return wParam + 1; });
  std::atomic<LRESULT> r{0};
  std::thread worker([&] { r = SendMessage(w, WM_USER, 41, 0); });
  // An SDL wait: the send's wake event ends it (a lost wake fails here).
  EXPECT_TRUE(WaitMessage(10000));
  os::PumpOnce();
  worker.join();
  EXPECT_EQ(r.load(), 42);

  std::thread poster([&] { PostMessage(w, WM_CLOSE, 0, 0); });
  poster.join();
  EXPECT_TRUE(WaitMessage(10000));
  os::PumpOnce();
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CLOSE);
  EXPECT_EQ(seenByListeners.load(), 0);
  os::RemoveSdlEventListener(l);
}

}  // namespace
