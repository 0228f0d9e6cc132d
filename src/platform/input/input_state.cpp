/*
 * Turns the keyboard and joysticks into a direction word, a button word and a numpad digit, then
 * derives what menus and play read from them. PollDefault or PollKeyConfig, whichever
 * g_KeyConfig.bEnable allows, overwrites the words, and later calls work on them in place. The
 * order of those calls matters: ApplyKeyRepeat and LatchKeys erase bits from the live words, and
 * PushInputHistory and UpdateKeyHistories record what is left when they run. Each push counts as
 * one frame, so the histories measure calls, not time.
 */
#include "platform/input/input_state.h"

#include <algorithm>
#include <climits>

#include "core/thread.h"
#include "platform/input/joystick.h"
#include "platform/input/virtual_keys.h"

std::vector<cInputState> g_InputRecords(1);

namespace {

// Direction-history states, in the order the key conditions number them:
// neutral, left, right, up, down, up-left, down-left, up-right, down-right,
// and (tested as a mask) any direction.
constexpr uint16_t kDirHistoryValues[kDirectionHistories] = {0, 1, 2, 4, 8, 5, 9, 6, 10, 15};

// Built-in button keys: Z X C V A S D F are game buttons 1..8.
constexpr int kDefaultButtonKeys[kGameButtons] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

struct ArrowKey {
  int vk;
  uint16_t bit;
  int32_t step;
};
constexpr ArrowKey kArrowKeys[4] = {
    {VK_LEFT, kDirLeft, -1}, {VK_RIGHT, kDirRight, 1}, {VK_UP, kDirUp, -3}, {VK_DOWN, kDirDown, 3}};

bool KeyIsDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// A negative remainder is lifted by the size, so -1 becomes 31 and any position yields a valid
// index.
int RingIndex(int32_t pos) { return ((pos % kInputRingSize) + kInputRingSize) % kInputRingSize; }

void GrowFrames(int32_t& frames) {
  if (frames < INT32_MAX) ++frames;
}

cKeyHistory ZeroHistory() { return cKeyHistory(kKeyHistoryRuns); }

}  // namespace

int32_t DirectionToNumpad(uint16_t direction) {
  int32_t digit = 5;
  if (direction & kDirLeft)
    digit = 4;
  else if (direction & kDirRight)
    digit = 6;
  if (direction & kDirUp)
    digit -= 3;
  else if (direction & kDirDown)
    digit += 3;
  return digit;
}

cInputState::cInputState() { Clear(); }

void cInputState::Clear() {
  m_wDirection = 0;
  m_wButtons = 0;
  m_wDirMemory = 0;
  ClearInputHistory();
  ResetKeyHistories();
  m_nNumpad = 5;
  m_nRepeatCountX = 0;
  m_nRepeatCountY = 0;
  m_bLatch = 0;
  std::fill(std::begin(m_bJoyGood), std::end(m_bJoyGood), 0);
  std::fill(std::begin(m_nJoyRetry), std::end(m_nJoyRetry), 0);
}

// A failed read is followed by 2 * retry skipped polls: with retry 30 the next 60 calls return -1
// and the 61st asks the device again. On a skip or a bad number *info is left untouched, so
// callers look at it only after a 0.
int32_t cInputState::ReadJoystick(int32_t joystick, int32_t retry, JOYINFOEX* info) {
  // A joystick number no pad can have has no retry state to keep.
  if (joystick < 0 || joystick >= kMaxJoysticks) return static_cast<int32_t>(JOYERR_PARMS);
  if (!m_bJoyGood[joystick] && m_nJoyRetry[joystick] > 0) {
    --m_nJoyRetry[joystick];
    return -1;
  }
  *info = JOYINFOEX{};
  info->dwSize = sizeof(JOYINFOEX);
  info->dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
  MMRESULT result = joyGetPosEx(static_cast<UINT>(joystick), info);
  if (result != JOYERR_NOERROR) {
    m_bJoyGood[joystick] = 0;
    m_nJoyRetry[joystick] =
        static_cast<int32_t>(std::clamp<int64_t>(2 * static_cast<int64_t>(retry), 0, INT32_MAX));
    return static_cast<int32_t>(result);
  }
  m_bJoyGood[joystick] = 1;
  return 0;
}

