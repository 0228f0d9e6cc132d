// The project folder at start (made from the default project), the start-up
// folders, and the table of paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/file_system.h"
#include "os/message_box.h"
#include "project/data_paths.h"
#include "project/default_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class DefaultDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::SetMessageBoxProvider(&boxes_);
    os::FlushDirectoryCache();
  }
  void TearDown() override {
    os::SetMessageBoxProvider(nullptr);
    os::FlushDirectoryCache();
  }

  std::string Path(const std::string& name) const { return dir_.File(name); }

  // A default project with a file at the top and one in a folder.
  void MakeDefaultProject() {
    fs::create_directories(Path("default/database"));
    kvtest::WriteBytes(Path("default/System.dat"), {1, 2, 3});
    kvtest::WriteBytes(Path("default/database/Bgm.dat"), {4, 5});
  }

  kvtest::TempDir dir_;
  kvtest::ScopedChdir cwd_{dir_.path()};
  os::RecordingMessageBoxProvider boxes_;
};

TEST_F(DefaultDataTest, TheQuestionIsAskedOnlyWhenItCanHelp) {
  enum Setup { kBoth, kNeither, kDefaultOnly };
  struct Case {
    const char* what;
    Setup setup;
    int answer;
    bool result;
    size_t boxes;
    bool dataAfter;
  };
  const Case cases[] = {
      {"both there", kBoth, IDYES, true, 0, true},
      {"neither there", kNeither, IDYES, false, 0, false},
      {"default only, yes", kDefaultOnly, IDYES, true, 1, true},
      {"default only, no", kDefaultOnly, IDNO, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Path("data"));
    fs::remove_all(Path("default"));
    os::FlushDirectoryCache();
    boxes_.Clear();
    if (c.setup != kNeither) MakeDefaultProject();
    if (c.setup == kBoth) fs::create_directories(Path("data"));
    boxes_.QueueAnswer(c.answer);

    EXPECT_EQ(CreateDefaultData(nullptr), c.result);
    const auto boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), c.boxes);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].text, "データが存在しません！デフォルトデータを作成しますか？\n");
      EXPECT_EQ(boxes[0].caption, "デフォルトデータ作成の確認");
      EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNO);
    }
    EXPECT_EQ(fs::is_directory(Path("data")), c.dataAfter);
  }
}

TEST_F(DefaultDataTest, TheCopyHoldsTheDefaultProject) {
  MakeDefaultProject();
  boxes_.QueueAnswer(IDYES);
  ASSERT_TRUE(CreateDefaultData(nullptr));
  EXPECT_EQ(kvtest::ReadBytes(Path("data/System.dat")), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(kvtest::ReadBytes(Path("data/database/Bgm.dat")), (std::vector<unsigned char>{4, 5}));
  EXPECT_TRUE(fs::is_directory(Path("default/database")));  // the default stays
  EXPECT_TRUE(os::IsDirectory(g_DataPaths[kPathData]));
}

TEST_F(DefaultDataTest, AFailedCopyRemovesOnlyWhatItMade) {
  MakeDefaultProject();
  // A link to nothing cannot be copied.
  fs::create_symlink(Path("nowhere"), Path("default/database/Broken.dat"));
  boxes_.QueueAnswer(IDYES);
  EXPECT_FALSE(CreateDefaultData(nullptr));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("data"))));

  // A file named "data" was not made by the copy and stays.
  fs::remove(Path("default/database/Broken.dat"));
  kvtest::WriteBytes(Path("data"), {9});
  os::FlushDirectoryCache();
  boxes_.QueueAnswer(IDYES);
  EXPECT_FALSE(CreateDefaultData(nullptr));
  EXPECT_EQ(kvtest::ReadBytes(Path("data")), (std::vector<unsigned char>{9}));
}

TEST_F(DefaultDataTest, StartupFoldersAreCreatedAndExistingOnesKept) {
  fs::create_directories(Path("bmp"));
  kvtest::WriteBytes(Path("bmp/keep.bmp"), {7});
  CreateStartupFolders();
  for (const std::string& folder : g_StartupFolders) EXPECT_TRUE(os::IsDirectory(folder)) << folder;
  EXPECT_TRUE(fs::is_directory(Path("user_data/rpl4")));
  EXPECT_TRUE(fs::is_directory(Path("bmp/hbt")));
  EXPECT_EQ(kvtest::ReadBytes(Path("bmp/keep.bmp")), (std::vector<unsigned char>{7}));
}

// Every project file of "data\" that has a default twin names the same file
// under "default\".
TEST(DataPathsTest, DefaultTwinsNameTheSameFiles) {
  for (int i = 5; i <= 35; i += 2) {
    const std::string& data = g_DataPaths[i];
    const std::string& twin = g_DataPaths[i + 1];
    ASSERT_EQ(data.rfind("data\\", 0), 0u) << i;
    EXPECT_EQ(twin, "default\\" + data.substr(5)) << i;
  }
  // Slot numbers and ".dat" are appended to the story slot name.
  EXPECT_EQ(g_DataPaths[kPathStorySlot].find('.'), std::string::npos);
}

}  // namespace
