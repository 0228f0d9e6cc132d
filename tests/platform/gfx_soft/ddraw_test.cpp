// The emulated display object: modes, surfaces, blits, flips, palettes,
// clipper, device contexts, loss and reference counts.
#include "platform/gfx/soft/ddraw.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "bmp_writer.h"
#include "os/clock.h"
#include "platform/gfx/present/capture_presenter.h"
#include "platform/gfx/soft/gdi.h"
#include "platform/gfx/soft/hardware.h"
#include "support/temp_dir.h"

namespace {

using namespace soft;
using namespace soft::dd;

// Fixture that points the global emulated hardware at a capture sink and a vertical-blank counter,
// so tests read presented frames instead of a screen. Tests share one ownership rule: each entry
// in the surfaces list is one reference that TearDown gives back before it releases dd. A test
// that releases a surface itself has to take it off the list.
class DirectDrawTest : public ::testing::Test {
 protected:
  // Reset runs first, so the hook and the sink set after it stay in place. The hook only counts,
  // so no test waits for a real blank.
  void SetUp() override {
    Hardware::Get().Reset();
    vblanks = 0;
    Hardware::Get().config.waitVerticalBlank = [this] { ++vblanks; };
    Hardware::Get().sink = &capture;
  }
  void TearDown() override {
    // Surfaces go before the display object because a live surface holds a reference on it;
    // released the other way round, dd would not report 0.
    for (Surface* s : surfaces) s->Release();
    if (dd) {
      EXPECT_EQ(dd->Release(), 0u) << "a surface or palette was not released";
    }
    // The sink is a member of this fixture, so the global hardware must let go of it before the
    // fixture is destroyed.
    Hardware::Get().sink = nullptr;
    Hardware::Get().Reset();
  }
  // Builds the usual full-screen setup: object, exclusive level, mode, then a flip chain whose
  // front is primary and whose first back buffer is back. The exclusive level has to come before
  // the mode, since SetDisplayMode otherwise answers DDERR_NOEXCLUSIVEMODE.
  void FullScreen(int bpp, int backBuffers = 1) {
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE),
              DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, DWORD(bpp), 60, 0), DD_OK);
    SurfaceDesc d;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = DWORD(backBuffers);
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    surfaces.push_back(primary);
    SurfaceCaps caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    // GetAttachedSurface hands out a reference of its own, so back is owed a release as well as
    // primary.
    surfaces.push_back(back);
  }
  // Creates a plain surface and lists it for release. Without the system flag it counts against
  // the video memory budget and can be lost; with it, neither applies. A refusal is recorded as a
  // non-fatal failure and returns null.
  Surface* Offscreen(int w, int h, bool system = false) {
    SurfaceDesc d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = DWORD(w), d.dwHeight = DWORD(h);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (system ? DDSCAPS_SYSTEMMEMORY : 0);
    Surface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    if (s) surfaces.push_back(s);
    return s;
  }

  present::CapturePresenter capture{8};
  int vblanks = 0;
  DirectDraw* dd = nullptr;
  Surface* primary = nullptr;
  Surface* back = nullptr;
  // One entry per reference owed. SetUp does not empty it, so a test that calls TearDown by hand
  // must clear it.
  std::vector<Surface*> surfaces;
};

// Reads the pixels row by row, so (x, y) is element y * width + x: in a 4 by 3 surface, (1, 1) is
// element 5.
std::vector<uint32_t> Dump(Surface* s) {
  std::vector<uint32_t> v;
  for (int y = 0; y < s->pixels().height(); ++y)
    for (int x = 0; x < s->pixels().width(); ++x) v.push_back(s->pixels().Get(x, y));
  return v;
}

