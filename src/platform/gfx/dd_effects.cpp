/*
 * Turns picture effects into lists of plain rectangle copies, and fades into palette blends, pixel
 * blends or one translucent quad. The functions in gfx_internal only compute geometry, and their
 * public callers pass the resulting rectangles to DDBlt or DDBltEx. The fades keep an angle per
 * back end between calls: a call draws the state for the current angle and then moves the angle
 * on. The sine of that angle is the weight of the picture, so 90 degrees shows it whole and 0
 * degrees shows only the fade colour.
 */
#include "platform/gfx/dd_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_unpal.h"

using namespace soft;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDegree = 0.017453292519943295;

// Fade angles per back end (0 DirectDraw, 1 Direct3D): they outlive a fade,
// so an abandoned one continues where it stopped.
double g_fFadeOutAngle[2] = {90.0, 90.0};
double g_fFadeInAngle[2] = {0.0, 0.0};

// The test is the same one the drawing branches use, so the angle picked belongs to the back end
// that draws.
int BackendIndex() { return lpDTCon ? 1 : 0; }

void DrawAll(DDSURFACEDATA* dst, DDSURFACEDATA* src, const std::vector<gfx_internal::cEffectBlt>& blts,
             int flags) {
  // An empty list returns before the batch is opened, so Begin and End stay paired.
  if (blts.empty()) return;
  BeginSpriteBatch(0);
  for (const auto& b : blts) DDBlt(dst, b.x, b.y, b.w, b.h, src, b.sx, b.sy, flags);
  EndSpriteBatch();
}

// The Direct3D fade: black over the back buffer with opacity 255 − s. False
// when the scene or the target cannot be had.
bool DrawFadeQuad(double angle) {
  DDSURFACEDATA* target = &g_BackBufferSD;
  // The redirect may swap the target, so it comes before the size, texture and vertex buffer are
  // read.
  RedirectBackBuffer(target);
  // True lets the fade move on although there is nothing to draw on; false would hold the angle
  // and keep a waiting caller in the fade.
  if (!lpDevice || !target->lpDT) return true;
  d3d::VertexBuffer* vb = target->lpDT->lpVertexBuffer;
  // At 90 degrees s is 255 and the quad is invisible, at 45 degrees s is 180 and the opacity 75,
  // at 0 degrees the quad is solid.
  int s = int(255.0 * std::sin(angle * kPi / 180.0));
  float w = float(target->nWidth), h = float(target->nHeight);
  float tw = float(target->nTextureWidth > 0 ? target->nTextureWidth : std::max(target->nWidth, 1));
  float th = float(target->nTextureHeight > 0 ? target->nTextureHeight : std::max(target->nHeight, 1));
  // Only the alpha byte is filled, so the red, green and blue given to a fade have no effect under
  // Direct3D.
  DWORD colour = DWORD(255 - s) << 24;
  d3d::Vertex quad[4] = {
      {-0.5f, -0.5f, 0.0f, 1.0f, colour, 0.0f, 0.0f},
      {-0.5f, h - 0.5f, 0.0f, 1.0f, colour, 0.0f, h / th},
      {w - 0.5f, -0.5f, 0.0f, 1.0f, colour, w / tw, 0.0f},
      {w - 0.5f, h - 0.5f, 0.0f, 1.0f, colour, w / tw, h / th},
  };
  // A buffer that does not lock only skips this frame's drawing.
  void* data = nullptr;
  if (!vb || Failed(vb->Lock(0, sizeof quad, &data, 0)) || !data) return true;
  std::memcpy(data, quad, sizeof quad);
  vb->Unlock();
  // A failure here makes DrawFadeStep keep the angle, so the next call tries the same step again.
  if (!DDBeginScene() || !DDSetRenderTarget(target)) return false;
  // Both operations select the diffuse argument, so the vertex colour alone counts and a texture
  // still bound is ignored.
  lpDevice->SetTextureStageState(0, d3d::D3DTSS_COLOROP, d3d::D3DTOP_SELECTARG2);
  lpDevice->SetTextureStageState(0, d3d::D3DTSS_COLORARG2, d3d::D3DTA_DIFFUSE);
  lpDevice->SetTextureStageState(0, d3d::D3DTSS_ALPHAOP, d3d::D3DTOP_SELECTARG2);
  lpDevice->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG2, d3d::D3DTA_DIFFUSE);
  EndQuadDraw(vb);
  return true;
}

