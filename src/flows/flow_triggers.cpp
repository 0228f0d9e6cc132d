// Triggers: which flows an event starts, the once-per-frame marks, the group
// rule, the key-sequence matcher over the input histories, and the start of
// the linked animations of running flows.
#include <algorithm>

#include "core/checked.h"
#include "flows/flow_owner.h"
#include "play/play_context.h"
#include "project/flow_data.h"

namespace {

// Swaps 1 with 2, 5 with 7 and 6 with 8; the rest stay, so mirroring twice gives the same
// direction back.
constexpr int32_t kMirroredDirection[kDirectionHistories] = {0, 2, 1, 3, 4, 7, 8, 5, 6, 9};

const cKeyHistory& EmptyHistory() {
  static const cKeyHistory empty;
  return empty;
}

int32_t RunCount(const cKeyHistory& history) {
  return std::min(static_cast<int32_t>(history.size()), kKeyHistoryRuns);
}

// Frames of run r; a run the history does not hold has none.
int32_t RunFrames(const cKeyHistory& history, int32_t r) {
  return r >= 0 && r < RunCount(history) ? history[r].nFrames : 0;
}

cKeyRun RunAt(const cKeyHistory& history, int32_t r) {
  return r >= 0 && r < RunCount(history) ? history[r] : cKeyRun{};
}

// Key conditions read input record 0.
const cInputState& KeyInput(const cPlayContext& context) { return CheckedAt(context.Inputs(), 0); }

}  // namespace

const cKeyHistory& KeyHistory(const cInputState& input, int32_t key) {
  if (key >= 0 && key < kDirectionHistories && key < static_cast<int32_t>(input.m_DirHistories.size()))
    return input.m_DirHistories[key];
  // Keys after the directions are buttons, so key 12 reads button history 2; a key outside both
  // gets the shared empty history.
  const int32_t button = key - kDirectionHistories;
  if (button >= 0 && button < static_cast<int32_t>(input.m_ButtonHistories.size()))
    return input.m_ButtonHistories[button];
  return EmptyHistory();
}

void ResetKeyCursors(const cInputState& input, cKeyCursors& cursors) {
  for (int32_t k = 0; k < kKeyCursorCount; ++k) cursors.c[k] = {0, RunFrames(KeyHistory(input, k), 0)};
}

void ShiftKeyCursors(const cInputState& input, cKeyCursors& cursors, int32_t d) {
  for (int32_t k = 0; k < kKeyCursorCount; ++k) {
    const cKeyHistory& history = KeyHistory(input, k);
    const int32_t runs = std::max(RunCount(history), 1);
    cKeyCursor& cur = cursors.c[k];
    if (d <= 0) {
      // Back in time: with runs of 5 (newest) and 8 frames, d = -7 takes {0, 5} to f = -2, then to
      // {1, 6}.
      cur.f += d;
      while (cur.f < 0) {
        if (cur.r + 1 >= runs) {
          // Past the oldest run kept: the cursor stays at its start.
          cur.r = runs - 1;
          cur.f = 0;
          break;
        }
        ++cur.r;
        cur.f += RunFrames(history, cur.r);
      }
      // A cursor at the very start of a run moves to the end of the older one, so that the older
      // run is tested: d = -5 from {0, 5} gives {1, 8}.
      if (cur.f == 0 && cur.r + 1 < runs) {
        ++cur.r;
        cur.f = RunFrames(history, cur.r);
      }
    } else {
      cur.f += d;
      // Forward, {1, 6} with d = 7 gives f = 13, past the 8 frames of run 1, and ends at {0, 5}.
      // In run 0 f may exceed the run's frames.
      while (cur.r > 0 && cur.f > RunFrames(history, cur.r)) {
        cur.f -= RunFrames(history, cur.r);
        --cur.r;
      }
    }
  }
}

bool MatchKeyRun(const cKeyRun& run, int32_t f, const cKeyConditionData& cond, int32_t setting) {
  if (setting == 1) {
    if (!run.bPressed) return false;
    return cond.m_bOnPress ? f > 0 : cond.m_nMinFrames <= f && f <= cond.m_nMaxFrames;
  }
  if (setting == 2) return !run.bPressed && f > 0;
  return false;
}

// The lowest pressed direction wins; 0 also stands for none pressed.
int32_t cFlowOwner::CurrentInputDirection(const cInputState& input) {
  for (int32_t k = 0; k < kDirectionHistories; ++k) {
    const cKeyHistory& history = KeyHistory(input, k);
    if (!history.empty() && history.front().bPressed) return k;
  }
  return 0;
}

bool cFlowOwner::MatchKeyCondition(const cKeyConditionData& cond, const cKeyCursors& cursors,
                                   int32_t& duration) {
  const cInputState& input = KeyInput(Context());
  const cFlowOwner* chara = Context().m_pCurChara;
  // Facing comes from the context's current character, not from this owner, so m_pCurChara must be
  // set first; without one nothing is mirrored.
  const bool mirror = cond.m_bRelative && chara && !chara->FlowFacingRight();
  duration = 0;
  int32_t matched = 0;
  int32_t failed = 0;
  const int32_t keys = std::min(static_cast<int32_t>(cond.m_KeyStates.size()), kKeyCursorCount);
  for (int32_t key = 0; key < keys; ++key) {
    const int32_t setting = cond.m_KeyStates[key];
    if (setting == 0) continue;
    const int32_t h = mirror && key < kDirectionHistories ? kMirroredDirection[key] : key;
    const cKeyCursor& cur = cursors.c[h];
    if (!MatchKeyRun(RunAt(KeyHistory(input, h), cur.r), cur.f, cond, setting)) {
      ++failed;
      continue;
    }
    // The duration is how far MatchKeySequence steps back afterwards: keys held 4 and 9 frames
    // give 4 in mode 0, where all must match, and 9 in mode 1, where one is enough.
    if (cond.m_nMode == 0)
      duration = matched == 0 ? cur.f : std::min(duration, cur.f);
    else if (cond.m_nMode == 1)
      duration = matched == 0 ? cur.f : std::max(duration, cur.f);
    else if (cond.m_nMode == 2)
      duration = cur.f;
    ++matched;
  }
  switch (cond.m_nMode) {
    case 0:
      return failed == 0;
    case 1:
      return matched >= 1;
    case 2:
      return matched == 1;
    default:
      return true;
  }
}

