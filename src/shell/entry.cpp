// The program's entry on a host: the single instance, the log and the system
// report, the main window, InitGame, the game thread and the message pump
// until WM_QUIT, then the shut-down in order.
#include <unistd.h>

#include <string>
#include <thread>

#include "core/data_record.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/thread.h"
#include "os/clock.h"
#include "os/event_pump.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/host/startup.h"
#include "platform/input/input_source.h"
#include "platform/input/virtual_keys.h"
#include "platform/report/system_report.h"
#include "platform/text/font_glyph_source.h"
#include "platform/ui/main_window.h"
#include "platform/ui/ui_defs.h"
#include "platform/ui/window_system.h"
#include "scene/game_manager.h"
#include "shell/game_loop.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/main_window.h"
#include "shell/run_player.h"
#include "shell/shell_hooks.h"
#include "shell/shell_play_host.h"
#include "shell/single_instance.h"

namespace {

// The pump of the main thread until WM_QUIT; its wParam is the exit code.
int PumpUntilQuit() {
  for (;;) {
    os::PumpOnce();
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return int(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    // A message or a request wakes the wait at once.
    WaitMessage(g_bAppActive.load() ? 1 : INFINITE);
  }
}

// The host's turn before a frame, on the main thread as the host expects:
// its script for the frame, then whether the run goes on. The game thread
// waits for it, so a close or quit the script makes is seen before the frame.
bool HostFrameOnMainThread(platform::Host& host, HWND hwnd, uint64_t frame) {
  bool goOn = false;
  const bool ran = os::RunOnWindowThread(hwnd, [&] {
    host.BeginFrame(frame);
    // Hosts without live keys script Esc through their input source; the
    // live keyboard's Esc comes as WM_KEYDOWN.
    if (!host.liveInput() && input::CurrentInputSource().KeyDown(VK_ESCAPE)) return;
    if (host.FrameLimitReached(frame)) return;
    // A close waiting in the queue, or a quit, ends the frames here.
    MSG pending;
    if (PeekMessage(&pending, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) return;
    goOn = true;
  });
  return ran && goOn;
}

int RunGame(int argc, char** argv, platform::Host& host, bool platformUp) {
  SetDebugLog(0, "DA_Dere.txt");
  std::string logPath = "Report_Game.txt";
  MakeAbsolutePathStr(logPath);
  // Without a log the player ends at once, without a message.
  if (!CreateLogFile(logPath)) return 0;
  LogPrintf("App : ver %s", "744");
  WriteSystemReport();
  // Linux has no show command: the editor never starts the player this way.
  g_bLaunchedByEditor = 0;
  if (!platformUp) return 0;

  g_MainWindow.SetLayout(640, 480, 0, 0, 0, 0,
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
  HWND hwnd = platform::OpenMainWindow("", MainWndProcThunk);
  if (!hwnd) {
    ErrorBox("ウインドウが生成出来ません！");
    return 0;
  }
  g_MainWindow.m_hWnd = hwnd;
  InstallShellHooks();
  g_MainWindow.CenterOnScreen();
  DebugLogPrintf("G");
  if (g_bLaunchedByEditor) NotifyEditorStarted();

  DebugLogPrintf("H");
  if (!InitGame(StartFileFromArgs(argc, argv), SW_SHOWNORMAL)) {
    UnInitGame();
    if (g_bLaunchedByEditor) NotifyEditorClosed(0);
    RemoveShellHooks();
    return 0;
  }
  DebugLogPrintf("I");
  g_bGameReady = 1;
  // A clock that moves with the frames follows the thread that draws them.
  auto* frameClock = dynamic_cast<os::FrameLockedClock*>(host.clock());
  SetGameFrameHook([&host, hwnd, frameClock](uint64_t frame) {
    if (frame == 0 && frameClock) frameClock->BindFrameThread(std::this_thread::get_id());
    return HostFrameOnMainThread(host, hwnd, frame);
  });
  if (thGame.Start(GameLoop, nullptr)) {
    // The queue exists before the thread runs: the first post is taken.
    while (!PostThreadMessage(thGame.m_dwThreadId, WM_APP, 0, 0)) {
      if (!thGame.m_hThread) break;
    }
    DebugLogPrintf("J");
  } else {
    LogPrintf("thGame : not started");
    PostMessage(hwnd, WM_CLOSE, 0, 0);
  }
  const int exitCode = PumpUntilQuit();
  // A quit that came without a close still ends the threads before anything
  // they use is released.
  g_MainWindow.CloseIfOpen();
  UnInitGame();
  DebugLogPrintf("UnInitGame後");
  SetGameFrameHook(nullptr);
  RemoveShellHooks();
  g_bGameReady = 0;
  return exitCode;
}

}  // namespace

int RunPlayer(int argc, char** argv, platform::Host& host) {
  ResetRunState();
  // The host's seams come first: the single-instance question is one of its boxes.
  const bool platformUp = platform::Startup(host);
  int exitCode = 0;
  {
    cInstanceLock lock;
    if (TakeSingleInstance(lock)) exitCode = RunGame(argc, argv, host, platformUp);
    platform::Shutdown();
    lock.Release();
    DebugLogPrintf("ReleaseMutex後");
  }
  // A thread that never ended still runs: static destructors must not run
  // under it, so the process ends here.
  if (cThread::CountAbandoned() > 0) {
    LogPrintf("threads left running : %d", cThread::CountAbandoned());
    std::fflush(nullptr);
    _exit(exitCode);
  }
  return exitCode;
}
