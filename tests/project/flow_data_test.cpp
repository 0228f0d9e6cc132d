/*
 * Checks how flows, conditions and key conditions are read from older and current layouts,
 * upgraded, copied and written back. Most tests build a stored body byte by byte, pass it to
 * ReadBody with the version it belongs to and compare the members that Load leaves; the saving
 * tests compare the bytes from WrittenBody. Loading and saving work with global settings, so the
 * fixture sets the version, load options and command reference counts before a test runs. Expected
 * bytes follow one pattern: a member count, the members, a string count, the strings, then the
 * lists.
 */
#include "project/flow_data.h"

#include <gtest/gtest.h>

#include "flow_test_bytes.h"
#include "project/command_kinds.h"

namespace {

using flowtest::Body;
using flowtest::ByteVec;
using flowtest::ReadBody;

class FlowDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests that name no version of their own start from 744, the newest layout used here.
    g_DataVersion = 744;
    g_bStripCR = 0;
    g_FlowLoadOptions = {};
    g_CommandRefCounts = {};
  }
  void TearDown() override {
    g_FlowLoadOptions = {};
    g_CommandRefCounts = {};
  }
  kvtest::TempDir dir;
};

// A flow body as a file of `version` stores it, with no lists.
Body FlowBody(uint32_t version, int id, int group, int dropped, int trigger, const std::string& name = "") {
  Body b;
  // Eight one-byte members follow their count; the trigger is the sixth of them, after two bytes
  // that stay 0.
  b.u32(8).u8(id).u8(group).u8(dropped).u8(0).u8(0).u8(trigger).u8(0).u8(0);
  // Before 676 the string count is 0 and the name argument is ignored.
  if (version >= 676)
    b.u32(1).str(name);
  else
    b.u32(0);
  // The three empty lists are conditions, key conditions and commands, in that order.
  b.u32(0).u32(0).u32(0);
  return b;
}

// A condition body in the layout of `version`: members given by number
// (1 to 17) at the 17-member layout, else the old short layouts.
ByteVec ConditionBody(uint32_t version, const std::vector<int>& m) {
  Body b;
  if (version >= 110) {
    // The widths add up to 28 bytes, the member size that the layout test below relies on.
    static const int widths[17] = {1, 4, 4, 4, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1};
    b.u32(17);
    for (int i = 0; i < 17; ++i) b.value(widths[i], m[i]);
  } else {
    // The short layout holds the kind, the constant, two values that loading discards, the
    // comparison, the percent flag from 43 on, and the extra value. The discarded ones are set to
    // 0x1111 and 0x2222 so that they show if they end up in a member.
    b.u32(version >= 43 ? 7 : 6).u8(m[0]).i32(m[1]).u16(0x1111).u16(0x2222).u8(m[14]);
    if (version >= 43) b.u8(m[15]);
    b.u8(m[16]);
  }
  b.u32(0);
  return b.get();
}

TEST_F(FlowDataTest, TriggerAndGroupUpgradesRunInOrder) {
  struct Case {
    uint32_t version;
    int trigger, group;
    int wantTrigger, wantGroup;
  } cases[] = {
      {100, 12, 3, 15, 0},                       // +1 (<=131), group dropped (<163), +2 (<164)
      {131, 11, 0, 14, 0}, {132, 11, 2, 13, 0},  // no longer the first step
      {163, 5, 3, 7, 3},                         // keeps its group
      {163, 4, 3, 4, 3},   {100, 0, 3, 0, 3},    // trigger 0 keeps its group
      {164, 12, 3, 12, 3}, {744, 5, 1, 5, 1},
  };
  // Version 100 with trigger 12 runs all the steps: 12 becomes 13, the group is cleared, and 13
  // becomes 15. Version 132 skips the first step, so 11 ends at 13. At 163 the triggers 4 and 5
  // mark the lower edge of the last step: 4 stays and 5 becomes 7.
  for (const auto& c : cases) {
    cFlowData f;
    ASSERT_TRUE(ReadBody(dir, c.version, FlowBody(c.version, 1, c.group, 0, c.trigger).get(),
                         [&](cDataFile* file) { f.Load(file); }))
        << c.version;
    EXPECT_EQ(f.m_nTrigger, c.wantTrigger) << "version " << c.version << " trigger " << c.trigger;
    EXPECT_EQ(f.m_nGroup, c.wantGroup) << "version " << c.version << " trigger " << c.trigger;
  }
}

