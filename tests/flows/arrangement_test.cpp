// Arrangements and the sound, music, code and arrangement commands: the
// descriptor table against the command kinds, an arrangement's operand,
// operation and limits, and where the commands send their requests.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "core/checked.h"
#include "flows/commands/param_desc.h"
#include "status_fixture.h"

namespace {

using kvtest::StatusTest;

// The kind can be replaced because summon commands keep their settings in a shot definition as
// well.
cCommandData ShotCommand(int32_t kind = kCmdShot) {
  cCommandData c;
  c.m_nKind = static_cast<uint8_t>(kind);
  NewShotDefinition(c.m_pShot);
  return c;
}

cCommandData MoveCommand(int32_t kind) {
  cCommandData c;
  c.m_nKind = static_cast<uint8_t>(kind);
  NewMoveDefinition(c.m_pMove);
  return c;
}

int32_t Setting(cCommandData& c, int32_t kind, int32_t desc) {
  // The odd start value shows when a getter wrote nothing, as for a shot command that has no
  // definition. The kind must have a getter, since the table entry is called without a check.
  int32_t v = -12345;
  g_ArrangeGetters[kind](v, desc, c);
  return v;
}

TEST(ParamDescTest, EveryKindOffersAsManySettingsAsItsArrangeableCount) {
  BuildParamDescTable();
  // The arrangeable counts of the command kinds (0 for the kinds not named).
  const std::map<int32_t, size_t> counts = {{2, 6},  {5, 6},  {6, 6},  {11, 29}, {12, 4}, {13, 6}, {14, 8},
                                            {15, 7}, {17, 5}, {19, 5}, {20, 6},  {21, 2}, {22, 2}, {24, 1},
                                            {26, 2}, {29, 5}, {32, 6}, {33, 4},  {34, 1}};
  // The loop below indexes the table up to 39, so a wrong size has to end the test here.
  ASSERT_EQ(g_ParamDescTable.size(), 40u);
  for (int32_t k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    const auto it = counts.find(k);
    const size_t n = it == counts.end() ? 0 : it->second;
    EXPECT_EQ(g_ParamDescTable[static_cast<size_t>(k)].size(), n);
    // Kinds with settings, and the three movements whose entries do nothing, can be arranged.
    const bool arrangeable = n > 0 || k == 3 || k == 4 || k == 7;
    // Getter and setter must be present or absent together, even for the three movements with
    // empty lists.
    EXPECT_EQ(g_ArrangeGetters[k] != nullptr, arrangeable);
    EXPECT_EQ(g_ArrangeSetters[k] != nullptr, arrangeable);
    for (const cParamDesc& d : g_ParamDescTable[static_cast<size_t>(k)]) {
      EXPECT_FALSE(d.m_strLabel.empty());
      EXPECT_LE(d.m_nMin, d.m_nMax);
    }
  }
}

class ArrangementTest : public StatusTest {
 protected:
  void SetUp() override {
    StatusTest::SetUp();
    BuildParamDescTable();
    g_SaveData.m_Variables.assign(256, 0);
  }
  // The character passed along is the one whose own variables an arrangement can read.
  void Apply(cCommandData& c, cArrangement a) { ApplyArrangement(c, a, &self); }
};

TEST_F(ArrangementTest, OperationsAndLimits) {
  // Each row builds a fresh command, applies one arrangement and reads one setting back. The kind
  // and descriptor read back may differ from those arranged: the summon lifetime is written as
  // setting 0 of kind 14 and read as setting 22 of kind 11, which shows that both use the same
  // field.
  struct Row {
    const char* what;
    std::function<cCommandData()> make;
    cArrangement arrangement;  // kind, descriptor, operation, source, variable
    int32_t operand;           // common variable 3
    int32_t kind;              // the setting read back
    int32_t desc;
    int32_t expected;
  };
  auto shot = [](std::function<void(cEdShot&)> set) {
    // The setter is captured by value, because the returned factory runs long after the parameter
    // is gone.
    return [set] {
      cCommandData c = ShotCommand();
      set(*c.m_pShot);
      return c;
    };
  };
  // Counting up by 200 from 10 gives 210, which is cut to the maximum of 127.
  auto tenShots = shot([](cEdShot& d) { d.m_nShot01 = 10; });
  // 999999 * 3000 wraps to -1294970296. Two positive factors cannot give a negative product, so
  // the maximum is taken; with -999999 the wrapped product is positive and the minimum is taken.
  auto power = [&](int32_t p) { return shot([p](cEdShot& d) { d.m_nShot47 = p; }); };
  // Operations 0 to 6 are set, add, subtract, multiply, divide, remainder and percent; the limits
  // come after the operation. The straight move target goes from 0 to -1000 and is cut to -640.
  // For the unknown formation 70000 passes the limits, and 16 bits keep 70000 - 65536 = 4464.
  const std::vector<Row> rows = {
      {"count up to its maximum", tenShots, {11, 5, 1, 0, 3}, 200, 11, 5, 127},
      {"set", tenShots, {11, 5, 0, 0, 3}, 7, 11, 5, 7},
      {"product wrapped negative takes the maximum", power(999999), {11, 27, 3, 0, 3}, 3000, 11, 27, 999999},
      {"product of unlike signs wrapped positive takes the minimum",
       power(-999999),
       {11, 27, 3, 0, 3},
       3000,
       11,
       27,
       -999999},
      {"division by 0 keeps the value, limited", power(5000000), {11, 27, 4, 0, 3}, 0, 11, 27, 999999},
      {"remainder by 0 keeps the value", power(77), {11, 27, 5, 0, 3}, 0, 11, 27, 77},
      {"division truncates", power(-7), {11, 27, 4, 0, 3}, 2, 11, 27, -3},
      {"percent of the value", power(200), {11, 27, 6, 0, 3}, 50, 11, 27, 100},
      {"unknown operation keeps the value", power(77), {11, 27, 9, 0, 3}, 5, 11, 27, 77},
      {"an arrangement for another kind", power(77), {12, 2, 0, 0, 3}, 5, 11, 27, 77},
      // Formation and movement settings take the limits of the definition's own.
      {"rows of the lightning formation",
       shot([](cEdShot& d) { d.m_nFormation = 3; }),
       {11, 3, 0, 0, 3},
       999,
       11,
       3,
       50},
      {"a formation without the setting",
       shot([](cEdShot& d) { d.m_nFormation = 0; }),
       {11, 3, 0, 0, 3},
       999,
       11,
       3,
       0},
      {"end of homing", shot([](cEdShot& d) { d.m_nMoveKind = 4; }), {11, 16, 0, 0, 3}, 5000, 11, 16, 999},
      {"side of the nearest target",
       shot([](cEdShot& d) { d.m_nMoveKind = 5; }),
       {11, 17, 1, 0, 3},
       9,
       11,
       17,
       7},
      {"block summon spacing", [] { return ShotCommand(kCmdSummonBlock); }, {13, 0, 0, 0, 3}, 99, 13, 0, 40},
      // A formation the editor does not have: the descriptor's limits, stored in 16 bits.
      {"unknown formation",
       shot([](cEdShot& d) { d.m_nFormation = 9; }),
       {11, 2, 0, 0, 3},
       70000,
       11,
       2,
       4464},
      {"summon lifetime is the shot's range",
       [] { return ShotCommand(kCmdSummonChara); },
       {14, 0, 0, 0, 3},
       20000,
       11,
       22,
       9999},
      {"straight move target",
       [] { return MoveCommand(kCmdStraightMove); },
       {2, 3, 2, 0, 3},
       1000,
       2,
       3,
       -640},
      {"charge move is not a straight move",
       [] { return MoveCommand(kCmdStraightMove); },
       {5, 3, 0, 0, 3},
       9,
       2,
       3,
       0},
      {"warp distance", [] { return MoveCommand(kCmdWarp); }, {20, 0, 0, 0, 3}, 30, 20, 0, 30},
      {"a shot command without its definition",
       [] {
         cCommandData c;
         c.m_nKind = kCmdShot;
         return c;
       },
       {11, 5, 0, 0, 3},
       7,
       11,
       5,
       -12345},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows all name source 0 and variable 3, so this value is the operand of each.
    g_SaveData.m_Variables[3] = row.operand;
    cCommandData c = row.make();
    Apply(c, row.arrangement);
    EXPECT_EQ(Setting(c, row.kind, row.desc), row.expected);
  }
}

TEST_F(ArrangementTest, OperandsComeFromExistingVariablesOnly) {
  // Source 0 reads the common variables, 1 the stage variables and 2 the character's own. The
  // first two start at index 1, while the character's run from 0 to 8. Source 3 names nothing.
  struct Row {
    int32_t source;
    int32_t index;
    int32_t expected;  // the message id afterwards; 5 = unchanged
  };
  // The slots at index 0 get values of their own, so a read of common or stage variable 0 would
  // show up as 100 or 300 instead of the unchanged 5.
  g_SaveData.m_Variables[0] = 100;
  g_SaveData.m_Variables[2] = 200;
  run.m_StageVars[0] = 300;
  run.m_StageVars[2] = 400;
  self.m_Vars[0] = 500;
  self.m_Vars[8] = 600;
  const std::vector<Row> rows = {
      {0, 2, 200}, {0, 0, 5},   {0, 256, 5}, {0, -1, 5}, {1, 2, 400}, {1, 0, 5},
      {1, 255, 5}, {2, 0, 500}, {2, 8, 600}, {2, 9, 5},  {2, -1, 5},  {3, 2, 5},
  };
  cBadIndexTrap trap;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.source << " " << row.index);
    cCommandData c;
    c.m_nKind = kCmdMessage;
    c.m_Params.assign(18, 0);
    c.m_Params[13] = 5;
    Apply(c, {kCmdMessage, 0, 0, row.source, row.index});
    EXPECT_EQ(c.m_Params[13], row.expected);
  }
  // The wrong indexes were refused before any table was read, so none of them was reported as a
  // bad index.
  EXPECT_EQ(trap.Count(), 0);
}

