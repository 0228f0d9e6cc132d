/*
 * Runs one frame at a time on the game thread: it waits for the frame's time, restores lost
 * surfaces, polls input, makes the scene for m_nScene current, lets it run, adds the frame rate
 * text and presents the back buffer. lpDTCon set means Direct3D, where the waiting and restoring
 * here are skipped and Present hands m_nFps to DDFlip. Frame returns false only when a restore
 * fails, and GameLoop then asks the main window to close.
 */
#include "scene/game_manager.h"

#include <new>

#include "core/log.h"
#include "core/message_box.h"
#include "core/timing.h"
#include "os/clock.h"
#include "os/messages.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_restore.h"
#include "platform/gfx/soft/ddraw.h"
#include "platform/input/input_state.h"
#include "platform/input/key_config.h"
#include "platform/text/font.h"
#include "shell/global_objects.h"
#include "shell/init_game.h"
#include "shell/main_window.h"
#include "shell/system_ini.h"

cGameManager g_GameManager;
int g_nMeasuredFps = 0;
int g_nFrameTime = 0;
cFrameTimeRing g_FrameTimeRing;

cGameManager::~cGameManager() { DestroyAllScenes(); }

// An id without a case gets the option slot, so a caller must check the range first, as SceneOf
// and SwitchScene do.
cSceneBase*& cGameManager::SlotOf(int scene) {
  switch (scene) {
    case kSceneTitle:
      return m_pTitleScene;
    case kSceneWorldMap:
      return m_pWorldMapScene;
    case kSceneWorldMapMenu:
      return m_pWorldMapMenuScene;
    case kSceneStageSelect:
      return m_pStageSelectScene;
    case kSceneGame:
      return m_pGameScene;
    default:
      return m_pOptionScene;
  }
}

cSceneBase* cGameManager::SceneOf(int scene) const {
  if (scene < 0 || scene >= kSceneCount) return nullptr;
  return const_cast<cGameManager*>(this)->SlotOf(scene);
}

void cGameManager::SwitchScene(int scene) {
  // The deletion order of the old scenes differs from DestroyAllScenes'; it
  // does not matter, only one exists at a time.
  static constexpr int kDeleteOrder[] = {kSceneTitle,       kSceneWorldMapMenu, kSceneWorldMap,
                                         kSceneStageSelect, kSceneGame,         kSceneOption};
  // An id out of range matches none of these, so all scenes are deleted and none is created.
  for (int id : kDeleteOrder) {
    if (id == scene) continue;
    cSceneBase*& slot = SlotOf(id);
    delete slot;
    slot = nullptr;
  }
  if (scene < 0 || scene >= kSceneCount) return;
  cSceneBase*& slot = SlotOf(scene);
  // The scene that is already up is kept, so calling this every frame with the same id builds
  // nothing.
  if (slot) return;
  slot = CreateScene(scene);
  if (!slot) OutOfMemoryExit();
}

void cGameManager::DestroyAllScenes() {
  for (cSceneBase** slot : {&m_pTitleScene, &m_pWorldMapScene, &m_pWorldMapMenuScene, &m_pStageSelectScene,
                            &m_pOptionScene, &m_pGameScene}) {
    delete *slot;
    *slot = nullptr;
  }
}

void WaitFrameTiming() {
  if (lpDTCon || !lpDDCon) return;
  while (!RateGate(DWORD(g_GameManager.m_nFps))) {
    // Shut-down does not wait for the frame's time.
    if (os::QuitPosted()) return;
    Sleep(1);
  }
}

void cGameManager::PollInput() {
  // Record 0 alone is polled; with no records there is nothing to write to.
  if (g_InputRecords.empty()) return;
  if (g_KeyConfig.bEnable) {
    g_InputRecords[0].PollKeyConfig(1, 60);
  } else {
    g_InputRecords[0].PollDefault(0, 3, 60);
  }
}

namespace {

soft::dd::Surface* DDSurfaceOf(DDSURFACEDATA& sd) { return sd.lpDDData ? sd.lpDDData->lpSurface : nullptr; }

// A surface that was never created counts as not lost, so restoring passes over it.
bool SurfaceLost(DDSURFACEDATA& sd) {
  soft::dd::Surface* s = DDSurfaceOf(sd);
  return s && s->IsLost() == soft::dd::DDERR_SURFACELOST;
}

// A stage that runs faster than the display neither waits for the vertical
// blank nor flips.
bool FastStage() { return g_GameManager.m_pGameScene && g_GameManager.m_nFps > 60; }

}  // namespace

bool RestoreNumberSurfaces(DDSURFACEDATA* surfaces, int count) {
  for (int i = 0; i < count && i < kFontCount; ++i) {
    DDSURFACEDATA& sd = surfaces[i];
    if (!SurfaceLost(sd)) continue;
    // Restoring brings back the memory but not the picture, so the digits are drawn again; an
    // alias has none of its own.
    DDSurfaceOf(sd)->Restore();
    if (!sd.lpAlias) DrawDigitsToSurface(&sd, &g_Fonts[i]);
  }
  return true;
}

