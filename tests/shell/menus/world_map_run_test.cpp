// The world map, its menu and the stage select run by the player on the
// headless host over a generated project with a 6 x 5 map. A driver feeds
// the menu input record one press at a time, each once the scene has
// reached the step the press is meant for, and checks the state after it.
// Scene 0 starts the play as the title would; scene 4 stands in for the
// game play and ends the stage with a give-up or a clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "os/messages.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"
#include "platform/host/headless_host.h"
#include "platform/input/input_state.h"
#include "project/ranking_data.h"
#include "project/save_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "project/system_data.h"
#include "project/world_map_data.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/menus/menu_cursor.h"
#include "shell/menus/menu_services.h"
#include "shell/menus/stage_select_scene.h"
#include "shell/menus/world_map_menu_scene.h"
#include "shell/menus/world_map_scene.h"
#include "shell/run_player.h"
#include "shell/scene_factory.h"
#include "support/empty_scene.h"
#include "support/temp_dir.h"

namespace {

constexpr int kAnyStep = -2;
constexpr uint16_t Z = kMenuButtonDecide, X = kMenuButtonCancel;
constexpr uint16_t L = kDirLeft, R = kDirRight, U = kDirUp, D = kDirDown;

struct Action {
  int scene;
  int step;  // the scene's step when the press is given, or kAnyStep
  uint16_t dir;
  uint16_t buttons;
  std::function<void(cSceneBase*)> check;  // after the scene's frame
};

// What a stand-in game play does when it has run a few frames.
enum class Outcome { kGiveUp, kClear };

struct DriverRun {
  std::vector<Action> actions;
  size_t next = 0;
  int quiet = 0;  // frames without input between presses
  bool closed = false;
  std::vector<int> sounds;
  std::vector<std::string> loads;
  std::vector<Outcome> outcomes;
  int games = 0;
  int startScene = kSceneWorldMap;
  std::function<void()> start;
};
DriverRun* g_Run = nullptr;

void Before(int scene, int step) {
  cInputState& in = g_InputRecords[0];
  in.m_wDirection = 0;
  in.m_wButtons = 0;
  DriverRun& r = *g_Run;
  if (r.quiet > 0) {
    --r.quiet;
    return;
  }
  if (r.next >= r.actions.size()) return;
  const Action& a = r.actions[r.next];
  if (a.scene != scene || (a.step != kAnyStep && a.step != step)) return;
  in.m_wDirection = a.dir;
  in.m_wButtons = a.buttons;
  r.quiet = -1;  // fired this frame
}

void After(cSceneBase* scene) {
  DriverRun& r = *g_Run;
  if (r.quiet != -1) return;
  const size_t done = r.next++;
  SCOPED_TRACE(testing::Message() << "action " << done);
  if (r.actions[done].check) r.actions[done].check(scene);
  r.quiet = 3;
  if (r.next == r.actions.size() && !r.closed) {
    r.closed = true;
    PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
  }
}

template <class Scene>
class Driven : public Scene {
 public:
  explicit Driven(int id) : id_(id) {}
  void Frame() override {
    Before(id_, this->m_nStep);
    Scene::Frame();
    After(this);
  }

 private:
  int id_;
};

// Scene 0: the title's start of a play, once.
class StartScene : public cSceneBase {
 public:
  void Frame() override {
    Before(kSceneTitle, m_nStep);
    if (m_nStep == -1) {
      m_nStep = 0;
      if (!g_Run->closed && g_Run->start) {
        g_Run->start();
        g_Run->start = nullptr;
        g_GameManager.m_nPrevScene = kSceneTitle;
        g_GameManager.m_nScene = g_Run->startScene;
      }
    }
    After(this);
  }
};

// Scene 4: a few frames, then the outcome the run asks for.
class FakeGameScene : public cSceneBase {
 public:
  void Frame() override {
    Before(kSceneGame, kAnyStep);
    if (m_nStep == -1) {
      m_nStep = 0;
      index_ = g_Run->games++;
    }
    After(this);
    if (++frames_ < 6) return;
    const Outcome outcome = static_cast<size_t>(index_) < g_Run->outcomes.size()
                                ? g_Run->outcomes[static_cast<size_t>(index_)]
                                : Outcome::kGiveUp;
    const int back = g_GameManager.m_nPlayMode == 1 ? kSceneStageSelect : kSceneWorldMap;
    if (outcome == Outcome::kGiveUp) {
      g_SaveData.m_bBackToEntry = 1;
    } else if (back == kSceneWorldMap) {
      g_SaveData.m_Switches[static_cast<size_t>(g_SaveData.m_nStage)] = 1;
    } else {
      cSaveIntPair& record = g_SaveData.m_Challenges[static_cast<size_t>(g_SaveData.m_nStage - 1)];
      record.m_bCleared = 1;
      record.m_nBest = 4321;
    }
    g_GameManager.m_nPrevScene = kSceneGame;
    g_GameManager.m_nScene = back;
  }

