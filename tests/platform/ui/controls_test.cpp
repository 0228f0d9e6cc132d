/*
 * Checks the edit limits as plain string rules, then the control wrappers against a dialog window
 * built by hand. ApplyEditLimits is handed the text before and after a change and returns the text
 * to keep, moving the caret offsets it is given. The wrapper tests run no modal loop: they add
 * widgets to a ui::DialogWindow, attach wrappers to an owner that borrows its handle, and compare
 * the widget's state with the bound variable.
 */
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {

using uitest::UiTest;

// "あ" and "い" in Shift-JIS.
const std::string A = "\x82\xa0", I = "\x82\xa2";

// Offsets are in bytes, so one double-byte character moves the caret by two. sel is where the
// caret stands after the edit and before the limits are applied.
struct EditCase {
  const char* name;
  EditLimits limits;
  std::string previous, text;
  int sel;
  bool backspace;
  std::string want;
  int wantSel;
};

TEST(EditLimitsTest, ChangesAreCutOrRefusedByTheLimits) {
  const EditLimits name3{4, 3, 1, true};  // the name entry's binding
  const EditLimits bytes3{4, 3, 1, false};
  const EditLimits lines3{64, 3, 3, false};
  const EditLimits open{4096, 1024, 32, false};
  // In the first wrap case "abcd" at three to a line becomes "abc\r\nd", and the caret goes from 4
  // to 6 because the break adds two bytes. In the refused "x" case offset 2 would be the middle of
  // the pair at bytes 1 and 2, so the caret moves on to 3.
  const EditCase cases[] = {
      {"a fourth letter is undone", name3, "abc", "abcd", 4, false, "abc", 3},
      {"three double-byte characters fit", name3, A + A, A + A + I, 6, false, A + A + I, 6},
      {"a fourth double-byte character is undone", name3, A + A + A, A + A + A + I, 8, false, A + A + A, 6},
      {"a pasted second line is refused whole", name3, "ab", "ab\r\ncd", 6, false, "ab", 2},
      {"bytes counted without the flag", bytes3, A + "b", A + "bc", 4, false, A + "b", 3},
      {"an overlong line wraps onto a new line", lines3, "abc", "abcd", 4, false, "abc\r\nd", 6},
      {"the overflow goes to the front of the next line", lines3, "abc\r\nef", "abcd\r\nef", 4, false,
       "abc\r\ndef", 6},
      {"a double-byte pair is never split by the wrap", lines3, "ab", "ab" + A, 4, false, "ab\r\n" + A, 6},
      {"backspace joining onto a full line is refused", lines3, "abc\r\nde", "abcde", 3, true, "abc\r\nde",
       3},
      {"backspace joining onto a short line is taken", lines3, "ab\r\nc", "abc", 2, true, "abc", 2},
      {"a caret between CR and LF moves past the break", open, "ab\r\ncd", "ab\r\ncd", 3, false, "ab\r\ncd",
       4},
      {"a refused change never leaves the caret inside a pair", name3, "a" + A + "b", "ax" + A + "b", 2,
       false, "a" + A + "b", 3},
      {"a caret inside a pair moves past it", open, A + A, A + A, 1, false, A + A, 2},
  };
  for (const EditCase& c : cases) {
    int s0 = c.sel, s1 = c.sel;
    EXPECT_EQ(ApplyEditLimits(c.limits, c.previous, c.text, &s0, &s1, c.backspace), c.want) << c.name;
    EXPECT_EQ(s1, c.wantSel) << c.name;
    EXPECT_EQ(s0, c.wantSel) << c.name;
  }
}

TEST(EditBindingTest, SetEditBindingGivesTheNameEntryLimits) {
  std::string name;
  cEditBinding b;
  SetEditBinding(&b, 1003, &name, 3, 1);
  EXPECT_EQ(b.nId, 1003);
  EXPECT_EQ(b.pString, &name);
  EXPECT_EQ(b.nMaxBytes, 4);
  EXPECT_EQ(b.nCharsPerLine, 3);
  EXPECT_EQ(b.nMaxLines, 1);
  EXPECT_EQ(b.bCountChars, 1);
  SetEditBinding(&b, 7, &name, 10, 0);
  EXPECT_EQ(b.nCharsPerLine, 0) << "bytes only: the default line length applies";
}

class ControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dialog_ = std::make_unique<ui::DialogWindow>(nullptr, nullptr, 0);
    owner_.m_hWnd = dialog_->hwnd();
  }
  // The borrowed handle is cleared before the dialog is destroyed, so owner_ is not left holding
  // the handle of a window that is gone.
  void TearDown() override {
    owner_.m_hWnd = nullptr;
    dialog_.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<ui::DialogWindow> dialog_;
  cWindow owner_;
};

