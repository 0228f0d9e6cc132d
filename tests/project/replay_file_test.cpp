// Replay files: written and read back whole, old files without save data,
// and damaged files that change nothing.
#include <fstream>
#include <iterator>
#include <memory>

#include "project/replay_data.h"
#include "project/save_data.h"
#include "project/stage_load.h"
#include "stage_fixtures.h"

namespace {

using stage_test::StageTest;

// Reads in binary mode, so the strings compare byte for byte. A file that cannot be opened gives
// an empty string and no error, so callers first assert that the write succeeded.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tests share one matching set: a playable stage, settings copied from it, a recorded log and
// a save record.
class ReplayFileTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    stage_test::MakePlayableStage(stage);
    stage.m_nSpeedLevel = 3;
    CopySettings(settings, stage);
    replay.m_nSeed = 4242;
    // Direction 2 is held throughout and the button word is 1 on every twelfth frame only, frames
    // 0, 12 up to 108, so the log holds ten presses of one frame each.
    for (int f = 0; f < 120; ++f) replay.RecordFrame(2, f % 12 == 0 ? 1 : 0);
    save.m_nLives = 7;
    save.m_Variables.assign(8, 0);
    save.m_Variables[3] = -5;
  }

  cStageData stage;
  cStageData settings;
  cReplayData replay;
  cSaveData save;
};

TEST_F(ReplayFileTest, ReadsBackWhatWasWrittenAndWritesTheSameBytes) {
  ASSERT_TRUE(replay.WriteReplayFile("a.rpl4_744", stage, settings, save));
  auto readStage = std::make_unique<cStageData>();
  cStageData readSettings;
  cReplayData read;
  cSaveData readSave;
  ASSERT_TRUE(read.ReadReplayFile("a.rpl4_744", *readStage, readSettings, readSave));
  EXPECT_EQ(read.m_nSeed, 4242);
  EXPECT_EQ(read.m_DirectionWords, replay.m_DirectionWords);
  EXPECT_EQ(read.m_ButtonRuns, replay.m_ButtonRuns);
  EXPECT_EQ(readSave.m_nLives, 7);
  EXPECT_EQ(readSave.m_Variables[3], -5);
  EXPECT_EQ(readSettings.m_nSpeedLevel, 3) << "the speed level comes from the stored stage";
  EXPECT_TRUE(readSettings.m_CharaPlacements.empty()) << "the settings copy holds no placements";
  EXPECT_EQ(readStage->m_CharaPlacements.size(), 1u);
  // What was read writes the same bytes again, and reads back as it was.
  ASSERT_TRUE(read.WriteReplayFile("b.rpl4_744", *readStage, readSettings, readSave));
  auto again = std::make_unique<cStageData>();
  cStageData againSettings;
  cReplayData againRead;
  cSaveData againSave;
  ASSERT_TRUE(againRead.ReadReplayFile("b.rpl4_744", *again, againSettings, againSave));
  ASSERT_TRUE(againRead.WriteReplayFile("c.rpl4_744", *again, againSettings, againSave));
  // The second file is compared with the third, not with the first: both come from values that
  // have already been through a file, so one more pass must leave the bytes as they are.
  const std::string b = ReadBytes(File("b.rpl4_744"));
  const std::string c = ReadBytes(File("c.rpl4_744"));
  // Walks the common beginning so that a failure names the first differing byte. If one file is
  // only longer, this stops at the size of the shorter one.
  size_t at = 0;
  while (at < b.size() && at < c.size() && b[at] == c[at]) ++at;
  EXPECT_TRUE(b == c) << "sizes " << b.size() << ", " << c.size() << "; first difference at byte " << at;
}

TEST_F(ReplayFileTest, AFileOfVersion172HoldsNoSaveData) {
  {
    // As an old program wrote it: the stage in that version's layout (no
    // trailer yet), the log, and nothing after it.
    stage_test::VersionScope old(172);
    cDataFile* f = OpenDataFileWrite("old.rpl4_172");
    ASSERT_NE(f, nullptr);
    stage_test::WriteRawStageBody(f, stage, stage_test::RawStageOptions{.trailer = false});
    replay.Save(f);
    ASSERT_TRUE(CloseDataFile(f));
  }
  cSaveData mine;
  mine.m_nLives = 2;
  auto readStage = std::make_unique<cStageData>();
  cStageData readSettings;
  cReplayData read;
  ASSERT_TRUE(read.ReadReplayFile("old.rpl4_172", *readStage, readSettings, mine));
  EXPECT_EQ(read.m_nSeed, 4242);
  EXPECT_EQ(mine.m_nLives, 2) << "the save data in memory is kept";
}

// Whatever is wrong with the file, nothing of it is taken.
TEST_F(ReplayFileTest, ADamagedFileOrAStageWithoutHeroChangesNothing) {
  ASSERT_TRUE(replay.WriteReplayFile("good.rpl4_744", stage, settings, save));
  const std::string bytes = ReadBytes(File("good.rpl4_744"));
  // Writing a stage without placements succeeds; it is the read that turns it down, at the end of
  // this test.
  cStageData noHero;
  stage_test::MakePlayableStage(noHero);
  noHero.m_CharaPlacements.clear();
  ASSERT_TRUE(replay.WriteReplayFile("nohero.rpl4_744", noHero, settings, save));
  struct Case {
    const char* name;
    std::string content;
  };
  // Each content is a beginning of the good file: 200 bytes, all but the last 60, and the bare
  // 4-byte version.
  const Case cases[] = {
      {"cut in the stage", bytes.substr(0, 200)},
      {"cut in the log", bytes.substr(0, bytes.size() - 60)},
      {"only a version", bytes.substr(0, 4)},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the read opens the file. Opening it again truncates what the previous case left.
    std::ofstream(File("bad.rpl4_744"), std::ios::binary) << c.content;
    auto target = std::make_unique<cStageData>();
    // Marks in the targets: the seed 1 and the 5 lives below differ from the 4242 and 7 in the
    // file, so a read that hands over a part before it fails shows up.
    target->m_nWidth = 99;
    cStageData targetSettings;
    cReplayData target_replay;
    target_replay.m_nSeed = 1;
    cSaveData targetSave;
    targetSave.m_nLives = 5;
    std::string why;
    EXPECT_FALSE(target_replay.ReadReplayFile("bad.rpl4_744", *target, targetSettings, targetSave, &why))
        << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(target->m_nWidth, 99) << c.name;
    EXPECT_EQ(target_replay.m_nSeed, 1) << c.name;
    EXPECT_EQ(targetSave.m_nLives, 5) << c.name;
  }
  auto target = std::make_unique<cStageData>();
  cStageData targetSettings;
  cReplayData targetReplay;
  cSaveData targetSave;
  std::string why;
  EXPECT_FALSE(targetReplay.ReadReplayFile("nohero.rpl4_744", *target, targetSettings, targetSave, &why));
  EXPECT_EQ(why, "its stage has no hero");
  EXPECT_FALSE(targetReplay.ReadReplayFile("missing.rpl4_744", *target, targetSettings, targetSave, &why));
}

}  // namespace
