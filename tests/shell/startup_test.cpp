// Start-up from the command line to the first frame and back: each cause of a
// failed start shows its own box and ends with exit 0, no thread left; the
// folders, the log and the back-end fallback of a good start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/thread.h"
#include "os/file_system.h"
#include "os/messages.h"
#include "platform/gfx/dd_blend_table.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/soft/hardware.h"
#include "project/data_paths.h"
#include "project/option_data.h"
#include "scene/game_manager.h"
#include "shell/boot_settings.h"
#include "shell/game_loop.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/main_window.h"
#include "shell/system_ini.h"
#include "shell_fixture.h"

namespace {

using kvtest::TempDir;

// Rows are filled by position, so a member added in the middle shifts the values of every row in
// the table. The trailing members have defaults: a row that stops after its boxes has `starts`
// false and must draw no frame.
struct Failure {
  const char* what;
  std::vector<std::string> omit;   // files of the demo project left out
  bool project = true;             // false: an empty folder
  const char* iniText = nullptr;   // System.ini written over the demo's
  bool d3dFails = false;           // Direct3D cannot start
  std::vector<std::string> boxes;  // the box texts, in order
  bool starts = false;             // frames are drawn
};

// Saves boot settings with the "don't ask" answer set, so a start whose System.ini asks for the
// back end needs no answer. The settings path is relative, so the working directory is the game
// folder while saving, and the folder is made before the file. It returns void because ASSERT_TRUE
// can only be used in a function that does.
void WriteBootDontAsk(const TempDir& dir) {
  kvtest::ScopedChdir cwd(dir.path());
  os::CreateDirectory("user_data");
  cBootSettings boot;
  boot.m_nDrawMode = 1;
  boot.m_bDontAsk = 1;
  ASSERT_TRUE(boot.SaveFile(kBootSettingsPath));
}

// Each row leaves out or spoils one thing and lists the boxes expected for it in order. A box does
// not always mean a failed start: the row without an Exit line shows one box and still draws its 5
// frames, while a missing database shows two boxes, the file's and then the general one, and draws
// none.
TEST(Startup, EachFailureShowsItsBoxAndEndsWithExitZero) {
  const std::vector<Failure> cases = {
      {"no data and no default folder",
       {},
       false,
       nullptr,
       false,
       {"「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。"}},
      {"a database missing",
       {"data\\database\\Sound.dat"},
       true,
       nullptr,
       false,
       {"data\\database\\Sound.dat のロードに失敗！", "データベースの読み込みに失敗…"}},
      {"the first database missing",
       {"data\\database\\AnimeSet.dat"},
       true,
       nullptr,
       false,
       {"data\\database\\AnimeSet.dat のロードに失敗！", "データベースの読み込みに失敗…"}},
      {"System.dat missing",
       {"data\\System.dat"},
       true,
       nullptr,
       false,
       {"data\\System.dat の読み込みに失敗…"}},
      {"System.ini without its Exit line",
       {},
       true,
       "Direct3D=1\r\nWindowMode=1\r\n",
       false,
       {"System.ini の読み込みに失敗しました！"},
       true},
      {"world map missing",
       {"data\\WorldMap.dat"},
       true,
       nullptr,
       false,
       {"data\\WorldMap.dat のロードに失敗！"}},
      {"common palette missing",
       {"data\\CommonPalette.cplt4"},
       true,
       nullptr,
       false,
       {"data\\CommonPalette.cplt4 のロードに失敗！"}},
      {"Direct3D cannot start: DirectDraw instead", {}, true, nullptr, true, {}, true},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, so no file written by one run can help or spoil the next.
    TempDir dir;
    // Without a project the folder stays empty, so the start finds neither "data" nor "default".
    if (c.project) {
      mkproject::ProjectOptions options;
      options.omit = c.omit;
      ASSERT_TRUE(kvtest::MakeProjectIn(dir, options));
    }
    if (c.iniText) {
      // Written after the project is made, so that this text replaces the demo's own System.ini.
      kvtest::WriteText(dir.File("System.ini"), c.iniText);
      // The defaults ask for the back end: the last answer says not to ask.
      WriteBootDontAsk(dir);
    }
    // The simulated hardware is one object for the whole process. It is reset before the fault is
    // set, and again after the run, so that a Direct3D failure asked for by one row does not reach
    // another row or a later test.
    soft::Hardware::Get().Reset();
    if (c.d3dFails) soft::Hardware::Get().SetFault(soft::Fault::Direct3DCreate);
    platform::HeadlessScript script;
    script.frames = 5;
    platform::HeadlessHost host(script);
    kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host);
    soft::Hardware::Get().Reset();

    EXPECT_EQ(run.rc, 0);
    std::vector<std::string> texts;
    for (const auto& box : run.boxes) texts.push_back(box.text);
    // Compares the whole list, so an extra box, a missing one or a changed order fails as well as
    // a wrong text.
    EXPECT_EQ(texts, c.boxes);
    // One hash is kept for each frame drawn: the script asks for 5, so a good start gives 5 and a
    // failed one 0.
    EXPECT_EQ(run.hashes.size(), c.starts ? 5u : 0u);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the
    // version line must come before anything else in the log, even when the start fails.
    EXPECT_EQ(run.log.rfind("App : ver 744", 0), 0u) << run.log.substr(0, 80);
    // No thread is left: none was started, or every one was ended.
    EXPECT_EQ(thGame.m_hThread, nullptr);
    EXPECT_EQ(cThread::CountAbandoned(), 0);
    if (c.d3dFails) {
      // The fallback is written back into the settings: after Direct3D fails, the stored choice
      // reads 0, DirectDraw.
      EXPECT_EQ(g_SystemIni.m_nDirect3D, 0);
    }
  }
}