// In 8-bit colour the pixels stay and the palette changes. The deeper modes rebuild the back
// buffer from the copy in g_DDWorkSD. The weight k runs from 0 to 256; 45 degrees gives 181.
void DrawFadeDirectDraw(double angle, DDPALENTRY* out, int first, int last, int red, int green, int blue,
                        const DDPALENTRY* src) {
  int k = int(256.0 * std::sin(angle * kPi / 180.0));
  int bits = g_ColorDepth.nBits;
  if (bits == 8) {
    BlendPalette(out, first, last, k, red, green, blue, src);
    // BlendPalette clamps its own copy of the range, but this call gets the raw first and last, so
    // they are checked again.
    if (first >= 0 && last <= 255 && first <= last) DDSetPaletteEntries(first, last - first + 1, out + first);
  } else if (bits == 16 || bits == 24 || bits == 32) {
    DDFade_UnPal(&g_BackBufferSD, k, red, green, blue, &g_DDWorkSD);
  }
}

// Step 1 and 2 of both fades, then the drawing. False: Direct3D could not
// draw and the angle is left as it was.
bool DrawFadeStep(double& angle, double startAngle, double endAngle, DDPALENTRY* out, int first, int last,
                  int red, int green, int blue, const DDPALENTRY* src, BYTE jumpToEnd) {
  // The picture is saved once, at the start angle, before anything is drawn over it. Later steps
  // blend from this copy, since blending from the back buffer would fade an already faded picture.
  // The exact comparison works because a finished fade resets its angle to the same constant.
  // g_DDWorkSD must keep its contents until the fade ends.
  if (!lpDTCon && lpDDCon && angle == startAngle && g_ColorDepth.nBits != 8)
    DDBlt(&g_DDWorkSD, 0, 0, g_DDWorkSD.nWidth, g_DDWorkSD.nHeight, &g_BackBufferSD, 0, 0, 0);
  // The jump stays in a local until the drawing has succeeded, so a failed step does not lose the
  // old angle.
  double a = jumpToEnd ? endAngle : angle;
  if (lpDTCon) {
    if (!DrawFadeQuad(a)) return false;
  } else if (lpDDCon) {
    DrawFadeDirectDraw(a, out, first, last, red, green, blue, src);
  }
  angle = a;
  return true;
}

}  // namespace

