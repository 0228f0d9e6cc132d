/*
 * Draws one cell of the accessory picture at its own size, keyed, onto `dst`.
 */
#include "play/display/accessory_cell.h"

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_surface.h"

void DrawAccessoryCell(DDSURFACEDATA* dst, int x, int y, const cAccessoryCell& cell) {
  DDBlt(dst, x, y, cell.w, cell.h, &g_Surfaces[kPictureAccessory], cell.x, cell.y, 1);
}
