// The scene objects the manager makes: the game-play scene, and for the
// scenes whose frames are not built yet empty scenes that draw nothing and
// never leave.
#include "shell/scene_factory.h"

#include <new>

#include "scene/game_manager.h"
#include "shell/menus/option_scene.h"
#include "shell/menus/title_scene.h"
#include "shell/shell_play_host.h"

namespace {
SceneMaker g_SceneMakerForTests = nullptr;
}

void SetSceneMakerForTests(SceneMaker maker) { g_SceneMakerForTests = maker; }

cSceneBase* CreateScene(int scene) {
  if (g_SceneMakerForTests) return g_SceneMakerForTests(scene);
  switch (scene) {
    case kSceneGame:
      return CreateGameScene(g_GameManager);
    case kSceneTitle:
      return new (std::nothrow) cTitleScene();
    case kSceneOption:
      return new (std::nothrow) cOptionScene();
    case kSceneWorldMap:      // world map
    case kSceneWorldMapMenu:  // world-map menu
    case kSceneStageSelect:   // stage select
      return new (std::nothrow) cEmptyScene(scene);
    default:
      return nullptr;
  }
}
