/*
 * Draws a picture pulled towards a palette colour (DDBltTint) or mixed with what lies beneath it
 * (DDBltAlpha). With Direct3D, PrepareD3D first resolves the records; a pair that IsQuadPair
 * accepts is then drawn as a textured quad, and other pairs are locked and mixed pixel by pixel.
 * DirectDraw takes the per-pixel way alone. MixPixels does the walking and clipping for all the
 * loops, while the Tint and Half functions supply the formula for each colour depth. The Direct3D
 * ways return true even when nothing was drawn; DirectDraw passes on the result of WithLockedPair.
 */
#include "platform/gfx/dd_tint.h"

#include <algorithm>

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"

using namespace soft;
using namespace soft::d3d;

namespace {

// The picture's weight out of 255 per strength. The quad's 80 and 48 are
// not the halvings of the pixel loops: games were made looking at both.
int QuadWeight(int strength) {
  // Strength 1 keeps about half of the picture and 4 about a sixteenth. Anything else keeps none,
  // which leaves the plain colour.
  switch (strength) {
    case 1:
      return 128;
    case 2:
      return 80;
    case 3:
      return 48;
    case 4:
      return 16;
    default:
      return 0;
  }
}

// Gives 128, 64, 32 and 16 for strengths 1 to 4. The range test also keeps the shift count valid.
int PixelWeight(int strength) { return strength >= 1 && strength <= 4 ? 256 >> strength : 0; }

// Masks here are unshifted field masks, such as 31 for five bits. Both directions round down, so a
// round trip can lose one: 16 widens to 131 and narrows to 15, while 0 and 31 come back unchanged.
// A mask of 0 gives 0 and avoids the division.
int Widen(int field, int mask) { return mask ? field * 255 / mask : 0; }
int Narrow(int c, int mask) { return (c * mask / 255) & mask; }

// The rectangle the pixel loops walk: destination (x, y) onward, the source
// from its first column and row, backwards along an axis that the mirror
// mapping turned negative.
struct cPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  // sx and sy are the first source column and row to read, and the steps are 1 or -1.
  int sx = 0, sy = 0, stepX = 1, stepY = 1;
};

// A negative source size means the area runs backwards from an edge that is not itself part of it,
// hence the 1 taken off. With sx 64, sw -32 and width 32 the loop reads columns 63 down to 32.
cPixelRect MakePixelRect(int x, int y, int width, int height, int sx, int sy, int sw, int sh) {
  cPixelRect r{x, y, width, height, sx, sy, 1, 1};
  if (sw < 0) r.sx = sx - 1, r.stepX = -1;
  if (sh < 0) r.sy = sy - 1, r.stepY = -1;
  return r;
}

// Every pixel of the rectangle that lies inside both surfaces: mix(s, d,
// &out) gives the new destination pixel, or false to leave it.
template <class Mix>
void MixPixels(const cSurfaceLock& dl, const cSurfaceLock& sl, const cPixelRect& r, Mix&& mix) {
  // The smaller of the record's size and the locked size counts, as a texture may be larger than
  // the picture in it.
  const int dw = std::min(dl.m_lpSD->nWidth, dl.m_nWidth), dh = std::min(dl.m_lpSD->nHeight, dl.m_nHeight);
  const int sw = std::min(sl.m_lpSD->nWidth, sl.m_nWidth), sh = std::min(sl.m_lpSD->nHeight, sl.m_nHeight);
  for (int i = 0; i < r.height; ++i) {
    const int ty = r.y + i, vy = r.sy + i * r.stepY;
    // Clipping is done per row and per pixel, so a rectangle partly outside needs no adjusting,
    // and source and destination stay matched in both directions. A width or height of 0 or less
    // draws nothing.
    if (ty < 0 || ty >= dh || vy < 0 || vy >= sh) continue;
    for (int j = 0; j < r.width; ++j) {
      const int tx = r.x + j, vx = r.sx + j * r.stepX;
      if (tx < 0 || tx >= dw || vx < 0 || vx >= sw) continue;
      uint32_t out = 0;
      if (mix(sl.Get(vx, vy), dl.Get(tx, ty), &out)) dl.Put(tx, ty, out);
    }
  }
}

