// The frame-locked clock of headless runs: time moves with presented frames
// and the frame thread's own sleeps, never with other threads' sleeps nor the
// vertical-blank wait.
#include "os/clock.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/timing.h"

namespace {

TEST(FrameLockedClock, EachPresentedFrameMovesTimeOneFrameOfTheRate) {
  struct Case {
    int rate;
    uint64_t frames;
    DWORD elapsed;
  } cases[] = {{60, 0, 0},     {60, 1, 16},     {60, 2, 33},  {60, 3, 50},
               {60, 60, 1000}, {60, 120, 2000}, {50, 5, 100}, {30, 7, 233}};
  for (const Case& c : cases) {
    os::FrameLockedClock clock(5000, c.rate);
    for (uint64_t i = 0; i < c.frames; ++i) clock.FramePresented();
    EXPECT_EQ(clock.NowMs(), 5000u + c.elapsed) << c.rate << " fps, " << c.frames << " frames";
    EXPECT_EQ(clock.frames(), c.frames);
  }
}

TEST(FrameLockedClock, TimeWrapsAsTheMillisecondCountDoes) {
  os::FrameLockedClock clock(0xFFFFFFF0u);
  clock.FramePresented();
  clock.FramePresented();
  EXPECT_EQ(clock.NowMs(), 0x00000011u);
}

TEST(FrameLockedClock, SleepsOnAnotherThreadNeverMoveTime) {
  os::FrameLockedClock clock(100);
  std::thread other([&] {
    for (int i = 0; i < 1000; ++i) clock.SleepMs(1000);
  });
  other.join();
  EXPECT_EQ(clock.NowMs(), 100u);
  // The vertical-blank wait only yields, on any thread.
  clock.WaitVerticalBlank(60);
  std::thread([&] { clock.WaitVerticalBlank(60); }).join();
  EXPECT_EQ(clock.NowMs(), 100u);
}

TEST(FrameLockedClock, TheFrameThreadsSleepsLetALimiterEnd) {
  os::FrameLockedClock clock(100);
  os::SetClock(&clock);
  ResetTimingState();
  ASSERT_TRUE(RateGate(60));
  int sleeps = 0;
  // Without time moving on this thread the limiter would wait for ever.
  while (!RateGate(60) && sleeps < 1000) {
    Sleep(1);
    ++sleeps;
  }
  EXPECT_EQ(sleeps, 16);
  EXPECT_EQ(clock.NowMs(), 116u);
  os::SetClock(nullptr);
  ResetTimingState();
}

TEST(FrameLockedClock, BindingMovesTheFrameThread) {
  os::FrameLockedClock clock(0);
  std::thread worker([&] {
    clock.BindFrameThread(std::this_thread::get_id());
    clock.SleepMs(40);
  });
  worker.join();
  EXPECT_EQ(clock.NowMs(), 40u);
  clock.SleepMs(500);  // this thread is no longer the frame thread
  EXPECT_EQ(clock.NowMs(), 40u);
}

TEST(FrameLockedClock, TheThreadThatPresentsTakesTheClock) {
  os::FrameLockedClock clock(0);
  std::thread drawer([&] {
    clock.FramePresented();
    clock.SleepMs(4);
  });
  drawer.join();
  EXPECT_EQ(clock.NowMs(), 20u);
  clock.SleepMs(100);
  EXPECT_EQ(clock.NowMs(), 20u);
  clock.FramePresented();
  clock.SleepMs(1);
  EXPECT_EQ(clock.NowMs(), 38u);  // two frames (33) and both threads' own sleeps
}

}  // namespace
