/*
 * Builds stored commands byte by byte, loads them through cCommandData, cEdMove and cEdShot, and
 * compares the members with what a file of the given version should yield. A layout table says how
 * wide a member is and which version first stores it, Marker fills it with a recognisable value,
 * and a parallel table of getters reads it back under the same number. Later groups run the checks
 * directly against small databases and palette counts, then cover the written bytes, damaged
 * input, nesting and copies. Databases, load options and palette counts are globals, so the tests
 * rely on the fixture setting them before a body runs.
 */
#include "project/command_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "flow_test_bytes.h"
#include "project/command_kinds.h"
#include "project/database_set.h"

namespace {

using flowtest::Body;
using flowtest::ByteVec;
using flowtest::ReadBody;

// Every database list made `n` entries long.
void SizeDatabases(size_t n) {
  // An index is valid from 0 to n - 1, so n decides which references the checks repair. Resizing
  // keeps entries that already exist, which means a second call can shrink or grow the lists that
  // a fixture set up earlier.
  cDatabaseSet& db = g_DatabaseSet;
  db.AnimeSets().resize(n);
  db.Animes().resize(n);
  db.SwordTypes().resize(n);
  db.Effects().resize(n);
  db.CharaEffects().resize(n);
  db.ScrEffects().resize(n);
  db.Pictures().resize(n);
  db.Sounds().resize(n);
  db.Bgms().resize(n);
}

// Puts the global state that loading and checking read into a known condition and gives the tests
// one way to load a command from bytes. The derived check fixture runs this SetUp first and then
// narrows the databases.
class CommandDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The round-trip tests read their saved bytes back as version 744 too, so keep this number and
    // theirs in step.
    g_DataVersion = 744;
    g_bStripCR = 0;
    g_FlowLoadOptions = {};
    // Zero counts mean the palette sizes are unknown, and the stage check then leaves palette
    // references as they are.
    g_CommandRefCounts = {};
    // Large enough that the upgrade cases meet no database check.
    SizeDatabases(100);
  }
  // The globals outlive the test, so sizes, counts and load options set by one case must not reach
  // the next.
  void TearDown() override {
    g_FlowLoadOptions = {};
    g_CommandRefCounts = {};
    g_DatabaseSet.SetDefaults();
  }
  // Returns whether the read succeeded. `left` receives the number of bytes not consumed; callers
  // start it at 1, so a count that was never written cannot pass for the expected 0. A remainder
  // would mean that loader and body disagree on the layout even though the load succeeded.
  bool Load(cCommandData& c, uint32_t version, const ByteVec& body, uint64_t* left = nullptr) {
    return ReadBody(
        dir, version, body, [&](cDataFile* f) { c.Load(f); }, left);
  }
  // Working directory for both reading and writing bodies, so one test can save a command and load
  // it again.
  kvtest::TempDir dir;
};

// The variable pieces of a stored command. The defaults describe a command of category 0 and kind
// 0 without definitions, nested flows or parameters, so a case sets just what it is about. An
// empty optional becomes a zero presence word, and the four zero bytes of `flows` are a flow count
// of 0.
struct CommandParts {
  int category = 0;
  int kind = 0;
  std::vector<int32_t> params;
  std::optional<ByteVec> move;   // body of a movement definition
  std::optional<ByteVec> shot;   // body of a shot definition
  ByteVec flows = {0, 0, 0, 0};  // the nested flow list
  int time = 0;
  int sound = 0;
  int anime = 0;
};

// Writes the parts in the order the loader expects: plain members, string, movement definition,
// shot definition, nested flows, parameters. Tests that damage a body compute offsets from this
// order, so a change here has to be followed there.
ByteVec CommandBody(const CommandParts& c) {
  Body b;
  // The leading 8 counts the members, not the bytes: their widths 1+1+2+2+1+2+1+2 make 12 bytes.
  // The constant 1 is the sound option, which is also its value in a default command.
  b.u32(8).u8(c.category).u8(c.kind).u16(c.time).u16(0).u8(0).u16(c.sound).u8(1).u16(c.anime);
  b.u32(1).str("");
  // A presence word comes first in either case. Leaving out the zero for a missing definition
  // would shift whatever follows by four bytes.
  if (c.move)
    b.u32(1).bytes(*c.move);
  else
    b.u32(0);
  if (c.shot)
    b.u32(1).bytes(*c.shot);
  else
    b.u32(0);
  b.bytes(c.flows);
  // The count is taken from the case as given, even when it does not fit the kind. Loading is what
  // brings the list to the right length, and the upgrade cases depend on that.
  b.u32(static_cast<uint32_t>(c.params.size()));
  for (int32_t p : c.params) b.i32(p);
  return b.get();
}

// ---------------------------------------------------------------- definitions by version

struct MemberLayout {
  // Bytes the member takes in the file. Width 8 occurs once, for the turn factor, which is stored
  // as a floating-point value.
  int width;
  uint32_t from;  // first version that stores it
};

// The movement definition's members in file order.
const MemberLayout kMoveMembers[32] = {
    {1, 0}, {1, 0}, {2, 0}, {2, 0},   {1, 158}, {1, 0}, {1, 0}, {2, 0}, {2, 0},   {2, 0},   {2, 0},
    {1, 0}, {1, 0}, {1, 0}, {1, 0},   {1, 0},   {1, 0}, {1, 0}, {1, 0}, {1, 162}, {1, 0},   {2, 0},
    {2, 0}, {2, 0}, {2, 0}, {1, 159}, {2, 0},   {2, 0}, {1, 0}, {2, 0}, {8, 0},   {1, 162},
};

// The shot definition's members in file order.
const MemberLayout kShotMembers[60] = {
    {1, 0}, {1, 0},   {2, 0},   {1, 671}, {1, 0},   {1, 0}, {2, 0}, {2, 0}, {1, 158}, {2, 0},
    {1, 0}, {1, 0},   {2, 0},   {2, 0},   {2, 0},   {2, 0}, {1, 0}, {1, 0}, {2, 0},   {1, 0},
    {1, 0}, {1, 0},   {1, 0},   {1, 0},   {1, 0},   {1, 0}, {1, 0}, {2, 0}, {1, 211}, {2, 0},
    {2, 0}, {1, 213}, {2, 213}, {2, 213}, {2, 0},   {1, 0}, {2, 0}, {1, 0}, {1, 0},   {2, 0},
    {2, 0}, {1, 0},   {1, 0},   {1, 636}, {1, 0},   {1, 0}, {4, 0}, {2, 0}, {1, 0},   {2, 0},
    {1, 0}, {2, 0},   {1, 0},   {1, 0},   {1, 197}, {1, 0}, {2, 0}, {1, 0}, {1, 0},   {1, 0},
};

// A value that tells member n (1-based) of a width apart from every other.
double Marker(int n, int width) {
  // One-byte members get their own number, at most 60, which fits a signed byte. Two-byte members
  // start at 1001 and four-byte ones at 100001, so a read of the wrong width or from a shifted
  // position shows up as a wrong number. Shot member 50, for example, is two bytes wide and gets
  // 1050; movement member 31 gets 31.5.
  switch (width) {
    case 1:
      return n;
    case 2:
      return 1000 + n;
    case 4:
      return 100000 + n;
    default:
      return n + 0.5;
  }
}