 private:
  int frames_ = 0;
  int index_ = 0;
};

cSceneBase* MakeScene(int id) {
  switch (id) {
    case kSceneTitle:
      return new StartScene();
    case kSceneWorldMap:
      return new Driven<cWorldMapScene>(id);
    case kSceneWorldMapMenu:
      return new Driven<cWorldMapMenuScene>(id);
    case kSceneStageSelect:
      return new Driven<cStageSelectScene>(id);
    case kSceneGame:
      return new FakeGameScene();
    default:
      return new cEmptyScene(id);
  }
}

cSaveTime FixedTime() {
  cSaveTime t;
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 19;
  t.wHour = 7;
  t.wMinute = 30;
  return t;
}

class MenuRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkproject::ProjectOptions options;
    options.smallMap = true;
    ASSERT_TRUE(mkproject::MakeProject(dir_.path(), options));
    g_Run = &run_;
    SetSceneMakerForTests(&MakeScene);
    static cMenuServices services;
    services.playSound = [](int sound) { g_Run->sounds.push_back(sound); };
    services.loadStage = [](const std::string& name) {
      g_Run->loads.push_back(name);
      return LoadStageForPlay(name, 1, &g_StageDataCopy);
    };
    SetMenuServices(&services);
    SetSaveTimeSource(&FixedTime);
  }
  void TearDown() override {
    if (HasFailure()) {
      const auto log = kvtest::ReadBytes(dir_.File("Report_Game.txt"));
      std::fprintf(stderr, "%.*s\n", static_cast<int>(log.size()), reinterpret_cast<const char*>(log.data()));
    }
    SetSceneMakerForTests(nullptr);
    SetMenuServices(nullptr);
    SetSaveTimeSource(nullptr);
    g_Run = nullptr;
  }
  int Play() {
    platform::HeadlessScript script;
    script.frames = 2500;
    // The frame gate keeps its last frame time from run to run: each run's
    // clock starts past the end of the one before.
    static DWORD clockStart = 1000000;
    script.clockStart = clockStart;
    clockStart += 1000000;
    host_ = std::make_unique<platform::HeadlessHost>(script);
    kvtest::ScopedChdir cwd(dir_.path());
    char name[] = "player";
    char* argv[] = {name, nullptr};
    return RunPlayer(1, argv, *host_);
  }
  std::string SlotFile() const { return dir_.File("user_data/story/Story57.dat"); }
  bool Has(int sound) const {
    return std::find(run_.sounds.begin(), run_.sounds.end(), sound) != run_.sounds.end();
  }

  kvtest::TempDir dir_;
  DriverRun run_;
  std::unique_ptr<platform::HeadlessHost> host_;
};

cWorldMapScene* Map(cSceneBase* s) { return static_cast<cWorldMapScene*>(static_cast<cSceneBase*>(s)); }
int Column() { return g_Cursor.m_pCur->m_nColumn; }
int Row() { return g_Cursor.m_pCur->m_nRow; }

// The slot file as a fresh record reads it.
cSaveData ReadSlot(const std::string& path) {
  cSaveData data;
  EXPECT_TRUE(data.LoadFile(path)) << path;
  return data;
}

