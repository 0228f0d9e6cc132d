// A message window of the message command on a frame of the generated stage,
// drawn headless on both back ends at 32 bits with the installed Japanese
// font: centred on the screen for its measured size, its frame and fill
// where the window puts them, the expanded text glyph for glyph inside it
// and nothing changed outside it. The finished frame is written as a PNG.
#include <string>
#include <vector>

#include "flows/commands/command_routines.h"
#include "gfx_fixture.h"
#include "mkproject/make_project.h"
#include "platform/gfx/dd_palette.h"
#include "platform/text/font.h"
#include "platform/text/font_glyph_source.h"
#include "play/display/message.h"
#include "play/display/stage_drawing.h"
#include "play/game_scene.h"
#include "play/play_pictures.h"
#include "play/stage_setup.h"
#include "png_writer.h"
#include "project/command_data.h"
#include "project/command_kinds.h"
#include "project/stage_data.h"
#include "scene/game_manager.h"
#include "shell/global_objects.h"
#include "support/recording_play_host.h"

namespace {

using gfxtest::Backend;
using gfxtest::Mode;

struct FrameCase {
  Mode mode;
  int cache;  // the fonts' glyph caches off or on
};

std::string CaseName(const ::testing::TestParamInfo<FrameCase>& info) {
  return gfxtest::ModeName(info.param.mode) + (info.param.cache ? "Cached" : "Uncached");
}

constexpr int kWindowSlot = 45;  // the message window's picture
constexpr int kFrameColour = 240, kTextColour = 241;

// Stage variable 3 holds 42: its tag, five wide without zeros and closed by
// a dot, shows three spaces and "42".
const char kTemplate[] = "ようこそ冒険の町へ！\n所持金#S3_5.円";
const char kExpanded[] = "ようこそ冒険の町へ！\n所持金   42円";
// The longer line's ten characters, two lines, plus 2 each way.
constexpr int kW = 10 * 16 + 2, kH = 2 * 16 + 2;
constexpr int kX = 320 - kW / 2, kY = 240 - kH / 2;

class MessageFrameTest : public gfxtest::GfxTest, public ::testing::WithParamInterface<FrameCase> {
 protected:
  RecordingPlayHost host;
  cGameManager manager;
  cGameScene scene{manager, host};
  cStageRun& run = scene.m_Run;
  uint32_t textColour = 0, frameColour = 0;

  void SetUp() override {
    GfxTest::SetUp();
    mkproject::ProjectOptions options;
    mkproject::ProjectReport report;
    ASSERT_TRUE(mkproject::MakeProject(".", options, &report)) << report.error;
    ASSERT_TRUE(g_StageData.LoadFile(mkproject::StageRevisionPath(mkproject::kTestStage, 1)));
    g_StageDataCopy.CopyValues(g_StageData);
    AssignBackgroundList(g_StageDataCopy.m_Backgrounds, g_StageData.m_Backgrounds);
    FillPictureTable(g_PictureTable);
    const Mode& mode = GetParam().mode;
    ASSERT_TRUE(Init(mode));
    ASSERT_TRUE(DDLoadPaletteFromFile(g_Palette, g_PictureTable, mode.windowed));
    ASSERT_TRUE(DDSetTransmitFromFile(g_PictureTable));
    SetBackgroundPictureEntries(g_StageData, g_PictureTable);
    const int slots[] = {2, 3, 4, 5, 20, 21, 22, 23, 43, 44, kWindowSlot, 46, 49, 50, 51, 67};
    ASSERT_TRUE(LoadSurfaceSet(g_Surfaces, slots, static_cast<int>(std::size(slots))));
    LinkDerivedSurfaces();
    text::InstallSystemGlyphSource();
    cFontEntry table[kFontCount];
    for (int i = 0; i < kFontCount; ++i) table[i] = g_FontTable[i];
    PrepareFontTable(table, kFontCount, g_FontTable[Font16].szFaceName, GetParam().cache);
    ASSERT_TRUE(CreateFonts(g_Fonts, table, kFontCount));
    ASSERT_TRUE(SetStage(scene, false, false));
    run.m_bShowStatus = 0;
    run.m_StageVars.at(3) = 42;
    textColour = Colour(kTextColour);
    frameColour = Colour(kFrameColour);
  }
  void TearDown() override {
    ClearMessages(run);
    for (cFont& f : g_Fonts) f.Release();
    soft::SetGlyphSource(nullptr);
    for (DDSURFACEDATA& sd : g_Surfaces) DDReleaseSurface(&sd);
    g_StageData.Reset();
    g_StageDataCopy.Reset();
    GfxTest::TearDown();
  }

