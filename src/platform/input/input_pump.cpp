/*
 * Connects live input to the event pump: SDL events go to HandleSdlEvent, and the pump hook
 * snapshots the joysticks. A handle of -1 means not registered, so repeated calls neither register
 * nor remove twice.
 */
#include "os/event_pump.h"
#include "platform/input/sdl_input.h"

namespace input {

namespace {
int g_listener = -1;
int g_hook = -1;
}  // namespace

bool InitPlatformInput() {
  // The result reports joysticks only; the listener and hook are installed even when this fails.
  const bool joysticks = StartJoysticks();
  if (g_listener < 0) g_listener = os::AddSdlEventListener([](const SDL_Event& e) { HandleSdlEvent(e); });
  if (g_hook < 0) g_hook = os::AddPumpHook([] { SnapshotJoysticks(); });
  return joysticks;
}

void ShutdownPlatformInput() {
  if (g_listener >= 0) os::RemoveSdlEventListener(g_listener);
  if (g_hook >= 0) os::RemovePumpHook(g_hook);
  g_listener = g_hook = -1;
  StopJoysticks();
  ClearKeyTable();
}

}  // namespace input
