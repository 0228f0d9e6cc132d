// Summons of blocks, characters and items, the flow operation and the stage
// clear.
#include <algorithm>
#include <string>
#include <vector>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/str_format.h"
#include "flows/commands/command_routines.h"
#include "flows/flow_instance.h"
#include "play/objects/chara_base.h"
#include "play/play_context.h"
#include "play/play_host.h"
#include "play/stage_run.h"
#include "play/summon_patterns.h"
#include "project/command_data.h"
#include "project/flow_data.h"
#include "project/save_data.h"
#include "project/world_map_data.h"

namespace {

using cSummonPattern = void (*)(cCharaBase&, cCommandInstance&, const cEdShot&);

// A summon acts on its first tick and again every tenth of a second while
// the command runs.
int32_t RunSummon(cPlayContext& context, cCharaBase* chara, cCommandInstance* command,
                  cSummonPattern pattern) {
  if (!chara || !command || !command->m_pCommand) return 0;
  const cCommandData& def = *command->m_pCommand;
  // The sound goes with the tick, not with a successful summon, so it is requested even if there
  // is no definition to summon from.
  if (command->m_nTickCount == 0) {
    if (def.m_nSoundOption == 0 || chara->m_bInView) RequestCharaSe(*chara, def.m_nSound);
    // A command stored without its summon definition summons nothing.
    if (def.m_pShot) pattern(*chara, *command, *def.m_pShot);
  }
  // The counter wraps to 0, which triggers the next summon. With one substep the pattern runs on
  // every 6th call, with two on every 12th.
  if (++command->m_nTickCount >= 6 * context.SubSteps()) command->m_nTickCount = 0;
  return 0;
}

}  // namespace

// The three summon commands share their timing and sound through RunSummon and differ only in the
// pattern they pass.
int32_t CmdSummonBlock(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return RunSummon(context, chara, command, SummonBlockPattern);
}

int32_t CmdSummonChara(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return RunSummon(context, chara, command, SummonCharaPattern);
}

int32_t CmdSummonItem(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  return RunSummon(context, chara, command, SummonItemPattern);
}

int32_t CmdFlowControl(cPlayContext& context, cCharaBase* chara, cCommandInstance* command) {
  if (!chara || !command || !command->m_pCommand) return 0;
  const std::vector<int32_t>& p = command->m_pCommand->m_Params;
  const int32_t operation = CheckedAt(p, 0);
  const int32_t scope = CheckedAt(p, 1);
  const int32_t id = CheckedAt(p, 2);
  // Operation 5 is handled by the default branch of the switch below, so values out of range have
  // to be turned away here.
  if (operation < 0 || operation > 5 || scope < 0 || scope > 2) return 0;
  // A start may run another flow's instant commands, which set the current
  // pointers again.
  cFlowInstance* const current = context.m_pCurFlow;
  // The size is read again on each pass, so a flow appended during the loop would be visited too.
  for (size_t i = 0; i < chara->m_Flows.size(); ++i) {
    cFlowInstance& f = chara->m_Flows[i];
    // Scope 0 is the current flow, 1 the character's other flows, 2 those with the given id. Id 0
    // matches nothing, and scope 2 may include the current flow or several flows with one id.
    if (scope == 0 && &f != current) continue;
    if (scope == 1 && &f == current) continue;
    if (scope == 2 && (id == 0 || !f.m_pFlow || f.m_pFlow->m_nID != id)) continue;
    switch (operation) {
      case 0:
        // A restart ends the old run and takes its animation layers away before Start. The abort
        // flag is set last, so it holds whatever Start does to it.
        f.Finish(*chara);
        chara->RemoveAnimeLayers(f.m_nSerial);
        f.Start(context);
        f.m_bAbort = 1;
        break;
      case 1:
        f.Finish(*chara);
        chara->RemoveAnimeLayers(f.m_nSerial);
        f.m_bAbort = 1;
        break;
      case 2:
        f.Pause();
        // A pause finishes the layers instead of removing them; operation 3 is its counterpart,
        // which keeps them and sets no abort flag.
        chara->FinishAnimeLayers(f.m_nSerial);
        f.m_bAbort = 1;
        break;
      case 3:
        f.Resume();
        chara->KeepAnimeLayers(f.m_nSerial);
        break;
      case 4:
        // Removal is only marked here. Erasing the entry at once would shift the later flows under
        // the running index.
        chara->m_bFlowsRemoved = 1;
        f.m_bRemove = 1;
        f.m_bAbort = 1;
        break;
      default:
        f.Terminate(*chara);
        chara->RemoveAnimeLayers(f.m_nSerial);
        f.m_bAbort = 1;
        break;
    }
  }
  return 0;
}

