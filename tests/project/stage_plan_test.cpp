// Stage files read with the records' copy plans give every value that
// registering each record gives: whole files of each version band, and the
// same files cut short anywhere or with a count the file cannot hold.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/str_format.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/kept_blanks.h"
#include "stage_fixtures.h"

namespace stage_test {
namespace {

class StagePlanTest : public StageTest {
 protected:
  void TearDown() override {
    record_plan::g_bUsePlans = true;
    StageTest::TearDown();
  }
};

void Describe(std::string& out, cDataRecord& r) {
  r.DumpMembers(out);
  out += '|';
}

void DescribeFlows(std::string& out, std::vector<cFlowData>& flows) {
  for (auto& f : flows) {
    Describe(out, f);
    for (auto& c : f.m_Conditions) Describe(out, c);
    for (auto& k : f.m_KeyConditions) {
      Describe(out, k);
      for (uint8_t v : k.m_KeyStates) AppendFormat(out, "%d,", v);
    }
    for (auto& c : f.m_Commands) {
      Describe(out, c);
      for (int32_t v : c.m_Params) AppendFormat(out, "%d,", v);
      if (c.m_pMove) Describe(out, *c.m_pMove);
      if (c.m_pShot) Describe(out, *c.m_pShot);
      DescribeFlows(out, c.m_Flows);
    }
  }
}

template <typename T>
void DescribeEntries(std::string& out, std::vector<T>& list) {
  AppendFormat(out, "[%zu]", list.size());
  for (auto& e : list) {
    Describe(out, e);
    AppendFormat(out, "cell %d %d flags", e.m_nCellX, e.m_nCellY);
    for (uint8_t f : e.m_InheritFlags) AppendFormat(out, "%d", f);
    for (auto& c : e.m_Conditions) Describe(out, c);
    if constexpr (std::is_same_v<T, cCharaData>) {
      AppendFormat(out, "carries %d", e.m_nCarriedItem);
      DescribeFlows(out, e.m_Flows);
    }
  }
}

std::string Describe(cStageData& s) {
  std::string out;
  Describe(out, s);
  for (int32_t v : s.m_ResultTotals) AppendFormat(out, "%d,", v);
  for (auto& rule : s.m_OffscreenRules) Describe(out, rule);
  DescribeEntries(out, s.m_BlockPalette);
  DescribeEntries(out, s.m_CharaPalette);
  DescribeEntries(out, s.m_ItemPalette);
  DescribeEntries(out, s.m_BlockPlacements);
  DescribeEntries(out, s.m_CharaPlacements);
  DescribeEntries(out, s.m_ItemPlacements);
  for (auto& b : s.m_Backgrounds) Describe(out, b);
  for (auto& t : s.m_Strings) Describe(out, t);
  return out;
}

// A playable stage whose palettes hold `blocks`, `charas` and `items` entries.
std::unique_ptr<cStageData> StageWithPalettes(size_t blocks, size_t charas, size_t items) {
  auto stage = std::make_unique<cStageData>();
  MakePlayableStage(*stage, 25);
  stage->m_BlockPalette.resize(blocks);
  stage->m_CharaPalette.resize(charas);
  stage->m_ItemPalette.resize(items);
  return stage;
}

// The file `second` read into a stage that read `first` before leaves it as
// with plans off (every record registering for itself) as with plans on.
void ExpectSecondReadAsRegistering(const std::string& first, const std::string& second) {
  std::string got[2];
  for (int plans : {0, 1}) {
    record_plan::g_bUsePlans = plans == 1;
    auto loaded = std::make_unique<cStageData>();
    ASSERT_TRUE(loaded->LoadFile(first));
    ASSERT_TRUE(loaded->LoadFile(second));
    got[plans] = Describe(*loaded);
  }
  EXPECT_EQ(got[1], got[0]);
}

// Palettes with an inheriting entry and conditions, characters with flows
// that hold conditions, key conditions and commands with both definitions,
// items, two backgrounds and a text.
void MakeRichStage(cStageData& s) {
  MakePlayableStage(s, 30);
  s.m_strText = "stage";
  s.m_nTimeLimit = 99;
  cBlockData palette;
  palette.m_nPictureIndex = 3;
  palette.m_nSpecialEffect = 2;
  palette.m_nSpecialValue = -40;
  palette.m_Name = "ground";
  palette.m_Conditions.emplace_back();
  palette.m_Conditions.back().m_nConstant = 12;
  s.m_BlockPalette.push_back(palette);
  cBlockData inheriting;
  inheriting.m_nSourcePalette = kPaletteStage;
  inheriting.m_nSourceEntry = 1;
  inheriting.m_InheritFlags.assign(kBlockInheritGroups, 1);
  inheriting.m_nCellX = 5;
  inheriting.m_nCellY = 13;
  s.m_BlockPlacements.push_back(inheriting);
  cCharaData chara = Chara(1, 2);
  chara.m_nHitPoints = 77;
  chara.m_nCellX = 9;
  chara.m_nCellY = 12;
  cFlowData flow;
  flow.m_nTrigger = 3;
  flow.m_Conditions.emplace_back();
  flow.m_KeyConditions.emplace_back();
  cCommandData command;
  command.m_nTime = 15;
  NewMoveDefinition(command.m_pMove);
  command.m_pMove->m_nSpeed = 7;
  NewShotDefinition(command.m_pShot);
  command.m_pShot->m_nAngle = 45;
  flow.m_Commands.push_back(command);
  chara.m_Flows.assign(2, flow);
  s.m_CharaPalette.push_back(chara);
  s.m_CharaPlacements.push_back(chara);
  cItemData item;
  item.m_nPictureIndex = 4;
  item.m_nCellX = 3;
  item.m_nCellY = 10;
  s.m_ItemPalette.push_back(item);
  s.m_ItemPlacements.push_back(item);
  s.m_Backgrounds.resize(2);
  s.m_Backgrounds[1].m_strPicture = "sky.bmp";
  s.m_Backgrounds[1].m_dSpeedX = 0.75;
  s.m_Strings.resize(1);
  s.m_Strings[0].m_strText = "hello";
}

// The file whole, cut short every 11 bytes, and with each word in turn made
// 0xFFFFFFF0 (counts, lengths and values).
std::vector<Bytes> DamagedForms(const Bytes& whole) {
  std::vector<Bytes> files = {whole};
  for (size_t cut = 0; cut < whole.size(); cut += 11) files.emplace_back(whole.begin(), whole.begin() + cut);
  for (size_t at = 4; at + 4 <= whole.size(); at += 4) {
    Bytes b = whole;
    b[at] = 0xF0;
    b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
    files.push_back(b);
  }
  return files;
}

// Each form of `source` written at each version, read into a stage that
// first read `over` (when given), reads alike with plans and without.
void ExpectEveryFormReadsAsRegistering(cStageData& source, std::initializer_list<int32_t> versions,
                                       const std::string& path, cStageData* over = nullptr,
                                       const std::string& overPath = "") {
  if (over) {
    ASSERT_TRUE(WriteRawStage(overPath, kCurrentDataVersion, *over));
  }
  for (int32_t version : versions) {
    ASSERT_TRUE(WriteRawStage(path, version, source));
    const std::vector<Bytes> files = DamagedForms(kvtest::ReadBytes(path));
    for (size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE("version " + std::to_string(version) + " file " + std::to_string(i));
      std::string want[2];
      bool read[2] = {};
      for (int plans : {0, 1}) {
        record_plan::g_bUsePlans = plans == 1;
        auto loaded = std::make_unique<cStageData>();
        if (over) {
          ASSERT_TRUE(loaded->LoadFile(overPath));
        }
        cDataFile* file = OpenMemoryFileRead(files[i].data(), files[i].size(), true);
        loaded->Load(file);
        read[plans] = CloseDataFile(file);
        want[plans] = Describe(*loaded);
      }
      ASSERT_EQ(read[1], read[0]);
      ASSERT_EQ(want[1], want[0]);
    }
  }
}

TEST_F(StagePlanTest, EveryCutOfEveryVersionReadsAsRegisteringWould) {
  auto source = std::make_unique<cStageData>();
  MakeRichStage(*source);
  ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion, 200, 61}, File("rich.stg4_001"));
}

