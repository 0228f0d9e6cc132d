// Loading a stage for play: which file, which files are refused and how, the
// hero check, the copy kept for restarts, and the wait on the loader.
#include "project/stage_load.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "core/log.h"
#include "core/str_format.h"
#include "os/file_system.h"
#include "stage_fixtures.h"

namespace stage_test {
namespace {

class StageLoadTest : public StageTest {
 protected:
  // A playable stage written as the editor writes it.
  void WriteStage(const std::string& name, int32_t width = 20) {
    auto s = std::make_unique<cStageData>();
    MakePlayableStage(*s, width);
    ASSERT_TRUE(s->SaveFile(name));
  }
  std::string Damaged(const std::string& path) {
    return FormatUnbounded("ステージファイル %s が破損しています！", path.c_str());
  }
  std::string NotRead(const std::string& path) {
    return FormatUnbounded("ステージファイル %s の読み込みに失敗しました！", path.c_str());
  }
  static size_t OpenDescriptors() {
    std::error_code ec;
    auto entries = std::filesystem::directory_iterator("/proc/self/fd", ec);
    return ec ? 0 : static_cast<size_t>(std::distance(entries, std::filesystem::directory_iterator()));
  }
};

TEST_F(StageLoadTest, TheNewestNumberedFileIsLoaded) {
  WriteStage("a.stg4_001", 21);
  WriteStage("a.stg4_010", 30);
  ASSERT_EQ(LoadStageForPlay("a.stg4", 1, &g_StageDataCopy), 1);
  EXPECT_EQ(g_StageData.m_nWidth, 30);
  EXPECT_EQ(g_StageData.g_StagePath, "a.stg4_010");
  EXPECT_EQ(g_StageData.m_bUseNewest, 1);
  EXPECT_EQ(g_StageData.m_bLoaded, 1);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StageLoadTest, NoNumberedFileGivesNothingAndNoBox) {
  WriteStage("b.stg4");  // the plain name is not a numbered file
  EXPECT_EQ(LoadStageForPlay("b.stg4", 1, &g_StageDataCopy), 0);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_FALSE(ClosePosted());
}

TEST_F(StageLoadTest, AnAbsoluteNameIsKeptRelative) {
  WriteStage("c.stg4_001");
  ASSERT_EQ(LoadStageForPlay(File("c.stg4_001"), 0, nullptr), 1);
  EXPECT_EQ(g_StageData.g_StagePath, ".\\c.stg4_001");
}

TEST_F(StageLoadTest, TheTrailerIsTestedFromVersion174) {
  struct Case {
    int32_t version;
    uint32_t trailer;
    int result;
  };
  const Case cases[] = {
      {173, 42, 1},
      {174, 42, 0},
      {744, 42, 0},
      {744, kStageTrailer, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << " " << c.trailer);
    m_Boxes.Clear();
    auto s = std::make_unique<cStageData>();
    MakePlayableStage(*s);
    RawStageOptions options;
    options.trailerValue = c.trailer;
    ASSERT_TRUE(WriteRawStage("t.stg4_001", c.version, *s, options));
    EXPECT_EQ(LoadStageForPlay("t.stg4_001", 0, &g_StageDataCopy), c.result);
    if (c.result) {
      EXPECT_TRUE(BoxTexts().empty());
      EXPECT_FALSE(ClosePosted());
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{Damaged("t.stg4_001")});
      EXPECT_TRUE(ClosePosted());
    }
  }
}

// A file up to kStageWholeReadBytes is read whole by the caller and checked
// in memory, a larger one checked through its head and its last word and
// read by the loader: each gives the same answer and leaves the same file
// version, whole, with a wrong trailer, cut short, or of a version before the
// trailer was tested.
TEST_F(StageLoadTest, SmallAndLargeFilesAreCheckedAlike) {
  struct Case {
    const char* what;
    int32_t version;
    uint32_t trailer;
    size_t cut;  // bytes taken off the end
    int result;
  };
  const Case cases[] = {
      {"whole", 744, kStageTrailer, 0, 1},
      {"a wrong trailer", 744, 42, 0, 0},
      {"cut short", 744, kStageTrailer, 3, 0},
      {"before the trailer was tested", 173, 42, 0, 1},
  };
  // 20,000 placed blocks come to some 1.2 MB.
  for (size_t blocks : {size_t{20}, size_t{20000}}) {
    auto s = std::make_unique<cStageData>();
    MakePlayableStage(*s);
    s->m_BlockPlacements.resize(blocks, s->m_BlockPlacements.back());
    for (const Case& c : cases) {
      RawStageOptions options;
      options.trailerValue = c.trailer;
      ASSERT_TRUE(WriteRawStage("w.stg4_001", c.version, *s, options));
      Bytes bytes = kvtest::ReadBytes("w.stg4_001");
      bytes.resize(bytes.size() - c.cut);
      kvtest::WriteBytes("w.stg4_001", bytes);
      SCOPED_TRACE(testing::Message() << c.what << ", " << bytes.size() << " bytes");
      ASSERT_EQ(bytes.size() > kStageWholeReadBytes, blocks > 20);
      m_Boxes.Clear();
      g_FileVersion = 0;
      EXPECT_EQ(LoadStageForPlay("w.stg4_001", 0, &g_StageDataCopy), c.result);
      EXPECT_EQ(g_FileVersion, static_cast<uint32_t>(c.version));
      if (c.result) {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(g_StageData.m_BlockPlacements.size(), blocks);
      } else {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Damaged("w.stg4_001")});
      }
    }
  }
}

