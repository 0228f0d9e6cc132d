#include "os/file_system.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include "os/text_convert.h"
#include "support/temp_dir.h"

namespace {

// "ソ" in Shift-JIS is 83 5C: its trail byte is the backslash.
const std::string kSo = "\x83\x5C";
// UTF-8 literals are char8_t; the file system takes plain bytes.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
const std::string kSoUtf8 = U8(u8"ソ");

TEST(TextConvert, Cp932RoundTripsAndKeepsTheBackslash) {
  struct Case {
    std::string sjis, utf8;
  } cases[] = {
      {"a\\b~", "a\\b~"},
      {kSo, kSoUtf8},
      {"\x81\x60", U8(u8"～")},    // CP932's wave dash, not the JIS one
      {"エラー", U8(u8"エラー")},  // the literal is compiled to Shift-JIS
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(os::Cp932ToUtf8(c.sjis, &out));
    EXPECT_EQ(out, c.utf8);
    ASSERT_TRUE(os::Utf8ToCp932(c.utf8, &out));
    EXPECT_EQ(out, c.sjis);
  }
  std::string out = "kept";
  EXPECT_FALSE(os::Cp932ToUtf8("\x81", &out));  // a lone lead byte
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(os::Cp932ToUtf8Lossy("a\x81"), "a?");
}

// Text of bytes 0 to 127 alone is taken as it is, without the converter:
// it is what the converter itself gives for it, both ways.
TEST(TextConvert, AsciiTextIsWhatTheConverterGives) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii.push_back(static_cast<char>(b));
  auto convert = [](const char* to, const char* from, std::string in) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(in.size() * 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size();
    size_t dstLeft = out.size();
    EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
  };
  std::string out;
  ASSERT_TRUE(os::Cp932ToUtf8(ascii, &out));
  EXPECT_EQ(out, convert("UTF-8", "CP932", ascii));
  ASSERT_TRUE(os::Utf8ToCp932(ascii, &out));
  EXPECT_EQ(out, convert("CP932", "UTF-8", ascii));
}

class Resolver : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir("Data", 0777);
    mkdir("Data/Stg4", 0777);
    kvtest::WriteBytes("Data/Stg4/Stage.stg4_001", {1});
    // A Shift-JIS name unpacked as UTF-8, and one unpacked as raw bytes.
    kvtest::WriteBytes("Data/" + kSoUtf8 + "ft.txt", {2});
    kvtest::WriteBytes("Data/raw" + kSo + ".bin", {3});
    mkdir("Data/Folder.stg4", 0777);
    os::FlushDirectoryCache();
  }
  kvtest::TempDir dir_;
  kvtest::ScopedChdir cd_{dir_.path()};
};

int ReadByte(const std::string& stored) {
  FILE* f = os::OpenFile(stored, "rb");
  if (!f) return -1;
  int c = std::fgetc(f);
  std::fclose(f);
  return c;
}

