/*
 * Brings the platform up for one host and takes it down again. Startup installs the host's choices
 * and starts SDL, then OpenMainWindow makes the window and connects the presenter to it. Each
 * completed stage is noted in g_Started, which Shutdown reads to undo just those stages. The
 * host's address is kept, so the host must live until Shutdown returns.
 */
#include "platform/host/startup.h"

#include <SDL.h>

#include "core/log.h"
#include "os/clock.h"
#include "os/message_box.h"
#include "os/messages.h"
#include "platform/gfx/soft/glyph_source.h"
#include "platform/gfx/soft/hardware.h"
#include "platform/input/input_source.h"
#include "platform/input/sdl_input.h"
#include "platform/sound/mixer.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/main_window.h"

namespace platform {
namespace {

// What has been started, so Shutdown undoes exactly that (main thread only).
struct Started {
  // Set even when SDL fails to start, so it says that Startup was called, not that it succeeded.
  Host* host = nullptr;
  bool sdl = false;
  bool seams = false;
  bool liveInput = false;
  bool presenter = false;
  HWND window = nullptr;
};
Started g_Started;

void InstallSeams(Host& host) {
  os::SetClock(host.clock());
  input::SetInputSource(host.inputSource());
  os::SetMessageBoxProvider(host.messageBoxes());
  ui::SetDialogProvider(host.dialogs());
  soft::SetGlyphSource(host.glyphs());
  music::SetMidiSinkFactory(host.midiSinks());
  sound::Mixer::Instance().SetDeviceAllowed(host.audioDevice());
}

// Takes the seams out in the opposite order to InstallSeams, closing the mixer first. Null
// pointers and the empty factory bring back the platform's defaults, so the setters no longer hold
// objects belonging to the host.
void RemoveSeams() {
  sound::Mixer::Instance().Close();
  sound::Mixer::Instance().SetDeviceAllowed(true);
  music::SetMidiSinkFactory({});
  soft::SetGlyphSource(nullptr);
  ui::SetDialogProvider(nullptr);
  os::SetMessageBoxProvider(nullptr);
  input::SetInputSource(nullptr);
  os::SetClock(nullptr);
}

}  // namespace

bool Startup(Host& host) {
  // A repeated call returns the first call's result and ignores the host passed, until Shutdown
  // clears the record.
  if (g_Started.host) return g_Started.sdl;
  g_Started.host = &host;
  // Overriding hints: the host decides, whatever the environment says.
  if (const char* v = host.videoDriver()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, v, SDL_HINT_OVERRIDE);
  if (const char* a = host.audioDriver()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, a, SDL_HINT_OVERRIDE);
  InstallSeams(host);
  // Noted before SDL_Init, so that Shutdown removes the seams even when SDL fails.
  g_Started.seams = true;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LogPrintf("SDL_Init Err %s", SDL_GetError());
    return false;
  }
  g_Started.sdl = true;
  if (host.liveInput()) {
    // Without joysticks the keyboard still works.
    input::InitPlatformInput();
    g_Started.liveInput = true;
  }
  return true;
}

HWND OpenMainWindow(const std::string& title, WNDPROC proc) {
  // Null without SDL; with a window already open, that window is returned and the new title and
  // procedure are ignored.
  if (!g_Started.sdl || g_Started.window) return g_Started.window;
  HWND hwnd = ui::CreateMainWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, proc);
  if (!hwnd) {
    LogPrintf("CreateWindow Err %s", SDL_GetError());
    return nullptr;
  }
  g_Started.window = hwnd;
  // The program's main window: fatal errors post their close to it, boxes run on its thread.
  g_hWnd.store(hwnd);
  soft::Hardware::Get().sink = g_Started.host->StartPresenter(hwnd);
  g_Started.presenter = true;
  // Must follow StartPresenter, because SdlHost has no dialog screen before it.
  ui::SetDialogScreen(g_Started.host->dialogScreen());
  os::SetMessageBoxParent(ui::MainSdlWindow());
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

void Shutdown() {
  // The pointers to the sink and the dialog screen are cleared before StopPresenter, which may
  // destroy both.
  if (g_Started.presenter) {
    os::SetMessageBoxParent(nullptr);
    ui::SetDialogScreen(nullptr);
    soft::Hardware::Get().sink = nullptr;
    g_Started.host->StopPresenter();
    g_Started.presenter = false;
  }
  // The presenter may draw on this window, so the window goes after it.
  if (g_Started.window) {
    ui::DestroyMainWindow(g_Started.window);
    g_Started.window = nullptr;
  }
  if (g_Started.liveInput) {
    input::ShutdownPlatformInput();
    g_Started.liveInput = false;
  }
  if (g_Started.seams) {
    RemoveSeams();
    g_Started.seams = false;
  }
  if (g_Started.sdl) {
    SDL_Quit();
    g_Started.sdl = false;
  }
  // Lets a later Startup begin afresh, with the same host or another.
  g_Started.host = nullptr;
}

}  // namespace platform
