// Scene 4, the play of a stage: the run-time state of play that is not a play
// object of its own, the machine of eight steps (fade-in, start banners,
// play, pause menu, stage clear, continue prompt, game over, fade-out), the
// game waits that hold the game thread while thPause draws, and the ranking
// view on thRanking.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/thread.h"
#include "play/play_context.h"
#include "play/stage_run.h"
#include "scene/scene_base.h"

class cGameManager;
class cCharaBase;
class cPlayHost;
class cFlowInstance;
class cCommandInstance;
class cSaveData;
class cInputState;
class cEdShot;

// Steps of the scene.
enum : int32_t {
  kGameStepFadeIn = 0,
  kGameStepStartBanner = 1,
  kGameStepPlay = 2,
  kGameStepPauseMenu = 3,
  kGameStepStageClear = 4,
  kGameStepContinue = 5,
  kGameStepGameOver = 6,
  kGameStepFadeOut = 7,
  kGameStepCount = 8,
};

constexpr int32_t kRankCategoryCount = 5;
// Frames a start banner shows.
constexpr int32_t kBannerFrames = 79;

// The game-wait request.
struct cGameWait {
  int32_t m_nKind = 0;  // 0 plain wait, 1 message, 2 effect, 3 picture, 4 stage result
  int32_t m_nKeyDelay = 0;
  int32_t m_bWaitKey = 0;
  int32_t m_nFrames = 0;
  int32_t m_nSpare = 0;

  void Set(int32_t nKind, int32_t bWaitKey, int32_t nFrames, int32_t bNoDelay);
};

struct cMenuPosition {
  int32_t x = 0;
  int32_t y = 0;
};
// The pause menu, the continue prompt and the ranking view.
extern cMenuPosition g_MenuPositions[3];

// The threads of the game waits and of the ranking view.
extern cThread thPause;
extern cThread thRanking;

// The scene is the play context of its stage: the flows, the command
// routines and the characters reach the running stage and the play host
// through it.
class cGameScene : public cSceneBase, public cPlayContext {
 public:
  // The scene reaches the program around it through `host` (the player's
  // shell, or a recording host in the harness and the tests).
  cGameScene(cGameManager& manager, cPlayHost& host);
  ~cGameScene() override;
  cGameScene(const cGameScene&) = delete;
  cGameScene& operator=(const cGameScene&) = delete;

  void Frame() override;
  void Enter() override;
  void SetMeasuredFps(int fps) override { m_nMeasuredFps = fps; }
  cPlayHost& Host() override { return m_Host; }
  // An event line for the play host: the character, the flow and the command's kind.
  void OnCommandStart(const cFlowOwner& owner, const cFlowInstance& flow,
                      const cCommandInstance& command) override;

  void StepFadeIn();
  void StepStartBanner();
  void StepPlay();
  void StepPauseMenu();
  void StepStageClear();
  void StepContinue();
  void StepGameOver();
  void StepFadeOut();

  // The frame onto the back buffer, layer by layer; with m_Run.m_bRenderOff
  // only what the drawing advances runs.
  void DrawFrame(bool bPlaying, bool bFrozen, bool bCountTime, bool bHints);
  bool CheckPauseKey();
  bool UseLife(cSaveData& save);
  void ResetForNewPlay();
  // The heroes on z layer `z` (every hero when `z` is negative), and the end
  // of the hero's death when its death effect has ended.
  void DrawHero(bool bFrozen, int32_t z);
  // The save data back to its stage-start snapshot with the play globals.
  void RestoreStageStart(bool bForce);

  // Stage results and rankings (stage_results.cpp).
  void LoadStageRanking();
  int32_t NextSceneAfterClear();
  void RegisterRanking();
  void DrawRankingView(int32_t x, int32_t y);
  void DrawResultPanel(int32_t x, int32_t y);
  // The clear of the stage (stage_results.cpp); the caller goes to the clear step.
  void StageClear();
  // The stage's results into the save data's totals, with the extra lives.
  void TallyStage();
  // The newest numbered file of the series' next stage (sub-stage n, or the
  // one the clear named); false, out empty, when there is none.
  bool NextStageFileName(std::string& out, int32_t n);
  bool IsLastStage(int32_t n);
  // Group hits and deaths (group_hits.cpp), each 0, 1 the stage was cleared
  // or 2 the hero is lost: what a character's death leads to; the shot hits,
  // the body hits and the shot clashes of a sub-step; the body hits alone; a
  // death after a hit; the pending deaths (0 or 1, which ends the frame).
  int32_t ResolveDeath(cCharaBase& chara);
  int32_t CheckGroupHits();
  int32_t CheckBodyHits();
  int32_t KillByHit(cCharaBase& chara);
  int32_t CheckDeaths();
  // Replays (stage_replay.cpp): F1/F2 saving, true when a replay was saved
  // this frame; the current and previous replay records emptied.
  bool CheckReplayHotkeys();
  void ClearReplays();

