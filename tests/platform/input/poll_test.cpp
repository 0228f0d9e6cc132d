/*
 * Polls records against a scripted source and compares the direction word, button word and numpad
 * digit. PollDefault reads the built-in mapping and PollKeyConfig the mapping in g_KeyConfig;
 * bEnable decides which of the two works, and the other returns false. Joystick reads are counted,
 * because a failed read makes the record skip that joystick for a number of polls before trying
 * again. That wait is stored in the record, so table tests poll a fresh copy for each case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "input_fixture.h"
#include "platform/input/joystick.h"
#include "platform/input/virtual_keys.h"
#include "support/temp_dir.h"

namespace {

// The middle of an axis that runs from 0 to 65535.
constexpr uint32_t kCentre = 32768;

// Axes left out stay centred and buttons up, so {true} is a plugged joystick that gives no input.
struct Joy {
  bool plugged;
  uint32_t x = kCentre, y = kCentre, buttons = 0;
};
constexpr Joy kNoJoy{false};

struct PollCase {
  const char* name;
  std::vector<int> keys;
  Joy joy;
  uint16_t direction;
  uint16_t buttons;
  int32_t numpad;
};

using PollDefaultTest = InputTest;

TEST_F(PollDefaultTest, BuiltInMapping) {
  // Direction and buttons are decided apart: a joystick that gives a direction hides the arrows,
  // and one that gives a button hides the letter keys, but not the other way round. In the last
  // case the direction is the joystick's left and the button is the Z key. An axis counts at 10000
  // or below and at 55535 or above. Opposite arrows both stay in the word and cancel in the digit,
  // so 3 gives 5.
  const PollCase cases[] = {
      {"nothing", {}, kNoJoy, 0, 0, 5},
      {"left", {VK_LEFT}, kNoJoy, 1, 0, 4},
      {"left and right both count", {VK_LEFT, VK_RIGHT}, kNoJoy, 3, 0, 5},
      {"up and down both count", {VK_UP, VK_DOWN}, kNoJoy, 12, 0, 5},
      {"up-left", {VK_UP, VK_LEFT}, kNoJoy, 5, 0, 1},
      {"down-right", {VK_DOWN, VK_RIGHT}, kNoJoy, 10, 0, 9},
      {"Z", {'Z'}, kNoJoy, 0, 1, 5},
      {"X", {'X'}, kNoJoy, 0, 2, 5},
      {"C V", {'C', 'V'}, kNoJoy, 0, 12, 5},
      {"A S D F", {'A', 'S', 'D', 'F'}, kNoJoy, 0, 240, 5},
      {"other letters are no buttons", {'J', 'K', VK_RETURN}, kNoJoy, 0, 0, 5},
      {"joystick left hides the right arrow", {VK_RIGHT}, {true, 0}, 1, 0, 4},
      {"centred joystick leaves the arrows", {VK_RIGHT}, {true}, 2, 0, 6},
      {"joystick X at 10000 is left", {}, {true, 10000}, 1, 0, 4},
      {"joystick X at 10001 is centre", {}, {true, 10001}, 0, 0, 5},
      {"joystick X at 55535 is right", {}, {true, 55535}, 2, 0, 6},
      {"joystick X at 55534 is centre", {}, {true, 55534}, 0, 0, 5},
      {"joystick up-right", {}, {true, 65535, 0}, 6, 0, 3},
      {"joystick down-left", {}, {true, 0, 65535}, 9, 0, 7},
      {"joystick up hides all arrows", {VK_LEFT, VK_DOWN}, {true, kCentre, 0}, 4, 0, 2},
      {"joystick button hides all eight keys", {'X', 'F'}, {true, kCentre, kCentre, 1}, 0, 1, 5},
      {"joystick buttons 1..8", {}, {true, kCentre, kCentre, 0xFF}, 0, 255, 5},
      {"joystick button 9 is no game button", {'X'}, {true, kCentre, kCentre, 0x100}, 0, 2, 5},
      {"joystick without buttons leaves the keys", {'X'}, {true}, 0, 2, 5},
      {"keys and joystick mixed", {VK_UP, 'Z'}, {true, 0, kCentre, 0}, 1, 1, 4},
  };
  for (const PollCase& c : cases) {
    Keys({});
    for (int vk : c.keys) source.SetKey(vk, true);
    if (c.joy.plugged)
      source.PlugJoystick(0, c.joy.x, c.joy.y, c.joy.buttons);
    else
      source.UnplugJoystick(0);
    // A copy, so the wait left by a case without a joystick does not make the next case skip its
    // reads.
    cInputState s = record;
    ASSERT_TRUE(s.PollDefault(0, 3, 60)) << c.name;
    EXPECT_EQ(s.m_wDirection, c.direction) << c.name;
    EXPECT_EQ(s.m_wButtons, c.buttons) << c.name;
    EXPECT_EQ(s.m_nNumpad, c.numpad) << c.name;
  }
}

TEST_F(PollDefaultTest, JoystickButtonMasksChooseTheGameButtons) {
  record.m_wJoyButtonMask[0] = 4;  // joystick button 3 makes game button 1
  source.PlugJoystick(0, kCentre, kCentre, 4);
  ASSERT_TRUE(record.PollDefault(0, 3, 60));
  // Mask 2 is still 4 by default, so the same joystick button makes game button 3 too, and the
  // word is 1 | 4.
  EXPECT_EQ(record.m_wButtons, 1 | 4);
}

TEST_F(PollDefaultTest, Flags) {
  source.PlugJoystick(0, 0, kCentre, 1);
  Keys({VK_DOWN, 'X'});

  cInputState keyboardOnly = record;
  // The second argument is a set of flags, 1 for the joystick and 2 for the keyboard. Without flag
  // 1 the joystick is not even read.
  ASSERT_TRUE(keyboardOnly.PollDefault(0, 2, 60));
  EXPECT_EQ(keyboardOnly.m_wDirection, kDirDown);
  EXPECT_EQ(keyboardOnly.m_wButtons, 2);
  EXPECT_EQ(source.ReadCount(0), 0);

  cInputState joystickOnly = record;
  ASSERT_TRUE(joystickOnly.PollDefault(0, 1, 60));
  EXPECT_EQ(joystickOnly.m_wDirection, kDirLeft);
  EXPECT_EQ(joystickOnly.m_wButtons, 1);

  // Joystick only, and the joystick gone: the words stay as they were.
  source.UnplugJoystick(0);
  // A value neither source would give now, so that an untouched word can be told from a cleared
  // one.
  joystickOnly.m_wDirection = kDirUp;
  ASSERT_TRUE(joystickOnly.PollDefault(0, 1, 60));
  EXPECT_EQ(joystickOnly.m_wDirection, kDirUp);
}

TEST_F(PollDefaultTest, ConfigurationSwitchDecidesWhichPollReads) {
  Keys({VK_LEFT});
  record.m_wDirection = kDirUp;
  // The poll that is switched off returns false and leaves the record's words alone, so a caller
  // can try both.
  EXPECT_FALSE(record.PollKeyConfig(1, 60));
  EXPECT_EQ(record.m_wDirection, kDirUp);
  g_KeyConfig.bEnable = 1;
  EXPECT_FALSE(record.PollDefault(0, 3, 60));
  EXPECT_EQ(record.m_wDirection, kDirUp);
  EXPECT_TRUE(record.PollKeyConfig(1, 60));
  EXPECT_EQ(record.m_wDirection, kDirLeft);
}

TEST_F(PollDefaultTest, BadJoystickNumberLeavesTheKeyboardInCharge) {
  Keys({VK_RIGHT, 'Z'});
  // Joysticks are numbered 0 to 15; these lie just outside on both ends and far beyond.
  for (int joystick : {-1, 16, 1000}) {
    cInputState s = record;
    ASSERT_TRUE(s.PollDefault(joystick, 3, 60));
    EXPECT_EQ(s.m_wDirection, kDirRight);
    EXPECT_EQ(s.m_wButtons, 1);
  }
}

using JoystickRetryTest = InputTest;

TEST_F(JoystickRetryTest, WorkingJoystickIsReadEveryPoll) {
  source.PlugJoystick(0);
  // A read that succeeds sets no wait, so 50 polls make 50 reads.
  for (int i = 0; i < 50; ++i) record.PollDefault(0, 3, 60);
  EXPECT_EQ(source.ReadCount(0), 50);
}

TEST_F(JoystickRetryTest, UnpluggedThenPluggedAgain) {
  source.PlugJoystick(0, 0, kCentre, 0);
  ASSERT_TRUE(record.PollDefault(0, 3, 60));
  EXPECT_EQ(record.m_wDirection, kDirLeft);

  // Pulled out: one failed read, then 120 polls without a read; the keyboard
  // works all the while.
  source.UnplugJoystick(0);
  Keys({VK_DOWN});
  source.ResetReadCounts();
  // The retry value of 60 gives a wait of 120 polls: poll 1 reads and fails, polls 2 to 121 skip
  // the joystick.
  for (int i = 0; i < 121; ++i) {
    ASSERT_TRUE(record.PollDefault(0, 3, 60));
    EXPECT_EQ(record.m_wDirection, kDirDown);
  }
  EXPECT_EQ(source.ReadCount(0), 1);

  // Plugged in again while it is being skipped: picked up on the next try.
  source.PlugJoystick(0, 65535, kCentre, 0);
  // The wait has run out, so this poll reads again and finds the joystick; from here on there is a
  // read on each poll, which makes 2 + 10 = 12.
  ASSERT_TRUE(record.PollDefault(0, 3, 60));
  EXPECT_EQ(source.ReadCount(0), 2);
  EXPECT_EQ(record.m_wDirection, kDirRight);
  for (int i = 0; i < 10; ++i) record.PollDefault(0, 3, 60);
  EXPECT_EQ(source.ReadCount(0), 12);
}

TEST_F(JoystickRetryTest, StillMissingWaitsAnotherRound) {
  source.UnplugJoystick(0);
  // Two full rounds of one failed read and 120 skipped polls make 242 polls and 2 reads. The next
  // poll is the third try.
  for (int i = 0; i < 1 + 120 + 1 + 120; ++i) record.PollDefault(0, 3, 60);
  EXPECT_EQ(source.ReadCount(0), 2);
  record.PollDefault(0, 3, 60);
  EXPECT_EQ(source.ReadCount(0), 3);
}

TEST_F(JoystickRetryTest, HugeRetryDoesNotOverflow) {
  source.UnplugJoystick(0);
  // The wait is twice the retry value, which would overflow here, so it stops at INT32_MAX.
  record.PollDefault(0, 3, INT32_MAX);
  EXPECT_EQ(record.m_nJoyRetry[0], INT32_MAX);
  cInputState s = record;
  // Marked good again so that the poll reads the joystick instead of sitting out the wait just
  // copied. The read fails, and the negative retry value gives a wait of 0.
  s.m_bJoyGood[0] = 1;
  s.PollDefault(0, 3, -5);
  EXPECT_EQ(s.m_nJoyRetry[0], 0);
}

// Writes a configuration as the file holds it.
std::vector<unsigned char> ConfigBytes(const KeyConfig& config, size_t size = kKeyConfigBytes) {
  uint8_t bytes[kKeyConfigBytes];
  EncodeKeyConfig(config, bytes);
  // The size must not exceed kKeyConfigBytes, since the copy runs to bytes + size in a buffer of
  // that length.
  return std::vector<unsigned char>(bytes, bytes + size);
}

class KeyConfigPollTest : public InputTest {
 protected:
  // Remaps: left to joystick 0's X axis low, right to L, up to the up arrow,
  // down to joystick 0 button 3 (mask 4); button 1 to J, button 2 to
  // joystick 0 button 1, button 3 to joystick 3 (not read with one
  // joystick), button 4 to joystick 0's axis code (a button entry: only its
  // mask counts), the rest as the defaults.
  void WriteRemap(int32_t joystickCount = 1) {
    KeyConfig c;
    DefaultKeyConfig(&c);
    // Entries 0 to 3 are left, right, up and down; entries 4 to 11 are buttons 1 to 8.
    c.entries[0] = {0, kAxisXLow, 0};
    c.entries[1] = {kKeyboardDevice, 'L', 0};
    c.entries[2] = {kKeyboardDevice, VK_UP, 0};
    c.entries[3] = {0, 4, 0};
    c.entries[4] = {kKeyboardDevice, 'J', 0};
    c.entries[5] = {0, 1, 0};
    c.entries[6] = {3, 1, 0};
    c.entries[7] = {0, kAxisXLow, 0};
    c.nJoystickCount = joystickCount;
    c.bEnable = 1;
    kvtest::WriteBytes(dir.File("user_data/KeyConfig.dat"), ConfigBytes(c));
  }
  void SetUp() override {
    InputTest::SetUp();
    std::filesystem::create_directories(dir.File("user_data"));
  }
  kvtest::TempDir dir;
};

TEST_F(KeyConfigPollTest, FileRemapsKeysAndJoystick) {
  WriteRemap();
  {
    // SetUpInput finds the file through the current directory, which changes back at the end of
    // this block.
    kvtest::ScopedChdir cd(dir.path());
    SetUpInput();
  }
  ASSERT_EQ(g_KeyConfig.bEnable, 1);
  cInputState& r = g_InputRecords.at(0);
  EXPECT_EQ(r.m_dwRepeatDelay, 18u);
  EXPECT_EQ(r.m_wJoyButtonMask[1], 2);
  // Joystick 3 holds the button that entry 6 asks for, so button 3 would show up in the results if
  // it were read.
  source.PlugJoystick(3, kCentre, kCentre, 1);

  // Opposite directions do not both count here, unlike in PollDefault: left beats right and up
  // beats down. A direction entry tests its code both as an axis code and as a button mask, so
  // joystick button 9, bit 256, meets kAxisXLow and gives left. It also meets entry 7, a button
  // entry, and gives button 4, word 8. Pushing the axis itself gives left alone.
  const PollCase cases[] = {
      {"nothing", {}, {true}, 0, 0, 5},
      {"J is button 1", {'J'}, {true}, 0, 1, 5},
      {"Z is no longer a button", {'Z', 'X'}, {true}, 0, 0, 5},
      {"left by the X axis", {}, {true, 0}, 1, 0, 4},
      {"right by L", {'L'}, {true}, 2, 0, 6},
      {"the right arrow is no longer right", {VK_RIGHT}, {true}, 0, 0, 5},
      {"left wins over right", {'L'}, {true, 0}, 1, 0, 4},
      {"down by joystick button 3", {}, {true, kCentre, kCentre, 4}, 8, 0, 8},
      {"up wins over down", {VK_UP}, {true, kCentre, kCentre, 4}, 4, 0, 2},
      {"button 2 by joystick button 1", {}, {true, kCentre, kCentre, 1}, 0, 2, 5},
      {"an axis code on a button entry is a mask", {}, {true, 0, kCentre, 0}, 1, 0, 4},
      {"joystick 9th button meets the mask 256", {}, {true, kCentre, kCentre, 256}, 1, 8, 4},
  };
  for (const PollCase& c : cases) {
    Keys({});
    for (int vk : c.keys) source.SetKey(vk, true);
    source.PlugJoystick(0, c.joy.x, c.joy.y, c.joy.buttons);
    cInputState s = r;
    ASSERT_TRUE(s.PollKeyConfig(1, 60)) << c.name;
    EXPECT_EQ(s.m_wDirection, c.direction) << c.name;
    EXPECT_EQ(s.m_wButtons, c.buttons) << c.name;
    EXPECT_EQ(s.m_nNumpad, c.numpad) << c.name;
  }
  // Joystick 3 was never read: the joystick count is 1.
  EXPECT_EQ(source.ReadCount(3), 0);
}

TEST_F(KeyConfigPollTest, AxisCodes) {
  struct Case {
    uint16_t code;
    uint32_t x, y;
    bool pressed;
  };
  // Values at the limits 10000 and 55535 count and the ones next to them do not. Two codes
  // combined match no axis, and neither does a plain button mask such as 1.
  const Case cases[] = {{kAxisXLow, 10000, kCentre, true},    {kAxisXLow, 10001, kCentre, false},
                        {kAxisXHigh, 55535, kCentre, true},   {kAxisXHigh, 55534, kCentre, false},
                        {kAxisYLow, kCentre, 0, true},        {kAxisYLow, 0, kCentre, false},
                        {kAxisYHigh, kCentre, 65535, true},   {kAxisYHigh, kCentre, 55534, false},
                        {kAxisXLow | kAxisYLow, 0, 0, false}, {1, 0, 0, false}};
  for (const Case& c : cases) {
    JOYINFOEX info;
    info.dwXpos = c.x;
    info.dwYpos = c.y;
    EXPECT_EQ(JoyAxisPressed(info, c.code), c.pressed) << c.code << " " << c.x << "," << c.y;
  }
}

TEST_F(KeyConfigPollTest, OneMissingJoystickDoesNotSilenceTheOthers) {
  KeyConfig& c = g_KeyConfig;
  c.bEnable = 1;
  c.nJoystickCount = 2;
  c.entries[4] = {1, 1, 0};  // button 1 from joystick 1
  c.entries[0] = {0, kAxisXLow, 0};
  source.UnplugJoystick(0);
  source.PlugJoystick(1, kCentre, kCentre, 1);
  // Joystick 0 fails at poll 0, is skipped for 120 polls and is tried again at poll 121. A third
  // try would come at 242, past the end. Joystick 1 keeps its own state and is read each time.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(record.PollKeyConfig(1, 60));
    ASSERT_EQ(record.m_wButtons, 1) << "poll " << i;
  }
  EXPECT_EQ(source.ReadCount(1), 200);
  EXPECT_EQ(source.ReadCount(0), 2);  // polls 0 and 121
}

TEST_F(KeyConfigPollTest, HostileValuesAreBoundedNeverIndexes) {
  KeyConfig c;
  DefaultKeyConfig(&c);
  c.bEnable = 1;
  // Both counts exceed what exists: joysticks are held to 16 and entries to the 12 in the array.
  c.nJoystickCount = 0x7FFFFFFF;
  c.nEntryCount = 100;
  c.entries[0] = {-1, kAxisXLow, 0};
  c.entries[1] = {INT32_MIN, 1, 0};
  c.entries[2] = {16, 1, 0};
  c.entries[4] = {kKeyboardDevice, 0x141, 0};  // not 'A' (0x41) by its low byte
  c.entries[5] = {kKeyboardDevice, 0xFFFF, 0};
  kvtest::WriteBytes(dir.File("user_data/KeyConfig.dat"), ConfigBytes(c));
  {
    kvtest::ScopedChdir cd(dir.path());
    SetUpInput();
  }
  // All joysticks push left and up and hold all buttons, so an entry wrongly taken as a valid
  // joystick would show in the words.
  for (int j = 0; j < 16; ++j) source.PlugJoystick(j, 0, 0, 0xFFFFFFFF);
  Keys({'A', VK_DOWN});
  cInputState& r = g_InputRecords.at(0);
  ASSERT_TRUE(r.PollKeyConfig(1, 60));
  // Buttons 1 and 2 never count; 3..8 are the joystick-free defaults (C V A S
  // D F): A is button 5.
  EXPECT_EQ(r.m_wButtons, 16);
  EXPECT_EQ(r.m_wDirection, kDirDown);  // the down entry is the only sound one
  EXPECT_EQ(r.m_nNumpad, 8);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(source.ReadCount(j), 1) << j;

  // Negative counts act as 0: no joystick is read and no button entry is looked at.
  g_KeyConfig.nJoystickCount = -3;
  g_KeyConfig.nEntryCount = -1;
  source.ResetReadCounts();
  ASSERT_TRUE(r.PollKeyConfig(1, 60));
  EXPECT_EQ(r.m_wButtons, 0);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(source.ReadCount(j), 0) << j;
}

TEST_F(KeyConfigPollTest, EntryCountLimitsTheButtons) {
  g_KeyConfig.bEnable = 1;
  Keys({'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'});
  struct Case {
    int32_t count;
    uint16_t buttons;
  };
  // The count includes the four direction entries, so 6 leaves entries 4 and 5, buttons 1 and 2,
  // word 3, and 4 leaves none. Counts above 12 act as 12.
  const Case cases[] = {{12, 255}, {13, 255}, {100, 255}, {6, 3}, {4, 0}, {0, 0}};
  for (const Case& c : cases) {
    g_KeyConfig.nEntryCount = c.count;
    ASSERT_TRUE(record.PollKeyConfig(1, 60));
    EXPECT_EQ(record.m_wButtons, c.buttons) << c.count;
  }
}

TEST_F(KeyConfigPollTest, BlocksReadTheOneBlock) {
  g_KeyConfig.bEnable = 1;
  Keys({VK_LEFT, VK_RIGHT, 'Z'});
  // Asking for five blocks reads the one there is. Asking for none, below, still returns true but
  // leaves the words untouched.
  ASSERT_TRUE(record.PollKeyConfig(5, 60));
  EXPECT_EQ(record.m_wDirection, kDirLeft);
  EXPECT_EQ(record.m_wButtons, 1);
  record.m_wDirection = kDirDown;
  ASSERT_TRUE(record.PollKeyConfig(0, 60));
  EXPECT_EQ(record.m_wDirection, kDirDown);
}

}  // namespace
