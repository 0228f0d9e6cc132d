/*
 * Copies and fills rectangles on surfaces, through DirectDraw surface calls while lpDTCon is null
 * and through Direct3D quads or locked pixels otherwise. A Direct3D copy first has mirrored
 * sources, aliases and the back buffer mapped to the surfaces really used. It is then clipped and
 * queued or drawn at once as a quad, or copied pixel by pixel where a quad will not do. Fills are
 * split in a similar way and have a batch of their own. The two batches and the blit settings in
 * lpDTCon are shared state, and a batched call reaches its target only when its batch is drawn.
 */
#include "platform/gfx/dd_blit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_palette.h"

using namespace soft;
using namespace soft::d3d;

namespace {

// A copy waiting in the batch, already clipped. Its colour and both operations are the settings
// that held when it was queued, so later changes do not reach it. A negative `sw` or `sh` reads
// the source backwards.
struct SpriteEntry {
  // Layer key plus the batch's running counter: 200003 is the fourth sprite of the batch, from a
  // source in the second layer.
  uint32_t key;
  DDSURFACEDATA* dst;
  DDSURFACEDATA* src;
  int x, y, w, h, sx, sy, sw, sh;
  int flags;
  DWORD color, colorOp, alphaOp;
  uint32_t zero;
};

// Gives a source surface its place in the drawing order of a sorted batch.
struct LayerKey {
  DDSURFACEDATA* src;
  uint32_t key;
};

// `on` decides whether copies are queued, `sorted` whether they are drawn by layer, and `ordered`
// whether a pixel-by-pixel copy first draws the sprites still waiting. `counter` runs on across
// flushes and restarts with a new batch.
struct SpriteBatchState {
  bool on = false;
  bool sorted = false;
  bool ordered = false;
  uint32_t counter = 0;
  std::vector<SpriteEntry> entries;
  std::vector<LayerKey> layers;
};

// A clipped fill waiting for EndRectBatch.
struct RectEntry {
  DDSURFACEDATA* dst;
  int x, y, w, h;
  DWORD color;
};

struct RectBatchState {
  bool on = false;
  std::vector<RectEntry> entries;
};

SpriteBatchState g_SpriteBatch;
RectBatchState g_RectBatch;

// Indices of one draw are 16-bit: a run is drawn in pieces of this many quads.
constexpr size_t kMaxQuadsPerBuffer = 16384;

// The corners go top left, bottom left, top right, bottom right, the order of a two-triangle
// strip. Positions are moved by half a pixel because Direct3D 9 puts pixel centres on whole
// coordinates: x 10 with w 4 spans 9.5 to 13.5 and covers pixels 10 to 13. Texture coordinates, if
// wanted, count in pixels.
void WriteFillQuad(Vertex* v, int x, int y, int w, int h, D3DCOLOR color, bool texCoords) {
  float l = float(x) - 0.5f, t = float(y) - 0.5f, r = float(x + w) - 0.5f, b = float(y + h) - 0.5f;
  float fw = texCoords ? float(w) : 0.0f, fh = texCoords ? float(h) : 0.0f;
  v[0] = {l, t, 0.0f, 1.0f, color, 0.0f, 0.0f};
  v[1] = {l, b, 0.0f, 1.0f, color, 0.0f, fh};
  v[2] = {r, t, 0.0f, 1.0f, color, fw, 0.0f};
  v[3] = {r, b, 0.0f, 1.0f, color, fw, fh};
}

// Argument 1 is the texture and argument 2 the vertex colour, so D3DTOP_MODULATE tints the texture
// and D3DTOP_SELECTARG1 takes it unchanged.
void SetBltStage(DWORD colorOp, DWORD alphaOp) {
  lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
  lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Nothing stays bound after a draw: textures can be released and the device
// reset at any time.
void Unbind() {
  lpDevice->SetTexture(0, nullptr);
  lpDevice->SetStreamSource(0, nullptr, 0, 0);
  lpDevice->SetIndices(nullptr);
}

// With flags 0 a keyed source's transparent texels replace the destination:
// the rectangle is cleared first (the back buffer to the opaque transparent
// colour, other targets to the transparent texel).
void ClearForOpaqueCopy(DDSURFACEDATA* dst, const RECT& r) {
  D3DCOLOR c = dst == &g_BackBufferSD
                   ? D3DTransmitClearColor()
                   : (g_ColorDepth.nBits == 16 ? lpDTCon->wTransmit_16 : lpDTCon->dwTransmit_32);
  lpDevice->Clear(1, &r, D3DCLEAR_TARGET, c, 0.0f, 0);
}

// Gives 0 for a source without a layer. Layer keys start at 100000, so such sprites sort before
// the layers as long as the counter stays below that.
uint32_t LayerKeyOf(DDSURFACEDATA* src) {
  for (const LayerKey& k : g_SpriteBatch.layers) {
    if (k.src == src) return k.key;
  }
  return 0;
}

// Queues a clipped copy in the open sprite batch, after those queued before
// it within its layer (`base`: the source's layer key, or 0 unsorted).
void QueueSprite(uint32_t base, DDSURFACEDATA* dst, DDSURFACEDATA* src, int x, int y, int w, int h, int sx,
                 int sy, int sw, int sh, int flags) {
  // The blit settings are copied here because callers reset them right after the call, long before
  // the batch is drawn.
  g_SpriteBatch.entries.push_back({base + g_SpriteBatch.counter, dst, src, x, y, w, h, sx, sy, sw, sh, flags,
                                   lpDTCon->dwBltVertexColor, lpDTCon->dwBltColorOp, lpDTCon->dwBltAlphaOp,
                                   0});
  ++g_SpriteBatch.counter;
}

// Copies by locking both surfaces, for pairs that cannot be drawn as a quad. It takes unclipped
// rectangles and skips each pixel that falls outside either surface. Returns 0 for an empty
// destination size or a failed lock, otherwise 1, even if no pixel was written.
int D3DPerPixelBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
                   int sh, int flags) {
  if (w <= 0 || h <= 0) return 0;
  // The pixels are written at once, so sprites queued earlier must be drawn first or they would
  // end up on top.
  if (g_SpriteBatch.on && g_SpriteBatch.ordered) FlushSpriteBatch();
  cSurfaceLock dl(dst, cSurfaceLock::kLockAsIs | cSurfaceLock::kLockQuiet);
  if (!dl.m_lpPixels) return 0;
  cSurfaceLock sl(src, cSurfaceLock::kLockAsIs | cSurfaceLock::kLockQuiet);
  if (!sl.m_lpPixels) return 0;
  // The locked area can differ in size from the surface record, so the smaller of the two bounds
  // each access.
  int dw = std::min(dst->nWidth, dl.m_nWidth), dh = std::min(dst->nHeight, dl.m_nHeight);
  int srw = std::min(src->nWidth, sl.m_nWidth), srh = std::min(src->nHeight, sl.m_nHeight);
  bool same = sw == w && sh == h;
  // The 16-bit full-screen back buffer is R5G6B5, everything else A1R5G5B5:
  // pixels change layout on the way in and out (out, every one is opaque).
  bool sixteen = g_ColorDepth.nBits == 16;
  bool repack = sixteen && IsFullScreenBackBuffer(dst);
  bool unpack = sixteen && IsFullScreenBackBuffer(src) && !IsFullScreenBackBuffer(dst);
  float fsw = float(sw), fsh = float(sh), fw = float(w), fh = float(h);
  for (int j = 0; j < h; ++j) {
    int ty = y + j;
    if (ty < 0 || ty >= dh) continue;
    // Nearest source row for a stretched copy. A negative extent starts one before `sy` and runs
    // back: sy 8, sh -4, h 4 reads rows 7, 6, 5, 4. Stretching sh 2 from row 0 over h 4 reads 0,
    // 0, 1, 1.
    int vy = same ? sy + j : sy + int(float(j) * fsh / fh) - (sh < 0 ? 1 : 0);
    if (vy < 0 || vy >= srh) continue;
    for (int i = 0; i < w; ++i) {
      int tx = x + i;
      if (tx < 0 || tx >= dw) continue;
      int vx = same ? sx + i : sx + int(float(i) * fsw / fw) - (sw < 0 ? 1 : 0);
      if (vx < 0 || vx >= srw) continue;
      uint32_t p = sl.Get(vx, vy);
      if (g_ColorDepth.nBits == 16) {
        if (unpack) {
          const cPixelFormat& bf = g_BackBufferPixelFormat;
          const cPixelFormat& tf = g_PixelFormat;
          // Green has 6 bits in the back buffer and 5 in the other layout, so its lowest bit is
          // dropped: 63 becomes 31.
          uint32_t r = (p >> bf.nRedShift) & 31, g = ((p >> bf.nGreenShift) & 63) >> 1,
                   b = (p >> bf.nBlueShift) & 31;
          p = r << tf.nRedShift | g << tf.nGreenShift | b << tf.nBlueShift | 1u << tf.nAlphaShift;
        }
        if (flags == 1 && (p & 0xA000) == 0) continue;
        if (repack) {
          const cPixelFormat& bf = g_BackBufferPixelFormat;
          uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
          // The 5-bit green is doubled to fill 6 bits, so 31 becomes 62. This comes after the
          // transparency test, since the result has no alpha bit.
          p = r << bf.nRedShift | (g * 2) << bf.nGreenShift | b << bf.nBlueShift;
        }
      } else if (flags == 1 && (p >> 24) == 0) {
        continue;
      }
      dl.Put(tx, ty, p);
    }
  }
  return 1;
}

// Clips a fill rectangle edge by edge to the surface; false when empty.
bool ClipFill(const DDSURFACEDATA* dst, int& x, int& y, int& w, int& h) {
  // For a surface 100 wide, x -3 with w 10 becomes x 0 with w 7. The arguments change only when
  // something is left.
  int l = std::max(x, 0), t = std::max(y, 0);
  int r = std::min(x + w, dst->nWidth), b = std::min(y + h, dst->nHeight);
  if (r <= l || b <= t) return false;
  x = l, y = t, w = r - l, h = b - t;
  return true;
}

// Draws a run's quads (four vertices each) into dst in one scene: uploads
// them with their index buffer, lets `stage` set up the texture stage (the
// target is current by then), and draws each quad. `draw` draws them instead
// when it can; without vertices (null) it must, and the buffers, which then
// go through the same steps (and can fail alike), hold one blank quad.
template <class Stage, class Draw>
void DrawQuadRun(DDSURFACEDATA* dst, size_t n, const Vertex* staging, Stage&& stage, Draw&& draw) {
  const size_t quads = staging ? n : 1;
  VertexBuffer* vb = nullptr;
  // A vertex is 28 bytes, so a quad takes 112, and its four 16-bit indices take 8. Each failure
  // from here on releases what was made so far and drops the run.
  if (Failed(lpDevice->CreateVertexBuffer(UINT(quads * 112), D3DUSAGE_WRITEONLY, kQuadFvf, D3DPOOL_MANAGED,
                                          &vb, nullptr))) {
    LogPrintf("CreateVertexBuffer Err");
    return;
  }
  void* data = nullptr;
  if (Failed(vb->Lock(0, 0, &data, 0))) {
    vb->Release();
    return;
  }
  if (staging) std::memcpy(data, staging, n * 112);
  vb->Unlock();
  IndexBuffer* ib = nullptr;
  if (Failed(lpDevice->CreateIndexBuffer(UINT(quads * 8), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &ib, nullptr))) {
    vb->Release();
    return;
  }
  if (Failed(ib->Lock(0, 0, &data, 0))) {
    ib->Release();
    vb->Release();
    return;
  }
  auto* idx = static_cast<uint16_t*>(data);
  // The indices just count up. With kMaxQuadsPerBuffer quads the last one is 65535, the largest a
  // 16-bit index can hold.
  for (size_t i = 0; i < quads * 4; ++i) idx[i] = uint16_t(i);
  ib->Unlock();
  if (!DDBeginScene() || !DDSetRenderTarget(dst)) {
    ib->Release();
    vb->Release();
    return;
  }
  // Must come after the target is set: the sprite stage may clear rectangles, and a clear acts on
  // the current target.
  stage();
  lpDevice->SetStreamSource(0, vb, 0, 28);
  lpDevice->SetIndices(ib);
  lpDevice->SetFVF(kQuadFvf);
  // The quads one by one, as n strips of the buffers would be drawn.
  if (!draw() && staging) lpDevice->RasteriseQuads(staging, n);
  Unbind();
  ib->Release();
  vb->Release();
  DDRestoreRenderTarget();
}

// Draws n entries that SameRun found alike, so the first one speaks for the target, source, flags
// and operations of them all.
void DrawSpriteRun(const SpriteEntry* run, size_t n) {
  DDSURFACEDATA* dst = run[0].dst;
  DDSURFACEDATA* src = run[0].src;
  // Kept between runs: a frame's text is a hundred runs.
  thread_local std::vector<Vertex> staging;
  thread_local std::vector<TexelCopy> copies;
  // Unscaled Blts (text, tiles, sprites facing either way) go as copies,
  // which need neither vertices nor to be planned back out of them.
  copies.clear();
  // Stops at the first entry that is scaled or flipped vertically. One such entry sends the whole
  // run through vertices, because `copies` then holds fewer than n.
  for (size_t k = 0; k < n && (run[k].sw == run[k].w || run[k].sw == -run[k].w) && run[k].sh == run[k].h;
       ++k) {
    const SpriteEntry& e = run[k];
    // The last value marks a horizontally mirrored copy, whose `sx` is the right end of the source
    // span, not its start.
    copies.push_back({e.x, e.y, e.w, e.h, e.sx, e.sy, e.color, e.sw < 0});
  }
  const bool asCopies = copies.size() == n;
  if (!asCopies) {
    staging.resize(n * 4);
    for (size_t k = 0; k < n; ++k) {
      const SpriteEntry& e = run[k];
      CopyQuad(&staging[k * 4], e.x, e.y, e.w, e.h, e.sx, e.sy, e.sw, e.sh, src->nTextureWidth,
               src->nTextureHeight, e.color);
    }
  }
  DrawQuadRun(
      dst, n, asCopies ? nullptr : staging.data(),
      [&] {
        // All rectangles of the run are cleared before its first sprite is drawn, so where two
        // overlap, the later one does not wipe out the earlier one.
        if (run[0].flags == 0 && src->lpDT->bTransmit) {
          for (size_t k = 0; k < n; ++k) {
            const SpriteEntry& e = run[k];
            ClearForOpaqueCopy(dst, RECT{e.x, e.y, e.x + e.w, e.y + e.h});
          }
        }
        SetBltStage(run[0].colorOp, run[0].alphaOp);
        lpDevice->SetTexture(0, src->lpDT->lpTexture);
      },
      [&] {
        // Returning false here makes DrawQuadRun draw from the vertices instead.
        if (asCopies) lpDevice->RasteriseCopies(copies.data(), n, src->nTextureWidth, src->nTextureHeight);
        return asCopies;
      });
}

// A run is drawn with one target, one texture and one stage setup, so entries that differ in these
// have to be drawn apart.
bool SameRun(const SpriteEntry& a, const SpriteEntry& b) {
  return a.dst == b.dst && a.src == b.src && a.flags == b.flags && a.color == b.color &&
         a.colorOp == b.colorOp && a.alphaOp == b.alphaOp && a.zero == b.zero;
}

// Only the target is shared by the run: each rectangle carries its colour in its vertices, so
// colours can be mixed.
void DrawRectRun(const RectEntry* run, size_t n) {
  DDSURFACEDATA* dst = run[0].dst;
  std::vector<Vertex> staging(n * 4);
  for (size_t k = 0; k < n; ++k) {
    const RectEntry& e = run[k];
    WriteFillQuad(&staging[k * 4], e.x, e.y, e.w, e.h, e.color, true);
  }
  DrawQuadRun(
      dst, n, staging.data(),
      [] {
        // The colour operation picks the vertex colour alone, so the texture bound below does not
        // enter into the colour.
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        lpDevice->SetTexture(0, g_WorkSD.lpDT ? g_WorkSD.lpDT->lpTexture : nullptr);
      },
      [] { return false; });
}

}  // namespace

