// The device-context calls the graphics library makes on surfaces and
// bitmaps: loading a picture as a bitmap section, colour tables, text output
// and extents with a selected font, and BitBlt/StretchBlt into a surface.
//
// Mapping: HDC -> gdi::Dc*, HGDIOBJ/HFONT/HBITMAP -> gdi::Object* (Font,
// BitmapObject), BITMAP -> gdi::BitmapInfo, SIZE -> gdi::Size, COLORREF as is
// (0x00BBGGRR). Function names and arguments follow the system calls.
#pragma once
#include <string>

#include "os/win32_defs.h"
#include "platform/gfx/soft/bmp_reader.h"
#include "platform/gfx/soft/frame_sink.h"
#include "platform/gfx/soft/glyph_source.h"
#include "platform/gfx/soft/surface.h"

namespace soft::gdi {

using COLORREF = uint32_t;
constexpr COLORREF Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x10;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr DWORD SHIFTJIS_CHARSET = 128;
constexpr int OBJ_BITMAP = 7;

struct Size {
  LONG cx = 0, cy = 0;
};

struct BitmapInfo {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

class Object {
 public:
  virtual ~Object() = default;
};

class Font : public Object {
 public:
  Font(int height, std::string face) : height_(height < 0 ? -height : height), face_(std::move(face)) {}
  int cellHeight() const { return height_; }
  const std::string& face() const { return face_; }

 private:
  int height_;
  std::string face_;
};

class BitmapObject : public Object {
 public:
  explicit BitmapObject(Bitmap bm) : bitmap(std::move(bm)) {}
  Bitmap bitmap;
};

// A device context: on a surface (from a surface's GetDC) or a memory context
// holding a selected bitmap.
class Dc {
 public:
  Dc(PixelSurface* target, const FramePalette& palette) : target_(target), palette_(palette) {}
  Dc() = default;

  PixelSurface* target() const { return target_; }
  BitmapObject* bitmap() const { return bitmap_; }
  // A COLORREF in the target's format: 16-bit by dropping low bits, 32-bit
  // exactly, 8-bit the first nearest entry of the display palette.
  uint32_t ToTarget(COLORREF c) const;
  uint32_t ArgbToTarget(uint32_t argb) const;

 private:
  friend Object* SelectObject(Dc*, Object*);
  friend int SetBkMode(Dc*, int);
  friend COLORREF SetTextColor(Dc*, COLORREF);
  friend bool TextOutA(Dc*, int, int, const char*, int);
  friend bool GetTextExtentPoint32A(Dc*, const char*, int, Size*);
  PixelSurface* target_ = nullptr;
  FramePalette palette_{};
  BitmapObject* bitmap_ = nullptr;
  Font* font_ = nullptr;
  int bkMode_ = OPAQUE;
  COLORREF textColor_ = 0;
};

// Loads a BMP by stored path as a bitmap section. Null on failure.
Object* LoadImageA(void* instance, const char* name, UINT type, int cx, int cy, UINT flags);
int GetObject(Object* obj, int size, void* out);
Font* CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* face);
bool DeleteObject(Object* obj);
Dc* CreateCompatibleDC(Dc* dc);
bool DeleteDC(Dc* dc);
Object* SelectObject(Dc* dc, Object* obj);
UINT GetDIBColorTable(Dc* dc, UINT start, UINT count, RgbQuad* out);
int SetBkMode(Dc* dc, int mode);
COLORREF SetTextColor(Dc* dc, COLORREF color);
bool TextOutA(Dc* dc, int x, int y, const char* text, int count);
bool GetTextExtentPoint32A(Dc* dc, const char* text, int count, Size* out);
// From a memory context's bitmap into a surface context; negative
// destination extents mirror.
bool BitBlt(Dc* dst, int x, int y, int w, int h, Dc* src, int sx, int sy, DWORD rop);
bool StretchBlt(Dc* dst, int x, int y, int w, int h, Dc* src, int sx, int sy, int sw, int sh, DWORD rop);

// One glyph's covered pixels inside clip (already within the surface) set
// to raw, the glyph's top left at (gx, gy).
void DrawGlyphCoverage(PixelSurface& target, const Glyph& g, int gx, int gy, const Rect& clip, uint32_t raw);

// Draws text with a glyph source at a cell height into any surface, colour
// as a raw value of the surface's format (shared with the font emulation).
void DrawGlyphRun(PixelSurface& target, const std::string& face, int cellHeight, int x, int y,
                  const char* text, int count, uint32_t raw, const Rect* clip);
int MeasureGlyphRun(const std::string& face, int cellHeight, const char* text, int count);

}  // namespace soft::gdi