TEST_F(FlowDataTest, NameIsStoredFrom676AndEmptiedByEveryLoad) {
  for (uint32_t version : {675u, 676u, 744u}) {
    // A condition follows the base body: it must be read from the right place.
    Body b;
    // The body is written by hand because FlowBody can only append empty lists, and a condition is
    // needed here.
    b.u32(8).u8(9).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
    if (version >= 676)
      b.u32(1).str("flow name");
    else
      b.u32(0);
    std::vector<int> m(17, 0);
    m[0] = 3;
    m[1] = 77;
    b.u32(1).bytes(ConditionBody(version, m)).u32(0).u32(0);
    cFlowData f;
    // A name set beforehand shows that Load empties it, rather than the member just being empty
    // from the start.
    f.m_strName = "before";
    // Starting at 1 makes the check for 0 below fail if the helper never sets the value.
    uint64_t left = 1;
    ASSERT_TRUE(ReadBody(
        dir, version, b.get(), [&](cDataFile* file) { f.Load(file); }, &left))
        << version;
    // No bytes left means that the stored name was read past even though it is not kept; otherwise
    // the condition behind it would be read from the wrong offset.
    EXPECT_EQ(left, 0u) << version;
    EXPECT_EQ(f.m_nID, 9);
    EXPECT_EQ(f.m_strName, "");
    ASSERT_EQ(f.m_Conditions.size(), 1u) << version;
    EXPECT_EQ(f.m_Conditions[0].m_nKind, 3);
    EXPECT_EQ(f.m_Conditions[0].m_nConstant, 77);
  }
}

TEST_F(FlowDataTest, SavedFlowBody) {
  cFlowData f;
  f.m_nID = 2;
  f.m_nTrigger = 19;
  f.m_strName = "x";
  // A key condition added by resize already has its 19 key states, which is why the expected bytes
  // hold 19 zeros.
  f.m_KeyConditions.resize(1);
  ByteVec got = flowtest::WrittenBody(dir, [&](cDataFile* file) { f.Save(file); });
  Body want;
  // Saving writes the name although every load empties it.
  want.u32(8).u8(2).u8(0).u8(0).u8(0).u8(0).u8(19).u8(0).u8(0).u32(1).str("x");
  want.u32(0);                                                                   // conditions
  want.u32(1).u32(5).bytes(ByteVec(7, 0)).u32(0).u32(19).bytes(ByteVec(19, 0));  // one key condition
  want.u32(0);                                                                   // commands
  EXPECT_EQ(got, want.get());
}

