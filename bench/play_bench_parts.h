// Parts the play benches share: a play host whose requests go nowhere with a
// fixed seed and no input, and the flow of a character that walks and jumps.
#pragma once
#include <cstdint>

#include "platform/input/input_state.h"
#include "play/play_host.h"
#include "project/command_kinds.h"
#include "project/flow_data.h"

class QuietHost : public cPlayHost {
 public:
  void PostClose() override {}
  void RequestSe(int32_t) override {}
  void RequestMusic(int32_t, int32_t) override {}
  uint32_t Time() override { return 1; }
  bool KeyDown(int32_t) override { return false; }
  void PollInput(cInputState&) override {}
  // As the player's own host.
  bool KeepsTrace() const override { return false; }
};

// Always, under a condition that holds: a straight move of 10 frames, then a jump.
inline cFlowData WalkAndJump() {
  cFlowData flow;
  flow.m_nTrigger = 0;
  cConditionData& cond = flow.m_Conditions.emplace_back();
  cond.m_nKind = 3;  // a variable of the character
  cCommandData& walk = flow.m_Commands.emplace_back();
  walk.m_nKind = kCmdStraightMove;
  walk.m_Params = {2, 10, 0, 0, 0};
  cCommandData& jump = flow.m_Commands.emplace_back();
  jump.m_nKind = kCmdJump;
  jump.m_Params = {0, 0, 3, 0, 0};
  return flow;
}
