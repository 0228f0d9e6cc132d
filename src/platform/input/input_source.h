// Where the polls get the keyboard and the joysticks from. The player reads
// the tables the main thread keeps from SDL events; tests install a scripted
// source.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/input/joystick.h"
#include "platform/input/virtual_keys.h"

namespace input {

struct JoystickSnapshot {
  bool bPresent = false;
  uint32_t x = 32768;
  uint32_t y = 32768;
  uint32_t buttons = 0;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // vk is 0..255.
  virtual bool KeyDown(int vk) = 0;
  // id is 0..kMaxJoysticks-1. False when no joystick is there.
  virtual bool ReadJoystick(int id, JoystickSnapshot* out) = 0;
};

// Null puts the live tables back.
void SetInputSource(InputSource* source);
InputSource& CurrentInputSource();

// A source whose keys and joysticks a test sets; it counts the joystick
// reads so the retry rule can be seen. Safe to set from one thread while
// another polls.
class ScriptedInputSource : public InputSource {
 public:
  bool KeyDown(int vk) override;
  bool ReadJoystick(int id, JoystickSnapshot* out) override;

  void SetKey(int vk, bool down);
  void ReleaseAllKeys();
  void PlugJoystick(int id, uint32_t x = 32768, uint32_t y = 32768, uint32_t buttons = 0);
  void UnplugJoystick(int id);
  int ReadCount(int id) const;
  void ResetReadCounts();

 private:
  mutable std::mutex mutex_;
  std::array<bool, kVirtualKeyCount> keys_{};
  std::array<JoystickSnapshot, kMaxJoysticks> joysticks_{};
  std::array<int, kMaxJoysticks> reads_{};
};

// Installs a source for the lifetime of the object (tests).
class ScopedInputSource {
 public:
  explicit ScopedInputSource(InputSource* source) { SetInputSource(source); }
  ~ScopedInputSource() { SetInputSource(nullptr); }
  ScopedInputSource(const ScopedInputSource&) = delete;
  ScopedInputSource& operator=(const ScopedInputSource&) = delete;
};

}  // namespace input
