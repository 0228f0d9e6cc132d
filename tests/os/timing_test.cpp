#include "core/timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "os/clock.h"

namespace {

class Timing : public ::testing::Test {
 protected:
  void SetUp() override {
    os::SetClock(&clock_);
    ResetTimingState();
    SetWaitFrameBackEnd(true);
  }
  void TearDown() override {
    SetWaitFrameBackEnd(false);
    ResetTimingState();
    os::SetClock(nullptr);
  }
  os::ManualClock clock_{5000};
};

struct GateStep {
  DWORD at;  // ms after the start
  bool open;
};

TEST_F(Timing, RateGateMeasuresFromTheLastOpeningAndNeverCatchesUp) {
  // 60 fps: 1000 / 60 = 16 ms between openings; a late frame moves the
  // schedule instead of being made up.
  const GateStep steps[] = {{0, true},  {5, false}, {15, false}, {16, true}, {31, false},
                            {32, true}, {80, true}, {95, false}, {96, true}, {96, false}};
  for (const GateStep& s : steps) {
    clock_.Set(5000 + s.at);
    EXPECT_EQ(RateGate(60), s.open) << "at " << s.at;
  }
}

TEST_F(Timing, ZeroRateAlwaysPassesAndLeavesTheLimitersAlone) {
  EXPECT_TRUE(RateGate(0));  // takes the first time only
  clock_.Advance(3);
  EXPECT_TRUE(RateGate(60));
  EXPECT_TRUE(RateGate(0));
  EXPECT_FALSE(RateGate(60));
  EXPECT_TRUE(WaitFrame(0));
  EXPECT_TRUE(WaitFrame(60));
  EXPECT_TRUE(WaitFrame(0));
  EXPECT_FALSE(WaitFrame(60));
  SetWaitFrameBackEnd(false);
  EXPECT_TRUE(WaitFrame(60));
}

TEST_F(Timing, WaitFrameKeepsTheWindowScheduleAndCatchesUp) {
  // Frame k is due at k * 1000 / 60 = 16.67 k ms after the window start.
  const GateStep steps[] = {{0, true},
                            {16, false},
                            {17, true},
                            {33, false},
                            {34, true},
                            // late: frames 3, 4 and 5 are all due by now
                            {90, true},
                            {90, true},
                            {90, true},
                            {90, false},
                            {100, true}};
  for (const GateStep& s : steps) {
    clock_.Set(5000 + s.at);
    EXPECT_EQ(WaitFrame(60), s.open) << "at " << s.at;
  }
}

TEST_F(Timing, WaitFrameStartsTheNextWindowAtTheClosingRelease) {
  int released = 0;
  while (released < 60) {
    if (WaitFrame(60))
      ++released;
    else
      clock_.Advance(1);
  }
  // The 61st frame is the first of a new window: due at once.
  EXPECT_TRUE(WaitFrame(60));
  EXPECT_FALSE(WaitFrame(60));
}

TEST_F(Timing, FramesPerSecondPublishesWholeWindowsWithoutTheClosingFrame) {
  std::vector<DWORD> published;
  for (int i = 0; i <= 300; ++i) {
    DWORD r = FramesPerSecond(1);
    if (published.empty() || r != published.back()) published.push_back(r);
    clock_.Advance(10);
  }
  // Calls every 10 ms: the first window counts 100 calls, later ones 99
  // (the call that closes a window is counted in neither).
  EXPECT_EQ(published, (std::vector<DWORD>{0, 100, 99}));
  EXPECT_EQ(FramesPerSecond(0), 99u);
}

TEST_F(Timing, EveryNthSharesOneCounter) {
  EXPECT_EQ(EveryNth(0, 60), 0);
  EXPECT_EQ(EveryNth(2, 60), 1);
  int ones = 0;
  for (int call = 1; call <= 120; ++call) {
    int r = EveryNth(1, 60);
    ones += r;
    EXPECT_EQ(r, call % 60 == 0 ? 1 : 0) << call;
    if (call == 59) {
      EXPECT_EQ(EveryNth(2, 7), 0);
    }
  }
  EXPECT_EQ(ones, 2);
  EXPECT_EQ(EveryNth(2, 123), 1);
}

TEST_F(Timing, ElapsedSinceMarkStoresOnlyWithFlagOne) {
  EXPECT_EQ(ElapsedSinceMark(0), 1u);
  EXPECT_EQ(MarkTime(), 5000u);
  clock_.Advance(23);
  EXPECT_EQ(ElapsedSinceMark(0), 1u);
  EXPECT_EQ(ElapsedSinceMark(1), 23u);
  clock_.Advance(100);
  EXPECT_EQ(ElapsedSinceMark(0), 23u);
}

TEST_F(Timing, TheLimitersRunOnAcrossTheClockWrap) {
  clock_.Set(0xFFFFFFECu);
  EXPECT_TRUE(RateGate(60));  // next allowed: 0xFFFFFFFC
  clock_.Set(0xFFFFFFF0u);
  EXPECT_FALSE(RateGate(60));
  clock_.Set(5);  // past it, though a smaller number
  EXPECT_TRUE(RateGate(60));
  EXPECT_FALSE(RateGate(60));

  clock_.Set(0xFFFFFFF0u);
  EXPECT_TRUE(WaitFrame(60));
  clock_.Set(0);  // 16 ms into the window: frame 1 is due at 16.67
  EXPECT_FALSE(WaitFrame(60));
  clock_.Set(1);
  EXPECT_TRUE(WaitFrame(60));

  clock_.Set(0xFFFFFF00u);
  MarkTime();
  clock_.Set(0x10);
  EXPECT_EQ(ElapsedSinceMark(1), 0x110u);
}

}  // namespace
