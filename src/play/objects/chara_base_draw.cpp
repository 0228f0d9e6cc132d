/*
 * Paints a character for one frame: its animation cell, a running effect, an overlay mark and the
 * two gauges above it. Draw selects the animation layer, places m_rcScreen, turns the picture
 * settings into a cell through GraphicIndexOffset and cChipGraphic::Locate, and hands that cell to
 * RenderCharaEffect. A null target means the frame is not shown: gauge timers and effects still
 * run, but nothing is blitted here. The gauges place themselves by m_rcScreen, so that rectangle
 * must be up to date before they are drawn.
 */
#include "core/checked.h"
#include "core/log.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/surface_data.h"
#include "play/display/chara_effect.h"
#include "play/objects/chara_base.h"
#include "play/objects/chip_graphic.h"
#include "play/picture_slots.h"
#include "play/play_field.h"
#include "project/anime_data.h"
#include "project/database_set.h"
#include "project/system_data.h"

namespace {

// Layers two-dot strips: the empty bar, the filled part, then the part still changing. A negative
// remainder is drawn beyond the end of the bar, a positive one over its last dots.
void DrawGauge(const cCharaBase& chara, cGaugeState& gauge, DDSURFACEDATA* target, int32_t value,
               int32_t maximum, int32_t column, int32_t rise, int32_t statusItem) {
  if (gauge.m_nTimer <= 0 || chara.m_bDead) return;
  if (target) {
    DDSURFACEDATA* src = &g_Surfaces[kSlotAccessory];
    // Two sheet layouts exist: the strips lie 2 dots apart from row 208 or 16 apart from row 128,
    // so strip 4 is at 216 or at 192.
    const bool wide = src->nWidth > 208;
    const int32_t rowTop = wide ? 208 : 128;
    const int32_t rowStep = wide ? 2 : 16;
    const int32_t x = chara.m_rcScreen.m_nLeft + chara.m_nDrawW / 2 - 25;
    const int32_t y = chara.m_rcScreen.m_nTop - rise;
    const int32_t bar = gauge.m_nBarWidth;
    DDBlt(target, x, y, kGaugeBarDots, 2, src, column, rowTop, 1);
    const int32_t valueRow = IsGaugeLow(statusItem, value, maximum) ? 2 : 1;
    if (bar > 0) DDBlt(target, x, y, bar, 2, src, column, rowTop + valueRow * rowStep, 1);
    const int32_t moving = TruncToInt(gauge.m_dRemainder < 0 ? -gauge.m_dRemainder : gauge.m_dRemainder);
    if (moving > 0) {
      if (gauge.m_dRemainder < 0)
        DDBlt(target, x + bar, y, moving, 2, src, column + bar, rowTop + 3 * rowStep, 1);
      else
        DDBlt(target, x + bar - moving, y, moving, 2, src, column + bar - moving, rowTop + 4 * rowStep, 1);
    }
  }
  --gauge.m_nTimer;
  // The last 60 ticks show a settled bar: a timer of 60 drops to 59 here and clears the remainder,
  // while 61 still takes a step.
  if (gauge.m_nTimer < 60)
    gauge.m_dRemainder = 0;
  else
    gauge.m_dRemainder -= gauge.m_dStep;
}

}  // namespace

// The offsets add up: picture frame 3, flying with 4 and invincible with 8 give 15. The colour
// change is reset first, so a caller never keeps an old one.
int32_t cCharaBase::GraphicIndexOffset(cColourChange& change) const {
  const cAnimeSetData& set = CheckedAt(g_DatabaseSet.AnimeSets(), m_CharaData.m_nAnimeSet);
  int32_t offset = m_CharaData.m_nPictureFrame;
  if (m_CharaData.m_nFlying != 0) offset += set.m_nOffsetC;
  if (m_CharaData.m_bOffsetB != 0) offset += set.m_nOffsetB;
  change = cColourChange{};
  if (m_CharaData.m_nInvincible != 0) {
    offset += set.m_nOffsetA;
    if (lpDTCon && g_PlayField.m_bColourChange && m_CharaData.m_nColourPalette != 0) {
      change.m_bOn = true;
      change.m_nColour = m_CharaData.m_nColourPalette;
    }
  }
  return offset;
}

