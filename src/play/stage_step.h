// One frame of play in the game-play scene: the early exits, the frame's input (live or from the
// replay), time, the sub-steps in their fixed order, and the frame drawn
// layer by layer.
#pragma once
#include <cstdint>

#include "play/stage_run.h"
#include "project/block_data.h"

class cGameScene;
class cChara;
class cItem;

// One frame of play without its drawing: false when the frame ended early
// (closing, pause, replay saved, a death or a clear), and is not drawn.
bool StepPlayFrame(cGameScene& scene);

// The sub-steps of one frame (the stage's count of them); false when one
// ended the frame.
bool RunSubSteps(cGameScene& scene);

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
bool CheckCharaConditions(cChara& chara);
bool CheckItemConditions(cItem& item);

// A character leaves the run: out of its group and of every target link now,
// out of g_CharaList when the pass over it ends.
void RemoveChara(cStageRun& run, cChara& chara);

// The effect of the block under the hero (null: none), and the items a block
// gives. ApplyBlockItem returns 1 stage cleared, 2 hero lost, 0 otherwise.
void ApplyBlockEffect(cGameScene& scene, const cMapCell* foot);
int32_t ApplyBlockItem(cGameScene& scene, const cMapCell* foot);
// The cell under the middle of the hero's feet, null off the map.
const cMapCell* HeroFootCell(cStageRun& run);

// The frame's input.
// Every input record: its input history cleared and its key histories trimmed.
void ClearPlayInputHistories();
// Playback: the next recorded words into record 0, its numpad direction and
// histories. False once the replay's log has ended (the record is then left
// with cleared words).
bool TakeReplayInput();
// Live: the key latch (the button word is 0 until every button is released),
// the histories, and the words recorded when `record` is set.
void TakeLiveInput(int32_t& keyLatch, bool record);
