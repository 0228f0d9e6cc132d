// The stage file: layout, version bands, upgrades, the trailer, the appended
// lists and damaged files.
#include <cstring>
#include <memory>

#include "stage_fixtures.h"

namespace stage_test {
namespace {

// Adds nothing to StageTest but a suite name. Each test still gets its own temporary current
// folder, reset global stage records and four Bgm entries in the database, so file names can
// repeat between tests.
class StageFileTest : public StageTest {};

// A separate record for each call, so a loaded value can't be left over from the record that was
// written. The unique_ptr also frees it when a failed ASSERT returns early from the test.
std::unique_ptr<cStageData> NewStage() { return std::make_unique<cStageData>(); }

// Saves, loads and saves again, then compares the two files. Equal bytes show that reading lost
// nothing that Save writes, but a member that Save left out both times would go unnoticed, so some
// members are also checked by value at the end.
TEST_F(StageFileTest, WrittenStageReadsBackToTheSameBytes) {
  auto s = NewStage();
  // Must come first: MakePlayableStage resets the record and would wipe the members set below. The
  // width becomes 40, while the ground still covers only cells 0 to 19.
  MakePlayableStage(*s, 40);
  s->m_strText = "テキスト";
  s->m_nTimeLimit = 321;
  s->m_dGravity = 0.55;
  s->m_nSpeedLevel = 15;
  s->m_nHitTestLevel = 3;
  s->m_nBgm = 3;
  s->m_ResultTotals = {1, 0, 1, 0, 1};
  s->m_OffscreenRules[1].Set(1, 0, 1, 0, 2, 3, 4, 5);
  // Entry 2 is used because entry 0 comes back from a load as the empty entry and a palette is
  // padded to two anyway. Only a third entry shows that stored contents survive.
  s->m_BlockPalette.resize(3);
  s->m_BlockPalette[2].m_Name = "壁";
  s->m_BlockPalette[2].m_nPictureIndex = 7;
  s->m_CharaPalette.resize(3);
  s->m_CharaPalette[2].m_nHitPoints = 55;
  s->m_CharaPalette[2].m_Flows.push_back(cFlowData());
  s->m_CharaPalette[2].m_Flows.back().m_Commands.emplace_back();
  s->m_ItemPalette.resize(2);
  s->m_ItemPalette[1].m_nPictureIndex = 4;
  // A placement that inherits from the stage palette just read.
  cBlockData inherited;
  // Points at block palette entry 2, set above. The placement's own name equals that entry's name,
  // so taking the inherited value on load doesn't change the bytes of the second save.
  inherited.m_nSourcePalette = kPaletteStage;
  inherited.m_nSourceEntry = 2;
  inherited.m_InheritFlags[0] = 1;
  inherited.m_Name = "壁";
  inherited.m_nCellX = 5;
  s->m_BlockPlacements.push_back(inherited);
  s->m_ItemPlacements.emplace_back();
  s->m_ItemPlacements.back().m_nPictureIndex = 2;
  cBackgroundData picture;
  picture.m_nKind = 0;
  picture.m_strPicture = "bmp\\back\\空.bmp";
  picture.m_dSpeedX = 0.5;
  s->m_Backgrounds.push_back(picture);
  s->m_Strings.resize(2);
  s->m_Strings[1].m_strText = "二行目";

  ASSERT_TRUE(s->SaveFile(File("a.stg4_001")));
  auto loaded = NewStage();
  ASSERT_TRUE(loaded->LoadFile(File("a.stg4_001")));
  ASSERT_TRUE(loaded->SaveFile(File("b.stg4_001")));
  const Bytes first = kvtest::ReadBytes(File("a.stg4_001"));
  EXPECT_EQ(first, kvtest::ReadBytes(File("b.stg4_001")));
  // Guards the iterator arithmetic below, which would be undefined on a file shorter than four
  // bytes.
  ASSERT_GE(first.size(), 4u);
  // The trailer word 0x075BCD15, lowest byte first.
  EXPECT_EQ(Bytes(first.end() - 4, first.end()), (Bytes{0x15, 0xCD, 0x5B, 0x07}));

  EXPECT_EQ(loaded->m_strText, "テキスト");
  // Index 1, because a reset record already holds one background layer and the picture was added
  // after it.
  EXPECT_EQ(loaded->m_Backgrounds[1].m_strPicture, "bmp\\back\\空.bmp");
  EXPECT_EQ(loaded->m_Strings[1].m_strText, "二行目");
  EXPECT_EQ(loaded->m_CharaPalette[2].m_Flows.size(), 1u);
  EXPECT_EQ(loaded->m_BlockPlacements.back().m_nCellX, 5);
}

// The smallest playable stage has a known size, and its placement list sits
// where the layout puts it: count, then a 0 word before each block body.
TEST_F(StageFileTest, PlayableStageHasTheKnownLayout) {
  auto s = NewStage();
  MakePlayableStage(*s);
  ASSERT_TRUE(s->SaveFile(File("t.stg4_001")));
  const Bytes b = kvtest::ReadBytes(File("t.stg4_001"));
  // Stops the test on a wrong size, since the fixed offsets below mean nothing if the layout has
  // moved.
  ASSERT_EQ(b.size(), 2769u);
  EXPECT_EQ(U32At(b, 0), 744u);
  EXPECT_EQ(U32At(b, 4), 98u);
  // The count is followed by five words of four bytes: 432 + 4 + 20 = 456, where rule 0 starts
  // with its own member count.
  EXPECT_EQ(U32At(b, 432), 5u);  // result totals
  EXPECT_EQ(U32At(b, 456), 8u);  // rule 0
  EXPECT_EQ(U32At(b, 656), 2u);  // block palette padded to two
  // Offset of the block placement count. It holds only while everything before it keeps its size,
  // and the damaged-file test patches the same offset.
  const size_t placements = 1222;
  EXPECT_EQ(U32At(b, placements), 20u);
  EXPECT_EQ(U32At(b, placements + 4), 0u);
  EXPECT_EQ(U32At(b, placements + 8), 18u);  // the block body's member count
  // The first element starts at +4 and the next at +69, so one placed block takes 65 bytes: the
  // 4-byte word and a 61-byte body.
  EXPECT_EQ(U32At(b, placements + 69), 0u);  // the next element's 0 word
  EXPECT_EQ(U32At(b, b.size() - 4), kStageTrailer);
}

// Puts 0xDEADBEEF in front of each placed element instead of 0. A reader that took the word for a
// count or for part of the body would fail or lose its place, so the 20 blocks and the hero at
// index 0 show that it is skipped.
TEST_F(StageFileTest, TheWordBeforeEachPlacementIsNotRead) {
  auto s = NewStage();
  MakePlayableStage(*s);
  RawStageOptions options;
  options.placementWord = 0xDEADBEEF;
  ASSERT_TRUE(WriteRawStage(File("w.stg4_001"), 744, *s, options));
  auto loaded = NewStage();
  ASSERT_TRUE(loaded->LoadFile(File("w.stg4_001")));
  EXPECT_EQ(loaded->m_BlockPlacements.size(), 20u);
  EXPECT_EQ(loaded->FindHeroChara(), 0);
}

// Palettes are read before placements, and palette 2 is the record's own
// palette while it is read: a placement inherits from the entry just read.
TEST_F(StageFileTest, PlacementsInheritFromThePaletteJustRead) {
  // The palette entry holds picture 7 and hit 2, while the placement stores 1 for both. The loaded
  // values therefore tell which of the two was used.
  auto s = NewStage();
  MakePlayableStage(*s);
  s->m_BlockPalette.resize(3);
  s->m_BlockPalette[2].m_nPictureIndex = 7;
  s->m_BlockPalette[2].m_nHit = 2;
  cBlockData placed;
  placed.m_nSourcePalette = kPaletteStage;
  placed.m_nSourceEntry = 2;
  placed.m_InheritFlags[2] = 1;  // the picture
  placed.m_InheritFlags[6] = 1;  // the hit
  placed.m_nPictureIndex = 1;
  placed.m_nHit = 1;
  s->m_BlockPlacements.push_back(placed);
  ASSERT_TRUE(WriteRawStage(File("i.stg4_001"), 744, *s));
  // Another stage in play must not be the palette this one inherits from.
  MakePlayableStage(g_StageData);
  auto loaded = NewStage();
  ASSERT_TRUE(loaded->LoadFile(File("i.stg4_001")));
  const cBlockData& b = loaded->m_BlockPlacements.back();
  EXPECT_EQ(b.m_nPictureIndex, 7);
  EXPECT_EQ(b.m_nHit, 2);
  // Inheriting fills in the values but keeps the reference, so the placement still names the stage
  // palette after the load.
  EXPECT_EQ(b.m_nSourcePalette, kPaletteStage);
}

// Gives every member that `version` stores a value of its own.
void FillDistinct(cStageData& s, int32_t version) {
  // Registering for `version` makes Members() list just what that version stores, in file order.
  // Values follow the position: the first member gets 1001 if it is an integer or 1.5 if it is a
  // double, so two swapped members no longer compare equal.
  s.RegisterMembers(version);
  int n = 0;
  for (const auto& e : s.Members()) {
    ++n;
    // The width is the only type information used here: 8 bytes is written as a double, any other
    // width as a 32-bit integer.
    if (e.width == 8)
      *static_cast<double*>(e.address) = n + 0.5;
    else
      *static_cast<int32_t*>(e.address) = 1000 + n;
  }
  // Puts the record back to the current registration. A caller that wants to walk the members of
  // `version` has to register them again.
  s.RegisterMembers(g_DataVersion);
  // Values the checks keep: a stage larger than its limits, a level in range.
  s.m_nWidth = 100000;
  // These lines overwrite the numbered values from the loop. Otherwise the load could correct a
  // number such as 1005 in a level, and the comparison would fail for a reason unrelated to the
  // layout.
  s.m_nHeight = 100000;
  s.m_nSpeedLevel = 12;
  s.m_nHitTestLevel = 2;
  s.m_nBgm = 1;
}

// Names the members left out of the comparison between written and loaded records. FillDistinct
// gives them arbitrary numbers as well, and a load need not hand those back.
bool IsDerived(const char* name) {
  for (const char* d : {"m_nSubSteps", "m_dSubSteps", "m_dSubStepsSquared", "m_dSpeedLimit",
                        "m_dGravityPerStep", "m_dSpeedLimitPerStep", "m_nSubSteps8"})
    if (std::strcmp(name, d) == 0) return true;
  return false;
}

// Checks the member count of each band, the count word in the file, and that each compared member
// returns to its own place.
TEST_F(StageFileTest, EachVersionBandStoresItsMembersInOrder) {
  struct Band {
    int32_t version;
    size_t members;
  };
  // Versions come in pairs on both sides of a change, so a limit that is off by one shows up. For
  // example, 154 has 71 members and 155 has 79, and 199 has 83 while 200 has 97. Version 744 shows
  // that the last band stays open.
  const Band bands[] = {{100, 71}, {154, 71}, {155, 79}, {165, 79}, {166, 80}, {182, 80}, {183, 81},
                        {184, 82}, {198, 82}, {199, 83}, {200, 97}, {224, 97}, {225, 98}, {744, 98}};
  for (const Band& band : bands) {
    SCOPED_TRACE(band.version);
    auto s = NewStage();
    s->RegisterMembers(band.version);
    EXPECT_EQ(s->Members().size(), band.members);
    FillDistinct(*s, band.version);
    ASSERT_TRUE(WriteRawStage(File("band.stg4_001"), band.version, *s));
    const Bytes b = kvtest::ReadBytes(File("band.stg4_001"));
    EXPECT_EQ(U32At(b, 4), band.members);

    auto loaded = NewStage();
    ASSERT_TRUE(loaded->LoadFile(File("band.stg4_001")));
    // Member by member at the file's registration: a member after a gap is
    // read from the place the band gives it.
    s->RegisterMembers(band.version);
    // Both records need the same registration, because the loop pairs their members by index.
    loaded->RegisterMembers(band.version);
    for (size_t i = 0; i < s->Members().size(); ++i) {
      const MemberEntry& want = s->Members()[i];
      const MemberEntry& got = loaded->Members()[i];
      if (IsDerived(want.name)) continue;
      // Compares raw bytes over the member's width, which serves integers and doubles alike and
      // needs no tolerance.
      EXPECT_EQ(std::memcmp(want.address, got.address, want.width), 0) << want.name;
    }
  }
}

// The target record is filled beforehand with values the upgrade must replace. A member that the
// upgrade forgot would keep its 99, 77 or 7 and fail the test.
TEST_F(StageFileTest, Version154IsUpgraded) {
  auto s = NewStage();
  s->m_HeroHitSize[0] = 20;
  s->m_HeroHitSize[1] = 30;
  s->m_CharaHitSize[0] = 10;
  s->m_CharaHitSize[1] = 22;
  s->m_ResultTotals = {1, 0, 1, 1, 1};
  ASSERT_TRUE(WriteRawStage(File("old.stg4_001"), 154, *s));

  // What the file lacks must come from the upgrade, not from the record.
  auto loaded = NewStage();
  loaded->m_HeroHitSize[2] = loaded->m_HeroHitSize[3] = 99;
  loaded->m_CharaHitSize[2] = loaded->m_CharaHitSize[3] = 99;
  loaded->m_bHeroHitFlag[0] = loaded->m_bCharaHitFlag[0] = 1;
  loaded->m_bHeroHitFlag[1] = loaded->m_bCharaHitFlag[1] = 1;
  loaded->m_bBgmLoop = 0;
  loaded->m_bShowHud = 0;
  loaded->m_bSkipResult = 1;
  loaded->m_bKeepBgm = 1;
  for (int i = 0; i < 4; ++i) loaded->m_HeroBodySize[i] = loaded->m_CharaBodySize[i] = 77;
  loaded->m_bHeroBodyBottom[0] = loaded->m_bHeroBodyBottom[1] = 7;
  loaded->m_bCharaBodyBottom[0] = loaded->m_bCharaBodyBottom[1] = 7;
  loaded->m_nHitBoxShow[0] = 2;
  loaded->m_nHitBoxColour[0] = 1;
  loaded->m_bStartBanner2 = 1;
  ASSERT_TRUE(loaded->LoadFile(File("old.stg4_001")));

  // Elements 2 and 3 are absent from the old file and become copies of 0 and 1: 20 and 30 for the
  // hero, 10 and 22 for the other characters.
  EXPECT_EQ(loaded->m_HeroHitSize[2], 20);
  EXPECT_EQ(loaded->m_HeroHitSize[3], 30);
  EXPECT_EQ(loaded->m_CharaHitSize[2], 10);
  EXPECT_EQ(loaded->m_CharaHitSize[3], 22);
  // The OR is 0 only if both flags are 0, so one line checks the pair.
  EXPECT_EQ(loaded->m_bHeroHitFlag[0] | loaded->m_bHeroHitFlag[1], 0);
  EXPECT_EQ(loaded->m_bCharaHitFlag[0] | loaded->m_bCharaHitFlag[1], 0);
  EXPECT_EQ(loaded->m_bBgmLoop, 1);
  // Only the first three stored totals survive at this version. The stored 1s in the last two
  // places turn into 0.
  EXPECT_EQ(loaded->m_ResultTotals, (std::vector<int32_t>{1, 0, 1, 0, 0}));
  EXPECT_EQ(loaded->m_bShowHud, 1);
  EXPECT_EQ(loaded->m_bSkipResult, 0);
  EXPECT_EQ(loaded->m_bKeepBgm, 0);
  EXPECT_EQ(std::vector<int32_t>(loaded->m_HeroBodySize, loaded->m_HeroBodySize + 4),
            (std::vector<int32_t>{16, 24, 16, 16}));
  EXPECT_EQ(std::vector<int32_t>(loaded->m_CharaBodySize, loaded->m_CharaBodySize + 4),
            (std::vector<int32_t>{16, 30, 16, 30}));
  EXPECT_EQ(loaded->m_bHeroBodyBottom[0], 1);
  EXPECT_EQ(loaded->m_bHeroBodyBottom[1], 0);
  EXPECT_EQ(loaded->m_bCharaBodyBottom[0], 1);
  EXPECT_EQ(loaded->m_bCharaBodyBottom[1], 1);
  EXPECT_EQ(loaded->m_nHitBoxShow[0], 0);
  EXPECT_EQ(loaded->m_nHitBoxColour[0], 5);
  EXPECT_EQ(loaded->m_bStartBanner2, 0);
}

// Covers both sides of the change at version 181. Up to 180 the first three totals are kept and
// two zeros follow, whether three or six were stored. From 181 five stored totals are taken as
// they are.
TEST_F(StageFileTest, ResultTotalsOfOldFilesBecomeFive) {
  struct Case {
    int32_t version;
    std::vector<int32_t> stored, loaded;
  };
  const Case cases[] = {
      {180, {1, 1, 1}, {1, 1, 1, 0, 0}},
      {180, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0}},
      {181, {1, 0, 1, 1, 1}, {1, 0, 1, 1, 1}},
      // A newer file short of entries still gives play five (the added off).
      {744, {1, 1}, {1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto s = NewStage();
    s->m_ResultTotals = c.stored;
    ASSERT_TRUE(WriteRawStage(File("r.stg4_001"), c.version, *s));
    auto loaded = NewStage();
    ASSERT_TRUE(loaded->LoadFile(File("r.stg4_001")));
    EXPECT_EQ(loaded->m_ResultTotals, c.loaded);
  }
}

// Crosses the version with the presence of the trailer. From 173 on a missing trailer fails the
// load, while before that an extra word at the end is left unread and does no harm.
TEST_F(StageFileTest, TrailerIsReadFromVersion173) {
  struct Case {
    int32_t version;
    bool trailerWritten;
    bool loads;
    bool readToTheEnd;
  };
  const Case cases[] = {
      {172, false, true, true}, {172, true, true, false},  // a 172 reader stops before the extra word
      {173, true, true, true},  {173, false, false, false}, {744, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << (c.trailerWritten ? " with" : " without"));
    auto s = NewStage();
    MakePlayableStage(*s);
    RawStageOptions options;
    options.trailer = c.trailerWritten;
    // The final false stops WriteRawStage from choosing the trailer by version, so files can be
    // written that no regular writer of that version would leave.
    ASSERT_TRUE(WriteRawStage(File("t.stg4_001"), c.version, *s, options, false));
    cDataFile* file = OpenDataFileRead(File("t.stg4_001"));
    ASSERT_NE(file, nullptr);
    auto loaded = NewStage();
    loaded->Load(file);
    // Has to be taken before CloseDataFile, after which the file can no longer be asked for its
    // position.
    const bool atEnd = file->Position() == file->Size();
    // Load's own outcome isn't looked at here. A read error stays with the file, and CloseDataFile
    // reports it.
    EXPECT_EQ(CloseDataFile(file), c.loads);
    if (c.loads) {
      EXPECT_EQ(atEnd, c.readToTheEnd);
      EXPECT_EQ(loaded->m_BlockPlacements.size(), 20u);
    }
  }
}

// Background layers of three registrations, two in a row so that a layer
// read with the wrong width shows in the next one.
TEST_F(StageFileTest, BackgroundLayersOfEachRegistration) {
  // Builds one layer by hand, without the record's own writer. The leading word is the member
  // count, and the members that follow take 56 bytes from version 62, 44 at 61 and 20 at 60.
  auto layerBytes = [](Bytes& b, int32_t version, int32_t kind, const char* picture) {
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto f64 = [&](double d) {
      uint64_t v;
      std::memcpy(&v, &d, 8);
      for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    if (version >= 62) {
      u32(10);
      u32(0);  // hidden
      u32(kind);
      u32(33);  // colour
      u32(4);   // layer
      f64(0.5);
      f64(0.25);
      u32(1);
      u32(1);
      f64(8.0);
      f64(9.0);
    } else if (version == 61) {
      u32(9);
      u32(kind);
      u32(33);
      u32(4);
      f64(0.5);
      f64(0.25);
      u32(1);
      u32(1);
      // Two words that version 61 stores but whose values must not reach the layer. The offsets
      // are expected to be 0.0 below, so these bytes would show at once if they were used.
      u32(0xAAAAAAAA);
      u32(0xBBBBBBBB);
    } else {
      u32(5);
      u32(kind);
      u32(33);
      u32(4);
      u32(0xAAAAAAAA);
      u32(0xBBBBBBBB);
    }
    u32(1);
    const size_t n = std::strlen(picture);
    // The stored length includes the closing zero: "a.bmp" has 5 characters and is written as
    // length 6.
    u32(static_cast<uint32_t>(n + 1));
    b.insert(b.end(), picture, picture + n);
    b.push_back(0);
  };
  for (int32_t version : {60, 61, 62, 744}) {
    SCOPED_TRACE(version);
    Bytes b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(version >> (8 * i)));
    // The number of layers, 2, as a little-endian word. The version word stands before it.
    b.insert(b.end(), {2, 0, 0, 0});
    layerBytes(b, version, 0, "a.bmp");
    layerBytes(b, version, 1, "b.bmp");
    cDataFile* file = OpenMemoryFileRead(b.data(), b.size(), true);
    std::vector<cBackgroundData> layers;
    ReadBackgroundList(layers, file);
    // Nothing left over means that both layers were read at exactly the width they were written
    // with.
    EXPECT_EQ(file->Remaining(), 0u);
    ASSERT_TRUE(CloseDataFile(file));
    ASSERT_EQ(layers.size(), 2u);
    const bool full = version >= 62;
    EXPECT_EQ(layers[0].m_nKind, 0);
    EXPECT_EQ(layers[1].m_nKind, 1);
    EXPECT_EQ(layers[1].m_nColour, 33);
    EXPECT_EQ(layers[1].m_nLayer, 4);
    // Version 62 and later store the layer as hidden. Older layers have no such member and must
    // come out visible.
    EXPECT_EQ(layers[1].m_bVisible, full ? 0 : 1);
    // Version 60 stores no speeds, so both keep the default 0.1. From 61 on the stored 0.5 and
    // 0.25 are expected.
    EXPECT_EQ(layers[1].m_dSpeedX, version >= 61 ? 0.5 : 0.1);
    EXPECT_EQ(layers[1].m_dSpeedY, version >= 61 ? 0.25 : 0.1);
    EXPECT_EQ(layers[1].m_bAutoY, version >= 61 ? 1 : 0);
    EXPECT_EQ(layers[1].m_dOffsetX, full ? 8.0 : 0.0);
    EXPECT_EQ(layers[1].m_dOffsetY, full ? 9.0 : 0.0);
    EXPECT_EQ(layers[1].m_strPicture, "b.bmp");
  }
}

// Written with WriteRawStage, because the record's own Save checks first and might repair the
// palettes before they reach the file. The repair seen here is therefore the loader's: entry 0
// loses its stored contents and each palette grows to two entries, even from an empty list.
TEST_F(StageFileTest, PaletteEntryZeroIsTheEmptyEntryAndPalettesHoldTwo) {
  auto s = NewStage();
  s->m_CharaPalette.resize(1);
  s->m_CharaPalette[0].m_Name = "名前";
  s->m_CharaPalette[0].m_nHitPoints = 99;
  s->m_CharaPalette[0].m_Flows.push_back(cFlowData());
  s->m_CharaPalette[0].m_Flows.back().m_Commands.emplace_back();
  s->m_BlockPalette.resize(1);
  s->m_BlockPalette[0].m_nPictureIndex = 5;
  s->m_ItemPalette.clear();
  ASSERT_TRUE(WriteRawStage(File("p.stg4_001"), 744, *s));
  auto loaded = NewStage();
  ASSERT_TRUE(loaded->LoadFile(File("p.stg4_001")));
  ASSERT_EQ(loaded->m_CharaPalette.size(), 2u);
  ASSERT_EQ(loaded->m_BlockPalette.size(), 2u);
  ASSERT_EQ(loaded->m_ItemPalette.size(), 2u);
  EXPECT_EQ(loaded->m_CharaPalette[0].m_Name, "");
  // 10 is the hit points of a default character, not the stored 99.
  EXPECT_EQ(loaded->m_CharaPalette[0].m_nHitPoints, 10);
  EXPECT_EQ(loaded->m_CharaPalette[0].m_Flows.size(), 1u);
  EXPECT_EQ(loaded->m_BlockPalette[0].m_nPictureIndex, 0);
}

// A damaged file fails the load, and the record stays one play could use.
TEST_F(StageFileTest, DamagedFilesFailAndLeaveAUsableRecord) {
  auto s = NewStage();
  MakePlayableStage(*s);
  ASSERT_TRUE(s->SaveFile(File("full.stg4_001")));
  const Bytes full = kvtest::ReadBytes(File("full.stg4_001"));

  struct Cut {
    const char* what;
    Bytes bytes;
  };
  Bytes bomb = full;
  // The count's lowest byte comes first, so F0 FF FF FF reads as 0xFFFFFFF0. The loader has to
  // refuse it instead of trying to make room for that many blocks.
  bomb[1222] = 0xF0;  // block placement count 0xFFFFFFF0
  bomb[1223] = bomb[1224] = bomb[1225] = 0xFF;
  Bytes stringBomb = full;
  // The text of this stage is empty, so its length word at 428 is directly followed by the count
  // of result totals at 432.
  stringBomb[428] = 0xF0;  // length of m_strText
  stringBomb[429] = stringBomb[430] = stringBomb[431] = 0xFF;
  // The cuts follow the layout: 100 falls among the members, 500 between the rules' start at 456
  // and the palettes at 656. 1500 falls in the fifth placed block, which starts at 1226 + 4 * 65 =
  // 1486.
  const Cut cuts[] = {
      {"version only", Bytes(full.begin(), full.begin() + 4)},
      {"inside the body", Bytes(full.begin(), full.begin() + 100)},
      {"inside the rules", Bytes(full.begin(), full.begin() + 500)},
      {"inside the placements", Bytes(full.begin(), full.begin() + 1500)},
      {"before the trailer", Bytes(full.begin(), full.end() - 4)},
      {"a count the file cannot hold", bomb},
      {"a string the file cannot hold", stringBomb},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.what);
    kvtest::WriteBytes(File("cut.stg4_001"), cut.bytes);
    auto loaded = NewStage();
    EXPECT_FALSE(loaded->LoadFile(File("cut.stg4_001")));
    // The same minimums as after a good load. They must hold however early the read stopped, even
    // when only the version word was there.
    EXPECT_GE(loaded->m_BlockPalette.size(), 2u);
    EXPECT_GE(loaded->m_CharaPalette.size(), 2u);
    EXPECT_GE(loaded->m_ItemPalette.size(), 2u);
    EXPECT_GE(loaded->m_ResultTotals.size(), 5u);
    EXPECT_GE(loaded->m_nSubSteps, 1);
  }
}

// A quit asked of the reading thread ends the read between its steps.
TEST_F(StageFileTest, AQuitEndsTheRead) {
  auto s = NewStage();
  MakePlayableStage(*s);
  ASSERT_TRUE(s->SaveFile(File("q.stg4_001")));
  PostQuitMessage(0);
  auto loaded = NewStage();
  EXPECT_FALSE(loaded->LoadFile(File("q.stg4_001")));
  // The quit stays pending until messaging is reset. The same record then loads the same file, so
  // the first failure came from the quit alone and left nothing behind that blocks a later load.
  os::ResetMessagingForTests();
  EXPECT_TRUE(loaded->LoadFile(File("q.stg4_001")));
}

}  // namespace
}  // namespace stage_test
