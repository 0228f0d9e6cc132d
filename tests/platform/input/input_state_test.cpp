/*
 * Drives cInputState by hand, with no key or joystick source: the tests write the direction and
 * button words into a record and call the steps that work on them. ApplyKeyRepeat and LatchKeys
 * filter the words in place, while PushInputHistory and UpdateKeyHistories store them as runs of
 * equal frames. Since counters, latch and histories live in the record, a sequence has to go
 * through one record in order, and a fresh record starts a new sequence. Several tests also damage
 * a record or push a counter to its limit to pin down what happens there.
 */
#include "platform/input/input_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Feeds direction words through ApplyKeyRepeat and lists the frames on which
// `bit` passed.
std::vector<int> RepeatFrames(cInputState& s, const std::vector<uint16_t>& words, uint16_t bit) {
  std::vector<int> passed;
  for (size_t f = 0; f < words.size(); ++f) {
    // The word is written anew for each frame because ApplyKeyRepeat masks it in place; left
    // alone, a masked direction would look released on the next frame.
    s.m_wDirection = words[f];
    s.ApplyKeyRepeat();
    if (s.m_wDirection & bit) passed.push_back(static_cast<int>(f));
  }
  return passed;
}

cInputState MenuRecord() {
  // A delay of 18 and an interval of 6, on which the frame numbers in the repeat tests are based.
  cInputState s;
  s.SetKeyRepeat(18, 6);
  return s;
}

TEST(InputRecord, NewRecordIsNeutral) {
  cInputState s;
  EXPECT_EQ(s.m_nNumpad, 5);
  EXPECT_EQ(s.m_wDirection, 0);
  EXPECT_EQ(s.m_wButtons, 0);
  ASSERT_EQ(s.m_DirHistories.size(), 10u);
  ASSERT_EQ(s.m_ButtonHistories.size(), 9u);
  // The shape the other history tests rely on: ten direction and nine button histories, each
  // holding 32 runs that start as {0,0}.
  for (const auto* set : {&s.m_DirHistories, &s.m_ButtonHistories})
    for (const cKeyHistory& h : *set) {
      ASSERT_EQ(h.size(), 32u);
      for (const cKeyRun& run : h) EXPECT_TRUE(run.bPressed == 0 && run.nFrames == 0);
    }
}

TEST(InputRecord, ClearKeepsStartUpSettings) {
  cInputState s = MenuRecord();
  s.DefaultJoyButtons();
  s.m_wDirection = 5;
  s.m_nNumpad = 1;
  s.m_bLatch = 1;
  s.m_nRepeatCountX = 7;
  // An emptied history shows that Clear rebuilds the 32 runs as well as zeroing values, while the
  // repeat timing and joystick masks set before it survive.
  s.m_DirHistories[3].clear();
  s.Clear();
  EXPECT_EQ(s.m_wDirection, 0);
  EXPECT_EQ(s.m_nNumpad, 5);
  EXPECT_EQ(s.m_bLatch, 0);
  EXPECT_EQ(s.m_nRepeatCountX, 0);
  EXPECT_EQ(s.m_DirHistories[3].size(), 32u);
  EXPECT_EQ(s.m_dwRepeatDelay, 18u);
  EXPECT_EQ(s.m_dwRepeatInterval, 6u);
  EXPECT_EQ(s.m_wJoyButtonMask[7], 128);
}

TEST(InputRecord, DirectionToNumpad) {
  struct Case {
    uint16_t bits;
    int32_t digit;
  };
  // Left wins over right, up over down; up is 2, not 8.
  const Case cases[] = {{0, 5}, {1, 4}, {2, 6}, {3, 4},  {4, 2},  {8, 8},  {12, 2},
                        {5, 1}, {6, 3}, {9, 7}, {10, 9}, {15, 1}, {13, 1}, {14, 3}};
  for (const Case& c : cases) EXPECT_EQ(DirectionToNumpad(c.bits), c.digit) << "bits " << c.bits;
}