// The joystick wins group by group: a deflected stick shuts out the arrows and a pressed pad
// button shuts out the letter keys, so stick left with Z held gives both. When flag 2 is off, a
// failed read leaves the previous poll's words in place.
bool cInputState::PollDefault(int32_t joystick, int32_t flags, int32_t retry) {
  // A worker suspended for a dialog stops here, before it reads the keys.
  cThread::SuspendPoint();
  if (g_KeyConfig.bEnable) return false;
  bool joyDirection = false;
  bool joyButtons = false;
  if (flags & 1) {
    JOYINFOEX info;
    if (ReadJoystick(joystick, retry, &info) == 0) {
      m_nNumpad = 5;
      m_wDirection = 0;
      if (info.dwXpos <= kAxisLowLimit) {
        m_nNumpad = 4;
        m_wDirection = kDirLeft;
      } else if (info.dwXpos >= kAxisHighLimit) {
        m_nNumpad = 6;
        m_wDirection = kDirRight;
      }
      if (info.dwYpos <= kAxisLowLimit) {
        m_wDirection |= kDirUp;
        m_nNumpad -= 3;
      } else if (info.dwYpos >= kAxisHighLimit) {
        m_wDirection |= kDirDown;
        m_nNumpad += 3;
      }
      joyDirection = m_nNumpad != 5;
      uint16_t buttons = 0;
      for (int n = 0; n < kGameButtons; ++n)
        if (info.dwButtons & m_wJoyButtonMask[n]) buttons |= static_cast<uint16_t>(1u << n);
      m_wButtons = buttons;
      joyButtons = buttons != 0;
    }
  }
  if (!(flags & 2)) return true;
  if (!joyDirection) {
    // All four arrows are tested: left and right together cancel out in the
    // digit but both bits stay.
    m_nNumpad = 5;
    m_wDirection = 0;
    for (const ArrowKey& arrow : kArrowKeys) {
      if (!KeyIsDown(arrow.vk)) continue;
      m_wDirection |= arrow.bit;
      m_nNumpad += arrow.step;
    }
  }
  if (!joyButtons) {
    m_wButtons = 0;
    for (int n = 0; n < kGameButtons; ++n)
      if (KeyIsDown(kDefaultButtonKeys[n])) m_wButtons |= static_cast<uint16_t>(1u << n);
  }
  return true;
}

bool cInputState::PollKeyConfig(int32_t blocks, int32_t retry) {
  cThread::SuspendPoint();
  const KeyConfig& config = g_KeyConfig;
  if (!config.bEnable) return false;
  // The file's counts are never trusted as loop bounds or indexes.
  const int joystickCount = std::clamp(config.nJoystickCount, 0, kMaxJoysticks);
  const int entryCount = std::clamp(config.nEntryCount, 0, kKeyConfigEntries);
  int32_t results[kMaxJoysticks];
  JOYINFOEX states[kMaxJoysticks];
  for (int j = 0; j < joystickCount; ++j) results[j] = ReadJoystick(j, retry, &states[j]);

  auto pressed = [&](const KeyConfigEntry& entry, bool direction) {
    if (entry.nDevice == kKeyboardDevice) return entry.wCode < kVirtualKeyCount && KeyIsDown(entry.wCode);
    if (entry.nDevice < 0 || entry.nDevice >= joystickCount) return false;
    // A skipped pad's state holds positions of 0, below kAxisLowLimit, and must be turned away
    // before the axis test.
    if (results[entry.nDevice] != 0) return false;
    const JOYINFOEX& state = states[entry.nDevice];
    if (direction && JoyAxisPressed(state, entry.wCode)) return true;
    return (state.dwButtons & entry.wCode) != 0;
  };

  // The configuration holds one block; asking for more reads it again.
  for (int32_t block = 0; block < std::min<int32_t>(blocks, 1); ++block) {
    m_wDirection = 0;
    m_wButtons = 0;
    m_nNumpad = 5;
    // These four entries are tested whatever nEntryCount says. Left comes first, so left and right
    // together give word 1 and digit 4.
    if (pressed(config.entries[0], true)) {
      m_wDirection |= kDirLeft;
      m_nNumpad -= 1;
    } else if (pressed(config.entries[1], true)) {
      m_wDirection |= kDirRight;
      m_nNumpad += 1;
    }
    if (pressed(config.entries[2], true)) {
      m_wDirection |= kDirUp;
      m_nNumpad -= 3;
    } else if (pressed(config.entries[3], true)) {
      m_wDirection |= kDirDown;
      m_nNumpad += 3;
    }
    for (int j = 0; j + 4 < entryCount; ++j)
      if (pressed(config.entries[4 + j], false)) m_wButtons |= static_cast<uint16_t>(1u << j);
  }
  return true;
}

