// The harness's count of the kinds a run reached: a command list of known
// kinds run through the real dispatch gives exactly those kinds.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../play/screen_effect_entries.h"
#include "flows/commands/command_tables.h"
#include "flows/flow_instance.h"
#include "flows/flow_owner.h"
#include "play/objects/chara_base.h"
#include "play/objects/player.h"
#include "play/play_context.h"
#include "play/stage_run.h"
#include "project/chara_effect_data.h"
#include "project/command_data.h"
#include "project/effect_anim.h"
#include "shell/harness/coverage.h"
#include "support/recording_play_host.h"

namespace {

using Kinds = std::set<int32_t>;

// Gives the real dispatch a context whose host is the recording one.
class CoverageContext : public cPlayContext {
 public:
  cPlayHost& Host() override { return m_Host; }
  RecordingPlayHost m_Host;
};

class CoverageChara : public cCharaBase {
 public:
  // Sets the context by hand, as the effect routines run on this character without a stage having
  // set it up.
  explicit CoverageChara(cPlayContext& context) { m_pContext = &context; }
};

// Stands in for the routines that need a whole stage; the effect routines
// stay real, as the counts read back what they start.
int32_t StandIn(cPlayContext&, cCharaBase*, cCommandInstance*) { return 0; }
int32_t ItemStandIn(cPlayContext&, cCharaBase*, cCommandData*) { return 0; }

// Fills the parameters up to eight with zeros, so {1} becomes 1 and seven zeros and a routine can
// read a later parameter than the test gave. A longer list would be cut to eight.
cCommandData Command(int32_t category, int32_t kind, std::vector<int32_t> params = {}) {
  cCommandData c;
  c.m_nCategory = static_cast<uint8_t>(category);
  c.m_nKind = static_cast<uint8_t>(kind);
  c.m_Params = std::move(params);
  c.m_Params.resize(8, 0);
  return c;
}

// A plain Command(0, kCmdShot) has no m_pShot; this one adds the definition from which formation
// and movement are counted.
cCommandData Shot(int32_t formation, int32_t movement) {
  cCommandData c = Command(0, kCmdShot);
  c.m_pShot = std::make_shared<cEdShot>();
  c.m_pShot->m_nFormation = static_cast<int8_t>(formation);
  c.m_pShot->m_nMoveKind = static_cast<int8_t>(movement);
  return c;
}

class HarnessCoverageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t k = 0; k < kFlowCommandKindCount; ++k)
      if (k != kCmdCharaEffect && k != kCmdScreenEffect) g_CommandExecutors[static_cast<size_t>(k)] = StandIn;
    for (int32_t k = 0; k < kItemCommandKindCount; ++k)
      if (k != kItemCmdCharaEffect && k != kItemCmdScreenEffect)
        g_ItemCommandHandlers[static_cast<size_t>(k)] = ItemStandIn;
    // Character effect entries: 1 of kind 7, 2 of kind 3.
    for (int32_t kind : {0, 7, 3}) m_CharaEntries.emplace_back().m_nKind = kind;
    // One animation per entry in each of the two tables, at the entry's own index, so parameter 1
    // finds kind 7 and parameter 2 finds kind 3.
    g_CharaEffectAnims.assign(m_CharaEntries.size(), {});
    g_CharaEffectAnimsRev.assign(m_CharaEntries.size(), {});
    for (size_t i = 0; i < m_CharaEntries.size(); ++i) {
      g_CharaEffectAnims[i].Prepare(static_cast<int32_t>(i), m_CharaEntries[i], 0);
      g_CharaEffectAnimsRev[i].Prepare(static_cast<int32_t>(i), m_CharaEntries[i], 1);
    }
    // Screen effect entry 1 of kind 12.
    m_ScreenEntries.Define({{12, {10, 0, 0, 0, 0}}});
    m_Context.m_pRun = &m_Run;
  }
  void TearDown() override {
    g_CommandExecutors = m_SavedExecutors;
    g_ItemCommandHandlers = m_SavedItemHandlers;
    g_CharaEffectAnims.clear();
    g_CharaEffectAnimsRev.clear();
  }

  // The list as a character's set-up takes it: loops expanded, then each
  // command run once on the character.
  void RunFlow(std::vector<cCommandData> commands) {
    // The list is the function's own copy, so expanding it leaves the caller's list alone. Loops
    // are reported through g_OnLoopExpanded, which a cCoverage sets, so the count must exist
    // before this call.
    ExpandLoopCommands(commands);
    for (cCommandData& c : commands) {
      // A new instance for each command starts at the default tick count, on which a shot fires
      // its first round.
      cCommandInstance instance;
      instance.m_pCommand = &c;
      ExecuteCommand(m_Context, &m_Chara, &instance);
    }
  }
  void RunItems(std::vector<cCommandData> commands) {
    ExpandLoopCommands(commands);
    for (cCommandData& c : commands) RunItemCommand(m_Context, &m_Chara, &c);
  }

  // These initialisers run when the fixture is constructed, before SetUp, and so hold the real
  // tables.
  decltype(g_CommandExecutors) m_SavedExecutors = g_CommandExecutors;
  decltype(g_ItemCommandHandlers) m_SavedItemHandlers = g_ItemCommandHandlers;
  std::deque<cCharaEffectData> m_CharaEntries;
  cScreenEffectEntries m_ScreenEntries;
  CoverageContext m_Context;
  cStageRun m_Run;
  // Declared after m_Context, whose address it keeps.
  CoverageChara m_Chara{m_Context};
};

