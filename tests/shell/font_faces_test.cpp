// The fonts the player finds for the project's face, in the log, and the box
// when none of them has the Japanese glyphs. Each case runs the player in a
// fresh process (a death-test child) with a font configuration of its own:
// fontconfig reads its configuration once a process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/init_game.h"
#include "shell_fixture.h"

namespace {

using kvtest::TempDir;

// A configuration with only the given font files (none: no font at all).
std::string WriteFontConfig(const TempDir& dir, const std::vector<std::string>& fonts) {
  std::filesystem::create_directories(dir.File("fonts"));
  for (const std::string& f : fonts)
    std::filesystem::copy_file(f, dir.File("fonts/" + std::filesystem::path(f).filename().string()));
  const std::string fontDir = fonts.empty() ? "" : "<dir>" + dir.File("fonts") + "</dir>";
  kvtest::WriteText(dir.File("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig>" + fontDir + "<cachedir>" +
                                                dir.File("fontcache") + "</cachedir></fontconfig>\n");
  return dir.File("fonts.conf");
}

// Runs the player 5 frames at the title with FONTCONFIG_FILE set (empty: the
// machine's own), prints what it said, and ends the process.
[[noreturn]] void RunAndTell(const TempDir& project, const std::string& config) {
  if (!config.empty()) setenv("FONTCONFIG_FILE", config.c_str(), 1);
  platform::HeadlessScript script;
  script.frames = 5;
  platform::HeadlessHost host(script);
  kvtest::PlayerRun run = kvtest::RunPlayerIn(project, host);
  int fontBoxes = 0;
  for (const auto& box : run.boxes) fontBoxes += box.text == kNoJapaneseFontText;
  auto has = [&](const std::string& text) { return run.log.find(text) != std::string::npos ? 1 : 0; };
  std::fprintf(stderr, "frames=%zu boxes=%zu font-boxes=%d missed=%d matched=%d no-japanese=%d\n",
               run.hashes.size(), run.boxes.size(), fontBoxes, has("-> missed"), has(".ttf #0)"),
               has("no installed font has the Japanese glyphs"));
  std::fflush(stderr);
  std::_Exit(0);
}

class FontFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(kvtest::MakeProjectIn(project));
  }
  TempDir project, fonts;
};

TEST_F(FontFaces, TheMachinesJapaneseFontIsLoggedAndNoBoxShown) {
  EXPECT_EXIT(RunAndTell(project, ""), ::testing::ExitedWithCode(0),
              "frames=5 boxes=0 font-boxes=0 missed=[01] matched=1 no-japanese=0");
}

TEST_F(FontFaces, OnlyALatinFontSaysSoInABoxOnce) {
  const std::string latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(latin)) GTEST_SKIP() << "no " << latin;
  const std::string config = WriteFontConfig(fonts, {latin});
  EXPECT_EXIT(RunAndTell(project, config), ::testing::ExitedWithCode(0),
              "frames=5 boxes=1 font-boxes=1 missed=1 matched=1 no-japanese=1");
}

TEST_F(FontFaces, NoFontAtAllSaysSoInABoxOnce) {
  const std::string config = WriteFontConfig(fonts, {});
  EXPECT_EXIT(RunAndTell(project, config), ::testing::ExitedWithCode(0),
              "frames=5 boxes=1 font-boxes=1 missed=1 matched=0 no-japanese=1");
}

}  // namespace