  // The message command: centred (mode 0), expanded, in a window, shown
  // until the stage ends or (end mode 0) until the advance key with its
  // opening; it does not hold the game. With `refresh` the text is
  // expanded again every frame.
  void ShowMessage(int endMode, bool refresh = false) {
    cCommandData c;
    c.m_nKind = kCmdMessage;
    c.m_Params.assign(18, 0);
    c.m_Params[6] = endMode;
    c.m_Params[9] = 1;
    c.m_Params[10] = 1;
    c.m_Params[11] = refresh;
    c.m_Params[14] = 1;
    c.m_Params[16] = refresh;
    c.m_strCode = kTemplate;
    CmdMessage(scene, nullptr, &c, 0);
    ASSERT_EQ(run.m_Messages.size(), 1u);
    ASSERT_EQ(run.m_Messages.front().m_strText, kExpanded);
  }

  void Draw() { scene.DrawFrame(false, false, false, false); }
  uint32_t Px(int x, int y) { return ArgbAt(&g_BackBufferSD, x, y) & 0xFFFFFF; }
  // The value a palette colour takes on a surface of the display's format.
  uint32_t Colour(int n) {
    DDSURFACEDATA dot;
    if (!DDCreateSurface(&dot, 1, 1, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0)) return 0xFFFFFFFF;
    DDFillRect(&dot, 0, 0, 1, 1, DWORD(n));
    const uint32_t v = ArgbAt(&dot, 0, 0) & 0xFFFFFF;
    DDReleaseSurface(&dot);
    return v;
  }
  // The frame as 0x00RRGGBB (8-bit: through the palette).
  std::vector<uint32_t> Frame() {
    const bool indexed = PixelsOf(&g_BackBufferSD).format() == soft::Format::P8;
    std::vector<uint32_t> out;
    out.reserve(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        uint32_t v = Px(x, y);
        if (indexed) {
          const DDPALENTRY& e = g_Palette[v & 0xFF];
          v = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
        }
        out.push_back(v);
      }
    return out;
  }
  // Pixels that differ between two frames, outside the rectangle.
  static int ChangedOutside(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0,
                            int w, int h) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) continue;
        n += a[size_t(y) * 640 + x] != b[size_t(y) * 640 + x];
      }
    return n;
  }
  // Which dots of the w x h region at (x0, y0) show the text colour.
  std::vector<bool> TextMask(DDSURFACEDATA* sd, int x0, int y0, int w, int h) {
    std::vector<bool> mask;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) mask.push_back((ArgbAt(sd, x, y) & 0xFFFFFF) == textColour);
    return mask;
  }
  // The text dots of a window at the centre, as the font draws the text
  // on a plain surface.
  std::string WantedText(const char* text) {
    DDSURFACEDATA plain;
    if (!DDCreateSurface(&plain, kW, kH, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0)) return "no surface";
    DDClear(&plain, 0);
    g_Fonts[Font16].Draw(&plain, 1, 1, text, 0);
    const std::string s = Picture(TextMask(&plain, 0, 0, kW, kH), kW);
    DDReleaseSurface(&plain);
    return s;
  }
  std::string ShownText() { return Picture(TextMask(&g_BackBufferSD, kX, kY, kW, kH), kW); }
  static std::string Picture(const std::vector<bool>& mask, int w) {
    std::string s;
    for (size_t i = 0; i < mask.size(); ++i) {
      s += mask[i] ? '#' : '.';
      if ((i + 1) % size_t(w) == 0) s += '\n';
    }
    return s;
  }
};

