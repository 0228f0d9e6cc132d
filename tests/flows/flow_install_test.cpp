/*
 * Checks what installing flows does to their definitions and instances: loop commands are expanded
 * in the definition list, times and speeds are converted to ticks and dots per tick, start
 * handlers run, and linked animations become cues. The loop tests call the expansion functions
 * directly on command lists. The others fill m_Defs, set sub-steps and clone index, and then call
 * Install, which reads those values, so they must be set beforehand. Instances keep pointers into
 * the definitions, which must stay right when flows are added later.
 */
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "project/command_data.h"

namespace {

using kvtest::Cmd;
using kvtest::Flow;
using kvtest::FlowTest;
using kvtest::Loop;
using kvtest::Tags;

// Makes one command per letter, tagged with that letter, so an expanded list can be compared as a
// string.
std::vector<cCommandData> Commands(const std::string& tags) {
  std::vector<cCommandData> list;
  for (char t : tags) list.push_back(Cmd(std::string(1, t), 1));
  return list;
}

struct LoopCase {
  const char* name;
  std::vector<cCommandData> list;
  const char* expected;
};

std::vector<LoopCase> LoopCases() {
  // Takes the first list by value and appends to that copy, so calls can be nested to build a list
  // from pieces.
  auto with = [](std::vector<cCommandData> a, const std::vector<cCommandData>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The repeat count is the total number of plays, and loops are expanded from the front. In the
  // case reaching into a later loop, a L(2,2) b L(3,1) first becomes a b L(3,1) b L(3,1). The
  // first remaining loop then plays the second b three times, and the last loop has nothing after
  // it and vanishes, leaving abbbb. Expanding the rear loop first would give only abb.
  return {
      {"three times two of five", with({Loop(3, 2)}, Commands("abcd")),
       "ababab"
       "cd"},
      {"range past the end is cut", with(with(Commands("a"), {Loop(2, 5)}), Commands("b")), "abb"},
      {"loop as the last command", with(Commands("a"), {Loop(5, 1)}), "a"},
      {"repeat 0", with({Loop(0, 1)}, Commands("a")), "a"},
      {"repeat 1", with({Loop(1, 1)}, Commands("a")), "a"},
      {"negative repeat and range", with({Loop(-4, -2)}, Commands("ab")), "ab"},
      {"nested", with({Loop(2, 2), Loop(2, 1)}, Commands("ab")), "aaaab"},
      {"range reaching into a later loop",
       with(with(Commands("a"), {Loop(2, 2)}), with(Commands("b"), {Loop(3, 1)})), "abbbb"},
      {"item loop", with({Loop(2, 1, 1)}, Commands("ab")), "aab"},
      {"no loop", Commands("abc"), "abc"},
  };
}

TEST(LoopExpansionTest, TableOfLists) {
  for (const LoopCase& c : LoopCases()) {
    std::vector<cCommandData> all = c.list;
    ExpandLoopCommands(all);
    EXPECT_EQ(Tags(all), c.expected) << c.name;
    // One loop at a time gives the same list.
    std::vector<cCommandData> one = c.list;
    int passes = 0;
    while (ExpandLoopCommand(one)) ++passes;
    EXPECT_EQ(Tags(one), c.expected) << c.name;
    // Once no loop is left, another call must report that it did nothing.
    EXPECT_FALSE(ExpandLoopCommand(one)) << c.name;
  }
}

TEST(LoopExpansionTest, ParameterListShorterThanTheLoopReadsZero) {
  cCommandData loop = Loop(3, 1);
  // Without parameters both repeat and range read 0, so the loop is removed and the command after
  // it plays once.
  loop.m_Params.clear();
  std::vector<cCommandData> list = {loop, Cmd("a", 1)};
  ExpandLoopCommands(list);
  EXPECT_EQ(Tags(list), "a");
}

TEST(LoopExpansionTest, CopiesAreDeep) {
  std::vector<cCommandData> list = {Loop(2, 1), Cmd("a", 1, false, kCmdStraightMove)};
  // Index 1 is the command after the loop; expansion removes the loop, leaving the two copies at 0
  // and 1.
  NewMoveDefinition(list[1].m_pMove);
  ExpandLoopCommands(list);
  ASSERT_EQ(list.size(), 2u);
  // Both pointers must be set before they are compared, since one null pointer would also count as
  // different.
  ASSERT_TRUE(list[0].m_pMove && list[1].m_pMove);
  EXPECT_NE(list[0].m_pMove.get(), list[1].m_pMove.get());
}

TEST(LoopExpansionTest, HostileRepeatCountsStayUnderTheCap) {
  // Nested loops of a million each, and loops that only repeat loops, which
  // would otherwise never run out.
  std::vector<cCommandData> nested = {Loop(1000000, 2), Loop(1000000, 1), Cmd("a", 1)};
  ExpandLoopCommands(nested);
  EXPECT_LE(nested.size(), static_cast<size_t>(kMaxExpandedCommands));
  // The lower bound shows that the expansion is cut short at the cap rather than abandoned.
  EXPECT_GT(nested.size(), 1000u);
  for (const cCommandData& c : nested) EXPECT_EQ(c.m_strCode, "a");

  // Expanding the first loop drops it and doubles the second, which gives three loops and an a
  // again, the very list it started from. Only a limit ends this, and no loop command may remain
  // afterwards.
  std::vector<cCommandData> endless = {Loop(2, 1), Loop(2, 1), Loop(2, 1), Cmd("a", 1)};
  ExpandLoopCommands(endless);
  EXPECT_LE(endless.size(), static_cast<size_t>(kMaxExpandedCommands));
  for (const cCommandData& c : endless) EXPECT_NE(c.m_nKind, kCmdLoop);

  // Stepping one loop at a time must obey the same cap, and here it fills it exactly.
  std::vector<cCommandData> single = {Loop(1000000, 1), Cmd("a", 1)};
  while (ExpandLoopCommand(single)) {
  }
  EXPECT_EQ(single.size(), static_cast<size_t>(kMaxExpandedCommands));
}

class InstallTest : public FlowTest {};

TEST_F(InstallTest, TimesAndSpeedsFollowSubStepsAndCloneIndex) {
  m_Scene.m_nSubSteps = 2;
  m_Owner.m_nClone = 3;
  cCommandData move = Cmd("m", 10, false, kCmdStopMove);
  move.m_nTimeStep = 2;
  NewMoveDefinition(move.m_pMove);
  // Speeds are tenths of a dot per frame, shared among the sub-steps: 20 x 0.1 / 2 = 1.0 dot per
  // tick. The maximum of 30 gives 1.5 and is stored as the second speed because inertia is on.
  move.m_pMove->m_nSpeed = 20;
  move.m_pMove->m_nSpeedStep = 0;
  move.m_pMove->m_bInertia = 1;
  move.m_pMove->m_nMaxSpeed = 30;
  move.m_pMove->m_nDirection = 11;
  // This is a wait command with a movement definition, so the speed must come from the definition
  // and not depend on a movement kind.
  cCommandData stepped = Cmd("s", 0);
  NewMoveDefinition(stepped.m_pMove);
  stepped.m_pMove->m_nSpeed = 10;
  stepped.m_pMove->m_nSpeedStep = 10;  // 10 x 3 + 10 = 40 tenths of a dot per frame
  m_Owner.m_Defs = {Flow({move, stepped, Cmd("w", 0)})};
  m_Owner.Install();

  ASSERT_EQ(m_Owner.m_Flows.size(), 1u);
  const auto& c = m_Owner.m_Flows[0].m_Commands;
  ASSERT_EQ(c.size(), 3u);
  // Time step 2 times clone index 3 plus 10 gives 16 tenths, each worth 6 frames of 2 ticks.
  EXPECT_EQ(c[0].m_nTime, (2 * 3 + 10) * 2 * 6);  // 192 ticks
  EXPECT_DOUBLE_EQ(c[0].m_dSpeed, 1.0);
  EXPECT_DOUBLE_EQ(c[0].m_dSpeed2, 1.5);
  EXPECT_EQ(c[0].m_nDir, 11);
  EXPECT_DOUBLE_EQ(c[1].m_dSpeed, 40 * 0.1 / 2);
  EXPECT_EQ(c[1].m_dSpeed2, 0.0);  // no inertia
  EXPECT_EQ(c[2].m_dSpeed, 0.0);   // no movement definition
  EXPECT_EQ(c[2].m_nTime, 0);
  EXPECT_EQ(c[0].m_pCommand, &m_Owner.m_Defs[0].m_Commands[0]);
}

// The full product is (32767 x 32767 + 32767) x 4 x 6, about 25.8 billion ticks, far beyond 32
// bits, so the time must stop at the largest value instead of wrapping.
TEST_F(InstallTest, TimeOfHostileValuesSaturates) {
  m_Scene.m_nSubSteps = 4;
  m_Owner.m_nClone = 32767;
  cCommandData c = Cmd("x", 32767);
  c.m_nTimeStep = 32767;
  m_Owner.m_Defs = {Flow({c})};
  m_Owner.Install();
  EXPECT_EQ(m_Owner.m_Flows[0].m_Commands[0].m_nTime, INT32_MAX);
}

TEST_F(InstallTest, StartHandlersRunForTheMovementKindsOnly) {
  // Static, because the replacement handler is a plain function pointer and its lambda cannot
  // capture; it is cleared in case the test runs more than once in a process.
  static std::vector<int> started;
  started.clear();
  // Only filled slots are replaced, so a kind without a starter still has none and must leave no
  // trace in the list.
  for (auto& s : g_CommandStarters)
    if (s)
      s = [](cPlayContext&, cCommandInstance* ci, cCharaBase*) {
        started.push_back(ci->m_pCommand->m_nKind);
      };
  std::vector<cCommandData> all;
  for (int k = 0; k < kFlowCommandKindCount; ++k)
    if (k != kCmdLoop) all.push_back(Cmd("k", 0, false, static_cast<uint8_t>(k)));
  // A kind past the table must be installed without looking up a starter.
  all.push_back(Cmd("x", 0, false, 255));
  m_Owner.m_Defs = {Flow(all)};
  m_Owner.Install();
  EXPECT_EQ(started, (std::vector<int>{kCmdStraightMove, kCmdGroundTurnMove, kCmdCircleMove, kCmdChargeMove,
                                       kCmdHomingMove, kCmdScreenAvoidMove, kCmdJump}));
}

TEST_F(InstallTest, AddModePositionsSerialsAndRelink) {
  m_Owner.m_Defs = {Flow({Cmd("a", 1)}, 0, 0, 1), Flow({Cmd("b", 1)}, 0, 0, 2)};
  m_Owner.Install();
  EXPECT_EQ(m_Owner.m_nFlowSerial, 2);

  struct Case {
    int32_t position;
    std::vector<int> ids;  // flow IDs in list order afterwards
  };
  // The cases build on each other: each adds one flow to the list left by the case before.
  const Case cases[] = {
      {1, {1, 9, 2}},        // inserted in the middle
      {-1, {1, 9, 2, 9}},    // appended
      {4, {1, 9, 2, 9, 9}},  // at the size: appended
      {99, {1, 9, 2, 9, 9, 9}},
  };
  int32_t serial = 2;
  for (const Case& c : cases) {
    std::vector<cFlowData> added = {Flow({Cmd("n", 1), Cmd("o", 1)}, 0, 0, 9)};
    m_Owner.SetFlows(added, true, c.position);
    ASSERT_EQ(m_Owner.m_Flows.size(), c.ids.size());
    ASSERT_EQ(m_Owner.m_Defs.size(), c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) {
      const cFlowInstance& f = m_Owner.m_Flows[i];
      EXPECT_EQ(f.m_nIndex, static_cast<int32_t>(i));
      // Inserting a flow can move the definitions in memory, so the flow and command pointers of
      // every instance, old ones included, are checked again after each addition.
      EXPECT_EQ(f.m_pFlow, &m_Owner.m_Defs[i]) << "position " << c.position << " flow " << i;
      EXPECT_EQ(f.m_pFlow->m_nID, c.ids[i]);
      for (size_t j = 0; j < f.m_Commands.size(); ++j)
        EXPECT_EQ(f.m_Commands[j].m_pCommand, &m_Owner.m_Defs[i].m_Commands[j]);
    }
    // Works out where the new flow landed: position 1 among three flows stays 1, while -1, 4 and
    // 99 all mean the last place.
    const int32_t at = c.position >= 0 && c.position < static_cast<int32_t>(c.ids.size()) - 1
                           ? c.position
                           : static_cast<int32_t>(c.ids.size()) - 1;
    // Serials follow the order of creation, not the place in the list, so the flow inserted at 1
    // gets 2.
    EXPECT_EQ(m_Owner.m_Flows[at].m_nSerial, serial++);
  }
}

TEST_F(InstallTest, EdgeKeyFlowAddedLaterStartsAsHeld) {
  cFlowData edge = Flow({Cmd("a", 1)});
  edge.m_bKeyLevel = 0;
  cFlowData level = Flow({Cmd("b", 1)});
  level.m_bKeyLevel = 1;
  m_Owner.m_Defs = {edge, level};
  m_Owner.Install();
  EXPECT_EQ(m_Owner.m_Flows[0].m_bKeyHeld, 0);  // set-up: not held
  std::vector<cFlowData> added = {edge, level};
  // Only flows added after set-up start as held, and only those without the key level flag; the
  // two new ones land at 2 and 3.
  m_Owner.SetFlows(added, true, -1);
  EXPECT_EQ(m_Owner.m_Flows[2].m_bKeyHeld, 1);
  EXPECT_EQ(m_Owner.m_Flows[3].m_bKeyHeld, 0);
}

// Animation A lasts `tenths` before its first hold frame.
cAnimeData Anime(std::vector<std::pair<int, int>> frames) {
  cAnimeData a;
  // Drops whatever frames a new animation starts with, so only the listed ones count.
  a.m_Frames.clear();
  for (auto [duration, hold] : frames) {
    cAnimeFrameData f;
    f.m_nDuration = duration;
    f.m_nRepeat = hold;
    a.m_Frames.push_back(f);
  }
  return a;
}

struct CueCase {
  const char* name;
  int32_t subSteps;
  std::vector<cCommandData> commands;
  // The values of a cue in order: start tick, animation index, frames of the lead-in that do not
  // fit before the command, frames that do, the command's length in frames, and whether the
  // command extends the animation. Only the first value grows with the sub-steps.
  std::vector<cFlowAnimeCue> expected;
};

cCommandData Linked(int16_t anime, int tenths, uint8_t kind = kCmdWait, bool noWait = false) {
  cCommandData c = Cmd("x", tenths, noWait, kind);
  c.m_nLinkedAnime = anime;
  return c;
}

// A cue starts early enough for the lead-in to end as its command begins. With 5 tenths before the
// command, a 30-frame lead-in starts at tick 0. One of 48 frames also starts at 0, with 18 frames
// that do not fit and 30 that do. At two sub-steps, 10 tenths are 120 ticks and the lead-in takes
// 60, so the cue starts at 60.
TEST_F(InstallTest, LinkedAnimationCues) {
  m_Animes = {Anime({{1, 0}}), Anime({{2, 0}, {3, 0}, {4, 1}, {9, 0}}), Anime({{4, 0}, {4, 0}}),
              Anime({{1, 1}})};
  // Anime 1 leads in 5 tenths (30 frames), anime 2 8 tenths (48), anime 3 none.
  const CueCase cases[] = {
      {"lead-in fits the waiting commands",
       1,
       {Cmd("a", 2), Cmd("b", 3), Linked(1, 4)},
       {{0, 1, 0, 30, 24, 1}}},
      {"lead-in longer than the flow so far",
       1,
       {Cmd("a", 2), Cmd("b", 3), Linked(2, 4)},
       {{0, 2, 18, 30, 24, 1}}},
      {"no-wait commands neither advance nor absorb",
       1,
       {Cmd("a", 10), Cmd("n", 50, true), Linked(1, 1)},
       {{30, 1, 0, 30, 6, 1}}},
      {"two sub-steps", 2, {Cmd("a", 10), Linked(1, 1)}, {{120 - 60, 1, 0, 30, 6, 1}}},
      {"two sub-steps, short flow", 2, {Cmd("a", 1), Linked(1, 1)}, {{0, 1, 24, 6, 6, 1}}},
      {"jump and sword do not extend",
       1,
       {Cmd("a", 9), Linked(1, 2, kCmdJump), Linked(1, 2, kCmdSword)},
       {{24, 1, 0, 30, 12, 0}, {36, 1, 0, 30, 12, 0}}},
      {"first frame holds", 1, {Cmd("a", 1), Linked(3, 3)}, {{6, 3, 0, 0, 18, 1}}},
      {"first command", 1, {Linked(1, 1)}, {{0, 1, 30, 0, 6, 1}}},
  };
  for (const CueCase& c : cases) {
    // Set before Install, which turns times into ticks using this value.
    m_Scene.m_nSubSteps = c.subSteps;
    m_Owner.m_Defs = {Flow(c.commands)};
    m_Owner.Install();
    EXPECT_EQ(m_Owner.m_Flows[0].m_AnimeCues, c.expected) << c.name;
  }
}

TEST_F(InstallTest, HostileFlowInstallsAndRunsWithinTheCap) {
  // Nested loops of a million, a kind byte past the table and a movement
  // command without its movement definition.
  cCommandData bare = Cmd("m", 0, false, kCmdStraightMove);
  bare.m_pMove.reset();
  cCommandData stray = Cmd("x", 0, false, 255);
  // The animation list is empty in this test, so even index 0 points at nothing.
  stray.m_nLinkedAnime = 0;
  m_Owner.m_Defs = {Flow({Loop(1000000, 3), Loop(1000000, 2), bare, stray, Cmd("w", 0)}, 19)};
  m_Owner.Install();
  const cFlowInstance& flow = m_Owner.m_Flows[0];
  EXPECT_LE(flow.m_Commands.size(), static_cast<size_t>(kMaxExpandedCommands));
  // Loops are expanded in the definition itself, so instance and definition commands still match
  // one to one.
  EXPECT_EQ(flow.m_Commands.size(), m_Owner.m_Defs[0].m_Commands.size());
  m_Scene.m_pCurChara = &m_Owner;
  m_Owner.m_Flows[0].Start(m_Scene);
  size_t passes = 0;
  while (m_Owner.m_Flows[0].m_bRunning && passes < 100000) {
    m_Owner.RunFlowPass(false);
    ++passes;
  }
  // One command a tick, the wait at the very end.
  EXPECT_EQ(passes, m_Owner.m_Flows[0].m_Commands.size());
  // Only the wait has the probe in its slot: the straight move keeps its real routine, and kind
  // 255 has no slot. The single call also shows that the command after the loops survived the cap.
  ASSERT_EQ(m_Calls.size(), 1u);
  EXPECT_EQ(m_Calls[0].tag, "w");
}

}  // namespace
