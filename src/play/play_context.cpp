/*
 * Supplies the fallbacks of a play context: a null input or Anime pointer reads the program-wide
 * data, so only a context with its own data sets one. FlowSwitchesOf turns the project's
 * compatibility settings into the switches of the flows.
 */
#include "play/play_context.h"

#include <atomic>

#include "core/log.h"
#include "platform/input/input_state.h"
#include "project/database_set.h"
#include "project/system_data.h"

cFlowSwitches FlowSwitchesOf(const cSystemData& system) {
  cFlowSwitches s;
  s.m_bNoTriggerFlag = system.m_bCompat525;
  s.m_bLooseKeyStep = system.m_bCompat669;
  s.m_bKeepNegativeTime = system.m_bCompat695;
  s.m_bChargeAngleAlt = system.m_bCompat728;
  s.m_bEarlyTriggerFlag = system.m_bCompat744;
  return s;
}

const std::vector<cInputState>& cPlayContext::Inputs() const {
  return m_pInputs ? *m_pInputs : g_InputRecords;
}

const std::vector<cAnimeData>& cPlayContext::Animes() const {
  return m_pAnimes ? *m_pAnimes : g_DatabaseSet.Animes();
}

// Returns at once, with no frames run.
bool cPlayContext::HoldGame(int32_t, int32_t, int32_t, int32_t, bool) {
  static std::atomic<bool> logged{false};
  LogLineOnce(logged, "play: this context cannot hold the game; the wait is skipped");
  return false;
}
