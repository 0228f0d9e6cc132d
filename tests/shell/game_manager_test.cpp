// The scene manager without a window: the scene protocol and the switch, the
// frame's measurements on a manual clock, the frame-rate text's place, and
// the colour tables the scenes' drawing steps.
#include "scene/game_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/timing.h"
#include "os/clock.h"
#include "platform/gfx/dd_device.h"
#include "platform/input/input_source.h"
#include "project/system_data.h"
#include "shell/scene_factory.h"
#include "shell/system_ini.h"
#include "support/empty_scene.h"

namespace {

// A scene that counts what the manager asks of it and advances the clock by
// the frame time a test gives it.
struct Probe {
  int made = 0;
  int deleted = 0;
  // Counts finished frames; its value before the increment is also the index into frameMs.
  int frames = 0;
  // Stays at -1 until the manager calls SetMeasuredFps, so a rate that was never delivered cannot
  // pass for a measured one.
  int measuredFps = -1;
  // Null means the frames take no time at all.
  os::ManualClock* clock = nullptr;
  std::vector<int> frameMs;  // per frame; the last repeats
};
Probe g_Probe;

// The manager makes and deletes these scenes itself, so the counts that must outlive an instance
// go to g_Probe; only m_nEntered belongs to the one object.
class cProbeScene : public cSceneBase {
 public:
  explicit cProbeScene(int id) : m_nId(id) {
    ++g_Probe.made;
    // The order matters: m_nStep indexes this table, so 0 runs StepFadeIn and 1 runs StepFadeOut.
    SetStepTable<cProbeScene>({&cProbeScene::StepFadeIn, &cProbeScene::StepFadeOut});
  }
  ~cProbeScene() override { ++g_Probe.deleted; }
  void Enter() override { ++m_nEntered; }
  void Frame() override {
    // A new scene waits at step -1, which is no table index. This call runs Enter once and moves
    // to step 0, so it has to come before RunStep.
    EnterIfPending();
    RunStep();
    const int n = g_Probe.frames++;
    if (g_Probe.clock && !g_Probe.frameMs.empty()) {
      // Time passes inside the frame, so the manager measures it as that frame's length. With
      // sixteen 10s and one 20, n = 15 still takes 10 ms and every n from 16 on takes 20. The
      // empty check above keeps size() - 1 from wrapping round.
      g_Probe.clock->Advance(DWORD(g_Probe.frameMs[std::min<size_t>(size_t(n), g_Probe.frameMs.size() - 1)]));
    }
  }
  void SetMeasuredFps(int fps) override { g_Probe.measuredFps = fps; }
  void StepFadeIn() { m_nStep = 1; }
  void StepFadeOut() {}
  int m_nId;
  int m_nEntered = 0;
};

cSceneBase* MakeProbe(int id) { return new cProbeScene(id); }

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The probe is global: this drops the deletions counted by the last test's TearDown and its
    // pointer to that fixture's clock.
    g_Probe = Probe{};
    SetSceneMakerForTests(MakeProbe);
    os::SetClock(&clock_);
    input::SetInputSource(&input_);
    ResetTimingState();
    g_FrameTimeRing = cFrameTimeRing{};
    g_GameManager.m_nScene = 0;
    g_GameManager.m_nFps = 60;
  }
  void TearDown() override {
    // Scenes are held by the global manager, not the fixture, so they must be destroyed here or
    // the next test would start with one already made.
    g_GameManager.DestroyAllScenes();
    g_GameManager.m_nScene = 0;
    SetSceneMakerForTests(nullptr);
    // The input source and the clock are members of the fixture; the globals must let go of them
    // before it is destroyed.
    input::SetInputSource(nullptr);
    os::SetClock(nullptr);
    g_SystemIni.m_nShowFps = 0;
  }
  os::ManualClock clock_{1000};
  input::ScriptedInputSource input_;
};

