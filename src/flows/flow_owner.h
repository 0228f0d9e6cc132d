// The flow side of a character: its run-time flows kept parallel to its flow
// definitions, the group flags, and the operations of installation, the flow
// pass, the flow-list operations and the triggers. The play side's character
// base derives from cFlowOwner and supplies what belongs to the character
// through the virtual functions below.
#pragma once
#include <cstdint>
#include <vector>

#include "flows/flow_instance.h"
#include "platform/input/input_state.h"
#include "play/play_context.h"

class cCharaBase;
class cFlowData;
class cPlayContext;
class cKeyConditionData;

// Group numbers 1..26; 0 means no group.
constexpr int32_t kFlowGroupSlots = 27;

// Trigger numbers the flow run time treats specially.
constexpr int32_t kTriggerAlways = 0;
constexpr int32_t kTriggerDeath = 3;
constexpr int32_t kTriggerStageStart = 18;

// Where the key-sequence matcher stands in one history: run index r (0 the
// newest) and f, frames from the start of run r up to the cursor time.
struct cKeyCursor {
  int32_t r = 0;
  int32_t f = 0;
};
constexpr int32_t kKeyCursorCount = 19;
struct cKeyCursors {
  cKeyCursor c[kKeyCursorCount];
};

class cFlowOwner {
 public:
  cFlowOwner();
  virtual ~cFlowOwner();

  // ---- what the character supplies
  // D: the flow list of the character's own definition copy.
  virtual std::vector<cFlowData>& FlowDefinitions() = 0;
  virtual int32_t FlowCloneIndex() const { return 0; }
  virtual bool FlowFacingRight() const { return false; }
  // Input record whose direction a started flow keeps: the player number of
  // a hero-controlled character, else 0.
  virtual int32_t FlowInputPlayer() const { return 0; }
  // The flow's start conditions.
  virtual bool CheckFlowConditions(cFlowInstance& flow) = 0;
  // Animation layers keyed by a flow's serial.
  virtual void RemoveAnimeLayers(int32_t serial);
  virtual void RemoveAllAnimeLayers();
  // Adds the animation layer of a due linked-animation cue.
  virtual void StartCueAnime(const cFlowAnimeCue& cue, int32_t serial);
  // Asked after each step of the flow pass: true ends the pass early (the
  // character has no HP left).
  virtual bool FlowPassShouldEnd() { return false; }
  // After the flows of a pass were stepped, before removals are settled.
  virtual void OnFlowStepsDone() {}
  // The character the command routines act on.
  virtual cCharaBase* AsChara() { return nullptr; }

  // The context the owner plays in: set when the stage places it (the owner
  // of a test sets its double); every flow routine of the owner reaches play
  // through it.
  cPlayContext& Context() const { return *m_pContext; }
  cPlayContext* m_pContext = nullptr;

  // What every trigger and flow pass reads comes together, beside the
  // context: the list, its trigger kinds (below) and the pass's marks.
  std::vector<cFlowInstance> m_Flows;
  uint64_t m_nTriggerKinds = 0;
  uint32_t m_nKindsIndexed = 0;
  uint8_t m_bGroupsChanged = 0;
  uint8_t m_bFlowsRemoved = 0;

  // ---- installation
  void SetFlows(std::vector<cFlowData>& flows, bool add, int32_t position);

  // ---- flow pass and flow-list operations
  // One tick of every running flow; deathPass steps only the death flows.
  void RunFlowPass(bool deathPass);
  void RemoveFlow(int32_t index);
  // The first removed position, -1 when no flow has the ID; ID 0 removes all.
  int32_t RemoveFlowsById(int32_t id);
  void CopyFlowStates(const std::vector<cFlowInstance>& flows);
  void RelinkFlows();

