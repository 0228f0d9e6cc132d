/*
 * Runs cDialog subclasses through DoModal while a scripted provider plays the user. A script is
 * queued first, DoModal then opens the template, plays the steps and returns the result, and the
 * bound variables and the provider's record are checked afterwards. On the way in, OnInitDialog
 * attaches the wrappers and shows the bound values; on the way out, OnCommand stores them only for
 * the accepting button. State of the open window, such as the caret, has to be captured by a Call
 * step, because the window is gone once DoModal returns.
 */
#include <gtest/gtest.h>

#include "platform/gfx/soft/glyph_source.h"
#include "platform/input/virtual_keys.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_templates.h"
#include "ui_test_support.h"

namespace {

using ui::DialogStep;
using uitest::UiTest;

constexpr int kTemplate = 900;
constexpr int kEdit = 10, kCheck = 11, kRadio0 = 12, kRadio1 = 13, kRadio2 = 14, kList = 15;

// Runs before each test and not just once, because a test below registers the same id again with
// other styles; this puts the original back.
void RegisterTestTemplate() {
  using K = ui::WidgetKind;
  ui::DialogTemplate t;
  t.id = kTemplate;
  t.cx = 200;
  t.cy = 150;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.title = "テスト";
  // WS_GROUP on the first radio opens the group that the arrow keys move in. The other two radios
  // carry no style of their own, so Tab stops only at the first.
  t.items = {
      {K::Edit, kEdit, 10, 10, 60, 12, "", WS_TABSTOP},
      {K::Check, kCheck, 10, 30, 80, 10, "check", WS_TABSTOP},
      {K::Radio, kRadio0, 10, 45, 40, 10, "zero", WS_GROUP | WS_TABSTOP},
      {K::Radio, kRadio1, 55, 45, 40, 10, "one", 0},
      {K::Radio, kRadio2, 100, 45, 40, 10, "two", 0},
      {K::ListBox, kList, 10, 60, 100, 50, "", WS_TABSTOP},
      {K::DefButton, IDOK, 40, 120, 50, 14, "OK", WS_TABSTOP},
      {K::Button, IDCANCEL, 100, 120, 50, 14, "Cancel", WS_TABSTOP},
  };
  ui::RegisterDialogTemplate(t);
}

// The starting values differ from what the scripts choose, so a store that did not happen shows
// up. pick stays -1 until OK reads the list.
struct Bound {
  std::string name = "ab";
  int flag = 0;
  int mode = 1;
  int pick = -1;
};

// A dialog made the way the program's dialogs are: controls bound at
// construction, attached at WM_INITDIALOG, stored on OK.
class TestDialog : public cDialog {
 public:
  // The wrappers and the edit binding keep pointers into b, so b must outlive the dialog. The name
  // is limited to three characters on one line.
  explicit TestDialog(Bound& b)
      : b_(b),
        check_(kCheck, &b.flag),
        r0_(kRadio0, &b.mode, 0),
        r1_(kRadio1, &b.mode, 1),
        r2_(kRadio2, &b.mode, 2) {
    Init(kTemplate, nullptr, nullptr, nullptr);
    SetLayout(0, 0, 100, 100, 640, 480, 0, 0);
    SetEditBinding(&binding_, kEdit, &b.name, 3, 1);
  }
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Recorded before Filter runs, so a message is noted even when Filter handles it or turns it
    // into another one.
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_HOOKED_NAVKEY || msg == WM_HSCROLL ||
        msg == WM_VSCROLL)
      seen.push_back({msg, wParam});
    return Filter(hwnd, msg, wParam, lParam);
  }
  // The order matters: the base class goes first, the wrappers are attached and added next, and
  // only then can UpdateControls show their values. The list has no wrapper, so it is filled here
  // and read by hand on OK.
  void OnInitDialog(WPARAM wParam, LPARAM lParam) override {
    cDialog::OnInitDialog(wParam, lParam);
    edit_.Init(this, binding_);
    AddControl(&edit_);
    for (cCtrl* c : std::initializer_list<cCtrl*>{&check_, &r0_, &r1_, &r2_}) {
      c->Attach(this);
      AddControl(c);
    }
    HWND list = GetDlgItem(m_hWnd, kList);
    for (const char* item : {"one", "two", "three"})
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    UpdateControls();
    SetFocus(GetDlgItem(m_hWnd, kEdit));
    // 0 and -1 select the whole text, so the first character typed replaces the bound name instead
    // of joining it.
    SendMessage(GetDlgItem(m_hWnd, kEdit), EM_SETSEL, 0, -1);
  }
  void OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (!ReturnTrue(0)) return;
    cDialog::OnCommand(wParam, lParam);
    if (LOWORD(wParam) == IDOK) {
      auto sel = SendMessage(GetDlgItem(m_hWnd, kList), LB_GETCURSEL, 0, 0);
      // Storing has to come before End, which empties the control list and would leave UpdateData
      // nothing to store.
      UpdateData();
      b_.pick = static_cast<int>(sel);
      End(IDOK);
    } else if (LOWORD(wParam) == IDCANCEL) {
      End(IDCANCEL);
    }
  }
  const cCtrlEdit& edit() const { return edit_; }
  std::vector<std::pair<UINT, WPARAM>> seen;
  std::vector<WPARAM> Keys(UINT msg) const {
    std::vector<WPARAM> v;
    for (auto& [m, w] : seen)
      if (m == msg) v.push_back(w);
    return v;
  }

 private:
  Bound& b_;
  cEditBinding binding_;
  cCtrlEdit edit_;
  cCheckBox check_;
  cRadioButton r0_, r1_, r2_;
};

class DialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplate();
  }
};

TEST_F(DialogTest, OkStoresEveryBoundControl) {
  Bound b;
  TestDialog d(b);
  provider_.QueueScript({
      DialogStep::Text("cdef"),  // replaces the selected "ab"; the fourth letter is undone
      DialogStep::Click(kCheck),
      DialogStep::Click(kRadio2),
      DialogStep::Click(kList, 1),
      DialogStep::Key(VK_RETURN),
  });
  EXPECT_EQ(d.DoModal(0), IDOK);
  EXPECT_EQ(b.name, "cde");
  EXPECT_EQ(b.flag, 1);
  EXPECT_EQ(b.mode, 2);
  EXPECT_EQ(b.pick, 1);
  ASSERT_EQ(provider_.records().size(), 1u);
  // The start snapshot is taken before the first step, so it still shows "ab" and radio 1 although
  // the script changes both.
  const auto& rec = provider_.records()[0];
  EXPECT_FALSE(rec.scriptRanOut);
  EXPECT_EQ(rec.title, "テスト");
  EXPECT_EQ(rec.StartControl(kEdit)->text, "ab") << "the bound value is shown at the start";
  EXPECT_TRUE(rec.StartControl(kRadio1)->checked);
  EXPECT_EQ(d.m_hWnd, nullptr);
  EXPECT_TRUE(d.m_Controls.empty()) << "ending the dialog empties its control list";
}

TEST_F(DialogTest, CancelAndEscapeLeaveTheBindingsAlone) {
  // Escape must take the same way out as the Cancel button. Each round gets a fresh Bound, and its
  // three steps would change name, flag and mode if anything were stored.
  for (const DialogStep& leave : {DialogStep::Click(IDCANCEL), DialogStep::Key(VK_ESCAPE)}) {
    Bound b;
    TestDialog d(b);
    provider_.QueueScript(
        {DialogStep::Text("xyz"), DialogStep::Click(kCheck), DialogStep::Click(kRadio0), leave});
    EXPECT_EQ(d.DoModal(0), IDCANCEL);
    EXPECT_EQ(b.name, "ab");
    EXPECT_EQ(b.flag, 0);
    EXPECT_EQ(b.mode, 1);
  }
}

