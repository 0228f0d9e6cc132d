// Picture conversion: the DirectDraw bitmap copy, mirrored frames, palette maps.
#include <gtest/gtest.h>

#include "gfx_fixture.h"
#include "platform/gfx/dd_convert.h"

namespace gfxtest {
namespace {

using namespace soft;

// Writes small bitmaps, loads them with DDCreateSurfaceFromFile or CopyBitmap, and checks the
// resulting pixels, mirrored frames and palette maps. The expected values come from Colour, which
// encodes the position, and To565, which repeats the 16-bit conversion. The colour key and palette
// entries are set after Init and before the load, because the conversion uses them while it
// copies.
class ConvertTest : public GfxTest {
 protected:
  // Distinct colour per column and row, never near the key.
  static uint32_t Colour(int x, int y) { return uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | 0x20; }
  // Scales by multiplying first and then truncating, which differs from a plain shift: 0x102030
  // gives fields 1, 7 and 5, where shifting would give 2, 8 and 6.
  static uint32_t To565(uint32_t rgb) {
    uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (r * 31 / 255) << 11 | (g * 63 / 255) << 5 | (b * 31 / 255);
  }
};

TEST_F(ConvertTest, MirrorInFrame) {
  // Each row is frame width, column and mirrored column. Column 70 with width 32 lies 6 into the
  // frame that starts at 64, so it maps to 64 + 31 - 6 = 89.
  const int cases[][3] = {{32, 0, 31}, {32, 31, 0}, {32, 32, 63}, {32, 70, 89}, {4, 5, 6}};
  for (const auto& c : cases) EXPECT_EQ(MirrorInFrame(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(ConvertTest, SixteenBitCopyKeepsTheKeyForTheKeyColourOnly) {
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  DDSetTransmit(255, 0, 255);
  ASSERT_EQ(g_dwColorKey, 0xF81Fu);
  // lpDDCon exists only after a DirectDraw Init, so the key's full 8-bit colour can be set no
  // earlier than here.
  lpDDCon->rgbTransmitKey_16 = {255, 0, 255};
  // Exact key colour; a colour that converts to the key's value; ordinary.
  Write24("k.bmp", 3, 1, {0xFF00FF, 0xFF03FF, 0x102030});
  DDSURFACEDATA sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "k.bmp", 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(At(&sd, 0, 0), 0xF81Fu);
  EXPECT_EQ(At(&sd, 1, 0), 0xF81Eu) << "one blue step off the key";
  EXPECT_EQ(At(&sd, 2, 0), To565(0x102030));
  // The keyed Blt leaves out exactly the key-coloured pixel.
  DDFillRectRGB(&g_BackBufferSD, 0, 0, 3, 1, 0x1234);
  DDBlt(&g_BackBufferSD, 0, 0, 3, 1, &sd, 0, 0, 1);
  EXPECT_EQ(At(&g_BackBufferSD, 0, 0), 0x1234u);
  EXPECT_EQ(At(&g_BackBufferSD, 1, 0), 0xF81Eu);
}

TEST_F(ConvertTest, OddWidthRowsDoNotDrift) {
  for (int bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(Backend::DD, bpp, 0));
    std::vector<uint32_t> px(33 * 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 33; ++x) px[size_t(y) * 33 + x] = Colour(x, y);
    }
    // 33 pixels take 99 bytes and one byte of padding. A reader that stepped by 99 would slip one
    // more byte on each row.
    Write24("odd.bmp", 33, 5, px);  // rows of 100 bytes
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "odd.bmp", 0, bpp, 0, 0, 0, 0, 0, 0, 0), 0);
    for (int y = 0; y < 5; ++y) {
      for (int x : {0, 17, 32}) {
        // In 32-bit colour the top byte is not part of the picture and is masked off.
        uint32_t got = bpp == 16 ? At(&sd, x, y) : At(&sd, x, y) & 0xFFFFFF;
        EXPECT_EQ(got, bpp == 16 ? To565(Colour(x, y)) : Colour(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(ConvertTest, MirroredFramesSkipAPartialLastFrame) {
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  // Must be set before the load, because colour 0 fills the columns left over after the last whole
  // frame.
  g_Palette[0] = {1, 2, 3, 0};  // field values under 16-bit DirectDraw
  std::vector<uint32_t> px(100 * 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 100; ++x) px[size_t(y) * 100 + x] = Colour(x, y);
  }
  Write24("wide.bmp", 100, 2, px);
  DDSURFACEDATA sd;
  // Frames of 32 in a width of 100 give three whole frames, columns 0 to 95, and a rest of 4
  // columns that is not mirrored.
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "wide.bmp", 0, 16, 1, 0, 0, 0, 32, 0, 0), 0);
  EXPECT_EQ(At(&sd, 31, 0), To565(Colour(0, 0)));
  EXPECT_EQ(At(&sd, 0, 1), To565(Colour(31, 1)));
  EXPECT_EQ(At(&sd, 64, 1), To565(Colour(95, 1)));
  EXPECT_EQ(At(&sd, 95, 0), To565(Colour(64, 0)));
  // The palette fields 1, 2 and 3 placed as a 565 pixel: 2048 + 64 + 3 = 0x843.
  const uint32_t colour0 = 1u << 11 | 2u << 5 | 3u;
  for (int x = 96; x < 100; ++x) EXPECT_EQ(At(&sd, x, 0), colour0) << x;
  EXPECT_EQ(sd.nMirrorWidth, 32);
}

TEST_F(ConvertTest, EightBitCopy) {
  ASSERT_TRUE(Init(Backend::DD, 8, 0));
  // The palette is all black, so only a copy of the raw indexes can give the expected values. The
  // indexes start at 1, which keeps them apart from an untouched 0.
  std::vector<uint32_t> pal(256, 0);
  std::vector<uint32_t> idx(8 * 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x) idx[size_t(y) * 8 + x] = uint32_t(y * 16 + x + 1);
  }
  Write8("p8.bmp", 8, 3, pal, idx);
  DDSURFACEDATA sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "p8.bmp", 0, 8, 0, 0, 0, 0, 4, 0, 0), 0);
  EXPECT_EQ(At(&sd, 3, 0), 1u);   // column 0 of frame 0
  EXPECT_EQ(At(&sd, 4, 2), 40u);  // column 7 in frame 1, row 2
  // A surface of another size gets nothing, and the copy still succeeds.
  DDSURFACEDATA small;
  ASSERT_TRUE(DDCreateSurface(&small, 4, 4, 0, 0, 0, 0, 0));
  // A size mismatch is only logged and still returns true; a file that cannot be found returns
  // false.
  EXPECT_TRUE(CopyBitmap(&small, "p8.bmp", 8, 0, 0, 0));
  EXPECT_TRUE(Contains(TraceLog(), "CopyBitmap Err p8.bmp Surface(4,4) Bmp(8,3)"));
  EXPECT_EQ(At(&small, 1, 1), 0u);
  EXPECT_FALSE(CopyBitmap(&small, "nofile.bmp", 8, 0, 0, 0));
}

TEST_F(ConvertTest, LowerDepthPicturesGoThroughTheDeviceContext) {
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  std::vector<uint32_t> pal(256, 0);
  pal[1] = 0x112233, pal[2] = 0x445566;
  // Frame 4x2: the left column 1, the rest 2; mirrored both ways.
  std::vector<uint32_t> idx(8 * 2, 2);
  // Indexes 0 and 8 are the left column of the first 4 x 2 frame, 4 and 12 that of the second.
  idx[0] = idx[8] = idx[4] = idx[12] = 1;
  // Without this mark both rows of the frame would be equal and a vertical mirror could not be
  // seen.
  idx[1] = 1;  // marks the top row of frame 0
  Write8("low.bmp", 8, 2, pal, idx);
  DDSURFACEDATA sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "low.bmp", 0, 32, 0, 0, 0, 0, 4, 2, 0), 0);
  // Mirrored both ways, (3, 1) comes from (0, 0), (2, 1) from (1, 0), (2, 0) from (1, 1) and (7,
  // 0) from (4, 1).
  EXPECT_EQ(At(&sd, 3, 1) & 0xFFFFFF, 0x112233u);
  EXPECT_EQ(At(&sd, 2, 1) & 0xFFFFFF, 0x112233u) << "top row mirrored to the bottom";
  EXPECT_EQ(At(&sd, 2, 0) & 0xFFFFFF, 0x445566u);
  EXPECT_EQ(At(&sd, 7, 0) & 0xFFFFFF, 0x112233u);
}