// The values checked after the run are globals that outlive it, so they show what start-up set and
// what shutting down left behind.
TEST(Startup, AGoodStartMakesTheFoldersAndReportsTheSystem) {
  TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  platform::HeadlessScript script;
  script.frames = 3;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host);
  EXPECT_EQ(run.rc, 0);
  EXPECT_TRUE(run.boxes.empty());
  {
    // The start-up folders are relative paths, so they are looked up from inside the game folder.
    // The braces put the old working directory back before the test goes on.
    kvtest::ScopedChdir cwd(dir.path());
    for (const std::string& f : g_StartupFolders) EXPECT_TRUE(os::IsDirectory(f)) << f;
  }
  EXPECT_EQ(run.log.rfind("App : ver 744", 0), 0u);
  // The system report and the display report follow the version line.
  EXPECT_NE(run.log.find("OS : "), std::string::npos);
  EXPECT_NE(run.log.find("Mode : Window"), std::string::npos);
  // Start-up's fixed values.
  EXPECT_EQ(g_GameManager.m_nFps, 60);
  EXPECT_EQ(g_GameManager.m_nFadeSpeed, 10);
  EXPECT_EQ(g_bWindowed, 1);
  EXPECT_EQ(g_nChosenBpp, 32);
  // There is one sound slot for each definition, so the two lists must stay the same length.
  EXPECT_EQ(g_SoundSlots.size(), g_SoundDefs.size());
  EXPECT_GE(g_SoundDefs.size(), 17u);
  // Shut down in order: every thread ended, nothing left to release.
  EXPECT_EQ(thGame.m_hThread, nullptr);
  EXPECT_EQ(cThread::CountAbandoned(), 0);
  EXPECT_EQ(g_bGraphicsReady, 0);
  // The run has already shut the game down, so this is a further call with nothing left to
  // release, and the ready flag must stay 0.
  UnInitGame();
  EXPECT_EQ(g_bGraphicsReady, 0);
}

