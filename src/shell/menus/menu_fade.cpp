#include "shell/menus/menu_fade.h"

#include "platform/gfx/dd_effects.h"

// A speed of 0 or less would never reach the end: it jumps there at once.
bool MenuFadeInStep(double speed) {
  return DDFadeIn(g_PaletteSaved, 0, 255, 0, 0, 0, speed, g_Palette, speed <= 0.0 ? 1 : 0);
}

bool MenuFadeOutStep(double speed) {
  return DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, speed, g_Palette, speed <= 0.0 ? 1 : 0);
}