TEST(InputRecord, ResetInputAndClearButtons) {
  cInputState s;
  s.m_wDirection = 6;
  s.m_nNumpad = 3;
  s.m_wButtons = 9;
  // ResetInput brings the direction and its digit back to neutral but leaves the buttons at 9;
  // those need ClearButtons.
  s.ResetInput();
  EXPECT_EQ(s.m_wDirection, 0);
  EXPECT_EQ(s.m_nNumpad, 5);
  EXPECT_EQ(s.m_wButtons, 9);
  s.ClearButtons();
  EXPECT_EQ(s.m_wButtons, 0);
}

TEST(KeyRepeat, HeldDirectionPassesOnDelayThenEveryInterval) {
  cInputState s = MenuRecord();
  // The press passes on frame 0, the first repeat comes at 18 and later ones 6 frames apart. The
  // next would be 42, beyond the 40 frames fed.
  EXPECT_EQ(RepeatFrames(s, std::vector<uint16_t>(40, kDirDown), kDirDown),
            (std::vector<int>{0, 18, 24, 30, 36}));
}

TEST(KeyRepeat, ReleaseAndPressAgainRestarts) {
  cInputState s = MenuRecord();
  // Frames 0 to 19 hold left, frame 20 is neutral, and frames 21 to 40 hold left again.
  std::vector<uint16_t> words(20, kDirLeft);
  words.push_back(0);
  words.insert(words.end(), 20, kDirLeft);
  // Frame 18 is the first repeat; after the release at 20 the press at 21
  // passes at once and repeats at 21 + 18.
  EXPECT_EQ(RepeatFrames(s, words, kDirLeft), (std::vector<int>{0, 18, 21, 39}));
}

TEST(KeyRepeat, AxesCountOnTheirOwn) {
  cInputState s = MenuRecord();
  std::vector<uint16_t> words(40, kDirLeft);
  // Up joins on frame 5 while left stays held, so its own count gives 5, 5 + 18 = 23, 29 and 35,
  // and left keeps its timing.
  for (int f = 5; f < 40; ++f) words[static_cast<size_t>(f)] |= kDirUp;
  // Copied before the first run, because RepeatFrames moves the counters; both runs must start
  // from the same state.
  cInputState t = s;
  EXPECT_EQ(RepeatFrames(s, words, kDirLeft), (std::vector<int>{0, 18, 24, 30, 36}));
  EXPECT_EQ(RepeatFrames(t, words, kDirUp), (std::vector<int>{5, 23, 29, 35}));
}

TEST(KeyRepeat, SwitchingSidesOfAnAxisPassesAtOnce) {
  cInputState s = MenuRecord();
  std::vector<uint16_t> words(10, kDirLeft);
  // No neutral frame lies between the two sides. Right still passes on frame 10, so a change of
  // side restarts the axis as a release would. Ten frames a side is too short for a repeat at 18.
  words.insert(words.end(), 10, kDirRight);
  EXPECT_EQ(RepeatFrames(s, words, kDirLeft | kDirRight), (std::vector<int>{0, 10}));
}

TEST(KeyRepeat, MemoryKeepsThisAndPreviousFrameBeforeMasking) {
  cInputState s = MenuRecord();
  s.m_wDirection = kDirDown;
  s.ApplyKeyRepeat();
  s.m_wDirection = kDirDown | kDirLeft;
  s.ApplyKeyRepeat();
  // The low four bits hold this frame's word and the next four the one before: 8 << 4 | 9 = 0x89.
  // The test looks at the low byte alone. Were the masked word stored instead, a held direction
  // would seem to be let go between repeats.
  EXPECT_EQ(s.m_wDirMemory & 0xFF, (kDirDown << 4) | (kDirDown | kDirLeft));
  // Down was masked on the second frame, yet the memory holds it.
  EXPECT_EQ(s.m_wDirection, kDirLeft);
}

