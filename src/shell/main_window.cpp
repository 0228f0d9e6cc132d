#include "shell/main_window.h"

#include "core/log.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_restore.h"
#include "platform/input/virtual_keys.h"
#include "platform/music/bgm_player.h"
#include "platform/os/messages.h"
#include "platform/ui/ui_defs.h"
#include "project/stage_load.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"

cMainWindow g_MainWindow;
std::atomic<int> g_bAppActive{0};
RECT g_rcClientScreen{0, 0, 640, 480};

namespace {
void (*g_CloseObserver)(const char*) = nullptr;

void EndThread(cThread& thread, const char* name) {
  thread.Exit();
  if (g_CloseObserver) g_CloseObserver(name);
}
}  // namespace

void SetCloseObserverForTests(void (*observer)(const char*)) { g_CloseObserver = observer; }

LRESULT MainWndProcThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_MainWindow.MainWndProc(hwnd, msg, wParam, lParam);
}

void cMainWindow::Init() {
  InitTemplate(0, nullptr, nullptr);
  if (m_hWnd) os::SetWindowProc(m_hWnd, MainWndProcThunk);
}

LRESULT cMainWindow::MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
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
    case WM_CLOSE:
      OnClose(hwnd);
      return 0;
    case WM_ACTIVATEAPP:
      g_bAppActive.store(wParam ? 1 : 0);
      return 0;
    case WM_KEYDOWN:
      if (wParam == WPARAM(VK_ESCAPE)) PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_USER + 100:
      // The device is reset here, on the main thread; when it cannot be yet,
      // the next lost frame asks again.
      DDRestoreSurface();
      return 0;
    default:
      // The requests of the game's threads (WM_USER+1 .. +6) are served here
      // once the request server is built; until then a send is answered 0.
      return 0;
  }
}

void cMainWindow::OnClose(HWND hwnd) {
  if (m_bClosed) return;
  // The window placement is saved here, and a close while thPause holds the
  // game is deferred to the game scene, once those pieces are built.
  DebugLogPrintf("WM_CLOSE 成功！");
  // From here no thread starts and no send waits: every worker blocked in a
  // request wakes with 0 and reaches its quit check.
  os::BeginShutdown();
  g_BgmPlayer.Stop();
  EndThread(thStageLoad, "thStageLoad");
  EndThread(thPause, "thPause");
  DebugLogPrintf("thPause.Exit()");
  EndThread(thRanking, "thRanking");
  EndThread(thGame, "thGame");
  DebugLogPrintf("thGame.Exit()");
  m_bClosed = true;
  // DestroyWindow: the window stays until the graphics library is shut down
  // (its presenter draws into it); its destruction notice comes now.
  (void)hwnd;
  OnDestroy();
}

void cMainWindow::CloseIfOpen() {
  if (!m_bClosed) OnClose(m_hWnd);
}

void cMainWindow::ResetForRun() {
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
