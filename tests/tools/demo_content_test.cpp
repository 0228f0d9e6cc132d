// The demo game as written: its map leads through every stage it carries,
// the hidden stage opens by what the boss's defeat sets, and between them
// the stages use every command kind, shot formation and movement, and every
// kind of character and screen effect.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "mkproject/demo_stages.h"
#include "mkproject/make_project.h"
#include "os/file_system.h"
#include "project/command_kinds.h"
#include "project/database_set.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"
#include "support/temp_dir.h"
#include "tools_fixture.h"

namespace {

using kvtest::TempDir;

// Names carry no revision suffix; the loading test adds revision 1 through StageRevisionPath.
const char* const kDemoStages[] = {
    mkproject::kTestStage,      mkproject::kSecondStage,  mkproject::kForestStage,
    mkproject::kCaveStage,      mkproject::kCastleStage,  mkproject::kGardenStage,
    mkproject::kChallengeStage, "data\\stg4\\c02-1.stg4", "data\\stg4\\c03-1.stg4"};

// What the stages use, gathered from every flow and command list they store.
struct Uses {
  // Flow and item commands have separate numberings, so their kinds go into separate sets.
  std::set<int32_t> flowKinds, itemKinds, formations, movements, charaEffects, screenEffects;
  bool timeLimit = false;
  bool extraLife = false;
  bool setsGardenKey = false;  // by a death-trigger flow that also clears the stage
  std::set<std::string> nextStages;

  // Notes one command, then walks the flows nested in it. Command and Flow call each other, so
  // commands at any depth are counted.
  void Command(const cCommandData& c) {
    if (c.m_nCategory == 0) {
      flowKinds.insert(c.m_nKind);
    } else {
      itemKinds.insert(c.m_nKind);
    }
    // Item kinds are translated to the flow numbering, so each check below serves both categories.
    const int32_t kind = c.m_nCategory == 0 ? c.m_nKind : FlowKindOfItemKind(c.m_nKind);
    // A parameter past the end of the list reads as 0 instead of failing.
    auto param = [&c](size_t i) { return i < c.m_Params.size() ? c.m_Params[i] : 0; };
    if (kind == kCmdShot && c.m_pShot) {
      formations.insert(c.m_pShot->m_nFormation);
      movements.insert(c.m_pShot->m_nMoveKind);
    }
    // The parameter is an index into the database, and what counts is the kind of the entry found
    // there. An index out of range, or a negative one turned huge by size_t, makes at() throw and
    // the test fail.
    if (kind == kCmdCharaEffect)
      charaEffects.insert(g_DatabaseSet.CharaEffects().at(size_t(param(0))).m_nKind);
    if (kind == kCmdScreenEffect)
      screenEffects.insert(g_DatabaseSet.ScrEffects().at(size_t(param(0))).m_nKind);
    // The status operation on the game's lives, adding.
    if (kind == kCmdStatusOperation && param(0) == 0 && param(3) == 2 && param(4) == 4 && param(5) == 1)
      extraLife = true;
    if (kind == kCmdStageClear && param(0) == 2) nextStages.insert(c.m_strCode);
    for (const cFlowData& f : c.m_Flows) Flow(f);
  }
  // The clear and the variable change must both stand directly in this flow. One of them inside a
  // nested flow does not count for the outer one, since that flow gets its own call with its own
  // flags.
  void Flow(const cFlowData& flow) {
    bool clears = false, setsKey = false;
    for (const cCommandData& c : flow.m_Commands) {
      Command(c);
      clears = clears || (c.m_nCategory == 0 && c.m_nKind == kCmdStageClear);
      // The at() calls are reached only for a status operation, which must then have at least one
      // parameter, and further ones as the earlier comparisons hold.
      setsKey = setsKey || (c.m_nCategory == 0 && c.m_nKind == kCmdStatusOperation && c.m_Params.at(0) == 1 &&
                            c.m_Params.at(1) == 0 && c.m_Params.at(2) == mkproject::kGardenKeyVariable);
    }
    if (flow.m_nTrigger == 3 && clears && setsKey) setsGardenKey = true;
  }
  // Walks palettes as well as placements, so a kind found only in a palette entry also counts as
  // used.
  void Stage(const cStageData& stage) {
    timeLimit = timeLimit || stage.m_bTimeLimit != 0;
    for (const auto& c : stage.m_CharaPlacements)
      for (const auto& f : c.m_Flows) Flow(f);
    for (const auto& c : stage.m_CharaPalette)
      for (const auto& f : c.m_Flows) Flow(f);
    for (const auto* items : {&stage.m_ItemPlacements, &stage.m_ItemPalette})
      for (const auto& item : *items)
        for (const auto& c : item.m_Commands) Command(c);
  }
};

// The numbers from..to that `used` lacks, as text.
std::string Missing(const std::set<int32_t>& used, int32_t from, int32_t to) {
  // Both ends are included: with 1 and 3 used, the range 1 to 4 gives " 2 4". An empty string
  // means nothing is missing, and a failed comparison prints the missing numbers.
  std::string missing;
  for (int32_t i = from; i <= to; ++i)
    if (!used.count(i)) missing += " " + std::to_string(i);
  return missing;
}

class DemoContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kvtest::MakeFixture(dir_);
    ASSERT_FALSE(root_.empty());
    // The tests load by relative "data\\" paths, so they must run inside the project. Members are
    // destroyed in reverse order: cwd_ goes back first, then dir_ removes the tree.
    cwd_ = std::make_unique<kvtest::ScopedChdir>(root_);
  }
  TempDir dir_;
  std::string root_;
  std::unique_ptr<kvtest::ScopedChdir> cwd_;
};