// Placed blocks and characters refer to entry 1 of palettes stored with the
// empty entry alone, which the check after the load pads: a reference is
// judged against the padded palette, as registering judges it.
TEST_F(StagePlanTest, PlacementsAgainstPalettesThePaddingGrowsReadAsRegisteringWould) {
  struct Case {
    const char* name;
    size_t blocks, charas, items;  // palette sizes as stored
  };
  const Case cases[] = {
      {"short item palette", 2, 2, 1},
      {"short block palette", 1, 2, 2},
      {"short chara palette", 2, 1, 2},
      {"every palette short", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = StageWithPalettes(c.blocks, c.charas, c.items);
    for (int16_t i = 0; i < 3; ++i) {
      cBlockData block;
      block.m_nPictureIndex = 2;
      block.m_nItemPalette = kPaletteStage;
      block.m_nItemEntry = 1;
      block.m_nSourcePalette = kPaletteStage;
      block.m_nSourceEntry = 1;
      block.m_InheritFlags.assign(kBlockInheritGroups, 1);
      block.m_nCellX = i;
      source->m_BlockPlacements.push_back(block);
      cCharaData chara = Chara(1, 2);
      chara.m_nSourcePalette = kPaletteStage;
      chara.m_nSourceEntry = 1;
      chara.m_nCellX = i;
      source->m_CharaPlacements.push_back(chara);
    }
    ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion}, File("short.stg4_001"));
  }
}

// A placed element of the usual shape whose every stored member has a value
// of its own, so that a member read into the place of another shows.
template <typename T>
T WithAValueInEveryMember(uint8_t seed, int16_t row) {
  T e;
  uint8_t next = seed;
  for (const MemberEntry& m : e.Members()) {
    auto* bytes = static_cast<uint8_t*>(m.address);
    for (size_t i = 0; i < static_cast<size_t>(m.width) * static_cast<size_t>(m.count); ++i)
      bytes[i] = static_cast<uint8_t>(next++ % 0x7F + 1);
  }
  e.m_Name.clear();
  e.m_nSourcePalette = 0;
  e.m_nCellX = seed;
  e.m_nCellY = row;
  return e;
}

// Placed blocks and characters of the usual shape are copied by straight-line
// code of their own: each member lands where registering puts it, and the
// lists of what they copy follow the registration.
TEST_F(StagePlanTest, PlacedElementsWithAValueInEveryMemberReadAsRegisteringWould) {
  g_FileVersion = kCurrentDataVersion;
  EXPECT_TRUE(cBlockData::UsualShape().fixed);
  EXPECT_TRUE(cCharaData::UsualShape().fixed);
  auto source = std::make_unique<cStageData>();
  MakePlayableStage(*source, 40);
  for (uint8_t seed : {1, 40, 90}) {
    source->m_BlockPlacements.push_back(WithAValueInEveryMember<cBlockData>(seed, 3));
    source->m_CharaPlacements.push_back(WithAValueInEveryMember<cCharaData>(seed, 4));
  }
  ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion}, File("distinct.stg4_001"));
}

// A stage read over one whose placed elements hold names, conditions and the
// values only newer versions store: whatever a damaged or older file leaves
// of them, registering leaves the same.
TEST_F(StagePlanTest, EveryCutReadOverAFullStageReadsAsRegisteringWould) {
  auto full = std::make_unique<cStageData>();
  MakeRichStage(*full);
  for (auto& b : full->m_BlockPlacements) {
    b.m_Name = "old";
    b.m_nSpecialValue = 9;
    b.m_Conditions.resize(1);
  }
  for (int i = 0; i < 6; ++i) {
    cCharaData chara = Chara(1, 3);
    chara.m_nStartEffectDir = 1;
    chara.m_nDeathEffectDir = 1;
    chara.m_nColourPalette = 4;
    chara.m_bAutoScrollSync = 1;
    chara.m_nBodyKind = 2;
    chara.m_nDefence = 6;
    chara.m_nCarriedItem = 5;
    chara.m_Name = "old";
    full->m_CharaPlacements.push_back(chara);
  }
  auto plain = std::make_unique<cStageData>();
  MakePlayableStage(*plain, 25);
  plain->m_BlockPalette.resize(2);
  plain->m_CharaPalette.resize(2);
  plain->m_ItemPalette.resize(2);
  plain->m_BlockPlacements.resize(4);
  for (int16_t i = 0; i < 4; ++i) {
    cCharaData chara = Chara(1, 2);
    chara.m_nCellX = i;
    plain->m_CharaPlacements.push_back(chara);
  }
  ExpectEveryFormReadsAsRegistering(*plain, {kCurrentDataVersion, 200}, File("plain.stg4_001"), full.get(),
                                    File("full.stg4_001"));
}

// A stage read over another reuses its elements: what the last stage left in
// them is overwritten the same way by either reading.
TEST_F(StagePlanTest, AStageReadOverAnotherReadsAsRegisteringWould) {
  auto rich = std::make_unique<cStageData>();
  MakeRichStage(*rich);
  ASSERT_TRUE(WriteRawStage(File("rich.stg4_001"), kCurrentDataVersion, *rich));
  auto plain = std::make_unique<cStageData>();
  MakePlayableStage(*plain, 25);
  ASSERT_TRUE(WriteRawStage(File("old.stg4_001"), 200, *plain));
  ExpectSecondReadAsRegistering(File("rich.stg4_001"), File("old.stg4_001"));
}

// Palette entries are reused from one read to the next: whatever a rich
// stage left in them, a later file whole, cut or damaged anywhere, of each
// version band, leaves each palette whose count it holds as it leaves that
// palette of a stage that read nothing before (an entry it does not read is
// a blank). A palette whose count was not read keeps what it held.
TEST_F(StagePlanTest, PalettesReadOverRichOnesAreThoseOfAFreshRead) {
  auto rich = std::make_unique<cStageData>();
  MakeRichStage(*rich);
  rich->m_BlockPalette[1].m_Name = "left behind";
  rich->m_BlockPalette[1].m_nSourcePalette = kPaletteStage;
  rich->m_BlockPalette[1].m_InheritFlags.assign(kBlockInheritGroups, 1);
  rich->m_BlockPalette.resize(6, rich->m_BlockPalette[1]);
  rich->m_CharaPalette.resize(6, rich->m_CharaPalette.back());
  rich->m_ItemPalette.resize(6, rich->m_ItemPalette.back());
  rich->m_ItemPalette.back().m_Conditions.emplace_back();
  ASSERT_TRUE(WriteRawStage(File("rich.stg4_001"), kCurrentDataVersion, *rich));
  // Lengths of their own, so that a palette read from the file shows: not
  // the rich stage's, nor the two a stage that read none pads its own to.
  auto plain = std::make_unique<cStageData>();
  MakePlayableStage(*plain, 25);
  plain->m_BlockPalette.resize(4);
  plain->m_CharaPalette.resize(3);
  plain->m_ItemPalette.resize(5);
  for (int32_t version : {kCurrentDataVersion, 200, 61}) {
    ASSERT_TRUE(WriteRawStage(File("plain.stg4_001"), version, *plain));
    const std::vector<Bytes> files = DamagedForms(kvtest::ReadBytes(File("plain.stg4_001")));
    for (size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE("version " + std::to_string(version) + " file " + std::to_string(i));
      std::unique_ptr<cStageData> loaded[2];
      for (int over : {0, 1}) {
        loaded[over] = std::make_unique<cStageData>();
        if (over) {
          ASSERT_TRUE(loaded[over]->LoadFile(File("rich.stg4_001")));
        }
        cDataFile* file = OpenMemoryFileRead(files[i].data(), files[i].size(), true);
        loaded[over]->Load(file);
        CloseDataFile(file);
      }
      auto expectSame = [&](auto member, size_t length) {
        auto& fresh = (*loaded[0]).*member;
        if (fresh.size() != length) return;  // its count was not read
        std::string got[2];
        DescribeEntries(got[0], fresh);
        DescribeEntries(got[1], (*loaded[1]).*member);
        EXPECT_EQ(got[1], got[0]);
      };
      expectSame(&cStageData::m_BlockPalette, 4);
      expectSame(&cStageData::m_CharaPalette, 3);
      expectSame(&cStageData::m_ItemPalette, 5);
    }
  }
}

