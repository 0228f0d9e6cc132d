/*
 * Brings input record 0 up to date for a step of play, from the replay log or from the live words
 * already in it, and then updates its histories.
 */
#include "play/play_input.h"

#include "platform/input/input_state.h"
#include "project/replay_data.h"

void ClearPlayInputHistories() {
  for (cInputState& input : g_InputRecords) {
    input.ClearInputHistory();
    input.TrimKeyHistories();
  }
}

bool TakeReplayInput() {
  if (g_InputRecords.empty()) return true;
  cInputState& in = g_InputRecords[0];
  in.m_wDirection = 0;
  in.m_wButtons = 0;
  if (g_Replay.PlayFrame(&in.m_wDirection, &in.m_wButtons) != 0) return false;
  in.m_nNumpad = DirectionToNumpad(in.m_wDirection);
  in.PushInputHistory();
  in.UpdateKeyHistories();
  return true;
}

void TakeLiveInput(int32_t& keyLatch, bool record) {
  if (g_InputRecords.empty()) return;
  cInputState& in = g_InputRecords[0];
  if (in.m_wButtons == 0) keyLatch = 0;
  // Applied before the histories and the recording, so both hold the latched word and a replay
  // needs no latch.
  if (keyLatch) in.m_wButtons = 0;
  in.PushInputHistory();
  in.UpdateKeyHistories();
  if (record) g_Replay.RecordFrame(in.m_wDirection, in.m_wButtons);
}
