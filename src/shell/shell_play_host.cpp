/*
 * Answers the play code's questions from the shell's globals at the moment of each call, and
 * creates the game-play scene with that one shared host.
 */
#include "shell/shell_play_host.h"

#include <new>

#include "play/game_scene.h"
#include "play/play_host.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/main_window.h"
#include "shell/menus/start_play.h"
#include "shell/system_ini.h"

namespace {

class ShellPlayHost : public cPlayHost {
 public:
  bool FreeStage() override { return g_bFreeStage != 0; }
  bool LaunchedByEditor() override { return g_bLaunchedByEditor != 0; }
  bool AppActive() override { return g_bAppActive.load() != 0; }
  bool English() override { return g_SystemIni.m_nEnglish != 0; }
  bool StartGameAtStage(const std::string& path, int32_t latestVersion) override {
    // The leading :: reaches the free function; without it the member would call itself.
    return ::StartGameAtStage(path.c_str(), latestVersion);
  }
  // The player keeps no trace of its play.
  bool KeepsTrace() const override { return false; }
};

ShellPlayHost g_ShellPlayHost;

}  // namespace

cSceneBase* CreateGameScene(cGameManager& manager) {
  auto* scene = new (std::nothrow) cGameScene(manager, g_ShellPlayHost);
  // A failed allocation returns null and leaves g_pGameScene as it was.
  if (scene) g_pGameScene = scene;
  return scene;
}
