// What projcheck's dump shows a reader who checks a project by hand: the
// platform files' headers, replays, the key configuration, the loaders'
// boxes and posted closes, and the stage records as play finds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data_record.h"
#include "platform/input/key_config.h"
#include "projcheck/project_check.h"
#include "projcheck/settings_readers.h"
#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "shell/boot_settings.h"
#include "support/temp_dir.h"
#include "tools_fixture.h"

namespace {

using kvtest::TempDir;
using kvtest::Utf8;
using mkproject::ProjectOptions;
using Bytes = std::vector<unsigned char>;

// Looks for a piece of text anywhere, not for a whole line: "2 notes" would also be found in "12
// notes".
bool Has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

// Returns the dump and puts the verdict in ok. Tests look at both, because a file can pass and
// still carry a remark in its text.
std::string CheckOne(const std::string& path, bool* ok, projcheck::CheckCounts* counts = nullptr) {
  std::string out;
  *ok = projcheck::CheckFile(path, &out, counts);
  return out;
}

// Format 1, two tracks at 480 ticks a beat: a tempo of 500000 us, then two
// notes of 96 ticks each (the second ended by a note-on of velocity 0).
Bytes TwoTrackMidi() {
  // Header length 6, format 1, two tracks, and 0x01E0 = 480 ticks a beat, all high byte first.
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
  // The bytes 07 A1 20 are 500000. FF 2F 00 ends a track.
  const Bytes tempo = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0};
  // Each note lasts 0x60 = 96 ticks and the second starts where the first ends, so the song is 192
  // ticks long.
  const Bytes notes = {0,    0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0,    0,    0x90,
                       0x3E, 0x40, 0x60, 0x90, 0x3E, 0,    0,    0xFF, 0x2F, 0};
  for (const Bytes* t : {&tempo, &notes}) {
    // Only the lowest byte of the track length is filled in, so a track must stay under 256 bytes;
    // these have 11 and 20.
    const Bytes head = {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<unsigned char>(t->size())};
    b.insert(b.end(), head.begin(), head.end());
    b.insert(b.end(), t->begin(), t->end());
  }
  return b;
}

TEST(ProjcheckDumpTest, PlatformFilesShowTheirHeaders) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  ASSERT_FALSE(root.empty());
  std::filesystem::create_directories(root + "/bgm");
  kvtest::WriteBytes(root + "/bgm/Song.mid", TwoTrackMidi());
  KeyConfig keys;
  // Starts from the defaults and changes one button, so the dump must show a keyboard entry and a
  // joystick entry side by side.
  DefaultKeyConfig(&keys);
  keys.bEnable = 1;
  keys.entries[4].nDevice = 0;  // button 1 on the first joystick
  keys.entries[4].wCode = 0x0002;
  uint8_t keyBytes[kKeyConfigBytes];
  EncodeKeyConfig(keys, keyBytes);
  std::filesystem::create_directories(root + "/user_data");
  kvtest::WriteBytes(root + "/user_data/KeyConfig.dat", Bytes(keyBytes, keyBytes + kKeyConfigBytes));

  // The lines are fragments that must each appear somewhere in the file's dump. A row of 480
  // pixels at 8 bits needs no padding, hence 480 row bytes; mono 8-bit sound has one byte a
  // sample, hence equal sample and byte rates.
  const struct {
    const char* file;
    std::vector<std::string> lines;
  } cases[] = {
      {"bmp/Block.bmp",
       {"file: header 40 bytes, 8-bit, compression 0, 256 colours in the table",
        "480x480 8-bit, 256 colours, row bytes 480", "colour table[256]:", "  0: "}},
      {"wave/jump.wav",
       {"format: wFormatTag=1 nChannels=1 nSamplesPerSec=22050 nAvgBytesPerSec=22050 nBlockAlign=1 "
        "wBitsPerSample=8 cbSize=0"}},
      {"bgm/Song.mid",
       {"file: format 1, 2 track(s), division 480", "2 notes", "1 tempo change(s)", "merged: 192 ticks",
        "first tempo 500000 us a beat"}},
      {"user_data/KeyConfig.dat",
       {"108 bytes (108 expected)", "bEnable=1", "[0] left: device 8 (keyboard), code 0x0025",
        "[4] button 1: device 0 (joystick), code 0x0002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    bool ok = false;
    const std::string out = CheckOne(root + "/" + c.file, &ok);
    EXPECT_TRUE(ok) << out;
    for (const auto& line : c.lines) EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
  }
  // A song that is no MIDI file is named; the game still runs without it.
  kvtest::WriteBytes(root + "/bgm/Bad.mid", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0});
  bool ok = false;
  const std::string out = CheckOne(root + "/bgm/Bad.mid", &ok);
  // Being unplayable is a remark and not a refusal, so the verdict stays true.
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Has(out, "not a MIDI file the reader takes: not played")) << out;
}

