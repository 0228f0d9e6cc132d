// Real key events for a player run in a window under a virtual X server: a
// connection of our own to the X server and its test extension, the SDL
// window given the keyboard focus first.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

class FakeKeyboard {
 public:
  FakeKeyboard() : display_(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    usable_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  ~FakeKeyboard() {
    if (display_) XCloseDisplay(display_);
  }
  FakeKeyboard(const FakeKeyboard&) = delete;
  FakeKeyboard& operator=(const FakeKeyboard&) = delete;
  bool usable() const { return usable_; }

  bool FocusPlayerWindow() {
    SDL_Window* window = SDL_GetWindowFromID(1);
    if (!usable_ || !window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XSetInputFocus(display_, info.info.x11.window, RevertToParent, CurrentTime);
    XSync(display_, False);
    return true;
  }
  void Key(KeySym sym, bool down) {
    if (!usable_) return;
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
  bool usable_ = false;
};
