/*
 * Checks the helpers for stored paths, which use backslashes and Shift-JIS names, in their
 * fixed-buffer and string forms. The first tests handle text alone. Those built on PathsInDir run
 * inside a temporary directory made the current one, because absolute and relative forms depend on
 * it and the search for numbered files looks at the disk. Several checks put a marker in the
 * output first, to see whether a call that returns false leaves it alone.
 */
#include "core/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "support/temp_dir.h"

namespace {

// Copies the text into a writable buffer because StripDirectory edits in place. The copy is
// unchecked, so inputs must fit in kPathBufferSize with their terminator.
std::string Strip(const char* in) {
  char buf[kPathBufferSize];
  std::strcpy(buf, in);
  StripDirectory(buf);
  return buf;
}

TEST(Paths, StripDirectoryCutsOnlyAtRealSeparators) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"data\\stg4\\a.stg4_001", "a.stg4_001"},
      {"a.txt", "a.txt"},
      {"data\\", ""},
      {"a/b.txt", "a/b.txt"},  // a slash does not separate
      // "ソ" is 83 5C: its trail byte is no separator.
      {"dir\\\x83\x5C.bmp", "\x83\x5C.bmp"},
      {"\x83\x5C\\x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Strip(c.in), c.out) << c.in;
}

TEST(Paths, ExtensionsWorkOnTheLastDotOfTheWholePath) {
  char buf[kPathBufferSize];
  // The last dot belongs to the directory here, so all that follows it goes, file name included:
  // old.dir\file becomes old.txt. A null extension, as in the next case, drops the dot too.
  EXPECT_TRUE(ChangeExtension(buf, "old.dir\\file", "txt"));
  EXPECT_STREQ(buf, "old.txt");
  EXPECT_TRUE(ChangeExtension(buf, "a.stg4_003", nullptr));
  EXPECT_STREQ(buf, "a");
  // With no dot the call returns false but still copies the name into the buffer, unlike
  // GetExtension below, which leaves the buffer as it was.
  EXPECT_FALSE(ChangeExtension(buf, "nodot", "txt"));
  EXPECT_STREQ(buf, "nodot");

  EXPECT_TRUE(GetExtension(buf, "a.b.c"));
  EXPECT_STREQ(buf, "c");
  EXPECT_TRUE(GetExtension(buf, "ends."));
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "kept");
  EXPECT_FALSE(GetExtension(buf, "none"));
  EXPECT_STREQ(buf, "kept");

  std::string s = "x\\y.z.w";
  EXPECT_TRUE(StripExtensionStr(s));
  EXPECT_EQ(s, "x\\y.z");
  s = "plain";
  EXPECT_FALSE(StripExtensionStr(s));
  EXPECT_EQ(s, "plain");

  // The two numbers are written next to each other after an underscore and before the extension,
  // so 1 and 2 give _12.
  EXPECT_TRUE(MakeNumberedName(buf, "save.rpl4_744", 1, 2));
  EXPECT_STREQ(buf, "save_12.rpl4_744");
  EXPECT_FALSE(MakeNumberedName(buf, "save", 1, 2));
}

TEST(Paths, BufferFormsRefuseResultsLongerThanTheBuffer) {
  char buf[kPathBufferSize];
  std::string longName(255, 'a');
  std::strcpy(buf, "kept");
  EXPECT_FALSE(MakeNumberedName(buf, (longName + ".ext").c_str(), 1, 2));  // 262 bytes
  EXPECT_STREQ(buf, "kept");
  // 255 characters are kept and ".longer" adds 7, again 262: the length of the result counts, not
  // that of the old extension.
  EXPECT_FALSE(ChangeExtension(buf, (longName + ".a").c_str(), "longer"));
  EXPECT_STREQ(buf, "kept");
}

class PathsInDir : public ::testing::Test {
 protected:
  // Must be declared before the directory change, which reads its path. Members are destroyed in
  // reverse order, so the change is undone before the directory object goes.
  kvtest::TempDir dir_;
  kvtest::ScopedChdir cd_{dir_.path()};
  std::string Stored(const std::string& linuxPath) {
    std::string s = linuxPath;
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }
};

