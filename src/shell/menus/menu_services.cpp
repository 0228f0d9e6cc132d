#include "shell/menus/menu_services.h"

#include <atomic>

#include "core/log.h"
#include "core/message_box.h"
#include "platform/os/messages.h"
#include "project/stage_data.h"
#include "project/stage_load.h"

namespace {

cMenuServices g_Services;
bool g_bCustom = false;

void LogOnce(std::atomic<bool>& said, const char* what) {
  if (!said.exchange(true)) LogPrintf("%s: not available yet", what);
}

void DefaultSound(int) {
  static std::atomic<bool> said{false};
  LogOnce(said, "menu sounds");
}

void DefaultMusic(int) {
  static std::atomic<bool> said{false};
  LogOnce(said, "menu music");
}

// The fade angle (90 the picture fully shown) steps by `speed` degrees a
// frame; the picture itself is not darkened until the graphics library fades.
bool DefaultFade(bool fadeIn, int speed) {
  static std::atomic<bool> said{false};
  LogOnce(said, "screen fades");
  static int angleIn = 0, angleOut = 90;
  const int step = speed > 0 ? speed : 10;
  int& angle = fadeIn ? angleIn : angleOut;
  angle += fadeIn ? step : -step;
  if (fadeIn ? angle < 90 : angle > 0) return false;
  angle = fadeIn ? 0 : 90;
  return true;
}

int DefaultLoad(const std::string& name) { return LoadStageForPlay(name, 1, &g_StageDataCopy); }

}  // namespace

void SetMenuServices(const cMenuServices* services) {
  g_bCustom = services != nullptr;
  g_Services = services ? *services : cMenuServices();
}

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
