// F1 and F2 in play: the current or the previous attempt saved, an empty one
// refused with one sound per second, nothing during playback or with the
// project's replays off.
#include "play/game_scene.h"
#include "project/replay_data.h"
#include "project/system_data.h"
#include "stage_run_fixture.h"

namespace {

class ReplayKeysTest : public StageRunTest {
 protected:
  void SetUp() override {
    StageRunTest::SetUp();
    ResetReplayKeyCooldown();
    g_SystemData.m_bReplayRecording = 1;
    manager.m_nTitleChoice = 3;
  }
  void TearDown() override {
    g_Replay.Clear();
    g_ReplayAlt.Clear();
    ResetReplayKeyCooldown();
    StageRunTest::TearDown();
  }
};

TEST_F(ReplayKeysTest, F1SavesTheCurrentAttemptAndF2ThePreviousOne) {
  g_Replay.RecordFrame(2, 0);
  g_ReplayAlt.RecordFrame(1, 1);
  host.keysDown = {VK_F1};
  EXPECT_TRUE(scene.CheckReplayHotkeys()) << "the frame ends after a save";
  host.keysDown = {VK_F2};
  EXPECT_TRUE(scene.CheckReplayHotkeys());
  EXPECT_EQ(host.savedReplays, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(host.sounds, (std::vector<int32_t>{1, 1}));
  host.keysDown.clear();
  EXPECT_FALSE(scene.CheckReplayHotkeys());
}

TEST_F(ReplayKeysTest, AnEmptyAttemptSoundsItsRefusalOncePerSecondWhileHeld) {
  host.keysDown = {VK_F1};
  for (int frame = 0; frame < 130; ++frame) EXPECT_FALSE(scene.CheckReplayHotkeys());
  EXPECT_TRUE(host.savedReplays.empty());
  // Frames 0, 60 and 120 of the hold.
  EXPECT_EQ(host.sounds, (std::vector<int32_t>{3, 3, 3}));
}

TEST_F(ReplayKeysTest, NothingDuringPlaybackOrWithReplaysOff) {
  g_Replay.RecordFrame(2, 0);
  host.keysDown = {VK_F1};
  manager.m_nTitleChoice = 4;
  EXPECT_FALSE(scene.CheckReplayHotkeys());
  manager.m_nTitleChoice = 3;
  g_SystemData.m_bReplayRecording = 0;
  EXPECT_FALSE(scene.CheckReplayHotkeys());
  EXPECT_TRUE(host.savedReplays.empty());
  EXPECT_TRUE(host.sounds.empty());
}

}  // namespace
