#include "platform/ui/in_window_provider.h"

#include <SDL.h>

#include <thread>

#include "os/event_pump.h"
#include "os/messages.h"
#include "platform/gfx/present/sdl_presenter.h"
#include "platform/input/sdl_input.h"
#include "platform/ui/dialog_canvas.h"
#include "platform/ui/main_window.h"

namespace ui {
namespace {

DialogScreen* g_Screen = nullptr;

int VirtualKeyOf(const SDL_Event& e) {
  int vks[2] = {0, 0};
  const int scancode = e.key.keysym.scancode, keycode = e.key.keysym.sym;
  int n = input::VirtualKeysOfKey(scancode, keycode, input::IsJisLayout(scancode, keycode), vks);
  if (n <= 0) return 0;
  // A modifier's generic number (VK_CONTROL, VK_SHIFT) is the one dialogs see.
  return n == 2 ? vks[1] : vks[0];
}

void FollowFocus(DialogWindow& dialog, Widget* w) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (w && w->kind == WidgetKind::Edit) {
    RECT c = dialog.ClientRectOnScreen();
    POINT o = GameFrameOrigin();
    int x = 0, y = 0;
    FrameToWindow(c.left - o.x + w->rect.left, c.top - o.y + w->rect.bottom, &x, &y);
    SDL_Rect r{x, y, 1, 1};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

// A window position in the dialog's client coordinates; false when it is
// outside the game frame (the point then lies off it).
bool ToDialog(DialogWindow& dialog, int x, int y, POINT* out) {
  int fx = x, fy = y;
  // Before the main window exists a dialog has a window of its own, which
  // shows the frame's top left one to one.
  const bool inside = MainSdlWindow() ? WindowToFrame(x, y, &fx, &fy) : true;
  RECT c = dialog.ClientRectOnScreen();
  POINT o = GameFrameOrigin();
  *out = POINT{fx + o.x - c.left, fy + o.y - c.top};
  return inside;
}

void HandleEvent(DialogWindow& dialog, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (int vk = VirtualKeyOf(e)) dialog.KeyDown(vk, e.key.repeat != 0);
      break;
    case SDL_KEYUP:
      if (int vk = VirtualKeyOf(e)) dialog.KeyUp(vk);
      break;
    case SDL_TEXTINPUT:
      dialog.TextInput(e.text.text);
      break;
    case SDL_TEXTEDITING:
      dialog.TextEditing(e.edit.text);
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      POINT p;
      if (!ToDialog(dialog, e.button.x, e.button.y, &p)) break;
      dialog.MouseDown(p.x, p.y, e.button.clicks);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      POINT p;
      ToDialog(dialog, e.button.x, e.button.y, &p);
      dialog.MouseUp(p.x, p.y);
      break;
    }
    case SDL_MOUSEMOTION: {
      // A drag goes on past the game frame's edge.
      POINT p;
      ToDialog(dialog, e.motion.x, e.motion.y, &p);
      dialog.MouseMove(p.x, p.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      POINT p;
      ToDialog(dialog, e.wheel.mouseX, e.wheel.mouseY, &p);
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      dialog.MouseWheel(p.x, p.y, notches);
      break;
    }
    case SDL_WINDOWEVENT:
      dialog.MarkDirty();
      break;
    default:
      break;
  }
}

}  // namespace

bool PresenterDialogScreen::LastFrame(std::vector<uint32_t>* pixels, int* width, int* height) {
  if (presenter_.shownPixels().empty()) return false;
  *pixels = presenter_.shownPixels();
  *width = presenter_.shownWidth();
  *height = presenter_.shownHeight();
  return true;
}

void PresenterDialogScreen::Show(const std::vector<uint32_t>& pixels, int width, int height) {
  soft::PixelSurface s(width, height, soft::Format::X8R8G8B8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.Put(x, y, pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF);
  presenter_.SubmitFrame(s, nullptr);
  presenter_.ShowPending();
}

void SetDialogScreen(DialogScreen* screen) { g_Screen = screen; }
DialogScreen* CurrentDialogScreen() { return g_Screen; }

INT_PTR InWindowDialogProvider::RunModal(DialogWindow& dialog) {
  DialogScreen* screen = CurrentDialogScreen();
  std::vector<uint32_t> base;
  int bw = 640, bh = 480;
  const bool haveBase = screen && screen->LastFrame(&base, &bw, &bh);
  if (!haveBase) {
    bw = 640;
    bh = 480;
    base.clear();
  }
  const int listener = os::AddSdlEventListener([&dialog](const SDL_Event& e) { HandleEvent(dialog, e); });
  auto oldFocusHook = dialog.onFocusChange;
  dialog.onFocusChange = [&dialog](Widget* w) { FollowFocus(dialog, w); };
  FollowFocus(dialog, dialog.focus());
  const Uint32 repaintEvery = 250;
  Uint32 lastPaint = 0;
  while (!dialog.ended()) {
    // A quit is left set for the outer loop.
    if (os::QuitPosted()) {
      dialog.End(0);
      break;
    }
    // Shown again now and then: a frame of another thread may have covered it.
    const Uint32 now = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
    if (screen && (dialog.dirty() || now - lastPaint >= repaintEvery)) {
      screen->Show(ComposeDialogFrame(dialog, base, bw, bh), bw, bh);
      dialog.MarkPainted();
      lastPaint = now;
    }
    os::PumpOnce();
    // Only the dialog's own messages: what was posted to the main window (a
    // close, say) waits for the loop outside, as it would for a disabled
    // owner. Sends from other threads are served by the pump.
    dialog.DrainPosted();
    if (dialog.ended()) break;
    WaitMessage(20);
  }
  os::RemoveSdlEventListener(listener);
  dialog.onFocusChange = oldFocusHook;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  if (screen && haveBase) screen->Show(base, bw, bh);
  return dialog.result();
}

}  // namespace ui
