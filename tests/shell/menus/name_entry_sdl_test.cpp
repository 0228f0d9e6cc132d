// The name entry in the game window, fed by SDL's text events as the
// keyboard and the input method give them.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/ui/dialog_canvas.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/main_window.h"
#include "platform/ui/ui_test_support.h"
#include "shell/menus/name_entry_dialog.h"

namespace {

// Stands in for the game picture: LastFrame hands out an opaque black 640x480 frame and Show
// discards what it is given, so these tests check no drawn pixels.
class BlankScreen : public ui::DialogScreen {
 public:
  bool LastFrame(std::vector<uint32_t>* pixels, int* w, int* h) override {
    *pixels = std::vector<uint32_t>(640 * 480, 0xFF000000u);
    *w = 640;
    *h = 480;
    return true;
  }
  void Show(const std::vector<uint32_t>&, int, int) override {}
};

class NameEntrySdlTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Drops what SDL queued while starting, so that the dialog meets the events of the test first.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    main_ = ui::CreateMainWindow("game", 0, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr);
    ASSERT_NE(main_, nullptr);
    owner_.m_hWnd = main_;
    ui::SetDialogScreen(&screen_);
    ui::SetDialogProvider(&inWindow_);
  }
  // The globals get the base class's provider and no screen before the window goes, because
  // inWindow_ and screen_ die with the fixture.
  void TearDown() override {
    ui::SetDialogProvider(&provider_);
    ui::SetDialogScreen(nullptr);
    ui::DestroyMainWindow(main_);
    SDL_Quit();
    UiTest::TearDown();
  }
  static void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  static void PushComposition(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
    e.edit.start = 0;
    e.edit.length = 0;
    SDL_PushEvent(&e);
  }
  // Sets the scancode alone; keysym.sym stays 0.
  static void PushKey(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }
  HWND main_ = nullptr;
  cWindow owner_;
  BlankScreen screen_;
  ui::InWindowDialogProvider inWindow_;
};

TEST_F(NameEntrySdlTest, ComposedAiueStoresThreeCharacters) {
  std::string name = "aaa";
  cNameEntryRequest request;
  request.pOwner = &owner_;
  request.nTitleChoice = kTitleChoiceOptions;
  request.pPlayerName = &name;
  request.bWindowed = 0;
  // The dialog blocks until it ends, so the whole input is queued beforehand and read in this
  // order.
  PushComposition("\xe3\x81\x82");
  PushComposition("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88");
  // An empty composition ends the composing before the commit. The four kana must count once, from
  // the commit, and not again from the compositions.
  PushComposition("");
  PushText("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88");
  PushKey(SDL_SCANCODE_RETURN);
  EXPECT_EQ(RunNameEntryDialog(request), IDOK);
  // Twelve bytes of UTF-8 come in and six of Shift-JIS are stored: あ, い and う, with え dropped.
  EXPECT_EQ(name, "\x82\xa0\x82\xa2\x82\xa4");
  EXPECT_FALSE(SDL_IsTextInputActive()) << "text input is off again after the dialog";
}

}  // namespace