TEST_F(PathsInDir, AbsoluteAndRelativeFormsRoundTrip) {
  // The temporary path may contain symbolic links, while the system reports the working directory
  // with links resolved; realpath makes the two comparable. It allocates the result, hence the
  // free.
  char* real = realpath(dir_.path().c_str(), nullptr);
  std::string cwd = Stored(real);
  free(real);
  char buf[kPathBufferSize];
  // The single dot vanishes and stg4 is cancelled by the ".." after it, which leaves data\a.txt
  // under the working directory.
  std::strcpy(buf, "data\\.\\stg4\\..\\a.txt");
  ASSERT_TRUE(MakeAbsolutePath(buf));
  EXPECT_EQ(std::string(buf), cwd + "\\data\\a.txt");
  ASSERT_TRUE(MakeRelativePath(buf));
  EXPECT_STREQ(buf, ".\\data\\a.txt");
  EXPECT_TRUE(MakeRelativePath(buf));  // already relative
  EXPECT_STREQ(buf, ".\\data\\a.txt");

  // The file does not exist: the path is worked out from its text alone. One ".." leaves the
  // current directory and the rest follows.
  std::string sibling = cwd.substr(0, cwd.rfind('\\')) + "\\other\\b.txt";
  ASSERT_TRUE(MakeRelativePathStr(sibling));
  EXPECT_EQ(sibling, "..\\other\\b.txt");

  std::string drive = "C:\\game\\x.txt";
  // A drive letter shares no root with the working directory, so no relative form exists and the
  // string stays as it is. The absolute form accepts the same path as absolute already.
  EXPECT_FALSE(MakeRelativePathStr(drive));
  EXPECT_EQ(drive, "C:\\game\\x.txt");
  EXPECT_TRUE(MakeAbsolutePathStr(drive));
  EXPECT_EQ(drive, "C:\\game\\x.txt");
}

// An absolute path made relative component by component: separators of
// either kind and in runs count as one, a name matches the directory's but
// for ASCII case, and a 0x5C that is the trail byte of a double-byte
// character stays inside its name.
TEST_F(PathsInDir, RelativePathsFollowTheComponentsOfBoth) {
  char* real = realpath(dir_.path().c_str(), nullptr);
  const std::string cwd = Stored(real);
  free(real);
  const std::string parent = cwd.substr(0, cwd.rfind('\\'));
  std::string upper = cwd;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string root;  // one ".." for each of the directory's components
  // An absolute path has one separator before each component, so \tmp\x yields ..\.. with two
  // steps up.
  for (char c : cwd)
    if (c == '\\') root += root.empty() ? ".." : "\\..";
  struct Case {
    const char* what;
    std::string path;
    std::string relative;
  };
  const Case cases[] = {
      {"inside", cwd + "\\a\\b.txt", ".\\a\\b.txt"},
      {"the directory itself", cwd, "."},
      {"the directory with a separator after it", cwd + "\\", "."},
      {"runs of separators", cwd + "\\\\a\\\\b", ".\\a\\b"},
      {"slashes", cwd + "/a/b", ".\\a\\b"},
      {"other case", upper + "\\x", ".\\x"},
      {"a sibling", parent + "\\other\\b.txt", "..\\other\\b.txt"},
      {"the parent", parent, ".."},
      {"a trail byte 0x5C", parent + "\\\x83\x5C\\c", "..\\\x83\x5C\\c"},
      {"the root", "\\", root},
      {"from the root", "\\zz\\y", root + "\\zz\\y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, since the call rewrites its argument and the table is const.
    std::string path = c.path;
    ASSERT_TRUE(MakeRelativePathStr(path));
    EXPECT_EQ(path, c.relative);
  }
}

TEST_F(PathsInDir, FindLatestNumberedFilePicksTheHighestThatExists) {
  mkdir("data", 0777);
  // The highest number is neither the first nor the last file written, so picking by age or by
  // creation order would fail.
  for (const char* n : {"data/stage.stg4_001", "data/stage.stg4_017", "data/stage.stg4_010"})
    kvtest::WriteBytes(n, {1});
  std::string found = "untouched";
  // The number in the given name, 003, has no file and does not matter: it is replaced by the
  // highest one found.
  ASSERT_TRUE(FindLatestNumberedFileStr(found, "data\\stage.stg4_003", "stg4"));
  EXPECT_EQ(found, "data\\stage.stg4_017");

  char buf[kPathBufferSize];
  mkdir("data/only.rpl4_000", 0777);  // a folder counts as well
  ASSERT_TRUE(FindLatestNumberedFile(buf, "data\\only.rpl4_5", "rpl4"));
  EXPECT_STREQ(buf, "data\\only.rpl4_000");

  found = "untouched";
  EXPECT_FALSE(FindLatestNumberedFileStr(found, "data\\none.stg4_001", "stg4"));
  EXPECT_EQ(found, "untouched");
  // Made on a case-insensitive system: the stored name's case may differ.
  ASSERT_TRUE(FindLatestNumberedFileStr(found, "DATA\\Stage.STG4", "stg4"));
  // Directory and stem keep the caller's spelling, while the extension is taken from the last
  // argument, so STG4 becomes stg4_017.
  EXPECT_EQ(found, "DATA\\Stage.stg4_017");
}

}  // namespace
