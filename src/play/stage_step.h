// One frame of play over a run state: the early exits, the frame's input (live or from the
// replay), time, the sub-steps in their fixed order, and the frame drawn
// layer by layer.
#pragma once
#include <cstdint>

#include "play/stage_run.h"
#include "project/block_data.h"

// Step 2 of the game-play scene. False when the frame ended early (closing,
// pause, replay saved, a death or a clear); the frame is then not drawn.
bool StepPlay(cStageRun& run);
// The same frame without its drawing; true when the frame is to be drawn.
bool StepPlayFrame(cStageRun& run);

// The sub-steps of one frame (the stage's count of them); false when one
// ended the frame.
bool RunSubSteps(cStageRun& run);

// Space pressed: sound 4 and the step to return to. The caller opens the pause menu.
bool CheckPauseKey(cStageRun& run);

// The time limit: once every 60 calls it moves by nDelta (at most 999); true
// when it has run out.
bool TickTimeLimit(cStageRun& run, int32_t nDelta);
// Frames of play and the elapsed time in hundredths of a second (at most 599999).
void TickElapsedTime(cStageRun& run);

// Appearance and view flags of the hero, characters and items, and the
// activation of characters.
void RefreshActivity(cStageRun& run);

// Appearance conditions; a once-only definition keeps its first success.
bool CheckBlockConditions(const cMapCell& cell);
bool CheckCharaConditions(cRunChara& chara);
bool CheckItemConditions(cRunObject& item);

// The effect of the block under the hero (null: none), and the items a block
// gives. ApplyBlockItem returns 1 stage cleared, 2 hero lost, 0 otherwise.
void ApplyBlockEffect(cStageRun& run, const cMapCell* foot);
int32_t ApplyBlockItem(cStageRun& run, const cMapCell* foot);
// The cell under the middle of the hero's feet, null off the map.
const cMapCell* HeroFootCell(cStageRun& run);

// The frame onto the back buffer (stage_step_draw.cpp); with run.m_bRenderOff
// only what the drawing advances runs.
void DrawFrame(cStageRun& run, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints);