void cInputState::DefaultJoyButtons() {
  for (int n = 0; n < kGameButtons; ++n) m_wJoyButtonMask[n] = static_cast<uint16_t>(1u << n);
}

void cInputState::SetKeyRepeat(uint32_t delay, uint32_t interval) {
  m_dwRepeatDelay = delay;
  m_dwRepeatInterval = std::max<uint32_t>(interval, 1);
}

// Lets a new press through, then hides the held axis until the delay is over. With delay 18 and
// interval 6 the direction shows on the frame of the press, then at counts 18, 24 and 30; a delay
// of 20 would first show at 24, the next multiple of 6. Each call shifts the memory, so call it
// once per poll.
void cInputState::ApplyKeyRepeat() {
  // Stored before any bit is erased; a hidden frame would otherwise look like a release and the
  // next like a new press.
  m_wDirMemory = static_cast<uint16_t>((m_wDirMemory << 4) | (m_wDirection & 15));
  const uint16_t previous = (m_wDirMemory >> 4) & 15;
  const uint32_t interval = std::max<uint32_t>(m_dwRepeatInterval, 1);
  // The counter is compared and divided as unsigned, so one that has run past
  // its range keeps a defined meaning.
  auto axis = [&](uint16_t mask, int32_t& counter) {
    if ((m_wDirection & mask) != (previous & mask)) {
      counter = 0;
      return;
    }
    const uint32_t count = static_cast<uint32_t>(counter) + 1;
    counter = static_cast<int32_t>(count);
    if (!(count >= m_dwRepeatDelay && count % interval == 0)) m_wDirection &= static_cast<uint16_t>(~mask);
  };
  axis(kDirLeft | kDirRight, m_nRepeatCountX);
  axis(kDirUp | kDirDown, m_nRepeatCountY);
}

// m_bLatch is shared by the whole mask. The first call that sees a masked button sets it and
// returns with the word intact; later calls erase the masked buttons until one finds none held and
// drops the latch. A second button pressed while the first is held thus stays hidden.
void cInputState::LatchKeys(uint16_t mask) {
  const uint16_t masked = mask ? mask : 255;
  const uint16_t buttons = m_wButtons;
  bool anyDown = false;
  for (int bit = 0; bit < 16; ++bit) {
    const uint16_t b = static_cast<uint16_t>(1u << bit);
    if (!(masked & b) || !(buttons & b)) continue;
    if (m_bLatch) {
      m_wButtons &= static_cast<uint16_t>(~b);
      anyDown = true;
    } else {
      m_bLatch = 1;
      return;
    }
  }
  if (anyDown)
    m_wButtons &= static_cast<uint16_t>(~masked);
  else
    m_bLatch = 0;
}

void cInputState::ResetInput() {
  m_wDirection = 0;
  m_nNumpad = 5;
}

void cInputState::ClearButtons() { m_wButtons = 0; }

void cInputState::ClearInputHistory() {
  for (auto& ring : m_Rings)
    for (auto& run : ring) run = cInputRun{};
  m_nRingPos[0] = m_nRingPos[1] = 0;
}

