/*
 * Answers the Win32 keyboard and joystick calls from whichever input source is installed, falling
 * back to the live one. The scripted source keeps its keys, joysticks and read counts behind one
 * mutex, so a script may change them while another thread polls. Key and joystick numbers outside
 * the tables read as released or absent, and setting them does nothing.
 */
#include "platform/input/input_source.h"

#include <bit>

#include "platform/input/sdl_input.h"

namespace input {

namespace {
// Not owned: a source must stay alive while it is installed and in use.
std::atomic<InputSource*> g_source{nullptr};
}

void SetInputSource(InputSource* source) { g_source.store(source); }

InputSource& CurrentInputSource() {
  InputSource* source = g_source.load();
  return source ? *source : LiveInputSource();
}

bool ScriptedInputSource::KeyDown(int vk) {
  std::lock_guard<std::mutex> lock(mutex_);
  return vk >= 0 && vk < kVirtualKeyCount && keys_[static_cast<size_t>(vk)];
}

bool ScriptedInputSource::ReadJoystick(int id, JoystickSnapshot* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id < 0 || id >= kMaxJoysticks) return false;
  // Counted before presence is checked, so polling an unplugged joystick counts too; an id out of
  // range does not.
  ++reads_[static_cast<size_t>(id)];
  *out = joysticks_[static_cast<size_t>(id)];
  return out->bPresent;
}

void ScriptedInputSource::SetKey(int vk, bool down) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (vk >= 0 && vk < kVirtualKeyCount) keys_[static_cast<size_t>(vk)] = down;
}

void ScriptedInputSource::ReleaseAllKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.fill(false);
}

void ScriptedInputSource::PlugJoystick(int id, uint32_t x, uint32_t y, uint32_t buttons) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id >= 0 && id < kMaxJoysticks)
    joysticks_[static_cast<size_t>(id)] = JoystickSnapshot{true, x, y, buttons};
}

void ScriptedInputSource::UnplugJoystick(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id >= 0 && id < kMaxJoysticks) joysticks_[static_cast<size_t>(id)] = JoystickSnapshot{};
}

int ScriptedInputSource::ReadCount(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return id >= 0 && id < kMaxJoysticks ? reads_[static_cast<size_t>(id)] : 0;
}

void ScriptedInputSource::ResetReadCounts() {
  std::lock_guard<std::mutex> lock(mutex_);
  reads_.fill(0);
}

}  // namespace input

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk >= kVirtualKeyCount) return 0;
  // The top bit means the key is down now. The low bit, pressed since the last call, is not
  // reported.
  return input::CurrentInputSource().KeyDown(vk) ? static_cast<SHORT>(0x8000) : 0;
}

MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info) {
  // The caller must fill in dwSize first. As id is unsigned, -1 arrives as a huge value and fails
  // here, which keeps the later cast to int in range.
  if (!info || info->dwSize != sizeof(JOYINFOEX) || id >= static_cast<UINT>(kMaxJoysticks))
    return JOYERR_PARMS;
  input::JoystickSnapshot state;
  if (!input::CurrentInputSource().ReadJoystick(static_cast<int>(id), &state) || !state.bPresent)
    return JOYERR_UNPLUGGED;
  info->dwXpos = state.x;
  info->dwYpos = state.y;
  info->dwButtons = state.buttons;
  // The number of buttons held: a mask of 0x5 gives 2.
  info->dwButtonNumber = static_cast<DWORD>(std::popcount(state.buttons));
  return JOYERR_NOERROR;
}

// Both limits are inclusive. The axes are tested separately, so a diagonal satisfies one X code
// and one Y code at once.
bool JoyAxisPressed(const JOYINFOEX& state, uint16_t code) {
  switch (code) {
    case kAxisXLow:
      return state.dwXpos <= kAxisLowLimit;
    case kAxisXHigh:
      return state.dwXpos >= kAxisHighLimit;
    case kAxisYLow:
      return state.dwYpos <= kAxisLowLimit;
    case kAxisYHigh:
      return state.dwYpos >= kAxisHighLimit;
    default:
      return false;
  }
}