namespace {

// The format takes exactly one string, the stage path.
constexpr const char* kBadStageFile =
    "ステージファイル %s が不正です。\nステージファイルとして認識できません。";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of a stage path between its separators; a trail byte that
// looks like a separator belongs to its character.
std::vector<std::string> PathComponents(const std::string& path) {
  // One empty component exists from the start, so back() is valid at once. "a/b" gives "a" and
  // "b"; an empty path gives one empty component.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // In Shift_JIS the bytes 0x83 0x5C are one character, though the second equals a backslash. A
    // lead byte at the very end has no partner and is copied alone.
    if (IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      parts.back() += path.substr(i, 2);
      ++i;
    } else if (IsSeparator(c)) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

// This judges the text alone and does not look at the disk. "a/../b" is refused although it would
// stay inside, while "a..b" passes, because ".." counts only as a whole component.
bool IsProjectStagePath(const std::string& path) {
  if (path.empty() || IsSeparator(path[0])) return false;
  // A drive letter.
  if (path.size() >= 2 && path[1] == ':') return false;
  for (const std::string& part : PathComponents(path))
    if (part == "..") return false;
  return true;
}

// The result always ends in a dot: "maps.old/one.dat" becomes "maps.old/one." and "one" becomes
// "one.". Applying it again changes nothing, which matters because the stage clear stores the
// result back into its command.
std::string StageNameWithoutExtension(const std::string& path) {
  // The last dot of the last component, never one inside a folder's name.
  size_t dot = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
      // The trail byte is skipped, as it could look like a separator and wrongly discard the dot
      // found so far.
      ++i;
    } else if (IsSeparator(c)) {
      dot = std::string::npos;
    } else if (c == '.') {
      dot = i;
    }
  }
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ".";
}

int32_t CmdStageClear(cPlayContext& context, cCharaBase*, cCommandData* command) {
  // This command returns 1 on every path, even here where nothing is set.
  if (!command || !context.m_pRun) return 1;
  cStageRun& run = *context.m_pRun;
  const std::vector<int32_t>& p = command->m_Params;
  switch (CheckedAt(p, 0)) {
    case 0:
      run.m_nNextStage = g_SaveData.m_nStage + 1;
      context.m_strNextStage.clear();
      break;
    case 1:
      run.m_nNextStage = CheckedAt(p, 1);
      context.m_strNextStage.clear();
      break;
    case 2:
      // With a stage file the number stays at the current stage, and the file is named separately
      // in the context.
      run.m_nNextStage = g_SaveData.m_nStage;
      context.m_strNextStage.clear();
      if (!IsProjectStagePath(command->m_strCode)) {
        // Only stage files inside the project folder are played.
        if (!command->m_strCode.empty())
          LogLine("stage clear: the stage file \"" + command->m_strCode + "\" is outside the project folder");
        // An empty path also gets the box, but no log line. The next stage name stays empty, and
        // the map and restart settings below are still applied.
        ErrorBoxPrintf(kBadStageFile, command->m_strCode.c_str());
        break;
      }
      command->m_strCode = StageNameWithoutExtension(command->m_strCode);
      context.m_strNextStage = command->m_strCode;
      break;
    case 3:
      run.m_nNextStage = 0;
      context.m_strNextStage.clear();
      break;
    default:
      break;
  }
  if (CheckedAt(p, 2) != 0) {
    // The lower bound is applied last, so a map of width 0 gives 0 and not -1. With a width of 20,
    // 25 becomes 19.
    g_SaveData.m_nMapX = std::max(0, std::min(CheckedAt(p, 3), g_WorldMapData.m_nWidth - 1));
    g_SaveData.m_nMapY = std::max(0, std::min(CheckedAt(p, 4), g_WorldMapData.m_nHeight - 1));
    g_SaveData.m_nMapState = 0;
  }
  if (CheckedAt(p, 5) != 0) {
    g_SaveData.m_bRestartPoint = 1;
    g_SaveData.m_nRestartX = CheckedAt(p, 6);
    g_SaveData.m_nRestartY = CheckedAt(p, 7);
    int32_t facing = CheckedAt(p, 8);
    // Facing 2 means the first player's facing at this moment, stored as 1 for right and 0
    // otherwise; without a player it is 0.
    if (facing == 2) facing = !g_Players.empty() && g_Players.front().m_bFacingRight ? 1 : 0;
    g_SaveData.m_nRestartFacing = facing;
  } else {
    // Clearing the flag drops an earlier restart point; its old coordinates stay in the save data.
    g_SaveData.m_bRestartPoint = 0;
  }
  return 1;
}
