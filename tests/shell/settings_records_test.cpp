/*
 * Checks two small settings records, the boot choice and the window placement, both as bytes on
 * disk and as the decisions made from them. Each file is a run of little-endian 32-bit values:
 * 744, the member count, the members, then a 0. A load takes the whole file or nothing, so after a
 * failure the record still holds its earlier values. The window tests replace the screen metrics,
 * because loading a placement clamps it to the work area.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/log.h"
#include "os/messages.h"
#include "os/window_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "shell/boot_settings.h"
#include "shell/window_record.h"
#include "support/posted_close.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Screen metrics with a usable area of the given size, for one test.
class ScopedWorkArea {
 public:
  // The ui code is handed the address of metrics_, so this object has to outlive every use of the
  // metrics in the test.
  ScopedWorkArea(int width, int height) {
    metrics_.workArea = RECT{0, 0, width, height};
    metrics_.desktop = metrics_.workArea;
    ui::SetScreenMetricsForTests(&metrics_);
  }
  // Drops the pointer before metrics_ is destroyed. It sets null and not the previous override, so
  // an inner scope would also end an outer one.
  ~ScopedWorkArea() { ui::SetScreenMetricsForTests(nullptr); }

 private:
  ui::ScreenMetrics metrics_;
};

// Builds the expected bytes by shifts, so the result does not depend on the host's byte order: 744
// becomes E8 02 00 00 and -30 becomes E2 FF FF FF.
Bytes Le32(std::initializer_list<int32_t> values) {
  Bytes out;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * i)));
  return out;
}

}  // namespace

TEST(BootSettings, FileBytesAndDefaults) {
  kvtest::TempDir dir;
  cBootSettings boot;
  EXPECT_EQ(boot.m_nDrawMode, 1);
  EXPECT_EQ(boot.m_bDontAsk, 0);
  ASSERT_TRUE(boot.SaveFile(dir.File("Boot.dat")));
  const Bytes golden = {0xE8, 0x02, 0, 0, 0x02, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kvtest::ReadBytes(dir.File("Boot.dat")), golden);

  // Both values are the opposite of the defaults checked above, so a load that changed nothing
  // could not pass.
  kvtest::WriteBytes(dir.File("Choice.dat"), Le32({744, 2, 0, 1, 0}));
  cBootSettings loaded;
  ASSERT_TRUE(loaded.LoadSettings(dir.File("Choice.dat")));
  EXPECT_EQ(loaded.m_nDrawMode, 0);
  EXPECT_EQ(loaded.m_bDontAsk, 1);
}

TEST(BootSettings, UnreadableFileKeepsTheRecord) {
  kvtest::TempDir dir;
  cBootSettings boot;
  boot.m_nDrawMode = 0;
  EXPECT_FALSE(boot.LoadSettings(dir.File("missing.dat")));
  // Cut inside the flag: nothing of it is taken.
  Bytes cut = Le32({744, 2, 1, 1, 0});
  // 14 bytes hold the two header values, the whole mode and half of the flag. The mode in the file
  // is 1 and could be read, yet m_nDrawMode has to stay 0.
  cut.resize(14);
  kvtest::WriteBytes(dir.File("cut.dat"), cut);
  EXPECT_FALSE(boot.LoadSettings(dir.File("cut.dat")));
  EXPECT_EQ(boot.m_nDrawMode, 0);
  EXPECT_EQ(boot.m_bDontAsk, 0);
  // An older file with only the mode keeps the flag.
  kvtest::WriteBytes(dir.File("short.dat"), Le32({744, 1, 1, 0}));
  // Set to 1, unlike the default, to show that a member absent from the file is left alone and not
  // reset.
  boot.m_bDontAsk = 1;
  ASSERT_TRUE(boot.LoadSettings(dir.File("short.dat")));
  EXPECT_EQ(boot.m_nDrawMode, 1);
  EXPECT_EQ(boot.m_bDontAsk, 1);
}

// The player's own files: one member too many is no reason to close the
// game. The file is kept aside, the record keeps what it had.
class OwnFileScope {
 public:
  // The window gives a posted close somewhere to arrive, so that ClosePosted can tell whether one
  // was sent. The log goes into the temporary folder, where Log reads it back.
  OwnFileScope() {
    g_hWnd = os::CreateMessageWindow();
    CreateLogFile(dir.File("log.txt"));
  }
  // The exchange clears the global handle before the window is destroyed, so g_hWnd does not keep
  // a dead handle.
  ~OwnFileScope() { os::DestroyMessageWindow(g_hWnd.exchange(nullptr)); }
  bool ClosePosted() { return kvtest::DrainClosePosted(); }
  std::string Log() {
    const Bytes b = kvtest::ReadBytes(dir.File("log.txt"));
    return std::string(b.begin(), b.end());
  }
  kvtest::TempDir dir;
};

TEST(BootSettings, ASurplusMemberSetsTheFileAside) {
  OwnFileScope scope;
  // The count says 3 where the record has 2 members. The leading 1, 1 are well formed, but neither
  // is taken: the mode stays 0 and the flag stays 0.
  const Bytes bytes = Le32({744, 3, 1, 1, 7, 0});
  kvtest::WriteBytes(scope.dir.File("Boot.dat"), bytes);
  cBootSettings boot;
  boot.m_nDrawMode = 0;
  EXPECT_FALSE(boot.LoadSettings(scope.dir.File("Boot.dat")));
  EXPECT_FALSE(scope.ClosePosted());
  EXPECT_EQ(boot.m_nDrawMode, 0);
  EXPECT_EQ(boot.m_bDontAsk, 0);
  EXPECT_EQ(kvtest::ReadBytes(scope.dir.File("Boot.dat.damaged")), bytes);
  EXPECT_NE(scope.Log().find("Boot.dat : damaged"), std::string::npos) << scope.Log();
}

// The dialog is needed for a setting of 2 or 5 while the flag is 0. Settings 0, 1 and -1 count as
// already decided, whatever the dialog could add.
TEST(BootSettings, WhenToAskAndTheChoice) {
  struct Row {
    int32_t setting, dontAsk;
    bool ask;
  } rows[] = {{2, 0, true}, {5, 0, true}, {2, 1, false}, {1, 0, false}, {0, 0, false}, {-1, 0, false}};
  for (const Row& r : rows) {
    cBootSettings boot;
    boot.m_bDontAsk = r.dontAsk;
    EXPECT_EQ(BootDialogNeeded(r.setting, boot), r.ask) << r.setting << " " << r.dontAsk;
  }
  cBootSettings boot;
  // Exactly 1 selects Direct3D; the unexpected modes 2 and -1 fall to DirectDraw along with 0.
  for (int32_t mode : {1, 0, 2, -1}) {
    boot.m_nDrawMode = mode;
    EXPECT_EQ(Direct3DFromBoot(boot), mode == 1 ? 1 : 0) << mode;
  }
}

TEST(WindowRecord, FileBytes) {
  kvtest::TempDir dir;
  cWindowRecord record;
  record.Set(-30, 50, 800, 600, 1);
  ASSERT_TRUE(record.SaveFile(dir.File("Window.dat")));
  EXPECT_EQ(kvtest::ReadBytes(dir.File("Window.dat")), Le32({744, 5, -30, 50, 800, 600, 1, 0}));
}

// The allowed range is 0 to the work area's width or height, both ends included, and it ignores
// the window's size: x 5000 becomes 1280, and 1280 itself is kept. The INT32_MIN and INT32_MAX row
// covers the extremes, and odd sizes such as -7 pass through unchanged.
TEST(WindowRecord, LoadClampsThePositionToTheScreen) {
  ScopedWorkArea area(1280, 720);
  struct Row {
    int32_t x, y, w, h;
    int32_t wantX, wantY;
  } rows[] = {
      {-30, 10, 640, 480, 0, 10},           {5000, 10, 640, 480, 1280, 10}, {10, -5, 640, 480, 10, 0},
      {10, 9999, 640, 480, 10, 720},        {1280, 720, 1, 2, 1280, 720},   {0, 0, -7, 99999, 0, 0},
      {INT32_MIN, INT32_MAX, 0, 0, 0, 720},
  };
  kvtest::TempDir dir;
  for (const Row& r : rows) {
    kvtest::WriteBytes(dir.File("Window.dat"), Le32({744, 5, r.x, r.y, r.w, r.h, 1, 0}));
    cWindowRecord record;
    ASSERT_TRUE(record.LoadPlacement(dir.File("Window.dat")));
    EXPECT_EQ(record.m_nX, r.wantX) << r.x;
    EXPECT_EQ(record.m_nY, r.wantY) << r.y;
    EXPECT_EQ(record.m_nWidth, r.w);  // the size is never clamped
    EXPECT_EQ(record.m_nHeight, r.h);
    EXPECT_EQ(record.m_bMaximised, 1);
  }
}

TEST(WindowRecord, UnreadableFileKeepsTheRecord) {
  kvtest::TempDir dir;
  cWindowRecord record;
  record.Set(1, 2, 3, 4, 0);
  EXPECT_FALSE(record.LoadPlacement(dir.File("missing.dat")));
  Bytes cut = Le32({744, 5, 100, 200, 300, 400, 1, 0});
  // 20 bytes end right after the width, so x, y and width are complete and only the later members
  // are gone. Still none of the three is taken.
  cut.resize(20);
  kvtest::WriteBytes(dir.File("cut.dat"), cut);
  EXPECT_FALSE(record.LoadPlacement(dir.File("cut.dat")));
  EXPECT_EQ(record.m_nX, 1);
  EXPECT_EQ(record.m_nY, 2);
  EXPECT_EQ(record.m_nWidth, 3);
  EXPECT_EQ(record.m_nHeight, 4);
}

TEST(WindowRecord, ASurplusMemberSetsTheFileAside) {
  OwnFileScope scope;
  const Bytes bytes = Le32({744, 6, 100, 200, 300, 400, 1, 9, 0});
  kvtest::WriteBytes(scope.dir.File("Window.dat"), bytes);
  cWindowRecord record;
  record.Set(1, 2, 3, 4, 0);
  EXPECT_FALSE(record.LoadPlacement(scope.dir.File("Window.dat")));
  EXPECT_FALSE(scope.ClosePosted());
  EXPECT_EQ(record.m_nX, 1);
  EXPECT_EQ(record.m_nWidth, 3);
  EXPECT_EQ(kvtest::ReadBytes(scope.dir.File("Window.dat.damaged")), bytes);
  // The file is moved and not copied, so the next start finds no Window.dat instead of meeting the
  // same damage again.
  EXPECT_FALSE(std::filesystem::exists(scope.dir.File("Window.dat")));
}

// A move needs a loaded record and a window mode other than 0; a resize also needs mode 2 with
// Direct3D. The first two rows use the maximised record on purpose, to show that its flag is
// ignored when nothing is restored.
TEST(WindowRecord, RestoreRules) {
  cWindowRecord record;
  record.Set(40, 50, 800, 600, 0);
  cWindowRecord maximised;
  maximised.Set(40, 50, 800, 600, 1);
  struct Row {
    const char* label;
    bool loaded;
    int32_t windowMode;
    int useD3D;
    const cWindowRecord* rec;
    bool move, resize;
    int show;
  } rows[] = {
      {"full screen: nothing", true, 0, 1, &maximised, false, false, SW_SHOWNORMAL},
      {"no file: nothing", false, 2, 1, &maximised, false, false, SW_SHOWNORMAL},
      {"DD window: position only", true, 1, 0, &record, true, false, SW_SHOWNORMAL},
      {"DD WindowMode 2: position only", true, 2, 0, &record, true, false, SW_SHOWNORMAL},
      {"D3D fixed window: position only", true, 1, 1, &record, true, false, SW_SHOWNORMAL},
      {"D3D resizable: position and size", true, 2, 1, &record, true, true, SW_SHOWNORMAL},
      {"maximised", true, 1, 0, &maximised, true, false, SW_SHOWMAXIMIZED},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const cWindowRestore d = DecideWindowRestore(r.loaded, r.windowMode, r.useD3D, *r.rec, SW_SHOWNORMAL);
    EXPECT_EQ(d.bMove, r.move);
    EXPECT_EQ(d.bResize, r.resize);
    EXPECT_EQ(d.nShowCommand, r.show);
    // Coordinates and sizes are compared only when their flag is set, as they carry no promise
    // otherwise.
    if (d.bMove) {
      EXPECT_EQ(d.nX, 40);
      EXPECT_EQ(d.nY, 50);
    }
    if (d.bResize) {
      EXPECT_EQ(d.nWidth, 800);
      EXPECT_EQ(d.nHeight, 600);
    }
  }
}

TEST(WindowRecord, SaveRules) {
  EXPECT_TRUE(ShouldSaveWindowPlacement(1, 1, false));
  EXPECT_TRUE(ShouldSaveWindowPlacement(2, 1, false));
  EXPECT_FALSE(ShouldSaveWindowPlacement(0, 1, false));  // full screen
  EXPECT_FALSE(ShouldSaveWindowPlacement(1, 0, false));  // start-up not finished
  EXPECT_FALSE(ShouldSaveWindowPlacement(1, 1, true));   // minimised keeps the old file
}

TEST(WindowRecord, SaveAndRestoreThroughTheWindowObject) {
  kvtest::TempDir dir;
  // Neither SaveWindowPlacement nor RestoreWindowPlacement takes a path; the file lands in
  // user_data under the current directory, so the test moves there and creates that folder first.
  kvtest::ScopedChdir cd(dir.path());
  ScopedWorkArea area(1280, 720);
  std::filesystem::create_directory(dir.File("user_data"));
  const std::string file = dir.File("user_data/Window.dat");
  // The record is global to the process; it is copied here and put back at the end so that other
  // tests do not see this placement.
  const cWindowRecord saved = g_WindowRecord;

  cWindow window;
  window.m_nLeft = 70;
  window.m_nTop = -20;
  window.m_nClientWidth = 800;
  window.m_nClientHeight = 600;
  EXPECT_FALSE(SaveWindowPlacement(window, 0, 1));  // full screen writes nothing
  EXPECT_FALSE(SaveWindowPlacement(window, 1, 0));
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(SaveWindowPlacement(window, 2, 1));
  // The top of -20 is written as it is. Clamping belongs to loading, which is why the restored
  // windows below start at 0.
  EXPECT_EQ(kvtest::ReadBytes(file), Le32({744, 5, 70, -20, 800, 600, 0, 0}));

  // Restored at y 0; the size only for the resizable Direct3D window.
  for (int useD3D : {0, 1}) {
    // A fresh window with another size shows whether the saved 800 x 600 was applied or the 640 x
    // 480 was kept.
    cWindow again;
    again.m_nClientWidth = 640;
    again.m_nClientHeight = 480;
    EXPECT_EQ(RestoreWindowPlacement(again, 2, useD3D, SW_SHOWNORMAL), SW_SHOWNORMAL);
    EXPECT_EQ(again.m_nLeft, 70);
    EXPECT_EQ(again.m_nTop, 0);
    EXPECT_EQ(again.m_nClientWidth, useD3D ? 800 : 640);
    EXPECT_EQ(again.m_nClientHeight, useD3D ? 600 : 480);
  }
  cWindow fullScreen;
  fullScreen.m_nLeft = 5;
  RestoreWindowPlacement(fullScreen, 0, 1, SW_SHOWNORMAL);
  EXPECT_EQ(fullScreen.m_nLeft, 5);
  g_WindowRecord = saved;
}
