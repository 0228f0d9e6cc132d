// The result panel drawn for real on the emulated Direct3D device: the frame,
// the texts and the badge land inside the panel, and nothing outside it.
#include <gtest/gtest.h>

#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/soft/glyph_source.h"
#include "platform/text/font.h"
#include "platform/text/gfx_fixture.h"
#include "play/display/rankings.h"
#include "project/stage_data.h"

namespace {

// Palette indices, one for each part of the panel, so that a pixel's colour tells which part drew
// it.
constexpr int kBack = 1, kBadge = 10, kFrame = 240, kText = 241;

class ResultPanelDrawTest : public ::testing::Test, public kvtext::GfxFixture {
 protected:
  void SetUp() override {
    soft::SetGlyphSource(nullptr);
    ASSERT_TRUE(Start({true, 32, true, "D3D32"}));
    // The ramp gives each index a colour of its own; the four the test looks for are replaced
    // below.
    for (int i = 0; i < 256; ++i) g_Palette[i] = g_PaletteSaved[i] = {BYTE(i), BYTE(i / 2), BYTE(i / 3), 0};
    g_Palette[kBack] = {0, 0, 128, 0};
    g_Palette[kBadge] = {0, 255, 0, 0};
    g_Palette[kFrame] = {255, 0, 0, 0};
    g_Palette[kText] = {255, 255, 255, 0};
    g_Fonts[Font16].Create("ＭＳ ゴシック", 0, 16, 16, 16, kText, nullptr, 1, kFrame, nullptr, 0);
    ASSERT_TRUE(DDCreateSurface(&g_Surfaces[kPictureAccessory], 128, 64, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    // The badge picture is one solid colour, so whichever cell is cut from it shows as kBadge.
    DDClear(&g_Surfaces[kPictureAccessory], kBadge);
    DDClear(&g_BackBufferSD, kBack);

    g_SystemData.SetDefaults();
    g_SystemData.m_Texts[5] = "SCORE";
    g_SystemData.m_Rankings[0].m_bRanking = 1;
    g_SystemData.m_Rankings[0].m_Categories = {1, 0, 0, 0, 0};
    g_StageData.m_ResultTotals.assign(5, 1);
    g_SaveData.m_nTotalScore = 4321;
  }
  void TearDown() override {
    DDReleaseSurface(&g_Surfaces[kPictureAccessory]);
    g_Fonts[Font16].Release();
    g_FontList.clear();
    g_SystemData.SetDefaults();
  }
  // Gives the value a palette index has once drawn, found by filling the bottom right pixel and
  // reading it back. This spares the test the device's pixel format, but it leaves that pixel
  // changed.
  uint32_t Raw(int colour) {
    DDFillRect(&g_BackBufferSD, 639, 479, 1, 1, DWORD(colour));
    return Pixel(639, 479);
  }
  // Locks the surface for each pixel. The top byte is masked off, so the value returned when the
  // lock fails can never be a real pixel.
  uint32_t Pixel(int x, int y) {
    cSurfaceLock lock(&g_BackBufferSD);
    return lock.m_lpPixels ? lock.Get(x, y) & 0xFFFFFFu : 0xDEADBEEF;
  }
};

TEST_F(ResultPanelDrawTest, FrameTextsAndBadgeStayInsideThePanel) {
  const uint32_t back = Raw(kBack), badge = Raw(kBadge), frame = Raw(kFrame), text = Raw(kText);
  // Removes the pixel that Raw painted.
  DDClear(&g_BackBufferSD, kBack);
  // One row: 5 label cells, 4 value cells, 3 more: 192 x 16 at (336, 224).
  DrawResultPanel(&g_BackBufferSD, 336, 224, {0, -1, -1, -1, -1}, {0, 0, 0});
  const int x0 = 336, y0 = 224, w = 192, h = 16;
  EXPECT_EQ(Pixel(x0 + 3, y0 + 3), badge);
  // The frame lies one pixel outside the panel, at x 335 and 528 here.
  EXPECT_EQ(Pixel(x0 - 1, y0 + 8), frame);
  EXPECT_EQ(Pixel(x0 + w, y0 + 8), frame);
  int labelPixels = 0, valuePixels = 0, outside = 0;
  for (int y = 200; y < 260; ++y) {
    for (int x = 300; x < 560; ++x) {
      const uint32_t p = Pixel(x, y);
      // The frame's own pixel on each side counts as inside.
      const bool inside = x >= x0 - 1 && x <= x0 + w && y >= y0 - 1 && y <= y0 + h;
      if (!inside) outside += p != back;
      if (p != text) continue;
      // Labels start one 16-pixel cell in and "SCORE" takes five, so x 352 to 431. One empty cell
      // follows, then the four digits of 4321 from 448 to 511.
      if (x >= x0 + 16 && x < x0 + 16 + 5 * 16) ++labelPixels;
      if (x >= x0 + 5 * 16 + 32 && x < x0 + 5 * 16 + 32 + 4 * 16) ++valuePixels;
    }
  }
  EXPECT_GT(labelPixels, 0);
  EXPECT_GT(valuePixels, 0);
  EXPECT_EQ(outside, 0);
}

}  // namespace