TEST_F(MenuRunTest, WalkPromptStageGiveUpSaveAndAutoSave) {
  std::vector<unsigned char> savedBytes, slotBefore;
  cSaveData savedCopy;
  auto cell = [](int x, int y) {
    return [x, y](cSceneBase*) {
      EXPECT_EQ(Column(), x);
      EXPECT_EQ(Row(), y);
    };
  };
  run_.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nMapX = g_WorldMapData.m_nStartX;
    g_SaveData.m_nMapY = g_WorldMapData.m_nStartY;
    g_SaveData.m_nLives = 2;
    g_GameManager.m_nPlayMode = 0;
  };
  run_.outcomes = {Outcome::kGiveUp, Outcome::kClear, Outcome::kClear};
  run_.actions = {
      {1, 1, 0, 0, cell(1, 2)},
      {1, 1, L, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(Column(), 0);
         EXPECT_EQ(Map(s)->m_nDirection, 2);
         EXPECT_EQ(g_SaveData.m_nMapState, 2);
         EXPECT_EQ(Map(s)->m_nViewX, -9);
       }},
      // Column 0: the hero only turns; the view stays.
      {1, 1, L, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(Column(), 0);
         EXPECT_EQ(Map(s)->m_nViewX, -9);
       }},
      // Water above: refused, though the hero faces it.
      {1, 1, U, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(Row(), 2);
         EXPECT_EQ(Column(), 0);
         EXPECT_EQ(Map(s)->m_nDirection, 1);
         EXPECT_EQ(g_SaveData.m_nMapState, 2);
       }},
      {1, 1, R, 0, cell(1, 2)},
      // A wall: refused.
      {1, 1, U, 0, cell(1, 2)},
      {1, 1, D, 0, cell(1, 3)},
      // A wall hidden by its switch does not block: the grass decides.
      {1, 1, R, 0, cell(2, 3)},
      {1, 1, U, 0, cell(2, 2)},
      // A stage neither manual nor cleared prompts at once.
      {1, 1, R, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 2);
         EXPECT_EQ(g_SaveData.m_nMapX, 3);
         EXPECT_EQ(g_Cursor.m_Stack.size(), 2u);
       }},
      // X declines: the hero steps back.
      {1, 2, 0, X,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 1);
         EXPECT_EQ(Column(), 2);
         EXPECT_EQ(g_Cursor.m_Stack.size(), 1u);
       }},
      {1, 1, R, 0, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 2); }},
      // Z on the second choice declines too.
      {1, 2, 0, Z,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 1);
         EXPECT_EQ(Column(), 2);
       }},
      {1, 1, R, 0, nullptr},
      {1, 2, U, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 0); }},
      {1, 2, 0, Z,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 3);
         EXPECT_EQ(g_GameManager.m_nNextScene, kSceneGame);
         EXPECT_EQ(g_SaveData.m_nStage, 1);
         EXPECT_EQ(g_SaveData.m_strStageKey, "data\\stg4\\Test.");
         ASSERT_NE(g_pCurrentWorldEntry, nullptr);
         EXPECT_EQ(g_pCurrentWorldEntry->m_strStage, mkproject::kTestStage);
       }},
      {4, kAnyStep, 0, 0, nullptr},
      // Back from a give-up: on the cell the hero came from, nothing saved.
      {1, 1, 0, 0,
       [this](cSceneBase*) {
         EXPECT_EQ(Column(), 2);
         EXPECT_EQ(Row(), 2);
         EXPECT_EQ(g_SaveData.m_bBackToEntry, 0);
         EXPECT_TRUE(kvtest::ReadBytes(SlotFile()).empty());
       }},
      {1, 1, 0, X,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 3);
         EXPECT_EQ(g_GameManager.m_nNextScene, kSceneWorldMapMenu);
       }},
      {2, 1, 0, Z, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 2); }},
      // Never saved: the list opens with the first slot at the top.
      {2, 2, 0, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(static_cast<cWorldMapMenuScene*>(s)->m_nSlotTop, 0);
         EXPECT_EQ(Row(), 0);
       }},
      {2, 2, R, 0, nullptr},
      {2, 2, R, 0, nullptr},
      {2, 2, R, 0, nullptr},
      {2, 2, R, 0, nullptr},
      {2, 2, R, 0, nullptr},
      {2, 2, R, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(static_cast<cWorldMapMenuScene*>(s)->m_nSlotTop, 54);
         EXPECT_EQ(Row(), 54);
       }},
      {2, 2, D, 0, nullptr},
      {2, 2, D, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 56); }},
      {2, 2, 0, Z, [](cSceneBase*) { EXPECT_EQ(Row(), 1); }},
      {2, 2, U, 0, nullptr},
      {2, 2, 0, Z,
       [&](cSceneBase*) {
         EXPECT_EQ(g_SaveData.m_nStorySlot, 56);
         savedBytes = kvtest::ReadBytes(SlotFile());
         ASSERT_FALSE(savedBytes.empty());
         savedCopy = g_SaveData;
       }},
      {2, 2, 0, X, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 1); }},
      // The menu cursor is back on the item that opened the list.
      {2, 1, D, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 1); }},
      {2, 1, 0, Z, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 3); }},
      {2, 3, 0, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 1); }},
      {2, 3, U, 0, nullptr},
      // Auto-save on writes the slot at once, with the flag as it was.
      {2, 3, 0, Z,
       [this](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 1);
         EXPECT_EQ(g_SaveData.m_bAutoSave, 1);
         EXPECT_EQ(ReadSlot(SlotFile()).m_bAutoSave, 0);
       }},
      {2, 1, 0, X, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 4); }},
      // Back from the menu: nothing written.
      {1, 1, 0, 0,
       [&](cSceneBase*) {
         EXPECT_EQ(ReadSlot(SlotFile()).m_bAutoSave, 0);
         EXPECT_EQ(Column(), 2);
       }},
      {1, 1, R, 0, nullptr},
      {1, 2, U, 0, nullptr},
      {1, 2, 0, Z, nullptr},
      {4, kAnyStep, 0, 0, [this](cSceneBase*) { EXPECT_EQ(ReadSlot(SlotFile()).m_Switches[1], 0); }},
      // Back from a clear with auto-save on: the slot is written, the hero
      // stays on the stage.
      {1, 1, 0, 0,
       [this](cSceneBase*) {
         EXPECT_EQ(Column(), 3);
         EXPECT_EQ(Row(), 2);
         cSaveData slot = ReadSlot(SlotFile());
         EXPECT_EQ(slot.m_Switches[1], 1);
         EXPECT_EQ(slot.m_bAutoSave, 1);
         EXPECT_EQ(slot.m_nMapX, 3);
         EXPECT_EQ(slot.m_nMapY, 2);
       }},
      // Cleared and not replayable: Z does nothing.
      {1, 1, 0, Z, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 1); }},
      {1, 1, R, 0, cell(4, 2)},
      // A manual stage: no prompt until Z; declining keeps the hero on it.
      {1, 1, U, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 1);
         EXPECT_EQ(Row(), 1);
       }},
      {1, 1, 0, Z, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 2); }},
      {1, 2, 0, X,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 1);
         EXPECT_EQ(Column(), 4);
         EXPECT_EQ(Row(), 1);
       }},
      // Auto-save off writes nothing, then or after the next stage.
      {1, 1, 0, X, [&](cSceneBase*) { slotBefore = kvtest::ReadBytes(SlotFile()); }},
      {2, 1, D, 0, nullptr},
      {2, 1, 0, Z, nullptr},
      {2, 3, 0, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 0); }},
      {2, 3, D, 0, nullptr},
      {2, 3, 0, Z,
       [&](cSceneBase*) {
         EXPECT_EQ(g_SaveData.m_bAutoSave, 0);
         EXPECT_EQ(kvtest::ReadBytes(SlotFile()), slotBefore);
       }},
      {2, 1, 0, X, nullptr},
      {1, 1, 0, Z, nullptr},
      {1, 2, U, 0, nullptr},
      {1, 2, 0, Z, nullptr},
      {4, kAnyStep, 0, 0, nullptr},
      {1, 1, 0, 0,
       [&](cSceneBase*) {
         EXPECT_EQ(g_SaveData.m_Switches[2], 1);
         EXPECT_EQ(kvtest::ReadBytes(SlotFile()), slotBefore);
       }},
  };
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(run_.next, run_.actions.size()) << "the run stopped before the last press";
  EXPECT_EQ(run_.games, 3);
  for (int sound : {kMenuSeDecide, kMenuSeCancel, kMenuSeMapMenu, kMenuSeSaved})
    EXPECT_TRUE(Has(sound)) << sound;
  ASSERT_FALSE(run_.loads.empty());
  EXPECT_EQ(run_.loads.front(), mkproject::kTestStage);
  EXPECT_TRUE(host_->boxes().Boxes().empty());

  // The slot as written by the menu: the record in memory then, byte for byte.
  {
    kvtest::ScopedChdir cwd(dir_.path());
    ASSERT_TRUE(savedCopy.SaveFile("copy.dat"));
  }
  EXPECT_EQ(kvtest::ReadBytes(dir_.File("copy.dat")), savedBytes);
  cSaveData reread = ReadSlot(dir_.File("copy.dat"));
  EXPECT_EQ(reread.m_nMapX, savedCopy.m_nMapX);
  EXPECT_EQ(reread.m_nMapY, savedCopy.m_nMapY);
  EXPECT_EQ(reread.m_nStorySlot, 56);
  EXPECT_EQ(reread.m_Switches, savedCopy.m_Switches);
  EXPECT_EQ(reread.m_SaveTime, FixedTime());
}

