// The program's three fonts: Shift-JIS text laid out on a fixed grid (every
// character moves the pen by the font's advance, every line feed by its line
// height), drawn onto any surface record on both back ends (device-context
// text into a work surface under DirectDraw, the helper library's font and
// sprite under Direct3D). Lowercase letters can come from a picture (the
// picture font), a text can be drawn in a framed box, and rendered
// characters can be kept on surfaces (glyph caches) so that later text is
// copied instead of rendered again.
//
// Fonts are used by whichever thread draws the current frame; nothing here
// is locked.
#pragma once
#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/str_format.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/soft/gdi.h"
#include "platform/gfx/surface_data.h"

// A font recipe.
struct cFontEntry {
  char szFaceName[256] = {};  // Shift-JIS
  int nWidth = 0;             // character width of the creation (0 = chosen for the height)
  int nHeight = 0;            // character cell height of the creation
  int nAdvance = 0;           // pixels the pen moves per character
  int nLineHeight = 0;        // pixels the pen moves per line
  int nColorNumber = 0;       // palette index of the text colour
  int nFramePicture = 0;      // index into g_Surfaces of the frame picture
  int nFrameThickness = 0;
  int nFrameColorNumber = 0;  // palette index of the frame rectangle
  int nPictureFont = 0;       // index into g_Surfaces of the picture font
  int nCacheMode = 0;         // 0 no glyph caches; other caches (2: per back end, set at start-up)
};

enum { Font10 = 0, Font16 = 1, Font32 = 2, kFontCount = 3 };
extern cFontEntry g_FontTable[kFontCount];

// Rendered characters kept on a surface: the half-width cache holds every
// byte value at cell (v mod 16, v div 16); the full-width cache fills its
// cells in the order characters are first met and keeps them.
class cGlyphCache {
 public:
  struct cEntry {
    char szChar[4] = {};  // the character's two bytes and a terminating 0
    int nIndex = 0;
    int nX = 0, nY = 0;  // its cell on the cache surface
  };

  cGlyphCache() = default;
  cGlyphCache(const cGlyphCache&) = delete;
  cGlyphCache& operator=(const cGlyphCache&) = delete;
  ~cGlyphCache() { Release(); }

  bool Create(int kind, int cellWidth, int cellHeight, int columns, int rows);
  // False when the cache is full. Characters are never removed.
  bool Add(const char* ch);
  // The copies of a cell or a character (src is the cache); false where a
  // keyed copy would change nothing.
  bool CellCopy(int x, int y, int byte, int flags, cBltCopy* out) const;
  bool CharCopy(int x, int y, const cEntry& e, int flags, cBltCopy* out) const;
  // The entry of a character (the first one added), or null.
  const cEntry* Find(const char* ch) const;
  void Release();
  // Notes which part of each cell in [first, first + count) holds glyph
  // pixels, after they were drawn: copies then take only that part.
  void MeasureCells(int first, int count);

  int m_nKind = 0;  // 0 half-width, 1 full-width
  int m_nCellWidth = 0, m_nCellHeight = 0;
  int m_nColumns = 0, m_nRows = 0;
  int m_nCapacity = 0;
  DDSURFACEDATA m_Surface;
  std::vector<cEntry> m_Entries;
  int m_nCount = 0;

 private:
  // Character -> its first entry + 1 (0: none), a page of trail bytes per
  // lead byte: text looks up every character it draws.
  std::vector<std::unique_ptr<std::array<uint32_t, 256>>> m_Index;
  // Per cell, relative to it: what a keyed copy of the cell changes.
  std::vector<RECT> m_Copied;
  bool CopyOf(int x, int y, int index, int cellX, int cellY, int flags, cBltCopy* out) const;
};

class cFont {
 public:
  cFont() = default;
  cFont(const cFont&) = delete;
  cFont& operator=(const cFont&) = delete;
  ~cFont();
  // Off: uncached DirectDraw text always goes through the work surface, the
  // path the straight draw must match.
  static inline bool s_bStraightDraws = true;
  // Off: cached glyphs go to the batch one Blt at a time, the path the
  // copies handed over by the line must match.
  static inline bool s_bLineCopies = true;