// Encodes a definition as a file of `version` would hold it, asking `valueOf` for the value of
// each stored member by its 1-based number. N comes from the array itself, so the loop cannot run
// past a table.
template <size_t N>
ByteVec DefinitionBody(const MemberLayout (&members)[N], uint32_t version,
                       const std::function<double(int)>& valueOf) {
  Body values;
  int stored = 0;
  for (size_t i = 0; i < N; ++i) {
    // A member newer than the file leaves no gap: later members move forward and the count drops.
    // At version 158 the movement table skips members 20, 26 and 32, which leaves 29 of 32.
    if (version < members[i].from) continue;
    values.value(members[i].width, valueOf(static_cast<int>(i + 1)));
    ++stored;
  }
  Body b;
  // The count can be written only after the loop, which is why the values are gathered in a body
  // of their own. The closing zero word accounts for the last four bytes in the 4 + 52 + 4 size of
  // a saved movement definition.
  b.u32(static_cast<uint32_t>(stored)).bytes(values).u32(0);
  return b.get();
}

// Fills the definition with markers. The lambda gets a 1-based number, hence the n - 1 when it
// looks up the width.
template <size_t N>
ByteVec MarkedBody(const MemberLayout (&members)[N], uint32_t version) {
  return DefinitionBody(members, version, [&](int n) { return Marker(n, members[n - 1].width); });
}

// Turns a member into a captureless getter returning double, so members of different types fit one
// table. The markers are small integers or halves, which a double holds exactly, so the tests can
// compare with EXPECT_EQ.
#define KV_MEMBER(T, m) [](const T& d) { return static_cast<double>(d.m); }

// Entry n - 1 must read the member that entry n - 1 of kMoveMembers describes. Swapping two
// entries in one table alone makes the version test report two wrong members.
const std::function<double(const cEdMove&)> kMoveValue[32] = {
    KV_MEMBER(cEdMove, m_nPointMode),
    KV_MEMBER(cEdMove, m_nDirection),
    KV_MEMBER(cEdMove, m_nAngle),
    KV_MEMBER(cEdMove, m_nAngleStep),
    KV_MEMBER(cEdMove, m_bMirrorAngle),
    KV_MEMBER(cEdMove, m_bUseX),
    KV_MEMBER(cEdMove, m_bUseY),
    KV_MEMBER(cEdMove, m_nTargetBlockX),
    KV_MEMBER(cEdMove, m_nTargetBlockY),
    KV_MEMBER(cEdMove, m_nTargetDotX),
    KV_MEMBER(cEdMove, m_nTargetDotY),
    KV_MEMBER(cEdMove, m_nPointRef),
    KV_MEMBER(cEdMove, m_bTimeFromDistance),
    KV_MEMBER(cEdMove, m_bLockX),
    KV_MEMBER(cEdMove, m_bLockY),
    KV_MEMBER(cEdMove, m_bMirrorX),
    KV_MEMBER(cEdMove, m_bMirrorY),
    KV_MEMBER(cEdMove, m_bReverseOnTurn),
    KV_MEMBER(cEdMove, m_bCheckArrival),
    KV_MEMBER(cEdMove, m_bKeepFacing),
    KV_MEMBER(cEdMove, m_nSpeedMode),
    KV_MEMBER(cEdMove, m_nSpeed),
    KV_MEMBER(cEdMove, m_nSpeedStep),
    KV_MEMBER(cEdMove, m_nDistance),
    KV_MEMBER(cEdMove, m_nDistanceStep),
    KV_MEMBER(cEdMove, m_nDistanceUnit),
    KV_MEMBER(cEdMove, m_nRadius),
    KV_MEMBER(cEdMove, m_nRadiusStep),
    KV_MEMBER(cEdMove, m_bInertia),
    KV_MEMBER(cEdMove, m_nMaxSpeed),
    KV_MEMBER(cEdMove, m_dTurnFactor),
    KV_MEMBER(cEdMove, m_bNoWalkAnim),
};

// Same order as kShotMembers, two getters to a row, so row r holds members 2r - 1 and 2r. The
// upgrade cases refer to members by these numbers: 19 is the picture, 25 the size, 27 the movement
// kind, 29 the homing switch and 50 the effect.
const std::function<double(const cEdShot&)> kShotValue[60] = {
    KV_MEMBER(cEdShot, m_nShot01),      KV_MEMBER(cEdShot, m_nFormation),
    KV_MEMBER(cEdShot, m_nShot03),      KV_MEMBER(cEdShot, m_nShot04),
    KV_MEMBER(cEdShot, m_nAnimChoice),  KV_MEMBER(cEdShot, m_nShot06),
    KV_MEMBER(cEdShot, m_nAngle),       KV_MEMBER(cEdShot, m_nAngleStep),
    KV_MEMBER(cEdShot, m_bMirrorAngle), KV_MEMBER(cEdShot, m_nSpread),
    KV_MEMBER(cEdShot, m_nShot11),      KV_MEMBER(cEdShot, m_nShotCount),
    KV_MEMBER(cEdShot, m_nShot13),      KV_MEMBER(cEdShot, m_nShot14),
    KV_MEMBER(cEdShot, m_nShot15),      KV_MEMBER(cEdShot, m_nShot16),
    KV_MEMBER(cEdShot, m_nShot17),      KV_MEMBER(cEdShot, m_nShot18),
    KV_MEMBER(cEdShot, m_nPicture),     KV_MEMBER(cEdShot, m_nShot20),
    KV_MEMBER(cEdShot, m_nShot21),      KV_MEMBER(cEdShot, m_nShot22),
    KV_MEMBER(cEdShot, m_nShot23),      KV_MEMBER(cEdShot, m_nShot24),
    KV_MEMBER(cEdShot, m_nSize),        KV_MEMBER(cEdShot, m_nShot26),
    KV_MEMBER(cEdShot, m_nMoveKind),    KV_MEMBER(cEdShot, m_nShot28),
    KV_MEMBER(cEdShot, m_bHoming),      KV_MEMBER(cEdShot, m_nSpeed),
    KV_MEMBER(cEdShot, m_nSpeedStep),   KV_MEMBER(cEdShot, m_nShot32),
    KV_MEMBER(cEdShot, m_nShot33),      KV_MEMBER(cEdShot, m_nShot34),
    KV_MEMBER(cEdShot, m_nOffsetX),     KV_MEMBER(cEdShot, m_nShot36),
    KV_MEMBER(cEdShot, m_nOffsetXStep), KV_MEMBER(cEdShot, m_nShot38),
    KV_MEMBER(cEdShot, m_nShot39),      KV_MEMBER(cEdShot, m_nOffsetY),
    KV_MEMBER(cEdShot, m_nOffsetYStep), KV_MEMBER(cEdShot, m_nShot42),
    KV_MEMBER(cEdShot, m_nShot43),      KV_MEMBER(cEdShot, m_nShot44),
    KV_MEMBER(cEdShot, m_nShot45),      KV_MEMBER(cEdShot, m_nShot46),
    KV_MEMBER(cEdShot, m_nShot47),      KV_MEMBER(cEdShot, m_nShot48),
    KV_MEMBER(cEdShot, m_nShot49),      KV_MEMBER(cEdShot, m_nEffect),
    KV_MEMBER(cEdShot, m_nItemPalette), KV_MEMBER(cEdShot, m_nItemEntry),
    KV_MEMBER(cEdShot, m_nShot53),      KV_MEMBER(cEdShot, m_nShot54),
    KV_MEMBER(cEdShot, m_nShot55),      KV_MEMBER(cEdShot, m_nSummonPalette),
    KV_MEMBER(cEdShot, m_nSummonEntry), KV_MEMBER(cEdShot, m_nShot58),
    KV_MEMBER(cEdShot, m_nShot59),      KV_MEMBER(cEdShot, m_nShot60),
};