// Names of the threads in the order they were ended. It stands outside the test because the
// observer is a lambda without captures and can reach only such a variable.
std::vector<std::string> g_EndOrder;

TEST(Startup, ACloseEndsTheThreadsInOrder) {
  TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  // Emptied first, so that repeating the test in one process does not add to the names of the
  // round before.
  g_EndOrder.clear();
  SetCloseObserverForTests([](const char* name) { g_EndOrder.push_back(name); });
  platform::HeadlessScript script;
  script.frames = 4;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host);
  // Taken off again, or the runs of later tests would go on adding names to the list.
  SetCloseObserverForTests(nullptr);
  EXPECT_EQ(run.rc, 0);
  // The game thread must come last, after the three others. The comparison is exact, so a thread
  // added to the shutdown needs its place here.
  EXPECT_EQ(g_EndOrder, (std::vector<std::string>{"thStageLoad", "thPause", "thRanking", "thGame"}));
  // The closed window takes no more posts.
  EXPECT_EQ(g_hWnd.load(), nullptr);
}

TEST(Startup, AStartFileThatDoesNotExistIsLoggedAndTheTitleComes) {
  TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  // The path is given with slashes, but the log line below shows it with backslashes: it is
  // converted before the load is tried and reported.
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {"data/stg4/Missing.stg4"});
  EXPECT_EQ(run.rc, 0);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_NE(run.log.find("「data\\stg4\\Missing.stg4」の読み込みに失敗しました！"), std::string::npos);
  EXPECT_TRUE(g_SystemIni.FreeStage().empty());
  EXPECT_EQ(g_GameManager.m_nScene, 0);
  EXPECT_EQ(g_bFreeStage, 0);
}

// A path too long to store is refused where the player sees it, and the
// title comes: the "FreeStage" of System.ini is not played in its place.
TEST(Startup, AStartFileTooLongToStoreIsShownAndTheTitleComes) {
  TempDir dir;
  mkproject::ProjectOptions options;
  // Gives System.ini a "FreeStage" of its own, so that the empty value checked below proves it was
  // dropped and not just absent.
  options.freeStage = true;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir, options));
  // 10 bytes of folder, 250 of name and 5 of extension make 265, over the 259 that the record can
  // hold.
  const std::string path = "data/stg4/" + std::string(250, 'x') + ".stg4";
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {path});
  EXPECT_EQ(run.rc, 0);
  std::string stored = path;
  // Makes the same change from slash to backslash as the start does, because the box and the log
  // show the converted path.
  for (char& c : stored) c = c == '/' ? '\\' : c;
  const std::string text = "「" + stored + "」の読み込みに失敗しました！";
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, text);
  EXPECT_NE(run.log.find(text), std::string::npos);
  EXPECT_TRUE(g_SystemIni.FreeStage().empty());
  EXPECT_EQ(g_GameManager.m_nScene, 0);
  EXPECT_EQ(g_bFreeStage, 0);
}

TEST(Startup, AStartFilePlaysItsNewestRevisionAsAStageFilePlay) {
  TempDir dir;
  mkproject::ProjectOptions options;
  // The demo gets revisions 1 and 7 of the stage. The command line below names revision 003, which
  // is not among them, and the newest one, 007, is played in its place.
  options.revisions = {1, 7};
  ASSERT_TRUE(kvtest::MakeProjectIn(dir, options));
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {"data/stg4/Test.stg4_003"});
  EXPECT_EQ(run.rc, 0);
  EXPECT_EQ(std::string(g_SystemIni.FreeStage()), "data\\stg4\\Test.stg4_007");
  EXPECT_EQ(g_bFreeStage, 1);
  EXPECT_EQ(g_bStageSelectPlay, 0);
  EXPECT_EQ(g_GameManager.m_nPlayMode, 2);
  EXPECT_EQ(g_GameManager.m_bRankingOn, 1);
  EXPECT_EQ(g_GameManager.m_nTitleChoice, 3);
  EXPECT_EQ(g_GameManager.m_nScene, 4);
  EXPECT_EQ(g_GameManager.m_nPrevScene, 0);
}

