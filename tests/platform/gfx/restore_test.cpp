// Lost devices and surfaces: the Direct3D reset with the pictures rebuilt,
// the DirectDraw restore of the surface array and of the application's own
// records, driven by losses injected into the emulated hardware.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx/dd_restore.h"

namespace gfxtest {
namespace {

using namespace soft;

class RestoreTest : public GfxTest {
 protected:
  // A 48x16 picture whose colour encodes (x, y).
  void WritePicture(const std::string& name) {
    std::vector<uint32_t> px(48 * 16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 48; ++x)
        px[size_t(y) * 48 + x] = uint32_t(x * 5) << 16 | uint32_t(y * 15) << 8 | 0x30;
    }
    Write24(name, 48, 16, px);
  }

  // Picture 1 from a file in video memory, 2 blank in video memory, 3 from
  // the file in system memory, 4 a mirrored copy of the file.
  bool Start(const Mode& m) {
    WritePicture("pic.bmp");
    g_PictureTable[1].Set("pic.bmp", 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[2].Set("E", 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0, 32, 8);
    g_PictureTable[3].Set("pic.bmp", 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[4].Set("pic.bmp", 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 16, 0, 0, 0);
    if (!Init(m)) return false;
    const int set[] = {1, 2, 3, 4};
    return LoadSurfaceSet(g_Surfaces, set, 4);
  }

  // The record shows the same pixels as the file loaded afresh.
  void ExpectLikeFreshLoad(DDSURFACEDATA* sd, int mirrorWidth = 0) {
    DDSURFACEDATA fresh;
    ASSERT_EQ(DDCreateSurfaceFromFile(&fresh, "pic.bmp", 0, g_ColorDepth.nBits, 1, DTMEMORYTYPE_SYSTEM, 0, 0,
                                      mirrorWidth, 0, 0),
              0);
    int bad = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 48; ++x) bad += ArgbAt(sd, x, y) != ArgbAt(&fresh, x, y);
    }
    EXPECT_EQ(bad, 0) << "pixels differ from the picture file";
  }

