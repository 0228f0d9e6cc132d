// Character definitions: layouts by version, upgrades, checks, flows.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "defs_fixtures.h"

namespace defs_test {
namespace {

using CharaTest = DefsTest;

// Expected shape of the member table at one file version: how many members are registered and how
// many bytes they take, without the single string. The versions in kLayouts stand in pairs on both
// sides of a gate: 167 to 168 adds one member of 4 bytes, 195 to 196 two members of 1 byte
// together 2, and 201, 210 and 285 one byte each, so 73 + 4 + 2 + 1 + 1 + 1 = 82. 9999 shows that
// a later version adds nothing.
struct LayoutRow {
  int32_t version;
  size_t members;
  size_t bytes;
};

// Members and plain bytes by version; the counts are written out by hand so
// a gate moved in the registration shows.
constexpr LayoutRow kLayouts[] = {
    {100, 47, 73}, {167, 47, 73}, {168, 48, 77}, {195, 48, 77}, {196, 50, 79}, {200, 50, 79},  {201, 51, 80},
    {209, 51, 80}, {210, 52, 81}, {284, 52, 81}, {285, 53, 82}, {744, 53, 82}, {9999, 53, 82},
};

TEST_F(CharaTest, LayoutByVersion) {
  for (const auto& row : kLayouts) {
    SCOPED_TRACE(row.version);
    cCharaData c;
    c.RegisterMembers(row.version);
    EXPECT_EQ(c.Members().size(), row.members);
    EXPECT_EQ(c.Strings().size(), 1u);
    size_t bytes = 0;
    // A member can be an array, so its share is width times count; counting entries alone would
    // let a changed width or array length pass.
    for (const auto& e : c.Members()) bytes += static_cast<size_t>(e.width) * e.count;
    EXPECT_EQ(bytes, row.bytes);
  }
}

// Every member a version stores comes back from the right place, whatever is
// missing before it.
TEST_F(CharaTest, EachVersionReadsItsMembersInPlace) {
  // The pattern below runs from 40 up to 92 at most (53 members), so lists of 200 entries keep the
  // database indexes among the members valid. With short lists the load's check would repair them
  // and the dumps would differ.
  SetDatabaseCounts(200, 200, 200, 200, 200);
  for (const auto& row : kLayouts) {
    SCOPED_TRACE(row.version);
    cCharaData stored;
    {
      VersionScope scope(row.version);
      // Registering for the row's version limits the pattern to members that this version stores;
      // the others keep their defaults, which the load has to supply as well.
      stored.RegisterMembers(row.version);
      int64_t k = 40;
      // Copies the low bytes of k into the member, which relies on little-endian order and on
      // widths of at most 8. Neighbouring members get different values, so a read shifted by one
      // member shows, and 92 still fits a signed byte.
      for (const auto& e : stored.Members()) std::memcpy(e.address, &k, e.width), ++k;
    }
    cCharaData loaded = RoundTrip("c.dat", row.version, stored);
    std::string want, got;
    {
      VersionScope scope(row.version);
      stored.DumpMembers(want);
      loaded.DumpMembers(got);
    }
    // Of the versions in kLayouts this branch takes just 201. The pattern gives the body kind a
    // value of 40 or more, so the load must raise it by exactly one.
    if (row.version >= 201 && row.version < 206) {
      // Body kinds of 2 and more moved up at 206.
      EXPECT_EQ(loaded.m_nBodyKind, stored.m_nBodyKind + 1);
      // The raised value has been checked, so it is set back and the dump taken again; the
      // remaining members can then be compared as one string.
      loaded.m_nBodyKind = stored.m_nBodyKind;
      got.clear();
      VersionScope scope(row.version);
      loaded.DumpMembers(got);
    }
    EXPECT_EQ(got, want);
  }
}

// A version-167 definition with 34 flags gets the three groups added later,
// each inherited as the flag before it was.
TEST_F(CharaTest, OldFlagsGetTheThreeInsertedGroups) {
  cCharaData stored;
  // Cuts the default 37 flags to 34, the count before the three insertions. The values 100 to 133
  // are all different, so a flag that lands in the wrong slot is noticed.
  stored.m_InheritFlags.resize(34);
  for (size_t i = 0; i < 34; ++i) stored.m_InheritFlags[i] = static_cast<uint8_t>(100 + i);
  cCharaData loaded;
  // Version 167 stores 47 members against 53 today, and these are the six it lacks. They start
  // with values other than their defaults, so the load must overwrite them and not merely leave
  // them alone.
  loaded.m_nDefence = 5;
  loaded.m_nStartEffectDir = 1;
  loaded.m_nDeathEffectDir = 1;
  loaded.m_bAutoScrollSync = 1;
  loaded.m_nBodyKind = 2;
  loaded.m_nColourPalette = 0;
  ASSERT_TRUE(RoundTrip("c.dat", 167, stored, loaded));

  // Positions count in the finished list: 0 to 20 hold 100 to 120, 22 to 24 hold 121 to 123, 26 to
  // 28 hold 124 to 126, and 30 to 36 hold 127 to 133. The inserted flags are a plain 1, not a copy
  // of the neighbouring value.
  std::vector<uint8_t> expected;
  for (size_t i = 0; i < 21; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
  expected.push_back(1);  // 21
  for (size_t i = 21; i < 24; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
  expected.push_back(1);  // 25
  for (size_t i = 24; i < 27; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
  expected.push_back(1);  // 29
  for (size_t i = 27; i < 34; ++i) expected.push_back(static_cast<uint8_t>(100 + i));
  EXPECT_EQ(loaded.m_InheritFlags, expected);
  EXPECT_EQ(loaded.m_nDefence, 0);
  EXPECT_EQ(loaded.m_nStartEffectDir, 0);
  EXPECT_EQ(loaded.m_nDeathEffectDir, 0);
  EXPECT_EQ(loaded.m_bAutoScrollSync, 0);
  EXPECT_EQ(loaded.m_nBodyKind, 0);
  EXPECT_EQ(loaded.m_nColourPalette, 1);
}

// Each insertion has its own limit: flag 29 is added up to version 167, flag 25 up to 200 and flag
// 21 up to 209. From 210 on the stored flags come back unchanged.
TEST_F(CharaTest, FlagInsertionsByVersion) {
  struct Row {
    int32_t version;
    std::vector<size_t> inserted;
  };
  const Row rows[] = {
      {167, {21, 25, 29}}, {168, {21, 25}}, {200, {21, 25}}, {201, {21}}, {209, {21}}, {210, {}}, {744, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    cCharaData stored;  // 37 zero flags
    cCharaData loaded = RoundTrip("c.dat", row.version, stored);
    // The inserted flags are 1 even though every stored flag is 0. The list also ends at 37
    // entries, not at 40, although 37 were already stored.
    std::vector<uint8_t> expected(37, 0);
    for (size_t i : row.inserted) expected[i] = 1;
    EXPECT_EQ(loaded.m_InheritFlags, expected);
  }
}

// Below 206 a body kind of 2 or more moves up by one, so 3 becomes 4 while 1 stays. The colour
// palette is stored from 285 on; at 284 the 7 set here is not read back and the default 1 stands.
TEST_F(CharaTest, BodyKindAndColourPaletteUpgrades) {
  struct Row {
    int32_t version;
    int8_t bodyKind;
    int8_t bodyKindAfter;
    int8_t colourAfter;
  };
  const Row rows[] = {
      {205, 3, 4, 1}, {205, 2, 3, 1}, {205, 1, 1, 1}, {206, 3, 3, 1},
      {284, 3, 3, 1}, {285, 3, 3, 7}, {744, 3, 3, 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    cCharaData stored;
    stored.m_nBodyKind = row.bodyKind;
    stored.m_nColourPalette = 7;
    cCharaData loaded = RoundTrip("c.dat", row.version, stored);
    EXPECT_EQ(loaded.m_nBodyKind, row.bodyKindAfter);
    EXPECT_EQ(loaded.m_nColourPalette, row.colourAfter);
  }
}

// Database references against lists of 4 entries (the fixture's sizes).
TEST_F(CharaTest, ChecksRepairDatabaseReferences) {
  struct Row {
    const char* what;
    void (*set)(cCharaData&);
    bool (*holds)(const cCharaData&);
  };
  // With four entries the last good index is 3 and the first bad one is 4, so the rows test both
  // sides of that edge. The picture index is held to the list just for kind 4, and a size below 1
  // becomes 1.
  const Row rows[] = {
      {"dedicated picture past the list falls back to 1",
       [](cCharaData& c) { c.m_nPictureKind = 4, c.m_nPictureIndex = 4; },
       [](const cCharaData& c) { return c.m_nPictureIndex == 1; }},
      {"dedicated picture in the list stays",
       [](cCharaData& c) { c.m_nPictureKind = 4, c.m_nPictureIndex = 3; },
       [](const cCharaData& c) { return c.m_nPictureIndex == 3; }},
      {"negative dedicated picture falls back to 1",
       [](cCharaData& c) { c.m_nPictureKind = 4, c.m_nPictureIndex = -1; },
       [](const cCharaData& c) { return c.m_nPictureIndex == 1; }},
      {"other kinds keep any index", [](cCharaData& c) { c.m_nPictureKind = 1, c.m_nPictureIndex = 999; },
       [](const cCharaData& c) { return c.m_nPictureIndex == 999; }},
      {"size 0", [](cCharaData& c) { c.m_nSize = 0; }, [](const cCharaData& c) { return c.m_nSize == 1; }},
      {"size -5", [](cCharaData& c) { c.m_nSize = -5; }, [](const cCharaData& c) { return c.m_nSize == 1; }},
      {"size 10", [](cCharaData& c) { c.m_nSize = 10; }, [](const cCharaData& c) { return c.m_nSize == 10; }},
      {"anime set at the count", [](cCharaData& c) { c.m_nAnimeSet = 4; },
       [](const cCharaData& c) { return c.m_nAnimeSet == 0; }},
      {"last anime set", [](cCharaData& c) { c.m_nAnimeSet = 3; },
       [](const cCharaData& c) { return c.m_nAnimeSet == 3; }},
      {"start effect", [](cCharaData& c) { c.m_nStartEffect = 4; },
       [](const cCharaData& c) { return c.m_nStartEffect == 0; }},
      {"death effect", [](cCharaData& c) { c.m_nDeathEffect = 9; },
       [](const cCharaData& c) { return c.m_nDeathEffect == 0; }},
      {"hit effect", [](cCharaData& c) { c.m_nHitEffect = 4; },
       [](const cCharaData& c) { return c.m_nHitEffect == 0; }},
      {"last hit effect", [](cCharaData& c) { c.m_nHitEffect = 3; },
       [](const cCharaData& c) { return c.m_nHitEffect == 3; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cCharaData stored;
    row.set(stored);
    cCharaData loaded = RoundTrip("c.dat", 744, stored);
    EXPECT_TRUE(row.holds(loaded));
  }
}

// While counts are kept, a character's check holds them whatever the
// databases become; a keeping inside another keeps the counts of its own
// start, and each end gives back the counts kept before it.
TEST_F(CharaTest, KeptCountsHoldUntilTheKeepingEnds) {
  // Runs the check on a fresh character and returns what is left of the index: the same number if
  // it lies below the count in force, otherwise 0.
  auto animeSetAfterCheck = [](int16_t stored) {
    cCharaData c;
    c.m_nAnimeSet = stored;
    c.Validate();
    return c.m_nAnimeSet;
  };
  SetDatabaseCounts(4, 4, 4, 4, 4);
  EXPECT_EQ(g_pKeptCharaCounts, nullptr);
  {
    cKeepCharaCounts outer;
    g_DatabaseSet.AnimeSets().resize(8);
    EXPECT_EQ(animeSetAfterCheck(5), 0);  // four kept
    {
      cKeepCharaCounts inner;
      // Shrinking the live list to 2 after the inner keeping took its 8 separates the two sources:
      // 5 passes against the kept 8 but would fail against the live 2.
      g_DatabaseSet.AnimeSets().resize(2);
      EXPECT_EQ(animeSetAfterCheck(5), 5);  // eight kept
      EXPECT_EQ(animeSetAfterCheck(3), 3);
    }
    EXPECT_EQ(animeSetAfterCheck(3), 3);  // four kept again
    EXPECT_EQ(animeSetAfterCheck(4), 0);
  }
  EXPECT_EQ(g_pKeptCharaCounts, nullptr);
  // With no keeping left the live size counts again, so index 3, accepted a moment ago against
  // four, is now reset.
  EXPECT_EQ(animeSetAfterCheck(3), 0);  // the two the databases hold now
  EXPECT_EQ(animeSetAfterCheck(1), 1);
}

// The usual read copies the stored members in pieces only where a probe
// finds every member where the pieces put it: the character's own pieces
// hold, and pieces that misplace, miss or overrun a member, or write a byte
// that is no member's, do not.
TEST_F(CharaTest, StoredPiecesHoldOnlyWhereTheyPutEveryMember) {
  using palette_entry_detail::cPiece;
  using palette_entry_detail::PiecesHold;
  constexpr size_t kCount = std::size(kCharaPieces);
  struct Row {
    const char* what;
    // The array reference carries the length in its type, so a change works on the full set of
    // pieces and its size cannot drift from kCharaPieces.
    void (*change)(cPiece (&pieces)[kCount]);
    bool holds;
  };
  const Row rows[] = {
      {"the character's own", [](cPiece(&)[kCount]) {}, true},
      {"a piece a byte on", [](cPiece(&p)[kCount]) { ++p[2].to; }, false},
      {"a piece from a byte on", [](cPiece(&p)[kCount]) { ++p[1].from; }, false},
      {"a piece a byte short", [](cPiece(&p)[kCount]) { --p[3].bytes; }, false},
      {"a piece a byte long", [](cPiece(&p)[kCount]) { ++p[0].bytes; }, false},
      {"a piece left out", [](cPiece(&p)[kCount]) { p[5].bytes = 0; }, false},
      {"a piece from the head on, over a byte no member holds",
       [](cPiece(&p)[kCount]) {
         // Start and target both move back one byte and the length grows by one, so the members
         // still land correctly. The extra byte written in front of them is the sole reason to
         // refuse.
         p[0] = {p[0].from - 1, p[0].to - 1, p[0].bytes + 1};
       },
       false},
      {"a piece past the stored bytes", [](cPiece(&p)[kCount]) { p[5].bytes = cStoredChara::kBytes; }, false},
  };
  const cCharaData probe;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    cPiece pieces[kCount];
    // Each row starts from a fresh copy, so one row's change does not carry over into the next.
    std::copy(std::begin(kCharaPieces), std::end(kCharaPieces), pieces);
    row.change(pieces);
    EXPECT_EQ(PiecesHold<cStoredChara>(probe, pieces, 4), row.holds);
  }
  // The usual shape takes them where they hold.
  g_FileVersion = kCurrentDataVersion;
  EXPECT_TRUE(cCharaData::UsualShape().fixed);
}

// The fallback picture 1 exists only when the list holds two entries.
TEST_F(CharaTest, DedicatedPictureFallbackStaysInsideShortLists) {
  // Index 5 is past the end in every row. With two entries the fallback 1 is valid, but with none
  // or one it would itself be out of range, so the result is 0.
  const struct {
    size_t count;
    int16_t expected;
  } rows[] = {{0, 0}, {1, 0}, {2, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    g_DatabaseSet.CharaExcs().resize(row.count);
    cCharaData c;
    c.m_nPictureKind = 4;
    c.m_nPictureIndex = 5;
    c.Validate();
    EXPECT_EQ(c.m_nPictureIndex, row.expected);
  }
}

// A flow with nothing to test and nothing to run is dropped by the check.
TEST_F(CharaTest, EmptyFlowsAreRemoved) {
  cFlowData empty;
  cFlowData conditionOnly;
  conditionOnly.m_Conditions = {Condition(1, 1)};
  cFlowData keyOnly;
  keyOnly.m_KeyConditions.emplace_back();

  cCharaData stored;
  // Empty flows stand first, last and as a neighbouring pair, places where a removal loop that
  // steps over the element after an erased one would leave some behind. One condition or one key
  // condition is enough to keep a flow.
  stored.m_Flows = {empty, FlowWithCommand(1), empty, empty, conditionOnly, keyOnly, empty};
  // These indexes refer to the list before removal; the IDs prove afterwards which flows survived
  // and that their order held.
  stored.m_Flows[4].m_nID = 2;
  stored.m_Flows[5].m_nID = 3;
  cCharaData loaded = RoundTrip("c.dat", 744, stored);
  ASSERT_EQ(loaded.m_Flows.size(), 3u);
  EXPECT_EQ(loaded.m_Flows[0].m_nID, 1);
  EXPECT_EQ(loaded.m_Flows[1].m_nID, 2);
  EXPECT_EQ(loaded.m_Flows[2].m_nID, 3);

  stored.m_Flows = {empty};
  loaded = RoundTrip("c.dat", 744, stored);
  EXPECT_TRUE(loaded.m_Flows.empty());
}

TEST_F(CharaTest, DroppedFlowsGoUnlessEditorOrSettingKeepsThem) {
  // A dropped flow is removed just when both options are 0; either one alone keeps all three
  // flows.
  const struct {
    int32_t editor;
    int32_t keep;
    size_t flows;
  } rows[] = {{0, 0, 2}, {1, 0, 3}, {0, 1, 3}, {1, 1, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.editor) + "," + std::to_string(row.keep));
    g_FlowLoadOptions.m_bLaunchedByEditor = row.editor;
    g_FlowLoadOptions.m_bKeepDroppedFlows = row.keep;
    cCharaData stored;
    stored.m_Flows = {FlowWithCommand(1), FlowWithCommand(2), FlowWithCommand(3)};
    stored.m_Flows[1].m_bDropped = 1;
    cCharaData loaded = RoundTrip("c.dat", 744, stored);
    ASSERT_EQ(loaded.m_Flows.size(), row.flows);
    EXPECT_EQ(loaded.m_Flows.back().m_nID, 3);
  }
}

TEST_F(CharaTest, FlowGroupCopiesTheListOrLeavesOneDefaultFlow) {
  g_CommonPalette.m_Charas.assign(3, cCharaData());
  g_CommonPalette.m_Charas[1].m_Flows = {FlowWithCommand(7), FlowWithCommand(8)};

  cCharaData c;
  c.m_Flows = {FlowWithCommand(1), FlowWithCommand(2), FlowWithCommand(3)};
  c.m_nSourcePalette = 1;
  c.m_nSourceEntry = 1;
  // Flag 36 is the last of the 37 and stands for the flow list as a whole. The source's two flows
  // replace the three held here; nothing is merged.
  c.m_InheritFlags[36] = 1;
  c.Inherit();
  ASSERT_EQ(c.m_Flows.size(), 2u);
  EXPECT_EQ(c.m_Flows[0].m_nID, 7);
  EXPECT_EQ(c.m_Flows[1].m_nID, 8);
  EXPECT_EQ(c.m_Flows[1].m_Commands.size(), 1u);

  c.m_nSourceEntry = 2;  // no flows there
  // The flag is not set again before this second call, which works because Inherit leaves it
  // standing. An empty source list yields one default flow with ID 0, not an empty list.
  c.Inherit();
  ASSERT_EQ(c.m_Flows.size(), 1u);
  EXPECT_EQ(c.m_Flows[0].m_nID, 0);
  EXPECT_TRUE(c.m_Flows[0].m_Commands.empty());
  // The check that follows in a load removes that empty flow again.
  c.Validate();
  EXPECT_TRUE(c.m_Flows.empty());
}

// The offset is base + step * n, negated when the mirror flag is set and facing is 1: 8 + 16 * 3 =
// 56 becomes -56. Facing 0 and 2 leave the sign alone, so 8 - 16 * 2 stays -24. The -0.0 row
// compares equal to 0.0 as well, so it does not pin the sign of zero.
TEST_F(CharaTest, SpawnOffsets) {
  const struct {
    int16_t base, step;
    int8_t mirror;
    int32_t n, facing;
    double expected;
  } rows[] = {
      {8, 16, 1, 3, 1, -56.0}, {8, 16, 0, 3, 1, 56.0}, {8, 16, 1, 3, 0, 56.0},
      {-4, 2, 1, 0, 1, 4.0},   {0, 0, 1, 5, 1, -0.0},  {8, -16, 1, 2, 2, -24.0},
  };
  for (const auto& row : rows) {
    cCharaData c;
    c.m_nSpawnXBase = row.base;
    c.m_nSpawnXStep = row.step;
    c.m_bSpawnXMirror = row.mirror;
    c.m_nSpawnYBase = row.base;
    c.m_nSpawnYStep = row.step;
    c.m_bSpawnYMirror = row.mirror;
    EXPECT_EQ(c.SpawnOffsetX(row.n, row.facing), row.expected);
    EXPECT_EQ(c.SpawnOffsetY(row.n, row.facing), row.expected);
  }
  // Sets the mirror flag for X alone, to show that each axis follows its own flag.
  cCharaData only;
  only.m_nSpawnXBase = 8;
  only.m_bSpawnXMirror = 1;
  only.m_nSpawnYBase = 8;
  EXPECT_EQ(only.SpawnOffsetX(0, 1), -8.0);
  EXPECT_EQ(only.SpawnOffsetY(0, 1), 8.0);
}

TEST_F(CharaTest, ResetAndAssignment) {
  cCharaData c;
  c.m_nCellX = 5;
  c.m_nCarriedItem = 3;
  c.m_nHitPoints = 99;
  c.m_nRole = 0;
  c.m_InheritFlags.assign(2, 1);
  c.Reset();
  EXPECT_EQ(c.m_nCellX, 5);
  // The carried item goes back to 0 while the cell column set beside it stays, so Reset treats the
  // two differently although both are copied by assignment.
  EXPECT_EQ(c.m_nCarriedItem, 0);
  EXPECT_EQ(c.m_nHitPoints, 10);
  EXPECT_EQ(c.m_nRole, 1);
  EXPECT_EQ(c.m_nSide, 1);
  EXPECT_EQ(c.m_nGroup11Value, 3);
  EXPECT_EQ(c.m_bStartEffectRepeat, 1);
  EXPECT_EQ(c.m_nPictureKind, 1);
  EXPECT_EQ(c.m_nSize, 1);
  EXPECT_EQ(c.m_nSpeed, 10);
  EXPECT_EQ(c.m_bFixedFacing, 1);
  EXPECT_EQ(c.m_nGroup35Value, 1);
  EXPECT_EQ(c.m_InheritFlags, std::vector<uint8_t>(37, 0));

  cCharaData source;
  source.m_Name = "src";
  source.m_nCellY = 2;
  source.m_nCarriedItem = -1;
  source.m_nSourcePalette = 1;
  source.m_nSourceEntry = 4;
  source.m_nColourPalette = 6;
  source.m_nScore = 500;
  source.m_Conditions = {Condition(2, 2)};
  source.m_Flows = {FlowWithCommand(4)};
  cCharaData target;
  target = source;
  EXPECT_EQ(target.m_Name, "src");
  EXPECT_EQ(target.m_nCellY, 2);
  EXPECT_EQ(target.m_nCarriedItem, -1);
  EXPECT_EQ(target.m_nSourcePalette, 1);
  EXPECT_EQ(target.m_nSourceEntry, 4);
  EXPECT_EQ(target.m_nColourPalette, 6);
  EXPECT_EQ(target.m_nScore, 500);
  EXPECT_EQ(target.m_Conditions.size(), 1u);
  ASSERT_EQ(target.m_Flows.size(), 1u);
  EXPECT_EQ(target.m_Flows[0].m_nID, 4);
  // The member table holds addresses. If assignment had copied the table along with the values,
  // resetting the target would clear the source's score of 500.
  target.ResetMembers();
  EXPECT_EQ(source.m_nScore, 500);
}

}  // namespace
}  // namespace defs_test
