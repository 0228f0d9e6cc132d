/*
 * Builds frames from four filled bars and puts them on or around pictures.
 */
#include "platform/gfx/dd_frame.h"

#include "platform/gfx/dd_blit.h"

void DDDrawFrameRect(DDSURFACEDATA* dst, int x, int y, int width, int height, int thickness,
                     int colorNumber) {
  const DWORD color = static_cast<DWORD>(colorNumber);
  BeginRectBatch();
  // The top and bottom bars span the full width, so the side bars cover the corners again.
  DDFillRect(dst, x, y, width, thickness, color);
  DDFillRect(dst, x, y + height - thickness, width, thickness, color);
  DDFillRect(dst, x, y, thickness, height, color);
  DDFillRect(dst, x + width - thickness, y, thickness, height, color);
  EndRectBatch();
}

void DDBltWithFrame(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* picture,
                    int thickness, int colorNumber) {
  DDBlt(dst, x, y, width, height, picture, 0, 0, 0);
  // A 100 by 50 picture with thickness 3 needs a 106 by 56 rectangle.
  DDDrawFrameRect(dst, x - thickness, y - thickness, width + 2 * thickness, height + 2 * thickness, thickness,
                  colorNumber);
}
