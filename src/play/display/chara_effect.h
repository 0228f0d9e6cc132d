// Character effects: how a character is drawn while one runs (burst, split,
// wave, blink, rotations, card flip, circle, growth, lens, tint, translucency,
// mosaic, blur), one renderer per kind, each drawing the frame and advancing
// the character's effect animation.
#pragma once
#include <cstdint>

#include "platform/gfx/dd_blit.h"

class cCharaBase;
struct cChipGraphic;
struct DDSURFACEDATA;

// What the renderers draw a frame from.
struct cCharaDrawSource {
  DDSURFACEDATA* m_pSurface = nullptr;     // the facing's sheet
  DDSURFACEDATA* m_pSystem = nullptr;      // its system-memory copy
  DDSURFACEDATA* m_pZoomSource = nullptr;  // the sheet an enlarged frame is stretched from
  DDSURFACEDATA* m_pBack = nullptr;        // the other facing's sheet: the back of the card
  int32_t m_nSrcX = 0;
  int32_t m_nSrcY = 0;
  bool m_bOwnZoom = false;  // the picture's cells are already drawn larger
  int32_t m_nOwnZoom = 1;   // and by how much
  bool m_bColorOp = false;  // the colour change of an invincible character
  cColorOpPair m_ColorOp;
};
// The draw source of a located chip, with its colour change from the colour
// flashes.
cCharaDrawSource MakeCharaDrawSource(const cChipGraphic& chip);

// A renderer: draws (when draw is set) and advances (unless noAdvance is set);
// 1 when the effect has ended.
using CharaEffectRenderer = int32_t (*)(cCharaBase& chara, DDSURFACEDATA* target,
                                        const cCharaDrawSource& source, bool noAdvance, bool draw);
constexpr int32_t kCharaEffectKinds = 17;
extern const CharaEffectRenderer g_CharaEffectRenderers[kCharaEffectKinds];

// The renderer of the character's running effect (kind 0 without one). On
// the end the effect's number becomes 0; 1 then. Nothing is drawn without a
// target.
int32_t RenderCharaEffect(cCharaBase& chara, DDSURFACEDATA* target, const cChipGraphic& chip, bool noAdvance);
