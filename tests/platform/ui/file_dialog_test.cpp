/*
 * Drives the open and save dialogs over a throwaway folder tree, after testing pattern matching
 * and path joining as plain functions. The fixture changes into a temporary directory, so relative
 * paths such as "data\\stg4\\" resolve there, and it records message boxes and counts the palette
 * hooks. Files are created with UTF-8 names, while the dialogs list Shift-JIS names and return
 * backslash paths in the caller's buffer. Scripts pick list entries by row, so the row numbers
 * depend on the files made in SetUp and on the list's order.
 */
#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "os/file_system.h"
#include "os/message_box.h"
#include "platform/input/virtual_keys.h"
#include "platform/ui/dialog_canvas.h"
#include "support/temp_dir.h"
#include "ui_test_support.h"

namespace {

using ui::DialogStep;
using uitest::UiTest;

// "ステージ" in Shift-JIS.
const std::string kStage = "\x83\x58\x83\x65\x81\x5b\x83\x57";
// A label and its patterns, separated by a NUL. The literal's own terminator supplies the second
// NUL that ends the list, so the text cannot be handled as one ordinary C string.
const char kStageFilter[] = "StageFile ( *.stg4_*;*.rpl4_* )\0*.stg4_*;*.rpl4_*\0";
const char kReplayFilter[] = "ReplayFile ( *.rpl4_744 )\0*.rpl4_744\0";

TEST(FilePatternTest, PatternsMatchIgnoringCase) {
  struct Case {
    const char* name;
    const char* patterns;
    bool want;
  };
  // Patterns are separated by semicolons, and spaces around them do not count. "a.stg4" fails
  // because the pattern needs the underscore, "*.*" also takes a name without a dot, "?" stands
  // for one character even if that has two bytes, and an empty list takes any name.
  const Case cases[] = {
      {"a.stg4_744", "*.stg4_*;*.rpl4_*", true},
      {"B.STG4_001", "*.stg4_*;*.rpl4_*", true},
      {"c.rpl4_744", "*.stg4_*;*.rpl4_*", true},
      {"d.txt", "*.stg4_*;*.rpl4_*", false},
      {"a.stg4", "*.stg4_*", false},
      {"x.rpl4_744", " *.stg4_* ; *.rpl4_744 ", true},
      {"noext", "*.*", true},
      {"ab", "a?", true},
      {"\x83\x58", "?", true} /* one double-byte character */,
      {"abc", "a?", false},
      {"anything", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::MatchesPattern(c.name, c.patterns), c.want) << c.name << " / " << c.patterns;
}

TEST(FilePatternTest, StoredPathsAreJoinedAndTidied) {
  struct Case {
    const char* folder;
    std::string name;
    std::string want;
  };
  // A ".." removes the folder before it: "data" with "..\\.." uses the first one on "data" and
  // keeps the second, giving "..". Below a leading backslash there is nothing further up, so the
  // extra ".." of "\\tmp\\" with "..\\..\\y" disappears and "\\y" is left.
  const Case cases[] = {
      {"data\\stg4\\", "a.stg4_744", "data\\stg4\\a.stg4_744"},
      {"data\\stg4", "..", "data"},
      {"data", "..\\..", ".."},
      {"", "x", "x"},
      {".\\user_data\\rpl4\\", "r.rpl4_744", "user_data\\rpl4\\r.rpl4_744"},
      {"\\tmp\\", "..\\..\\y", "\\y"},
      {"data", "\x83\x5c\\f", "data\\\x83\x5c\\f"},  // "ソ" ends in 0x5C and stays one name
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::JoinStoredPath(c.folder, c.name), c.want) << c.folder << " + " << c.name;
  EXPECT_EQ(ui::WithDefaultExtension("user_data\\rpl4\\a", "rpl4_744"), "user_data\\rpl4\\a.rpl4_744");
  EXPECT_EQ(ui::WithDefaultExtension("a.x", "rpl4_744"), "a.x");
  EXPECT_EQ(ui::WithDefaultExtension("a", "stg4_*;rpl4_*"), "a") << "a wildcard extension is never added";
  EXPECT_EQ(ui::FilterPatterns(kStageFilter), "*.stg4_*;*.rpl4_*");
}

class FileDialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    chdir_ = std::make_unique<kvtest::ScopedChdir>(dir_.path());
    // Parents come before their subfolders, since mkdir creates one level at a time.
    for (const char* d : {"data", "data/stg4", "data/stg4/sub", "user_data", "user_data/rpl4"})
      mkdir(d, 0755);
    // Three of the names in data/stg4 must stay out of the list: d.txt matches no pattern, the
    // emoji has no Shift-JIS form, and .hidden starts with a dot.
    for (const char* f :
         {"data/stg4/a.stg4_744", "data/stg4/B.STG4_001", "data/stg4/c.rpl4_744", "data/stg4/d.txt",
          "data/stg4/sub/e.stg4_744", "data/stg4/\xe3\x82\xb9\xe3\x83\x86\xe3\x83\xbc\xe3\x82\xb8.stg4_744",
          "data/stg4/\xf0\x9f\x98\x80.stg4_744", "data/stg4/.hidden.stg4_744",
          "user_data/rpl4/a_00.rpl4_744"})
      kvtest::WriteBytes(f, {1});
    // The files were made behind the directory cache's back, so it is emptied before a dialog
    // looks for them.
    os::FlushDirectoryCache();
    os::SetMessageBoxProvider(&boxes_);
    ui::SetFileDialogPaletteHooks([this] { ++paletteOpened_; }, [this] { ++paletteClosed_; });
  }
  // The hooks capture this and the provider is a member, so both are unhooked while the fixture is
  // still alive. The old working directory comes back before dir_ is destroyed.
  void TearDown() override {
    ui::SetFileDialogPaletteHooks(nullptr, nullptr);
    os::SetMessageBoxProvider(nullptr);
    chdir_.reset();
    UiTest::TearDown();
  }
  bool OpenStage(char* buffer) {
    return OpenFileDialog(nullptr, buffer, 260, "data\\stg4\\", "ステージファイルの読み込み", kStageFilter,
                          "stg4_*;rpl4_*", false, nullptr);
  }
  static int IndexOf(const ui::DialogRecord::Control* list, const std::string& item) {
    for (size_t i = 0; i < list->items.size(); ++i)
      if (list->items[i] == item) return static_cast<int>(i);
    return -1;
  }

  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedChdir> chdir_;
  os::RecordingMessageBoxProvider boxes_;
  int paletteOpened_ = 0, paletteClosed_ = 0;
};

