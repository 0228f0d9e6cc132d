// The main window: one SDL window with a 640x480 client area, whose handle is
// an os window, so posts to it wait in its queue for the main loop and sends
// from other threads are served by the pump. SDL's window events, keys and
// mouse become the window's messages (keys and mouse only while no dialog is
// modal: a dialog takes them).
#pragma once
#include <string>

#include "platform/ui/ui_defs.h"

struct SDL_Window;
union SDL_Event;

namespace ui {

constexpr int kGameWidth = 640;
constexpr int kGameHeight = 480;

// Main thread, after SDL video is up. The title is Shift-JIS. The window is
// hidden until ShowWindow. `proc` is the window procedure (null: none yet).
// Null when SDL cannot make the window.
HWND CreateMainWindow(const std::string& title, int left, int top, LONG style, WNDPROC proc);
void DestroyMainWindow(HWND hwnd);
SDL_Window* MainSdlWindow();

// Between the window's pixels and the 640x480 game frame it shows (scaled
// with the aspect kept). False without a main window, or outside the frame.
bool WindowToFrame(int wx, int wy, int* fx, int* fy);
bool FrameToWindow(int fx, int fy, int* wx, int* wy);

// The SDL event as the main window's message (posted). Public for tests.
void TranslateMainWindowEvent(const SDL_Event& event);

}  // namespace ui

// Show commands on the main window; true when it was visible before.
bool ShowWindow(HWND hwnd, int command);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
