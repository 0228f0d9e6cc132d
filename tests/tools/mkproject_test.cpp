/*
 * Writes small projects into temporary directories and checks them from two sides: as raw bytes
 * and file names, and through the loaders and readers that take them in again. Options set in code
 * go through MakeFixture, command-line switches through MakeFixtureFromArgs; either returns the
 * project's root, which is empty on failure. Tests that load by a relative "data\\" path step into
 * that root first, while the byte checks use full paths. Each test that needs files makes its own,
 * and the damage tests compare against a second, plain project.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>

#include "mkproject/indexed_picture.h"
#include "mkproject/make_project.h"
#include "mkproject/project_art.h"
#include "mkproject/project_music.h"
#include "mkproject/project_sounds.h"
#include "platform/gfx/soft/bmp_reader.h"
#include "platform/music/midi_data.h"
#include "platform/sound/wave_file.h"
#include "project/database_set.h"
#include "project/stage_data.h"
#include "project/system_data.h"
#include "project/world_map_data.h"
#include "support/temp_dir.h"
#include "tools_fixture.h"

namespace {

namespace fs = std::filesystem;
using kvtest::ReadBytes;
using kvtest::TempDir;
using kvtest::WordAt;
using mkproject::ProjectOptions;

// Keys are paths relative to the root, so the trees of two different temporary directories can be
// compared entry by entry. Only regular files are kept; an empty directory leaves no trace here.
std::map<std::string, std::vector<unsigned char>> Tree(const std::string& root) {
  std::map<std::string, std::vector<unsigned char>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadBytes(e.path().string());
  return files;
}

TEST(MkprojectTest, WritesTheWholeProjectTheSameWayEveryTime) {
  TempDir a, b;
  const std::string first = kvtest::MakeFixture(a);
  const std::string second = kvtest::MakeFixture(b);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // Both trees are read whole before comparing, so a file not named below is still covered by the
  // byte comparison at the end.
  const auto one = Tree(first), two = Tree(second);
  for (const char* path :
       {"data/System.dat", "data/WorldMap.dat", "data/CommonPalette.cplt4", "data/database/AnimeSet.dat",
        "data/database/Bgm.dat", "data/stg4/Test.stg4_001", "data/stg4/Stage2.stg4_001",
        "data/stg4/c01-1.stg4_001", "bmp/plt/Palette.bmp", "bmp/Character1.bmp", "System.ini"})
    EXPECT_EQ(one.count(path), 1u) << path;
  // Player data is written only on request; the "user data" case further down asks for it.
  EXPECT_EQ(one.count("user_data/Option.dat"), 0u);
  // Uninitialised bytes or an unordered container would differ between runs.
  ASSERT_EQ(one.size(), two.size());
  // With equal sizes, finding each path of one tree in the other proves that the two sets of names
  // match. A name missing from the second tree makes at() throw.
  for (const auto& [path, bytes] : one) EXPECT_EQ(bytes, two.at(path)) << path;
}

// The demo as a player meets it: a new story opens on the map beside the
// first stage, the options' labels name their items, and the title and the
// stages play the project's song.
TEST(MkprojectTest, TheDemoOpensOnTheMapWithItsLabelsAndItsSong) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  ASSERT_FALSE(root.empty());
  // Declared after dir, so the old directory is current again before the project is removed.
  kvtest::ScopedChdir cwd(root);
  cWorldMapData map;
  ASSERT_TRUE(map.LoadFile("data\\WorldMap.dat"));
  // An area on the start square would differ in neither coordinate; sharing just one of them is
  // fine.
  for (const cWorldArea& area : map.m_Areas)
    EXPECT_FALSE(area.m_nX == map.m_nStartX && area.m_nY == map.m_nStartY) << area.m_strName;

  cSystemData system;
  ASSERT_TRUE(system.LoadFile("data\\System.dat"));
  const char* const labels[] = {"パレット", "BGM", "SE", "ランキング登録", "ランキング登録名", "もどる"};
  // Has to be fatal: the loop below indexes the menu by the label count.
  ASSERT_EQ(system.m_OptionMenu.size(), std::size(labels));
  for (size_t i = 0; i < std::size(labels); ++i) EXPECT_EQ(system.m_OptionMenu[i].m_strLabel, labels[i]) << i;

  // Guards the index into the music list further down; kSongEntry must be a valid position, hence
  // greater than and not equal.
  ASSERT_GT(g_DatabaseSet.Bgms().size(), size_t(mkproject::kSongEntry));
  EXPECT_EQ(system.m_MenuBgm[0], mkproject::kSongEntry);
  cStageData stage;
  ASSERT_TRUE(stage.LoadFile("data\\stg4\\Test.stg4_001"));
  EXPECT_EQ(stage.m_nBgm, mkproject::kSongEntry);
  // The song reads as the music player reads it: four bars of 96-tick quarters.
  cMidiData song(g_DatabaseSet.Bgms()[mkproject::kSongEntry].m_sFile);
  ASSERT_NE(song.m_pImage, nullptr);
  // Four bars of four quarters make 16 quarters, so the end time is 16 * 96 = 1536 ticks.
  EXPECT_EQ(song.m_nEndTime, 16 * 96);
}

TEST(MkprojectTest, StageFilesEndWithTheTrailerAndStartWithTheVersion) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  const auto bytes = ReadBytes(root + "/data/stg4/Test.stg4_001");
  // Two separate words are read, four bytes at the front and four at the end, so fewer than eight
  // bytes would make them overlap or run outside the data.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(WordAt(bytes, 0), 744u);
  EXPECT_EQ(WordAt(bytes, bytes.size() - 4), kStageTrailer);
}

TEST(MkprojectTest, SystemIniEndsWithExitAndNamesTheStageWhenAsked) {
  TempDir dir;
  ProjectOptions options;
  options.freeStage = true;
  const std::string root = kvtest::MakeFixture(dir, options);
  const auto bytes = ReadBytes(root + "/System.ini");
  const std::string text(bytes.begin(), bytes.end());
  // The ini names the stage without a revision suffix, although the file on disk is
  // "Test.stg4_001".
  EXPECT_NE(text.find("FreeStage=data\\stg4\\Test.stg4\r\n"), std::string::npos);
  // "Exit\r\n" is six characters; on a shorter text the subtraction below would wrap round.
  ASSERT_GE(text.size(), 6u);
  EXPECT_EQ(text.substr(text.size() - 6), "Exit\r\n");
}

// Each switch against what it must leave on disk.
TEST(MkprojectTest, FixtureSwitchesShapeTheFiles) {
  // Paths are relative to the project root. A directory listed under absent rules out everything
  // that could be in it.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Revision numbers become three-digit suffixes, so "1,10" gives _001 and _010. With "--into
  // default" the data files move out of "data", and an omitted "database/Sound.dat" is then looked
  // for under "default". Omitted paths may use either slash.
  const Case cases[] = {
      {"revisions", {"--revisions", "1,10"}, {"data/stg4/Test.stg4_001", "data/stg4/Test.stg4_010"}, {}},
      {"into default",
       {"--into", "default"},
       {"default/System.dat", "default/database/Sound.dat", "default/stg4/Test.stg4_001"},
       {"data"}},
      {"omit",
       {"--omit", "data\\database\\Sound.dat"},
       {"data/database/Bgm.dat"},
       {"data/database/Sound.dat"}},
      {"omit from the project folder",
       {"--into", "default", "--omit", "database/Sound.dat", "--omit", "bmp\\Word.bmp"},
       {"default/database/Bgm.dat", "bmp/Block.bmp"},
       {"default/database/Sound.dat", "bmp/Word.bmp"}},
      {"user data",
       {"--user-data"},
       {"user_data/Option.dat", "user_data/story/Story01.dat", "user_data/challenge/Challenge.dat",
        "user_data/story/Test.rkg"},
       {}},
      {"defaults",
       {},
       {"wave/system00.wav", "wave/system16.wav", "wave/jump.wav", "bmp/Word.bmp"},
       {"user_data", "bmp/BackSky.bmp"}},
      {"two backgrounds", {"--two-backgrounds"}, {"bmp/BackSky.bmp", "bmp/BackHills.bmp"}, {}},
      {"no pictures",
       {"--no-pictures", "--no-sounds", "--no-ini"},
       {"data/System.dat"},
       {"bmp", "wave", "System.ini"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string error;
    // Goes through the switch parser, so a row tests both the spelling of a switch and its effect.
    const std::string root = kvtest::MakeFixtureFromArgs(dir, c.args, &error);
    ASSERT_FALSE(root.empty()) << error;
    for (const auto& p : c.present) EXPECT_TRUE(fs::exists(root + "/" + p)) << p;
    for (const auto& p : c.absent) EXPECT_FALSE(fs::exists(root + "/" + p)) << p;
  }
}

TEST(MkprojectTest, DamageSwitchesChangeTheTestStageOnly) {
  TempDir plain;
  // The undamaged stage is the yardstick for the cases below.
  const auto good = ReadBytes(kvtest::MakeFixture(plain) + "/data/stg4/Test.stg4_001");
  // Makes the cut to 100 bytes a real one; a stage that was already that short would prove
  // nothing.
  ASSERT_GT(good.size(), 100u);

  struct Case {
    const char* name;
    ProjectOptions options;
  };
  // Each set of options changes one field from its default, so a difference from the plain stage
  // comes from that switch alone.
  ProjectOptions trailer;
  trailer.badTrailer = true;
  ProjectOptions cut;
  cut.truncateStage = 100;
  ProjectOptions bomb;
  bomb.countBomb = true;
  ProjectOptions old;
  old.stageVersion = 172;
  const Case cases[] = {
      {"bad trailer", trailer}, {"truncate", cut}, {"count bomb", bomb}, {"version 172", old}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string root = kvtest::MakeFixture(dir, c.options);
    ASSERT_FALSE(root.empty());
    const auto bytes = ReadBytes(root + "/data/stg4/Test.stg4_001");
    const std::string name = c.name;
    if (name == "bad trailer") {
      ASSERT_EQ(bytes.size(), good.size());
      EXPECT_NE(WordAt(bytes, bytes.size() - 4), kStageTrailer);
      // Everything before the last four bytes must be untouched, so that a loader gets as far as
      // the trailer before it finds the damage.
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end() - 4, good.begin()));
    } else if (name == "truncate") {
      EXPECT_EQ(bytes.size(), 100u);
    } else if (name == "count bomb") {
      // The result-total count follows the body: 4 + the record's bytes.
      size_t differ = 0;
      while (differ < bytes.size() && bytes[differ] == good[differ]) ++differ;
      // The plain count 5 and the huge 0xFFFFFFF0 differ in each of their four bytes, so the first
      // difference found is the first byte of the count. The word starting there must still lie
      // inside the file to be read.
      ASSERT_LT(differ + 4, bytes.size());
      EXPECT_EQ(WordAt(bytes, differ), 0xFFFFFFF0u);
      EXPECT_EQ(WordAt(good, differ), 5u);
    } else {
      EXPECT_EQ(WordAt(bytes, 0), 172u);
      // At version 172 the file does not end with the trailer word that the current layout has.
      EXPECT_NE(WordAt(bytes, bytes.size() - 4), kStageTrailer);
    }
    // The other stages are the plain ones.
    TempDir again;
    // Compared with a freshly written plain project, so damage that leaked into another stage
    // would show.
    EXPECT_EQ(ReadBytes(root + "/data/stg4/Stage2.stg4_001"),
              ReadBytes(kvtest::MakeFixture(again) + "/data/stg4/Stage2.stg4_001"));
  }
}

TEST(MkprojectTest, OlderSystemVersionWritesThatVersion) {
  TempDir dir;
  ProjectOptions options;
  // Only the system file's version is set here; its first word must carry that number.
  options.systemVersion = 500;
  const auto bytes = ReadBytes(kvtest::MakeFixture(dir, options) + "/data/System.dat");
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(WordAt(bytes, 0), 500u);
}

TEST(MkprojectTest, BadSwitchesAreRefused) {
  // In order: no directory, an unknown place for the data, a revision that is no number, revision
  // 1000, a speed without a value, a speed that is no number, a file to truncate with nothing
  // after it, an unknown switch, and a second directory.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--into", "elsewhere", "dir"},
      {"dir", "--revisions", "1,x"},
      {"dir", "--revisions", "1000"},
      {"dir", "--speed"},
      {"dir", "--speed", "fast"},
      {"dir", "--truncate-file", "data\\System.dat"},
      {"dir", "--frobnicate"},
      {"dir", "other"},
  };
  for (const auto& args : cases) {
    ProjectOptions options;
    std::string dir, error;
    // The parser is called directly, so no project is written. A refusal must also come with a
    // message.
    EXPECT_FALSE(mkproject::ParseProjectOptions(args, &options, &dir, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(MkprojectTest, PicturesReadBackThroughThePlayersReader) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  soft::Bitmap palette;
  ASSERT_TRUE(soft::DecodeBmp(ReadBytes(root + "/bmp/plt/Palette.bmp").data(),
                              ReadBytes(root + "/bmp/plt/Palette.bmp").size(), &palette));
  EXPECT_EQ(palette.width, 16);
  // Eight rows on top and 256 / 16 = 16 rows of entries make 24.
  EXPECT_EQ(palette.height, 24);
  EXPECT_EQ(palette.bitsPixel, 8);
  // Entry n at (n mod 16, 8 + n div 16); the transparent colour top left.
  EXPECT_EQ(palette.IndexAt(0, 0), mkproject::kColourTransparent);
  // Entry 200, for example, sits at x = 200 mod 16 = 8 and y = 8 + 200 div 16 = 20.
  for (int n : {0, 1, 16, 17, 200, 255}) EXPECT_EQ(palette.IndexAt(n % 16, 8 + n / 16), n) << n;
  const mkproject::Palette colours = mkproject::MakeProjectPalette();
  // A colour table entry is stored blue, green, red and a zero byte, the reverse of the usual
  // order of naming; a swap of red and blue would show here.
  for (int n : {0, 16, 241})
    EXPECT_EQ(palette.colors[n], (soft::RgbQuad{colours[n].b, colours[n].g, colours[n].r, 0})) << n;

  // An odd width pads its rows; the first row stays the top one.
  mkproject::IndexedPicture odd(3, 2, 0);
  // Three pixels of 8 bits are padded to a four-byte row. The two marks lie in opposite corners,
  // so a flipped picture or a row read without its padding puts them in the wrong place.
  odd.Set(0, 0, 7);
  odd.Set(2, 1, 9);
  const auto bytes = mkproject::EncodeBmp8(odd, colours);
  soft::Bitmap back;
  ASSERT_TRUE(soft::DecodeBmp(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.IndexAt(0, 0), 7);
  EXPECT_EQ(back.IndexAt(2, 1), 9);
  // An unset pixel keeps the fill value 0 given to the constructor.
  EXPECT_EQ(back.IndexAt(1, 0), 0);

  // The chip pictures are the sizes their cells need.
  const struct {
    const char* file;
    int width, height;
  } sizes[] = {{"Block.bmp", 480, 480}, {"Character1.bmp", 640, 480},  {"Shot.bmp", 128, 480},
               {"Title.bmp", 640, 480}, {"StatusWindow.bmp", 640, 20}, {"WorldMapChip.bmp", 160, 64}};
  for (const auto& s : sizes) {
    const auto file = ReadBytes(root + "/bmp/" + s.file);
    soft::Bitmap bmp;
    ASSERT_TRUE(soft::DecodeBmp(file.data(), file.size(), &bmp)) << s.file;
    EXPECT_EQ(bmp.width, s.width) << s.file;
    EXPECT_EQ(bmp.height, s.height) << s.file;
  }
}

TEST(MkprojectTest, SoundsReadBackThroughThePlayersReader) {
  // An odd number of samples pads the chunk; the reader keeps the samples.
  const std::vector<uint8_t> samples = {128, 200, 56};
  const auto bytes = mkproject::EncodeWav8(samples);
  // Three one-byte samples need a pad byte to keep the file even. The comparison of wave.data
  // below shows that the pad is not taken for a fourth sample.
  EXPECT_EQ(bytes.size() % 2, 0u);
  cWaveData wave;
  ASSERT_TRUE(LoadWaveBytes(bytes.data(), bytes.size(), &wave));
  EXPECT_EQ(wave.wfx.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(wave.wfx.nSamplesPerSec, 22050u);
  EXPECT_EQ(wave.wfx.wBitsPerSample, 8);
  EXPECT_EQ(wave.wfx.nChannels, 1);
  EXPECT_TRUE(WaveFormatPlayable(wave.wfx));
  EXPECT_EQ(wave.data, samples);

  TempDir dir;
  const auto file = ReadBytes(kvtest::MakeFixture(dir) + "/wave/system08.wav");
  cWaveData hero;
  ASSERT_TRUE(LoadWaveBytes(file.data(), file.size(), &hero));
  // At 8 bits and one channel a sample is one byte, so 22050 bytes last a second and 11025 half of
  // one.
  EXPECT_GT(hero.data.size(), 22050u / 2);  // the longest of them, over half a second
}

}  // namespace