TEST_F(MenuRunTest, StageSelectRowsFileNamesAndRememberedRow) {
  uint64_t bestBefore = 0;
  // The pixels of row 3's badge and best score in the screen picture.
  auto rowPixels = [] {
    uint64_t h = 1469598103934665603ull;
    if (g_MenuSurfaces.empty()) return h;
    cSurfaceLock lock(&g_MenuSurfaces.front());
    if (!lock.m_lpPixels) return h;
    for (int y = 224; y < 256; ++y)
      for (int x = 352; x < 640; ++x) h = (h ^ lock.Get(x, y)) * 1099511628211ull;
    return h;
  };
  run_.startScene = kSceneStageSelect;
  run_.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nUnlockedChallenges = 3;
    g_SaveData.m_Challenges.assign(40, cSaveIntPair());
    g_SystemData.m_bAllChallengesOpen = 0;
    g_SystemData.m_bChallengeShowsBest = 1;
    g_SystemData.m_nChallengeCount = 40;
    g_GameManager.m_nPlayMode = 1;
    g_GameManager.m_bRankingOn = 1;
    g_GameManager.m_nSelectRow = 0;
    g_GameManager.m_nSelectTop = 0;
  };
  run_.outcomes = {Outcome::kClear};
  run_.actions = {
      {3, 1, 0, 0,
       [&](cSceneBase* s) {
         auto* scene = static_cast<cStageSelectScene*>(s);
         EXPECT_EQ(scene->m_nStageCount, 3);
         EXPECT_EQ(scene->m_nListVisible, 3);
         bestBefore = rowPixels();
       }},
      {3, 1, D, 0, nullptr},
      {3, 1, D, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 2); }},
      // Three open: the cursor stops on the third.
      {3, 1, D, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 2); }},
      {3, 1, 0, Z,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 2);
         EXPECT_EQ(g_SaveData.m_nStage, 3);
         EXPECT_EQ(g_bStageSelectPlay, 1);
         EXPECT_EQ(g_GameManager.m_nSelectRow, 2);
         EXPECT_EQ(g_GameManager.m_nSelectTop, 0);
         EXPECT_EQ(g_SaveData.m_strStageKey, "data\\stg4\\c03.");
       }},
      {4, kAnyStep, 0, 0, nullptr},
      // Back after a clear: the same row, its best score and badge drawn.
      {3, 1, 0, 0,
       [&](cSceneBase*) {
         EXPECT_EQ(Row(), 2);
         EXPECT_NE(rowPixels(), bestBefore);
         g_SystemData.m_bAllChallengesOpen = 1;
         g_SystemData.m_nChallengeCount = 25;
       }},
      {3, 1, D, 0, nullptr},
      {3, 1, D, 0, nullptr},
      {3, 1, D, 0, nullptr},
      {3, 1, D, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 6); }},
      // The project has no seventh stage: refused, the list stays.
      {3, 1, 0, Z,
       [this](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 1);
         EXPECT_EQ(run_.loads.back(), "data\\stg4\\c07-1.stg4");
         EXPECT_EQ(run_.sounds.back(), kMenuSeRefused);
       }},
      {3, 1, R, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(static_cast<cStageSelectScene*>(s)->m_nListTop, 9);
         EXPECT_EQ(Row(), 15);
       }},
      // Leaving with X keeps the row and top of the last stage started.
      {3, 1, 0, X,
       [](cSceneBase* s) {
         EXPECT_EQ(s->m_nStep, 2);
         EXPECT_EQ(g_GameManager.m_nNextScene, kSceneTitle);
         EXPECT_EQ(g_GameManager.m_nSelectRow, 2);
         EXPECT_EQ(g_GameManager.m_nSelectTop, 0);
       }},
  };
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(run_.next, run_.actions.size()) << "the run stopped before the last press";
  ASSERT_GE(run_.loads.size(), 2u);
  EXPECT_EQ(run_.loads.front(), "data\\stg4\\c03-1.stg4");
  bool told = false;
  for (const auto& box : host_->boxes().Boxes())
    told = told || box.text == "ステージファイル data\\stg4\\c07-1.stg4 が読み込めません！";
  EXPECT_TRUE(told);
}

