// Real key events for a player run in a window under a virtual X server: the
// desktop connection of the tests, with the player's window (SDL's first)
// given the keyboard focus.
#pragma once
#include <SDL.h>

#include "support/fake_desktop.h"

class FakeKeyboard : public kvtest::FakeDesktop {
 public:
  bool FocusPlayerWindow() { return Focus(SDL_GetWindowFromID(1)); }
};
