// Screen transitions without a picture: the prepared values of each kind, the
// steps of one run (forward, reverse, there and back, repeating), the slide
// and the shake frame by frame, the blink's timing, and damaged entries.
#include "play/display/screen_effect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "play/stage_run.h"
#include "project/effect_anim.h"
#include "project/scr_effect_data.h"
#include "project/stage_data.h"
#include "screen_effect_entries.h"

namespace {

using Params = cScreenEffectEntries::Params;

class ScreenEffectTest : public ::testing::Test {
 protected:
  void Define(const std::vector<std::pair<int32_t, Params>>& defs) { entries.Define(defs); }
  // One frame; true while the effect still runs afterwards.
  bool Frame(bool noAdvance = false) {
    DrawScreenEffect(run, stage, nullptr, noAdvance);
    return run.m_Transition.m_nNumber != 0;
  }
  // The current value each frame shows, until the effect ends (at most `limit` frames).
  std::vector<double> Currents(int limit) {
    std::vector<double> out;
    for (int i = 0; i < limit; ++i) {
      out.push_back(a().m_dCurrent);
      if (!Frame()) break;
    }
    return out;
  }
  cScreenEffectAnim& a() { return run.m_Transition; }

  cScreenEffectEntries entries;
  std::deque<cScrEffectData>& list = entries.list;
  cStageRun run;
  cStageData stage;
};

TEST_F(ScreenEffectTest, PreparedValuesByKind) {
  struct Row {
    int32_t kind;
    Params p;
    int32_t reversed;
    double current, step;
    int32_t hold, work1, work2;
  };
  const Row rows[] = {
      {1, {10, 0, 0, 640, 0}, 0, 0, 1.0 / 6, 0, 0, 0},    // the slide starts at (p1, p2)
      {1, {10, 0, 0, 640, 0}, 1, 0, 1.0 / 6, 0, 640, 0},  // reversed: at (p3, p4)
      {2, {10, 4, 4, 0, 0}, 0, 0, 1.0 / 6, 0, 0, 0},
      {4, {10, 0, 640, 15, 0}, 0, 0, 640.0 / 60, 0, 0, 0},
      {4, {10, 0, 640, 15, 0}, 1, 640, 640.0 / 60, 0, 0, 0},
      {6, {10, 0, 640, 4, 8}, 0, 0, 640.0 / 60, 0, 0, 0},
      {9, {10, 0, 1440, 0, 0}, 0, 0, 24, 0, 0, 0},
      {13, {5, 60, 1, 0, 0}, 0, 60, 59.0 / 30, 0, 0, 0},
      {5, {2, 100, 100, 20, 0}, 0, 100, 1.0 / 6, 1, 0, 0},  // equal ends: only waits
      {8, {10, 10, 0, 0, 0}, 0, 0, 1.0 / 6, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " reversed " << r.reversed);
    Define({{r.kind, r.p}});
    const cScreenEffectAnim& p = (r.reversed ? g_ScreenEffectAnimsRev : g_ScreenEffectAnims)[1];
    EXPECT_DOUBLE_EQ(p.m_dCurrent, r.current);
    EXPECT_DOUBLE_EQ(p.m_dStep, r.step);
    EXPECT_EQ(p.m_bHold, r.hold);
    EXPECT_EQ(p.m_nWork1, r.work1);
    EXPECT_EQ(p.m_nWork2, r.work2);
  }
}

TEST_F(ScreenEffectTest, EqualEndsWaitTheRunningTime) {
  Define({{4, {2, 100, 100, 15, 0}}});
  StartScreenEffect(run, 1, 0, 0);
  int frames = 0;
  while (Frame()) ++frames;
  // 12 frames of 1/6 reach 2 tenths; the 13th passes them.
  EXPECT_EQ(frames, 12);
  EXPECT_DOUBLE_EQ(a().m_dCurrent, 100);
}

TEST_F(ScreenEffectTest, DirectionsAndRepeat) {
  // A split from 0 to 60 in one tenth: 10 dots a frame.
  Define({{4, {1, 0, 60, 15, 0}}});
  const std::vector<double> forward = {0, 10, 20, 30, 40, 50, 60};
  const std::vector<double> back = {60, 50, 40, 30, 20, 10, 0};

  StartScreenEffect(run, 1, 0, 0);
  EXPECT_EQ(Currents(100), forward);
  EXPECT_EQ(a().m_nNumber, 0);

  StartScreenEffect(run, 1, 1, 0);
  EXPECT_EQ(Currents(100), back);

  // There and back: the turn is no end; the way back is.
  StartScreenEffect(run, 1, 2, 0);
  std::vector<double> both = forward;
  both.insert(both.end(), back.begin(), back.end());
  EXPECT_EQ(Currents(100), both);
  EXPECT_EQ(a().m_nNumber, 0);

  // Repeating never ends: forward runs start over, there-and-back keeps turning.
  StartScreenEffect(run, 1, 0, 1);
  std::vector<double> seen = Currents(21);
  EXPECT_EQ(seen.size(), 21u);
  EXPECT_EQ(std::vector<double>(seen.begin() + 7, seen.begin() + 14), forward);
  StartScreenEffect(run, 1, 2, 1);
  seen = Currents(28);
  EXPECT_EQ(seen.size(), 28u);
  EXPECT_EQ(std::vector<double>(seen.begin() + 7, seen.begin() + 14), back);
  EXPECT_EQ(std::vector<double>(seen.begin() + 14, seen.begin() + 21), forward);
  EXPECT_EQ(a().m_nNumber, 1);
}

TEST_F(ScreenEffectTest, NoAdvanceFramesDrawWithoutMoving) {
  Define({{4, {1, 0, 60, 15, 0}}});
  StartScreenEffect(run, 1, 0, 0);
  Frame();
  for (int i = 0; i < 5; ++i) Frame(true);
  EXPECT_DOUBLE_EQ(a().m_dCurrent, 10);
}

TEST_F(ScreenEffectTest, SlideShowsThePositionOfTheFrameBefore) {
  // From (0, 0) to (640, 0) in 10 tenths: 64 dots a tenth, drawn one frame late.
  Define({{1, {10, 0, 0, 640, 0}}});
  StartScreenEffect(run, 1, 0, 0);
  std::vector<int32_t> x;
  do x.push_back(a().m_nWork1);
  while (Frame());
  ASSERT_GE(x.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(x.begin(), x.begin() + 5), (std::vector<int32_t>{0, 0, 10, 21, 32}));
  // It ends on the frame whose value passes 11 tenths; the tenth after the
  // running time keeps the picture at the end point.
  ASSERT_EQ(x.size(), 67u);
  EXPECT_EQ(x[61], 639);  // sixty sixths add up to a hair under 10
  EXPECT_EQ(x[62], 640);
  EXPECT_EQ(x.back(), 640);
  EXPECT_EQ(a().m_nWork2, 0);

  // Reversed it slides in from the right.
  StartScreenEffect(run, 1, 1, 0);
  x.clear();
  for (int i = 0; i < 3; ++i) {
    x.push_back(a().m_nWork1);
    Frame();
  }
  EXPECT_EQ(x, (std::vector<int32_t>{640, 640, 629}));
}

TEST_F(ScreenEffectTest, ShakeBouncesAtItsWidth) {
  // Width 4, 4 times in 10 tenths: 64/60 dots a frame.
  Define({{2, {10, 4, 4, 0, 0}}});
  StartScreenEffect(run, 1, 0, 0);
  std::vector<double> o;
  while (Frame()) o.push_back(a().m_dOffset);
  const double s = 64.0 / 60;
  ASSERT_GE(o.size(), 12u);
  EXPECT_DOUBLE_EQ(o[0], s);
  EXPECT_DOUBLE_EQ(o[2], 3 * s);
  EXPECT_DOUBLE_EQ(o[3], 4);  // held at the width, then back
  EXPECT_DOUBLE_EQ(o[4], 4 - s);
  EXPECT_DOUBLE_EQ(o[11], -4);
  EXPECT_DOUBLE_EQ(o[12], -4 + s);
  for (double v : o) {
    EXPECT_LE(v, 4);
    EXPECT_GE(v, -4);
  }
}

TEST_F(ScreenEffectTest, BlinkHidesElevenFramesThenTurnsEveryTen) {
  Define({{8, {10, 10, 0, 0, 0}}});
  StartScreenEffect(run, 1, 0, 0);
  std::string seen;  // H: the backgrounds cover the stage this frame
  for (int i = 0; i < 41; ++i) {
    seen += a().m_nWork2 == 0 ? 'H' : 'S';
    Frame();
  }
  EXPECT_EQ(seen, std::string(11, 'H') + std::string(10, 'S') + std::string(10, 'H') + std::string(10, 'S'));
}

TEST_F(ScreenEffectTest, NumberZeroStopsTheRunningEffect) {
  Define({{4, {10, 0, 640, 15, 0}}});
  StartScreenEffect(run, 1, 0, 1);
  Frame();
  StartScreenEffect(run, 0, 0, 0);
  EXPECT_EQ(a().m_nNumber, 0);
  EXPECT_FALSE(Frame());

  // The set-up clears it too.
  StartScreenEffect(run, 1, 2, 1);
  a().ClearTransitionState();
  EXPECT_EQ(a().m_nNumber, 0);
  EXPECT_EQ(a().m_bRepeat, 0);
  EXPECT_EQ(a().m_bReversedNow, 0);
}

TEST_F(ScreenEffectTest, DamagedEntriesRunInsideTheEditorsRanges) {
  // A running time of 0, a shake of width 0, no bands, no roughness, an
  // unknown kind.
  Define({{2, {0, 0, 0, 0, 0}}, {4, {0, 0, 640, 0, 0}}, {6, {-5, 0, 99999, 0, 0}}, {99, {10, 0, 0, 0, 0}}});
  StartScreenEffect(run, 1, 0, 0);
  EXPECT_EQ(a().m_nParams[0], 1);
  EXPECT_EQ(a().m_nParams[1], 1);
  EXPECT_EQ(a().m_nParams[2], 1);
  EXPECT_EQ(list[1].m_nParams[0], 0);  // the entry itself is left alone
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(std::isfinite(a().m_dOffset));

  StartScreenEffect(run, 2, 1, 0);
  EXPECT_EQ(a().m_nParams[3], 2);
  EXPECT_TRUE(std::isfinite(a().m_dStep));
  EXPECT_DOUBLE_EQ(a().m_dCurrent, 640);
  int frames = 0;
  while (Frame() && frames < 1000) ++frames;
  EXPECT_EQ(frames, 6);  // 640 dots in one tenth

  StartScreenEffect(run, 3, 0, 0);
  EXPECT_EQ(a().m_nParams[0], 1);
  EXPECT_EQ(a().m_nParams[2], 640);
  EXPECT_EQ(a().m_nParams[3], 2);
  EXPECT_EQ(a().m_nParams[4], 1);

  StartScreenEffect(run, 4, 0, 1);
  EXPECT_FALSE(Frame());
}

}  // namespace
