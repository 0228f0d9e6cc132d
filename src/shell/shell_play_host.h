// The play host of the player: play's requests and questions answered by the
// shell's own state (free-stage and editor flags, the active flag, the start
// of a stage-file play); the rest is the platform's default.
#pragma once

class cGameManager;
class cSceneBase;

// The game-play scene for the scene manager's factory; sets g_pGameScene.
cSceneBase* CreateGameScene(cGameManager& manager);