// Each command adds its kind to the flow set, and some add a detail elsewhere: Shot(4, 8) gives
// formation 4 and shot movement 8, character effect entry 1 gives kind 7, and screen effect entry
// 1 gives kind 12. The effect sets hold kinds, not entry numbers.
TEST_F(HarnessCoverageTest, AFlowOfKnownKindsCountsExactlyThoseKinds) {
  cCoverage coverage;
  RunFlow({Command(0, kCmdWait), Command(0, kCmdStraightMove), Shot(4, 8), Command(0, kCmdCharaEffect, {1}),
           Command(0, kCmdScreenEffect, {1}), Command(0, kCmdLoop, {2, 1}), Command(0, kCmdHomingMove)});
  EXPECT_EQ(coverage.Reached(cCoverage::kFlow), (Kinds{kCmdWait, kCmdStraightMove, kCmdHomingMove, kCmdShot,
                                                       kCmdCharaEffect, kCmdScreenEffect, kCmdLoop}));
  // Move kinds are a part of the flow kinds: the wait and the shot are absent here.
  EXPECT_EQ(coverage.Reached(cCoverage::kMove), (Kinds{kCmdStraightMove, kCmdHomingMove}));
  EXPECT_EQ(coverage.Reached(cCoverage::kFormation), Kinds{4});
  EXPECT_EQ(coverage.Reached(cCoverage::kShotMove), Kinds{8});
  EXPECT_EQ(coverage.Reached(cCoverage::kCharaEffect), Kinds{7});
  EXPECT_EQ(coverage.Reached(cCoverage::kScreenEffect), Kinds{12});
  EXPECT_EQ(coverage.Reached(cCoverage::kItem), Kinds{});
}

// Item commands have their own numbering and set, so the flow set stays empty, while their effects
// go into the same effect sets as those of a flow. Entry 2 is of kind 3.
TEST_F(HarnessCoverageTest, ItemKindsCountAsItemKindsAndTheirEffectsByKind) {
  cCoverage coverage;
  RunItems({Command(1, kItemCmdFlowChange), Command(1, kItemCmdCharaEffect, {2}),
            Command(1, kItemCmdLoop, {2, 1}), Command(1, kItemCmdScreenEffect, {1})});
  EXPECT_EQ(coverage.Reached(cCoverage::kItem),
            (Kinds{kItemCmdFlowChange, kItemCmdCharaEffect, kItemCmdScreenEffect, kItemCmdLoop}));
  EXPECT_EQ(coverage.Reached(cCoverage::kFlow), Kinds{});
  EXPECT_EQ(coverage.Reached(cCoverage::kCharaEffect), Kinds{3});
  EXPECT_EQ(coverage.Reached(cCoverage::kScreenEffect), Kinds{12});
}