TEST(ProjcheckDumpTest, ReplaysShowTheStageTheLogAndTheSaveData) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  ASSERT_FALSE(root.empty());
  // Writes a replay in the project's own folder. The directory change ends with the lambda, so the
  // checks outside use full paths. A failed ASSERT in here leaves only the lambda; the test itself
  // goes on.
  auto write = [&](const std::string& name, bool damaged) {
    kvtest::ScopedChdir cwd(root);
    std::filesystem::create_directories("user_data/rpl4");
    // The stage must be loaded first, because both global stage records take part in writing the
    // replay's stage part below.
    ASSERT_EQ(LoadStageForPlay(mkproject::kTestStage, 1, &g_StageDataCopy), 1);
    cReplayData replay;
    replay.m_nSeed = 4321;
    // Equal frames are joined into runs: direction 2 three times, then 0 once, gives the words 2,0
    // and the runs 3,1. The buttons are 0 three times, then 1, which gives the words 0,1.
    for (int i = 0; i < 3; ++i) replay.RecordFrame(2, 0);
    replay.RecordFrame(0, 1);
    if (damaged) replay.m_DirectionRuns.push_back(5);  // a run without its word
    auto save = std::make_unique<cSaveData>();
    save->m_nLives = 7;
    cDataFile* file = OpenDataFileWrite("user_data\\rpl4\\" + name);
    ASSERT_NE(file, nullptr);
    // The order is part of the format: stage, replay record, save data. The dump expects the three
    // in this sequence.
    g_StageData.SaveForReplay(file, g_StageDataCopy);
    replay.Save(file);
    save->Save(file);
    ASSERT_TRUE(CloseDataFile(file));
  };
  write("good.rpl4_744", false);
  bool ok = false;
  projcheck::CheckCounts counts;
  std::string out = CheckOne(root + "/user_data/rpl4/good.rpl4_744", &ok, &counts);
  EXPECT_TRUE(ok) << out;
  for (const char* line :
       {"== replay", "stage:", "m_nWidth=40", "replay record:", "m_nSeed=4321", "m_DirectionWords[2]=2,0",
        "m_DirectionRuns[2]=3,1", "m_ButtonWords[2]=0,1", "save data:", "m_nLives=7"})
    EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
  // All three parts were read to their exact ends, with nothing left over.
  EXPECT_FALSE(Has(out, "bytes after the record")) << out;

  // The project check reads every replay of the player's folder.
  std::string all;
  projcheck::CheckProject(root, &all);
  // Headings print a path with its backslashes doubled, which the literal has to double once more.
  EXPECT_TRUE(Has(all, "== replay \"user_data\\\\rpl4\\\\good.rpl4_744\"")) << all;

  write("bad.rpl4_744", true);
  out = CheckOne(root + "/user_data/rpl4/bad.rpl4_744", &ok);
  // The run count no longer matches the word count, and the file must be refused for it.
  EXPECT_FALSE(ok);
  EXPECT_TRUE(Has(out, "REFUSED")) << out;
}

TEST(ProjcheckDumpTest, LoadersShowTheirBoxesAndPostedCloses) {
  TempDir dir;
  std::string error;
  // Cuts the test stage to 300 bytes, so that loading it fails the way a player would see it.
  const std::string root = kvtest::MakeFixtureFromArgs(dir, {"--truncate", "300"}, &error);
  ASSERT_FALSE(root.empty()) << error;
  std::string out;
  projcheck::CheckProject(root, &out);
  // Matches the box's title and only the start of its text, so the rest of the message may vary.
  EXPECT_TRUE(Has(out, "box: \"" + Utf8(u8"エラー") + "\" \"" + Utf8(u8"ステージファイル")))
      << out.substr(0, 2000);
  EXPECT_TRUE(Has(out, "posted close: 1 (the player would shut down)"));
}

TEST(ProjcheckDumpTest, PlayShowsBothStageRecordsAndBytesUnsigned) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  ASSERT_FALSE(root.empty());
  std::string out;
  projcheck::CheckProject(root, &out);
  // Picks out one section of the dump, from its heading to the next line that starts with "== ".
  // When it is the last section, it runs to the end of the text.
  const size_t play = out.find("== play \"data\\\\stg4\\\\Test.stg4\"");
  ASSERT_NE(play, std::string::npos);
  const size_t next = out.find("\n== ", play + 1);
  const std::string section = out.substr(play, next == std::string::npos ? std::string::npos : next - play);
  const size_t live = section.find("  g_StageData:\n");
  const size_t copy = section.find("  g_StageDataCopy:\n");
  ASSERT_NE(live, std::string::npos);
  ASSERT_NE(copy, std::string::npos);
  // The order matters for the slice below: its length is copy - live.
  EXPECT_LT(live, copy);
  // Play's record holds the palettes and placements; both hold the settings.
  EXPECT_TRUE(Has(section.substr(live, copy - live), "m_CharaPlacements["));
  EXPECT_TRUE(Has(section.substr(copy), "m_nWidth=40"));
  // A side of 0xFF reads as the byte it is.
  EXPECT_TRUE(Has(out, "m_nPassSide=255"));
  // Read as a signed byte, 0xFF would print as -1.
  EXPECT_FALSE(Has(out, "m_nPassSide=-1"));
}

