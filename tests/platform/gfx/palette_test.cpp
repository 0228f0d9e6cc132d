// Palettes, the transparent colour in every back end and depth, presentation.
#include <gtest/gtest.h>

#include "gfx_fixture.h"

namespace gfxtest {
namespace {

using namespace soft;

class PaletteTest : public GfxTest {
 protected:
  static uint32_t TableColour(int i) { return uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2); }
  // A 16x24 palette picture: colour table entry i = TableColour(i); the cell
  // of entry n holds index (n + 1) mod 256; rows 0-7 index 0.
  void WritePalettePicture(const std::string& name, int height = 24) {
    std::vector<uint32_t> pal(256), idx(size_t(16) * height, 0);
    for (int i = 0; i < 256; ++i) pal[size_t(i)] = TableColour(i);
    for (int n = 0; n < 256; ++n) {
      int y = 8 + n / 16;
      if (y < height) idx[size_t(y) * 16 + n % 16] = uint32_t((n + 1) % 256);
    }
    Write8(name, 16, height, pal, idx);
  }
  static uint32_t EntryRgb(int n) {
    return uint32_t(g_Palette[n].peRed) << 16 | uint32_t(g_Palette[n].peGreen) << 8 | g_Palette[n].peBlue;
  }
};

TEST_F(PaletteTest, TransmitInEveryBackEndAndDepth) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDSetTransmit(255, 0, 255);
  EXPECT_EQ(lpDTCon->dwTransmitColor, 0xFFFF00FFu);
  EXPECT_EQ(lpDTCon->dwTransmit_32, 0u);
  EXPECT_EQ(lpDTCon->wTransmitColor_16, 0u);
  EXPECT_EQ(g_dwColorKey, 0u);
  EXPECT_TRUE(Contains(TraceLog(), "SetTrans lpDTCon->rgbTransmit.rgbtRed = 255"));
  Write24("m.bmp", 2, 1, {0xFF00FF, 0xFE00FF});
  DDSURFACEDATA pic;
  ASSERT_EQ(DDCreateSurfaceFromFile(&pic, "m.bmp", 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(ArgbAt(&pic, 0, 0), 0u) << "pure magenta is the key of later pictures";
  EXPECT_EQ(ArgbAt(&pic, 1, 0), 0xFFFE00FFu);

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  DDSetTransmit(1, 2, 3);
  EXPECT_EQ(g_dwColorKey, 0x010203u);
  EXPECT_EQ(lpDDCon->rgbTransmit_32.rgbtBlue, 3);
  EXPECT_EQ(lpDDCon->rgbTransmit_32.rgbtRed, 1);

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  DDSetTransmit(255, 0, 255);
  EXPECT_EQ(g_dwColorKey, 0xF81Fu);
  EXPECT_TRUE(
      Contains(TraceLog(), "※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Tr 63519 RGB32(255,0,255) -> RGB16(255,0,255)");

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 8, 0));
  g_dwColorKey = 77;
  DDSetTransmit(1, 2, 3);
  EXPECT_EQ(g_dwColorKey, 77u);
}

TEST_F(PaletteTest, TransmitFromAPictureInSixteenBitDirect3D) {
  std::vector<uint32_t> pal(256, 0x101010);
  pal[0] = 0x00FF00;
  Write8("plt.bmp", 4, 4, pal, std::vector<uint32_t>(16, 0));
  ASSERT_TRUE(Init(Backend::D3D, 16));
  ASSERT_TRUE(DDSetTransmitFromFile("plt.bmp"));
  EXPECT_EQ(lpDTCon->rgbTransmitKey_16.rgbtGreen, 255);
  EXPECT_EQ(lpDTCon->rgbTransmitKey_16.rgbtRed, 0);
  EXPECT_EQ(lpDTCon->rgbTransmit.rgbtGreen, 31);
  EXPECT_EQ(lpDTCon->rgbTransmit.rgbtBlue, 0);
  EXPECT_EQ(lpDTCon->wTransmitColor_16, 0x83E0);
  EXPECT_EQ(g_dwColorKey, 0x83E0u);
  EXPECT_EQ(D3DLoadColorKey(), 0xFF00FF00u);
  EXPECT_TRUE(Contains(TraceLog(), "SetTrans(filename) lpDTCon->wTransmit_16 = (0)"));
}

// In 16-bit Direct3D the transparent colour is kept as field values; clears
// and comparisons need it as a colour, or they paint a near-black instead.
TEST_F(PaletteTest, SixteenBitDirect3DClearsShowTheKeyColour) {
  std::vector<uint32_t> pal(256, 0x101010);
  pal[0] = 0x00FF00;
  Write8("plt.bmp", 4, 4, pal, std::vector<uint32_t>(16, 0));
  ASSERT_TRUE(Init(Backend::D3D, 16));
  ASSERT_TRUE(DDSetTransmitFromFile("plt.bmp"));
  DDSURFACEDATA layer;
  ASSERT_TRUE(DDCreateSurface(&layer, 8, 8, 1, 0, 0, 0, 0));
  EXPECT_EQ(At(&layer, 3, 3), 0x83E0u) << "a new render target starts as the opaque key colour";
  // An opaque copy of a keyed picture onto the back buffer: key pixels show
  // the key colour, as the back buffer's stand-in for transparency.
  Write24("bg.bmp", 2, 1, {0x00FF00, 0xFF0000});
  DDSURFACEDATA bg;
  ASSERT_EQ(DDCreateSurfaceFromFile(&bg, "bg.bmp", 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(At(&bg, 0, 0), 0u);
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 2, 1, 0xFF0000FF);
  DDBlt(&g_BackBufferSD, 0, 0, 2, 1, &bg, 0, 0, 0);
  EXPECT_EQ(At(&g_BackBufferSD, 0, 0), 0x83E0u);
  EXPECT_EQ(At(&g_BackBufferSD, 1, 0), 0xFC00u);
}

// A 16-bit display of either layout: the key taken from an 8-bit picture is
// the value a fill of colour 0 writes, so keyed blank surfaces (and the
// fonts' work surface) stay transparent.
TEST_F(PaletteTest, SixteenBitDirectDrawKeyFromAnEightBitPictureIsTheColourZeroFill) {
  struct Case {
    bool rgb555;
    uint32_t green, red;
  };
  for (const Case& c : {Case{false, 0x07E0, 0xF800}, Case{true, 0x03E0, 0x7C00}}) {
    SCOPED_TRACE(c.rgb555 ? "555" : "565");
    TearDown();
    SetUp();
    Hardware::Get().config.rgb555 = c.rgb555;
    std::vector<uint32_t> pal(256, 0x101010);
    pal[0] = 0x00FF00, pal[1] = 0xFF0000;
    std::vector<uint32_t> idx(16, 0);
    idx[1] = 1;
    Write8("plt.bmp", 4, 4, pal, idx);
    ASSERT_TRUE(Init(Backend::DD, 16, 0));
    ASSERT_TRUE(DDSetTransmitFromFile("plt.bmp"));
    EXPECT_EQ(g_dwColorKey, c.green);
    g_Palette[0] = {0, BYTE(g_PixelFormat.nGreenMask), 0, 0};
    DDSURFACEDATA blank, pic;
    ASSERT_TRUE(DDCreateSurface(&blank, 4, 4, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    DDClear(&blank, 0);
    EXPECT_EQ(At(&blank, 2, 2), g_dwColorKey);
    ASSERT_EQ(DDCreateSurfaceFromFile(&pic, "plt.bmp", 1, 16, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(At(&pic, 0, 0), g_dwColorKey);
    EXPECT_EQ(At(&pic, 1, 0), c.red);
    // Both leave the back buffer as it was where they are transparent.
    DDFillRectRGB(&g_BackBufferSD, 0, 0, 8, 8, 0x001F);
    DDBlt(&g_BackBufferSD, 0, 0, 4, 4, &blank, 0, 0, 1);
    DDBlt(&g_BackBufferSD, 4, 4, 4, 4, &pic, 0, 0, 1);
    EXPECT_EQ(At(&g_BackBufferSD, 1, 1), 0x001Fu);
    EXPECT_EQ(At(&g_BackBufferSD, 4, 4), 0x001Fu);
    EXPECT_EQ(At(&g_BackBufferSD, 5, 4), c.red);
    DDReleaseSurface(&blank);
    DDReleaseSurface(&pic);
  }
}

// A 4-bit palette picture has 16 colours: its table is no 8-bit table, so
// the loaders read it the way they read any picture that is not 8-bit, and
// entries the file does not hold are left as they were.
TEST_F(PaletteTest, FourBitAndShortTablePicturesKeepTheEntriesTheyDoNotHold) {
  auto write = [&](const std::string& name, int bpp, size_t colours) {
    BmpSpec s;
    s.width = 16, s.height = 24, s.bpp = bpp;
    for (size_t i = 0; i < colours; ++i) s.palette.push_back(uint32_t(i) << 16 | 0x0000AA);
    s.pixels.assign(16 * 24, 0);
    for (int n = 0; n < 16; ++n) s.pixels[size_t(8 * 16 + n)] = uint32_t(n);  // cells of entries 0-15
    WriteBmp(name, s);
  };
  for (int bpp : {32, 16}) {
    SCOPED_TRACE(bpp);
    TearDown();
    SetUp();
    write("p4.bmp", 4, 16);
    write("p8.bmp", 8, 16);  // an 8-bit picture with a 16-entry table
    ASSERT_TRUE(Init(Backend::D3D, bpp));
    // Colour 0 of the pictures is the key: the cells of entries 16-255 are
    // transparent and leave their entries alone.
    DDSetTransmit(0, 0, 0xAA);
    lpDTCon->rgbTransmitKey_16 = {0xAA, 0, 0};
    for (const char* file : {"p4.bmp", "p8.bmp"}) {
      SCOPED_TRACE(file);
      bool table = std::string(file) == "p8.bmp";
      for (int i = 0; i < 256; ++i) g_Palette[i] = {7, 7, 7, 9};
      ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, file));
      EXPECT_EQ(g_Palette[3].peRed, bpp == 32 ? 3 : Narrow5(3) * 255 / 31);
      EXPECT_EQ(g_Palette[3].peBlue, bpp == 32 ? 0xAA : Narrow5(0xAA) * 255 / 31);
      EXPECT_EQ(g_Palette[0].peRed, table ? 0 : 7);
      EXPECT_EQ(g_Palette[0].peBlue, table ? 0xAA : 7);
      for (int n : {16, 200, 255}) {
        EXPECT_EQ(g_Palette[n].peRed, 7) << n;
        EXPECT_EQ(g_Palette[n].peFlags, 9) << n;
      }
    }
  }
  // An 8-bit display copies the 8-bit table it has, and nothing for a 4-bit one.
  TearDown();
  SetUp();
  write("p4.bmp", 4, 16);
  write("p8.bmp", 8, 16);
  ASSERT_TRUE(Init(Backend::DD, 8, 0));
  for (int i = 0; i < 256; ++i) g_Palette[i] = {7, 7, 7, 1};
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, "p4.bmp"));
  EXPECT_EQ(g_Palette[3].peRed, 7);
  EXPECT_EQ(g_Palette[100].peRed, 7);
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, "p8.bmp"));
  EXPECT_EQ(g_Palette[3].peRed, 3);
  EXPECT_EQ(g_Palette[3].peFlags, 2);
  EXPECT_EQ(g_Palette[100].peRed, 7);
  EXPECT_EQ(lpDDPalette->entries()[100].peRed, 7);
}