TEST(KeyRepeat, ZeroIntervalIsTakenAsOne) {
  cInputState s;
  s.SetKeyRepeat(2, 0);
  EXPECT_EQ(s.m_dwRepeatInterval, 1u);
  // With delay 2 and interval 1, the press passes on frame 0, frame 1 is masked, and from frame 2
  // on each frame passes.
  EXPECT_EQ(RepeatFrames(s, std::vector<uint16_t>(5, kDirUp), kDirUp), (std::vector<int>{0, 2, 3, 4}));
  // Even a zero written straight into the record never divides by zero.
  cInputState t;
  // Writing the fields directly goes around SetKeyRepeat, which turns 0 into 1, so ApplyKeyRepeat
  // has to cope with the zero itself.
  t.m_dwRepeatDelay = 3;
  t.m_dwRepeatInterval = 0;
  EXPECT_EQ(RepeatFrames(t, std::vector<uint16_t>(5, kDirUp), kDirUp), (std::vector<int>{0, 3, 4}));
}

TEST(KeyRepeat, CounterPastItsRangeStaysDefined) {
  cInputState s = MenuRecord();
  s.m_wDirection = kDirRight;
  s.ApplyKeyRepeat();
  // One more held frame takes the counter from 2147483647 to -2147483648. Read as unsigned that is
  // 2147483648, past the delay of 18, but it leaves 2 when divided by 6, so the direction is
  // masked.
  s.m_nRepeatCountX = INT32_MAX;
  s.ApplyKeyRepeat();  // wraps; compared unsigned it is past the delay
  EXPECT_EQ(s.m_nRepeatCountX, INT32_MIN);
  EXPECT_EQ(s.m_wDirection, 0);  // 2147483648 % 6 != 0
}

