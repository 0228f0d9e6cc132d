// The one context of play: what the flows, the command routines and the play
// objects reach of the running stage and of the program around it. The
// game-play scene implements it; every character of the stage knows it.
// It holds the current pointers set during a trigger pass, a flow step or a
// command tick, the stage's sub-steps per frame, the project switches of the
// flow run time, the input records and the Anime database, and gives the
// play host (sounds, music, keys, clock, close, waits, presentation).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cAnimeData;
class cCharaBase;
class cPlayHost;
class cCommandInstance;
class cFlowInstance;
class cFlowOwner;
class cInputState;
struct cStageRun;
class cSystemData;

// Switches of the project settings read by the flow run time.
struct cFlowSwitches {
  int32_t m_bNoTriggerFlag = 0;     // no once-per-frame trigger flag at all
  int32_t m_bEarlyTriggerFlag = 0;  // the flag is taken before the idle test
  int32_t m_bLooseKeyStep = 0;      // the retry one frame later does not test the next step
  int32_t m_bKeepNegativeTime = 0;
  int32_t m_bChargeAngleAlt = 0;  // a charge's angle turns the aim measured from the vertical
};

// The switches as the project settings hold them (each stored only by files
// from a version on, so old projects read 0).
cFlowSwitches FlowSwitchesOf(const cSystemData& system);

class cPlayContext {
 public:
  virtual ~cPlayContext() = default;

  // The program around play. No default: a context without a host does not build.
  virtual cPlayHost& Host() = 0;

  cFlowOwner* m_pCurChara = nullptr;
  cFlowInstance* m_pCurFlow = nullptr;
  cCommandInstance* m_pCurCommand = nullptr;

  // The running stage's own state (variables, clock, scroll axes); the
  // game-play scene points it at its record, a test at its own.
  cStageRun* m_pRun = nullptr;

  int32_t m_nSubSteps = 1;  // S: sub-steps per frame, from the stage's speed level
  cFlowSwitches m_Switches;
  // Null: g_InputRecords. Key conditions read record 0.
  const std::vector<cInputState>* m_pInputs = nullptr;
  // Null: the Anime database of g_DatabaseSet.
  const std::vector<cAnimeData>* m_pAnimes = nullptr;

  // Result of the stage-clear command run from a flow (1 clears).
  int32_t m_nEndCode = 0;
  // Set after an item list showed a message, so its next message keeps the window.
  int32_t m_bItemMessage = 0;
  // The stage file a stage clear named (without its extension), or "" for
  // the numbered series.
  std::string m_strNextStage;

  // Holds the game: arms the wait request (kind, wait for the advance key,
  // frames, no key delay) and runs its frames on the pause thread; returns
  // when the wait has ended. False when this context cannot hold the game.
  virtual bool HoldGame(int32_t kind, int32_t waitKey, int32_t frames, int32_t noDelay, bool postApp);

  // Told of every trigger fired on a character by what it touches.
  virtual void OnTrigger(cCharaBase& chara, int32_t trigger) {
    (void)chara;
    (void)trigger;
  }
  // Told when a command of a flow starts a run (a trace of play names it).
  virtual void OnCommandStart(const cFlowOwner& owner, const cFlowInstance& flow,
                              const cCommandInstance& command) {
    (void)owner;
    (void)flow;
    (void)command;
  }

  // S, never below 1: every speed and time of a flow is divided or multiplied by it.
  int32_t SubSteps() const { return m_nSubSteps < 1 ? 1 : m_nSubSteps; }
  const std::vector<cInputState>& Inputs() const;
  const std::vector<cAnimeData>& Animes() const;
  void ClearCurrent() {
    m_pCurChara = nullptr;
    m_pCurFlow = nullptr;
    m_pCurCommand = nullptr;
  }
};
