// Database entries: body layouts per version, the version gates and the
// upgrades that run when an older file is read.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "database_fixtures.h"
#include "project/anime_data.h"
#include "project/bgm_data.h"
#include "project/chara_effect_data.h"
#include "project/chara_exc_data.h"
#include "project/effect_data.h"
#include "project/picture_data.h"
#include "project/scr_effect_data.h"
#include "project/sound_data.h"
#include "project/sword_type_data.h"

using db_test::Bytes;
using db_test::RoundTrip;
using db_test::SaveRecordAt;
using db_test::U32At;

namespace {

// ------------------------------------------------------------- body sizes

struct BodyCase {
  // Label for failure messages and for the printed name of the case.
  const char* what;
  int32_t version;
  // Writes a record at the given version to the given path and returns the bytes of the resulting
  // file.
  std::function<Bytes(int32_t, const std::string&)> save;
  size_t bodyBytes;  // after the 4-byte version head
  uint32_t members;  // N at the start of the body
  // GoogleTest finds this by argument lookup and prints a case as "frame @744" instead of dumping
  // its raw bytes.
  friend void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.what << " @" << c.version; }
};

// Returns a saver that builds a default-constructed R on each call. The expected sizes therefore
// rest on R's starting values: a default with a longer name or one more frame changes them.
template <typename R>
std::function<Bytes(int32_t, const std::string&)> Fresh() {
  return [](int32_t v, const std::string& path) {
    R r;
    return SaveRecordAt(r, v, path);
  };
}

class BodySizeTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodySizeTest, BodyHasTheLayoutOfItsVersion) {
  const BodyCase& c = GetParam();
  kvtest::TempDir dir;
  Bytes b = c.save(c.version, dir.File("body.dat"));
  // The two U32At calls below read bytes 0 to 7, so a shorter file has to stop the test first.
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(U32At(b, 0), static_cast<uint32_t>(c.version));
  EXPECT_EQ(b.size() - 4, c.bodyBytes) << c.what;
  EXPECT_EQ(U32At(b, 4), c.members) << c.what;
}

// Each sum runs in file order: the member count N, the member bytes, the string count, 4 bytes per
// empty string, then the list count and its frames where the type has a list. For "anime 744" that
// is 4 + 5 + 4 + 4 + 4 + 20 = 41 bytes, or 45 with the version head. At version 54 the 5 member
// bytes fall away and N drops to 0, but N itself is still written. A zero term marks such an empty
// member block.
INSTANTIATE_TEST_SUITE_P(
    Entries, BodySizeTest,
    ::testing::Values(
        // u32 3, three values, u32 0.
        BodyCase{"frame", 744, Fresh<cAnimeFrameData>(), 20, 3},
        // u32 3, 5 bytes, one empty name, then one 20-byte frame.
        BodyCase{"anime 744", 744, Fresh<cAnimeData>(), 4 + 5 + 4 + 4 + 4 + 20, 3},
        BodyCase{"anime 55", 55, Fresh<cAnimeData>(), 4 + 5 + 4 + 4 + 4 + 20, 3},
        BodyCase{"anime 54", 54, Fresh<cAnimeData>(), 4 + 0 + 4 + 4 + 4 + 20, 0},
        BodyCase{"chara exc 744", 744, Fresh<cCharaExcData>(), 4 + 12 + 4 + 8, 3},
        BodyCase{"chara exc 171", 171, Fresh<cCharaExcData>(), 4 + 4 + 4 + 8, 1},
        BodyCase{"chara exc 160", 160, Fresh<cCharaExcData>(), 4 + 4 + 4 + 8, 1},
        BodyCase{"chara exc 151", 151, Fresh<cCharaExcData>(), 4 + 0 + 4 + 8, 0},
        BodyCase{"sword frame 744", 744, Fresh<cSwordFrameData>(), 4 + 40 + 4, 10},
        BodyCase{"sword frame 137", 137, Fresh<cSwordFrameData>(), 4 + 32 + 4, 8},
        // u32 1, 4 bytes, three empty strings, one 48-byte frame.
        BodyCase{"sword type 744", 744, Fresh<cSwordTypeData>(), 4 + 4 + 4 + 12 + 4 + 48, 1},
        BodyCase{"sword type 150", 150, Fresh<cSwordTypeData>(), 4 + 0 + 4 + 12 + 4 + 48, 0},
        BodyCase{"sword type 137", 137, Fresh<cSwordTypeData>(), 4 + 0 + 4 + 12 + 4 + 40, 0},
        BodyCase{"effect frame", 744, Fresh<cEffectFrameData>(), 4 + 8 + 4, 2},
        BodyCase{"effect 744", 744, Fresh<cEffectData>(), 4 + 16 + 4 + 8 + 4, 4},
        BodyCase{"effect 150", 150, Fresh<cEffectData>(), 4 + 12 + 4 + 8 + 4, 3},
        // The five parameters are one member of count 5.
        BodyCase{"chara effect", 744, Fresh<cCharaEffectData>(), 4 + 24 + 4 + 4, 2},
        BodyCase{"scr effect", 744, Fresh<cScrEffectData>(), 4 + 24 + 4 + 4, 2},
        BodyCase{"picture 744", 744, Fresh<cPictureData>(), 4 + 4 + 4 + 8, 1},
        BodyCase{"picture 150", 150, Fresh<cPictureData>(), 4 + 0 + 4 + 8, 0},
        BodyCase{"sound 744", 744, Fresh<cSoundData>(), 4 + 4 + 4 + 8, 1},
        BodyCase{"sound 150", 150, Fresh<cSoundData>(), 4 + 0 + 4 + 8, 0},
        BodyCase{"bgm 744", 744, Fresh<cBgmData>(), 4 + 4 + 4 + 8, 1}));

