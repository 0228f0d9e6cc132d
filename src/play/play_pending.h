// Routines of play that later work builds, called by the scene so that its
// steps run end to end. Each does the least the scene needs and says once in
// the log that it is not built yet.
#pragma once
#include <cstdint>

class cGameScene;

// Stage set-up: the run's lists, time, seed and block map. Only the parts
// the scene's own steps read are done; false when the stage cannot be run
// (the scene then stays inert until the close).
bool SetStage(cGameScene& scene, int32_t bRestart, int32_t bMusic);
// The layers of a drawn stage: backgrounds, blocks, objects, the status bar.
void DrawStageLayers(cGameScene& scene, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints);
// The hero's drawing and gauges; true when its death effect has just ended.
bool DrawHeroObject(cGameScene& scene, bool bFrozen);
// F1/F2 replay saving; true when a replay was saved this frame.
bool CheckReplayHotkeys(cGameScene& scene);
// Empties the current and the previous replay records.
void ClearReplays();
// The shot cells and the dedicated pictures of play.
bool BuildShotCells(cGameScene& scene);
bool LoadCharaExcPictures(cGameScene& scene);
bool LoadSwordPictures(cGameScene& scene);
bool LoadEffectPictures(cGameScene& scene);
// The ranking file of the play mode and the stage.
void LoadStageRanking(cGameScene& scene);
// The results of a clear: the next scene, the ranking registration.
int32_t NextSceneAfterClear(cGameScene& scene);
void RegisterRanking(cGameScene& scene);
// The ranking category drawn in the ranking view, and the result panel.
void DrawRankingView(cGameScene& scene, int32_t x, int32_t y);
void DrawResultPanel(cGameScene& scene, int32_t x, int32_t y);
// The save data brought back to its stage-start snapshot with the play globals.
void RestoreStageStart(cGameScene& scene, bool bForce);
