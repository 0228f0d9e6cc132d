// Installation of a character's flows: loops expanded, one run-time flow per
// flow and one command instance per command with its time and speed, the
// start handlers of the movement kinds, and the linked-animation cues.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/checked.h"
#include "core/log.h"
#include "flows/commands/command_tables.h"
#include "flows/flow_owner.h"
#include "play/play_context.h"
#include "project/anime_data.h"
#include "project/command_data.h"

namespace {

bool IsLoop(const cCommandData& c) {
  return c.m_nCategory == 0 ? c.m_nKind == kCmdLoop : c.m_nCategory == 1 && c.m_nKind == kItemCmdLoop;
}

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Copies of a loop's range that fit under the length cap.
int64_t CopiesThatFit(int64_t wanted, int64_t rangeSize, int64_t listSize) {
  if (wanted <= 0 || rangeSize <= 0) return 0;
  const int64_t room = kMaxExpandedCommands - listSize;
  return room <= 0 ? 0 : std::min(wanted, room / rangeSize);
}

void LogCut(int32_t repeat, int32_t range) {
  LogPrintf("loop of %d x %d commands cut: a command list holds at most %d commands", repeat, range,
            kMaxExpandedCommands);
}

}  // namespace

void (*g_OnLoopExpanded)(const cCommandData& loop) = nullptr;

bool ExpandLoopCommand(std::vector<cCommandData>& commands) {
  auto it = std::find_if(commands.begin(), commands.end(), IsLoop);
  if (it == commands.end()) return false;
  const int32_t at = static_cast<int32_t>(it - commands.begin());
  const int32_t repeat = CheckedAt(it->m_Params, 0);
  const int32_t wantedRange = CheckedAt(it->m_Params, 1);
  const int32_t after = static_cast<int32_t>(commands.size()) - at - 1;
  const int32_t range = std::clamp(wantedRange, 0, after);
  if (range > 0 && repeat > 1) {
    const int64_t copies = CopiesThatFit(int64_t(repeat) - 1, range, int64_t(commands.size()) - 1);
    if (copies < repeat - 1) LogCut(repeat, range);
    const std::vector<cCommandData> once(commands.begin() + at + 1, commands.begin() + at + 1 + range);
    std::vector<cCommandData> inserted;
    inserted.reserve(static_cast<size_t>(copies * range));
    for (int64_t n = 0; n < copies; ++n) inserted.insert(inserted.end(), once.begin(), once.end());
    commands.insert(commands.begin() + at + 1, inserted.begin(), inserted.end());
  }
  commands.erase(commands.begin() + at);
  return true;
}

void ExpandLoopCommands(std::vector<cCommandData>& commands) {
  // The same result as ExpandLoopCommand until none is left: what comes
  // before the first loop never changes again, so the list is rewritten
  // front to back. The commands still to look at wait in `pending`, the
  // next one last.
  if (std::none_of(commands.begin(), commands.end(), IsLoop)) return;
  std::vector<cCommandData> pending(commands.rbegin(), commands.rend());
  std::vector<cCommandData> done;
  done.reserve(commands.size());
  int32_t expansions = 0;
  bool dropped = false;
  bool cut = false;
  while (!pending.empty()) {
    if (!IsLoop(pending.back())) {
      done.push_back(pending.back());
      pending.pop_back();
      continue;
    }
    const cCommandData loop = pending.back();
    pending.pop_back();
    if (g_OnLoopExpanded) g_OnLoopExpanded(loop);
    // A loop whose range holds only loops can go on for ever; past the
    // budget the remaining loops are dropped.
    if (++expansions > kMaxLoopExpansions) {
      dropped = true;
      continue;
    }
    const int32_t repeat = CheckedAt(loop.m_Params, 0);
    const int32_t range = std::clamp(CheckedAt(loop.m_Params, 1), 0, static_cast<int32_t>(pending.size()));
    if (range == 0 || repeat <= 1) continue;
    const int64_t copies =
        CopiesThatFit(int64_t(repeat) - 1, range, int64_t(done.size()) + int64_t(pending.size()));
    // Logged once per list: a hostile list would otherwise write a line per loop.
    if (copies < repeat - 1 && !cut) {
      cut = true;
      LogCut(repeat, range);
    }
    const std::vector<cCommandData> once(pending.end() - range, pending.end());
    for (int64_t n = 0; n < copies; ++n) pending.insert(pending.end(), once.begin(), once.end());
  }
  if (dropped) LogPrintf("loop commands past %d expansions in one list were dropped", kMaxLoopExpansions);
  commands = std::move(done);
}