TEST(AnimeFrameBody, IsTheThreeValuesAndNoStrings) {
  cAnimeFrameData f;
  f.m_nPattern = 0x11;
  f.m_nDuration = 0x22;
  f.m_nRepeat = -1;
  kvtest::TempDir dir;
  Bytes b = SaveRecordAt(f, 744, dir.File("f.dat"));
  // Numbers are little-endian: 0xE8, 0x02 is 0x2E8, or 744. The member count 3 follows, then 0x11,
  // 0x22 and -1 as four 0xFF bytes, and last a string count of 0. That makes 24 bytes, the 20-byte
  // body plus the head.
  Bytes expected = {0xE8, 0x02, 0, 0, 3,    0,    0,    0,    0x11, 0, 0, 0,
                    0x22, 0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0, 0, 0};
  EXPECT_EQ(b, expected);
}

// ------------------------------------------------------------- defaults

TEST(EntryDefaults, NewEntriesCarryTheirStartingValues) {
  cAnimeData a;
  ASSERT_EQ(a.m_Frames.size(), 1u);
  EXPECT_EQ(a.m_Frames[0].m_nDuration, 1);
  EXPECT_EQ(a.m_Frames[0].m_nPattern, 0);
  EXPECT_EQ(a.m_bFlag, 1);

  // The constructor alone already gives a set its four named animations; SetDefaults need not be
  // called first.
  cAnimeSetData s;
  EXPECT_EQ(s.m_nOffsetA, 4);
  EXPECT_EQ(s.m_nOffsetB, 8);
  EXPECT_EQ(s.m_nOffsetC, 0);
  ASSERT_EQ(s.m_Animes.size(), 4u);
  EXPECT_EQ(s.m_Animes[0].m_sName, "\x97\xA7\x82\xBF");  // 立ち in Shift-JIS
  EXPECT_EQ(s.m_Animes[1].m_sName, "立ち移動");
  EXPECT_EQ(s.m_Animes[2].m_sName, "\x94\xF2\x8D\x73");  // 飛行
  EXPECT_EQ(s.m_Animes[3].m_sName, "飛行移動");

  cSwordTypeData w;
  ASSERT_EQ(w.m_Frames.size(), 1u);
  // This 1 also matters for loading: a file of version 137 does not store m_nValue3, so its frames
  // come out with this starting value.
  EXPECT_EQ(w.m_Frames[0].m_nValue3, 1);
  EXPECT_EQ(w.m_Frames[0].m_nValue10, 1);

  cEffectData e;
  EXPECT_EQ(e.m_nCellWidth, 32);
  EXPECT_EQ(e.m_nCellHeight, 32);
  // Unlike animations and sword types, an effect starts without a frame, so its body ends with a
  // list count of 0.
  EXPECT_TRUE(e.m_Frames.empty());

  EXPECT_EQ(cCharaEffectData().m_nKind, 1);
  EXPECT_EQ(cScrEffectData().m_nKind, 1);
}

