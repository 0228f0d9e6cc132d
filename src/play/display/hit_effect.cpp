/*
 * Sets up an effect through InitHitEffect and appends it to the scene's list; number 0 returns
 * before any random draw.
 */
#include "play/display/hit_effect.h"

#include "play/display/effect_instance.h"
#include "play/game_scene.h"

void AddHitEffect(cGameScene& scene, int32_t nEffect, const cRectD& a, const cRectD& b, double dZoom) {
  if (nEffect == 0) return;
  cEffectInstance effect;
  effect.InitHitEffect(nEffect, a, b, dZoom);
  scene.m_Run.m_Effects.push_back(std::move(effect));
}
