// Step 2 of the scene: one frame of play over the run state, then the scene's
// own drawing of the frame (stage layers and the hero).
#include <cstddef>
#include <cstdio>

#include "flows/flow_instance.h"
#include "play/game_scene.h"
#include "play/objects/chara_base.h"
#include "play/play_host.h"
#include "play/scene_run.h"
#include "play/stage_run.h"
#include "play/stage_step.h"
#include "project/command_data.h"

void cGameScene::StepPlay() {
  const bool draw = StepPlayFrame(m_Run);
  // The step goes back to the banners only when a replay ran out and it set
  // the stage up again: that set-up's music and frame rate go to the manager.
  if (m_nStep == kGameStepStartBanner) GiveManagerValues(*this);
  // A frame that ended early (pause, death, clear) is not drawn.
  if (draw) DrawFrame(true, false, true, true);
}

void cGameScene::OnCommandStart(const cFlowOwner& owner, const cFlowInstance& flow,
                                const cCommandInstance& command) {
  cCharaBase* chara = const_cast<cFlowOwner&>(owner).AsChara();
  const ptrdiff_t at = &command - flow.m_Commands.data();
  const int kind = command.m_pCommand ? command.m_pCommand->m_nKind : -1;
  char text[96];
  std::snprintf(text, sizeof text, "command chara %d flow %d command %td kind %d", chara ? chara->m_nKey : -1,
                flow.m_nIndex, at, kind);
  PlayHost().Event(text);
}
