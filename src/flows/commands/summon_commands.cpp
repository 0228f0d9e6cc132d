// Summons of blocks, characters and items, the flow operation and the stage
// clear.
#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "flows/flow_stub_log.h"
#include "play/objects/chara_base.h"
#include "play/play_context.h"
#include "play/play_host.h"
#include "play/summon_patterns.h"
#include "project/command_data.h"

namespace {

using cSummonPattern = void (*)(cCharaBase&, cCommandInstance&, const cEdShot&);

// A summon acts on its first tick and again every tenth of a second while
// the command runs.
int32_t RunSummon(cPlayContext& context, cCharaBase* chara, cCommandInstance* command,
                  cSummonPattern pattern) {
  if (!chara || !command || !command->m_pCommand) return 0;
  const cCommandData& def = *command->m_pCommand;
  if (command->m_nTickCount == 0) {
    if (def.m_nSoundOption == 0 || chara->m_bInView) RequestCharaSe(*chara, def.m_nSound);
    // A command stored without its summon definition summons nothing.
    if (def.m_pShot) pattern(*chara, *command, *def.m_pShot);
  }
  if (++command->m_nTickCount >= 6 * context.SubSteps()) command->m_nTickCount = 0;
  return 0;
}

}  // namespace

int32_t CmdSummonBlock(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return RunSummon(context, chara, command, SummonBlockPattern);
}

int32_t CmdSummonChara(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return RunSummon(context, chara, command, SummonCharaPattern);
}

int32_t CmdSummonItem(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return RunSummon(context, chara, command, SummonItemPattern);
}

int32_t CmdFlowControl(cPlayContext&, cCharaBase*, cCommandInstance*) { return FlowStandIn(__func__); }

int32_t CmdStageClear(cPlayContext&, cCharaBase*, cCommandData*) { return FlowStandIn(__func__); }