TEST_F(DialogTest, CaretStaysAfterTheThirdCharacterWhenAFourthIsTyped) {
  Bound b;
  b.name = "";
  TestDialog d(b);
  int selStart = -1, selEnd = -1;
  std::string shown;
  // "abcd" is cut to "abc" with the caret at 3. Backspace leaves "ab", then one kana makes three
  // characters in four bytes and the second kana is refused.
  provider_.QueueScript({
      DialogStep::Text("abcd"),
      DialogStep::Call([&](ui::DialogWindow& w) {
        shown = w.Find(kEdit)->text;
        selStart = w.Find(kEdit)->selStart;
        selEnd = w.Find(kEdit)->selEnd;
      }),
      DialogStep::Key(VK_BACK),
      DialogStep::Text("\xe3\x81\x82\xe3\x81\x84"),  // あい from the input method: one fits
      DialogStep::Key(VK_RETURN),
  });
  EXPECT_EQ(d.DoModal(0), IDOK);
  EXPECT_EQ(shown, "abc");
  EXPECT_EQ(selStart, 3);
  EXPECT_EQ(selEnd, 3);
  EXPECT_EQ(b.name, "ab\x82\xa0");
}

// A refused keystroke in a full name: what the edit shows and where its
// caret is afterwards, then what Backspace and Delete leave stored.
struct RefusedCase {
  const char* name;
  std::string start;
  std::vector<DialogStep> before;  // caret placement
  std::string typed;               // UTF-8, refused
  // A byte offset: behind one double-byte character it is 2.
  int wantCaret;
  std::vector<int> thenKeys;
  std::string wantStored;
};

TEST_F(DialogTest, ARefusedKeystrokeRestoresTextAndCaretOnCharacterBoundaries) {
  const std::string A = "\x82\xa0", I = "\x82\xa2", U = "\x82\xa4";
  // Home also ends the selection made when the dialog opens. Without it the typed character would
  // replace the whole name and fit, and nothing would be refused.
  const DialogStep home = DialogStep::Key(VK_HOME), right = DialogStep::Key(VK_RIGHT);
  // In the first case Home and Right put the caret at 1, between "a" and the pair. The "x" would
  // be a fourth character, so it is undone and the caret stays at 1; Backspace then removes "a",
  // where Delete in the second case removes both bytes of the pair.
  const RefusedCase cases[] = {
      {"a letter after the first of aあb", "a" + A + "b", {home, right}, "x", 1, {VK_BACK}, A + "b"},
      {"Delete after the refusal removes the whole pair",
       "a" + A + "b",
       {home, right},
       "x",
       1,
       {VK_DELETE},
       "ab"},
      {"a letter in front of three double-byte characters", A + I + U, {home}, "x", 0, {}, A + I + U},
      {"a double-byte character in front of a mixed full name",
       "a" + I + U,
       {home},
       "\xe3\x81\x82",
       0,
       {},
       "a" + I + U},
      {"a letter after the first double-byte character", A + I + U, {home, right}, "x", 2, {VK_BACK}, I + U},
  };
  for (const RefusedCase& c : cases) {
    Bound b;
    b.name = c.start;
    TestDialog d(b);
    std::string shown;
    int s0 = -1, s1 = -1;
    // The probe goes between the refused character and the later keys, so it sees the text and
    // caret as the refusal left them.
    std::vector<DialogStep> script = c.before;
    script.push_back(DialogStep::Text(c.typed));
    script.push_back(DialogStep::Call([&](ui::DialogWindow& w) {
      shown = w.Find(kEdit)->text;
      s0 = w.Find(kEdit)->selStart;
      s1 = w.Find(kEdit)->selEnd;
    }));
    for (int k : c.thenKeys) script.push_back(DialogStep::Key(k));
    script.push_back(DialogStep::Key(VK_RETURN));
    provider_.QueueScript(script);
    EXPECT_EQ(d.DoModal(0), IDOK) << c.name;
    EXPECT_EQ(shown, c.start) << c.name << ": the keystroke is refused, nothing dropped";
    EXPECT_EQ(s0, c.wantCaret) << c.name;
    EXPECT_EQ(s1, c.wantCaret) << c.name;
    EXPECT_EQ(b.name, c.wantStored) << c.name;
  }
}

