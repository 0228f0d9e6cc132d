// The live input tables: virtual keys and joystick snapshots, written only on
// the main thread from SDL, read from any thread.
#pragma once
#include <cstdint>

#include "platform/input/input_source.h"

union SDL_Event;

namespace input {

// Keys are taken by physical position (scancode) and given the virtual-key
// number that position carries on a US layout, plus the Japanese keys; so
// Z X C V and A S D F stay under the same fingers on AZERTY or QWERTZ.
// Fills up to two numbers (a modifier also sets its generic number) and
// returns how many.
int VirtualKeysOfScancode(int scancode, int out[2]);
// The same for a key event: on a Japanese layout (`jisLayout`) the keys right
// of the letters take the number their character has there (; 0xBB, : 0xBA,
// @ 0xC0, [ 0xDB, ] 0xDD, ^ 0xDE), as key configurations made on such a
// keyboard hold them. `keycode` is the layout's character (SDL keycode).
int VirtualKeysOfKey(int scancode, int keycode, bool jisLayout, int out[2]);
// Whether the keyboard layout is a Japanese one: SDL's key map prints ':' or
// '@' where a US layout has ' and [, or this key's own character says so.
bool IsJisLayout(int scancode, int keycode);

// The listener of the main thread's pump: key and mouse-button events into
// the key table (cleared when the window loses focus), joystick arrivals and
// removals into the 16 joystick slots.
void HandleSdlEvent(const SDL_Event& event);
// Once per pump turn: the open joysticks' axes, hat and buttons into the
// snapshots the polls read.
void SnapshotJoysticks();
// Closes every open joystick and empties its slot.
void CloseJoysticks();
void ClearKeyTable();

// The live tables as a source (the default one).
InputSource& LiveInputSource();
// Key table entry, for tests and the dialogs.
bool LiveKeyDown(int vk);

// Main thread: the joystick subsystem (joysticks are read in the background,
// as the game reads them whether it has focus or not) and the joysticks
// already plugged in. False when the subsystem cannot start.
bool StartJoysticks();
// Closes the joysticks and stops the subsystem again.
void StopJoysticks();

// Main thread, after SDL_Init: StartJoysticks, then HandleSdlEvent as a pump
// listener and SnapshotJoysticks as a pump hook. False when the joysticks
// cannot start (the keyboard still works).
bool InitPlatformInput();
void ShutdownPlatformInput();

}  // namespace input
