// The main window resized by the user: its new client size reaches the window
// object with WM_SIZE, and the placement saved on the close keeps it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "os/event_pump.h"
#include "os/messages.h"
#include "platform/ui/main_window.h"
#include "shell/main_window.h"
#include "shell/window_record.h"
#include "support/temp_dir.h"

namespace {

TEST(MainWindowSize, AResizedWindowIsSavedAtItsSize) {
  kvtest::TempDir dir;
  kvtest::ScopedChdir cd(dir.path());
  std::filesystem::create_directory("user_data");
  // A quit left by an earlier run would come back from every peek.
  os::ResetMessagingForTests();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const LONG style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  g_MainWindow.ResetForRun();
  g_MainWindow.SetLayout(640, 480, 0, 0, 0, 0, style, 0);
  HWND hwnd = ui::CreateMainWindow("", 10, 20, style, MainWndProcThunk);
  ASSERT_NE(hwnd, nullptr);
  g_MainWindow.m_hWnd = hwnd;

  SDL_SetWindowSize(ui::MainSdlWindow(), 800, 600);
  os::PumpOnce();
  MSG msg;
  while (PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) DispatchMessage(&msg);
  EXPECT_EQ(g_MainWindow.m_nClientWidth, 800);
  EXPECT_EQ(g_MainWindow.m_nClientHeight, 600);

  const cWindowRecord kept = g_WindowRecord;
  EXPECT_TRUE(SaveWindowPlacement(g_MainWindow, 2, 1));
  cWindowRecord saved;
  ASSERT_TRUE(saved.LoadFile(kWindowRecordPath));
  EXPECT_EQ(saved.m_nWidth, 800);
  EXPECT_EQ(saved.m_nHeight, 600);
  g_WindowRecord = kept;

  g_MainWindow.m_hWnd = nullptr;
  g_MainWindow.ResetForRun();
  ui::DestroyMainWindow(hwnd);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
