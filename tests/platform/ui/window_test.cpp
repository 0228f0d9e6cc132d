/*
 * Checks window geometry, mouse edges and message handling on cWindow objects, for the most part
 * without any window handle. UiTest supplies the fixed numbers behind the expected values: a 1024
 * x 768 work area, a caption of 18, a dialog frame of 3 and a thick frame of 4. The geometry tests
 * call SetLayout first, since placing and centring work from the outer size it computes.
 */
#include <gtest/gtest.h>

#include "platform/input/input_source.h"
#include "ui_test_support.h"

namespace {

using uitest::UiTest;

class WindowTest : public UiTest {};

// The four sizes are what the style adds on each side of the client area.
struct FrameCase {
  const char* name;
  LONG style;
  int menu;
  int left, right, top, bottom;
};

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, and only both bits give a caption. For 640 x
// 480 that makes 646 x 504: 3 on each side, 21 on top and 3 below.
TEST_F(WindowTest, FrameSizesFollowTheStyle) {
  const FrameCase cases[] = {
      {"plain popup", WS_POPUP, 0, 0, 0, 0, 0},
      {"caption (border and dialog frame)", WS_POPUP | WS_CAPTION, 0, 3, 3, 18 + 3, 3},
      {"a dialog frame alone has no caption", WS_DLGFRAME, 0, 3, 3, 3, 3},
      {"a border alone adds nothing", WS_BORDER, 0, 0, 0, 0, 0},
      {"thick frame wins over the dialog frame", WS_CAPTION | WS_THICKFRAME, 0, 4, 4, 18 + 4, 4},
      {"menu bar", WS_POPUP, 1, 0, 0, 19, 0},
  };
  for (const FrameCase& c : cases) {
    cWindow w;
    // The two size limits are given for the client area. With a caption the least width becomes
    // 100 + 6 = 106 and the greatest height 600 + 24 = 624.
    w.SetLayout(640, 480, 100, 100, 800, 600, c.style, c.menu);
    EXPECT_EQ(w.m_nFrameLeft, c.left) << c.name;
    EXPECT_EQ(w.m_nFrameRight, c.right) << c.name;
    EXPECT_EQ(w.m_nFrameTop, c.top) << c.name;
    EXPECT_EQ(w.m_nFrameBottom, c.bottom) << c.name;
    EXPECT_EQ(w.m_nWindowWidth, 640 + c.left + c.right) << c.name;
    EXPECT_EQ(w.m_nWindowHeight, 480 + c.top + c.bottom) << c.name;
    MINMAXINFO mm;
    w.FillMinMaxInfo(&mm);
    EXPECT_EQ(mm.ptMinTrackSize.x, 100 + c.left + c.right) << c.name;
    EXPECT_EQ(mm.ptMaxTrackSize.y, 600 + c.top + c.bottom) << c.name;
  }
}

// A stored coordinate of -1000 means that none was saved.
struct PlaceCase {
  const char* name;
  int storedLeft, storedTop;
  int wantLeft, wantTop;
};

TEST_F(WindowTest, PlaceRelativeClampsToTheWorkArea) {
  // Client 200x100 with a caption: the window is 206x124.
  const PlaceCase cases[] = {
      {"inside", 100, 200, 100, 200},
      {"left of the screen and far below", -10, 5000, 0, 768 - 124 - 1},
      {"right edge on the work area's edge", 1024 - 206, 10, 1024 - 206 - 1, 10},
      {"no stored left", -1000, 50, 7, 9},
      {"no stored top", 50, -1000, 7, 9},
  };
  for (const PlaceCase& c : cases) {
    cWindow w;
    w.SetLayout(200, 100, 0, 0, 640, 480, WS_POPUP | WS_CAPTION, 0);
    // The values to be kept when there is no stored place. One missing coordinate is enough to
    // ignore both.
    w.m_nLeft = 7;
    w.m_nTop = 9;
    w.m_nPlaceLeft = c.storedLeft;
    w.m_nPlaceTop = c.storedTop;
    w.PlaceRelative();
    EXPECT_EQ(w.m_nLeft, c.wantLeft) << c.name;
    EXPECT_EQ(w.m_nTop, c.wantTop) << c.name;
    // The far edges stop one pixel short of the work area: a top of 643 plus a height of 124 ends
    // at 767.
    EXPECT_LT(w.m_nTop + w.m_nWindowHeight, 768) << c.name;
  }
}

TEST_F(WindowTest, PlaceRelativeCentresOnAnotherWindow) {
  cWindow main;
  main.SetLayout(640, 480, 100, 100, 640, 480, 0, 0);
  main.m_nLeft = 100;
  main.m_nTop = 100;
  cWindow w;
  w.SetLayout(200, 100, 0, 0, 640, 480, 0, 0);
  // Style 0 adds no frame, so the centre of the other window is (420, 340) and half of 200 x 100
  // is taken off: (320, 290).
  w.m_pCenterOn = &main;
  w.m_bCenter = 1;
  w.PlaceRelative();
  EXPECT_EQ(w.m_nLeft, 100 + 320 - 100);
  EXPECT_EQ(w.m_nTop, 100 + 240 - 50);
  // Without the centring flag: the other window's origin.
  w.m_bCenter = 0;
  w.PlaceRelative();
  EXPECT_EQ(w.m_nLeft, 100);
  EXPECT_EQ(w.m_nTop, 100);
}

// Odd sizes leave a half pixel that is cut off: 383 / 2 gives 191 and 287 / 2 gives 143.
TEST_F(WindowTest, CenterOnScreenUsesIntegerHalves) {
  cWindow w;
  w.SetLayout(641, 481, 0, 0, 800, 600, 0, 0);
  w.CenterOnScreen();
  EXPECT_EQ(w.m_nLeft, (1024 - 641) / 2);
  EXPECT_EQ(w.m_nTop, (768 - 481) / 2);
}

// The latch belongs to all cMouseState objects, so whichever samples first takes the press edge.
// UiTest::SetUp resets it, otherwise a press from an earlier test could hide this one.
TEST_F(WindowTest, MouseEdgesShareOneLatch) {
  input::ScriptedInputSource keys;
  input::ScopedInputSource scoped(&keys);
  cMouseState a, b;
  keys.SetKey(VK_LBUTTON, true);
  a.Update(7);
  b.Update(7);
  EXPECT_TRUE(a.bLeft);
  EXPECT_TRUE(a.bLeftPressed);
  EXPECT_FALSE(b.bLeftPressed) << "the second sample of the same press finds the latch set";
  a.Update(7);
  EXPECT_FALSE(a.bLeftPressed) << "a held button has no press edge";
  keys.SetKey(VK_LBUTTON, false);
  a.Update(7);
  EXPECT_TRUE(a.bLeftReleased);
  EXPECT_FALSE(a.bLeftPressed);
  a.Update(7);
  EXPECT_FALSE(a.bLeftReleased);
  keys.SetKey(VK_LBUTTON, true);
  a.Update(7);
  EXPECT_TRUE(a.bLeftPressed) << "the release cleared the latch";
}

TEST_F(WindowTest, UpdateMouseOutsideTheClientAreaIsRefusedUnlessForced) {
  cWindow w;
  w.SetLayout(100, 100, 0, 0, 640, 480, 0, 0);
  // Only x is outside the 100 x 100 client area, which is enough for a refusal. When forced, the
  // position is stored as it is and not clamped.
  POINT at{150, 20};
  ui::SetCursorPosForTests(&at);
  EXPECT_FALSE(w.UpdateMouse(false, 7));
  EXPECT_TRUE(w.UpdateMouse(true, 7));
  EXPECT_EQ(w.m_Mouse.x, 150);
  EXPECT_EQ(w.m_Mouse.y, 20);
}

// Command 1 sends command 2 from inside its own handler. Starting inner at -1 shows that the
// nested call really ran and returned 0.
class CommandProbe : public cWindow {
 public:
  int commands = 0;
  LRESULT inner = -1;
  void OnCommand(WPARAM wParam, LPARAM) override {
    ++commands;
    if (LOWORD(wParam) == 1) inner = HandleMessage(m_hWnd, WM_COMMAND, 2, 0);
  }
};

TEST_F(WindowTest, ACommandSentWhileOneIsHandledIsDropped) {
  CommandProbe w;
  EXPECT_EQ(w.HandleMessage(nullptr, WM_COMMAND, 1, 0), 1);
  EXPECT_EQ(w.commands, 1);
  EXPECT_EQ(w.inner, 0);
  // The lock is released afterwards, and other messages never take it.
  EXPECT_EQ(w.HandleMessage(nullptr, WM_MOVE, 0, 0), 1);
  // Command 3 sends nothing further, so a count of 2 proves that the lock was free again.
  EXPECT_EQ(w.HandleMessage(nullptr, WM_COMMAND, 3, 0), 1);
  EXPECT_EQ(w.commands, 2);
}

TEST_F(WindowTest, UnhandledMessagesReturnZeroAndDestroyClearsTheHandle) {
  cWindow w;
  HWND h = os::CreateMessageWindow();
  EXPECT_EQ(w.HandleMessage(h, WM_KEYDOWN, 'A', 0), 0);
  // Even a message that is not handled leaves its window handle in m_hWnd.
  EXPECT_EQ(w.m_hWnd, h);
  EXPECT_EQ(w.HandleMessage(h, WM_DESTROY, 0, 0), 1);
  EXPECT_EQ(w.m_hWnd, nullptr);
  // WM_DESTROY only made the object forget the handle, so the test still has to destroy it.
  os::DestroyMessageWindow(h);
}

}  // namespace