TEST_F(FileDialogTest, OpenListsMatchingFilesAndReturnsTheStoredForm) {
  char cwdBefore[4096];
  ASSERT_TRUE(getcwd(cwdBefore, sizeof cwdBefore));
  char buffer[260];
  // Filled with junk so that the string comparison below only succeeds if the dialog writes the
  // terminator too.
  std::memset(buffer, 'x', sizeof buffer);
  provider_.QueueScript({DialogStep::Click(kFileDlgList, 2), DialogStep::Key(VK_RETURN)});
  ASSERT_TRUE(OpenStage(buffer));
  const auto& rec = provider_.records().back();
  EXPECT_EQ(rec.title, "ステージファイルの読み込み");
  const auto* list = rec.StartControl(kFileDlgList);
  ASSERT_NE(list, nullptr);
  // The parent and the subfolder come first, then the files in an order that ignores case, which
  // puts "B" between "a" and "c". Row 2 is therefore a.stg4_744.
  EXPECT_EQ(list->items, (std::vector<std::string>{"[..]", "[sub]", "a.stg4_744", "B.STG4_001", "c.rpl4_744",
                                                   kStage + ".stg4_744"}));
  EXPECT_STREQ(buffer, "data\\stg4\\a.stg4_744");
  EXPECT_EQ(rec.EndControl(kFileDlgName)->text, "a.stg4_744") << "choosing a file names it";
  char cwdAfter[4096];
  ASSERT_TRUE(getcwd(cwdAfter, sizeof cwdAfter));
  EXPECT_STREQ(cwdAfter, cwdBefore);
  EXPECT_EQ(paletteOpened_, 1);
  EXPECT_EQ(paletteClosed_, 1);
}

