// Sound effects, music, code and the arrangement command. The loop command
// has no routine: loops are unrolled when flows are installed.
#include "core/checked.h"
#include "flows/code/execute_code.h"
#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "play/game_scene.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "play/play_host.h"
#include "project/command_data.h"

namespace {
// User sound n is sound number n + 16, after the system sounds.
constexpr int32_t kUserSoundBase = 16;
}  // namespace

int32_t CmdPlaySound(cPlayContext& context, cCommandData* command, cCharaBase* chara) {
  if (!command) return 0;
  if (command->m_nSoundOption != 0 && !(chara && chara->m_bInView)) return 0;
  // A 16-bit entry; none below 1 (a negative one would reach the system sounds).
  const int16_t entry = static_cast<int16_t>(CheckedAt(command->m_Params, 0));
  if (entry > 0) context.Host().RequestSe(kUserSoundBase + entry);
  return 0;
}

int32_t CmdPlayBgm(cPlayContext& context, cCommandData* command) {
  if (!command) return 0;
  RequestBgm(context.Host(), CheckedAt(command->m_Params, 0), CheckedAt(command->m_Params, 1));
  return 0;
}

int32_t CmdRunCode(cPlayContext&, cCharaBase* chara, cCommandData* command) {
  if (!command) return 0;
  return ExecuteCode(command->m_strCode, chara);
}

int32_t CmdArrange(cPlayContext& context, cCharaBase*, cCommandData* command) {
  if (!command) return 0;
  if (command->m_nCategory == 0) {
    if (context.m_pCurFlow) context.m_pCurFlow->m_Arrangements.push_back(command->m_Params);
    return 0;
  }
  if (g_Players.empty()) return 0;
  cItemArrangement pending;
  pending.m_Command.m_Params = command->m_Params;
  g_Players.front().m_ItemArrangements.push_back(pending);
  return 0;
}