namespace gfx_internal {

// Zero counts as one digit, so a value of 0 is still drawn.
int CountDigits(int value) {
  int n = 1;
  for (int v = value / 10; v != 0; v /= 10) ++n;
  return n;
}

// The digits are split off from the right and laid out from the left. The value 47 with cells 10
// wide in a field of 4 starts at x + 20, or at x + 10 when centred. A value longer than its field
// starts at x and runs past the right end.
std::vector<cEffectBlt> NumberBlts(int x, int y, int cellWidth, int cellHeight, int px, int py, int value,
                                   int fieldDigits, int centre) {
  std::vector<cEffectBlt> out;
  if (value < 0) return out;
  int n = CountDigits(value);
  // Ten places hold the largest 32-bit int, 2147483647.
  int digits[10] = {};
  for (int i = n - 1, v = value; i >= 0; --i, v /= 10) digits[i] = v % 10;
  int o = 0;
  if (n < fieldDigits) {
    o = cellWidth * (fieldDigits - n);
    if (centre != 0) o /= 2;
  }
  for (int i = 0; i < n; ++i, o += cellWidth)
    out.push_back({x + o, y, cellWidth, cellHeight, px + cellWidth * digits[i], py});
  return out;
}

// The angle runs through 360 degrees over the whole length, and periods multiplies it together
// with the phase: with periods 2, a phase of 180 already moves the wave by a full cycle. A length
// of 100 with band 2 advances 7.2 degrees per band, before that factor.
std::vector<cEffectBlt> WaveBlts(int x, int y, int width, int height, int periods, double amplitude,
                                 int phase, int band, int sx, int sy, int vertical) {
  std::vector<cEffectBlt> out;
  int length = vertical ? width : height;
  if (band <= 0 || length <= 0) return out;
  double k = periods * kRadPerDegree;
  double step = 360.0 / length;
  double sum = 0.0;
  for (int i = 0; i < length; i += band) {
    // The sum grows before it is used, so at phase 0 the first band is already one step into the
    // wave.
    sum += step * band;
    int d = int(amplitude * std::sin(k * (phase + sum)));
    // The last band is cut to what is left, so the copy stays within the requested length.
    int size = std::min(band, length - i);
    if (vertical)
      out.push_back({x + i, y + d, size, height, sx + i, sy});
    else
      out.push_back({x + d, y + i, width, size, sx, sy + i});
  }
  return out;
}

// Fifty rows with band 10 make 5 bands: those at 10 and 30 move by -offset, then those at 0, 20
// and 40 by +offset. The early return also keeps a band of 0 out of the division.
std::vector<cEffectBlt> RasterBlts(int x, int y, int width, int height, int band, int offset, int sx, int sy,
                                   int vertical) {
  std::vector<cEffectBlt> out;
  if (band <= 0) return out;
  int bands = (vertical ? width : height) / band;
  auto add = [&](int at, int shift) {
    if (vertical)
      out.push_back({x + at, y + shift, band, height, sx + at, sy});
    else
      out.push_back({x + shift, y + at, width, band, sx, sy + at});
  };
  for (int k = 0; k < bands / 2; ++k) add(band + 2 * band * k, -offset);
  for (int k = 0; k < (bands + 1) / 2; ++k) add(2 * band * k, offset);
  return out;
}

// The phase narrows the strip by one pixel per side and step, then widens it again. For width 100,
// phase 0 is the full front, phase 30 a strip 40 wide, phases 50 to 149 show the back, full at 99
// and 100, and phase 200 is the full front again.
bool FlipBlt(int x, int y, int width, int height, int phase, int mode, cEffectBlt* blt, bool* backSide) {
  if (mode != 0 && mode != 1) return false;
  int size = mode == 0 ? width : height;
  int u = size >> 1;
  // Narrower than two pixels there is no axis to turn around.
  if (u <= 0) return false;
  // The inset climbs to u - 1 and counts back down without reaching u, so the strip stays at least
  // two pixels wide.
  int v = ((phase / u) & 1) ? u - (phase % u) - 1 : phase % u;
  *backSide = (((phase + u) / size) & 1) != 0;
  if (mode == 0)
    *blt = {x + v, y, width - 2 * v, height, 0, 0};
  else
    *blt = {x, y + v, width, height - 2 * v, 0, 0};
  return true;
}

// Strips run from the bottom of the disc to its top, and each takes its half width from the circle
// equation at its middle row. With radius 10 and band 4 the first strip starts at row 6, is
// measured at row 8 and is 12 wide.
std::vector<cEffectBlt> CircleBlts(int cx, int cy, int halfWidth, int halfHeight, int radius, int band,
                                   int scx, int scy, int sourceWidth) {
  std::vector<cEffectBlt> out;
  if (radius <= 0 || band <= 0) return out;
  int left = std::max(0, scx - halfWidth);
  int right = std::min(scx + halfWidth, sourceWidth);
  auto row = [&](int i, int mid, int rows) {
    double sq = double(radius) * radius - double(mid) * mid;
    int hw = sq > 0 ? int(std::sqrt(sq)) : 0;
    // The widest rows are held to radius - 1, so row 0 of a disc of radius 10 is 18 wide.
    if (hw == radius) hw = radius - 1;
    int sx0 = scx - hw, dx0 = cx - hw, w = 2 * hw;
    // A cut on the left moves source and destination by the same amount, so the remaining pixels
    // keep their place; a cut on the right only shortens the row.
    if (sx0 < left) {
      w -= left - sx0;
      dx0 += left - sx0;
      sx0 = left;
    }
    if (sx0 + w >= right) w = right - sx0;
    if (w > 0) out.push_back({dx0, cy + i, w, rows, sx0, scy + i});
  };
  if (band == 1) {
    for (int i = radius - 1; i >= -radius; --i) {
      if (i >= halfHeight) continue;
      if (i < -halfHeight) break;
      row(i, i, 1);
    }
    return out;
  }
  for (int i = radius - band; i >= -radius; i -= band) {
    if (i >= halfHeight) continue;
    if (i + band <= -halfHeight) break;
    // A strip across the height limit is moved, not cut, and the loop goes on from its new start.
    // With radius 10, band 4 and halfHeight 5 the strips start at rows 1, -3 and -5, the last
    // overlapping the one before.
    if (i + band > halfHeight)
      i = halfHeight - band;
    else if (i < -halfHeight)
      i = -halfHeight;
    row(i, i + (band >> 1), band);
  }
  return out;
}

// The reference lets a caller put an abandoned fade back to its start, which is 90 here and 0 for
// the fade-in.
double& FadeOutAngle(int backend) { return g_fFadeOutAngle[backend ? 1 : 0]; }
double& FadeInAngle(int backend) { return g_fFadeInAngle[backend ? 1 : 0]; }

}  // namespace gfx_internal

