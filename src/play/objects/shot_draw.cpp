// A shot's cell of the shot pictures, or a sword's frame of its sword type's
// picture for its facing.
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/surface_data.h"
#include "play/display/stage_drawing.h"
#include "play/objects/shot.h"
#include "play/objects/shot_def.h"
#include "play/picture_slots.h"
#include "play/play_field.h"
#include "play/play_pictures.h"
#include "project/sword_type_data.h"

namespace {

// Surface of a sword type's picture for a facing: the first picture faces
// left, as the shot pictures do unmirrored, the second right.
DDSURFACEDATA* SwordSurface(int32_t type, bool facingRight, bool systemCopy) {
  // From a type's base index, the facing adds 1 and the system copy 2: facing right from the copy
  // is base + 3. The sum is 64-bit so that it cannot wrap before the bounds test.
  const int64_t i =
      static_cast<int64_t>(SwordSurfaceIndex(type)) + (facingRight ? 1 : 0) + (systemCopy ? 2 : 0);
  if (type < 0 || i >= static_cast<int64_t>(g_SwordSurfaces.size())) return nullptr;
  return &g_SwordSurfaces[static_cast<size_t>(i)];
}

}  // namespace

void cShot::Draw(DDSURFACEDATA* target, bool advance) {
  if (shotdef::Hidden(m_Def)) return;
  const int32_t zoom = m_Def.m_nSize < 1 ? 1 : m_Def.m_nSize;
  const int32_t x = m_rcScreen.m_nLeft;
  const int32_t y = m_rcScreen.m_nTop;
  // The ordinary surface is stretched only with lpDDCon set, lpDTCon unset and video stretching
  // on; otherwise zoomed pictures come from the copy.
  const bool stretchFromCopy = !(lpDDCon && !lpDTCon && g_PlayField.m_bVideoStretch);
  if (!m_bIsShot) {
    const cSwordFrameData* frame = SwordFrame();
    if (!frame || !target) return;
    if (zoom <= 1) {
      DDSURFACEDATA* src = SwordSurface(shotdef::Movement(m_Def), m_bFacingRight != 0, false);
      if (src) DDBlt(target, x, y, m_nDrawW, m_nDrawH, src, frame->m_nValue6, frame->m_nValue7, 1);
    } else {
      DDSURFACEDATA* src = SwordSurface(shotdef::Movement(m_Def), m_bFacingRight != 0, stretchFromCopy);
      if (src)
        DDBltEx(target, x, y, m_nDrawW, m_nDrawH, src, frame->m_nValue6, frame->m_nValue7, frame->m_nWidth,
                frame->m_nHeight, 1);
    }
    return;
  }
  // Stepped before the target is checked, so the animation runs on without a surface. A hidden
  // shot has already returned and its animation stands still.
  int32_t a = advance ? m_Anim.Step() : m_Anim.Current();
  if (a < 0) a = 0;
  if (!target) return;
  const int32_t slot = m_bFacingRight ? kSlotShotMirror : kSlotShot;
  const int32_t graphic = m_nGraphic < 0 ? 0 : m_nGraphic;
  // Each graphic is two 16-dot cells side by side, with 30 graphics to a column: graphic 31 in
  // animation cell 1 lies at x 48, y 16.
  const int32_t sx = (a + (graphic / 30) * 2) * 16;
  const int32_t sy = (graphic % 30) * 16;
  if (zoom <= 1) {
    DDBlt(target, x, y, m_nDrawW, m_nDrawH, &g_Surfaces[ShotPictureSlot(slot, false)], sx, sy, 1);
  } else {
    DDBltEx(target, x, y, m_nDrawW, m_nDrawH, &g_Surfaces[ShotPictureSlot(slot, stretchFromCopy)], sx, sy,
            m_nBaseDrawW, m_nBaseDrawH, 1);
  }
}
