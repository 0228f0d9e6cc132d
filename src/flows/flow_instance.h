// Run-time state of one flow of a character (cFlowInstance) and of one of
// its commands (cCommandInstance). Time is counted in ticks: one tick is one
// sub-step of the play step, S ticks a frame.
#pragma once
#include <climits>
#include <cstdint>
#include <list>
#include <vector>

class cCommandData;
class cFlowData;
class cFlowOwner;
class cKeyConditionData;

// A linked animation scheduled on the flow's run (times in ticks and frames).
struct cFlowAnimeCue {
  int32_t m_nStart = 0;   // value of m_nTicks at which the animation starts
  int16_t m_nAnime = 0;   // Anime database entry
  int16_t m_nSkip = 0;    // frames skipped at the beginning
  int16_t m_nFrames = 0;  // frames to play
  int16_t m_nHold = 0;    // the command's time base x 6
  int32_t m_bExtend = 0;  // lengthen the hold frame by the command's time
  bool operator==(const cFlowAnimeCue&) const = default;
};

// A pending arrangement: a copy of the arrangement command's integer parameters.
using cArrangement = std::vector<int32_t>;

class cPlayContext;

class cCommandInstance {
 public:
  // Prepares the command to run: remaining time, work fields, pending
  // arrangements of the current flow applied (unless it is an arrangement).
  void Reset(cPlayContext& context);
  // Runs the executor once; 1 when the command's time has run out.
  int32_t Tick(cPlayContext& context);
  // Movements with a distance setting: speed from distance and time, or time
  // from distance and speed.
  void ComputeSpeedOrTime(const cPlayContext& context, const cCommandData& command, int32_t cloneIndex);

  // What a step and the common movements read every tick comes first.
  cCommandData* m_pCommand = nullptr;
  int32_t m_bDone = 0;
  int32_t m_nTime = 0;    // ticks the command lasts
  int32_t m_nRemain = 0;  // ticks left; 0 means not started
  // Work fields cleared by Reset: these two and the angle phases.
  int32_t m_nTickCount = 0;
  int32_t m_bBegun = 0;
  int32_t m_nDirResult = 0;
  int32_t m_nLastFacing = 0;
  double m_dSpeed = 0.0;  // per tick
  double m_dVelocityX = 0.0;
  double m_dVelocityY = 0.0;
  uint8_t m_nDir = 0;
  int32_t m_nTargetX = 0;
  int32_t m_nTargetY = 0;
  int32_t m_nAngle = 0;
  int32_t m_nWork[3] = {0, 0, 0};
  std::list<int32_t> m_Visited;
  double m_dPhaseX = 0.0;
  double m_dPhaseY = 0.0;
  double m_dSpeed2 = 0.0;  // maximum speed per tick of an inertia movement

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_bDone, m_nTime, m_nRemain, m_dSpeed, m_nTickCount, m_bBegun, m_dVelocityX, m_dVelocityY);
    // What the movements keep from tick to tick.
    h(m_nDir, m_nAngle, m_nTargetX, m_nTargetY, m_nWork[0], m_nWork[1], m_nWork[2], m_nDirResult, m_dPhaseX,
      m_dPhaseY, m_nLastFacing, static_cast<uint64_t>(m_Visited.size()));
    for (int32_t v : m_Visited) h(v);
  }
};

class cFlowInstance {
 public:
  // Starts the flow; a stage-start flow runs its instant commands and
  // finishes at once, returning Finish's result; otherwise 0.
  int32_t Start(cPlayContext& context);
  // One tick; 1 when the flow has finished.
  int32_t Step(cPlayContext& context);
  void Finish(cFlowOwner& owner);
  void Pause() { m_bPaused = 1; }
  void Resume() { m_bPaused = 0; }
  // Stopped for good: never stepped or triggered again.
  void Terminate(cFlowOwner& owner);

  // Points the flow at its definition (and takes its trigger).
  void Link(cFlowData& def);
  static constexpr int32_t kNoFlowTrigger = INT32_MIN;

  // What the trigger and flow passes read on every tick comes first, so a
  // pass over many characters reads few lines of each flow.
  cFlowData* m_pFlow = nullptr;
  // m_pFlow's trigger, kept here so a trigger pass need not read the
  // definition of every flow it passes over; kNoFlowTrigger without one.
  int32_t m_nTrigger = kNoFlowTrigger;
  int32_t m_bRunning = 0;
  int32_t m_bPaused = 0;
  int32_t m_bStopped = 0;
  int32_t m_bTriggered = 0;
  int32_t m_bStarted = 0;
  int32_t m_nCurrent = 0;
  int32_t m_nTicks = 0;
  int32_t m_bKeepMessage = 0;
  int32_t m_bAbort = 0;
  // Counts the starts, so a step can tell that a command restarted its own flow.
  int32_t m_nRuns = 0;
  // Every command before this one is done in the current run: a step need
  // not walk over them again, which keeps long lists linear.
  int32_t m_nFirstOpen = 0;
  std::vector<cCommandInstance> m_Commands;
  std::vector<cFlowAnimeCue> m_AnimeCues;
  std::vector<cKeyConditionData*> m_KeyConds;

  int32_t m_nIndex = 0;
  int32_t m_nSerial = 0;
  uint8_t m_bCondMet = 0;
  int32_t m_bKeyHeld = 0;
  int32_t m_bRemove = 0;
  int32_t m_nInputDir = 0;
  std::list<cArrangement> m_Arrangements;

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_bRunning, m_bPaused, m_bStopped, m_bCondMet, m_bKeyHeld, m_nCurrent, m_nTicks, m_nInputDir,
      m_bTriggered, m_bStarted, m_nRuns, m_Commands);
    // Arrangements waiting for the next command (a flow without them hashes
    // as before they were kept).
    if (m_Arrangements.empty()) return;
    h(static_cast<uint64_t>(m_Arrangements.size()));
    for (const cArrangement& a : m_Arrangements) h(a);
  }
};

// Calls the executor of the command's kind; a kind outside the table does nothing.
void ExecuteCommand(cPlayContext& context, cFlowOwner* chara, cCommandInstance* command);
