#include "play/play_host.h"

#include <atomic>
#include <thread>

#include "core/log.h"
#include "os/clock.h"
#include "os/messages.h"
#include "platform/gfx/dd_palette.h"
#include "platform/input/input_source.h"
#include "platform/input/input_state.h"

void cPlayHost::PostClose() { PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0); }

void cPlayHost::RequestSe(int32_t number) { SendMessage(g_hWnd.load(), WM_USER + 5, WPARAM(number), 0); }

void cPlayHost::RequestMusic(int32_t slot, int32_t number) {
  SendMessage(g_hWnd.load(), WM_USER + 6, WPARAM(slot), LPARAM(number));
}

void cPlayHost::SaveReplay(int32_t previous) { SendMessage(g_hWnd.load(), WM_USER + 4, WPARAM(previous), 0); }

// The main window's dialog is bound to the game scene's entry name, which is
// the string the scene passes.
void cPlayHost::EnterName(std::string& /*name*/) { SendMessage(g_hWnd.load(), WM_USER + 1, 0, 0); }

// Only the player's shell can load a stage file and start it again: a host
// without one refuses, and the scene then closes.
bool cPlayHost::StartGameAtStage(const std::string& /*path*/, int32_t /*latestVersion*/) {
  Event("StartGameAtStage: not available to play");
  return false;
}

bool cPlayHost::KeyDown(int32_t vk) { return input::CurrentInputSource().KeyDown(vk & 0xFF); }

void cPlayHost::PollInput(cInputState& record) {
  if (!record.PollKeyConfig(1, 60)) record.PollDefault(0, 3, 60);
}

uint32_t cPlayHost::Time() { return timeGetTime(); }

void cPlayHost::RunWait(cThread& thread, cThread::Procedure procedure, void* argument, bool postApp) {
  if (!thread.Start(procedure, argument)) {
    // The game thread waits anyway: it runs the wait's frames itself.
    static std::atomic<bool> logged{false};
    LogLineOnce(logged, "play: the wait thread could not start; its frames run on the game thread");
    procedure(argument);
    return;
  }
  if (postApp) {
    while (!PostThreadMessage(thread.m_dwThreadId, WM_APP, 0, 0)) std::this_thread::yield();
  }
  thread.WaitEnd();
}

bool cPlayHost::Present() { return DDFlip(60); }