// A blank the list readers keep, copied, holds what a blank made now holds,
// registered as it is; a kept usual shape is the one found now. Each state
// below changes what they are made for from the one before (the file's
// version, the version records register for, plans on or off), and the
// last comes back to the first.
TEST_F(StagePlanTest, KeptBlanksAndUsualShapesAreThoseMadeNow) {
  struct Case {
    uint32_t fileVersion;
    int32_t registering;
    bool plans;
  };
  const Case cases[] = {
      {kCurrentDataVersion, kCurrentDataVersion, true},
      {200, kCurrentDataVersion, true},
      {61, kCurrentDataVersion, true},
      {61, 61, true},
      {61, 61, false},
      {kCurrentDataVersion, kCurrentDataVersion, false},
      {kCurrentDataVersion, kCurrentDataVersion, true},
  };
  auto sameBlank = [](auto kept, auto made) {
    const size_t members[2] = {kept.Members().size(), made.Members().size()};
    const size_t strings[2] = {kept.Strings().size(), made.Strings().size()};
    EXPECT_EQ(members[0], members[1]);
    EXPECT_EQ(strings[0], strings[1]);
    std::string dumps[2];
    kept.DumpMembers(dumps[0]);
    made.DumpMembers(dumps[1]);
    EXPECT_EQ(dumps[0], dumps[1]);
  };
  auto sameShape = [](const record_plan::Usual& kept, const record_plan::Usual& made) {
    EXPECT_EQ(kept.plan, made.plan);
    EXPECT_EQ(kept.path, made.path);
    EXPECT_EQ(kept.strings, made.strings);
    EXPECT_EQ(kept.memberBytes, made.memberBytes);
    EXPECT_EQ(kept.body, made.body);
    EXPECT_EQ(kept.members, made.members);
    EXPECT_EQ(kept.stringCount, made.stringCount);
    EXPECT_EQ(kept.fixed, made.fixed);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "file " << c.fileVersion << " registering " << c.registering
                                    << " plans " << c.plans);
    VersionScope scope(c.registering);
    record_plan::g_bUsePlans = c.plans;
    g_FileVersion = c.fileVersion;
    sameBlank(kept_blanks::Blank<cBlockData>(), cBlockData());
    sameBlank(kept_blanks::Blank<cCharaData>(), cCharaData());
    sameBlank(kept_blanks::Blank<cItemData>(), cItemData());
    sameBlank(kept_blanks::Blank<cBackgroundData>(), cBackgroundData());
    cCommandData command;
    command.Reset();
    sameBlank(kept_blanks::Blank<cCommandData, true>(), command);
    sameShape(kept_blanks::UsualShape<cBlockData>(), cBlockData::UsualShape());
    sameShape(kept_blanks::UsualShape<cCharaData>(), cCharaData::UsualShape());
  }
}

// The blanks the list readers start from and the usual shapes they test
// bodies against are kept from one read to the next: a stage read after one
// of another file version, or after the version records register for has
// changed, reads as registering reads it alone.
TEST_F(StagePlanTest, AStageReadAfterOneOfAnotherVersionReadsAsItAloneWould) {
  auto rich = std::make_unique<cStageData>();
  MakeRichStage(*rich);
  const int32_t versions[] = {kCurrentDataVersion, 200, 61};
  auto path = [this](int32_t version) { return File("v" + std::to_string(version) + ".stg4_001"); };
  for (int32_t version : versions) ASSERT_TRUE(WriteRawStage(path(version), version, *rich));
  // Each read into a stage of its own, registering as every first read did.
  auto readAlone = [&](int32_t version, bool plans) {
    record_plan::g_bUsePlans = plans;
    auto loaded = std::make_unique<cStageData>();
    EXPECT_TRUE(loaded->LoadFile(path(version)));
    return Describe(*loaded);
  };
  struct Case {
    int32_t before;
    int32_t registering;  // g_DataVersion for the second read
    int32_t then;
  };
  const Case cases[] = {
      {kCurrentDataVersion, kCurrentDataVersion, 200},
      {200, kCurrentDataVersion, kCurrentDataVersion},
      {kCurrentDataVersion, kCurrentDataVersion, 61},
      {61, kCurrentDataVersion, 200},
      {200, 200, 200},
      {kCurrentDataVersion, 61, kCurrentDataVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " then " << c.then << " registering at " << c.registering);
    std::string want;
    {
      VersionScope scope(c.registering);
      want = readAlone(c.then, false);
    }
    readAlone(c.before, true);
    VersionScope scope(c.registering);
    EXPECT_EQ(readAlone(c.then, true), want);
  }
}

// A long list read over one a stage before filled: runs of usual blocks
// across the list's quit checks (every 64th), broken by blocks of other
// shapes and taken up again after them, cut or damaged anywhere.
TEST_F(StagePlanTest, LongRunsOfBlocksReadOverAFilledListReadAsRegisteringWould) {
  auto over = std::make_unique<cStageData>();
  MakePlayableStage(*over, 40);
  over->m_BlockPlacements.resize(200);
  for (size_t i = 0; i < over->m_BlockPlacements.size(); ++i) {
    cBlockData& b = over->m_BlockPlacements[i];
    b.m_nPictureIndex = 5;
    b.m_nSpecialValue = static_cast<int32_t>(i);
    b.m_nCellX = static_cast<int16_t>(i % 40);
    if (i % 3 == 0) b.m_Name = "old";
    if (i % 5 == 0) b.m_Conditions.resize(1);
    if (i % 7 == 0) b.m_InheritFlags.assign(cInheritFlags::kInPlace + 1, 1);
  }
  auto source = std::make_unique<cStageData>();
  MakePlayableStage(*source, 40);
  source->m_BlockPalette.resize(3);
  source->m_BlockPalette[2].m_nPictureIndex = 6;
  source->m_ItemPalette.resize(2);
  source->m_BlockPlacements.clear();
  for (int16_t i = 0; i < 150; ++i) {
    cBlockData b = WithAValueInEveryMember<cBlockData>(static_cast<uint8_t>(i % 90 + 1), i / 40);
    b.m_nPictureIndex = static_cast<int16_t>(1 + i % 4);
    b.m_nItemPalette = i % 2 ? kPaletteStage : 0;
    b.m_nItemEntry = static_cast<int16_t>(i % 3);
    if (i == 70) b.m_Name = "named";
    if (i == 100) b.m_Conditions.resize(1);
    if (i == 127) b.m_InheritFlags.assign(cInheritFlags::kInPlace + 2, 0);
    if (i == 128) b.m_InheritFlags.resize(3);
    if (i == 140) {
      b.m_nSourcePalette = kPaletteStage;
      b.m_nSourceEntry = 2;
      b.m_InheritFlags.assign(kBlockInheritGroups, 1);
    }
    source->m_BlockPlacements.push_back(b);
  }
  ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion}, File("long.stg4_001"), over.get(),
                                    File("over.stg4_001"));
}