TEST(EntryDefaults, SetDefaultsCutsOrPadsToTheFourBasicAnimations) {
  cAnimeSetData s;
  // Offset C, the list length and the first name are all moved off their defaults, so each check
  // below proves that SetDefaults wrote the value again.
  s.m_nOffsetC = 9;
  s.m_Animes.resize(7);
  s.m_Animes[0].m_sName = "x";
  s.SetDefaults();
  ASSERT_EQ(s.m_Animes.size(), 4u);
  // This plain literal has to equal the escaped bytes in the test above, so the compiler must
  // encode string literals as Shift-JIS.
  EXPECT_EQ(s.m_Animes[0].m_sName, "立ち");
  EXPECT_EQ(s.m_nOffsetC, 0);
  // The other direction: one animation is left and three have to be added, with their names.
  s.m_Animes.resize(1);
  s.SetDefaults();
  ASSERT_EQ(s.m_Animes.size(), 4u);
  EXPECT_EQ(s.m_Animes[3].m_sName, "飛行移動");
}

// ------------------------------------------------------------- animation sets

cAnimeSetData SetWithAnimes(int count) {
  // Offsets A and C differ from the constructor's 4 and 0, so a loaded value can be told from a
  // default. Offset B keeps its default.
  cAnimeSetData s;
  s.m_nOffsetA = 11;
  s.m_nOffsetC = 7;
  s.m_Animes.resize(static_cast<size_t>(count));
  // Numbered names show after a load which stored animations survived and in what order.
  for (int i = 0; i < count; ++i) s.m_Animes[static_cast<size_t>(i)].m_sName = "a" + std::to_string(i);
  return s;
}

// One load of a set: stored is the number of animations saved, while count, offsetC and names are
// what the loaded set must hold.
struct AnimeSetCase {
  int32_t version;
  int stored;
  size_t count;
  int32_t offsetC;
  std::vector<std::string> names;
  friend void PrintTo(const AnimeSetCase& c, std::ostream* os) {
    *os << c.stored << " animes @" << c.version;
  }
};

class AnimeSetVersionTest : public ::testing::TestWithParam<AnimeSetCase> {};

TEST_P(AnimeSetVersionTest, LoadsTheAnimationsOfItsVersion) {
  const AnimeSetCase& c = GetParam();
  cAnimeSetData stored = SetWithAnimes(c.stored);
  cAnimeSetData loaded;
  loaded.m_nOffsetC = -5;  // kept when the file has no offset c
  // The stored set is written at the version of the case and read into loaded, which already has
  // four named animations and an offset C of -5. Anything the load leaves alone is therefore
  // visible.
  ASSERT_TRUE(RoundTrip(stored, c.version, loaded));
  EXPECT_EQ(loaded.m_nOffsetA, 11);
  EXPECT_EQ(loaded.m_nOffsetC, c.offsetC);
  // Must hold before the loop, which indexes the loaded animations by the length of names.
  ASSERT_EQ(loaded.m_Animes.size(), c.count);
  for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(loaded.m_Animes[i].m_sName, c.names[i]) << i;
}

// Versions 119 and 128 are the two borders. From 119 on offset C comes from the file. Below 128
// the result has four animations whatever was stored, and entries 2 and 3 carry the default names:
// six stored at 127 give a0, a1 and the two flying ones, so a2 to a5 are lost.
INSTANTIATE_TEST_SUITE_P(Bands, AnimeSetVersionTest,
                         ::testing::Values(AnimeSetCase{118, 6, 4, -5, {"a0", "a1", "飛行", "飛行移動"}},
                                           AnimeSetCase{119, 6, 4, 7, {"a0", "a1", "飛行", "飛行移動"}},
                                           AnimeSetCase{127, 6, 4, 7, {"a0", "a1", "飛行", "飛行移動"}},
                                           AnimeSetCase{128, 6, 6, 7, {"a0", "a1", "a2", "a3", "a4", "a5"}},
                                           // Short sets are padded with default animations before 128 ...
                                           AnimeSetCase{118, 2, 4, -5, {"a0", "a1", "飛行", "飛行移動"}},
                                           AnimeSetCase{127, 2, 4, 7, {"a0", "a1", "飛行", "飛行移動"}},
                                           // ... and kept as they are from 128 on.
                                           AnimeSetCase{128, 2, 2, 7, {"a0", "a1"}},
                                           AnimeSetCase{744, 0, 0, 7, {}}));

