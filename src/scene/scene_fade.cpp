/*
 * Picks the library fade by direction, with equal arguments, passing a non-positive speed as the
 * jump flag.
 */
#include "scene/scene_fade.h"

#include "platform/gfx/dd_effects.h"

bool SceneFadeStep(bool fadeIn, double speed) {
  const BYTE jump = speed <= 0.0 ? 1 : 0;
  if (fadeIn) return DDFadeIn(g_PaletteSaved, 0, 255, 0, 0, 0, speed, g_Palette, jump);
  return DDFadeOut(g_PaletteSaved, 0, 255, 0, 0, 0, speed, g_Palette, jump);
}