TEST_F(ArrangementTest, SettingsWithoutStorageAndBadDescriptors) {
  cCommandData picture;
  picture.m_nKind = kCmdShowPicture;
  // Every parameter starts as 4, so a 9 stored in the wrong place would show in the comparison.
  picture.m_Params.assign(15, 4);
  g_SaveData.m_Variables[3] = 9;
  const std::vector<int32_t> before = picture.m_Params;
  // This descriptor has no storage behind it: the arrangement is accepted and changes nothing.
  Apply(picture, {kCmdShowPicture, 0, 0, 0, 3});  // the picture itself
  EXPECT_EQ(picture.m_Params, before);
  Apply(picture, {kCmdShowPicture, 5, 0, 0, 3});  // the zoom, parameter 7
  EXPECT_EQ(picture.m_Params[7], 9);

  // A movement without settings is left as it is; a descriptor beyond the
  // kind's list is a bad index, and nothing changes.
  cCommandData circle = MoveCommand(kCmdCircleMove);
  cBadIndexTrap trap;
  Apply(circle, {kCmdCircleMove, 0, 0, 0, 3});
  EXPECT_EQ(trap.Count(), 0);
  cCommandData target;
  target.m_nKind = kCmdSetTarget;
  target.m_Params.assign(10, 1);
  Apply(target, {kCmdSetTarget, 2, 0, 0, 3});
  EXPECT_EQ(trap.Count(), 1);
  EXPECT_EQ(target.m_Params, std::vector<int32_t>(10, 1));

  // An item command takes the entry of its flow kind.
  cCommandData warp = MoveCommand(kItemCmdWarp);
  // Category 1 marks an item command, whose kind is turned into the matching flow kind before it
  // is compared with the arrangement's.
  warp.m_nCategory = 1;
  Apply(warp, {kCmdWarp, 0, 0, 0, 3});
  EXPECT_EQ(warp.m_pMove->m_nDistance, 9);
  // Had this matched, adding 9 would have made the distance 18.
  Apply(warp, {kItemCmdWarp, 0, 1, 0, 3});  // the item kind's own number names another kind
  EXPECT_EQ(warp.m_pMove->m_nDistance, 9);
}