TEST(AnimeSetLoad, PaddedAnimationsAreDefaults) {
  cAnimeSetData stored = SetWithAnimes(1);
  cAnimeSetData loaded;
  ASSERT_TRUE(RoundTrip(stored, 127, loaded));
  ASSERT_EQ(loaded.m_Animes.size(), 4u);
  // Entry 1 is added without a name, since the upgrade names only entries 2 and 3. The empty
  // string also proves that the entry is new, because loaded had a named animation here before the
  // load.
  EXPECT_EQ(loaded.m_Animes[1].m_sName, "");
  ASSERT_EQ(loaded.m_Animes[1].m_Frames.size(), 1u);
  EXPECT_EQ(loaded.m_Animes[1].m_Frames[0].m_nDuration, 1);
  EXPECT_EQ(loaded.m_Animes[1].m_bFlag, 1);
}

// ------------------------------------------------------------- animations

TEST(AnimeLoad, MembersFromVersion55OnlyElseThePriorValuesStay) {
  // Expected values after the load. The three field types add up to the 5 member bytes in the body
  // sizes above.
  struct Row {
    int32_t version;
    int16_t a;
    uint8_t flag;
    int16_t b;
  };
  // The row for 54 repeats the values that loaded is given below, because that version has no
  // members to read; the rows from 55 on repeat the stored ones.
  for (Row row : {Row{54, -1, 9, -2}, Row{55, 5, 0, 7}, Row{744, 5, 0, 7}}) {
    cAnimeData stored;
    stored.m_sName = "run";
    stored.m_nValueA = 5;
    stored.m_bFlag = 0;
    stored.m_nValueB = 7;
    stored.m_Frames[0].m_nPattern = 3;
    cAnimeData loaded;
    // These differ from both the stored values and the constructor's, so a field reset to its
    // default would not pass as one left untouched.
    loaded.m_nValueA = -1;
    loaded.m_bFlag = 9;
    loaded.m_nValueB = -2;
    ASSERT_TRUE(RoundTrip(stored, row.version, loaded)) << row.version;
    EXPECT_EQ(loaded.m_nValueA, row.a) << row.version;
    EXPECT_EQ(loaded.m_bFlag, row.flag) << row.version;
    EXPECT_EQ(loaded.m_nValueB, row.b) << row.version;
    // The name and the frames lie behind the member block, so they come out right only if the
    // block's size is read correctly in both layouts.
    EXPECT_EQ(loaded.m_sName, "run") << row.version;
    ASSERT_EQ(loaded.m_Frames.size(), 1u);
    EXPECT_EQ(loaded.m_Frames[0].m_nPattern, 3);
  }
}

TEST(AnimeLoad, FrameListIsReplacedByTheStoredOne) {
  cAnimeData stored;
  // An empty stored list has to clear the three frames that loaded holds, not leave them in place.
  stored.m_Frames.clear();
  cAnimeData loaded;
  loaded.m_Frames.resize(3);
  ASSERT_TRUE(RoundTrip(stored, 744, loaded));
  EXPECT_TRUE(loaded.m_Frames.empty());

  // The same loaded object is used again, now empty, so the list must also grow to the stored
  // length. Values are set on the second frame to show that frames are read one after the other.
  stored.m_Frames.assign(2, MakeDefaultAnimeFrame());
  stored.m_Frames[1].m_nDuration = 4;
  stored.m_Frames[1].m_nRepeat = 1;
  ASSERT_TRUE(RoundTrip(stored, 744, loaded));
  ASSERT_EQ(loaded.m_Frames.size(), 2u);
  EXPECT_EQ(loaded.m_Frames[1].m_nDuration, 4);
  EXPECT_EQ(loaded.m_Frames[1].m_nRepeat, 1);
}

