/*
 * Checks how the text of System.ini becomes settings, and what is left alone when a line is
 * unknown or malformed. The usual path is the same throughout: a key table gives a record its
 * defaults, the reader runs over bytes from memory or disk, and the result is compared with
 * defaults changed by hand. The table matters twice, since its entries supply both the names
 * looked for and the starting values, and an entry's position decides which member it feeds. The
 * tests share no state, so each can run alone.
 */
#include "shell/system_ini.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace {

// Returned by value, so a test may rename or extend its table without touching another's.
std::vector<cIniKeyData> DefaultKeys() { return cSystemData().m_IniKeys; }

cSystemIni Defaults(const std::vector<cIniKeyData>& keys) {
  cSystemIni ini;
  SetSystemIniDefaults(&ini, keys);
  return ini;
}

// Reads the bytes as if they were a file. The size is passed on its own, so NUL bytes inside the
// text reach the reader instead of ending it early. The cast drops const only because fmemopen
// asks for it: the stream is opened for reading.
bool ReadBytes(const std::string& bytes, cSystemIni* ini, const std::vector<cIniKeyData>& keys) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (bytes.empty()) f = std::tmpfile();  // fmemopen refuses a zero size
  bool ok = ReadSystemIniStream(f, ini, keys);
  std::fclose(f);
  return ok;
}

// IntMember gives null for an entry that is not a number, so such entries are skipped here and the
// stage path is compared on its own. The index goes into the message to show which setting
// differs.
void ExpectSame(const cSystemIni& a, const cSystemIni& b) {
  for (int i = 0; i < kIniKeyCount; ++i)
    if (a.IntMember(i)) {
      EXPECT_EQ(*a.IntMember(i), *b.IntMember(i)) << "entry " << i;
    }
  EXPECT_EQ(a.FreeStage(), b.FreeStage());
}