  // A block just summoned into cell `index` (column, row) gives the heroes
  // and characters it catches a short grace from crushing; true when one of
  // them makes the summon's refuse option refuse the block.
  bool CatchObjectsInCell(int32_t index, int32_t column, int32_t row, const cEdShot& command);

  // Arms nothing: runs the armed m_GameWait on thPause and returns when it ended.
  void RunGameWait(bool postApp);
  bool HoldGame(int32_t kind, int32_t waitKey, int32_t frames, int32_t noDelay, bool postApp) override;
  // The ranking view on thRanking.
  void RunRankingView();

  // Play of the wait and ranking threads' frames (public for their procedures).
  bool GameWaitFrame(cInputState& input);

  cGameManager& m_Manager;
  cPlayHost& m_Host;
  // The running stage: what set-up, the play step and the stage drawing work on.
  cStageRun m_Run;

  cGameWait m_GameWait;
  int32_t m_nMeasuredFps = 0;
  int32_t m_bRankingDue = 0;
  std::vector<int32_t> m_RankPlaces;
  std::vector<int32_t> m_RankValues;
  std::string m_strEntryName;
  int32_t m_bRanked = 0;

  // The menu cursor's row in the pause menu and the continue prompt.
  int32_t m_nCursorRow = 0;
  // Steps of the current fade so far (the graphics library keeps its angle).
  int32_t m_nFadeLevel = 0;
  // The button word of the previous frame, for the one-shot buttons of the menus.
  uint16_t m_wPrevButtons = 0;

  // The state a run's hash covers: the step machine, the flows' results, the
  // wait, the results and menus, then the running stage.
  template <class H>
  void HashState(H& h) const {
    h(m_nStep, m_nSubStep, m_nEndCode, m_bItemMessage, m_GameWait.m_nKind, m_GameWait.m_nKeyDelay,
      m_GameWait.m_bWaitKey, m_GameWait.m_nFrames, m_GameWait.m_nSpare, m_strNextStage, m_bRankingDue,
      m_RankPlaces, m_RankValues, m_bRanked, m_nCursorRow, m_nFadeLevel, m_wPrevButtons, m_Run);
  }

 private:
  bool FadeStep(bool bIn);
  // The series' next stage file loaded for play, the replays emptied.
  bool LoadNextStage();
  int32_t PauseMenuItems() const;
  void MoveCursor(int32_t rows);
};

extern cGameScene* g_pGameScene;

// The empty-replay key's cool-down back to none (a new program run, a test).
void ResetReplayKeyCooldown();

// The music of the stage slot (4), with its loop flag kept in the save data.
void RequestBgm(cPlayHost& host, int32_t nBgm, int32_t nLoop);

// The hero's animation at the end of the banners: pattern 2 when it floats
// (ignores gravity), else 0, set even over a locked frame.
void SetHeroStartPattern();

// The scene's own drawing on the back buffer (game_scene_draw.cpp).
// System text n of the project settings with the 16-dot font at (x, y).
void DrawSystemText(int32_t n, int32_t x, int32_t y);
// A banner of "bmp\Word.bmp": the w x h cell at (sx, sy), keyed, at (x, y).
void DrawWordPicture(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y);
// The number from the digit strip of "bmp\Word.bmp" (32 x 32 cells at 0,
// 128), keyed, in a field of one cell at (x, y).
void DrawWordNumber(int32_t value, int32_t x, int32_t y);
// The banner cell as DrawWordPicture does, its rows in bands of 4 dots
// shifted right (even bands) and left (odd bands) by `shift`.
void DrawWordBands(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y, int32_t shift);
// The menu arrow of "bmp\Accessory.bmp" (16 x 16 dots at 64, 0) at (x, y).
void DrawMenuArrow(int32_t x, int32_t y);

// Thread procedures of thPause and thRanking; the argument is the scene.
unsigned GameWaitLoop(void* scene);
unsigned RankingViewLoop(void* scene);

// A hash over every part of the scene, the block map and the save data that
// play changes, with the game thread's random state; equal for equal runs.
uint64_t PlayStateHash(const cGameScene& scene);
// The same without the scene's own steps, menus and waits: the running stage
// and its objects alone, which a pause or a wait leaves as they were.
uint64_t PlayWorldHash(const cGameScene& scene);
