// The demo as a Windows machine hands it over (CR LF text, upper-case names,
// Shift-JIS names with a 0x5C trail byte, and all three) plays as the clean
// demo does: the harness gives the same trace on its stages for the same
// input, and the player starts and shows the same frames: from the title,
// straight into a stage named on its command line, through the world map into
// its first stage, and so again when only the pristine default\ copy is there.
#include "mkproject/windows_copy.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/input/virtual_keys.h"
#include "project/stage_data.h"
#include "shell_fixture.h"

extern char** environ;

namespace {

using mkproject::WindowsCopy;

struct Variant {
  const char* name;
  WindowsCopy copy;
};

const Variant kVariants[] = {
    {"CR LF text", {true, false, false}},
    {"upper-case names", {false, true, false}},
    {"0x5C trail bytes", {false, false, true}},
    {"all three", {true, true, true}},
};

// Runs, hold the run button and Right, and jumps now and then: through the
// slimes and the pit and onto the spikes of the first stage.
const char kInput[] =
    "10 down RIGHT\n10 down X\n"
    "40 press Z 8\n95 press Z 8\n140 press Z 8\n200 press Z 8\n260 press Z 8\n330 press Z 8\n";

std::string TestStage(const WindowsCopy& copy) {
  return mkproject::WindowsCopyName(mkproject::kTestStage, copy);
}

// The harness in `dir` on `stage`; its trace, empty when it failed.
std::string HarnessTrace(const kvtest::TempDir& dir, const std::string& stage) {
  kvtest::WriteText(dir.File("input.txt"), kInput);
  std::vector<std::string> words = {KV_PLAY_HARNESS, "--project",
                                    dir.path(),      "--stage",
                                    stage,           "--story",
                                    "--lives",       "3",
                                    "--frames",      "480",
                                    "--objects",     "--frame-hash",
                                    "--input",       dir.File("input.txt"),
                                    "--trace",       dir.File("run.trace")};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return "";
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  return kvtest::ReadText(dir.File("run.trace"));
}

TEST(WindowsCopy, TheStagesPlayAsTheCleanDemos) {
  const WindowsCopy clean;
  for (const char* stage : {mkproject::kTestStage, mkproject::kSecondStage}) {
    kvtest::TempDir cleanDir;
    ASSERT_TRUE(kvtest::MakeProjectIn(cleanDir));
    const std::string expected = HarnessTrace(cleanDir, stage);
    ASSERT_FALSE(expected.empty()) << stage;
    ASSERT_NE(expected.find("\nP "), std::string::npos) << "no frame hashes";
    for (const Variant& v : kVariants) {
      kvtest::TempDir dir;
      mkproject::ProjectOptions options;
      options.windows = v.copy;
      ASSERT_TRUE(kvtest::MakeProjectIn(dir, options)) << v.name;
      EXPECT_EQ(HarnessTrace(dir, mkproject::WindowsCopyName(stage, v.copy)), expected)
          << v.name << ", " << stage;
    }
  }
}

TEST(WindowsCopy, ThePlayerStartsAsOnTheCleanDemo) {
  using Key = platform::HeadlessScript::KeyEvent;
  auto tap = [](std::vector<Key>& keys, uint64_t frame, int key) {
    keys.push_back({frame, key, true});
    keys.push_back({frame + 2, key, false});
  };
  struct Start {
    const char* what;
    bool stage;             // the test stage named on the command line
    bool fromDefault;       // only default\ written: the player asks, then copies it
    std::vector<Key> keys;  // from the frame shown
  };
  // A new story, two cells east to the first stage, its prompt answered yes:
  // the world map names the stage.
  std::vector<Key> story;
  for (auto [frame, key] : {std::pair{40, 'Z'}, {90, VK_RIGHT}, {100, VK_RIGHT}, {130, VK_UP}, {140, 'Z'}})
    tap(story, uint64_t(frame), key);
  const std::vector<Start> starts = {{"title", false, false, {}},
                                     {"stage", true, false, {{20, VK_RIGHT, true}}},
                                     {"story", false, false, story},
                                     {"story from default", false, true, story}};
  for (const Start& start : starts) {
    // Each run in a child process of its own, as the player runs once per
    // process: its menus keep their animation state in globals from one run
    // to the next.
    auto run = [&](const WindowsCopy& copy) {
      kvtest::TempDir dir;
      mkproject::ProjectOptions options;
      options.windows = copy;
      if (start.fromDefault) options.root = "default";
      EXPECT_TRUE(kvtest::MakeProjectIn(dir, options));
      const std::string result = dir.File("result.txt");
      const pid_t pid = fork();
      if (pid == 0) {
        platform::HeadlessScript script;
        script.frames = 240;
        script.keys = start.keys;
        platform::HeadlessHost host(script);
        if (start.fromDefault) host.boxes().QueueAnswer(IDYES);
        std::vector<std::string> args;
        if (start.stage) args.push_back(mkproject::StageRevisionPath(TestStage(copy), 1));
        const kvtest::PlayerRun played = kvtest::RunPlayerIn(dir, host, args);
        std::string text = std::to_string(played.rc) + " " + std::to_string(played.boxes.size()) + " " +
                           g_StageData.g_StagePath + "\n";
        for (uint64_t h : played.hashes) text += std::to_string(h) + "\n";
        kvtest::WriteText(result, text);
        _exit(0);
      }
      int status = 0;
      EXPECT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run crashed: " << status;
      return kvtest::ReadText(result);
    };
    // The result's first line: exit code, boxes shown, the stage played.
    const std::string stagePlayed = start.what == std::string("title")
                                        ? std::string()
                                        : mkproject::StageRevisionPath(mkproject::kTestStage, 1);
    const std::string boxes = start.fromDefault ? "1 " : "0 ";
    const std::string expected = run({});
    ASSERT_EQ(expected.substr(0, expected.find('\n')), "0 " + boxes + stagePlayed) << start.what;
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 241) << start.what;
    for (const Variant& v : kVariants) {
      const std::string got = run(v.copy);
      const std::string stage = stagePlayed.empty() ? "" : mkproject::WindowsCopyName(stagePlayed, v.copy);
      EXPECT_EQ(got.substr(0, got.find('\n')), "0 " + boxes + stage) << v.name << ", " << start.what;
      EXPECT_TRUE(got.substr(got.find('\n')) == expected.substr(expected.find('\n')))
          << v.name << ", " << start.what << ": other frames";
    }
  }
}

