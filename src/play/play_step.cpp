// The frame of the play step that the scene runs itself: the early exits, the
// live input with the key latch, the frame and time counts; the sub-steps and
// the drawing of the stage are called from here.
#include <algorithm>

#include "platform/input/input_state.h"
#include "play/game_scene.h"
#include "play/play_host.h"
#include "play/play_pending.h"

namespace {

constexpr int32_t kMaxElapsedTime = 599999;

}  // namespace

void cGameScene::StepPlay() {
  cPlayHost& host = PlayHost();
  if (m_bClosing) {
    host.PostClose();
    return;
  }
  if (CheckPauseKey()) {
    m_nSubStep = 0;
    m_nStep = kGameStepPauseMenu;
    return;
  }
  if (CheckReplayHotkeys(*this)) return;
  ++m_nFrame;
  ++m_nElapsedFrames;

  if (g_InputRecords.empty()) g_InputRecords.resize(1);
  cInputState& input = g_InputRecords[0];
  // Buttons held across the closing of a menu or a wait stay unseen until
  // every button has been let go.
  if (m_bKeyLatch) {
    if (input.m_wButtons == 0)
      m_bKeyLatch = 0;
    else
      input.m_wButtons = 0;
  }
  input.PushInputHistory();

  if (m_nElapsedTime < kMaxElapsedTime)
    m_nElapsedTime =
        static_cast<int32_t>(std::min<int64_t>(kMaxElapsedTime, int64_t{m_nElapsedFrames} * 100 / 60));

  const int32_t step = m_nStep;
  RunPlaySubSteps(*this);
  // A frame that ended in a death or a clear is not drawn.
  if (m_nStep != step || m_nEndCode != 0) return;
  DrawFrame(true, false, true, true);
}