TEST(LatchKeys, Sequences) {
  struct Case {
    const char* name;
    uint16_t mask;
    std::vector<uint16_t> in;
    std::vector<uint16_t> out;
  };
  // Once a button in the mask passes, the masked bits are stripped until a frame arrives with none
  // of them held. In the second case 1 passes, 3, 3 and 2 become 0, the 0 frees the latch and the
  // last 2 passes. Bits outside the mask go through and do not set the latch: with mask 3, a held
  // 5 gives 5, then 4.
  const Case cases[] = {
      {"held button passes once", 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"second button while first held never passes", 3, {1, 3, 3, 2, 0, 2}, {1, 0, 0, 0, 0, 2}},
      {"both at once pass together", 3, {3, 3, 0, 3}, {3, 0, 0, 3}},
      {"unmasked buttons untouched", 3, {5, 5, 4, 4, 5}, {5, 4, 4, 4, 5}},
      {"unmasked alone never latches", 3, {128, 128, 1, 1}, {128, 128, 1, 0}},
      {"mask 0 means all eight", 0, {128, 128, 0, 64}, {128, 0, 0, 64}},
      {"mask 15", 15, {8, 8, 12, 0, 4}, {8, 0, 0, 0, 4}},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, since the latch lives in the record and would carry over.
    cInputState s;
    std::vector<uint16_t> out;
    for (uint16_t b : c.in) {
      s.m_wButtons = b;
      s.LatchKeys(c.mask);
      out.push_back(s.m_wButtons);
    }
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// Pushes one frame of words into both rings and all key histories.
void PushFrame(cInputState& s, uint16_t direction, uint16_t buttons) {
  // The words go in first: the two calls take no arguments and work from the record.
  s.m_wDirection = direction;
  s.m_wButtons = buttons;
  s.PushInputHistory();
  s.UpdateKeyHistories();
}

TEST(InputRing, LooksBackOverRuns) {
  cInputState s;
  for (int i = 0; i < 3; ++i) PushFrame(s, 0, 0);
  for (int i = 0; i < 5; ++i) PushFrame(s, 0, 1);
  // The first argument picks the ring, 0 for directions and 1 for buttons; the second counts
  // frames back from the newest. Five frames of 1 cover steps 0 to 4, and step 5 falls into the
  // run of zeros before them.
  EXPECT_EQ(s.InputAt(1, 0), 1);
  EXPECT_EQ(s.InputAt(1, 4), 1);
  EXPECT_EQ(s.InputAt(1, 5), 0);  // the word before the press
  EXPECT_EQ(s.InputAt(1, 7), 0);
  PushFrame(s, 0, 2);
  EXPECT_EQ(s.InputAt(1, 0), 2);
  EXPECT_EQ(s.InputAt(1, 1), 1);  // what the pause thread asks
  EXPECT_EQ(s.InputAt(0, 0), 0);
  // Ring numbers other than 0 and 1 answer 0 instead of indexing.
  EXPECT_EQ(s.InputAt(2, 0), 0);
  EXPECT_EQ(s.InputAt(-1, 0), 0);
}

TEST(InputRing, NothingHeldBeforeTheFirstRecordedFrame) {
  // A wait's copy of the input starts from a cleared ring: a button down in
  // its first frame is a new press, not one held a frame earlier.
  cInputState s;
  // This 3 must not show through after the clear; if it did, button 1 would look held one frame
  // before the next push.
  PushFrame(s, 0, 3);
  s.ClearInputHistory();
  PushFrame(s, 4, 1);
  EXPECT_EQ(s.InputAt(1, 0), 1);
  EXPECT_EQ(s.InputAt(1, 1), 0);
  EXPECT_EQ(s.InputAt(0, 1), 0);
  EXPECT_EQ(s.InputAt(1, 100), 0);
}

TEST(InputRing, WrapsAfterThirtyTwoRuns) {
  cInputState s;
  // 40 runs of one frame each: words 1..40 in the direction ring.
  for (uint16_t w = 1; w <= 40; ++w) PushFrame(s, w, 0);
  // A new word moves the position on before it is stored, so word 1 lands in slot 1, word 32 in
  // slot 0 and word 40 in slot 8. Words 9 to 40 remain, and 31 steps back gives 40 - 31 = 9.
  EXPECT_EQ(s.m_nRingPos[0], 40 % 32);
  for (int back = 0; back < 32; ++back) EXPECT_EQ(s.InputAt(0, back), 40 - back) << back;
  // Further back than the ring holds: wherever the 32 steps end, no crash.
  (void)s.InputAt(0, INT32_MAX);
}

TEST(InputRing, FramesSaturate) {
  cInputState s;
  PushFrame(s, 3, 0);
  const int pos = s.m_nRingPos[0];
  // One below the limit: the next push reaches INT32_MAX and the one after stays there. The
  // position does not move, since an unchanged word extends its run.
  s.m_Rings[0][pos].nFrames = INT32_MAX - 1;
  PushFrame(s, 3, 0);
  PushFrame(s, 3, 0);
  EXPECT_EQ(s.m_Rings[0][pos].nFrames, INT32_MAX);
  EXPECT_EQ(s.m_nRingPos[0], pos);
}

TEST(InputRing, ClearZeroesRingsAndPositions) {
  cInputState s;
  // Five different words open five runs in both rings, so the positions are off zero before the
  // clear.
  for (uint16_t w = 1; w <= 5; ++w) PushFrame(s, w, w);
  s.ClearInputHistory();
  EXPECT_EQ(s.m_nRingPos[0], 0);
  EXPECT_EQ(s.m_nRingPos[1], 0);
  for (const auto& ring : s.m_Rings)
    for (const cInputRun& run : ring) EXPECT_TRUE(run.wValue == 0 && run.nFrames == 0);
}

// Writes the newest n runs as {pressed,frames}. Index 0 is the newest, so the text reads backwards
// in time.
std::string Runs(const cKeyHistory& h, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && i < h.size(); ++i)
    out += "{" + std::to_string(h[i].bPressed) + "," + std::to_string(h[i].nFrames) + "}";
  return out;
}

TEST(KeyHistories, RunsForAKeySequence) {
  cInputState s;
  const uint16_t dirs[] = {0, 0, kDirLeft, kDirLeft, kDirLeft, kDirLeft | kDirUp, 0};
  const uint16_t buttons[] = {0, 1, 1, 3, 2, 0, 0};
  for (size_t f = 0; f < 7; ++f) PushFrame(s, dirs[f], buttons[f]);
  struct Expect {
    const char* name;
    const cKeyHistory& history;
    const char* runs;
  };
  // Direction histories 0 to 8 each stand for one exact state and 9 for any direction; button
  // history 0 means no button and 1 to 8 a single button. Left is held alone on frames 2 to 4,
  // then together with up on frame 5, which ends the exact left run: {0,2}{1,3}{0,2}, newest
  // first. The closing {0,0} is a slot not yet used.
  const Expect expects[] = {
      {"neutral", s.m_DirHistories[0], "{1,1}{0,4}{1,2}{0,0}"},
      {"left exactly", s.m_DirHistories[1], "{0,2}{1,3}{0,2}{0,0}"},
      {"up-left", s.m_DirHistories[5], "{0,1}{1,1}{0,5}{0,0}"},
      {"up exactly", s.m_DirHistories[3], "{0,7}{0,0}"},
      {"any direction", s.m_DirHistories[9], "{0,1}{1,4}{0,2}{0,0}"},
      {"no button", s.m_ButtonHistories[0], "{1,2}{0,4}{1,1}{0,0}"},
      {"button 1", s.m_ButtonHistories[1], "{0,3}{1,3}{0,1}{0,0}"},
      {"button 2", s.m_ButtonHistories[2], "{0,2}{1,2}{0,3}{0,0}"},
      {"button 8", s.m_ButtonHistories[8], "{0,7}{0,0}"},
  };
  for (const Expect& e : expects) {
    // Four runs are written, but some expected texts are shorter, so the result is cut to the
    // expected length.
    EXPECT_EQ(Runs(e.history, 4).substr(0, std::string(e.runs).size()), e.runs) << e.name;
    EXPECT_EQ(e.history.size(), 32u) << e.name;
  }
}

TEST(KeyHistories, DiagonalHistoriesMatchTheirExactStates) {
  struct Case {
    int history;
    uint16_t dir;
  };
  // History numbers do not follow the bit values: 5 is left and up, 6 left and down, 7 right and
  // up, 8 right and down. History 9 is checked apart, as any direction presses it.
  const Case cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 5}, {6, 9}, {7, 6}, {8, 10}};
  for (const Case& c : cases) {
    cInputState s;
    PushFrame(s, c.dir, 0);
    for (int h = 0; h < 9; ++h)
      EXPECT_EQ(s.m_DirHistories[static_cast<size_t>(h)][0].bPressed, h == c.history ? 1 : 0)
          << "dir " << c.dir << " history " << h;
    EXPECT_EQ(s.m_DirHistories[9][0].bPressed, 1);
  }
}

