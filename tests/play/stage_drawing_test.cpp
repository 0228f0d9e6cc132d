/*
 * Checks the arithmetic behind drawing a stage with plain numbers, without making a surface or
 * drawing a pixel. Each test builds small data objects by hand, calls a layout, text, level or
 * offset function and compares the result with a value worked out in dots or frames. Most of these
 * calls depend on their arguments alone. The time warning also reads the shared timing counter,
 * and the screen colour reads the global lpDTCon, so those tests set that state first.
 */
#include "play/display/stage_drawing.h"

#include <gtest/gtest.h>

#include "core/timing.h"
#include "platform/gfx/surface_data.h"

namespace {

// The place of an item in the list decides how it is measured: the third one gets a gauge in these
// tests, while the first and fifth get digits. Hidden items therefore stay in the lists as
// placeholders.
cStatusItemData Item(bool shown, bool icon, const char* label, int digits) {
  cStatusItemData d;
  d.m_bShown = shown;
  d.m_bIcon = icon;
  d.m_strLabel = label;
  d.m_nDigits = digits;
  return d;
}

TEST(StatusBar, WidthsAndGapsOfTheShownItems) {
  // Score with a label of 5 and 8 digits, HP with an icon, lives with an icon and 2 digits.
  std::vector<cStatusItemData> items = {Item(true, false, "SCORE", 8), Item(false, false, "", 0),
                                        Item(true, true, "", 0), Item(false, false, "", 0),
                                        Item(true, true, "", 2)};
  const cStatusBarLayout l = LayoutStatusBar(items);
  EXPECT_EQ(l.nShown, 3);
  // A character or digit cell is 16 dots wide, so this is 5 * 16 + 8 * 16 = 208. An icon takes one
  // cell in place of the label: 16 + 50 for the gauge, 16 + 2 * 16 for the lives.
  EXPECT_EQ(l.nWidth[0], 208);
  EXPECT_EQ(l.nWidth[2], 66);
  EXPECT_EQ(l.nWidth[4], 48);
  // Three items have four gaps around them: (638 - 208 - 66 - 48) / 4 = 79. The next x adds the
  // width and one gap, 79 + 208 + 79 = 366.
  EXPECT_EQ(l.nGap, 79);
  EXPECT_EQ(l.nX[0], 79);
  EXPECT_EQ(l.nX[2], 366);
  EXPECT_EQ(l.nX[4], 511);
}

TEST(StatusBar, LabelsCountCharactersNotBytesAndGaugesTakeFifty) {
  // "ＨＰ" is two double-byte characters: 32 dots, then the 50-dot gauge.
  std::vector<cStatusItemData> items = {Item(false, false, "", 0), Item(false, false, "", 0),
                                        Item(true, false, "ＨＰ", 9), Item(false, false, "", 0),
                                        Item(false, false, "", 0)};
  const cStatusBarLayout l = LayoutStatusBar(items);
  // The digit count of 9 adds nothing here, because a gauge takes the place of the digits.
  EXPECT_EQ(l.nWidth[2], 82);
  EXPECT_EQ(l.nGap, (638 - 82) / 2);
}

TEST(StatusBar, DamagedCountsAreBoundedToTheBar) {
  // A damaged System.dat: a digit count of 268435460 (16 times that wraps an
  // int), a negative one, and a label far wider than the bar. Each count is
  // taken as at most the 40 cells of the bar, and never below 0.
  std::string longLabel(200, 'A');
  std::vector<cStatusItemData> items = {Item(true, true, "", 268435460), Item(true, true, "", -7),
                                        Item(true, false, longLabel.c_str(), 0), Item(false, false, "", 0),
                                        Item(true, true, "", 0x7FFFFFFF)};
  const cStatusBarLayout l = LayoutStatusBar(items);
  EXPECT_EQ(l.nShown, 4);
  EXPECT_EQ(l.nWidth[0], 16 + 640);
  EXPECT_EQ(l.nWidth[1], 16);
  EXPECT_EQ(l.nWidth[2], 640 + 50);
  EXPECT_EQ(l.nWidth[4], 16 + 640);
  // The widths add up to 2018, more than the bar, so the gap is -1380 / 5 = -276. It is not held
  // at 0, and the positions still follow from it.
  EXPECT_EQ(l.nGap, (638 - (656 + 16 + 690 + 656)) / 5);
  EXPECT_EQ(l.nX[4], l.nGap + 656 + l.nGap + 16 + l.nGap + 690 + l.nGap);
}

// Five hidden items and an empty list both give a count of 0, so the layout must not count on five
// entries being there.
TEST(StatusBar, NothingShownLeavesNoLayout) {
  std::vector<cStatusItemData> items(5);
  EXPECT_EQ(LayoutStatusBar(items).nShown, 0);
  EXPECT_EQ(LayoutStatusBar({}).nShown, 0);
}

// The label goes before the value when there is no icon. The value 999999 turns into a dash for
// item 4, while item 1 prints it as a number.
TEST(StatusBar, ValueTexts) {
  struct Row {
    int32_t item;
    bool icon;
    const char* label;
    int32_t value;
    const char* text;
  } rows[] = {{4, true, "", 999999, "-"},       {4, false, "x", 999999, "x-"},   {4, true, "", 3, "3"},
              {0, false, "SC", 1200, "SC1200"}, {1, true, "", 999999, "999999"}, {0, true, "", -5, "-5"}};
  for (const Row& r : rows)
    EXPECT_EQ(StatusValueText(r.item, Item(true, r.icon, r.label, 0), r.value), r.text)
        << r.item << " " << r.value;
}

TEST(StatusBar, GaugeFill) {
  EXPECT_EQ(GaugeFillWidth(10, 0), 0);  // a gauge with maximum 0 is empty
  EXPECT_EQ(GaugeFillWidth(5, 10), 25);
  EXPECT_EQ(GaugeFillWidth(10, 10), 50);
  EXPECT_EQ(GaugeFillWidth(-3, 10), 0);
  // The product 2000000000 * 50 is 100000000000, far beyond 32 bits, so the scaling needs a wider
  // type before it divides.
  EXPECT_EQ(GaugeFillWidth(2000000000, 2000000000), 50);  // no 32-bit wrap
}

TEST(TimeDisplay, WarningSoundOnlyInsideTheThresholdAndOnTheSecond) {
  cStageRun run;
  cStageData stage;
  stage.m_bTimeLimit = 1;
  stage.m_nTimeWarning = 20;
  ResetTimingState();
  // The warning also depends on the counter behind EveryNth, which outlives a test. It is put on
  // its second here, so that the checks below depend on the time left and the flags.
  EveryNth(0, 0);
  run.m_nTimeLeft = 15;
  EXPECT_TRUE(TimeWarningDue(run, stage, true));
  EXPECT_FALSE(TimeWarningDue(run, stage, false));
  run.m_nTimeLeft = 21;
  EXPECT_FALSE(TimeWarningDue(run, stage, true));
  run.m_nTimeLeft = 0;
  EXPECT_FALSE(TimeWarningDue(run, stage, true));
  run.m_nTimeLeft = 15;
  EveryNth(1, 60);  // the count-down's counter moved off its second
  EXPECT_FALSE(TimeWarningDue(run, stage, true));
  // The counter goes back on its second as well, so the missing time limit is the one reason left
  // for a false result.
  stage.m_bTimeLimit = 0;
  EveryNth(0, 0);
  EXPECT_FALSE(TimeWarningDue(run, stage, true));
}

// Under Direct3D rules (return requests need an active change).
class ScreenColorTest : public ::testing::Test {
 protected:
  DTCON con;
  // The global points into the fixture itself, so TearDown must clear it before the object goes
  // away.
  void SetUp() override { lpDTCon = &con; }
  void TearDown() override { lpDTCon = nullptr; }
  // The level is read before the change advances, so entry i is the level of frame i. The frame
  // limit stops a change that holds its colour and would never become inactive.
  static std::vector<int32_t> Levels(cScreenColor& c, int frames) {
    std::vector<int32_t> out;
    for (int i = 0; i < frames && c.m_bActive; ++i) {
      out.push_back(ScreenColorLevel(c));
      AdvanceScreenColor(c);
    }
    return out;
  }
};

TEST_F(ScreenColorTest, StrengthFiftyRampsToHalfAndHolds) {
  cScreenColor c;
  const int32_t p[8] = {255, 0, 0, 50, 0, 10, 0, 0};
  c.Set(p);
  // A time of 10 becomes 60 frames, six for each unit. Level 255 shows no colour and 0 shows it
  // fully, so strength 50 ends at 255 - 127.5, cut to 127.
  EXPECT_EQ(c.m_nDuration, 60);
  const auto l = Levels(c, 200);
  ASSERT_EQ(l.size(), 200u);  // never ends by itself
  EXPECT_EQ(l[0], 255);
  EXPECT_EQ(l[30], static_cast<int32_t>(255 - 127.5 * 30 / 60));
  EXPECT_EQ(l[60], 127);
  EXPECT_EQ(l[199], 127);
}

TEST_F(ScreenColorTest, StrengthZeroEndsWhenItsTimeIsOver) {
  cScreenColor c;
  const int32_t p[8] = {0, 0, 0, 0, 0, 1, 0, 0};
  c.Set(p);
  const auto l = Levels(c, 100);
  EXPECT_EQ(l.size(), 7u);  // frames 0..6, ended at the end test of frame 6
  EXPECT_FALSE(c.m_bActive);
}

TEST_F(ScreenColorTest, FlashesRampAndEndAfterTheirCount) {
  cScreenColor c;
  // The last two values ask for flashes and for two of them. Each flash takes frames 0 to 6, seven
  // levels, which makes 14 in all.
  const int32_t p[8] = {255, 255, 255, 100, 0, 1, 1, 2};
  c.Set(p);
  const auto l = Levels(c, 100);
  ASSERT_EQ(l.size(), 14u);
  EXPECT_EQ(l[0], 255);
  EXPECT_EQ(l[3], static_cast<int32_t>(255 - 255.0 * 3 / 6));
  EXPECT_EQ(l[6], 255);  // the end frame of a flash shows no colour
  EXPECT_EQ(l[7], 255);
  EXPECT_EQ(c.m_nFlashDone, 2);
}

TEST_F(ScreenColorTest, AReturnWithoutAnActiveChangeIsIgnored) {
  cScreenColor c;
  // The fifth value marks a return. With nothing active there is no level to fade from, so the
  // previous level stays at 255.
  const int32_t back[8] = {0, 0, 0, 0, 1, 1, 0, 0};
  c.Set(back);
  EXPECT_FALSE(c.m_bActive);
  EXPECT_EQ(c.m_nPrevLevel, 255);
}

TEST_F(ScreenColorTest, AReturnFadesFromThePreviousLevelWithThePreviousColour) {
  cScreenColor c;
  const int32_t on[8] = {10, 20, 30, 50, 0, 1, 0, 0};
  c.Set(on);
  Levels(c, 10);
  ASSERT_TRUE(c.m_bActive);
  // Levels passes the level on without storing it in the object, so it is stored here for the
  // return to start from. Ten frames are past the six-frame ramp, which makes it the held 127.
  c.m_nLevel = ScreenColorLevel(c);
  const int32_t back[8] = {0, 0, 0, 0, 1, 1, 0, 0};
  c.Set(back);
  EXPECT_EQ(c.m_Colour[2], 30);
  const auto l = Levels(c, 100);
  EXPECT_EQ(l.front(), 127);
  EXPECT_EQ(l.back(), 255);
  EXPECT_FALSE(c.m_bActive);
}

TEST(Backgrounds, SourcePositionsOfFollowingAndAutomaticLayers) {
  cBackgroundData bg;
  bg.m_dSpeedX = 0.5;
  bg.m_dSpeedY = 0.5;
  // X is taken to the nearest dot before the factor, Y is truncated.
  EXPECT_EQ(BackgroundSourceX(bg, 420.6, 10), static_cast<int32_t>((421 - 320) * 0.5));
  EXPECT_EQ(BackgroundSourceY(bg, 420.6, 10), static_cast<int32_t>((420 - 320) * 0.5));
  EXPECT_EQ(BackgroundSourceX(bg, 300.0, 10), -10);  // toward zero
  bg.m_bAutoX = 1;
  bg.m_dOffsetX = 7.5;
  // An automatic layer adds its offset and leaves the speed factor out: 420 - 320 + 7.5 = 107.5,
  // cut to 107.
  EXPECT_EQ(BackgroundSourceX(bg, 420.0, 10), 107);
}

TEST(Backgrounds, AutomaticOffsetsWrapOncePerFrame) {
  // The speed is subtracted, then the size is added below 0 or taken off past the end: 1 - 3 = -2
  // becomes 98, and 99 + 3 = 102 becomes 2.
  EXPECT_DOUBLE_EQ(WrapOffset(1.0, 3.0, 100), 98.0);
  EXPECT_DOUBLE_EQ(WrapOffset(99.0, -3.0, 100), 2.0);
  EXPECT_DOUBLE_EQ(WrapOffset(50.0, 2.0, 100), 48.0);
  EXPECT_DOUBLE_EQ(WrapOffset(5.0, 250.0, 100), -145.0);  // one wrap only
  EXPECT_DOUBLE_EQ(WrapOffset(5.0, 10.0, 0), -5.0);       // no picture: no wrap
}

TEST(DedicatedPictures, SurfaceNumbersOfEachSet) {
  // Character and effect sets have no surfaces for entry 0, so the index is 4 * (n - 1) or 2 * (n
  // - 1). Swords start at entry 0 with 4 * n.
  EXPECT_EQ(CharaExcSurfaceIndex(1), 0);
  EXPECT_EQ(CharaExcSurfaceIndex(3), 8);
  EXPECT_EQ(SwordSurfaceIndex(0), 0);
  EXPECT_EQ(SwordSurfaceIndex(2), 8);
  EXPECT_EQ(EffectSurfaceIndex(1), 0);
  EXPECT_EQ(EffectSurfaceIndex(4), 6);
}

}  // namespace
