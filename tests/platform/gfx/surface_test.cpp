// Surface records, the texture rules and the picture table.
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx_fixture.h"

namespace gfxtest {
namespace {

using namespace soft;

// Adds the picture and table helpers shared by the tests below. Tests that go through several
// modes or card limits call TearDown and SetUp by hand before each pass; changes to the hardware
// limits go after that pair and before Init, so that start-up already runs under them.
class SurfaceTest : public GfxTest {
 protected:
  // A 64x32 picture of two 32-wide frames; pixel colour encodes (x, y),
  // the top-left pixel of each frame is pure magenta.
  void WriteFrames(const std::string& name) {
    std::vector<uint32_t> px(64 * 32);
    for (int y = 0; y < 32; ++y) {
      // The factors keep each ramp within its byte: x * 4 ends at 252 and y * 8 at 248. Pixel (31,
      // 5) becomes 0x7C2840, so a misplaced or mirrored pixel shows up as a different colour. The
      // fixed blue of 0x40 keeps the ramp from ever producing magenta.
      for (int x = 0; x < 64; ++x)
        px[size_t(y) * 64 + x] = uint32_t(x * 4) << 16 | uint32_t(y * 8) << 8 | 0x40;
    }
    px[0] = px[32] = 0xFF00FF;
    Write24(name, 64, 32, px);
  }
  // Passes its arguments to Set in the same order. mw is the frame width for a mirrored copy, 0
  // for none; bw and bh are the size of a blank, whose name is "E".
  void Entry(int i, const char* name, int transmit, int ddMem, int d3dType, int alias, int palMap,
             int optional, int mw, int mh, int bw, int bh) {
    g_PictureTable[i].Set(name, transmit, ddMem, d3dType, alias, palMap, optional, mw, mh, bw, bh);
  }
};

// Runs one table of six entries through each mode and checks what the back ends share first, then
// where they differ: Direct3D lets the mirrored copy borrow its source's texture, DirectDraw makes
// a real mirrored surface.
TEST_F(SurfaceTest, PictureTableLoadsOnEveryBackEndAndDepth) {
  const Mode modes[] = {{Backend::D3D, 16, 1},
                        {Backend::D3D, 32, 1},
                        {Backend::DD, 8, 0},
                        {Backend::DD, 16, 0},
                        {Backend::DD, 32, 0}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(ModeName(m));
    TearDown();
    SetUp();
    std::vector<uint32_t> pal(256);
    for (int i = 0; i < 256; ++i)
      pal[size_t(i)] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
    // 384 pixels: the indices run from 0 to 255 and then from 0 to 127 again, so the file uses
    // each palette entry.
    std::vector<uint32_t> idx(16 * 24);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint32_t(i % 256);
    Write8("Palette.bmp", 16, 24, pal, idx);
    WriteFrames("chara.bmp");
    for (auto& e : g_PictureTable) e = cPictureEntry{};
    Entry(0, "Palette.bmp", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    Entry(1, "chara.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    Entry(2, "chara.bmp", 1, 1, 0, 1, 0, 0, 32, 0, 0, 0);   // mirrored copy of 1
    Entry(3, "E", 1, 0, 0, 0, 0, 0, 0, 0, 256, 96);         // blank
    Entry(4, "missing.bmp", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0);  // optional
    Entry(5, "chara.bmp", 0, 1, 2, 0, 1, 0, 0, 0, 0, 0);    // memory type 2, palette map
    // The copy finds its source through lpAlias, so the link is made before the set is loaded. The
    // set also names 1 ahead of 2, which has the source picture listed before its copy.
    g_Surfaces[2].lpAlias = &g_Surfaces[1];
    ASSERT_TRUE(Init(m));
    const int set[] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, set, 6));
    // Entry 4 names a file that does not exist, but it is marked optional: the set still succeeds
    // and no message box appears. AMissingPictureStopsTheSet covers the same case without the
    // mark.
    EXPECT_TRUE(Boxes().empty());
    // Record 2 is left out because the answer depends on the back end.
    for (int i : {0, 1, 3, 5}) EXPECT_TRUE(g_Surfaces[i].HasSurface()) << i;
    EXPECT_FALSE(g_Surfaces[4].HasSurface());
    EXPECT_EQ(g_Surfaces[1].nWidth, 64);
    EXPECT_EQ(g_Surfaces[1].nHeight, 32);
    EXPECT_EQ(g_Surfaces[3].nWidth, 256);
    EXPECT_EQ(g_Surfaces[3].nHeight, 96);
    EXPECT_EQ(g_Surfaces[2].nMirrorWidth, 32);
    EXPECT_STREQ(g_Surfaces[1].szFileName, "chara.bmp");
    std::string log = MainLog();
    if (m.backend == Backend::D3D) {
      EXPECT_TRUE(Contains(log, "LoadImage Err missing.bmp")) << log;
      EXPECT_STREQ(g_Surfaces[3].szFileName, "E");
      EXPECT_STREQ(g_Surfaces[1].szSurfaceType, "OffScreenFromFile");
      EXPECT_STREQ(g_Surfaces[3].szSurfaceType, "OffScreen");
      // The derived copy has no texture of its own and is not restored.
      EXPECT_EQ(g_Surfaces[2].lpDT->lpTexture, nullptr);
      EXPECT_EQ(std::count(g_SurfaceList.begin(), g_SurfaceList.end(), &g_Surfaces[2]), 0);
      // Each record with a texture of its own is listed exactly once, as a device reset walks this
      // list to rebuild pictures.
      for (int i : {0, 1, 3, 5})
        EXPECT_EQ(std::count(g_SurfaceList.begin(), g_SurfaceList.end(), &g_Surfaces[i]), 1);
      // The entry asked for memory type 2, which is not supported: the request is traced and the
      // render target type is used instead.
      EXPECT_EQ(g_Surfaces[5].lpDT->nMemoryType, DTMEMORYTYPE_VIDEO_RT);
      EXPECT_TRUE(Contains(TraceLog(), "DTMEMORYTYPE_VIDEO_NORTの指定は未対応です"));
      EXPECT_EQ(g_Surfaces[0].lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
      // A blank is a render target, so it can be drawn into; a picture from a file is not.
      EXPECT_EQ(g_Surfaces[3].lpDT->bRenderTarget, 1);
      EXPECT_EQ(g_Surfaces[1].lpDT->bRenderTarget, 0);
    } else {
      EXPECT_TRUE(Contains(TraceLog(), "missing.bmp"));
      // The entry's ddMem of 1 puts the copy in system memory.
      EXPECT_EQ(g_Surfaces[2].lpDDData->lpSurface->inVideoMemory(), false);
      // DirectDraw copies the derived picture mirrored frame by frame.
      EXPECT_EQ(At(&g_Surfaces[2], 31, 0), At(&g_Surfaces[1], 0, 0));
      // With frames 32 wide, x in the first frame comes from 31 - x, and in the second from 95 -
      // x: 0 reads 31 and 32 reads 63. Mirroring the whole picture at once would make 0 read 63
      // and swap the frames.
      EXPECT_EQ(At(&g_Surfaces[2], 0, 5), At(&g_Surfaces[1], 31, 5));
      EXPECT_EQ(At(&g_Surfaces[2], 32, 7), At(&g_Surfaces[1], 63, 7));
    }
    if (m.bpp != 8) {
      ASSERT_NE(g_Surfaces[5].PaletteMap(), nullptr);
    }
    // Loading the set again replaces the pictures (released before created).
    size_t listed = g_SurfaceList.size();
    // If the old records were not taken off the list before the new ones went on, it would be
    // longer after this call.
    ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, set, 6));
    EXPECT_EQ(g_SurfaceList.size(), listed);
  }
}

TEST_F(SurfaceTest, AMissingPictureStopsTheSet) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  // The optional argument is 0 here, so the missing file fails the set and raises one message box.
  g_PictureTable[7].Set("nothere.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const int set[] = {7};
  EXPECT_FALSE(LoadSurfaceSet(g_Surfaces, set, 1));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "nothere.bmp の読み込みに失敗！");
  EXPECT_TRUE(Contains(TraceLog(), "LOADIMAGE_ERR"));
  // An index outside the table fails without touching memory beyond it.
  const int bad[] = {kPictureCount};
  EXPECT_FALSE(LoadSurfaceSet(g_Surfaces, bad, 1));
}