// What the switches leave on disk: the names, the line ends, the renamed
// files and no file under its old name.
TEST(WindowsCopy, TheSwitchesShapeTheFiles) {
  kvtest::TempDir dir;
  mkproject::ProjectOptions options;
  std::string folder, error;
  ASSERT_TRUE(mkproject::ParseProjectOptions(
      {dir.path(), "--crlf", "--upper-case-names", "--sjis-5c-names", "--free-stage"}, &options, &folder,
      &error))
      << error;
  ASSERT_TRUE(options.windows.crlf && options.windows.upperCaseNames && options.windows.sjis5cNames);
  ASSERT_TRUE(kvtest::MakeProjectIn(dir, options));
  const std::string ini = kvtest::ReadText(dir.File("SYSTEM.INI"));
  ASSERT_FALSE(ini.empty());
  for (size_t i = ini.find('\n'); i != std::string::npos; i = ini.find('\n', i + 1))
    EXPECT_EQ(ini[i - 1], '\r') << "a bare line end at " << i;
  EXPECT_NE(ini.find("FreeStage=" + std::string(mkproject::kSjisTestStage) + "\r\n"), std::string::npos);
  // On disk the names are UTF-8; the stage's ends in 表 right before the dot.
  EXPECT_FALSE(kvtest::ReadBytes(dir.File(kvtest::U8(u8"DATA/STG4/草原表.STG4_001"))).empty());
  EXPECT_FALSE(kvtest::ReadBytes(dir.File(kvtest::U8(u8"DATA/STG4/ソ丘.STG4_001"))).empty());
  EXPECT_FALSE(kvtest::ReadBytes(dir.File(kvtest::U8(u8"BMP/EFFECT/予.BMP"))).empty());
  EXPECT_TRUE(kvtest::ReadBytes(dir.File("DATA/STG4/TEST.STG4_001")).empty());
  EXPECT_TRUE(kvtest::ReadBytes(dir.File("data/stg4/Test.stg4_001")).empty());
  EXPECT_TRUE(kvtest::ReadBytes(dir.File("BMP/EFFECT/BURST.BMP")).empty());
}

}  // namespace
