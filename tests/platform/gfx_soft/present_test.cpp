// The presenters: aspect-kept placement, the mailbox between a drawing
// thread and the main thread, 8-bit frames coloured on the main thread.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "os/event_pump.h"
#include "platform/gfx/present/capture_presenter.h"
#include "platform/gfx/present/sdl_presenter.h"
#include "platform/gfx/soft/d3d9.h"
#include "platform/gfx/soft/hardware.h"

namespace {

using namespace soft;

TEST(FitAspect, ScalesAsLargeAsFitsAndCentres) {
  // The tighter side sets the scale and the rest is split evenly, rounding down. At 1920x1080 the
  // height allows 2.25, giving a width of 1440 and x = 480 / 2 = 240. At 100x1000 the height is 75
  // and y = 925 / 2 = 462. An output with no width gives an empty placement.
  struct Case {
    int ow, oh;
    present::Placement want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},   {1280, 960, {0, 0, 1280, 960}}, {1920, 1080, {240, 0, 1440, 1080}},
      {800, 800, {0, 100, 800, 600}}, {641, 480, {0, 0, 640, 480}},   {100, 1000, {0, 462, 100, 75}},
      {0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    present::Placement p = present::FitAspect(640, 480, c.ow, c.oh);
    EXPECT_EQ(p.x, c.want.x) << c.ow << "x" << c.oh;
    EXPECT_EQ(p.y, c.want.y) << c.ow << "x" << c.oh;
    EXPECT_EQ(p.w, c.want.w) << c.ow << "x" << c.oh;
    EXPECT_EQ(p.h, c.want.h) << c.ow << "x" << c.oh;
  }
}

// Gives each test a hidden window and a freshly reset Hardware. Hardware is shared by the whole
// process, so a sink or state left behind would reach the next test.
class SdlPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    Hardware::Get().Reset();
  }
  void TearDown() override {
    // A failed assertion leaves the test body early, when the sink may still point at a presenter
    // that was local to it. It is cleared here before anything else can use it.
    Hardware::Get().sink = nullptr;
    Hardware::Get().Reset();
    // TearDown runs even when SetUp failed, so the window may not exist.
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* window = nullptr;
};

// Frames drawn and presented on a worker thread reach the main thread whole
// and in order; the newest one is what the screen shows at the end.
TEST_F(SdlPresenterTest, SixHundredFramesFromAWorkerThread) {
  present::SdlPresenter presenter(window);
  Hardware::Get().sink = &presenter;
  d3d::Direct3D9* d3d = d3d::Direct3DCreate9(d3d::D3D_SDK_VERSION);
  d3d::PresentParameters pp;
  pp.Windowed = 1;
  pp.BackBufferFormat = Format::X8R8G8B8;
  // Present should not wait for the display's refresh, so the worker can outrun the main thread
  // and put pressure on the handover.
  pp.PresentationInterval = d3d::D3DPRESENT_INTERVAL_IMMEDIATE;
  d3d::Device* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, d3d::D3DDEVTYPE_HAL, nullptr, d3d::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                              &device),
            d3d::D3D_OK);
  constexpr int kFrames = 600;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 1; i <= kFrames; ++i) {
      // Each frame is one solid colour that carries its own number. That lets a single pixel
      // identify the frame and makes a mix of two frames visible.
      device->Clear(0, nullptr, d3d::D3DCLEAR_TARGET, 0xFF000000u | uint32_t(i), 0, 0);
      device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    done = true;
  });
  // Zero lies below the first frame's number, 1, so the first frame shown passes the order check.
  uint32_t lastSeen = 0;
  bool torn = false, backwards = false;
  auto check = [&] {
    if (!presenter.ShowPending()) return;
    const auto& px = presenter.shownPixels();
    uint32_t v = px[0] & 0xFFFFFF;
    for (uint32_t p : px) torn |= (p & 0xFFFFFF) != v;
    // An equal number counts as a failure too: ShowPending must not report the same frame twice.
    backwards |= v <= lastSeen;
    lastSeen = v;
  };
  // Window work stays on this thread while the worker draws. Frames may be replaced before they
  // are shown, so the test does not expect to see all 600.
  while (!done) {
    check();
    SDL_PumpEvents();
  }
  worker.join();
  // The worker may present its last frame after the loop's final check. With the thread joined,
  // this call picks up whatever is still waiting; without it lastSeen could fall short of 600.
  check();
  EXPECT_EQ(presenter.framesSubmitted(), uint64_t(kFrames));
  EXPECT_GE(presenter.framesShown(), 1u);
  EXPECT_FALSE(torn);
  EXPECT_FALSE(backwards);
  EXPECT_EQ(lastSeen, uint32_t(kFrames));
  EXPECT_EQ(presenter.shownWidth(), 640);
  EXPECT_EQ(presenter.shownHeight(), 480);
  EXPECT_FALSE(presenter.ShowPending()) << "nothing new";
  presenter.Redraw();  // exposure: the last frame again, no new frame taken
  EXPECT_EQ(presenter.shownPixels()[0], 0xFF000000u | uint32_t(kFrames));
  // The sink is detached while the presenter still exists, since the presenter is a local that
  // ends with this test.
  Hardware::Get().sink = nullptr;
  device->Release();
  d3d->Release();
}

