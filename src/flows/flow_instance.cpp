/*
 * Carries flows through their run-time life and keeps an owner's flow list in step with its
 * definitions. Start marks a flow as running, Step hands each further tick to flow_pass, and
 * Finish or Terminate closes it and reports its group as ended. Instances hold plain pointers into
 * the definition vectors, and the two lists match by position. Code that inserts, erases or copies
 * entries must therefore call RelinkFlows before those pointers are used again.
 */
#include "flows/flow_instance.h"

#include <atomic>
#include <climits>
#include <cmath>

#include "core/checked.h"
#include "core/log.h"
#include "flows/commands/command_routines.h"
#include "flows/commands/command_tables.h"
#include "flows/flow_owner.h"
#include "flows/flow_pass.h"
#include "play/play_context.h"
#include "project/command_data.h"

namespace {

// Stage-start flows run only the commands from this kind on.
constexpr int32_t kFirstInstantKind = kCmdFlowControl;

uint8_t& GroupEntry(std::vector<uint8_t>& groups, int32_t group) { return CheckedAt(groups, group); }

}  // namespace

// ------------------------------------------------------------- commands

void cCommandInstance::Reset(cPlayContext& scene) {
  // Rearms the command from m_nTime, so a changed time takes effect at the next reset and not in
  // the middle of a run.
  m_nRemain = m_nTime;
  m_bDone = 0;
  m_nTickCount = 0;
  m_bBegun = 0;
  m_dPhaseX = 0.0;
  m_dPhaseY = 0.0;
  // Pending arrangements are applied when a command of another kind begins. Arrange commands leave
  // the list alone, so several in a row can take effect together. The scene's current flow must
  // already be set, since the list is taken from there.
  if (!m_pCommand || m_pCommand->m_nKind == kCmdArrange || !scene.m_pCurFlow) return;
  cFlowInstance& flow = *scene.m_pCurFlow;
  if (flow.m_Arrangements.empty()) return;
  cCharaBase* chara = scene.m_pCurChara ? scene.m_pCurChara->AsChara() : nullptr;
  ApplyArrangementsOfList(scene, *m_pCommand, chara, flow);
  // Emptied once applied, so the next command does not apply the same arrangements again.
  flow.m_Arrangements.clear();
}

int32_t cCommandInstance::Tick(cPlayContext& scene) { return flow_pass::TickCommand(*this, scene); }

void cCommandInstance::ComputeSpeedOrTime(const cPlayContext& context, const cCommandData& command,
                                          int32_t cloneIndex) {
  const cEdMove* move = command.m_pMove.get();
  if (!move) return;
  // With distance 3, step 2 and clone index 2 the distance is 7. A unit other than 1 scales it by
  // 16 to 112, and in speed mode 1 a time of 28 then gives a speed of 4.
  double distance = move->m_nDistanceStep != 0
                        ? static_cast<double>(move->m_nDistance) + double(move->m_nDistanceStep) * cloneIndex
                        : static_cast<double>(move->m_nDistance);
  if (move->m_nDistanceUnit != 1) distance *= 16;
  // Mode 1 derives the speed from the time, mode 2 the time from the speed; any other mode keeps
  // both as they are.
  if (move->m_nSpeedMode == 1) {
    // A command of time 0 runs once: it covers the whole distance then.
    m_dSpeed = m_nTime != 0 ? distance / m_nTime : distance;
  } else if (move->m_nSpeedMode == 2) {
    if (m_dSpeed == 0.0) {
      static std::atomic<bool> said{false};
      LogLineOnce(said, "ComputeSpeedOrTime: speed 0 keeps the command's time");
      return;
    }
    // Part ticks are dropped: 100 at speed 8 gives 12 ticks, not 12.5.
    double ticks = std::trunc(distance / m_dSpeed);
    // Written as a negated range test so that NaN is caught as well, since converting such a value
    // to int is undefined. The low replacement is INT_MIN + 1 because its negation still fits.
    if (!(ticks >= INT_MIN && ticks <= INT_MAX)) ticks = ticks < 0 ? INT_MIN + 1.0 : INT_MAX;
    int32_t time = static_cast<int32_t>(ticks);
    if (time < 0 && !context.m_Switches.m_bKeepNegativeTime) time = -time;
    m_nTime = time;
  }
}

