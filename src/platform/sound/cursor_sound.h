// The menus' cursor sound, read from an input record.
#pragma once
#include "platform/input/input_state.h"
#include "platform/sound/sound_effects.h"

// Mode bit 1: left or right held plays slot `slot`; mode bit 2: up or down
// held plays it (once more). Called on the game thread.
inline void PlayCursorSound(const cInputState& input, int32_t mode, int32_t slot) {
  PlayCursorSoundForDirection(input.m_wDirection, mode, slot);
}

inline void PlayCursorSound(const cInputState* input, int32_t mode, int32_t slot) {
  if (input) PlayCursorSound(*input, mode, slot);
}