TEST(KeyHistories, StayThirtyTwoRunsLong) {
  cInputState s;
  // Left on odd frames and button 3 on even ones: both keys change on each frame, so 40 runs go
  // through histories that hold 32.
  for (int f = 0; f < 40; ++f) PushFrame(s, f % 2 ? kDirLeft : 0, f % 2 ? 0 : 4);
  for (const auto* set : {&s.m_DirHistories, &s.m_ButtonHistories})
    for (const cKeyHistory& h : *set) ASSERT_EQ(h.size(), 32u);
  // The last frame (39) had left held: one frame of it, newest first.
  EXPECT_EQ(Runs(s.m_DirHistories[1], 3), "{1,1}{0,1}{1,1}");
  EXPECT_EQ(Runs(s.m_ButtonHistories[3], 2), "{0,1}{1,1}");
}

TEST(KeyHistories, HeldKeyStopsCountingAtTheTop) {
  cInputState s;
  PushFrame(s, kDirRight, 0);
  s.m_DirHistories[2][0].nFrames = INT32_MAX - 1;
  PushFrame(s, kDirRight, 0);
  // The second push after INT32_MAX - 1 must not wrap to a negative length.
  PushFrame(s, kDirRight, 0);
  EXPECT_EQ(s.m_DirHistories[2][0].nFrames, INT32_MAX);
}