// Direct3D transparency is the texel's alpha; in 16-bit bit 13 counts too,
// as in every per-pixel copy of the library.
bool D3DTransparent(uint32_t p, int bits) { return bits == 32 ? (p >> 24) == 0 : (p & 0xA000) == 0; }

// DirectDraw transparency is the colour key, compared at the depth's width.
bool DDTransparent(uint32_t p, int bits) {
  const uint32_t mask = bits == 8 ? 0xFFu : bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  return (p & mask) == (g_dwColorKey & mask);
}

struct cChannels {
  int c[3];  // red, green, blue
};

// The fields come out at their own widths, not widened, so the caller must pass the format that
// the pixel's surface really has.
cChannels Fields(uint32_t p, const cPixelFormat& pf) {
  return {{PixelField(p, pf.nRedShift, pf.nRedMask), PixelField(p, pf.nGreenShift, pf.nGreenMask),
           PixelField(p, pf.nBlueShift, pf.nBlueMask)}};
}

// A texture pixel of g_PixelFormat with its alpha bit set.
uint32_t PackOpaque16(const cChannels& ch) {
  const cPixelFormat& pf = g_PixelFormat;
  // Each field is masked before it is shifted, so a value too large cannot spill into its
  // neighbour.
  return (uint32_t(ch.c[0] & pf.nRedMask) << pf.nRedShift) |
         (uint32_t(ch.c[1] & pf.nGreenMask) << pf.nGreenShift) |
         (uint32_t(ch.c[2] & pf.nBlueMask) << pf.nBlueShift) |
         (uint32_t(pf.nAlphaMask & 1) << pf.nAlphaShift);
}

// A pixel of the full-screen back buffer (R5G6B5), fields already at its widths.
uint32_t PackBackBuffer(int r, int g, int b) {
  const cPixelFormat& bb = g_BackBufferPixelFormat;
  // Nothing is masked here: callers must keep red and blue within 31 and green within 63.
  return (uint32_t(r) << bb.nRedShift) | (uint32_t(g) << bb.nGreenShift) | (uint32_t(b) << bb.nBlueShift);
}

struct cQuadSource {
  // In source pixels. A negative sw or sh means mirrored along that axis.
  int sx, sy, sw, sh;
};

// The quad of the rectangle, texture coordinates from the mapped source.
void WriteQuad(Vertex (&q)[4], int x, int y, int width, int height, const cQuadSource& s,
               const DDSURFACEDATA* src, D3DCOLOR diffuse) {
  // Texture coordinates are fractions of the real texture size, not of the picture size; the
  // fallback to 1 avoids dividing by zero.
  const float tw = float(src->nTextureWidth > 0 ? src->nTextureWidth : 1);
  const float th = float(src->nTextureHeight > 0 ? src->nTextureHeight : 1);
  // Direct3D 9 places pixel centres on whole coordinates and texel centres on halves. The shift by
  // half a pixel lines them up, so texels are copied exactly instead of being blended with
  // neighbours: x 10 with width 32 spans 9.5 to 41.5.
  const float l = float(x) - 0.5f, t = float(y) - 0.5f;
  const float r = float(x + width) - 0.5f, b = float(y + height) - 0.5f;
  const float u0 = float(s.sx) / tw, v0 = float(s.sy) / th;
  // With a negative sw, u1 lies left of u0, which flips the picture without any other change.
  const float u1 = float(s.sx + s.sw) / tw, v1 = float(s.sy + s.sh) / th;
  // The corners run top left, bottom left, top right, bottom right, the order that suits a
  // triangle strip.
  q[0] = {l, t, 0.0f, 1.0f, diffuse, u0, v0};
  q[1] = {l, b, 0.0f, 1.0f, diffuse, u0, v1};
  q[2] = {r, t, 0.0f, 1.0f, diffuse, u1, v0};
  q[3] = {r, b, 0.0f, 1.0f, diffuse, u1, v1};
}

