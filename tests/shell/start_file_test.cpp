// The start file through the whole player: the newest numbered version is
// the stage played, and a file without one is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/dialog_provider.h"
#include "play/stage_setup.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "scene/game_manager.h"
#include "shell/boot_dialog.h"
#include "shell/boot_settings.h"
#include "shell/init_game.h"
#include "shell/shell_fixture.h"
#include "shell/system_ini.h"

namespace {

using kvtest::TempDir;

TEST(StartFile, TheNewestVersionIsLoadedAndPlayed) {
  TempDir dir;
  mkproject::ProjectOptions options;
  options.revisions = {1, 7};
  ASSERT_TRUE(kvtest::MakeProjectIn(dir, options));
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {"data/stg4/Test.stg4_003"});
  EXPECT_EQ(run.rc, 0);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_NE(run.log.find("Start file : data\\stg4\\Test.stg4_007"), std::string::npos) << run.log;
  EXPECT_EQ(g_StageData.g_StagePath, "data\\stg4\\Test.stg4_007");
  EXPECT_EQ(g_SaveData.m_strStageKey, "data\\stg4\\Test.");
  EXPECT_EQ(g_SaveData.m_nLives, kUnlimitedLives);
  EXPECT_EQ(g_GameManager.m_nScene, kSceneGame);
}

TEST(StartFile, AFileWithoutANumberedVersionIsReported) {
  TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  kvtest::WriteText(dir.File("data/stg4/Plain.stg4"), "not numbered");
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {"data/stg4/Plain.stg4"});
  EXPECT_EQ(run.rc, 0);
  const std::string text = "ステージファイル data\\stg4\\Plain.stg4 の読み込みに失敗しました！";
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, text);
  EXPECT_NE(run.log.find(text), std::string::npos);
  EXPECT_TRUE(run.hashes.empty()) << "start-up fails: no frame is played";
}

// System.ini leaves the back end to the boot dialog. The answer of an
// earlier run in this process is forgotten, as in a new process.
void AskForTheBackEnd(const TempDir& dir) {
  g_BootSettings = cBootSettings();
  kvtest::WriteText(dir.File("System.ini"),
                    "Direct3D=2\r\nWindowMode=1\r\nBpp=0\r\nVSync=0\r\nShowFps=0\r\nExit\r\n");
}

TEST(BootQuestion, StartWritesTheAnswerAndThePlayerRunsOnIt) {
  TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  AskForTheBackEnd(dir);
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  host.dialogRecorder().QueueScript({ui::DialogStep::Click(kBootDirectDraw),
                                     ui::DialogStep::Click(kBootDontAsk), ui::DialogStep::Click(kBootStart)});
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {});
  EXPECT_EQ(run.rc, 0);
  EXPECT_TRUE(run.boxes.empty());
  ASSERT_EQ(host.dialogRecorder().records().size(), 1u);
  EXPECT_EQ(host.dialogRecorder().records()[0].result, 1);
  EXPECT_EQ(kvtest::ReadBytes(dir.File("user_data/Boot.dat")),
            (std::vector<unsigned char>{0xE8, 0x02, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(g_SystemIni.m_nDirect3D, 0) << "DirectDraw, as answered";
  EXPECT_FALSE(run.hashes.empty());
}

TEST(BootQuestion, CancelEndsStartUpWithoutAMessage) {
  TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  AskForTheBackEnd(dir);
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  host.dialogRecorder().QueueScript({ui::DialogStep::Click(kBootCancel)});
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {});
  EXPECT_EQ(run.rc, 0);
  ASSERT_EQ(host.dialogRecorder().records().size(), 1u) << run.log;
  EXPECT_EQ(host.dialogRecorder().records()[0].result, 0);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_TRUE(run.hashes.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("user_data/Boot.dat")));
}

// The player started for 20 frames on the flat stage of a project made in
// `dir` with the given size (0: the generator's own).
kvtest::PlayerRun PlayFlatStage(TempDir& dir, int32_t width, int32_t height) {
  mkproject::ProjectOptions options;
  options.flatStage = true;
  options.stageWidth = width;
  options.stageHeight = height;
  if (!kvtest::MakeProjectIn(dir, options)) {
    ADD_FAILURE() << "the project was not made";
    return {};
  }
  platform::HeadlessScript script;
  script.frames = 20;
  platform::HeadlessHost host(script);
  return kvtest::RunPlayerIn(dir, host, {"data/stg4/Test.stg4_001"});
}

}  // namespace

