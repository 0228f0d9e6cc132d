// The framed picture of the screen-effect operations, for this test program
// while the graphics library has none: the picture's top-left corner
// opaque, then a frame of the given thickness around it.
#include "platform/gfx/dd_blit.h"

void DDBltWithFrame(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* picture, int thickness,
                    int colorNumber) {
  DDBlt(dst, x, y, width, height, picture, 0, 0, 0);
  int fx = x - thickness, fy = y - thickness, fw = width + 2 * thickness, fh = height + 2 * thickness;
  DDFillRect(dst, fx, fy, fw, thickness, DWORD(colorNumber));
  DDFillRect(dst, fx, fy + fh - thickness, fw, thickness, DWORD(colorNumber));
  DDFillRect(dst, fx, fy, thickness, fh, DWORD(colorNumber));
  DDFillRect(dst, fx + fw - thickness, fy, thickness, fh, DWORD(colorNumber));
}