TEST_P(MessageFrameTest, AWindowMessageShowsCentredWithItsTextAndNothingElseChanges) {
  Draw();
  const std::vector<uint32_t> before = Frame();
  ShowMessage(kMessageEndWithStage);
  const cMessage& m = run.m_Messages.front();
  EXPECT_EQ(m.m_nWidth, kW);
  EXPECT_EQ(m.m_nHeight, kH);
  Draw();
  EXPECT_EQ(m.LastX(), kX);
  EXPECT_EQ(m.LastY(), kY);
  const std::vector<uint32_t> frame = Frame();
  const std::string name = "message_frame_" + CaseName({GetParam(), 0}) + ".png";
  EXPECT_TRUE(gfxtest::WritePng(std::string(KV_PLAY_OUTPUT_DIR) + "/" + name, 640, 480, frame));

  EXPECT_EQ(ChangedOutside(before, frame, kX, kY, kW, kH), 0) << "the window spilled over the stage";
  // The border: one dot of the frame colour all round.
  const uint32_t border = frameColour;
  for (int x = kX; x < kX + kW; ++x) {
    ASSERT_EQ(Px(x, kY), border) << "top, x " << x;
    ASSERT_EQ(Px(x, kY + kH - 1), border) << "bottom, x " << x;
  }
  for (int y = kY; y < kY + kH; ++y) {
    ASSERT_EQ(Px(kX, y), border) << "left, y " << y;
    ASSERT_EQ(Px(kX + kW - 1, y), border) << "right, y " << y;
  }
  // Inside it every dot is the window picture's (from its top-left corner)
  // or the text's.
  DDSURFACEDATA* window = &g_Surfaces[kWindowSlot];
  int fill = 0, other = 0;
  for (int y = 1; y < kH - 1; ++y)
    for (int x = 1; x < kW - 1; ++x) {
      const uint32_t p = Px(kX + x, kY + y);
      if (p == textColour) continue;
      if (p == (ArgbAt(window, x - 1, y - 1) & 0xFFFFFF))
        ++fill;
      else
        ++other;
    }
  EXPECT_EQ(other, 0) << "dots neither window nor text";
  EXPECT_GT(fill, (kW - 2) * (kH - 2) / 2);
  // The text is the expanded one, glyph for glyph: the same dots as the
  // font draws it on a plain surface.
  EXPECT_EQ(ShownText(), WantedText(kExpanded));
  const std::vector<bool> got = TextMask(&g_BackBufferSD, kX, kY, kW, kH);
  // Every character leaves dots in its own cell; the three spaces of the
  // number leave none.
  auto cellDots = [&](int col, int row) {
    int n = 0;
    for (int y = 1 + 16 * row; y < 1 + 16 * (row + 1); ++y)
      for (int x = 1 + 16 * col; x < 1 + 16 * (col + 1); ++x) n += got[size_t(y) * kW + x];
    return n;
  };
  for (int col = 0; col < 10; ++col) {
    EXPECT_GT(cellDots(col, 0), 0) << "line 1, character " << col;
    // The second line is one character shorter.
    const bool blank = (col >= 3 && col < 6) || col == 9;
    EXPECT_EQ(cellDots(col, 1) > 0, !blank) << "line 2, character " << col;
  }
}

// Until the advance key: the frame alone grows from the window's centre for
// nine frames, then the whole window shows where it was measured to be.
TEST_P(MessageFrameTest, TheOpeningGrowsTheFrameFromTheCentre) {
  Draw();
  const std::vector<uint32_t> before = Frame();
  ShowMessage(kMessageEndOnKey);
  const uint32_t border = frameColour;
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    Draw();
    const double s = n * 0.1;
    const int w = int(kW * s), h = int(kH * s);
    const int x = int(kX + kW / 2 - s * (kW / 2)), y = int(kY + kH / 2 - s * (kH / 2));
    // The border lies one dot outside the picture's rectangle.
    EXPECT_EQ(Px(x - 1, y - 1), border);
    EXPECT_EQ(Px(x + w, y + h), border);
    EXPECT_EQ(ChangedOutside(before, Frame(), x - 1, y - 1, w + 2, h + 2), 0);
    int text = 0;
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) text += Px(xx, yy) == textColour;
    EXPECT_EQ(text, 0) << "text shown during the opening";
  }
  Draw();
  EXPECT_EQ(ChangedOutside(before, Frame(), kX, kY, kW, kH), 0);
  EXPECT_EQ(Px(kX, kY), border);
  EXPECT_EQ(Px(kX + kW - 1, kY + kH - 1), border);
  int text = 0;
  for (int y = kY; y < kY + kH; ++y)
    for (int x = kX; x < kX + kW; ++x) text += Px(x, y) == textColour;
  EXPECT_GT(text, 100) << "the text did not follow the opening";
}

// A variable that changes under a refreshed window: the same picture takes
// the new text, and nothing of the old one stays.
TEST_P(MessageFrameTest, ARefreshedWindowShowsTheNewValueOnly) {
  ShowMessage(kMessageEndWithStage, true);
  Draw();
  ASSERT_EQ(ShownText(), WantedText(kExpanded));
  const DDSURFACEDATA* picture = run.m_Messages.front().Surface();
  run.m_StageVars.at(3) = -7;
  Draw();
  EXPECT_EQ(run.m_Messages.front().Surface(), picture) << "the same size needs no new picture";
  EXPECT_EQ(ShownText(), WantedText("ようこそ冒険の町へ！\n所持金-    7円"));
}

const FrameCase kCases[] = {{{Backend::D3D, 32, 1}, 0},
                            {{Backend::D3D, 32, 1}, 1},
                            {{Backend::DD, 32, 1}, 0},
                            {{Backend::DD, 32, 1}, 1}};

INSTANTIATE_TEST_SUITE_P(BackEnds, MessageFrameTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