// Damaged or changed data: a start cell off the grid, a damaged ranking file
// of the stage under the hero, a stage the save data stands on that is gone,
// a challenge record list shorter than the stages opened.
// The first and last column from `fromX` to `refX` of a band of rows whose
// pixels differ from the band's own pixel at `refX`, where nothing is drawn:
// a row of the demo's window picture and of the fill has one colour
// ({-1, -1}: nothing drawn).
std::pair<int, int> InkColumns(DDSURFACEDATA* s, int y0, int y1, int refX, int fromX = 0) {
  std::pair<int, int> ink{-1, -1};
  cSurfaceLock lock(s);
  if (!lock.m_lpPixels) return ink;
  for (int y = y0; y < y1; ++y) {
    const uint32_t ref = lock.Get(refX, y);
    for (int x = fromX; x < refX; ++x) {
      if (lock.Get(x, y) == ref) continue;
      if (ink.first < 0 || x < ink.first) ink.first = x;
      ink.second = std::max(ink.second, x);
    }
  }
  return ink;
}
int InkCentre(std::pair<int, int> ink) { return (ink.first + ink.second) / 2; }

// Every character of the menu fonts takes one cell, a double-byte one too:
// the demo's Japanese labels size and centre their boxes by characters.
TEST_F(MenuRunTest, JapaneseTextsAreMeasuredInCharacters) {
  run_.startScene = kSceneWorldMapMenu;
  run_.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nBestTotal = 1234;
    g_SystemData.m_bMenuShowsTotalScore = 1;
    g_GameManager.m_nPlayMode = 0;
  };
  run_.actions = {
      {2, 1, 0, 0,
       [](cSceneBase*) {
         // "オートセーブ", the longest label, is 6 characters: the window
         // from x 264 is 7 cells wide.
         const auto window = InkColumns(&g_BackBufferSD, 196, 204, 639);
         EXPECT_NEAR(window.second, 264 + 7 * 16 - 1, 1);
         // "トータルスコア1234": 11 cells centred on 320.
         const auto total = InkColumns(&g_BackBufferSD, 261, 275, 639);
         EXPECT_NEAR(InkCentre(total), 320, 1);
         EXPECT_NEAR(total.second - total.first + 1, 11 * 16, 2);
       }},
  };
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(run_.next, run_.actions.size());

  DriverRun select;
  select.startScene = kSceneStageSelect;
  select.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nUnlockedChallenges = 1;
    g_SaveData.m_Challenges.assign(40, cSaveIntPair());
    g_SaveData.m_nBestTotal = 1234;
    g_SystemData.m_bChallengeShowsTotal = 1;
    g_SystemData.m_bChallengeShowsBest = 1;
    g_GameManager.m_nPlayMode = 1;
    g_GameManager.m_nSelectRow = 0;
    g_GameManager.m_nSelectTop = 0;
  };
  select.actions = {
      {3, 1, 0, 0,
       [](cSceneBase*) {
         ASSERT_FALSE(g_MenuSurfaces.empty());
         DDSURFACEDATA* picture = &g_MenuSurfaces.front();
         // Inside the frame: the heading "チャレンジ" and the total line,
         // centred on 320.
         const auto heading = InkColumns(picture, 32, 64, 630, 8);
         EXPECT_NEAR(InkCentre(heading), 320, 16) << heading.first << ".." << heading.second;
         EXPECT_NEAR(InkCentre(InkColumns(picture, 88, 104, 630, 8)), 320, 8);
         // Row 1: "ワールド1" from x 64, its best score after 4 + 6 cells.
         const auto row = InkColumns(picture, 160, 192, 630, 8);
         EXPECT_LT(row.second, 32 * 4 + 192 + 32);
         EXPECT_GE(row.second, 32 * 4 + 192);
       }},
  };
  run_ = select;
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(run_.next, run_.actions.size());
}

