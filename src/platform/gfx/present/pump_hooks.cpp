// Kept apart from the presenter so that programs which drive the presenter
// themselves (tests) do not need the pump.
#include <SDL.h>

#include "os/event_pump.h"
#include "platform/gfx/present/sdl_presenter.h"

namespace present {

void SdlPresenter::InstallPumpHooks() {
  if (pumpHook_ < 0) pumpHook_ = os::AddPumpHook([this] { ShowPending(); });
  if (eventHook_ < 0) eventHook_ = os::AddSdlEventListener([this](const SDL_Event& e) { OnEvent(e); });
}

void SdlPresenter::RemovePumpHooks() {
  if (pumpHook_ >= 0) os::RemovePumpHook(pumpHook_);
  if (eventHook_ >= 0) os::RemoveSdlEventListener(eventHook_);
  pumpHook_ = eventHook_ = -1;
}

}  // namespace present
