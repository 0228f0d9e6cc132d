// The name entry run by the scripted dialog provider: typing through the
// input method's commits and compositions, the three-character limit in
// Shift-JIS characters, what the dialog is bound to, its label, position
// and the only way out.
#include <gtest/gtest.h>

#include "os/message_box.h"
#include "platform/input/virtual_keys.h"
#include "platform/ui/ui_test_support.h"
#include "shell/menus/name_entry_dialog.h"

namespace {

using ui::DialogStep;

// Shift-JIS of the kana used below.
const std::string kA = "\x82\xa0", kI = "\x82\xa2", kU = "\x82\xa4";
// UTF-8 of あいうえ.
const std::string kAiueUtf8 = "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88";

// Runs the dialog without a window system: each test queues steps in provider_, RunNameEntryDialog
// plays them, and the records of provider_ show what the dialog held when it opened. The request
// points at the members below, so a test changes a case by assigning to them. Message boxes are
// recorded in boxes_ instead of being shown.
class NameEntryTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    os::SetMessageBoxProvider(&boxes_);
    request_.pPlayerName = &player_;
    request_.pSceneEntryName = &scene_;
    request_.nTitleChoice = kTitleChoiceOptions;
    request_.pDialogList = &dialogs_;
    request_.bWindowed = 0;
  }
  void TearDown() override {
    os::SetMessageBoxProvider(nullptr);
    UiTest::TearDown();
  }
  // Runs one request with the steps and Return (the OK button) after them.
  INT_PTR Enter(std::vector<DialogStep> steps) {
    // Return comes last because a script has to end the dialog. A test that wants another ending
    // queues its script itself.
    steps.push_back(DialogStep::Key(VK_RETURN));
    provider_.QueueScript(steps);
    return RunNameEntryDialog(request_);
  }
  std::string player_ = "aaa";
  std::string scene_ = "zzz";
  std::list<cDialog*> dialogs_;
  cNameEntryRequest request_;
  os::RecordingMessageBoxProvider boxes_;
};

// The limit counts characters, not bytes: three kana take six bytes in Shift-JIS, three half-width
// kana or letters take three. In the mixed case "x" and two kana fill the three places, so う is
// refused whole. In the Backspace case あいう is stored first, one Backspace takes both bytes of う,
// and "Q" fits in the free place.
TEST_F(NameEntryTest, TypedNamesKeepThreeCharactersNeverHalfOfOne) {
  struct Case {
    const char* name;
    std::vector<DialogStep> steps;
    std::string want;
  };
  const Case cases[] = {
      {"a committed あいうえ", {DialogStep::Text(kAiueUtf8)}, kA + kI + kU},
      {"あいうえ composed, then committed",
       {DialogStep::Compose("\xe3\x81\x82"), DialogStep::Compose("\xe3\x81\x82\xe3\x81\x84"),
        DialogStep::Compose(kAiueUtf8), DialogStep::Compose(""), DialogStep::Text(kAiueUtf8)},
       kA + kI + kU},
      {"one kana at a time",
       {DialogStep::Text("\xe3\x81\x82"), DialogStep::Text("\xe3\x81\x84"), DialogStep::Text("\xe3\x81\x86"),
        DialogStep::Text("\xe3\x81\x88")},
       kA + kI + kU},
      {"ASCII letters", {DialogStep::Text("abcd")}, "abc"},
      {"half-width kana",
       {DialogStep::Text("\xef\xbd\xb1\xef\xbd\xb2\xef\xbd\xb3\xef\xbd\xb4")},
       "\xb1\xb2\xb3"},
      {"a letter and two kana, then one too many",
       {DialogStep::Text("x"), DialogStep::Text("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86")},
       "x" + kA + kI},
      {"Backspace makes room again",
       {DialogStep::Text(kAiueUtf8), DialogStep::Key(VK_BACK), DialogStep::Text("Q")},
       kA + kI + "Q"},
  };
  for (const Case& c : cases) {
    // The previous case left its result here, and the dialog opens with the bound name.
    player_ = "aaa";
    EXPECT_EQ(Enter(c.steps), IDOK) << c.name;
    EXPECT_EQ(player_, c.want) << c.name;
    // A dialog still in the list after the call would leave a dangling pointer there.
    EXPECT_TRUE(dialogs_.empty()) << c.name;
  }
  EXPECT_EQ(scene_, "zzz") << "only the bound name changes";
}

