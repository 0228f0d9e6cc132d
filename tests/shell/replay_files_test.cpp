// The save name proposed for a replay of a stage.
#include "shell/replay_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

class ReplayNameTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(m_Dir.File("user_data/rpl4")); }
  void Touch(const std::string& name) { std::ofstream(m_Dir.File("user_data/rpl4/" + name)) << "x"; }

  kvtest::TempDir m_Dir;
  // Must stay declared after m_Dir: members are built in declaration order, and this one reads its
  // path.
  kvtest::ScopedChdir m_Cwd{m_Dir.path()};
};

TEST_F(ReplayNameTest, TheFirstFreeNumberedNameOfTheStage) {
  EXPECT_EQ(ReplayExtension(), "rpl4_744");
  EXPECT_EQ(ProposeReplayName("data\\stg4\\w1-2.stg4"), "w1-2_00.rpl4_744");
  Touch("w1-2_00.rpl4_744");
  Touch("w1-2_01.rpl4_744");
  // _00 and _01 exist on disk, so the number moves on to _02.
  EXPECT_EQ(ProposeReplayName("data\\stg4\\w1-2.stg4"), "w1-2_02.rpl4_744");
  EXPECT_EQ(ProposeReplayName(""), "");
}

TEST_F(ReplayNameTest, WithAll81TakenTheLastIsOffered) {
  // Each digit runs 0 to 8, so the names go from s_00 to s_88, skipping s_09.
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) Touch("s_" + std::to_string(i) + std::to_string(j) + ".rpl4_744");
  // This file already exists, so a proposed name is not guaranteed to be free.
  EXPECT_EQ(ProposeReplayName("s.stg4"), "s_88.rpl4_744");
}

}  // namespace