TEST(AnimeLoad, FrameCountBeyondTheFileFailsWithoutGrowing) {
  kvtest::TempDir dir;
  cAnimeData stored;
  Bytes b = SaveRecordAt(stored, 744, dir.File("a.dat"));
  // The frame count sits after N, 5 bytes, M and the empty name.
  size_t at = 4 + 4 + 5 + 4 + 4;
  // Confirms that the offset, 21, really points at the frame count. If the layout changes, the
  // test stops here instead of overwriting some other field.
  ASSERT_EQ(U32At(b, at), 1u);
  // Together with the next line this sets the count to 0x7FFFFFFF, the largest positive int32,
  // while the file still has bytes for just one frame. The load has to fail without first sizing
  // the list by that number.
  b[at] = b[at + 1] = b[at + 2] = 0xFF;
  b[at + 3] = 0x7F;
  kvtest::WriteBytes(dir.File("a.dat"), b);
  cAnimeData loaded;
  EXPECT_FALSE(loaded.LoadFile(dir.File("a.dat")));
  // The failed load must leave the list at the one frame it started with.
  EXPECT_EQ(loaded.m_Frames.size(), 1u);
}

// ------------------------------------------------------------- sword frames

TEST(SwordTypeLoad, FrameValues3And4FromVersion138) {
  struct Row {
    int32_t version;
    int32_t value3, value4;
  };
  // At 137 the two values are not in the file and keep the frame's defaults, 1 and 0. From 138 on
  // the stored 5 and 6 arrive.
  for (Row row : {Row{137, 1, 0}, Row{138, 5, 6}}) {
    cSwordTypeData stored;
    // With two frames, a wrong size for the first one would shift everything read for the second.
    stored.m_Frames.assign(2, MakeDefaultSwordFrame());
    for (auto& f : stored.m_Frames) {
      f.m_nValue1 = 1;
      f.m_nValue2 = 2;
      f.m_nValue3 = 5;
      f.m_nValue4 = 6;
      f.m_nPosition = 3;
      f.m_nWidth = 40;
      f.m_nHeight = 12;
      f.m_nValue10 = 10;
    }
    stored.m_sPicture2 = "b.bmp";
    cSwordTypeData loaded;
    ASSERT_TRUE(RoundTrip(stored, row.version, loaded)) << row.version;
    ASSERT_EQ(loaded.m_Frames.size(), 2u);
    for (auto& f : loaded.m_Frames) {
      // The neighbours of values 3 and 4 are checked too: leaving those two out must not move the
      // fields that follow them.
      EXPECT_EQ(f.m_nValue2, 2) << row.version;
      EXPECT_EQ(f.m_nValue3, row.value3) << row.version;
      EXPECT_EQ(f.m_nValue4, row.value4) << row.version;
      EXPECT_EQ(f.m_nPosition, 3) << row.version;
      EXPECT_EQ(f.m_nHeight, 12) << row.version;
      EXPECT_EQ(f.m_nValue10, 10) << row.version;
    }
    EXPECT_EQ(loaded.m_sPicture2, "b.bmp");
  }
}

// ------------------------------------------------------------- member 1 of the entries

// Member 1 is stored from 151 (152 for the dedicated pictures) but only kept
// from 153; the strings after it must be read from the right place in every
// band.
template <typename R>
void CheckValueBands(const char* what) {
  struct Row {
    int32_t version;
    int32_t value;
  };
  // The stored 77 must come back as 0 up to 152 and as 77 from 153, whether or not the older file
  // contains it.
  for (Row row : {Row{150, 0}, Row{151, 0}, Row{152, 0}, Row{153, 77}, Row{744, 77}}) {
    R stored;
    stored.m_nValue = 77;
    stored.m_sName = "name";
    R loaded;
    // Neither 0 nor 77, so a result of 0 proves that the load cleared the field. This differs from
    // the animation members, which keep their prior value when the file lacks them.
    loaded.m_nValue = -3;
    ASSERT_TRUE(RoundTrip(stored, row.version, loaded)) << what << " " << row.version;
    EXPECT_EQ(loaded.m_nValue, row.value) << what << " " << row.version;
    EXPECT_EQ(loaded.m_sName, "name") << what << " " << row.version;
  }
}

TEST(EntryValue, ClearedForFilesBefore153) {
  // In the body sizes above this type has no member at 151, so here the 151 row reads a file
  // without the value.
  CheckValueBands<cCharaExcData>("chara exc");
  CheckValueBands<cSwordTypeData>("sword type");
  CheckValueBands<cEffectData>("effect");
  CheckValueBands<cPictureData>("picture");
  CheckValueBands<cSoundData>("sound");
  CheckValueBands<cBgmData>("bgm");
}