// Loads a fully marked body on both sides of the versions where the layout grows, and compares the
// 32 members one by one. Version 9999 shows that a file newer than the last layout change is read
// with the full layout.
TEST_F(CommandDataTest, MoveDefinitionMembersByVersion) {
  struct Case {
    uint32_t version;
    // Counted by hand rather than from kMoveMembers. Body and expectations both come from that
    // table, so a wrong `from` in it would otherwise show only if the loader disagreed.
    size_t members;
  } cases[] = {{100, 28}, {157, 28}, {158, 29}, {159, 30}, {161, 30}, {162, 32}, {744, 32}, {9999, 32}};
  for (const auto& c : cases) {
    ByteVec body = MarkedBody(kMoveMembers, c.version);
    cEdMove move;
    uint64_t left = 1;
    ASSERT_TRUE(ReadBody(
        dir, c.version, body, [&](cDataFile* f) { move.Load(f); }, &left))
        << c.version;
    EXPECT_EQ(left, 0u) << c.version;
    size_t stored = 0;
    for (int n = 1; n <= 32; ++n) {
      const MemberLayout& m = kMoveMembers[n - 1];
      const bool present = c.version >= m.from;
      // The bool adds 0 or 1, giving the number of members this version stores.
      stored += present;
      // A member the file lacks is 0 after loading: old files behave as if
      // the later switch were off.
      const double want = present ? Marker(n, m.width) : 0.0;
      EXPECT_EQ(kMoveValue[n - 1](move), want) << "version " << c.version << " member " << n;
    }
    EXPECT_EQ(stored, c.members) << c.version;
  }
}

TEST_F(CommandDataTest, MoveDefinitionOfOldFilesKeepsItsStoredValues) {
  // Files before 162 store the distance step, the arrival check and the turn
  // factor; loading them keeps what they stored.
  ByteVec body = DefinitionBody(kMoveMembers, 158, [](int n) {
    // Members 31, 25 and 19 are the turn factor, the distance step and the arrival check. The 2.5
    // makes the whole conditional a double, so the fraction survives.
    return n == 31 ? 2.5 : n == 25 ? 40 : n == 19 ? 1 : 0;
  });
  cEdMove move;
  ASSERT_TRUE(ReadBody(dir, 158, body, [&](cDataFile* f) { move.Load(f); }));
  EXPECT_EQ(move.m_dTurnFactor, 2.5);
  EXPECT_EQ(move.m_nDistanceStep, 40);
  EXPECT_EQ(move.m_bCheckArrival, 1);
}

// Follows the movement test, with two additions: some missing members are filled from others, and
// the homing switch of older files is worked out from the movement kind.
TEST_F(CommandDataTest, ShotDefinitionMembersByVersion) {
  struct Case {
    uint32_t version;
    size_t members;
  } cases[] = {{157, 52}, {158, 53}, {196, 53}, {197, 54}, {210, 54}, {211, 55}, {212, 55},
               {213, 58}, {635, 58}, {636, 59}, {670, 59}, {671, 60}, {744, 60}};
  // Member 50 is an effect index and its marker is 1050. With the 100 entries from SetUp the load
  // would replace it by 0, and the comparison would fail for a reason unrelated to the layout.
  g_DatabaseSet.Effects().resize(1100);  // holds the marker of member 50
  for (const auto& c : cases) {
    ByteVec body = MarkedBody(kShotMembers, c.version);
    cEdShot shot;
    uint64_t left = 1;
    ASSERT_TRUE(ReadBody(
        dir, c.version, body, [&](cDataFile* f) { shot.Load(f); }, &left))
        << c.version;
    EXPECT_EQ(left, 0u) << c.version;
    size_t stored = 0;
    for (int n = 1; n <= 60; ++n) {
      const MemberLayout& m = kShotMembers[n - 1];
      const bool present = c.version >= m.from;
      stored += present;
      double want = present ? Marker(n, m.width) : 0.0;
      // Members an old file lacks are derived from their neighbours.
      if (!present && n == 44) want = Marker(43, 1);
      // In a version 196 file member 55 is absent and takes member 54's marker, 54. Member 44
      // takes 43 in the same way before 636.
      if (!present && n == 55) want = Marker(54, 1);
      // Version 211 does store member 29, with marker 29, yet the result is 0: before 212 the
      // switch is derived from member 27 whether or not it was stored. That makes the limit here
      // 212, not the 211 at which the member enters the layout.
      if (n == 29 && c.version < 212) want = 0;  // movement kind 27 is not homing
      EXPECT_EQ(kShotValue[n - 1](shot), want) << "version " << c.version << " member " << n;
    }
    EXPECT_EQ(stored, c.members) << c.version;
  }
}

// Covers values the marked bodies cannot reach: movement kinds that count as homing, sizes below 1
// and the copies from neighbouring members. The rows pair up around version 212, where kind 5 with
// a stored 0 gives 1 at 211 and stays 0 at 212.
TEST_F(CommandDataTest, ShotUpgradesAndChecks) {
  struct Case {
    const char* what;
    uint32_t version;
    std::vector<std::pair<int, int>> set;  // member number, stored value
    int member;
    int want;
  } cases[] = {
      {"movement 5 before 212 is homing", 211, {{27, 5}, {29, 0}}, 29, 1},
      {"movement 7 before 212 is homing", 180, {{27, 7}}, 29, 1},
      {"movement 8 before 212 is not", 211, {{27, 8}, {29, 1}}, 29, 0},
      {"from 212 the stored switch holds", 212, {{27, 5}, {29, 0}}, 29, 0},
      {"size 0 becomes 1", 744, {{25, 0}}, 25, 1},
      {"size -1 becomes 1", 744, {{25, 0xFF}}, 25, 1},
      {"size 3 stays", 744, {{25, 3}}, 25, 3},
      {"member 55 follows 54 before 197", 196, {{54, 6}}, 55, 6},
      {"member 44 follows 43 before 636", 635, {{43, 4}}, 44, 4},
  };
  for (const auto& c : cases) {
    ByteVec body = DefinitionBody(kShotMembers, c.version, [&](int n) {
      // A member listed in the case gets its value from there; the others fall through to the
      // default below.
      for (auto& [m, v] : c.set)
        if (m == n) return static_cast<double>(v);
      // Size defaults to 1 because 0 would itself be repaired to 1.
      return n == 25 ? 1.0 : 0.0;
    });
    cEdShot shot;
    ASSERT_TRUE(ReadBody(dir, c.version, body, [&](cDataFile* f) { shot.Load(f); })) << c.what;
    EXPECT_EQ(kShotValue[c.member - 1](shot), c.want) << c.what;
  }

  // The Effect entry is held inside the database.
  g_DatabaseSet.Effects().resize(4);
  // With four entries the valid indices are 0 to 3, so 4 falls back to 0 while 3, the last one, is
  // kept.
  cEdShot shot;
  shot.m_nEffect = 4;
  shot.Validate();
  EXPECT_EQ(shot.m_nEffect, 0);
  shot.m_nEffect = 3;
  shot.Validate();
  EXPECT_EQ(shot.m_nEffect, 3);
}