// The Direct3D preparation both Blts share: the mirrored source mapped onto
// its real surface, aliases and the virtual back buffer resolved. False when
// there is nothing to draw with.
bool PrepareD3D(DDSURFACEDATA*& dst, DDSURFACEDATA*& src, int width, int height, int& sx, int& sy,
                cQuadSource* quad) {
  // The records and source position are references: after the call the caller's own variables name
  // the resolved records and the mapped position, and must be used from there on.
  if (!dst || !src || !lpDevice) return false;
  int sw = width, sh = height;
  // The mapping comes before the aliases are resolved, so that it works from the record the caller
  // named and not from the one behind it.
  MapMirroredSource(src, sx, sy, sw, sh);
  ResolveSurfaceAlias(dst);
  ResolveSurfaceAlias(src);
  RedirectBackBuffer(dst);
  RedirectBackBuffer(src);
  *quad = {sx, sy, sw, sh};
  return dst->lpDT && src->lpDT;
}

// ---- DDBltTint per pixel ----

struct cTint {
  int strength;
  // Not used at strength 1, where MixD3D halves in integers.
  float f;      // the picture's weight, Direct3D
  cChannels t;  // the colour: Direct3D in field widths of g_PixelFormat, DirectDraw 0..255
  int index;    // 8-bit: the colour's index
};

// At strength 2 the weight is 64/255, so a channel of 200 towards 100 gives 50.2 + 74.9, cut to
// 125.
int MixD3D(int c, int t, const cTint& k) {
  if (k.strength == 1) return (c + t) >> 1;
  return int(float(c) * k.f + float(t) * (1.0f - k.f));
}

// Each step halves the distance to the colour, rounding down: 200 towards 100 goes 150, 125, 112.
// From below it can settle one short, since 99 towards 100 stays 99. The early stop also keeps a
// very large strength cheap.
int HalveToward(int c, int t, int steps) {
  for (int n = 0; n < steps; ++n) {
    const int next = (c + t) >> 1;
    if (next == c) break;  // settled: further steps change nothing
    c = next;
  }
  return c;
}

// The result replaces the destination pixel without reading it. Depths other than 16 and 32 draw
// nothing.
void TintD3D(const cSurfaceLock& dl, const cSurfaceLock& sl, const cPixelRect& r, int bits, int flags,
             const cTint& k) {
  if (bits == 16) {
    const cPixelFormat& pf = g_PixelFormat;
    // The full-screen back buffer has six green bits while texture pixels follow g_PixelFormat, so
    // the two need different packing.
    const bool backBuffer = IsFullScreenBackBuffer(dl.m_lpSD);
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t, uint32_t* out) {
      if (flags == 1 && D3DTransparent(s, 16)) return false;
      const cChannels c = Fields(s, pf);
      if (backBuffer) {
        const int red = MixD3D(c.c[0], k.t.c[0], k), blue = MixD3D(c.c[2], k.t.c[2], k);
        // Two 5-bit values summed are their 6-bit mean.
        const int green = k.strength == 1 ? c.c[1] + k.t.c[1] : 2 * MixD3D(c.c[1], k.t.c[1], k);
        *out = PackBackBuffer(red, green, blue);
      } else {
        *out = PackOpaque16(
            {{MixD3D(c.c[0], k.t.c[0], k), MixD3D(c.c[1], k.t.c[1], k), MixD3D(c.c[2], k.t.c[2], k)}});
      }
      return true;
    });
  } else if (bits == 32) {
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t, uint32_t* out) {
      if (flags == 1 && D3DTransparent(s, 32)) return false;
      *out = 0xFF000000u | uint32_t(MixD3D(int(s >> 16 & 0xFF), k.t.c[0], k)) << 16 |
             uint32_t(MixD3D(int(s >> 8 & 0xFF), k.t.c[1], k)) << 8 |
             uint32_t(MixD3D(int(s & 0xFF), k.t.c[2], k));
      return true;
    });
  }
}