TEST_F(SurfaceTest, TextureRules) {
  struct Case {
    bool pow2, square;
    int w, h, tw, th;
  };
  // tw and th are the expected texture size. The power-of-two rule rounds each side up, 640 to
  // 1024 and 480 to 512; the square rule then takes the larger side for both. Square alone turns
  // 30x100 into 100x100, and 1 is already a power of two.
  const Case cases[] = {
      {false, false, 640, 480, 640, 480}, {true, false, 640, 480, 1024, 512},
      {true, true, 640, 480, 1024, 1024}, {false, true, 30, 100, 100, 100},
      {true, false, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " pow2 " << c.pow2 << " square " << c.square);
    TearDown();
    SetUp();
    Hardware::Get().config.pow2Textures = c.pow2;
    Hardware::Get().config.squareTextures = c.square;
    ASSERT_TRUE(Init(Backend::D3D, 32));
    DDSURFACEDATA sd;
    ASSERT_TRUE(DDCreateSurface(&sd, c.w, c.h, 0, 0, 0, 0, 0));
    // The record keeps the requested size; only the texture size follows the card's rules.
    EXPECT_EQ(sd.nWidth, c.w);
    EXPECT_EQ(sd.nHeight, c.h);
    EXPECT_EQ(sd.nTextureWidth, c.tw);
    EXPECT_EQ(sd.nTextureHeight, c.th);
  }
  // Over the limit: reported, creation is tried all the same.
  TearDown();
  SetUp();
  Hardware::Get().config.maxTextureWidth = 256;
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDSURFACEDATA wide;
  // The result is not checked, since only the warnings matter here. They quote the limit of 256,
  // not the requested 300.
  DDCreateSurface(&wide, 300, 10, 0, 0, 0, 0, 0);
  std::string log = MainLog();
  EXPECT_TRUE(Contains(log, "このビデオカードでは横幅256を超える画像はサポートされていません！"));
  EXPECT_TRUE(Contains(log, "上記の理由でテクスチャの描画が失敗する可能性があります。(空)"));
}

