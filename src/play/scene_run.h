// The game-play scene's stage set-up, play step and stage drawing, run over
// the run state: the scene's members go into it before each call and come
// back after. The run keeps what the scene has no member for yet (the
// characters and items, the screen colour, the hero's block effect); the
// heroes are g_Players.
#pragma once
#include <cstdint>

// Kept to declarations: files that include the input record cannot also see
// the play objects' direction codes.
class cGameScene;
struct cStageRun;
struct cStagePictureSets;

// The run state of the one game-play scene.
cStageRun& SceneRun();
// The picture lists the stage drawing fills, as the shell registers them.
cStagePictureSets& ScenePictureSets();

// The scene becomes the flows' scene, with the stage's sub-steps and the
// project's switches; the hero's stand-in controls are installed.
void InstallSceneFlows(cGameScene& scene);
// The run's characters and the heroes, when the scene goes.
void ReleaseSceneRun();

void LoadRunFromScene(const cGameScene& scene, cStageRun& run);
void StoreRunToScene(cStageRun& run, cGameScene& scene);

bool SetSceneStage(cGameScene& scene, bool bRestart, bool bMusic);
void DrawSceneStage(cGameScene& scene, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints);
// Scene entry: the shot cells and the dedicated picture sets.
void BuildSceneShotCells();
void LoadSceneCharaExcPictures();
void LoadSceneSwordPictures();
void LoadSceneEffectPictures();
