/*
 * Checks a frame sequencer that plays patterns, which are lists of frames made of a value, a
 * duration and a lock flag, where negative values act as control entries. Most tests build a
 * sequencer from literal patterns, advance it one step at a time and compare the values returned,
 * and some also read the pattern, frame and tick indices directly. Later tests feed it raw frame
 * arrays, malformed lists and indices out of range.
 */
#include "play/display/anim_sequencer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> StepN(cAnimSequencer& seq, int n) {
  std::vector<int> values;
  for (int i = 0; i < n; ++i) values.push_back(seq.Step());
  return values;
}

// Sets no pattern itself, so playback begins at pattern 0, frame 0, tick 0.
cAnimSequencer Make(std::vector<cAnimPattern> patterns) {
  cAnimSequencer seq;
  seq.SetPatterns(std::move(patterns));
  return seq;
}

TEST(AnimSequencer, LoopReplaysTheFirstFrameOneStepShortAtTheStart) {
  cAnimSequencer seq = Make({{{5, 3, 0}, {6, 2, 0}, {kAnimLoop, 0, 0}}});
  // A step counts the tick before it returns a value. Frame 5 lasts 3 ticks, but the third step
  // already moves on to 6, so it shows twice at first. After the loop, the step that enters it
  // returns it too, giving three.
  EXPECT_EQ(StepN(seq, 10), (std::vector<int>{5, 5, 6, 6, 5, 5, 5, 6, 6, 5}));
}

