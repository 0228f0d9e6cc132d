/*
 * Checks that a flow's conditions decide whether a trigger may start it, using a character with
 * real condition evaluation. Each test installs flows that differ only in their conditions or
 * flags, changes a stage variable or the HP, triggers again and looks at which flows run. No
 * passes run between triggers unless RunOut is called, so a started flow stays running.
 */
#include <gtest/gtest.h>

#include "platform/input/input_state.h"
#include "status_fixture.h"

namespace kvtest {
namespace {

class FlowGateTest : public StatusTest {
 protected:
  std::vector<cInputState> inputs{1};

  void SetUp() override {
    // The base set-up comes first, then the context gets the one input record owned by this
    // fixture.
    StatusTest::SetUp();
    context.m_pInputs = &inputs;
  }
  // An always-triggered flow that waits for a second once started.
  static cFlowData Gated(std::vector<cConditionData> conditions, int8_t once = 0, int8_t mode = 0) {
    cFlowData flow;
    flow.m_nTrigger = 0;
    flow.m_Conditions = std::move(conditions);
    flow.m_bOnce = once;
    flow.m_nConditionMode = mode;
    cCommandData wait;
    wait.m_nKind = kCmdWait;
    // Ten tenths are 60 ticks at one sub-step, well within the 200 passes of RunOut.
    wait.m_nTime = 10;
    flow.m_Commands = {wait};
    return flow;
  }
  void Install(std::vector<cFlowData> flows) {
    // The definitions move into the character before SetFlows, because the flow instances point at
    // them.
    self.m_CharaData.m_Flows = std::move(flows);
    self.SetFlows(self.m_CharaData.m_Flows, false, -1);
  }
  void Trigger() {
    // Clearing the marks makes each call count as a new frame.
    self.ResetTriggerMarks();
    self.TriggerFlows(0);
  }
  void RunOut() {
    for (int i = 0; i < 200; ++i) self.RunFlowPass(false);
  }
  bool Running(size_t i) const { return self.m_Flows[i].m_bRunning != 0; }
};

TEST_F(FlowGateTest, AFlowStartsOnlyWhileItsConditionsHold) {
  Install({Gated({Condition(2, 3, 1, 0)}),                                         // stage variable 3 = 1
           Gated({StatusIs(0, kStatusHp, 50, 3)}),                                 // HP <= 50
           Gated({}),                                                              // no conditions
           Gated({Condition(2, 3, 1, 0), StatusIs(0, kStatusHp, 50, 3)}, 0, 1)});  // either
  self.m_nHp = 80;
  Trigger();
  EXPECT_FALSE(Running(0));
  EXPECT_FALSE(Running(1));
  EXPECT_TRUE(Running(2));
  EXPECT_FALSE(Running(3));

  run.m_StageVars[3] = 1;
  Trigger();
  EXPECT_TRUE(Running(0));
  EXPECT_FALSE(Running(1));
  EXPECT_TRUE(Running(3));

  // Exactly 50 meets the "at most 50" condition, so this also tests the boundary.
  self.m_nHp = 50;
  Trigger();
  EXPECT_TRUE(Running(1));
}

TEST_F(FlowGateTest, AOnceOnlyFlowKeepsStartingAfterItsConditionsHeldOnce) {
  Install({Gated({Condition(2, 3, 1, 0)}, 1), Gated({Condition(2, 3, 1, 0)}, 0)});
  run.m_StageVars[3] = 1;
  Trigger();
  ASSERT_TRUE(Running(0));
  ASSERT_TRUE(Running(1));
  // Both flows must end first, or a flow still running from the first trigger would look like a
  // new start.
  RunOut();
  ASSERT_FALSE(Running(0));
  ASSERT_FALSE(Running(1));

  run.m_StageVars[3] = 0;
  Trigger();
  EXPECT_TRUE(Running(0));   // once met, for the rest of the instance's life
  EXPECT_FALSE(Running(1));  // judged anew every time
}

}  // namespace
}  // namespace kvtest