  void Scribble(DDSURFACEDATA* sd) { PixelsOf(sd).Scribble(0xCD); }
};

TEST_F(RestoreTest, Direct3DResetWaitsForFocusThenRebuildsEveryPicture) {
  for (int windowed : {1, 0}) {
    SCOPED_TRACE(windowed ? "windowed" : "full screen");
    TearDown();
    SetUp();
    std::vector<int> shown;
    DisplayHost().showWindow = [&](HWND, int cmd) { shown.push_back(cmd); };
    ASSERT_TRUE(Start({Backend::D3D, 32, windowed}));
    DDFillRect(&g_Surfaces[2], 0, 0, 32, 8, 5);
    auto* systemTexture = g_Surfaces[3].lpDT->lpTexture;

    Hardware::Get().LoseDevice();
    EXPECT_FALSE(DDFlip(60));
    // In the background the device cannot be reset: refused, twice.
    EXPECT_FALSE(DDRestoreSurface());
    EXPECT_FALSE(DDRestoreSurface());
    EXPECT_TRUE(Contains(TraceLog(), "復旧失敗…リセット可能な状態ではありません…"));
    EXPECT_FALSE(Contains(TraceLog(), "Restore Out"));
    EXPECT_EQ(g_Surfaces[1].lpDT->lpTexture, nullptr);

    Hardware::Get().RegainFocus();
    ASSERT_TRUE(DDRestoreSurface());
    std::string trace = TraceLog();
    EXPECT_TRUE(Contains(trace, "Restore In"));
    EXPECT_TRUE(Contains(trace, "lpSD->szFileName = pic.bmp Size = (48,16)")) << trace;
    EXPECT_TRUE(Contains(trace, "Restore Out"));
    EXPECT_FALSE(Contains(trace, "Err\r\n")) << trace;
    EXPECT_FALSE(Hardware::Get().deviceLost());

    ExpectLikeFreshLoad(&g_Surfaces[1]);
    ExpectLikeFreshLoad(&g_Surfaces[3]);
    ExpectLikeFreshLoad(&g_Surfaces[4], 16);
    // A picture that went to system memory keeps its texture.
    EXPECT_EQ(g_Surfaces[3].lpDT->lpTexture, systemTexture);
    EXPECT_EQ(g_Surfaces[1].bLost, 0);
    EXPECT_EQ(g_Surfaces[2].bLost, 1);
    EXPECT_NE(g_Surfaces[2].lpDT->lpTexture, nullptr);
    EXPECT_EQ(g_Surfaces[2].nWidth, 32);
    const std::vector<int> expected =
        windowed ? std::vector<int>{} : std::vector<int>{kSwShowMinNoActive, SW_SHOWNORMAL};
    EXPECT_EQ(shown, expected);

    // Drawing goes on: the picture blitted to the back buffer shows.
    ASSERT_TRUE(DDBeginScene());
    DDBlt(&g_BackBufferSD, 10, 20, 48, 16, &g_Surfaces[1], 0, 0, 0);
    EXPECT_TRUE(DDFlip(60));
    EXPECT_EQ(ArgbAt(&g_BackBufferSD, 10 + 7, 20 + 3), ArgbAt(&g_Surfaces[1], 7, 3));
  }
}

// A picture whose file went away cannot be rebuilt: "Err" in the trace,
// the record keeps no texture, and the others come back all the same.
TEST_F(RestoreTest, Direct3DRecordThatCannotBeRebuiltIsSkipped) {
  ASSERT_TRUE(Start({Backend::D3D, 16, 1}));
  std::remove("pic.bmp");
  Hardware::Get().LoseDevice();
  Hardware::Get().RegainFocus();
  ASSERT_TRUE(DDRestoreSurface());
  EXPECT_TRUE(Contains(TraceLog(), "Err\r\n")) << TraceLog();
  EXPECT_EQ(g_Surfaces[1].lpDT->lpTexture, nullptr);
  EXPECT_NE(g_Surfaces[2].lpDT->lpTexture, nullptr);
  EXPECT_EQ(g_Surfaces[2].bLost, 1);
  EXPECT_TRUE(Contains(TraceLog(), "Restore Out"));
  // Drawing from it draws nothing and harms nothing.
  ASSERT_TRUE(DDBeginScene());
  DDBlt(&g_BackBufferSD, 0, 0, 48, 16, &g_Surfaces[1], 0, 0, 0);
  EXPECT_TRUE(DDFlip(60));
}

TEST_F(RestoreTest, EachBackEndRefusesTheOthersRecovery) {
  ASSERT_TRUE(Start({Backend::DD, 16, 0}));
  EXPECT_TRUE(DDRestoreSurface());
  EXPECT_TRUE(Contains(TraceLog(), "DDではDDRestoreSurfaceは未対応"));
  TearDown();
  SetUp();
  ASSERT_TRUE(Start({Backend::D3D, 16, 1}));
  EXPECT_TRUE(DDRestore());
  EXPECT_TRUE(Contains(TraceLog(), "D3DではDDRestoreは未対応"));
  DDSurfaceVector none;
  EXPECT_TRUE(RestoreSurfaceVector(none));
  EXPECT_TRUE(ReloadSurfaceBitmap(&g_Surfaces[1], 16));
}

TEST_F(RestoreTest, DirectDrawRestoresTheArrayReloadingFilesAndMarkingBlanks) {
  for (int bpp : {8, 16, 32}) {
    SCOPED_TRACE(bpp);
    TearDown();
    SetUp();
    ASSERT_TRUE(Start({Backend::DD, bpp, 0}));
    // An 8-bit display shows the loaded palette again, whatever a fade set.
    for (int i = 0; i < 256; ++i) g_PaletteSaved[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 3), 0};
    dd::PaletteEntry dark[256] = {};
    if (lpDDPalette) lpDDPalette->SetEntries(0, 0, 256, dark);

    EXPECT_TRUE(DDRestore());  // nothing lost: nothing done
    Hardware::Get().LoseSurfaces();
    ASSERT_TRUE(DDRestore());
    EXPECT_EQ(g_PrimarySD.lpDDData->lpSurface->IsLost(), dd::DD_OK);
    EXPECT_EQ(g_BackBufferSD.lpDDData->lpSurface->IsLost(), dd::DD_OK);
    ExpectLikeFreshLoad(&g_Surfaces[1]);
    ExpectLikeFreshLoad(&g_Surfaces[4], 16);
    EXPECT_EQ(g_Surfaces[1].bLost, 0);
    EXPECT_EQ(g_Surfaces[2].bLost, 1);
    // System memory is never lost: neither reloaded nor marked.
    EXPECT_EQ(g_Surfaces[3].bLost, 0);
    ExpectLikeFreshLoad(&g_Surfaces[3]);
    if (bpp == 8) {
      ASSERT_NE(lpDDPalette, nullptr);
      EXPECT_EQ(lpDDPalette->entries()[200].peRed, 200);
      EXPECT_EQ(lpDDPalette->entries()[200].peGreen, 55);
    }
  }
}

TEST_F(RestoreTest, OwnRecordsRestoreAndStopAtAPictureThatCannotBeRead) {
  ASSERT_TRUE(Start({Backend::DD, 16, 0}));
  DDSurfaceVector records;
  cPictureVector entries;
  ASSERT_TRUE(DDAddSurface(records, entries, 32, 8, 0, 0, 0, 0));  // a message window
  ASSERT_TRUE(DDAddSurface(records, entries, 32, 8, 0, 1, 0, 0));  // system memory
  records.emplace_back();
  ASSERT_EQ(DDCreateSurfaceFromFile(&records.back(), "pic.bmp", 0, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  DDSurfaceList list;
  list.emplace_back();
  ASSERT_EQ(DDCreateSurfaceFromFile(&list.back(), "pic.bmp", 0, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  list.emplace_back();
  ASSERT_TRUE(DDCreateSurface(&list.back(), 8, 8, 0, 0, 0, 0, 0));

  EXPECT_TRUE(RestoreSurfaceVector(records));  // nothing lost
  EXPECT_EQ(records[0].bLost, 0);
  Hardware::Get().LoseSurfaces();
  ASSERT_TRUE(RestoreSurfaceVector(records));
  EXPECT_EQ(records[0].bLost, 1);
  EXPECT_EQ(records[1].bLost, 0);
  EXPECT_EQ(records[2].bLost, 1);
  ExpectLikeFreshLoad(&records[2]);

  // The picture file is gone: the first record cannot come back, the walk
  // stops there and the blank after it stays lost.
  std::remove("pic.bmp");
  Hardware::Get().LoseSurfaces();
  EXPECT_FALSE(RestoreSurface(list));
  EXPECT_EQ(list.back().lpDDData->lpSurface->IsLost(), dd::DDERR_SURFACELOST);
  DDReleaseSurfaceVector(records);
  DDReleaseSurfaceList(list);
}

}  // namespace
}  // namespace gfxtest