// Unlike TintD3D it mixes at 0 to 255 and tests transparency by the colour key.
void TintDD(const cSurfaceLock& dl, const cSurfaceLock& sl, const cPixelRect& r, int bits, int flags,
            const cTint& k, const BYTE* table) {
  if (bits == 8) {
    // Without a table there is no way to mix indices, so an 8-bit picture is not drawn at all.
    if (!table) return;
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t, uint32_t* out) {
      if (flags == 1 && DDTransparent(s, 8)) return false;
      uint32_t c = s & 0xFF;
      // The table has a row of 256 for each picture index and a column for each colour index.
      // Looking the result up again, once per strength, pulls it closer to the colour until it no
      // longer changes.
      for (int n = 0; n < k.strength; ++n) {
        const uint32_t next = table[c * 256 + uint32_t(k.index)];
        if (next == c) break;
        c = next;
      }
      *out = c;
      return true;
    });
  } else if (bits == 16) {
    const cPixelFormat& pf = g_PixelFormat;
    const int masks[3] = {pf.nRedMask, pf.nGreenMask, pf.nBlueMask};
    const int shifts[3] = {pf.nRedShift, pf.nGreenShift, pf.nBlueShift};
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t, uint32_t* out) {
      if (flags == 1 && DDTransparent(s, 16)) return false;
      const cChannels c = Fields(s, pf);
      uint32_t p = 0;
      for (int ch = 0; ch < 3; ++ch) {
        // Halving at 0 to 255 keeps precision that would be lost if every step rounded to five or
        // six bits.
        const int v = HalveToward(Widen(c.c[ch], masks[ch]), k.t.c[ch], k.strength);
        p |= uint32_t(Narrow(v, masks[ch])) << shifts[ch];
      }
      *out = p;
      return true;
    });
  } else if (bits == 32) {
    // The destination's top byte is kept; only the three colour bytes are written.
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t d, uint32_t* out) {
      if (flags == 1 && DDTransparent(s, 32)) return false;
      *out = (d & 0xFF000000u) | uint32_t(HalveToward(int(s >> 16 & 0xFF), k.t.c[0], k.strength)) << 16 |
             uint32_t(HalveToward(int(s >> 8 & 0xFF), k.t.c[1], k.strength)) << 8 |
             uint32_t(HalveToward(int(s & 0xFF), k.t.c[2], k.strength));
      return true;
    });
  }
}

// ---- DDBltAlpha per pixel ----

void HalfD3D(const cSurfaceLock& dl, const cSurfaceLock& sl, const cPixelRect& r, int bits, int flags) {
  // Mixes half and half. No level reaches this function, so the per-pixel way gives the same
  // result for every level.
  if (bits == 16) {
    const cPixelFormat& pf = g_PixelFormat;
    const bool backBuffer = IsFullScreenBackBuffer(dl.m_lpSD);
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t d, uint32_t* out) {
      if (flags == 1 && D3DTransparent(s, 16)) return false;
      const cChannels cs = Fields(s, pf);
      if (backBuffer) {
        // The destination is read in the back buffer's own format; read as a texture pixel, its
        // green would be wrong. With picture green 20 and buffer green 30 the result is (40 + 30)
        // / 2 = 35 out of 63.
        const cChannels cd = Fields(d, g_BackBufferPixelFormat);
        // The picture's 5-bit green counts twice against the buffer's 6 bits.
        *out =
            PackBackBuffer((cs.c[0] + cd.c[0]) >> 1, (2 * cs.c[1] + cd.c[1]) >> 1, (cs.c[2] + cd.c[2]) >> 1);
      } else {
        const cChannels cd = Fields(d, pf);
        *out = PackOpaque16({{(cs.c[0] + cd.c[0]) >> 1, (cs.c[1] + cd.c[1]) >> 1, (cs.c[2] + cd.c[2]) >> 1}});
      }
      return true;
    });
  } else if (bits == 32) {
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t d, uint32_t* out) {
      if (flags == 1 && D3DTransparent(s, 32)) return false;
      uint32_t p = 0xFF000000u;
      // Two bytes add up to at most 510 and are halved before shifting, so no channel carries into
      // the next.
      for (int shift : {16, 8, 0}) p |= (((s >> shift & 0xFF) + (d >> shift & 0xFF)) >> 1) << shift;
      *out = p;
      return true;
    });
  }
}

