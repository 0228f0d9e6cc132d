// Start-up installs every swap point of a host in one call; shut-down takes
// them all back, after a full start-up, a partial one, or twice.
#include "platform/host/startup.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "os/messages.h"
#include "platform/gfx/soft/hardware.h"
#include "platform/host/headless_host.h"
#include "platform/host/sdl_host.h"
#include "platform/input/input_source.h"
#include "platform/music/midi_out.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/message_dialog.h"
#include "support/temp_dir.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<kvtest::ScopedChdir>(dir_.path());
    CreateLogFile("main.log");
  }
  void TearDown() override {
    platform::Shutdown();
    cwd_.reset();
  }
  // Every seam is the platform's own again.
  static void ExpectDefaults(platform::HeadlessHost& host) {
    EXPECT_NE(&os::CurrentClock(), host.clock());
    EXPECT_NE(&input::CurrentInputSource(), host.inputSource());
    EXPECT_NE(&os::CurrentMessageBoxProvider(), host.messageBoxes());
    EXPECT_NE(&ui::CurrentDialogProvider(), host.dialogs());
    EXPECT_NE(&soft::CurrentGlyphSource(), host.glyphs());
    EXPECT_EQ(soft::Hardware::Get().sink, nullptr);
  }

  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedChdir> cwd_;
};

TEST_F(StartupTest, OneCallInstallsEverySwapPoint) {
  platform::HeadlessHost host;
  ASSERT_TRUE(platform::Startup(host));
  EXPECT_EQ(&os::CurrentClock(), host.clock());
  EXPECT_EQ(&input::CurrentInputSource(), host.inputSource());
  EXPECT_EQ(&os::CurrentMessageBoxProvider(), host.messageBoxes());
  EXPECT_EQ(&ui::CurrentDialogProvider(), host.dialogs());
  EXPECT_EQ(&soft::CurrentGlyphSource(), host.glyphs());

  HWND hwnd = platform::OpenMainWindow("Title");
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(soft::Hardware::Get().sink, host.StartPresenter(hwnd));
  EXPECT_EQ(g_hWnd.load(), hwnd);

  // A box goes to the host's recorder, without blocking.
  EXPECT_EQ(os::ShowMessageBox("text", "caption", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(host.boxes().Boxes().size(), 1u);
  EXPECT_EQ(host.boxes().Boxes()[0].text, "text");

  // Streams play on the host's synthesiser.
  HMIDISTRM stream = nullptr;
  UINT device = 0;
  ASSERT_EQ(midiStreamOpen(&stream, &device, 1, 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutShortMsg(stream, 0x00403C90), MMSYSERR_NOERROR);
  midiStreamClose(stream);
  auto sent = host.midi().messages();
  bool noteOn = false;
  for (const auto& m : sent) noteOn = noteOn || m.shortMsg == 0x00403C90;
  EXPECT_TRUE(noteOn);

  platform::Shutdown();
  ExpectDefaults(host);
  EXPECT_EQ(g_hWnd.load(), nullptr);
  platform::Shutdown();  // twice is harmless
  ExpectDefaults(host);
}

TEST_F(StartupTest, APartialStartUpIsUndoneToo) {
  struct NoVideo : platform::HeadlessHost {
    const char* videoDriver() override { return "no-such-driver"; }
  } host;
  EXPECT_FALSE(platform::Startup(host));
  EXPECT_EQ(platform::OpenMainWindow("Title"), nullptr);
  platform::Shutdown();
  ExpectDefaults(host);
  platform::Shutdown();

  // The platform starts again afterwards.
  platform::HeadlessHost again;
  EXPECT_TRUE(platform::Startup(again));
  EXPECT_NE(platform::OpenMainWindow("Title"), nullptr);
  platform::Shutdown();
}

// The player's host on SDL's dummy video driver: SDL boxes (drawn in the
// window where SDL cannot show them), in-window dialogs over its presenter,
// the installed fonts, the real clock.
TEST_F(StartupTest, TheSdlHostInstallsThePlayersOwnSeams) {
  platform::SdlHost host;
  ASSERT_TRUE(platform::Startup(host));
  EXPECT_EQ(&os::CurrentClock(), &os::SystemClock());
  EXPECT_NE(dynamic_cast<ui::DrawnFallbackMessageBoxProvider*>(&os::CurrentMessageBoxProvider()), nullptr);
  EXPECT_NE(dynamic_cast<ui::InWindowDialogProvider*>(&ui::CurrentDialogProvider()), nullptr);
  EXPECT_EQ(&soft::CurrentGlyphSource(), host.glyphs());
  HWND hwnd = platform::OpenMainWindow("Title");
  ASSERT_NE(hwnd, nullptr);
  EXPECT_NE(soft::Hardware::Get().sink, nullptr);
  EXPECT_NE(ui::CurrentDialogScreen(), nullptr);
  platform::Shutdown();
  EXPECT_EQ(soft::Hardware::Get().sink, nullptr);
  EXPECT_EQ(ui::CurrentDialogScreen(), nullptr);
  EXPECT_EQ(dynamic_cast<os::SdlMessageBoxProvider*>(&os::CurrentMessageBoxProvider()), nullptr);
}

}  // namespace