TEST_F(GameManagerTest, OnlyTheCurrentSceneExistsAndAReturnMakesANewOne) {
  g_GameManager.SwitchScene(kSceneTitle);
  cSceneBase* title = g_GameManager.m_pTitleScene;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->m_nStep, -1);
  // Switching to the scene that already runs keeps the same object, so made stays at 1.
  g_GameManager.SwitchScene(kSceneTitle);
  EXPECT_EQ(g_GameManager.m_pTitleScene, title);
  EXPECT_EQ(g_Probe.made, 1);

  g_GameManager.SwitchScene(kSceneOption);
  EXPECT_EQ(g_GameManager.m_pTitleScene, nullptr);
  EXPECT_NE(g_GameManager.m_pOptionScene, nullptr);
  g_GameManager.SwitchScene(kSceneTitle);
  // Title, option and title again make three; the first title and the option scene are the two
  // deleted.
  EXPECT_EQ(g_Probe.made, 3);
  EXPECT_EQ(g_Probe.deleted, 2);
  EXPECT_EQ(g_GameManager.m_pTitleScene->m_nStep, -1);

  // An id outside the six runs nothing and keeps nothing.
  g_GameManager.SwitchScene(9);
  for (int id = 0; id < kSceneCount; ++id) EXPECT_EQ(g_GameManager.SceneOf(id), nullptr) << id;
}

TEST_F(GameManagerTest, EnterRunsOnceBeforeTheFirstStep) {
  // Only the id is set here: Frame itself has to make the scene that m_nScene names.
  g_GameManager.m_nScene = kSceneStageSelect;
  g_GameManager.Frame();
  auto* scene = static_cast<cProbeScene*>(g_GameManager.m_pStageSelectScene);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->m_nEntered, 1);
  EXPECT_EQ(scene->m_nStep, 1);  // the fade-in step ran and moved on
  g_GameManager.Frame();
  EXPECT_EQ(scene->m_nEntered, 1);
  EXPECT_EQ(g_Probe.frames, 2);
}

TEST_F(GameManagerTest, TheEmptySceneRunsTheProtocolAndStays) {
  cEmptyScene scene(kSceneWorldMap);
  EXPECT_EQ(scene.m_nStep, -1);
  scene.Frame();
  EXPECT_EQ(scene.m_nStep, 0);
  scene.Frame();
  EXPECT_EQ(scene.m_nStep, 0);
}

TEST_F(GameManagerTest, TheBracketedAverageChangesOnlyEvery16Frames) {
  g_SystemIni.m_nShowFps = 1;
  g_Probe.clock = &clock_;
  // Frames 0 to 15 take 10 ms and later ones 20. The average is renewed at i = 15 and i = 31, each
  // time over one whole block of 16, so it reads 0, then 10, then 20 and never a mix.
  for (int i = 0; i < 16; ++i) g_Probe.frameMs.push_back(10);
  g_Probe.frameMs.push_back(20);
  std::vector<int> averages, times;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(g_GameManager.Frame());
    averages.push_back(g_FrameTimeRing.m_nAverage);
    times.push_back(g_nFrameTime);
  }
  EXPECT_EQ(times[0], 10);
  EXPECT_EQ(times[20], 20);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(averages[size_t(i)], 0) << i;
  for (int i = 15; i < 31; ++i) EXPECT_EQ(averages[size_t(i)], 10) << i;
  for (int i = 31; i < 40; ++i) EXPECT_EQ(averages[size_t(i)], 20) << i;
}

TEST_F(GameManagerTest, TheGameSceneIsToldTheMeasuredRate) {
  g_Probe.clock = &clock_;
  g_Probe.frameMs = {20};
  g_GameManager.m_nScene = kSceneGame;
  // 60 frames of 20 ms are 1200 ms: one full second is completed and a second one is not, so the
  // rate is set from the first alone.
  for (int i = 0; i < 60; ++i) g_GameManager.Frame();
  // 20 ms a frame: the first whole second counted 50 frames.
  EXPECT_EQ(g_nMeasuredFps, 50);
  EXPECT_EQ(g_Probe.measuredFps, 50);
}