using gfx_internal::cEffectBlt;

void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* digits,
                  int px, int py, int flags, int value, int fieldDigits, int centre) {
  for (const cEffectBlt& b :
       gfx_internal::NumberBlts(x, y, cellWidth, cellHeight, px, py, value, fieldDigits, centre))
    DDBlt(dst, b.x, b.y, b.w, b.h, digits, b.sx, b.sy, flags);
}

void DDBltWave(DDSURFACEDATA* dst, int x, int y, int width, int height, int periods, double amplitude,
               int phase, int band, DDSURFACEDATA* src, int sx, int sy, int flags, int vertical) {
  DrawAll(dst, src,
          gfx_internal::WaveBlts(x, y, width, height, periods, amplitude, phase, band, sx, sy, vertical),
          flags);
}

void DDBltRaster(DDSURFACEDATA* dst, int x, int y, int width, int height, int band, int offset,
                 DDSURFACEDATA* src, int sx, int sy, int flags, int vertical) {
  // RasterBlts gives an empty list for a band of 0, so the picture is drawn whole and unshifted
  // here.
  if (band == 0) {
    DDBlt(dst, x, y, width, height, src, sx, sy, flags);
    return;
  }
  DrawAll(dst, src, gfx_internal::RasterBlts(x, y, width, height, band, offset, sx, sy, vertical), flags);
}

void DDBltFlip(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* front, int fx, int fy,
               DDSURFACEDATA* back, int bx, int by, int sourceWidth, int sourceHeight, int flags, int phase,
               int mode) {
  cEffectBlt b;
  bool backSide = false;
  if (!gfx_internal::FlipBlt(x, y, width, height, phase, mode, &b, &backSide)) return;
  DDBltEx(dst, b.x, b.y, b.w, b.h, backSide ? back : front, backSide ? bx : fx, backSide ? by : fy,
          sourceWidth, sourceHeight, flags);
}

// The gap between the quarters is twice the distance. The halves are rounded down, so an odd width
// or height leaves out its last column or row.
void DDBltSplit4(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                 int distance, int flags) {
  int w2 = width >> 1, h2 = height >> 1;
  BeginSpriteBatch(0);
  DDBlt(dst, x - distance, y - distance, w2, h2, src, sx, sy, flags);
  DDBlt(dst, x + w2 + distance, y - distance, w2, h2, src, sx + w2, sy, flags);
  DDBlt(dst, x - distance, y + h2 + distance, w2, h2, src, sx, sy + h2, flags);
  DDBlt(dst, x + w2 + distance, y + h2 + distance, w2, h2, src, sx + w2, sy + h2, flags);
  EndSpriteBatch();
}