// Blocks at the edges of the usual shape, one after the other in a long list
// read over a filled one: no flags, the most held in place and one more, a
// name of no byte and of one, the shot pictures' upgrade of an old file; cut
// or damaged anywhere, also where the file ends within a block's longest
// usual shape.
TEST_F(StagePlanTest, BlocksAtTheEdgesOfTheUsualShapeReadOverAFilledListAsRegisteringWould) {
  auto over = std::make_unique<cStageData>();
  MakePlayableStage(*over, 40);
  over->m_BlockPlacements.resize(160);
  for (size_t i = 0; i < over->m_BlockPlacements.size(); ++i) {
    over->m_BlockPlacements[i].m_nPictureIndex = 3;
    if (i % 4 == 0) over->m_BlockPlacements[i].m_InheritFlags.assign(cInheritFlags::kInPlace, 1);
  }
  auto source = std::make_unique<cStageData>();
  MakePlayableStage(*source, 40);
  source->m_BlockPlacements.clear();
  const size_t flagCounts[] = {0, 1, kBlockInheritGroups, cInheritFlags::kInPlace,
                               cInheritFlags::kInPlace + 1};
  const char* const names[] = {"", "a"};
  for (int16_t i = 0; i < 140; ++i) {
    cBlockData b;
    b.m_nPictureIndex = static_cast<int16_t>(i % 9);
    b.m_nPictureKind = static_cast<int8_t>(i % 5 == 0 ? 3 : 0);
    b.m_nCellX = i;
    b.m_InheritFlags.assign(flagCounts[i % 5], static_cast<uint8_t>(i % 2));
    // Most blocks are unnamed, so that the runs of usual ones are long.
    b.m_Name = i % 23 == 0 ? names[1] : names[0];
    source->m_BlockPlacements.push_back(b);
  }
  ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion, 200}, File("edges.stg4_001"), over.get(),
                                    File("edges_over.stg4_001"));
}

// Runs of plain blocks (a block's own flag count, nothing for the rest of the
// read or the item check to do) broken, one reason at a time, by a block that
// needs more of the read or has another shape, or laid over an element that
// does: first, last and on either side of the quit checks, in a list read
// over a filled one, as registering reads it.
TEST_F(StagePlanTest, EachBlockThatIsNotPlainReadsAsRegisteringWould) {
  using Change = void (*)(cBlockData&);
  struct Case {
    const char* name;
    Change source;  // the block stored there
    Change over;    // what the stage read before left in its place
    int32_t version = kCurrentDataVersion;
    bool itemsShort = false;  // the item palette stored with the empty entry alone
    // The changed blocks stored with a hit and protection, which a block
    // with no picture is never written with.
    bool hitStored = false;
  };
  const Case cases[] = {
      {"a source palette",
       [](cBlockData& b) {
         b.m_nSourcePalette = kPaletteStage;
         b.m_nSourceEntry = 2;
         b.m_InheritFlags.assign(kBlockInheritGroups, 1);
       },
       nullptr},
      {"a source entry out of range",
       [](cBlockData& b) {
         b.m_nSourcePalette = kPaletteCommon;
         b.m_nSourceEntry = 9;
       },
       nullptr},
      {"an unknown source palette",
       [](cBlockData& b) {
         b.m_nSourcePalette = 5;
         b.m_nSourceEntry = 1;
       },
       nullptr},
      {"no picture", [](cBlockData& b) { b.m_nPictureIndex = 0; }, nullptr, kCurrentDataVersion, false, true},
      {"a common item", [](cBlockData& b) { b.m_nItemPalette = kPaletteCommon; }, nullptr},
      {"a stage item in range",
       [](cBlockData& b) {
         b.m_nItemPalette = kPaletteStage;
         b.m_nItemEntry = 1;
       },
       nullptr},
      {"a stage item out of range",
       [](cBlockData& b) {
         b.m_nItemPalette = kPaletteStage;
         b.m_nItemEntry = 4;
       },
       nullptr},
      {"a stage item checked after the load",
       [](cBlockData& b) {
         b.m_nItemPalette = kPaletteStage;
         b.m_nItemEntry = 1;
       },
       nullptr, kCurrentDataVersion, true},
      {"fewer flags", [](cBlockData& b) { b.m_InheritFlags.assign(3, 1); }, nullptr},
      {"no flags", [](cBlockData& b) { b.m_InheritFlags.clear(); }, nullptr},
      {"the most flags in place", [](cBlockData& b) { b.m_InheritFlags.assign(cInheritFlags::kInPlace, 1); },
       nullptr},
      {"more flags than held in place",
       [](cBlockData& b) { b.m_InheritFlags.assign(cInheritFlags::kInPlace + 1, 1); }, nullptr},
      {"a name", [](cBlockData& b) { b.m_Name = "n"; }, nullptr},
      {"a condition", [](cBlockData& b) { b.m_Conditions.resize(1); }, nullptr},
      {"over a name", nullptr, [](cBlockData& b) { b.m_Name = "old"; }},
      {"over conditions", nullptr, [](cBlockData& b) { b.m_Conditions.resize(2); }},
      {"over fewer flags", nullptr, [](cBlockData& b) { b.m_InheritFlags.assign(2, 1); }},
      {"over flags on the heap", nullptr,
       [](cBlockData& b) { b.m_InheritFlags.assign(cInheritFlags::kInPlace + 3, 1); }},
      {"over a source, an item and no picture", nullptr,
       [](cBlockData& b) {
         b.m_nSourcePalette = kPaletteStage;
         b.m_nSourceEntry = 1;
         b.m_nItemPalette = kPaletteStage;
         b.m_nPictureIndex = 0;
       }},
      {"a shot picture of an old file",
       [](cBlockData& b) {
         b.m_nPictureKind = 3;
         b.m_nPictureIndex = 4;
       },
       nullptr, 200},
  };
  const size_t changedAt[] = {0, 1, 62, 63, 64, 65, 127, 128, 148, 149};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto over = std::make_unique<cStageData>();
    MakePlayableStage(*over, 40);
    over->m_BlockPlacements.resize(160);
    for (cBlockData& b : over->m_BlockPlacements) b.m_nPictureIndex = 3;
    auto source = std::make_unique<cStageData>();
    MakePlayableStage(*source, 40);
    source->m_BlockPalette.resize(3);
    source->m_BlockPalette[2].m_nPictureIndex = 6;
    source->m_BlockPalette[2].m_nHit = 2;
    source->m_ItemPalette.resize(c.itemsShort ? 1 : 2);
    source->m_BlockPlacements.clear();
    for (int16_t i = 0; i < 150; ++i) {
      // Plain: a value in every member, a picture, no source, and an item
      // palette that names no item list (0, or one the check leaves).
      cBlockData b = WithAValueInEveryMember<cBlockData>(static_cast<uint8_t>(i % 90 + 1), i / 40);
      b.m_nPictureIndex = static_cast<int16_t>(1 + i % 4);
      b.m_nPictureKind = 0;
      b.m_nItemPalette = static_cast<int8_t>(i % 2 ? 0 : 3);
      b.m_InheritFlags.assign(kBlockInheritGroups, static_cast<uint8_t>(i % 2));
      source->m_BlockPlacements.push_back(b);
    }
    for (size_t at : changedAt) {
      if (c.source) c.source(source->m_BlockPlacements[at]);
      if (c.over) c.over(over->m_BlockPlacements[at]);
      // A cell no other block has, to find the block by in the file.
      source->m_BlockPlacements[at].m_nCellX = static_cast<int16_t>(0x5A00 + at);
      source->m_BlockPlacements[at].m_nCellY = 0x3C3C;
    }
    ASSERT_TRUE(WriteRawStage(File("over.stg4_001"), kCurrentDataVersion, *over));
    ASSERT_TRUE(WriteRawStage(File("plain.stg4_001"), c.version, *source));
    if (c.hitStored) {
      Bytes bytes = kvtest::ReadBytes(File("plain.stg4_001"));
      for (size_t at : changedAt) {
        const uint8_t cell[] = {static_cast<uint8_t>(at), 0x5A, 0x3C, 0x3C};
        auto found = std::search(bytes.begin(), bytes.end(), std::begin(cell), std::end(cell));
        ASSERT_NE(found, bytes.end());
        // The body starts with its member count, then the stored members.
        const size_t body = static_cast<size_t>(found - bytes.begin()) - kUsualCellAt;
        bytes[body + 4 + cStoredBlock::At<&cBlockData::m_nHit>()] = 2;
        bytes[body + 4 + cStoredBlock::At<&cBlockData::m_bProtected>()] = 1;
      }
      kvtest::WriteBytes(File("plain.stg4_001"), bytes);
    }
    ExpectSecondReadAsRegistering(File("over.stg4_001"), File("plain.stg4_001"));
  }
}

