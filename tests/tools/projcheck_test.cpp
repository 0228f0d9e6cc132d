/*
 * Generates small projects in temporary folders, runs the project checker over them and looks for
 * expected fragments in the text report and in the counts it fills. A file can come out in three
 * ways: re-saved identically, repaired (the bytes change but the check still passes) or refused
 * (the check fails), and the tests cover each in turn. Faults inside one file are checked through
 * that file alone, while absent files and a stage without its hero need a run over the whole
 * project. Each test builds what it needs itself, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "projcheck/project_check.h"
#include "support/temp_dir.h"
#include "tools_fixture.h"

namespace {

using kvtest::TempDir;
using kvtest::Utf8;
using mkproject::ProjectOptions;

// Counts the places where the phrase starts, moving one character on after each hit; overlapping
// hits would count too, so "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Returns the report instead of filling it, so that a test can compare two runs directly and print
// the text when an expectation fails. The verdict goes to *ok; counts may stay null when a test
// has no use for them.
std::string CheckProject(const std::string& root, bool* ok, projcheck::CheckCounts* counts = nullptr) {
  std::string out;
  *ok = projcheck::CheckProject(root, &out, counts);
  return out;
}

TEST(ProjcheckTest, GeneratedProjectLoadsWholeAndResavesIdentically) {
  TempDir dir;
  ProjectOptions options;
  // Without the user data the options, story slot, challenge file and ranking counted below would
  // not be there to check.
  options.userData = true;
  const std::string root = kvtest::MakeFixture(dir, options);
  // MakeFixture returns an empty string when the project cannot be made; stopping here keeps that
  // failure apart from a failed check.
  ASSERT_FALSE(root.empty());
  bool ok = false;
  projcheck::CheckCounts counts;
  const std::string out = CheckProject(root, &ok, &counts);
  EXPECT_TRUE(ok) << out;
  EXPECT_EQ(counts.refused, 0);
  // A passing check does not prove this by itself: a repaired file also passes, so the count has
  // to be tested separately.
  EXPECT_EQ(counts.repaired, 0);
  EXPECT_EQ(Count(out, "REFUSED"), 0);
  // Ten databases, settings, options, a story slot, the challenge file, a
  // ranking, map, palette, nine stage files.
  EXPECT_EQ(Count(out, "resave: identical"), 26) << out;
  // The stages the game starts, each loaded for play with its hero.
  for (const char* stage : {"Test.stg4", "Stage2.stg4", "Stage3.stg4", "Stage4-1.stg4", "Stage4-2.stg4",
                            "Stage5.stg4", "c01-1.stg4", "c02-1.stg4", "c03-1.stg4"})
    EXPECT_NE(out.find(std::string("== play \"data\\\\stg4\\\\") + stage + "\""), std::string::npos) << stage;
  // One line for each of the nine stages above. Placement 0 means the hero is the first character
  // placed, and 10 is the speed level when no --speed is given.
  EXPECT_EQ(Count(out, "hero placement 0; speed level 10"), 9);
  // Every sound the project names is there and plays.
  EXPECT_EQ(Count(out, "== sound"), 19);
  // A sound can be present and still come out silent, which the count of sounds would not show.
  EXPECT_EQ(Count(out, "plays as silence"), 0);
  // Stable: the same project gives the same text.
  bool again = false;
  // The whole text is compared, so anything that varies between runs, such as a time or an
  // unordered listing, would fail here.
  EXPECT_EQ(CheckProject(root, &again), out);
}

// Runs one healthy file of each kind by itself and looks for a few values that its dump must
// contain.
TEST(ProjcheckTest, EachFileKindPrintsItsDump) {
  TempDir dir;
  ProjectOptions options;
  options.userData = true;
  const std::string root = kvtest::MakeFixture(dir, options);
  const struct {
    const char* file;
    // Fragments to be found anywhere in the dump; their order is not tested. Quoted strings are
    // dumped with doubled backslashes, so one stored backslash takes four in these literals.
    std::vector<std::string> lines;
  } cases[] = {
      {"data/System.dat",
       {"m_strTitle=\"" + Utf8(u8"ちいさな冒険") + "\"", "m_Lives[4]=5,5,5,99",
        "m_IniKeys[10]:", "m_strName=\"Direct3D\""}},
      {"data/database/Anime.dat", {"Anime[2]:", "m_sName=\"" + Utf8(u8"アクションA") + "\"", "m_Frames[1]:"}},
      {"data/database/SwordType.dat", {"m_sPicture=\"bmp\\\\sword\\\\Sword1.bmp\""}},
      {"data/WorldMap.dat",
       {"m_nWidth=20", "m_Areas[6]:", "m_strStage=\"data\\\\stg4\\\\Test.stg4\"", "m_Cells[480]:"}},
      {"data/CommonPalette.cplt4", {"m_Blocks[7]:", "m_Charas[4]:", "m_Items[4]:", "m_nHit=2"}},
      {"data/stg4/Test.stg4_001",
       {"m_nWidth=40", "m_dGravity=0.40000000000000002", "m_ResultTotals[5]=1,1,1,1,1", "cell=2,12", "hero=0",
        "m_nSubStepsPerTenth=60"}},
      {"user_data/Option.dat", {"m_bMusic=0", "m_strRankingName=\"aaa\""}},
      {"user_data/story/Story01.dat",
       {"m_nStorySlot=-1", "m_SaveTime=2026-01-01 12:00:00.000 weekday 4", "m_Switches[1000]=1,0,0",
        "m_Variables[256]="}},
      {"user_data/challenge/Challenge.dat", {"m_nUnlockedChallenges=1"}},
      {"user_data/story/Test.rkg", {"m_Lists[5]:", "m_Entries[20]:"}},
      {"bmp/Block.bmp", {"480x480 8-bit, 256 colours"}},
      {"wave/jump.wav", {"22050 Hz 8-bit, 1 channel(s)"}},
      {"System.ini", {"Direct3D=1", "WindowMode=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string out;
    projcheck::CheckCounts counts;
    EXPECT_TRUE(projcheck::CheckFile(root + "/" + c.file, &out, &counts)) << out;
    // Checking a single file must count that file alone and not pull in the rest of the project.
    EXPECT_EQ(counts.files, 1);
    for (const auto& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
}

// A damaged file is named with what failed; the check fails.
TEST(ProjcheckTest, DamagedFilesAreRefusedByName) {
  // A fault, made by the writer's own switches, and the words the report must use for it.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;  // empty: the whole project
    std::vector<std::string> expected;
  };
  // The last three cases check the whole project, because an absent file or hero shows up only
  // when something that needs it is followed. Refusals print the stored path with single
  // backslashes, whereas the heading of a picture quotes it with doubled ones.
  const Case cases[] = {
      {"short settings",
       {"--truncate-file", "data/System.dat:100"},
       "data/System.dat",
       {"REFUSED: damaged: the read stopped at byte"}},
      {"short database",
       {"--truncate-file", "data/database/Anime.dat:30"},
       "data/database/Anime.dat",
       {"REFUSED: damaged"}},
      {"short stage",
       {"--truncate", "500"},
       "data/stg4/Test.stg4_001",
       {"REFUSED: damaged", "trailer check fails"}},
      {"count bomb", {"--count-bomb"}, "data/stg4/Test.stg4_001", {"REFUSED: damaged"}},
      {"bad trailer",
       {"--bad-trailer"},
       "data/stg4/Test.stg4_001",
       {"REFUSED: the trailer check fails", Utf8(u8"が破損しています！")}},
      {"short map", {"--truncate-file", "data/WorldMap.dat:60"}, "data/WorldMap.dat", {"REFUSED: damaged"}},
      {"missing database",
       {"--omit", "data\\database\\Sound.dat"},
       "",
       {"REFUSED: the file does not open: data\\database\\Sound.dat"}},
      {"missing picture",
       {"--omit", "bmp\\Block.bmp"},
       "",
       {"== picture \"bmp\\\\Block.bmp\"\n  REFUSED: missing"}},
      {"no hero",
       {"--no-hero"},
       "",
       {"no hero: the stage cannot be played", Utf8(u8"主人公が配置されていないのでプレイできません！")}},
  };
  // A new folder for each case, so that one case's damage cannot reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string error;
    const std::string root = kvtest::MakeFixtureFromArgs(dir, c.args, &error);
    ASSERT_FALSE(root.empty()) << error;
    std::string out;
    projcheck::CheckCounts counts;
    // Tests the first character of the name: an empty string starts with its terminating zero and
    // so selects the whole project.
    const bool ok = *c.file ? projcheck::CheckFile(root + "/" + c.file, &out, &counts)
                            : projcheck::CheckProject(root, &out, &counts);
    EXPECT_FALSE(ok) << out;
    // The failure must also be counted as a refusal, not just returned as false.
    EXPECT_GT(counts.refused, 0);
    for (const auto& e : c.expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
}

// Variants of a project that are unusual but valid: each must pass, and the report must show what
// the loader made of the switch.
TEST(ProjcheckTest, StageSwitchesReachPlayAsTheLoaderSeesThem) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    std::vector<std::string> expected;
  };
  // In the first case revisions 1 and 10 both exist and the file ending in 010 is chosen, with
  // width 50 where the ordinary test stage has 40. The bad trailer at version 173 passes here,
  // while the same switch without an older version is refused in the damage test above.
  const Case cases[] = {
      // The newest revision is played; it is the wider one.
      {"revisions", {"--revisions", "1,10"}, true, {"file \"data\\\\stg4\\\\Test.stg4_010\"", "m_nWidth=50"}},
      // Before 174 the trailer is not tested.
      {"old trailer",
       {"--stage-version", "173", "--bad-trailer"},
       true,
       {"upgraded from version 173 to 744"}},
      {"no trailer", {"--stage-version", "172"}, true, {"upgraded from version 172 to 744"}},
      {"first role-0 has no picture", {"--hero-index0-first"}, true, {"hero placement 1;"}},
      {"speed and hit test",
       {"--speed", "15", "--hit-test", "3"},
       true,
       {"m_nSpeedLevel=15", "m_nHitTestLevel=3", "speed level 15"}},
      {"two backgrounds", {"--two-backgrounds"}, true, {"bmp\\\\BackSky.bmp", "bmp\\\\BackHills.bmp"}},
      {"old settings", {"--system-version", "500"}, true, {"upgraded from version 500 to 744"}},
      {"pristine copy only", {"--into", "default"}, true, {"no data\\: start-up copies default\\ to data\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string error;
    const std::string root = kvtest::MakeFixtureFromArgs(dir, c.args, &error);
    ASSERT_FALSE(root.empty()) << error;
    bool ok = false;
    const std::string out = CheckProject(root, &ok);
    EXPECT_EQ(ok, c.ok) << out;
    for (const auto& e : c.expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
}

// A value the loader mends reads whole, and the re-save shows the mend.
TEST(ProjcheckTest, AFileTheLoaderMendsIsReportedAsRepaired) {
  // Each case overwrites one stored number in a healthy file with a value the loader does not
  // keep.
  const struct {
    const char* name;
    const char* file;
    size_t offset;  // a 32-bit value: u32 version, u32 count or member count, ...
    // The value the writer stored, checked before the change, and the one put in its place.
    uint32_t was, now;
    std::vector<std::string> expected;
  } cases[] = {
      // Entry 0 of the character effects means no effect whatever is stored.
      {"effect entry 0",
       "data/database/CharaEffect.dat",
       12,
       0,
       5,
       {"resave: REPAIRED: the bytes differ from byte 12"}},
      // A pitch that does not fit the width is recomputed, and logged.
      {"world map pitch",
       "data/WorldMap.dat",
       16,
       32,
       7,
       {"log: WorldMap: pitch 7 and shift 5 do not fit width 20; recomputed", "m_nPitch=32",
        "resave: REPAIRED: the bytes differ from byte 16"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = kvtest::MakeFixture(dir) + "/" + c.file;
    auto bytes = kvtest::ReadBytes(path);
    // Keeps the four-byte read and write below inside the file.
    ASSERT_GT(bytes.size(), c.offset + 4);
    // Proves that the offset still points at the intended value; if the file layout moves, the
    // test stops here instead of damaging some other field.
    ASSERT_EQ(kvtest::WordAt(bytes, c.offset), c.was);
    // Stores the value lowest byte first, as WordAt reads it: 7 becomes 07 00 00 00. In both cases
    // the lowest byte changes, so the first difference reported after the re-save is at the offset
    // itself.
    for (int i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<unsigned char>(c.now >> (8 * i));
    kvtest::WriteBytes(path, bytes);
    std::string out;
    projcheck::CheckCounts counts;
    // A mended file still passes; only the repaired count and the text tell it from an untouched
    // one.
    EXPECT_TRUE(projcheck::CheckFile(path, &out, &counts)) << out;
    EXPECT_EQ(counts.repaired, 1);
    for (const auto& e : c.expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
}

// Replaces the generated settings with two valid lines and no closing "Exit" line.
TEST(ProjcheckTest, SettingsWithoutTheirExitLineAreRefused) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  const std::string ini = root + "/System.ini";
  const std::string text = "Direct3D=0\r\nWindowMode=1\r\n";
  kvtest::WriteBytes(ini, std::vector<unsigned char>(text.begin(), text.end()));
  std::string out;
  EXPECT_FALSE(projcheck::CheckFile(ini, &out));
  EXPECT_NE(out.find("REFUSED: no \"Exit\" line"), std::string::npos) << out;
  // The lines that were read are still printed although the file is refused.
  EXPECT_NE(out.find("Direct3D=0"), std::string::npos) << out;
}

// Two paths that give the checker nothing to read: a name of no known kind, and a folder that
// holds no project.
TEST(ProjcheckTest, UnknownFilesAndMissingFoldersFail) {
  TempDir dir;
  std::string out;
  EXPECT_FALSE(projcheck::CheckPath(dir.File("notes.txt"), &out));
  EXPECT_NE(out.find("no reader for this kind of file"), std::string::npos);
  // Emptied so that the next message can only come from the second check.
  out.clear();
  EXPECT_FALSE(projcheck::CheckProject(dir.path(), &out));
  EXPECT_NE(out.find("neither data\\ nor default\\ is a folder"), std::string::npos);
}

// Passes bare paths with no files behind them, so the kind must come from the text alone. Capitals
// make no difference (WORLDMAP.DAT, Title.MID), a stage is known with or without its revision
// suffix, and a story slot needs two digits: Story07.dat is a save, Story7.dat is unknown.
TEST(ProjcheckTest, KindsComeFromTheName) {
  using projcheck::FileKind;
  const struct {
    const char* path;
    FileKind kind;
  } cases[] = {
      {"x/data/System.dat", FileKind::kSystem},
      {"WORLDMAP.DAT", FileKind::kWorldMap},
      {"a/CommonPalette.cplt4", FileKind::kCommonPalette},
      {"data/database/Bgm.dat", FileKind::kDatabase},
      {"s/Test.stg4_010", FileKind::kStage},
      {"Test.stg4", FileKind::kStage},
      {"user_data/Option.dat", FileKind::kOption},
      {"user_data/story/Story07.dat", FileKind::kSave},
      {"user_data/challenge/Challenge.dat", FileKind::kSave},
      {"free/a.rkg", FileKind::kRanking},
      {"bmp/Word.bmp", FileKind::kPicture},
      {"System.ini", FileKind::kIni},
      {"bgm/Title.MID", FileKind::kMidi},
      {"user_data/KeyConfig.dat", FileKind::kKeyConfig},
      {"user_data/rpl4/a_01.rpl4_744", FileKind::kReplay},
      {"user_data/Boot.dat", FileKind::kBoot},
      {"user_data/Window.dat", FileKind::kWindow},
      {"Story7.dat", FileKind::kUnknown},
      {"readme.txt", FileKind::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(projcheck::KindOfFile(c.path), c.kind) << c.path;
}

}  // namespace