TEST_F(DialogTest, ARefusedSecondLetterLeavesTheCaretWhereItWas) {
  Bound b;
  b.name =
      "a\x82\xa0"
      "b";
  TestDialog d(b);
  int s0 = -1, s1 = -1;
  // Bytes 1 to 3 are the pair, so "x" turns the name into "axb" with the caret at 2. "y" would be
  // the fourth character; undoing it must return the caret to 2, not to where the selection began.
  provider_.QueueScript({
      DialogStep::Call([](ui::DialogWindow& w) { SendMessage(w.Find(kEdit)->hwnd, EM_SETSEL, 1, 3); }),
      DialogStep::Text("xy"),  // x replaces the selected pair; y is one too many
      DialogStep::Call([&](ui::DialogWindow& w) {
        s0 = w.Find(kEdit)->selStart;
        s1 = w.Find(kEdit)->selEnd;
      }),
      DialogStep::Key(VK_RETURN),
  });
  EXPECT_EQ(d.DoModal(0), IDOK);
  EXPECT_EQ(b.name, "axb");
  EXPECT_EQ(s0, 2);
  EXPECT_EQ(s1, 2);
}

TEST_F(DialogTest, InputMethodTextIsConvertedAndWhatHasNoShiftJisFormIsDropped) {
  Bound b;
  b.name = "";
  TestDialog d(b);
  provider_.QueueScript({
      DialogStep::Text("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a"),  // five kana
      DialogStep::Key(VK_RETURN),
  });
  d.DoModal(0);
  EXPECT_EQ(b.name, "\x82\xa0\x82\xa2\x82\xa4") << "a five-character commit keeps the first three";

  Bound c;
  c.name = "";
  TestDialog e(c);
  // The literal is split because a "b" right after \x80 would be read as part of the hex escape.
  // The emoji and the tab are dropped, and the letters around them stay.
  provider_.QueueScript({DialogStep::Text("a\xf0\x9f\x98\x80"
                                          "b\t"),
                         DialogStep::Key(VK_RETURN)});
  e.DoModal(0);
  EXPECT_EQ(c.name, "ab");
}

TEST_F(DialogTest, ArrowKeysMoveWithinTheRadioGroup) {
  Bound b;
  TestDialog d(b);
  provider_.QueueScript({
      DialogStep::Click(kRadio1),
      DialogStep::Key(VK_RIGHT),
      DialogStep::Key(VK_RIGHT),  // the group ends at the list: stays on "two"
      DialogStep::Key(VK_RETURN),
  });
  d.DoModal(0);
  EXPECT_EQ(b.mode, 2);
}

TEST_F(DialogTest, KeysReachTheDialogThroughTheHook) {
  Bound b;
  TestDialog d(b);
  provider_.QueueScript({
      DialogStep::Key(VK_LEFT),  // navigation: once, through the hook's own message
      DialogStep::Key('A'),      // any other key: posted as it is
      DialogStep::Release('A'),
      DialogStep::Compose("\xe3\x81\x82"),
      DialogStep::Key(VK_LEFT),    // while composing a navigation key is posted plainly
      DialogStep::Key(VK_RETURN),  // the input method's: nothing reaches the dialog
      DialogStep::Call([](ui::DialogWindow& w) { EXPECT_FALSE(w.ended()); }),
      DialogStep::Text("\xe3\x81\x82"),
      DialogStep::Key(VK_TAB),  // never posted
      DialogStep::Key(VK_RETURN),
  });
  EXPECT_EQ(d.DoModal(0), IDOK);
  EXPECT_EQ(d.Keys(WM_HOOKED_NAVKEY), (std::vector<WPARAM>{VK_LEFT}));
  // The first Left arrives both as the hook's message and as a key press. The second Left, pressed
  // while composing, arrives only as a key press. The Return during composition and the Tab are
  // absent, so the Return listed here is the last step, which presses OK.
  EXPECT_EQ(d.Keys(WM_KEYDOWN), (std::vector<WPARAM>{VK_LEFT, 'A', VK_LEFT, VK_RETURN}));
  EXPECT_EQ(d.Keys(WM_KEYUP), (std::vector<WPARAM>{'A'}));
  EXPECT_EQ(d.Keys(WM_HSCROLL), (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP})) << "Left becomes a line scroll";
  EXPECT_EQ(b.name,
            "\x82\xa0"
            "ab")
      << "Left ended the selection at the start";
}