// Matches from the last condition, which must hold now, back to the first. gap is how many frames
// earlier an older condition may be searched for.
bool cFlowOwner::MatchKeySequence(const std::vector<cKeyConditionData*>& conds, int32_t gap) {
  const int32_t n = static_cast<int32_t>(conds.size());
  if (n == 0) return true;
  const cInputState& input = KeyInput(Context());
  const bool loose = Context().m_Switches.m_bLooseKeyStep != 0;
  cKeyCursors cur;
  ResetKeyCursors(input, cur);
  for (int32_t i = n - 1;; --i) {
    int32_t length = 0;
    bool ok = conds[i] && MatchKeyCondition(*conds[i], cur, length);
    if (!ok) {
      if (i == n - 1 || gap == 0 || !conds[i]) return false;
      int32_t back = 0;
      for (; gap > 0 && back < gap && !ok;) {
        ShiftKeyCursors(input, cur, -1);
        ++back;
        ok = MatchKeyCondition(*conds[i], cur, length);
      }
      if (!ok) {
        if (back > 0) ShiftKeyCursors(input, cur, back);
        // No earlier frame matched: return to where the search began, then try one frame later,
        // letting the two conditions overlap. Unless the loose switch is set, this counts only if
        // the newer condition does not match there as well.
        ShiftKeyCursors(input, cur, 1);
        if (!MatchKeyCondition(*conds[i], cur, length)) return false;
        int32_t unused = 0;
        const bool accepted =
            loose || i + 1 == n || !conds[i + 1] || !MatchKeyCondition(*conds[i + 1], cur, unused);
        if (!accepted) return false;
      }
    }
    if (i == 0) return true;
    // The older condition is looked for where this one began.
    ShiftKeyCursors(input, cur, -length);
  }
}

bool cFlowOwner::CheckKeyConditions(cFlowInstance& flow) {
  if (flow.m_KeyConds.empty() || !flow.m_pFlow) return true;
  const bool matched = MatchKeySequence(flow.m_KeyConds, flow.m_pFlow->m_nKeyTolerance);
  // Level 1 passes on every check while the keys match; otherwise a match passes once and
  // m_bKeyHeld blocks it until a check fails to match.
  if (flow.m_pFlow->m_bKeyLevel == 1) return matched;
  if (!matched) {
    flow.m_bKeyHeld = 0;
    return false;
  }
  if (flow.m_bKeyHeld) {
    const int32_t group = flow.m_pFlow->m_nGroup;
    if (flow.m_pFlow->m_nTrigger == kTriggerAlways && group != 0) {
      // Keys still held keep the group busy, so later always-triggered flows of it do not start in
      // this walk; the ended mark lets the flow pass free it again.
      CheckedAt(m_GroupBusy, group) = 1;
      CheckedAt(m_GroupEnded, group) = 1;
      m_bGroupsChanged = 1;
    }
    return false;
  }
  flow.m_bKeyHeld = 1;
  return true;
}

void cFlowOwner::WalkTriggeredFlows(int32_t trigger) {
  cPlayContext& scene = Context();
  const cFlowSwitches& sw = scene.m_Switches;
  scene.m_pCurChara = this;
  for (size_t i = 0; i < m_Flows.size(); ++i) {
    cFlowInstance& flow = m_Flows[i];
    if (flow.m_nTrigger != trigger || !flow.m_pFlow) continue;
    // Marked before the busy test, a flow that is running now uses up its trigger for the frame;
    // marked after it, as below, it can still start once free.
    if (sw.m_bEarlyTriggerFlag && !sw.m_bNoTriggerFlag) {
      if (flow.m_bTriggered) continue;
      flow.m_bTriggered = 1;
    }
    if (flow.m_bRunning || flow.m_bPaused || flow.m_bStopped || flow.m_bStarted) continue;
    const int32_t group = flow.m_pFlow->m_nGroup;
    if (trigger == kTriggerAlways && group != 0 &&
        (CheckedAt(m_GroupBusy, group) || CheckedAt(m_GroupStarted, group)))
      continue;
    if (!sw.m_bEarlyTriggerFlag && !sw.m_bNoTriggerFlag) {
      if (flow.m_bTriggered) continue;
      flow.m_bTriggered = 1;
    }
    // Key conditions come second because their check changes m_bKeyHeld: a flow whose other
    // conditions fail does not use up its key press.
    if (!CheckFlowConditions(flow) || !CheckKeyConditions(flow)) continue;
    flow.m_nInputDir = CurrentInputDirection(CheckedAt(scene.Inputs(), FlowInputPlayer()));
    scene.m_pCurChara = this;
    m_Flows[i].Start(scene);
  }
  scene.ClearCurrent();
}

// m_GroupBusy is left alone, as the flow pass settles it.
void cFlowOwner::ResetTriggerMarks() {
  for (cFlowInstance& flow : m_Flows) {
    flow.m_bTriggered = 0;
    flow.m_bStarted = 0;
  }
  std::fill(m_GroupStarted.begin(), m_GroupStarted.end(), 0);
}