// Sixteen-bit Direct3D keys from a 4-bit picture: its table entry 0 is no
// 8-bit colour table's, so the load key stays; the top-left pixel still
// gives the transparent colour.
TEST_F(PaletteTest, TransmitFromAFourBitPictureKeepsTheLoadKey) {
  BmpSpec s;
  s.width = 4, s.height = 4, s.bpp = 4, s.palette = {0x00FF00, 0xFF0000};
  s.pixels.assign(16, 0);
  WriteBmp("p4.bmp", s);
  ASSERT_TRUE(Init(Backend::D3D, 16));
  lpDTCon->rgbTransmitKey_16 = {1, 2, 3};
  ASSERT_TRUE(DDSetTransmitFromFile("p4.bmp"));
  EXPECT_EQ(lpDTCon->rgbTransmitKey_16.rgbtBlue, 1);
  EXPECT_EQ(lpDTCon->rgbTransmitKey_16.rgbtRed, 3);
  EXPECT_EQ(lpDTCon->rgbTransmit.rgbtGreen, 31);
}

TEST_F(PaletteTest, TransmitFromFileFailures) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDSetTransmit(9, 9, 9);
  EXPECT_FALSE(DDSetTransmitFromFile("absent.bmp"));
  EXPECT_TRUE(Contains(TraceLog(), "absent.bmp 作成失敗！"));
  EXPECT_EQ(lpDTCon->dwTransmitColor, 0xFF090909u);
  Write24("one.bmp", 1, 1, {0x123456});
  Hardware::Get().SetFault(Fault::LockRect);
  size_t listed = g_SurfaceList.size();
  EXPECT_FALSE(DDSetTransmitFromFile("one.bmp"));
  EXPECT_TRUE(Contains(TraceLog(), "Lock 失敗！"));
  EXPECT_EQ(g_SurfaceList.size(), listed) << "the temporary picture is released";
  Hardware::Get().SetFault(Fault::LockRect, false);
  EXPECT_TRUE(DDSetTransmitFromFile("one.bmp"));
  EXPECT_EQ(lpDTCon->dwTransmitColor, 0xFF123456u);

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  Write24("one.bmp", 1, 1, {0x123456});
  EXPECT_TRUE(DDSetTransmitFromFile("one.bmp"));
  EXPECT_EQ(g_dwColorKey, 0x123456u);
  EXPECT_EQ(lpDDCon->rgbTransmit_32.rgbtBlue, 0x56);
}