TEST(ProjcheckDumpTest, SettingsReadersPlugIn) {
  TempDir dir;
  ProjectOptions options;
  const std::string root = kvtest::MakeFixture(dir, options);
  ASSERT_FALSE(root.empty());
  std::filesystem::create_directories(root + "/user_data");
  // With no reader for this kind, the file passes and the dump gives its size and says that a
  // reader is lacking.
  kvtest::WriteBytes(root + "/user_data/Boot.dat", Bytes(12, 0));
  bool ok = false;
  std::string out = CheckOne(root + "/user_data/Boot.dat", &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Has(out, "12 bytes")) << out;
  EXPECT_TRUE(Has(out, "no reader installed")) << out;

  std::string seen;
  // The reader keeps a reference to seen, a local of this test, so it must be removed again before
  // the test ends.
  projcheck::SetSettingsReader(projcheck::FileKind::kBoot, [&](const std::string& path, std::string* text) {
    seen = path;
    *text += "  boot: drawing mode 1\n";
    // Returning false must turn into a refusal, while the text written so far stays in the dump.
    return false;
  });
  // An installed reader replaces the built-in dump of this kind, so "Direct3D=" must be gone from
  // the output.
  projcheck::SetSettingsReader(projcheck::FileKind::kIni, [](const std::string&, std::string* text) {
    *text += "  ini: from the shell\n";
    return true;
  });
  out = CheckOne(root + "/user_data/Boot.dat", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen, root + "/user_data/Boot.dat");
  EXPECT_TRUE(Has(out, "boot: drawing mode 1")) << out;
  EXPECT_TRUE(Has(out, "REFUSED: the reader refuses it")) << out;
  out = CheckOne(root + "/System.ini", &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Has(out, "ini: from the shell")) << out;
  EXPECT_FALSE(Has(out, "Direct3D=")) << out;

  // Readers stay installed across calls, so both are taken out here. A null reader brings back the
  // built-in behaviour, which the last check confirms.
  projcheck::SetSettingsReader(projcheck::FileKind::kBoot, nullptr);
  projcheck::SetSettingsReader(projcheck::FileKind::kIni, nullptr);
  out = CheckOne(root + "/System.ini", &ok);
  EXPECT_TRUE(Has(out, "Direct3D=")) << out;
}

}  // namespace

// With the shell's readers installed, the settings files show what start-up
// reads from them; an unreadable "System.ini" is refused and its defaults shown.
TEST(ProjcheckDumpTest, SettingsFilesShowWhatStartUpReads) {
  TempDir dir;
  const std::string root = kvtest::MakeFixture(dir);
  ASSERT_FALSE(root.empty());
  // A complete file: the lines start-up looks for, then the closing "Exit".
  const std::string ini =
      "Direct3D=0\r\nWindowMode=1\r\nBpp=16\r\nFreeStage=data\\stg4\\a.stg4_001\r\nExit\r\n";
  kvtest::WriteBytes(root + "/System.ini", Bytes(ini.begin(), ini.end()));
  {
    // SaveFile gets a relative path, so the current directory moves to the project and back again
    // before the check, which gets the full root.
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::create_directories(root + "/user_data");
    std::filesystem::current_path(root);
    cBootSettings boot;
    boot.m_nDrawMode = 1;
    boot.m_bDontAsk = 1;
    EXPECT_TRUE(boot.SaveFile("user_data\\Boot.dat"));
    std::filesystem::current_path(back);
  }
  // Has to come before CheckProject, or the settings files would be shown without these readers.
  projcheck::InstallShellSettingsReaders();
  std::string out;
  projcheck::CheckCounts counts;
  projcheck::CheckProject(root, &out, &counts);
  EXPECT_TRUE(Has(out, "Direct3D=0 WindowMode=1 Bpp=16")) << out;
  // Values print with single backslashes, unlike the paths in the headings.
  EXPECT_TRUE(Has(out, "FreeStage=\"data\\stg4\\a.stg4_001\"")) << out;
  EXPECT_FALSE(Has(out, "no reader installed")) << out;
  EXPECT_TRUE(Has(out, "m_nDrawMode=1")) << out;

  const std::string broken = "Direct3D=0\n";  // no closing "Exit"
  kvtest::WriteBytes(root + "/System.ini", Bytes(broken.begin(), broken.end()));
  // Without this, text from the first check could satisfy the searches below.
  out.clear();
  projcheck::CheckProject(root, &out, &counts);
  EXPECT_TRUE(Has(out, "unreadable: these are the defaults start-up uses")) << out;
  EXPECT_TRUE(Has(out, "the reader refuses it")) << out;
  // Takes the shell's readers out again, so that a later test in the same process starts without
  // them.
  projcheck::SetSettingsReader(projcheck::FileKind::kIni, nullptr);
  projcheck::SetSettingsReader(projcheck::FileKind::kBoot, nullptr);
  projcheck::SetSettingsReader(projcheck::FileKind::kWindow, nullptr);
}
