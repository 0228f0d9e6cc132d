/*
 * Runs the start-up dialog that picks the drawing mode, and checks what it leaves in the ini and
 * in Boot.dat. ChooseBackEnd takes a "Direct3D" of 0 or 1 as decided; otherwise it goes by the
 * saved answer or shows the dialog. Each test queues its clicks and keys first, because the dialog
 * is modal and plays them while ChooseBackEnd or DoModal runs. The records then show how the
 * dialog looked when it opened.
 */
#include "shell/boot_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/input/virtual_keys.h"
#include "platform/ui/ui_test_support.h"
#include "project/system_data.h"
#include "support/temp_dir.h"

namespace {

using ui::DialogStep;

const std::vector<unsigned char> kDefaultBootFile = {0xE8, 0x02, 0, 0, 0x02, 0, 0, 0, 0x01, 0,
                                                     0,    0,    0, 0, 0,    0, 0, 0, 0,    0};

class BootDialogTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::filesystem::create_directory(dir_.File("user_data"));
    g_BootSettings = cBootSettings();
    g_BootSettings.m_nDrawMode = 1;
    g_BootSettings.m_bDontAsk = 0;
    // The globals are saved before the lines below change them, and TearDown puts them back for
    // later tests.
    savedIni_ = g_SystemIni;
    savedTitle_ = g_SystemData.m_strTitle;
    g_SystemData.m_strTitle = "Sample";
    g_SystemIni.m_nEnglish = 0;
    owner_.m_nLeft = 200;
    owner_.m_nTop = 50;
    // 2 leaves the choice open, so ChooseBackEnd has to ask.
    ini_.m_nDirect3D = 2;
  }
  void TearDown() override {
    g_SystemIni = savedIni_;
    g_SystemData.m_strTitle = savedTitle_;
    UiTest::TearDown();
  }
  std::string BootFile() const { return dir_.File("user_data/Boot.dat"); }
  bool BootFileExists() const { return std::filesystem::exists(BootFile()); }

  // Keep dir_ above cd_: cd_ is built from its path and, as members are destroyed in reverse
  // order, goes away before the directory does.
  kvtest::TempDir dir_;
  kvtest::ScopedChdir cd_{dir_.path()};
  cSystemIni savedIni_, ini_;
  std::string savedTitle_;
  cWindow owner_;
};

}  // namespace

TEST_F(BootDialogTest, FirstStartAsksAndStartWritesTheAnswer) {
  provider_.QueueScript({DialogStep::Click(kBootStart)});
  ASSERT_TRUE(ChooseBackEnd(&ini_, &owner_));
  ASSERT_EQ(provider_.records().size(), 1u);
  const ui::DialogRecord& rec = provider_.records()[0];
  EXPECT_EQ(rec.title, "Sample");
  // StartControl gives the state at opening, before the script's click. Direct3D is ticked because
  // SetUp set m_nDrawMode to 1.
  EXPECT_TRUE(rec.StartControl(kBootDirect3D)->checked);
  EXPECT_FALSE(rec.StartControl(kBootDirectDraw)->checked);
  EXPECT_FALSE(rec.StartControl(kBootDontAsk)->checked);
  EXPECT_EQ(rec.StartControl(kBootStart)->text, "ゲーム開始");
  EXPECT_EQ(ini_.m_nDirect3D, 1);
  EXPECT_EQ(kvtest::ReadBytes(BootFile()), kDefaultBootFile);
}

