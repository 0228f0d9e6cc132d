// The title and options scenes in the demo project, played on the headless
// host from scripted keys: the menus move, the options change and are kept
// in Option.dat, each scene is made afresh on entry, a refused choice plays
// its sound and the quit item ends the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "mkproject/indexed_picture.h"
#include "mkproject/project_art.h"
#include "mkproject/project_sounds.h"
#include "platform/input/virtual_keys.h"
#include "platform/sound/sound_effects.h"
#include "project/data_paths.h"
#include "project/option_data.h"
#include "project/save_data.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/menus/option_scene.h"
#include "shell/menus/title_scene.h"
#include "shell/requests.h"
#include "shell/scene_factory.h"
#include "shell/shell_fixture.h"
#include "support/empty_scene.h"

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
  // Whether the music player was set up at each menu music request.
  bool MusicReady() override {
    const bool ready = cRequestSinks::MusicReady();
    std::lock_guard<std::mutex> lock(m_);
    ready_.push_back(ready ? 1 : 0);
    return ready;
  }
  std::vector<int> Sounds() {
    std::lock_guard<std::mutex> lock(m_);
    return sounds_;
  }
  std::vector<int> MusicReadiness() {
    std::lock_guard<std::mutex> lock(m_);
    return ready_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_);
    sounds_.clear();
    ready_.clear();
  }

 private:
  std::mutex m_;
  std::vector<int> sounds_;
  std::vector<int> ready_;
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
    // The options a run starts from when the project has no Option.dat.
    g_OptionData.SetDefaults();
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

  // The project settings changed after the project was made (the writers
  // left them in g_SystemData).
  void RewriteSettings(const std::function<void(cSystemData&)>& change) {
    change(g_SystemData);
    kvtest::ScopedChdir cwd(dir_.path());
    ASSERT_TRUE(g_SystemData.SaveFile("data\\System.dat"));
  }

  kvtest::TempDir dir_;
  SoundRecorder sounds_;
};

// The title menu of the demo project, cursor on the first item.
constexpr uint64_t kTitleMenuFrame = 0x6364d89a2feffb17;

