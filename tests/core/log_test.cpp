/*
 * Writes lines through the main log and the trace log into temporary folders and compares the
 * exact text read back, line ends included. The log target is shared by the whole process, so each
 * test first points it at a file of its own with CreateLogFile or SetDebugLog. The box test also
 * installs a hook, which copies the log at the moment the box would appear.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "os/messages.h"
#include "os/window_queue.h"
#include "support/temp_dir.h"

namespace {

std::string ReadText(const std::string& path) {
  auto b = kvtest::ReadBytes(path);
  return std::string(b.begin(), b.end());
}

std::string g_BoxText;
std::string g_LogAtBox;
void RecordBox(const std::string& text) {
  g_BoxText = text;
  // Reading the file inside the hook fixes what was on disk at that moment; a read after
  // LogPrintfBox returned could not prove the order.
  g_LogAtBox = ReadText(g_szLogPath);
}

TEST(Log, CreateTruncatesAndLinesEndInCrLf) {
  kvtest::TempDir dir;
  kvtest::WriteBytes(dir.File("Report_Game.txt"), {'o', 'l', 'd'});
  ASSERT_TRUE(CreateLogFile(dir.File("Report_Game.txt")));
  EXPECT_EQ(ReadText(dir.File("Report_Game.txt")), "");
  EXPECT_TRUE(LogPrintf("App : ver %s", "744"));
  // Empty text still makes a line, which is the lone CR LF in the middle of the expected text; a
  // bare LF inside a text becomes CR LF too.
  EXPECT_TRUE(LogPrintf("%s", ""));
  EXPECT_TRUE(LogPrintf("two\nlines"));
  EXPECT_EQ(ReadText(dir.File("Report_Game.txt")), "App : ver 744\r\n\r\ntwo\r\nlines\r\n");
}

TEST(Log, MissingLogLosesTheLine) {
  kvtest::TempDir dir;
  ASSERT_TRUE(CreateLogFile(dir.File("r.txt")));
  std::remove(dir.File("r.txt").c_str());
  EXPECT_FALSE(LogPrintf("lost"));
  // Creating a log does not make missing parent folders.
  EXPECT_FALSE(CreateLogFile(dir.File("no/such/dir.txt")));
}

// The main log is opened once and kept: a line is one write, not a path
// looked up again, so a change of folder after a relative start does not
// lose the lines (looked up again, the relative name would name nothing).
TEST(Log, TheMainLogIsKeptOpenAcrossAChangeOfFolder) {
  kvtest::TempDir dir;
  std::filesystem::create_directory(dir.File("elsewhere"));
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(CreateLogFile("Report_Game.txt"));
  EXPECT_TRUE(LogPrintf("first"));
  std::filesystem::current_path(dir.File("elsewhere"));
  EXPECT_TRUE(LogPrintf("second"));
  // The old folder is restored before the temporary one goes away, so later relative paths do not
  // start from a deleted folder.
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadText(dir.File("Report_Game.txt")), "first\r\nsecond\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere/Report_Game.txt")));
}

TEST(Log, TraceLogTruncatesOnceThenAppendsAndCloseAlwaysPosts) {
  kvtest::TempDir dir;
  kvtest::WriteBytes(dir.File("trace.txt"), {'o', 'l', 'd'});
  SetDebugLog(1, dir.File("trace.txt"));
  DebugLogLine("first");
  DebugLogPrintf("second %d", 2);
  EXPECT_EQ(ReadText(dir.File("trace.txt")), "first\r\nsecond 2\r\n");
  SetDebugLog(0, dir.File("trace.txt"));
  DebugLogLine("ignored");
  EXPECT_EQ(ReadText(dir.File("trace.txt")), "first\r\nsecond 2\r\n");
  HWND w = os::CreateMessageWindow();
  // The trace was switched off above, yet the window must still get its WM_CLOSE.
  DebugLogPrintfAndClose(w, "fatal");
  MSG m;
  ASSERT_TRUE(PeekWindowMessage(w, &m));
  EXPECT_EQ(m.message, WM_CLOSE);
  os::DestroyMessageWindow(w);
}

TEST(Log, BoxLineIsOnDiskBeforeTheBoxAndPercentSignsStay) {
  kvtest::TempDir dir;
  ASSERT_TRUE(CreateLogFile(dir.File("r.txt")));
  SetLogErrorBoxHook(&RecordBox);
  // The percent sign comes in as an argument; using the finished text as a format again would
  // misread "% d".
  EXPECT_TRUE(LogPrintfBox("%s", "100% done"));
  SetLogErrorBoxHook(nullptr);
  EXPECT_EQ(g_BoxText, "100% done");
  EXPECT_EQ(g_LogAtBox, "100% done\r\n");
}

TEST(Log, LinesFromSeveralThreadsDoNotInterleave) {
  kvtest::TempDir dir;
  ASSERT_TRUE(CreateLogFile(dir.File("r.txt")));
  std::vector<std::thread> threads;
  // The thread number is captured by value, since the loop changes t while the threads run.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) LogPrintf("thread %d line %d ----------------------------", t, i);
    });
  for (auto& th : threads) th.join();
  std::string text = ReadText(dir.File("r.txt"));
  int lines = 0;
  size_t pos = 0;
  while ((pos = text.find("\r\n", pos)) != std::string::npos) {
    ++lines;
    // Stepping over the two bytes just found keeps the search from finding the same line end
    // again; 4 threads with 50 lines each give 200.
    pos += 2;
  }
  EXPECT_EQ(lines, 200);
  EXPECT_EQ(text.size() % 1, 0u);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // A line broken into by another thread would leave a piece that does not start with the 7
    // characters of "thread ".
    EXPECT_EQ(text.compare(start, 7, "thread "), 0);
    start = end + 2;
  }
}

}  // namespace
