// The code language: the evaluator on a small environment of its own (the
// rewriting, the tokens, the reduction, the errors), then texts run for
// characters of a stage (what the names stand for, ranges, side effects).
#include "flows/code/code_eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/checked.h"
#include "core/random.h"
#include "flows/code/execute_code.h"
#include "os/message_box.h"
#include "status_fixture.h"

namespace {

// Common variables 0..255, stage variables 0..254; one character ("my",
// also "pl") with hp 0..100 and z 0..7 (one byte); a target only when asked.
class FakeEnv : public cCodeEnv {
 public:
  std::vector<int32_t> c = std::vector<int32_t>(256, 0);
  std::vector<int32_t> s = std::vector<int32_t>(255, 0);
  int32_t hp = 50;
  int32_t z = 3;
  bool hasTarget = false;
  int32_t draws = 0;
  int32_t badIndexes = 0;
  std::vector<std::string> boxes;
  std::vector<std::string> debugBoxes;
  std::vector<std::string> logs;

  bool ResolveOwner(int32_t object, int32_t& owner) override {
    if (object == kCodeObjectTarget && !hasTarget) return false;
    owner = object == kCodeObjectSystem ? -1 : 0;
    return true;
  }
  void ResolveVariable(cCodeToken& t) override {
    std::vector<int32_t>& v = t.m_nOwner == 0 ? c : s;
    if (static_cast<uint32_t>(t.m_nIndex) >= v.size()) {
      ++badIndexes;
      t.m_nIndex = 0;
    }
    t.m_nValue = v[static_cast<size_t>(t.m_nIndex)];
  }
  void ResolveCharaStatus(cCodeToken& t) override {
    const bool isZ = g_CodeCharaStatuses[static_cast<size_t>(t.m_nIndex)] == "z";
    t.m_nValue = isZ ? z : hp;
    t.m_nMin = 0;
    t.m_nMax = isZ ? 7 : 100;
    t.m_nWidth = isZ ? 1 : 4;
  }
  void ResolveSystemStatus(cCodeToken& t) override { t.m_nValue = 0; }
  void Write(const cCodeToken& t, int32_t v) override {
    if (t.m_nKind == kCodeVariable) (t.m_nOwner == 0 ? c : s)[static_cast<size_t>(t.m_nIndex)] = v;
    if (t.m_nKind == kCodeCharaStatus) (t.m_nWidth == 1 ? z : hp) = v;
  }
  int32_t Random(int32_t lo, int32_t hi) override {
    ++draws;
    return RandRange(lo, hi);
  }
  void ErrorBox(const std::string& text) override { boxes.push_back(text); }
  void DebugErrorBox(const std::string& text) override { debugBoxes.push_back(text); }
  void BadIndex(int32_t, int32_t) override { ++badIndexes; }
  void Log(const std::string& text) override { logs.push_back(text); }
};

struct EvalRow {
  std::string text;
  int32_t value;  // of EvaluateCode
  int32_t c1;     // C1 afterwards; it starts at 10
  int32_t c2;     // C2 afterwards; it starts at 0
  int32_t error;
  std::string box;  // the one error box, or none
  int32_t badIndexes = 0;
};

int32_t Evaluate(FakeEnv& env, const std::string& text) {
  env.c[1] = 10;
  g_bCodeError = 0;
  return EvaluateCode(text, env);
}

TEST(CodeEvalTest, TextsEvaluateByBlanksPrecedenceAndTheirOwnQuirks) {
  const std::string deep = "C1 = " + std::string(300, '(') + "1" + std::string(300, ')');
  const std::string tooLong = std::string(kMaxCodeLength, ' ') + "C1 = 1";
  const std::vector<EvalRow> rows = {
      {"C1 = C1 + 1", 11, 11, 0, 0, ""},
      {"C1=C1+1", 10, 10, 0, 0, ""},  // one word: the variable itself
      {"C1 = 1 + 2 + 3", 6, 6, 0, 0, ""},
      {"C1 = 2 * 3 + 4", 10, 10, 0, 0, ""},
      {"C1 = 2 + 3 * 4", 14, 14, 0, 0, ""},
      {"C1 = 10 - 2 - 3", 5, 5, 0, 0, ""},  // left to right
      {"C1 = ( 2 + 3 ) * 4", 20, 20, 0, 0, ""},
      {"C1 = ( 1 + 2 )*3", 3, 3, 0, 0, ""},  // the word "3*3"
      {"C1 = 4*(2 + 3)", 7, 7, 0, 0, ""},    // words "4*(2" and "3)"
      {"C1 = 1.5", 5, 5, 0, 0, ""},          // a prefix after a token is dropped
      {"C1 = abc.5", 5, 5, 0, 0, ""},
      {"1.5", 0, 10, 0, 1, "オブジェクト \"1.\" が認識できません！"},
      {"abc.hp = 1", 0, 10, 0, 1, "オブジェクト \"abc.\" が認識できません！"},
      {"C1 = abc.hp", 50, 50, 0, 0, ""},
      {"C1 = - 5", -5, 10, 0, 0, ""},      // "-" takes "=" (0) and 5
      {"C1 = 2 * * 3", 0, 0, 0, 0, ""},    // "*" takes the other "*" (0)
      {"C1 = C2 = 3", 3, 0, 0, 1, ""},     // the second "=" has nothing to write to
      {"C1 = 5\nC2 = 6", 6, 5, 0, 1, ""},  // a line break is no blank
      {"C1 = 7 / 0", 0, 10, 0, 1, "0除算が行われました！(C1 = 7 / 0)"},
      {"C1 = ( 7 / 0 )", 0, 0, 0, 1, "0除算が行われました！( 7 / 0 )"},
      {"C1 = ( 7 % 0 ) + C2 = 2", 2, 0, 0, 1, "0除算が行われました！( 7 % 0 )"},
      {"C1 = (1 + 2", 0, 10, 0, 1, "\")\"が見つかりません！"},
      {"C1 = rand(1)", 0, 10, 0, 1, "関数 rand の引数が不正です！"},
      {"C1 = ( rand(1,2,3) )", 0, 0, 0, 1, "関数 rand の引数が不正です！"},
      {"C2 = 9 C1", 9, 10, 9, 0, ""},  // the result is the last value made
      // No trap and no overflow; assignments clamp, arithmetic wraps.
      {"C1 = -2147483648 / -1", -999999, -999999, 0, 0, ""},
      {"C2 = -2147483648 % -1", 0, 10, 0, 0, ""},
      {"C1 = ( -2147483647 - 1 ) / -1", -999999, -999999, 0, 0, ""},
      {"2147483647 + 1", INT_MIN, 10, 0, 0, ""},
      {"65536 * 65536", 0, 10, 0, 0, ""},
      // Numbers past 32 bits saturate.
      {"99999999999 - 1", INT_MAX - 1, 10, 0, 0, ""},
      {"-99999999999", INT_MIN, 10, 0, 0, ""},
      {"C1 = 12abc", 12, 12, 0, 0, ""},
      // An operator at either end of the token list: a bad index, nothing written.
      {"= 5", 0, 10, 0, 1, "", 1},
      {"C1 =", 0, 10, 0, 1, "", 1},
      {"5 +", 0, 10, 0, 1, "", 1},
      {"C256 = 1", 1, 10, 0, 0, "", 1},  // variable 0 stands in
      // Hostile nesting and length are refused, not run.
      {deep, 0, 0, 0, 1, ""},
      {tooLong, 0, 10, 0, 1, ""},
  };
  for (const EvalRow& row : rows) {
    SCOPED_TRACE(row.text.size() > 80 ? row.text.substr(0, 80) + "..." : row.text);
    FakeEnv env;
    EXPECT_EQ(Evaluate(env, row.text), row.value);
    EXPECT_EQ(env.c[1], row.c1);
    EXPECT_EQ(env.c[2], row.c2);
    EXPECT_EQ(g_bCodeError, row.error);
    EXPECT_EQ(env.boxes, row.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.box});
    EXPECT_EQ(env.badIndexes, row.badIndexes);
    EXPECT_EQ(env.draws, 0);
  }
}

