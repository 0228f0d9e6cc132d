// Screen transitions: the frame drawn so far redrawn moved, shaken, split,
// waved, blinking, turned, cut to a circle, zoomed, through a lens or in
// blocks. The status bar, the time and the screen colour come after and stay
// as they are.
#pragma once
#include <cstdint>

#include "platform/gfx/surface_data.h"

struct cStageRun;
struct cScreenEffectAnim;
class cStageData;

// The screen-effect command's start: entry n (0 stops the running one and
// switches the virtual back buffer off), direction mode 0 forward, 1 reverse,
// 2 forward then back, repeat 1 = start again at every end.
void StartScreenEffect(cStageRun& run, int32_t n, int32_t directionMode, int32_t repeat);

// The running transition redrawn over `dst` and advanced (not while the game
// waits: bNoAdvance). Without `dst` only the advance runs. At its end the
// number goes to 0 and the virtual back buffer is switched off.
void DrawScreenEffect(cStageRun& run, const cStageData& stage, DDSURFACEDATA* dst, bool bNoAdvance);
