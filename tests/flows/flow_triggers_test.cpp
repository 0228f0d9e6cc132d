/*
 * Feeds scripted input into the key histories and checks when flows start: which key sequences
 * match, how edge and level flows differ, and how groups, once-per-frame marks and trigger kinds
 * hold a flow back. Feed writes one frame of input at a time, Key turns a readable row into a key
 * condition, and TriggerTest joins both by running a tick of the owner after each input frame. The
 * later tests compare the short way out of a trigger with the full walk over the flows, since both
 * must leave the owner in the same state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "flow_fixture.h"
#include "project/system_data.h"

namespace {

using kvtest::Cmd;
using kvtest::Flow;
using kvtest::FlowTest;

// Frames of one direction word and one button word.
struct Segment {
  uint16_t dir;
  uint16_t buttons;
  int32_t frames;
};

void Feed(cInputState& input, const std::vector<Segment>& script,
          const std::function<void()>& perFrame = {}) {
  for (const Segment& s : script) {
    for (int32_t n = 0; n < s.frames; ++n) {
      // Both words are set before the histories are updated, once per frame, so a segment of n
      // frames lengthens the current runs by n.
      input.m_wDirection = s.dir;
      input.m_wButtons = s.buttons;
      input.UpdateKeyHistories();
      if (perFrame) perFrame();
    }
  }
}

// Key indices: 0 none, 1 left, 2 right, 3 up, 4 down, 5 up-left, 6 down-left,
// 7 up-right, 8 down-right, 9 any direction, 10 no button, 11.. buttons 1..
struct KeyRow {
  // A setting of 1 asks for a pressed key and 2 for a released one; keys not listed take no part.
  std::vector<std::pair<int, int>> keys;  // key, setting
  // While this is true the length of the run is not checked, so the zeros in min and max do no
  // harm.
  bool anyLength = true;
  int16_t min = 0;
  int16_t max = 0;
  // Mode 0 wants all listed keys met, 1 at least one, 2 exactly one. With no key listed, mode 0
  // holds and the other two fail.
  int8_t mode = 0;
  // Swaps left and right, diagonals included, when the owner faces left.
  bool mirror = false;
};

cKeyConditionData Key(const KeyRow& s) {
  cKeyConditionData k;
  // Clears the condition first, so that keys the row does not list carry no setting.
  k.Reset();
  for (auto [key, setting] : s.keys) k.m_KeyStates[key] = static_cast<uint8_t>(setting);
  k.m_bOnPress = s.anyLength ? 1 : 0;
  k.m_nMinFrames = s.min;
  k.m_nMaxFrames = s.max;
  k.m_nMode = s.mode;
  k.m_bRelative = s.mirror ? 1 : 0;
  return k;
}

// Directions and buttons are bits of two separate words, which is why L and B1 can both be 1. A
// diagonal is two direction bits together: D | R is read as key 8, not as keys 4 and 2.
constexpr uint16_t L = 1, R = 2, U = 4, D = 8, B1 = 1, B2 = 2;

struct SequenceCase {
  const char* name;
  std::vector<Segment> script;
  std::vector<KeyRow> conds;  // oldest step first
  // The number of frames that may lie between two steps; a negative value allows none.
  int8_t gap;
  bool loose;
  bool facingRight;
  bool expected;
};

class KeySequenceTest : public FlowTest {};

TEST_F(KeySequenceTest, Table) {
  const KeyRow down{{{4, 1}}}, downRight{{{8, 1}}}, right{{{2, 1}}}, rightB1{{{2, 1}, {11, 1}}};
  const KeyRow b1{{{11, 1}}};
  KeyRow b1Held3 = b1;
  // The length limits count only once anyLength is off. Both ends are included: with 10 to 20,
  // runs of 10 and 20 frames would do, while 9 and 21 fail.
  b1Held3.anyLength = false;
  b1Held3.min = 3;
  b1Held3.max = 99;
  KeyRow b1TenToTwenty = b1;
  b1TenToTwenty.anyLength = false;
  b1TenToTwenty.min = 10;
  b1TenToTwenty.max = 20;
  KeyRow mirroredRight{{{2, 1}}, true, 0, 0, 0, true};
  KeyRow mirroredDownRight{{{8, 1}}, true, 0, 0, 0, true};
  auto modeOf = [](KeyRow k, int8_t mode) {
    k.mode = mode;
    return k;
  };
  const KeyRow leftOrRight{{{1, 1}, {2, 1}}};

  // In the rows pressed together, down and button 1 begin on the same frame. With tolerance 3 the
  // strict rule refuses this, because one frame later the button step is still met. The loose
  // switch accepts it, and so does a button step that needs 3 frames, as it is not met one frame
  // in. In the last row 18 single frames lie between up and down, far beyond a tolerance of 0.
  const SequenceCase cases[] = {
      {"down, down-right, right with button 1",
       {{D, 0, 5}, {D | R, 0, 3}, {R, B1, 4}},
       {down, downRight, rightB1},
       0,
       false,
       true,
       true},
      {"a neutral frame between steps, no tolerance",
       {{D, 0, 5}, {0, 0, 1}, {D | R, 0, 3}, {R, B1, 4}},
       {down, downRight, rightB1},
       0,
       false,
       true,
       false},
      {"a neutral frame between steps, tolerance 3",
       {{D, 0, 5}, {0, 0, 1}, {D | R, 0, 3}, {R, B1, 4}},
       {down, downRight, rightB1},
       3,
       false,
       true,
       true},
      {"gap of 3 within tolerance 3", {{D, 0, 5}, {0, 0, 3}, {R, 0, 4}}, {down, right}, 3, false, true, true},
      {"gap of 4 past tolerance 3", {{D, 0, 5}, {0, 0, 4}, {R, 0, 4}}, {down, right}, 3, false, true, false},
      {"negative tolerance has no gap",
       {{D, 0, 5}, {0, 0, 1}, {R, 0, 4}},
       {down, right},
       -1,
       false,
       true,
       false},
      {"newest step missing", {{D, 0, 5}, {0, 0, 4}}, {down, right}, 3, false, true, false},
      {"pressed together, retry one frame later meets the next step",
       {{0, 0, 3}, {D, B1, 4}},
       {down, b1},
       3,
       false,
       true,
       false},
      {"pressed together, loose key step", {{0, 0, 3}, {D, B1, 4}}, {down, b1}, 3, true, true, true},
      {"pressed together, next step not met one frame in",
       {{0, 0, 3}, {D, B1, 4}},
       {down, b1Held3},
       3,
       false,
       true,
       true},
      {"pressed together, no tolerance", {{0, 0, 3}, {D, B1, 4}}, {down, b1}, 0, false, true, false},
      {"held 21 frames, 10 to 20 wanted", {{0, 0, 2}, {0, B1, 21}}, {b1TenToTwenty}, 0, false, true, false},
      {"held 20 frames, 10 to 20 wanted", {{0, 0, 2}, {0, B1, 20}}, {b1TenToTwenty}, 0, false, true, true},
      {"held 9 frames, 10 to 20 wanted", {{0, 0, 2}, {0, B1, 9}}, {b1TenToTwenty}, 0, false, true, false},
      {"any length takes one frame", {{0, 0, 2}, {0, B1, 1}}, {b1}, 0, false, true, true},
      {"released", {{0, B1, 3}, {0, 0, 2}}, {{{{11, 2}}}}, 0, false, true, true},
      {"released, still held", {{0, B1, 3}}, {{{{11, 2}}}}, 0, false, true, false},
      {"mirrored right is left when facing left", {{L, 0, 3}}, {mirroredRight}, 0, false, false, true},
      {"mirrored right facing right", {{L, 0, 3}}, {mirroredRight}, 0, false, true, false},
      {"unmirrored right facing left", {{L, 0, 3}}, {right}, 0, false, false, false},
      {"mirrored down-right is down-left", {{D | L, 0, 3}}, {mirroredDownRight}, 0, false, false, true},
      {"no key set, mode 0", {{0, 0, 3}}, {KeyRow{}}, 0, false, true, true},
      {"no key set, mode 1", {{0, 0, 3}}, {modeOf(KeyRow{}, 1)}, 0, false, true, false},
      {"no key set, mode 2", {{0, 0, 3}}, {modeOf(KeyRow{}, 2)}, 0, false, true, false},
      {"left or right, all", {{R, 0, 3}}, {leftOrRight}, 0, false, true, false},
      {"left or right, one or more", {{R, 0, 3}}, {modeOf(leftOrRight, 1)}, 0, false, true, true},
      {"left or right, exactly one", {{R, 0, 3}}, {modeOf(leftOrRight, 2)}, 0, false, true, true},
      {"right and any direction, exactly one",
       {{R, 0, 3}},
       {modeOf(KeyRow{{{2, 1}, {9, 1}}}, 2)},
       0,
       false,
       true,
       false},
      {"up before a long history",
       {{U, 0, 2}, {L, 0, 1}, {R, 0, 1}, {L, 0, 1}, {R, 0, 1}, {L, 0, 1}, {R, 0, 1},
        {L, 0, 1}, {R, 0, 1}, {L, 0, 1}, {R, 0, 1}, {L, 0, 1}, {R, 0, 1}, {L, 0, 1},
        {R, 0, 1}, {L, 0, 1}, {R, 0, 1}, {L, 0, 1}, {R, 0, 1}, {D, 0, 2}},
       {{{{3, 1}}}, down},
       0,
       false,
       true,
       false},
  };
  for (const SequenceCase& c : cases) {
    // A fresh state, so that runs from the row before cannot complete a sequence.
    m_Inputs[0] = cInputState();
    Feed(m_Inputs[0], c.script);
    std::vector<cKeyConditionData> conds;
    for (const KeyRow& k : c.conds) conds.push_back(Key(k));
    std::vector<cKeyConditionData*> pointers;
    // The addresses are taken in a second loop, after the vector has its final size, because a
    // growing vector may move its elements.
    for (auto& k : conds) pointers.push_back(&k);
    m_Scene.m_Switches.m_bLooseKeyStep = c.loose ? 1 : 0;
    m_Owner.m_bRight = c.facingRight;
    // The matcher is called directly here, not through a trigger, so the test sets the current
    // character itself.
    m_Scene.m_pCurChara = &m_Owner;
    EXPECT_EQ(m_Owner.MatchKeySequence(pointers, c.gap), c.expected) << c.name;
  }
}

TEST_F(KeySequenceTest, CursorsStopAtTheOldestRunAndRunOnPastNow) {
  Feed(m_Inputs[0], {{R, 0, 3}});
  // Left changes on each of these frames, which makes more runs than a history keeps. Going back
  // 1000 frames must therefore stop at the oldest kept run, frame 0, instead of leaving the array.
  for (int i = 0; i < 40; ++i) Feed(m_Inputs[0], {{static_cast<uint16_t>(i % 2 ? L : 0), 0, 1}});
  cKeyCursors cur;
  ResetKeyCursors(m_Inputs[0], cur);
  ShiftKeyCursors(m_Inputs[0], cur, -1000);
  EXPECT_EQ(cur.c[1].r, kKeyHistoryRuns - 1);
  EXPECT_EQ(cur.c[1].f, 0);
  ResetKeyCursors(m_Inputs[0], cur);
  const int32_t now = cur.c[11].f;  // button 1 never pressed: one run
  // Moving forward past the present stays in run 0 and lets the frame number grow beyond the run,
  // here by 5. Callers have to expect a position that holds no input yet.
  ShiftKeyCursors(m_Inputs[0], cur, 5);
  EXPECT_EQ(cur.c[11].r, 0);
  EXPECT_EQ(cur.c[11].f, now + 5);
}

TEST_F(KeySequenceTest, HistoriesOfTheWrongShapeAreReadSafely) {
  // No direction histories at all, just two for buttons, and a single run in the second. Key 2
  // then has no history and key 18 lies past the button list; such keys must make the match fail
  // rather than be read.
  m_Inputs[0].m_DirHistories.clear();
  m_Inputs[0].m_ButtonHistories.resize(2);
  m_Inputs[0].m_ButtonHistories[1] = {{1, 4}};
  cKeyConditionData k = Key({{{2, 1}, {11, 1}, {18, 2}}});
  std::vector<cKeyConditionData*> one = {&k};
  EXPECT_FALSE(m_Owner.MatchKeySequence(one, 3));
  cKeyConditionData b = Key({{{11, 1}}});
  std::vector<cKeyConditionData*> two = {&b, &b};
  // The same step twice needs two presses, but the history holds a single run, so looking for the
  // older one runs out of data.
  EXPECT_FALSE(m_Owner.MatchKeySequence(two, 5));
  EXPECT_EQ(cFlowOwner::CurrentInputDirection(m_Inputs[0]), 0);
}

class TriggerTest : public FlowTest {
 protected:
  // A frame of input, then one tick of the owner.
  void InputFrame(uint16_t dir, uint16_t buttons) {
    // The input comes first, so the triggers in the same frame already see it.
    Feed(m_Inputs[0], {{dir, buttons, 1}});
    Frame();
  }
};

TEST_F(TriggerTest, EdgeFlowFiresOncePerPressLevelFlowWhileHeld) {
  for (int level = 0; level <= 1; ++level) {
    m_Inputs[0] = cInputState();
    m_Calls.clear();
    // The command is called once and its flow ends in the same tick, so the flow is free to start
    // again on the next frame and the number of calls equals the number of starts.
    cFlowData flow = Flow({Cmd("a", 0)});
    flow.m_KeyConditions = {Key({{{4, 1}}}), Key({{{8, 1}}}), Key({{{2, 1}, {11, 1}}})};
    flow.m_bKeyLevel = static_cast<int8_t>(level);
    m_Owner.m_Defs = {flow};
    m_Owner.Install();
    int starts = 0;
    auto frames = [&](uint16_t dir, uint16_t buttons, int n) {
      for (int i = 0; i < n; ++i) {
        InputFrame(dir, buttons);
        starts = static_cast<int>(m_Calls.size());
      }
    };
    frames(D, 0, 5);
    frames(D | R, 0, 3);
    EXPECT_EQ(starts, 0);
    frames(R, B1, 1);
    EXPECT_EQ(starts, 1) << level;
    EXPECT_EQ(m_Owner.m_Flows[0].m_nInputDir, 2);  // right, kept from the trigger
    // Five more frames with the sequence still met: the level flow starts on each and reaches 6,
    // the edge flow stays at 1. After the release and a second full sequence the counts are 7 and
    // 2.
    frames(R, B1, 5);
    EXPECT_EQ(starts, level ? 6 : 1) << level;
    frames(0, 0, 2);
    frames(D, 0, 2);
    frames(D | R, 0, 2);
    frames(R, B1, 1);
    EXPECT_EQ(starts, level ? 7 : 2) << level;
  }
}

TEST_F(TriggerTest, HeldEdgeSequenceBlocksTheRestOfItsGroup) {
  cFlowData edge = Flow({Cmd("e", 0)}, 0, 6);
  edge.m_KeyConditions = {Key({{{11, 1}}})};
  m_Owner.m_Defs = {edge, Flow({Cmd("f", 0)}, 0, 6)};
  m_Owner.Install();
  // Keeps f out during these two frames, so the single call counted below must be the one of e,
  // which does not fire again on the second held frame.
  m_Owner.m_Conditions = [](cFlowInstance& f) { return f.m_nIndex == 0; };
  InputFrame(0, B1);
  InputFrame(0, B1);
  EXPECT_EQ(kvtest::FlowTest::m_Calls.size(), 1u);
  // Held: the edge flow fails and marks group 6 busy for the rest of the pass.
  m_Owner.m_Conditions = nullptr;
  Feed(m_Inputs[0], {{0, B1, 1}});
  // The parts of a frame are called one by one here, so the state between the trigger and the flow
  // pass can be checked. With the conditions lifted, f is stopped by the group mark alone.
  m_Owner.ResetTriggerMarks();
  m_Owner.TriggerFlows(kTriggerAlways);
  EXPECT_FALSE(m_Owner.m_Flows[1].m_bRunning);
  m_Owner.RunFlowPass(false);
  // The mark goes away at the end of the pass although no flow of the group was running.
  EXPECT_EQ(m_Owner.m_GroupBusy[6], 0);
}

TEST_F(TriggerTest, OncePerFrameMarksAtTwoSubSteps) {
  struct Case {
    const char* name;
    int32_t noFlag, early;
    bool retestedAfterFailure;  // conditions fail in sub-step 1, hold in 2
    bool restartedAfterEnding;  // running in sub-step 1, ended there, fired again in 2
  };
  // With both switches off a failed test still marks the flow, so it is not tried again in the
  // same frame, but a flow that ended may restart. The early flag blocks both. The no-flag switch
  // allows both and wins when the two are on together.
  const Case cases[] = {
      {"both switches off", 0, 0, false, true},
      {"no trigger flag", 1, 0, true, true},
      {"early trigger flag", 0, 1, false, false},
      {"both on", 1, 1, true, true},
  };
  // Two sub-steps make one Frame advance two ticks, which is what lets a flow be tested twice
  // within a frame.
  m_Scene.m_nSubSteps = 2;
  for (const Case& c : cases) {
    m_Scene.m_Switches.m_bNoTriggerFlag = c.noFlag;
    m_Scene.m_Switches.m_bEarlyTriggerFlag = c.early;

    m_Calls.clear();
    s_nTick = 0;
    m_Owner.m_Defs = {Flow({Cmd("a", 0)})};
    m_Owner.Install();
    // Fails on tick 0 and holds on tick 1, both in the first frame, so a call proves that the flow
    // was tested again.
    m_Owner.m_Conditions = [](cFlowInstance&) { return s_nTick != 0; };
    Frame();
    EXPECT_EQ(!m_Calls.empty(), c.retestedAfterFailure) << c.name;

    m_Calls.clear();
    s_nTick = 0;
    // Installed anew, so that marks from the first half do not decide the second.
    m_Owner.m_Defs = {Flow({Cmd("a", 0)})};
    m_Owner.Install();
    m_Owner.m_Flows[0].m_Commands[0].m_nTime = 3;
    m_Owner.m_Conditions = nullptr;
    Frame();  // starts, ticks 0 and 1
    Frame();  // tick 2 ends it; tick 3 may start it again
    // The 3 ticks of the command give calls on ticks 0, 1 and 2. A fourth call can come only from
    // a restart on tick 3, the second sub-step of the frame in which the flow ended.
    EXPECT_EQ(m_Calls.size() == 4, c.restartedAfterEnding) << c.name;
  }
}

TEST_F(TriggerTest, FlowsOfOtherTriggersAndTheUnfiredOnes) {
  m_Owner.m_Defs = {Flow({Cmd("a", 1)}, 9), Flow({Cmd("b", 1)}, 19), Flow({Cmd("c", 1)}, 20),
                    Flow({Cmd("d", 1)}, 5)};
  m_Owner.Install();
  // Kinds 19 and 20 are left out of the loop, and their flows stay idle: firing one kind must not
  // start flows of another.
  for (int k = 0; k <= 18; ++k) m_Owner.TriggerFlows(k);
  EXPECT_TRUE(m_Owner.m_Flows[0].m_bRunning);
  EXPECT_FALSE(m_Owner.m_Flows[1].m_bRunning);
  EXPECT_FALSE(m_Owner.m_Flows[2].m_bRunning);
  EXPECT_TRUE(m_Owner.m_Flows[3].m_bRunning);
  EXPECT_EQ(m_Scene.m_pCurChara, nullptr);
}

TEST_F(TriggerTest, InputDirectionIsTheFirstPressedHistory) {
  // The result is the key index. A diagonal gives its own index, 8 or 5, because the straight
  // directions do not count as pressed then. Left and right together match no single direction and
  // give 9, any direction.
  const std::pair<uint16_t, int32_t> cases[] = {{0, 0}, {L, 1}, {D | R, 8}, {U | L, 5}, {L | R, 9}};
  for (auto [word, index] : cases) {
    m_Inputs[0] = cInputState();
    Feed(m_Inputs[0], {{word, 0, 2}});
    EXPECT_EQ(cFlowOwner::CurrentInputDirection(m_Inputs[0]), index) << word;
  }
}

TEST_F(TriggerTest, CuesStartOnTheirTickWhileRunningOnly) {
  m_Owner.m_Defs = {Flow({Cmd("a", 0)}, 19)};
  m_Owner.Install();
  cFlowInstance& flow = m_Owner.m_Flows[0];
  flow.m_Commands[0].m_nTime = 10;
  // The first number of a cue is its tick, the second its animation. The passes run ticks 0 and 1,
  // so the first cue starts and the second is due on the next tick, just when the pause begins.
  flow.m_AnimeCues = {{0, 4, 0, 6, 0, 1}, {2, 5, 0, 6, 0, 1}};
  m_Scene.m_pCurChara = &m_Owner;
  flow.Start(m_Scene);
  for (int i = 0; i < 2; ++i) m_Owner.RunFlowPass(false);
  flow.Pause();
  for (int i = 0; i < 3; ++i) m_Owner.RunFlowPass(false);
  ASSERT_EQ(m_Owner.m_StartedCues.size(), 1u);
  flow.Resume();
  m_Owner.RunFlowPass(false);
  ASSERT_EQ(m_Owner.m_StartedCues.size(), 2u);
  EXPECT_EQ(m_Owner.m_StartedCues[1].first.m_nAnime, 5);
  EXPECT_EQ(m_Owner.m_StartedCues[1].second, flow.m_nSerial);
  // Stopped for good, its tick count stands still: the cue of that tick must not start again.
  flow.m_AnimeCues.push_back({flow.m_nTicks, 6, 0, 6, 0, 1});
  flow.Terminate(m_Owner);
  for (int i = 0; i < 3; ++i) m_Owner.RunFlowPass(false);
  EXPECT_EQ(m_Owner.m_StartedCues.size(), 2u);
}

TEST(FlowSwitchesTest, TakenFromTheProjectSettings) {
  // Pointers to members pair a project setting with the switch it must turn on.
  struct Case {
    int32_t cSystemData::*member;
    int32_t cFlowSwitches::*expected;
  };
  const Case cases[] = {
      {&cSystemData::m_bCompat525, &cFlowSwitches::m_bNoTriggerFlag},
      {&cSystemData::m_bCompat669, &cFlowSwitches::m_bLooseKeyStep},
      {&cSystemData::m_bCompat695, &cFlowSwitches::m_bKeepNegativeTime},
      {&cSystemData::m_bCompat744, &cFlowSwitches::m_bEarlyTriggerFlag},
  };
  for (const Case& c : cases) {
    cSystemData system;
    system.*c.member = 1;
    const cFlowSwitches s = FlowSwitchesOf(system);
    // The sum shows that no other switch was turned on as well; the next check shows that it was
    // the right one.
    EXPECT_EQ(s.m_bNoTriggerFlag + s.m_bLooseKeyStep + s.m_bKeepNegativeTime + s.m_bEarlyTriggerFlag, 1);
    EXPECT_EQ(s.*c.expected, 1);
  }
}

TEST_F(TriggerTest, EdgeFlowAddedWhileItsKeyIsHeldWaitsForTheNextPress) {
  m_Owner.Install();
  cFlowData edge = Flow({Cmd("e", 0)});
  edge.m_KeyConditions = {Key({{{11, 1}}})};
  edge.m_bKeyLevel = 0;
  InputFrame(0, B1);
  std::vector<cFlowData> added = {edge};
  // Position -1 appends. The flow arrives while button 1 is already down, and that hold must count
  // as used: the two held frames start nothing, and the release followed by a press starts it
  // once.
  m_Owner.SetFlows(added, true, -1);
  InputFrame(0, B1);
  InputFrame(0, B1);
  EXPECT_TRUE(m_Calls.empty());
  InputFrame(0, 0);
  InputFrame(0, B1);
  EXPECT_EQ(m_Calls.size(), 1u);
}

// The tags of the running flows, in list order.
std::string RunningTags(const cFlowOwner& owner) {
  std::string s;
  // List order, not firing order: with d in front of a, firing 15 and then 9 gives "da".
  for (const cFlowInstance& f : owner.m_Flows)
    if (f.m_bRunning) s += f.m_pFlow->m_Commands[0].m_strCode;
  return s;
}

// A trigger passes over an owner whose flows wait for none of its kind: the
// kinds must follow every change of the list.
TEST_F(TriggerTest, TriggerKindsFollowEveryChangeOfTheList) {
  struct Case {
    const char* name;
    std::function<void(kvtest::TestOwner&)> change;
    std::vector<int32_t> fired;
    const char* running;
  };
  // Builds a change that inserts a flow of kind 15 at the given place, which adds a kind the owner
  // did not have before.
  auto added = [](int32_t position) {
    return [position](kvtest::TestOwner& o) {
      std::vector<cFlowData> more = {Flow({Cmd("d", 1)}, 15, 0, 4)};
      o.SetFlows(more, true, position);
    };
  };
  const Case cases[] = {
      {"unchanged", nullptr, {9, 15, 64}, "a"},
      {"added at the end", added(-1), {15}, "d"},
      {"added in front", added(0), {15, 9}, "da"},
      {"added between", added(1), {13, 15}, "db"},
      {"replaced",
       [](kvtest::TestOwner& o) {
         o.m_Defs = {Flow({Cmd("d", 1)}, 15)};
         o.Install();
       },
       {9, 13, 15},
       "d"},
      {"replaced by as many",
       [](kvtest::TestOwner& o) {
         // Three flows replace three, so the list keeps its length and a check of the count alone
         // would miss the change.
         o.m_Defs = {Flow({Cmd("d", 1)}, 15), Flow({Cmd("e", 1)}, 9), Flow({Cmd("f", 1)}, 16)};
         o.Install();
       },
       {13, 15, 16},
       "df"},
      {"removed by place", [](kvtest::TestOwner& o) { o.RemoveFlow(0); }, {9, 13}, "b"},
      {"removed by ID", [](kvtest::TestOwner& o) { o.RemoveFlowsById(2); }, {9, 13, 70}, "ac"},
      {"all removed", [](kvtest::TestOwner& o) { o.RemoveFlowsById(0); }, {0, 9, 13, 15, 70}, ""},
      {"states copied back",
       [](kvtest::TestOwner& o) { o.CopyFlowStates(std::vector(o.m_Flows)); },
       {13},
       "b"},
      // Kinds past the bits share one: only the flow's own kind starts it.
      {"a kind past the bits, another fired", nullptr, {63, 64, 127}, ""},
      {"a kind past the bits, its own fired", nullptr, {70}, "c"},
  };
  for (const Case& c : cases) {
    // Kinds 9 and 13 have bits of their own, while 70 lies past the bits and shares one. The
    // shared bit may let a trigger of 64 through to the walk, but the comparison of the exact kind
    // must still keep c from starting.
    m_Owner.m_Defs = {Flow({Cmd("a", 1)}, 9, 0, 1), Flow({Cmd("b", 1)}, 13, 0, 2),
                      Flow({Cmd("c", 1)}, 70, 0, 3)};
    m_Owner.Install();
    if (c.change) c.change(m_Owner);
    for (int32_t k : c.fired) m_Owner.TriggerFlows(k);
    EXPECT_EQ(RunningTags(m_Owner), c.running) << c.name;
    // The current character must be cleared both when the flows are walked and when the owner is
    // passed over.
    EXPECT_EQ(m_Scene.m_pCurChara, nullptr) << c.name;
  }
}

}  // namespace

// What a trigger leaves of the owner's flows and groups.
struct TriggerOutcome {
  // The eight values per flow are the marks and counters a trigger may touch, stored in the order
  // in which OutcomeOf lists them.
  std::vector<std::array<int32_t, 8>> flows;
  std::vector<uint8_t> busy, ended, started;
  const cFlowOwner* current;
  // Compares the members in turn, vectors by content and the current character by address.
  bool operator==(const TriggerOutcome&) const = default;
};

TriggerOutcome OutcomeOf(const cFlowOwner& owner, const cPlayContext& scene) {
  TriggerOutcome o{{}, owner.m_GroupBusy, owner.m_GroupEnded, owner.m_GroupStarted, scene.m_pCurChara};
  for (const cFlowInstance& f : owner.m_Flows)
    o.flows.push_back({f.m_bRunning, f.m_bPaused, f.m_bStopped, f.m_bTriggered, f.m_bStarted, f.m_nRuns,
                       f.m_bKeyHeld, f.m_nInputDir});
  return o;
}

// A trigger that finds nothing to do returns without walking the flows: for
// every state a flow waiting for it may be in, under every setting of the
// once-per-frame mark, it must leave the owner as the walk does.
TEST_F(TriggerTest, ATriggerPassedOverLeavesWhatTheWalkLeaves) {
  // A named change to the first flow, or to the owner, applied on top of the same starting state.
  struct State {
    const char* name;
    std::function<void(cFlowInstance&, kvtest::TestOwner&)> set;
  };
  const State states[] = {
      {"idle", [](cFlowInstance&, kvtest::TestOwner&) {}},
      {"running", [](cFlowInstance& f, kvtest::TestOwner&) { f.m_bRunning = 1; }},
      {"running, marked", [](cFlowInstance& f, kvtest::TestOwner&) { f.m_bRunning = f.m_bTriggered = 1; }},
      {"paused", [](cFlowInstance& f, kvtest::TestOwner&) { f.m_bRunning = f.m_bPaused = 1; }},
      {"paused, not running", [](cFlowInstance& f, kvtest::TestOwner&) { f.m_bPaused = 1; }},
      {"stopped", [](cFlowInstance& f, kvtest::TestOwner&) { f.m_bStopped = 1; }},
      {"ended this frame", [](cFlowInstance& f, kvtest::TestOwner&) { f.m_bStarted = f.m_bTriggered = 1; }},
      {"marked, idle", [](cFlowInstance& f, kvtest::TestOwner&) { f.m_bTriggered = 1; }},
      {"its group busy", [](cFlowInstance&, kvtest::TestOwner& o) { o.m_GroupBusy[3] = 1; }},
      {"its group started", [](cFlowInstance&, kvtest::TestOwner& o) { o.m_GroupStarted[3] = 1; }},
      {"conditions fail",
       [](cFlowInstance&, kvtest::TestOwner& o) { o.m_Conditions = [](cFlowInstance&) { return false; }; }},
  };
  // The first kind belongs to the flow under test, 9 to a second flow that is already running, and
  // 5 to no flow.
  const int32_t fired[] = {kTriggerAlways, 9, 5};
  int walked = 0, passed = 0;
  for (int32_t setting = 0; setting < 4; ++setting) {
    // The lowest bit of the setting is the no-flag switch, the next one the early flag, so 0 to 3
    // cover the four combinations.
    m_Scene.m_Switches.m_bNoTriggerFlag = setting & 1;
    m_Scene.m_Switches.m_bEarlyTriggerFlag = setting >> 1;
    // Flows are marked before their conditions are tested only with the early flag on and the
    // no-flag switch off, which is setting 2. With both on, the no-flag switch wins.
    const bool marksFirst = setting == 2;
    for (const State& s : states) {
      for (int32_t trigger : fired) {
        // Rebuilds the same state before each of the two runs, because a trigger changes flows and
        // groups.
        auto prepared = [&] {
          // The state in which the conditions fail installs a function, which would otherwise stay
          // in force for the states after it.
          m_Owner.m_Conditions = nullptr;
          m_Owner.m_Defs = {Flow({Cmd("a", 1)}, kTriggerAlways, 3), Flow({Cmd("b", 1)}, 9)};
          m_Owner.Install();
          m_Owner.m_Flows[1].m_bRunning = 1;
          for (auto* groups : {&m_Owner.m_GroupBusy, &m_Owner.m_GroupEnded, &m_Owner.m_GroupStarted})
            std::fill(groups->begin(), groups->end(), 0);
          s.set(m_Owner.m_Flows[0], m_Owner);
          // Set to the owner rather than null, so the outcome shows whether the trigger clears it.
          m_Scene.m_pCurChara = &m_Owner;
        };
        prepared();
        // Asked before the trigger runs, while the prepared state is untouched, and used just to
        // count which way is taken.
        const bool nothing = m_Owner.TriggerFindsNothing(trigger, marksFirst);
        (nothing ? passed : walked) += 1;
        m_Owner.TriggerFlows(trigger);
        const TriggerOutcome quick = OutcomeOf(m_Owner, m_Scene);
        prepared();
        // The full walk from the same state is the reference; the trigger above may have taken the
        // short way.
        m_Owner.WalkTriggeredFlows(trigger);
        EXPECT_EQ(quick, OutcomeOf(m_Owner, m_Scene))
            << s.name << ", trigger " << trigger << ", setting " << setting;
      }
    }
  }
  // The table reaches both answers.
  EXPECT_GT(walked, 0);
  EXPECT_GT(passed, 0);
}
