/*
 * Routes the menus' sound, music, fade and stage-load calls either to an installed table or to the
 * program's own functions.
 */
#include "shell/menus/menu_services.h"

#include "core/message_box.h"
#include "os/messages.h"
#include "project/stage_data.h"
#include "project/stage_load.h"
#include "scene/scene_fade.h"
#include "shell/requests.h"

namespace {

cMenuServices g_Services;
bool g_bCustom = false;

void DefaultSound(int sound) { RequestSe(sound); }

// SendMessage returns after the main window has handled the request, so the caller waits for it.
void DefaultMusic(int slot) { SendMessage(g_hWnd.load(), kRequestMusic, WPARAM(slot), 0); }

bool DefaultFade(bool fadeIn, int speed) { return SceneFadeStep(fadeIn, double(speed)); }

int DefaultLoad(const std::string& name) { return LoadStageForPlay(name, 1, &g_StageDataCopy); }

}  // namespace

void SetMenuServices(const cMenuServices* services) {
  g_bCustom = services != nullptr;
  // Null also empties the stored table, so no pointer of an earlier one remains.
  g_Services = services ? *services : cMenuServices();
}

// The choice is made per entry: a custom table that leaves playSound null still gets the default
// sound, and the other calls work alike.
void MenuSe(int sound) { (g_bCustom && g_Services.playSound ? g_Services.playSound : DefaultSound)(sound); }

void MenuMusic(int slot) { (g_bCustom && g_Services.playMusic ? g_Services.playMusic : DefaultMusic)(slot); }

bool MenuFadeStep(bool fadeIn, int speed) {
  return (g_bCustom && g_Services.fadeStep ? g_Services.fadeStep : DefaultFade)(fadeIn, speed);
}

int MenuLoadStage(const std::string& name) {
  return (g_bCustom && g_Services.loadStage ? g_Services.loadStage : DefaultLoad)(name);
}

void ReportUnloadableStage(const std::string& name) {
  ErrorBoxPrintf("ステージファイル %s が読み込めません！", name.c_str());
}

void PostMenuClose() { PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0); }
