// The scene objects the manager makes.
#include "shell/scene_factory.h"

#include <new>

#include "scene/game_manager.h"
#include "shell/menus/option_scene.h"
#include "shell/menus/stage_select_scene.h"
#include "shell/menus/title_scene.h"
#include "shell/menus/world_map_menu_scene.h"
#include "shell/menus/world_map_scene.h"
#include "shell/shell_play_host.h"

namespace {
SceneMaker g_SceneMakerForTests = nullptr;
}

void SetSceneMakerForTests(SceneMaker maker) { g_SceneMakerForTests = maker; }

cSceneBase* CreateScene(int scene) {
  if (g_SceneMakerForTests) return g_SceneMakerForTests(scene);
  switch (scene) {
    case kSceneWorldMap:
      return new (std::nothrow) cWorldMapScene();
    case kSceneWorldMapMenu:
      return new (std::nothrow) cWorldMapMenuScene();
    case kSceneStageSelect:
      return new (std::nothrow) cStageSelectScene();
    case kSceneGame:
      return CreateGameScene(g_GameManager);
    case kSceneTitle:
      return new (std::nothrow) cTitleScene();
    case kSceneOption:
      return new (std::nothrow) cOptionScene();
    default:
      return nullptr;
  }
}
