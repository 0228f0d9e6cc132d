// The one menu cursor every menu moves: a stack, so a sub-menu leaves its
// parent's cursor where it was. The menu scenes move it; a stage's set-up
// resets it.
#pragma once
#include <cstdint>
#include <vector>

struct cCursorEntry {
  int32_t m_nColumn = 0;  // grid column, or the index of a horizontal list
  int32_t m_nRow = 0;     // grid row, or the index of a vertical list
  int32_t m_nX = 0;       // screen position of the cursor picture
  int32_t m_nY = 0;
};

class cCursor {
 public:
  // One zeroed entry.
  cCursor();
  // m_pCur and m_pPrev point into the object's own stack.
  cCursor(const cCursor&) = delete;
  cCursor& operator=(const cCursor&) = delete;

  // Exactly one zeroed entry.
  void Reset();
  // A new selected entry: a copy of the selected one, or zeroed.
  void Push(int copy);
  // With two entries or more the top goes; the entry below is then zeroed
  // (mode 0), kept (1) or given the removed entry's values (2).
  void Pop(int mode);
  // Wrapping grid move; nothing when a count is negative.
  void MoveGrid(uint16_t direction, int x0, int y0, int dx, int dy, int columns, int rows);
  // List move with scrolling (top is the caller's first visible index) and,
  // with paging, left and right by a page less one row; never wraps.
  void MoveList(uint16_t direction, int useRow, int32_t& top, int base, int step, int other, int visible,
                int count, int paging);

  cCursorEntry* m_pCur = nullptr;   // the top entry
  cCursorEntry* m_pPrev = nullptr;  // the one below it, or null
  std::vector<cCursorEntry> m_Stack;

 private:
  void Select();
};

extern cCursor g_Cursor;