// A run of plain blocks of each length from none to nine ended by a block
// that is not plain (each reason in turn), placed so that the block ending
// the run is the last before a quit check, one in the next stretch, or the
// list's last, after a block that is not plain either: the plain loop's
// turns then end at it after an even and an odd number of plain blocks, or
// meet it as the one left over. As registering reads it.
TEST_F(StagePlanTest, RunsOfPlainBlocksOfEveryLengthReadAsRegisteringWould) {
  using Change = void (*)(cBlockData&);
  const Change notPlain[] = {
      [](cBlockData& b) { b.m_Name = "n"; },
      [](cBlockData& b) { b.m_nPictureIndex = 0; },
      [](cBlockData& b) {
        b.m_nSourcePalette = kPaletteStage;
        b.m_nSourceEntry = 1;
      },
      [](cBlockData& b) { b.m_nItemPalette = kPaletteCommon; },
      [](cBlockData& b) { b.m_InheritFlags.assign(kBlockInheritGroups + 1, 1); },
      [](cBlockData& b) { b.m_Conditions.resize(1); },
  };
  constexpr size_t kTotal = 100;
  // The list's quit checks come every 64th element.
  constexpr size_t kCancelCheck = 64;
  auto over = std::make_unique<cStageData>();
  MakePlayableStage(*over, 40);
  over->m_BlockPlacements.resize(kTotal);
  for (cBlockData& b : over->m_BlockPlacements) {
    b.m_nPictureIndex = 3;
    b.m_InheritFlags.assign(kBlockInheritGroups, 1);
  }
  ASSERT_TRUE(WriteRawStage(File("over.stg4_001"), kCurrentDataVersion, *over));
  for (size_t reason = 0; reason < std::size(notPlain); ++reason) {
    for (size_t length = 0; length < 10; ++length) {
      SCOPED_TRACE("reason " + std::to_string(reason) + ", run of " + std::to_string(length));
      auto source = std::make_unique<cStageData>();
      MakePlayableStage(*source, 40);
      source->m_BlockPalette.resize(2);
      source->m_BlockPlacements.clear();
      for (size_t i = 0; i < kTotal; ++i) {
        cBlockData b = WithAValueInEveryMember<cBlockData>(static_cast<uint8_t>(i % 90 + 1), 0);
        b.m_nPictureIndex = static_cast<int16_t>(1 + i % 4);
        b.m_nItemPalette = 0;
        b.m_InheritFlags.assign(kBlockInheritGroups, static_cast<uint8_t>(i % 2));
        b.m_nCellX = static_cast<int16_t>(i);
        source->m_BlockPlacements.push_back(b);
      }
      for (size_t end : {kCancelCheck - 1, kCancelCheck + 11, kTotal - 1}) {
        notPlain[reason](source->m_BlockPlacements[end]);
        notPlain[0](source->m_BlockPlacements[end - length - 1]);
      }
      ASSERT_TRUE(WriteRawStage(File("runs.stg4_001"), kCurrentDataVersion, *source));
      ExpectSecondReadAsRegistering(File("over.stg4_001"), File("runs.stg4_001"));
    }
  }
}

// A long list of characters read over one a stage before filled: runs of
// usual characters across the list's quit checks (every 64th), broken by
// characters with a name, conditions, flows (one of them dropped), flags of
// other counts or a source to inherit from, and taken up again after them,
// cut or damaged anywhere. Their checks against the databases and palettes
// repair some of the members.
TEST_F(StagePlanTest, LongRunsOfCharactersReadOverAFilledListReadAsRegisteringWould) {
  cFlowData flow;
  flow.m_nTrigger = 2;
  flow.m_Commands.emplace_back();
  auto over = std::make_unique<cStageData>();
  MakePlayableStage(*over, 40);
  over->m_CharaPlacements.resize(80);
  for (size_t i = 0; i < over->m_CharaPlacements.size(); ++i) {
    cCharaData& c = over->m_CharaPlacements[i];
    c.m_nPictureIndex = 5;
    c.m_nScore = static_cast<int32_t>(i);
    c.m_nCarriedItem = static_cast<int32_t>(i);
    c.m_nCellX = static_cast<int16_t>(i % 40);
    if (i % 3 == 0) c.m_Name = "old";
    if (i % 5 == 0) c.m_Conditions.resize(1);
    if (i % 7 == 0) c.m_Flows.assign(1, flow);
    if (i % 11 == 0) c.m_InheritFlags.assign(5, 1);
  }
  auto source = std::make_unique<cStageData>();
  MakePlayableStage(*source, 40);
  source->m_CharaPalette.resize(3);
  source->m_CharaPalette[2].m_nPictureIndex = 6;
  source->m_CharaPalette[2].m_nHitPoints = 3;
  source->m_CharaPalette[2].m_Flows.assign(1, flow);
  source->m_CharaPlacements.clear();
  // Flag counts around the ways their bytes are copied.
  const size_t flagCounts[] = {0, 3, 16, 17, 36, 48, 49, 60};
  for (int16_t i = 0; i < 72; ++i) {
    cCharaData c = WithAValueInEveryMember<cCharaData>(static_cast<uint8_t>(i % 90 + 1), i / 40);
    // A dedicated picture is checked against its database list.
    c.m_nPictureKind = static_cast<int8_t>(i % 5 == 0 ? 4 : 1);
    c.m_nCarriedItem = i % 4 - 1;
    if (i == 10) c.m_Name = "named";
    if (i == 14) c.m_Conditions.resize(1);
    if (i == 18) c.m_Flows.assign(1, flow);
    if (i == 22) {
      c.m_Flows.assign(2, flow);
      c.m_Flows[0].m_bDropped = 1;
    }
    if (i >= 30 && i < 30 + static_cast<int16_t>(std::size(flagCounts)))
      c.m_InheritFlags.assign(flagCounts[i - 30], 1);
    if (i == 68) {
      c.m_nSourcePalette = kPaletteStage;
      c.m_nSourceEntry = 2;
      c.m_InheritFlags.assign(kCharaInheritGroups, 1);
    }
    source->m_CharaPlacements.push_back(c);
  }
  ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion}, File("charas.stg4_001"), over.get(),
                                    File("over.stg4_001"));
}

// A plain character of `seed`: a value of its own in every stored member,
// each value the check looks at in range of the fixture's databases, and
// flags of a character's own count, so that nothing is left to do after its
// read.
cCharaData PlainChara(int16_t seed) {
  cCharaData c = WithAValueInEveryMember<cCharaData>(static_cast<uint8_t>(seed % 90 + 1), seed / 40);
  c.m_nPictureKind = static_cast<int8_t>(seed % 4);
  c.m_nSize = static_cast<int8_t>(1 + seed % 10);
  c.m_nAnimeSet = 0;
  c.m_nStartEffect = static_cast<int16_t>(seed % 2);
  c.m_nDeathEffect = static_cast<int16_t>((seed + 1) % 2);
  c.m_nHitEffect = static_cast<int16_t>(seed % 2);
  c.m_nCarriedItem = seed % 4 - 1;
  c.m_InheritFlags.assign(kCharaInheritGroups, static_cast<uint8_t>(seed % 2));
  c.m_InheritFlags[static_cast<size_t>(seed) % kCharaInheritGroups] ^= 1;
  c.m_nCellX = seed;
  return c;
}