TEST_F(BootDialogTest, DontAskSkipsTheDialogLater) {
  provider_.QueueScript(
      {DialogStep::Click(kBootDirectDraw), DialogStep::Click(kBootDontAsk), DialogStep::Key(VK_RETURN)});
  ASSERT_TRUE(ChooseBackEnd(&ini_, &owner_));
  EXPECT_EQ(ini_.m_nDirect3D, 0);
  const std::vector<unsigned char> answer = {0xE8, 0x02, 0, 0, 0x02, 0, 0, 0, 0, 0,
                                             0,    0,    1, 0, 0,    0, 0, 0, 0, 0};
  EXPECT_EQ(kvtest::ReadBytes(BootFile()), answer);

  // A later start reads the file and does not ask ("Direct3D" is still 2).
  g_BootSettings = cBootSettings();
  cSystemIni later;
  later.m_nDirect3D = 5;
  ASSERT_TRUE(ChooseBackEnd(&later, &owner_));
  EXPECT_EQ(later.m_nDirect3D, 0);
  EXPECT_EQ(provider_.records().size(), 1u);

  // A set "Direct3D" decides without the file.
  for (int32_t set : {0, 1}) {
    cSystemIni fixed;
    fixed.m_nDirect3D = set;
    ASSERT_TRUE(ChooseBackEnd(&fixed, &owner_));
    // The file still says 0, so the round with 1 shows that the ini value wins.
    EXPECT_EQ(fixed.m_nDirect3D, set);
  }
  EXPECT_EQ(provider_.records().size(), 1u);
}

TEST_F(BootDialogTest, CancelEscapeOrCloseEndStartUpAndWriteNothing) {
  // The first two scripts change a choice before leaving, so a dialog that saved on every exit
  // would be caught. WM_CLOSE is posted, not sent, so it is handled after the step has returned.
  const std::vector<DialogStep> leaves[] = {
      {DialogStep::Click(kBootDirectDraw), DialogStep::Click(kBootCancel)},
      {DialogStep::Click(kBootDontAsk), DialogStep::Key(VK_ESCAPE)},
      {DialogStep::Call([](ui::DialogWindow& w) { PostMessage(w.hwnd(), WM_CLOSE, 0, 0); })},
  };
  for (const auto& script : leaves) {
    provider_.QueueScript(script);
    cSystemIni ini;
    ini.m_nDirect3D = 2;
    EXPECT_FALSE(ChooseBackEnd(&ini, &owner_));
    // Makes sure that the script's own step closed the dialog, not the end of the script.
    EXPECT_FALSE(provider_.records().back().scriptRanOut);
    EXPECT_FALSE(BootFileExists());
  }
}

TEST_F(BootDialogTest, EnglishLabels) {
  g_SystemIni.m_nEnglish = 1;
  provider_.QueueScript({DialogStep::Click(kBootCancel)});
  cBootDialog dialog(&owner_);
  EXPECT_EQ(dialog.DoModal(0), 0);
  const ui::DialogRecord& rec = provider_.records().back();
  EXPECT_EQ(rec.StartControl(kBootGroup)->text, "Drawing mode");
  EXPECT_EQ(rec.StartControl(kBootStart)->text, "Start");
  EXPECT_EQ(rec.StartControl(kBootCancel)->text, "Cancel");
  EXPECT_EQ(rec.StartControl(kBootLabel)->text, "Configure the detail settings at \"System.ini\".");
  EXPECT_EQ(rec.StartControl(kBootDontAsk)->text, "Do not ask this dialog again");
  EXPECT_EQ(rec.StartControl(kBootDirect3D)->text, "Direct3D");
}

TEST_F(BootDialogTest, PlacedOverTheGameAreaWithTheMouseOnStart) {
  // The constructor alone sets the position and moves the mouse, so DoModal is not needed here.
  cBootDialog dialog(&owner_);
  EXPECT_EQ(dialog.m_nDialogLeft, 200 + 133);
  EXPECT_EQ(dialog.m_nDialogTop, 50 + 104);
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  // The mouse position is relative to the dialog, which is itself relative to the owner: 200 + 133
  // + 181 = 514 across and 50 + 104 + 198 = 352 down.
  EXPECT_EQ(cursor.x, 200 + 133 + 181);
  EXPECT_EQ(cursor.y, 50 + 104 + 198);
}