// First half of drawing a single quad: fills the vertex buffer, then opens the scene and makes
// `dst` the target. False means a step failed and nothing may be drawn. After true, the caller
// sets up its texture stage and finishes with EndQuadDraw.
bool BeginQuadDraw(DDSURFACEDATA* dst, VertexBuffer* vb, const Vertex (&quad)[4]) {
  if (!vb) return false;
  void* data = nullptr;
  if (Failed(vb->Lock(0, sizeof quad, &data, 0)) || !data) return false;
  std::memcpy(data, quad, sizeof quad);
  vb->Unlock();
  return DDBeginScene() && DDSetRenderTarget(dst);
}

// Draws the four vertices at the start of `vb` as a strip of two triangles, then unbinds
// everything and gives back the render target that BeginQuadDraw replaced.
void EndQuadDraw(VertexBuffer* vb) {
  lpDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
  lpDevice->SetFVF(kQuadFvf);
  lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  Unbind();
  DDRestoreRenderTarget();
}

// A source without a texture (the back buffer) would sample as white on a
// quad: its pixels are copied one by one instead.
bool IsQuadPair(const DDSURFACEDATA* dst, const DDSURFACEDATA* src) {
  // The destination must be able to be a render target, and the source needs a texture outside
  // system memory.
  return dst->lpDT && src->lpDT && dst->lpDT->bRenderTarget &&
         src->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM && src->lpDT->lpTexture;
}

