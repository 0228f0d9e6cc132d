// The menu cursor's grid and list moves, its stack, and the menu input of a
// frame (direction repeat and the one-shot buttons) from scripted keys.
#include "shell/menus/menu_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "os/messages.h"
#include "os/window_queue.h"
#include "platform/input/input_source.h"
#include "platform/input/key_config.h"
#include "platform/input/virtual_keys.h"
#include "support/posted_close.h"

namespace {

// Bits of one direction word, so a case can press two directions at once.
constexpr uint16_t L = kDirLeft, R = kDirRight, U = kDirUp, D = kDirDown;

// Stepping off one end goes to the other, and a position outside the grid is brought to an end,
// not taken modulo the count: row 5 of a two-row menu becomes row 0, where a modulo would give 1.
TEST(MenuCursorTest, GridMovesWrapOnce) {
  struct Case {
    const char* name;
    int column, row;
    uint16_t dir;
    int columns, rows;
    int wantColumn, wantRow;
  };
  const Case cases[] = {
      {"up on the first of three rows", 0, 0, U, 1, 3, 0, 2},
      {"down on the last row", 0, 2, D, 1, 3, 0, 0},
      {"down in the middle", 0, 1, D, 1, 3, 0, 2},
      {"up wins over down", 0, 1, U | D, 1, 3, 0, 0},
      {"left wins over right, with a column wrap", 0, 0, L | R, 4, 1, 3, 0},
      {"right on the last column", 3, 0, R, 4, 1, 0, 0},
      {"a remembered row beyond the menu comes to the first", 0, 5, 0, 1, 2, 0, 0},
      {"a row far below the menu wraps to the last only", 0, -7, 0, 1, 3, 0, 2},
      {"both axes at once", 1, 1, L | D, 3, 3, 0, 2},
  };
  for (const Case& c : cases) {
    cCursor cursor;
    cursor.m_pCur->m_nColumn = c.column;
    cursor.m_pCur->m_nRow = c.row;
    // The start position, the step per column and row, then the size of the grid. Column 3 lies at
    // 192 + 100 * 3 = 492 and row 2 at 240 + 32 * 2 = 304.
    cursor.MoveGrid(c.dir, 192, 240, 100, 32, c.columns, c.rows);
    EXPECT_EQ(cursor.m_pCur->m_nColumn, c.wantColumn) << c.name;
    EXPECT_EQ(cursor.m_pCur->m_nRow, c.wantRow) << c.name;
    EXPECT_EQ(cursor.m_pCur->m_nX, 192 + 100 * c.wantColumn) << c.name;
    EXPECT_EQ(cursor.m_pCur->m_nY, 240 + 32 * c.wantRow) << c.name;
  }
}

// The call has to return before it writes anything: the entry is column 1, row 2, x 3, y 4, and a
// position worked out from start 0 and step 10 would replace the 3 and 4.
TEST(MenuCursorTest, GridWithANegativeCountDoesNothing) {
  cCursor cursor;
  *cursor.m_pCur = {1, 2, 3, 4};
  cursor.MoveGrid(D, 0, 0, 10, 10, -1, 3);
  cursor.MoveGrid(D, 0, 0, 10, 10, 1, -1);
  EXPECT_EQ(cursor.m_pCur->m_nRow, 2);
  EXPECT_EQ(cursor.m_pCur->m_nX, 3);
  EXPECT_EQ(cursor.m_pCur->m_nY, 4);
}

// A page moves by one less than the visible rows, so one row stays in view: with 10 visible, index
// 20 and top 18 go back to 11 and 9. The top stops at 99 - 10 = 89, so index 85 with top 80 moves
// by 9 to 94 and 89. If the top cannot move, the index goes to the end of the list.
TEST(MenuCursorTest, ListMovesScrollAndPage) {
  struct Case {
    const char* name;
    int index, top;
    uint16_t dir;
    int visible, count;
    int wantIndex, wantTop;
  };
  const Case cases[] = {
      {"page forward from the first page", 0, 0, R, 10, 99, 9, 9},
      {"page forward from the last page", 90, 89, R, 10, 99, 98, 89},
      {"page forward near the end stops at the last page", 85, 80, R, 10, 99, 94, 89},
      {"page back on the first page", 5, 0, L, 10, 99, 0, 0},
      {"page back", 20, 18, L, 10, 99, 11, 9},
      {"down from the last visible row scrolls by one", 9, 0, D, 10, 99, 10, 1},
      {"down inside the page", 3, 0, D, 10, 99, 4, 0},
      {"up at the first row stays", 0, 0, U, 10, 99, 0, 0},
      {"up at the top row scrolls back", 12, 12, U, 10, 99, 11, 11},
      {"down at the very end stays", 98, 89, D, 10, 99, 98, 89},
      {"a short list keeps its top", 4, 0, D, 10, 5, 4, 0},
      {"a short list pages to its end", 1, 0, R, 10, 5, 4, 0},
  };
  for (const Case& c : cases) {
    cCursor cursor;
    cursor.m_pCur->m_nRow = c.index;
    // MoveList changes the top through this variable; the cursor entry holds the index alone.
    int32_t top = c.top;
    // The 1 after the direction puts the index on the row, and the last 1 allows paging with left
    // and right.
    cursor.MoveList(c.dir, 1, top, 160, 16, 152, c.visible, c.count, 1);
    EXPECT_EQ(cursor.m_pCur->m_nRow, c.wantIndex) << c.name;
    EXPECT_EQ(top, c.wantTop) << c.name;
    // The position follows the place within the page: index 10 with top 1 is at 160 + 16 * 9 =
    // 304.
    EXPECT_EQ(cursor.m_pCur->m_nY, 160 + 16 * (c.wantIndex - c.wantTop)) << c.name;
    EXPECT_EQ(cursor.m_pCur->m_nX, 152) << c.name;
  }
}

// With 0 after the direction the index is the column, x moves by 40 for each item, and y stays at
// 300. The final 0 turns paging off, so right leaves column 3 as it is.
TEST(MenuCursorTest, ListWithoutPagingIgnoresLeftAndRightAndCanRunOnColumns) {
  cCursor cursor;
  int32_t top = 0;
  cursor.m_pCur->m_nColumn = 3;
  cursor.MoveList(R, 0, top, 100, 40, 300, 5, 20, 0);
  EXPECT_EQ(cursor.m_pCur->m_nColumn, 3);
  cursor.MoveList(D, 0, top, 100, 40, 300, 5, 20, 0);
  EXPECT_EQ(cursor.m_pCur->m_nColumn, 4);
  EXPECT_EQ(cursor.m_pCur->m_nRow, 0) << "the row is not the list's index";
  EXPECT_EQ(cursor.m_pCur->m_nX, 100 + 40 * 4);
  EXPECT_EQ(cursor.m_pCur->m_nY, 300);
}

// The mode of Pop decides what the remaining entry holds: 0 clears it, 1 leaves the parent's
// values, 2 takes over the child's.
TEST(MenuCursorTest, PushAndPopKeepTheParentEntry) {
  // All eight numbers differ, so a field taken from the wrong entry shows.
  const cCursorEntry parent = {1, 2, 30, 40}, child = {5, 6, 70, 80};
  struct Case {
    int mode;
    cCursorEntry want;
  };
  const Case cases[] = {{0, {}}, {1, parent}, {2, child}};
  for (const Case& c : cases) {
    cCursor cursor;
    *cursor.m_pCur = parent;
    cursor.Push(1);
    // Stops here if the push failed, as m_pPrev is read below.
    ASSERT_EQ(cursor.m_Stack.size(), 2u);
    EXPECT_EQ(cursor.m_pCur->m_nRow, 2) << "a copy of the selected entry";
    ASSERT_NE(cursor.m_pPrev, nullptr);
    EXPECT_EQ(cursor.m_pPrev->m_nY, 40) << "the held sign's position";
    *cursor.m_pCur = child;
    cursor.Pop(c.mode);
    ASSERT_EQ(cursor.m_Stack.size(), 1u);
    EXPECT_EQ(cursor.m_pPrev, nullptr);
    // The current pointer must go back to the first element, as the one it pointed to has been
    // removed.
    EXPECT_EQ(cursor.m_pCur, &cursor.m_Stack[0]);
    EXPECT_EQ(cursor.m_pCur->m_nColumn, c.want.m_nColumn) << "mode " << c.mode;
    EXPECT_EQ(cursor.m_pCur->m_nRow, c.want.m_nRow) << "mode " << c.mode;
    EXPECT_EQ(cursor.m_pCur->m_nX, c.want.m_nX) << "mode " << c.mode;
    EXPECT_EQ(cursor.m_pCur->m_nY, c.want.m_nY) << "mode " << c.mode;
  }
}

// Mode 0 clears the parent on a deeper stack, but with a single entry there is nothing to return
// to and its values stay.
TEST(MenuCursorTest, PopOnOneEntryAndResetAfterDeepPushes) {
  cCursor cursor;
  *cursor.m_pCur = {1, 2, 3, 4};
  cursor.Pop(0);
  EXPECT_EQ(cursor.m_pCur->m_nRow, 2) << "one entry: nothing happens";
  cursor.Push(0);
  EXPECT_EQ(cursor.m_pCur->m_nRow, 0) << "a zeroed entry";
  // Pointers stay on the vector's elements however far it grows.
  for (int i = 0; i < 40; ++i) cursor.Push(1);
  // The stack now has 42 entries. Growing a vector can move its elements, so both pointers have to
  // be set anew on a push.
  EXPECT_EQ(cursor.m_pCur, &cursor.m_Stack.back());
  EXPECT_EQ(cursor.m_pPrev, &cursor.m_Stack[cursor.m_Stack.size() - 2]);
  // Drops the whole stack at once, leaving one zeroed entry and no previous one.
  cursor.Reset();
  ASSERT_EQ(cursor.m_Stack.size(), 1u);
  EXPECT_EQ(cursor.m_pCur, &cursor.m_Stack[0]);
  EXPECT_EQ(cursor.m_pCur->m_nRow, 0);
  EXPECT_EQ(cursor.m_pCur->m_nX, 0);
  EXPECT_EQ(cursor.m_pPrev, nullptr);
}

// Menu input polled from scripted keys, one frame per call, as the scene
// manager polls record 0.
class MenuInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key configuration is global, so it is set here and not taken as an earlier test left it.
    g_KeyConfig.bEnable = 0;
    input_.SetKeyRepeat(kMenuRepeatDelay, kMenuRepeatInterval);
  }
  // The frames (from 0) on which the menu sees `want` in the word chosen.
  template <class Hold>
  std::vector<int> Frames(int frames, uint16_t latchMask, bool buttons, uint16_t want, Hold hold) {
    // Each frame sets the keys, polls them, then applies the latch, and the words are read after
    // that. Frame numbers start at 0 in each call, but input_ and keys_ keep their state, so a key
    // held at the end of one call is still held in the next. A want of 0 matches every frame.
    std::vector<int> seen;
    for (int f = 0; f < frames; ++f) {
      hold(f);
      input_.PollDefault(0, 2, 0);
      TakeMenuInput(input_, latchMask);
      if (((buttons ? input_.m_wButtons : input_.m_wDirection) & want) == want) seen.push_back(f);
    }
    return seen;
  }
  input::ScriptedInputSource keys_;
  // Declared after keys_, so it is destroyed first and the source it points to outlives it.
  input::ScopedInputSource scope_{&keys_};
  cInputState input_;
};

