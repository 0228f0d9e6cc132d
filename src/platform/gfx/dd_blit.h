// Blits with clipping, mirroring and transparency, sprite batches (sorted and
// unsorted), rectangle batches and fills.
#pragma once
#include <cstddef>

#include "core/str_format.h"
#include "platform/gfx/surface_data.h"

struct cColorOpPair {
  DWORD dwVertexColor = 0xFFFFFFFFu;
  DWORD dwColorOp = soft::d3d::D3DTOP_MODULATE;
};

int DDBlt(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags);
int DDBltEx(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int sw,
            int sh, int flags);
int DDBltExWithColorOp(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                       int sw, int sh, int flags, cColorOpPair pair);
int DDBltWithColorOp(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy,
                     int flags, cColorOpPair pair);

// One unscaled copy of a list handed to DDBltCopies.
struct cBltCopy {
  DDSURFACEDATA* src;
  int x, y, w, h, sx, sy;
};
// The copies in order, each as DDBlt(dst, x, y, w, h, src, sx, sy, flags):
// an open batch takes them without each going through the general entry
// (text hands a line of glyphs at once).
void DDBltCopies(DDSURFACEDATA* dst, const cBltCopy* copies, size_t n, int flags);

void SetBltVertexColor(DWORD argb);
void ResetBltVertexColor();
void SetBltColorOp(DWORD op);
void ResetBltColorOp();
void SetBltAlphaOp(DWORD op);
void ResetBltAlphaOp();

void ResolveSurfaceAlias(DDSURFACEDATA*& sd);
bool RedirectBackBuffer(DDSURFACEDATA*& sd);
void MapMirroredSource(DDSURFACEDATA* src, int& sx, int& sy, int& sw, int& sh);
bool ClipBlt(DDSURFACEDATA* dst, int& x, int& y, int& w, int& h, DDSURFACEDATA* src, int& sx, int& sy,
             int& sw, int& sh);

void BeginSpriteBatch(int sorted);
// An unsorted batch that keeps the order of everything drawn while it is
// open: a copy that cannot be queued (drawn pixel by pixel, at once) draws
// what is queued before it first.
void BeginOrderedSpriteBatch();
void SetBatchLayer(DDSURFACEDATA* src);
void EndSpriteBatch();
// Draws what an open batch has collected so far; the batch stays open with
// its layers, so whatever is drawn next at once lands over those Blts.
void FlushSpriteBatch();
bool SpriteBatchActive();
void BeginRectBatch();
void EndRectBatch();
bool RectBatchActive();

int DDFillRect(DDSURFACEDATA* dst, int x, int y, int w, int h, DWORD palNum);
int DDClear(DDSURFACEDATA* dst, DWORD palNum);
int DDFillRectRGB(DDSURFACEDATA* dst, int x, int y, int w, int h, DWORD color);
int DDClearRGB(DDSURFACEDATA* dst, DWORD color);

void DDDebugText(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* chars,
                 const char* text);
void DDDebugPrintf(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* chars,
                   const char* format, ...) KV_PRINTF(7, 8);

// True exactly for the back buffer of a full-screen display (the device is
// windowed only for bWindowed 1), whose format differs from the textures'
// (R5G6B5 in 16-bit): per-pixel writers convert into it.
bool IsFullScreenBackBuffer(const DDSURFACEDATA* sd);

// Direct3D: whether a copy from src into dst is drawn as a quad (dst a
// render target, src a texture outside system memory) or pixel by pixel.
bool IsQuadPair(const DDSURFACEDATA* dst, const DDSURFACEDATA* src);

// One Direct3D quad into dst in a scene: the four vertices written to `vb`
// (the surface's own vertex buffer), `stage` called to set up the texture
// stage once the target is current, the strip drawn, and nothing left bound.
// False, drawing nothing, when the buffer does not lock or the scene or the
// target cannot be had.
bool BeginQuadDraw(DDSURFACEDATA* dst, soft::d3d::VertexBuffer* vb, const soft::d3d::Vertex (&quad)[4]);
void EndQuadDraw(soft::d3d::VertexBuffer* vb);
template <class Stage>
bool DrawQuad(DDSURFACEDATA* dst, soft::d3d::VertexBuffer* vb, const soft::d3d::Vertex (&quad)[4],
              Stage&& stage) {
  if (!BeginQuadDraw(dst, vb, quad)) return false;
  stage();
  EndQuadDraw(vb);
  return true;
}