TEST(OptionValues, WrapAtEitherEnd) {
  struct Case {
    int32_t value, max, wrapped;
  } cases[] = {
      {11, 10, 0}, {-1, 10, 10}, {24, 23, 0}, {-1, 23, 23}, {2, 1, 0}, {-1, 1, 1}, {4, 3, 0}, {5, 10, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrapOptionValue(c.value, 0, c.max), c.wrapped) << c.value << " of " << c.max;
}

TEST(OptionValues, TextsBesideTheItems) {
  const std::vector<std::string> savedLabels = g_SystemData.m_RankingModeTexts;
  g_SystemData.m_RankingModeTexts = {"mode zero", "", "mode two"};
  cOptionData o;
  o.m_nPalette = 12;
  o.m_nVolume = 0;
  o.m_strRankingName = "abc";
  EXPECT_EQ(OptionValueText(o, kOptionPalette), "12");
  EXPECT_EQ(OptionValueText(o, kOptionVolume), "0");
  EXPECT_EQ(OptionValueText(o, kOptionMusic), "ON");
  o.m_bMusic = 0;
  EXPECT_EQ(OptionValueText(o, kOptionMusic), "OFF");
  EXPECT_EQ(OptionValueText(o, kOptionRankingMode), "mode zero");
  o.m_nRankingMode = 1;
  EXPECT_EQ(OptionValueText(o, kOptionRankingMode), "");
  o.m_nRankingMode = 3;  // no label for it
  EXPECT_EQ(OptionValueText(o, kOptionRankingMode), "");
  EXPECT_EQ(OptionValueText(o, kOptionName), "abc");
  EXPECT_EQ(OptionValueText(o, kOptionBack), "");
  g_SystemData.m_RankingModeTexts = savedLabels;
}

TEST(TitleMenuLayout, PictureOrTextMenu) {
  EXPECT_EQ(TitleMenuX(true, 256), 160);
  EXPECT_EQ(TitlePictureMenuSize(256, 3).width, 288);
  EXPECT_EQ(TitlePictureMenuSize(256, 3).height, 98);
  EXPECT_EQ(TitleMenuX(false, 256), 192);
  const std::vector<cMenuItemData> saved = g_SystemData.m_TitleMenu;
  g_SystemData.m_TitleMenu.assign(7, cMenuItemData());
  g_SystemData.m_TitleMenu[0].m_strLabel = "ab";
  g_SystemData.m_TitleMenu[6].m_strLabel =
      "\x82\xa0\x82\xa2\x82\xa4x";  // three double-byte characters and one
  const cTitleMenuSize size = TitleTextMenuSize({0, 6});
  EXPECT_EQ(size.width, 4 * 32 + 34);
  EXPECT_EQ(size.height, 2 * 32 + 2);
  g_SystemData.m_TitleMenu = saved;
}

// A volume change reaches every copy of every loaded sound at once.
TEST(OptionChange, VolumeReachesEveryCopyOfEverySound) {
  kvtest::TempDir dir;
  kvtest::ScopedChdir cwd(dir.path());
  const std::vector<uint8_t> wave = mkproject::EncodeWav8(std::vector<uint8_t>(64, 128));
  kvtest::WriteBytes(dir.File("tone.wav"), std::vector<unsigned char>(wave.begin(), wave.end()));
  ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
  std::vector<DSSOUNDDATA> sounds(3);
  std::vector<cSoundEntry> defs(3);
  for (size_t i = 0; i < defs.size(); ++i) {
    std::snprintf(defs[i].szFileName, sizeof defs[i].szFileName, "tone.wav");
    defs[i].nBufferCount = int32_t(i + 1);
  }
  ASSERT_TRUE(DS_LoadAllSounds(&sounds, &defs, SoundVolumeForLevel(7)));
  cOptionData o;
  const auto volumes = [&] {
    std::vector<LONG> v;
    for (DSSOUNDDATA& s : sounds)
      for (size_t c = 0; c < s.lpBuffers.size(); ++c) v.push_back(DS_GetVolume(&s, int32_t(c)));
    return v;
  };
  ASSERT_EQ(volumes().size(), 6u);
  for (auto [level, volume] : {std::pair{0, -10000L}, std::pair{10, 0L}, std::pair{4, -800L}}) {
    o.m_nVolume = level;
    ApplyOptionChange(kOptionVolume, o);
    EXPECT_EQ(volumes(), std::vector<LONG>(6, volume)) << level;
  }
  DS_UnInit();
}

// Frames enough for a scene's fade-out, the switch and the next fade-in.
constexpr uint64_t kSceneChange = 40;

TEST_F(TitleOptionsRun, TitleOptionsTitleContinueQuit) {
  KeyScript keys;
  const uint64_t titleShown = keys.Wait(kSceneChange) - 1;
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
  EXPECT_NE(run.hashes[titleShown], run.hashes[titleOnOptions]);
  // The title menu drawn by the software back end, glyphs from the built-in
  // pattern (re-bless when the title screen is meant to change).
  EXPECT_EQ(run.hashes[titleShown], kTitleMenuFrame) << std::hex << run.hashes[titleShown];
}

// Z on a slot: an empty one is refused and the list stays; one listed as
// used whose file cannot be read now is refused the same way, after the
// loader's message; a readable one continues the story on the world map.
TEST_F(TitleOptionsRun, ContinueTakesOnlyASlotThatReads) {
  {
    kvtest::ScopedChdir cwd(dir_.path());
    std::filesystem::create_directories("user_data/story");
    cSaveData saved;
    saved.ResetProgress();
    saved.m_nTotalScore = 4321;
    ASSERT_TRUE(saved.SaveToSlot(2));
    kvtest::WriteText("user_data/story/Story02.dat", "damaged");
  }
  KeyScript keys;
  keys.Wait(kSceneChange);
  keys.Tap(VK_DOWN);
  keys.Tap('Z');  // continue
  keys.Wait(4);
  keys.Tap('Z');  // slot 1: empty
  keys.Tap(VK_DOWN);
  keys.Tap('Z');  // slot 2: damaged, so read as an empty slot
  keys.Tap(VK_DOWN);
  keys.Tap('Z');  // slot 3: read
  const uint64_t limit = keys.Wait(kSceneChange);
  g_SaveData.ResetProgress();

  kvtest::PlayerRun run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_EQ(run.hashes.size(), limit);
  EXPECT_EQ(sounds_.Sounds(), (std::vector<int>{1, 3, 3, 1}));
  // The player's own file that cannot be read is as if absent: no box, a
  // log line, the file kept aside.
  EXPECT_TRUE(run.boxes.empty()) << run.boxes.front().utf8Text;
  EXPECT_NE(run.log.find("user_data\\story\\Story02.dat : damaged"), std::string::npos) << run.log;
  EXPECT_EQ(kvtest::ReadText(dir_.File("user_data/story/Story02.dat.damaged")), "damaged");
  EXPECT_EQ(g_SaveData.m_nTotalScore, 4321);
  EXPECT_EQ(g_GameManager.m_nScene, kSceneWorldMap);
  EXPECT_EQ(g_GameManager.m_nPrevScene, kSceneTitle);
  EXPECT_EQ(g_GameManager.m_nPlayMode, 0);
  EXPECT_EQ(g_GameManager.m_nTitleChoice, kTitleContinue);
}

// A menu of new story and quit only: two rows that wrap (up from the first
// row is quit). With no item enabled one row starts a new story.
TEST_F(TitleOptionsRun, TheMenuHoldsTheEnabledItemsOnly) {
  RewriteSettings([](cSystemData& s) {
    for (size_t i = 0; i < s.m_TitleMenu.size(); ++i)
      s.m_TitleMenu[i].m_bEnabled = (i == 0 || i == 6) ? 1 : 0;
  });
  KeyScript quit;
  quit.Wait(kSceneChange);
  quit.Tap(VK_UP);
  quit.Tap('Z');
  const uint64_t limit = quit.Wait(200);
  kvtest::PlayerRun run = Run(quit, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_LT(run.hashes.size(), limit - 100);
  EXPECT_EQ(g_GameManager.m_nTitleChoice, kTitleQuit);

  RewriteSettings([](cSystemData& s) {
    for (cMenuItemData& item : s.m_TitleMenu) item.m_bEnabled = 0;
  });
  KeyScript story;
  story.Wait(kSceneChange);
  story.Tap(VK_DOWN);
  story.Tap('Z');
  const uint64_t storyLimit = story.Wait(kSceneChange);
  run = Run(story, storyLimit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_EQ(run.hashes.size(), storyLimit);
  EXPECT_EQ(g_GameManager.m_nScene, kSceneWorldMap);
  EXPECT_EQ(g_GameManager.m_nTitleChoice, kTitleNewStory);
  EXPECT_EQ(g_GameManager.m_nPlayMode, 0);
  // The story's lives: the new story was started.
  const int32_t lives = g_SystemData.m_UnlimitedLives.at(0) ? 999999 : g_SystemData.m_Lives.at(0);
  EXPECT_EQ(g_SaveData.m_nStartLives, lives);
}

// Music switched off in the options is released on leaving, so the title
// finds no player; switched on again it is set up before the title asks.
// The file is written on every leave, changed or not.
TEST_F(TitleOptionsRun, MusicFollowsTheOptionWhenTheOptionsAreLeft) {
  const auto toggleMusicAndLeave = [] {
    KeyScript keys;
    keys.Wait(kSceneChange);
    keys.Tap(VK_UP, 2);  // the options item
    keys.Tap('Z');
    keys.Wait(kSceneChange);
    keys.Tap(VK_DOWN);  // music
    keys.Tap('Z');
    keys.Tap(VK_UP);  // past ON back to OFF, or OFF to ON
    keys.Tap('Z');
    keys.Tap(VK_DOWN, 4);  // back to the title
    keys.Tap('Z');
    return keys;
  };
  const KeyScript keys = toggleMusicAndLeave();
  const uint64_t limit = keys.Now() + kSceneChange;

  kvtest::PlayerRun run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_EQ(sounds_.MusicReadiness(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(StoredOptions().m_bMusic, 0);
  EXPECT_EQ(g_GameManager.m_nScene, kSceneTitle);

  sounds_.Clear();
  run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_EQ(sounds_.MusicReadiness(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(StoredOptions().m_bMusic, 1);

  // Leaving without a change writes the file all the same.
  {
    kvtest::ScopedChdir cwd(dir_.path());
    std::remove("user_data/Option.dat");
  }
  KeyScript plain;
  plain.Wait(kSceneChange);
  plain.Tap(VK_UP, 2);
  plain.Tap('Z');
  plain.Wait(kSceneChange);
  plain.Tap('X');
  run = Run(plain, plain.Now() + kSceneChange);
  ASSERT_EQ(run.rc, 0) << run.log;
  const cOptionData stored = StoredOptions();
  EXPECT_EQ(stored.m_nVolume, 7);
  EXPECT_EQ(stored.m_bMusic, 1);
}

// A stage file or a replay not chosen (the file dialogs cancelled) leaves
// the menu as it was; the quit item still ends the run after them.
TEST_F(TitleOptionsRun, ChoicesThatStartNothingLeaveTheMenu) {
  KeyScript keys;
  keys.Wait(kSceneChange);
  keys.Tap(VK_DOWN, 3);
  keys.Tap('Z');  // a stage file
  keys.Wait(4);
  keys.Tap(VK_DOWN);
  keys.Tap('Z');  // a replay
  keys.Wait(4);
  keys.Tap(VK_DOWN, 2);
  keys.Tap('Z');  // quit
  const uint64_t limit = keys.Wait(200);
  kvtest::PlayerRun run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_LT(run.hashes.size(), limit - 100);
  EXPECT_EQ(sounds_.Sounds(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(g_nTitlesMade, 1);
  EXPECT_EQ(g_GameManager.m_nScene, kSceneTitle);
}

// The challenge item without a challenge file: a clean progress with one
// zeroed record per challenge stage, then the stage select.
TEST_F(TitleOptionsRun, TheChallengeStartsCleanWithoutItsFile) {
  KeyScript keys;
  keys.Wait(kSceneChange);
  keys.Tap(VK_DOWN, 2);
  keys.Tap('Z');
  const uint64_t limit = keys.Wait(kSceneChange);
  g_SaveData.m_Challenges.assign(5, cSaveIntPair{});
  g_SaveData.m_Challenges[0].m_bCleared = 1;
  kvtest::PlayerRun run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_EQ(g_GameManager.m_nScene, kSceneStageSelect);
  EXPECT_EQ(g_GameManager.m_nPlayMode, 1);
  ASSERT_EQ(g_SaveData.m_Challenges.size(), size_t(g_SystemData.m_nChallengeCount));
  for (const cSaveIntPair& c : g_SaveData.m_Challenges) {
    EXPECT_EQ(c.m_bCleared, 0);
    EXPECT_EQ(c.m_nBest, 0);
  }
}

// Editing a value and cancelling puts the old value back; the name item asks
// the main window for the name entry and the menu stays.
TEST_F(TitleOptionsRun, CancelledEditsKeepTheOldValue) {
  KeyScript keys;
  keys.Wait(kSceneChange);
  keys.Tap(VK_UP, 2);
  keys.Tap('Z');
  keys.Wait(kSceneChange);
  keys.Tap(VK_DOWN, 2);  // volume
  keys.Tap('Z');
  keys.Tap(VK_UP, 2);
  keys.Tap('X');
  keys.Tap(VK_DOWN, 2);  // name
  keys.Tap('Z');
  keys.Wait(4);
  keys.Tap('X');
  const uint64_t limit = keys.Wait(kSceneChange);
  kvtest::PlayerRun run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  EXPECT_EQ(g_GameManager.m_nScene, kSceneTitle);
  EXPECT_EQ(g_GameManager.m_nPrevScene, kSceneOption);
  EXPECT_EQ(sounds_.Sounds(), (std::vector<int>{1, 1, 2, 1, 2}));
  EXPECT_EQ(StoredOptions().m_nVolume, 7);
}

// Options stored out of their ranges are brought back inside before the
// options scene steps them: volume 50 is 10, so one step down is 9.
TEST_F(TitleOptionsRun, StoredOptionsOutOfRangeAreTakenAsTheirEnds) {
  {
    kvtest::ScopedChdir cwd(dir_.path());
    std::filesystem::create_directories("user_data");
    cOptionData wild;
    wild.m_nVolume = 50;
    wild.m_nPalette = -4;
    ASSERT_TRUE(wild.SaveOptions(g_DataPaths[kPathOption]));
  }
  KeyScript keys;
  keys.Wait(kSceneChange);
  keys.Tap(VK_UP, 2);
  keys.Tap('Z');
  keys.Wait(kSceneChange);
  keys.Tap(VK_DOWN, 2);  // volume
  keys.Tap('Z');
  keys.Tap(VK_DOWN);
  keys.Tap('Z');
  keys.Tap('X');
  const uint64_t limit = keys.Wait(kSceneChange);
  kvtest::PlayerRun run = Run(keys, limit);
  ASSERT_EQ(run.rc, 0) << run.log;
  const cOptionData stored = StoredOptions();
  EXPECT_EQ(stored.m_nVolume, 9);
  EXPECT_EQ(stored.m_nPalette, 0);
}

// A project drawing its title menu from "bmp\GameMode.bmp" shows the
// picture's rows, not the labels.
TEST_F(TitleOptionsRun, ThePictureMenuShowsThePicturesRows) {
  KeyScript keys;
  const uint64_t shown = keys.Wait(kSceneChange) - 1;
  kvtest::PlayerRun text = Run(keys, shown + 1);
  ASSERT_EQ(text.rc, 0) << text.log;
  {
    kvtest::ScopedChdir cwd(dir_.path());
    mkproject::IndexedPicture rows(256, 7 * 32, 0);
    for (int i = 0; i < 7; ++i) rows.Text(8, i * 32 + 8, "ITEM " + std::to_string(i), 15, 2);
    ASSERT_TRUE(mkproject::WriteBmp8("bmp\\GameMode.bmp", rows, mkproject::MakeProjectPalette()));
  }
  ASSERT_TRUE(g_SystemData.m_bCentreTitleMenu);
  kvtest::PlayerRun picture = Run(keys, shown + 1);
  ASSERT_EQ(picture.rc, 0) << picture.log;
  ASSERT_EQ(picture.hashes.size(), shown + 1);
  ASSERT_EQ(text.hashes.size(), shown + 1);
  EXPECT_NE(picture.hashes[shown], text.hashes[shown]);
  // Not asked for: the labels again.
  RewriteSettings([](cSystemData& s) { s.m_bCentreTitleMenu = 0; });
  kvtest::PlayerRun unasked = Run(keys, shown + 1);
  ASSERT_EQ(unasked.rc, 0) << unasked.log;
  EXPECT_EQ(unasked.hashes.back(), text.hashes[shown]);
}

}  // namespace