  void Create(const char* face, int width, int height, int advance, int lineHeight, int colorNumber,
              DDSURFACEDATA* framePicture, int frameThickness, int frameColorNumber,
              DDSURFACEDATA* pictureFont, int cacheMode);
  // Draws a multi-line text with its top-left cell at (x, y). noPictureFont
  // != 0 draws lowercase letters as ordinary characters. 0 when the device
  // refused a scene (nothing drawn), else 1.
  int Draw(DDSURFACEDATA* dst, int x, int y, const char* text, int noPictureFont);
  // Formats without a length limit, then Draw(dst, x, y, text, 0).
  static int Printf(cFont* font, DDSURFACEDATA* dst, int x, int y, const char* format, ...) KV_PRINTF(5, 6);
  void DrawFrame(DDSURFACEDATA* dst, int x, int y, int width, int height);
  void DrawInBox(DDSURFACEDATA* dst, int x, int y, int width, int height, const char* text, int margin);
  static void PrintfInBox(cFont* font, DDSURFACEDATA* dst, int x, int y, int width, int height,
                          const char* format, ...) KV_PRINTF(7, 8);
  // Grid extent: the longest line × advance, lines × line height.
  void BitmapTextExtent(const char* text, int* width, int* height) const;
  // Extent measured glyph by glyph with the font's face (dc may be null).
  void GetTextExtent(soft::gdi::Dc* dc, const char* text, int* width, int* height) const;
  // Rebuilds the caches after lost surfaces or a device reset.
  void Restore();
  // Everything the font holds (fonts, sprite, caches, work surface).
  void Release();

  // Characters in the full-width cache (0 without caches).
  int FullCacheCount() const { return m_lpFastFont_FullAdd ? m_lpFastFont_FullAdd->m_nCount : 0; }

  int m_nID = 0;
  soft::gdi::Font* m_hFont = nullptr;        // DirectDraw
  soft::d3dx::Font* lpFont = nullptr;        // Direct3D
  soft::d3dx::Sprite* m_lpSprite = nullptr;  // Direct3D
  int m_nAdvance = 0, m_nLineHeight = 0;
  int m_nColorNumber = 0;
  DWORD m_dwTextColor = 0;  // Direct3D: ARGB; DirectDraw: COLORREF
  int m_bCentreGlyphs = 0;
  DDSURFACEDATA m_Work;
  DDSURFACEDATA* m_lpFramePicture = nullptr;
  int m_nFrameThickness = 0, m_nFrameColorNumber = 0;
  DDSURFACEDATA* m_lpPictureFont = nullptr;
  int m_bPictureFont = 0;
  int m_bCacheOn = 0;
  cGlyphCache* m_lpFastFont_Half = nullptr;
  cGlyphCache* m_lpFastFont_FullAdd = nullptr;

 private:
  void Measure(const char* text, int* width, int* height, soft::gdi::Dc* dc) const;
  void RenderText(DDSURFACEDATA* target, soft::gdi::Dc* dc, int tx, int ty, DDSURFACEDATA* cacheDst, int cx,
                  int cy, const char* text, int pictureFont);
  void RenderChar(DDSURFACEDATA* target, soft::gdi::Dc* dc, int x, int y, const char* bytes, int count);
  // Draws the text straight onto a DirectDraw destination when that gives
  // the pixels of the work surface's keyed copy; false where it would not.
  bool DrawOntoSurface(DDSURFACEDATA* dst, int x, int y, const char* text, int pictureFont);
  void RenderIntoFullCache(const char* ch, const cGlyphCache::cEntry& entry);
  void DrawPictureFont(DDSURFACEDATA* dst, int x, int y, const char* text, int pictureFont);
  void BuildHalfCache(bool restoring);
  void BuildFullCache(bool restoring);
  void DrawUncached(DDSURFACEDATA* dst, const std::string& text);
  bool CachesUsable() const { return m_bCacheOn && m_lpFastFont_Half && m_lpFastFont_FullAdd; }
  // Whether a cached draw of the text renders any glyph itself.
  bool WorkNeeded(const char* text) const;
  void ReleaseCaches();
  std::string m_szFace;
  int m_nHeight = 0;
  // The cached glyphs of a text not handed over yet, kept between texts.
  std::vector<cBltCopy> m_Pending;
};

extern cFont g_Fonts[kFontCount];
// Every font created, once each; a font leaves it when destroyed.
extern std::list<cFont*>& g_FontList;
// What a device reset needs of every font: its D3DX objects let go before,
// its caches rebuilt after (the graphics library calls both).
void ReleaseFontDeviceObjects();
void RestoreFonts();

// Start-up's preparation of the recipes before CreateFonts: every face name
// becomes `face` (the label of the project's font face; null gives an empty
// name), and a cache mode of 2 becomes `cacheSetting` (the System.ini value
// of the back end in use).
void PrepareFontTable(cFontEntry* table, int count, const char* face, int cacheSetting);
bool CreateFonts(cFont* fonts, const cFontEntry* table, int count);
bool CreateNumberSurfaces(DDSURFACEDATA* surfaces, const cPictureEntry* entries, int count, cFont* fonts,
                          const cFontEntry* table);
void DrawDigitsToSurface(DDSURFACEDATA* surface, cFont* font);

// Bytes before the first line feed or the terminating zero.
int LineLength(const char* text);

// The 256 full-width characters rendered into every full-width cache at
// creation (512 bytes of Shift-JIS).
extern const char* const g_FullCacheCharacters;
