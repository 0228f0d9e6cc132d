#include "platform/ui/main_window.h"

#include <SDL.h>

#include "os/event_pump.h"
#include "os/messages.h"
#include "os/text_convert.h"
#include "os/window_queue.h"
#include "platform/gfx/present/sdl_presenter.h"
#include "platform/input/sdl_input.h"
#include "platform/ui/window_system.h"

namespace ui {
namespace {

struct MainWindow {
  HWND hwnd = nullptr;
  SDL_Window* sdl = nullptr;
  LONG style = 0;
  int listener = -1;
  bool shownOnce = false;
};
MainWindow g_Main;

struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame the window framework reckons around the client area.
Frame FrameOf(LONG style) {
  Frame f;
  if ((style & WS_CAPTION) == WS_CAPTION) f.top += GetSystemMetrics(SM_CYCAPTION);
  if (style & WS_THICKFRAME) {
    f.left = f.right = GetSystemMetrics(SM_CXFRAME);
    f.top += GetSystemMetrics(SM_CYFRAME);
    f.bottom = GetSystemMetrics(SM_CYFRAME);
  } else if (style & WS_DLGFRAME) {
    f.left = f.right = GetSystemMetrics(SM_CXDLGFRAME);
    f.top += GetSystemMetrics(SM_CYDLGFRAME);
    f.bottom = GetSystemMetrics(SM_CYDLGFRAME);
  }
  return f;
}

POINT ClientOrigin() {
  int x = 0, y = 0;
  if (g_Main.sdl) SDL_GetWindowPosition(g_Main.sdl, &x, &y);
  return POINT{x, y};
}

present::Placement FramePlacement() {
  int w = kGameWidth, h = kGameHeight;
  if (g_Main.sdl) SDL_GetWindowSize(g_Main.sdl, &w, &h);
  return present::FitAspect(kGameWidth, kGameHeight, w, h);
}

LPARAM Point(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}

void Post(UINT msg, WPARAM w, LPARAM l) {
  if (g_Main.hwnd) PostMessage(g_Main.hwnd, msg, w, l);
}

// Closing the window while a dialog is modal closes the dialog first; the
// main window's close waits in its queue until the dialog has ended.
void PostClose() {
  if (DialogWindow* d = ActiveDialog()) PostMessage(d->hwnd(), WM_CLOSE, 0, 0);
  Post(WM_CLOSE, 0, 0);
}

}  // namespace

bool WindowToFrame(int wx, int wy, int* fx, int* fy) {
  if (!g_Main.sdl) return false;
  present::Placement p = FramePlacement();
  if (p.w <= 0 || p.h <= 0) return false;
  const int x = (wx - p.x) * kGameWidth / p.w, y = (wy - p.y) * kGameHeight / p.h;
  if (fx) *fx = x;
  if (fy) *fy = y;
  return x >= 0 && y >= 0 && x < kGameWidth && y < kGameHeight;
}

bool FrameToWindow(int fx, int fy, int* wx, int* wy) {
  if (!g_Main.sdl) return false;
  present::Placement p = FramePlacement();
  if (wx) *wx = p.x + fx * p.w / kGameWidth;
  if (wy) *wy = p.y + fy * p.h / kGameHeight;
  return true;
}

void TranslateMainWindowEvent(const SDL_Event& e) {
  if (!g_Main.hwnd) return;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (g_Main.sdl && e.window.windowID != SDL_GetWindowID(g_Main.sdl)) return;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
          // The headless drivers give no focus events: shown counts as active.
          if (!g_Main.shownOnce) Post(WM_ACTIVATEAPP, 1, 0);
          g_Main.shownOnce = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Post(WM_ACTIVATEAPP, 1, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Post(WM_ACTIVATEAPP, 0, 0);
          break;
        case SDL_WINDOWEVENT_MOVED:
          Post(WM_MOVE, 0, Point(e.window.data1, e.window.data2));
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Post(WM_SIZE, 0, Point(e.window.data1, e.window.data2));
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          Post(WM_PAINT, 0, 0);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          PostClose();
          break;
        default:
          break;
      }
      return;
    case SDL_QUIT:
      PostClose();
      return;
    default:
      break;
  }
  // A modal dialog takes the keys and the mouse.
  if (ModalDialogDepth() > 0) return;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vks[2] = {0, 0};
      const int n = input::VirtualKeysOfScancode(e.key.keysym.scancode, vks);
      if (n <= 0) return;
      const int vk = n == 2 ? vks[1] : vks[0];
      const bool up = e.type == SDL_KEYUP;
      LPARAM l = 1 | ((e.key.repeat || up) ? (LPARAM(1) << 30) : 0) |
                 (up ? static_cast<LPARAM>(static_cast<int32_t>(0x80000000u)) : 0);
      Post(up ? WM_KEYUP : WM_KEYDOWN, static_cast<WPARAM>(vk), l);
      return;
    }
    case SDL_MOUSEMOTION: {
      int fx = 0, fy = 0;
      WindowToFrame(e.motion.x, e.motion.y, &fx, &fy);
      Post(WM_MOUSEMOVE, 0, Point(fx, fy));
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int fx = 0, fy = 0;
      WindowToFrame(e.button.x, e.button.y, &fx, &fy);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN, dbl = down && e.button.clicks == 2;
      UINT msg = 0;
      if (e.button.button == SDL_BUTTON_LEFT)
        msg = dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      if (e.button.button == SDL_BUTTON_RIGHT)
        msg = dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      if (msg) Post(msg, 0, Point(fx, fy));
      return;
    }
    default:
      return;
  }
}