// One flow with a command, dropped or not.
void GiveAFlow(cCharaData& c, int8_t dropped) {
  c.m_Flows.resize(1);
  c.m_Flows[0].m_nTrigger = 2;
  c.m_Flows[0].m_Commands.emplace_back();
  c.m_Flows[0].m_bDropped = dropped;
}

// A stage whose placed characters are `count` plain ones from seed `first`
// on (the hero's place taken by the first) and whose palettes hold three
// entries each.
std::unique_ptr<cStageData> StageOfPlainCharas(int16_t count, int16_t first = 0) {
  auto stage = StageWithPalettes(3, 3, 3);
  stage->m_CharaPalette[2].m_nPictureIndex = 6;
  stage->m_CharaPalette[2].m_nHitPoints = 3;
  stage->m_CharaPlacements.clear();
  for (int16_t i = 0; i < count; ++i)
    stage->m_CharaPlacements.push_back(PlainChara(static_cast<int16_t>(first + i)));
  return stage;
}

// Runs of plain characters (the usual shape with a character's own flag
// count, nothing for the rest of the read or the check to do) broken, one
// reason at a time, by a character that needs more of the read or has
// another shape, or laid over an element that does: first, last and on
// either side of the quit checks, in a list read over a longer filled one,
// as registering reads it. A character's own write stores its values
// checked, so the values the check would repair are put into the file's
// bytes afterwards.
TEST_F(StagePlanTest, EachCharacterThatIsNotPlainReadsAsRegisteringWould) {
  using Change = void (*)(cCharaData&);
  struct Case {
    const char* name;
    Change source;  // the character stored there
    Change over;    // what the stage read before left in its place
    int32_t version = kCurrentDataVersion;
  };
  const Case cases[] = {
      {"a source palette",
       [](cCharaData& c) {
         c.m_nSourcePalette = kPaletteStage;
         c.m_nSourceEntry = 2;
         c.m_InheritFlags.assign(kCharaInheritGroups, 1);
       },
       nullptr},
      {"a source entry out of range",
       [](cCharaData& c) {
         c.m_nSourcePalette = kPaletteCommon;
         c.m_nSourceEntry = 9;
       },
       nullptr},
      {"an unknown source palette",
       [](cCharaData& c) {
         c.m_nSourcePalette = 5;
         c.m_nSourceEntry = 1;
       },
       nullptr},
      {"a dedicated picture",
       [](cCharaData& c) {
         c.m_nPictureKind = 4;
         c.m_nPictureIndex = 1;
       },
       nullptr},
      {"a dedicated picture out of range",
       [](cCharaData& c) {
         c.m_nPictureKind = 4;
         c.m_nPictureIndex = 7;
       },
       nullptr},
      {"no size", [](cCharaData& c) { c.m_nSize = 0; }, nullptr},
      {"a negative size", [](cCharaData& c) { c.m_nSize = -3; }, nullptr},
      {"an animation set out of range", [](cCharaData& c) { c.m_nAnimeSet = 1; }, nullptr},
      {"a negative animation set", [](cCharaData& c) { c.m_nAnimeSet = -1; }, nullptr},
      {"a start effect out of range", [](cCharaData& c) { c.m_nStartEffect = 2; }, nullptr},
      {"a negative death effect", [](cCharaData& c) { c.m_nDeathEffect = -2; }, nullptr},
      {"a hit effect out of range", [](cCharaData& c) { c.m_nHitEffect = 2; }, nullptr},
      {"fewer flags", [](cCharaData& c) { c.m_InheritFlags.assign(kCharaInheritGroups - 1, 1); }, nullptr},
      {"more flags", [](cCharaData& c) { c.m_InheritFlags.assign(kCharaInheritGroups + 1, 1); }, nullptr},
      {"flags held in place", [](cCharaData& c) { c.m_InheritFlags.assign(cInheritFlags::kInPlace, 1); },
       nullptr},
      {"no flags", [](cCharaData& c) { c.m_InheritFlags.clear(); }, nullptr},
      {"a name", [](cCharaData& c) { c.m_Name = "n"; }, nullptr},
      {"a condition", [](cCharaData& c) { c.m_Conditions.resize(1); }, nullptr},
      {"a flow", [](cCharaData& c) { GiveAFlow(c, 0); }, nullptr},
      {"a dropped flow", [](cCharaData& c) { GiveAFlow(c, 1); }, nullptr},
      {"over a name", nullptr, [](cCharaData& c) { c.m_Name = "old"; }},
      {"over conditions", nullptr, [](cCharaData& c) { c.m_Conditions.resize(2); }},
      {"over flows", nullptr, [](cCharaData& c) { GiveAFlow(c, 0); }},
      {"over fewer flags", nullptr, [](cCharaData& c) { c.m_InheritFlags.assign(5, 1); }},
      {"over more flags", nullptr,
       [](cCharaData& c) { c.m_InheritFlags.assign(kCharaInheritGroups + 3, 1); }},
      {"over a source, a dedicated picture and no size", nullptr,
       [](cCharaData& c) {
         c.m_nSourcePalette = kPaletteStage;
         c.m_nSourceEntry = 1;
         c.m_nPictureKind = 4;
         c.m_nSize = 0;
       }},
      // Stored as the current version stores them, with the upgrades of an
      // older version to run (none of which changes them).
      {"a file of a version before the current one", nullptr, nullptr, 300},
      {"a file of a version with another layout", nullptr, nullptr, 200},
  };
  const size_t changedAt[] = {0, 1, 62, 63, 64, 65, 127, 128, 148, 149};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto over = StageOfPlainCharas(160, 7);
    auto source = StageOfPlainCharas(150);
    std::vector<cCharaData> stored(std::size(changedAt));
    for (size_t k = 0; k < std::size(changedAt); ++k) {
      const size_t at = changedAt[k];
      cCharaData& chara = source->m_CharaPlacements[at];
      if (c.source) c.source(chara);
      if (c.over) c.over(over->m_CharaPlacements[at]);
      // A cell no other character has, to find the character by in the file.
      chara.m_nCellX = static_cast<int16_t>(0x5A00 + at);
      chara.m_nCellY = 0x3C3C;
      stored[k] = chara;
    }
    ASSERT_TRUE(WriteRawStage(File("over.stg4_001"), kCurrentDataVersion, *over));
    ASSERT_TRUE(WriteRawStage(File("plain.stg4_001"), c.version, *source));
    if (c.version == kCurrentDataVersion) {
      Bytes bytes = kvtest::ReadBytes(File("plain.stg4_001"));
      for (size_t k = 0; k < std::size(changedAt); ++k) {
        const uint8_t cell[] = {static_cast<uint8_t>(changedAt[k]), 0x5A, 0x3C, 0x3C};
        auto found = std::search(bytes.begin(), bytes.end(), std::begin(cell), std::end(cell));
        ASSERT_NE(found, bytes.end());
        // The body starts with its member count, then the stored members.
        const size_t members = static_cast<size_t>(found - bytes.begin()) - kCharaCellAt + 4;
        const cCharaData& want = stored[k];
        auto put = [&]<auto M>() {
          std::memcpy(&bytes[members + cStoredChara::At<M>()], &(want.*M), sizeof(want.*M));
        };
        using C = cCharaData;
        put.template operator()<&C::m_nSourcePalette>();
        put.template operator()<&C::m_nSourceEntry>();
        put.template operator()<&C::m_nPictureKind>();
        put.template operator()<&C::m_nPictureIndex>();
        put.template operator()<&C::m_nSize>();
        put.template operator()<&C::m_nAnimeSet>();
        put.template operator()<&C::m_nStartEffect>();
        put.template operator()<&C::m_nDeathEffect>();
        put.template operator()<&C::m_nHitEffect>();
      }
      kvtest::WriteBytes(File("plain.stg4_001"), bytes);
    }
    ExpectSecondReadAsRegistering(File("over.stg4_001"), File("plain.stg4_001"));
  }
}