TEST_F(DemoContentTest, TheMapAndTheChallengeListReachEveryStage) {
  cWorldMapData map;
  ASSERT_TRUE(map.LoadFile("data\\WorldMap.dat"));
  std::set<std::string> onMap;
  const cWorldStageEntry* garden = nullptr;
  for (const cWorldArea& area : map.m_Areas) {
    // Only the first stage of an area is looked at; an area without stages makes at(0) throw.
    const cWorldStageEntry& e = area.m_Stages.at(0);
    onMap.insert(e.m_strStage);
    EXPECT_TRUE(os::PathExists(mkproject::StageRevisionPath(e.m_strStage, 1))) << e.m_strStage;
    if (e.m_strStage == mkproject::kGardenStage) garden = &e;
  }
  // A set, so a stage placed in two areas counts once.
  EXPECT_GE(onMap.size(), 6u);
  ASSERT_NE(garden, nullptr);
  // Locked until the boss's defeat sets the variable.
  EXPECT_EQ(garden->m_nShowVariable, mkproject::kGardenKeyVariable);
  EXPECT_EQ(garden->m_nShowCompare, kWorldAtLeast);
  EXPECT_EQ(garden->m_nShowValue, 1);

  cSystemData system;
  ASSERT_TRUE(system.LoadFile("data\\System.dat"));
  EXPECT_EQ(system.m_nChallengeCount, mkproject::kDemoChallengeCount);
  for (int32_t n = 1; n <= system.m_nChallengeCount; ++n) {
    char path[40];
    // Challenge numbers have two digits: n = 2 gives "data\\stg4\\c02-1.stg4_001".
    std::snprintf(path, sizeof path, "data\\stg4\\c%02d-1.stg4_001", n);
    EXPECT_TRUE(os::PathExists(path)) << path;
  }
}

TEST_F(DemoContentTest, TheStagesTogetherUseEveryKind) {
  Uses uses;
  for (const char* name : kDemoStages) {
    cStageData stage;
    ASSERT_TRUE(stage.LoadFile(mkproject::StageRevisionPath(name, 1))) << name;
    // One Uses gathers from all the stages, since no single stage has to show every kind.
    uses.Stage(stage);
  }
  // Ranges are inclusive, and some numberings start at 1 while others start at 0. A new kind past
  // an upper bound needs that bound moved, or its absence goes unnoticed.
  EXPECT_EQ(Missing(uses.flowKinds, 1, kCmdLoop), "") << "flowKinds";
  EXPECT_EQ(Missing(uses.itemKinds, 1, kItemCmdLoop), "") << "itemKinds";
  EXPECT_EQ(Missing(uses.formations, 0, 5), "") << "formations";
  EXPECT_EQ(Missing(uses.movements, 0, 9), "") << "movements";
  EXPECT_EQ(Missing(uses.charaEffects, 1, 16), "") << "charaEffects";
  EXPECT_EQ(Missing(uses.screenEffects, 0, 13), "") << "screenEffects";
  EXPECT_TRUE(uses.timeLimit);
  EXPECT_TRUE(uses.extraLife);
  EXPECT_TRUE(uses.setsGardenKey);
  // A stage clear names the next stage, and that stage is there.
  ASSERT_FALSE(uses.nextStages.empty());
  for (const std::string& next : uses.nextStages)
    EXPECT_TRUE(os::PathExists(mkproject::StageRevisionPath(next, 1))) << next;
}

}  // namespace