// ---------------------------------------------------------------- parameter upgrades

TEST_F(CommandDataTest, ParameterUpgradesByCategoryKindAndVersion) {
  // Loads a parameter list as an old file stored it and compares kind and list afterwards. A file
  // runs through the steps newer than itself, so one row can show several: the music command of
  // version 165 goes from kind 35 with {7} to kind 36 with {7, 1}, one step adding the parameter
  // and a later one moving the kind.
  struct Case {
    const char* what;
    int category, kind;
    // Many rows use the last version before a step, and some have a partner just after it. The
    // target list gets its extra 0 at 188 and is left alone at 189; kind 24 moves at 733 and stays
    // at 734.
    uint32_t version;
    // The status rows show steps adding up. Parameter 4 goes from 10 to 12 at version 167, but
    // only to 11 at 168, where one step is left. A 2 in parameter 3 keeps parameter 4 unchanged,
    // and parameter 12 guards parameter 13 in the same way: at version 200 the 5 in parameter 4
    // becomes 6 while the 5 behind the 2 stays.
    std::vector<int32_t> in;
    // Up to version 733, flow kinds from 24 and item kinds from 9 are one lower than afterwards.
    // An arrangement command names another kind in its first parameter, so that number moves too:
    // {30, ...} becomes {31, ...}, whereas 20 lies below the shifted range and stays.
    int wantKind;
    // The list ends with the length of the final kind. Kind 24 with three values becomes kind 25
    // and loses the last, while a message with one value is extended to 18 entries, a few of which
    // the upgrades set to 1.
    std::vector<int32_t> want;
  } cases[] = {
      {"target: insert 0 at 2", 0, 21, 188, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 21, {1, 2, 0, 3, 4, 5, 6, 7, 8, 9}},
      {"target at 189 stays",
       0,
       21,
       189,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       21,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"kind 24 at 733 moves up", 0, 24, 733, {1, 2, 3}, 25, {1, 2}},
      {"kind 23 at 733 stays", 0, 23, 733, {1, 2, 3}, 23, {1, 2, 3}},
      {"kind 24 at 734 stays", 0, 24, 734, {1, 2, 3}, 24, {1, 2, 3}},
      {"arrangement of a moved kind", 0, 37, 733, {30, 1, 2, 3, 4}, 38, {31, 1, 2, 3, 4}},
      {"arrangement of kind 24", 0, 37, 733, {24, 0, 0, 0, 0}, 38, {25, 0, 0, 0, 0}},
      {"arrangement of an earlier kind", 0, 37, 733, {20, 0, 0, 0, 0}, 38, {20, 0, 0, 0, 0}},
      {"status op at 167: both steps",
       0,
       22,
       167,
       {0, 0, 0, 0, 10, 0, 2, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0},
       22,
       {0, 0, 0, 0, 12, 0, 2, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0}},
      {"status op at 168: only the second step",
       0,
       22,
       168,
       {0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       22,
       {0, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"status op at 200: threshold 5",
       0,
       22,
       200,
       {0, 0, 0, 0, 5, 0, 2, 0, 0, 0, 0, 0, 2, 5, 0, 0, 0, 0},
       22,
       {0, 0, 0, 0, 6, 0, 2, 0, 0, 0, 0, 0, 2, 5, 0, 0, 0, 0}},
      {"status op on the system stays",
       0,
       22,
       167,
       {0, 0, 0, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       22,
       {0, 0, 0, 2, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"stage clear before 145 and 722", 0, 17, 144, {2, 1}, 17, {3, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"stage clear p0 1 at 721", 0, 17, 721, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 17, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"old music command", 0, 35, 165, {7}, 36, {7, 1}},
      {"effect: insert 0 at 1", 0, 29, 194, {5, 6}, 30, {5, 0, 6}},
      {"summons lose their parameters", 0, 14, 202, {1, 2, 3}, 14, {}},
      {"flow operation gets 3", 0, 16, 202, {4}, 16, {4, 0, 0}},
      {"status op 2 item 6", 0, 23, 209, {0, 6, 9}, 23, {0, 7, 9}},
      {"status op 2 on the system", 0, 23, 209, {2, 6, 9}, 23, {2, 6, 9}},
      {"get item picture at most 119", 0, 25, 218, {3, 119}, 26, {3, 119, 0}},
      {"get item picture + 1", 0, 25, 218, {3, 40}, 26, {3, 41, 0}},
      {"message before 545", 0, 19, 544, {0}, 19, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0}},
      {"message kind 3 before 546",
       0,
       19,
       544,
       {3},
       19,
       {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
      {"screen effect before 194",
       0,
       31,
       193,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       32,
       {1, 2, 3, 4, 5, 6, 1, 7, 8, 9, 10, 0, 0, 0, 0}},
      {"item: target as flow 21", 1, 6, 188, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 6, {1, 2, 0, 3, 4, 5, 6, 7, 8, 9}},
      {"item kind 9 at 733", 1, 9, 733, {1, 2, 3}, 10, {1, 2}},
      {"item arrangement", 1, 22, 733, {24, 0, 0, 0, 0}, 23, {25, 0, 0, 0, 0}},
      {"item stage clear at 721", 1, 2, 721, {2, 0, 0, 0, 0, 0, 0, 0, 0}, 2, {3, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"flow change is no flow operation", 1, 1, 202, {4, 5}, 1, {4, 5}},
      {"item message as flow 19",
       1,
       4,
       555,
       std::vector<int32_t>(18, 0),
       4,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    CommandParts parts;
    parts.category = c.category;
    parts.kind = c.kind;
    parts.params = c.in;
    cCommandData cmd;
    // The upgrades run inside Load, so the case passes through the same path as a real file and
    // needs no separate call.
    ASSERT_TRUE(Load(cmd, c.version, CommandBody(parts))) << c.what;
    EXPECT_EQ(cmd.m_nKind, c.wantKind) << c.what;
    EXPECT_EQ(cmd.m_Params, c.want) << c.what;
  }
}

TEST_F(CommandDataTest, UpgradesOfTheDefinitions) {
  // Shot picture one up before 220, at most 119.
  for (const auto& pictures : {std::pair{40, 41}, std::pair{119, 119}}) {
    const int stored = pictures.first, want = pictures.second;
    CommandParts parts;
    parts.kind = kCmdShot;
    // Member 19 is the picture. Version 219 is the last one adjusted, so a stored 40 loads as 41,
    // while 119 is already the highest value and does not move. Size is set to 1 so that no other
    // repair takes part.
    parts.shot = DefinitionBody(kShotMembers, 219, [&](int n) { return n == 19 ? stored : n == 25 ? 1 : 0; });
    cCommandData cmd;
    ASSERT_TRUE(Load(cmd, 219, CommandBody(parts)));
    ASSERT_TRUE(cmd.m_pShot);
    EXPECT_EQ(cmd.m_pShot->m_nPicture, want);
  }
  // Charge moves before 514 start straight ahead.
  CommandParts parts;
  parts.kind = kCmdChargeMove;
  // Members 3, 4 and 5 are the angle, its step and the mirror switch, stored as 30, 5 and 0. The
  // upgrade overwrites them with 0, 0 and 1. The remaining members hold 2, and m_bUseX is checked
  // for that 2 to show that the reset stops at the angle members.
  parts.move = DefinitionBody(kMoveMembers, 513, [](int n) {
    return n == 3 ? 30 : n == 4 ? 5 : n == 5 ? 0 : 2;
  });
  cCommandData cmd;
  ASSERT_TRUE(Load(cmd, 513, CommandBody(parts)));
  ASSERT_TRUE(cmd.m_pMove);
  EXPECT_EQ(cmd.m_pMove->m_nAngle, 0);
  EXPECT_EQ(cmd.m_pMove->m_nAngleStep, 0);
  EXPECT_EQ(cmd.m_pMove->m_bMirrorAngle, 1);
  EXPECT_EQ(cmd.m_pMove->m_bUseX, 2);
}

TEST_F(CommandDataTest, UpgradesThatNeedAMissingDefinitionSkipIt) {
  // Version 200 is older than the picture and charge move changes, so those upgrades apply but
  // find no definition to work on. The load must still succeed, and it must not create a
  // definition just to have something to change.
  for (int kind : {kCmdChargeMove, kCmdShot, kCmdSword}) {
    CommandParts parts;
    parts.kind = kind;
    cCommandData cmd;
    EXPECT_TRUE(Load(cmd, 200, CommandBody(parts))) << kind;
    EXPECT_FALSE(cmd.m_pMove);
    EXPECT_FALSE(cmd.m_pShot);
  }
}

// ---------------------------------------------------------------- checks

class CommandCheckTest : public CommandDataTest {
 protected:
  // Shrinks the lists after the base fixture has set them to 100, so the order of these calls
  // matters. With lists this short, a reference just past the end is a small number that fits any
  // of the tested fields.
  void SetUp() override {
    CommandDataTest::SetUp();
    cDatabaseSet& db = g_DatabaseSet;
    db.Sounds().resize(3);
    db.Animes().resize(2);
    db.AnimeSets().resize(1);
    db.Effects().resize(2);
    db.CharaEffects().resize(2);
    db.ScrEffects().resize(2);
    db.Pictures().resize(1);
    db.Bgms().resize(2);
    // Two sword types whose frames last 3 + 4 and 6000 + 3000 + 1000 + 5.
    const std::vector<std::vector<int32_t>> swings = {{3, 4}, {6000, 3000, 1000, 5}};
    db.SwordTypes().resize(swings.size());
    for (size_t t = 0; t < swings.size(); ++t) {
      db.SwordTypes()[t].m_Frames.resize(swings[t].size());
      // The swing time is the sum of this frame member: 3 + 4 = 7 for type 0 and 10005 for type 1,
      // which lies just past the 9999 limit.
      for (size_t f = 0; f < swings[t].size(); ++f) db.SwordTypes()[t].m_Frames[f].m_nValue10 = swings[t][f];
    }
    cCommandRefCounts& c = g_CommandRefCounts;
    // Index 0 is the common palette and index 1 the stage palette. The two sizes differ in each
    // pair, so a check against the wrong palette gives a different result.
    c.m_nPaletteBlocks[0] = 4;
    c.m_nPaletteBlocks[1] = 2;
    c.m_nPaletteCharas[0] = 5;
    c.m_nPaletteCharas[1] = 1;
    c.m_nPaletteItems[0] = 3;
    c.m_nPaletteItems[1] = 2;
  }
};

// Out-of-range references in the first parameter become 1, except the anime set, which becomes 0.
// The rows with kinds that hold no reference keep their 50, showing that the check depends on the
// kind and not on the value.
TEST_F(CommandCheckTest, DatabaseReferencesInTheFirstParameter) {
  struct Case {
    // Printed with a failed expectation, since the loop gives no other hint at the row.
    const char* what;
    int category, kind, p0, want;
  } cases[] = {
      {"sound past the end", 0, kCmdPlaySound, 3, 1},
      {"sound inside", 0, kCmdPlaySound, 2, 2},
      {"anime set past the end", 0, kCmdChangeAnimeSet, 1, 0},
      {"anime past the end", 0, kCmdPlayAnime, 2, 1},
      {"effect past the end", 0, kCmdEffect, 9, 1},
      {"chara effect", 0, kCmdCharaEffect, 2, 1},
      {"screen effect", 0, kCmdScreenEffect, 2, 1},
      {"music", 0, kCmdPlayBgm, 2, 1},
      {"music inside", 0, kCmdPlayBgm, 1, 1},
      {"item sound", 1, kItemCmdPlaySound, 3, 1},
      {"item anime set", 1, kItemCmdChangeAnimeSet, 5, 0},
      {"item music", 1, kItemCmdPlayBgm, 7, 1},
      // Picture holds one entry: the repair is 1 all the same, as the stage
      // check's summon entry is.
      {"picture with one entry", 0, kCmdShowPicture, 5, 1},
      {"item picture", 1, kItemCmdShowPicture, 1, 1},
      {"not a reference", 0, kCmdGameWait, 50, 50},
      {"item flow change", 1, kItemCmdFlowChange, 50, 50},
  };
  for (const auto& c : cases) {
    cCommandData cmd;
    cmd.m_nCategory = static_cast<uint8_t>(c.category);
    cmd.m_nKind = static_cast<uint8_t>(c.kind);
    cmd.m_Params = {c.p0};
    ValidateCommandParams(cmd);
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run if the
    // check emptied it.
    ASSERT_FALSE(cmd.m_Params.empty()) << c.what;
    EXPECT_EQ(cmd.m_Params[0], c.want) << c.what;
  }
}

// With counts of 0 the entry 300 survives. A zero count stands for a size not yet known; treating
// it as an empty palette would rewrite valid references before the palettes are loaded.
TEST_F(CommandCheckTest, UnknownPaletteSizesLeaveReferencesAlone) {
  g_CommandRefCounts = {};
  cCommandData cmd;
  cmd.m_nKind = kCmdGetItem;
  cmd.m_Params = {0, 300};
  cmd.ValidateStage();
  EXPECT_EQ(cmd.m_Params[1], 300);
}

TEST_F(CommandCheckTest, SoundAndLinkedAnimeAndParameterCounts) {
  cCommandData cmd;
  // The 20 values are cut to the first three, and those keep their contents.
  cmd.m_nKind = kCmdVanish;  // three parameters
  cmd.m_Params.assign(20, 7);
  // Sound 3 and anime 2 are the first indices past their lists. Here the repair is 0, unlike a
  // sound in the first parameter, which becomes 1.
  cmd.m_nSound = 3;
  cmd.m_nLinkedAnime = 2;
  ValidateCommandParams(cmd);
  EXPECT_EQ(cmd.m_Params, (std::vector<int32_t>{7, 7, 7}));
  EXPECT_EQ(cmd.m_nSound, 0);
  EXPECT_EQ(cmd.m_nLinkedAnime, 0);

  // Sound 2 and anime 1 are the last valid entries and must come through unchanged.
  cmd.m_nSound = 2;
  cmd.m_nLinkedAnime = 1;
  cmd.m_nKind = kCmdMessage;  // grows to 18, new entries 0
  ValidateCommandParams(cmd);
  EXPECT_EQ(cmd.m_Params.size(), 18u);
  EXPECT_EQ(cmd.m_Params[17], 0);
  EXPECT_EQ(cmd.m_nSound, 2);
  EXPECT_EQ(cmd.m_nLinkedAnime, 1);
}

// The kind counts are themselves the first numbers outside their tables, so they test the exact
// limit. Kind 0 takes no parameters, so the list is emptied along with the change of kind;
// otherwise old values would remain under a kind that has no use for them.
TEST_F(CommandCheckTest, KindsOutsideTheTablesBecomeTheEmptyKind) {
  struct Case {
    int category, kind;
  } cases[] = {{0, kFlowCommandKindCount}, {0, 255}, {1, kItemCommandKindCount}, {2, 200}};
  for (const auto& c : cases) {
    cCommandData cmd;
    cmd.m_nCategory = static_cast<uint8_t>(c.category);
    cmd.m_nKind = static_cast<uint8_t>(c.kind);
    cmd.m_Params = {1, 2, 3};
    ValidateCommandParams(cmd);
    EXPECT_EQ(cmd.m_nKind, 0) << c.category << "/" << c.kind;
    EXPECT_TRUE(cmd.m_Params.empty());
  }
}

// A sword command keeps its type in m_nMoveKind of the shot definition. The check first brings the
// type into range and then sets the command's time from that type's frames, so type 5 ends as type
// 0 with time 7, the time of the repaired type.
TEST_F(CommandCheckTest, SwordTypeAndSwingTime) {
  struct Case {
    const char* what;
    int type;
    int wantType, wantTime;
  } cases[] = {
      {"type past the end goes to type 0", 5, 0, 7},
      {"a long swing stops at 9999", 1, 1, 9999},
      {"type 0", 0, 0, 7},
  };
  for (const auto& c : cases) {
    cCommandData cmd;
    cmd.m_nKind = kCmdSword;
    // Differs from each expected time, which shows that the check replaces the stored time and
    // does not merely limit it.
    cmd.m_nTime = 100;
    NewShotDefinition(cmd.m_pShot);
    cmd.m_pShot->m_nMoveKind = static_cast<int8_t>(c.type);
    ValidateCommandParams(cmd);
    EXPECT_EQ(cmd.m_pShot->m_nMoveKind, c.wantType) << c.what;
    EXPECT_EQ(cmd.m_nTime, c.wantTime) << c.what;
  }
  // Without a sword definition there is nothing to check.
  cCommandData bare;
  bare.m_nKind = kCmdSword;
  // The time stays at 100 because the type, and with it the frame sum, cannot be found without the
  // definition.
  bare.m_nTime = 100;
  ValidateCommandParams(bare);
  EXPECT_EQ(bare.m_nTime, 100);
}

// Two numbering schemes meet here. Shot and sword items use palette 0 for none, 1 for common and 2
// for stage; summons and item commands use 0 for common and 1 for stage. The repairs differ as
// well: a bad shot item becomes palette 0, entry 0, while the others keep their palette and get
// entry 1. Common items number three, so shot item (1, 3) gives (0, 0) and get item (0, 3) gives
// (0, 1).
TEST_F(CommandCheckTest, PaletteReferences) {
  struct Case {
    const char* what;
    int category, kind;
    int palette, entry;  // shot members 51/52 (shot, sword), 56/57 (summons), or p0/p1
    int wantPalette, wantEntry;
  } cases[] = {
      {"shot item past the common items", 0, kCmdShot, 1, 3, 0, 0},
      {"shot item inside the stage items", 0, kCmdShot, 2, 1, 2, 1},
      {"sword item past the stage items", 0, kCmdSword, 2, 2, 0, 0},
      {"shot item of no palette", 0, kCmdShot, 0, 50, 0, 50},
      {"block summon past the common blocks", 0, kCmdSummonBlock, 0, 4, 0, 1},
      {"block summon inside", 0, kCmdSummonBlock, 1, 1, 1, 1},
      // Entry 1 even where the list has only entry 0: the stage palettes hold
      // one entry while the common palette is checked at start-up.
      {"chara summon past a one-entry stage list", 0, kCmdSummonChara, 1, 3, 1, 1},
      {"item summon past the stage items", 0, kCmdSummonItem, 1, 2, 1, 1},
      {"summon of palette 2 is left alone", 0, kCmdSummonItem, 2, 40, 2, 40},
      {"get item past the common items", 0, kCmdGetItem, 0, 3, 0, 1},
      {"item get item past the stage items", 1, kItemCmdGetItem, 1, 5, 1, 1},
      {"get item inside", 0, kCmdGetItem, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    cCommandData cmd;
    cmd.m_nCategory = static_cast<uint8_t>(c.category);
    cmd.m_nKind = static_cast<uint8_t>(c.kind);
    int palette = 0, entry = 0;
    // Get item and the item-category row hold the pair in the first two parameters; the other rows
    // hold it in the shot definition. The category test is needed because item kinds have their
    // own numbering and could equal a flow kind.
    if (c.kind == kCmdGetItem || c.category != 0) {
      cmd.m_Params = {c.palette, c.entry};
      cmd.ValidateStage();
      palette = cmd.m_Params[0];
      entry = cmd.m_Params[1];
    } else {
      NewShotDefinition(cmd.m_pShot);
      // Relies on the numbering of the kinds: in this table shot and sword lie at or below
      // kCmdSword and the summons above it. The same condition picks the members to read back
      // below.
      if (c.kind <= kCmdSword) {
        cmd.m_pShot->m_nItemPalette = static_cast<int8_t>(c.palette);
        cmd.m_pShot->m_nItemEntry = static_cast<int16_t>(c.entry);
      } else {
        cmd.m_pShot->m_nSummonPalette = static_cast<int8_t>(c.palette);
        cmd.m_pShot->m_nSummonEntry = static_cast<int16_t>(c.entry);
      }
      cmd.ValidateStage();
      palette = c.kind <= kCmdSword ? cmd.m_pShot->m_nItemPalette : cmd.m_pShot->m_nSummonPalette;
      entry = c.kind <= kCmdSword ? cmd.m_pShot->m_nItemEntry : cmd.m_pShot->m_nSummonEntry;
    }
    EXPECT_EQ(palette, c.wantPalette) << c.what;
    EXPECT_EQ(entry, c.wantEntry) << c.what;
  }
  // Without a shot definition the stage check has nothing to look at.
  for (int kind : {kCmdShot, kCmdSword, kCmdSummonBlock, kCmdSummonChara, kCmdSummonItem}) {
    // The check must neither fail on the missing definition nor create one.
    cCommandData cmd;
    cmd.m_nKind = static_cast<uint8_t>(kind);
    cmd.ValidateStage();
    EXPECT_FALSE(cmd.m_pShot);
  }
}

// Shows that both checks descend into nested flows and that they divide the work: the stage check
// repairs the palette entry 9 to 1 and leaves the sound at 9, which the parameter check then
// changes to 1.
TEST_F(CommandCheckTest, ChecksReachTheNestedFlows) {
  cCommandData cmd;
  cmd.m_nCategory = 1;
  cmd.m_nKind = kItemCmdFlowChange;
  cmd.m_Flows.resize(1);
  cmd.m_Flows[0].m_Commands.resize(2);
  // These references point into the nested list, so the list must not be resized after this point.
  cCommandData& getItem = cmd.m_Flows[0].m_Commands[0];
  getItem.m_nKind = kCmdGetItem;
  getItem.m_Params = {0, 9};
  cCommandData& sound = cmd.m_Flows[0].m_Commands[1];
  sound.m_nKind = kCmdPlaySound;
  sound.m_Params = {9};
  cmd.ValidateStage();
  EXPECT_EQ(getItem.m_Params[1], 1);
  EXPECT_EQ(sound.m_Params[0], 9);
  ValidateCommandParams(cmd);
  EXPECT_EQ(sound.m_Params[0], 1);
}

// ---------------------------------------------------------------- stored form

TEST_F(CommandDataTest, DefaultCommandBody) {
  // Fixes the written layout byte for byte, independently of CommandBody. The 40 bytes hold no
  // version-dependent part, since neither definition is present.
  cCommandData cmd;
  ByteVec got = flowtest::WrittenBody(dir, [&](cDataFile* f) { cmd.Save(f); });
  const ByteVec want = {
      8, 0, 0, 0,                          // eight plain members
      0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,  // category .. linked anime; sound option 1
      1, 0, 0, 0, 1, 0, 0, 0,              // one string, empty
      0, 0, 0, 0,                          // no movement definition
      0, 0, 0, 0,                          // no shot definition
      0, 0, 0, 0,                          // no nested flows
      0, 0, 0, 0,                          // no parameters
  };
  EXPECT_EQ(got, want);
}

TEST_F(CommandDataTest, PresenceWords) {
  // Saved without definitions, loaded into a command that had both: released.
  cCommandData plain;
  plain.m_nKind = kCmdStraightMove;
  ByteVec body = flowtest::WrittenBody(dir, [&](cDataFile* f) { plain.Save(f); });
  cCommandData cmd;
  // The target starts with both definitions because an empty one would pass even if a zero
  // presence word were simply ignored.
  NewMoveDefinition(cmd.m_pMove);
  NewShotDefinition(cmd.m_pShot);
  ASSERT_TRUE(Load(cmd, 744, body));
  EXPECT_FALSE(cmd.m_pMove);
  EXPECT_FALSE(cmd.m_pShot);

  // With definitions: both come back with their values.
  cCommandData full;
  full.m_nKind = kCmdShot;
  NewMoveDefinition(full.m_pMove);
  full.m_pMove->m_nSpeed = 55;
  NewShotDefinition(full.m_pShot);
  full.m_pShot->m_nSpeed = 66;
  body = flowtest::WrittenBody(dir, [&](cDataFile* f) { full.Save(f); });
  cCommandData back;
  uint64_t left = 1;
  ASSERT_TRUE(Load(back, 744, body, &left));
  EXPECT_EQ(left, 0u);
  ASSERT_TRUE(back.m_pMove);
  ASSERT_TRUE(back.m_pShot);
  EXPECT_EQ(back.m_pMove->m_nSpeed, 55);
  EXPECT_EQ(back.m_pShot->m_nSpeed, 66);
  // Saving the reloaded command has to give the same bytes, which also covers the members not
  // compared one by one above.
  EXPECT_EQ(flowtest::WrittenBody(dir, [&](cDataFile* f) { back.Save(f); }), body);
}

// A presence word counts as set when any of its 32 bits is. The same body is loaded with 1 and
// with other non-zero words, and both loads must give the same definitions.
TEST_F(CommandDataTest, AnyNonZeroPresenceWordCreatesTheDefinition) {
  CommandParts withDefs;
  withDefs.kind = kCmdStraightMove;
  withDefs.move = MarkedBody(kMoveMembers, 744);
  withDefs.shot = MarkedBody(kShotMembers, 744);
  const ByteVec full = CommandBody(withDefs);
  const size_t movePresence = 4 + 12 + 4 + 4;  // after the plain members and the string
  // The movement body is 4 + 52 + 4 = 60 bytes at version 744, so this word lies at 24 + 4 + 60 =
  // 88.
  const size_t shotPresence = movePresence + 4 + withDefs.move->size();
  cCommandData want;
  ASSERT_TRUE(Load(want, 744, full));
  ASSERT_TRUE(want.m_pMove && want.m_pShot);
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"move presence 2", movePresence, 2},
      {"move presence 0xFFFFFFFF", movePresence, 0xFFFFFFFF},
      {"shot presence 0x01000000", shotPresence, 0x01000000},
  };
  for (const auto& c : cases) {
    ByteVec odd = full;
    // Overwrites the word in place, so the length and the later offsets stay as they were. The
    // value 0x01000000 is stored with a zero first byte, so a loader looking at that byte alone
    // would miss the definition.
    std::memcpy(&odd[c.at], &c.value, 4);
    cCommandData cmd;
    uint64_t left = 1;
    ASSERT_TRUE(Load(cmd, 744, odd, &left)) << c.what;
    EXPECT_EQ(left, 0u) << c.what;
    ASSERT_TRUE(cmd.m_pMove && cmd.m_pShot) << c.what;
    EXPECT_EQ(cmd.m_pMove->m_nSpeed, want.m_pMove->m_nSpeed) << c.what;
    EXPECT_EQ(cmd.m_pShot->m_nSpeed, want.m_pShot->m_nSpeed) << c.what;
  }
}

// Each case changes one word of a sound body. Without definitions the presence words stand at 24
// and 28, the flow count at 32 and the parameter count at 36, which is where the + 8 and + 12 come
// from. Huge counts must end in a failed load, not in an attempt to reserve that much memory.
TEST_F(CommandDataTest, DamagedCountsFailTheLoad) {
  CommandParts parts;
  parts.kind = kCmdStraightMove;
  ByteVec good = CommandBody(parts);
  const size_t movePresence = 4 + 12 + 4 + 4;  // after the plain members and the string
  struct Case {
    const char* what;
    const ByteVec* body;
    size_t at;
    uint32_t value;
  } cases[] = {
      // Without a definition in the file, a non-zero word reads the next
      // words as one, and the file ends inside it.
      {"move presence 2 with no definition stored", &good, movePresence, 2},
      {"flow count past the file", &good, movePresence + 8, 0x10000000},
      {"parameter count past the file", &good, movePresence + 12, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    ByteVec bad = *c.body;
    std::memcpy(&bad[c.at], &c.value, 4);
    cCommandData cmd;
    EXPECT_FALSE(Load(cmd, 744, bad)) << c.what;
    // Still a usable command: its parameter list has its kind's length.
    EXPECT_TRUE(cmd.m_Params.empty()) << c.what;
  }
  // A file that ends inside a movement definition.
  parts.move = MarkedBody(kMoveMembers, 744);
  ByteVec cut = CommandBody(parts);
  // Keeps the presence word and ten more bytes: the member count and the first 6 of the 52 value
  // bytes.
  cut.resize(movePresence + 4 + 10);
  cCommandData cmd;
  EXPECT_FALSE(Load(cmd, 744, cut));
}

TEST_F(CommandDataTest, DeeplyNestedFlowsFailInsteadOfRecursingWithoutBound) {
  // command -> one flow -> one command -> ... 200 levels.
  ByteVec body = CommandBody(CommandParts{});
  // Wraps the body from the inside out: each pass puts the previous result into a single flow of a
  // new flow change command, so the first body ends up deepest.
  for (int level = 0; level < 200; ++level) {
    Body flows;
    // A flow is stored as eight one-byte members, a string and two zero words, followed by its
    // command count and the commands. The 1 before `body` is that count.
    flows.u32(1).bytes(Body().u32(8).bytes(ByteVec(8, 0)).u32(1).str("").u32(0).u32(0).u32(1).bytes(body));
    CommandParts outer;
    outer.category = 1;
    outer.kind = kItemCmdFlowChange;
    outer.params = {0, 0};
    outer.flows = flows.get();
    body = CommandBody(outer);
  }
  cCommandData cmd;
  EXPECT_FALSE(Load(cmd, 744, body));

  // A few levels are fine.
  ByteVec shallow = CommandBody(CommandParts{});
  // Three levels load and 200 do not. The exact limit is not tested, so it may move between the
  // two without a change here.
  for (int level = 0; level < 3; ++level) {
    Body flows;
    flows.u32(1).bytes(Body().u32(8).bytes(ByteVec(8, 0)).u32(1).str("").u32(0).u32(0).u32(1).bytes(shallow));
    CommandParts outer;
    outer.category = 1;
    outer.kind = kItemCmdFlowChange;
    outer.params = {0, 0};
    outer.flows = flows.get();
    shallow = CommandBody(outer);
  }
  cCommandData ok;
  EXPECT_TRUE(Load(ok, 744, shallow));
  ASSERT_EQ(ok.m_Flows.size(), 1u);
  ASSERT_EQ(ok.m_Flows[0].m_Commands.size(), 1u);
  EXPECT_EQ(ok.m_Flows[0].m_Commands[0].m_Flows.size(), 1u);
}

// The dropped flow goes only when both options are 0; either one set is enough to keep it.
TEST_F(CommandDataTest, DroppedNestedFlowsGoUnlessEditorOrProjectKeepsThem) {
  struct Case {
    int editor, keep;
    size_t wantFlows;
  } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}, {1, 1, 2}};
  for (const auto& c : cases) {
    Body flows;
    flows.u32(2);
    // Writes the dropped flow first, with ID 1, then the kept one with ID 2. Since the last flow
    // must have ID 2 in each case, the test notices if the wrong flow is removed or the order
    // changes.
    for (int dropped : {1, 0})
      flows.u32(8)
          .u8(dropped ? 1 : 2)
          .u8(0)
          .u8(dropped)
          .bytes(ByteVec(5, 0))
          .u32(1)
          .str("")
          .u32(0)
          .u32(0)
          .u32(0);
    CommandParts parts;
    parts.category = 1;
    parts.kind = kItemCmdFlowChange;
    parts.params = {0, 0};
    parts.flows = flows.get();
    g_FlowLoadOptions.m_bLaunchedByEditor = c.editor;
    g_FlowLoadOptions.m_bKeepDroppedFlows = c.keep;
    cCommandData cmd;
    ASSERT_TRUE(Load(cmd, 744, CommandBody(parts)));
    ASSERT_EQ(cmd.m_Flows.size(), c.wantFlows) << c.editor << c.keep;
    EXPECT_EQ(cmd.m_Flows.back().m_nID, 2);
  }
}

// The definitions are held by shared_ptr, so a plain member-wise copy would leave two commands
// editing one object. List assignment, copy constructor and copy assignment are checked alike,
// down to a command inside a nested flow.
TEST_F(CommandDataTest, CopiesOwnTheirDefinitions) {
  cCommandData source;
  source.m_nKind = kCmdShot;
  source.m_Params = {1};
  source.m_strCode = "code";
  NewMoveDefinition(source.m_pMove);
  source.m_pMove->m_nSpeed = 20;
  NewShotDefinition(source.m_pShot);
  source.m_pShot->m_nSpeed = 30;
  source.m_Flows.resize(1);
  source.m_Flows[0].m_Commands.resize(1);
  NewMoveDefinition(source.m_Flows[0].m_Commands[0].m_pMove);

  std::vector<cCommandData> from(1, source);
  // Longer than the source, so the assignment also has to remove the surplus commands.
  std::vector<cCommandData> to(3);
  AssignCommandList(to, from);
  ASSERT_EQ(to.size(), 1u);
  cCommandData copyCtor(source);
  cCommandData assigned;
  // Gives the target a definition beforehand, so that the assignment has to replace one and not
  // just fill an empty pointer.
  NewMoveDefinition(assigned.m_pMove);
  assigned = source;

  for (cCommandData* copy : {&to[0], &copyCtor, &assigned}) {
    ASSERT_TRUE(copy->m_pMove);
    ASSERT_TRUE(copy->m_pShot);
    EXPECT_NE(copy->m_pMove.get(), source.m_pMove.get());
    EXPECT_NE(copy->m_pShot.get(), source.m_pShot.get());
    EXPECT_NE(copy->m_Flows[0].m_Commands[0].m_pMove.get(), source.m_Flows[0].m_Commands[0].m_pMove.get());
    EXPECT_EQ(copy->m_strCode, "code");
    // Changes the copy and then looks at the source, which must still hold 20 and 30. The next
    // pass of the loop needs the source unchanged as well.
    copy->m_pMove->m_nSpeed = 99;
    copy->m_pShot->m_nSpeed = 98;
    EXPECT_EQ(source.m_pMove->m_nSpeed, 20);
    EXPECT_EQ(source.m_pShot->m_nSpeed, 30);
    // The copy's definition saves its own values.
    ByteVec body = flowtest::WrittenBody(dir, [&](cDataFile* f) { copy->m_pMove->Save(f); });
    cEdMove back;
    ASSERT_TRUE(ReadBody(dir, 744, body, [&](cDataFile* f) { back.Load(f); }));
    EXPECT_EQ(back.m_nSpeed, 99);
  }

  // An empty source empties the target.
  std::shared_ptr<cEdMove> target;
  NewMoveDefinition(target);
  CopyMoveDefinition(target, nullptr);
  EXPECT_FALSE(target);
  // A target that shares the source's definition gets one of its own.
  std::shared_ptr<cEdShot> shared = source.m_pShot;
  CopyShotDefinition(shared, source.m_pShot);
  EXPECT_NE(shared.get(), source.m_pShot.get());
  EXPECT_EQ(shared->m_nSpeed, 30);
}

TEST_F(CommandDataTest, NewDefinitionsAndReset) {
  std::shared_ptr<cEdMove> move;
  NewMoveDefinition(move);
  EXPECT_EQ(move->m_nSpeed, 10);
  EXPECT_EQ(move->m_dTurnFactor, 1.0);
  EXPECT_EQ(move->m_bMirrorAngle, 1);
  EXPECT_EQ(move->m_bMirrorX, 1);
  EXPECT_EQ(move->m_bTimeFromDistance, 1);
  // A member count, 52 bytes of values and a closing word; the 52 is the sum of the widths in
  // kMoveMembers.
  EXPECT_EQ(flowtest::WrittenBody(dir, [&](cDataFile* f) { move->Save(f); }).size(), 4u + 52 + 4);
  std::shared_ptr<cEdShot> shot;
  NewShotDefinition(shot);
  EXPECT_EQ(shot->m_nSize, 1);
  EXPECT_EQ(shot->m_bMirrorAngle, 1);
  EXPECT_EQ(shot->m_nShot17, 1);
  EXPECT_EQ(shot->m_nShot22, 1);

  cCommandData cmd;
  // The default is 1, so 0 is the value that shows Reset restoring it and not just clearing
  // members.
  cmd.m_nSoundOption = 0;
  cmd.m_nTime = 5;
  // The command shares these definitions with the local pointers, so Reset gives up its own hold
  // on them while the objects live on in the locals.
  cmd.m_pMove = move;
  cmd.m_pShot = shot;
  cmd.Reset();
  EXPECT_EQ(cmd.m_nSoundOption, 1);
  EXPECT_EQ(cmd.m_nTime, 0);
  EXPECT_FALSE(cmd.m_pMove);
  EXPECT_FALSE(cmd.m_pShot);
}

}  // namespace