TEST_F(ArrangementTest, PendingArrangementsApplyInOrder) {
  g_SaveData.m_Variables[1] = 3;
  g_SaveData.m_Variables[2] = 2;
  cFlowInstance flow;
  cCommandData arrange;
  arrange.m_nKind = kCmdArrange;
  // The parameters are the kind, the descriptor, the operation, the source and the variable index.
  arrange.m_Params = {kCmdShot, 5, 0, 0, 1};  // set to C1
  // Without a running flow the command keeps nothing.
  CmdArrange(context, &self, &arrange);
  context.m_pCurFlow = &flow;
  CmdArrange(context, &self, &arrange);
  arrange.m_Params = {kCmdShot, 5, 3, 0, 2};  // then times C2
  CmdArrange(context, &self, &arrange);
  // Two and not three, because the call made before a flow was set left nothing behind.
  ASSERT_EQ(flow.m_Arrangements.size(), 2u);
  cCommandData c = ShotCommand();
  ApplyArrangementsOfList(context, c, &self, flow);
  // Set to 3 and then doubled gives 6; in the opposite order the set would come last and leave 3.
  EXPECT_EQ(Setting(c, kCmdShot, 5), 6);

  // Item arrangements wait on the first hero.
  arrange.m_nCategory = 1;
  arrange.m_nKind = kItemCmdArrange;
  // The parameters are still those of the doubling, now queued on g_Players[0] and not on the
  // flow.
  CmdArrange(context, &self, &arrange);
  ASSERT_EQ(g_Players[0].m_ItemArrangements.size(), 1u);
  cCommandData d = ShotCommand();
  d.m_pShot->m_nShot01 = 4;
  ApplyArrangementsOfChara(context, d, &self);
  // 4 * 2 = 8, so the flow's pending set to 3 played no part.
  EXPECT_EQ(Setting(d, kCmdShot, 5), 8);
}