TEST_F(FileDialogTest, TheListScrollsWithTheWheelAndItsScrollBar) {
  mkdir("data/many", 0755);
  for (int i = 0; i < 40; ++i) kvtest::WriteBytes("data/many/s" + std::to_string(100 + i) + ".stg4_744", {1});
  os::FlushDirectoryCache();
  struct Seen {
    int top, sel;
  };
  std::vector<Seen> seen;
  int rows = 0;
  auto look = [&](ui::DialogWindow& d) {
    ui::Widget* list = d.Find(kFileDlgList);
    // Drawing keeps where the list was scrolled to.
    ui::ComposeDialogFrame(d, {}, 640, 480);
    seen.push_back({list->topIndex, list->curSel});
  };
  auto list = [](ui::DialogWindow& d) { return d.Find(kFileDlgList); };
  provider_.QueueScript({
      DialogStep::Call([&](ui::DialogWindow& d) {
        rows = ui::ListVisibleRows(*list(d));
        const RECT& r = list(d)->rect;
        d.MouseWheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, -1);  // one notch down
        look(d);
        d.MouseWheel(r.left + 5, r.top + 5, 5);  // past the top
        look(d);
        d.MouseWheel(0, 0, -100);  // off the list: the focused list scrolls, to its end
        look(d);
      }),
      DialogStep::Click(kFileDlgList, 35),
      DialogStep::Call([&](ui::DialogWindow& d) {
        // Ten notches are thirty rows, more than the 29 above, so the list stops at the top while
        // row 35 stays selected.
        d.MouseWheel(0, 0, 10);  // the selection scrolls out of sight and stays chosen
        look(d);
        ui::ListScrollBar bar = ui::ListScrollBarOf(*list(d));
        ASSERT_TRUE(bar.shown);
        // With the list at the top the thumb is at the upper end of the track, so a press on the
        // last pixel falls below it.
        d.MouseDown(bar.track.left + 2, bar.track.bottom - 1, 1);  // below the thumb: a page down
        look(d);
        d.MouseDown(bar.track.left + 2, bar.track.top, 1);  // above it: a page up
        look(d);
        bar = ui::ListScrollBarOf(*list(d));
        d.MouseDown(bar.thumb.left + 2, bar.thumb.top + 3, 1);  // the thumb, dragged to the end
        // The pointer goes 40 pixels beyond the track, and the list must stop at its last full
        // page.
        d.MouseMove(bar.thumb.left + 2, bar.track.bottom + 40);
        d.MouseUp(bar.thumb.left + 2, bar.track.bottom + 40);
        look(d);
        d.MouseMove(bar.thumb.left + 2, bar.track.top);  // let go: no longer follows
        look(d);
      }),
      DialogStep::Key(VK_ESCAPE),
  });
  char buffer[260];
  EXPECT_FALSE(
      OpenFileDialog(nullptr, buffer, 260, "data\\many\\", "t", kStageFilter, "stg4_*", false, nullptr));
  ASSERT_EQ(rows, 12);
  // 41 entries with 12 visible give 29 as the last top row. The tops recorded are 3 for one notch,
  // 0, 29, 0 for ten notches up, 12 and 0 for the page clicks, then 29 for the drag and 29 again
  // after the release.
  const int end = 41 - rows;  // "[..]" and forty files
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[0].top, 3);
  EXPECT_EQ(seen[1].top, 0);
  EXPECT_EQ(seen[2].top, end);
  EXPECT_EQ(seen[3].top, end - 30 < 0 ? 0 : end - 30);
  EXPECT_EQ(seen[3].sel, 35);
  EXPECT_EQ(seen[4].top, seen[3].top + rows);
  EXPECT_EQ(seen[5].top, seen[3].top);
  EXPECT_EQ(seen[6].top, end);
  EXPECT_EQ(seen[7].top, end);
  for (const Seen& s : std::vector<Seen>(seen.begin() + 3, seen.end())) EXPECT_EQ(s.sel, 35);
}

TEST_F(FileDialogTest, OpenGivesShiftJisNamesAndWalksFolders) {
  char buffer[260];
  provider_.QueueScript({DialogStep::DoubleClick(kFileDlgList, 5)});
  ASSERT_TRUE(OpenStage(buffer));
  EXPECT_EQ(std::string(buffer), "data\\stg4\\" + kStage + ".stg4_744");
  EXPECT_TRUE(os::PathExists(buffer)) << "the stored form opens through the resolver";

  std::vector<std::vector<std::string>> seen;
  auto look = [&seen](ui::DialogWindow& d) { seen.push_back(d.Find(kFileDlgList)->items); };
  // Row 1 is "[sub]" and row 0 leads back up. After the second visit to the subfolder, row 1 is
  // its only file, so the last double click chooses it and ends the dialog.
  provider_.QueueScript({DialogStep::DoubleClick(kFileDlgList, 1), DialogStep::Call(look),
                         DialogStep::DoubleClick(kFileDlgList, 0), DialogStep::Call(look),
                         DialogStep::DoubleClick(kFileDlgList, 1), DialogStep::DoubleClick(kFileDlgList, 1)});
  ASSERT_TRUE(OpenStage(buffer));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"[..]", "e.stg4_744"}));
  EXPECT_EQ(seen[1].size(), 6u) << "back up in data\\stg4";
  EXPECT_STREQ(buffer, "data\\stg4\\sub\\e.stg4_744");
}

TEST_F(FileDialogTest, OpenRefusesAMissingNameAndCancelLeavesNothing) {
  char buffer[260];
  std::memset(buffer, 'x', sizeof buffer);
  provider_.QueueScript(
      {DialogStep::Click(kFileDlgName), DialogStep::Type("nothere"), DialogStep::Key(VK_RETURN),
       DialogStep::Call([](ui::DialogWindow& d) { EXPECT_FALSE(d.ended()); }), DialogStep::Key(VK_ESCAPE)});
  EXPECT_FALSE(OpenStage(buffer));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find("data\\stg4\\nothere"), std::string::npos);
  // The junk must be gone to the last byte, so a caller that ignores the result finds an empty
  // string.
  for (char c : buffer) ASSERT_EQ(c, 0);
  EXPECT_EQ(paletteOpened_, 1);
  EXPECT_EQ(paletteClosed_, 1) << "restored after a cancel too";
}