TEST_F(PaletteTest, PaletteFromAPicture) {
  // Direct3D: the colour table, then every opaque cell over it.
  for (int bpp : {32, 16}) {
    SCOPED_TRACE(bpp);
    TearDown();
    SetUp();
    WritePalettePicture("Palette.bmp");
    ASSERT_TRUE(Init(Backend::D3D, bpp));
    DDSetTransmit(0, 0, 0);
    ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, "Palette.bmp"));
    for (int n : {0, 1, 100, 254}) {
      uint32_t c = TableColour((n + 1) % 256);
      if (bpp == 16) {
        auto scale = [](uint32_t v) { return Narrow5(v) * 255 / 31; };
        c = scale(c >> 16) << 16 | scale((c >> 8) & 0xFF) << 8 | scale(c & 0xFF);
      }
      EXPECT_EQ(EntryRgb(n), c) << n;
    }
    EXPECT_EQ(g_Palette[5].peFlags, 255);
  }
  // DirectDraw 8-bit: the table with the system-colour flags, also on the device.
  TearDown();
  SetUp();
  WritePalettePicture("Palette.bmp");
  ASSERT_TRUE(Init(Backend::DD, 8, 0));
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, "Palette.bmp"));
  EXPECT_EQ(EntryRgb(7), TableColour(7));
  EXPECT_EQ(g_Palette[9].peFlags, 2);
  EXPECT_EQ(g_Palette[10].peFlags, 1);
  EXPECT_EQ(g_Palette[245].peFlags, 1);
  EXPECT_EQ(g_Palette[246].peFlags, 2);
  EXPECT_EQ(lpDDPalette->entries()[200].peRed, 200);
  // DirectDraw 16-bit: the display's own field values.
  TearDown();
  SetUp();
  std::vector<uint32_t> cells(16 * 24, 0x000000);
  cells[8 * 16 + 3] = 0xFF0000;
  Write24("P16.bmp", 16, 24, cells);
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, "P16.bmp"));
  EXPECT_EQ(g_Palette[3].peRed, 31);
  EXPECT_EQ(g_Palette[3].peGreen, 0);
}