// A large stage the format holds (4100 x 240 cells: 8192 x 260 map cells) is
// played; before, a cap of the player's own closed it at once without a word.
TEST(StartFile, ALargeValidStageIsPlayed) {
  TempDir dir;
  const kvtest::PlayerRun run = PlayFlatStage(dir, 4100, 240);
  EXPECT_EQ(run.rc, 0);
  EXPECT_TRUE(run.boxes.empty()) << run.boxes.front().utf8Text;
  EXPECT_EQ(run.hashes.size(), 20u) << "the play ran to the frame limit";
  EXPECT_EQ(g_GameManager.m_nScene, kSceneGame);
  EXPECT_EQ(run.log.find("cannot be played"), std::string::npos) << run.log;
}

// A stage wider than a placed block's 16-bit cell reaches is damaged: the
// box says so before the close.
TEST(StartFile, AStageTheFormatCannotHoldIsRefusedWithABox) {
  TempDir dir;
  const kvtest::PlayerRun run = PlayFlatStage(dir, 40000, 0);
  EXPECT_EQ(run.rc, 0);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text.rfind(kStageSetupTooLarge, 0), 0u) << run.boxes[0].utf8Text;
  EXPECT_LT(run.hashes.size(), 20u) << "the program closed";
}

// A stage file copied from Windows keeps its Shift-JIS name ("テスト" is
// 83 65 83 58 83 67): those bytes on the command line are no UTF-8, and are
// taken as the stored name they are.
TEST(StartFile, AShiftJisNameOnTheCommandLineIsTakenAsItIs) {
  TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  const std::string name = "\x83\x65\x83\x58\x83\x67.stg4_001";
  std::filesystem::copy_file(dir.File("data/stg4/Test.stg4_001"), dir.File("data/stg4/" + name));
  platform::HeadlessScript script;
  script.frames = 2;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {"data/stg4/" + name});
  EXPECT_EQ(run.rc, 0);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_NE(run.log.find("Start file : data\\stg4\\" + name), std::string::npos) << run.log;
  EXPECT_EQ(g_GameManager.m_nScene, kSceneGame);
}

TEST(StartFile, BytesThatAreNeitherUtf8NorShiftJisGiveNoStartFile) {
  char a0[] = "player", a1[] = "data/\x80\xFF.stg4";
  char* argv[] = {a0, a1, nullptr};
  EXPECT_EQ(StartFileFromArgs(2, argv), "");
  char b1[] = "data/\x83\x65.stg4";
  char* argvB[] = {a0, b1, nullptr};
  EXPECT_EQ(StartFileFromArgs(2, argvB), "data\\\x83\x65.stg4");
  char c1[] = "data/Test.stg4";
  char* argvC[] = {a0, c1, nullptr};
  EXPECT_EQ(StartFileFromArgs(2, argvC), "data\\Test.stg4");
}

// The start: an Option.dat whose member count says 5 ended the player
// on its first frame at every start. Now the title runs on the defaults.
TEST(PlayerFiles, ADamagedOptionFileDoesNotEndTheGame) {
  TempDir dir;
  mkproject::ProjectOptions options;
  options.userData = true;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir, options));
  std::vector<unsigned char> bytes = kvtest::ReadBytes(dir.File("user_data/Option.dat"));
  ASSERT_EQ(bytes[4], 4);
  bytes[4] = 5;
  kvtest::WriteBytes(dir.File("user_data/Option.dat"), bytes);
  platform::HeadlessScript script;
  script.frames = 30;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(dir, host, {});
  EXPECT_EQ(run.rc, 0);
  EXPECT_EQ(run.hashes.size(), 30u) << run.log;
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_NE(run.log.find("user_data\\Option.dat : damaged"), std::string::npos) << run.log;
  EXPECT_EQ(kvtest::ReadBytes(dir.File("user_data/Option.dat.damaged")), bytes);
}
