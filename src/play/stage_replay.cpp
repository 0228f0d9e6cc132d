// Replays of the game-play scene: the F1/F2 keys that save the current or the
// previous attempt, and the records emptied for a new play.
#include <atomic>

#include "platform/input/virtual_keys.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "project/replay_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"

namespace {

// Frames until an empty replay may sound its refusal again; one for the
// program, as the keys are.
std::atomic<int32_t> g_nReplayKeyCooldown{0};
constexpr int32_t kEmptyReplayCooldown = 60;

}  // namespace

bool cGameScene::CheckReplayHotkeys() {
  if (m_Manager.m_nTitleChoice == 4 || !g_SystemData.m_bReplayRecording) return false;
  if (g_nReplayKeyCooldown.load() > 0) g_nReplayKeyCooldown.fetch_sub(1);
  int32_t previous;
  if (m_Host.KeyDown(VK_F1))
    previous = 0;
  else if (m_Host.KeyDown(VK_F2))
    previous = 1;
  else
    return false;
  const cReplayData& replay = previous ? g_ReplayAlt : g_Replay;
  if (replay.m_DirectionWords.empty()) {
    if (g_nReplayKeyCooldown.load() <= 0) {
      m_Host.RequestSe(3);
      g_nReplayKeyCooldown.store(kEmptyReplayCooldown);
    }
    return false;
  }
  m_Host.RequestSe(1);
  m_Host.SaveReplay(previous);
  return true;
}

void cGameScene::ClearReplays() {
  g_Replay.Clear();
  g_ReplayAlt.Clear();
}

void ResetReplayKeyCooldown() { g_nReplayKeyCooldown.store(0); }