TEST_F(PaletteTest, ABadPalettePictureChangesNothingItDoesNotHold) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  g_Palette[100] = {1, 2, 3, 4};
  EXPECT_FALSE(DDLoadPaletteFromFile(g_Palette, "nothing.bmp"));
  EXPECT_EQ(g_Palette[100].peRed, 1);
  // A picture of ten rows holds the cells of entries 0-31 only; the rest stay.
  std::vector<uint32_t> cells(16 * 10, 0x0A0B0C);
  Write24("short.bmp", 16, 10, cells);
  ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, "short.bmp"));
  EXPECT_EQ(EntryRgb(31), 0x0A0B0Cu);
  EXPECT_EQ(g_Palette[100].peRed, 1);
  EXPECT_EQ(g_Palette[100].peFlags, 4);
}

TEST_F(PaletteTest, FlipPacesWithoutVSync) {
  ASSERT_TRUE(Init(Backend::D3D, 32, 1, 0));
  DWORD t0 = clock.NowMs();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(DDFlip(60));
  DWORD elapsed = clock.NowMs() - t0;
  EXPECT_GE(elapsed, 3u * 1000 / 60) << "four frames at 60 fps span three frame times";
  EXPECT_EQ(capture.count(), 4u);

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::D3D, 32, 1, 1));
  t0 = clock.NowMs();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(DDFlip(60));
  EXPECT_EQ(clock.NowMs(), t0) << "with VSync the device paces";

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  size_t frames = capture.count();
  EXPECT_TRUE(DDFlip(60));
  EXPECT_EQ(capture.count(), frames);
}

