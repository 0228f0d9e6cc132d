// Blts that mix the copied picture with a colour or with the destination:
// tinted toward a palette colour, and translucent over what is there.
//
// Under Direct3D a render-target destination with a source outside system
// memory takes one textured quad; any other pair, and every DirectDraw call,
// mixes pixel by pixel. The two ways do not give the same colours: the quad
// weighs the picture 128/80/48/16 of 255 for strengths 1..4 and honours the
// level, the pixel loops weigh it 128/64/32/16 and always mix half and half.
#pragma once
#include "platform/gfx/surface_data.h"

// width × height at (sx, sy) of src to (x, y) of dst, pulled toward the
// palette entry at the low 8 bits of color. Strength 1..4 are the steps of
// the table above; any other strength gives the colour alone under Direct3D
// and that many halving steps under DirectDraw (none when negative: a plain
// copy). Strength 0 draws nothing. Flags 1 leaves transparent source pixels
// out (the quad leaves them out through their alpha whatever the flags).
// blendTable: 65536 entries, the 8-bit mix of colours a and b at a × 256 + b;
// null draws nothing in 8-bit colour; a null palette draws nothing. False
// only when a DirectDraw surface does not lock.
bool DDBltTint(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
               int flags, const DDPALENTRY* palette, const BYTE* blendTable, int color, int strength);
// The same rectangle drawn over the destination with the transparency level
// (0 opaque .. 255 invisible) on the quad; the pixel loops mix half and half
// whatever the level. In 8-bit colour a destination of index 0 takes the
// source as it is, and with flags 1 source index 0 is left out.
bool DDBltAlpha(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int flags, const BYTE* blendTable, int level);
// DDBltAlpha at level 128.
bool DDBltHalfAlpha(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx,
                    int sy, int flags, const BYTE* blendTable);