void cCharaBase::Draw(DDSURFACEDATA* target, bool noAdvance) {
  // Selected before the hidden test, so a hidden character's animation is not held up.
  const int32_t frame = SelectAnimeLayer(!noAdvance);
  if (m_bHiddenNow || m_CharaData.m_bHidden) {
    TickEffect(noAdvance);
    return;
  }
  UpdateScreenRect();
  // Must follow UpdateScreenRect, which would otherwise replace the fixed position.
  if (m_bFixedScreenX) m_rcScreen.m_nLeft = m_nFixedScreenX;
  if (m_bFixedScreenY) m_rcScreen.m_nTop = m_nFixedScreenY;
  cColourChange change;
  // Undrawn without an effect (an awake character out of view), the cell's
  // look-up and the plain renderer change nothing: only a damaged animation
  // set's report is left to give.
  if (!target && m_CharaEffect.m_nNumber == 0) {
    // The unsigned cast turns a negative set number into a huge one, so one comparison catches
    // both ends.
    if (static_cast<uint32_t>(m_CharaData.m_nAnimeSet) >= g_DatabaseSet.AnimeSets().size())
      GraphicIndexOffset(change);
    return;
  }
  const int32_t offset = GraphicIndexOffset(change);
  cChipGraphic chip;
  chip.Locate(kChipForObject, m_CharaData.m_nPictureKind, m_nGraphic, frame + offset, this);
  chip.m_bColourChange = change.m_bOn;
  chip.m_nColour = change.m_nColour;
  RenderCharaEffect(*this, target, chip, noAdvance);

  if (m_CharaData.m_nOverlayDisplay == 1 && target) {
    // Marks run down columns of 15: number 17 is column 1, row 2, at dots 32, 64.
    const int32_t n = m_CharaData.m_nOverlayChip < 0 ? 0 : m_CharaData.m_nOverlayChip;
    DDSURFACEDATA* mark = &g_Surfaces[kSlotMark];
    if (Zoom() > 1)
      DDBltEx(target, m_rcScreen.m_nLeft, m_rcScreen.m_nTop, m_nDrawW, m_nDrawH, mark, (n / 15) * 32,
              (n % 15) * 32, 32, 32, 1);
    else
      DDBlt(target, m_rcScreen.m_nLeft, m_rcScreen.m_nTop, 32, 32, mark, (n / 15) * 32, (n % 15) * 32, 1);
  }
}

// Returns true once the character needs no more drawing: for others when no effect is left, for
// the hero only after the death wait as well.
bool cCharaBase::DrawEffectOnly(DDSURFACEDATA* target, bool noAdvance) {
  UpdateScreenRect();
  cColourChange change;
  const int32_t offset = GraphicIndexOffset(change);
  cChipGraphic chip;
  chip.Locate(kChipForObject, m_CharaData.m_nPictureKind, m_nGraphic, offset, this);
  const bool running = m_CharaEffect.m_nNumber != 0;
  const bool ended = running && RenderCharaEffect(*this, target, chip, noAdvance) == 1;
  if (!IsHero()) return !running || ended;
  // Only a frame of play ends the wait: the still frames drawn after it (the
  // continue prompt, game over) must not end the same death again.
  if (m_CharaEffect.m_nNumber != 0 || noAdvance) return false;
  // Counted from 0, a wait of 30 ends on the 31st counted frame.
  return ++m_nDeathTicks > g_PlayField.m_nDeathWait;
}

// The null target and empty chip make this advance the effect without drawing; true means it ended
// in this call.
bool cCharaBase::TickEffect(bool noAdvance) {
  if (m_CharaEffect.m_nNumber == 0) return false;
  cChipGraphic chip;
  return RenderCharaEffect(*this, nullptr, chip, noAdvance) == 1;
}

void cCharaBase::DrawHpGauge(DDSURFACEDATA* target) {
  DrawGauge(*this, m_HpGauge, target, m_nHp, m_CharaData.m_nHitPoints, 0, 3, 2);
}

// Rises 7 dots where the HP gauge rises 3, so the two-dot bars do not overlap.
void cCharaBase::DrawSpGauge(DDSURFACEDATA* target) {
  DrawGauge(*this, m_SpGauge, target, m_nSp, m_CharaData.m_nSkillPoints, 64, 7, 3);
}
