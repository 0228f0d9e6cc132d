// The game-play scene's stage set-up, play step and stage drawing, run over
// the scene's own run state (cGameScene::m_Run). The run keeps the
// characters and items, the screen colour and the hero's block effect; the
// heroes are g_Players.
#pragma once
#include <cstdint>

// Kept to declarations: files that include the input record cannot also see
// the play objects' direction codes.
class cGameScene;
struct cStageRun;
struct cStagePictureSets;

// The picture lists the stage drawing fills, as the shell registers them
// before it builds a game-play scene.
cStagePictureSets& ScenePictureSets();

// Once, when the scene is built: the run's hooks to the play host and the
// registered picture lists.
void InstallSceneRun(cGameScene& scene);
// The scene becomes the flows' scene, with the stage's sub-steps and the
// project's switches; the hero's stand-in controls are installed.
void InstallSceneFlows(cGameScene& scene);
// The run's characters and the heroes, when the scene goes.
void ReleaseSceneRun(cStageRun& run);

// The scene manager's values set-up reads go into the run before it; the
// music and frame rate it leaves go back after it.
void TakeManagerValues(cGameScene& scene);
void GiveManagerValues(cGameScene& scene);

bool SetSceneStage(cGameScene& scene, bool bRestart, bool bMusic);
void DrawSceneStage(cGameScene& scene, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints);
// Scene entry: the shot cells and the dedicated picture sets.
void BuildSceneShotCells();
void LoadSceneCharaExcPictures(cGameScene& scene);
void LoadSceneSwordPictures(cGameScene& scene);
void LoadSceneEffectPictures(cGameScene& scene);