// A command that was dispatched counts as a flow kind even if it starts nothing; formations and
// effects count when they really start. Formations run from 0 to 5, so 6 gives none.
TEST_F(HarnessCoverageTest, OnlyWhatStartsCounts) {
  struct Case {
    const char* what;
    cCommandData command;
    int32_t tick;
    Kinds formations, charaEffects;
  };
  cCommandData noDefinition = Command(0, kCmdShot);
  const Case cases[] = {
      {"a shot between its rounds fires nothing", Shot(2, 1), 3, {}, {}},
      {"a shot without its definition fires nothing", noDefinition, 0, {}, {}},
      {"the effect entry 0 stops the effect", Command(0, kCmdCharaEffect, {0}), 0, {}, {}},
      {"a formation past the six is none", Shot(6, 1), 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An effect left running on the shared character could be read back as started by this case.
    m_Chara.m_CharaEffect.Clear();
    cCoverage coverage;
    cCommandData command = c.command;
    cCommandInstance instance;
    instance.m_pCommand = &command;
    // Tick 3 lies between two rounds of the shot; the other cases run on tick 0.
    instance.m_nTickCount = c.tick;
    ExecuteCommand(m_Context, &m_Chara, &instance);
    EXPECT_EQ(coverage.Reached(cCoverage::kFlow), Kinds{command.m_nKind});
    EXPECT_EQ(coverage.Reached(cCoverage::kFormation), c.formations);
    EXPECT_EQ(coverage.Reached(cCoverage::kCharaEffect), c.charaEffects);
  }
}

TEST_F(HarnessCoverageTest, AFrameCountsTheEffectsRunningWithoutACommand) {
  // A hero whose death effect (entry 2) runs, and a screen effect running.
  g_Players.emplace_back();
  // Both effects start before the count exists, so ObserveFrame alone can have found them.
  g_Players.back().m_CharaEffect.Start(2, 0, 0);
  m_Run.m_Transition.Start(1, 0, 0);
  cCoverage coverage;
  coverage.ObserveFrame(&m_Run);
  // g_Players is global and must be empty for the next test; the count keeps the kinds it has
  // already seen.
  g_Players.clear();
  EXPECT_EQ(coverage.Reached(cCoverage::kCharaEffect), Kinds{3});
  EXPECT_EQ(coverage.Reached(cCoverage::kScreenEffect), Kinds{12});
}

TEST_F(HarnessCoverageTest, TheTablesAreTheirOwnAgainAfterwardsAlsoAfterCountsInsideCounts) {
  const auto executors = g_CommandExecutors;
  const auto handlers = g_ItemCommandHandlers;
  {
    cCoverage coverage;
    EXPECT_NE(g_CommandExecutors, executors);
    EXPECT_NE(g_OnLoopExpanded, nullptr);
    {
      // A count inside another takes the kinds run meanwhile, and the tables
      // stay wrapped once (twice, a wrapper would call itself).
      cCoverage inner;
      RunFlow({Command(0, kCmdWait)});
      // The inner count gets the wait. The outer one does not, as its set below holds the turn
      // alone.
      EXPECT_EQ(inner.Reached(cCoverage::kFlow), Kinds{kCmdWait});
    }
    // With the inner count gone, the outer one takes the kinds again.
    RunFlow({Command(0, kCmdTurn)});
    EXPECT_EQ(coverage.Reached(cCoverage::kFlow), Kinds{kCmdTurn});
  }
  EXPECT_EQ(g_CommandExecutors, executors);
  EXPECT_EQ(g_ItemCommandHandlers, handlers);
  EXPECT_EQ(g_OnLoopExpanded, nullptr);
}

// Numbers are listed in ascending order and a group with nothing reached still has its line, so
// item and move appear bare.
TEST_F(HarnessCoverageTest, TheReportListsWhatWasReachedThenWhatWasNot) {
  cCoverage coverage;
  RunFlow({Command(0, kCmdWait), Command(0, kCmdArrange), Shot(0, 9)});
  const std::string report = coverage.Report();
  EXPECT_NE(report.find("flow 1 11 38\nitem\nmove\nshotmove 9\nformation 0\ncharaeffect\nscreeneffect\n"),
            std::string::npos)
      << report;
  // The gaps show what was reached: 11 is absent between 10 and 12, and 38 between 37 and 39.
  EXPECT_NE(report.find("\nmissing flow 2 3 4 5 6 7 8 9 10 12 "), std::string::npos) << report;
  EXPECT_NE(report.find(" 37 39\nmissing item 1 2 "), std::string::npos) << report;
  EXPECT_NE(report.find("\nmissing formation 1 2 3 4 5\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("missing shotmove 9"), std::string::npos) << report;
}

}  // namespace