TEST(KeyHistories, ResetRefillsAllNineteen) {
  cInputState s;
  for (int f = 0; f < 10; ++f) PushFrame(s, static_cast<uint16_t>(f), static_cast<uint16_t>(f * 7));
  // One button history missing and one direction history cut to 3 runs: the reset has to restore
  // both the number of histories and their length.
  s.m_ButtonHistories.pop_back();
  s.m_DirHistories[0].resize(3);
  s.ResetKeyHistories();
  EXPECT_EQ(s.m_DirHistories.size(), 10u);
  EXPECT_EQ(s.m_ButtonHistories.size(), 9u);
  for (const auto* set : {&s.m_DirHistories, &s.m_ButtonHistories})
    for (const cKeyHistory& h : *set) {
      ASSERT_EQ(h.size(), 32u);
      for (const cKeyRun& run : h) EXPECT_TRUE(run.bPressed == 0 && run.nFrames == 0);
    }
}

TEST(KeyHistories, TrimRestoresTheShapeKeepingNewestRuns) {
  cInputState s;
  PushFrame(s, kDirUp, 0);
  // The eight extra {1,9} runs go on the old end, so trimming back to 32 must drop those and keep
  // the {1,1} just pushed at the front.
  s.m_DirHistories[3].resize(40, cKeyRun{1, 9});
  // Drops histories 7 to 9; trimming has to add them again.
  s.m_DirHistories.resize(7);
  s.m_ButtonHistories[2].clear();
  s.TrimKeyHistories();
  ASSERT_EQ(s.m_DirHistories.size(), 10u);
  ASSERT_EQ(s.m_ButtonHistories.size(), 9u);
  for (const auto* set : {&s.m_DirHistories, &s.m_ButtonHistories})
    for (const cKeyHistory& h : *set) ASSERT_EQ(h.size(), 32u);
  EXPECT_EQ(Runs(s.m_DirHistories[3], 1), "{1,1}");
}

TEST(KeyHistories, UpdateOnAMisshapenRecordDoesNotCrash) {
  cInputState s;
  s.m_DirHistories.clear();
  s.m_ButtonHistories[4].clear();
  // The update repairs the shape before it records, so this frame is not lost: down lands in
  // direction history 4 and word 8, button 4, in button history 4.
  PushFrame(s, kDirDown, 8);
  EXPECT_EQ(s.m_DirHistories.size(), 10u);
  EXPECT_EQ(Runs(s.m_DirHistories[4], 1), "{1,1}");
  EXPECT_EQ(Runs(s.m_ButtonHistories[4], 1), "{1,1}");
}

TEST(KeyHistories, PushKeyRunModes) {
  cKeyHistory h(32);
  // The last argument picks the test. With 0 the word must equal the pattern, so 7 against 6 is
  // released; with 1 a shared bit is enough, so 7 against 2 is pressed and 5 against 2 is not.
  cInputState::PushKeyRun(h, 6, 6, 0);
  EXPECT_EQ(Runs(h, 2), "{1,1}{0,0}");
  cInputState::PushKeyRun(h, 7, 6, 0);  // not equal
  EXPECT_EQ(Runs(h, 1), "{0,1}");
  cInputState::PushKeyRun(h, 7, 2, 1);  // shares a bit
  EXPECT_EQ(Runs(h, 1), "{1,1}");
  cInputState::PushKeyRun(h, 5, 2, 1);
  EXPECT_EQ(Runs(h, 1), "{0,1}");
  EXPECT_EQ(h.size(), 32u);
}

}  // namespace
