// Decorated and distorted pictures built from the plain Blts (numbers, waves,
// rasters, the card flip, quarters, circles), palette blends and rotations,
// and the fade steps of scene changes.
#pragma once
#include <vector>

#include "platform/gfx/surface_data.h"

// The value's decimal digits from cells 0..9 side by side at (px, py),
// right-aligned in a field of fieldDigits cells, or centred in it. Negative
// values draw nothing.
void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* digits,
                  int px, int py, int flags, int value, int fieldDigits, int centre);
// Columns (vertical ≠ 0) or rows shifted along a sine, band pixels at a time.
void DDBltWave(DDSURFACEDATA* dst, int x, int y, int width, int height, int periods, double amplitude,
               int phase, int band, DDSURFACEDATA* src, int sx, int sy, int flags, int vertical);
// Alternate bands of band pixels shifted by ∓offset; a remainder narrower
// than a band is not drawn.
void DDBltRaster(DDSURFACEDATA* dst, int x, int y, int width, int height, int band, int offset,
                 DDSURFACEDATA* src, int sx, int sy, int flags, int vertical);
// A card turning around its vertical (mode 0) or horizontal (mode 1) axis;
// the period is twice the width (height).
void DDBltFlip(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* front, int fx, int fy,
               DDSURFACEDATA* back, int bx, int by, int sourceWidth, int sourceHeight, int flags, int phase,
               int mode);
// The picture's four quarters, each moved distance pixels outward.
void DDBltSplit4(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                 int distance, int flags);
// The disc of the radius around the source centre, within the half sizes,
// copied around the destination centre in strips of band rows.
void DDBltCircle(DDSURFACEDATA* dst, int cx, int cy, int halfWidth, int halfHeight, int radius, int band,
                 DDSURFACEDATA* src, int scx, int scy, int flags);

// Entries first..last of the source mixed toward (r, g, b): weight 256 keeps
// the source, 0 gives the colour. Nothing when first > last.
void BlendPalette(DDPALENTRY* out, int first, int last, int weight, int red, int green, int blue,
                  const DDPALENTRY* src);
// All 256 entries copied, then first..last rotated by count (direction 0
// upward, 1 downward). Outside 0 ≤ count ≤ last − first + 1 the copy stays
// unrotated. Only in 8-, 16- and 32-bit colour. out may be src.
void RotatePalette(DDPALENTRY* out, int first, int last, int count, int direction, const DDPALENTRY* src);

// One step of a fade to (fade-out) or from (fade-in) the colour, called once
// a frame until it returns true on the step that drew the end state.
bool DDFadeOut(DDPALENTRY* out, int first, int last, int red, int green, int blue, double step,
               const DDPALENTRY* src, BYTE jumpToEnd);
bool DDFadeIn(DDPALENTRY* out, int first, int last, int red, int green, int blue, double step,
              const DDPALENTRY* src, BYTE jumpToEnd);

namespace gfx_internal {
// One Blt of an effect: destination (x, y, w, h) from source (sx, sy).
struct cEffectBlt {
  int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
  bool operator==(const cEffectBlt&) const = default;
};
int CountDigits(int value);
std::vector<cEffectBlt> NumberBlts(int x, int y, int cellWidth, int cellHeight, int px, int py, int value,
                                   int fieldDigits, int centre);
std::vector<cEffectBlt> WaveBlts(int x, int y, int width, int height, int periods, double amplitude,
                                 int phase, int band, int sx, int sy, int vertical);
std::vector<cEffectBlt> RasterBlts(int x, int y, int width, int height, int band, int offset, int sx, int sy,
                                   int vertical);
// The flip's strip (w, h the squeezed size) and whether the back shows.
// False when the mode draws nothing.
bool FlipBlt(int x, int y, int width, int height, int phase, int mode, cEffectBlt* blt, bool* backSide);
// Rows or strips of the circle, the source clipped to its limits; empty
// rows left out.
std::vector<cEffectBlt> CircleBlts(int cx, int cy, int halfWidth, int halfHeight, int radius, int band,
                                   int scx, int scy, int sourceWidth);
// The fades' angles for the back end in use (0 DirectDraw, 1 Direct3D).
double& FadeOutAngle(int backend);
double& FadeInAngle(int backend);
}  // namespace gfx_internal