TEST_F(FlowDataTest, ConditionUpgradesRunInOrderOnWhatTheEarlierStepsLeft) {
  // Members: 1 kind, 5 left subject, 6 left item, 7 left source, 10 right
  // source, 11 right subject, 12 right item, 15 comparison.
  struct Case {
    const char* what;
    uint32_t version;
    int kind, leftSubject, leftItem, leftSource, rightSource, rightSubject, rightItem, compare;
    int wantKind, wantLeftSubject, wantLeftItem, wantRightItem, wantCompare;
  } cases[] = {
      {"old kind 5 is kind 7, then distance subject 0", 150, 5, 1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0},
      {"kind 6 at 160 with item 2 swaps equal", 160, 6, 0, 2, 0, 0, 0, 0, 0, 6, 0, 2, 0, 1},
      {"kind 6 at 160: not equal becomes equal", 160, 6, 0, 2, 0, 0, 0, 0, 1, 6, 0, 2, 0, 0},
      {"kind 6 at 161 keeps its comparison", 161, 6, 0, 2, 0, 0, 0, 0, 2, 6, 0, 2, 0, 2},
      {"status item 9 at 150: only the 203 step", 150, 4, 0, 9, 0, 0, 0, 0, 0, 4, 0, 10, 0, 0},
      {"status item 10 at 167: both steps", 167, 4, 0, 10, 0, 0, 0, 0, 0, 4, 0, 12, 0, 0},
      {"status item 10 at 168: only the 203 step", 168, 4, 0, 10, 0, 0, 0, 0, 0, 4, 0, 11, 0, 0},
      {"system status items stay", 167, 4, 2, 10, 0, 0, 0, 0, 0, 4, 2, 10, 0, 0},
      {"a variable on the left stays", 167, 4, 0, 10, 1, 0, 0, 0, 0, 4, 0, 10, 0, 0},
      {"right status item 5 at 200", 200, 4, 0, 0, 0, 2, 0, 5, 0, 4, 0, 0, 6, 0},
      {"right constant leaves the right item", 200, 4, 0, 0, 0, 0, 0, 5, 0, 4, 0, 0, 5, 0},
      {"status 2 item 6 at 209", 209, 5, 0, 6, 0, 0, 0, 0, 0, 5, 0, 7, 0, 0},
      {"status 2 item 6 at 210 stays", 210, 5, 0, 6, 0, 0, 0, 0, 0, 5, 0, 6, 0, 0},
      {"distance at 656 gets subject 0", 656, 7, 1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0},
      {"distance at 657 keeps subject 1", 657, 7, 1, 0, 0, 0, 0, 0, 0, 7, 1, 0, 0, 0},
      {"nothing at 744", 744, 5, 1, 9, 0, 2, 0, 12, 1, 5, 1, 9, 12, 1},
  };
  // The order of the steps shows in the status items. At 167 item 10 becomes 11 and then 12, while
  // at 150 item 9 is below the first step and only becomes 10. Were the steps swapped, that 9
  // would turn into 10 and then 11. In the same way kind 5 at 150 first becomes 7, and only as
  // kind 7 does it get its left subject set to 0.
  for (const auto& c : cases) {
    std::vector<int> m(17, 0);
    // Positions in the vector start at 0, so member 1 of the list above is m[0] and member 15 is
    // m[14].
    m[0] = c.kind;
    m[4] = c.leftSubject;
    m[5] = c.leftItem;
    m[6] = c.leftSource;
    m[9] = c.rightSource;
    m[10] = c.rightSubject;
    m[11] = c.rightItem;
    m[14] = c.compare;
    cConditionData cond;
    ASSERT_TRUE(ReadBody(dir, c.version, ConditionBody(c.version, m), [&](cDataFile* f) { cond.Load(f); }))
        << c.what;
    EXPECT_EQ(cond.m_nKind, c.wantKind) << c.what;
    EXPECT_EQ(cond.m_nLeftSubject, c.wantLeftSubject) << c.what;
    EXPECT_EQ(cond.m_nLeftItem, c.wantLeftItem) << c.what;
    EXPECT_EQ(cond.m_nRightItem, c.wantRightItem) << c.what;
    EXPECT_EQ(cond.m_nCompare, c.wantCompare) << c.what;
  }
}

TEST_F(FlowDataTest, OldConditionLayoutsLoseTheTwoDiscardedValues) {
  struct Case {
    uint32_t version;
    size_t bodySize;  // N, the members, M
  } cases[] = {{100, 4 + 12 + 4}, {43, 4 + 12 + 4}, {42, 4 + 11 + 4}, {110, 4 + 28 + 4}};
  for (const auto& c : cases) {
    std::vector<int> m(17, 0);
    m[0] = 1;
    m[1] = 1234;
    m[14] = 3;
    m[15] = 1;
    m[16] = 9;
    ByteVec body = ConditionBody(c.version, m);
    // This checks the helper: a wrongly built body would make the load checks below meaningless.
    // The four-byte counts enclose 12, 11 or 28 bytes of members.
    EXPECT_EQ(body.size(), c.bodySize) << c.version;
    cConditionData cond;
    uint64_t left = 1;
    ASSERT_TRUE(ReadBody(
        dir, c.version, body, [&](cDataFile* f) { cond.Load(f); }, &left));
    // The whole body must be used up, the two discarded values included.
    EXPECT_EQ(left, 0u) << c.version;
    EXPECT_EQ(cond.m_nKind, 1);
    EXPECT_EQ(cond.m_nConstant, 1234);
    EXPECT_EQ(cond.m_nCompare, 3);
    // Version 42 has no percent flag in its body, so the member keeps its default of 0.
    EXPECT_EQ(cond.m_bPercent, c.version >= 43 ? 1 : 0) << c.version;
    EXPECT_EQ(cond.m_nExtra, 9) << c.version;
    // The discarded values must not slip into the index members, which stay 0 in every layout.
    EXPECT_EQ(cond.m_nLeftVarIndex, 0);
    EXPECT_EQ(cond.m_nRightVarIndex, 0);
    EXPECT_EQ(cond.m_nRandomLow, 0);
  }
  // The record saves in the current layout whatever it was read from.
  cConditionData cond;
  EXPECT_EQ(flowtest::WrittenBody(dir, [&](cDataFile* f) { cond.Save(f); }).size(), 4u + 28 + 4);
}