TEST(FpsText, ItsPlaceFollowsShowFps) {
  struct Case {
    int showFps;
    bool shown;
    int font, x, y;
    bool inBox;
  } cases[] = {
      {0, false, 0, 0, 0, false},   {1, true, 1, 495, 463, true},  {2, true, 0, 549, 469, false},
      {3, true, 1, 495, 463, true}, {-1, true, 1, 495, 463, true},
  };
  for (const Case& c : cases) {
    cFpsTextPlacement p = FpsTextPlacement(c.showFps);
    EXPECT_EQ(p.bShown, c.shown) << c.showFps;
    // For a hidden text only bShown counts; the other fields are left unchecked.
    if (!c.shown) continue;
    EXPECT_EQ(p.nFont, c.font) << c.showFps;
    EXPECT_EQ(p.x, c.x) << c.showFps;
    EXPECT_EQ(p.y, c.y) << c.showFps;
    EXPECT_EQ(p.bInBox, c.inBox) << c.showFps;
  }
}

// Direction 0 counts up and 1 counts down. A step that would reach or pass the bound leaves the
// value alone and only flips the direction: 239 + 16 is 255, so 239 stays, while 238 moves to 254.
// The result is true only for the turn at the low bound.
TEST(PingPong, TurnsAtEachBoundWithoutPassingIt) {
  struct Case {
    int value, direction, step, low, high;
    int valueAfter, directionAfter;
    bool bottom;
  } cases[] = {
      {250, 0, 16, 0, 255, 250, 1, false},  // would pass 255: stays, turns
      {100, 0, 16, 0, 255, 116, 0, false},
      {239, 0, 16, 0, 255, 239, 1, false},  // reaching the bound turns too
      {238, 0, 16, 0, 255, 254, 0, false},
      {10, 1, 16, 0, 255, 10, 0, true},  // the bottom turn is reported
      {16, 1, 16, 0, 255, 16, 0, true},
      {17, 1, 16, 0, 255, 1, 1, false},
  };
  for (const Case& c : cases) {
    int v = c.value, d = c.direction;
    EXPECT_EQ(PingPong(v, d, c.step, c.low, c.high), c.bottom) << c.value;
    EXPECT_EQ(v, c.valueAfter) << c.value;
    EXPECT_EQ(d, c.directionAfter) << c.value;
  }
}

// Entry i of a test palette carries i in its red byte.
void NumberedPalette(DDPALENTRY* p) {
  for (int i = 0; i < 256; ++i) p[i] = {BYTE(i), BYTE(255 - i), 0, 0};
}

// Entries 16 to 207 form twelve blocks of 16; those outside keep their colours. Variants 1 to 11
// rotate by n blocks: for 1, entry 16 takes 32 and entry 192 wraps to 16. Variants 12 to 23 copy
// one block, starting at 16 * (n - 11), over all twelve: for 23 that is 192, so entry 100, the
// fifth of its block, takes 196.
TEST(PaletteVariant, RotatesOrCopiesTheColourBlocks) {
  struct Case {
    int n;
    int entry;
    int fromEntry;
  } cases[] = {
      {0, 16, 16},    {0, 207, 207},  {1, 16, 32},  {1, 191, 207}, {1, 192, 16},  {7, 16, 128},
      {11, 16, 192},  {11, 32, 16},   {12, 16, 16}, {12, 200, 24}, {12, 31, 31},  {23, 16, 192},
      {23, 207, 207}, {23, 100, 196}, {5, 0, 0},    {5, 15, 15},   {5, 208, 208}, {23, 255, 255},
  };
  for (const Case& c : cases) {
    DDPALENTRY p[256];
    // The variant is applied in place, so each case needs a freshly numbered palette.
    NumberedPalette(p);
    ApplyPaletteVariant(p, c.n);
    EXPECT_EQ(p[c.entry].peRed, c.fromEntry) << "variant " << c.n << " entry " << c.entry;
  }
}

TEST(PaletteVariant, OutsideEightBitDirectDrawNothingIsRead) {
  // No back end: true at once, no blend table file needed.
  EXPECT_TRUE(LoadStagePalette(7));
  EXPECT_TRUE(LoadStagePalette(99));
}

// The colour animation reads the back end only through these two pointers.
class ColorAnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ColorAnim = cColorAnimState{};
    savedStep_ = g_SystemData.m_nColourPulseStep;
    savedCycling_ = g_SystemData.m_bPaletteCycling;
  }
  void TearDown() override {
    // Both pointers aim at locals of the test body, which are gone by now.
    lpDTCon = nullptr;
    lpDDCon = nullptr;
    g_ColorDepth = cColorDepth{};
    g_SystemData.m_nColourPulseStep = savedStep_;
    g_SystemData.m_bPaletteCycling = savedCycling_;
  }
  int32_t savedStep_ = 0, savedCycling_ = 0;
};

