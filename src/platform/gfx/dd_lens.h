// Two geometric effects that redraw a picture through a mapping: a lens that
// magnifies a disc as if seen through a glass sphere, and a rotated copy of
// a rectangle. Neither scales the picture as a whole.
#pragma once
#include "platform/gfx/surface_data.h"

// The disc of the radius around (cx, cy) of dst drawn from src around
// (scx, scy), magnified about √(radius² + distance²) ÷ distance at its middle
// and joining its surroundings at the rim. Per pixel on locked surfaces.
// Flags 1 leaves transparent source pixels out in 16-bit Direct3D (every
// other mode always leaves them out). clearOutside, in 32-bit Direct3D only,
// writes transparent black wherever the bounding square gets no picture
// pixel. False for a negative radius or distance, when the lens would change
// nothing (radius 0, or a distance too large for the radius), or when a
// surface does not lock.
bool DDLens(DDSURFACEDATA* dst, int cx, int cy, int radius, int distance, DDSURFACEDATA* src, int scx,
            int scy, int flags, int clearOutside);

// The width × height rectangle at (sx, sy) of src turned by angle degrees
// (clockwise on the screen) about its point (rcx, rcy), counted from the
// rectangle's top-left; that point lands on (cx, cy) of dst. Under Direct3D
// a render-target destination with a source outside system memory takes one
// quad, coloured by the Blt vertex colour and colour operation; every other
// pair, and every DirectDraw call, maps pixels in fixed point. Flags 1 leaves
// transparent source pixels out on the pixel path. False only when a
// surface does not lock.
bool DDBltRotate(DDSURFACEDATA* dst, int cx, int cy, int width, int height, int rcx, int rcy, int angle,
                 DDSURFACEDATA* src, int sx, int sy, int flags);
