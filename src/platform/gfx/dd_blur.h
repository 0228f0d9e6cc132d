// Per-pixel picture effects over locked surfaces: a box blur and a mosaic.
#pragma once
#include "platform/gfx/surface_data.h"

// Blurs width × height at (sx, sy) of src into (x, y) of dst over a box of
// 2 hr × 2 vr samples. Flags 1: transparent pixels neither receive nor give
// colour. 16- and 32-bit colour; 8-bit colour only logs. False when a surface
// cannot be locked. Pixels outside either surface are neither read nor
// written; dst may be src.
bool DDBlur(DDSURFACEDATA* dst, int x, int y, int width, int height, int horizontalRadius, int verticalRadius,
            DDSURFACEDATA* src, int sx, int sy, int flags);
// The same rectangle drawn as blocks of blockSize × blockSize of one colour
// (the block's first pixel, or under 16- and 32-bit DirectDraw its average).
bool DDMosaic(DDSURFACEDATA* dst, int x, int y, int width, int height, int blockSize, DDSURFACEDATA* src,
              int sx, int sy, int flags);
