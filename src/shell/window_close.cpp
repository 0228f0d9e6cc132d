#include "shell/window_close.h"

#include <atomic>

#include "core/log.h"
#include "os/messages.h"
#include "play/game_scene.h"
#include "project/stage_load.h"
#include "shell/global_objects.h"
#include "shell/requests.h"
#include "shell/system_ini.h"
#include "shell/window_record.h"

namespace {

std::atomic<GameSceneCloseHook> g_SceneCloseHook{nullptr};
std::atomic<ThreadEndObserver> g_EndObserver{nullptr};
std::atomic<bool> g_bClosed{false};
std::atomic<bool> g_bHeldByRequest{false};

// thPause runs only while thGame waits for it, inside the game scene, which
// thGame made before it started thPause: the scene stays while we look.
bool AskGameSceneToClose() {
  cGameScene* scene = g_pGameScene;
  if (!scene) return false;
  scene->m_Run.m_bClosing = 1;
  return true;
}

void EndThread(cThread& thread, const char* name) {
  thread.Exit();
  if (ThreadEndObserver observer = g_EndObserver.load()) observer(name);
}

}  // namespace

void SetGameSceneCloseHook(GameSceneCloseHook hook) { g_SceneCloseHook.store(hook); }
void SetThreadEndObserver(ThreadEndObserver observer) { g_EndObserver.store(observer); }
bool MainWindowClosed() { return g_bClosed.load(); }
bool TakeCloseHeldByRequest() { return g_bHeldByRequest.exchange(false); }

void ResetMainWindowClose() {
  g_bClosed.store(false);
  g_bHeldByRequest.store(false);
}

eCloseOutcome CloseMainWindow(cWindow& window, int gameReady, bool deferrable) {
  if (g_bClosed.load()) return eCloseOutcome::kAlready;
  // The requester of the work being served waits for it and cannot take its
  // quit; ending it now would wait for ourselves. The request server asks
  // again once the work is done.
  if (deferrable && ServingRequest()) {
    g_bHeldByRequest.store(true);
    return eCloseOutcome::kDeferred;
  }
  // Every close saves, also the one the game scene sends after a deferral.
  SaveWindowPlacement(window, g_SystemIni.m_nWindowMode, gameReady);
  // From here no thread starts and no send waits: a worker blocked in a
  // request wakes with nothing done and reaches its quit check. Taken before
  // thPause is looked at, so it cannot start after the look.
  os::BeginShutdown();
  // thPause is started and ended by thGame: only its atomic id is read here.
  const DWORD pauseId = thPause.RunningThreadId();
  const GameSceneCloseHook hook = g_SceneCloseHook.load();
  // Without a game scene to ask, nobody would close again: no deferral.
  // The game scene sees its flag once thPause has ended, and closes again.
  if (deferrable && pauseId && (hook ? hook() : AskGameSceneToClose())) {
    DebugLogPrintf("WM_CLOSE thPause.m_hThread");
    PostThreadMessage(pauseId, WM_QUIT, 0, 0);
    return eCloseOutcome::kDeferred;
  }
  DebugLogPrintf("WM_CLOSE 成功！");
  g_bClosed.store(true);
  StopMusicForClose();
  EndThread(thStageLoad, "thStageLoad");
  EndThread(thPause, "thPause");
  DebugLogPrintf("thPause.Exit()");
  EndThread(thRanking, "thRanking");
  EndThread(thGame, "thGame");
  DebugLogPrintf("thGame.Exit()");
  return eCloseOutcome::kEnded;
}
