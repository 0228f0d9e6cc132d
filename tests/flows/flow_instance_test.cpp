/*
 * Steps flows of probe commands one tick at a time and compares the recorded calls with the
 * expected ones, through timing, restarts, pauses, termination, groups and removal. RunTest
 * supplies the path: a flow is installed and started, RunToEnd steps it while it runs, and Summary
 * or Trace condenses m_Calls. The tick counter, the call list and the hook s_OnCall are shared
 * with the probes, so the table tests reset counter and list before each case. ListTest checks
 * that flows and definitions stay paired when the list changes, and the last test checks speed and
 * time arithmetic without running a flow.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "flow_fixture.h"
#include "project/command_data.h"

namespace {

using kvtest::Cmd;
using kvtest::Flow;
using kvtest::FlowTest;
using kvtest::ProbeCall;

class RunTest : public FlowTest {
 protected:
  // Installs one flow of trigger 19 (never fired) with each command's time
  // given in ticks, and starts it.
  void StartWithTicks(std::vector<cCommandData> commands, const std::vector<int32_t>& ticks) {
    m_Owner.m_Defs = {Flow(std::move(commands), 19)};
    m_Owner.Install();
    // The ticks go into the installed instances, after Install has built them, so they replace
    // whatever time came from the definitions. The list must not be longer than the list of
    // commands; commands beyond its end keep their installed time.
    for (size_t j = 0; j < ticks.size(); ++j) m_Owner.m_Flows[0].m_Commands[j].m_nTime = ticks[j];
    StartFlow(0);
  }
  void StartFlow(int32_t i) {
    // Start receives nothing but the context, so the owner has to be set there first. Clearing it
    // afterwards lets the next pass begin without current pointers left over from this start.
    m_Scene.m_pCurChara = &m_Owner;
    m_Owner.m_Flows[i].Start(m_Scene);
    m_Scene.ClearCurrent();
  }
  // Flow passes until flow 0 stops running (at most `limit`); the passes run.
  int32_t RunToEnd(int32_t limit = 200) {
    int32_t passes = 0;
    while (m_Owner.m_Flows[0].m_bRunning && passes < limit) {
      m_Owner.RunFlowPass(false);
      // Advanced after the pass, so calls made during the first pass carry tick 0. A flow that
      // does not stop makes the function return the limit, which keeps a broken flow from hanging
      // the test.
      ++s_nTick;
      ++passes;
    }
    return passes;
  }
  // tag -> (first tick, calls)
  std::map<std::string, std::pair<int32_t, int32_t>> Summary() const {
    std::map<std::string, std::pair<int32_t, int32_t>> s;
    for (const ProbeCall& c : m_Calls) {
      // An existing entry is left as it is, so the tick of the first call stays. The count starts
      // at 0 because the next line also counts the call that created the entry.
      auto [it, fresh] = s.try_emplace(c.tag, c.tick, 0);
      ++it->second.second;
    }
    return s;
  }
};

// One row of the timing table: the commands to run, the passes until the flow stops, and for each
// tag the first tick and the number of calls.
struct TimingCase {
  const char* name;
  std::vector<std::tuple<const char*, int32_t, bool>> commands;  // tag, ticks, no-wait
  int32_t passes;
  std::map<std::string, std::pair<int32_t, int32_t>> calls;
};

TEST_F(RunTest, CommandTiming) {
  // A waiting command holds back its successors until its time is over, while a no-wait command
  // lets the next one begin in the same tick. Take a of 2 ticks, b of 5 without waiting, c of 1: a
  // is called on ticks 0 and 1, b and c both begin on tick 2, and the flow ends with c after 3
  // passes, cutting b off after one call.
  const TimingCase cases[] = {
      {"no-wait runs beside the waiting command, cut off at the end",
       {{"a", 30, true}, {"b", 10, false}},
       10,
       {{"a", {0, 10}}, {"b", {0, 10}}}},
      {"two no-wait commands end with the last one",
       {{"a", 30, true}, {"b", 5, true}},
       5,
       {{"a", {0, 5}}, {"b", {0, 5}}}},
      {"time 0 runs once", {{"a", 0, false}}, 1, {{"a", {0, 1}}}},
      {"two waiting commands of time 0 take two ticks",
       {{"a", 0, false}, {"b", 0, false}},
       2,
       {{"a", {0, 1}}, {"b", {1, 1}}}},
      {"a wait of 30 ticks", {{"w", 30, false}}, 30, {{"w", {0, 30}}}},
      {"no-wait moves on in the same tick",
       {{"a", 2, false}, {"b", 5, true}, {"c", 1, false}},
       3,
       {{"a", {0, 2}}, {"b", {2, 1}}, {"c", {2, 1}}}},
      {"negative time runs once", {{"a", -7, false}, {"b", 1, false}}, 2, {{"a", {0, 1}}, {"b", {1, 1}}}},
  };
  for (const TimingCase& c : cases) {
    m_Calls.clear();
    s_nTick = 0;
    std::vector<cCommandData> commands;
    std::vector<int32_t> ticks;
    for (auto [tag, t, noWait] : c.commands) {
      commands.push_back(Cmd(tag, 0, noWait));
      ticks.push_back(t);
    }
    StartWithTicks(commands, ticks);
    EXPECT_EQ(RunToEnd(), c.passes) << c.name;
    EXPECT_EQ(Summary(), c.calls) << c.name;
    // Commands cut off by the end of the flow must not keep a remainder: in the first row a had 30
    // ticks and was called for 10.
    for (const cCommandInstance& ci : m_Owner.m_Flows[0].m_Commands) EXPECT_EQ(ci.m_nRemain, 0) << c.name;
  }
}

TEST_F(RunTest, CommandKindByteOutsideTheTableDoesNothing) {
  // Both kinds lie outside the table, 255 far past it and the count itself just past the last
  // entry. They make no call but still use up their time: ticks 0 to 2 for a, tick 3 for b, so c
  // is called on tick 4 and the flow takes 5 passes.
  StartWithTicks({Cmd("a", 0, false, 255), Cmd("b", 0, false, kFlowCommandKindCount), Cmd("c", 0)},
                 {3, 0, 0});
  EXPECT_EQ(RunToEnd(), 5);
  EXPECT_EQ(Summary(), (std::map<std::string, std::pair<int32_t, int32_t>>{{"c", {4, 1}}}));
}

// What the flow-operation command does for "開始" on its own flow.
void RestartOwnFlow(cPlayContext& context, cCommandInstance* command) {
  // The hook is called for the other probes too, so everything but the restart command has to
  // leave here.
  if (command->m_pCommand->m_strCode != "r") return;
  cPlayContext& scene = context;
  cFlowInstance& flow = *scene.m_pCurFlow;
  // The old run is finished and its animation layers are removed before Start, so that neither
  // step can touch what the new run sets up.
  flow.Finish(*scene.m_pCurChara);
  scene.m_pCurChara->RemoveAnimeLayers(flow.m_nSerial);
  flow.Start(context);
  // Set last, so nothing in the restart can clear it. It ends the step in progress; the no-wait
  // restart row shows the effect, where c would otherwise follow r in the same tick.
  flow.m_bAbort = 1;
}

std::string Trace(const std::vector<ProbeCall>& calls) {
  // Unlike Summary this keeps the order of the calls. Each entry ends in a space, so expected
  // strings need a trailing one: two calls of a on ticks 0 and 1 give "a0 a1 ".
  std::string s;
  for (const ProbeCall& c : calls) s += c.tag + std::to_string(c.tick) + " ";
  return s;
}

TEST_F(RunTest, SelfRestartBeginsAnewOnTheNextTick) {
  struct Case {
    const char* name;
    std::vector<std::tuple<const char*, int32_t, bool>> commands;
    const char* trace;  // of the first 9 ticks
  };
  // The restart uses up its own tick. In the first row a takes ticks 0 to 2, r restarts on tick 3,
  // and a begins again on tick 4, so c is not reached and the pattern repeats every 4 ticks.
  const Case cases[] = {
      {"restart in the middle",
       {{"a", 3, false}, {"r", 0, false}, {"c", 2, false}},
       "a0 a1 a2 r3 a4 a5 a6 r7 a8 "},
      {"restart as the last command", {{"a", 2, false}, {"r", 0, false}}, "a0 a1 r2 a3 a4 r5 a6 a7 r8 "},
      {"no-wait restart", {{"a", 2, false}, {"r", 0, true}, {"c", 5, false}}, "a0 a1 r2 a3 a4 r5 a6 a7 r8 "},
      {"restart after two commands",
       {{"a", 1, false}, {"b", 1, false}, {"r", 0, false}},
       "a0 b1 r2 a3 b4 r5 a6 b7 r8 "},
  };
  s_OnCall = RestartOwnFlow;
  for (const Case& c : cases) {
    m_Calls.clear();
    s_nTick = 0;
    std::vector<cCommandData> commands;
    std::vector<int32_t> ticks;
    for (auto [tag, t, noWait] : c.commands) {
      commands.push_back(Cmd(tag, 0, noWait));
      ticks.push_back(t);
    }
    StartWithTicks(commands, ticks);
    // These flows restart themselves without end, so the run stops at the limit of 9 passes, and
    // reaching it is the expected result.
    EXPECT_EQ(RunToEnd(9), 9) << c.name;
    EXPECT_EQ(Trace(m_Calls), c.trace) << c.name;
    EXPECT_TRUE(m_Owner.m_Flows[0].m_bRunning) << c.name;
  }
}

TEST_F(RunTest, PauseHoldsTheTicksAndResumeGoesOn) {
  StartWithTicks({Cmd("a", 0)}, {5});
  m_Owner.RunFlowPass(false);
  m_Owner.RunFlowPass(false);
  cFlowInstance& flow = m_Owner.m_Flows[0];
  EXPECT_EQ(flow.m_nTicks, 2);
  flow.Pause();
  // Passes over a paused flow neither count ticks nor call its command. Of the 5 ticks, 2 are
  // spent before the pause, so RunToEnd below must need exactly 3 more.
  for (int i = 0; i < 4; ++i) m_Owner.RunFlowPass(false);
  EXPECT_EQ(flow.m_nTicks, 2);
  EXPECT_EQ(m_Calls.size(), 2u);
  flow.Resume();
  EXPECT_EQ(RunToEnd(), 3);
  EXPECT_EQ(m_Calls.size(), 5u);
}

TEST_F(RunTest, TerminatedFlowIsNeverSteppedOrTriggeredAgain) {
  m_Owner.m_Defs = {Flow({Cmd("a", 1)}, 0, 4)};
  m_Owner.Install();
  Frame();
  cFlowInstance& flow = m_Owner.m_Flows[0];
  // The command has to outlast the first tick, or there would be no running flow left to
  // terminate.
  ASSERT_TRUE(flow.m_bRunning);
  flow.Terminate(m_Owner);
  EXPECT_EQ(m_Owner.m_GroupEnded[4], 1);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(m_Calls.size(), 1u);
  // Termination sets the stopped mark and leaves the running mark set, so code that asks whether a
  // flow is active cannot go by m_bRunning alone.
  EXPECT_TRUE(flow.m_bRunning);
  EXPECT_TRUE(flow.m_bStopped);
  EXPECT_EQ(m_Owner.m_GroupBusy[4], 0);  // released at the end of the pass
}

TEST_F(RunTest, GroupIsFreedAtTheEndOfThePassInWhichItsFlowEnded) {
  m_Owner.m_Defs = {Flow({Cmd("a", 0)}, 0, 3), Flow({Cmd("b", 0)}, 0, 3), Flow({Cmd("c", 0)}, 9, 3)};
  m_Owner.Install();
  // With 2 ticks a holds group 3 over ticks 0 and 1, long enough to block b once.
  m_Owner.m_Flows[0].m_Commands[0].m_nTime = 2;
  // The first flow may start on tick 0 only.
  m_Owner.m_Conditions = [this](cFlowInstance& f) { return f.m_nIndex != 0 || s_nTick == 0; };
  Frame();                  // a starts; b waits for group 3
  m_Owner.TriggerFlows(9);  // the group rule holds for trigger 0 only
  EXPECT_TRUE(m_Owner.m_Flows[2].m_bRunning);
  Frame();  // a ends in this tick's flow pass
  // The trigger came before the flow pass of this tick, when a still held the group. The group is
  // freed when that pass ends, so b starts on tick 2.
  EXPECT_FALSE(m_Owner.m_Flows[1].m_bRunning);
  Frame();
  EXPECT_EQ(Trace(m_Calls), "a0 a1 c1 b2 ");
}

TEST_F(RunTest, StageStartFlowRunsItsInstantCommandsOnceAndEnds) {
  // The commands differ in one respect at a time: x and y share a kind but y waits, while z is
  // no-wait like x but of the wait kind. Both y and z are passed over, w runs and aborts, and v
  // behind it is not reached. The time of 5 plays no part.
  m_Owner.m_Defs = {
      Flow({Cmd("x", 5, true, kCmdWarp), Cmd("y", 5, false, kCmdWarp), Cmd("z", 5, true, kCmdWait),
            Cmd("w", 5, true, kCmdSetTarget), Cmd("v", 5, true, kCmdStatusOperation)},
           kTriggerStageStart, 2)};
  m_Owner.Install();
  s_OnCall = [](cPlayContext& context, cCommandInstance* c) {
    if (c->m_pCommand->m_strCode == "w") context.m_pCurFlow->m_bAbort = 1;
  };
  m_Owner.TriggerFlows(kTriggerStageStart);
  // The calls are made inside TriggerFlows itself; no flow pass has run yet.
  EXPECT_EQ(Trace(m_Calls), "x0 w0 ");
  const cFlowInstance& flow = m_Owner.m_Flows[0];
  EXPECT_FALSE(flow.m_bRunning);
  EXPECT_EQ(flow.m_Commands[0].m_bDone, 1);
  EXPECT_EQ(flow.m_Commands[3].m_bDone, 0);  // its executor aborted
  EXPECT_EQ(m_Owner.m_GroupEnded[2], 1);
  EXPECT_EQ(m_Scene.m_pCurFlow, nullptr);
}

TEST_F(RunTest, StageStartFlowStartedFromACommandLeavesTheCallersPointers) {
  m_Owner.m_Defs = {Flow({Cmd("s", 0), Cmd("t", 0)}, 19),
                    Flow({Cmd("x", 0, true, kCmdWarp)}, kTriggerStageStart)};
  m_Owner.Install();
  // Statics can be written by a lambda without captures. They outlive the test body, so they are
  // set to null before use.
  static cFlowInstance* seenFlow;
  static cCommandInstance* seenCommand;
  static cCommandInstance* caller;
  seenFlow = nullptr;
  seenCommand = caller = nullptr;
  s_OnCall = [](cPlayContext& context, cCommandInstance* c) {
    if (c->m_pCommand->m_strCode != "s") return;
    caller = c;
    cPlayContext& scene = context;
    cFlowOwner* owner = scene.m_pCurChara;
    // This runs x at once, nested inside the call of s, and the hook is entered again for x, where
    // the tag check ends it. On return the context must point at flow 0 and command s again,
    // because the rest of the step of s depends on them.
    owner->m_Flows[1].Start(context);
    seenFlow = scene.m_pCurFlow;
    seenCommand = scene.m_pCurCommand;
  };
  StartFlow(0);
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_EQ(Trace(m_Calls), "s0 x0 t1 ");
  EXPECT_EQ(seenFlow, &m_Owner.m_Flows[0]);
  EXPECT_EQ(seenCommand, caller);
}

TEST_F(RunTest, PassEndedEarlyStillSettlesRemovalsGroupsAndPointers) {
  m_Owner.m_Defs = {Flow({Cmd("a", 0)}, 19, 5, 1), Flow({Cmd("b", 0)}, 19, 0, 2), Flow({Cmd("c", 2)}, 19)};
  m_Owner.Install();
  s_OnCall = [](cPlayContext& context, cCommandInstance* c) {
    if (c->m_pCommand->m_strCode != "a") return;
    cPlayContext& scene = context;
    // The flow marks itself for removal while it is being stepped. Erasing it right here would
    // pull the running command away, so the pass does it at its end.
    scene.m_pCurFlow->m_bRemove = 1;
    scene.m_pCurChara->m_bFlowsRemoved = 1;
  };
  for (int i = 0; i < 3; ++i) StartFlow(i);
  // StartFlow bypasses the triggers, so the busy mark is set by hand to see the pass clear it.
  m_Owner.m_GroupBusy[5] = 1;
  // The pass stops after the first flow, so b and c get no call, yet the removal, the group and
  // the context pointers are still settled.
  m_Owner.m_bEndPass = true;
  m_Owner.RunFlowPass(false);
  EXPECT_EQ(Trace(m_Calls), "a0 ");
  EXPECT_EQ(m_Scene.m_pCurChara, nullptr);
  EXPECT_EQ(m_Scene.m_pCurFlow, nullptr);
  EXPECT_EQ(m_Scene.m_pCurCommand, nullptr);
  ASSERT_EQ(m_Owner.m_Flows.size(), 2u);
  EXPECT_EQ(m_Owner.m_Flows[0].m_pFlow->m_nID, 2);
  EXPECT_EQ(m_Owner.m_GroupBusy[5], 0);
  EXPECT_EQ(m_Owner.m_GroupEnded[5], 0);
  EXPECT_EQ(m_Owner.m_RemovedLayers, (std::vector<int32_t>{0}));
}

TEST_F(RunTest, DeathPassStepsOnlyDeathFlows) {
  m_Owner.m_Defs = {Flow({Cmd("a", 1)}, 19), Flow({Cmd("d", 1)}, kTriggerDeath)};
  m_Owner.Install();
  StartFlow(0);
  StartFlow(1);
  // The argument selects the death pass: flow 0 is running too but gets no tick.
  m_Owner.RunFlowPass(true);
  EXPECT_EQ(Trace(m_Calls), "d0 ");
}

class ListTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // The IDs are 5, 1, 5, 2. The repeated 5 lets one removal hit two flows that are not
    // neighbours, and the third flow has two commands so that relinking is checked beyond the
    // first. Only flow 0 is started.
    m_Owner.m_Defs = {Flow({Cmd("a", 1)}, 19, 1, 5), Flow({Cmd("b", 1)}, 19, 0, 1),
                      Flow({Cmd("c", 1), Cmd("c", 1)}, 19, 0, 5), Flow({Cmd("d", 1)}, 19, 0, 2)};
    m_Owner.Install();
    StartFlow(0);
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const cFlowInstance& f : m_Owner.m_Flows) ids.push_back(f.m_pFlow->m_nID);
    return ids;
  }
  void ExpectLinked() const {
    // Flow i must describe definition i. Removing a definition moves the later ones, so the index,
    // the flow pointer and the command pointers have to be renewed together. A failed assertion
    // leaves just this helper, not the calling test.
    ASSERT_EQ(m_Owner.m_Flows.size(), m_Owner.m_Defs.size());
    for (size_t i = 0; i < m_Owner.m_Flows.size(); ++i) {
      const cFlowInstance& f = m_Owner.m_Flows[i];
      EXPECT_EQ(f.m_nIndex, static_cast<int32_t>(i));
      EXPECT_EQ(f.m_pFlow, &m_Owner.m_Defs[i]);
      for (size_t j = 0; j < f.m_Commands.size(); ++j)
        EXPECT_EQ(f.m_Commands[j].m_pCommand, &m_Owner.m_Defs[i].m_Commands[j]);
    }
  }
};

TEST_F(ListTest, RemoveById) {
  // An ID that no flow has gives -1 and changes nothing; a removal gives 0.
  EXPECT_EQ(m_Owner.RemoveFlowsById(7), -1);
  EXPECT_EQ(Ids(), (std::vector<int>{5, 1, 5, 2}));
  EXPECT_EQ(m_Owner.RemoveFlowsById(5), 0);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
  // These are the places at installation. The second flow with ID 5 is reported as 2, not as the 1
  // it would have once the first is gone.
  EXPECT_EQ(m_Owner.m_RemovedLayers, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(m_Owner.m_GroupEnded[1], 1);  // the running flow was finished
  ExpectLinked();
  // ID 0 stands for the whole list, and the layers are then removed in one go instead of flow by
  // flow.
  EXPECT_EQ(m_Owner.RemoveFlowsById(0), 0);
  EXPECT_TRUE(m_Owner.m_Flows.empty());
  EXPECT_TRUE(m_Owner.m_Defs.empty());
  EXPECT_EQ(m_Owner.m_nAllLayersRemoved, 1);
}

TEST_F(ListTest, RemoveOneAndRemovalsAtTheEndOfThePass) {
  m_Owner.RemoveFlow(1);
  EXPECT_EQ(Ids(), (std::vector<int>{5, 5, 2}));
  ExpectLinked();
  // Two neighbours are marked, which catches a loop that skips the element moving into a freed
  // place. The owner's flag goes with the marks, and the pass resets it.
  m_Owner.m_Flows[0].m_bRemove = 1;
  m_Owner.m_Flows[1].m_bRemove = 1;
  m_Owner.m_bFlowsRemoved = 1;
  m_Owner.RunFlowPass(false);
  EXPECT_EQ(Ids(), (std::vector<int>{2}));
  ExpectLinked();
  EXPECT_EQ(m_Owner.m_bFlowsRemoved, 0);
}

TEST_F(ListTest, CopiedStatesPointAtTheOwnDefinitions) {
  kvtest::TestOwner other;
  // The definitions are copied first, since the copied states must be linked to them. Keeping the
  // old pointers would tie this owner to the definitions of the other one.
  other.m_Defs = m_Owner.m_Defs;
  other.CopyFlowStates(m_Owner.m_Flows);
  ASSERT_EQ(other.m_Flows.size(), 4u);
  EXPECT_TRUE(other.m_Flows[0].m_bRunning);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(other.m_Flows[i].m_pFlow, &other.m_Defs[i]);
    EXPECT_EQ(other.m_Flows[i].m_Commands[0].m_pCommand, &other.m_Defs[i].m_Commands[0]);
  }
}

TEST_F(RunTest, PendingArrangementsWaitForTheNextCommandAndEndWithTheFlow) {
  // The fourth command keeps the flow going after c, so the list seen empty after the third pass
  // was taken by c and not cleared by the end of the flow.
  StartWithTicks({Cmd("a", 0, false, kCmdArrange), Cmd("b", 0, false, kCmdArrange),
                  Cmd("c", 0, false, kCmdWarp), Cmd("d", 0, false, kCmdArrange)},
                 {0, 0, 0, 0});
  s_OnCall = [](cPlayContext& context, cCommandInstance* c) {
    if (c->m_pCommand->m_nKind == kCmdArrange)
      context.m_pCurFlow->m_Arrangements.push_back({kCmdWarp, 0, 1, 0, 0});
  };
  cFlowInstance& flow = m_Owner.m_Flows[0];
  m_Owner.RunFlowPass(false);
  m_Owner.RunFlowPass(false);
  EXPECT_EQ(flow.m_Arrangements.size(), 2u);  // an arrangement does not take them
  m_Owner.RunFlowPass(false);
  EXPECT_TRUE(flow.m_Arrangements.empty());  // taken by the next command
  m_Scene.m_pCurChara = &m_Owner;
  // A leftover entry is added by hand to show that Finish drops it too.
  flow.m_Arrangements.push_back({kCmdWarp, 0, 1, 0, 0});
  flow.Finish(m_Owner);
  EXPECT_TRUE(flow.m_Arrangements.empty());
}

TEST_F(RunTest, MessageWindowKeptAcrossMessagesOnly) {
  cCommandData keep = Cmd("m", 0, false, kCmdMessage);  // parameters 6 and 15 are 0
  cCommandData ends = Cmd("n", 0, false, kCmdMessage);
  ends.m_Params[6] = 1;
  StartWithTicks({keep, keep, Cmd("w", 0), ends}, {0, 0, 0, 0});
  std::vector<int32_t> seen;
  cFlowInstance& flow = m_Owner.m_Flows[0];
  for (int i = 0; i < 4; ++i) {
    m_Owner.RunFlowPass(false);
    // Read after each pass: both m commands keep the window, w resets the mark because it is no
    // message, and the last message does not keep it because its parameter 6 is 1.
    seen.push_back(flow.m_bKeepMessage);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 0, 0}));
}

TEST(ComputeSpeedOrTimeTest, Table) {
  struct Case {
    const char* name;
    int mode, distance, step, unit, clone, time;
    double speed;
    int keepNegative;
    int expectTime;
    double expectSpeed;
  };
  // Unit 0 multiplies the distance by 16, unit 1 takes it as it is, and the step is added once per
  // copy. Mode 1 gives 10 * 16 / 80 = 2.0, or (10 + 5 * 2) / 10 = 2.0 in dots; mode 2 gives 10 *
  // 16 / 2.0 = 80, and 10 / 3.0 is cut to 3. A time of 0 divides by 1, and a speed of 0 skips the
  // division.
  const Case cases[] = {
      {"speed from distance and time", 1, 10, 0, 0, 0, 80, 0.0, 0, 80, 2.0},
      {"dots and steps per copy", 1, 10, 5, 1, 2, 10, 0.0, 0, 10, 2.0},
      {"time 0 covers the distance in its one tick", 1, 10, 0, 0, 0, 0, 0.0, 0, 0, 160.0},
      {"time from distance and speed", 2, 10, 0, 0, 0, 7, 2.0, 0, 80, 2.0},
      {"truncated", 2, 10, 0, 1, 0, 7, 3.0, 0, 3, 3.0},
      {"negative time made positive", 2, -10, 0, 0, 0, 7, 2.0, 0, 80, 2.0},
      {"negative time kept", 2, -10, 0, 0, 0, 7, 2.0, 1, -80, 2.0},
      {"speed 0 keeps the time", 2, 10, 0, 0, 0, 7, 0.0, 0, 7, 0.0},
      {"mode 0 changes nothing", 0, 10, 0, 0, 0, 7, 1.5, 0, 7, 1.5},
  };
  kvtest::TestContext scene;
  for (const Case& c : cases) {
    cCommandData command;
    // The definition has to exist before its fields are set; a plain cCommandData has none, which
    // the check after the loop relies on.
    NewMoveDefinition(command.m_pMove);
    command.m_pMove->m_nSpeedMode = static_cast<int8_t>(c.mode);
    command.m_pMove->m_nDistance = static_cast<int16_t>(c.distance);
    command.m_pMove->m_nDistanceStep = static_cast<int16_t>(c.step);
    command.m_pMove->m_nDistanceUnit = static_cast<int8_t>(c.unit);
    scene.m_Switches.m_bKeepNegativeTime = c.keepNegative;
    cCommandInstance ci;
    ci.m_nTime = c.time;
    ci.m_dSpeed = c.speed;
    ci.ComputeSpeedOrTime(scene, command, c.clone);
    EXPECT_EQ(ci.m_nTime, c.expectTime) << c.name;
    EXPECT_DOUBLE_EQ(ci.m_dSpeed, c.expectSpeed) << c.name;
  }
  cCommandInstance ci;
  ci.m_nTime = 5;
  ci.ComputeSpeedOrTime(scene, cCommandData(), 0);  // no movement definition
  EXPECT_EQ(ci.m_nTime, 5);
}

}  // namespace
