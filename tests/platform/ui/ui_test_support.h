// Shared by the window, dialog and control tests: a clean message state, a
// main window handle for WM_CLOSE posts, the scripted dialog provider and
// fixed screen metrics.
#pragma once
#include <gtest/gtest.h>

#include "os/messages.h"
#include "os/window_queue.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace uitest {

inline ui::ScreenMetrics TestMetrics() {
  ui::ScreenMetrics m;
  m.desktop = RECT{0, 0, 1024, 768};
  m.workArea = RECT{0, 0, 1024, 768};
  m.metrics[SM_CYCAPTION] = 18;
  m.metrics[SM_CXDLGFRAME] = m.metrics[SM_CYDLGFRAME] = 3;
  m.metrics[SM_CXFRAME] = m.metrics[SM_CYFRAME] = 4;
  m.metrics[SM_CYMENU] = 19;
  return m;
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::ResetMessagingForTests();
    g_hWnd = os::CreateMessageWindow();
    metrics_ = TestMetrics();
    ui::SetScreenMetricsForTests(&metrics_);
    POINT cursor{-5000, -5000};
    ui::SetCursorPosForTests(&cursor);
    ui::SetDialogProvider(&provider_);
    cMouseState::ResetLatches();
    cHook::ResetCtrl();
  }
  void TearDown() override {
    ui::SetDialogProvider(nullptr);
    ui::SetCursorPosForTests(nullptr);
    ui::SetScreenMetricsForTests(nullptr);
    RemoveHooks();
    if (HWND w = g_hWnd.load()) os::DestroyMessageWindow(w);
    g_hWnd = nullptr;
    os::ResetMessagingForTests();
  }
  // True when a WM_CLOSE waits in the main window's queue.
  bool ClosePosted() {
    MSG m;
    while (PeekWindowMessage(g_hWnd.load(), &m))
      if (m.message == WM_CLOSE) return true;
    return false;
  }

  ui::ScreenMetrics metrics_;
  ui::ScriptedDialogProvider provider_;
};

}  // namespace uitest