TEST_F(FlowDataTest, KeyConditionAfterResetIsThe38ByteBody) {
  cKeyConditionData k;
  k.m_nMode = 2;
  // Three key states instead of 19 show that Reset restores the length as well as the values.
  k.m_KeyStates.assign(3, 1);
  k.Reset();
  ByteVec got = flowtest::WrittenBody(dir, [&](cDataFile* f) { k.Save(f); });
  Body want;
  want.u32(5).bytes(ByteVec(7, 0)).u32(0).u32(19).bytes(ByteVec(19, 0));
  // The 38 bytes are the member count 4, the members 7, the string count 4, the key-state count 4
  // and the 19 states.
  EXPECT_EQ(got.size(), 38u);
  EXPECT_EQ(got, want.get());
}

TEST_F(FlowDataTest, KeyConditionKeepsExactlyTheStoredKeyStates) {
  Body b;
  // The five members take 7 bytes: mode, minimum and maximum frames of two bytes each, a zero
  // byte, and the relative flag. No strings follow, then five key states.
  b.u32(5).u8(1).u16(3).u16(30).u8(0).u8(1).u32(0).u32(5).u8(1).u8(2).u8(0).u8(1).u8(2);
  cKeyConditionData k;
  ASSERT_TRUE(ReadBody(dir, 744, b.get(), [&](cDataFile* f) { k.Load(f); }));
  // The list takes the stored length of 5 and is not filled up to the default 19.
  EXPECT_EQ(k.m_KeyStates, (std::vector<uint8_t>{1, 2, 0, 1, 2}));
  EXPECT_EQ(k.m_bRelative, 1);
  EXPECT_EQ(k.m_nMinFrames, 3);
  EXPECT_EQ(k.m_nMaxFrames, 30);
  EXPECT_EQ(k.m_nMode, 1);

  // A key-state count the file cannot hold fails the load.
  Body bad;
  // The count promises far more states than the single byte that follows, so it has to be checked
  // against the file before the list is resized.
  bad.u32(5).bytes(ByteVec(7, 0)).u32(0).u32(0x7FFFFFFF).u8(1);
  cKeyConditionData k2;
  EXPECT_FALSE(ReadBody(dir, 744, bad.get(), [&](cDataFile* f) { k2.Load(f); }));
  // The failed load leaves the default list in place, so code that indexes the 19 keys still works
  // on this record.
  EXPECT_EQ(k2.m_KeyStates.size(), 19u);
}

TEST_F(FlowDataTest, ReadingAListEmptiesItFirstAndFillsDefaults) {
  Body b;
  b.u32(2).bytes(FlowBody(744, 4, 0, 0, 1)).bytes(FlowBody(744, 5, 0, 0, 2));
  // Three old flows against two stored ones: the list must end at two, with nothing kept from
  // before.
  std::vector<cFlowData> flows(3);
  flows[0].m_nGroup = 9;
  ASSERT_TRUE(ReadBody(dir, 744, b.get(), [&](cDataFile* f) { ReadFlowList(nullptr, flows, f); }));
  ASSERT_EQ(flows.size(), 2u);
  EXPECT_EQ(flows[0].m_nID, 4);
  EXPECT_EQ(flows[0].m_nGroup, 0);
  EXPECT_EQ(flows[1].m_nID, 5);
  EXPECT_EQ(flows[1].m_nTrigger, 2);
}

