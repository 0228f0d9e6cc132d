// The title and options scenes in the demo project, played on the headless
// host from scripted keys: the menus move, the options change and are kept
// in Option.dat, each scene is made afresh on entry, a refused choice plays
// its sound and the quit item ends the run.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/input/virtual_keys.h"
#include "project/data_paths.h"
#include "project/option_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/menus/option_scene.h"
#include "shell/menus/title_scene.h"
#include "shell/requests.h"
#include "shell/scene_factory.h"
#include "shell/shell_fixture.h"

namespace {

// Keys pressed one at a time: each held 3 frames, the next 8 frames later.
class KeyScript {
 public:
  uint64_t Tap(int vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      keys_.push_back({frame_, vk, true});
      keys_.push_back({frame_ + 3, vk, false});
      frame_ += 8;
    }
    return frame_;
  }
  uint64_t Wait(uint64_t frames) { return frame_ += frames; }
  uint64_t Now() const { return frame_; }
  platform::HeadlessScript Script(uint64_t limit) const {
    platform::HeadlessScript script;
    script.frames = limit;
    script.keys = keys_;
    return script;
  }

 private:
  uint64_t frame_ = 0;
  std::vector<platform::HeadlessScript::KeyEvent> keys_;
};

// The system sounds asked of the main window, in order; music goes on as
// usual.
class SoundRecorder : public cRequestSinks {
 public:
  void PlaySound(size_t index) override {
    std::lock_guard<std::mutex> lock(m_);
    sounds_.push_back(int(index));
  }
  std::vector<int> Sounds() {
    std::lock_guard<std::mutex> lock(m_);
    return sounds_;
  }

 private:
  std::mutex m_;
  std::vector<int> sounds_;
};

// Counts the title and options objects the scene manager makes.
int g_nTitlesMade = 0;
int g_nOptionsMade = 0;
cSceneBase* CountingMaker(int scene) {
  if (scene == kSceneTitle) {
    ++g_nTitlesMade;
    return new cTitleScene();
  }
  if (scene == kSceneOption) {
    ++g_nOptionsMade;
    return new cOptionScene();
  }
  return new cEmptyScene(scene);
}

class TitleOptionsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kvtest::MakeProjectIn(dir_));
    SetRequestSinks(&sounds_);
    g_nTitlesMade = g_nOptionsMade = 0;
    SetSceneMakerForTests(CountingMaker);
  }
  void TearDown() override {
    SetSceneMakerForTests(nullptr);
    SetRequestSinks(nullptr);
  }
  kvtest::PlayerRun Run(const KeyScript& keys, uint64_t limit) {
    platform::HeadlessHost host(keys.Script(limit));
    return kvtest::RunPlayerIn(dir_, host);
  }
  cOptionData StoredOptions() {
    kvtest::ScopedChdir cwd(dir_.path());
    cOptionData stored;
    stored.m_nPalette = stored.m_nVolume = -1;
    EXPECT_TRUE(stored.LoadOptions(g_DataPaths[kPathOption]));
    return stored;
  }

  kvtest::TempDir dir_;
  SoundRecorder sounds_;
};

// Frames enough for a scene's fade-out, the switch and the next fade-in.
constexpr uint64_t kSceneChange = 40;

TEST_F(TitleOptionsRun, TitleOptionsTitleContinueQuit) {
  KeyScript keys;
  keys.Wait(kSceneChange);
  keys.Tap(VK_DOWN, 5);  // the options item
  const uint64_t titleOnOptions = keys.Wait(4) - 1;
  keys.Tap('Z');
  keys.Wait(kSceneChange);
  const uint64_t optionsShown = keys.Now() - 1;
  // The palette: 0 -> 1, kept.
  keys.Tap('Z');
  keys.Tap(VK_UP);
  keys.Tap('Z');
  // The volume: 7 -> 8, kept.
  keys.Tap(VK_DOWN, 2);
  keys.Tap('Z');
  keys.Tap(VK_UP);
  keys.Tap('Z');
  // Leaving with X.
  keys.Tap('X');
  keys.Wait(kSceneChange);
  const uint64_t titleAgain = keys.Now() - 1;
  // Continue, then an empty slot, then back.
  keys.Tap(VK_UP, 4);
  keys.Tap('Z');
  keys.Wait(4);
  keys.Tap('Z');
  keys.Tap('X');
  keys.Wait(4);
  // Quit.
  keys.Tap(VK_DOWN, 5);
  keys.Tap('Z');
  const uint64_t limit = keys.Wait(200);

  kvtest::PlayerRun run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  // The quit item closed the player long before the frame limit.
  EXPECT_LT(run.hashes.size(), limit - 100) << run.log;
  ASSERT_GT(run.hashes.size(), titleAgain);
  EXPECT_EQ(run.log.find("err V["), std::string::npos) << run.log;

  // Decide, then in the options: decide, decide (palette), decide, decide
  // (volume), cancel; on the title: decide (continue), refused (empty slot),
  // cancel (back to the menu), decide (quit).
  EXPECT_EQ(sounds_.Sounds(), (std::vector<int>{1, 1, 1, 1, 1, 2, 1, 3, 2, 1}));

  const cOptionData stored = StoredOptions();
  EXPECT_EQ(stored.m_nPalette, 1);
  EXPECT_EQ(stored.m_nVolume, 8);
  EXPECT_EQ(stored.m_bMusic, 1);
  EXPECT_EQ(stored.m_nRankingMode, 0);

  // A second title object after the options, whose cursor starts again on
  // the item chosen last: the same picture as before the options.
  EXPECT_EQ(g_nTitlesMade, 2);
  EXPECT_EQ(g_nOptionsMade, 1);
  EXPECT_EQ(run.hashes[titleAgain], run.hashes[titleOnOptions]);
  EXPECT_NE(run.hashes[optionsShown], run.hashes[titleOnOptions]);
}

}  // namespace
