// The frame of play, layer by layer.
#include "core/str_format.h"
#include "platform/gfx/dd_device.h"
#include "platform/text/font.h"
#include "play/display/stage_drawing.h"
#include "play/stage_step.h"
#include "project/stage_data.h"
#include "project/system_data.h"

namespace {

// What the frame advances when nothing is drawn: the background offsets, the
// screen colour's ramp and the time warning.
void AdvanceOnly(cStageRun& run, bool bFrozen, bool bCountTime) {
  ScrollBackgrounds(g_StageData);
  if (TimeWarningDue(run, g_StageData, bCountTime)) run.RequestSe(13);
  cScreenColor& c = run.m_ScreenColor;
  if (!c.m_bActive) return;
  if (!lpDTCon && g_ColorDepth.nBits != 8) {
    c.m_bActive = 0;
    return;
  }
  if (bFrozen) return;
  c.m_nLevel = ScreenColorLevel(c);
  AdvanceScreenColor(c);
}

void DrawHint(DDSURFACEDATA* dst, int32_t text) {
  const std::string& hint = g_SystemData.Text(text);
  if (hint.empty()) return;
  const char* s = hint.c_str();
  cFont::Printf(&g_Fonts[Font16], dst, 320 - 8 * CountChars(s), 456, "%s", s);
}

}  // namespace

void DrawFrame(cStageRun& run, bool bPlaying, bool bFrozen, bool bCountTime, bool bHints) {
  if (run.m_bSetupFailed) return;
  if (run.m_bRenderOff) {
    AdvanceOnly(run, bFrozen, bCountTime);
    return;
  }
  DDSURFACEDATA* dst = &g_BackBufferSD;
  if (g_Surfaces[kSlotShotCells].bLost || g_Surfaces[kSlotShotCellsMirror].bLost) BuildShotCells();
  // A running screen transition switches the virtual back buffer on here
  // (screen transitions).
  ScrollBackgrounds(g_StageData);
  DrawBackgrounds(run, g_StageData, dst, 0);
  const bool hidePlayField = !bPlaying && run.m_nStep == 3 && g_SystemData.m_bPauseHidesStage;
  if (hidePlayField) {
    DrawBackgrounds(run, g_StageData, dst, 1);
  } else {
    DrawPictures(run, dst, 0, bFrozen);
    DrawBlocks(run, dst, 0);
    const int32_t layers = g_StageData.m_bUseLayers ? 8 : 1;
    for (int32_t z = 0; z < layers; ++z) {
      // Per z layer: cGameScene::DrawHero, cItem::Draw (sorted batch),
      // DrawStageChara with removal of finished deaths, cShot::Draw; they come
      // with the play object classes.
    }
    DrawBlocks(run, dst, 1);
    DrawBackgrounds(run, g_StageData, dst, 1);
    // cPlayer::DrawViewOverlay comes with the hero.
    DrawPictures(run, dst, 1, bFrozen);
    // DrawEffectInstance and DrawMessage come with the display objects, and
    // cGameScene::DrawScreenEffect with the screen transitions.
    if (run.m_bShowStatus) DrawStatusBar(run, dst);
    DrawTimeLeft(run, g_StageData, dst, bCountTime);
    if (bHints) {
      if (run.m_bFreeStage)
        DrawHint(dst, 26);
      else if (run.m_bLaunchedByEditor)
        DrawHint(dst, 25);
    }
  }
  // AnimateColors belongs to the scene manager, which runs it for the scene.
  DrawScreenColor(run, bFrozen);
}