TEST_F(FlowDataTest, ListCountsTheFileCannotHoldFailTheLoad) {
  struct Case {
    const char* what;
    std::function<void(cDataFile*)> read;
  } cases[] = {
      {"flows",
       [](cDataFile* f) {
         std::vector<cFlowData> l;
         ReadFlowList(nullptr, l, f);
       }},
      {"conditions",
       [](cDataFile* f) {
         std::vector<cConditionData> l;
         ReadConditionList(nullptr, l, f);
       }},
      {"key conditions",
       [](cDataFile* f) {
         std::vector<cKeyConditionData> l;
         ReadKeyConditionList(l, f);
       }},
      {"commands",
       [](cDataFile* f) {
         std::vector<cCommandData> l;
         ReadCommandList(l, f);
       }},
  };
  for (const auto& c : cases) {
    Body b;
    // Every list begins with its count, so the same bytes serve all four readers. Only eight bytes
    // follow the huge count, and the reader must fail instead of trying to make room for that many
    // records.
    b.u32(0x7FFFFFFF).u32(8).u32(0);
    EXPECT_FALSE(ReadBody(dir, 744, b.get(), c.read)) << c.what;
  }
  // A flow cut short inside its lists fails and leaves a usable flow.
  ByteVec whole = FlowBody(744, 1, 0, 0, 0).get();
  cFlowData f;
  // The last twelve bytes are the three list counts. Cutting six leaves the condition count whole
  // and half of the key-condition count, so the load breaks between the lists.
  EXPECT_FALSE(
      ReadBody(dir, 744, ByteVec(whole.begin(), whole.end() - 6), [&](cDataFile* file) { f.Load(file); }));
  EXPECT_TRUE(f.m_Commands.empty());
}

TEST_F(FlowDataTest, RemoveDroppedFlowsKeepsTheOthersInOrder) {
  struct Case {
    std::vector<int> dropped;
    std::vector<int> keptIds;
  } cases[] = {
      {{0, 1, 0}, {1, 3}},
      {{1, 1, 1}, {}},
      {{0, 0, 0}, {1, 2, 3}},
      {{1, 0, 1}, {2}},
  };
  for (const auto& c : cases) {
    std::vector<cFlowData> flows(c.dropped.size());
    for (size_t i = 0; i < flows.size(); ++i) {
      // Numbering from 1 lets the kept ids name the original positions: dropping the middle one of
      // three leaves 1 and 3.
      flows[i].m_nID = static_cast<int8_t>(i + 1);
      flows[i].m_bDropped = static_cast<int8_t>(c.dropped[i]);
    }
    RemoveDroppedFlows(flows);
    std::vector<int> ids;
    for (auto& f : flows) ids.push_back(f.m_nID);
    EXPECT_EQ(ids, c.keptIds);
    // The flows that moved down still save their own values.
    for (auto& f : flows) {
      ByteVec body = flowtest::WrittenBody(dir, [&](cDataFile* file) { f.Save(file); });
      ASSERT_GT(body.size(), 4u);
      // Byte 4 is the first member after the count, the id. A flow that moved but still wrote
      // through the addresses of its old place would save another flow's id here.
      EXPECT_EQ(body[4], f.m_nID);
    }
  }
}