TEST_F(NameEntryTest, OpensWithTheCurrentNameSelectedSoTypingReplacesIt) {
  player_ = kA + "b";
  int selStart = -1, selEnd = -1;
  bool focused = false;
  // This step runs before the text step, so it sees the selection and the focus as the dialog
  // opened, before typing changes them.
  EXPECT_EQ(Enter({DialogStep::Call([&](ui::DialogWindow& w) {
                     selStart = w.Find(kNameEntryEdit)->selStart;
                     selEnd = w.Find(kNameEntryEdit)->selEnd;
                     focused = w.focus() == w.Find(kNameEntryEdit);
                   }),
                   DialogStep::Text("k")}),
            IDOK);
  // Stops the test here if no dialog was recorded, as the next line indexes the first record.
  ASSERT_EQ(provider_.records().size(), 1u);
  EXPECT_EQ(provider_.records()[0].StartControl(kNameEntryEdit)->text, kA + "b");
  EXPECT_TRUE(focused);
  EXPECT_EQ(selStart, 0);
  // Selection ends count Shift-JIS bytes: あ takes two and "b" one, so the end is 3 although the
  // name has two characters.
  EXPECT_EQ(selEnd, 3);
  EXPECT_EQ(player_, "k");
}

// The options choice binds the player name even though a scene name is given too. The other
// choices tried, 0 and 3, bind the scene name. With such a choice and a null scene name nothing is
// bound: the field opens empty, OK still ends the dialog, and what was typed is stored nowhere.
TEST_F(NameEntryTest, BindingFollowsWhereTheRequestCameFrom) {
  struct Case {
    const char* name;
    int32_t titleChoice;
    bool scene;
    std::string wantPlayer, wantScene, wantShown;
  };
  const Case cases[] = {
      {"from the options", kTitleChoiceOptions, true, "abc", "zzz", "aaa"},
      {"a ranking registration", 0, true, "aaa", "abc", "zzz"},
      {"a registration from a stage file", 3, true, "aaa", "abc", "zzz"},
      {"no game-play scene", 3, false, "aaa", "zzz", ""},
  };
  for (const Case& c : cases) {
    player_ = "aaa";
    scene_ = "zzz";
    request_.nTitleChoice = c.titleChoice;
    request_.pSceneEntryName = c.scene ? &scene_ : nullptr;
    // Records pile up over the cases, so each case checks that exactly one was added before it
    // reads the last one.
    const size_t before = provider_.records().size();
    // Backspace deletes the whole selected name. Were only one letter deleted, "aa" would stay and
    // leave room for just one of the three typed letters.
    EXPECT_EQ(Enter({DialogStep::Key(VK_BACK), DialogStep::Text("abc")}), IDOK) << c.name;
    ASSERT_EQ(provider_.records().size(), before + 1) << c.name;
    EXPECT_EQ(provider_.records().back().StartControl(kNameEntryEdit)->text, c.wantShown) << c.name;
    EXPECT_EQ(player_, c.wantPlayer) << c.name;
    EXPECT_EQ(scene_, c.wantScene) << c.name;
  }
}

