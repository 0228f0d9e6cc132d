// The frame of play, layer by layer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/str_format.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/text/font.h"
#include "play/display/message.h"
#include "play/display/screen_effect.h"
#include "play/display/stage_drawing.h"
#include "play/game_scene.h"
#include "play/lease.h"
#include "play/objects/chara.h"
#include "play/objects/item.h"
#include "play/objects/shot.h"
#include "play/play_host.h"
#include "play/stage_step.h"
#include "project/stage_data.h"
#include "project/system_data.h"

namespace {
// The display objects' advance, in the order the frame draws them.
void AdvanceDisplayObjects(cStageRun& run, bool bFrozen) {
  DrawPictures(run, nullptr, 0, bFrozen);
  DrawPictures(run, nullptr, 1, bFrozen);
  DrawEffects(run.m_Effects, nullptr, bFrozen);
  DrawMessages(run, nullptr, bFrozen);
  DrawScreenEffect(run, g_StageData, nullptr, bFrozen);
}

// The items of z layer `z` (every item when `z` is negative) that are in
// view and not hidden, grouped by their picture sheet; a null target only
// advances their animation.
void DrawStageItems(DDSURFACEDATA* dst, bool bFrozen, int32_t z) {
  const cLease<std::vector<cItem*>> lease;
  std::vector<cItem*>& shown = *lease;
  shown.clear();
  for (cItem& i : g_ItemList)
    if (i.m_bInView && !i.m_bHidden && (z < 0 || (i.m_ItemData.m_nGroup5Value & 7) == z)) shown.push_back(&i);
  std::stable_sort(shown.begin(), shown.end(), [](const cItem* a, const cItem* b) {
    return a->m_ItemData.m_nPictureKind < b->m_ItemData.m_nPictureKind;
  });
  for (cItem* i : shown) {
    i->UpdateDrawRect();
    i->Draw(dst, bFrozen);
  }
}

// What the frame advances when nothing is drawn: the background offsets, the
// display objects, the screen colour's ramp and the time warning.
void AdvanceOnly(cGameScene& scene, bool bFrozen, bool bCountTime) {
  cStageRun& run = scene.m_Run;
  ScrollBackgrounds(g_StageData);
  DrawStageItems(nullptr, bFrozen, -1);
  AdvanceDisplayObjects(run, bFrozen);
  if (TimeWarningDue(run, g_StageData, bCountTime)) scene.m_Host.RequestSe(13);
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

// A character on the frame: a dying one only its death effect, one in view
// drawn with its gauges, an activated one out of view only advanced. True
// when a dying one's effect has ended: the caller then takes it away.
bool DrawStageChara(cChara& chara, DDSURFACEDATA* dst, bool bFrozen) {
  chara.UpdateDrawRect();
  if (chara.m_bDead) return chara.DrawEffectOnly(dst, bFrozen);
  if (chara.m_bInView) {
    chara.Draw(dst, bFrozen);
    chara.DrawHpGauge(dst);
    chara.DrawSpGauge(dst);
    chara.DrawCharaMark(dst);
    return false;
  }
  if (chara.m_bActivated) chara.Draw(nullptr, bFrozen);
  return false;
}

// The characters when nothing is drawn: they advance as drawn ones do (their
// animations, and a dying one's effect, which runs out on the same frame).
void AdvanceStageCharas(cStageRun& run, bool bFrozen) {
  cObjectList<cChara>::cPass charas(g_CharaList);
  for (cChara& c : g_CharaList) {
    c.UpdateDrawRect();
    if (c.m_bDead) {
      if (c.DrawEffectOnly(nullptr, bFrozen)) RemoveChara(run, c);
    } else if (c.m_bInView || c.m_bActivated) {
      c.Draw(nullptr, bFrozen);
      // The gauges of one in view run out as they do on screen.
      if (c.m_bInView) {
        c.DrawHpGauge(nullptr);
        c.DrawSpGauge(nullptr);
      }
    }
  }
}

// The characters and shots of each z layer, in list order, found by one walk
// of each list instead of one walk a layer (each a touch of every scattered
// object). Walked again when a list has changed since, which is then what a
// walk a layer would find: an object's layer moves only with its definition,
// which drawing leaves alone.
template <class T>
class cLayerSets {
 public:
  std::vector<T*>& Layer(cObjectList<T>& list, int32_t z) {
    if (!m_bBuilt || list.Changes() != m_nChanges) {
      for (auto& layer : m_Layers) layer.clear();
      for (T& object : list) m_Layers[static_cast<size_t>(object.ZLayer() & 7)].push_back(&object);
      m_nChanges = list.Changes();
      m_bBuilt = true;
    }
    return m_Layers[static_cast<size_t>(z)];
  }
  void Forget() { m_bBuilt = false; }

 private:
  std::array<std::vector<T*>, 8> m_Layers;
  uint64_t m_nChanges = 0;
  bool m_bBuilt = false;
};

// Walks one layer's objects as a walk of the list would: one taken out by
// what is drawn is passed over (looked for only once the list has changed by
// more than the walk's own removals). `draw` returns true when the object is
// to go, which `remove` then takes out.
template <class T, class Draw, class Remove>
void WalkLayer(cObjectList<T>& list, const std::vector<T*>& layer, Draw&& draw, Remove&& remove) {
  uint64_t changes = list.Changes();
  for (T* object : layer) {
    if (list.Changes() != changes && !list.Contains(object)) continue;
    const bool ends = draw(*object);
    const bool quiet = list.Changes() == changes;
    if (!ends) continue;
    remove(*object);
    if (quiet) changes = list.Changes();
  }
}

}  // namespace

void cGameScene::DrawFrame(bool bPlaying, bool bFrozen, bool bCountTime, bool bHints) {
  cStageRun& run = m_Run;
  if (run.m_bSetupFailed) return;
  if (run.m_bRenderOff) {
    AdvanceOnly(*this, bFrozen, bCountTime);
    AdvanceStageCharas(run, bFrozen);
    // The hero's end of a death is decided while it is drawn.
    DrawHero(bFrozen, -1);
    return;
  }
  DDSURFACEDATA* dst = &g_BackBufferSD;
  if (g_Surfaces[kSlotShotCells].bLost || g_Surfaces[kSlotShotCellsMirror].bLost) BuildShotCells();
  // A running transition redraws the frame read back from the virtual back buffer.
  if (run.m_Transition.m_nNumber != 0) SetVirtualBackBuffer(1);
  ScrollBackgrounds(g_StageData);
  DrawBackgrounds(run, g_StageData, dst, 0);
  const bool hidePlayField = !bPlaying && m_nStep == kGameStepPauseMenu && g_SystemData.m_bPauseHidesStage;
  if (hidePlayField) {
    DrawBackgrounds(run, g_StageData, dst, 1);
  } else {
    DrawPictures(run, dst, 0, bFrozen);
    DrawBlocks(run, dst, 0);
    // One pass shows every object when the stage does not use z layers.
    const bool layered = g_StageData.m_bUseLayers != 0;
    // Under Direct3D a layer's characters and shots go as one batch of
    // copies, in order, instead of a set-up of the device each. A character
    // effect draws through work pictures at once: the batch is drawn before
    // it and opened again after.
    auto drawChara = [&](cChara& c) {
      if (!c.m_bDead && (!c.m_bInView || c.m_CharaEffect.m_nNumber == 0))
        return DrawStageChara(c, dst, bFrozen);
      EndSpriteBatch();
      const bool ends = DrawStageChara(c, dst, bFrozen);
      BeginOrderedSpriteBatch();
      return ends;
    };
    auto removeChara = [&](cChara& c) { RemoveChara(run, c); };
    auto drawShot = [&](cShot& s) {
      s.UpdateDrawRect();
      if (s.m_bInView) s.Draw(dst, !bFrozen);
      return false;
    };
    thread_local cLayerSets<cChara> charaLayers;
    thread_local cLayerSets<cShot> shotLayers;
    // Sets kept from another frame (or another run's lists) are never trusted.
    charaLayers.Forget();
    shotLayers.Forget();
    for (int32_t z = 0; z < (layered ? 8 : 1); ++z) {
      const int32_t pass = layered ? z : -1;
      DrawHero(bFrozen, pass);
      DrawStageItems(dst, bFrozen, pass);
      cObjectList<cChara>::cPass charas(g_CharaList);
      BeginOrderedSpriteBatch();
      if (layered) {
        WalkLayer(g_CharaList, charaLayers.Layer(g_CharaList, z), drawChara, removeChara);
      } else {
        for (cChara& c : g_CharaList)
          if (drawChara(c)) removeChara(c);
      }
      cObjectList<cShot>::cPass shots(g_ShotList);
      if (layered) {
        WalkLayer(g_ShotList, shotLayers.Layer(g_ShotList, z), drawShot, [](cShot&) {});
      } else {
        for (cShot& s : g_ShotList) drawShot(s);
      }
      EndSpriteBatch();
    }
    DrawBlocks(run, dst, 1);
    DrawBackgrounds(run, g_StageData, dst, 1);
    if (cPlayer* hero = run.Hero()) hero->DrawViewOverlay(dst);
    DrawPictures(run, dst, 1, bFrozen);
    DrawEffects(run.m_Effects, dst, bFrozen);
    DrawMessages(run, dst, bFrozen);
    DrawScreenEffect(run, g_StageData, dst, bFrozen);
    if (run.m_bShowStatus) DrawStatusBar(run, dst);
    if (DrawTimeLeft(run, g_StageData, dst, bCountTime)) m_Host.RequestSe(13);
    if (bHints) {
      if (m_Host.FreeStage())
        DrawHint(dst, 26);
      else if (m_Host.LaunchedByEditor())
        DrawHint(dst, 25);
    }
  }
  // AnimateColors belongs to the scene manager, which runs it for the scene.
  DrawScreenColor(run, bFrozen);
}