TEST_F(FlowDataTest, AssignedFlowsAreIndependentOfTheirSource) {
  std::vector<cFlowData> source(2);
  source[0].m_nID = 7;
  source[0].m_Conditions.resize(1);
  source[0].m_Conditions[0].m_nConstant = 5;
  source[0].m_KeyConditions.resize(1);
  source[0].m_KeyConditions[0].m_KeyStates[3] = 1;
  source[1].m_Commands.resize(1);
  source[1].m_Commands[0].m_nKind = kCmdStraightMove;
  // The move definition is held through a pointer, which makes it the part of a command where a
  // shallow copy would show.
  NewMoveDefinition(source[1].m_Commands[0].m_pMove);
  // The target starts longer than the source, so the assignment must also shrink it to two.
  std::vector<cFlowData> target(5);
  AssignFlowList(target, source);
  ASSERT_EQ(target.size(), 2u);
  EXPECT_EQ(target[0].m_nID, 7);
  EXPECT_EQ(target[0].m_Conditions[0].m_nConstant, 5);
  EXPECT_EQ(target[0].m_KeyConditions[0].m_KeyStates[3], 1);
  ASSERT_TRUE(target[1].m_Commands[0].m_pMove);
  // Both flows have a definition, but not the same object, so editing one cannot change the other.
  EXPECT_NE(target[1].m_Commands[0].m_pMove.get(), source[1].m_Commands[0].m_pMove.get());

  // The target's member tables name its own members.
  source[0].m_nID = 8;
  source[0].m_Conditions[0].m_nConstant = 6;
  ByteVec body = flowtest::WrittenBody(dir, [&](cDataFile* f) { target[0].Save(f); });
  // The source's id is 8 by now, so a 7 here proves that the copy saves from its own member.
  EXPECT_EQ(body[4], 7);
  EXPECT_EQ(target[0].m_Conditions[0].m_nConstant, 5);
  ByteVec cond = flowtest::WrittenBody(dir, [&](cDataFile* f) { target[0].m_Conditions[0].Save(f); });
  // Byte 5 is the low byte of the constant, after the four-byte count and the one-byte kind.
  EXPECT_EQ(cond[5], 5);
}

TEST_F(FlowDataTest, AFullFlowReadsBackAsItWasWritten) {
  cFlowData f;
  f.m_nID = 3;
  f.m_nGroup = 2;
  f.m_nTrigger = 7;
  f.m_nKeyTolerance = -2;
  f.m_Conditions.resize(2);
  f.m_Conditions[1].m_nKind = 4;
  // A negative value too large for one byte shows that both the width and the sign survive.
  f.m_Conditions[1].m_nRightVarIndex = -300;
  f.m_KeyConditions.resize(1);
  f.m_KeyConditions[0].m_KeyStates[18] = 2;
  f.m_KeyConditions[0].m_nMaxFrames = 500;
  f.m_Commands.resize(2);
  f.m_Commands[0].m_nKind = kCmdMessage;
  f.m_Commands[0].m_strCode = "text";
  f.m_Commands[1].m_nCategory = 1;
  // This command carries flows of its own, so the record nests: a flow, its command, an inner
  // flow, and an inner command with a shot.
  f.m_Commands[1].m_nKind = kItemCmdFlowChange;
  f.m_Commands[1].m_Flows.resize(1);
  f.m_Commands[1].m_Flows[0].m_nID = 9;
  NewShotDefinition(f.m_Commands[1].m_Flows[0].m_Commands.emplace_back().m_pShot);
  ByteVec body = flowtest::WrittenBody(dir, [&](cDataFile* file) { f.Save(file); });

  cFlowData back;
  uint64_t left = 1;
  ASSERT_TRUE(ReadBody(
      dir, 744, body, [&](cDataFile* file) { back.Load(file); }, &left));
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(back.m_nKeyTolerance, -2);
  ASSERT_EQ(back.m_Conditions.size(), 2u);
  EXPECT_EQ(back.m_Conditions[1].m_nRightVarIndex, -300);
  EXPECT_EQ(back.m_KeyConditions[0].m_KeyStates[18], 2);
  ASSERT_EQ(back.m_Commands.size(), 2u);
  // The test sets no parameters itself, yet the command comes back with 18 of them.
  EXPECT_EQ(back.m_Commands[0].m_Params.size(), 18u);
  EXPECT_EQ(back.m_Commands[0].m_strCode, "text");
  ASSERT_EQ(back.m_Commands[1].m_Flows.size(), 1u);
  EXPECT_EQ(back.m_Commands[1].m_Flows[0].m_nID, 9);
  ASSERT_EQ(back.m_Commands[1].m_Flows[0].m_Commands.size(), 1u);
  EXPECT_TRUE(back.m_Commands[1].m_Flows[0].m_Commands[0].m_pShot);
  // Saving the loaded flow must give the same bytes, which also covers the members not compared
  // above. This works because the flow has no name; a name would be emptied by the load and the
  // bytes would differ.
  EXPECT_EQ(flowtest::WrittenBody(dir, [&](cDataFile* file) { back.Save(file); }), body);
}

}  // namespace