  // ---- triggers
  // Most triggers find nothing to mark or start (the flows waiting for them
  // are running): those are told apart inline, without the walk.
  void TriggerFlows(int32_t trigger) {
    cPlayContext& scene = Context();
    // The kinds first: they pass over most triggers without the switches.
    if (MayWaitFor(trigger)) {
      const cFlowSwitches& sw = scene.m_Switches;
      if (!TriggerFindsNothing(trigger, sw.m_bEarlyTriggerFlag && !sw.m_bNoTriggerFlag)) {
        WalkTriggeredFlows(trigger);
        return;
      }
    }
    // As after a walk that started nothing.
    scene.ClearCurrent();
  }
  // Whether a trigger's walk would change nothing: every flow waiting for
  // it is busy (running, paused, stopped for good or started this frame),
  // or, where the frame's mark is taken before that test (`marksFirst`),
  // marked already.
  bool TriggerFindsNothing(int32_t trigger, bool marksFirst) const {
    if (!MayWaitFor(trigger)) return true;
    for (const cFlowInstance& flow : m_Flows) {
      if (flow.m_nTrigger != trigger || !flow.m_pFlow) continue;
      const bool busy = flow.m_bRunning || flow.m_bPaused || flow.m_bStopped || flow.m_bStarted;
      if (marksFirst ? !flow.m_bTriggered : !busy) return false;
    }
    return true;
  }
  // The walk of a trigger: marks and starts the flows it finds.
  void WalkTriggeredFlows(int32_t trigger);
  void ResetTriggerMarks();
  bool CheckKeyConditions(cFlowInstance& flow);
  bool MatchKeySequence(const std::vector<cKeyConditionData*>& conds, int32_t gap);
  bool MatchKeyCondition(const cKeyConditionData& cond, const cKeyCursors& cursors, int32_t& duration);
  static int32_t CurrentInputDirection(const cInputState& input);
  // Inline: every flow pass starts with it.
  void StartFlowAnimes() {
    for (cFlowInstance& flow : m_Flows) {
      // A flow stopped for good keeps its tick count; its cue would start again every tick.
      if (!flow.m_bRunning || flow.m_bPaused || flow.m_bStopped) continue;
      for (const cFlowAnimeCue& cue : flow.m_AnimeCues)
        if (cue.m_nStart == flow.m_nTicks) StartCueAnime(cue, flow.m_nSerial);
    }
  }

  int32_t m_nFlowSerial = 0;
  std::vector<uint8_t> m_GroupBusy;
  std::vector<uint8_t> m_GroupEnded;
  std::vector<uint8_t> m_GroupStarted;

  // m_nTriggerKinds: the trigger kinds the flows wait for, one bit a kind
  // (the last bit stands for every kind past the others), for the
  // m_nKindsIndexed flows they were taken from: most triggers fired on a
  // character start none of its flows, and the bits let such a trigger pass
  // over them unread. Every writer of m_Flows links the flows again, which
  // takes them anew.
  static constexpr uint64_t TriggerBit(int32_t trigger) {
    return trigger >= 0 && trigger < 63 ? uint64_t{1} << trigger : uint64_t{1} << 63;
  }
  // Whether a flow may wait for the trigger: a list changed without
  // linking it again is walked.
  bool MayWaitFor(int32_t trigger) const {
    return (m_nTriggerKinds & TriggerBit(trigger)) != 0 || m_nKindsIndexed != m_Flows.size();
  }

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_nFlowSerial, m_GroupBusy, m_GroupEnded, m_GroupStarted, m_Flows);
  }

 private:
  void BuildAnimeCues(cFlowInstance& flow);
  void IndexTriggerKinds();
};

// Loop commands (kCmdLoop, kItemCmdLoop) expanded in place.
// Expands the first loop; false when none is left.
bool ExpandLoopCommand(std::vector<cCommandData>& commands);
// Expands every loop, loops inside repeated ranges included.
void ExpandLoopCommands(std::vector<cCommandData>& commands);
// Longest command list that expansion builds; what would go past it is cut.
constexpr int32_t kMaxExpandedCommands = 65536;
// Loop commands expanded in one list at most; the rest are dropped.
constexpr int32_t kMaxLoopExpansions = 65536;
// Called with each loop command that ExpandLoopCommands meets; null by
// default. Loops never reach the dispatch tables, so a run's count of the
// kinds it reached (the play harness) learns of them here.
extern void (*g_OnLoopExpanded)(const cCommandData& loop);

// The history of key i (0..9 directions, 10..18 button states).
const std::vector<cKeyRun>& KeyHistory(const cInputState& input, int32_t key);
bool MatchKeyRun(const cKeyRun& run, int32_t f, const cKeyConditionData& cond, int32_t setting);
void ShiftKeyCursors(const cInputState& input, cKeyCursors& cursors, int32_t d);
// Cursors at "now".
void ResetKeyCursors(const cInputState& input, cKeyCursors& cursors);
