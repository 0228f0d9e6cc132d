// The start-up system report: the lines of given facts, exactly as the
// stored logs have them, and the real report of this machine in the main
// log on both back ends, headless.
#include "platform/report/system_report.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/soft/hardware.h"
#include "support/temp_dir.h"

namespace {

// The fraction of each figure shows how it is cut down: the clock is given in hertz and printed as
// whole MHz with the rest dropped (2400.7 gives 2400), totals keep three decimals, and free
// amounts are whole MB padded to three places, hence the two extra spaces before 7.
TEST(SystemReportLines, FormatsAsTheStoredLogs) {
  cSystemFacts f;
  f.osName = "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 x86_64 PID 0 Build 0";
  std::strcpy(f.cpu.vendor, "GenuineIntel");
  std::strcpy(f.cpu.brand, "Example CPU");
  f.cpu.clock = 2400.7e6;
  f.memTotal = 1536.0 * 1024 * 1024;
  f.memFree = 512.4 * 1024 * 1024;
  f.virTotal = 2048.0 * 1024 * 1024;
  f.virFree = 7.0 * 1024 * 1024;
  f.diskFree = CapDiskFreeBytes(3ull << 30);  // 3 GB shows as the 2048 MB cap
  const std::vector<std::string> want = {
      "OS : Debian GNU/Linux 12 (bookworm) Linux 6.1.0 x86_64 PID 0 Build 0",
      "CPU : GenuineIntel Example CPU 2400",
      "Mem Total : 1536.000MB",
      "Mem Free : 512MB",
      "Vir Total : 2048.000MB",
      "Vir Free :   7MB",
      "HD Free : 2048MB",
      "SoundFont : (none)",
  };
  EXPECT_EQ(SystemReportLines(f), want);
  // The largest value a signed 32-bit number holds comes back unchanged, and so does a small one;
  // the 3 GB above exceeds it and is cut.
  EXPECT_EQ(CapDiskFreeBytes(2147483647ull), 2147483647u);
  EXPECT_EQ(CapDiskFreeBytes(1000), 1000u);
}

// The reported version must lie from 6.0 up to, but not including, 7.0.
TEST(SystemReportLines, OsVersionPassesTheCallersChecks) {
  EXPECT_TRUE(IsOSAtLeast(6, 0));
  EXPECT_TRUE(IsOSAtLeast(5, 1));
  EXPECT_FALSE(IsOSAtLeast(7, 0));
  EXPECT_EQ(GetDDIVersion(), 99999);
}

class SystemReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hardware object is shared through Get(), so it is reset before each test makes a device
    // on it.
    soft::Hardware::Get().Reset();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_TRUE(CreateLogFile(dir.File("Report_Game.txt")));
  }
  void TearDown() override {
    // The log path is global; clearing it turns logging off, so later tests don't write to this
    // test's file.
    g_szLogPath.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Reads raw bytes, so the CR LF pairs stay visible to the checks.
  std::string Log() const {
    auto b = kvtest::ReadBytes(dir.File("Report_Game.txt"));
    return std::string(b.begin(), b.end());
  }
  // Every text appears, in this order, each at the start of a line.
  static void ExpectInOrder(const std::string& log, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
      // Searching for CR LF plus the text ties it to a line start, but can't match the log's first
      // line; the caller compares that one itself.
      size_t found = log.find("\r\n" + t, at);
      ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << t << "\n" << log;
      // Skips only the CR LF just matched: the next text must then start on a later line, and this
      // line's own ending is still there to be found.
      at = found + 2;
    }
  }
  kvtest::TempDir dir;
};

TEST_F(SystemReportTest, SectionsOfBothReportsInTheLog) {
  struct Case {
    int d3d, bpp, windowed;
    std::vector<std::string> device;
  };
  const Case cases[] = {
      {1,
       32,
       1,
       {"Mode : Window", "Bpp : 32", "SDL ", "TextureMem : ", "---デバイス0", "Destination : dummy",
        "VRAM : 256 MB", "Driver : ", "DDI : 99999", "TextureMaxSize : (4096,4096)",
        "TextureMaxBlend : (8,1)", "D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD", "D3DCAPS2_DYNAMICTEXTURES",
        "DirectDraw : ○", "Direct3D : ", "AGP : ×"}},
      {0, 16, 0, {"Mode : Fullscreen", "Bpp : 16", "VRAM Total : 256.000MB", "VRAM Free : ", "RR : 60"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d3d ? "Direct3D" : "DirectDraw");
    // A new log for each case, so the "App" line is again the first one.
    ASSERT_TRUE(CreateLogFile(dir.File("Report_Game.txt")));
    ASSERT_TRUE(LogPrintf("App : ver %s", "744"));
    ASSERT_TRUE(WriteSystemReport());
    ASSERT_TRUE(DDInit(c.d3d, nullptr, 640, 480, c.bpp, 0, c.windowed, 1, 60, 0, nullptr, nullptr, 0));
    // The display report is written between DDInit and DDUnInit, while the device it describes
    // exists.
    EXPECT_TRUE(WriteDisplayReport(1, "ＭＳ ゴシック"));
    DDUnInit();
    std::vector<std::string> want = {"OS : ",        "CPU : ",      "Mem Total : ", "Mem Free : ",
                                     "Vir Total : ", "Vir Free : ", "HD Free : ",   "SoundFont : "};
    // The device's own texts belong between the system lines and the closing lines that both back
    // ends share.
    want.insert(want.end(), c.device.begin(), c.device.end());
    for (const char* t :
         {"Video : dummy", "Renderer : ", "Display : ", "Audio : ", "Font : ＭＳ ゴシック -> "})
      want.push_back(t);
    std::string log = Log();
    // 15 is the length of the first line: 13 characters plus CR LF.
    EXPECT_EQ(log.compare(0, 15, "App : ver 744\r\n"), 0) << log;
    ExpectInOrder(log, want);
    // Every line ends with CR LF.
    for (size_t i = 0; i < log.size(); ++i) {
      if (log[i] == '\n') {
        EXPECT_TRUE(i > 0 && log[i - 1] == '\r') << "bare line feed at " << i;
      }
    }
  }
}

TEST_F(SystemReportTest, NothingWithoutALog) {
  g_szLogPath.clear();
  EXPECT_FALSE(WriteSystemReport());
  EXPECT_FALSE(WriteDisplayReport(1));
}

}  // namespace