TEST_F(SurfaceTest, BlankSurfacesStartTransparent) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  // The blank is filled on creation, so the transparent colour has to be set first. Magenta reads
  // back with full alpha as 0xFFFF00FF.
  DDSetTransmit(255, 0, 255);
  DDSURFACEDATA rt;
  ASSERT_TRUE(DDCreateSurface(&rt, 16, 16, 1, 0, 0, 0, 0));
  EXPECT_EQ(ArgbAt(&rt, 5, 5), 0xFFFF00FFu);
  EXPECT_NE(rt.lpDT->lpSystemSurface, nullptr);

  TearDown();
  SetUp();
  ASSERT_TRUE(Init(Backend::DD, 32, 0));
  // DirectDraw fills a blank with the colour of palette entry 0, here 1, 2, 3, which reads back as
  // 0x010203.
  g_Palette[0] = {1, 2, 3, 0};
  DDSURFACEDATA dd;
  ASSERT_TRUE(DDCreateSurface(&dd, 16, 16, 0, 0, 0, 0, 0));
  EXPECT_EQ(At(&dd, 15, 15), 0x010203u);
}

TEST_F(SurfaceTest, VideoMemoryRunsOutIntoSystemMemory) {
  // Two 640x480 buffers at 4 bytes a pixel take 2457600 bytes, with 100 to spare. The 64x64 blank
  // would need 16384.
  Hardware::Get().config.videoMemoryBytes =
      640 * 480 * 4 * 2 + 100;  // back buffer, virtual back buffer, work
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDSURFACEDATA sd;
  ASSERT_TRUE(DDCreateSurface(&sd, 64, 64, 0, 0, 0, 0, 0));
  EXPECT_TRUE(Contains(MainLog(), "VRAM不足のためシステムメモリにテクスチャを作成します。(空)"));
  EXPECT_EQ(sd.lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
  // The fallback texture in system memory is not a render target, although a blank normally is.
  EXPECT_EQ(sd.lpDT->bRenderTarget, 0);

  WriteFrames("p.bmp");
  DDSURFACEDATA pic;
  EXPECT_EQ(DDCreateSurfaceFromFile(&pic, "p.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(pic.HasSurface());

  TearDown();
  SetUp();
  // Two 16-bit screens take 1228800 bytes; the 32x32 surface would need 2048 more and only 100 are
  // spare. The fallback is recorded as nDDMemory 1.
  Hardware::Get().config.videoMemoryBytes = 640 * 480 * 2 * 2 + 100;  // the flipping chain only
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  DDSURFACEDATA dd;
  ASSERT_TRUE(DDCreateSurface(&dd, 32, 32, 0, 0, 0, 0, 0));
  EXPECT_EQ(dd.nDDMemory, 1);
}

TEST_F(SurfaceTest, ReleaseAndRemove) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  WriteFrames("p.bmp");
  DDSURFACEDATA src, alias;
  ASSERT_EQ(DDCreateSurfaceFromFile(&src, "p.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  alias.lpAlias = &src;
  // On Direct3D this record borrows the texture of src. Releasing it must only drop the link, so
  // src still draws afterwards.
  ASSERT_EQ(DDCreateSurfaceFromFile(&alias, "p.bmp", 0, 32, 0, 0, 1, 0, 32, 0, 0), 0);
  DDReleaseSurface(&alias);
  EXPECT_EQ(alias.lpDT, nullptr);
  EXPECT_TRUE(src.HasSurface());
  EXPECT_EQ(DDBlt(&g_BackBufferSD, 0, 0, 8, 8, &src, 4, 4, 0), 1);
  size_t listed = g_SurfaceList.size();
  DDReleaseSurface(&src);
  EXPECT_EQ(g_SurfaceList.size(), listed - 1);
  DDReleaseSurface(&src);  // twice: nothing
  EXPECT_EQ(g_SurfaceList.size(), listed - 1);
  EXPECT_EQ(DDCreateSurfaceFromFile(&src, "p.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 0);  // and again

  DDSurfaceList records;
  cPictureList entries;
  ASSERT_TRUE(DDAddSurfaceToList(records, entries, 8, 8, 0, 0, 0, 0));
  ASSERT_TRUE(DDAddSurfaceToList(records, entries, 9, 9, 1, 0, 0, 0));
  DDSURFACEDATA stranger;
  // A record that is not in the collection is refused, and neither list changes.
  EXPECT_FALSE(DDRemoveSurface(records, entries, &stranger));
  EXPECT_EQ(records.size(), 2u);
  // Records and entries run in parallel, so removal has to drop the same position from both. The
  // 9x9 record and the entry with bTransmit 1 must be the pair that is left.
  EXPECT_TRUE(DDRemoveSurface(records, entries, &records.front()));
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(records.front().nWidth, 9);
  EXPECT_EQ(entries.front().bTransmit, 1);
}

// Records that grow in a collection keep their places, so the restore list
// never points into moved storage.
TEST_F(SurfaceTest, GrowingCollectionsKeepTheRestoreListValid) {
  ASSERT_TRUE(Init(Backend::D3D, 32));
  DDSurfaceVector records;
  cPictureVector entries;
  ASSERT_TRUE(DDAddSurface(records, entries, 4, 4, 0, 0, 0, 0));
  DDSURFACEDATA* first = &records.front();
  // The restore list holds plain pointers to the records. With 200 more added, storage that moved
  // its elements as it grew would leave those pointers dangling.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(DDAddSurface(records, entries, 4, 4, 0, 0, 0, 0));
  EXPECT_EQ(&records.front(), first);
  for (DDSURFACEDATA* sd : g_SurfaceList) {
    ASSERT_NE(sd->lpDT, nullptr);
    EXPECT_TRUE(sd->HasSurface());
  }
  size_t before = g_SurfaceList.size();
  DDReleaseSurfaceVector(records);
  // The size is read after the release, so the 201 records must stay in the collection, empty,
  // while each one leaves the restore list.
  EXPECT_EQ(g_SurfaceList.size(), before - records.size());
}

TEST_F(SurfaceTest, OversizedBitmaps) {
  WriteFrames("p.bmp");
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  int over = 0;
  EXPECT_TRUE(GetBitmapOversize(&over, "p.bmp", 64, 32));
  EXPECT_EQ(over, 0);
  // The limits are inclusive: a 64x32 picture fits 64x32 but is over at 63x32.
  EXPECT_TRUE(GetBitmapOversize(&over, "p.bmp", 63, 32));
  EXPECT_EQ(over, 1);
  // The result still holds 1 from the call above, so this shows that an unreadable file resets it
  // to 0.
  EXPECT_FALSE(GetBitmapOversize(&over, "none.bmp", 10, 10));
  EXPECT_EQ(over, 0);
  EXPECT_FALSE(ReportSurfaceError(9));
  EXPECT_TRUE(ReportSurfaceError(-5));
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(SurfaceTest, ATextureThatCannotBeMadeEndsTheProgram) {
  soft::Hardware::Get().config.dynamicTextures = false;  // no system-memory textures at all
  ASSERT_TRUE(Init(Backend::D3D, 32));
  lpDTCon->szTextureErrorMessage = "テクスチャの作成に失敗しました！";
  DDSURFACEDATA sd;
  EXPECT_FALSE(DDCreateSurface(&sd, 8, 8, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  EXPECT_TRUE(Contains(MainLog(), "D3DXCreateTexture Err hr = "));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "テクスチャの作成に失敗しました！");
  WriteFrames("p.bmp");
  DDSURFACEDATA pic;
  // Loading from a file reports failure as a negative number and success as 0, unlike
  // DDCreateSurface, which returns a truth value.
  EXPECT_LT(DDCreateSurfaceFromFile(&pic, "p.bmp", 0, 32, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
  EXPECT_TRUE(Contains(MainLog(), "D3DXCreateTextureFromFileEx Err"));
  EXPECT_EQ(Boxes().size(), 2u);
  // Created twice, listed once.
  DDSURFACEDATA twice;
  // The fault hits system-memory textures only, so this default blank can still be made.
  ASSERT_TRUE(DDCreateSurface(&twice, 8, 8, 0, 0, 0, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&twice, 8, 8, 0, 0, 0, 0, 0));
  EXPECT_EQ(std::count(g_SurfaceList.begin(), g_SurfaceList.end(), &twice), 1);
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(SurfaceTest, DirectDrawSurfacesThatCannotBeMade) {
  ASSERT_TRUE(Init(Backend::DD, 16, 0));
  // Set after Init, which needs surfaces of its own. The fault stays on for each creation until it
  // is cleared below.
  soft::Hardware::Get().SetFault(soft::Fault::CreateSurface);
  DDSURFACEDATA sys, video;
  EXPECT_FALSE(DDCreateSurface(&sys, 8, 8, 0, 1, 0, 0, 0));
  EXPECT_TRUE(Contains(MainLog(), "CreateSurface System Err"));
  // Video memory is tried first and then system memory. Both fail, so the message names the
  // fallback; the request above asked for system memory directly.
  EXPECT_FALSE(DDCreateSurface(&video, 8, 8, 0, 0, 0, 0, 0));
  EXPECT_TRUE(Contains(MainLog(), "CreateSurface Video -> System Err"));
  EXPECT_FALSE(video.HasSurface());
  soft::Hardware::Get().SetFault(soft::Fault::CreateSurface, false);
  // The picture table's forms of the palette and transparent-colour calls.
  std::vector<uint32_t> pal(256, 0);
  pal[0] = 0x00FF00;
  Write8("plt.bmp", 16, 24, pal, std::vector<uint32_t>(16 * 24, 0));
  g_PictureTable[0].Set("plt.bmp", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(DDLoadPaletteFromFile(g_Palette, g_PictureTable, 0));
  EXPECT_TRUE(DDSetTransmitFromFile(g_PictureTable));
  // Palette entry 0 is pure green, and in 16-bit 5-6-5 colour its six bits become 63 << 5, or
  // 0x07E0.
  EXPECT_EQ(g_dwColorKey, 0x07E0u);
  EXPECT_TRUE(DDFlip(60, 0, 0));
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Blank sizes can come from project data: empty ones make a one-pixel object
// that draws nothing, absurd ones fail before asking for memory.
TEST_F(SurfaceTest, EmptyAndAbsurdBlankSizes) {
  for (Backend b : {Backend::D3D, Backend::DD}) {
    SCOPED_TRACE(b == Backend::D3D ? "D3D" : "DD");
    TearDown();
    SetUp();
    ASSERT_TRUE(Init(b, 32, b == Backend::D3D ? 1 : 0));
    DDSurfaceVector records;
    cPictureVector entries;
    EXPECT_TRUE(DDAddSurface(records, entries, 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(records.back().nWidth, 0);
    EXPECT_EQ(DDBlt(&g_BackBufferSD, 0, 0, 8, 8, &records.back(), 0, 0, 0), 0);
    // The product is 2 to the 40th pixels, which would wrap to 0 in 32 bits and pass for an empty
    // size.
    EXPECT_FALSE(DDAddSurface(records, entries, 1 << 20, 1 << 20, 0, 1, 1, 0));
    // A negative side fails outright, whereas the zero size above is accepted.
    EXPECT_FALSE(DDAddSurface(records, entries, -5, 100000, 0, 0, 0, 0));
    DDReleaseSurfaceVector(records);
  }
}

}  // namespace
}  // namespace gfxtest
