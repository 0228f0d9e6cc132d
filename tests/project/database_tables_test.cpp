// The effect vocabulary that the loaders read, and the prepared effect
// animations made from the entries.
#include <gtest/gtest.h>

#include <string>

#include "project/chara_effect_data.h"
#include "project/effect_anim.h"
#include "project/effect_param_defs.h"
#include "project/scr_effect_data.h"

namespace {

// ------------------------------------------------------------- parameter tables

TEST(EffectParamDefs, TablesHoldEveryKindAndAnEmptyRowZero) {
  // Five parameters for each kind, with kind 0 as a row of its own: 16 character kinds and 13
  // screen kinds remain.
  EXPECT_EQ(g_CharaEffectParamDefs.size(), 17u * 5u);
  EXPECT_EQ(g_ScrEffectParamDefs.size(), 14u * 5u);
  ASSERT_EQ(g_CharaEffectNames.size(), 17u);
  ASSERT_EQ(g_CharaEffectNotes.size(), 17u);
  ASSERT_EQ(g_ScrEffectNames.size(), 14u);
  ASSERT_EQ(g_ScrEffectNotes.size(), 14u);
  EXPECT_EQ(g_CharaEffectNames[0], "破裂");
  EXPECT_EQ(g_CharaEffectNames[15], "ぼかし");
  // In the name lists the empty element is the last one, while in the parameter tables it is row
  // 0. Names thus run one behind the kinds: the screen effect "移動" is kind 1 but stands at index
  // 0.
  EXPECT_EQ(g_CharaEffectNames[16], "");
  EXPECT_EQ(g_ScrEffectNames[0], "移動");
  EXPECT_EQ(g_ScrEffectNames[12], "モザイク");
  EXPECT_EQ(g_ScrEffectNames[13], "");
  EXPECT_EQ(g_CharaEffectNotes[11], "Direct3D有効時：遅過ぎ\nDirect3D無効時：遅い");
  EXPECT_EQ(g_ScrEffectNotes[8], "Direct3D有効時：\nDirect3D無効時：遅い");
  for (int p = 0; p < 5; ++p) {
    // Collecting addresses lets one loop check both tables; it works because the lookups return
    // references.
    for (const cEffectParamDef* d : {&CharaEffectParamDef(0, p), &ScrEffectParamDef(0, p)}) {
      EXPECT_EQ(d->m_sLabel, "");
      EXPECT_EQ(d->m_nMin, 0);
      EXPECT_EQ(d->m_nMax, 0);
      EXPECT_EQ(d->m_nDefault, 0);
    }
  }
}

// One expected row of either table; `screen` chooses which. The limits are 16-bit like those in
// the table, so negative minimums are compared with their sign.
struct DefCase {
  bool screen;
  int kind, param;
  const char* label;
  int16_t minimum, maximum, def;
  // GoogleTest finds this function by argument-dependent lookup and uses it to name the case in
  // its output; otherwise it would print the raw bytes of the struct.
  friend void PrintTo(const DefCase& c, std::ostream* os) {
    *os << (c.screen ? "screen" : "chara") << " kind " << c.kind << " p" << c.param;
  }
};

class EffectParamDefTest : public ::testing::TestWithParam<DefCase> {};

TEST_P(EffectParamDefTest, RowHoldsItsDefinition) {
  const DefCase& c = GetParam();
  // Has to be a reference, since its address is compared below and a copy would have another. Kind
  // 4, parameter 4 must be element 24.
  const cEffectParamDef& d =
      c.screen ? ScrEffectParamDef(c.kind, c.param) : CharaEffectParamDef(c.kind, c.param);
  const auto& table = c.screen ? g_ScrEffectParamDefs : g_CharaEffectParamDefs;
  // The lookup and the flat index 5k + p name the same row.
  EXPECT_EQ(&d, &table[static_cast<size_t>(5 * c.kind + c.param)]);
  EXPECT_EQ(d.m_sLabel, c.label);
  EXPECT_EQ(d.m_nMin, c.minimum);
  EXPECT_EQ(d.m_nMax, c.maximum);
  EXPECT_EQ(d.m_nDefault, c.def);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EffectParamDefTest,
    ::testing::Values(
        // The defaults the old-file upgrade reads.
        DefCase{false, 4, 4, "波の粗さ(dot)", 1, 4, 2}, DefCase{false, 5, 4, "波の粗さ(dot)", 1, 4, 2},
        DefCase{false, 10, 3, "円の粗さ(dot)", 1, 4, 2}, DefCase{true, 6, 4, "波の粗さ(dot)", 1, 48, 8},
        DefCase{true, 7, 4, "波の粗さ(dot)", 1, 64, 10}, DefCase{true, 10, 3, "円の粗さ(dot)", 1, 48, 8},
        // Running times: 5 tenths for the quick character kinds, else 10.
        DefCase{false, 1, 0, "実行時間(1/10s)", 1, 9999, 5},
        DefCase{false, 10, 0, "実行時間(1/10s)", 1, 9999, 5},
        DefCase{false, 6, 0, "実行時間(1/10s)", 1, 9999, 10},
        DefCase{false, 16, 0, "実行時間(1/10s)", 1, 9999, 10},
        DefCase{true, 13, 0, "実行時間(1/10s)", 1, 9999, 10},
        // Negative minimums stay negative 16-bit values.
        DefCase{false, 12, 3, "ズレX(dot)", -16, 16, 0}, DefCase{true, 1, 1, "開始座標X(dot)", -640, 640, 0},
        DefCase{true, 12, 4, "ズレY(dot)", -240, 240, 0}, DefCase{true, 11, 2, "終了幅(dot)", 0, 6400, 1280},
        DefCase{false, 14, 1, "点滅間隔(1/60s)", 1, 9999, 9999}, DefCase{false, 13, 3, "色", 16, 207, 16},
        DefCase{false, 9, 2, "終了位置(dot)", 0, 9999, 256}, DefCase{true, 5, 3, "分割数", 2, 320, 20},
        // Columns a kind does not have.
        DefCase{false, 6, 2, "", 0, 0, 0}, DefCase{false, 13, 4, "", 0, 0, 0},
        DefCase{true, 8, 1, "点滅間隔(1/60s)", 1, 9999, 10}, DefCase{true, 9, 3, "", 0, 0, 0}));

TEST(EffectParamDefs, LookupsOutsideTheTablesGiveAnEmptyDefinition) {
  // Kind and parameter need separate checks: kind 1 with parameter 5 gives flat index 10, which is
  // inside the table but belongs to kind 2, and parameter -1 would give index 4 in row 0.
  for (auto [kind, param] : {std::pair{17, 0}, std::pair{-1, 0}, std::pair{1, 5}, std::pair{1, -1}}) {
    EXPECT_EQ(CharaEffectParamDef(kind, param).m_sLabel, "");
    EXPECT_EQ(CharaEffectParamDef(kind, param).m_nDefault, 0);
  }
  EXPECT_EQ(ScrEffectParamDef(14, 0).m_nMax, 0);
  EXPECT_EQ(ScrEffectParamDef(13, 2).m_nDefault, 60);
}

// ------------------------------------------------------------- preparation

template <typename E>
E Entry(int32_t kind, int32_t p0, int32_t p1, int32_t p2, int32_t p3 = 0, int32_t p4 = 0) {
  // The parameters left out by a test are written as 0, so nothing of the entry's own defaults
  // remains in them.
  E e;
  e.m_nKind = kind;
  int32_t p[5] = {p0, p1, p2, p3, p4};
  for (int i = 0; i < 5; ++i) e.m_nParams[i] = p[i];
  return e;
}

TEST(CharaEffectPrepare, ForwardRampsFromP1ToP2OverTheRunningTime) {
  auto e = Entry<cCharaEffectData>(11, 10, 32, 64);
  cCharaEffectAnim a;
  a.Prepare(3, e, 0);
  EXPECT_EQ(a.m_nNumber, 3);
  // Prepare keeps a pointer to the entry, so the entry must outlive the animation.
  EXPECT_EQ(a.m_pDef, &e);
  EXPECT_EQ(a.m_nDuration, 10);
  EXPECT_EQ(a.m_nStart, 32);
  EXPECT_EQ(a.m_nEnd, 64);
  EXPECT_EQ(a.m_dCurrent, 32.0);
  // The running time is in tenths of a second and the step is per sixtieth: 10 tenths are 60
  // steps, and the way from 32 to 64 is 32.
  EXPECT_EQ(a.m_dStep, 32.0 / 60.0);
  EXPECT_EQ(e.m_nParams[1], 32);  // the forward entry is left as it is
}

TEST(CharaEffectPrepare, ReverseExchangesTheEndsInTheCopyItself) {
  auto e = Entry<cCharaEffectData>(11, 10, 32, 64);
  cCharaEffectAnim a;
  a.Prepare(1, e, 1);
  EXPECT_EQ(a.m_nStart, 64);
  EXPECT_EQ(a.m_nEnd, 32);
  EXPECT_EQ(a.m_dCurrent, 64.0);
  // The step is a size without direction: it stays positive although the value now runs from 64
  // down to 32.
  EXPECT_EQ(a.m_dStep, 32.0 / 60.0);
  // The exchange is made in the entry itself, so preparing the same entry in reverse again would
  // turn it back.
  EXPECT_EQ(e.m_nParams[1], 64);
  EXPECT_EQ(e.m_nParams[2], 32);
}

TEST(CharaEffectPrepare, KindCases) {
  struct Row {
    int32_t kind, p0, p1, p2;
    int32_t direction;
    int32_t start, end;
    double current, step;
  };
  // With equal ends there is no distance to divide, so the step is 1/6, which adds up to 1 per
  // tenth of a second. The blinking kinds use the same step from 0 to p0: 12 tenths take 72 steps.
  // The last two rows cover 32 in 5 tenths, or 30 steps.
  const Row rows[] = {
      // Blinking kinds count up to the running time and never swap.
      {6, 12, 2, 0, 1, 0, 12, 0.0, 1.0 / 6.0},
      {14, 20, 9999, 0, 1, 0, 20, 0.0, 1.0 / 6.0},
      // Equal ends hold for the running time.
      {1, 5, 16, 16, 0, 16, 16, 16.0, 1.0 / 6.0},
      {13, 10, 2, 2, 1, 2, 2, 2.0, 1.0 / 6.0},
      {10, 5, 32, 0, 0, 32, 0, 32.0, 32.0 / 30.0},
      {4, 5, 0, 32, 1, 32, 0, 32.0, 32.0 / 30.0},
  };
  for (const Row& r : rows) {
    auto e = Entry<cCharaEffectData>(r.kind, r.p0, r.p1, r.p2);
    cCharaEffectAnim a;
    // Left over from an earlier use on purpose: an animation may be prepared again, and old
    // counters must not carry over.
    a.m_nWork1 = 99;
    a.m_dHoldCounter = 5.0;
    a.Prepare(2, e, r.direction);
    EXPECT_EQ(a.m_nStart, r.start) << r.kind;
    EXPECT_EQ(a.m_nEnd, r.end) << r.kind;
    EXPECT_EQ(a.m_dCurrent, r.current) << r.kind;
    EXPECT_DOUBLE_EQ(a.m_dStep, r.step) << r.kind;
    if (r.kind == 4 || r.kind == 6 || r.kind == 14) {
      EXPECT_EQ(a.m_nWork1, 0) << r.kind;
    }
    if (r.start == r.end) {
      EXPECT_EQ(a.m_dHoldCounter, 0.0) << r.kind;
    }
  }
}

TEST(CharaEffectPrepare, ZeroRunningTimeGivesAStepThatEndsAtOnce) {
  auto e = Entry<cCharaEffectData>(1, 0, 0, 32);
  cCharaEffectAnim a;
  a.Prepare(1, e, 0);
  // The step must exceed the whole distance of 32, so the first one already passes the end.
  EXPECT_GT(a.m_dStep, 32.0);  // no trap, no endless effect
}

TEST(ScreenEffectPrepare, KindCases) {
  struct Row {
    int32_t kind, p0, p1, p2, p3, p4;
    int32_t direction;
    double current, step;
    int32_t hold;
  };
  // Equal ends set the hold flag for kind 11, but kinds 2 and 8 count from 0 without it even when
  // p1 equals p2. Kind 1 also counts from 0, because its parameters are points and not the ends of
  // a ramp.
  const Row rows[] = {
      {4, 10, 0, 640, 15, 0, 0, 0.0, 640.0 / 60.0, 0}, {4, 10, 0, 640, 15, 0, 1, 640.0, 640.0 / 60.0, 0},
      {6, 10, 0, 640, 4, 8, 0, 0.0, 640.0 / 60.0, 0},  {11, 10, 640, 640, 0, 0, 0, 640.0, 1.0 / 6.0, 1},
      {2, 10, 4, 4, 0, 0, 0, 0.0, 1.0 / 6.0, 0},       {8, 10, 10, 10, 0, 0, 1, 0.0, 1.0 / 6.0, 0},
      {1, 10, 0, 0, 640, 0, 0, 0.0, 1.0 / 6.0, 0},
  };
  for (const Row& r : rows) {
    auto e = Entry<cScrEffectData>(r.kind, r.p0, r.p1, r.p2, r.p3, r.p4);
    cScreenEffectAnim a;
    // Set to 1 first, so the rows expecting 0 show that Prepare clears the flag and does not just
    // leave it alone.
    a.m_bHold = 1;
    a.m_nWork1 = 99;
    a.m_dOffset = 3.0;
    a.Prepare(4, e, r.direction);
    EXPECT_EQ(a.m_nNumber, 4);
    EXPECT_EQ(a.m_pDef, &e);
    EXPECT_EQ(a.m_dCurrent, r.current) << r.kind;
    EXPECT_DOUBLE_EQ(a.m_dStep, r.step) << r.kind;
    EXPECT_EQ(a.m_bHold, r.hold) << r.kind;
    if (r.hold) {
      EXPECT_EQ(a.m_nDuration, r.p0);
    }
    if (r.kind == 6 || r.kind == 2 || r.kind == 8) {
      EXPECT_EQ(a.m_nWork1, 0) << r.kind;
    }
    if (r.kind == 2) {
      EXPECT_EQ(a.m_dOffset, 0.0);
    }
  }
}

TEST(ScreenEffectPrepare, ReverseMoveExchangesStartAndEndPoints) {
  auto e = Entry<cScrEffectData>(1, 10, 1, 2, 640, 4);
  cScreenEffectAnim a;
  a.Prepare(1, e, 1);
  // The parameters are two points, p1 with p2 and p3 with p4, so the pairs change places as a
  // whole: (1, 2) and (640, 4) become (640, 4) and (1, 2). The work values then take the new
  // starting point.
  EXPECT_EQ(e.m_nParams[1], 640);
  EXPECT_EQ(e.m_nParams[2], 4);
  EXPECT_EQ(e.m_nParams[3], 1);
  EXPECT_EQ(e.m_nParams[4], 2);
  EXPECT_EQ(a.m_nWork1, 640);
  EXPECT_EQ(a.m_nWork2, 4);
  // A new entry is needed, since the reverse call above has already exchanged the points in the
  // first one.
  auto f = Entry<cScrEffectData>(1, 10, 1, 2, 640, 4);
  a.Prepare(1, f, 0);
  EXPECT_EQ(a.m_nWork1, 1);
  EXPECT_EQ(f.m_nParams[3], 640);
}

}  // namespace