TEST_F(ConvertTest, Direct3DMirrorsAcrossColumnsOnly) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  std::vector<uint32_t> px(64 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 64; ++x) px[size_t(y) * 64 + x] = Colour(x, y);
  }
  Write24("m.bmp", 64, 4, px);
  DDSURFACEDATA rows;
  ASSERT_EQ(DDCreateSurfaceFromFile(&rows, "m.bmp", 0, 32, 0, 0, 0, 0, 0, 2, 0), 0);
  EXPECT_EQ(ArgbAt(&rows, 5, 0), 0xFF000000u | Colour(5, 0)) << "a frame height leaves the plain picture";
  DDSURFACEDATA cols;
  // Only the frame width of 32 takes effect here: column 31 comes from 0, 32 from 63 and 0 from
  // 31, while rows keep their place.
  ASSERT_EQ(DDCreateSurfaceFromFile(&cols, "m.bmp", 0, 32, 0, 0, 0, 0, 32, 0, 0), 0);
  EXPECT_EQ(ArgbAt(&cols, 31, 2), 0xFF000000u | Colour(0, 2));
  EXPECT_EQ(ArgbAt(&cols, 32, 3), 0xFF000000u | Colour(63, 3));
  EXPECT_EQ(ArgbAt(&cols, 0, 0), 0xFF000000u | Colour(31, 0));
}

