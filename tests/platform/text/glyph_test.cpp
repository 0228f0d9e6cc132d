// The glyph source over the installed fonts, the face stand-ins, Shift-JIS
// decoding and the plain drawing calls.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/soft/glyph_source.h"
#include "platform/text/face_map.h"
#include "platform/text/font_glyph_source.h"
#include "platform/text/text_draw.h"

namespace {

const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Codes of a Shift-JIS text, one per character.
std::vector<uint32_t> Codes(const char* sjis) { return soft::SplitSjis(sjis, -1); }

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(FaceStandIns, JapaneseFacesMapToTheInstalledGothic) {
  using text::FamilyCandidate;
  struct Case {
    const char* face;
    std::vector<FamilyCandidate> want;
  };
  const std::vector<Case> cases = {
      {U8(u8"ＭＳ ゴシック"), {{"IPAGothic", true}}},
      {U8(u8"ＭＳ Ｐゴシック"), {{"IPAPGothic", true}, {"IPAGothic", true}}},
      {"MS UI Gothic", {{"IPAPGothic", true}, {"IPAGothic", true}}},
      {U8(u8"メイリオ"), {{"IPAPGothic", true}, {"IPAGothic", true}}},
      {U8(u8"ＭＳ 明朝"), {{"IPAMincho", true}, {"IPAGothic", true}}},
      {U8(u8"ＭＳ Ｐ明朝"),
       {{"IPAPMincho", true}, {"IPAMincho", true}, {"IPAPGothic", true}, {"IPAGothic", true}}},
      {U8(u8"HGPｺﾞｼｯｸE"), {{"IPAPGothic", true}, {"IPAGothic", true}}},
      {U8(u8"HG正楷書体-PRO"), {{"IPAMincho", true}, {"IPAGothic", true}}},
      // Anything else is fontconfig's match for the name, Gothic behind it.
      {"Arial", {{"Arial", false}, {"IPAGothic", true}}},
      {"MS Sans Serif", {{"MS Sans Serif", false}, {"IPAGothic", true}}},
      {"", {{"IPAGothic", true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(text::StandInFamilies(c.face), c.want) << c.face;
}

TEST(SjisDecode, CodesToCharacters) {
  struct Case {
    uint32_t code;
    bool ok;
    char32_t want;
  };
  const Case cases[] = {
      {0x41, true, U'A'},    {0x5C, true, U'\\'},      // code page 932, not the yen sign
      {0x7E, true, U'~'},    {0xB1, true, U'\uFF71'},  // half-width katakana
      {0x82A0, true, U'あ'}, {0x8140, true, U'\u3000'}, {0x8260, true, U'Ａ'},
      {0x815B, true, U'ー'}, {0x81, false, 0},  // a lead byte alone
      {0x8100, false, 0},    {0x123456, false, 0},
  };
  for (const Case& c : cases) {
    char32_t got = 0;
    EXPECT_EQ(text::DecodeSjisCode(c.code, &got), c.ok) << std::hex << c.code;
    if (c.ok) {
      EXPECT_EQ(uint32_t(got), uint32_t(c.want)) << std::hex << c.code;
    }
  }
}

class InstalledFont : public ::testing::Test {
 protected:
  text::FontGlyphSource& src = text::SystemGlyphSource();
  const std::string gothic = "ＭＳ ゴシック";  // Shift-JIS, as the projects store it
};

TEST_F(InstalledFont, SmokeEveryGlyphPresent) {
  for (const std::string& face :
       {gothic, std::string("ＭＳ Ｐゴシック"), std::string("Arial"), std::string()}) {
    ASSERT_FALSE(src.PrimaryFile(face).empty()) << "no font installed for " << face;
    for (uint32_t code : Codes("あいうＡＢＣabc")) {
      EXPECT_TRUE(src.HasGlyph(face, code)) << face << " " << std::hex << code;
      const soft::Glyph* g = src.Find(face, 16, code);
      ASSERT_NE(g, nullptr);
      int on = 0;
      for (uint8_t c : g->coverage) on += c;
      EXPECT_GT(on, 0) << face << " " << std::hex << code;
    }
  }
}

TEST_F(InstalledFont, ProjectFacesUseTheIpaGothicFiles) {
  std::string mono = BaseName(src.PrimaryFile(gothic));
  EXPECT_TRUE(mono == "ipag.ttf" || mono == "fonts-japanese-gothic.ttf") << mono;
  EXPECT_EQ(BaseName(src.PrimaryFile("ＭＳ Ｐゴシック")), "ipagp.ttf");
}

// The monospaced Gothic on the grid the projects were laid out on: a half-
// width character is half the cell, a full-width one the cell, and every
// glyph stays inside its cell.
TEST_F(InstalledFont, GlyphsSitInTheirCells) {
  for (int cell : {9, 16, 30}) {
    for (uint32_t code : Codes("Agjあ漢Ｑ")) {
      const soft::Glyph* g = src.Find(gothic, cell, code);
      ASSERT_NE(g, nullptr);
      int want = code > 0xFF ? cell : (cell + 1) / 2;
      EXPECT_NEAR(g->advance, want, 1) << cell << " " << std::hex << code;
      EXPECT_GE(g->top, 0) << cell << " " << std::hex << code;
      EXPECT_LE(g->top + g->height, cell) << cell << " " << std::hex << code;
      EXPECT_GE(g->left, 0);
      EXPECT_LE(g->left + g->width, std::max(g->advance, cell / 2 + 1));
    }
  }
  // Descenders go below the baseline, capitals stop at it.
  const soft::Glyph* a = src.Find(gothic, 16, 'A');
  const soft::Glyph* j = src.Find(gothic, 16, 'j');
  EXPECT_GT(j->top + j->height, a->top + a->height);
}

TEST_F(InstalledFont, SpacesAndControlCodesAdvanceWithoutPixels) {
  for (uint32_t code : {0x20u, 0x8140u, 0x09u, 0x81u}) {
    soft::Glyph g;
    ASSERT_TRUE(src.Render(gothic, 16, code, &g));
    EXPECT_TRUE(g.coverage.empty()) << std::hex << code;
    EXPECT_EQ(g.advance, code > 0xFF ? 16 : 8) << std::hex << code;
  }
}

TEST_F(InstalledFont, GlyphsAreRenderedOnce) {
  const soft::Glyph* first = src.Find(gothic, 16, 0x82A0);
  EXPECT_EQ(src.Find(gothic, 16, 0x82A0), first);
  EXPECT_NE(src.Find(gothic, 17, 0x82A0), first);
  soft::Glyph g;
  EXPECT_FALSE(src.Render(gothic, 0, 0x82A0, &g));
}

// More characters than the source keeps at hand, asked for in other orders
// and between faces and cells: each key keeps its own glyph.
TEST_F(InstalledFont, LookupsInAnyOrderFindEachKeysOwnGlyph) {
  struct Key {
    const std::string* face;
    int cell;
    uint32_t code;
  };
  const std::string proportional = "ＭＳ Ｐゴシック";
  std::vector<Key> keys;
  for (const std::string* face : {&gothic, &proportional})
    for (int cell : {15, 16}) {
      for (uint32_t code = 0x21; code < 0x7F; ++code) keys.push_back({face, cell, code});
      for (uint32_t code = 0x829F; code <= 0x82F1; ++code) keys.push_back({face, cell, code});
    }
  std::vector<const soft::Glyph*> first;
  for (const Key& k : keys) first.push_back(src.Find(*k.face, k.cell, k.code));
  std::set<const soft::Glyph*> distinct(first.begin(), first.end());
  EXPECT_EQ(distinct.size(), keys.size());
  for (size_t step : {size_t(1), size_t(7), size_t(256)}) {
    for (size_t i = 0; i < keys.size(); ++i) {
      const size_t k = keys.size() - 1 - i * step % keys.size();
      EXPECT_EQ(src.Find(*keys[k].face, keys[k].cell, keys[k].code), first[k])
          << *keys[k].face << " " << keys[k].cell << " " << std::hex << keys[k].code;
    }
  }
}

// ---- plain drawing calls (fixed pattern source) --------------------------------

class PlainDrawing : public ::testing::Test {
 protected:
  void SetUp() override { soft::SetGlyphSource(nullptr); }
  static std::string Ascii(const std::vector<uint32_t>& px, int w, int h) {
    std::string s;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) s += px[size_t(y) * w + x] ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

TEST_F(PlainDrawing, ArgbAndEightBitDrawTheSamePixels) {
  const int w = 24, h = 14;
  std::vector<uint32_t> argb(size_t(w) * h, 0);
  std::vector<uint8_t> idx(size_t(w + 3) * h, 0);  // padded rows: the pitch is honoured
  int drawn = text::DrawSjisText(argb.data(), w, h, w * 4, 1, 1, 6, "A\nあB", 0xFFFFFFFF);
  text::DrawSjisText8(idx.data(), w, h, w + 3, 1, 1, 6, "A\nあB", 7);
  EXPECT_EQ(drawn, 6 + 3);  // the widest line: a full- and a half-width cell
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(argb[size_t(y) * w + x] ? 7 : 0, idx[size_t(y) * (w + 3) + x]) << x << "," << y;
  // A half-width cell 6 high is a 2x5 frame; the line feed returns to x 1.
  std::string got = Ascii(argb, w, h);
  EXPECT_EQ(got.substr(0, 2 * (w + 1)),
            std::string("........................\n") + ".##.....................\n");
  EXPECT_EQ(got[size_t(7) * (w + 1) + 1], '#');  // second line at y 1 + 6
}

TEST_F(PlainDrawing, ClipsAtEveryEdge) {
  const int w = 8, h = 8;
  std::vector<uint32_t> argb(size_t(w) * h, 0);
  for (int x : {-20, -3, 5, 40})
    for (int y : {-20, -3, 5, 40}) text::DrawSjisText(argb.data(), w, h, w * 4, x, y, 10, "ああA", 1);
  text::DrawSjisText(nullptr, w, h, w * 4, 0, 0, 10, "A", 1);
  SUCCEED();
}

TEST_F(PlainDrawing, MeasureCountsLinesAndWidestLine) {
  struct Case {
    const char* text;
    int w, h;
  };
  const Case cases[] = {{"", 0, 10},
                        {"AB", 10, 10},
                        {"AB\n", 10, 20},
                        {"A\nあいう\nB", 30, 30},
                        {"\x82\n", 5, 20}};  // a lead byte before a line feed does not swallow it
  for (const Case& c : cases) {
    text::TextSize s = text::MeasureSjisText(c.text, 10);
    EXPECT_EQ(s.width, c.w) << c.text;
    EXPECT_EQ(s.height, c.h) << c.text;
  }
}

}  // namespace