TEST_F(MenuRunTest, StartCellOffTheGridAndADamagedRankingFile) {
  // The ranking of the test stage: a good file cut short, its list count
  // far past the bytes that are left.
  {
    kvtest::ScopedChdir cwd(dir_.path());
    cRankingData fresh;
    fresh.SetDefaults();
    std::filesystem::create_directories("user_data/story");
    ASSERT_TRUE(SaveRankingFile(fresh, 0, "data\\stg4\\Test."));
  }
  std::string stored;
  ASSERT_TRUE(MakeRankingPath(stored, 0, "data\\stg4\\Test."));
  std::replace(stored.begin(), stored.end(), '\\', '/');
  std::vector<unsigned char> bytes = kvtest::ReadBytes(dir_.File(stored));
  ASSERT_EQ(bytes.size(), 2096u);
  ASSERT_EQ(bytes[12], kRankingListCount);  // the list count follows the 12-byte head
  bytes[12] = bytes[13] = bytes[14] = 0xFF;
  bytes[15] = 0x7F;
  bytes.resize(100);
  {
    FILE* f = std::fopen(dir_.File(stored).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  run_.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nMapX = 2;
    g_SaveData.m_nMapY = 2;
    g_SaveData.m_bRankingView = 1;
    g_SystemData.m_Rankings[0].m_bRanking = 1;
    g_SystemData.m_Rankings[0].m_Categories = {1, 1, 0, 0, 0};
    g_GameManager.m_nPlayMode = 0;
    g_GameManager.m_bRankingOn = 1;
  };
  run_.actions = {
      {1, 1, R, 0, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 2); }},
      {1, 2, 0, kMenuButtonRankingNext, nullptr},
      {1, 2, 0, kMenuButtonRankingView, [](cSceneBase*) { EXPECT_EQ(g_SaveData.m_bRankingView, 0); }},
      {1, 2, 0, X, [](cSceneBase* s) { EXPECT_EQ(s->m_nStep, 1); }},
  };
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(run_.next, run_.actions.size()) << "the run stopped before the last press";
  EXPECT_EQ(g_RankingData.m_Lists.size(), 5u);
  EXPECT_TRUE(Has(kMenuSeRanking));

  // A start cell off the grid: brought onto the nearest cell.
  DriverRun again;
  again.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nMapX = 40;
    g_SaveData.m_nMapY = -7;
    g_GameManager.m_nPlayMode = 0;
  };
  again.actions = {
      {1, 1, 0, 0,
       [](cSceneBase*) {
         EXPECT_EQ(Column(), 5);
         EXPECT_EQ(Row(), 0);
       }},
      {1, 1, L, 0, [](cSceneBase*) { EXPECT_EQ(Column(), 5); }},  // water: refused
  };
  run_ = again;
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(run_.next, run_.actions.size());
}