HWND CreateMainWindow(const std::string& title, int left, int top, LONG style, WNDPROC proc) {
  if (g_Main.hwnd) return g_Main.hwnd;
  Uint32 flags = SDL_WINDOW_HIDDEN | ((style & WS_THICKFRAME) ? SDL_WINDOW_RESIZABLE : 0);
  SDL_Window* w =
      SDL_CreateWindow(os::Cp932ToUtf8Lossy(title).c_str(), left, top, kGameWidth, kGameHeight, flags);
  if (!w) return nullptr;
  // SDL turns text input on when video starts; an input method that is on
  // would take the game's keys. Dialogs turn it on while an edit has focus.
  SDL_StopTextInput();
  g_Main.sdl = w;
  g_Main.style = style;
  g_Main.shownOnce = false;
  g_Main.hwnd = os::CreateMessageWindow();
  if (proc) os::SetWindowProc(g_Main.hwnd, proc);
  MainWindowHooks h;
  h.clientOrigin = [] { return ClientOrigin(); };
  // The real client area: a resized window is kept at its size (Window.dat).
  h.clientRect = [] {
    int w = kGameWidth, hgt = kGameHeight;
    if (g_Main.sdl) SDL_GetWindowSize(g_Main.sdl, &w, &hgt);
    return RECT{0, 0, w, hgt};
  };
  h.windowRect = [] {
    POINT o = ClientOrigin();
    Frame f = FrameOf(g_Main.style);
    int cw = kGameWidth, ch = kGameHeight;
    if (g_Main.sdl) SDL_GetWindowSize(g_Main.sdl, &cw, &ch);
    return RECT{o.x - f.left, o.y - f.top, o.x + cw + f.right, o.y + ch + f.bottom};
  };
  h.setPos = [](int x, int y, int cx, int cy, UINT flags) {
    Frame f = FrameOf(g_Main.style);
    if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(g_Main.sdl, x + f.left, y + f.top);
    if (!(flags & SWP_NOSIZE)) {
      const int w = cx - f.left - f.right, hgt = cy - f.top - f.bottom;
      if (w > 0 && hgt > 0) SDL_SetWindowSize(g_Main.sdl, w, hgt);
    }
  };
  h.setTitle = [](const std::string& t) { SDL_SetWindowTitle(g_Main.sdl, os::Cp932ToUtf8Lossy(t).c_str()); };
  h.cursorInFrame = [] {
    int x = 0, y = 0, fx = 0, fy = 0;
    SDL_GetMouseState(&x, &y);
    WindowToFrame(x, y, &fx, &fy);
    return POINT{fx, fy};
  };
  h.warpInFrame = [](int fx, int fy) {
    int x = 0, y = 0;
    if (FrameToWindow(fx, fy, &x, &y)) SDL_WarpMouseInWindow(g_Main.sdl, x, y);
  };
  h.style = [] { return g_Main.style; };
  h.setStyle = [](LONG s) {
    g_Main.style = s;
    SDL_SetWindowResizable(g_Main.sdl, (s & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  };
  RegisterMainWindow(g_Main.hwnd, std::move(h));
  g_Main.listener = os::AddSdlEventListener([](const SDL_Event& e) { TranslateMainWindowEvent(e); });
  return g_Main.hwnd;
}

void DestroyMainWindow(HWND hwnd) {
  if (!hwnd || hwnd != g_Main.hwnd) return;
  if (g_Main.listener >= 0) os::RemoveSdlEventListener(g_Main.listener);
  UnregisterMainWindow(hwnd);
  os::DestroyMessageWindow(hwnd);
  if (g_Main.sdl) SDL_DestroyWindow(g_Main.sdl);
  g_Main = MainWindow{};
}

SDL_Window* MainSdlWindow() { return g_Main.sdl; }

}  // namespace ui

bool ShowWindow(HWND hwnd, int command) {
  if (!hwnd || hwnd != ui::g_Main.hwnd || !ui::g_Main.sdl) return false;
  SDL_Window* w = ui::g_Main.sdl;
  const bool wasVisible = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(w);
      break;
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(w);
      SDL_MaximizeWindow(w);
      break;
    case SW_MINIMIZE:
      SDL_MinimizeWindow(w);
      break;
    case SW_RESTORE:
      SDL_ShowWindow(w);
      SDL_RestoreWindow(w);
      break;
    default:
      SDL_ShowWindow(w);
      break;
  }
  return wasVisible;
}

bool IsIconic(HWND hwnd) {
  return hwnd && hwnd == ui::g_Main.hwnd && ui::g_Main.sdl &&
         (SDL_GetWindowFlags(ui::g_Main.sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

bool IsZoomed(HWND hwnd) {
  return hwnd && hwnd == ui::g_Main.hwnd && ui::g_Main.sdl &&
         (SDL_GetWindowFlags(ui::g_Main.sdl) & SDL_WINDOW_MAXIMIZED) != 0;
}
