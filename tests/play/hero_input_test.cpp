// The hero moved by the keyboard and by a joystick through the key
// configuration and the input record, as a player steers it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "hero_rig.h"
#include "os/event_pump.h"
#include "platform/input/input_state.h"
#include "platform/input/joystick.h"
#include "platform/input/key_config.h"
#include "platform/input/sdl_input.h"
#include "platform/input/virtual_keys.h"

namespace {

class HeroInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_TRUE(input::InitPlatformInput()) << SDL_GetError();
    m_Saved = g_KeyConfig;
    DefaultKeyConfig(&g_KeyConfig);
    g_KeyConfig.bEnable = 1;
    g_InputRecords[0] = cInputState();
    g_InputRecords[0].DefaultJoyButtons();
  }
  void TearDown() override {
    input::ShutdownPlatformInput();
    SDL_Quit();
    g_KeyConfig = m_Saved;
    g_InputRecords[0] = cInputState();
  }

  static void Pump() {
    for (int i = 0; i < 3; ++i) os::PumpOnce();
  }
  static void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // One frame as the play step takes it: the poll, the histories, the frame.
  static void Frame(HeroRig& rig) {
    Pump();
    cInputState& record = g_InputRecords[0];
    ASSERT_TRUE(record.PollKeyConfig(1, 60));
    record.PushInputHistory();
    record.UpdateKeyHistories();
    rig.Frame();
  }
  // Highest point (smallest y) reached before landing again.
  // The press comes after a moment on the ground: the frame of a landing
  // still belongs to the jump that landed.
  static double JumpPeak(HeroRig& rig, int framesHeld, const std::function<void(bool)>& press) {
    for (int f = 0; f < 5; ++f) Frame(rig);
    const double ground = rig.Y();
    double peak = ground;
    press(true);
    for (int f = 0; f < 120; ++f) {
      if (f == framesHeld) press(false);
      Frame(rig);
      if (rig.Y() < peak) peak = rig.Y();
      if (f > framesHeld && rig.Standing()) break;
    }
    EXPECT_TRUE(rig.Standing());
    return ground - peak;
  }

  KeyConfig m_Saved;
};

TEST_F(HeroInputTest, KeyboardWalksRunsAndJumps) {
  HeroRig rig;
  ASSERT_TRUE(rig.Standing());
  const double x0 = rig.X();
  Key(SDL_SCANCODE_RIGHT, true);
  for (int f = 0; f < 30; ++f) Frame(rig);
  const double walked = rig.X() - x0;
  EXPECT_GT(walked, 30.0);
  EXPECT_TRUE(rig.FacingRight());
  EXPECT_EQ(rig.ViewX(), rig.X() - (320 - 8));  // the view follows

  Key(SDL_SCANCODE_X, true);  // button 2 runs
  const double x1 = rig.X();
  for (int f = 0; f < 30; ++f) Frame(rig);
  EXPECT_GT(rig.X() - x1, walked * 1.5);
  Key(SDL_SCANCODE_X, false);
  Key(SDL_SCANCODE_RIGHT, false);

  Key(SDL_SCANCODE_LEFT, true);
  Frame(rig);
  EXPECT_FALSE(rig.FacingRight());
  Key(SDL_SCANCODE_LEFT, false);
  for (int f = 0; f < 20; ++f) Frame(rig);
  ASSERT_TRUE(rig.Standing());

  auto z = [](bool down) { Key(SDL_SCANCODE_Z, down); };
  const double held = JumpPeak(rig, 40, z);
  const double tapped = JumpPeak(rig, 1, z);
  const double again = JumpPeak(rig, 40, z);
  EXPECT_GT(held, 64.0);
  // Every press jumps (a standing hero's y moves by less than a dot); a tap
  // jumps lower.
  EXPECT_GT(tapped, 8.0);
  EXPECT_LT(tapped, held / 2);
  EXPECT_NEAR(again, held, 1.0);
}

TEST_F(HeroInputTest, JoystickThroughTheKeyConfiguration) {
  const uint16_t axes[4] = {kAxisXLow, kAxisXHigh, kAxisYLow, kAxisYHigh};
  for (int i = 0; i < 4; ++i) g_KeyConfig.entries[i] = {0, axes[i], 0};
  g_KeyConfig.entries[4] = {0, 1, 0};  // button 1 of the pad
  g_KeyConfig.nJoystickCount = 1;

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  Pump();
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(pad, nullptr);

  HeroRig rig;
  const double x0 = rig.X();
  SDL_JoystickSetVirtualAxis(pad, 0, 32767);
  for (int f = 0; f < 30; ++f) Frame(rig);
  EXPECT_GT(rig.X() - x0, 30.0);
  SDL_JoystickSetVirtualAxis(pad, 0, 0);
  for (int f = 0; f < 20; ++f) Frame(rig);
  ASSERT_TRUE(rig.Standing());

  auto button = [pad](bool down) { SDL_JoystickSetVirtualButton(pad, 0, down ? SDL_PRESSED : SDL_RELEASED); };
  EXPECT_GT(JumpPeak(rig, 40, button), 64.0);

  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(pad)) SDL_JoystickDetachVirtual(i);
  Pump();
}

}  // namespace