// Plain characters read over lists a load before filled, shorter, as long
// and longer, each ending on either side of a quit check, and filled from a
// file of the current layout or of an older one (whose records took another
// path): those the last load left are read by the characters' run, the
// others by the list's loop, and either way as registering reads them.
TEST_F(StagePlanTest, PlainCharactersReadOverListsOfEachLengthReadAsRegisteringWould) {
  auto source = StageOfPlainCharas(130);
  ASSERT_TRUE(WriteRawStage(File("plain.stg4_001"), kCurrentDataVersion, *source));
  for (int32_t version : {kCurrentDataVersion, 200})
    for (int16_t length : {0, 1, 63, 64, 65, 129, 130, 131, 200}) {
      SCOPED_TRACE("version " + std::to_string(version) + " length " + std::to_string(length));
      auto over = StageOfPlainCharas(length, 7);
      ASSERT_TRUE(WriteRawStage(File("over.stg4_001"), version, *over));
      ExpectSecondReadAsRegistering(File("over.stg4_001"), File("plain.stg4_001"));
    }
}

// Plain characters across a quit check, one of another shape among them,
// read over a filled list from a file cut short or damaged anywhere: also
// where the file ends inside a plain character's bytes, and where a count
// or flag count read in place is out of bounds.
TEST_F(StagePlanTest, PlainCharactersCutOrDamagedAnywhereReadAsRegisteringWould) {
  auto over = StageOfPlainCharas(70, 7);
  auto source = StageOfPlainCharas(67);
  source->m_CharaPlacements[65].m_Name = "named";
  ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion}, File("cut.stg4_001"), over.get(),
                                    File("over.stg4_001"));
}

// A quit posted to the reading thread while a long list of plain characters
// is read over a filled one ends the read at one of the list's quit checks
// (before every 64th element): the list then holds the characters before the
// check as the whole read leaves them, and a blank in the checked one's
// place. Where the quit lands is up to the two threads; the posts are spread
// over the read until some have landed inside the list.
TEST_F(StagePlanTest, AQuitWhilePlainCharactersAreReadEndsTheListAtAQuitCheck) {
  constexpr int16_t kCount = 30000;
  auto source = StageOfPlainCharas(kCount);
  ASSERT_TRUE(WriteRawStage(File("many.stg4_001"), kCurrentDataVersion, *source));
  auto describe = [](const cCharaData& c) {
    std::vector<cCharaData> one = {c};
    std::string out;
    DescribeEntries(out, one);
    return out;
  };
  std::vector<std::string> whole;
  {
    auto loaded = std::make_unique<cStageData>();
    ASSERT_TRUE(loaded->LoadFile(File("many.stg4_001")));
    for (const cCharaData& c : loaded->m_CharaPlacements) whole.push_back(describe(c));
  }
  const std::string blank = describe(cCharaData());
  const DWORD reader = GetCurrentThreadId();
  int landed = 0;
  for (int attempt = 0; attempt < 400 && landed < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    auto loaded = std::make_unique<cStageData>();
    ASSERT_TRUE(loaded->LoadFile(File("many.stg4_001")));
    std::atomic<bool> reading{false};
    std::thread poster([&] {
      while (!reading.load()) std::this_thread::yield();
      usleep(static_cast<useconds_t>(attempt % 40 * 50));
      PostThreadMessage(reader, WM_QUIT, 0, 0);
    });
    reading = true;
    const bool read = loaded->LoadFile(File("many.stg4_001"));
    poster.join();
    os::ResetMessagingForTests();
    const std::vector<cCharaData>& list = loaded->m_CharaPlacements;
    // Ended before the list or after it.
    if (read || list.size() == static_cast<size_t>(kCount)) continue;
    ++landed;
    ASSERT_FALSE(list.empty());
    ASSERT_EQ((list.size() - 1) % 64, 0u);
    for (size_t i = 0; i + 1 < list.size(); ++i) ASSERT_EQ(describe(list[i]), whole[i]) << i;
    EXPECT_EQ(describe(list.back()), blank);
  }
  // Where the timing never put the quit inside the list (a machine far busier
  // or faster than usual), nothing was shown either way.
  if (landed == 0) GTEST_SKIP() << "no quit landed inside the characters' list";
}

// A placed character whose flow's commands refer to stage palette entries 1
// and 2 (a shot's item, summons of each kind), read where
// each palette is stored with one, two or three entries: the references are
// judged against the palettes as the check after the load pads them, as
// registering judges them.
TEST_F(StagePlanTest, PlacedCharactersCommandsAgainstEachPalettesSizeReadAsRegisteringWould) {
  struct Case {
    const char* name;
    size_t blocks, charas, items;  // palette sizes as stored
  };
  const Case cases[] = {
      {"every palette full", 3, 3, 3},  {"every palette padded", 2, 2, 2}, {"short item palette", 3, 3, 1},
      {"short block palette", 1, 3, 3}, {"short chara palette", 3, 1, 3},  {"every palette short", 1, 1, 1},
  };
  cFlowData flow;
  flow.m_nTrigger = 1;
  const eFlowCommandKind kinds[] = {kCmdShot, kCmdSummonBlock, kCmdSummonChara, kCmdSummonItem};
  for (eFlowCommandKind kind : kinds)
    for (int16_t entry : {1, 2}) {
      cCommandData command;
      command.m_nKind = static_cast<uint8_t>(kind);
      NewShotDefinition(command.m_pShot);
      command.m_pShot->m_nItemPalette = kPaletteStage;
      command.m_pShot->m_nItemEntry = entry;
      command.m_pShot->m_nSummonPalette = 1;  // the stage palette
      command.m_pShot->m_nSummonEntry = entry;
      flow.m_Commands.push_back(command);
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = StageWithPalettes(c.blocks, c.charas, c.items);
    // Between usual characters.
    for (int16_t i = 0; i < 3; ++i) {
      cCharaData chara = Chara(1, 2);
      chara.m_nCellX = i;
      if (i == 1) chara.m_Flows.assign(1, flow);
      source->m_CharaPlacements.push_back(chara);
    }
    ExpectEveryFormReadsAsRegistering(*source, {kCurrentDataVersion}, File("refs.stg4_001"));
  }
}