bool cGameManager::RestoreAllSurfaces() {
  if (lpDTCon) return true;
  // The primary surface stands for the rest: while it is not lost, no other is looked at.
  if (!SurfaceLost(g_PrimarySD)) return true;
  if (!DDRestore()) return false;
  if (!RestoreSurfaceVector(g_CharaExcSurfaces)) return false;
  if (!RestoreSurfaceVector(g_EffectSurfaces)) return false;
  if (!RestoreSurfaceVector(g_SwordSurfaces)) return false;
  if (!RestoreSurface(g_PictureSurfaces)) return false;
  if (!RestoreSurfaceVector(g_MenuSurfaces)) return false;
  // The result is held back so that the log line below is written before a failure returns.
  const bool msgOk = RestoreSurface(Off_Msg);
  if (!Off_Msg.empty()) {
    DebugLogPrintf("if ( !RestoreSurface(Off_Msg) ) Off_Msg[0].bLost = %d", Off_Msg.front().bLost);
  }
  if (!msgOk) return false;
  return RestoreNumberSurfaces(g_NumberSurfaces, kFontCount);
}

void cGameManager::Present() {
  if (lpDTCon) {
    // The main thread resets the device; until it can, every frame asks again.
    if (!DDFlip(DWORD(m_nFps))) SendMessage(g_hWnd.load(), WM_USER + 100, 0, 0);
    return;
  }
  soft::dd::Surface* primary = DDSurfaceOf(g_PrimarySD);
  soft::dd::Surface* back = DDSurfaceOf(g_BackBufferSD);
  if (!lpDDCon || !primary || !back) return;
  // DDFlip holds a suspended worker under Direct3D; this is the same point here.
  cThread::SuspendPoint();
  if (g_DisplayMode.bWindowed == 1) {
    if (!FastStage() && lpDD) lpDD->WaitForVerticalBlank(soft::dd::DDWAITVB_BLOCKBEGIN, nullptr);
    primary->Blt(&g_rcClientScreen, back, nullptr, soft::dd::DDBLT_WAIT, nullptr);
  } else if (g_bBlitPresent || FastStage()) {
    RECT whole{0, 0, 640, 480};
    primary->Blt(&whole, back, &whole, soft::dd::DDBLT_WAIT, nullptr);
  } else {
    primary->Flip(nullptr, soft::dd::DDFLIP_WAIT);
  }
}

// The average is renewed on each 16th time and stands still between; eight times of 16 and eight
// of 17 sum to 264, and 264 >> 4 gives 16.
void cFrameTimeRing::Add(int ms) {
  m_nTimes[m_nPos] = ms;
  if (++m_nPos < 16) return;
  m_nPos = 0;
  int sum = 0;
  for (int t : m_nTimes) sum += t;
  m_nAverage = sum >> 4;
}

// 0 shows nothing, 2 the plain text in font 0, and any other value, negative ones too, the boxed
// text in font 1.
cFpsTextPlacement FpsTextPlacement(int showFps) {
  cFpsTextPlacement p;
  if (showFps == 0) return p;
  p.bShown = true;
  if (showFps == 2) {
    p.nFont = 0;
    p.x = 549;
    p.y = 469;
  } else {
    p.nFont = 1;
    p.x = 495;
    p.y = 463;
    p.bInBox = true;
  }
  return p;
}

bool cGameManager::Frame() {
  WaitFrameTiming();
  // Marked after the wait, so that g_nFrameTime leaves out the time spent waiting.
  MarkTime();
  if (!lpDTCon && lpDDCon && !RestoreAllSurfaces()) return false;
  PollInput();
  // A change of m_nScene made while a scene runs takes effect here on the next frame, so no scene
  // is deleted in the middle of its own Frame.
  SwitchScene(m_nScene);
  if (cSceneBase* scene = SceneOf(m_nScene)) scene->Frame();
  g_nMeasuredFps = int(FramesPerSecond(1));
  g_nFrameTime = int(ElapsedSinceMark(1));
  if (m_pGameScene) m_pGameScene->SetMeasuredFps(g_nMeasuredFps);
  const cFpsTextPlacement fps = FpsTextPlacement(g_SystemIni.m_nShowFps);
  if (fps.bShown) {
    g_FrameTimeRing.Add(g_nFrameTime);
    cFont* font = &g_Fonts[fps.nFont];
    if (fps.bInBox) {
      cFont::PrintfInBox(font, &g_BackBufferSD, fps.x, fps.y, 0, 0, "FPS%2d(%2d)", g_nMeasuredFps,
                         g_FrameTimeRing.m_nAverage);
    } else {
      cFont::Printf(font, &g_BackBufferSD, fps.x, fps.y, "FPS%2d(%2d)", g_nMeasuredFps,
                    g_FrameTimeRing.m_nAverage);
    }
  }
  Present();
  return true;
}
