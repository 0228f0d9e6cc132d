// The fonts on every back end and depth, with the fixed pattern glyphs: one
// golden picture of a text for every back end, cache mode and kind of
// destination; the caches, the picture font, extents and framed boxes.
#include "platform/text/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_restore.h"
#include "platform/gfx/soft/glyph_source.h"
#include "platform/text/font_glyph_source.h"

namespace {

using kvtext::Backend;

constexpr int kText = 241, kFrame = 240, kBack = 1;

class FontTest : public ::testing::TestWithParam<Backend>, public kvtext::GfxFixture {
 protected:
  void SetUp() override {
    soft::SetGlyphSource(nullptr);
    ASSERT_TRUE(Start(GetParam())) << GetParam().name;
    for (int i = 0; i < 256; ++i) SetColour(i, i % 7 * 20, i % 5 * 30, 40 + i % 3);
    SetColour(0, 0, 0, 0);
    SetColour(kBack, 0, 0, 128);
    SetColour(kText, 255, 255, 255);
    SetColour(kFrame, 255, 0, 0);
    for (int c = 10; c < 13; ++c) SetColour(c, 0, 80 * (c - 9), 0);
    if (lpDDPalette) {
      soft::dd::PaletteEntry pe[256];
      for (int i = 0; i < 256; ++i)
        pe[i] = {g_Palette[i].peRed, g_Palette[i].peGreen, g_Palette[i].peBlue, 0};
      lpDDPalette->SetEntries(0, 0, 256, pe);
    }
    DDClear(&g_BackBufferSD, kBack);
  }
  void TearDown() override {
    for (cFont* f : fonts_) f->Release();
    g_FontList.clear();
  }
  bool d3d() const { return GetParam().d3d; }
  // 8-bit components, or the fields of the 16-bit DirectDraw format.
  void SetColour(int n, int r, int g, int b) {
    if (!d3d() && g_ColorDepth.nBits == 16) {
      r = r * g_PixelFormat.nRedMask / 255, g = g * g_PixelFormat.nGreenMask / 255,
      b = b * g_PixelFormat.nBlueMask / 255;
    }
    g_Palette[n] = g_PaletteSaved[n] = {BYTE(r), BYTE(g), BYTE(b), 0};
  }
  cFont& MakeFont(int advance, int line, int height, int cacheMode, DDSURFACEDATA* pictureFont = nullptr,
                  DDSURFACEDATA* frame = nullptr) {
    auto* f = new cFont;
    owned_.emplace_back(f);
    fonts_.push_back(f);
    f->Create("ＭＳ ゴシック", 0, height, advance, line, kText, frame, 1, kFrame, pictureFont, cacheMode);
    return *f;
  }
  uint32_t Pixel(DDSURFACEDATA* sd, int x, int y) {
    cSurfaceLock lock(sd);
    return lock.m_lpPixels ? lock.Get(x, y) & (lock.m_nBytesPerPixel == 4 ? 0xFFFFFFu : 0xFFFFu) : 0xDEADBEEF;
  }
  uint32_t Raw(int colour) {  // the back buffer's value of a colour number
    DDFillRect(&g_BackBufferSD, 639, 479, 1, 1, DWORD(colour));
    return Pixel(&g_BackBufferSD, 639, 479);
  }
  // '#' text colour (white), '.' the colour of the region's bottom-right
  // pixel (kept blank by every caller), '?' anything else.
  std::string Picture(DDSURFACEDATA* sd, int x0, int y0, int w, int h) {
    uint32_t text = TextRaw();  // the same format everywhere under DirectDraw
    cSurfaceLock lock(sd);
    if (!lock.m_lpPixels) return "no lock";
    uint32_t mask = lock.m_nBytesPerPixel == 4 ? 0xFFFFFFu : 0xFFFFu;
    if (lpDTCon) text = soft::FromArgb(lock.m_lpSD->lpDT->lpSurface->pixels().format(), 0xFFFFFFFFu) & mask;
    uint32_t back = lock.Get(x0 + w - 1, y0 + h - 1) & mask;
    std::string s;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) {
        uint32_t p = lock.Get(x, y) & mask;
        s += p == text ? '#' : p == back ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }
  uint32_t TextRaw() { return g_ColorDepth.nBits == 8 ? uint32_t(kText) : Raw(kText); }
  static std::string Golden(const char* name) {
    std::ifstream in(std::string(KV_TEXT_GOLDEN_DIR) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<cFont*> fonts_;
  std::vector<std::unique_ptr<cFont>> owned_;
};

const Backend kAll[] = {
    {true, 16, true, "D3D16"},
    {true, 16, false, "D3D16FullScreen"},
    {true, 32, true, "D3D32"},
    {false, 8, false, "DD8"},
    {false, 16, false, "DD16"},
    {false, 32, false, "DD32"},
    {false, 16, false, "DD16Rgb555", true},
};

// Half-width letters, a full-width character of the fixed list, spaces of
// both widths, half-width katakana and a full-width character that is not
// pre-cached: the same pixels whether caches are used or not, on the back
// buffer or on a plain surface.
TEST_P(FontTest, TextGoldenOnEveryBackEnd) {
  const char* text = "Aあ b\nｱ　ド";
  std::string want = Golden("font16_text.txt");
  for (int cacheMode : {0, 1}) {
    cFont& f = MakeFont(16, 16, 16, cacheMode);
    DDClear(&g_BackBufferSD, kBack);
    EXPECT_EQ(f.Draw(&g_BackBufferSD, 20, 10, text, 0), 1);
    std::string got = Picture(&g_BackBufferSD, 20, 10, 64, 32);
    EXPECT_EQ(got, want) << "back buffer, cache mode " << cacheMode << "\n" << got;
    DDSURFACEDATA plain;
    ASSERT_TRUE(DDCreateSurface(&plain, 100, 60, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    DDClear(&plain, kBack);
    f.Draw(&plain, 3, 2, text, 0);
    got = Picture(&plain, 3, 2, 64, 32);
    EXPECT_EQ(got, want) << "plain surface, cache mode " << cacheMode << "\n" << got;
    f.Release();
  }
}

// Uncached DirectDraw text drawn straight onto the destination against the
// same text through the work surface: every pixel of the destination, over a
// striped paint, for glyph kinds, colours (the transparent one and the
// background's too), cells narrower than their glyphs, a zero advance, and
// text cut at each edge, on the back buffer and on a small plain surface.
TEST_P(FontTest, StraightDrawEqualsTheWorkSurfaceCopy) {
  if (d3d()) GTEST_SKIP() << "DirectDraw only";
  struct FontCase {
    int advance, line, colour;
  } fonts[] = {{16, 16, kText}, {10, 16, 10}, {16, 16, 0}, {16, 16, kBack}, {0, 16, 11}};
  struct Place {
    int x, y;
  } places[] = {{20, 10}, {30, 0}, {-5, 3}, {3, -5}, {-9, -9}, {610, 8}, {8, 470}, {70, 50}};
  const char* texts[] = {"Ab1 z", "あいう", "Aあ b\nｱ　ド", "x\n\ny\nzz"};
  DDSURFACEDATA plain;
  ASSERT_TRUE(DDCreateSurface(&plain, 100, 60, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  auto paint = [](DDSURFACEDATA* sd) {
    for (int k = 0; k * 7 < sd->nWidth; ++k) DDFillRect(sd, k * 7, 0, 7, sd->nHeight, DWORD(1 + k % 5));
  };
  auto pixels = [](DDSURFACEDATA* sd) {
    const soft::PixelSurface& ps = sd->lpDDData->lpSurface->pixels();
    std::vector<uint8_t> out;
    for (int y = 0; y < ps.height(); ++y)
      out.insert(out.end(), ps.Row(y), ps.Row(y) + size_t(ps.width()) * size_t(ps.bytes()));
    return out;
  };
  bool drawn = false;
  for (const FontCase& fc : fonts) {
    cFont& f = MakeFont(16, 16, 16, 0);
    f.Create("ＭＳ ゴシック", 0, 16, fc.advance, fc.line, fc.colour, nullptr, 1, kFrame, nullptr, 0);
    for (DDSURFACEDATA* dst : {&g_BackBufferSD, &plain}) {
      for (const Place& p : places) {
        for (const char* text : texts) {
          std::vector<uint8_t> got[2];
          for (bool straight : {true, false}) {
            cFont::s_bStraightDraws = straight;
            paint(dst);
            const std::vector<uint8_t> before = pixels(dst);
            EXPECT_EQ(f.Draw(dst, p.x, p.y, text, 0), 1);
            got[straight] = pixels(dst);
            drawn = drawn || got[straight] != before;
          }
          cFont::s_bStraightDraws = true;
          ASSERT_FALSE(got[0].empty());
          ASSERT_TRUE(got[0] == got[1])
              << "advance " << fc.advance << ", colour " << fc.colour << ", at " << p.x << "," << p.y
              << (dst == &plain ? " on the plain surface" : "");
        }
      }
    }
    f.Release();
  }
  EXPECT_TRUE(drawn);
  DDReleaseSurfaceObjects(&plain);
}

// Cached text handed to the batch a line of copies at a time against the
// same glyphs Blt by Blt: every pixel after each draw, from a fresh font each
// way (characters first met are added to the cache on the way), for narrow
// cells, text cut at each edge, on the back buffer and on a surface, alone,
// inside an open batch (sorted or not) between Blts it overlaps and under a
// caller's vertex colour with alpha.
TEST_P(FontTest, LineCopiesDrawLikeGlyphsOneByOne) {
  const char* texts[] = {"Ab1 z", "あいう", "Aあ b\nｱ　ド", "漢字 x\n\nyド字"};
  DDSURFACEDATA block, surface;
  ASSERT_TRUE(DDCreateSurface(&block, 40, 20, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDClear(&block, 12);
  ASSERT_TRUE(DDCreateSurface(&surface, 100, 60, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  auto snapshot = [](DDSURFACEDATA* sd, std::vector<uint8_t>& out) {
    cSurfaceLock lock(sd);
    ASSERT_TRUE(lock.m_lpPixels);
    for (int y = 0; y < sd->nHeight; ++y)
      out.insert(out.end(), lock.Row(y), lock.Row(y) + size_t(sd->nWidth) * size_t(lock.m_nBytesPerPixel));
  };
  for (int advance : {16, 10}) {
    std::vector<uint8_t> drawn[2];
    for (bool lines : {false, true}) {
      cFont::s_bLineCopies = lines;
      cFont& f = MakeFont(advance, 16, 16, 1);
      for (DDSURFACEDATA* dst : {&g_BackBufferSD, &surface}) {
        struct Place {
          int x, y;
        } places[] = {{20, 10}, {-5, 3}, {3, -5}, {dst->nWidth - 30, dst->nHeight - 10}};
        for (int batch : {-1, 0, 1}) {
          for (DWORD colour : {0xFFFFFFFFu, 0x80FF8040u}) {
            if (colour != 0xFFFFFFFFu && !d3d()) continue;
            for (const Place& p : places) {
              for (const char* text : texts) {
                DDClear(dst, kBack);
                if (batch >= 0) {
                  BeginSpriteBatch(batch);
                  SetBatchLayer(&block);
                  DDBlt(dst, p.x + 8, p.y + 4, 40, 20, &block, 0, 0, 0);
                }
                SetBltVertexColor(colour);
                EXPECT_EQ(f.Draw(dst, p.x, p.y, text, 0), 1);
                ResetBltVertexColor();
                if (batch >= 0) {
                  DDBlt(dst, p.x + 30, p.y + 8, 40, 20, &block, 0, 0, 0);
                  EndSpriteBatch();
                }
                snapshot(dst, drawn[lines]);
              }
            }
          }
        }
      }
      f.Release();
    }
    cFont::s_bLineCopies = true;
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    EXPECT_TRUE(drawn[0] == drawn[1]) << "advance " << advance;
  }
  DDReleaseSurface(&surface);
  DDReleaseSurface(&block);
}

TEST_P(FontTest, TextColourPerBackEnd) {
  cFont& f = MakeFont(16, 16, 16, 0);
  SetColour(kText, 200, 100, 50);
  f.Create("ＭＳ ゴシック", 0, 16, 16, 16, kText, nullptr, 1, kFrame, nullptr, 0);
  fonts_.push_back(&f);
  DWORD want;
  if (d3d())
    want = 0xFFC86432u;
  else if (g_ColorDepth.nBits == 16)
    want = soft::gdi::Rgb(g_Palette[kText].peRed * 255 / g_PixelFormat.nRedMask,
                          g_Palette[kText].peGreen * 255 / g_PixelFormat.nGreenMask,
                          g_Palette[kText].peBlue * 255 / g_PixelFormat.nBlueMask);
  else
    want = soft::gdi::Rgb(200, 100, 50);
  EXPECT_EQ(f.m_dwTextColor, want);
}

TEST_P(FontTest, CachesFillInOrderAndStopWhenFull) {
  cFont& none = MakeFont(32, 32, 30, 0);
  EXPECT_EQ(none.m_lpFastFont_Half, nullptr);
  EXPECT_EQ(none.m_lpFastFont_FullAdd, nullptr);

  cFont& f = MakeFont(10, 10, 9, 1);
  ASSERT_NE(f.m_lpFastFont_FullAdd, nullptr);
  cGlyphCache& full = *f.m_lpFastFont_FullAdd;
  EXPECT_EQ(full.m_nColumns, 32);
  EXPECT_EQ(full.m_nRows, d3d() ? 32 : 30);
  EXPECT_EQ(full.m_nCount, 256);  // the fixed list
  // The fixed list has "ト" twice: the first is found, "ド" is not there.
  EXPECT_EQ(full.Find("ト")->nIndex, std::string(g_FullCacheCharacters).find("ト") / 2);
  EXPECT_EQ(full.Find("ド"), nullptr);
  f.Draw(&g_BackBufferSD, 0, 0, "ドド", 0);
  ASSERT_NE(full.Find("ド"), nullptr);
  EXPECT_EQ(full.Find("ド")->nIndex, 256);
  EXPECT_EQ(full.Find("ド")->nX, 0);
  EXPECT_EQ(full.Find("ド")->nY, 80);
  EXPECT_EQ(full.m_nCount, 257);

  // Fill the cache with kanji; once full, new characters are still drawn
  // (directly) and the cache stays as it is.
  std::string many;
  for (int lead = 0x88; lead <= 0x9F && int(many.size()) / 2 < full.m_nCapacity; ++lead)
    for (int trail = 0x9F; trail <= 0xFC; ++trail) many += {char(lead), char(trail)};
  f.Draw(&g_BackBufferSD, 0, 0, many.c_str(), 0);
  EXPECT_EQ(full.m_nCount, full.m_nCapacity);
  const char* late = "\xE0\x40";
  ASSERT_EQ(full.Find(late), nullptr);
  DDClear(&g_BackBufferSD, kBack);
  f.Draw(&g_BackBufferSD, 0, 0, late, 0);
  EXPECT_EQ(full.Find(late), nullptr);
  EXPECT_EQ(full.m_nCount, full.m_nCapacity);
  EXPECT_NE(Picture(&g_BackBufferSD, 0, 0, 10, 10).find('#'), std::string::npos);
}

TEST_P(FontTest, HalfWidthCacheCells) {
  cFont& f = MakeFont(16, 16, 16, 1);
  ASSERT_NE(f.m_lpFastFont_Half, nullptr);
  DDSURFACEDATA* cache = &f.m_lpFastFont_Half->m_Surface;
  // Katakana 0xB1 sits in cell (1, 11); row 0 is never drawn.
  EXPECT_NE(Picture(cache, 16, 11 * 16, 16, 16).find('#'), std::string::npos);
  EXPECT_EQ(Picture(cache, 0, 0, 256, 16).find_first_not_of(".\n"), std::string::npos);
  EXPECT_EQ(Picture(cache, 0, 2 * 16, 16, 16).find_first_not_of(".\n"), std::string::npos);  // ' '
}

TEST_P(FontTest, ZeroAdvanceMakesNoCaches) {
  cFont& f = MakeFont(0, 16, 16, 1);
  EXPECT_EQ(f.m_lpFastFont_Half, nullptr);
  EXPECT_NE(Trace().find("※フォントクラスで文字間が未設定！"), std::string::npos);
  // Drawn line by line with the glyphs' own advances.
  int w = 0, h = 0;
  f.GetTextExtent(nullptr, "AB\nあ", &w, &h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 32);
  f.Draw(&g_BackBufferSD, 0, 0, "AB\nあ", 0);
  EXPECT_NE(Picture(&g_BackBufferSD, 0, 16, 16, 16).find('#'), std::string::npos);
}

TEST_P(FontTest, PictureFontFillsLowercaseCells) {
  DDSURFACEDATA symbol;
  ASSERT_TRUE(DDCreateSurface(&symbol, 26 * 16, 16, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  for (int c = 0; c < 3; ++c) DDFillRect(&symbol, c * 16, 0, 16, 16, DWORD(10 + c));
  cFont& f = MakeFont(16, 16, 16, 1, &symbol);
  f.Draw(&g_BackBufferSD, 100, 50, "abc", 0);
  // A picture texel and a fill of the same colour may differ by one step of
  // a 6-bit channel in the 16-bit full-screen back buffer (a quad widens the
  // texture's 5 bits, a fill narrows 8 bits).
  auto same = [&](uint32_t a, uint32_t b) {
    if (!d3d()) return a == b;
    uint32_t x = soft::ToArgb(lpDTCon->backBufferFormat, a), y = soft::ToArgb(lpDTCon->backBufferFormat, b);
    for (int sh : {0, 8, 16})
      if (std::abs(int((x >> sh) & 0xFF) - int((y >> sh) & 0xFF)) > 8) return false;
    return true;
  };
  for (int c = 0; c < 3; ++c) {
    uint32_t want = Raw(10 + c);
    for (auto [dx, dy] : {std::pair{0, 0}, {15, 15}, {8, 7}})
      EXPECT_TRUE(same(Pixel(&g_BackBufferSD, 100 + 16 * c + dx, 50 + dy), want)) << c;
  }
  // With the switch off for the call, the letters are glyphs again.
  DDClear(&g_BackBufferSD, kBack);
  f.Draw(&g_BackBufferSD, 100, 50, "abc", 1);
  EXPECT_NE(Pixel(&g_BackBufferSD, 100 + 8, 50 + 7), Raw(10));
  EXPECT_NE(Picture(&g_BackBufferSD, 100, 50, 48, 16).find('#'), std::string::npos);
}

TEST_P(FontTest, ExtentsAndBoxes) {
  DDSURFACEDATA window;
  ASSERT_TRUE(DDCreateSurface(&window, 640, 480, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDClear(&window, 12);
  cFont& f = MakeFont(16, 16, 16, 1, nullptr, &window);
  int w = 0, h = 0;
  f.BitmapTextExtent("あいう", &w, &h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 16);
  // Width 0, margin 8, five characters: an 88-pixel box, the text at x + 8.
  f.DrawInBox(&g_BackBufferSD, 200, 100, 0, 0, "HELLO", 8);
  uint32_t box = Raw(12);
  EXPECT_EQ(Pixel(&g_BackBufferSD, 200, 100), box);
  EXPECT_EQ(Pixel(&g_BackBufferSD, 287, 115), box);
  EXPECT_EQ(Pixel(&g_BackBufferSD, 289, 108), Raw(kBack));
  EXPECT_EQ(Pixel(&g_BackBufferSD, 209, 100), box);
  EXPECT_EQ(Pixel(&g_BackBufferSD, 210, 100), Raw(kText));  // 'H' at x + 8 + advance / 8
  // Centred in the 640-pixel frame picture.
  DDClear(&g_BackBufferSD, kBack);
  f.DrawFrame(&g_BackBufferSD, 10000, 10000, 200, 100);
  EXPECT_EQ(Pixel(&g_BackBufferSD, 220, 190), box);
  EXPECT_EQ(Pixel(&g_BackBufferSD, 419, 289), box);
  EXPECT_NE(Pixel(&g_BackBufferSD, 218, 190), box);
}

TEST_P(FontTest, PrintfTakesProjectTextOfAnyLength) {
  cFont& f = MakeFont(16, 16, 16, 0);
  std::string label(4000, 'Z');
  EXPECT_EQ(cFont::Printf(&f, &g_BackBufferSD, 0, 0, "%s%d", label.c_str(), 7), 1);
  cFont::PrintfInBox(&f, &g_BackBufferSD, 0, 0, 300, 20, "%s", label.c_str());
  EXPECT_NE(Picture(&g_BackBufferSD, 0, 0, 32, 16).find('#'), std::string::npos);
}

TEST_P(FontTest, DigitsSurfaceAndRestore) {
  cFont& f = MakeFont(10, 10, 9, 1);
  DDSURFACEDATA digits;
  cPictureEntry entry;
  cFontEntry recipe = g_FontTable[Font10];
  ASSERT_TRUE(CreateNumberSurfaces(&digits, &entry, 1, &f, &recipe));
  EXPECT_EQ(digits.nWidth, 100);
  EXPECT_EQ(digits.nHeight, 10);
  // Each digit in its cell.
  for (int d = 0; d < 10; ++d)
    EXPECT_NE(Picture(&digits, d * 10, 0, 10, 10).find('#'), std::string::npos) << d;
  // Restoring redraws the same characters into the same cells.
  f.Draw(&g_BackBufferSD, 0, 0, "ド", 0);
  std::string before = Picture(&f.m_lpFastFont_FullAdd->m_Surface, 0, 0, 320, 100);
  DDFillRect(&f.m_lpFastFont_FullAdd->m_Surface, 0, 0, 320, 300, 0);
  if (d3d()) {  // Direct3D rebuilds what the restore marked lost
    f.m_lpFastFont_FullAdd->m_Surface.bLost = 1;
    f.m_lpFastFont_Half->m_Surface.bLost = 1;
  }
  f.Restore();
  EXPECT_EQ(Picture(&f.m_lpFastFont_FullAdd->m_Surface, 0, 0, 320, 100), before);
  EXPECT_EQ(f.m_lpFastFont_FullAdd->m_Surface.bLost, 0);
  EXPECT_EQ(f.m_lpFastFont_FullAdd->m_nCount, 257);
}

// A lost device (Direct3D, reset once it can be) or lost surfaces
// (DirectDraw): the library's recovery lets every font go and rebuilds its
// caches, so text comes out as before, cached or not.
TEST_P(FontTest, TextDrawsAgainAfterTheDeviceOrSurfacesWereLost) {
  const char* text = "Aあ b\nｱ　ド";
  std::string want = Golden("font16_text.txt");
  MakeFont(16, 16, 16, 0);
  cFont& cached = MakeFont(16, 16, 16, 1);
  cached.Draw(&g_BackBufferSD, 20, 10, text, 0);  // the uncached glyph goes into the cache
  if (d3d()) {
    soft::Hardware::Get().LoseDevice();
    soft::Hardware::Get().RegainFocus();
    ASSERT_TRUE(DDRestoreSurface());
    EXPECT_NE(Trace().find("Font i = 1"), std::string::npos);
    EXPECT_EQ(Trace().find("OnLostDevice hr"), std::string::npos);
  } else {
    soft::Hardware::Get().LoseSurfaces();
    ASSERT_TRUE(DDRestore());
  }
  for (cFont* f : fonts_) {
    DDClear(&g_BackBufferSD, kBack);
    EXPECT_EQ(f->Draw(&g_BackBufferSD, 20, 10, text, 0), 1);
    std::string got = Picture(&g_BackBufferSD, 20, 10, 64, 32);
    EXPECT_EQ(got, want) << "cache mode " << f->m_bCacheOn << "\n" << got;
  }
}

// A font that is gone leaves the list a restore walks.
TEST_P(FontTest, DestroyedFontLeavesTheList) {
  {
    cFont f;
    f.Create("ＭＳ ゴシック", 0, 16, 16, 16, kText, nullptr, 1, kFrame, nullptr, 0);
    f.Create("ＭＳ ゴシック", 0, 16, 16, 16, kText, nullptr, 1, kFrame, nullptr, 0);
    EXPECT_EQ(std::count(g_FontList.begin(), g_FontList.end(), &f), 1);
  }
  EXPECT_TRUE(g_FontList.empty());
  soft::Hardware::Get().LoseDevice();
  soft::Hardware::Get().RegainFocus();
  soft::Hardware::Get().LoseSurfaces();
  EXPECT_TRUE(d3d() ? DDRestoreSurface() : DDRestore());
}

// Text drawn while a caller's sprite batch is open keeps its place among
// the Blts: over those queued before it, under those queued after it.
TEST_P(FontTest, TextInsideAnOpenBatchKeepsItsPlace) {
  DDSURFACEDATA block;
  ASSERT_TRUE(DDCreateSurface(&block, 64, 32, 0, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDClear(&block, 12);
  for (int cacheMode : {0, 1}) {
    for (int sorted : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "cache mode " << cacheMode << ", sorted " << sorted);
      cFont& f = MakeFont(16, 16, 16, cacheMode);
      DDClear(&g_BackBufferSD, kBack);
      BeginSpriteBatch(sorted);
      SetBatchLayer(&block);
      DDBlt(&g_BackBufferSD, 20, 10, 64, 32, &block, 0, 0, 0);
      f.Draw(&g_BackBufferSD, 20, 10, "ABCD", 0);
      DDBlt(&g_BackBufferSD, 52, 10, 32, 32, &block, 0, 0, 0);
      EndSpriteBatch();
      EXPECT_NE(Picture(&g_BackBufferSD, 20, 10, 32, 17).find('#'), std::string::npos);
      EXPECT_EQ(Picture(&g_BackBufferSD, 52, 10, 32, 17).find('#'), std::string::npos);
      EXPECT_EQ(Pixel(&g_BackBufferSD, 83, 41), Raw(12));
      f.Release();
    }
  }
  DDReleaseSurface(&block);
}

// Where a glyph starts in its cell: single bytes are nudged by advance / 8
// and line height / 16 − 1, double-byte characters are not, centred glyphs
// sit in the middle of the cell.
TEST_P(FontTest, GlyphPositionInTheCell) {
  struct Case {
    int advance, line, height, centred;
    const char* ch;
    int dx, dy;
  };
  const Case cases[] = {
      {10, 10, 9, 0, "A", 1, -1},  {16, 16, 16, 0, "A", 2, 0}, {32, 32, 30, 0, "A", 4, 1},
      {16, 16, 16, 0, "あ", 0, 0}, {16, 16, 16, 1, "A", 4, 0}, {16, 16, 16, 1, "あ", 0, 0},
  };
  for (const Case& c : cases) {
    cFont& f = MakeFont(c.advance, c.line, c.height, 0);
    f.m_bCentreGlyphs = c.centred;
    DDClear(&g_BackBufferSD, kBack);
    f.Draw(&g_BackBufferSD, 40, 40, c.ch, 0);
    std::string pic = Picture(&g_BackBufferSD, 30, 30, 40, 40);
    size_t first = pic.find('#');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(int(first % 41) - 10, c.dx) << c.advance << " " << c.ch << " centred " << c.centred;
    // DirectDraw renders into a work surface whose top is the text's top:
    // a row above it is cut off there.
    EXPECT_EQ(int(first / 41) - 10, d3d() ? c.dy : std::max(c.dy, 0))
        << c.advance << " " << c.ch << " centred " << c.centred;
    f.Release();
  }
}

// The installed Japanese Gothic through the fonts: every character of the
// text leaves pixels in its own cell, cached or not.
TEST_P(FontTest, InstalledFontDrawsEveryGlyph) {
  text::InstallSystemGlyphSource();
  const char* text = "あいうＡＢＣabc";
  for (int cacheMode : {0, 1}) {
    cFont& f = MakeFont(16, 16, 16, cacheMode);
    DDClear(&g_BackBufferSD, kBack);
    f.Draw(&g_BackBufferSD, 8, 8, text, 0);
    for (int c = 0; c < 9; ++c)
      EXPECT_NE(Picture(&g_BackBufferSD, 8 + 16 * c, 8, 16, 17).find('#'), std::string::npos)
          << "cell " << c << ", cache mode " << cacheMode;
    f.Release();
  }
  soft::SetGlyphSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, FontTest, ::testing::ValuesIn(kAll), kvtext::BackendName);

TEST(FontTable, RecipesAndFixedList) {
  EXPECT_EQ(std::strlen(g_FullCacheCharacters), 512u);
  EXPECT_STREQ(g_FontTable[Font16].szFaceName, "ＭＳ ゴシック");
  EXPECT_EQ(g_FontTable[Font10].nHeight, 9);
  EXPECT_EQ(g_FontTable[Font32].nAdvance, 32);
  EXPECT_EQ(g_FontTable[Font32].nCacheMode, 0);
}

}  // namespace

namespace {

TEST(FontTable, StartUpPreparation) {
  cFontEntry table[kFontCount];
  std::memcpy(static_cast<void*>(table), g_FontTable, sizeof table);
  PrepareFontTable(table, kFontCount, "ＭＳ Ｐゴシック", 1);
  for (const cFontEntry& e : table) EXPECT_STREQ(e.szFaceName, "ＭＳ Ｐゴシック");
  EXPECT_EQ(table[Font10].nCacheMode, 1);
  EXPECT_EQ(table[Font16].nCacheMode, 1);
  EXPECT_EQ(table[Font32].nCacheMode, 0);  // never cached
  PrepareFontTable(table, kFontCount, nullptr, 0);
  EXPECT_STREQ(table[Font16].szFaceName, "");
  // A face name longer than the field is cut on a character boundary.
  std::string longFace;
  for (int i = 0; i < 200; ++i) longFace += "あ";
  PrepareFontTable(table, 1, longFace.c_str(), 0);
  EXPECT_EQ(std::string(table[0].szFaceName), longFace.substr(0, 254));
}

}  // namespace
