// The scene objects the manager makes. Scenes whose frames are not built yet
// are empty scenes: they draw nothing and never leave.
#include "shell/scene_factory.h"

#include <new>

#include "scene/game_manager.h"

namespace {
SceneMaker g_SceneMakerForTests = nullptr;
}

void SetSceneMakerForTests(SceneMaker maker) { g_SceneMakerForTests = maker; }

cSceneBase* CreateScene(int scene) {
  if (g_SceneMakerForTests) return g_SceneMakerForTests(scene);
  switch (scene) {
    case kSceneTitle:         // title
    case kSceneWorldMap:      // world map
    case kSceneWorldMapMenu:  // world-map menu
    case kSceneStageSelect:   // stage select
    case kSceneGame:          // game play
    case kSceneOption:        // options
      return new (std::nothrow) cEmptyScene(scene);
    default:
      return nullptr;
  }
}