TEST_F(MenuInputTest, AHeldDirectionRepeatsAfterTheDelayThenEveryInterval) {
  // The first repeat comes 18 frames after the press and the next ones 6 apart. The key is up from
  // frame 37, so the last three frames end the press before the second call.
  auto seen = Frames(40, kMenuLatchPlain, false, D, [&](int f) { keys_.SetKey(VK_DOWN, f < 37); });
  EXPECT_EQ(seen, (std::vector<int>{0, 18, 24, 30, 36}));
  // A new press counts at once again.
  seen = Frames(3, kMenuLatchPlain, false, D, [&](int) { keys_.SetKey(VK_DOWN, true); });
  EXPECT_EQ(seen, (std::vector<int>{0}));
}

TEST_F(MenuInputTest, HeldDecideCountsOnceUntilEveryLatchedButtonIsReleased) {
  // Z held for 10 frames, released for 2, pressed again.
  auto seen = Frames(15, kMenuLatchPlain, true, kMenuButtonDecide,
                     [&](int f) { keys_.SetKey('Z', f < 10 || f >= 12); });
  EXPECT_EQ(seen, (std::vector<int>{0, 12}));
}

TEST_F(MenuInputTest, RankingButtonsAreLatchedOnlyWhereTheSceneAsksForThem) {
  auto held = [&](int) { keys_.SetKey('C', true); };
  EXPECT_EQ(Frames(3, kMenuLatchRanking, true, kMenuButtonRankingView, held).size(), 1u);
  // The release takes effect through a polled frame, so one frame runs with no key down; without
  // it the latch would still be set. Its result is not used.
  keys_.ReleaseAllKeys();
  Frames(1, kMenuLatchRanking, true, 0, [](int) {});
  EXPECT_EQ(Frames(3, kMenuLatchPlain, true, kMenuButtonRankingView, held).size(), 3u)
      << "outside the mask a held button counts every frame";
}

