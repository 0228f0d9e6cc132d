// One controller's input record: the raw direction and button words of the
// frame, and what menus and play derive from them (auto-repeat, one-shot
// buttons, run rings, the per-key run histories the key conditions read).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/key_config.h"

// Direction bits.
constexpr uint16_t kDirLeft = 1;
constexpr uint16_t kDirRight = 2;
constexpr uint16_t kDirUp = 4;
constexpr uint16_t kDirDown = 8;

constexpr int kInputRingSize = 32;
constexpr int kKeyHistoryRuns = 32;
constexpr int kDirectionHistories = 10;
constexpr int kButtonHistories = 9;
constexpr int kGameButtons = 8;

// One run of equal words in a run ring.
struct cInputRun {
  uint16_t wValue = 0;
  int32_t nFrames = 0;
};

// One run of a key history: the key state and how many frames it has lasted.
struct cKeyRun {
  int32_t bPressed = 0;
  int32_t nFrames = 0;
};
using cKeyHistory = std::vector<cKeyRun>;

// Left wins over right and up over down: 1..9 read row by row from the top
// left, 5 neutral.
int32_t DirectionToNumpad(uint16_t direction);

class cInputState {
 public:
  cInputState();

  // Back to the state of a new record; the joystick button masks and the
  // repeat timing (start-up settings) are kept.
  void Clear();

  // Built-in mapping: the given joystick and the arrows with Z X C V A S D F.
  // Flags: 1 joystick, 2 keyboard. False, reading nothing, while the key
  // configuration's switch is on.
  bool PollDefault(int32_t joystick, int32_t flags, int32_t retry);
  // Mapping of g_KeyConfig. False, reading nothing, while its switch is off.
  bool PollKeyConfig(int32_t blocks, int32_t retry);

  void DefaultJoyButtons();
  void SetKeyRepeat(uint32_t delay, uint32_t interval);
  void ApplyKeyRepeat();
  // Mask 0 means all eight buttons.
  void LatchKeys(uint16_t mask);

  void ResetInput();
  void ClearButtons();

  void ClearInputHistory();
  void PushInputHistory();
  // Ring 0 directions, 1 buttons; 0 frames back is this frame.
  uint16_t InputAt(int32_t ring, int32_t framesBack) const;

  void ResetKeyHistories();
  // Brings every history back to its fixed shape (10 and 9 histories of 32
  // runs), keeping the newest runs.
  void TrimKeyHistories();
  void UpdateKeyHistories();
  // Mode 0: pressed when word == value; mode 1: when (word & value) != 0.
  static void PushKeyRun(cKeyHistory& history, uint16_t word, uint16_t value, int32_t mode);

  uint16_t m_wDirection = 0;
  uint16_t m_wButtons = 0;
  // Low nibble this frame's direction bits, next nibble the previous frame's.
  uint16_t m_wDirMemory = 0;
  cInputRun m_Rings[2][kInputRingSize] = {};
  int32_t m_nRingPos[2] = {0, 0};
  std::vector<cKeyHistory> m_DirHistories;
  std::vector<cKeyHistory> m_ButtonHistories;
  int32_t m_nNumpad = 5;
  int32_t m_nRepeatCountX = 0;
  int32_t m_nRepeatCountY = 0;
  uint32_t m_dwRepeatDelay = 0;
  uint32_t m_dwRepeatInterval = 1;
  int32_t m_bLatch = 0;
  uint16_t m_wJoyButtonMask[kGameButtons] = {};
  // One good flag and retry counter per joystick: a missing pad must not
  // hold back the others.
  int32_t m_bJoyGood[kMaxJoysticks] = {};
  int32_t m_nJoyRetry[kMaxJoysticks] = {};

 private:
  // joyGetPosEx with the retry rule: 0 read, -1 skipped this poll, otherwise
  // the read's error.
  int32_t ReadJoystick(int32_t joystick, int32_t retry, JOYINFOEX* info);
};

// Every caller uses record 0.
extern std::vector<cInputState> g_InputRecords;

// Start-up: the key configuration from `path` (the defaults when it cannot be
// opened), then repeat (18, 6) and the default joystick buttons on every
// record.
void SetUpInput(const std::string& path = kKeyConfigFile);