void HalfDD(const cSurfaceLock& dl, const cSurfaceLock& sl, const cPixelRect& r, int bits, int flags,
            const BYTE* table) {
  if (bits == 8) {
    if (!table) return;
    // Index 0 stands for "nothing here" on both sides, whatever the key.
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t d, uint32_t* out) {
      // The row is the destination index here and the column the picture's, the other way round
      // from TintDD, where the picture picks the row. An empty destination takes the picture's
      // index as it is.
      s &= 0xFF, d &= 0xFF;
      if (flags == 1 && s == 0) return false;
      *out = d == 0 ? s : table[d * 256 + s];
      return true;
    });
  } else if (bits == 16) {
    const cPixelFormat& pf = g_PixelFormat;
    const int masks[3] = {pf.nRedMask, pf.nGreenMask, pf.nBlueMask};
    const int shifts[3] = {pf.nRedShift, pf.nGreenShift, pf.nBlueShift};
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t d, uint32_t* out) {
      if (flags == 1 && DDTransparent(s, 16)) return false;
      // A destination pixel that still has the key colour counts as empty and takes the picture at
      // full strength; mixing would blend the key colour into the result.
      if (DDTransparent(d, 16)) {
        *out = s;
        return true;
      }
      const cChannels cs = Fields(s, pf), cd = Fields(d, pf);
      uint32_t p = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const int v = (Widen(cs.c[ch], masks[ch]) + Widen(cd.c[ch], masks[ch])) >> 1;
        p |= uint32_t(Narrow(v, masks[ch])) << shifts[ch];
      }
      *out = p;
      return true;
    });
  } else if (bits == 32) {
    MixPixels(dl, sl, r, [&](uint32_t s, uint32_t d, uint32_t* out) {
      if (flags == 1 && DDTransparent(s, 32)) return false;
      // The same rule for empty pixels at 32 bits, with the destination's top byte kept.
      if (DDTransparent(d, 32)) {
        *out = (d & 0xFF000000u) | (s & 0xFFFFFFu);
        return true;
      }
      uint32_t p = d & 0xFF000000u;
      for (int shift : {16, 8, 0}) p |= (((s >> shift & 0xFF) + (d >> shift & 0xFF)) >> 1) << shift;
      *out = p;
      return true;
    });
  }
}

}  // namespace

