/*
 * Drives the in-window dialogs and the main window through SDL's real event queue. The dialog
 * tests queue their input first and then call RunDialogModal, which takes the events and blocks
 * until the dialog procedure ends the dialog, so the queued input has to contain something that
 * ends it. Results are read back from the modal answer, the widgets and the messages left for the
 * main window. The fixture brings up the message state, SDL and the window in that order and takes
 * them down again from the window outwards.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "os/event_pump.h"
#include "platform/ui/dialog_canvas.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/main_window.h"
#include "ui_test_support.h"

namespace {

using uitest::UiTest;

// Keeps what the dialogs showed; the last frame is a plain red picture.
class CaptureScreen : public ui::DialogScreen {
 public:
  // The pixels are rows of 640 with alpha in the top byte, so the tests find a point at y * 640 +
  // x.
  bool LastFrame(std::vector<uint32_t>* pixels, int* w, int* h) override {
    *pixels = std::vector<uint32_t>(640 * 480, 0xFFFF0000u);
    *w = 640;
    *h = 480;
    return true;
  }
  // Stores a copy of every picture, in order, so a test can look at the last ones after the dialog
  // has ended.
  void Show(const std::vector<uint32_t>& pixels, int, int) override { shown.push_back(pixels); }
  std::vector<std::vector<uint32_t>> shown;
};

// Ends with IDOK for the button and 0 for a close, so the result of RunDialogModal tells the two
// ways out apart.
INT_PTR EndOnOk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(hwnd, IDOK);
  if (msg == WM_CLOSE) EndDialog(hwnd, 0);
  return 0;
}

class InWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Drops events left from earlier, and does so before the window exists so that the events of
    // its creation stay queued.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    main_ = ui::CreateMainWindow("タイトル", 10, 20, WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr);
    ASSERT_NE(main_, nullptr);
  }
  // The window goes while SDL is still running. The screen is unset because a test registers a
  // local object that is gone by now.
  void TearDown() override {
    ui::DestroyMainWindow(main_);
    ui::SetDialogScreen(nullptr);
    SDL_Quit();
    UiTest::TearDown();
  }
  // Empties the queue as it reads, so a second call returns only what arrived since.
  std::vector<MSG> MainMessages() {
    std::vector<MSG> v;
    MSG m;
    while (PeekWindowMessage(main_, &m)) v.push_back(m);
    return v;
  }
  // Only the scancode is filled in and the keycode stays 0, so the translation to a virtual key
  // has to work from the scancode. No key-up follows.
  static void PushKey(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }
  // The event holds a small fixed buffer; SDL_strlcpy cuts longer text and keeps the closing zero.
  static void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  HWND main_ = nullptr;
};

TEST_F(InWindowTest, TheMainWindowIsA640x480ClientWithAUtf8Title) {
  SDL_Window* w = ui::MainSdlWindow();
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w, &cw, &ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
  // The u8 literal gives UTF-8 bytes whatever the compiler's narrow character set is; the cast is
  // needed where its type is char8_t.
  EXPECT_STREQ(SDL_GetWindowTitle(w), reinterpret_cast<const char*>(u8"タイトル"));
  SetWindowTextA(main_, "ゲーム");
  EXPECT_STREQ(SDL_GetWindowTitle(w), reinterpret_cast<const char*>(u8"ゲーム"));
  RECT client;
  ASSERT_TRUE(GetClientRect(main_, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_TRUE(IsWindow(main_));
}

TEST_F(InWindowTest, SdlEventsBecomeTheMainWindowsMessages) {
  ShowWindow(main_, SW_SHOW);
  PushKey(SDL_SCANCODE_A);
  os::PumpOnce();
  bool activated = false, key = false;
  for (const MSG& m : MainMessages()) {
    if (m.message == WM_ACTIVATEAPP && m.wParam == 1) activated = true;
    if (m.message == WM_KEYDOWN && m.wParam == 'A') key = true;
  }
  EXPECT_TRUE(activated) << "shown counts as active where no focus event comes";
  EXPECT_TRUE(key);
}

TEST_F(InWindowTest, ADialogTakesKeysAndTextAndIsDrawnOverTheLastFrame) {
  CaptureScreen screen;
  ui::SetDialogScreen(&screen);
  ui::InWindowDialogProvider inWindow;
  // Replaces the scripted provider that UiTest::SetUp installed, so the dialog runs on real
  // events.
  ui::SetDialogProvider(&inWindow);
  ui::DialogWindow d(main_, &EndOnOk, 0);
  d.SetTitle("名前");
  d.SetWindowSize(200, 100);
  // Dialog positions are screen coordinates. Adding the frame's origin puts the dialog at frame
  // pixel (100, 100), so (250, 150) lies on its bare face and (500, 400) outside it.
  POINT o = ui::GameFrameOrigin();
  d.SetWindowPosition(o.x + 100, o.y + 100);
  ui::Widget& edit = d.AddControl(ui::WidgetKind::Edit, 5, RECT{10, 10, 150, 30}, "", WS_TABSTOP);
  d.AddControl(ui::WidgetKind::DefButton, IDOK, RECT{10, 40, 80, 65}, "OK", WS_TABSTOP);
  // One character as three UTF-8 bytes, then z. The edit is expected to hold the character as two
  // Shift-JIS bytes.
  PushText("\xe3\x81\x82z");
  PushKey(SDL_SCANCODE_A);  // a key during the dialog is the dialog's
  // Return presses the default button, whose command makes EndOnOk end the dialog.
  PushKey(SDL_SCANCODE_RETURN);
  EXPECT_EQ(ui::RunDialogModal(d), IDOK);
  EXPECT_EQ(edit.text, "\x82\xa0z");
  for (const MSG& m : MainMessages())
    EXPECT_NE(m.message, WM_KEYDOWN) << "the main window got a dialog's key";
  // The last picture is the restored frame, so the one before it is the last with the dialog on
  // it.
  ASSERT_GE(screen.shown.size(), 2u);
  // The dialog's face colour where it stands, the last frame (dimmed) elsewhere.
  const std::vector<uint32_t>& drawn = screen.shown[screen.shown.size() - 2];
  EXPECT_NE(drawn[size_t(150) * 640 + 250], drawn[size_t(400) * 640 + 500]);
  // The mask removes alpha. Red falls from 255 to 189, about 74 percent.
  EXPECT_EQ(drawn[size_t(400) * 640 + 500] & 0xFFFFFF, 0xBD0000u);
  // Afterwards the last frame is shown again as it was.
  EXPECT_EQ(screen.shown.back()[size_t(150) * 640 + 250], 0xFFFF0000u);
}

TEST_F(InWindowTest, TextInputIsOnOnlyWhileAnEditHasTheFocus) {
  // An input method that is on would take the game's keys.
  EXPECT_FALSE(SDL_IsTextInputActive()) << "on from the window's creation";
  ui::InWindowDialogProvider inWindow;
  ui::SetDialogProvider(&inWindow);
  ui::DialogWindow d(main_, &EndOnOk, 0);
  d.SetWindowSize(200, 100);
  // The button is added first and so starts with the focus; the edit gets it only after a Tab.
  d.AddControl(ui::WidgetKind::DefButton, IDOK, RECT{10, 40, 80, 65}, "OK", WS_TABSTOP);
  d.AddControl(ui::WidgetKind::Edit, 5, RECT{10, 10, 150, 30}, "", WS_TABSTOP);
  // Seen as each key arrives, before the dialog takes it.
  std::vector<bool> seen;
  const int probe = os::AddSdlEventListener([&seen](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) seen.push_back(SDL_IsTextInputActive() == SDL_TRUE);
  });
  PushKey(SDL_SCANCODE_TAB);  // to the edit
  PushKey(SDL_SCANCODE_TAB);  // back to the button
  PushKey(SDL_SCANCODE_RETURN);
  EXPECT_EQ(ui::RunDialogModal(d), IDOK);
  os::RemoveSdlEventListener(probe);
  // The first Tab arrives with the button focused, the second with the edit focused, and Return
  // with the button focused again.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(SDL_IsTextInputActive()) << "left on after the dialog";
}

TEST_F(InWindowTest, AMouseClickPressesTheButtonUnderIt) {
  ui::InWindowDialogProvider inWindow;
  ui::SetDialogProvider(&inWindow);
  ui::DialogWindow d(main_, &EndOnOk, 0);
  // A plain popup has no frame or caption, so client coordinates start at the window's own corner.
  d.SetStyle(WS_POPUP);
  d.SetWindowSize(200, 100);
  POINT o = ui::GameFrameOrigin();
  d.SetWindowPosition(o.x + 100, o.y + 50);
  d.AddControl(ui::WidgetKind::Button, IDOK, RECT{20, 20, 80, 40}, "OK", WS_TABSTOP);
  // The click lands at client (30, 25), inside the button. No button-up is queued, so the press
  // alone has to end the dialog.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = 100 + 30;  // the window shows the frame unscaled
  e.button.y = 50 + 25;
  SDL_PushEvent(&e);
  EXPECT_EQ(ui::RunDialogModal(d), IDOK);
}

TEST_F(InWindowTest, TheWheelAndTheScrollBarScrollTheListUnderTheMouse) {
  ui::InWindowDialogProvider inWindow;
  ui::SetDialogProvider(&inWindow);
  ui::DialogWindow d(main_, &EndOnOk, 0);
  d.SetStyle(WS_POPUP);
  d.SetWindowSize(300, 200);
  POINT o = ui::GameFrameOrigin();
  d.SetWindowPosition(o.x + 100, o.y + 50);
  // The height leaves room for five rows, so with 30 items the largest topIndex is 25.
  ui::Widget& list = d.AddControl(ui::WidgetKind::ListBox, 7,
                                  RECT{10, 10, 200, 10 + 5 * ui::kListItemHeight + 4}, "", WS_TABSTOP);
  d.AddControl(ui::WidgetKind::DefButton, IDOK, RECT{10, 150, 80, 175}, "OK", WS_TABSTOP);
  for (int i = 0; i < 30; ++i) list.items.push_back("item " + std::to_string(i));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;             // two notches towards the user
  wheel.wheel.mouseX = 100 + 50;  // the window shows the frame unscaled
  wheel.wheel.mouseY = 50 + 30;
  SDL_PushEvent(&wheel);
  // Then the thumb dragged to the bottom of its track and let go.
  const ui::Widget scrolled = [&] {
    ui::Widget w = list;
    w.topIndex = 6;
    return w;
  }();
  const ui::ListScrollBar bar = ui::ListScrollBarOf(scrolled);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = 100 + bar.thumb.left + 2;
  e.button.y = 50 + bar.thumb.top + 2;
  SDL_Event drag = e;
  int topAfterWheel = -1;
  // The listener runs before the dialog handles the press, so it reads the wheel's result before
  // the drag changes it.
  const int probe = os::AddSdlEventListener([&](const SDL_Event& ev) {
    if (ev.type == SDL_MOUSEBUTTONDOWN) topAfterWheel = list.topIndex;
  });
  SDL_PushEvent(&e);
  drag = SDL_Event{};
  drag.type = SDL_MOUSEMOTION;
  drag.motion.x = e.button.x;
  // 30 pixels past the end of the track, so the drag also shows that the position is clamped.
  drag.motion.y = 50 + bar.track.bottom + 30;
  SDL_PushEvent(&drag);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.y = drag.motion.y;
  SDL_PushEvent(&e);
  PushKey(SDL_SCANCODE_RETURN);
  EXPECT_EQ(ui::RunDialogModal(d), IDOK);
  os::RemoveSdlEventListener(probe);
  EXPECT_EQ(topAfterWheel, 6) << "three rows a notch";
  EXPECT_EQ(list.topIndex, 30 - 5) << "the thumb at the end shows the last rows";
  EXPECT_EQ(list.curSel, -1) << "scrolling chooses nothing";
}

TEST_F(InWindowTest, ClosingTheWindowClosesTheDialogFirst) {
  ui::InWindowDialogProvider inWindow;
  ui::SetDialogProvider(&inWindow);
  ui::DialogWindow d(main_, &EndOnOk, 0);
  d.SetWindowSize(100, 60);
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  // The quit event reaches the dialog as WM_CLOSE, which EndOnOk answers with 0.
  EXPECT_EQ(ui::RunDialogModal(d), 0);
  int closes = 0;
  for (const MSG& m : MainMessages())
    if (m.message == WM_CLOSE) ++closes;
  EXPECT_EQ(closes, 1) << "the main window's close waited for the dialog to end";
}

TEST_F(InWindowTest, ScreenMetricsComeFromTheDisplay) {
  // Takes away the fixed metrics of UiTest so that the real display is asked. The work area
  // depends on the machine, so only its width being positive is checked.
  ui::SetScreenMetricsForTests(nullptr);
  RECT work;
  ASSERT_TRUE(GetWorkArea(&work));
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
}

}  // namespace