TEST_F(SdlPresenterTest, EightBitFramesAreColouredWithTheirPalette) {
  present::SdlPresenter presenter(window);
  PixelSurface frame(4, 2, Format::P8);
  frame.Put(1, 1, 7);
  FramePalette pal{};
  pal[7] = 0x00FF8000;
  pal[0] = 0x00000010;
  presenter.SubmitFrame(frame, &pal);
  // The palette is copied at submit: a later change does not leak in.
  pal[7] = 0;
  ASSERT_TRUE(presenter.ShowPending());
  // The index is row times width plus column, 1 * 4 + 1. The palette entry has a zero top byte,
  // yet the shown pixel comes out opaque.
  EXPECT_EQ(presenter.shownPixels()[1 * 4 + 1], 0xFFFF8000u);
  EXPECT_EQ(presenter.shownPixels()[0], 0xFF000010u);
  // The window flag is checked after another frame has been submitted and shown, so the test does
  // not require the switch to happen inside this call. The mask below shares a bit with ordinary
  // full screen, so either kind satisfies it.
  presenter.SetFullScreen(true);
  presenter.SubmitFrame(frame, &pal);
  ASSERT_TRUE(presenter.ShowPending());
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// Installed in the pump, the presenter shows frames on each turn and
// shows the last one again when the window is exposed.
TEST_F(SdlPresenterTest, ThePumpShowsFramesAndRedrawsOnExposure) {
  present::SdlPresenter presenter(window);
  presenter.InstallPumpHooks();
  PixelSurface frame(8, 8, Format::R5G6B5);
  frame.Fill(frame.bounds(), 0x001F);
  // Joining at once guarantees that the frame is waiting before the pump turns, while still
  // submitting it from another thread.
  std::thread([&] { presenter.SubmitFrame(frame, nullptr); }).join();
  os::PumpOnce();
  EXPECT_EQ(presenter.framesShown(), 1u);
  EXPECT_EQ(presenter.shownPixels()[63], 0xFF0000FFu);
  // presents() counts drawings to the window and framesShown() counts new frames. A redraw must
  // raise the first and leave the second alone.
  uint64_t presents = presenter.presents();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  // The event carries this window's ID so that it counts as an exposure of the presenter's own
  // window.
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
  os::PumpOnce();
  EXPECT_EQ(presenter.framesShown(), 1u);
  EXPECT_GT(presenter.presents(), presents);
  presenter.RemovePumpHooks();
  // A frame is left waiting on purpose: if a hook were still installed, the next pump turn would
  // show it and raise the count to 2.
  presenter.SubmitFrame(frame, nullptr);
  os::PumpOnce();
  EXPECT_EQ(presenter.framesShown(), 1u) << "removed hooks no longer run";
}

TEST(CapturePresenter, KeepsHashesOfEveryFrameAndTheLastFrames) {
  // Four frames go in with a limit of 2, yet all four hashes must remain: the limit does not apply
  // to them.
  present::CapturePresenter capture(2);
  PixelSurface a(2, 1, Format::R5G6B5);
  a.Put(0, 0, 0xF800);
  for (int i = 0; i < 3; ++i) capture.SubmitFrame(a, nullptr);
  // A change to one pixel is enough to require a new hash, while the three identical frames before
  // it must share one.
  a.Put(1, 0, 0x001F);
  capture.SubmitFrame(a, nullptr);
  auto h = capture.hashes();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0], h[2]);
  EXPECT_NE(h[2], h[3]);
  EXPECT_EQ(capture.last().At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(capture.last().At(1, 0), 0xFF0000FFu);
}

// The hash-only sink hashes frames in place; it must name a frame exactly as
// the capture presenter's converted copy does, in every format.
TEST(FrameHash, InPlaceHashEqualsTheHashOfTheConvertedFrame) {
  FramePalette palette{};
  // The multiplier is odd, so the 256 entries are all different and a wrong palette lookup changes
  // the colour.
  for (int i = 0; i < 256; ++i) palette[i] = uint32_t(i * 0x010203) & 0xFFFFFF;
  for (Format f :
       {Format::P8, Format::R5G6B5, Format::X1R5G5B5, Format::A1R5G5B5, Format::X8R8G8B8, Format::A8R8G8B8}) {
    // The extra pitch leaves padding after each row. The converted copy has none, so hashing in
    // place must skip it to get the same result.
    PixelSurface frame(13, 7, f, 3);
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) frame.Put(x, y, uint32_t(x * 977 + y * 131071));
    // The palette is passed for the indexed format alone; the other formats carry their colours in
    // the pixels.
    const FramePalette* p = f == Format::P8 ? &palette : nullptr;
    std::vector<uint32_t> xrgb;
    present::ToXrgb(frame, p, &xrgb);
    EXPECT_EQ(present::HashFrame(frame, p), present::HashXrgb(13, 7, xrgb)) << int(f);
  }
}

}  // namespace
