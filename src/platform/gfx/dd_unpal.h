// Palette work without a hardware palette: in 16- and 32-bit modes the
// library keeps the 256-colour palette as a plain table and imitates palette
// operations on pixels.
#pragma once
#include "platform/gfx/surface_data.h"

// Fills palette entries from the palette cells of a picture: entry n is the
// pixel at column n mod 16, row 8 + n div 16. Cells outside the picture are
// not read (their entries stay). Returns 1.
int DDSetPalette_UnPal(DDPALENTRY* palette, DDSURFACEDATA* sd);

// DirectDraw: the whole destination becomes source × level/256 + colour ×
// (256 − level)/256, per channel (colours by their low 8 bits). 1, or 0 when
// a lock fails. Only the part both surfaces cover is written.
int DDFade_UnPal(DDSURFACEDATA* dst, int level, int red, int green, int blue, DDSURFACEDATA* src);

// Direct3D: the source multiplied by the colour drawn over the whole
// destination (x, y, nWidth and nHeight are not used) with opacity
// 255 − nAlpha. Returns 1.
int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* src,
                  int nAlpha, BYTE bRed, BYTE bGreen, BYTE bBlue);
int DDChangeColorInPlace(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, BYTE bRed,
                         BYTE bGreen, BYTE bBlue);

namespace gfx_internal {
// The cells as DDSetPalette_UnPal reads them, the lock taken with the given
// cSurfaceLock flags. False when the picture could not be locked.
bool ReadPaletteCells(DDPALENTRY* palette, DDSURFACEDATA* sd, unsigned lockFlags);
}  // namespace gfx_internal