// 100 is 0x64, and the 0x19 in entries 7 and 8 is 25, a quarter of it. Colours built after the
// step would show 116, or 0x74, instead.
TEST_F(ColorAnimTest, Direct3DFlashColoursComeFromTheValuesBeforeTheirStep) {
  DTCON d3d;
  lpDTCon = &d3d;
  g_SystemData.m_nColourPulseStep = 16;
  for (int i = 0; i < 9; ++i) g_ColorAnim.nValue[i] = 100;
  AnimateColors();
  const struct {
    int entry;
    uint32_t colour;
    int op;
  } rows[] = {
      {1, 0xFF646464u, 7}, {2, 0xFF646464u, 10}, {3, 0xFF640000u, 7},
      {4, 0xFF006400u, 7}, {5, 0xFF000064u, 7},  {6, 0xFF646400u, 7},
      {7, 0xFF640019u, 7}, {8, 0xFF190064u, 7},  {9, 0xFF640000u, 7},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(g_ColorFlashTable[r.entry].dwColor, r.colour) << r.entry;
    EXPECT_EQ(g_ColorFlashTable[r.entry].nTextureOp, r.op) << r.entry;
  }
  EXPECT_EQ(g_ColorAnim.nValue[0], 116);
}

TEST_F(ColorAnimTest, TheNinthColourChangesPhaseAtEachBottomTurn) {
  DTCON d3d;
  lpDTCon = &d3d;
  // With a step of 64 the value turns at 192 and at 64, since 256 passes the top and 0 reaches the
  // bottom. The climb from 0 makes the first bottom turn the seventh call, i = 6; later ones
  // follow at 12, 18 and 24, where the phase wraps from 3 to 0.
  g_SystemData.m_nColourPulseStep = 64;
  std::vector<int> phases;
  for (int i = 0; i < 40; ++i) {
    AnimateColors();
    phases.push_back(g_ColorAnim.nPhase);
  }
  // 64 128 192, the top turn, 128 64, the bottom turn: after the first, a
  // cycle of 6 calls.
  EXPECT_EQ(phases[5], 0);
  EXPECT_EQ(phases[6], 1);
  EXPECT_EQ(phases[11], 1);
  EXPECT_EQ(phases[12], 2);
  EXPECT_EQ(phases[18], 3);
  EXPECT_EQ(phases[24], 0);
}

// Entries 208 to 239 turn in groups of four: each takes its right neighbour's colour and the last
// takes the first's, so 208 gets 209 and 211 gets 208. Entries 207 and 240 lie just outside and
// must not move.
TEST_F(ColorAnimTest, EightBitPaletteCyclingRotatesEveryGroupEverySixthCall) {
  DDCON dd;
  lpDDCon = &dd;
  g_ColorDepth.nBits = 8;
  g_SystemData.m_bPaletteCycling = 1;
  NumberedPalette(g_PaletteSaved);
  // Five calls change nothing yet; the sixth, below, makes the turn.
  for (int i = 0; i < 5; ++i) AnimateColors();
  EXPECT_EQ(g_PaletteSaved[208].peRed, 208);
  AnimateColors();
  const int expected[8] = {209, 210, 211, 208, 213, 214, 215, 212};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g_PaletteSaved[208 + i].peRed, expected[i]) << i;
  EXPECT_EQ(g_PaletteSaved[236].peRed, 237);
  EXPECT_EQ(g_PaletteSaved[239].peRed, 236);
  EXPECT_EQ(g_PaletteSaved[240].peRed, 240);
  EXPECT_EQ(g_PaletteSaved[207].peRed, 207);
  // Switched off: nothing turns.
  g_SystemData.m_bPaletteCycling = 0;
  // Twelve calls would be two more turns if cycling were still on.
  for (int i = 0; i < 12; ++i) AnimateColors();
  EXPECT_EQ(g_PaletteSaved[208].peRed, 209);
}

}  // namespace
