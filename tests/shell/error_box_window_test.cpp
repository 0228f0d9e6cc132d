// Error and question boxes on a desktop where SDL cannot show its own box
// (the boxes' native attempt fails here, whatever the X server has): a failed start
// shows its boxes in the game window, and a box asked for before the main
// window exists gets a small window of its own. Real key events sent through
// the X server's test extension answer them; the frames are written as
// OUTDIR/error_box_in_window.png and OUTDIR/question_box_window.png.
//   xvfb-run -a error_box_window_test OUTDIR [gtest flags]
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "os/event_pump.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "platform/gfx/soft/glyph_source.h"
#include "platform/host/sdl_host.h"
#include "platform/text/font_glyph_source.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/message_dialog.h"
#include "shell/run_player.h"
#include "support/fake_desktop.h"
#include "support/png_file.h"

namespace {

std::string g_OutDir = ".";

using kvtest::FakeDesktop;

// The face colour of a drawn box.
constexpr uint32_t kFace = 0xD4D0C8u;

void CloseActiveBox() {
  if (ui::DialogWindow* d = ui::ActiveDialog()) PostMessage(d->hwnd(), WM_CLOSE, 0, 0);
}

size_t Count(const std::vector<uint32_t>& pixels, uint32_t rgb) {
  size_t n = 0;
  for (uint32_t p : pixels) n += (p & 0xFFFFFF) == rgb;
  return n;
}

// The game window's dialog screen, watched: each box drawn is kept, and
// answered with Return once it has been shown.
class WatchedScreen : public ui::DialogScreen {
 public:
  WatchedScreen(ui::DialogScreen* inner, FakeDesktop* desktop) : inner_(inner), desktop_(desktop) {}
  bool LastFrame(std::vector<uint32_t>* pixels, int* width, int* height) override {
    return inner_->LastFrame(pixels, width, height);
  }
  void Show(const std::vector<uint32_t>& pixels, int width, int height) override {
    inner_->Show(pixels, width, height);
    if (Count(pixels, kFace) == 0) return;  // the frame after a box, not a box
    ++shows;
    if (first.empty()) {
      first = pixels;
      width_ = width;
      height_ = height;
    }
    if (shows % 3 == 0) {
      focused = desktop_->FocusNewestWindow() || focused;
      desktop_->Tap(XK_Return);
    }
    // Keys that never arrive fail the checks rather than hang the run.
    if (shows > 60) CloseActiveBox();
  }
  std::vector<uint32_t> first;
  int width_ = 0, height_ = 0;
  int shows = 0;
  bool focused = false;

 private:
  ui::DialogScreen* inner_;
  FakeDesktop* desktop_;
};

// SDL's own box, as on a desktop without what it needs.
bool NoNativeBox(const std::string&, const std::string&, UINT, int*) { return false; }

class BoxHost : public platform::SdlHost {
 public:
  os::MessageBoxProvider* messageBoxes() override { return &boxes_; }
  ui::DialogScreen* dialogScreen() override {
    ui::DialogScreen* inner = SdlHost::dialogScreen();
    if (!inner) return nullptr;
    if (!watched_ || watchedInner_ != inner) {
      watched_ = std::make_unique<WatchedScreen>(inner, &desktop);
      watchedInner_ = inner;
    }
    return watched_.get();
  }
  WatchedScreen* watched() { return watched_.get(); }
  FakeDesktop desktop;

 private:
  std::unique_ptr<WatchedScreen> watched_;
  ui::DialogScreen* watchedInner_ = nullptr;
  ui::DrawnFallbackMessageBoxProvider boxes_{&NoNativeBox};
};

TEST(ErrorBoxWindow, AFailedStartShowsItsBoxesInTheGameWindow) {
  FakeDesktop probe;
  ASSERT_TRUE(probe.usable()) << "no X server with the test extension";
  const std::string game = g_OutDir + "/error_box_game";
  mkproject::ProjectOptions options;
  options.omit = {"data\\database\\Sound.dat"};
  ASSERT_TRUE(mkproject::MakeProject(game, options));
  ASSERT_EQ(chdir(game.c_str()), 0);
  BoxHost host;
  char name[] = "player";
  char* args[] = {name, nullptr};
  EXPECT_EQ(RunPlayer(1, args, host), 0);
  ASSERT_NE(host.watched(), nullptr);
  WatchedScreen& seen = *host.watched();
  EXPECT_TRUE(seen.focused);
  ASSERT_EQ(seen.width_, 640);
  ASSERT_EQ(seen.height_, 480);
  // The box stands in the middle of the frame.
  EXPECT_EQ(seen.first[240u * 640u + 320u] & 0xFFFFFF, kFace);
  EXPECT_GT(Count(seen.first, kFace), 5000u);
  EXPECT_TRUE(kvtest::WriteRgbPng(g_OutDir + "/error_box_in_window.png", seen.first, 640, 480));
}

TEST(ErrorBoxWindow, AQuestionBeforeTheMainWindowHasAWindowOfItsOwn) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  // The seams the player's start-up puts in before its first question.
  ui::InWindowDialogProvider dialogs;
  ui::SetDialogProvider(&dialogs);
  soft::SetGlyphSource(&text::SystemGlyphSource());
  ui::DrawnFallbackMessageBoxProvider boxes(&NoNativeBox);
  FakeDesktop desktop;
  ASSERT_TRUE(desktop.usable());
  struct Case {
    KeySym key;
    int answer;
  } cases[] = {{XK_Escape, IDNO}, {XK_Return, IDYES}, {XK_Right, IDNO}};
  std::vector<uint32_t> shot;
  int width = 0, height = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    int turns = 0;
    bool focused = false;
    const int hook = os::AddPumpHook([&] {
      ++turns;
      if (turns == 20) {
        focused = desktop.FocusNewestWindow();
        if (shot.empty()) desktop.Shoot(&shot, &width, &height);
      }
      if (turns == 25) desktop.Tap(c.key);
      // Right moves to No; Return then presses it.
      if (turns == 30 && c.key == XK_Right) desktop.Tap(XK_Return);
      if (turns == 2000) CloseActiveBox();
    });
    const int answer = boxes.Show("既に起動しています。\n実行中のプログラムを閉じて再起動しますか？",
                                  "二重起動", MB_YESNO | MB_ICONQUESTION);
    os::RemovePumpHook(hook);
    EXPECT_TRUE(focused);
    EXPECT_EQ(answer, c.answer);
  }
  ui::SetDialogProvider(nullptr);
  soft::SetGlyphSource(nullptr);
  SDL_Quit();
  ASSERT_FALSE(shot.empty());
  EXPECT_GT(Count(shot, kFace), 3000u) << "the box's window is on the screen";
  EXPECT_TRUE(kvtest::WriteRgbPng(g_OutDir + "/question_box_window.png", shot, width, height));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A connection held for the whole run: the X server resets when its last
  // client leaves, and a window opened during the reset is refused.
  Display* held = XOpenDisplay(nullptr);
  if (argc >= 2) g_OutDir = argv[1];
  if (g_OutDir.front() != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) g_OutDir = std::string(cwd) + "/" + g_OutDir;
  }
  const int result = RUN_ALL_TESTS();
  if (held) XCloseDisplay(held);
  return result;
}
