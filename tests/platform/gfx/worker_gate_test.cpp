// A worker that polls input and presents frames stops there while its thread
// is suspended (a dialog owns the screen), goes on when resumed, and still
// ends when told to exit while suspended.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>  // steady_clock; <chrono> itself does not build with the Shift-JIS literal charset
#include <thread>

#include "core/thread.h"
#include "os/clock.h"
#include "os/messages.h"
#include "platform/gfx/dd_palette.h"
#include "platform/input/input_source.h"
#include "platform/input/input_state.h"

namespace {

enum eWork { kPoll = 1, kFlip = 2 };

struct cWorker {
  int work = 0;
  std::atomic<int> frames{0};
};

unsigned FrameLoop(void* arg) {
  auto* w = static_cast<cWorker*>(arg);
  for (;;) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message == WM_QUIT) return 0;
    if (w->work & kPoll) g_InputRecords[0].PollDefault(0, 2, 0);
    if (w->work & kFlip) DDFlip(60);
    ++w->frames;
    Sleep(1);
  }
}

bool AdvancesWithin10s(const cWorker& w) {
  const int from = w.frames.load();
  for (int i = 0; i < 10000; ++i) {
    if (w.frames.load() > from + 2) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Frames counted over a quiet spell; the worker may finish the frame it was in
// when the gate closed, so the count is taken after a first wait.
bool StandsStill(const cWorker& w) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int at = w.frames.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  return w.frames.load() == at;
}

TEST(WorkerGate, PollsAndFlipsHoldASuspendedWorkerAndExitStillEndsIt) {
  const struct {
    const char* what;
    int work;
  } cases[] = {{"input poll", kPoll}, {"frame flip", kFlip}, {"poll and flip", kPoll | kFlip}};
  input::ScriptedInputSource keys;
  input::ScopedInputSource use(&keys);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    os::ResetMessagingForTests();
    cWorker w;
    w.work = c.work;
    cThread t;
    ASSERT_TRUE(t.Start(&FrameLoop, &w));
    ASSERT_TRUE(AdvancesWithin10s(w));

    t.Suspend();
    EXPECT_TRUE(StandsStill(w));
    t.Resume();
    EXPECT_TRUE(AdvancesWithin10s(w));

    t.Suspend();
    EXPECT_TRUE(StandsStill(w));
    t.Exit();
    EXPECT_EQ(t.m_hThread, nullptr);
    EXPECT_EQ(cThread::CountAbandoned(), 0);
  }
  os::ResetMessagingForTests();
}

}  // namespace