// The third row works by absence: hbt99.dat is left out, so if palette 99 were used as it stands,
// a box would report the missing table. No box means the number was brought into range first.
TEST(Startup, EightBitDrawingTakesTheBlendTableOfTheOptionsPalette) {
  struct Case {
    const char* what;
    int32_t palette;  // stored in Option.dat
    const char* missing;
    std::vector<std::string> boxes;
  } cases[] = {
      {"palette 7", 7, nullptr, {}},
      {"its table missing", 7, "bmp\\hbt\\hbt07.dat", {"bmp\\hbt\\hbt07.dat の読み込みに失敗！"}},
      {"a palette past the 24 is taken as the last", 99, "bmp\\hbt\\hbt99.dat", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    mkproject::ProjectOptions options;
    options.blendTables = true;
    if (c.missing) options.omit = {c.missing};
    ASSERT_TRUE(kvtest::MakeProjectIn(dir, options));
    kvtest::WriteText(dir.File("System.ini"), "Direct3D=0\r\nWindowMode=0\r\nBpp=8\r\nExit\r\n");
    {
      // The palette is read from the option file at start-up, so the file has to be in place
      // before the player runs.
      kvtest::ScopedChdir cwd(dir.path());
      os::CreateDirectory("user_data");
      cOptionData stored;
      stored.m_nPalette = c.palette;
      ASSERT_TRUE(stored.SaveFile(g_DataPaths[kPathOption]));
    }
    // The table is global and keeps the bytes of the row before. Without this, the row whose file
    // is missing would find palette 7's table from the first row and seem to have read it.
    std::fill(std::begin(g_BlendTable), std::end(g_BlendTable), BYTE(0));
    platform::HeadlessScript script;
    script.frames = 3;
    platform::HeadlessHost host(script);
    kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host);
    EXPECT_EQ(run.rc, 0);
    std::vector<std::string> texts;
    for (const auto& box : run.boxes) texts.push_back(box.text);
    EXPECT_EQ(texts, c.boxes);
    // Full screen presents the start-up's own fills too: count the frames run.
    if (c.boxes.empty()) {
      EXPECT_EQ(GameFramesRun(), 3u);
    }
    // The project's tables mix a colour with itself into that colour.
    const bool read =
        std::any_of(std::begin(g_BlendTable), std::end(g_BlendTable), [](BYTE b) { return b != 0; });
    // The table must be filled in exactly the rows without a box: a failed read leaves it all
    // zero.
    EXPECT_EQ(read, c.boxes.empty());
  }
}

// The words after the program name are joined with one blank and slashes become backslashes, so a
// path with a blank that was not quoted, "my" "stage.stg4", still becomes one name. No words give
// an empty path. The character ソ must come through whole, though its second byte in Shift-JIS is
// the code of the backslash.
TEST(Startup, TheCommandLineBecomesAStoredPath) {
  struct Case {
    std::vector<std::string> words;
    std::string stored;
  } cases[] = {
      {{}, ""},
      {{"data/stg4/a.stg4_001"}, "data\\stg4\\a.stg4_001"},
      {{"my", "stage.stg4"}, "my stage.stg4"},
      {{kvtest::U8(u8"data/ソ.stg4")}, "data\\ソ.stg4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"player"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must not grow or change from here until
    // the call.
    for (std::string& w : words) argv.push_back(w.data());
    EXPECT_EQ(StartFileFromArgs(int(argv.size()), argv.data()), c.stored);
  }
}

// Both calls come without a start in this test, so releasing must cope with things that were never
// made.
TEST(Startup, UnInitGameIsSafeWithoutAStartAndTwice) {
  UnInitGame();
  UnInitGame();
  EXPECT_EQ(g_bGraphicsReady, 0);
}

}  // namespace