TEST(CodeEvalTest, StatusesNeedAnOwnerAndKeepTheirRange) {
  struct Row {
    std::string text;
    bool target;
    int32_t hp;
    int32_t z;
    int32_t error;
    size_t debugBoxes;
  };
  const std::vector<Row> rows = {
      {"z = 12", false, 50, 7, 0, 0},     {"my.hp = -5", false, 0, 3, 0, 0},
      {"tg.hp = 1", false, 50, 3, 1, 0},  // no target: stops without a message
      {"tg.5", false, 50, 3, 1, 0},       {"tg.hp = 1", true, 1, 3, 0, 0},
      {"sys.hp = 1", false, 50, 3, 1, 1},  // no character: a debug box only
      {"pl.z = 0", false, 50, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    FakeEnv env;
    env.hasTarget = row.target;
    Evaluate(env, row.text);
    EXPECT_EQ(env.hp, row.hp);
    EXPECT_EQ(env.z, row.z);
    EXPECT_EQ(g_bCodeError, row.error);
    EXPECT_TRUE(env.boxes.empty());
    EXPECT_EQ(env.debugBoxes.size(), row.debugBoxes);
  }
}

TEST(CodeEvalTest, RandDrawsOncePerCallLeftToRightOverItsWholeRange) {
  struct Row {
    std::string text;
    int32_t draws;
    std::function<int64_t()> expected;  // C1, drawn from the same seed
    int32_t c2;
  };
  const std::vector<Row> rows = {
      {"C1 = rand(1,6)", 1, [] { return RandRange(1, 6); }, 0},
      {"C1 = rand(6,1)", 1, [] { return RandRange(1, 6); }, 0},
      {"C1 = rand(1,,6)", 1, [] { return RandRange(1, 6); }, 0},
      {"C1 = rand(C2 = 4, 4)", 1, [] { return RandRange(4, 4); }, 4},
      {"C1 = rand(1,6) * 10 + rand(10,20)", 2,
       [] {
         const int64_t a = RandRange(1, 6);
         return a * 10 + RandRange(10, 20);
       },
       0},
      {"C1 = rand(rand(1,3),9)", 2, [] { return RandRange(RandRange(1, 3), 9); }, 0},
      {"C1 = ra(nd(1,6))", 1, [] { return RandRange(1, 6); }, 0},  // the name grows over passed parentheses
      {"C1 = rand(-2147483648,2147483647)", 1, [] { return RandRange(INT_MIN, INT_MAX); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    SeedRandom(1234);
    const int64_t expected = std::clamp<int64_t>(row.expected(), -999999, 999999);
    const uint32_t after = RandomState();

    SeedRandom(1234);
    FakeEnv env;
    Evaluate(env, row.text);
    EXPECT_EQ(g_bCodeError, 0);
    EXPECT_EQ(env.draws, row.draws);
    EXPECT_EQ(RandomState(), after);
    EXPECT_EQ(env.c[1], expected);
    EXPECT_EQ(env.c[2], row.c2);
  }
}

// Texts run for the characters of a stage.
class ExecuteCodeTest : public kvtest::StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    g_SaveData.m_Variables.assign(256, 0);
    os::SetMessageBoxProvider(&boxes);
  }
  void TearDown() override {
    os::SetMessageBoxProvider(nullptr);
    StatusTest::TearDown();
  }
  int32_t Run(const std::string& text) { return ExecuteCode(text, &self); }
  os::RecordingMessageBoxProvider boxes;
};

TEST_F(ExecuteCodeTest, NamesReachTheVariablesAndStatusesOfTheStage) {
  self.m_pTarget = &target;
  g_SaveData.m_nLives = 3;
  EXPECT_EQ(Run("C1 = 5 S3 = 7 v2 = 8 pl.v1 = 9 tg.v8 = -1 z = 12 imp = -30 cid = 300 mark = 500 stop = 7"),
            1);
  EXPECT_EQ(g_SaveData.m_Variables[1], 5);
  EXPECT_EQ(run.m_StageVars[3], 7);
  EXPECT_EQ(self.m_Vars[2], 8);
  EXPECT_EQ(g_Players[0].m_Vars[1], 9);
  EXPECT_EQ(target.m_Vars[8], -1);
  EXPECT_EQ(self.m_CharaData.m_nGroup11Value, 7);
  EXPECT_EQ(self.m_CharaData.m_nImpact, -20);
  EXPECT_EQ(self.m_CharaData.m_nGroup6Value, 99);
  EXPECT_EQ(self.m_CharaData.m_nOverlayChip, 119);
  EXPECT_EQ(self.m_CharaData.m_nSpeed, 7);

  EXPECT_EQ(Run("life = 5 score = -3 time = 5000 scrlx = 900"), 1);
  EXPECT_EQ(g_SaveData.m_nLives, 5);
  EXPECT_EQ(g_SaveData.m_nStageScore, 0);
  EXPECT_EQ(run.m_nTimeLeft, 999);
  EXPECT_EQ(g_StageData.m_nAutoScrollSpeedX, 480);

  // Unlimited lives read 0 and stay unlimited.
  g_SaveData.m_nLives = kUnlimitedLives;
  EXPECT_EQ(Run("C2 = life life = 5"), 1);
  EXPECT_EQ(g_SaveData.m_Variables[2], 0);
  EXPECT_EQ(g_SaveData.m_nLives, kUnlimitedLives);
}

TEST_F(ExecuteCodeTest, HitPointsDeathsAndGauges) {
  // Its own HP to 0: no death check (the character's own pass sees it).
  EXPECT_EQ(Run("hp = 0"), 1);
  EXPECT_EQ(self.m_nHp, 0);
  EXPECT_EQ(run.m_bCheckDeaths, 0);
  EXPECT_GT(self.m_HpGauge.m_nTimer, 0);

  self.m_pTarget = &target;
  EXPECT_EQ(Run("tg.hp = tg.hp - 500"), 1);  // within 0..max
  EXPECT_EQ(target.m_nHp, 0);
  EXPECT_EQ(run.m_bCheckDeaths, 1);
  EXPECT_EQ(target.m_HpGauge.m_nTimer, 0);  // only the running character's gauges

  // A new maximum lifts 0 HP to 1.
  EXPECT_EQ(Run("my.mhp = 10"), 1);
  EXPECT_EQ(self.m_CharaData.m_nHitPoints, 10);
  EXPECT_EQ(self.m_nHp, 1);

  // An error shows no gauge, though the change stays.
  self.m_HpGauge = {};
  EXPECT_EQ(Run("hp = 5 C1 = 1 / 0"), 0);
  EXPECT_EQ(self.m_nHp, 1);  // the division fails before any "=" is reduced
  EXPECT_EQ(Run("hp = ( 5 ) + ( 1 / 0 )"), 0);
  EXPECT_EQ(self.m_nHp, 5);
  EXPECT_EQ(self.m_HpGauge.m_nTimer, 0);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].text, "0除算が行われました！( 1 / 0 )");
  EXPECT_EQ(boxes.Boxes()[1].caption, "エラー");
}

TEST_F(ExecuteCodeTest, FailuresReportZeroAndBadNumbersAreIndexErrors) {
  EXPECT_EQ(Run("tg.hp = 1"), 0);   // no target
  EXPECT_EQ(Run("sys.hp = 1"), 0);  // the debug box stays hidden
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(self.m_nHp, 100);

  cBadIndexTrap trap;
  EXPECT_EQ(Run("C256 = 4"), 1);
  EXPECT_EQ(trap.Count(), 1);
  EXPECT_EQ(g_SaveData.m_Variables[0], 4);  // variable 0 stood in until the close
  EXPECT_EQ(Run("C1 ="), 0);
  EXPECT_EQ(trap.Count(), 2);
  EXPECT_EQ(g_SaveData.m_Variables[1], 0);
}

}  // namespace