TEST_F(ArrangementTest, SoundMusicAndCodeCommands) {
  cCommandData sound;
  sound.m_nKind = kCmdPlaySound;
  sound.m_Params = {3};
  // With this option the sound is sent only while the character is in view; with 0 the view does
  // not matter.
  sound.m_nSoundOption = 1;
  self.m_bInView = 0;
  CmdPlaySound(context, &sound, &self);  // only in view
  self.m_bInView = 1;
  CmdPlaySound(context, &sound, &self);
  sound.m_nSoundOption = 0;
  self.m_bInView = 0;
  sound.m_Params = {0x10005};  // 16 bits of it: entry 5
  CmdPlaySound(context, &sound, &self);
  sound.m_Params = {0};
  CmdPlaySound(context, &sound, &self);
  sound.m_Params = {-3};
  CmdPlaySound(context, &sound, &self);
  // Five calls leave two requests, each the entry plus 16: 3 gives 19 and 5 gives 21. Entry 0 and
  // negative entries send nothing.
  EXPECT_EQ(context.m_Host.sounds, (std::vector<int32_t>{19, 21}));

  cCommandData music;
  music.m_nKind = kCmdPlayBgm;
  music.m_Params = {7, 1};
  CmdPlayBgm(context, &music);
  music.m_Params = {0, 0};
  CmdPlayBgm(context, &music);
  // The request is 4000 plus the entry, and unlike a sound, entry 0 is sent too.
  EXPECT_EQ(context.m_Host.music, (std::vector<int32_t>{4007, 4000}));
  // The second parameter is the loop flag, left at 0 by the last command.
  EXPECT_EQ(g_SaveData.m_bBgmLoop, 0);

  cCommandData code;
  code.m_nKind = kCmdRunCode;
  code.m_strCode = "C4 = 4 * v1";
  self.m_Vars[1] = 3;
  EXPECT_EQ(CmdRunCode(context, &self, &code), 1);
  // v1 is the running character's own variable 1, so the code stores 4 * 3 = 12 in common variable
  // 4.
  EXPECT_EQ(g_SaveData.m_Variables[4], 12);
}

}  // namespace
