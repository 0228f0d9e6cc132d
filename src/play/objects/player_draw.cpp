/*
 * Draws the hero's display boxes over its picture and the spotlight mask that limits the view.
 * Both work from m_rcScreen, so the screen position must be up to date, and drawing also moves the
 * boxes' colour animation on.
 */
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_frame.h"
#include "platform/gfx/surface_data.h"
#include "play/objects/player.h"
#include "play/picture_slots.h"
#include "play/play_field.h"

namespace {

// Zero is tested last and wins when the mask is smaller than the screen: width 600 gives a limit
// of -40 and a result of 0.
int32_t HoldWithin(int32_t v, int32_t high) {
  if (v > high) v = high;
  if (v < 0) v = 0;
  return v;
}

}  // namespace

void cPlayer::DrawWithHitBoxes(DDSURFACEDATA* target, bool noAdvance) {
  Draw(target, noAdvance);
  const bool paletteMode = lpDDCon && !lpDTCon && g_ColorDepth.nBits == 8;
  for (cHitBoxView& box : m_HitBoxes) {
    if (box.m_nMode == 0) continue;
    int32_t x = m_rcScreen.m_nLeft + m_nDrawOffX;
    int32_t y = m_rcScreen.m_nTop + m_nDrawOffY;
    switch (box.m_nKind) {
      case kHitBoxHit:
        x += m_CharaBox.m_nOffX;
        y += m_CharaBox.m_nOffY;
        break;
      case kHitBoxItem:
        x += m_rcItemBox.m_nOffX;
        y += m_rcItemBox.m_nOffY;
        break;
      case kHitBoxShot:
        x += m_ShotBox.m_nOffX;
        y += m_ShotBox.m_nOffY;
        break;
      default:
        break;
    }
    box.m_nX = x;
    box.m_nY = y;
    // Each colour lasts eight draws, so base 212 runs through 212 to 215.
    const int32_t colour =
        paletteMode && g_PlayField.m_bBoxColourFixed ? box.m_nColour : box.m_nColour + (box.m_nFrame >> 3);
    if (target) {
      if (box.m_nMode == 1)
        DDFillRect(target, x, y, box.m_nW, box.m_nH, static_cast<DWORD>(colour));
      else
        DDDrawFrameRect(target, x, y, box.m_nW, box.m_nH, 1, colour);
    }
    // Advances even without a target or with noAdvance set; hidden boxes were skipped above.
    if (++box.m_nFrame >= 32) box.m_nFrame = 0;
  }
}

void cPlayer::ViewOverlaySource(int32_t maskW, int32_t maskH, int32_t& sx, int32_t& sy) const {
  const int32_t mode = m_CharaData.m_nViewMode;
  // Puts the mask's centre on the hero's: mask width 1280, draw width 32 and left 300 give 640 -
  // 16 - 300 = 324.
  sx = maskW / 2 - (m_nDrawW >> 1) - m_rcScreen.m_nLeft;
  if (mode == 2 || mode == 4) sx += FacingSign() * (m_nDrawW >> 1) - FacingSign() * m_nSightDots;
  sx = HoldWithin(sx, maskW - 640);
  sy = HoldWithin(maskH / 2 - (m_nDrawH >> 1) - m_rcScreen.m_nTop, maskH - 480);
}

void cPlayer::DrawViewOverlay(DDSURFACEDATA* target) {
  if (!target || m_CharaData.m_nViewMode == 0) return;
  DDSURFACEDATA* mask = &g_Surfaces[kSlotSpotMask];
  int32_t sx = 0;
  int32_t sy = 0;
  ViewOverlaySource(mask->nWidth, mask->nHeight, sx, sy);
  DDBlt(target, 0, 0, 640, 480, mask, sx, sy, 1);
}