TEST_F(ConvertTest, PaletteMaps) {
  struct Case {
    Mode mode;
  };
  for (const Mode& m : {Mode{Backend::D3D, 32, 1}, Mode{Backend::D3D, 16, 1}, Mode{Backend::DD, 32, 0}}) {
    SCOPED_TRACE(ModeName(m));
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(m));
    // Init comes first and the load second: the map is built during the load from the palette as
    // it stands then.
    g_Palette[3] = {255, 0, 0, 0};
    g_Palette[7] = {0, 255, 0, 0};
    g_Palette[9] = {255, 0, 0, 0};  // a later duplicate never wins
    Write24("map.bmp", 3, 2, {0xFF0000, 0x00FF00, 0x123456, 0x00FF00, 0xFF0000, 0xFF0000});
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "map.bmp", 0, m.bpp, 1, 1, 0, 1, 0, 0, 0), 0);
    std::vector<uint8_t>* map = sd.PaletteMap();
    ASSERT_NE(map, nullptr);
    // A map row may be wider than the picture, so the step is derived from the map's size. Row 1
    // starts at index pitch, not at 3.
    int pitch = int(map->size()) / sd.nHeight;
    ASSERT_GE(pitch, 3);
    EXPECT_EQ((*map)[0], 3);
    EXPECT_EQ((*map)[1], 7);
    EXPECT_EQ((*map)[size_t(pitch)], 7);
    EXPECT_EQ((*map)[size_t(pitch) + 2], 3);
  }
  // 16-bit DirectDraw compares the entry's fields placed as a pixel.
  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  // Entries hold field values in this mode, so full red is 31, which is what 0xFF0000 converts to:
  // 255 * 31 / 255.
  g_Palette[4] = {31, 0, 0, 0};
  Write24("red.bmp", 1, 1, {0xFF0000});
  DDSURFACEDATA sd;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "red.bmp", 0, 16, 1, 0, 0, 1, 0, 0, 0), 0);
  ASSERT_NE(sd.PaletteMap(), nullptr);
  EXPECT_EQ((*sd.PaletteMap())[0], 4);
}

}  // namespace
}  // namespace gfxtest