// The palette is read differently on the two back ends: Direct3D takes its entries as 0 to 255,
// while 16-bit DirectDraw takes them as field values. Only the low byte of color counts.
bool DDBltTint(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
               int flags, const DDPALENTRY* palette, const BYTE* blendTable, int color, int strength) {
  // Strength 0 does not draw the untinted picture: it draws nothing and reports success, as does a
  // missing palette.
  if (strength == 0 || !palette) return true;
  const DDPALENTRY& e = palette[color & 0xFF];
  if (lpDTCon) {
    if (strength < 0) return true;
    cQuadSource qs;
    if (!PrepareD3D(dst, src, width, height, sx, sy, &qs)) return true;
    if (IsQuadPair(dst, src)) {
      Vertex quad[4];
      WriteQuad(quad, x, y, width, height, qs, src, 0xFFFFFFFFu);
      // The top byte is the picture's share and the rest is the colour. D3DTOP_BLENDFACTORALPHA
      // computes texture × share + colour × (1 - share), so strength 2 shows 80/255, about 31
      // percent, of the picture.
      const DWORD factor =
          DWORD(QuadWeight(strength)) << 24 | DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | DWORD(e.peBlue);
      DrawQuad(dst, src->lpDT->lpVertexBuffer, quad, [&] {
        lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        // The tint changes colour only: alpha comes from the texture alone, so the picture keeps
        // its transparent parts.
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        lpDevice->SetTexture(0, src->lpDT->lpTexture);
      });
      return true;
    }
    const cPixelFormat& pf = g_PixelFormat;
    cTint k{strength, float(PixelWeight(strength)) / 255.0f, {}, 0};
    const bool sixteen = g_ColorDepth.nBits == 16;
    // At 16 bits the colour is brought down to the field widths that TintD3D mixes in: a red of
    // 128 with a mask of 31 becomes 15.
    k.t = {{sixteen ? e.peRed * pf.nRedMask / 255 : e.peRed,
            sixteen ? e.peGreen * pf.nGreenMask / 255 : e.peGreen,
            sixteen ? e.peBlue * pf.nBlueMask / 255 : e.peBlue}};
    // Uses the mapped source from PrepareD3D, whose negative sizes make the loops walk backwards
    // for a mirrored picture.
    const cPixelRect r = MakePixelRect(x, y, width, height, qs.sx, qs.sy, qs.sw, qs.sh);
    WithLockedPair(dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int bits) {
      TintD3D(dl, sl, r, bits, flags, k);
    });
    return true;
  }
  // The 16-bit DirectDraw palette holds the display's fields: widened to 0..255.
  const cPixelFormat& pf = g_PixelFormat;
  cTint k{strength, 0.0f, {{e.peRed, e.peGreen, e.peBlue}}, color & 0xFF};
  if (g_ColorDepth.nBits == 16)
    k.t = {{Widen(e.peRed, pf.nRedMask), Widen(e.peGreen, pf.nGreenMask), Widen(e.peBlue, pf.nBlueMask)}};
  // No mirror mapping takes place on DirectDraw: the source size is the destination size, so the
  // loops step forwards.
  const cPixelRect r = MakePixelRect(x, y, width, height, sx, sy, width, height);
  return WithLockedPair(dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int bits) {
    TintDD(dl, sl, r, bits, flags, k, blendTable);
  });
}

// level is how far the picture fades: 0 draws it in full and 255 makes it vanish. It acts only on
// the quad; the per-pixel ways mix half and half whatever it says.
bool DDBltAlpha(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int flags, const BYTE* blendTable, int level) {
  if (lpDTCon) {
    cQuadSource qs;
    if (!PrepareD3D(dst, src, width, height, sx, sy, &qs)) return true;
    if (IsQuadPair(dst, src)) {
      Vertex quad[4];
      // The alpha byte is 255 − level taken to 8 bits.
      WriteQuad(quad, x, y, width, height, qs, src, uint32_t(255 - level) << 24 | 0xFFFFFFu);
      const bool drawn = DrawQuad(dst, src->lpDT->lpVertexBuffer, quad, [&] {
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // Texture alpha times vertex alpha, so transparent texels stay transparent and the others
        // fade evenly.
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        lpDevice->SetTexture(0, src->lpDT->lpTexture);
      });
      if (drawn) {
        // Puts the alpha stage back to the texture's own alpha. Left at modulate, a later draw
        // that does not set this stage would be faded by its vertex colour.
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      }
      return true;
    }
    const cPixelRect r = MakePixelRect(x, y, width, height, qs.sx, qs.sy, qs.sw, qs.sh);
    WithLockedPair(dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int bits) {
      HalfD3D(dl, sl, r, bits, flags);
    });
    return true;
  }
  const cPixelRect r = MakePixelRect(x, y, width, height, sx, sy, width, height);
  return WithLockedPair(dst, src, [&](const cSurfaceLock& dl, const cSurfaceLock& sl, int bits) {
    HalfDD(dl, sl, r, bits, flags, blendTable);
  });
}

bool DDBltHalfAlpha(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx,
                    int sy, int flags, const BYTE* blendTable) {
  // Level 128 gives the quad an alpha of 127, close to the even mix that the per-pixel loops make.
  return DDBltAlpha(dst, x, y, width, height, src, sx, sy, flags, blendTable, 128);
}