// The bytes the caller reads are kept from load to load: each load reads its
// own file, smaller or larger than the last, whether the last one loaded,
// was damaged, or was too large to be read that way.
TEST_F(StageLoadTest, TheBytesKeptBetweenLoadsHoldOnlyTheFileRead) {
  struct Case {
    const char* what;
    size_t blocks;
    int32_t width;
    bool damaged;
  };
  const Case cases[] = {
      {"small", 20, 21, false},           {"larger", 4000, 22, false},
      {"smaller again", 10, 23, false},   {"damaged", 3000, 24, true},
      {"small after it", 5, 25, false},   {"too large to be read whole", 20000, 26, false},
      {"small once more", 30, 27, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Boxes.Clear();
    auto s = std::make_unique<cStageData>();
    MakePlayableStage(*s, c.width);
    s->m_BlockPlacements.resize(c.blocks, s->m_BlockPlacements.back());
    RawStageOptions options;
    if (c.damaged) options.trailerValue = 42;
    ASSERT_TRUE(WriteRawStage("k.stg4_001", 744, *s, options));
    EXPECT_EQ(LoadStageForPlay("k.stg4_001", 0, &g_StageDataCopy), c.damaged ? 0 : 1);
    if (c.damaged) {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{Damaged("k.stg4_001")});
      continue;
    }
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(g_StageData.m_nWidth, c.width);
    EXPECT_EQ(g_StageDataCopy.m_nWidth, c.width);
    EXPECT_EQ(g_StageData.m_BlockPlacements.size(), c.blocks);
  }
}

// Files too short to hold a version and a trailer, and old files cut short
// (no trailer to catch it), are damaged: never played half read.
TEST_F(StageLoadTest, ShortAndTruncatedFilesAreDamaged) {
  auto s = std::make_unique<cStageData>();
  MakePlayableStage(*s);
  ASSERT_TRUE(WriteRawStage("old.stg4_001", 172, *s));
  Bytes old = kvtest::ReadBytes("old.stg4_001");
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"three bytes", {0xE8, 0x02, 0x00}},
      {"seven bytes", {0xE8, 0x02, 0x00, 0x00, 0x15, 0xCD, 0x5B}},
      {"version and trailer only", {0xE8, 0x02, 0x00, 0x00, 0x15, 0xCD, 0x5B, 0x07}},
      {"version 172 cut short", Bytes(old.begin(), old.end() - 3)},
      {"version 172 cut inside the placements", Bytes(old.begin(), old.begin() + 1300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Boxes.Clear();
    kvtest::WriteBytes("d.stg4_001", c.bytes);
    EXPECT_EQ(LoadStageForPlay("d.stg4_001", 0, &g_StageDataCopy), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Damaged("d.stg4_001")});
    EXPECT_TRUE(ClosePosted());
  }
  m_Boxes.Clear();
  kvtest::WriteBytes("whole.stg4_001", old);
  EXPECT_EQ(LoadStageForPlay("whole.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_TRUE(BoxTexts().empty());
}

// A stage read from a stream with no file under it (as the fuzz targets feed
// their input) is checked as the same bytes in a file are, and leaves the
// caller the same file version.
TEST_F(StageLoadTest, AStageHeldInMemoryIsCheckedAsTheSameFileIs) {
  auto s = std::make_unique<cStageData>();
  MakePlayableStage(*s);
  RawStageOptions badTrailer;
  badTrailer.trailerValue = 42;
  ASSERT_TRUE(WriteRawStage("good.stg4_001", 744, *s));
  ASSERT_TRUE(WriteRawStage("bad.stg4_001", 744, *s, badTrailer));
  ASSERT_TRUE(WriteRawStage("old.stg4_001", 173, *s, badTrailer));
  const Bytes good = kvtest::ReadBytes("good.stg4_001");
  struct Case {
    const char* what;
    Bytes bytes;
    int result;
    uint32_t version;  // the caller's file version after the load
  };
  const Case cases[] = {
      {"whole", good, 1, 744},
      {"a wrong trailer", kvtest::ReadBytes("bad.stg4_001"), 0, 744},
      {"before the trailer was tested", kvtest::ReadBytes("old.stg4_001"), 1, 173},
      {"seven bytes", Bytes(good.begin(), good.begin() + 7), 0, 0},
      {"cut short", Bytes(good.begin(), good.end() - 3), 0, 744},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool memory : {false, true}) {
      SCOPED_TRACE(memory ? "in memory" : "in a file");
      m_Boxes.Clear();
      g_FileVersion = 0;
      if (memory) {
        std::remove("m.stg4_001");
        os::SetMemoryFileContents("m.stg4_001", std::string(c.bytes.begin(), c.bytes.end()));
      } else {
        kvtest::WriteBytes("m.stg4_001", c.bytes);
      }
      EXPECT_EQ(LoadStageForPlay("m.stg4_001", 0, &g_StageDataCopy), c.result);
      os::SetMemoryFileContents("", "");
      EXPECT_EQ(g_FileVersion, c.version);
      if (c.result)
        EXPECT_TRUE(BoxTexts().empty());
      else
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Damaged("m.stg4_001")});
    }
  }
}