// The characters' checks during a load hold the database counts that load
// found when it began: each load of a stage read over the last one, with the
// databases grown or shrunk between them, leaves every character as its own
// check against the databases of that load leaves it, and no load leaves
// its counts behind for checks after it.
TEST_F(StagePlanTest, EachLoadChecksItsCharactersAgainstTheDatabasesAsTheyAreThen) {
  auto source = std::make_unique<cStageData>();
  MakePlayableStage(*source, 25);
  source->m_CharaPalette.resize(3);
  source->m_CharaPalette[2].m_nAnimeSet = 2;
  for (int16_t i = 0; i < 4; ++i) {
    cCharaData chara = Chara(1, 3);
    chara.m_nCellX = i;
    chara.m_nPictureKind = 4;
    chara.m_nAnimeSet = 3;
    chara.m_nStartEffect = 4;
    chara.m_nDeathEffect = 1;
    chara.m_nHitEffect = 5;
    if (i == 1) chara.m_Name = "named";  // not of the usual shape
    if (i == 2) {
      // Inherits its animation set from palette entry 2.
      chara.m_nSourcePalette = kPaletteStage;
      chara.m_nSourceEntry = 2;
      chara.m_InheritFlags.assign(kCharaInheritGroups, 0);
      chara.m_InheritFlags[10] = 1;
    }
    source->m_CharaPlacements.push_back(chara);
  }
  // Written (and checked by the write) against databases that hold them all.
  g_DatabaseSet.CharaExcs().resize(6);
  g_DatabaseSet.AnimeSets().resize(6);
  g_DatabaseSet.CharaEffects().resize(6);
  g_DatabaseSet.Effects().resize(6);
  ASSERT_TRUE(WriteRawStage(File("counts.stg4_001"), kCurrentDataVersion, *source));
  // The databases' sizes each load sees: dedicated pictures, animation sets,
  // character effects, effects.
  const size_t sizes[][4] = {{6, 6, 6, 6}, {2, 2, 2, 2}, {4, 3, 5, 6}, {0, 0, 0, 0}, {6, 6, 6, 6}};
  for (int plans : {1, 0}) {
    record_plan::g_bUsePlans = plans == 1;
    auto loaded = std::make_unique<cStageData>();
    for (const auto& size : sizes) {
      SCOPED_TRACE("plans " + std::to_string(plans) + " sizes " + std::to_string(size[0]) + " " +
                   std::to_string(size[1]) + " " + std::to_string(size[2]) + " " + std::to_string(size[3]));
      g_DatabaseSet.CharaExcs().resize(size[0]);
      g_DatabaseSet.AnimeSets().resize(size[1]);
      g_DatabaseSet.CharaEffects().resize(size[2]);
      g_DatabaseSet.Effects().resize(size[3]);
      ASSERT_TRUE(loaded->LoadFile(File("counts.stg4_001")));
      EXPECT_EQ(g_pKeptCharaCounts, nullptr);
      ASSERT_EQ(loaded->m_CharaPlacements.size(), source->m_CharaPlacements.size());
      for (size_t i = 0; i < source->m_CharaPlacements.size(); ++i) {
        SCOPED_TRACE(i);
        // The stored character, inherited from as the load would, checked
        // on its own against the databases as they are now.
        cCharaData want = source->m_CharaPlacements[i];
        if (want.m_nSourcePalette == kPaletteStage) want.m_nAnimeSet = 2;
        want.Validate();
        const cCharaData& got = loaded->m_CharaPlacements[i];
        EXPECT_EQ(got.m_nPictureIndex, want.m_nPictureIndex);
        EXPECT_EQ(got.m_nAnimeSet, want.m_nAnimeSet);
        EXPECT_EQ(got.m_nStartEffect, want.m_nStartEffect);
        EXPECT_EQ(got.m_nDeathEffect, want.m_nDeathEffect);
        EXPECT_EQ(got.m_nHitEffect, want.m_nHitEffect);
      }
    }
  }
}

// One block read over a block that holds a name, conditions and flags of
// another length, from blocks of each shape: as registering reads it.
TEST_F(StagePlanTest, ABlockReadOverAnotherReadsAsRegisteringWould) {
  cBlockData full;
  full.m_Name = "old";
  full.m_Conditions.resize(2);
  full.m_InheritFlags.assign(3, 1);
  full.m_nCellX = 8;
  cBlockData plain;
  plain.m_nPictureIndex = 2;
  plain.m_nCellX = 4;
  plain.m_nCellY = 6;
  cBlockData noFlags = plain;
  noFlags.m_InheritFlags.clear();
  cBlockData named = plain;
  named.m_Name = "n";
  cBlockData withCondition = plain;
  withCondition.m_Conditions.resize(1);
  // More flags than a block holds in place.
  cBlockData manyFlags = plain;
  manyFlags.m_InheritFlags.assign(cInheritFlags::kInPlace + 2, 0);
  manyFlags.m_InheritFlags[1] = 1;
  for (int32_t version : {kCurrentDataVersion, 200}) {
    for (cBlockData* source : {&plain, &noFlags, &named, &withCondition, &manyFlags, &full}) {
      SCOPED_TRACE(std::to_string(version) + " " + source->m_Name + " flags " +
                   std::to_string(source->m_InheritFlags.size()));
      std::string bytes;
      {
        VersionScope scope(version);
        cDataFile* out = OpenMemoryFileWrite();
        source->Save(out);
        ASSERT_TRUE(CloseMemoryFileWrite(out, &bytes));
      }
      std::string got[2];
      for (int plans : {0, 1}) {
        record_plan::g_bUsePlans = plans == 1;
        // Over a block holding a name, conditions and flags, and over one
        // whose flags are not held in place.
        std::vector<cBlockData> list = {full, manyFlags};
        for (cBlockData& over : list) {
          cDataFile* in = OpenMemoryFileRead(bytes.data(), bytes.size(), true);
          over.Load(in);
          EXPECT_TRUE(CloseDataFile(in));
        }
        DescribeEntries(got[plans], list);
      }
      EXPECT_EQ(got[1], got[0]);
    }
  }
}

// A placed block or character cut short inside its body is kept with what
// was read over a blank, never over what the stage read before left in it.
TEST_F(StagePlanTest, AnElementCutShortKeepsTheBlanksValuesNotTheLastStages) {
  auto before = std::make_unique<cStageData>();
  MakePlayableStage(*before, 25);
  for (auto& b : before->m_BlockPlacements) {
    b.m_Name = "old";
    b.m_nSpecialValue = 9;
    b.m_Conditions.resize(1);
  }
  cCharaData oldChara = Chara(1, 3);
  oldChara.m_Name = "old";
  oldChara.m_nScore = 9;
  oldChara.m_nCarriedItem = 5;
  before->m_CharaPlacements.assign(3, oldChara);
  ASSERT_TRUE(WriteRawStage(File("before.stg4_001"), kCurrentDataVersion, *before));

  // One placed block and the hero, so that the list counts pass their bound
  // with the file cut inside the element; `lists` of them kept.
  auto writePlain = [&](const std::string& path, int lists) {
    auto plain = std::make_unique<cStageData>();
    MakePlayableStage(*plain, 25);
    plain->m_BlockPalette.resize(2);
    plain->m_CharaPalette.resize(2);
    plain->m_ItemPalette.resize(2);
    plain->m_BlockPlacements.resize(lists >= 1 ? 1 : 0);
    if (lists < 2) plain->m_CharaPlacements.clear();
    EXPECT_TRUE(WriteRawStage(path, kCurrentDataVersion, *plain));
    return kvtest::ReadBytes(path);
  };
  const Bytes whole = writePlain(File("plain.stg4_001"), 2);
  // Where a list starts: the first byte that differs with it emptied.
  auto listStart = [&](int lists) {
    const Bytes fewer = writePlain(File("fewer.stg4_001"), lists);
    size_t at = 0;
    while (at < fewer.size() && fewer[at] == whole[at]) ++at;
    return at;
  };
  // Past the list count and the unread word, 17 bytes into the members:
  // what a block and a character store late is not reached.
  const size_t blocksAt = listStart(0) + 4 + 4 + 4 + 17;
  const size_t charasAt = listStart(1) + 4 + 4 + 4 + 17;
  for (int plans : {0, 1}) {
    record_plan::g_bUsePlans = plans == 1;
    for (size_t cutAt : {blocksAt, charasAt}) {
      SCOPED_TRACE("plans " + std::to_string(plans) + " cut at " + std::to_string(cutAt));
      auto loaded = std::make_unique<cStageData>();
      ASSERT_TRUE(loaded->LoadFile(File("before.stg4_001")));
      cDataFile* file = OpenMemoryFileRead(whole.data(), cutAt, true);
      loaded->Load(file);
      EXPECT_FALSE(CloseDataFile(file));
      if (cutAt == blocksAt) {
        ASSERT_EQ(loaded->m_BlockPlacements.size(), 1u);
        const cBlockData& b = loaded->m_BlockPlacements[0];
        EXPECT_EQ(b.m_Name, "");
        EXPECT_EQ(b.m_nSpecialValue, 0);
        EXPECT_TRUE(b.m_Conditions.empty());
        EXPECT_EQ(loaded->m_CharaPlacements.size(), 3u);  // not reached: as the last stage left it
      } else {
        ASSERT_EQ(loaded->m_CharaPlacements.size(), 1u);
        const cCharaData& c = loaded->m_CharaPlacements[0];
        EXPECT_EQ(c.m_Name, "");
        EXPECT_EQ(c.m_nScore, 0);
        EXPECT_EQ(c.m_nCarriedItem, 0);
      }
    }
  }
}

}  // namespace
}  // namespace stage_test
