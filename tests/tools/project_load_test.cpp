// Start-up's project reads over generated projects: whether the flows a
// project marks dropped survive depends on its settings and on the editor.
#include "project/project_load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "mkproject/project_records.h"
#include "os/message_box.h"
#include "projcheck/project_check.h"
#include "project/command_kinds.h"
#include "project/common_palette.h"
#include "project/flow_data.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "support/temp_dir.h"
#include "tools_fixture.h"

namespace {

using kvtest::TempDir;
using mkproject::kCharaDefBird;
using mkproject::kItemDefHeart;

bool HasFlow(const std::vector<cFlowData>& flows, int id) {
  for (const auto& f : flows)
    if (f.m_nID == id) return true;
  return false;
}

// The flow the bird carries, and the one the heart's command hands over.
struct Seen {
  bool birdFlow = false;
  bool heartFlow = false;
};

Seen InPalette(std::vector<cCharaData>& charas, std::vector<cItemData>& items) {
  Seen seen;
  seen.birdFlow = HasFlow(charas.at(kCharaDefBird).m_Flows, 90);
  for (const auto& c : items.at(kItemDefHeart).m_Commands)
    if (c.m_nCategory != 0 && c.m_nKind == kItemCmdFlowChange && HasFlow(c.m_Flows, 91))
      seen.heartFlow = true;
  return seen;
}

class ProjectLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { os::SetMessageBoxProvider(&boxes_); }
  void TearDown() override {
    os::SetMessageBoxProvider(nullptr);
    g_FlowLoadOptions = cFlowLoadOptions();
  }
  os::RecordingMessageBoxProvider boxes_;
};

TEST_F(ProjectLoadTest, DroppedFlowsFollowTheSettingsAndTheEditor) {
  const struct {
    const char* what;
    const char* switchWord;  // of mkproject
    int32_t editor;
    bool kept;
  } cases[] = {
      {"dropped, started by hand", "--dropped-flows", 0, false},
      {"dropped, started by the editor", "--dropped-flows", 1, true},
      {"kept by the project", "--keep-dropped-flows", 0, true},
      {"kept by the project, editor", "--keep-dropped-flows", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string error;
    const std::string root = kvtest::MakeFixtureFromArgs(dir, {c.switchWord}, &error);
    ASSERT_FALSE(root.empty()) << error;
    // The writer leaves the globals holding what it wrote; start from a
    // player that has read nothing.
    g_CommonPalette = cCommonPalette();
    g_FlowLoadOptions = cFlowLoadOptions();
    kvtest::ScopedChdir cwd(root);
    ASSERT_TRUE(LoadProjectFiles(c.editor));
    EXPECT_TRUE(boxes_.Boxes().empty());
    Seen palette = InPalette(g_CommonPalette.m_Charas, g_CommonPalette.m_Items);
    EXPECT_EQ(palette.birdFlow, c.kept);
    EXPECT_EQ(palette.heartFlow, c.kept);
    // Every stage read afterwards is read the same way.
    ASSERT_EQ(LoadStageForPlay(mkproject::kTestStage, 1, &g_StageDataCopy), 1);
    Seen stage = InPalette(g_StageData.m_CharaPalette, g_StageData.m_ItemPalette);
    EXPECT_EQ(stage.birdFlow, c.kept);
    EXPECT_EQ(stage.heartFlow, c.kept);
  }
}

TEST_F(ProjectLoadTest, ProjcheckReadsAsStartUpDoes) {
  for (const char* word : {"--dropped-flows", "--keep-dropped-flows"}) {
    SCOPED_TRACE(word);
    const bool keep = std::string(word) == "--keep-dropped-flows";
    TempDir dir;
    std::string error;
    const std::string root = kvtest::MakeFixtureFromArgs(dir, {word}, &error);
    ASSERT_FALSE(root.empty()) << error;
    std::string out;
    projcheck::CheckCounts counts;
    projcheck::CheckProject(root, &out, &counts);
    EXPECT_NE(out.find(std::string("flow load options: launched by editor 0, keep dropped flows ") +
                       (keep ? "1" : "0")),
              std::string::npos)
        << out;
    // Kept flows read back as written; removed ones make the re-saved
    // palette and stages differ from the files.
    EXPECT_EQ(out.find("m_nID=90") != std::string::npos, keep);
    EXPECT_EQ(counts.repaired, keep ? 0 : 10) << out;
  }
}

}  // namespace
