// The flow pass of an owner, as a template over the owner's class: an owner
// whose end test and steps-done hook are final runs them directly, without
// the calls through the flow owner's table (the computer characters' pass
// runs it for every character every sub-step); cFlowOwner::RunFlowPass is
// the same pass for any owner.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/checked.h"
#include "flows/commands/command_routines.h"
#include "flows/commands/command_tables.h"
#include "flows/flow_instance.h"
#include "flows/flow_owner.h"
#include "play/play_context.h"
#include "project/command_data.h"
#include "project/command_kinds.h"

namespace flow_pass {

// ExecuteCommand and cCommandInstance::Tick, inline in every pass.
inline void Execute(cPlayContext& context, cFlowOwner* chara, cCommandInstance* command) {
  if (!command || !command->m_pCommand) return;
  // The data layer keeps kinds inside the table; one that slips past it does nothing.
  const uint8_t kind = command->m_pCommand->m_nKind;
  if (kind >= kFlowCommandKindCount) return;
  g_CommandExecutors[kind](context, chara ? chara->AsChara() : nullptr, command);
}
[[gnu::always_inline]] inline int32_t TickCommand(cCommandInstance& command, cPlayContext& scene) {
  scene.m_pCurCommand = &command;
  Execute(scene, scene.m_pCurChara, &command);
  // m_nRemain - 1 below 1, without stepping past the lowest int.
  if (command.m_nRemain <= 1) {
    command.m_nRemain = 0;
    return 1;
  }
  --command.m_nRemain;
  return 0;
}

// A message command whose window stays for the next message command.
inline bool KeepsMessageWindow(cCommandData& command) {
  return command.m_nKind == kCmdMessage && CheckedAt(command.m_Params, 6) == 0 &&
         CheckedAt(command.m_Params, 15) == 0;
}

// One tick of a flow, inline in the owner's pass, which steps every
// running flow of every character each sub-step.
[[gnu::always_inline]] inline int32_t StepFlow(cFlowInstance& flow, cPlayContext& scene) {
  scene.m_pCurFlow = &flow;
  flow.m_bAbort = 0;
  const int32_t runs = flow.m_nRuns;
  const int32_t count = static_cast<int32_t>(flow.m_Commands.size());
  while (flow.m_nFirstOpen < count && flow.m_nFirstOpen < flow.m_nCurrent &&
         flow.m_Commands[flow.m_nFirstOpen].m_bDone)
    ++flow.m_nFirstOpen;
  for (int32_t i = flow.m_nFirstOpen; i <= flow.m_nCurrent && i < count; ++i) {
    cCommandInstance& c = flow.m_Commands[i];
    if (c.m_bDone || !c.m_pCommand) continue;
    cCommandData& command = *c.m_pCommand;
    const bool keepsWindow = KeepsMessageWindow(command);
    if (c.m_nRemain == 0) {
      c.Reset(scene);
      if (scene.m_pCurChara) scene.OnCommandStart(*scene.m_pCurChara, flow, c);
      if (!keepsWindow && !command.m_bNoWait) flow.m_bKeepMessage = 0;
    }
    const int32_t ranOut = TickCommand(c, scene);
    // The command restarted its own flow: the new run begins with its first
    // command on the next tick, so nothing of the old run is counted.
    if (flow.m_nRuns != runs) return 0;
    if (command.m_bNoWait) {
      if (ranOut) {
        c.m_bDone = 1;
        if (i == count - 1) return 1;
      }
      if (i == flow.m_nCurrent) ++flow.m_nCurrent;
      if (flow.m_bAbort) return 0;
    } else if (ranOut) {
      c.m_bDone = 1;
      if (keepsWindow) flow.m_bKeepMessage = 1;
      if (i == count - 1) return 1;
      ++flow.m_nCurrent;
      break;
    } else if (flow.m_bAbort) {
      return 0;
    }
  }
  if (count > 0 && flow.m_Commands.back().m_bDone) return 1;
  ++flow.m_nTicks;
  return 0;
}

// What the routine does in a tick that changes nothing but the owner's
// screen fix and the command's own count, done here without the call: the
// routine that only takes its time, and a jump the owner refuses (in the
// air, blocked, knocked back), which ends the screen fix and counts the
// tick as CmdJump does. False, with nothing changed, for any other routine,
// a jump the owner may take, and a routine swapped into the table (a probe
// or a count of the kinds reached runs as it is).
template <class Owner>
[[gnu::always_inline]] inline bool QuietTick(Owner& owner, cCommandInstance& command, uint8_t kind) {
  const cCommandExecutor routine = g_CommandExecutors[kind];
  if (routine == &CmdNothing) return true;
  if constexpr (requires { owner.JumpRefused(); }) {
    if (routine == &CmdJump && owner.JumpRefused()) {
      owner.ClearScreenFix();
      ++command.m_nTickCount;
      return true;
    }
  }
  return false;
}

// Whether `at` indexes the list, bounded in bytes (the count would take a
// division).
inline bool IndexesCommand(const std::vector<cCommandInstance>& commands, int32_t at) {
  const size_t bytes = static_cast<size_t>(reinterpret_cast<const char*>(commands.data() + commands.size()) -
                                           reinterpret_cast<const char*>(commands.data()));
  return at >= 0 && static_cast<size_t>(at) * sizeof(cCommandInstance) < bytes;
}

// Most ticks of a flow find it partway through a command that waits, with
// every command before it done and the last not done: StepFlow then ticks
// that command alone. When its routine is quiet (above) the tick is what
// the routine does, the time's count and the flow's tick count, done here as
// StepFlow would leave them (the command neither starts nor runs out, and
// nothing quiet restarts, aborts or ends the flow); false, with nothing
// changed, for any other tick.
template <class Owner>
[[gnu::always_inline]] inline bool QuickStep(Owner& owner, cFlowInstance& flow, cPlayContext& scene) {
  std::vector<cCommandInstance>& commands = flow.m_Commands;
  const int32_t at = flow.m_nCurrent;
  if (at != flow.m_nFirstOpen || !IndexesCommand(commands, at) || commands.back().m_bDone) return false;
  cCommandInstance& c = commands[static_cast<size_t>(at)];
  const cCommandData* command = c.m_pCommand;
  if (c.m_bDone || !command || c.m_nRemain <= 1 || command->m_bNoWait ||
      command->m_nKind >= kFlowCommandKindCount || !QuietTick(owner, c, command->m_nKind))
    return false;
  scene.m_pCurFlow = &flow;
  flow.m_bAbort = 0;
  scene.m_pCurCommand = &c;
  --c.m_nRemain;
  ++flow.m_nTicks;
  return true;
}

// StepFlow for the pass of an owner of a known class.
template <class Owner>
[[gnu::always_inline]] inline int32_t StepFlowOf(Owner& owner, cFlowInstance& flow, cPlayContext& scene) {
  return QuickStep(owner, flow, scene) ? 0 : StepFlow(flow, scene);
}

// The whole ordinary pass of an owner with one flow when that flow's tick
// is quick: the flow runs, is neither paused nor stopped and starts no
// linked animation, so the pass below would start nothing, step just it and
// ask the owner's end test once. False, with nothing changed, otherwise.
template <class Owner>
[[gnu::always_inline]] inline bool QuickPass(Owner& owner, cFlowInstance& flow, cPlayContext& scene) {
  if (!flow.m_bRunning || flow.m_bPaused || flow.m_bStopped || !flow.m_AnimeCues.empty() ||
      !QuickStep(owner, flow, scene))
    return false;
  // The pass ends here either way; the test may mark that it ended.
  owner.FlowPassShouldEnd();
  return true;
}

// The steps of every flow the pass takes, in order, with the linked
// animations due started first; out of line, so that the quick pass inline
// in the turn keeps few registers.
template <class Owner>
[[gnu::noinline]] void StepFlowsOf(Owner& owner, bool deathPass) {
  cPlayContext& scene = owner.Context();
  std::vector<cFlowInstance>& flows = owner.m_Flows;
  owner.StartFlowAnimes();
  for (size_t i = 0; i < flows.size(); ++i) {
    cFlowInstance& flow = flows[i];
    if (!flow.m_bRunning) continue;
    if (flow.m_Commands.empty()) {
      flow.Finish(owner);
      continue;
    }
    if (flow.m_bPaused || flow.m_bStopped) continue;
    if (deathPass && (!flow.m_pFlow || flow.m_pFlow->m_nTrigger != kTriggerDeath)) continue;
    // A trigger pass run from inside a command clears the current pointers.
    scene.m_pCurChara = &owner;
    if (StepFlowOf(owner, flows[i], scene) == 1 && i < flows.size()) flows[i].Finish(owner);
    // Ending early still runs the bookkeeping after the steps, so no pointer
    // to a dying character stays behind and its groups and removals are
    // settled.
    if (owner.FlowPassShouldEnd()) break;
  }
}

}  // namespace flow_pass

