// The scene manager: keeps only the current scene object alive, steps it once
// a frame on the game thread, measures and shows the frame rate and presents
// the frame with either graphics back end. It also carries the few values
// that scenes hand to each other.
//
// The members are plain ints: thGame is their only writer once it runs (the
// main thread writes them before it starts), and thPause and thRanking use
// them only while thGame waits for them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_base.h"

class cGameManager {
 public:
  cGameManager() = default;
  ~cGameManager();
  cGameManager(const cGameManager&) = delete;
  cGameManager& operator=(const cGameManager&) = delete;

  // One frame; false only when the DirectDraw surface restore failed.
  bool Frame();
  // Keeps only the scene of this id, creating it when missing.
  void SwitchScene(int scene);
  // Deletes every scene and nulls the pointers.
  void DestroyAllScenes();
  // Shows the frame on the back end in use.
  void Present();
  // Reads input record 0 once.
  void PollInput();
  // DirectDraw: restores lost surfaces; true at once under Direct3D.
  bool RestoreAllSurfaces();

  // The scene object of an id (null when it does not exist or the id is
  // outside 0..5).
  cSceneBase* SceneOf(int scene) const;

  cSceneBase* m_pTitleScene = nullptr;
  cSceneBase* m_pWorldMapScene = nullptr;
  cSceneBase* m_pWorldMapMenuScene = nullptr;
  cSceneBase* m_pStageSelectScene = nullptr;
  cSceneBase* m_pOptionScene = nullptr;
  cSceneBase* m_pGameScene = nullptr;
  int m_nScene = 0;
  int m_nNextScene = 0;
  int m_nPrevScene = 0;
  int m_nTitleChoice = 0;
  int m_nPlayMode = 0;  // 0 story, 1 stage select, 2 stage file, 3 replay
  int m_nSelectRow = 0;
  int m_nSelectTop = 0;
  int m_bRankingOn = 0;
  int m_nFps = 0;
  int m_nFadeSpeed = 0;
  int m_nBgm = 0;

 private:
  cSceneBase*& SlotOf(int scene);
};

extern cGameManager g_GameManager;

// Makes the scene object of an id (0..5); null when it cannot be made. The
// game scene's maker also sets g_pGameScene. Defined with the scenes.
cSceneBase* CreateScene(int scene);

// Thread procedure of thGame: frames while the application is active, until
// WM_QUIT or a failed frame (which posts WM_CLOSE). Returns 1.
unsigned GameLoop(void* argument);

// DirectDraw frame gate: waits in 1 ms sleeps until the frame's time.
void WaitFrameTiming();

// Frame-rate display state.
extern int g_nMeasuredFps;  // frames of the last whole second
extern int g_nFrameTime;    // milliseconds of the last frame

// The ring of the last 16 frame times behind the bracketed average.
struct cFrameTimeRing {
  int m_nTimes[16] = {};
  int m_nPos = 0;
  int m_nAverage = 0;
  // Stores a frame time; the average is recomputed each time the ring wraps.
  void Add(int ms);
};
extern cFrameTimeRing g_FrameTimeRing;

// The frame-rate text of "ShowFps" and where it goes: 2 with the first font
// at 549, 469; any other non-zero value with the second font at 495, 463 in a
// measured box; 0 nothing.
struct cFpsTextPlacement {
  bool bShown = false;
  int nFont = 0;  // index into g_Fonts
  int x = 0, y = 0;
  bool bInBox = false;
};
cFpsTextPlacement FpsTextPlacement(int showFps);

// DirectDraw: redraws the digits of lost number surfaces. Always true.
struct DDSURFACEDATA;
bool RestoreNumberSurfaces(DDSURFACEDATA* surfaces, int count);

// 8-bit DirectDraw palette variant n (0..23, a value outside is taken as the
// nearest end); true at once in other modes.
bool LoadStagePalette(int n);
// The palette arithmetic of a variant on 256 entries (n < 12 rotates 16..207
// by 16 n toward the lower indices, n >= 12 copies one 16-entry block over
// the twelve blocks from 16).
struct DDPALENTRY;
void ApplyPaletteVariant(DDPALENTRY* entries, int n);

// One step of the per-frame colour animation.
void AnimateColors();

// Steps a value between two bounds, turning at each; true when it turned at
// the bottom.
bool PingPong(int& value, int& direction, int step, int low, int high);

// Colour flashes of Direct3D (entries 1..9; 0 unused).
struct cColorFlash {
  uint32_t dwColor = 0;  // ARGB
  int nTextureOp = 0;    // 7 add, 10 subtract
};
extern cColorFlash g_ColorFlashTable[10];

// The colour animation's state, kept for tests.
struct cColorAnimState {
  int nValue[9] = {};
  int nDirection[9] = {};
  int nPhase = 0;
  int nPaletteCalls = 0;
};
extern cColorAnimState g_ColorAnim;