void cFlowOwner::SetFlows(std::vector<cFlowData>& flows, bool add, int32_t position) {
  cPlayContext& scene = Context();
  const int32_t subSteps = scene.SubSteps();
  const int32_t clone = FlowCloneIndex();
  for (cFlowData& flow : flows) ExpandLoopCommands(flow.m_Commands);

  std::vector<cFlowData>& defs = FlowDefinitions();
  const int32_t given = static_cast<int32_t>(flows.size());
  int32_t base = 0;
  if (!add) {
    m_Flows.clear();
    m_Flows.resize(static_cast<size_t>(given));
  } else if (position == -1 || defs.empty() || position < 0 ||
             position >= static_cast<int32_t>(defs.size())) {
    base = static_cast<int32_t>(defs.size());
    defs.insert(defs.end(), flows.begin(), flows.end());
    m_Flows.resize(m_Flows.size() + static_cast<size_t>(given));
  } else {
    base = position;
    defs.insert(defs.begin() + position, flows.begin(), flows.end());
    m_Flows.insert(m_Flows.begin() + position, static_cast<size_t>(given), cFlowInstance());
  }

  for (int32_t k = 0; k < given; ++k) {
    cFlowData& flow = flows[k];
    cFlowInstance& inst = CheckedAt(m_Flows, base + k);
    inst.m_nIndex = base + k;
    inst.Link(flow);
    inst.m_nSerial = m_nFlowSerial++;
    inst.m_KeyConds.clear();
    for (cKeyConditionData& cond : flow.m_KeyConditions) inst.m_KeyConds.push_back(&cond);
    inst.m_Commands.assign(flow.m_Commands.size(), cCommandInstance());
    for (size_t j = 0; j < flow.m_Commands.size(); ++j) {
      cCommandData& command = flow.m_Commands[j];
      cCommandInstance& ci = inst.m_Commands[j];
      ci.m_pCommand = &command;
      ci.m_nTime = Saturate((int64_t(command.m_nTimeStep) * clone + command.m_nTime) * subSteps * 6);
      if (const cEdMove* move = command.m_pMove.get()) {
        ci.m_dSpeed = (move->m_nSpeedStep * clone + move->m_nSpeed) * 0.1 / subSteps;
        if (move->m_bInertia) ci.m_dSpeed2 = move->m_nMaxSpeed * 0.1 / subSteps;
        ci.m_nDir = static_cast<uint8_t>(move->m_nDirection);
      }
      if (command.m_nKind < kFlowCommandKindCount) {
        if (cCommandStarter starter = g_CommandStarters[command.m_nKind]) starter(Context(), &ci, AsChara());
      }
    }
    // A key sequence still held from before the flow arrived must not fire it.
    if (add && flow.m_bKeyLevel == 0) inst.m_bKeyHeld = 1;
  }
  if (add)
    RelinkFlows();
  else
    IndexTriggerKinds();
  for (int32_t k = 0; k < given; ++k) BuildAnimeCues(CheckedAt(m_Flows, base + k));
}

void cFlowOwner::BuildAnimeCues(cFlowInstance& flow) {
  const cPlayContext& scene = Context();
  const int64_t subSteps = scene.SubSteps();
  const std::vector<cAnimeData>& animes = scene.Animes();
  flow.m_AnimeCues.clear();
  int64_t start = 0;  // T: the tick at which command j begins
  for (size_t j = 0; j < flow.m_Commands.size(); ++j) {
    const cCommandInstance& ci = flow.m_Commands[j];
    if (!ci.m_pCommand) continue;
    const cCommandData& command = *ci.m_pCommand;
    if (command.m_nLinkedAnime != 0) {
      const cAnimeData& anime = CheckedAt(animes, command.m_nLinkedAnime);
      int64_t tenths = 0;
      for (const cAnimeFrameData& frame : anime.m_Frames) {
        if (frame.m_nRepeat != 0) break;
        tenths += frame.m_nDuration;
      }
      const int64_t leadFrames = tenths * 6;
      const int64_t leadTicks = leadFrames * subSteps;
      int64_t rest = leadTicks;
      for (size_t back = j; back-- > 0 && rest > 0;) {
        const cCommandInstance& earlier = flow.m_Commands[back];
        if (earlier.m_pCommand && earlier.m_pCommand->m_bNoWait) continue;
        rest -= earlier.m_nTime;
      }
      cFlowAnimeCue cue;
      cue.m_nAnime = command.m_nLinkedAnime;
      cue.m_nHold = static_cast<int16_t>(command.m_nTime * 6);
      cue.m_bExtend = command.m_nKind == kCmdJump || command.m_nKind == kCmdSword ? 0 : 1;
      if (rest <= 0) {
        cue.m_nStart = Saturate(start - leadTicks);
        cue.m_nSkip = 0;
        cue.m_nFrames = static_cast<int16_t>(leadFrames);
      } else {
        // The flow's first tick comes too soon: the animation starts with the
        // flow, already advanced by what would have played before it.
        const int64_t skip = std::min(rest / subSteps, leadFrames);
        cue.m_nStart = 0;
        cue.m_nSkip = static_cast<int16_t>(skip);
        cue.m_nFrames = static_cast<int16_t>(leadFrames - skip);
      }
      flow.m_AnimeCues.push_back(cue);
    }
    if (!command.m_bNoWait) start += ci.m_nTime;
  }
}