void DDBltCircle(DDSURFACEDATA* dst, int cx, int cy, int halfWidth, int halfHeight, int radius, int band,
                 DDSURFACEDATA* src, int scx, int scy, int flags) {
  if (radius <= 0 || band <= 0 || !src) return;
  // CircleBlts clips against the width of the source, so the aliases are resolved before that
  // width is read.
  ResolveSurfaceAlias(dst);
  ResolveSurfaceAlias(src);
  auto blts = gfx_internal::CircleBlts(cx, cy, halfWidth, halfHeight, radius, band, scx, scy, src->nWidth);
  BeginSpriteBatch(0);
  for (const cEffectBlt& b : blts) {
    if (lpDTCon)
      DDBltEx(dst, b.x, b.y, b.w, b.h, src, b.sx, b.sy, b.w, b.h, flags);
    else
      DDBlt(dst, b.x, b.y, b.w, b.h, src, b.sx, b.sy, flags);
  }
  EndSpriteBatch();
}

void BlendPalette(DDPALENTRY* out, int first, int last, int weight, int red, int green, int blue,
                  const DDPALENTRY* src) {
  if (!out || !src) return;
  first = std::max(first, 0);
  last = std::min(last, 255);
  if (first > last) return;
  // The move allows out and src to be the same array, and the loop then reads only out. Red 200
  // mixed toward 0 with weight 128 becomes 200 * 128 >> 8 = 100.
  std::memmove(out + first, src + first, sizeof(DDPALENTRY) * size_t(last - first + 1));
  int u = 256 - weight;
  for (int i = first; i <= last; ++i) {
    DDPALENTRY& e = out[i];
    e.peRed = BYTE((e.peRed * weight + red * u) >> 8);
    e.peGreen = BYTE((e.peGreen * weight + green * u) >> 8);
    e.peBlue = BYTE((e.peBlue * weight + blue * u) >> 8);
    e.peFlags = 1;
  }
}

void RotatePalette(DDPALENTRY* out, int first, int last, int count, int direction, const DDPALENTRY* src) {
  int bits = g_ColorDepth.nBits;
  if ((bits != 8 && bits != 16 && bits != 32) || !out || !src) return;
  if (out != src) std::memmove(out, src, sizeof(DDPALENTRY) * 256);
  if (first < 0 || last > 255 || first > last || count < 0 || count > last - first + 1) return;
  int size = last - first + 1;
  // std::rotate brings its middle argument to the front. For entries 10 to 14 and count 2, upward
  // begins with the old entry 13, so the old 10 lands on 12; downward begins with the old 12. A
  // count equal to the size wraps to 0 and changes nothing.
  if (direction == 0)
    std::rotate(out + first, out + first + (size - count) % size, out + last + 1);
  else if (direction == 1)
    std::rotate(out + first, out + first + count % size, out + last + 1);
}

// The end is tested on the angle just drawn, before the next step is taken. A step of 40 draws 90,
// 50, 10 and 0 and returns true on the fourth call. The step must be above zero, or only jumpToEnd
// ends the fade.
bool DDFadeOut(DDPALENTRY* out, int first, int last, int red, int green, int blue, double step,
               const DDPALENTRY* src, BYTE jumpToEnd) {
  double& a = g_fFadeOutAngle[BackendIndex()];
  if (!DrawFadeStep(a, 90.0, 0.0, out, first, last, red, green, blue, src, jumpToEnd)) return false;
  if (a > 0.0) {
    a -= step;
    if (a < 0.0) a = 0.0;
    return false;
  }
  // The reset readies the next fade and restores the exact value at which DrawFadeStep saves a new
  // copy.
  a = 90.0;
  return true;
}

// Runs the other way on an angle of its own, so an abandoned fade-out does not disturb it. A step
// of 40 draws 0, 40, 80 and 90, the clamp making the last step show the whole picture.
bool DDFadeIn(DDPALENTRY* out, int first, int last, int red, int green, int blue, double step,
              const DDPALENTRY* src, BYTE jumpToEnd) {
  double& a = g_fFadeInAngle[BackendIndex()];
  if (!DrawFadeStep(a, 0.0, 90.0, out, first, last, red, green, blue, src, jumpToEnd)) return false;
  if (a < 90.0) {
    a += step;
    if (a > 90.0) a = 90.0;
    return false;
  }
  a = 0.0;
  return true;
}