TEST_F(DialogTest, ControlPositionsAreInTheDialogsClientArea) {
  // Caption and frame change the space around the client area, so a position measured from the
  // window's outer corner would differ between these styles. The expected pixels are the same for
  // all three.
  for (LONG style : {WS_POPUP | WS_CAPTION | DS_MODALFRAME, WS_POPUP | DS_MODALFRAME, WS_POPUP}) {
    ui::DialogTemplate t = *ui::FindDialogTemplate(kTemplate);
    t.style = style;
    ui::RegisterDialogTemplate(t);
    Bound b;
    TestDialog d(b);
    int left = -1, top = -1;
    provider_.QueueScript({DialogStep::Call([&](ui::DialogWindow&) {
                             left = d.edit().m_nLeft;
                             top = d.edit().m_nTop;
                           }),
                           DialogStep::Key(VK_RETURN)});
    d.DoModal(0);
    EXPECT_EQ(left, ui::DluToPixelsX(10)) << std::hex << style;
    EXPECT_EQ(top, ui::DluToPixelsY(10)) << std::hex << style;
  }
}

// Letters whose advances alternate between two widths; other characters are
// a full cell.
class LetterWidths : public soft::GlyphSource {
 public:
  LetterWidths(int even, int odd) : even_(even), odd_(odd) {}
  bool Render(const std::string&, int cellHeight, uint32_t code, soft::Glyph* out) override {
    *out = soft::Glyph{};
    // Both alphabets have 13 letters with odd codes and 13 with even ones, so the average width is
    // exactly midway between the two: 6 and 7 give 6.5.
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    out->advance = letter ? ((code & 1) ? odd_ : even_) : cellHeight;
    return true;
  }

 private:
  int even_, odd_;
};

TEST_F(DialogTest, DialogUnitsFollowTheDialogFontsAverageCharacterSize) {
  struct Case {
    int even, odd;
    int baseX;
    int clientW, clientH;  // the name entry: 110 x 65 units
    int editW;             // its edit: 24 units
  };
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height. At base 7 the client width is 110 x 7 / 4 = 192.5, rounded to 193, and the edit is 24
  // x 7 / 4 = 42; the height is 65 x 12 / 8 = 97.5, rounded to 98.
  const Case cases[] = {
      {6, 6, 6, 165, 98, 36},
      {7, 7, 7, 193, 98, 42},
      {6, 7, 7, 193, 98, 42},  // an average of 6.5 rounds up, as the platform rounds it
      {5, 6, 6, 165, 98, 36},
  };
  for (const Case& c : cases) {
    LetterWidths font(c.even, c.odd);
    soft::SetGlyphSource(&font);
    EXPECT_EQ(ui::DialogFontBaseUnits().x, c.baseX) << c.even << "/" << c.odd;
    EXPECT_EQ(ui::DialogFontBaseUnits().y, 12);
    auto d = ui::CreateDialogFromTemplate(*ui::FindDialogTemplate(102), nullptr, nullptr, 0);
    // The font is a local of this loop, so it is taken out before it goes away. The dialog has its
    // pixel sizes by now, and the last check passes the base units itself instead of measuring the
    // font again.
    soft::SetGlyphSource(nullptr);
    RECT client = d->ClientRectOnScreen();
    EXPECT_EQ(client.right - client.left, c.clientW) << c.even << "/" << c.odd;
    EXPECT_EQ(client.bottom - client.top, c.clientH);
    const RECT& edit = d->Find(1003)->rect;
    EXPECT_EQ(edit.right - edit.left, c.editW) << c.even << "/" << c.odd;
    EXPECT_EQ(edit.left, ui::DluToPixelsX(75, ui::DialogBaseUnits{c.baseX, 12}));
  }
}

TEST_F(DialogTest, DoModalOnAnOpenDialogReturnsZero) {
  Bound b;
  TestDialog d(b);
  // -1 is a value the nested call must replace, so the 0 checked below comes from DoModal itself.
  INT_PTR inner = -1;
  provider_.QueueScript(
      {DialogStep::Call([&](ui::DialogWindow&) { inner = d.DoModal(0); }), DialogStep::Key(VK_RETURN)});
  EXPECT_EQ(d.DoModal(0), IDOK);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(provider_.records().size(), 1u) << "nothing else was shown";
  // The object outlives its window and can be shown again.
  provider_.QueueScript({DialogStep::Click(IDCANCEL)});
  EXPECT_EQ(d.DoModal(0), IDCANCEL);
}