TEST_F(DirectDrawTest, KeyedBltFastGoldenAtEveryDepth) {
  // In each case the background differs from the key and from both colours, so a skipped pixel
  // cannot be mistaken for a copied one.
  struct Case {
    int bpp;
    uint32_t key, a, b, bg;
  } cases[] = {
      {8, 0, 7, 200, 33},
      {16, 0xF81F, 0x07E0, 0x001F, 0x1234},
      {32, 0x00FF00FF, 0x00112233, 0x00FFFFFF, 0x00808080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    FullScreen(c.bpp);
    Surface* src = Offscreen(3, 2);
    Surface* dst = Offscreen(4, 3);
    // Source: a K b / K a K
    uint32_t pix[] = {c.a, c.key, c.b, c.key, c.a, c.key};
    // Index i becomes column i % 3 and row i / 3, so i = 4 lands at (1, 1).
    for (int i = 0; i < 6; ++i) src->pixels().Put(i % 3, i / 3, pix[i]);
    // Low and high ends are equal, so the key is a single value rather than a range.
    ColorKey key{c.key, c.key};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    BltFx fx;
    fx.dwFillColor = c.bg;
    ASSERT_EQ(dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // At (1, 1) the 3 by 2 source covers columns 1 to 3 and rows 1 to 2, which just fits the 4 by
    // 3 target.
    ASSERT_EQ(dst->BltFast(1, 1, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    uint32_t g = c.bg;
    // Only elements 5, 7 and 10 change: a and b in row 1, a in row 2. The three key pixels leave
    // the background showing.
    std::vector<uint32_t> want = {g, g, g, g, g, c.a, g, c.b, g, g, c.a, g};
    EXPECT_EQ(Dump(dst), want);
    // Unkeyed copies the key value too.
    ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_NOCOLORKEY), DD_OK);
    // Source pixel (1, 0) holds the key, so finding it here shows that it was copied and not
    // skipped.
    EXPECT_EQ(dst->pixels().Get(1, 0), c.key);
    // BltFast never clips: one pixel over the edge is refused, nothing drawn.
    dst->pixels().Fill(dst->pixels().bounds(), g);
    // Columns would end at 2 + 3 = 5 in a width of 4, rows at 2 + 2 = 4 in a height of 3. The
    // first source pixel is not the key, so even a partial draw would have changed (2, 2).
    EXPECT_EQ(dst->BltFast(2, 2, src, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_INVALIDRECT);
    EXPECT_EQ(dst->pixels().Get(2, 2), g);
    // Rebuilds the fixture by hand so the next depth starts from a fresh display. TearDown leaves
    // the released pointers in place, so the list and dd must be cleared here or the next TearDown
    // would release them twice.
    TearDown();
    SetUp();
    surfaces.clear();
    dd = nullptr;
  }
}

TEST_F(DirectDrawTest, StretchedBltSamplesByTruncationAndKeys) {
  FullScreen(8);
  Surface* src = Offscreen(4, 1);
  Surface* dst = Offscreen(8, 2);
  for (int x = 0; x < 4; ++x) src->pixels().Put(x, 0, uint32_t(10 + x));
  RECT d{0, 0, 8, 2};
  ASSERT_EQ(dst->Blt(&d, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // Target column x reads source column x * 4 / 8, rounded down: x = 3 gives 1, hence 11. Both
  // target rows read the single source row.
  std::vector<uint32_t> row = {10, 10, 11, 11, 12, 12, 13, 13};
  std::vector<uint32_t> want = row;
  want.insert(want.end(), row.begin(), row.end());
  EXPECT_EQ(Dump(dst), want);
  // Shrink 4 -> 3: columns 0, 1, 2 (i * 4 / 3).
  RECT small{0, 0, 3, 1};
  // Clears the earlier picture, which had 10 at (1, 0), so that a keyed-out pixel reads 0.
  dst->pixels().Fill(dst->pixels().bounds(), 0);
  ColorKey key{11, 11};
  src->SetColorKey(DDCKEY_SRCBLT, &key);
  ASSERT_EQ(dst->Blt(&small, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(dst->pixels().Get(0, 0), 10u);
  EXPECT_EQ(dst->pixels().Get(1, 0), 0u);  // 11 is the key
  EXPECT_EQ(dst->pixels().Get(2, 0), 12u);
  // Off-screen surfaces have no clipper: a rectangle past the edge is refused.
  RECT over{-1, 0, 3, 1};
  EXPECT_EQ(dst->Blt(&over, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  // Left 3 lies beyond right 1. The rectangle is refused, not swapped round or treated as a
  // mirrored copy.
  RECT inverted{3, 0, 1, 1};
  EXPECT_EQ(dst->Blt(&inverted, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  BltFx fx;
  fx.dwFillColor = 5;
  // A fill follows the same rule although it has no source: right edge 10 is past width 8. The
  // bottom edge of 2 is fine, since right and bottom edges are exclusive.
  RECT fill{6, 1, 10, 2};
  EXPECT_EQ(dst->Blt(&fill, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
}

TEST_F(DirectDrawTest, KeyedBltFromAnUnkeyedSourceDrawsEverythingAndIsCounted) {
  FullScreen(16);
  Surface* src = Offscreen(1, 1);
  Surface* dst = Offscreen(1, 1);
  src->pixels().Put(0, 0, 0x1234);
  ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(dst->pixels().Get(0, 0), 0x1234u);
  // The blit succeeds even without a key on the source; this counter, zeroed by the Reset in
  // SetUp, is what reveals the mismatch.
  EXPECT_EQ(Hardware::Get().keyedBltWithoutKey.load(), 1);
}

TEST_F(DirectDrawTest, FlipRotatesTheChainAndPresents) {
  for (int backs : {1, 2}) {
    SCOPED_TRACE(backs);
    FullScreen(32, backs);
    SurfaceDesc d;
    primary->GetSurfaceDesc(&d);
    EXPECT_EQ(d.dwBackBufferCount, DWORD(backs));
    // The capture object outlives the manual TearDown and SetUp, so its count carries over between
    // rounds and only the difference is meaningful.
    size_t before = capture.count();
    // Mark each frame in the back buffer, flip, and see it on the screen.
    for (uint32_t frame = 1; frame <= 3; ++frame) {
      back->pixels().Fill(back->pixels().bounds(), frame);
      ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
      // The pointers keep their roles across a flip: primary is still the front and back the next
      // buffer to draw, while the pixels behind them rotate.
      EXPECT_EQ(primary->pixels().Get(0, 0), frame);
      EXPECT_EQ(capture.last().At(5, 5), 0xFF000000u | frame);
    }
    EXPECT_EQ(capture.count() - before, 3u);
    // One wait per flip. SetUp zeroes this counter, so it needs no starting value.
    EXPECT_EQ(vblanks, 3);
    // With two back buffers, the buffer drawn two flips ago comes back.
    EXPECT_EQ(back->pixels().Get(0, 0), backs == 1 ? 2u : 1u);
    // Only the front of the chain can be flipped, even though back belongs to the same chain.
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    TearDown();
    SetUp();
    surfaces.clear();
    dd = nullptr;
  }
}

TEST_F(DirectDrawTest, PaletteChangesReachTheScreenWithoutARedraw) {
  FullScreen(8);
  std::array<PaletteEntry, 256> entries{};
  for (int i = 0; i < 256; ++i) entries[size_t(i)] = {BYTE(i), BYTE(i), 0, PC_RESERVED};
  entries[0].peBlue = 255;
  Palette* pal = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries.data(), &pal, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(pal), DD_OK);
  back->pixels().Fill(back->pixels().bounds(), 3);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // Index 3 maps to red 3, green 3, blue 0; the captured pixel adds full alpha on top.
  EXPECT_EQ(capture.last().At(0, 0), 0xFF030300u);
  size_t frames = capture.count();
  PaletteEntry red{255, 0, 0, 0};
  ASSERT_EQ(pal->SetEntries(0, 3, 1, &red), DD_OK);
  // Changing an entry presents one more frame by itself: the indices stay as they were and only
  // their colours differ.
  EXPECT_EQ(capture.count(), frames + 1);
  EXPECT_EQ(capture.last().At(0, 0), 0xFFFF0000u);
  PaletteEntry out[2];
  // Start plus count may not pass 256. Here 255 + 2 and below 250 + 7 both come to 257, and the
  // whole call is refused.
  EXPECT_EQ(pal->GetEntries(0, 255, 2, out), DDERR_INVALIDPARAMS);
  EXPECT_EQ(pal->SetEntries(0, 250, 7, out), DDERR_INVALIDPARAMS);
  pal->Release();  // the primary keeps its own reference
  PaletteEntry blue{0, 0, 255, 0};
  Palette* held = nullptr;
  // GetPalette adds a reference for the caller, so held is released at the end while the primary
  // still keeps its own.
  ASSERT_EQ(primary->GetPalette(&held), DD_OK);
  held->SetEntries(0, 3, 1, &blue);
  EXPECT_EQ(capture.last().At(0, 0), 0xFF0000FFu);
  held->Release();
}

TEST_F(DirectDrawTest, DisplayModesNeverChangeTheRealDisplay) {
  ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd), DD_OK);
  // Changing the mode needs the exclusive level, which has not been set yet.
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT), DD_OK);
  EXPECT_TRUE(capture.fullScreen());
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 24, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(800, 600, 16, 0, 0), DDERR_INVALIDMODE);
  Hardware::Get().config.refreshRate = 75;
  // A named refresh rate must equal the configured one, 75 here. A rate of 0 accepts whatever the
  // display has, so the next call succeeds.
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 60, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  Hardware::Get().config.refreshRate = 60;
  Hardware::Get().SetFault(Fault::SetDisplayModeWithRate);
  // The rate of 60 now matches the display, so this refusal comes from the fault alone. The fault
  // leaves a request with rate 0 untouched.
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 60, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  PixelFormatDesc pf;
  SurfaceDesc mode;
  dd->GetDisplayMode(&mode);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRBitMask, 0xF800u);
  // The mode description follows the configuration at the time of the call: the red mask moves
  // from 565 to 555 without another SetDisplayMode.
  Hardware::Get().config.rgb555 = true;
  dd->GetDisplayMode(&mode);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRBitMask, 0x7C00u);
  (void)pf;
}

TEST_F(DirectDrawTest, WindowedPrimaryTakesScreenPositionsThroughTheClipper) {
  Hardware::Get().config.clientX = 100;
  Hardware::Get().config.clientY = 50;
  Hardware::Get().config.clientWidth = 8;
  Hardware::Get().config.clientHeight = 4;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd), DD_OK);
  ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  SurfaceDesc d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
  surfaces.push_back(primary);
  Clipper* clip = nullptr;
  ASSERT_EQ(dd->CreateClipper(0, &clip, nullptr), DD_OK);
  ASSERT_EQ(clip->SetHWnd(0, nullptr), DD_OK);
  ASSERT_EQ(primary->SetClipper(clip), DD_OK);
  // The primary keeps its own reference, so the clipper stays in force for the blits below.
  clip->Release();
  Surface* frame = Offscreen(8, 4);
  frame->pixels().Fill(frame->pixels().bounds(), 0x00ABCDEF);
  // Exactly the client area in screen coordinates: 100 + 8 by 50 + 4. Its last pixel appears at
  // (7, 3) in the captured frame, which starts at the client origin, and the blit is presented
  // without a flip.
  RECT client{100, 50, 108, 54};
  ASSERT_EQ(primary->Blt(&client, frame, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(capture.last().At(7, 3), 0xFFABCDEFu);
  // Half outside the client area: clipped, the source trimmed alike.
  for (int x = 0; x < 8; ++x) frame->pixels().Put(x, 0, uint32_t(x));
  // Columns 104 to 111 are asked for but the client area ends at 108, so target pixels 4 to 7 take
  // source columns 0 to 3. Squeezing the whole source in instead would put 6 at pixel 7, not 3.
  RECT shifted{104, 50, 112, 54};
  ASSERT_EQ(primary->Blt(&shifted, frame, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(primary->pixels().Get(4, 0), 0u);
  EXPECT_EQ(primary->pixels().Get(7, 0), 3u);
}

TEST_F(DirectDrawTest, LostSurfacesAndRestore) {
  FullScreen(16);
  Surface* video = Offscreen(2, 2);
  Surface* system = Offscreen(2, 2, true);
  system->pixels().Put(0, 0, 0x4321);
  // Takes away everything in video memory, the flip chain included. System memory surfaces keep
  // both their state and their pixels.
  Hardware::Get().LoseSurfaces();
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  SurfaceDesc lock;
  EXPECT_EQ(video->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  // The source is intact here; a lost target is enough to refuse the blit.
  EXPECT_EQ(video->BltFast(0, 0, system, nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  // Restoring is done surface by surface: this brings back video alone, and the primary stays lost
  // until its own call.
  ASSERT_EQ(video->Restore(), DD_OK);
  EXPECT_EQ(video->IsLost(), DD_OK);
  // Restored memory does not hold the old picture.
  EXPECT_EQ(video->pixels().Get(0, 0), 0xCDCDu);
  ASSERT_EQ(primary->Restore(), DD_OK);
  // Restoring the primary brings back its attached back buffer, with no separate call.
  EXPECT_EQ(back->IsLost(), DD_OK);
  EXPECT_EQ(system->pixels().Get(0, 0), 0x4321u);
}

TEST_F(DirectDrawTest, LocksExposeThePaddedPitchAndBlockBlits) {
  Hardware::Get().config.pitchPadding = 64;
  FullScreen(8);
  Surface* s = Offscreen(5, 2);
  SurfaceDesc d;
  ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  // Five one-byte pixels round up to 8, and the configured padding adds 64, giving 72. Callers
  // have to step rows by lPitch, never by width.
  EXPECT_EQ(d.lPitch, 8 + 64);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 8u);
  // Row 1, column 4 is byte 72 + 4 = 76. The write goes straight to the surface memory, so it
  // shows up at (4, 1) after the unlock.
  static_cast<uint8_t*>(d.lpSurface)[d.lPitch + 4] = 99;
  EXPECT_EQ(s->BltFast(0, 0, s, nullptr, 0), DDERR_SURFACEBUSY);
  // Locks do not nest: a second one is refused, and one Unlock ends the first.
  EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(s->pixels().Get(4, 1), 99u);
}

TEST_F(DirectDrawTest, VideoMemoryBudgetRefusesThenSystemMemoryServes) {
  FullScreen(32);
  int64_t used = Hardware::Get().videoMemoryUsed();
  // Measured after the flip chain exists, so exactly one 100 by 100 surface at 4 bytes a pixel,
  // 40,000 bytes, still fits.
  Hardware::Get().config.videoMemoryBytes = used + 100 * 100 * 4;
  ASSERT_NE(Offscreen(100, 100), nullptr);
  SurfaceDesc d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = d.dwHeight = 10;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
  Surface* s = nullptr;
  // Called directly because Offscreen would record the expected refusal as a test failure. Even
  // these 400 bytes no longer fit.
  EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(s, nullptr);
  // Free starts at 1 so that reading 0 shows the call wrote it.
  DWORD total = 0, free = 1;
  dd->GetAvailableVidMem(nullptr, &total, &free);
  EXPECT_EQ(free, 0u);
  EXPECT_NE(Offscreen(10, 10, true), nullptr);
  // Releasing gives the memory back.
  surfaces.back()->Release();
  // Both surfaces, the system one and then the large video one, leave the list as they are
  // released, so TearDown does not release them again.
  surfaces.pop_back();
  surfaces.back()->Release();
  surfaces.pop_back();
  EXPECT_EQ(Hardware::Get().videoMemoryUsed(), used);
}

TEST_F(DirectDrawTest, ReferenceCountsShowALeakAtShutdown) {
  FullScreen(16);
  Surface* s = Offscreen(2, 2);
  s->AddRef();  // a reference nobody gives back
  for (Surface* x : surfaces) x->Release();
  surfaces.clear();
  // The loop took s from two references to one, so it is still alive and keeps the display object
  // from going away.
  EXPECT_EQ(dd->Release(), 1u);  // the leaked surface holds the object
  EXPECT_EQ(s->Release(), 0u);
  // The last release of s also ended its hold on the object, so dd is cleared to keep TearDown
  // from using it.
  dd = nullptr;
}

TEST_F(DirectDrawTest, InjectedFaultsFailTheirCalls) {
  Hardware::Get().SetFault(Fault::DirectDrawCreate);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &dd), DDERR_GENERIC);
  EXPECT_EQ(dd, nullptr);
  Hardware::Get().Reset();
  // Reset clears the fault but also the sink, so the sink has to be set again before a display
  // object is created.
  Hardware::Get().sink = &capture;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd), DD_OK);
  Hardware::Get().SetFault(Fault::SetCooperativeLevel);
  EXPECT_NE(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  // Faults stay on until switched off, so this one must be cleared before the real call can
  // succeed.
  Hardware::Get().SetFault(Fault::SetCooperativeLevel, false);
  ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  Hardware::Get().SetFault(Fault::CreatePrimary);
  SurfaceDesc d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  EXPECT_NE(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
  Hardware::Get().SetFault(Fault::CreatePalette);
  Palette* p = nullptr;
  EXPECT_NE(dd->CreatePalette(DDPCAPS_8BIT, nullptr, &p, nullptr), DD_OK);
  Hardware::Get().SetFault(Fault::CreateClipper);
  Clipper* c = nullptr;
  EXPECT_NE(dd->CreateClipper(0, &c, nullptr), DD_OK);
  primary = nullptr;
}

TEST_F(DirectDrawTest, DeviceContextTextAndBitmapCopies) {
  FullScreen(16);
  Surface* s = Offscreen(40, 20);
  gdi::Dc* dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  gdi::Dc* second = nullptr;
  // A surface gives out one device context at a time; the second request is refused until
  // ReleaseDC.
  EXPECT_EQ(s->GetDC(&second), DDERR_SURFACEBUSY);
  gdi::Font* font = gdi::CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0, 0, "face");
  gdi::SelectObject(dc, font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  // COLORREF into 565 by dropping low bits: (255, 130, 8) -> (31, 32, 1).
  gdi::SetTextColor(dc, gdi::Rgb(255, 130, 8));
  const char text[] = "A\x82\xa0";  // one half-width, one double-byte character
  // The length 3 counts bytes, not characters: one for A and two for the double-byte character.
  ASSERT_TRUE(gdi::TextOutA(dc, 2, 1, text, 3));
  gdi::Size size;
  ASSERT_TRUE(gdi::GetTextExtentPoint32A(dc, text, 3, &size));
  // At height 16 a half-width character advances 8 pixels and a double-byte one 16.
  EXPECT_EQ(size.cx, 8 + 16);
  EXPECT_EQ(size.cy, 16);
  EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
  // The pattern glyph's frame starts at the pen.
  EXPECT_EQ(s->pixels().Get(2, 1), (31u << 11) | (32u << 5) | 1u);
  EXPECT_EQ(s->pixels().Get(1, 1), 0u);
  EXPECT_EQ(s->pixels().Get(10, 1), (31u << 11) | (32u << 5) | 1u);  // second glyph at 2 + 8
  // The font goes only after the context it was selected into has been released.
  gdi::DeleteObject(font);
}

TEST_F(DirectDrawTest, BitmapSectionsCopyIntoSurfacesMirroredAndMatched) {
  kvtest::TempDir dir;
  // Declared after dir, so it is undone first, while the directory still exists.
  kvtest::ScopedChdir cd(dir.path());
  mkdir((dir.path() + "/bmp").c_str(), 0755);
  gfxtest::BmpSpec spec;
  spec.width = 4, spec.height = 1, spec.bpp = 8;
  spec.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x080400};
  spec.pixels = {0, 1, 2, 3};
  kvtest::WriteBytes(dir.File("bmp/cells.bmp"), gfxtest::WriteBmp(spec));
  // The file was written as bmp/cells.bmp, so the loader has to accept a backslash and ignore the
  // difference in case.
  gdi::Object* bmp = gdi::LoadImageA(nullptr, "bmp\\Cells.bmp", gdi::IMAGE_BITMAP, 0, 0,
                                     gdi::LR_LOADFROMFILE | gdi::LR_CREATEDIBSECTION);
  ASSERT_NE(bmp, nullptr);
  gdi::BitmapInfo info;
  ASSERT_EQ(gdi::GetObject(bmp, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmWidthBytes, 4);
  EXPECT_EQ(info.bmBitsPixel, 8);
  gdi::Dc* mem = gdi::CreateCompatibleDC(nullptr);
  gdi::SelectObject(mem, bmp);
  RgbQuad table[256];
  ASSERT_EQ(gdi::GetDIBColorTable(mem, 0, 256, table), 256u);
  // Spec colours are written as 0xRRGGBB while RgbQuad starts with blue, so entry 2, 0x0000FF,
  // reads as 255 first.
  EXPECT_EQ(table[2], (RgbQuad{255, 0, 0, 0}));
  EXPECT_EQ(table[4], RgbQuad{});  // padded with zeros

  FullScreen(16);
  Surface* s = Offscreen(4, 1);
  gdi::Dc* dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  // Cells of width 2 reversed: origin at the cell's last column, extent -2.
  ASSERT_TRUE(gdi::StretchBlt(dc, 1, 0, -2, 1, mem, 0, 0, 2, 1, gdi::SRCCOPY));
  ASSERT_TRUE(gdi::StretchBlt(dc, 3, 0, -2, 1, mem, 2, 0, 2, 1, gdi::SRCCOPY));
  s->ReleaseDC(dc);
  // Cell one holds red, green and comes out green, red. Cell two holds blue and 0x080400;
  // reversed, the latter comes first and becomes 8 >> 3 = 1 red and 4 >> 2 = 1 green.
  std::vector<uint32_t> want = {0x07E0, 0xF800, (1u << 11) | (1u << 5), 0x001F};
  EXPECT_EQ(Dump(s), want);
  // The context goes before the bitmap, which is still selected into it.
  gdi::DeleteDC(mem);
  gdi::DeleteObject(bmp);
  EXPECT_EQ(gdi::LoadImageA(nullptr, "bmp\\none.bmp", gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE),
            nullptr);
}

TEST_F(DirectDrawTest, EightBitContextsMatchTheDisplayPalette) {
  FullScreen(8);
  std::array<PaletteEntry, 256> entries{};
  entries[10] = {250, 0, 0, 0};
  entries[11] = {250, 0, 0, 0};  // the first of equal entries wins
  entries[20] = {0, 0, 200, 0};
  Palette* pal = nullptr;
  dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries.data(), &pal, nullptr);
  // The palette is attached to the primary only; the off-screen surface below has none and matches
  // its colours against this one.
  primary->SetPalette(pal);
  pal->Release();
  Surface* s = Offscreen(2, 1);
  gdi::Dc* dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  // No entry equals the colour asked for, so the nearest is taken: 10 and 11 are equally close and
  // the lower index is returned.
  EXPECT_EQ(dc->ToTarget(gdi::Rgb(255, 10, 0)), 10u);
  EXPECT_EQ(dc->ToTarget(gdi::Rgb(0, 0, 180)), 20u);
  // Nearly black matches the zeroed entries, of which index 0 is the first.
  EXPECT_EQ(dc->ToTarget(gdi::Rgb(1, 1, 1)), 0u);
  s->ReleaseDC(dc);
}

// The default vertical-blank wait is the current clock's, at the display's
// rate, so a frame-locked clock never waits on real time.
TEST(HardwareVerticalBlank, TheDefaultWaitGoesThroughTheClock) {
  // Records the wait and its rate instead of waiting, so the test sees whether the default path
  // reaches the clock.
  struct CountingClock : os::ManualClock {
    int waits = 0, rate = 0;
    void WaitVerticalBlank(int refreshRate) override {
      ++waits;
      rate = refreshRate;
    }
  } clock;
  // Drops any hook left in the configuration; a custom waitVerticalBlank would bypass the clock.
  Hardware::Get().Reset();
  Hardware::Get().config.refreshRate = 75;
  os::SetClock(&clock);
  Hardware::Get().WaitVerticalBlank();
  DirectDraw* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, &dd), DD_OK);
  dd->WaitForVerticalBlank(0, nullptr);
  dd->Release();
  // The clock is a local object, so the global pointer to it must be withdrawn before the test
  // returns.
  os::SetClock(nullptr);
  Hardware::Get().Reset();
  // One wait came directly from the hardware and one through the display object, which needs
  // neither a cooperative level nor a surface for it.
  EXPECT_EQ(clock.waits, 2);
  EXPECT_EQ(clock.rate, 75);
}

}  // namespace