// `change` makes the expected record out of the defaults. Rows that must fail leave it null, which
// is allowed because the loop moves on before calling it.
struct GrammarCase {
  const char* label;
  std::string bytes;
  bool ok;
  std::function<void(cSystemIni&)> change;  // from the defaults, when ok
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace

TEST(SystemIni, DefaultsComeFromTheProjectKeyTable) {
  auto keys = DefaultKeys();
  cSystemIni ini = Defaults(keys);
  EXPECT_EQ(ini.m_nDirect3D, 2);
  EXPECT_EQ(ini.m_nWindowMode, 0);
  EXPECT_EQ(ini.m_nBpp, 0);
  EXPECT_EQ(ini.m_nVSync, 2);
  EXPECT_EQ(ini.m_nD3DFontCache, 0);
  EXPECT_EQ(ini.m_nDDFontCache, 1);
  EXPECT_EQ(ini.m_nDDVideoStretch, 0);
  EXPECT_EQ(ini.m_nShowFps, 1);
  EXPECT_EQ(ini.FreeStage(), "");
  EXPECT_EQ(ini.m_nEnglish, 0);

  // A project may change names and defaults; "English" starts at 0 whatever
  // its entry says, and a stage default is taken when it fits.
  for (int i = 0; i < 8; ++i) keys[i].m_nDefault = 10 + i;
  // Set to 1 on purpose: the member must still come out as 0.
  keys[kIniEnglish].m_nDefault = 1;
  keys[kIniFreeStage].m_strDefault = "data\\stg4\\a.stg4";
  ini = Defaults(keys);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(*ini.IntMember(i), 10 + i);
  EXPECT_EQ(ini.m_nEnglish, 0);
  EXPECT_EQ(ini.FreeStage(), "data\\stg4\\a.stg4");

  // Over the record's 259 bytes: left empty rather than cut into another name.
  keys[kIniFreeStage].m_strDefault = Repeat('a', 260);
  // Puts a value in first, so that the empty result shows the oversized default clears the old
  // path and does not merely leave it.
  ini.SetFreeStage("old");
  SetSystemIniDefaults(&ini, keys);
  EXPECT_EQ(ini.FreeStage(), "");
}

TEST(SystemIni, Grammar) {
  // 2 bytes of "d\" and 257 more make 259, the longest path taken. The next one is a single byte
  // longer and must be ignored.
  const std::string s259 = "d\\" + Repeat('x', 257);
  const std::string s260 = "d\\" + Repeat('x', 258);
  // The same valid line over and over with no Exit: 10000 of them are accepted as a complete file,
  // 9999 are not.
  std::string lines10000, lines9999;
  for (int i = 0; i < 10000; ++i) lines10000 += "ShowFps=3\n";
  for (int i = 0; i < 9999; ++i) lines9999 += "ShowFps=3\n";

  // Strings holding a NUL are given their length, 25 and 29 bytes, because a plain literal would
  // stop at the NUL. Blanks are dropped from a key but end a value: "Window Mode=1" sets 1, while
  // "Direct3D= 1" has an empty value and sets 0 over the default 2. The end of the file is fine
  // right after "Exit" but a failure inside a value such as "Bpp=16".
  const GrammarCase cases[] = {
      {"two settings and Exit", "Direct3D=0\nWindowMode=1\nExit\n", true,
       [](cSystemIni& i) { i.m_nDirect3D = 0, i.m_nWindowMode = 1; }},
      {"no Exit line", "Direct3D=0\nWindowMode=1\n", false, nullptr},
      {"empty file", "", false, nullptr},
      {"Exit is case-sensitive", "Direct3D=0\nexit\n", false, nullptr},
      {"Exit as the last line without a line feed", "Bpp=16\nExit", true,
       [](cSystemIni& i) { i.m_nBpp = 16; }},
      {"trailing comment", "ShowFps=2 /comment\nExit\n", true, [](cSystemIni& i) { i.m_nShowFps = 2; }},
      {"comment holding =", "Bpp=16 /x=5\nExit\n", true, [](cSystemIni& i) { i.m_nBpp = 16; }},
      {"blank inside a key", "Window Mode=1\nExit\n", true, [](cSystemIni& i) { i.m_nWindowMode = 1; }},
      {"tabs and blanks before =", "\t Bpp \t=32\nExit\n", true, [](cSystemIni& i) { i.m_nBpp = 32; }},
      {"blank after = gives an empty value", "Direct3D= 1\nExit\n", true,
       [](cSystemIni& i) { i.m_nDirect3D = 0; }},
      {"lower-case key matches nothing", "direct3d=0\nExit\n", true, [](cSystemIni&) {}},
      {"line without =", "hello\nExit\n", true, [](cSystemIni&) {}},
      {"CR LF lines", "Direct3D=1\r\nBpp=16\r\nFreeStage=data\\a.stg4\r\nExit\r\n", true,
       [](cSystemIni& i) { i.m_nDirect3D = 1, i.m_nBpp = 16, i.SetFreeStage("data\\a.stg4"); }},
      {"NUL in a key ends the file", std::string("Direct3D=0\nWin\0dowMode=1\n", 25), true,
       [](cSystemIni& i) { i.m_nDirect3D = 0; }},
      {"NUL in a value ends only the value", std::string("Direct3D=0\0WindowMode=1\nExit\n", 29), true,
       [](cSystemIni& i) { i.m_nDirect3D = 0, i.m_nWindowMode = 1; }},
      {"file ends inside a value", "Bpp=16", false, nullptr},
      {"digits then letters", "Bpp=12abc\nExit\n", true, [](cSystemIni& i) { i.m_nBpp = 12; }},
      {"no digits", "Bpp=abc\nExit\n", true, [](cSystemIni& i) { i.m_nBpp = 0; }},
      {"signs", "Bpp=-5\nShowFps=+7\nExit\n", true, [](cSystemIni& i) { i.m_nBpp = -5, i.m_nShowFps = 7; }},
      {"out of range stops at the limit", "Bpp=99999999999\nVSync=-99999999999\nExit\n", true,
       [](cSystemIni& i) { i.m_nBpp = INT_MAX, i.m_nVSync = INT_MIN; }},
      {"English", "English=1\nExit\n", true, [](cSystemIni& i) { i.m_nEnglish = 1; }},
      {"one-byte stage ignored", "FreeStage=a\nExit\n", true, [](cSystemIni&) {}},
      {"two-byte stage taken", "FreeStage=ab\nExit\n", true, [](cSystemIni& i) { i.SetFreeStage("ab"); }},
      {"259-byte stage taken", "FreeStage=" + s259 + "\nExit\n", true,
       [&](cSystemIni& i) { i.SetFreeStage(s259); }},
      {"260-byte stage ignored", "FreeStage=" + s260 + "\nExit\n", true, [](cSystemIni&) {}},
      {"key over 2047 bytes", Repeat('k', 2048) + "=1\nExit\n", false, nullptr},
      {"value over 2047 bytes", "Bpp=" + Repeat('1', 2048) + "\nExit\n", false, nullptr},
      {"10000 lines count as complete", lines10000, true, [](cSystemIni& i) { i.m_nShowFps = 3; }},
      {"9999 lines and no Exit", lines9999, false, nullptr},
  };
  const auto keys = DefaultKeys();
  for (const GrammarCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new record for each row, so a setting read in one cannot carry over into the next.
    cSystemIni ini = Defaults(keys);
    EXPECT_EQ(ReadBytes(c.bytes, &ini, keys), c.ok);
    // After a failed read only the return value is checked; what the record then holds is left
    // open.
    if (!c.ok) continue;
    cSystemIni expected = Defaults(keys);
    c.change(expected);
    // Compares every setting, so a line that also changes a member it should not touch is caught.
    ExpectSame(ini, expected);
  }
}

TEST(SystemIni, KeysAreTheProjectsNames) {
  auto keys = DefaultKeys();
  // The member now follows "Fenster", and the old name "WindowMode" has become an unknown key, so
  // its 3 below is ignored.
  keys[kIniWindowMode].m_strName = "Fenster";
  keys[kIniBpp].m_strName = "Direct3D";  // a second entry of a name never decides
  cSystemIni ini = Defaults(keys);
  ASSERT_TRUE(ReadBytes("Fenster=1\nWindowMode=3\nDirect3D=0\nExit\n", &ini, keys));
  EXPECT_EQ(ini.m_nWindowMode, 1);
  EXPECT_EQ(ini.m_nDirect3D, 0);
  // The entry named "Direct3D" twice is settled by the first of the two, so Bpp keeps its default.
  EXPECT_EQ(ini.m_nBpp, 0);

  // Entries after the ten are read by no member.
  keys.push_back(cIniKeyData());
  // The entry has a proper name and value, yet "Extra=9" must change nothing, since no member
  // stands at its position.
  keys.back().SetIntKey("Extra", 5);
  ini = Defaults(keys);
  ASSERT_TRUE(ReadBytes("Extra=9\nExit\n", &ini, keys));
  ExpectSame(ini, Defaults(keys));
}

TEST(SystemIni, FileOnDisk) {
  kvtest::TempDir dir;
  const auto keys = DefaultKeys();
  cSystemIni ini = Defaults(keys);
  // A file that is not there gives false, the same answer as one that is incomplete.
  EXPECT_FALSE(ReadSystemIni(dir.File("System.ini"), &ini, keys));
  kvtest::WriteBytes(dir.File("System.ini"), {'B', 'p', 'p', '=', '8', '\n', 'E', 'x', 'i', 't', '\n'});
  EXPECT_TRUE(ReadSystemIni(dir.File("System.ini"), &ini, keys));
  EXPECT_EQ(ini.m_nBpp, 8);
}

// A path that is too long is refused whole and the one before is kept, unlike an oversized
// default, which leaves the path empty. The different letters show which of the two is stored.
TEST(SystemIni, FreeStageFitsTheRecord) {
  cSystemIni ini;
  EXPECT_TRUE(ini.SetFreeStage(Repeat('p', kFreeStageMax)));
  EXPECT_EQ(ini.FreeStage().size(), size_t(kFreeStageMax));
  EXPECT_FALSE(ini.SetFreeStage(Repeat('q', kFreeStageMax + 1)));
  EXPECT_EQ(ini.FreeStage(), Repeat('p', kFreeStageMax));
}