// Any value of bWindowed other than 1 counts as full screen. Callers use this to pick the back
// buffer's own 16-bit layout.
bool IsFullScreenBackBuffer(const DDSURFACEDATA* sd) {
  return sd == &g_BackBufferSD && g_DisplayMode.bWindowed != 1;
}

// Replaces a surface by the one it stands for, following a single step. Code that needs the mirror
// sizes of the first surface must read them before this.
void ResolveSurfaceAlias(DDSURFACEDATA*& sd) {
  if (lpDTCon && sd && sd->lpAlias) sd = sd->lpAlias;
}

// While a virtual back buffer is in use, drawing meant for the back buffer goes there. True when
// the pointer was changed.
bool RedirectBackBuffer(DDSURFACEDATA*& sd) {
  if (lpDTCon && lpDTCon->bVirtualBackBuffer && sd == &g_BackBufferSD) {
    sd = &g_VirBackBufferSD;
    return true;
  }
  return false;
}

// Turns a rectangle on a mirrored surface into one on its alias that is read backwards, so no
// mirrored pixels need to be stored. An axis with frame size 0 is left alone.
void MapMirroredSource(DDSURFACEDATA* src, int& sx, int& sy, int& sw, int& sh) {
  if (!lpDTCon || !src || !src->lpAlias) return;
  // One axis of the mirrored copy: frames of `frame` pixels, each reversed.
  auto mirror = [](int frame, int& at, int& size) {
    if (frame <= 0) return;
    if (size == frame) {
      // A whole frame is read from its far end: at 32, size 32 becomes at 64, size -32, which
      // reads 63 down to 32.
      at += size;
      size = -size;
    } else if (size < frame) {
      // Part of a frame is reflected within that frame: with frame 32, at 40 and size 8 become at
      // 56 and size -8, reading 55 down to 48.
      at = at + frame - 2 * (at % frame);
      size = -size;
    }
  };
  mirror(src->nMirrorWidth, sx, sw);
  mirror(src->nMirrorHeight, sy, sh);
}