TEST_F(MenuRunTest, AStoryStandingOnAStageThatIsGoneClosesWithTheMessage) {
  std::filesystem::remove(dir_.File("data/stg4/Test.stg4_001"));
  run_.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nMapX = 3;
    g_SaveData.m_nMapY = 2;
    g_GameManager.m_nPlayMode = 0;
  };
  // Nothing to press: the fade-in tries the stage at once.
  run_.actions = {{kSceneGame, kAnyStep, 0, 0, nullptr}};
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(run_.games, 0);
  bool told = false;
  for (const auto& box : host_->boxes().Boxes())
    told = told || box.text == "ステージファイル data\\stg4\\Test.stg4 が読み込めません！";
  EXPECT_TRUE(told);
  EXPECT_LT(host_->frames().count(), 200u) << "the close did not end the run";
}

TEST_F(MenuRunTest, ChallengeRecordsShorterThanTheStagesOpened) {
  run_.startScene = kSceneStageSelect;
  run_.start = [] {
    g_SaveData.ResetProgress();
    g_SaveData.m_nUnlockedChallenges = 3;
    g_SaveData.m_Challenges.assign(1, cSaveIntPair());
    g_SystemData.m_bAllChallengesOpen = 0;
    g_SystemData.m_bChallengeShowsBest = 1;
    g_GameManager.m_nPlayMode = 1;
    g_GameManager.m_nSelectRow = 30;  // from a longer list
    g_GameManager.m_nSelectTop = 25;
  };
  run_.actions = {
      {3, 1, 0, 0,
       [](cSceneBase* s) {
         EXPECT_EQ(Row(), 2);
         EXPECT_EQ(static_cast<cStageSelectScene*>(s)->m_nListTop, 0);
       }},
      {3, 1, U, 0, [](cSceneBase*) { EXPECT_EQ(Row(), 1); }},
      {3, 1, 0, X, nullptr},
  };
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(run_.next, run_.actions.size());
}

}  // namespace
