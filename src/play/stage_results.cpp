// Stage results and rankings of the game-play scene: what a clear leads to,
// the registration of a result and the ranking drawings. The results of a
// clear come later; until then each routine does the least the scene's
// steps need and says once in the log that it is not built.
#include <atomic>

#include "core/log.h"
#include "play/game_scene.h"
#include "scene/game_manager.h"

void cGameScene::LoadStageRanking() {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "LoadStageRanking");
}

int32_t cGameScene::NextSceneAfterClear() {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "NextSceneAfterClear");
  return kSceneTitle;
}

void cGameScene::RegisterRanking() {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "RegisterRanking");
}

void cGameScene::DrawRankingView(int32_t, int32_t) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "DrawRankingView");
}

void cGameScene::DrawResultPanel(int32_t, int32_t) {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "DrawResultPanel");
}

void cGameScene::StageClear() {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "StageClear");
}