TEST_F(Resolver, StoredPathsFindTheirFiles) {
  struct Case {
    std::string stored;
    int firstByte;  // -1: does not open
  } cases[] = {
      {"Data\\Stg4\\Stage.stg4_001", 1},  {"data\\STG4\\stage.STG4_001", 1},  // case differs
      {"Data\\" + kSo + "ft.txt", 2},                                         // 5C trail byte, UTF-8 on disk
      {"DATA\\" + kSo + "FT.TXT", 2},     {"Data\\raw" + kSo + ".bin", 3},    // raw bytes on disk
      {"Data/Stg4/Stage.stg4_001", 1},                                        // Linux separators pass
      {"Data\\Stg4\\Stage.stg4_002", -1}, {"Data\\Folder.stg4", -1},  // a directory never opens as a file
      {"Data\\Nope\\Stage.stg4_001", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadByte(c.stored), c.firstByte) << c.stored;
  EXPECT_TRUE(os::PathExists("data\\folder.STG4"));
  EXPECT_TRUE(os::IsDirectory("data\\folder.STG4"));
  EXPECT_FALSE(os::IsDirectory("Data\\Stg4\\Stage.stg4_001"));
  EXPECT_EQ(os::ResolvePath("data\\stg4\\stage.stg4_001"), "Data/Stg4/Stage.stg4_001");
}

// Paths there as written (taken without looking at each component) and
// paths that are not (looked up component by component) resolve to the same
// spelling: the components joined by '/', empty ones dropped.
TEST_F(Resolver, APathThereAsWrittenResolvesAsItsComponentsDo) {
  const std::string here = dir_.path();
  struct Case {
    std::string stored, real;
  } cases[] = {
      {"Data\\Stg4\\Stage.stg4_001", "Data/Stg4/Stage.stg4_001"},
      {"Data\\\\Stg4//Stage.stg4_001", "Data/Stg4/Stage.stg4_001"},
      {".\\Data\\.\\Stg4\\..\\Stg4\\Stage.stg4_001", "./Data/./Stg4/../Stg4/Stage.stg4_001"},
      {"Data\\Stg4\\", "Data/Stg4"},
      {here + "/Data/Stg4/Stage.stg4_001", here + "/Data/Stg4/Stage.stg4_001"},
      {"data\\Stg4\\Stage.stg4_001", "Data/Stg4/Stage.stg4_001"},  // not there as written
      {"Data\\Stg4\\..\\Nope\\x.txt", "Data/Stg4/../Nope/x.txt"},
      {"Data\\" + kSo + "ft.txt", "Data/" + kSoUtf8 + "ft.txt"},
      {"", "."},
      {"\\\\", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(os::ResolvePath(c.stored), c.real) << c.stored;
}

TEST_F(Resolver, AMemoryFileServesTheReadsOfItsPathOnly) {
  os::SetMemoryFileContents("data\\stg4\\stage.STG4_001", std::string("\x07\x08", 2));
  EXPECT_EQ(ReadByte("Data\\Stg4\\Stage.stg4_001"), 7);  // any spelling of the path
  EXPECT_EQ(ReadByte("Data\\raw" + kSo + ".bin"), 3);    // other files are their own
  FILE* f = os::OpenFile("Data\\Stg4\\Stage.stg4_001", "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(f), 2);
  std::fclose(f);
  // An update opens the file itself; the file on disk is untouched.
  f = os::OpenFile("Data\\Stg4\\Stage.stg4_001", "r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 1);
  std::fclose(f);
  os::SetMemoryFileContents("Data\\Stg4\\Stage.stg4_001", "");
  f = os::OpenFile("Data\\Stg4\\Stage.stg4_001", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), EOF);
  std::fclose(f);
  os::SetMemoryFileContents("", "");
  EXPECT_EQ(ReadByte("Data\\Stg4\\Stage.stg4_001"), 1);
}

TEST_F(Resolver, NewFilesReuseACaseVariantOrTakeTheConvertedName) {
  EXPECT_EQ(os::ResolvePathForCreate("data\\stg4\\STAGE.stg4_001"), "Data/Stg4/Stage.stg4_001");
  EXPECT_EQ(os::ResolvePathForCreate("data\\new\\" + kSo + ".txt"), "Data/new/" + kSoUtf8 + ".txt");
  FILE* f = os::OpenFile("DATA\\" + kSo + "2.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct stat st;
  EXPECT_EQ(stat(("Data/" + kSoUtf8 + "2.txt").c_str(), &st), 0);
  EXPECT_TRUE(os::CreateDirectory("data\\Made"));
  EXPECT_FALSE(os::CreateDirectory("data\\made"));  // exists already, under another case
}

TEST_F(Resolver, TheListingCacheSeesNewAndRemovedNames) {
  EXPECT_EQ(ReadByte("data\\stg4\\LATER.txt"), -1);  // caches the listing
  kvtest::WriteBytes("Data/Stg4/Later.txt", {9});
  EXPECT_EQ(ReadByte("data\\stg4\\LATER.txt"), 9);
  std::remove("Data/Stg4/Later.txt");
  kvtest::WriteBytes("Data/Stg4/later.TXT", {8});
  EXPECT_EQ(ReadByte("data\\stg4\\LATER.txt"), 8);
}

}  // namespace
