/*
 * Checks the string helpers on byte strings: formatting with and without a length limit, cutting,
 * and counting characters where a Shift-JIS pair of bytes is one character.
 */
#include "core/str_format.h"

#include <gtest/gtest.h>

namespace {

TEST(Encoding, NarrowLiteralsAreShiftJis) {
  const std::string s = "エラー";
  // Three characters make six bytes; the other tests with Japanese literals depend on this
  // encoding.
  EXPECT_EQ(s, std::string("\x83\x47\x83\x89\x81\x5B"));
}

TEST(StrFormat, ReplacesThenAppends) {
  std::string s = "old contents";
  StrFormat(s, "%d", 42);
  EXPECT_EQ(s, "42");
  AppendFormat(s, "%d", 42);
  EXPECT_EQ(s, "4242");
}

TEST(StrFormat, CutsAt5119Bytes) {
  std::string big(6000, 'x');
  std::string s;
  StrFormat(s, "%s", big.c_str());
  EXPECT_EQ(s.size(), 5119u);
  EXPECT_EQ(FormatUnbounded("%s", big.c_str()).size(), 6000u);
}

TEST(SubString, Table) {
  struct Case {
    int start, count;
    const char* expect;
  } cases[] = {{2, 3, "cde"}, {4, 10, "ef"},     {6, 1, ""}, {7, 1, ""},
               {-2, 3, "a"},  {0, -1, "abcdef"}, {1, 0, ""}};
  for (auto& c : cases) {
    std::string s = "abcdef";
    EXPECT_EQ(SubString(s, c.start, c.count), c.expect) << c.start << "," << c.count;
  }
}

TEST(TrimmedLength, CutsAtTheFirstZero) {
  // The length is given because a plain literal would already stop at the zero byte. TrimmedLength
  // also shortens the string itself.
  std::string s("ab\0de", 5);
  EXPECT_EQ(TrimmedLength(s), 2);
  EXPECT_EQ(s.size(), 2u);
}

TEST(CountChars, Table) {
  // The line break is not counted: three pairs and two letters give 5.
  struct Case {
    const char* text;
    int expect;
  } cases[] = {
      {"あいう\nab", 5}, {"ab", 2}, {"", 0}, {"\x83", 1},  // lead byte before the end
      {"\x83\x20x", 3},                                    // lead byte before a non-trail byte
      {"ソ\\", 2},                                         // trail byte 0x5C belongs to its pair
  };
  for (auto& c : cases) EXPECT_EQ(CountChars(c.text), c.expect) << c.text;
}

TEST(IsDoubleByteAt, LeadAndTrailRanges) {
  EXPECT_TRUE(IsDoubleByteAt("\x81\x40"));
  EXPECT_TRUE(IsDoubleByteAt("\xFC\xFC"));
  EXPECT_FALSE(IsDoubleByteAt("\xA0\x40"));  // half-width katakana is single
  // 0x7F is a gap inside the trail byte range.
  EXPECT_FALSE(IsDoubleByteAt("\x81\x7F"));
  EXPECT_FALSE(IsDoubleByteAt("a\x40"));
}

}  // namespace
