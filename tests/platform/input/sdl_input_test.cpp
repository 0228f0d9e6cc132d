/*
 * Checks the live input source from SDL events up to the record's polls. The first tests map
 * scancodes to virtual key numbers; the next hand key, mouse and window events straight to
 * HandleSdlEvent and look at the key table through GetAsyncKeyState. The last group runs SDL
 * itself: events are queued and virtual joysticks attached, os::PumpOnce delivers them, and
 * joyGetPosEx or a poll reads the result. Nothing queued is visible before a pump. The key table
 * is shared by the process, so the fixture for direct events clears it around each test.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <thread>

#include "os/event_pump.h"
#include "platform/input/input_state.h"
#include "platform/input/joystick.h"
#include "platform/input/key_config.h"
#include "platform/input/virtual_keys.h"

namespace {

SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
  SDL_Event e;
  // Zeroing leaves the keycode at SDLK_UNKNOWN, so these events identify the key by its position
  // alone unless a test fills in the character.
  SDL_zero(e);
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  return e;
}

void Press(SDL_Scancode s) { input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, s)); }
void Release(SDL_Scancode s) { input::HandleSdlEvent(KeyEvent(SDL_KEYUP, s)); }

// The top bit says that the key is down now.
bool Down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

TEST(VirtualKeyMap, ByPhysicalPosition) {
  struct Case {
    SDL_Scancode scancode;
    int vk;
    // The second number a key holds as well, shared by its left and right versions; 0 if it has
    // just one.
    int generic;
  };
  // Enter and keypad Enter share 0x0D, while left and right Shift have their own numbers, 0xA0 and
  // 0xA1, and both also give 0x10. TwoKeysOnOneVirtualKey shows what that sharing means for
  // releases.
  const Case cases[] = {
      {SDL_SCANCODE_A, 'A', 0},
      {SDL_SCANCODE_Z, 'Z', 0},
      {SDL_SCANCODE_1, '1', 0},
      {SDL_SCANCODE_9, '9', 0},
      {SDL_SCANCODE_0, '0', 0},
      {SDL_SCANCODE_LEFT, 0x25, 0},
      {SDL_SCANCODE_UP, 0x26, 0},
      {SDL_SCANCODE_RIGHT, 0x27, 0},
      {SDL_SCANCODE_DOWN, 0x28, 0},
      {SDL_SCANCODE_RETURN, 0x0D, 0},
      {SDL_SCANCODE_KP_ENTER, 0x0D, 0},
      {SDL_SCANCODE_ESCAPE, 0x1B, 0},
      {SDL_SCANCODE_BACKSPACE, 0x08, 0},
      {SDL_SCANCODE_TAB, 0x09, 0},
      {SDL_SCANCODE_SPACE, 0x20, 0},
      {SDL_SCANCODE_PAGEUP, 0x21, 0},
      {SDL_SCANCODE_PAGEDOWN, 0x22, 0},
      {SDL_SCANCODE_END, 0x23, 0},
      {SDL_SCANCODE_HOME, 0x24, 0},
      {SDL_SCANCODE_INSERT, 0x2D, 0},
      {SDL_SCANCODE_DELETE, 0x2E, 0},
      {SDL_SCANCODE_F1, 0x70, 0},
      {SDL_SCANCODE_F2, 0x71, 0},
      {SDL_SCANCODE_F12, 0x7B, 0},
      {SDL_SCANCODE_KP_0, 0x60, 0},
      {SDL_SCANCODE_KP_1, 0x61, 0},
      {SDL_SCANCODE_KP_9, 0x69, 0},
      {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0},
      {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0},
      {SDL_SCANCODE_LSHIFT, 0xA0, 0x10},
      {SDL_SCANCODE_RSHIFT, 0xA1, 0x10},
      {SDL_SCANCODE_LCTRL, 0xA2, 0x11},
      {SDL_SCANCODE_RCTRL, 0xA3, 0x11},
      {SDL_SCANCODE_LALT, 0xA4, 0x12},
      {SDL_SCANCODE_RALT, 0xA5, 0x12},
      {SDL_SCANCODE_SEMICOLON, 0xBA, 0},
      {SDL_SCANCODE_GRAVE, 0xC0, 0},
      {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0},
      {SDL_SCANCODE_APOSTROPHE, 0xDE, 0},
      {SDL_SCANCODE_INTERNATIONAL1, 0xE2, 0},
      {SDL_SCANCODE_INTERNATIONAL3, 0xDC, 0},
      {SDL_SCANCODE_INTERNATIONAL4, 0x1C, 0},
      {SDL_SCANCODE_INTERNATIONAL5, 0x1D, 0},
      {SDL_SCANCODE_INTERNATIONAL2, 0x15, 0},
      {SDL_SCANCODE_LANG5, 0x19, 0},
  };
  for (const Case& c : cases) {
    int vks[2] = {0, 0};
    const int n = input::VirtualKeysOfScancode(c.scancode, vks);
    // The return value is the number of entries filled in, so a caller must not read the second
    // one when it is 1.
    ASSERT_EQ(n, c.generic ? 2 : 1) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(vks[0], c.vk) << SDL_GetScancodeName(c.scancode);
    if (c.generic) {
      EXPECT_EQ(vks[1], c.generic) << SDL_GetScancodeName(c.scancode);
    }
  }
  int vks[2];
  // Keys without a number give 0, not an error.
  EXPECT_EQ(input::VirtualKeysOfScancode(SDL_SCANCODE_UNKNOWN, vks), 0);
  EXPECT_EQ(input::VirtualKeysOfScancode(SDL_SCANCODE_MUTE, vks), 0);
}

// A Japanese layout prints other characters on the keys right of the letters,
// and the numbers follow the characters there: ; gives 0xBB, : 0xBA, @ 0xC0,
// [ 0xDB, ] 0xDD, ^ 0xDE.
TEST(VirtualKeyMap, JapaneseLayoutNumbersFollowTheCharacters) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    bool jis;
    int vk;
  };
  // With the jis flag the character decides for most of these keys: the position of the apostrophe
  // prints a colon and gives 0xBA. INTERNATIONAL1 and INTERNATIONAL3 both report a backslash, so
  // there the position has to tell 0xE2 from 0xDC. Without the flag the character is ignored, as
  // the left bracket that reports a caret shows: it stays 0xDB.
  const Case cases[] = {
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, true, 0xBB},
      {SDL_SCANCODE_APOSTROPHE, SDLK_COLON, true, 0xBA},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_AT, true, 0xC0},
      {SDL_SCANCODE_RIGHTBRACKET, SDLK_LEFTBRACKET, true, 0xDB},
      {SDL_SCANCODE_BACKSLASH, SDLK_RIGHTBRACKET, true, 0xDD},
      {SDL_SCANCODE_NONUSHASH, SDLK_RIGHTBRACKET, true, 0xDD},
      {SDL_SCANCODE_EQUALS, SDLK_CARET, true, 0xDE},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, true, 0xBD},
      {SDL_SCANCODE_INTERNATIONAL1, SDLK_BACKSLASH, true, 0xE2},
      {SDL_SCANCODE_INTERNATIONAL3, SDLK_BACKSLASH, true, 0xDC},
      {SDL_SCANCODE_Z, SDLK_z, true, 'Z'},
      {SDL_SCANCODE_GRAVE, SDLK_UNKNOWN, true, 0x19},  // 半角/全角, apart from @
      // Other layouts keep the positions' numbers.
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, false, 0xBA},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, false, 0xDE},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, false, 0xDB},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, false, 0xBB},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false, 0xC0},
  };
  for (const Case& c : cases) {
    int vks[2] = {0, 0};
    ASSERT_EQ(input::VirtualKeysOfKey(c.scancode, c.keycode, c.jis, vks), 1)
        << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(vks[0], c.vk) << SDL_GetScancodeName(c.scancode) << (c.jis ? " on JIS" : "");
  }
}

class KeyTableTest : public ::testing::Test {
 protected:
  // Cleared before as well as after, so keys left down by an earlier test cannot leak in.
  void SetUp() override { input::ClearKeyTable(); }
  void TearDown() override { input::ClearKeyTable(); }
};

TEST_F(KeyTableTest, KeyEventsSetAndClearTheirKey) {
  EXPECT_FALSE(Down('Z'));
  Press(SDL_SCANCODE_Z);
  EXPECT_TRUE(Down('Z'));
  // Exactly 0x8000: the low bit is not set for a key that has just gone down.
  EXPECT_EQ(GetAsyncKeyState('Z'), static_cast<SHORT>(0x8000));
  EXPECT_FALSE(Down('X'));
  Release(SDL_SCANCODE_Z);
  EXPECT_FALSE(Down('Z'));
  // Numbers outside 0 to 255 read as not pressed.
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
  EXPECT_EQ(GetAsyncKeyState(256), 0);
}

TEST_F(KeyTableTest, AJapaneseKeyHoldsTheNumberItsCharacterHas) {
  // The key right of L prints ':' on a Japanese layout: 0xBA there, not the
  // 0xDE the same position has on a US layout.
  SDL_Event down = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_APOSTROPHE);
  // Filled in by hand, as KeyEvent leaves the character unknown.
  down.key.keysym.sym = SDLK_COLON;
  input::HandleSdlEvent(down);
  EXPECT_TRUE(Down(0xBA));
  EXPECT_FALSE(Down(0xDE));
  SDL_Event at = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFTBRACKET);
  at.key.keysym.sym = SDLK_AT;
  input::HandleSdlEvent(at);
  EXPECT_TRUE(Down(0xC0));
  EXPECT_FALSE(Down(0xDB));
  // A release lets go of what the press held, whatever it reports.
  Release(SDL_SCANCODE_APOSTROPHE);
  Release(SDL_SCANCODE_LEFTBRACKET);
  EXPECT_FALSE(Down(0xBA));
  EXPECT_FALSE(Down(0xC0));
}

TEST_F(KeyTableTest, AutoRepeatDoesNotCountTwice) {
  Press(SDL_SCANCODE_X);
  // Auto-repeat sends more key-down events for a key that is already down. If each one counted,
  // the single release below would leave X held.
  input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_X, 1));
  input::HandleSdlEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_X, 1));
  Release(SDL_SCANCODE_X);
  EXPECT_FALSE(Down('X'));
  // Must not take a count below zero, or the next press would only bring it back to zero and X
  // would read as up.
  Release(SDL_SCANCODE_X);  // a stray release
  Press(SDL_SCANCODE_X);
  EXPECT_TRUE(Down('X'));
}

TEST_F(KeyTableTest, TwoKeysOnOneVirtualKey) {
  Press(SDL_SCANCODE_LSHIFT);
  Press(SDL_SCANCODE_RSHIFT);
  // Left Shift goes up, but right Shift still holds the generic VK_SHIFT. A shared number is let
  // go with the last key that holds it; a plain on/off flag would drop it here.
  Release(SDL_SCANCODE_LSHIFT);
  EXPECT_FALSE(Down(VK_LSHIFT));
  EXPECT_TRUE(Down(VK_RSHIFT));
  EXPECT_TRUE(Down(VK_SHIFT));
  Release(SDL_SCANCODE_RSHIFT);
  EXPECT_FALSE(Down(VK_SHIFT));

  // The same rule for two keys that have no number of their own, just the shared VK_RETURN.
  Press(SDL_SCANCODE_RETURN);
  Press(SDL_SCANCODE_KP_ENTER);
  Release(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(Down(VK_RETURN));
  Release(SDL_SCANCODE_KP_ENTER);
  EXPECT_FALSE(Down(VK_RETURN));
}

TEST_F(KeyTableTest, MouseButtons) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  input::HandleSdlEvent(e);
  // Mouse buttons go into the same table as keys, under their own virtual key numbers.
  EXPECT_TRUE(Down(VK_RBUTTON));
  EXPECT_FALSE(Down(VK_LBUTTON));
  e.type = SDL_MOUSEBUTTONUP;
  input::HandleSdlEvent(e);
  EXPECT_FALSE(Down(VK_RBUTTON));
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = 200;  // no such button: ignored, no index out of range
  input::HandleSdlEvent(e);
}

TEST_F(KeyTableTest, FocusLossReleasesEverything) {
  Press(SDL_SCANCODE_LEFT);
  Press(SDL_SCANCODE_LSHIFT);
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  // Key-up events may go to another window after this, so keys still held would otherwise stay
  // down.
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input::HandleSdlEvent(e);
  EXPECT_FALSE(Down(VK_LEFT));
  EXPECT_FALSE(Down(VK_SHIFT));
  // The release that follows the return of focus changes nothing.
  Release(SDL_SCANCODE_LEFT);
  // The stray release must leave the key ready for a normal press.
  Press(SDL_SCANCODE_LEFT);
  EXPECT_TRUE(Down(VK_LEFT));
}

TEST_F(KeyTableTest, OutOfRangeScancodesAreIgnored) {
  for (int32_t raw : {SDL_NUM_SCANCODES + 5, -3, INT32_MAX}) {
    SDL_Event e = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN);
    // Copies the raw number into the field, because converting a value such as INT32_MAX to the
    // enum type would be undefined.
    std::memcpy(&e.key.keysym.scancode, &raw, sizeof raw);
    input::HandleSdlEvent(e);
  }
  for (int vk = 0; vk < 256; ++vk) EXPECT_FALSE(Down(vk)) << vk;
}

TEST_F(KeyTableTest, ScriptedSourceReplacesTheLiveTable) {
  // Held in the live table throughout: the script hides it without clearing it, so Z reads as down
  // again once the scope ends, and Q, known to the script alone, does not.
  Press(SDL_SCANCODE_Z);
  input::ScriptedInputSource script;
  {
    input::ScopedInputSource use(&script);
    EXPECT_FALSE(Down('Z'));
    script.SetKey('Q', true);
    EXPECT_TRUE(Down('Q'));
  }
  EXPECT_TRUE(Down('Z'));
  EXPECT_FALSE(Down('Q'));
}

// SDL running headless, the os pump delivering the events.
class PumpedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL comes first because the input set-up builds on it; TearDown undoes the two in reverse
    // order.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_TRUE(input::InitPlatformInput()) << SDL_GetError();
    saved_ = g_KeyConfig;
    DefaultKeyConfig(&g_KeyConfig);
    record_.DefaultJoyButtons();
  }
  void TearDown() override {
    input::ShutdownPlatformInput();
    SDL_Quit();
    g_KeyConfig = saved_;
  }
  static void Push(const SDL_Event& e) {
    // SDL_PushEvent takes a pointer to a non-const event, hence the copy. It returns 1 when the
    // event was queued, 0 when filtered out.
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
  }
  static void Pump() {
    for (int i = 0; i < 3; ++i) os::PumpOnce();
  }
  static SDL_Joystick* Attach(int buttons = 8) {
    // Two axes, the given number of buttons and one hat. The result is a device index, which can
    // shift as joysticks come and go, so the lookup below goes through the instance id.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, buttons, 1);
    EXPECT_GE(index, 0) << SDL_GetError();
    // SDL finds a joystick by its instance id only once it is open, so the arrival has to be
    // handled before the lookup.
    Pump();
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  }
  static void Detach(SDL_Joystick* joystick) {
    // Detaching needs the current device index, so the stable id is taken first and searched for
    // in the list.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
      }
    Pump();
  }
  static MMRESULT Read(UINT id, JOYINFOEX* info) {
    *info = JOYINFOEX{};
    // The size must be right: joyGetPosEx answers JOYERR_PARMS for a different one, as
    // ManyButtonsAndBadReads checks.
    info->dwSize = sizeof(JOYINFOEX);
    info->dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
    return joyGetPosEx(id, info);
  }

  cInputState record_;
  KeyConfig saved_;
};

TEST_F(PumpedInputTest, PushedKeyEventsReachTheTableAndThePoll) {
  Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z));
  Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
  Pump();
  EXPECT_TRUE(Down('Z'));
  EXPECT_TRUE(Down(VK_LEFT));
  // The whole path in one go: queue, pump, key table, poll. Until the pump runs, the poll would
  // not see the two presses.
  ASSERT_TRUE(record_.PollDefault(0, 3, 60));
  EXPECT_EQ(record_.m_wDirection, kDirLeft);
  EXPECT_EQ(record_.m_wButtons, 1);
  EXPECT_EQ(record_.m_nNumpad, 4);

  Push(KeyEvent(SDL_KEYUP, SDL_SCANCODE_Z));
  Push(KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT));
  Pump();
  EXPECT_FALSE(Down('Z'));
  ASSERT_TRUE(record_.PollDefault(0, 3, 60));
  EXPECT_EQ(record_.m_wDirection, 0);
  EXPECT_EQ(record_.m_wButtons, 0);
}

TEST_F(PumpedInputTest, JoystickUnpluggedAndPluggedAgain) {
  JOYINFOEX info;
  EXPECT_EQ(Read(0, &info), JOYERR_UNPLUGGED);

  SDL_Joystick* pad = Attach();
  ASSERT_NE(pad, nullptr);
  // SDL's axis range of -32768 to 32767 is moved up by 32768, so this reads as 0 and the untouched
  // Y axis as 32768. Button index 1 becomes bit 1, value 2.
  SDL_JoystickSetVirtualAxis(pad, 0, -32768);
  SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
  Pump();
  ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 0u);
  EXPECT_EQ(info.dwYpos, 32768u);
  EXPECT_EQ(info.dwButtons, 2u);
  ASSERT_TRUE(record_.PollDefault(0, 3, 60));
  EXPECT_EQ(record_.m_wDirection, kDirLeft);
  EXPECT_EQ(record_.m_wButtons, 2);

  Detach(pad);
  EXPECT_EQ(Read(0, &info), JOYERR_UNPLUGGED);
  ASSERT_TRUE(record_.PollDefault(0, 3, 60));
  EXPECT_EQ(record_.m_bJoyGood[0], 0);
  // The retry value of 60 doubled, the same wait as with the scripted source.
  EXPECT_EQ(record_.m_nJoyRetry[0], 120);
  EXPECT_EQ(record_.m_wDirection, 0);

  pad = Attach();
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualAxis(pad, 1, 32767);
  Pump();
  ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwYpos, 65535u);
  // The first 120 polls use up the wait although the joystick is back; poll 121 reads it and marks
  // it good.
  for (int i = 0; i < 121; ++i) record_.PollDefault(0, 3, 60);
  EXPECT_EQ(record_.m_bJoyGood[0], 1);
  EXPECT_EQ(record_.m_wDirection, kDirDown);
  Detach(pad);
}

TEST_F(PumpedInputTest, SlotsStayPutWhileOthersComeAndGo) {
  SDL_Joystick* first = Attach();
  SDL_Joystick* second = Attach();
  ASSERT_TRUE(first && second);
  SDL_JoystickSetVirtualButton(second, 0, SDL_PRESSED);
  Pump();
  JOYINFOEX info;
  // Joysticks get slots in order of arrival, so the second one is number 1.
  ASSERT_EQ(Read(1, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwButtons, 1u);

  Detach(first);
  EXPECT_EQ(Read(0, &info), JOYERR_UNPLUGGED);
  // The second joystick keeps number 1 after the first has gone. If slots closed up, a
  // configuration that names joystick 1 would suddenly read another device.
  ASSERT_EQ(Read(1, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwButtons, 1u);

  SDL_Joystick* third = Attach();
  ASSERT_NE(third, nullptr);
  SDL_JoystickSetVirtualButton(third, 2, SDL_PRESSED);
  Pump();
  ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);  // the lowest free slot
  EXPECT_EQ(info.dwButtons, 4u);
  Detach(second);
  Detach(third);
  EXPECT_EQ(Read(0, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(Read(1, &info), JOYERR_UNPLUGGED);
}

TEST_F(PumpedInputTest, HatSteersWhileTheStickIsCentred) {
  SDL_Joystick* pad = Attach();
  ASSERT_NE(pad, nullptr);
  // With the stick centred, the hat's right and up are reported as full axis values, 65535 for X
  // and 0 for Y.
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
  Pump();
  JOYINFOEX info;
  ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwXpos, 65535u);
  EXPECT_EQ(info.dwYpos, 0u);
  // The stick pushed left wins over the hat's right.
  SDL_JoystickSetVirtualAxis(pad, 0, -32768);
  Pump();
  ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
  // The stick takes over X alone; Y is still centred on the stick and so keeps the hat's up.
  EXPECT_EQ(info.dwXpos, 0u);
  EXPECT_EQ(info.dwYpos, 0u);
  Detach(pad);
}

TEST_F(PumpedInputTest, ManyButtonsAndBadReads) {
  SDL_Joystick* pad = Attach(40);
  ASSERT_NE(pad, nullptr);
  // Index 31 is the last one that fits in the 32-bit button word and gives 0x80000000; index 39 is
  // dropped and does not wrap round to bit 7.
  SDL_JoystickSetVirtualButton(pad, 31, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(pad, 39, SDL_PRESSED);
  Pump();
  JOYINFOEX info;
  ASSERT_EQ(Read(0, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.dwButtons, 0x80000000u);  // only the first 32 buttons
  // Numbers run from 0 to 15, and 16 is a bad parameter rather than an unplugged joystick.
  EXPECT_EQ(Read(16, &info), JOYERR_PARMS);
  info.dwSize = 40;
  EXPECT_EQ(joyGetPosEx(0, &info), JOYERR_PARMS);
  EXPECT_EQ(joyGetPosEx(0, nullptr), JOYERR_PARMS);
  Detach(pad);
}

// Only the main thread touches SDL; a worker polling at the same time reads
// the tables and snapshots (run under the thread sanitizer in CI).
TEST_F(PumpedInputTest, WorkerPollsWhileTheMainThreadPumps) {
  SDL_Joystick* pad = Attach();
  ASSERT_NE(pad, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<bool> sawZ{false};
  std::atomic<bool> sawPadLeft{false};
  // The worker polls a copy of the record, so its retry and button state is not shared with the
  // main thread; the atomics are how it reports back.
  std::thread worker([&, start = record_] {
    cInputState s = start;
    while (!stop.load()) {
      s.PollDefault(0, 3, 60);
      if (s.m_wButtons & 1) sawZ.store(true);
      if (s.m_wDirection & kDirLeft) sawPadLeft.store(true);
    }
  });
  // Z and the stick change on each round, so the worker reads while both the key table and the
  // joystick data are being written.
  for (int i = 0; i < 200; ++i) {
    Push(KeyEvent(i % 2 ? SDL_KEYUP : SDL_KEYDOWN, SDL_SCANCODE_Z));
    SDL_JoystickSetVirtualAxis(pad, 0, i % 2 ? 0 : -32768);
    os::PumpOnce();
  }
  // Ends with Z and left both held, so the worker finds them even if it missed the short presses
  // in the loop.
  Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z));
  SDL_JoystickSetVirtualAxis(pad, 0, -32768);
  Pump();
  // The limit on the wait turns a missing event into a failed check instead of a hang.
  for (long spin = 0; spin < 100000000 && !(sawZ.load() && sawPadLeft.load()); ++spin)
    std::this_thread::yield();
  // Stop and join come before the checks and the detach: a std::thread destroyed while still
  // joinable ends the program.
  stop.store(true);
  worker.join();
  EXPECT_TRUE(sawZ.load());
  EXPECT_TRUE(sawPadLeft.load());
  Detach(pad);
}

}  // namespace