TEST_F(NameEntryTest, OnlyOkLeavesAndNothingIsStoredOnAClose) {
  bool endedByEscape = true;
  // The step after Escape asks whether the dialog has ended; the Return that Enter adds is then
  // what closes it and stores "q".
  EXPECT_EQ(Enter({DialogStep::Text("q"), DialogStep::Key(VK_ESCAPE),
                   DialogStep::Call([&](ui::DialogWindow& w) { endedByEscape = w.ended(); })}),
            IDOK);
  EXPECT_FALSE(endedByEscape);
  EXPECT_EQ(player_, "q");

  // The program closing the dialog (shut-down) ends it with 0, name untouched.
  provider_.QueueScript(
      {DialogStep::Text("xyz"), DialogStep::Call([](ui::DialogWindow& w) { w.Send(WM_CLOSE, 0, 0); })});
  // Called without Enter, so no Return follows WM_CLOSE that could answer with OK and store "xyz".
  EXPECT_EQ(RunNameEntryDialog(request_), 0);
  EXPECT_EQ(player_, "q");
  EXPECT_TRUE(dialogs_.empty());
  // A box would mean that a dialog did not find itself in the list when it was destroyed.
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Full screen puts the dialog at (240, 220) and ignores the owner's position. Windowed, the
// owner's corner is added: 100 + 240 = 340 and 50 + 220 = 270. The mouse pointer is moved to 80
// right and 65 down of the dialog's corner, so to (320, 285) in full screen.
TEST_F(NameEntryTest, LabelPositionAndPointer) {
  struct Case {
    const char* name;
    int32_t english, windowed;
    const char* wantLabel;
    int wantLeft, wantTop;
  };
  const Case cases[] = {
      {"full screen", 0, 0, "登録名(3文字まで)", 240, 220},
      {"windowed, English", 1, 1, "     Name", 340, 270},
  };
  cWindow owner;
  owner.m_nLeft = 100;
  owner.m_nTop = 50;
  request_.pOwner = &owner;
  for (const Case& c : cases) {
    request_.bEnglish = c.english;
    request_.bWindowed = c.windowed;
    RECT placed{};
    // The position is read while the dialog is open; the label is taken from the record
    // afterwards.
    Enter({DialogStep::Call([&](ui::DialogWindow& w) { placed = w.WindowRect(); })});
    EXPECT_EQ(provider_.records().back().StartControl(kNameEntryLabel)->text, c.wantLabel) << c.name;
    EXPECT_EQ(placed.left, c.wantLeft) << c.name;
    EXPECT_EQ(placed.top, c.wantTop) << c.name;
    POINT pointer{};
    ASSERT_TRUE(GetCursorPos(&pointer));
    EXPECT_EQ(pointer.x, c.wantLeft + 80) << c.name;
    EXPECT_EQ(pointer.y, c.wantTop + 65) << c.name;
  }
}

// The dialog is built directly and its list emptied while it lives, so its destructor cannot find
// it there. That gives one message box, and s_pShown must be cleared all the same, or it would
// point at a destroyed dialog.
TEST_F(NameEntryTest, ADialogMissingFromTheListIsReportedWhenDestroyed) {
  {
    cNameEntryDialog d(kNameEntryTemplate, nullptr, 1, &dialogs_, request_);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(cNameEntryDialog::s_pShown, &d);
    dialogs_.clear();
  }
  auto shown = boxes_.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "ウインドウの破棄に失敗！");
  EXPECT_EQ(cNameEntryDialog::s_pShown, nullptr);
}

// No step types anything, so the cut happens to the stored name itself. The seven bytes of "a" and
// three kana come back as five: keeping six would leave the first byte of う alone.
TEST_F(NameEntryTest, ALongerStoredNameIsCutOnACharacterBoundary) {
  const std::pair<std::string, std::string> cases[] = {
      {kA + kI + kU + "\x82\xa6", kA + kI + kU},  // four kana
      {"a" + kA + kI + kU, "a" + kA + kI},        // the fourth pair would be cut in two
      {"abc", "abc"},
  };
  for (const auto& [stored, want] : cases) {
    player_ = stored;
    EXPECT_EQ(Enter({}), IDOK);
    EXPECT_EQ(player_, want);
  }
}

}  // namespace
