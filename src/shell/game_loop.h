// What the host asks of the game thread's frames: a hook before each frame
// (the frame number, 0 first) that may end the run.
#pragma once
#include <cstdint>
#include <functional>

// Returns false when the run should end: the game thread then posts WM_CLOSE
// once and draws no more frames. Null: none.
using GameFrameHook = std::function<bool(uint64_t frame)>;
void SetGameFrameHook(GameFrameHook hook);
// Frames run by GameLoop since a hook was last set.
uint64_t GameFramesRun();
