// Helpers shared by the os tests.
#pragma once
#include <gtest/gtest.h>

#include <condition_variable>  // steady_clock; <chrono> itself does not build with the Shift-JIS literal charset
#include <thread>

#include "os/messages.h"
#include "os/window_queue.h"

namespace ostest {

// Serves the calling thread's sends until `done` holds. Gives up after ten
// seconds so a fault fails the test instead of hanging it.
template <class Pred>
bool ServeUntil(Pred done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    os::ServeSentMessages();
    WaitMessage(5);
  }
  return true;
}

// A main window owned by the test's thread, with a procedure; messaging state
// reset around each test.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::ResetMessagingForTests();
    g_hWnd = os::CreateMessageWindow();
  }
  void TearDown() override {
    if (HWND w = g_hWnd.load()) os::DestroyMessageWindow(w);
    g_hWnd = nullptr;
    os::ResetMessagingForTests();
  }
};

}  // namespace ostest