// The file under a name may change between loads; each load checks and reads
// the file there at the time. A damaged one after a good load is refused
// before the read: what the good load left stays, and the caller's file
// version is the damaged file's.
TEST_F(StageLoadTest, EachLoadReadsTheFileThereAtTheTime) {
  auto s = std::make_unique<cStageData>();
  MakePlayableStage(*s, 33);
  RawStageOptions badTrailer;
  badTrailer.trailerValue = 42;
  ASSERT_TRUE(WriteRawStage("bad.stg4_001", 744, *s, badTrailer));
  const Bytes damaged = kvtest::ReadBytes("bad.stg4_001");

  WriteStage("r.stg4_001", 21);
  ASSERT_EQ(LoadStageForPlay("r.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(g_StageData.m_nWidth, 21);

  WriteStage("r.stg4_001", 33);
  ASSERT_EQ(LoadStageForPlay("r.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(g_StageData.m_nWidth, 33);
  EXPECT_EQ(g_StageDataCopy.m_nWidth, 33);

  g_FileVersion = 0;
  kvtest::WriteBytes("r.stg4_001", damaged);
  EXPECT_EQ(LoadStageForPlay("r.stg4_001", 0, &g_StageDataCopy), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Damaged("r.stg4_001")});
  EXPECT_EQ(g_FileVersion, 744u);
  EXPECT_EQ(g_StageData.m_bLoaded, 1);
  EXPECT_EQ(g_StageData.m_nWidth, 33);
  EXPECT_EQ(g_StageDataCopy.m_nWidth, 33);

  m_Boxes.Clear();
  WriteStage("r.stg4_001", 40);
  ASSERT_EQ(LoadStageForPlay("r.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(g_StageData.m_nWidth, 40);
  EXPECT_TRUE(BoxTexts().empty());

  // Gone between loads: not read, and the last load's stage is not taken
  // for it.
  std::remove("r.stg4_001");
  EXPECT_EQ(LoadStageForPlay("r.stg4_001", 0, &g_StageDataCopy), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{NotRead("r.stg4_001")});
  EXPECT_EQ(g_StageData.m_bLoaded, 0);
}

TEST_F(StageLoadTest, AMissingFileIsReportedAsNotRead) {
  EXPECT_EQ(LoadStageForPlay("none.stg4_001", 0, &g_StageDataCopy), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{NotRead("none.stg4_001")});
  EXPECT_FALSE(ClosePosted());
}

TEST_F(StageLoadTest, AStageWithoutAHeroIsNotPlayed) {
  struct Case {
    const char* what;
    std::vector<std::pair<int8_t, int16_t>> charas;  // role, picture index
  };
  const Case cases[] = {
      {"no characters", {}},
      {"a hero without a picture", {{0, 0}}},
      {"only other roles", {{1, 1}, {2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Boxes.Clear();
    auto s = std::make_unique<cStageData>();
    MakePlayableStage(*s);
    s->m_CharaPlacements.clear();
    for (auto [role, index] : c.charas) s->m_CharaPlacements.push_back(Chara(role, index));
    ASSERT_TRUE(s->SaveFile("n.stg4_001"));
    EXPECT_EQ(LoadStageForPlay("n.stg4_001", 0, &g_StageDataCopy), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"主人公が配置されていないのでプレイできません！"});
    EXPECT_TRUE(ClosePosted());
  }
}

TEST_F(StageLoadTest, TheCopyHoldsTheSettingsWithoutLists) {
  auto s = std::make_unique<cStageData>();
  MakePlayableStage(*s, 25);
  s->m_strText = "stage text";
  s->m_nTimeLimit = 90;
  s->m_ResultTotals = {0, 1, 0, 1, 0};
  s->m_OffscreenRules[0].Set(1, 0, 0, 1, 2, 0, 0, 4);
  s->m_Backgrounds.emplace_back();
  s->m_Backgrounds.back().m_strPicture = "back.bmp";
  s->m_Strings.resize(2);
  s->m_Strings[1].m_strText = "text 2";
  ASSERT_TRUE(s->SaveFile("a.stg4_001"));
  WriteStage("b.stg4_001", 40);

  ASSERT_EQ(LoadStageForPlay("a.stg4_001", 0, &g_StageDataCopy), 1);
  cStageData& copy = g_StageDataCopy;
  EXPECT_EQ(copy.m_nWidth, 25);
  EXPECT_EQ(copy.m_nTimeLimit, 90);
  EXPECT_EQ(copy.m_strText, "stage text");
  EXPECT_EQ(copy.m_nSubSteps, 10);
  EXPECT_EQ(copy.m_ResultTotals, (std::vector<int32_t>{0, 1, 0, 1, 0}));
  EXPECT_EQ(copy.m_OffscreenRules[0].m_nMarginBottom, 4);
  ASSERT_EQ(copy.m_Backgrounds.size(), 2u);
  EXPECT_EQ(copy.m_Backgrounds[1].m_strPicture, "back.bmp");
  ASSERT_EQ(copy.m_Strings.size(), 2u);
  EXPECT_EQ(copy.m_Strings[1].m_strText, "text 2");
  EXPECT_TRUE(copy.m_BlockPalette.empty());
  EXPECT_TRUE(copy.m_CharaPalette.empty());
  EXPECT_TRUE(copy.m_ItemPalette.empty());
  EXPECT_TRUE(copy.m_BlockPlacements.empty());
  EXPECT_TRUE(copy.m_CharaPlacements.empty());
  EXPECT_TRUE(copy.m_ItemPlacements.empty());
  EXPECT_EQ(g_StageData.m_BlockPlacements.size(), 20u);

  // Play changes the stage; the copy keeps it as loaded.
  g_StageData.m_nTimeLimit = 1;
  g_StageData.m_Backgrounds[1].m_strPicture = "other.bmp";
  g_StageData.m_OffscreenRules[0].m_nMarginBottom = 9;
  EXPECT_EQ(copy.m_nTimeLimit, 90);
  EXPECT_EQ(copy.m_Backgrounds[1].m_strPicture, "back.bmp");
  EXPECT_EQ(copy.m_OffscreenRules[0].m_nMarginBottom, 4);

  ASSERT_EQ(LoadStageForPlay("b.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(copy.m_nWidth, 40);
  EXPECT_EQ(copy.m_Backgrounds.size(), 1u);
  EXPECT_TRUE(copy.m_Strings.empty());

  // A failed load leaves the copy alone.
  EXPECT_EQ(LoadStageForPlay("missing.stg4_001", 0, &g_StageDataCopy), 0);
  EXPECT_EQ(copy.m_nWidth, 40);
}

TEST_F(StageLoadTest, ALoaderThatCannotStartIsANotReadFile) {
  WriteStage("s.stg4_001");
  const size_t open = OpenDescriptors();
  os::BeginShutdown();  // no thread starts from here on
  EXPECT_EQ(LoadStageForPlay("s.stg4_001", 0, &g_StageDataCopy), 0);
  EXPECT_EQ(g_StageData.m_bLoaded, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{NotRead("s.stg4_001")});
  // The file checked for the loader is not left open.
  EXPECT_EQ(OpenDescriptors(), open);
  os::ResetMessagingForTests();
}

// Messages that arrive while the loader runs are served by the caller.
TEST_F(StageLoadTest, TheCallerServesItsMessagesWhileWaiting) {
  static int served;
  served = 0;
  os::SetWindowProc(m_hWnd, [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 7) ++served;
    return 0;
  });
  WriteStage("m.stg4_001");
  ASSERT_TRUE(PostMessage(m_hWnd, WM_USER + 7, 0, 0));
  ASSERT_EQ(LoadStageForPlay("m.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(served, 1);
  // Nothing of the loader's is left behind in the caller's queue.
  MSG left;
  EXPECT_FALSE(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE));
}

// A message served during the wait that asks for another load is refused,
// and the load under way reads the file it was asked for.
TEST_F(StageLoadTest, ALoadAskedForDuringALoadIsRefused) {
  static int nested;
  nested = -1;
  os::SetWindowProc(m_hWnd, [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 8) nested = LoadStageForPlay("b.stg4_001", 0, &g_StageDataCopy);
    return 0;
  });
  WriteStage("a.stg4_001", 25);
  WriteStage("b.stg4_001", 40);
  ASSERT_TRUE(PostMessage(m_hWnd, WM_USER + 8, 0, 0));
  ASSERT_EQ(LoadStageForPlay("a.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(g_StageData.g_StagePath, "a.stg4_001");
  EXPECT_EQ(g_StageData.m_nWidth, 25);
  EXPECT_EQ(g_StageDataCopy.m_nWidth, 25);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(LoadStageForPlay("b.stg4_001", 0, &g_StageDataCopy), 1);
}

// A quit ends the wait and the loader (which stops between its steps, so it
// is never given up on), and stays set for the caller's own loop.
TEST_F(StageLoadTest, AQuitEndsTheLoadAndStaysSet) {
  WriteStage("q.stg4_001");
  g_DebugLog.bOpenedOnce = 0;  // the trace file is made by its first line
  SetDebugLog(1, File("trace.txt"));
  PostQuitMessage(0);
  EXPECT_EQ(LoadStageForPlay("q.stg4_001", 0, &g_StageDataCopy), 0);
  SetDebugLog(0, "");
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(thStageLoad.m_hThread, nullptr);
  EXPECT_EQ(cThread::CountAbandoned(), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  std::ifstream trace(File("trace.txt"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("msg.message == WM_QUIT"), std::string::npos);
}

// One loader thread serves load after load, whichever thread asks; ended with
// no load under way (as the close ends it) or by a quit, the next load starts
// another. Each load leaves nothing in its caller's queue.
TEST_F(StageLoadTest, TheLoaderServesEveryLoadUntilItIsEnded) {
  WriteStage("a.stg4_001", 21);
  WriteStage("b.stg4_001", 40);
  auto nothingQueued = [] {
    MSG left;
    return !PeekMessage(&left, nullptr, 0, 0, PM_REMOVE);
  };
  ASSERT_EQ(LoadStageForPlay("a.stg4_001", 0, &g_StageDataCopy), 1);
  const DWORD loader = thStageLoad.RunningThreadId();
  EXPECT_NE(loader, 0u);
  ASSERT_EQ(LoadStageForPlay("b.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(g_StageData.m_nWidth, 40);
  EXPECT_EQ(thStageLoad.RunningThreadId(), loader);
  EXPECT_TRUE(nothingQueued());

  int otherResult = -1;
  bool otherQueueEmpty = false;
  std::thread other([&] {
    otherResult = LoadStageForPlay("a.stg4_001", 0, &g_StageDataCopy);
    otherQueueEmpty = nothingQueued();
  });
  other.join();
  EXPECT_EQ(otherResult, 1);
  EXPECT_TRUE(otherQueueEmpty);
  EXPECT_EQ(g_StageData.m_nWidth, 21);
  EXPECT_EQ(thStageLoad.RunningThreadId(), loader);
  EXPECT_TRUE(nothingQueued());

  // Ended while it waits for a load.
  thStageLoad.Exit();
  EXPECT_EQ(thStageLoad.m_hThread, nullptr);
  EXPECT_EQ(cThread::CountAbandoned(), 0);
  ASSERT_EQ(LoadStageForPlay("b.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(g_StageData.m_nWidth, 40);
  EXPECT_NE(thStageLoad.RunningThreadId(), 0u);

  // Ended by a quit that cancelled the load.
  PostQuitMessage(0);
  EXPECT_EQ(LoadStageForPlay("a.stg4_001", 0, &g_StageDataCopy), 0);
  EXPECT_EQ(thStageLoad.m_hThread, nullptr);
  os::ResetMessagingForTests();
  ASSERT_EQ(LoadStageForPlay("a.stg4_001", 0, &g_StageDataCopy), 1);
  EXPECT_EQ(g_StageData.m_nWidth, 21);
  EXPECT_EQ(g_StageDataCopy.m_nWidth, 21);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_TRUE(nothingQueued());
}

}  // namespace
}  // namespace stage_test