TEST_F(FileDialogTest, OpenRefusesANameThatDoesNotFitTheBuffer) {
  char small[12];
  // The path is 20 bytes and a terminator, too long for 12. It is refused with a message box
  // instead of being cut, and the dialog stays open, which is why the script needs Escape.
  provider_.QueueScript(
      {DialogStep::Click(kFileDlgList, 2), DialogStep::Key(VK_RETURN), DialogStep::Key(VK_ESCAPE)});
  EXPECT_FALSE(
      OpenFileDialog(nullptr, small, sizeof small, "data\\stg4\\", "t", kStageFilter, "", false, nullptr));
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST_F(FileDialogTest, SaveOffersTheGivenNameAndTakesIt) {
  // The last argument decides whether the buffer's text is offered as the name. It is true here;
  // the next test passes false, and its "leftover" does not appear.
  char buffer[260] = "a_01.rpl4_744";
  provider_.QueueScript({DialogStep::Key(VK_RETURN)});
  ASSERT_TRUE(SaveFileDialog(nullptr, buffer, "user_data\\rpl4\\", "リプレイファイルの保存", kReplayFilter,
                             "rpl4_744", true));
  const auto& rec = provider_.records().back();
  EXPECT_EQ(rec.StartControl(kFileDlgName)->text, "a_01.rpl4_744");
  EXPECT_EQ(rec.StartControl(kFileDlgList)->items, (std::vector<std::string>{"[..]", "a_00.rpl4_744"}));
  EXPECT_STREQ(buffer, "user_data\\rpl4\\a_01.rpl4_744");
  EXPECT_TRUE(boxes_.Boxes().empty()) << "a new name needs no confirmation";
}

TEST_F(FileDialogTest, SaveConfirmsAnExistingNameAndAddsTheExtension) {
  char buffer[260] = "leftover";
  // "a_00" becomes a_00.rpl4_744, which exists, so the dialog asks. No keeps it open with the name
  // still entered, and the second Return asks again and gets Yes.
  boxes_.QueueAnswer(IDNO);
  boxes_.QueueAnswer(IDYES);
  provider_.QueueScript(
      {DialogStep::Call([](ui::DialogWindow& d) { EXPECT_EQ(d.Find(kFileDlgName)->text, ""); }),
       DialogStep::Type("a_00"), DialogStep::Key(VK_RETURN),
       DialogStep::Call([](ui::DialogWindow& d) { EXPECT_FALSE(d.ended()); }), DialogStep::Key(VK_RETURN)});
  ASSERT_TRUE(SaveFileDialog(nullptr, buffer, "user_data\\rpl4\\", "t", kReplayFilter, "rpl4_744", false));
  EXPECT_STREQ(buffer, "user_data\\rpl4\\a_00.rpl4_744");
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[0].type & MB_TYPEMASK, MB_YESNO);
}

TEST_F(FileDialogTest, CancelledSaveReturnsFalse) {
  char buffer[260] = "a_01.rpl4_744";
  provider_.QueueScript({DialogStep::Click(IDCANCEL)});
  EXPECT_FALSE(SaveFileDialog(nullptr, buffer, "user_data\\rpl4\\", "t", kReplayFilter, "rpl4_744", true));
  EXPECT_EQ(paletteClosed_, 1);
}

}  // namespace

namespace {

TEST_F(FileDialogTest, MultiSelectGivesEveryNameInItsFolder) {
  char buffer[260];
  std::vector<std::string> results;
  provider_.QueueScript({DialogStep::Click(kFileDlgName), DialogStep::Type("\"a.stg4_744\" \"c.rpl4_744\""),
                         DialogStep::Key(VK_RETURN)});
  ASSERT_TRUE(OpenFileDialog(nullptr, buffer, 260, "data\\stg4\\", "t", kStageFilter, "", true, &results));
  EXPECT_EQ(results, (std::vector<std::string>{"data\\stg4\\a.stg4_744", "data\\stg4\\c.rpl4_744"}));
  // The comparison stops at the first NUL, so it sees only the folder part.
  EXPECT_STREQ(buffer, "data\\stg4") << "the buffer holds the folder, then the names";

  results.clear();
  provider_.QueueScript({DialogStep::Click(kFileDlgList, 3), DialogStep::Key(VK_RETURN)});
  ASSERT_TRUE(OpenFileDialog(nullptr, buffer, 260, "data\\stg4\\", "t", kStageFilter, "", true, &results));
  EXPECT_EQ(results, (std::vector<std::string>{"data\\stg4\\B.STG4_001"})) << "one file: its full path";
}

}  // namespace
