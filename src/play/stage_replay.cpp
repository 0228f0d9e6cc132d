// Replays of the game-play scene: the F1/F2 keys that save the current or the
// previous attempt, and the records emptied for a new play. Replay files
// come later; until then nothing is saved and the log says so once.
#include <atomic>

#include "core/log.h"
#include "play/game_scene.h"

bool cGameScene::CheckReplayHotkeys() {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "CheckReplayHotkeys");
  return false;
}

void cGameScene::ClearReplays() {
  static std::atomic<bool> said{false};
  LogNotBuiltOnce(said, "ClearReplays");
}
