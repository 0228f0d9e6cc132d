// The item list's flow change: flows of the character added, replaced or
// deleted.
#include "core/checked.h"
#include "flows/commands/command_routines.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "project/command_data.h"

namespace {

constexpr int32_t kFlowChangeAdd = 0;
constexpr int32_t kFlowChangeReplace = 1;
constexpr int32_t kFlowChangeDelete = 2;

int32_t Param(const cCommandData& command, int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= command.m_Params.size()) return 0;
  return command.m_Params[static_cast<size_t>(n)];
}

}  // namespace

void ExecFlowChange(cPlayContext& context, cCharaBase* chara, cCommandData* command, bool bDeferred) {
  if (!chara || !command) return;
  cPlayer* hero = g_Players.empty() ? nullptr : &g_Players.front();
  // The hero's flows are being stepped: changing its flow list now would
  // pull it from under that walk, so the change waits for the walk's end.
  if (!bDeferred && hero && (context.m_pCurChara == hero || hero->m_bInFlowPass)) {
    hero->m_PendingFlowChanges.push_back(*command);
    return;
  }
  const int32_t id = static_cast<uint8_t>(Param(*command, 1));
  switch (Param(*command, 0)) {
    case kFlowChangeAdd:
      chara->SetFlows(command->m_Flows, true, -1);
      break;
    case kFlowChangeReplace: {
      const int32_t at = chara->RemoveFlowsById(id);
      chara->SetFlows(command->m_Flows, true, at);
      break;
    }
    case kFlowChangeDelete:
      chara->RemoveFlowsById(id);
      break;
    default:
      break;
  }
}

int32_t ExecFlowChange(cPlayContext& context, cCharaBase* chara, cCommandData* command) {
  ExecFlowChange(context, chara, command, false);
  return 0;
}