// A step of -1 means the scene has not been entered. The first frame runs enter and goes on to
// step 0 in the same frame, so three frames give one enter and three steps.
TEST(MenuFrameTest, EnterRunsOnTheFirstFrameOnlyThenTheSelectedStep) {
  cInputState input;
  int32_t step = -1;
  int enters = 0;
  std::vector<int32_t> steps;
  for (int f = 0; f < 3; ++f) {
    RunMenuFrame(
        input, kMenuLatchPlain, step, [&] { ++enters; }, [&](int32_t s) { steps.push_back(s); });
    // Changed after the second frame has run, so the third is the first to see it.
    if (f == 1) step = 2;
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(steps, (std::vector<int32_t>{0, 0, 2}));

  int32_t next = 0, subStep = 5;
  // The last two arguments are the next scene and the step to take; the sub-step goes back to 0,
  // so the new step starts at its beginning.
  LeaveMenuStep(next, step, subStep, 5, 3);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(step, 3);
  EXPECT_EQ(subStep, 0);
}

// Number 0 is silence and is asked for even if 0 is already playing; another number is asked for
// when it differs. The playing number is updated through the reference.
TEST(MenuFrameTest, MusicIsAskedForOnlyWhenItChangesOrIsSilence) {
  struct Case {
    int32_t number, playing;
    bool want;
    int32_t wantPlaying;
  };
  const Case cases[] = {{3, 3, false, 3}, {3, 1, true, 3}, {0, 0, true, 0}, {0, 2, true, 0}, {2, 0, true, 2}};
  for (const Case& c : cases) {
    int32_t playing = c.playing;
    EXPECT_EQ(TakeMenuMusic(c.number, playing), c.want) << c.number << " over " << c.playing;
    EXPECT_EQ(playing, c.wantPlaying);
  }
}

// The number passed limits the items collected, not the rows looked at: with 3, the scan still
// gets to rows 6 and 7 past the disabled ones. With nothing enabled, item 0 is given, so the list
// is not empty.
TEST(MenuFrameTest, EnabledItemsInTableOrderWithOneItemWhenNoneIs) {
  std::vector<cMenuItemData> table(7);
  for (auto& item : table) item.m_bEnabled = 0;
  EXPECT_EQ(CollectMenuItems(table, 7), (std::vector<int32_t>{0}));
  table[0].m_bEnabled = table[6].m_bEnabled = 1;
  EXPECT_EQ(CollectMenuItems(table, 7), (std::vector<int32_t>{0, 6}));
  // A table longer than the scene's menu is cut to it.
  table.resize(9);
  EXPECT_EQ(CollectMenuItems(table, 3), (std::vector<int32_t>{0, 6, 7}));
}

// The common Enter and the end of the fade-out, with a main window to post to.
class MenuSceneTest : public ::testing::Test {
 protected:
  // Opening a scene can post a close to the main window, so a window must exist. The four music
  // numbers belong to slots 0 to 3, with silence in slot 1.
  void SetUp() override {
    g_hWnd = os::CreateMessageWindow();
    g_SystemData.SetDefaults();
    g_SystemData.m_MenuBgm = {4, 0, 7, 7};
    g_Cursor.Reset();
  }
  void TearDown() override {
    g_Cursor.Reset();
    g_SystemData.SetDefaults();
    // The global handle is set to null before the window is destroyed, so it does not name a
    // destroyed window.
    os::DestroyMessageWindow(g_hWnd.exchange(nullptr));
  }
};

TEST_F(MenuSceneTest, EnterAsksForMusicResetsTheCursorAndCollectsItems) {
  struct Case {
    int slot;
    int32_t playing;
    bool wantRequest;
    int32_t wantPlaying;
  };
  const Case cases[] = {
      {0, 0, true, 4}, {0, 4, false, 4}, {1, 0, true, 0}, {1, 4, true, 0}, {3, 7, false, 7}};
  std::vector<cMenuItemData> table(6);
  // The other four rows keep their default, which is enabled.
  table[1].m_bEnabled = table[3].m_bEnabled = 0;
  for (const Case& c : cases) {
    // A second entry and a row other than 0, so that a missing reset shows in both the stack size
    // and the row.
    g_Cursor.Push(0);
    g_Cursor.m_pCur->m_nRow = 3;
    std::vector<int> requests;
    std::vector<int32_t> items;
    int32_t playing = c.playing;
    // In order: music slot, pictures, their count, item table and item limit. There are no
    // pictures here, so no close may be posted.
    EnterMenuScene({c.slot, nullptr, 0, &table, 6}, playing, items,
                   [&](int slot) { requests.push_back(slot); });
    EXPECT_EQ(requests, c.wantRequest ? std::vector<int>{c.slot} : std::vector<int>{}) << "slot " << c.slot;
    EXPECT_EQ(playing, c.wantPlaying) << "slot " << c.slot;
    EXPECT_EQ(g_Cursor.m_Stack.size(), 1u);
    EXPECT_EQ(g_Cursor.m_pCur->m_nRow, 0);
    EXPECT_EQ(items, (std::vector<int32_t>{0, 2, 4, 5}));
  }
  EXPECT_FALSE(kvtest::DrainClosePosted());
}

// A failed load posts the close and does not return early: the cursor is reset, the items are
// collected and the music number is taken. A null table gives the single item 0, and an empty
// music callback is accepted even though the number changes from 0 to 7.
TEST_F(MenuSceneTest, PicturesThatCannotBeLoadedCloseTheProgramAndEnterGoesOn) {
  const int pictures[] = {kPictureAccessory, kPictureWindow};
  std::vector<int32_t> items;
  int32_t playing = 0;
  g_Cursor.Push(0);
  EnterMenuScene({kMusicOptions, pictures, 2, nullptr, 6}, playing, items, nullptr);
  EXPECT_TRUE(kvtest::DrainClosePosted());
  EXPECT_EQ(g_Cursor.m_Stack.size(), 1u);
  EXPECT_EQ(items, (std::vector<int32_t>{0}));
  EXPECT_EQ(playing, 7);
}

TEST_F(MenuSceneTest, FadeOutEndSwitchesToTheNextSceneAfterTheLeavingWork) {
  // The round with reset comes first and leaves one entry, so the second round also starts with
  // two after its push.
  for (bool reset : {true, false}) {
    g_Cursor.Push(1);
    size_t stackWhenLeaving = 0;
    int32_t prev = 3, scene = 5;
    // The scene being left, 5, goes into prev and the next one, 0, into scene. The callback runs
    // before the reset, so it still finds both entries.
    FinishMenuFadeOut(nullptr, 5, prev, scene, 0, reset, [&] { stackWhenLeaving = g_Cursor.m_Stack.size(); });
    EXPECT_EQ(prev, 5);
    EXPECT_EQ(scene, 0);
    EXPECT_GE(stackWhenLeaving, 2u) << "the leaving work sees the cursor as it was";
    EXPECT_EQ(g_Cursor.m_Stack.size() == 1, reset);
  }
}

}  // namespace
