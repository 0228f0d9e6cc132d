// A character stand-in for the flows, a scene with its own input record and
// Anime list, command and flow builders, and a probe executor that records
// which commands ran on which tick.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flows/commands/command_tables.h"
#include "flows/flow_owner.h"
#include "platform/input/input_state.h"
#include "play/play_context.h"
#include "project/anime_data.h"
#include "project/flow_data.h"
#include "support/recording_play_host.h"

namespace kvtest {

class TestOwner : public cFlowOwner {
 public:
  std::vector<cFlowData> m_Defs;
  int32_t m_nClone = 0;
  bool m_bRight = false;
  std::function<bool(cFlowInstance&)> m_Conditions;  // empty: every flow may start
  std::vector<int32_t> m_RemovedLayers;              // serials
  int32_t m_nAllLayersRemoved = 0;
  std::vector<std::pair<cFlowAnimeCue, int32_t>> m_StartedCues;
  bool m_bEndPass = false;

  std::vector<cFlowData>& FlowDefinitions() override { return m_Defs; }
  int32_t FlowCloneIndex() const override { return m_nClone; }
  bool FlowFacingRight() const override { return m_bRight; }
  bool CheckFlowConditions(cFlowInstance& flow) override { return !m_Conditions || m_Conditions(flow); }
  void RemoveAnimeLayers(int32_t serial) override { m_RemovedLayers.push_back(serial); }
  void RemoveAllAnimeLayers() override { ++m_nAllLayersRemoved; }
  void StartCueAnime(const cFlowAnimeCue& cue, int32_t serial) override {
    m_StartedCues.emplace_back(cue, serial);
  }
  bool FlowPassShouldEnd() override { return m_bEndPass; }

  // Installs m_Defs in place, as a character's set-up does.
  void Install() { SetFlows(m_Defs, false, -1); }
};

// One executor call: the command's tag (its code text) and the tick.
struct ProbeCall {
  std::string tag;
  int32_t tick;
  bool operator==(const ProbeCall&) const = default;
};

// The context of the flows under test, with a host that keeps what is asked of it.
class TestContext : public cPlayContext {
 public:
  cPlayHost& Host() override { return m_Host; }
  RecordingPlayHost m_Host;
};

class FlowTest : public ::testing::Test {
 protected:
  TestContext m_Scene;
  std::vector<cInputState> m_Inputs{1};
  std::vector<cAnimeData> m_Animes;
  TestOwner m_Owner;

  static inline std::vector<ProbeCall>* s_pCalls = nullptr;
  static inline int32_t s_nTick = 0;
  static inline std::function<void(cPlayContext&, cCommandInstance*)> s_OnCall;
  std::vector<ProbeCall> m_Calls;
  decltype(g_CommandExecutors) m_SavedExecutors = g_CommandExecutors;
  decltype(g_CommandStarters) m_SavedStarters = g_CommandStarters;

  static int32_t Probe(cPlayContext& context, cCharaBase*, cCommandInstance* command) {
    if (s_pCalls) s_pCalls->push_back({command->m_pCommand->m_strCode, s_nTick});
    if (s_OnCall) s_OnCall(context, command);
    return 0;
  }

  void SetUp() override {
    m_Scene.m_pInputs = &m_Inputs;
    m_Scene.m_pAnimes = &m_Animes;
    m_Owner.m_pContext = &m_Scene;
    s_pCalls = &m_Calls;
    s_nTick = 0;
    s_OnCall = nullptr;
    // The wait and the stateless kinds run the probe in these tests.
    g_CommandExecutors[kCmdWait] = Probe;
    for (int32_t k = kCmdStageClear; k <= kCmdArrange; ++k) g_CommandExecutors[k] = Probe;
  }
  void TearDown() override {
    g_CommandExecutors = m_SavedExecutors;
    g_CommandStarters = m_SavedStarters;
    s_pCalls = nullptr;
    s_OnCall = nullptr;
  }

  // One tick of the owner: always-trigger pass, then its flow pass.
  void Tick() {
    m_Owner.TriggerFlows(kTriggerAlways);
    m_Owner.RunFlowPass(false);
    ++s_nTick;
  }
  // A frame of S sub-steps.
  void Frame() {
    m_Owner.ResetTriggerMarks();
    for (int32_t s = 0; s < m_Scene.SubSteps(); ++s) Tick();
  }
};

// A flow command of the given kind lasting `tenths` tenths of a second,
// tagged by its code text.
inline cCommandData Cmd(const std::string& tag, int32_t tenths, bool noWait = false,
                        uint8_t kind = kCmdWait) {
  cCommandData c;
  c.m_nCategory = 0;
  c.m_nKind = kind;
  c.m_strCode = tag;
  c.m_nTime = static_cast<int16_t>(tenths);
  c.m_bNoWait = noWait ? 1 : 0;
  if (kind < kFlowCommandKindCount)
    c.m_Params.assign(static_cast<size_t>(g_FlowCommandKinds[kind].m_nIntParams), 0);
  return c;
}

inline cCommandData Loop(int32_t repeat, int32_t range, uint8_t category = 0) {
  cCommandData c;
  c.m_nCategory = category;
  c.m_nKind = static_cast<uint8_t>(category == 0 ? int32_t{kCmdLoop} : int32_t{kItemCmdLoop});
  c.m_Params = {repeat, range};
  c.m_strCode = "L";
  return c;
}

inline cFlowData Flow(std::vector<cCommandData> commands, int8_t trigger = 0, int8_t group = 0,
                      int8_t id = 0) {
  cFlowData f;
  f.m_nTrigger = trigger;
  f.m_nGroup = group;
  f.m_nID = id;
  f.m_Commands = std::move(commands);
  return f;
}

// Tags of a command list, "L" for loops, joined.
inline std::string Tags(const std::vector<cCommandData>& commands) {
  std::string s;
  for (const cCommandData& c : commands) s += c.m_strCode;
  return s;
}

}  // namespace kvtest