namespace {

// One axis of a stretched or mirrored source rectangle clamped to [0, size),
// the destination extent scaled by the kept fraction.
bool ClampStretchAxis(int& s, int& ss, int& d, int size) {
  // A negative extent covers the pixels before `s`: s 50 with ss -20 is the range from 30 up to,
  // not including, 50.
  long lo = ss < 0 ? long(s) + ss : s, hi = ss < 0 ? s : long(s) + ss;
  long full = hi - lo;
  lo = std::max(lo, 0L);
  hi = std::min(hi, long(size));
  long kept = hi - lo;
  if (kept <= 0 || full <= 0) return false;
  // Keeps the scale: s 90, ss 20 on a source 100 wide keeps 10 of 20 pixels, so a destination
  // extent of 40 becomes 20.
  if (kept != full) d = int(long(d) * kept / full);
  if (ss < 0) {
    // A mirrored range is handed back from its upper end, with the sign it came with.
    s = int(hi);
    ss = int(-kept);
  } else {
    s = int(lo);
    ss = int(kept);
  }
  return true;
}

// Destination clip of a stretched copy (DirectDraw), moving the source in proportion.
bool ClipStretchDest(int& x, int& w, int& s, int& ss, int size) {
  // The share of the source under the cut goes too: x -10, w 40, s 0, ss 20 gives x 0, w 30, s 5,
  // ss 15. With a negative `ss` the step is negative as well, so `s` moves the right way.
  if (x < 0) {
    int cut = -x;
    if (cut >= w) return false;
    int d = int(long(cut) * ss / w);
    s += d;
    ss -= d;
    w -= cut;
    x = 0;
  }
  // A cut at the far end shortens both extents and leaves both starts alone.
  if (x + w > size) {
    int cut = x + w - size;
    if (cut >= w) return false;
    int d = int(long(cut) * ss / w);
    ss -= d;
    w -= cut;
  }
  return w > 0;
}

}  // namespace

// Clips both rectangles in place, to the source and the destination. Copies of equal size lose the
// same pixels on both sides; stretched or mirrored ones are cut in proportion. False means there
// is nothing to draw, and the arguments may have been changed by then.
bool ClipBlt(DDSURFACEDATA* dst, int& x, int& y, int& w, int& h, DDSURFACEDATA* src, int& sx, int& sy,
             int& sw, int& sh) {
  if (!dst || !src || w <= 0 || h <= 0 || sw == 0 || sh == 0) return false;
  bool negW = sw < 0, negH = sh < 0;
  if (sw == w && sh == h) {
    // One axis of an unscaled copy. With d -3, s 2 and len 10 the first three pixels fall off the
    // destination, leaving d 0, s 5, len 7. If nothing overlaps, `len` comes out zero or negative
    // and the final test rejects it.
    auto axis = [](int& d, int& len, int& s, int srcSize, int dstSize) {
      int l = s, r = s + len;
      if (l < 0) {
        d += -l;
        l = 0;
      }
      if (r > srcSize) r = srcSize;
      if (d < 0) {
        l += -d;
        d = 0;
      }
      if (d + (r - l) > dstSize) r = l + (dstSize - d);
      s = l;
      len = r - l;
    };
    axis(x, sw, sx, src->nWidth, dst->nWidth);
    axis(y, sh, sy, src->nHeight, dst->nHeight);
    w = sw;
    h = sh;
  } else {
    if (!ClampStretchAxis(sx, sw, w, src->nWidth)) return false;
    if (!ClampStretchAxis(sy, sh, h, src->nHeight)) return false;
    // Under Direct3D the destination of a stretched copy can still reach past the surface after
    // this.
    if (!lpDTCon) {
      if (!ClipStretchDest(x, w, sx, sw, dst->nWidth)) return false;
      if (!ClipStretchDest(y, h, sy, sh, dst->nHeight)) return false;
    }
  }
  // An axis that was cut away shows as a zero extent or a changed sign.
  return (sw < 0) == negW && (sh < 0) == negH && sw != 0 && sh != 0 && w > 0 && h > 0;
}

int DDBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags) {
  if (lpDTCon) return DDBltEx(dst, x, y, w, h, src, sx, sy, w, h, flags);
  if (!dst || !src || !dst->lpDDData || !src->lpDDData || !dst->lpDDData->lpSurface ||
      !src->lpDDData->lpSurface) {
    return 0;
  }
  int sw = w, sh = h;
  if (!ClipBlt(dst, x, y, w, h, src, sx, sy, sw, sh)) return 0;
  // BltFast takes a corner and no destination size. That is enough, because clipping an unscaled
  // copy keeps both sizes equal.
  RECT sr{sx, sy, sx + sw, sy + sh};
  return dst->lpDDData->lpSurface->BltFast(DWORD(x), DWORD(y), src->lpDDData->lpSurface, &sr,
                                           (flags == 1 ? dd::DDBLTFAST_SRCCOLORKEY : 0) | dd::DDBLTFAST_WAIT);
}

// The general copy, which the other copy functions fall back on or lead to. With flags 1,
// transparent source pixels are left out; with flags 0 they replace the destination.
int DDBltEx(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
            int sh, int flags) {
  if (!dst || !src) return 0;
  // Has to run before the aliases are resolved, because the mirror frame sizes belong to the
  // surface the caller passed.
  MapMirroredSource(src, sx, sy, sw, sh);
  if (!lpDTCon) {
    if (!dst->lpDDData || !src->lpDDData || !dst->lpDDData->lpSurface || !src->lpDDData->lpSurface) return 0;
    if (!ClipBlt(dst, x, y, w, h, src, sx, sy, sw, sh)) return 0;
    RECT dr{x, y, x + w, y + h};
    RECT sr{sx, sy, sx + sw, sy + sh};
    return dst->lpDDData->lpSurface->Blt(&dr, src->lpDDData->lpSurface, &sr,
                                         dd::DDBLT_WAIT | (flags == 1 ? dd::DDBLT_KEYSRC : 0), nullptr);
  }
  ResolveSurfaceAlias(dst);
  ResolveSurfaceAlias(src);
  // During a flush the virtual back buffer is copied to the real one whatever the caller passed.
  // The usual redirection would turn the target back into the virtual buffer.
  if (lpDTCon->bFlushing) {
    dst = &g_BackBufferSD;
    src = &g_VirBackBufferSD;
  } else {
    RedirectBackBuffer(dst);
    RedirectBackBuffer(src);
  }
  if (!dst->lpDT || !src->lpDT || !lpDevice) return 0;
  if (IsQuadPair(dst, src)) {
    if (!ClipBlt(dst, x, y, w, h, src, sx, sy, sw, sh)) return 0;
    // The result 1 means queued here: the sprite is drawn when the batch is flushed or ended.
    if (g_SpriteBatch.on) {
      QueueSprite(g_SpriteBatch.sorted ? LayerKeyOf(src) : 0, dst, src, x, y, w, h, sx, sy, sw, sh, flags);
      return 1;
    }
    Vertex quad[4];
    CopyQuad(quad, x, y, w, h, sx, sy, sw, sh, src->nTextureWidth, src->nTextureHeight,
             lpDTCon->dwBltVertexColor);
    return DrawQuad(dst, src->lpDT->lpVertexBuffer, quad, [&] {
      if (flags == 0 && src->lpDT->bTransmit) ClearForOpaqueCopy(dst, RECT{x, y, x + w, y + h});
      SetBltStage(lpDTCon->dwBltColorOp, lpDTCon->dwBltAlphaOp);
      lpDevice->SetTexture(0, src->lpDT->lpTexture);
    });
  }
  // The rectangles go in unclipped, as this function checks each pixel.
  return D3DPerPixelBlt(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
}

// Gives the same result as a DDBlt for each copy, in the same order, but settles the target once
// and each source only when it changes.
void DDBltCopies(DDSURFACEDATA* dst, const cBltCopy* copies, size_t n, int flags) {
  auto oneByOne = [&](const cBltCopy& c) { DDBlt(dst, c.x, c.y, c.w, c.h, c.src, c.sx, c.sy, flags); };
  DDSURFACEDATA* d = dst;
  if (lpDTCon && d) {
    ResolveSurfaceAlias(d);
    RedirectBackBuffer(d);
  }
  // The short way only fills the open sprite batch. In all other cases each copy takes the full
  // route, with the caller's own `dst`, since DDBlt resolves it itself.
  if (!lpDTCon || !g_SpriteBatch.on || lpDTCon->bFlushing || !lpDevice || !d || !d->lpDT) {
    for (size_t k = 0; k < n; ++k) oneByOne(copies[k]);
    return;
  }
  // What DDBltEx works out per call, once per source: a source with an
  // alias (mirrored) or the back buffer takes the general entry.
  const DDSURFACEDATA* last = nullptr;
  bool quick = false;
  uint32_t base = 0;
  for (size_t k = 0; k < n; ++k) {
    const cBltCopy& c = copies[k];
    if (c.src != last || k == 0) {
      last = c.src;
      // These answers hold for as long as the source stays the same, so a line of glyphs from one
      // sheet works them out once.
      quick = c.src && !c.src->lpAlias && c.src != &g_BackBufferSD && c.src->lpDT && IsQuadPair(d, c.src);
      base = quick && g_SpriteBatch.sorted ? LayerKeyOf(c.src) : 0;
    }
    if (!quick) {
      oneByOne(c);
      continue;
    }
    int x = c.x, y = c.y, w = c.w, h = c.h, sx = c.sx, sy = c.sy, sw = c.w, sh = c.h;
    // Inside both surfaces (a line of glyphs, mostly) the clip changes nothing.
    const bool inside = w > 0 && h > 0 && x >= 0 && y >= 0 && sx >= 0 && sy >= 0 && x <= d->nWidth - w &&
                        y <= d->nHeight - h && sx <= c.src->nWidth - w && sy <= c.src->nHeight - h;
    if (!inside && !ClipBlt(d, x, y, w, h, c.src, sx, sy, sw, sh)) continue;
    // Both routes add to the same batch, so copies from quick and other sources keep their order.
    QueueSprite(base, d, c.src, x, y, w, h, sx, sy, sw, sh, flags);
  }
}

// Copies with a vertex colour and colour operation that apply to this call alone. Afterwards both
// go back to their defaults, not to what the caller had set before; the alpha operation is not
// touched. DirectDraw ignores the pair.
int DDBltExWithColorOp(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                       int sw, int sh, int flags, cColorOpPair pair) {
  if (!lpDTCon) return DDBltEx(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
  SetBltVertexColor(pair.dwVertexColor);
  SetBltColorOp(pair.dwColorOp);
  int r = DDBltEx(dst, x, y, w, h, src, sx, sy, sw, sh, flags);
  ResetBltVertexColor();
  ResetBltColorOp();
  return r;
}

int DDBltWithColorOp(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                     int flags, cColorOpPair pair) {
  if (lpDTCon) return DDBltExWithColorOp(dst, x, y, w, h, src, sx, sy, w, h, flags, pair);
  return DDBlt(dst, x, y, w, h, src, sx, sy, flags);
}

// The setters and resetters do nothing under DirectDraw. A value stays in force for all later
// copies until it is set again or reset.
void SetBltVertexColor(DWORD argb) {
  if (lpDTCon) lpDTCon->dwBltVertexColor = argb;
}
void ResetBltVertexColor() {
  // White, which leaves the texture unchanged when multiplied with it.
  if (lpDTCon) lpDTCon->dwBltVertexColor = 0xFFFFFFFFu;
}
void SetBltColorOp(DWORD op) {
  if (lpDTCon) lpDTCon->dwBltColorOp = op;
}
void ResetBltColorOp() {
  if (lpDTCon) lpDTCon->dwBltColorOp = D3DTOP_MODULATE;
}
void SetBltAlphaOp(DWORD op) {
  if (lpDTCon) lpDTCon->dwBltAlphaOp = op;
}
void ResetBltAlphaOp() {
  // Argument 1 is the texture, so by default its alpha is used and that of the vertex colour
  // ignored.
  if (lpDTCon) lpDTCon->dwBltAlphaOp = D3DTOP_SELECTARG1;
}

// Starts collecting copies. With `sorted` 0 they are drawn in the order they came; otherwise by
// the layers given to SetBatchLayer. Under DirectDraw no batch opens and copies are carried out
// directly.
void BeginSpriteBatch(int sorted) {
  if (!lpDTCon) return;
  // An open batch is drawn first, so that nothing collected is lost.
  if (g_SpriteBatch.on) EndSpriteBatch();
  g_SpriteBatch.on = true;
  g_SpriteBatch.sorted = sorted != 0;
  g_SpriteBatch.ordered = false;
  g_SpriteBatch.entries.clear();
  g_SpriteBatch.layers.clear();
  g_SpriteBatch.counter = 0;
}

void BeginOrderedSpriteBatch() {
  BeginSpriteBatch(0);
  // Set afterwards because BeginSpriteBatch clears it, and taken from `on` so that it stays false
  // when no batch was opened.
  g_SpriteBatch.ordered = g_SpriteBatch.on;
}

// Puts a source in the next layer up; the first one named is drawn first. Naming it again changes
// nothing. Keys are fixed when sprites are queued, so a layer must be set before the copies from
// its source.
void SetBatchLayer(DDSURFACEDATA* src) {
  if (!lpDTCon || !g_SpriteBatch.on || !g_SpriteBatch.sorted || !src) return;
  // Mapped in the same way as in DDBltEx, or the pointer would not match the one that is queued.
  ResolveSurfaceAlias(src);
  RedirectBackBuffer(src);
  if (LayerKeyOf(src) != 0) return;
  // The layers get 100000, 200000 and so on. Adding the counter keeps the order within a layer,
  // and the layers stay apart while the counter is below 100000.
  g_SpriteBatch.layers.push_back({src, uint32_t(100000u * (g_SpriteBatch.layers.size() + 1))});
}

bool SpriteBatchActive() { return g_SpriteBatch.on; }

namespace {

// Draws the collected entries (layer, then submission order) and empties
// the list; the batch's state otherwise stays.
void DrawPendingSprites() {
  // Kept between batches, the batch's list keeping its room too: a frame's
  // text opens a batch per line. Nothing drawn here opens another batch.
  static std::vector<SpriteEntry> entries, sorted;
  static std::vector<uint64_t> order;
  entries.clear();
  // Swapping hands the batch an empty list that still has its storage. Without a device the
  // collected sprites are simply dropped.
  entries.swap(g_SpriteBatch.entries);
  if (!lpDTCon || !lpDevice || entries.empty()) return;
  if (g_SpriteBatch.sorted) {
    // By key, then by submission: (key, index) pairs are distinct, so
    // sorting them gives the stable order.
    order.resize(entries.size());
    // The key fills the upper 32 bits and the index the lower, so one integer comparison orders by
    // both: key 100002 at index 5 comes before key 200000 at index 1.
    for (size_t k = 0; k < entries.size(); ++k) order[k] = uint64_t(entries[k].key) << 32 | k;
    std::sort(order.begin(), order.end());
    sorted.resize(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) sorted[k] = entries[size_t(order[k] & 0xFFFFFFFFu)];
    entries.swap(sorted);
  }
  size_t i = 0;
  while (i < entries.size()) {
    // Only neighbours are joined, so the drawing order holds: sources A, A, B, A make three runs.
    size_t j = i + 1;
    while (j < entries.size() && j - i < kMaxQuadsPerBuffer && SameRun(entries[i], entries[j])) ++j;
    DrawSpriteRun(&entries[i], j - i);
    i = j;
  }
}

}  // namespace

// Draws what is left and closes the batch. Its layers are forgotten, so the next sorted batch has
// to name them again. Harmless when no batch is open.
void EndSpriteBatch() {
  bool wasOn = g_SpriteBatch.on;
  // Closed before drawing, so that nothing done while drawing is queued again.
  g_SpriteBatch.on = false;
  g_SpriteBatch.ordered = false;
  if (wasOn) DrawPendingSprites();
  g_SpriteBatch.entries.clear();
  g_SpriteBatch.layers.clear();
  g_SpriteBatch.counter = 0;
}

// Draws the waiting sprites and keeps the batch open, with its layers and counter. Layers only
// order sprites drawn together: those queued after a flush land on top of those before it.
void FlushSpriteBatch() {
  if (g_SpriteBatch.on) DrawPendingSprites();
}

// Starts collecting fills made on render targets. A batch that is already open is drawn first.
void BeginRectBatch() {
  if (!lpDTCon) return;
  if (g_RectBatch.on) EndRectBatch();
  g_RectBatch.on = true;
  g_RectBatch.entries.clear();
}

bool RectBatchActive() { return g_RectBatch.on; }

// Closes the batch and draws its rectangles in the order they came.
void EndRectBatch() {
  bool wasOn = g_RectBatch.on;
  g_RectBatch.on = false;
  std::vector<RectEntry> entries;
  entries.swap(g_RectBatch.entries);
  if (!lpDTCon || !lpDevice || !wasOn) return;
  size_t i = 0;
  while (i < entries.size()) {
    // A run ends where the target changes or the 16-bit indices run out.
    size_t j = i + 1;
    while (j < entries.size() && j - i < kMaxQuadsPerBuffer && entries[j].dst == entries[i].dst) ++j;
    DrawRectRun(&entries[i], j - i);
    i = j;
  }
}

// Fills with a palette colour. Under Direct3D the number becomes an ARGB colour for DDFillRectRGB;
// under DirectDraw it becomes a surface value. A number above 255 is logged and fills with 0.
int DDFillRect(DDSURFACEDATA* dst, int x, int y, int w, int h, DWORD palNum) {
  if (lpDTCon) {
    DWORD color;
    if (palNum > 255) {
      DebugLogPrintf("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", int(palNum));
      color = 0;
    } else if (palNum == 0) {
      // Number 0 stands for transparent, whatever colour the palette holds there.
      color = lpDTCon->dwTransmit_32;
    } else {
      const DDPALENTRY& e = g_Palette[palNum];
      // Opaque: red 255, green 128, blue 0 gives 0xFFFF8000.
      color = 0xFF000000u | DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
    }
    return DDFillRectRGB(dst, x, y, w, h, color);
  }
  if (!dst || !dst->lpDDData || !dst->lpDDData->lpSurface) return 0;
  if (!ClipFill(dst, x, y, w, h)) return 0;
  DWORD value = 0;
  if (g_ColorDepth.nBits == 8) {
    // An 8-bit surface stores palette numbers, so the number is the value itself.
    value = palNum;
  } else if (palNum > 255) {
    // No such entry: the colour value 0, as under Direct3D.
    DebugLogPrintf("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", int(palNum));
  } else {
    const DDPALENTRY& e = g_Palette[palNum];
    if (g_ColorDepth.nBits == 16) {
      const cPixelFormat& pf = g_PixelFormat;
      value = DWORD(e.peRed) << pf.nRedShift | DWORD(e.peGreen) << pf.nGreenShift |
              DWORD(e.peBlue) << pf.nBlueShift;
    } else {
      value = DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
    }
  }
  dd::BltFx fx;
  fx.dwFillColor = value;
  RECT r{x, y, x + w, y + h};
  // Blt gives 0 on success, and this turns it into 1.
  return dst->lpDDData->lpSurface->Blt(&r, nullptr, nullptr, dd::DDBLT_COLORFILL | dd::DDBLT_WAIT, &fx) == 0;
}

int DDClear(DDSURFACEDATA* dst, DWORD palNum) {
  if (!dst) return 0;
  return DDFillRect(dst, 0, 0, dst->nWidth, dst->nHeight, palNum);
}

// DirectDraw gets `color` as a raw surface value, while Direct3D treats it as ARGB. A render
// target is cleared, queued or drawn with a quad; another surface is filled pixel by pixel.
int DDFillRectRGB(DDSURFACEDATA* dst, int x, int y, int w, int h, DWORD color) {
  if (!dst) return 0;
  if (!lpDTCon) {
    if (!dst->lpDDData || !dst->lpDDData->lpSurface) return 0;
    if (!ClipFill(dst, x, y, w, h)) return 0;
    dd::BltFx fx;
    fx.dwFillColor = color;
    RECT r{x, y, x + w, y + h};
    return dst->lpDDData->lpSurface->Blt(&r, nullptr, nullptr, dd::DDBLT_COLORFILL | dd::DDBLT_WAIT, &fx) ==
           0;
  }
  ResolveSurfaceAlias(dst);
  RedirectBackBuffer(dst);
  if (!dst->lpDT || !lpDevice) return 0;
  if (dst->lpDT->bRenderTarget) {
    if (!ClipFill(dst, x, y, w, h)) return 0;
    // The transparent colour is written with a clear, which stores it as it is, without texture
    // stages or blending. The back buffer has its own value for it.
    DWORD transparent = dst == &g_BackBufferSD ? D3DTransmitClearColor() : lpDTCon->dwTransmit_32;
    if (dst->lpDT->bTransmit && (g_ColorDepth.nBits == 16 || g_ColorDepth.nBits == 32) &&
        color == transparent) {
      if (!DDBeginScene() || !DDSetRenderTarget(dst)) return 0;
      RECT r{x, y, x + w, y + h};
      lpDevice->Clear(1, &r, D3DCLEAR_TARGET, transparent, 0.0f, 0);
      DDRestoreRenderTarget();
      return 1;
    }
    if (g_RectBatch.on) {
      g_RectBatch.entries.push_back({dst, x, y, w, h, color});
      return 1;
    }
    Vertex quad[4];
    WriteFillQuad(quad, x, y, w, h, color, false);
    return DrawQuad(dst, dst->lpDT->lpVertexBuffer, quad, [&] {
      // Colour and alpha both come from this constant, so no texture is needed and the quad has no
      // texture coordinates.
      lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, color);
      lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
      lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
      lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
      lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
      lpDevice->SetTexture(0, nullptr);
    });
  }
  cSurfaceLock lock(dst, cSurfaceLock::kLockAsIs | cSurfaceLock::kLockQuiet);
  if (!lock.m_lpPixels) return 0;
  uint32_t value = color;
  if (lock.m_nBytesPerPixel == 2) {
    // Brings an 8-bit channel down to the range of the mask, rounding down: with mask 31, 255
    // gives 31 and 128 gives 15.
    auto scale = [](DWORD c, int mask) { return DWORD(int(c) * mask / 255); };
    DWORD a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const cPixelFormat& pf = g_PixelFormat;
    if (IsFullScreenBackBuffer(dst)) {
      const cPixelFormat& bf = g_BackBufferPixelFormat;
      // The full-screen back buffer has one more green bit, hence the doubling, and no alpha.
      value = scale(r, pf.nRedMask) << bf.nRedShift | (scale(g, pf.nGreenMask) * 2) << bf.nGreenShift |
              scale(b, pf.nBlueMask) << bf.nBlueShift;
    } else {
      value = scale(a, pf.nAlphaMask) << pf.nAlphaShift | scale(r, pf.nRedMask) << pf.nRedShift |
              scale(g, pf.nGreenMask) << pf.nGreenShift | scale(b, pf.nBlueMask) << pf.nBlueShift;
    }
  }
  // An empty overlap just leaves the loops with nothing to do, and the result is still 1.
  int l = std::max(x, 0), t = std::max(y, 0);
  int r = std::min({x + w, dst->nWidth, lock.m_nWidth}), b = std::min({y + h, dst->nHeight, lock.m_nHeight});
  for (int yy = t; yy < b; ++yy) {
    for (int xx = l; xx < r; ++xx) lock.Put(xx, yy, value);
  }
  return 1;
}

int DDClearRGB(DDSURFACEDATA* dst, DWORD color) {
  if (!dst) return 0;
  return DDFillRectRGB(dst, 0, 0, dst->nWidth, dst->nHeight, color);
}

// Draws text from a sheet of character cells, 16 to a row, leaving out the transparent pixels. A
// newline or a full line moves down by one cell.
void DDDebugText(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* chars,
                 const char* text) {
  if (!text) return;
  // Inside a batch that is already open the cells join it.
  bool ownBatch = lpDTCon && !g_SpriteBatch.on;
  // Batching lets characters from the same sheet be drawn in one run.
  if (ownBatch) BeginSpriteBatch(0);
  int offset = 0;
  for (const char* p = text; *p; ++p) {
    unsigned c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      offset = 0;
      y += cellHeight;
      continue;
    }
    // The byte gives the cell: 'A' is 65, so column 1, row 4. Two upper ranges sit in other rows
    // of the sheet: 0xB1 moves from row 11 to row 1, and 0xC3 from row 12 to row 8.
    int col = int(c % 16), row = int(c / 16);
    if (c >= 0xA6 && c <= 0xBF)
      row -= 10;
    else if (c >= 0xC0 && c <= 0xDD)
      row -= 4;
    DDBlt(dst, x + offset, y, cellWidth, cellHeight, chars, col * cellWidth, row * cellHeight, 1);
    offset += cellWidth;
    // `offset` counts from `x`, not from the left edge of the screen.
    if (offset >= g_ScreenSize.nWidth) {
      offset = 0;
      y += cellHeight;
    }
  }
  if (ownBatch) EndSpriteBatch();
}

void DDDebugPrintf(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* chars,
                   const char* format, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut to 255 characters, since the buffer also holds the terminating zero.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  DDDebugText(dst, x, y, cellWidth, cellHeight, chars, buf);
}