TEST(AnimSequencer, DurationsZeroAndOneLastOneStep) {
  cAnimSequencer seq = Make({{{1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {kAnimLoop, 0, 0}}});
  // The first step already finishes frame 1, so the output starts at 2.
  EXPECT_EQ(StepN(seq, 6), (std::vector<int>{2, 3, 1, 2, 3, 1}));
}

TEST(AnimSequencer, HoldKeepsTheLastFrame) {
  cAnimSequencer seq = Make({{{4, 1, 0}, {8, 2, 0}, {kAnimHold, 0, 0}}});
  EXPECT_EQ(StepN(seq, 6), (std::vector<int>{8, 8, 8, 8, 8, 8}));
  EXPECT_EQ(seq.m_nFrame, 1);
}

TEST(AnimSequencer, JumpSwitchesEvenToALockedFrame) {
  cAnimSequencer seq =
      Make({{{1, 1, 0}, {kAnimJump, 2, 0}}, {{7, 1, 0}, {kAnimLoop, 0, 0}}, {{9, 5, 1}, {kAnimLoop, 0, 0}}});
  // The single step ends frame 1, meets the jump entry and lands on pattern 2, the entry's second
  // field, with the tick restarted.
  EXPECT_EQ(seq.Step(), 9);
  EXPECT_EQ(seq.m_nPattern, 2);
  EXPECT_EQ(seq.m_nFrame, 0);
  EXPECT_EQ(seq.m_nTick, 0);
}

TEST(AnimSequencer, LockedFrameRefusesAnUnforcedSwitch) {
  cAnimSequencer seq = Make({{{1, 5, 1}, {kAnimLoop, 0, 0}}, {{2, 5, 0}, {kAnimLoop, 0, 0}}});
  seq.Step();
  EXPECT_EQ(seq.SetPattern(1, false), 0);
  EXPECT_EQ(seq.m_nPattern, 0);
  // A refused switch leaves the running count alone: still the one tick from the step above.
  EXPECT_EQ(seq.m_nTick, 1);
  EXPECT_EQ(seq.ChangePattern(1, false), 0);
  EXPECT_EQ(seq.SetPattern(1, true), 1);
  EXPECT_EQ(seq.m_nPattern, 1);
  EXPECT_EQ(seq.Current(), 2);
}

TEST(AnimSequencer, ChangeToTheCurrentPatternKeepsFrameAndTick) {
  cAnimSequencer seq = Make({{{1, 1, 0}, {2, 5, 0}, {kAnimLoop, 0, 0}}});
  seq.Step();
  seq.Step();
  ASSERT_EQ(seq.m_nFrame, 1);
  ASSERT_EQ(seq.m_nTick, 1);
  EXPECT_EQ(seq.ChangePattern(0, false), 1);
  EXPECT_EQ(seq.m_nFrame, 1);
  EXPECT_EQ(seq.m_nTick, 1);
  EXPECT_EQ(seq.SetPattern(0, false), 1);  // SetPattern restarts
  EXPECT_EQ(seq.m_nFrame, 0);
}

TEST(AnimSequencer, LoadPatternsEndsEachRunAtItsFirstNegativeValue) {
  // The entry with 99 lies behind the loop entry, so it must not be copied.
  static const cAnimFrame walk[] = {{3, 6, 0}, {4, 6, 0}, {kAnimLoop, 0, 0}, {99, 1, 0}};
  static const cAnimFrame die[] = {{10, 2, 1}, {-7, 0, 0}};
  static const cAnimFrame* const list[] = {walk, die, nullptr};
  cAnimSequencer seq;
  seq.LoadPatterns(list);
  ASSERT_EQ(seq.m_Patterns.size(), 2u);
  EXPECT_EQ(seq.m_Patterns[0].size(), 3u);
  EXPECT_EQ(seq.m_Patterns[0][2].m_nValue, kAnimLoop);
  EXPECT_EQ(seq.m_Patterns[1].size(), 2u);
  // The terminating entry is kept with its value unchanged, even when it is an arbitrary negative
  // number.
  EXPECT_EQ(seq.m_Patterns[1][1].m_nValue, -7);

  seq.LoadPatterns(nullptr);
  // A null list leaves the loaded patterns in place.
  EXPECT_EQ(seq.m_Patterns.size(), 2u);

  seq.Clear();
  EXPECT_TRUE(seq.m_Patterns.empty());
  EXPECT_EQ(seq.Step(), 0);
  EXPECT_EQ(seq.Current(), 0);
}

// Frame lists come from project files; none of these may read outside the
// lists or spin.
TEST(AnimSequencer, DamagedFrameListsStayInBounds) {
  struct Row {
    const char* name;
    std::vector<cAnimPattern> patterns;
    int startPattern;
    std::vector<int> expected;
  };
  const std::vector<Row> rows = {
      {"no patterns", {}, 0, {0, 0, 0}},
      {"end frame stays the end", {{{3, 1, 0}, {kAnimEnd, 0, 0}}}, 0, {kAnimEnd, kAnimEnd, kAnimEnd}},
      {"only a loop frame", {{{kAnimLoop, 0, 0}}}, 0, {0, 0, 0}},
      {"only an end frame", {{{kAnimEnd, 0, 0}}}, 0, {0, 0, 0}},
      {"hold at frame 0", {{{kAnimHold, 0, 0}}}, 0, {0, 0, 0}},
      {"jump at frame 0", {{{kAnimJump, 0, 0}}}, 0, {0, 0, 0}},
      {"jump to a missing pattern holds", {{{3, 1, 0}, {kAnimJump, 99, 0}}}, 0, {3, 3, 3}},
      {"jump to a negative pattern holds", {{{3, 1, 0}, {kAnimJump, -2, 0}}}, 0, {3, 3, 3}},
      {"empty pattern", {{}}, 0, {0, 0}},
      {"no control frame holds the last", {{{3, 1, 0}, {4, 1, 0}}}, 0, {4, 4, 4}},
      {"current pattern missing", {{{3, 1, 0}, {kAnimLoop, 0, 0}}}, 5, {0, 0}},
      {"current pattern negative", {{{3, 1, 0}, {kAnimLoop, 0, 0}}}, -1, {0, 0}},
      {"jumps into a pattern without frames",
       {{{1, 0, 0}, {kAnimJump, 1, 0}}, {{kAnimJump, 0, 0}}},
       0,
       {0, 0, 0}},
      {"two patterns jumping to each other",
       {{{1, 0, 0}, {kAnimJump, 1, 0}}, {{2, 0, 0}, {kAnimJump, 0, 0}}},
       0,
       {2, 1, 2, 1}},
  };
  for (const Row& row : rows) {
    cAnimSequencer seq = Make(row.patterns);
    // Forced, so a lock on the first frame could not refuse the start index, even one that is
    // missing or negative.
    seq.SetPattern(row.startPattern, true);
    EXPECT_EQ(StepN(seq, static_cast<int>(row.expected.size())), row.expected) << row.name;
  }
}

TEST(AnimSequencer, FrameIndexOutsideThePatternIsPulledBack) {
  cAnimSequencer seq = Make({{{3, 1, 0}, {4, 1, 0}, {kAnimLoop, 0, 0}}});
  seq.m_nFrame = 40;
  EXPECT_EQ(seq.Current(), 0);
  EXPECT_EQ(seq.SetPattern(0, false), 1);  // an index outside locks nothing
  seq.m_nFrame = -3;
  seq.Step();
  // Three entries including the loop entry, so valid indices are 0 to 2.
  EXPECT_GE(seq.m_nFrame, 0);
  EXPECT_LT(seq.m_nFrame, 3);
}

}  // namespace