TEST_F(ControlsTest, GetDlgItemStringIsBoundedAndKeepsPairsWhole) {
  dialog_->AddControl(ui::WidgetKind::Edit, 5, RECT{0, 0, 50, 20}, "abc" + A + I);
  std::string s = "old";
  // The size includes the terminator: 7 leaves six bytes for a text of 3 + 2 + 2, so the second
  // pair is dropped whole and five bytes remain.
  GetDlgItemString(dialog_->hwnd(), 5, &s, 7);
  EXPECT_EQ(s, "abc" + A) << "six bytes would end in the lead byte of the second pair";
  GetDlgItemString(dialog_->hwnd(), 5, &s, 100000);
  EXPECT_EQ(s, "abc" + A + I);
  GetDlgItemString(dialog_->hwnd(), 5, &s, 0);
  EXPECT_EQ(s, "");
  GetDlgItemString(dialog_->hwnd(), 99, &s, 10);
  EXPECT_EQ(s, "") << "a missing item reads as empty";
  SetDlgItemString(dialog_->hwnd(), 5, "");
  GetDlgItemString(dialog_->hwnd(), 5, &s, 10);
  EXPECT_EQ(s, "");
}

TEST_F(ControlsTest, CheckBoxAndRadioButtonsMoveTheirInts) {
  dialog_->AddControl(ui::WidgetKind::Check, 1, RECT{}, "c");
  dialog_->AddControl(ui::WidgetKind::Radio, 2, RECT{}, "r2");
  dialog_->AddControl(ui::WidgetKind::Radio, 3, RECT{}, "r3");
  int flag = 1, mode = 2;
  cCheckBox check(1, &flag);
  cRadioButton two(2, &mode, 2), three(3, &mode, 3);
  for (cCtrl* c : std::initializer_list<cCtrl*>{&check, &two, &three}) c->Attach(&owner_);
  check.ShowValue();
  two.ShowValue();
  three.ShowValue();
  EXPECT_TRUE(dialog_->Find(1)->checked);
  EXPECT_TRUE(dialog_->Find(2)->checked) << "the int holds the radio's value";
  EXPECT_FALSE(dialog_->Find(3)->checked);

  dialog_->Find(1)->checked = false;
  check.StoreValue();
  EXPECT_EQ(flag, 0);
  // An unchecked radio leaves the int alone; the checked one stores its value.
  mode = 7;
  // 7 is neither radio's value, so a write by the unchecked one would show. The two share one int,
  // and an unchecked radio that wrote to it could overwrite the choice stored by the other.
  three.StoreValue();
  EXPECT_EQ(mode, 7);
  two.StoreValue();
  EXPECT_EQ(mode, 2);
}

TEST_F(ControlsTest, AMissingControlIdClosesTheProgram) {
  std::vector<cCheckBox> boxes{cCheckBox(1004, nullptr)};
  EXPECT_EQ(FindDialogControl(boxes, 1004), &boxes[0]);
  EXPECT_FALSE(ClosePosted());
  EXPECT_EQ(FindDialogControl(boxes, 1005), nullptr);
  EXPECT_TRUE(ClosePosted());
}

TEST_F(ControlsTest, WrapperCopiesKeepBindingsAndLimits) {
  std::string bound = "xy";
  dialog_->AddControl(ui::WidgetKind::Edit, 9, RECT{}, "");
  cEditBinding b;
  SetEditBinding(&b, 9, &bound, 3, 1);
  cCtrlEdit e;
  e.Init(&owner_, b);
  EXPECT_EQ(dialog_->Find(9)->text, "xy") << "Init shows the bound string";
  // The copy must refer to the same string and control as its source; with a string of its own, a
  // later store would miss the caller's variable.
  cCtrlEdit copy = e;
  EXPECT_EQ(copy.m_hCtrl, e.m_hCtrl);
  EXPECT_EQ(copy.m_pString, &bound);
  EXPECT_EQ(copy.m_nCharsPerLine, 3);
  EXPECT_EQ(copy.m_strPrev, "xy");
  EXPECT_EQ(copy.ReadLimit(), 7) << "counting characters reads 2 x 4 - 1 bytes";
}

}  // namespace