TEST_F(PaletteTest, LostDeviceOnFlip) {
  for (int windowed : {1, 0}) {
    SCOPED_TRACE(windowed);
    TearDown();
    SetUp();
    int shown = -1;
    DisplayHost().showWindow = [&](HWND, int cmd) { shown = cmd; };
    ASSERT_TRUE(Init(Backend::D3D, 32, windowed));
    Hardware::Get().LoseDevice();
    EXPECT_FALSE(DDFlip(60));
    EXPECT_EQ(shown, windowed ? -1 : kSwShowMinNoActive);
  }
}

TEST_F(PaletteTest, VirtualBackBuffer) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 4, 4, 0xFF101010);
  SetVirtualBackBuffer(1);
  EXPECT_EQ(lpDTCon->lpDefaultRenderTarget, &g_VirBackBufferSD)
      << "drawing that restores the default target goes where the back buffer's goes";
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 4, 4, 0xFF202020);
  EXPECT_EQ(ArgbAt(&g_BackBufferSD, 1, 1), 0xFF101010u)
      << "aimed at the back buffer, drawn into the virtual one";
  EXPECT_EQ(ArgbAt(&g_VirBackBufferSD, 1, 1), 0xFF202020u);
  ASSERT_TRUE(DDFlip(60));
  EXPECT_EQ(ArgbAt(&g_BackBufferSD, 1, 1), 0xFF202020u);
  EXPECT_EQ(capture.last().At(1, 1), 0xFF202020u);
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 4, 4, 0xFF303030);
  SetVirtualBackBuffer(0);
  EXPECT_EQ(ArgbAt(&g_BackBufferSD, 1, 1), 0xFF303030u) << "switching off copies the last picture";
  EXPECT_EQ(lpDTCon->lpDefaultRenderTarget, &g_BackBufferSD);
  // Off when already off copies nothing.
  DDFillRectRGB(&g_VirBackBufferSD, 0, 0, 4, 4, 0xFF404040);
  SetVirtualBackBuffer(0);
  EXPECT_EQ(ArgbAt(&g_BackBufferSD, 1, 1), 0xFF303030u);
  // DirectDraw has none.
  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  SetVirtualBackBuffer(1);
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 4, 4, 0x505050);
  EXPECT_EQ(At(&g_BackBufferSD, 1, 1), 0x505050u);
}

}  // namespace
}  // namespace gfxtest
