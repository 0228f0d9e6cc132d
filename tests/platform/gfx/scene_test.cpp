// A scripted scene (background, batched blocks, a mirrored character, fills)
// rendered on every back end and depth, compared with committed golden hashes.
//
// KV_GFX_SCENE_DIR=<folder> also writes each frame there as a PNG;
// KV_GFX_UPDATE_GOLDEN=1 rewrites the golden file from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "gfx_fixture.h"
#include "platform/gfx/present/frame_convert.h"
#include "png_writer.h"

#ifndef KV_GFX_GOLDEN_DIR
#define KV_GFX_GOLDEN_DIR "."
#endif

namespace gfxtest {
namespace {

using namespace soft;

const char* const kGoldenFile = KV_GFX_GOLDEN_DIR "/scenes.txt";

class SceneTest : public GfxTest {
 protected:
  void WritePictures() {
    const std::vector<uint32_t> pal = TestPalette();
    WritePalettePicture("Palette.bmp");
    // Background: a checker of bands.
    std::vector<uint32_t> bg(160 * 120);
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 160; ++x)
        bg[size_t(y) * 160 + x] = uint32_t(1 + ((x / 10 + y / 10) % 8) * 8 + y * 4 / 120);
    }
    Write8("bg.bmp", 160, 120, pal, bg);
    // Four blocks: border, inside, and a transparent hole in the last one.
    std::vector<uint32_t> blocks(128 * 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 128; ++x) {
        int k = x / 32, bx = x % 32;
        bool border = bx < 2 || bx > 29 || y < 2 || y > 29;
        bool hole = k == 3 && (bx - 16) * (bx - 16) + (y - 16) * (y - 16) < 64;
        blocks[size_t(y) * 128 + x] = hole ? 0u : uint32_t(border ? 64 + k : 80 + k + (bx + y) % 3);
      }
    }
    Write8("blocks.bmp", 128, 32, pal, blocks);
    // A character of two 32x48 frames, facing right: body, head, an arm and
    // an eye on the right, feet apart in frame 1.
    std::vector<uint32_t> chara(64 * 48, 0);
    for (int f = 0; f < 2; ++f) {
      auto put = [&](int x0, int y0, int w, int h, uint32_t c) {
        for (int y = y0; y < y0 + h; ++y) {
          for (int x = x0; x < x0 + w; ++x) chara[size_t(y) * 64 + f * 32 + x] = c;
        }
      };
      put(10, 4, 12, 12, 100);         // head
      put(17, 8, 3, 3, 101);           // eye
      put(8, 16, 16, 20, 102);         // body
      put(24, 18, 6, 4, 103);          // arm
      put(9 - f * 3, 36, 5, 12, 104);  // feet
      put(18 + f * 3, 36, 5, 12, 104);
    }
    Write8("chara.bmp", 64, 48, pal, chara);
  }
  void Table() {
    for (auto& e : g_PictureTable) e = cPictureEntry{};
    g_PictureTable[0].Set("Palette.bmp", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[1].Set("bg.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[2].Set("blocks.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[3].Set("chara.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    g_PictureTable[4].Set("chara.bmp", 1, 1, 0, 1, 0, 0, 32, 0, 0, 0);
    g_PictureTable[5].Set("E", 1, 0, 0, 0, 0, 0, 0, 0, 64, 64);
    g_Surfaces[4].lpAlias = &g_Surfaces[3];
  }
  // Start-up as the shell does it, then the scene; the presented frame.
  present::CapturedFrame Render(const Mode& m) {
    WritePictures();
    Table();
    EXPECT_TRUE(Init(m));
    if (!g_bGraphicsReady) return {};
    EXPECT_TRUE(DDLoadPaletteFromFile(g_Palette, "Palette.bmp"));
    std::copy(std::begin(g_Palette), std::end(g_Palette), std::begin(g_PaletteSaved));
    EXPECT_TRUE(DDSetTransmitFromFile("Palette.bmp"));
    const int set[] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(LoadSurfaceSet(g_Surfaces, set, 5));
    DDSURFACEDATA* bb = &g_BackBufferSD;
    DDSURFACEDATA *bg = &g_Surfaces[1], *blocks = &g_Surfaces[2], *chara = &g_Surfaces[3];
    DDSURFACEDATA *mirrored = &g_Surfaces[4], *panel = &g_Surfaces[5];

    for (int ty = 0; ty < 4; ++ty) {
      for (int tx = 0; tx < 4; ++tx) DDBlt(bb, tx * 160, ty * 120, 160, 120, bg, 0, 0, 0);
    }
    BeginSpriteBatch(1);
    SetBatchLayer(blocks);
    for (int i = 0; i < 20; ++i) {
      DDBlt(bb, i * 32, 416, 32, 32, blocks, (i % 4) * 32, 0, 1);
      DDBlt(bb, i * 32, 448, 32, 32, blocks, ((i + 1) % 4) * 32, 0, 1);
    }
    EndSpriteBatch();
    DDBlt(bb, 100, 368, 32, 48, chara, 0, 0, 1);
    DDBlt(bb, 140, 368, 32, 48, chara, 32, 0, 1);
    DDBlt(bb, 200, 368, 32, 48, mirrored, 0, 0, 1);
    DDBlt(bb, 240, 368, 32, 48, mirrored, 32, 0, 1);
    DDBlt(bb, -16, 300, 32, 48, mirrored, 0, 0, 1);  // half off the left edge
    DDFillRect(bb, 20, 20, 100, 40, 200);
    DDFillRect(bb, 600, 100, 80, 30, 201);  // off the right edge
    DDFillRect(bb, -10, 200, 50, 20, 202);  // off the left edge
    DDClear(panel, 0);
    DDFillRect(panel, 8, 8, 48, 48, 150);
    DDBlt(panel, 16, 16, 32, 32, blocks, 96, 0, 1);
    DDBlt(bb, 300, 60, 64, 64, panel, 0, 0, 1);

    return PresentFrame();
  }
};

TEST_F(SceneTest, ScriptedSceneMatchesGoldens) {
  const Mode modes[] = {{Backend::D3D, 16, 1}, {Backend::D3D, 16, 0}, {Backend::D3D, 32, 1},
                        {Backend::DD, 8, 0},   {Backend::DD, 16, 0},  {Backend::DD, 32, 0}};
  const char* pngDir = std::getenv("KV_GFX_SCENE_DIR");
  bool update = std::getenv("KV_GFX_UPDATE_GOLDEN") != nullptr;
  std::map<std::string, uint64_t> goldens = ReadGoldenHashes(kGoldenFile), got;
  for (const Mode& m : modes) {
    std::string name = ModeName(m);
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    present::CapturedFrame frame = Render(m);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    got[name] = frame.hash;
    if (pngDir) {
      EXPECT_TRUE(WritePng(std::string(pngDir) + "/" + name + ".png", 640, 480, frame.pixels));
    }
    // Spot checks that say what a wrong hash means.
    EXPECT_NE(frame.At(213, 377), frame.At(113, 377)) << "the eye of the mirrored copy is on its left";
    EXPECT_EQ(frame.At(213, 377), frame.At(118, 377));
    if (!update) {
      ASSERT_TRUE(goldens.count(name)) << "no golden for " << name;
      EXPECT_EQ(frame.hash, goldens[name]) << "scene differs from its golden";
    }
  }
  // Full-colour Direct3D and DirectDraw draw this scene alike.
  EXPECT_EQ(got["D3D32Windowed"], got["DD32FullScreen"]);
  if (update) WriteGoldenHashes(kGoldenFile, got);
}

}  // namespace
}  // namespace gfxtest
