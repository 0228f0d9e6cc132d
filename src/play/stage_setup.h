// Setting up one run of the stage held in g_StageData: the settings back from
// the pristine copy, the seed, the music, the per-sub-step limits, both
// scroll axes, the block map, the hero, characters and items with their
// groups, time, display state and the restart snapshot.
#pragma once
#include <cstdint>
#include <vector>

#include "play/block_map.h"
#include "play/stage_run.h"
#include "project/stage_data.h"

// Text of the box shown when the block map cannot be built.
extern const char kStageSetupNoMemory[];
// The start of the box for a stage size the format cannot hold (damaged or
// too large); the size follows it.
extern const char kStageSetupTooLarge[];

class cGameScene;
class cSystemData;

// One run of g_StageData in the scene. bRestart takes the settings from
// g_StageDataCopy again; bMusic is a new entry into the stage (the
// keep-music rule). False when the set-up could not finish (the run's
// m_bSetupFailed is then set and WM_CLOSE posted).
bool SetStage(cGameScene& scene, bool bRestart, bool bMusic);

// The music rule: true when the stage music must be requested, given the
// music playing now (the save data's current music number).
bool StageMusicWanted(bool bMusic, const cStageData& stage, int32_t playing);

// Which sub-steps of a frame of b sub-steps let shots hit characters, for a
// character update rate n (0: all of them).
std::vector<int32_t> BuildCharaSubSteps(int32_t b, int32_t n);

// The scroll axes of a stage, their automatic scroll and limits; reads the
// sub-step count of g_PlayField, so ApplySpeedLevel and the play field come first.
void SetupScrollAxes(cScrollAxis& x, cScrollAxis& y, const cStageData& stage);

// Empty cells for the stage with its margins, then every block placement
// copied whole into the cell of its stage position. False when memory ran
// out or StageSizeAcceptable refuses the size.
bool BuildBlockMap(cBlockMap& map, const cStageData& stage);

// The cell of stage block (x, y) in a map of row shift `shift`.
inline int32_t StageCellIndex(int32_t x, int32_t y, int32_t shift) {
  return (x + kMapMarginCells) + ((y + kMapMarginCells) << shift);
}

// Points the play field at the run's axes and g_BlockMap with the stage's
// derived per-sub-step values and the switches of the stage and the project
// that choose the play's formulas.
void BindPlayField(cStageRun& run, const cStageData& stage, const cSystemData& system);
