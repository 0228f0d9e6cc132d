#include "shell/main_window.h"

#include "core/log.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_restore.h"
#include "platform/input/virtual_keys.h"
#include "platform/music/bgm_player.h"
#include "platform/ui/ui_defs.h"
#include "project/stage_load.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/requests.h"
#include "shell/window_close.h"

cMainWindow g_MainWindow;
std::atomic<int> g_bAppActive{0};
RECT g_rcClientScreen{0, 0, 640, 480};

void SetCloseObserverForTests(void (*observer)(const char*)) { SetThreadEndObserver(observer); }

LRESULT MainWndProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_MainWindow.MainWndProc(hwnd, msg, wParam, lParam);
}

void cMainWindow::Init() {
  InitTemplate(0, nullptr, nullptr);
  if (m_hWnd) os::SetWindowProc(m_hWnd, MainWndProcThunk);
}

LRESULT cMainWindow::MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!m_bClosed) m_hWnd = hwnd;
  switch (msg) {
    case WM_CREATE:
      SetCreatedFlag();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_MOVE:
      g_rcClientScreen = DisplayHost().clientRectOnScreen(hwnd);
      return 0;
    case WM_SIZE:
      // The client size the placement is saved with on the close.
      RefreshFrame();
      return 0;
    case WM_CLOSE:
      OnClose(hwnd, true);
      return 0;
    case WM_ACTIVATEAPP:
      g_bAppActive.store(wParam ? 1 : 0);
      return 0;
    case WM_KEYDOWN:
      if (wParam == WPARAM(VK_ESCAPE)) PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      // The requests of the game's threads.
      if (IsMainWindowRequest(msg)) return ServeMainWindowRequest(hwnd, msg, wParam, lParam);
      return 0;
  }
}

void cMainWindow::OnClose(HWND hwnd, bool deferrable) {
  if (m_bClosed) return;
  if (CloseMainWindow(*this, g_bGameReady, deferrable) != eCloseOutcome::kEnded) return;
  m_bClosed = true;
  // DestroyWindow: the window stays until the graphics library is shut down
  // (its presenter draws into it); its destruction notice comes now.
  (void)hwnd;
  OnDestroy();
}

void cMainWindow::CloseIfOpen() {
  // Nobody is left to ask again: the close cannot wait.
  if (!m_bClosed) OnClose(m_hWnd, false);
}

void cMainWindow::ResetForRun() {
  ResetMainWindowClose();
  m_bClosed = false;
  m_bCreated = 0;
}

void cMainWindow::OnDestroy() {
  DebugLogPrintf("WM_DESTROY");
  if (g_bLaunchedByEditor) NotifyEditorClosed(1);
  m_hWnd = nullptr;
  g_hWnd.store(nullptr);
  PostQuitMessage(0);
}
