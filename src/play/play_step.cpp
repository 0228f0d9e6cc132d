// Step 2 of the scene: one frame of play, then the frame drawn.
#include <cstddef>
#include <cstdio>

#include "flows/flow_instance.h"
#include "play/game_scene.h"
#include "play/objects/chara_base.h"
#include "play/play_host.h"
#include "play/stage_run.h"
#include "play/stage_step.h"
#include "project/command_data.h"

void cGameScene::StepPlay() {
  // A frame that ended early (pause, death, clear) is not drawn.
  if (StepPlayFrame(*this)) DrawFrame(true, false, true, true);
}

void cGameScene::OnCommandStart(const cFlowOwner& owner, const cFlowInstance& flow,
                                const cCommandInstance& command) {
  if (!m_Host.KeepsTrace()) return;
  cCharaBase* chara = const_cast<cFlowOwner&>(owner).AsChara();
  const ptrdiff_t at = &command - flow.m_Commands.data();
  const int kind = command.m_pCommand ? command.m_pCommand->m_nKind : -1;
  char text[96];
  std::snprintf(text, sizeof text, "command chara %d flow %d command %td kind %d", chara ? chara->m_nKey : -1,
                flow.m_nIndex, at, kind);
  m_Host.Event(text);
}