// Inline in its owner's flow turn, which calls it every sub-step.
template <class Owner>
[[gnu::always_inline]] inline void RunFlowPassOf(Owner& owner, bool deathPass) {
  cPlayContext& scene = owner.Context();
  std::vector<cFlowInstance>& flows = owner.m_Flows;
  scene.m_pCurChara = &owner;
  const bool oneFlow = !flows.empty() && &flows.front() + 1 == std::to_address(flows.end());
  if (!(oneFlow && !deathPass && flow_pass::QuickPass(owner, flows.front(), scene)))
    flow_pass::StepFlowsOf(owner, deathPass);
  scene.ClearCurrent();
  owner.OnFlowStepsDone();
  if (owner.m_bFlowsRemoved) {
    for (int32_t i = 0; i < static_cast<int32_t>(flows.size());) {
      if (flows[i].m_bRemove)
        owner.RemoveFlow(i);
      else
        ++i;
    }
    owner.m_bFlowsRemoved = 0;
  }
  if (owner.m_bGroupsChanged) {
    for (int32_t g = 0; g < kFlowGroupSlots; ++g) {
      if (owner.m_GroupEnded[g]) {
        owner.m_GroupBusy[g] = 0;
        owner.m_GroupEnded[g] = 0;
      }
    }
    owner.m_bGroupsChanged = 0;
  }
}