TEST(EntryStrings, SecondStringsFollowTheFirst) {
  cPictureData p;
  p.m_sName = "n";
  p.m_sFile = "bmp\\picture\\a.bmp";
  cPictureData q;
  ASSERT_TRUE(RoundTrip(p, 744, q));
  EXPECT_EQ(q.m_sFile, "bmp\\picture\\a.bmp");
  cSoundData s;
  // The name stays empty, yet it still takes its 4-byte place before the file string.
  s.m_sFile = "wave\\a.wav";
  cSoundData t;
  // Version 150 has no members for a sound, so the strings directly follow an empty member block.
  ASSERT_TRUE(RoundTrip(s, 150, t));
  EXPECT_EQ(t.m_sFile, "wave\\a.wav");
  cEffectData e;
  e.m_sPicture = "e.bmp";
  e.m_nCellWidth = 48;
  e.m_nValue4 = 3;
  cEffectData f;
  // At 150 an effect has three members instead of four. The cell width and m_nValue4 must still
  // land in their own fields although m_nValue is absent.
  ASSERT_TRUE(RoundTrip(e, 150, f));
  EXPECT_EQ(f.m_sPicture, "e.bmp");
  EXPECT_EQ(f.m_nCellWidth, 48);
  EXPECT_EQ(f.m_nValue4, 3);
}

TEST(CharaExcLoad, CellMembersFromVersion172) {
  struct Row {
    int32_t version;
    int32_t mode, size;
  };
  // A file of version 171 has one member, so the mode and size keep the -1 and -2 set below. They
  // are not cleared as m_nValue is.
  for (Row row : {Row{171, -1, -2}, Row{172, 1, 3}}) {
    cCharaExcData stored;
    stored.m_nCellMode = 1;
    stored.m_nCellSize = 3;
    stored.m_sPicture = "p.bmp";
    cCharaExcData loaded;
    loaded.m_nCellMode = -1;
    loaded.m_nCellSize = -2;
    ASSERT_TRUE(RoundTrip(stored, row.version, loaded));
    EXPECT_EQ(loaded.m_nCellMode, row.mode) << row.version;
    EXPECT_EQ(loaded.m_nCellSize, row.size) << row.version;
    EXPECT_EQ(loaded.m_sPicture, "p.bmp") << row.version;
  }
}

TEST(CharaExcCells, CutByCellModeAndSize) {
  struct Row {
    int32_t mode, size, edge, perRow;
  };
  // Mode 0 gives an edge of 32 whatever the size; the other modes tested give size * 32. The cells
  // per row match 512 / edge, rounded down: size 4 gives 128 and 4 cells, size 32 gives 1024 and
  // none. A size of zero or less gives an edge of 0, and the count is then 0 as well, with no
  // division by zero.
  for (Row row : {Row{0, 2, 32, 16}, Row{0, 0, 32, 16}, Row{1, 2, 64, 8}, Row{1, 1, 32, 16},
                  Row{3, 4, 128, 4}, Row{1, 0, 0, 0}, Row{1, -2, 0, 0}, Row{1, 32, 1024, 0}}) {
    cCharaExcData c;
    c.m_nCellMode = row.mode;
    c.m_nCellSize = row.size;
    EXPECT_EQ(c.CellEdge(), row.edge) << row.mode << "," << row.size;
    EXPECT_EQ(c.CellsPerRow(), row.perRow) << row.mode << "," << row.size;
  }
}

// ------------------------------------------------------------- effect upgrade

struct EffectUpgradeCase {
  // Picks the record type: true loads a cScrEffectData, false a cCharaEffectData. The same kind
  // number can upgrade differently in the two.
  bool screen;
  int32_t kind;
  int32_t version;
  int32_t params[5];  // expected after loading a stored {10, 20, 30, 40, 50}
  friend void PrintTo(const EffectUpgradeCase& c, std::ostream* os) {
    *os << (c.screen ? "screen" : "chara") << " kind " << c.kind << " @" << c.version;
  }
};

class EffectUpgradeTest : public ::testing::TestWithParam<EffectUpgradeCase> {};

