/*
 * Keeps a table of held virtual keys and a snapshot of each joystick up to date from SDL, and
 * serves both to the polls through LiveSource. The main thread passes events to HandleSdlEvent and
 * calls SnapshotJoysticks; a polling thread touches only the atomic key table and the
 * mutex-guarded snapshots, not SDL's handles. A key is translated once, as it goes down, and the
 * virtual keys it then holds are counted until the same physical key comes up. StartJoysticks
 * opens the pads, and StopJoysticks closes them.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace input {

namespace {

// Written only on the main thread; any thread reads.
std::array<std::atomic<uint8_t>, kVirtualKeyCount> g_keyTable{};

// Main thread only: which physical keys and mouse buttons are held, and how
// many of them hold each virtual key (both Shift keys hold VK_SHIFT, both
// Enter keys VK_RETURN).
std::array<bool, SDL_NUM_SCANCODES> g_scanDown{};
// The numbers each held key holds, so that its release lets go of them
// even when the layout changed in between.
std::array<std::array<int, 2>, SDL_NUM_SCANCODES> g_scanVks{};
std::array<uint8_t, SDL_NUM_SCANCODES> g_scanVkCount{};
std::array<bool, 8> g_mouseDown{};
std::array<uint8_t, kVirtualKeyCount> g_holds{};

// The slot's index is the joystick id the polls use, so a pad keeps its number while others come
// and go. A null joystick marks a free slot.
struct JoystickSlot {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};
std::array<JoystickSlot, kMaxJoysticks> g_slots{};

// A snapshot has several fields and must be copied whole, or a poll could pair the x of one moment
// with the y of another.
std::mutex g_snapshotMutex;
std::array<JoystickSnapshot, kMaxJoysticks> g_snapshots{};

struct KeyRow {
  int scancode;
  int vk;
  int generic;
};

constexpr KeyRow kKeyRows[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0},
    {SDL_SCANCODE_TAB, VK_TAB, 0},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0},
    {SDL_SCANCODE_HOME, VK_HOME, 0},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0},
    {SDL_SCANCODE_END, VK_END, 0},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0},
    {SDL_SCANCODE_UP, VK_UP, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0},
    // Japanese keyboard: ろ, ¥, かな, 変換, 無変換, 半角/全角.
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102, 0},
    {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5, 0},
    {SDL_SCANCODE_INTERNATIONAL2, VK_KANA, 0},
    {SDL_SCANCODE_LANG3, VK_KANA, 0},
    {SDL_SCANCODE_LANG4, VK_KANA, 0},
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT, 0},
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT, 0},
    {SDL_SCANCODE_LANG5, VK_KANJI, 0},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_LMENU, VK_MENU},
    {SDL_SCANCODE_RALT, VK_RMENU, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0},
};

int MouseVirtualKey(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return VK_LBUTTON;
    case SDL_BUTTON_RIGHT:
      return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
      return VK_MBUTTON;
    case SDL_BUTTON_X1:
      return 0x05;
    case SDL_BUTTON_X2:
      return 0x06;
    default:
      return 0;
  }
}

// Both Shift keys down make VK_SHIFT's count 2; releasing one leaves 1 and the key still reads as
// down. The count stops at 0, since wrapping to 255 would leave the key stuck. vk indexes both
// tables unchecked and must be 0..255.
void Hold(int vk, bool down) {
  uint8_t& holds = g_holds[static_cast<size_t>(vk)];
  if (down)
    ++holds;
  else if (holds > 0)
    --holds;
  g_keyTable[static_cast<size_t>(vk)].store(holds > 0 ? 1 : 0, std::memory_order_relaxed);
}

void SetSnapshot(int slot, const JoystickSnapshot& snapshot) {
  std::lock_guard<std::mutex> lock(g_snapshotMutex);
  g_snapshots[static_cast<size_t>(slot)] = snapshot;
}

// deviceIndex shifts as devices come and go, so the pad is recognised by its instance id.
// StartJoysticks and the added events SDL queues for pads already present can both name the same
// device, and the id test lets only the first open it. A pad that finds all 16 slots taken is
// ignored.
void OpenJoystickDevice(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0) return;
  for (const JoystickSlot& slot : g_slots)
    if (slot.joystick && slot.id == id) return;
  auto free = std::find_if(g_slots.begin(), g_slots.end(), [](const JoystickSlot& s) { return !s.joystick; });
  if (free == g_slots.end()) return;
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  if (!joystick) return;
  *free = JoystickSlot{joystick, SDL_JoystickInstanceID(joystick)};
  SetSnapshot(static_cast<int>(free - g_slots.begin()), JoystickSnapshot{true, 32768, 32768, 0});
}

void CloseSlot(size_t index) {
  if (g_slots[index].joystick) SDL_JoystickClose(g_slots[index].joystick);
  g_slots[index] = JoystickSlot{};
  SetSnapshot(static_cast<int>(index), JoystickSnapshot{});
}

void CloseJoystickInstance(SDL_JoystickID id) {
  for (size_t i = 0; i < g_slots.size(); ++i)
    if (g_slots[i].joystick && g_slots[i].id == id) CloseSlot(i);
}

// Shifts SDL's -32768..32767 to 0..65535, so rest at 0 becomes 32768. An axis the device lacks
// reads as centred.
uint32_t AxisPosition(SDL_Joystick* joystick, int axis) {
  if (SDL_JoystickNumAxes(joystick) <= axis) return 32768;
  return static_cast<uint32_t>(static_cast<int32_t>(SDL_JoystickGetAxis(joystick, axis)) + 32768);
}

JoystickSnapshot ReadSlot(SDL_Joystick* joystick) {
  JoystickSnapshot s;
  s.bPresent = true;
  s.x = AxisPosition(joystick, 0);
  s.y = AxisPosition(joystick, 1);
  const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
  for (int i = 0; i < buttons; ++i)
    if (SDL_JoystickGetButton(joystick, i)) s.buttons |= 1u << i;
  // Most pads give their cross key as a hat; it steers like the stick while
  // the stick is left centred.
  if (SDL_JoystickNumHats(joystick) > 0) {
    const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
    // Both flags are taken before the hat changes anything. Stick left, x 3000, with the hat right
    // stays left; with the stick at rest the hat gives 65535, past kAxisHighLimit. Each axis is
    // judged alone, so hat up still works while the stick points left.
    const bool xCentred = s.x > kAxisLowLimit && s.x < kAxisHighLimit;
    const bool yCentred = s.y > kAxisLowLimit && s.y < kAxisHighLimit;
    if (xCentred && (hat & SDL_HAT_LEFT)) s.x = 0;
    if (xCentred && (hat & SDL_HAT_RIGHT)) s.x = 65535;
    if (yCentred && (hat & SDL_HAT_UP)) s.y = 0;
    if (yCentred && (hat & SDL_HAT_DOWN)) s.y = 65535;
  }
  return s;
}

class LiveSource : public InputSource {
 public:
  bool KeyDown(int vk) override { return LiveKeyDown(vk); }
  bool ReadJoystick(int id, JoystickSnapshot* out) override {
    if (id < 0 || id >= kMaxJoysticks) return false;
    std::lock_guard<std::mutex> lock(g_snapshotMutex);
    *out = g_snapshots[static_cast<size_t>(id)];
    return out->bPresent;
  }
};

}  // namespace

// Returns how many numbers it wrote, 0 for a key without one. Runs that are consecutive in both
// numberings are computed, such as C at 'A' + 2; the table holds the rest. out[1] is written only
// for the count 2, as for left Shift, which gives VK_LSHIFT and VK_SHIFT.
int VirtualKeysOfScancode(int scancode, int out[2]) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    out[0] = 'A' + (scancode - SDL_SCANCODE_A);
    return 1;
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    out[0] = '1' + (scancode - SDL_SCANCODE_1);
    return 1;
  }
  // SDL numbers 0 after 9, so the sum above would give '1' + 9, which is ':'.
  if (scancode == SDL_SCANCODE_0) {
    out[0] = '0';
    return 1;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    out[0] = VK_F1 + (scancode - SDL_SCANCODE_F1);
    return 1;
  }
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
    out[0] = VK_F13 + (scancode - SDL_SCANCODE_F13);
    return 1;
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    out[0] = VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    return 1;
  }
  for (const KeyRow& row : kKeyRows) {
    if (row.scancode != scancode) continue;
    out[0] = row.vk;
    if (!row.generic) return 1;
    out[1] = row.generic;
    return 2;
  }
  return 0;
}

// On a Japanese layout these punctuation keys get their number from the character they type: the
// key SDL places at EQUALS types ^ and becomes VK_OEM_7, where the table would give VK_OEM_PLUS.
// Any other character falls through to the table.
int VirtualKeysOfKey(int scancode, int keycode, bool jisLayout, int out[2]) {
  if (jisLayout) {
    // The key left of 1 is 半角/全角 there, not a second @ (0xC0).
    if (scancode == SDL_SCANCODE_GRAVE && keycode != SDLK_BACKQUOTE) {
      out[0] = VK_KANJI;
      return 1;
    }
    switch (scancode) {
      case SDL_SCANCODE_SEMICOLON:
      case SDL_SCANCODE_APOSTROPHE:
      case SDL_SCANCODE_LEFTBRACKET:
      case SDL_SCANCODE_RIGHTBRACKET:
      case SDL_SCANCODE_BACKSLASH:
      case SDL_SCANCODE_NONUSHASH:
      case SDL_SCANCODE_EQUALS: {
        int vk = 0;
        switch (keycode) {
          case SDLK_SEMICOLON:
            vk = VK_OEM_PLUS;
            break;
          case SDLK_COLON:
            vk = VK_OEM_1;
            break;
          case SDLK_AT:
            vk = VK_OEM_3;
            break;
          case SDLK_LEFTBRACKET:
            vk = VK_OEM_4;
            break;
          case SDLK_RIGHTBRACKET:
            vk = VK_OEM_6;
            break;
          case SDLK_CARET:
            vk = VK_OEM_7;
            break;
          default:
            break;
        }
        if (vk) {
          out[0] = vk;
          return 1;
        }
        break;
      }
      default:
        break;
    }
  }
  return VirtualKeysOfScancode(scancode, out);
}

// The pressed key is asked first, since a colon or @ in those places settles it; otherwise SDL's
// current key map is looked up. It is called at each press, so a layout change takes effect with
// the next one.
bool IsJisLayout(int scancode, int keycode) {
  if ((scancode == SDL_SCANCODE_APOSTROPHE && keycode == SDLK_COLON) ||
      (scancode == SDL_SCANCODE_LEFTBRACKET && keycode == SDLK_AT))
    return true;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  return SDL_GetKeyFromScancode(SDL_SCANCODE_APOSTROPHE) == SDLK_COLON ||
         SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT;
}

bool LiveKeyDown(int vk) {
  if (vk < 0 || vk >= kVirtualKeyCount) return false;
  return g_keyTable[static_cast<size_t>(vk)].load(std::memory_order_relaxed) != 0;
}

// The tables go together: a g_scanDown left true would make the next press look like auto-repeat
// and be dropped. g_scanVks can stay, as a count of 0 hides it.
void ClearKeyTable() {
  g_scanDown.fill(false);
  g_scanVkCount.fill(0);
  g_mouseDown.fill(false);
  g_holds.fill(0);
  for (auto& key : g_keyTable) key.store(0, std::memory_order_relaxed);
}

void HandleSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Taken as a plain number: a damaged or synthetic event may carry a
      // value outside the enumeration.
      int32_t scancode = 0;
      static_assert(sizeof(scancode) == sizeof(event.key.keysym.scancode));
      std::memcpy(&scancode, &event.key.keysym.scancode, sizeof scancode);
      if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return;
      const bool down = event.type == SDL_KEYDOWN;
      // Auto-repeat downs and stray ups change nothing.
      if (g_scanDown[static_cast<size_t>(scancode)] == down) return;
      g_scanDown[static_cast<size_t>(scancode)] = down;
      const auto sc = static_cast<size_t>(scancode);
      if (down) {
        const int keycode = event.key.keysym.sym;
        int vks[2] = {0, 0};
        const int count = VirtualKeysOfKey(scancode, keycode, IsJisLayout(scancode, keycode), vks);
        g_scanVkCount[sc] = static_cast<uint8_t>(std::clamp(count, 0, 2));
        g_scanVks[sc] = {vks[0], vks[1]};
      }
      for (int i = 0; i < g_scanVkCount[sc]; ++i) Hold(g_scanVks[sc][static_cast<size_t>(i)], down);
      if (!down) g_scanVkCount[sc] = 0;
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = event.button.button;
      const int vk = MouseVirtualKey(button);
      if (!vk) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (g_mouseDown[static_cast<size_t>(button)] == down) return;
      g_mouseDown[static_cast<size_t>(button)] = down;
      Hold(vk, down);
      return;
    }
    case SDL_WINDOWEVENT:
      // Releases that happen in another window never reach us.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ClearKeyTable();
      return;
    case SDL_JOYDEVICEADDED:
      // For an added device, which is a device index; for a removed one it is an instance id,
      // hence the two different calls.
      OpenJoystickDevice(event.jdevice.which);
      return;
    case SDL_JOYDEVICEREMOVED:
      CloseJoystickInstance(event.jdevice.which);
      return;
    default:
      return;
  }
}

// The update comes first, or ReadSlot would see the values of the last one. Empty slots are passed
// over, since CloseSlot has already stored an absent snapshot. Without an open pad SDL is not
// called at all.
void SnapshotJoysticks() {
  bool any = false;
  for (const JoystickSlot& slot : g_slots) any = any || slot.joystick;
  if (!any) return;
  SDL_JoystickUpdate();
  for (size_t i = 0; i < g_slots.size(); ++i) {
    SDL_Joystick* joystick = g_slots[i].joystick;
    if (!joystick) continue;
    // Pulled out, its removal event still on its way: already unplugged.
    SetSnapshot(static_cast<int>(i),
                SDL_JoystickGetAttached(joystick) ? ReadSlot(joystick) : JoystickSnapshot{});
  }
}

void CloseJoysticks() {
  for (size_t i = 0; i < g_slots.size(); ++i) CloseSlot(i);
}

// Main thread only: whether StartJoysticks holds a reference on the
// joystick subsystem.
bool g_joysticksStarted = false;

// Repeat calls take no second reference, so one StopJoysticks is enough to match any number of
// them. After a failure the flag stays false and the next call tries again. The hint is set before
// the subsystem starts and lets pads be read while the window lacks focus.
bool StartJoysticks() {
  if (g_joysticksStarted) return true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  g_joysticksStarted = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenJoystickDevice(i);
  return true;
}

// Pads are closed while the subsystem is still up, and the quit is skipped when no reference is
// held, as it would give back someone else's.
void StopJoysticks() {
  CloseJoysticks();
  if (!g_joysticksStarted) return;
  g_joysticksStarted = false;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Built on first use, so it works during the start-up of other static objects too.
InputSource& LiveInputSource() {
  static LiveSource source;
  return source;
}

}  // namespace input
