#include "shell/menus/menu_fade.h"

#include <atomic>

#include "core/log.h"

namespace {
// The angle is the visible share of the picture: 90 fully shown, 0 black.
// Like the library's fades, each keeps its angle from call to call.
double g_fFadeInAngle = 0.0;
double g_fFadeOutAngle = 90.0;
std::atomic<bool> g_bSaid{false};

void SayOnce() {
  if (!g_bSaid.exchange(true)) LogPrintf("%s : not built yet", "DDFadeIn / DDFadeOut");
}
}  // namespace

bool MenuFadeInStep(double speed) {
  SayOnce();
  if (speed <= 0.0) g_fFadeInAngle = 90.0;
  if (g_fFadeInAngle < 90.0) {
    g_fFadeInAngle += speed;
    if (g_fFadeInAngle > 90.0) g_fFadeInAngle = 90.0;
    return false;
  }
  g_fFadeInAngle = 0.0;
  return true;
}

bool MenuFadeOutStep(double speed) {
  SayOnce();
  if (speed <= 0.0) g_fFadeOutAngle = 0.0;
  if (g_fFadeOutAngle > 0.0) {
    g_fFadeOutAngle -= speed;
    if (g_fFadeOutAngle < 0.0) g_fFadeOutAngle = 0.0;
    return false;
  }
  g_fFadeOutAngle = 90.0;
  return true;
}
