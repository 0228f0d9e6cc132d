#include "shell/shell_play_host.h"

#include <new>

#include "play/game_scene.h"
#include "play/play_host.h"
#include "play/scene_run.h"
#include "play/stage_run.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/main_window.h"
#include "shell/menus/start_play.h"

namespace {

class ShellPlayHost : public cPlayHost {
 public:
  bool FreeStage() override { return g_bFreeStage != 0; }
  bool LaunchedByEditor() override { return g_bLaunchedByEditor != 0; }
  bool AppActive() override { return g_bAppActive.load() != 0; }
  bool StartGameAtStage(const std::string& path, int32_t latestVersion) override {
    return ::StartGameAtStage(path.c_str(), latestVersion);
  }
};

ShellPlayHost g_ShellPlayHost;

}  // namespace

void InstallShellPlayHost() {
  SetPlayHost(&g_ShellPlayHost);
  // The picture lists the stage's dedicated-picture loaders fill.
  cStagePictureSets& sets = ScenePictureSets();
  sets.m_pCharaExcSurfaces = &g_CharaExcSurfaces;
  sets.m_pCharaExcPictures = &g_CharaExcPictures;
  sets.m_pSwordSurfaces = &g_SwordSurfaces;
  sets.m_pSwordPictures = &g_SwordPictures;
  sets.m_pEffectSurfaces = &g_EffectSurfaces;
  sets.m_pEffectPictures = &g_EffectPictures;
  sets.m_pPictureSurfaces = &g_PictureSurfaces;
  sets.m_pPictureEntries = &g_PictureEntries;
  sets.m_pMsgSurfaces = &Off_Msg;
  sets.m_pMsgEntries = &g_MsgPictureEntries;
}

cSceneBase* CreateGameScene(cGameManager& manager) {
  auto* scene = new (std::nothrow) cGameScene(manager);
  if (scene) g_pGameScene = scene;
  return scene;
}