void ExecuteCommand(cPlayContext& context, cFlowOwner* chara, cCommandInstance* command) {
  flow_pass::Execute(context, chara, command);
}

// ------------------------------------------------------------- flows

void cFlowInstance::Link(cFlowData& def) {
  // Only the address is kept, so the definition must outlive the link. The trigger is a copy and
  // follows a changed definition only when Link is called again.
  m_pFlow = &def;
  m_nTrigger = def.m_nTrigger;
}

// Most triggers only get their counters and marks set here and are left running for Step. A
// stage-start flow with commands runs them within this call.
int32_t cFlowInstance::Start(cPlayContext& scene) {
  cFlowOwner* owner = scene.m_pCurChara;
  m_bRunning = 1;
  m_nCurrent = 0;
  m_nTicks = 0;
  m_bKeepMessage = 0;
  for (cCommandInstance& c : m_Commands) c.m_bDone = 0;
  m_bStarted = 1;
  ++m_nRuns;
  m_nFirstOpen = 0;
  const int32_t group = m_pFlow ? m_pFlow->m_nGroup : 0;
  // Without a definition the trigger is -1, which matches neither of the special cases below.
  const int32_t trigger = m_pFlow ? m_pFlow->m_nTrigger : -1;
  if (owner && trigger == kTriggerAlways && group != 0) {
    GroupEntry(owner->m_GroupBusy, group) = 1;
    GroupEntry(owner->m_GroupStarted, group) = 1;
  }
  if (!m_Commands.empty() && trigger == kTriggerStageStart) {
    // Started from another flow's command, the caller's tick goes on with
    // its own flow and command afterwards.
    cFlowInstance* const savedFlow = scene.m_pCurFlow;
    cCommandInstance* const savedCommand = scene.m_pCurCommand;
    scene.m_pCurFlow = this;
    // Cleared before the loop so that an abort from an earlier run cannot stop this one; it is
    // tested after each tick.
    m_bAbort = 0;
    for (m_nCurrent = 0; m_nCurrent < static_cast<int32_t>(m_Commands.size()); ++m_nCurrent) {
      cCommandInstance& c = m_Commands[m_nCurrent];
      // Only commands that are both of an instant kind and marked as not waiting run here, because
      // the whole list has to complete inside one call.
      if (!c.m_pCommand || c.m_pCommand->m_nKind < kFirstInstantKind || !c.m_pCommand->m_bNoWait) continue;
      c.Reset(scene);
      if (owner) scene.OnCommandStart(*owner, *this, c);
      c.Tick(scene);
      if (m_bAbort) break;
      c.m_bDone = 1;
    }
    if (owner) Finish(*owner);
    scene.m_pCurFlow = savedFlow;
    scene.m_pCurCommand = savedCommand;
  }
  return 0;
}

int32_t cFlowInstance::Step(cPlayContext& scene) { return flow_pass::StepFlow(*this, scene); }

void cFlowInstance::Finish(cFlowOwner& owner) {
  // An idle flow returns at once, so calling this twice does not report the group as ended again.
  if (!m_bRunning) return;
  m_bRunning = 0;
  // Arrangements that no later command has picked up are dropped without being applied.
  m_Arrangements.clear();
  for (cCommandInstance& c : m_Commands) c.m_nRemain = 0;
  const int32_t group = m_pFlow ? m_pFlow->m_nGroup : 0;
  if (group != 0) {
    GroupEntry(owner.m_GroupEnded, group) = 1;
    owner.m_bGroupsChanged = 1;
  }
}

void cFlowInstance::Terminate(cFlowOwner& owner) {
  // Set even for an idle flow. A running one keeps m_bRunning and its arrangements, so a later
  // Finish still goes through.
  m_bStopped = 1;
  if (!m_bRunning) return;
  for (cCommandInstance& c : m_Commands) c.m_nRemain = 0;
  const int32_t group = m_pFlow ? m_pFlow->m_nGroup : 0;
  if (group != 0) {
    GroupEntry(owner.m_GroupEnded, group) = 1;
    owner.m_bGroupsChanged = 1;
  }
}

