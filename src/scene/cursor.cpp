/*
 * Keeps menu cursors on a stack and moves the top one. Reset, Push and Pop change the stack and
 * finish with Select; MoveGrid and MoveList change the index of the current entry and derive its
 * screen position from it. These methods always leave at least one entry.
 */
#include "scene/cursor.h"

#include <algorithm>

#include "platform/input/input_state.h"

cCursor g_Cursor;

cCursor::cCursor() : m_Stack(1) { Select(); }

// Must follow every change of the stack, because a growing vector may move its entries and leave
// both pointers dangling.
void cCursor::Select() {
  m_pCur = &m_Stack.back();
  m_pPrev = m_Stack.size() >= 2 ? &m_Stack[m_Stack.size() - 2] : nullptr;
}

void cCursor::Reset() {
  m_Stack.assign(1, cCursorEntry{});
  Select();
}

void cCursor::Push(int copy) {
  // Copied by value first, since push_back may move the storage m_pCur points into.
  cCursorEntry e = copy ? *m_pCur : cCursorEntry{};
  m_Stack.push_back(e);
  Select();
}

void cCursor::Pop(int mode) {
  if (m_Stack.size() < 2) return;
  // Taken before pop_back destroys it, for mode 2.
  const cCursorEntry removed = m_Stack.back();
  m_Stack.pop_back();
  cCursorEntry& below = m_Stack.back();
  if (mode == 0)
    below = cCursorEntry{};
  else if (mode == 2)
    below = removed;
  Select();
}

void cCursor::MoveGrid(uint16_t direction, int x0, int y0, int dx, int dy, int columns, int rows) {
  if (columns < 0 || rows < 0) return;
  cCursorEntry& e = *m_pCur;
  // Left wins over right and up over down when both bits are set; a diagonal moves both axes.
  if (direction & kDirLeft)
    --e.m_nColumn;
  else if (direction & kDirRight)
    ++e.m_nColumn;
  if (direction & kDirUp)
    --e.m_nRow;
  else if (direction & kDirDown)
    ++e.m_nRow;
  // One wrap only: a row far outside (a remembered item that is no longer
  // in the menu) comes back to the first row.
  if (e.m_nRow < 0)
    e.m_nRow = rows - 1;
  else if (e.m_nRow >= rows)
    e.m_nRow = 0;
  if (e.m_nColumn < 0)
    e.m_nColumn = columns - 1;
  else if (e.m_nColumn >= columns)
    e.m_nColumn = 0;
  e.m_nX = x0 + dx * e.m_nColumn;
  e.m_nY = y0 + dy * e.m_nRow;
}

void cCursor::MoveList(uint16_t direction, int useRow, int32_t& top, int base, int step, int other,
                       int visible, int count, int paging) {
  cCursorEntry& e = *m_pCur;
  int32_t& index = useRow ? e.m_nRow : e.m_nColumn;
  if (direction & kDirUp) {
    // Scrolls only when the cursor stands on the first visible row, so it must be tested before
    // the index moves.
    if (index - top <= 0) --top;
    --index;
  } else if (direction & kDirDown) {
    if (index - top >= visible - 1) ++top;
    ++index;
  }
  if (paging) {
    // A page less one row: the last row of the old page heads the new one.
    if (direction & kDirRight) {
      if (top == count - visible) {
        index = count - 1;
      } else {
        // Both move by the same amount, so the cursor keeps its place on screen: with 20 items, 8
        // visible, top 0 and index 3 become 7 and 10.
        top += visible - 1;
        index += visible - 1;
      }
    } else if (direction & kDirLeft) {
      if (top == 0) {
        index = 0;
      } else {
        top -= visible - 1;
        index -= visible - 1;
      }
    }
  }
  if (index > count - 1) index = count - 1;
  // Has to come after the upper limit: an empty list first gives -1, which becomes 0 here.
  if (index < 0) index = 0;
  if (top < 0)
    top = 0;
  else
    top = std::min(top, std::max(0, count - visible));
  const int32_t offset = base + step * (index - top);
  if (useRow) {
    e.m_nY = offset;
    e.m_nX = other;
  } else {
    e.m_nX = offset;
    e.m_nY = other;
  }
}
