// Plays frame lists: each pattern is a run of frames {value, duration, lock}
// ended by a control frame that steers the playback.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t kAnimHold = -1;  // stay on the previous frame
constexpr int32_t kAnimLoop = -2;  // back to frame 0
constexpr int32_t kAnimJump = -3;  // forced switch to the pattern in the duration field
constexpr int32_t kAnimEnd = -4;   // returned to the owner: the animation is over

struct cAnimFrame {
  int32_t m_nValue = 0;
  int32_t m_nDuration = 0;  // steps
  uint8_t m_bLock = 0;      // the pattern may not be switched away while this frame shows
};

using cAnimPattern = std::vector<cAnimFrame>;

class cAnimSequencer {
 public:
  std::vector<cAnimPattern> m_Patterns;
  int32_t m_nPattern = 0;
  int32_t m_nFrame = 0;
  int32_t m_nTick = 0;

  // A null-terminated list of frame arrays, each ended by its first record with
  // a negative value (kept as the pattern's control frame). Null changes nothing.
  void LoadPatterns(const cAnimFrame* const* list);
  // Patterns built at run time; a pattern without a control frame holds its last frame.
  void SetPatterns(std::vector<cAnimPattern> patterns);
  int32_t SetPattern(int32_t pattern, bool force);
  int32_t ChangePattern(int32_t pattern, bool force);
  int32_t Step();
  int32_t Current() const;
  void Clear();

 private:
  const cAnimPattern* CurrentPattern() const;
  bool CurrentLocked() const;
};