// ------------------------------------------------------------- the owner's pass and lists

void cFlowOwner::RunFlowPass(bool deathPass) { RunFlowPassOf(*this, deathPass); }

void cFlowOwner::RemoveFlow(int32_t index) {
  std::vector<cFlowData>& defs = FlowDefinitions();
  cFlowInstance& flow = CheckedAt(m_Flows, index);
  if (index < 0 || index >= static_cast<int32_t>(m_Flows.size())) return;
  // Finish reads the group through the definition and the layers are found by serial, so both come
  // before the erasures.
  flow.Finish(*this);
  RemoveAnimeLayers(flow.m_nSerial);
  m_Flows.erase(m_Flows.begin() + index);
  if (index < static_cast<int32_t>(defs.size())) defs.erase(defs.begin() + index);
  RelinkFlows();
}

// Id 0 removes every flow and returns 0. Any other id returns the position of the first flow
// removed, or -1 when none matched.
int32_t cFlowOwner::RemoveFlowsById(int32_t id) {
  std::vector<cFlowData>& defs = FlowDefinitions();
  if (id == 0) {
    for (cFlowInstance& flow : m_Flows) flow.Finish(*this);
    m_Flows.clear();
    defs.clear();
    RemoveAllAnimeLayers();
    RelinkFlows();
    return 0;
  }
  int32_t first = -1;
  // The index stays put after an erasure because the next flow moves into its place. With ids 5,
  // 7, 7, removing 7 erases position 1 twice and returns 1.
  for (int32_t i = 0; i < static_cast<int32_t>(m_Flows.size());) {
    cFlowInstance& flow = m_Flows[i];
    if (!flow.m_pFlow || flow.m_pFlow->m_nID != id) {
      ++i;
      continue;
    }
    flow.Finish(*this);
    if (first < 0) first = i;
    RemoveAnimeLayers(flow.m_nSerial);
    m_Flows.erase(m_Flows.begin() + i);
    if (i < static_cast<int32_t>(defs.size())) defs.erase(defs.begin() + i);
    // Relinked inside the loop: the erasure has shifted the definitions, and the next pass reads
    // an id through those pointers.
    RelinkFlows();
  }
  return first;
}

void cFlowOwner::CopyFlowStates(const std::vector<cFlowInstance>& flows) {
  // The copies still point at the definitions of the flows they came from until they are relinked
  // to this owner's own.
  m_Flows = flows;
  RelinkFlows();
}

void cFlowOwner::RelinkFlows() {
  std::vector<cFlowData>& defs = FlowDefinitions();
  for (int32_t i = 0; i < static_cast<int32_t>(m_Flows.size()); ++i) {
    cFlowInstance& flow = m_Flows[i];
    // Matching is by position alone, so the definitions need at least as many flows, key
    // conditions and commands as the instances hold.
    cFlowData& def = CheckedAt(defs, i);
    flow.m_nIndex = i;
    flow.Link(def);
    for (int32_t j = 0; j < static_cast<int32_t>(flow.m_KeyConds.size()); ++j)
      flow.m_KeyConds[j] = &CheckedAt(def.m_KeyConditions, j);
    for (int32_t j = 0; j < static_cast<int32_t>(flow.m_Commands.size()); ++j)
      flow.m_Commands[j].m_pCommand = &CheckedAt(def.m_Commands, j);
  }
  IndexTriggerKinds();
}

void cFlowOwner::IndexTriggerKinds() {
  // One bit per trigger in use lets a single test show whether a kind occurs in the list. Flows
  // without a definition add none.
  uint64_t kinds = 0;
  for (const cFlowInstance& flow : m_Flows)
    if (flow.m_pFlow) kinds |= TriggerBit(flow.m_nTrigger);
  m_nTriggerKinds = kinds;
  // A count past the field's range never matches, so such a list is walked.
  m_nKindsIndexed = m_Flows.size() < UINT32_MAX ? static_cast<uint32_t>(m_Flows.size()) : UINT32_MAX;
}