// Right held for three frames and then released becomes the runs {2, 3} and {0, 1}; with all slots
// used, a new run overwrites the oldest.
void cInputState::PushInputHistory() {
  const uint16_t words[2] = {m_wDirection, m_wButtons};
  for (int r = 0; r < 2; ++r) {
    int pos = RingIndex(m_nRingPos[r]);
    if (m_Rings[r][pos].wValue == words[r]) {
      GrowFrames(m_Rings[r][pos].nFrames);
    } else {
      pos = (pos + 1) % kInputRingSize;
      m_Rings[r][pos] = cInputRun{words[r], 1};
    }
    m_nRingPos[r] = pos;
  }
}

// Walks from the newest run to older ones, using up their lengths. With {0, 1} newest and {2, 3}
// before it, 2 frames back starts as 3, the first run leaves 2, and the second covers it: the
// answer is 2.
uint16_t cInputState::InputAt(int32_t ring, int32_t framesBack) const {
  if (ring != 0 && ring != 1) return 0;
  int pos = RingIndex(m_nRingPos[ring]);
  int64_t remainder = static_cast<int64_t>(framesBack) + 1;
  for (int step = 0; step < kInputRingSize; ++step) {
    if (remainder <= m_Rings[ring][pos].nFrames) return m_Rings[ring][pos].wValue;
    remainder -= m_Rings[ring][pos].nFrames;
    pos = (pos + kInputRingSize - 1) % kInputRingSize;
  }
  // Before the first recorded frame nothing was held (walking on would wrap
  // round to the newest run).
  return 0;
}

void cInputState::ResetKeyHistories() {
  m_DirHistories.assign(kDirectionHistories, ZeroHistory());
  m_ButtonHistories.assign(kButtonHistories, ZeroHistory());
}

void cInputState::TrimKeyHistories() {
  m_DirHistories.resize(kDirectionHistories, ZeroHistory());
  m_ButtonHistories.resize(kButtonHistories, ZeroHistory());
  for (auto* set : {&m_DirHistories, &m_ButtonHistories})
    for (auto& history : *set) history.resize(kKeyHistoryRuns);
}

// Newest run first; the insert is paired with a pop_back, so the history keeps its length. Mode 0
// is what lets the value 0 match, as word & 0 is never set.
void cInputState::PushKeyRun(cKeyHistory& history, uint16_t word, uint16_t value, int32_t mode) {
  const int32_t state = mode == 0 ? (word == value) : ((word & value) != 0);
  if (history.empty()) {
    history.push_back(cKeyRun{state, 1});
    return;
  }
  if (state != history.front().bPressed) {
    history.insert(history.begin(), cKeyRun{state, 1});
    history.pop_back();
  } else {
    GrowFrames(history.front().nFrames);
  }
}

// The first nine directions need an exact match: up-left, word 5, presses neither left nor up, and
// word 3 presses just the any-direction history. Button history 0 is pressed while no button is
// held.
void cInputState::UpdateKeyHistories() {
  if (m_DirHistories.size() != kDirectionHistories || m_ButtonHistories.size() != kButtonHistories)
    TrimKeyHistories();
  for (int i = 0; i < kDirectionHistories; ++i)
    PushKeyRun(m_DirHistories[i], m_wDirection, kDirHistoryValues[i], i == 9 ? 1 : 0);
  PushKeyRun(m_ButtonHistories[0], m_wButtons, 0, 0);
  for (int i = 1; i < kButtonHistories; ++i)
    PushKeyRun(m_ButtonHistories[i], m_wButtons, static_cast<uint16_t>(1u << (i - 1)), 1);
}

// A file that opens but is short brings in no defaults; the fields past its end keep what
// g_KeyConfig held.
void SetUpInput(const std::string& path) {
  if (!ReadKeyConfig(path, &g_KeyConfig)) DefaultKeyConfig(&g_KeyConfig);
  for (auto& record : g_InputRecords) {
    record.SetKeyRepeat(18, 6);
    record.DefaultJoyButtons();
  }
}
