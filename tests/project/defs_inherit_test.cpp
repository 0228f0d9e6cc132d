// Inheritance of attribute groups and the shot-picture renumbering, shared by
// block, character and item definitions.
#include <cstring>
#include <set>
#include <sstream>

#include "defs_fixtures.h"

namespace defs_test {
namespace {

// Every registered member of `r` gets a value of its own (40, 41, ...): no
// member then equals a default of any kind.
void FillDistinct(cDataRecord& r) {
  // The member and string tables must be registered before they are walked; without this call the
  // two loops below have no addresses to write through.
  r.RegisterMembers(g_DataVersion);
  int64_t k = 40;
  for (const auto& e : r.Members()) {
    // A member with several elements gets the same number in each of them, and the number goes up
    // once per member. Copying the first e.width bytes of k keeps its low part on a little-endian
    // machine, so 40 lands as 40 in a one-byte and in a four-byte member alike.
    for (int32_t i = 0; i < e.count; ++i)
      std::memcpy(static_cast<char*>(e.address) + static_cast<size_t>(i) * e.width, &k, e.width);
    ++k;
  }
  // Strings all share one text, which is enough because the targets start with an empty name.
  for (const auto& s : r.Strings()) *s.address = "source";
}

// name=value lines of the registered members and strings.
std::set<std::string> Dump(cDataRecord& r) {
  // DumpMembers fills the text one member to a line, and the set makes the comparison independent
  // of the order of the lines.
  std::string text;
  r.DumpMembers(text);
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// Names of the members whose values differ between two dumps.
std::set<std::string> Changed(const std::set<std::string>& before, const std::set<std::string>& after) {
  // A changed member shows as a line that is new in the second dump: if m_nHit=0 becomes
  // m_nHit=46, the new line is cut at the equals sign and m_nHit is reported. The comparison runs
  // one way only, so a line that merely disappears is not reported.
  std::set<std::string> names;
  for (const auto& line : after)
    if (!before.count(line)) names.insert(line.substr(0, line.find('=')));
  return names;
}

// One expected result: the index of the flag to set and the dumped names that may then change. An
// empty set means that the group changes no registered member, though it may still copy a list.
struct GroupRow {
  size_t group;
  std::set<std::string> members;  // the registered members the group copies
};

// Source at entry 1 of the common palette with every member distinct; the
// target inherits exactly one group from it. Only that group's members may
// change.
template <typename T>
void CheckGroups(std::vector<T>& commonList, const std::vector<GroupRow>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE("group " + std::to_string(row.group));
    // The source list is rebuilt for each row. Entry 1 is the source because entry 0 copies
    // nothing, as SourceReferenceEdges shows.
    commonList.assign(2, T());
    FillDistinct(commonList[1]);
    T target;
    target.m_nSourcePalette = 1;
    target.m_nSourceEntry = 1;
    // Assigning by the current size keeps the number of flags the record was built with and clears
    // them, so the flag set next is the only one.
    target.m_InheritFlags.assign(target.m_InheritFlags.size(), 0);
    target.m_InheritFlags[row.group] = 1;
    // The first dump comes after the source reference and flags are set, so the test's own changes
    // cannot count as inherited ones.
    auto before = Dump(target);
    target.Inherit();
    EXPECT_EQ(Changed(before, Dump(target)), row.members);
    // A palette still at 1 shows that the source entry was found; an entry past the end would have
    // set it to 0.
    EXPECT_EQ(target.m_nSourcePalette, 1);
  }
}

using InheritTest = DefsTest;

// The conditions themselves are not among the dumped members, so the row for group 1 names only
// the mode and the latch; ConditionGroupReplacesTheWholeList checks the list.
TEST_F(InheritTest, EachBlockGroupCopiesExactlyItsMembers) {
  CheckGroups(g_CommonPalette.m_Blocks, {{0, {"m_Name"}},
                                         {1, {"m_nConditionMode", "m_bConditionsLatch"}},
                                         {2, {"m_nPictureIndex", "m_nPictureKind", "m_nPictureFrame"}},
                                         {3, {"m_bFrontLayer"}},
                                         {4, {"m_bHidden"}},
                                         {5, {"m_nOverlayDisplay", "m_nOverlayChip"}},
                                         {6, {"m_nHit"}},
                                         {7, {"m_nPassSide"}},
                                         {8, {"m_nSpecialEffect", "m_nSpecialValue"}},
                                         {9, {"m_nItemPalette", "m_nItemEntry"}},
                                         {10, {"m_bProtected"}}});
}

// The rows cover flags 0 to 36. The last one expects no change in the registered members.
TEST_F(InheritTest, EachCharaGroupCopiesExactlyItsMembers) {
  CheckGroups(g_CommonPalette.m_Charas,
              {{0, {"m_Name"}},
               {1, {"m_nRole", "m_nGroup1Value"}},
               {2, {"m_nSide"}},
               {3, {"m_nGroup"}},
               {4, {"m_nConditionMode", "m_bConditionsLatch"}},
               {5, {"m_nFacing"}},
               {6, {"m_nGroup6Value"}},
               {7, {"m_nSpawnXBase", "m_nSpawnXStep", "m_bSpawnXMirror"}},
               {8, {"m_nSpawnYBase", "m_nSpawnYStep", "m_bSpawnYMirror"}},
               {9, {"m_nPictureIndex", "m_nPictureKind", "m_nPictureFrame"}},
               {10, {"m_nAnimeSet"}},
               {11, {"m_nGroup11Value"}},
               {12, {"m_bHidden"}},
               {13, {"m_nStartEffect", "m_nStartEffectDir", "m_bStartEffectRepeat"}},
               {14, {"m_nDeathEffect", "m_nDeathEffectDir"}},
               {15, {"m_nOverlayDisplay", "m_nOverlayChip"}},
               {16, {"m_bFixedFacing"}},
               {17, {"m_nFlying"}},
               {18, {"m_nInvincible", "m_nColourPalette"}},
               {19, {"m_bOffsetB"}},
               {20, {"m_nSize"}},
               {21, {"m_bAutoScrollSync"}},
               {22, {"m_nViewMode", "m_nViewRadius"}},
               {23, {"m_nHitPoints"}},
               {24, {"m_nSkillPoints"}},
               {25, {"m_nBodyKind"}},
               {26, {"m_nAttack"}},
               {27, {"m_nImpact"}},
               {28, {"m_nHitEffect"}},
               {29, {"m_nDefence"}},
               {30, {"m_nImpactResist"}},
               {31, {"m_nSpeed"}},
               {32, {"m_nActivationOptC", "m_nActivationOptD"}},
               {33, {"m_bActivationGroupOn", "m_nActivationGroup"}},
               {34, {"m_nScore"}},
               {35, {"m_nGroup35Value"}},
               {36, {}}});
}

// Group 12 copies the commands, which the dump does not list, so its row is empty;
// CommandGroupReplacesTheWholeList in the item tests checks that copy.
TEST_F(InheritTest, EachItemGroupCopiesExactlyItsMembers) {
  CheckGroups(g_CommonPalette.m_Items, {{0, {"m_Name"}},
                                        {1, {"m_nConditionMode", "m_bConditionsLatch"}},
                                        {2, {"m_nGroup2Value"}},
                                        {3, {"m_nGroup3Value"}},
                                        {4, {"m_nPictureIndex", "m_nPictureKind", "m_nPictureFrame"}},
                                        {5, {"m_nGroup5Value"}},
                                        {6, {"m_bHidden"}},
                                        {7, {"m_nOverlayDisplay", "m_nOverlayChip"}},
                                        {8, {"m_nSize"}},
                                        {9, {"m_nTakeMode"}},
                                        {10, {"m_bShowWhenTaken"}},
                                        {11, {"m_nTakeSound"}},
                                        {12, {}}});
}

// The condition group replaces the whole list, also by a shorter one.
TEST_F(InheritTest, ConditionGroupReplacesTheWholeList) {
  // Both source lists need two entries, since the condition is read from entry 1.
  g_CommonPalette.m_Blocks.assign(2, cBlockData());
  g_CommonPalette.m_Blocks[1].m_Conditions = {Condition(3, 30)};
  g_CommonPalette.m_Charas.assign(2, cCharaData());
  g_CommonPalette.m_Charas[1].m_Conditions = {Condition(3, 30)};

  cBlockData block;
  block.m_Conditions = {Condition(1, 10), Condition(2, 20)};
  block.m_nSourcePalette = 1;
  block.m_nSourceEntry = 1;
  // The condition group has a different index in each kind: flag 1 for a block, flag 4 for a
  // character.
  block.m_InheritFlags[1] = 1;
  block.Inherit();
  // Going from two conditions to one tells replacing from appending, which would give three, and
  // from overwriting in place, which would leave two.
  ASSERT_EQ(block.m_Conditions.size(), 1u);
  EXPECT_EQ(block.m_Conditions[0].m_nKind, 3);
  EXPECT_EQ(block.m_Conditions[0].m_nConstant, 30);

  cCharaData chara;
  chara.m_Conditions = {Condition(1, 10), Condition(2, 20)};
  chara.m_nSourcePalette = 1;
  chara.m_nSourceEntry = 1;
  chara.m_InheritFlags[4] = 1;
  chara.Inherit();
  ASSERT_EQ(chara.m_Conditions.size(), 1u);
  EXPECT_EQ(chara.m_Conditions[0].m_nConstant, 30);
}

// The source reference decides whether anything is read at all.
struct SourceRow {
  // The label is used only for the failure trace. Palette 1 is the common one and 2 the stage one,
  // while 0 means no source.
  const char* what;
  int8_t palette;
  int16_t entry;
  int8_t paletteAfter;  // the entry number never changes
  bool copied;
};

TEST_F(InheritTest, SourceReferenceEdges) {
  const SourceRow rows[] = {
      {"entry 0 copies nothing, palette kept", 1, 0, 1, false},
      {"palette 0 copies nothing", 0, 1, 0, false},
      {"entry in range copies", 1, 1, 1, true},
      {"entry past the end clears the palette", 1, 2, 0, false},
      {"negative entry is past the end, not before the start", 1, -1, 0, false},
      {"stage palette without a stage has no entries", 2, 1, 0, false},
      {"unknown palette: the record is its own source", 3, 1, 3, false},
  };
  // With two entries, index 2 is the first one past the end. The rows differ in what happens to
  // the palette: entry 0 leaves it at 1, while entries 2 and -1 set it to 0.
  g_CommonPalette.m_Blocks.assign(2, cBlockData());
  g_CommonPalette.m_Blocks[1].m_Name = "source";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cBlockData b;
    b.m_nSourcePalette = row.palette;
    b.m_nSourceEntry = row.entry;
    // Flag 0 inherits the name alone, so the name is enough to tell whether a copy took place.
    b.m_InheritFlags[0] = 1;
    b.Inherit();
    EXPECT_EQ(b.m_nSourcePalette, row.paletteAfter);
    EXPECT_EQ(b.m_nSourceEntry, row.entry);
    EXPECT_EQ(b.m_Name, row.copied ? "source" : "");
  }
}

TEST_F(InheritTest, StagePaletteIsReadWhenAStageNamesIt) {
  // The palette is given the addresses of the fixture's lists, so resizing a list afterwards is
  // seen by the look-up.
  UseStagePalette();
  m_StageItems.resize(3);
  m_StageItems[2].m_Name = "stage item";
  cItemData item;
  item.m_nSourcePalette = 2;
  item.m_nSourceEntry = 2;
  item.m_InheritFlags[0] = 1;
  item.Inherit();
  EXPECT_EQ(item.m_Name, "stage item");
  EXPECT_EQ(item.m_nSourcePalette, 2);
}

// Flags beyond the kind's groups have nothing to copy; fewer flags than groups
// inherit only the groups they cover.
TEST_F(InheritTest, FlagCountOtherThanTheGroupCount) {
  g_CommonPalette.m_Items.assign(2, cItemData());
  FillDistinct(g_CommonPalette.m_Items[1]);
  cItemData item;
  item.m_nSourcePalette = 1;
  item.m_nSourceEntry = 1;
  item.m_InheritFlags.assign(20, 0);
  // An item has groups 0 to 12, so these seven flags, 13 to 19, lie beyond the last group and must
  // neither copy anything nor read past the group table.
  for (size_t i = 13; i < 20; ++i) item.m_InheritFlags[i] = 1;
  auto before = Dump(item);
  item.Inherit();
  EXPECT_TRUE(Changed(before, Dump(item)).empty());

  // A single set flag covers the name group only. The size belongs to group 8 and stays at its
  // default of 1, although the source holds a number of 40 or more.
  item.m_InheritFlags.assign(1, 1);
  item.Inherit();
  EXPECT_EQ(item.m_Name, "source");
  EXPECT_EQ(item.m_nSize, 1);
}

// Files before 219 counted shot pictures from 0; only shot pictures move.
struct ShotRow {
  int32_t version;
  int8_t kind;
  int16_t index;
  int16_t expected;
};

// Before 219 a shot index goes up by one and stops at 119: 5 gives 6, 118 gives 119, and both 119
// and 200 end at 119. The 744 row keeps 200, so the limit belongs to the renumbering and not to
// loading in general. Kind 2 keeps its index even in an old file.
constexpr ShotRow kShotRows[] = {
    {218, 3, 5, 6}, {218, 3, 118, 119}, {218, 3, 119, 119}, {218, 3, 200, 119},
    {218, 2, 5, 5}, {219, 3, 5, 5},     {744, 3, 200, 200}, {100, 3, 0, 1},
};

template <typename T>
void CheckShotPictures(const char* kindName) {
  for (const auto& row : kShotRows) {
    SCOPED_TRACE(std::string(kindName) + " version " + std::to_string(row.version) + " kind " +
                 std::to_string(row.kind) + " index " + std::to_string(row.index));
    T stored;
    stored.m_nPictureKind = row.kind;
    stored.m_nPictureIndex = row.index;
    // RoundTrip writes the body without the checks of Save, so the index reaches the file exactly
    // as the row gives it and any change comes from Load.
    T loaded = RoundTrip("shot.dat", row.version, stored);
    EXPECT_EQ(loaded.m_nPictureIndex, row.expected);
    EXPECT_EQ(loaded.m_nPictureKind, row.kind);
  }
}

TEST_F(InheritTest, ShotPicturesOfOldFilesAreRenumbered) {
  // Each kind has its own Load, so the same rows are run through all three.
  CheckShotPictures<cBlockData>("block");
  CheckShotPictures<cCharaData>("chara");
  CheckShotPictures<cItemData>("item");
}

}  // namespace
}  // namespace defs_test
