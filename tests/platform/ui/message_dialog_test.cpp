// The drawn message box: its buttons per box type and the answers of the
// keys, run in the game window through the scripted provider.
#include "platform/ui/message_dialog.h"

#include <gtest/gtest.h>

#include "platform/input/virtual_keys.h"
#include "platform/ui/in_window_provider.h"
#include "ui_test_support.h"

namespace {

using ui::DialogStep;

// Has no frame to offer and drops what it is given, since these tests look at records and not at
// pixels.
class NullScreen : public ui::DialogScreen {
 public:
  bool LastFrame(std::vector<uint32_t>*, int*, int*) override { return false; }
  void Show(const std::vector<uint32_t>&, int, int) override {}
};

class MessageDialogTest : public uitest::UiTest {
 protected:
  // UiTest::SetUp has to come first because it creates the g_hWnd that is registered here. The
  // fixed client origin gives that handle a place on the screen without an SDL window.
  void SetUp() override {
    UiTest::SetUp();
    ui::MainWindowHooks hooks;
    hooks.clientOrigin = [] { return POINT{100, 50}; };
    ui::RegisterMainWindow(g_hWnd.load(), std::move(hooks));
    ui::SetDialogScreen(&screen_);
  }
  // Unregistering comes before UiTest::TearDown, which destroys the handle and clears g_hWnd.
  void TearDown() override {
    ui::SetDialogScreen(nullptr);
    ui::UnregisterMainWindow(g_hWnd.load());
    UiTest::TearDown();
  }
  NullScreen screen_;
};

TEST_F(MessageDialogTest, ButtonsAndTheAnswersOfTheKeys) {
  // An empty script stands for a box closed without an answer. Where there is only OK, Escape
  // gives IDOK; in a Yes/No box both Escape and closing give IDNO.
  struct Case {
    const char* what;
    UINT type;
    std::vector<DialogStep> script;
    int answer;
    std::vector<std::string> labels;
  } cases[] = {
      {"OK by Return", MB_OK | MB_ICONERROR, {DialogStep::Key(VK_RETURN)}, IDOK, {"OK"}},
      {"OK by Escape", MB_OK, {DialogStep::Key(VK_ESCAPE)}, IDOK, {"OK"}},
      {"Yes first", MB_YESNO, {DialogStep::Key(VK_RETURN)}, IDYES, {"はい", "いいえ"}},
      {"Escape is No", MB_YESNO, {DialogStep::Key(VK_ESCAPE)}, IDNO, {"はい", "いいえ"}},
      {"Right then Return",
       MB_YESNO,
       {DialogStep::Key(VK_RIGHT), DialogStep::Key(VK_RETURN)},
       IDNO,
       {"はい", "いいえ"}},
      {"a click", MB_OKCANCEL, {DialogStep::Click(IDCANCEL)}, IDCANCEL, {"OK", "キャンセル"}},
      {"three buttons", MB_YESNOCANCEL, {DialogStep::Click(IDNO)}, IDNO, {"はい", "いいえ", "キャンセル"}},
      {"closed unanswered", MB_YESNO, {}, IDNO, {"はい", "いいえ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The script has to be queued before the box runs, as the call returns only with the answer.
    provider_.QueueScript(c.script);
    EXPECT_EQ(ui::RunMessageDialog("一行目\n二行目", "エラー", c.type), c.answer);
    // The provider lives through the whole loop and its records pile up, so the newest one belongs
    // to this case.
    const ui::DialogRecord& r = provider_.records().back();
    EXPECT_EQ(r.title, "エラー");
    // Collects both button kinds in the order they were added, because the default button has a
    // kind of its own.
    std::vector<std::string> labels;
    for (const auto& control : r.atStart)
      if (control.kind == ui::WidgetKind::Button || control.kind == ui::WidgetKind::DefButton)
        labels.push_back(control.text);
    EXPECT_EQ(labels, c.labels);
    // The message is the control with id 0, and its line break has to arrive unchanged.
    const auto* text = r.StartControl(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "一行目\n二行目");
  }
}

// SDL's own box is kept for what it can draw: on X11 plain ASCII only.
TEST(NativeBoxTest, OnX11JapaneseTextGoesToTheDrawnBox) {
  const std::string japanese = "\x83\x66\x81\x5B\x83\x5E";  // Shift-JIS "データ"
  // One non-ASCII string, text or caption, is enough to refuse the native box on x11. Another
  // driver, or none, accepts both.
  struct Case {
    const char* driver;
    std::string text, caption;
    bool native;
  } cases[] = {
      {"x11", "Running this program now. Restart?", "Player", true},
      {"x11", japanese, "Player", false},
      {"x11", "OK", japanese, false},
      {"wayland", japanese, japanese, true},
      {nullptr, japanese, "Player", true},
  };
  // The fallback name matters because a null char pointer must not be streamed.
  for (const Case& c : cases)
    EXPECT_EQ(ui::NativeBoxShowsText(c.text, c.caption, c.driver), c.native)
        << (c.driver ? c.driver : "no driver") << ": " << c.caption;
}

}  // namespace
