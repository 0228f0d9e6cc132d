/*
 * Plays timed frame patterns and gives the value to show. The owner loads patterns, picks one with
 * SetPattern or ChangePattern, then calls Step repeatedly; Step counts ticks against the shown
 * frame's duration and obeys the control frame it runs into. Loading leaves pattern, frame and
 * tick as they were, so they are checked against the patterns before use.
 */
#include "play/display/anim_sequencer.h"

#include <utility>

// Frame data comes from project files: every index is checked, a pattern
// without ordinary frames stands still, and an end frame stays the end.

void cAnimSequencer::LoadPatterns(const cAnimFrame* const* list) {
  if (!list) return;
  m_Patterns.clear();
  for (; *list; ++list) {
    cAnimPattern pattern;
    for (const cAnimFrame* frame = *list;; ++frame) {
      pattern.push_back(*frame);
      if (frame->m_nValue < 0) break;
    }
    m_Patterns.push_back(std::move(pattern));
  }
}

void cAnimSequencer::SetPatterns(std::vector<cAnimPattern> patterns) { m_Patterns = std::move(patterns); }

const cAnimPattern* cAnimSequencer::CurrentPattern() const {
  if (m_nPattern < 0 || static_cast<size_t>(m_nPattern) >= m_Patterns.size()) return nullptr;
  return &m_Patterns[static_cast<size_t>(m_nPattern)];
}

bool cAnimSequencer::CurrentLocked() const {
  const cAnimPattern* pattern = CurrentPattern();
  if (!pattern || m_nFrame < 0 || static_cast<size_t>(m_nFrame) >= pattern->size()) return false;
  return (*pattern)[static_cast<size_t>(m_nFrame)].m_bLock != 0;
}

int32_t cAnimSequencer::SetPattern(int32_t pattern, bool force) {
  // A locked frame refuses the switch with 0; otherwise even the pattern already playing starts
  // over.
  if (!force && CurrentLocked()) return 0;
  m_nPattern = pattern;
  m_nFrame = 0;
  m_nTick = 0;
  return 1;
}

int32_t cAnimSequencer::ChangePattern(int32_t pattern, bool force) {
  // Keeps frame and tick, so asking for the same pattern repeatedly does not restart it.
  if (pattern == m_nPattern) return 1;
  return SetPattern(pattern, force);
}

int32_t cAnimSequencer::Current() const {
  const cAnimPattern* pattern = CurrentPattern();
  if (!pattern || pattern->empty() || (*pattern)[0].m_nValue < 0) return 0;
  if (m_nFrame < 0 || static_cast<size_t>(m_nFrame) >= pattern->size()) return 0;
  return (*pattern)[static_cast<size_t>(m_nFrame)].m_nValue;
}

int32_t cAnimSequencer::Step() {
  if (m_Patterns.empty()) return 0;
  const cAnimPattern* pattern = CurrentPattern();
  if (!pattern || pattern->empty() || (*pattern)[0].m_nValue < 0) return 0;
  const int32_t count = static_cast<int32_t>(pattern->size());
  if (m_nFrame < 0 || m_nFrame >= count) m_nFrame = count - 1;
  const cAnimFrame& shown = (*pattern)[static_cast<size_t>(m_nFrame)];
  if (shown.m_nValue == kAnimEnd) return kAnimEnd;

  ++m_nTick;
  // With duration 3, ticks 1 and 2 stay and the third moves on; 0 or less lasts one step, like 1.
  if (m_nTick >= shown.m_nDuration) {
    m_nTick = 0;
    if (m_nFrame + 1 >= count) return Current();  // no control frame: hold the last one
    ++m_nFrame;
    const cAnimFrame& next = (*pattern)[static_cast<size_t>(m_nFrame)];
    switch (next.m_nValue) {
      case kAnimJump:
        // The duration field is a pattern number here; the switch is forced so that a lock on the
        // control frame cannot refuse it.
        if (next.m_nDuration >= 0 && static_cast<size_t>(next.m_nDuration) < m_Patterns.size())
          SetPattern(next.m_nDuration, true);
        else
          --m_nFrame;  // a missing pattern holds
        break;
      case kAnimLoop:
        m_nFrame = 0;
        break;
      case kAnimHold:
        // The previous frame runs its duration again and comes back here, so its lock stays in
        // force.
        --m_nFrame;
        break;
      default:
        break;
    }
  }
  return Current();
}

void cAnimSequencer::Clear() {
  m_Patterns.clear();
  m_nPattern = 0;
  m_nFrame = 0;
  m_nTick = 0;
}
