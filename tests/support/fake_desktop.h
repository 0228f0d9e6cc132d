// A connection of a test's own to the X server the program runs on: key
// events sent through the X test extension to an SDL window given the
// keyboard focus, and pictures of the whole screen.
#pragma once
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <vector>

namespace kvtest {

class FakeDesktop {
 public:
  FakeDesktop() : display_(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    usable_ = display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  ~FakeDesktop() {
    if (display_) XCloseDisplay(display_);
  }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;
  bool usable() const { return usable_; }

  // The window takes the keys; false when it is no X window.
  bool Focus(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!usable_ || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
      return false;
    XSetInputFocus(display_, info.info.x11.window, RevertToParent, CurrentTime);
    XSync(display_, False);
    return true;
  }
  // The SDL window made last.
  bool FocusNewestWindow() {
    SDL_Window* newest = nullptr;
    for (Uint32 id = 1; id < 16; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) newest = w;
    return Focus(newest);
  }
  void Key(KeySym sym, bool down) {
    if (!usable_) return;
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), down ? True : False, CurrentTime);
    XSync(display_, False);
  }
  void Tap(KeySym sym) {
    Key(sym, true);
    Key(sym, false);
  }
  // The screen as 0x00RRGGBB pixels.
  bool Shoot(std::vector<uint32_t>* pixels, int* width, int* height) {
    if (!display_) return false;
    Window root = DefaultRootWindow(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, root, &a)) return false;
    XImage* image = XGetImage(display_, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    pixels->assign(static_cast<size_t>(a.width) * a.height, 0);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        (*pixels)[static_cast<size_t>(y) * a.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    *width = a.width;
    *height = a.height;
    return true;
  }

 protected:
  Display* display() const { return display_; }

 private:
  Display* display_;
  bool usable_ = false;
};

}  // namespace kvtest
