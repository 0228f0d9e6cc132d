// A hit effect spawned into the scene's effect list where two boxes meet.
#pragma once
#include <cstdint>

struct cRectD;
class cGameScene;

// Entry `nEffect` of the Effect database (0: nothing), placed on the overlap
// of `a` and `b` and sized by the attacker's zoom `dZoom`.
void AddHitEffect(cGameScene& scene, int32_t nEffect, const cRectD& a, const cRectD& b, double dZoom);
