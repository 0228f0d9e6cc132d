// The fonts' grid arithmetic: extents, framed-box sizes and centring, and
// formatting without a length limit.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text_layout.h"

namespace {

TEST(GridExtent, LinesAndCharacters) {
  struct Case {
    const char* text;
    int advance, line;
    int w, h;
  };
  const Case cases[] = {
      {"", 16, 16, 0, 16},       // an empty text is one line
      {"ab\n", 16, 16, 32, 32},  // the empty last line counts
      {"\n\n", 10, 10, 0, 30},
      {"あいう", 16, 16, 48, 16},  // a double-byte pair is one character
      {"ab\nあいうえ\nc", 10, 10, 40, 30},
      {"Aｱ", 10, 10, 20, 10},       // half-width katakana: one byte, one cell
      {"\x82\nx", 10, 10, 10, 20},  // a lead byte before a line feed stands alone
      {"\x82", 10, 10, 10, 10},     // and so does one at the end
  };
  for (const Case& c : cases) {
    text::Extent e = text::GridTextExtent(c.text, c.advance, c.line);
    EXPECT_EQ(e.width, c.w) << c.text;
    EXPECT_EQ(e.height, c.h) << c.text;
  }
  EXPECT_EQ(text::GridTextExtent(nullptr, 10, 10).height, 10);
}

TEST(GridExtent, LinesLongerThanAnyBufferAreMeasured) {
  std::string line(5000, 'x');
  std::string two = line + "\n" + std::string(3000, 'y');
  EXPECT_EQ(text::GridTextExtent(two.c_str(), 2, 9).width, 10000);
  EXPECT_EQ(text::GridTextExtent(two.c_str(), 2, 9).height, 18);
  EXPECT_EQ(text::LineLength(two.c_str()), 5000);
  EXPECT_EQ(text::LineLength(""), 0);
}

TEST(FramedBox, CentringAndSizes) {
  EXPECT_EQ(text::CentredCoordinate(10000, 640, 200), 220);
  EXPECT_EQ(text::CentredCoordinate(10000, 480, 101), 240 - 50);
  EXPECT_EQ(text::CentredCoordinate(10000, 0, 3), -1);  // halvings are arithmetic shifts
  EXPECT_EQ(text::CentredCoordinate(9999, 640, 200), 9999);
  // A 5-character line of the 16-pixel font with margin 8 and width 0.
  text::BoxSize b = text::InBoxSize(0, 0, 8, text::GridTextExtent("abcde", 16, 16));
  EXPECT_EQ(b.width, 88);
  EXPECT_EQ(b.height, 16);
  b = text::InBoxSize(100, 40, 8, text::GridTextExtent("abcde", 16, 16));
  EXPECT_EQ(b.width, 100);
  EXPECT_EQ(b.height, 40);
}

std::string Format(const char* f, ...) {
  va_list ap;
  va_start(ap, f);
  std::string s = text::FormatText(f, ap);
  va_end(ap);
  return s;
}

TEST(FormatText, ProjectTextOfAnyLengthIsKeptWhole) {
  std::string label(3000, 'z');
  label += "あ";
  std::string s = Format("%s:%d", label.c_str(), 42);
  EXPECT_EQ(s.size(), 3000u + 2 + 3);
  EXPECT_EQ(s.substr(3000), "あ:42");
}

}  // namespace