TEST_F(DialogTest, CloseEndsTheDialogWithZero) {
  Bound b;
  TestDialog d(b);
  // WM_CLOSE gives 0, where the Cancel button gives IDCANCEL. The dialog ends by itself with a
  // step still queued, so the script does not count as having run out.
  provider_.QueueScript({DialogStep::Call([](ui::DialogWindow& w) { PostMessage(w.hwnd(), WM_CLOSE, 0, 0); }),
                         DialogStep::Text("zz")});
  EXPECT_EQ(d.DoModal(0), 0);
  EXPECT_EQ(b.name, "ab");
  EXPECT_FALSE(provider_.records()[0].scriptRanOut);
}

TEST_F(DialogTest, AScriptThatRunsOutCancelsTheDialog) {
  Bound b;
  TestDialog d(b);
  provider_.QueueScript({DialogStep::Text("q")});
  // "q" has replaced the shown name by the time the script ends, but this way out does not pass
  // through OK, so b.name keeps "ab".
  EXPECT_EQ(d.DoModal(0), 0);
  EXPECT_TRUE(provider_.records()[0].scriptRanOut);
  EXPECT_EQ(b.name, "ab");
}

TEST_F(DialogTest, WithoutADisplayDialogsAreAnsweredWithZero) {
  ui::CancellingDialogProvider cancelling;
  ui::SetDialogProvider(&cancelling);
  Bound b;
  TestDialog d(b);
  EXPECT_EQ(d.DoModal(0), 0);
  EXPECT_EQ(b.name, "ab");
}

// The start-up dialog's template with bindings as that dialog makes them.
class BootLikeDialog : public cDialog {
 public:
  // Both radios write the same int: 1002 stands for 1 and 1003 for 0.
  BootLikeDialog(int* mode, int* dontAsk) : d3d_(1002, mode, 1), dd_(1003, mode, 0), check_(1004, dontAsk) {
    Init(103, nullptr, nullptr, nullptr);
  }
  LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) override { return Filter(h, m, w, l); }
  void OnInitDialog(WPARAM w, LPARAM l) override {
    cDialog::OnInitDialog(w, l);
    for (cCtrl* c : std::initializer_list<cCtrl*>{&d3d_, &dd_, &check_}) {
      c->Attach(this);
      AddControl(c);
    }
    UpdateControls();
  }
  void OnCommand(WPARAM w, LPARAM l) override {
    cDialog::OnCommand(w, l);
    if (LOWORD(w) == 1000) {
      // Only this branch stores. Button 1001 ends the dialog with 0 and leaves the two ints as
      // they were.
      UpdateData();
      End(IDOK);
    } else if (LOWORD(w) == 1001) {
      End(0);
    }
  }

 private:
  cRadioButton d3d_, dd_;
  cCheckBox check_;
};

TEST_F(DialogTest, StartUpTemplateChoosesTheDrawingMode) {
  int mode = 1, dontAsk = 0;
  BootLikeDialog d(&mode, &dontAsk);
  provider_.QueueScript({DialogStep::Click(1003), DialogStep::Click(1004), DialogStep::Key(VK_RETURN)});
  EXPECT_EQ(d.DoModal(0), IDOK);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(dontAsk, 1);
  const auto& rec = provider_.records().back();
  EXPECT_TRUE(rec.StartControl(1002)->checked) << "Direct3D shown as the current mode";
  EXPECT_EQ(rec.StartControl(1000)->text, "ゲーム開始");

  BootLikeDialog again(&mode, &dontAsk);
  // The second dialog opens with mode 0, as the first one stored it. Clicking 1002 would make it
  // 1, but leaving through 1001 discards the choice.
  provider_.QueueScript({DialogStep::Click(1002), DialogStep::Click(1001)});
  EXPECT_EQ(again.DoModal(0), 0);
  EXPECT_EQ(mode, 0) << "cancelled: nothing stored";
}

}  // namespace