template <typename R>
void CheckUpgrade(const EffectUpgradeCase& c) {
  R stored;
  stored.m_nKind = c.kind;
  // Five distinct values, 10 to 50, so the checks show exactly which slot was replaced.
  for (int i = 0; i < 5; ++i) stored.m_nParams[i] = 10 * (i + 1);
  stored.m_sName = "fx";
  R loaded;
  ASSERT_TRUE(RoundTrip(stored, c.version, loaded));
  EXPECT_EQ(loaded.m_nKind, c.kind);
  // All five slots are compared, so an upgrade that touches a second parameter fails as well.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(loaded.m_nParams[i], c.params[i]) << "p" << i;
  EXPECT_EQ(loaded.m_sName, "fx");
}

TEST_P(EffectUpgradeTest, OldFilesTakeTheAddedParameterFromItsDefault) {
  const EffectUpgradeCase& c = GetParam();
  if (c.screen)
    CheckUpgrade<cScrEffectData>(c);
  else
    CheckUpgrade<cCharaEffectData>(c);
}

// Up to version 510 the added parameter is overwritten with its default even though the file holds
// a value; from 511 it is kept. The slot depends on the kind: character kind 10 at 510 turns the
// 40 at index 3 into 2 and keeps the 50, while kinds 4 and 5 replace index 4. Screen kind 10 uses
// the same slot as character kind 10 but the default 8.
INSTANTIATE_TEST_SUITE_P(Rows, EffectUpgradeTest,
                         ::testing::Values(EffectUpgradeCase{false, 4, 510, {10, 20, 30, 40, 2}},
                                           EffectUpgradeCase{false, 4, 511, {10, 20, 30, 40, 50}},
                                           EffectUpgradeCase{false, 5, 510, {10, 20, 30, 40, 2}},
                                           EffectUpgradeCase{false, 10, 510, {10, 20, 30, 2, 50}},
                                           EffectUpgradeCase{false, 10, 744, {10, 20, 30, 40, 50}},
                                           // Kinds without an added parameter, and the screen kinds' rows,
                                           // leave a character effect alone.
                                           EffectUpgradeCase{false, 6, 510, {10, 20, 30, 40, 50}},
                                           EffectUpgradeCase{false, 7, 300, {10, 20, 30, 40, 50}},
                                           EffectUpgradeCase{true, 6, 510, {10, 20, 30, 40, 8}},
                                           EffectUpgradeCase{true, 7, 510, {10, 20, 30, 40, 10}},
                                           EffectUpgradeCase{true, 10, 300, {10, 20, 30, 8, 50}},
                                           EffectUpgradeCase{true, 10, 511, {10, 20, 30, 40, 50}},
                                           EffectUpgradeCase{true, 4, 300, {10, 20, 30, 40, 50}},
                                           EffectUpgradeCase{true, 5, 510, {10, 20, 30, 40, 50}}));

// ------------------------------------------------------------- copies

TEST(EntryCopies, CopyLoadsIntoItselfNotTheSource) {
  cAnimeSetData source;
  source.m_sName = "src";
  // The copy is made before the load, so a load that still reached the source's fields through the
  // copy would change source.
  cAnimeSetData copy = source;
  cAnimeSetData other = SetWithAnimes(2);
  other.m_sName = "other";
  ASSERT_TRUE(RoundTrip(other, 744, copy));
  EXPECT_EQ(copy.m_sName, "other");
  EXPECT_EQ(source.m_sName, "src");
  // The loaded set has offset A 11 and two animations, so 4 and 4 here mean that nothing leaked
  // back.
  EXPECT_EQ(source.m_nOffsetA, 4);
  EXPECT_EQ(source.m_Animes.size(), 4u);

  cSwordTypeData sword;
  cSwordTypeData assigned;
  // Covers assignment, where the set above covers copy construction. The 9 is written to the
  // assigned object alone.
  assigned = sword;
  assigned.m_Frames[0].m_nValue1 = 9;
  cSwordTypeData loaded = sword;
  // Saving must read the 9 from assigned and not the 0 still in sword, and loading must write to
  // the copy. The two checks below tell these apart.
  ASSERT_TRUE(RoundTrip(assigned, 744, loaded));
  EXPECT_EQ(loaded.m_Frames[0].m_nValue1, 9);
  EXPECT_EQ(sword.m_Frames[0].m_nValue1, 0);
}

}  // namespace
