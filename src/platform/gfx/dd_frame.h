// Framed rectangles and framed pictures (message windows, menus, text boxes).
#pragma once
#include "platform/gfx/surface_data.h"

// Four fills of the colour number inside one rectangle batch: the frame lies
// inside the rectangle.
void DDDrawFrameRect(DDSURFACEDATA* dst, int x, int y, int width, int height, int thickness, int colorNumber);
// The top-left width × height of the picture, opaque, then a frame of the
// given thickness around it: the frame lies outside the picture.
void DDBltWithFrame(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* picture,
                    int thickness, int colorNumber);
