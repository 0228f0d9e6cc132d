// The command list of an item, run all at once on the character it is
// applied to.
#include <atomic>

#include "core/log.h"
#include "flows/commands/command_routines.h"
#include "flows/commands/command_tables.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "project/command_data.h"
#include "project/command_kinds.h"

namespace {

// Lists run inside lists (an item that gives itself, or two that give each
// other) stop here instead of running the stack out.
thread_local int32_t g_nListDepth = 0;

struct cDepthGuard {
  cDepthGuard() { ++g_nListDepth; }
  ~cDepthGuard() { --g_nListDepth; }
  cDepthGuard(const cDepthGuard&) = delete;
  cDepthGuard& operator=(const cDepthGuard&) = delete;
};

}  // namespace

int32_t cCharaBase::RunCommandList(std::vector<cCommandData>& list) {
  if (g_nListDepth >= kMaxItemListDepth) {
    static std::atomic<bool> said{false};
    LogLineOnce(said, "item command lists: lists run inside lists too deeply; the innermost is skipped");
    return 0;
  }
  cDepthGuard depth;
  cPlayContext& context = Context();
  context.m_bItemMessage = 0;
  cPlayer* hero = g_Players.empty() ? nullptr : &g_Players.front();
  // The list is walked by index: a command may run other lists, never this
  // one's length.
  for (size_t i = 0; i < list.size(); ++i) {
    cCommandData& command = list[i];
    if (hero && command.m_nKind != kItemCmdArrange && !hero->m_ItemArrangements.empty()) {
      ApplyArrangementsOfChara(context, command, this);
      hero->m_ItemArrangements.clear();
    }
    const int32_t r = RunItemCommand(context, this, &command);
    if (m_nHp <= 0) return 2;
    if (r != 0) return r;
  }
  return m_nHp <= 0 ? 2 : 0;
}
