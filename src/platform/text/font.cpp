/*
 * Draws Shift-JIS text onto surfaces through Direct3D when lpDTCon is set, and otherwise through
 * DirectDraw with a device context. cFont::Create makes the font, a work surface and, if asked,
 * two glyph caches: one indexed by single byte, one filled with double-byte characters. Draw then
 * chooses between copying cached glyphs, drawing straight onto the target, and rendering into the
 * work surface followed by a keyed copy, with RenderText walking the characters. Created fonts are
 * listed in g_FontList so that a device restore can redraw their caches. The screen size, colour
 * depth and palette must be set before Create.
 */
#include "platform/text/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "core/log.h"
#include "os/messages.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_frame.h"
#include "platform/gfx/dd_lock.h"
#include "platform/gfx/dd_restore.h"
#include "platform/gfx/dd_surface.h"
#include "platform/text/text_layout.h"

using namespace soft;

cFontEntry g_FontTable[kFontCount] = {
    {"ＭＳ ゴシック", 0, 9, 10, 10, 241, 45, 1, 240, 50, 2},
    {"ＭＳ ゴシック", 0, 16, 16, 16, 241, 45, 1, 240, 50, 2},
    {"ＭＳ ゴシック", 0, 30, 32, 32, 241, 45, 1, 240, 50, 0},
};

cFont g_Fonts[kFontCount];
// Never destroyed: fonts of static storage leave it at exit.
std::list<cFont*>& g_FontList = *new std::list<cFont*>();

// BuildFullCache preloads these in order, reading two bytes at a time, so a single-byte character
// here would shift each pair after it. What exceeds the cache's capacity is not preloaded, so the
// earlier characters have priority.
const char* const g_FullCacheCharacters =
    "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶ"
    "ＷＸＹＺ"
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそたちつてとなにぬねのは"
    "ひふへほまみむ"
    "めもやゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょアイウエオ"
    "カキクケコサシ"
    "スセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲンガギグゲゴザジズゼゾダヂヅデトバビブ"
    "ベボヴパピプペ"
    "ポァィゥェォッャュョ□■☆★％＆＜＞：";

namespace {

constexpr DWORD kSpriteFlags = d3dx::D3DXSPRITE_ALPHABLEND | d3dx::D3DXSPRITE_SORT_TEXTURE;  // 48
const char kFullWidthSpace[] = "　";

bool IsPair(const char* p) { return IsDoubleByteAt(p); }

// The transparent colour is colour number 0 on both back ends.
void ClearToTransparent(DDSURFACEDATA* sd, int w, int h) { DDFillRect(sd, 0, 0, w, h, 0); }

// The sprite batch of the fonts' copies; a batch a caller already has open is
// used as it is (opening another would drop its pending entries).
class BatchScope {
 public:
  explicit BatchScope(int sorted) : own_(!SpriteBatchActive()) {
    if (own_) BeginSpriteBatch(sorted);
  }
  ~BatchScope() {
    if (own_) EndSpriteBatch();
  }
  bool own() const { return own_; }

 private:
  bool own_;
};

// The device-context work of a DirectDraw surface: font selected, background
// transparent, the font's colour.
class SurfaceDc {
 public:
  // Without a surface, or when GetDC fails, dc_ stays null; the text functions then skip their
  // output and the destructor has nothing to undo.
  SurfaceDc(DDSURFACEDATA* sd, gdi::Font* font, DWORD color) {
    if (!sd || !sd->lpDDData || !sd->lpDDData->lpSurface) return;
    surface_ = sd->lpDDData->lpSurface;
    if (Failed(surface_->GetDC(&dc_))) {
      dc_ = nullptr;
      return;
    }
    old_ = font ? gdi::SelectObject(dc_, font) : nullptr;
    gdi::SetBkMode(dc_, gdi::TRANSPARENT);
    gdi::SetTextColor(dc_, color);
  }
  ~SurfaceDc() {
    if (!dc_) return;
    // The former object goes back before the context is released, so the font is not left selected
    // in it.
    if (old_) gdi::SelectObject(dc_, old_);
    surface_->ReleaseDC(dc_);
  }
  gdi::Dc* dc() const { return dc_; }

 private:
  dd::Surface* surface_ = nullptr;
  gdi::Dc* dc_ = nullptr;
  gdi::Object* old_ = nullptr;
};

// Changes one entry of the live display palette and leaves g_Palette alone. Without a palette, or
// with an index outside 0 to 255, it does nothing.
void SetDisplayEntry(int index, const DDPALENTRY& e) {
  if (!lpDDPalette || index < 0 || index > 255) return;
  dd::PaletteEntry pe{e.peRed, e.peGreen, e.peBlue, e.peFlags};
  lpDDPalette->SetEntries(0, DWORD(index), 1, &pe);
}

// The face name the helper library's font description holds: at most 31
// bytes, never ending inside a double-byte character.
void CopyFaceName(char (&out)[32], const std::string& face) {
  // Fifteen double-byte characters fill 30 bytes; a sixteenth would need 32, so copying stops
  // there and the terminator goes to out[30].
  size_t n = 0;
  while (n < face.size()) {
    size_t step = IsPair(face.c_str() + n) ? 2 : 1;
    if (n + step > 31) break;
    n += step;
  }
  std::memcpy(out, face.data(), n);
  out[n] = 0;
}

}  // namespace

// ---- cGlyphCache ----------------------------------------------------------------

bool cGlyphCache::Create(int kind, int cellWidth, int cellHeight, int columns, int rows) {
  // Entries and measured bounds of an earlier grid would not fit the new cell size, so the cache
  // starts empty.
  Release();
  m_nKind = kind;
  m_nCellWidth = cellWidth, m_nCellHeight = cellHeight;
  m_nColumns = columns, m_nRows = rows;
  m_nCapacity = columns * rows;
  std::snprintf(m_Surface.szSurfaceType, sizeof m_Surface.szSurfaceType, "%s",
                kind == 0 ? "Font::Half" : "Font::FullAdd");
  // A cell larger than the space it is divided into gives 0 columns or rows, and the cache fails
  // here before a surface is requested.
  if (columns <= 0 || rows <= 0) return false;
  return DDCreateSurface(&m_Surface, columns * cellWidth, rows * cellHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0,
                         0);
}

// Reserves the next free cell and returns false when none is left. It draws nothing: the caller
// renders the glyph into the cell.
bool cGlyphCache::Add(const char* ch) {
  if (!ch || m_nCount >= m_nCapacity || m_nColumns <= 0) return false;
  cEntry e;
  e.szChar[0] = ch[0];
  e.szChar[1] = ch[0] ? ch[1] : 0;
  e.nIndex = m_nCount;
  // Cells fill row by row. With 32 columns and 20 by 20 cells, entry 35 is in column 3 of row 1,
  // at x 60, y 20.
  e.nX = (m_nCount % m_nColumns) * m_nCellWidth;
  e.nY = (m_nCount / m_nColumns) * m_nCellHeight;
  // The index has two levels: the first byte picks a page, made on first use, and the second a
  // slot in it. A slot holds the entry's position plus one, because a new page is all zeros and 0
  // must mean absent.
  if (m_Index.empty()) m_Index.resize(256);
  auto& page = m_Index[uint8_t(e.szChar[0])];
  if (!page) page = std::make_unique<std::array<uint32_t, 256>>();
  uint32_t& slot = (*page)[uint8_t(e.szChar[1])];
  // The first entry of a character keeps the slot, so a duplicate takes up a cell but Find goes on
  // returning the earlier one.
  if (slot == 0) slot = uint32_t(m_Entries.size()) + 1;
  m_Entries.push_back(e);
  ++m_nCount;
  return true;
}

// The result points into m_Entries, so a later Add may leave it dangling.
const cGlyphCache::cEntry* cGlyphCache::Find(const char* ch) const {
  if (!ch) return nullptr;
  char two[2] = {ch[0], ch[0] ? ch[1] : char(0)};
  if (m_Index.empty()) return nullptr;
  const auto& page = m_Index[uint8_t(two[0])];
  const uint32_t slot = page ? (*page)[uint8_t(two[1])] : 0;
  return slot ? &m_Entries[slot - 1] : nullptr;
}

bool cGlyphCache::CopyOf(int x, int y, int index, int cellX, int cellY, int flags, cBltCopy* out) const {
  // A keyed copy changes nothing outside the glyph's pixels: the blank rest
  // of the cell is left out (most of it, for most characters).
  auto* src = const_cast<DDSURFACEDATA*>(&m_Surface);
  // Bounds are relative to the cell. With bounds 3, 2, 9, 14, a cell at (40, 20) drawn at (100,
  // 50) copies 6 by 12 pixels from (43, 22) to (103, 52).
  if (flags == 1 && index >= 0 && size_t(index) < m_Copied.size()) {
    const RECT& r = m_Copied[size_t(index)];
    // A blank cell has nothing to copy; false tells the caller to skip it.
    if (r.right <= r.left || r.bottom <= r.top) return false;
    *out = {src, x + r.left, y + r.top, r.right - r.left, r.bottom - r.top, cellX + r.left, cellY + r.top};
    return true;
  }
  *out = {src, x, y, m_nCellWidth, m_nCellHeight, cellX, cellY};
  return true;
}

// The half-width cache needs no entries because the byte is the cell number: with 16 columns, 'A'
// (65) is in column 1 of row 4.
bool cGlyphCache::CellCopy(int x, int y, int byte, int flags, cBltCopy* out) const {
  if (m_nColumns <= 0) return false;
  int v = byte & 0xFF;
  return CopyOf(x, y, v, (v % m_nColumns) * m_nCellWidth, (v / m_nColumns) * m_nCellHeight, flags, out);
}

bool cGlyphCache::CharCopy(int x, int y, const cEntry& e, int flags, cBltCopy* out) const {
  return CopyOf(x, y, e.nIndex, e.nX, e.nY, flags, out);
}

// Reads the bounds from the surface's pixels, so it has to run after the glyphs are drawn. Bounds
// left from before a redraw could cut the new glyph.
void cGlyphCache::MeasureCells(int first, int count) {
  if (m_nColumns <= 0 || m_nCapacity <= 0) return;
  // Cells not measured yet are copied whole.
  if (m_Copied.size() != size_t(m_nCapacity))
    m_Copied.assign(size_t(m_nCapacity), RECT{0, 0, m_nCellWidth, m_nCellHeight});
  for (int i = std::max(first, 0); i < first + count && i < m_nCapacity; ++i) {
    int cx = (i % m_nColumns) * m_nCellWidth, cy = (i / m_nColumns) * m_nCellHeight;
    m_Copied[size_t(i)] = CopiedBounds(&m_Surface, cx, cy, m_nCellWidth, m_nCellHeight);
  }
}

void cGlyphCache::Release() {
  DDReleaseSurfaceObjects(&m_Surface);
  m_Entries.clear();
  m_Index.clear();
  m_Copied.clear();
  m_nCount = 0;
}

// ---- cFont ------------------------------------------------------------------------

cFont::~cFont() {
  Release();
  // A restore walks the list: it must never reach a font that is gone.
  g_FontList.remove(this);
}

void cFont::ReleaseCaches() {
  delete m_lpFastFont_Half;
  delete m_lpFastFont_FullAdd;
  m_lpFastFont_Half = nullptr;
  m_lpFastFont_FullAdd = nullptr;
}

// The font stays in g_FontList after this, which is why the restore functions test each pointer
// before using it.
void cFont::Release() {
  SafeRelease(lpFont);
  SafeRelease(m_lpSprite);
  if (m_hFont) gdi::DeleteObject(m_hFont);
  m_hFont = nullptr;
  ReleaseCaches();
  DDReleaseSurfaceObjects(&m_Work);
}

// Can be called again on a live font: the font object is replaced, while a work surface that still
// exists is kept. Cache mode 0 drops the caches and ends there; any other mode makes both and
// fills them.
void cFont::Create(const char* face, int width, int height, int advance, int lineHeight, int colorNumber,
                   DDSURFACEDATA* framePicture, int frameThickness, int frameColorNumber,
                   DDSURFACEDATA* pictureFont, int cacheMode) {
  m_nAdvance = advance;
  m_nLineHeight = lineHeight;
  m_nColorNumber = colorNumber;
  m_szFace = face ? face : "";
  m_nHeight = height;
  // With an unknown colour depth or a number outside 0 to 255, m_dwTextColor keeps its former
  // value.
  if (g_ColorDepth.nBits > 0 && colorNumber >= 0 && colorNumber < 256) {
    const DDPALENTRY& c = g_Palette[colorNumber];
    if (lpDTCon) {
      // Direct3D takes opaque alpha in the top byte, then red, green and blue: 255, 128, 0 becomes
      // 0xFFFF8000.
      m_dwTextColor = 0xFF000000u | DWORD(c.peRed) << 16 | DWORD(c.peGreen) << 8 | c.peBlue;
    } else if (g_ColorDepth.nBits == 16) {
      // The 16-bit palette holds field values: widened to 8 bits here.
      auto wide = [](int v, int mask) { return mask ? DWORD((v * 255 / mask) & 0xFF) : 0u; };
      // The device context wants red in the lowest byte. A field value of 16 under a mask of 31
      // widens to 16 * 255 / 31 = 131.
      m_dwTextColor = wide(c.peRed, g_PixelFormat.nRedMask) | wide(c.peGreen, g_PixelFormat.nGreenMask) << 8 |
                      wide(c.peBlue, g_PixelFormat.nBlueMask) << 16;
    } else {
      m_dwTextColor = gdi::Rgb(c.peRed, c.peGreen, c.peBlue);
    }
  }
  m_lpFramePicture = framePicture;
  m_nFrameThickness = frameThickness;
  m_nFrameColorNumber = frameColorNumber;
  m_lpPictureFont = pictureFont;
  m_bPictureFont = pictureFont ? 1 : 0;
  std::snprintf(m_Work.szSurfaceType, sizeof m_Work.szSurfaceType, "%s", "Font::Work");
  if (lpDTCon) {
    d3dx::FontDesc desc;
    desc.Height = height;
    desc.Width = 0;
    desc.Weight = 400;
    desc.MipLevels = 0;
    desc.Italic = 0;
    desc.CharSet = 128;
    CopyFaceName(desc.FaceName, m_szFace);
    SafeRelease(lpFont);
    SafeRelease(m_lpSprite);
    d3dx::D3DXCreateFontIndirectA(lpDevice, &desc, &lpFont);
    d3dx::D3DXCreateSprite(lpDevice, &m_lpSprite);
    if (!m_Work.lpDT || !m_Work.HasSurface())
      DDCreateSurface(&m_Work, g_ScreenSize.nWidth, g_ScreenSize.nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    m_nID = lpDTCon->nFontCount++;
  } else {
    if (m_hFont) gdi::DeleteObject(m_hFont);
    m_hFont = gdi::CreateFontA(height, width, 0, 0, 400, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0, 0,
                               m_szFace.c_str());
    if (!m_Work.lpDDData || !m_Work.lpDDData->lpSurface) {
      if (!DDCreateSurface(&m_Work, g_ScreenSize.nWidth, g_ScreenSize.nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0,
                           0)) {
        DebugLogPrintfAndClose(g_hWnd, "DDCreateSurface Font::Work");
        return;
      }
    }
    if (lpDDCon) m_nID = lpDDCon->nFontCount++;
  }
  // Once per font, however often it is created again.
  g_FontList.remove(this);
  g_FontList.push_back(this);
  // The same pair is registered by each Create; the device code reaches all listed fonts through
  // it.
  DDSetFontRestoreHooks({&ReleaseFontDeviceObjects, &RestoreFonts});
  m_bCacheOn = cacheMode;
  if (cacheMode == 0) {
    ReleaseCaches();
    return;
  }
  // A cache cell is advance by lineHeight, and the grid size below divides by both, so neither may
  // be 0.
  if (advance == 0 || lineHeight == 0) {
    DebugLogPrintf("※フォントクラスで文字間が未設定！");
    return;
  }
  ReleaseCaches();
  m_lpFastFont_Half = new cGlyphCache;
  // 16 by 16 cells give each byte value its own cell.
  if (!m_lpFastFont_Half->Create(0, advance, lineHeight, 16, 16)) {
    DebugLogPrintfAndClose(g_hWnd, "m_lpFastFont_Half Err");
    return;
  }
  int columns, rows;
  if (lpDTCon) {
    // Cells that fit into 1024 by 1024, with at most 32 each way: a 16-pixel advance gives min(64,
    // 32) = 32 columns, a 40-pixel one 25.
    columns = std::min(1024 / advance, 32);
    rows = std::min(1024 / lineHeight, 32);
  } else {
    // Bounded by the screen because BuildFullCache may render the grid through the screen-sized
    // m_Work. At 640 by 480, 16 by 16 cells give 32 columns and 30 rows.
    columns = std::min(g_ScreenSize.nWidth / advance, 32);
    rows = std::min(g_ScreenSize.nHeight / lineHeight, 30);
  }
  m_lpFastFont_FullAdd = new cGlyphCache;
  if (!m_lpFastFont_FullAdd->Create(1, advance, lineHeight, columns, rows)) {
    DebugLogPrintfAndClose(g_hWnd, "m_lpFastFont_FullAdd Err");
    return;
  }
  // The builders draw through Draw itself, so the font, the colour and the work surface must be
  // ready by now.
  BuildHalfCache(false);
  BuildFullCache(false);
}

// An advance of 0 marks a font spaced by its real glyph widths; any other advance puts each
// character in a fixed cell.
void cFont::Measure(const char* text, int* width, int* height, gdi::Dc* dc) const {
  if (m_nAdvance != 0)
    BitmapTextExtent(text, width, height);
  else
    GetTextExtent(dc, text, width, height);
}

void cFont::BitmapTextExtent(const char* text, int* width, int* height) const {
  text::Extent e = text::GridTextExtent(text, m_nAdvance, m_nLineHeight);
  if (width) *width = e.width;
  if (height) *height = e.height;
}

void cFont::GetTextExtent(gdi::Dc*, const char* text, int* width, int* height) const {
  // The same glyph run the device context measures with this font selected.
  if (!text) text = "";
  // The width is that of the widest line. The height counts lines, so an empty text is still one
  // line high and a trailing newline adds another.
  int lines = 0, widest = 0;
  for (const char* p = text;; ++p) {
    int n = text::LineLength(p);
    ++lines;
    int cx = gdi::MeasureGlyphRun(m_szFace, m_nHeight < 0 ? -m_nHeight : m_nHeight, p, n);
    if (cx > widest) widest = cx;
    p += n;
    if (*p != '\n') break;
  }
  if (width) *width = widest;
  if (height) *height = lines * m_nLineHeight;
}

// Returns 0 when a scene opened here cannot begin, and 1 otherwise, also for a null surface or
// text. noPictureFont turns the picture letters off for this call, so 'a' to 'z' come from the
// font.
int cFont::Draw(DDSURFACEDATA* dst, int x, int y, const char* text, int noPictureFont) {
  if (!dst || !text) return 1;
  int pictureFont = noPictureFont ? 0 : m_bPictureFont;
  bool caches = CachesUsable();
  if (lpDTCon) {
    // Glyphs are partly drawn at once: what a caller's open batch holds
    // comes first, or the text would end up under it.
    FlushSpriteBatch();
    ResolveSurfaceAlias(dst);
    RedirectBackBuffer(dst);
    if (!dst) return 1;
    // A render target takes the text directly. Without caches, the target and the sprite are set
    // once here for the whole text; with caches, RenderChar sets them for each glyph it has to
    // render.
    if (dst->lpDT && dst->lpDT->bRenderTarget && dst->lpDT->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
      if (!caches) {
        if (!DDBeginScene()) return 0;
        DDSetRenderTarget(dst);
        if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
      }
      RenderText(dst, nullptr, x, y, dst, x, y, text, pictureFont);
      if (!caches && m_lpSprite) m_lpSprite->End();
      DrawPictureFont(dst, x, y, text, pictureFont);
      if (!caches) DDRestoreRenderTarget();
      return 1;
    }
    if (caches && !WorkNeeded(text)) {
      // Every glyph comes from the caches straight to the destination.
      RenderText(&m_Work, nullptr, 0, 0, dst, x, y, text, pictureFont);
      DrawPictureFont(dst, x, y, text, pictureFont);
      return 1;
    }
    int w = 0, h = 0;
    Measure(text, &w, &h, nullptr);
    // Just the measured rectangle is cleared, and the same w by h is copied below; older text
    // elsewhere in m_Work is never seen.
    ClearToTransparent(&m_Work, w, h);
    if (!caches) {
      if (!DDBeginScene()) return 0;
      DDSetRenderTarget(&m_Work);
      if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
    }
    // One pass serves two destinations: cached glyphs go straight to dst at x, y, while glyphs
    // without a cell are rendered into m_Work at 0, 0 and arrive with the keyed copy.
    RenderText(&m_Work, nullptr, 0, 0, dst, x, y, text, pictureFont);
    if (!caches && m_lpSprite) m_lpSprite->End();
    // Here the picture letters go into m_Work and travel with the copy; the DirectDraw path below
    // adds them to dst afterwards.
    DrawPictureFont(&m_Work, 0, 0, text, pictureFont);
    if (!caches) DDRestoreRenderTarget();
    DDBlt(dst, x, y, w, h, &m_Work, 0, 0, 1);
    return 1;
  }
  if (caches && !WorkNeeded(text)) {
    // Nothing is rendered into the work surface: clearing and copying it
    // would cost more than the glyphs.
    RenderText(&m_Work, nullptr, 0, 0, dst, x, y, text, pictureFont);
    DrawPictureFont(dst, x, y, text, pictureFont);
    return 1;
  }
  // DrawOntoSurface refuses before it has drawn any text on dst, so falling through to the work
  // surface does not draw twice.
  if (!caches && DrawOntoSurface(dst, x, y, text, pictureFont)) {
    DrawPictureFont(dst, x, y, text, pictureFont);
    return 1;
  }
  int w = 0, h = 0;
  {
    // Fixed cells need no context to be measured, hence the null surface. The block releases a
    // context before m_Work is cleared and opened again.
    SurfaceDc measure(m_nAdvance ? nullptr : &m_Work, m_hFont, m_dwTextColor);
    Measure(text, &w, &h, measure.dc());
  }
  ClearToTransparent(&m_Work, w, h);
  {
    // The context is released at the end of this block, before DDBlt reads m_Work.
    SurfaceDc dc(&m_Work, m_hFont, m_dwTextColor);
    RenderText(&m_Work, dc.dc(), 0, 0, dst, x, y, text, pictureFont);
  }
  DDBlt(dst, x, y, w, h, &m_Work, 0, 0, 1);
  DrawPictureFont(dst, x, y, text, pictureFont);
  return 1;
}

bool cFont::DrawOntoSurface(DDSURFACEDATA* dst, int x, int y, const char* text, int pictureFont) {
  // Glyphs in one colour land where the keyed copy would put them, when the
  // cleared work is keyed out and the text colour is not; 8-bit text is
  // matched against the palette, so it keeps the work surface.
  if (!s_bStraightDraws || (g_ColorDepth.nBits != 16 && g_ColorDepth.nBits != 32)) return false;
  if (!m_Work.lpDDData || !m_Work.lpDDData->lpSurface || !dst->lpDDData || !dst->lpDDData->lpSurface)
    return false;
  dd::Surface* work = m_Work.lpDDData->lpSurface;
  dd::Surface* target = dst->lpDDData->lpSurface;
  if (work == target || work->IsLost() == dd::DDERR_SURFACELOST) return false;
  const PixelSurface& wp = work->pixels();
  // The key and the text colour are compared as raw pixel values, which works only if both
  // surfaces share a format.
  if (wp.format() != target->pixels().format() || (wp.bytes() != 2 && wp.bytes() != 4)) return false;
  dd::ColorKey key;
  if (Failed(work->GetColorKey(dd::DDCKEY_SRCBLT, &key))) return false;
  const uint32_t max = wp.bytes() == 4 ? 0xFFFFFFFFu : 0xFFFFu;
  const uint32_t lo = key.dwColorSpaceLowValue, hi = std::max(key.dwColorSpaceHighValue, lo);
  if (lo > max) return false;
  const uint32_t span = std::min(hi, max) - lo;
  // One unsigned comparison tests both ends of the key range. With lo 10 and span 5, 12 gives 2
  // and is keyed out; 9 wraps round to a huge value and is not.
  auto keyedOut = [&](uint32_t v) { return ((v - lo) & max) <= span; };
  // The value a cleared work pixel has, however the transparent colour is set.
  ClearToTransparent(&m_Work, 1, 1);
  // If cleared pixels were not keyed out, the copy would also paint the background, and drawing
  // directly would look different.
  if (!keyedOut(wp.Get(0, 0))) return false;
  int w = 0, h = 0;
  Measure(text, &w, &h, nullptr);
  SurfaceDc dc(dst, m_hFont, m_dwTextColor);
  // Text in a keyed-out colour would be missing from the copy but visible when drawn directly, so
  // this case goes through the work surface too.
  if (!dc.dc() || keyedOut(dc.dc()->ToTarget(m_dwTextColor))) return false;
  // What the copy of the measured work rectangle would reach.
  if (w <= 0 || h <= 0) return true;
  dc.dc()->SetTextClip(Rect{x, y, x + std::min(w, wp.width()), y + std::min(h, wp.height())});
  RenderText(dst, dc.dc(), x, y, dst, x, y, text, pictureFont);
  return true;
}

bool cFont::WorkNeeded(const char* text) const {
  // With caches, only full-width characters the full cache has no room for
  // are rendered (into the work surface); a character counted twice only
  // errs towards using it.
  if (m_nAdvance == 0 || !CachesUsable()) return true;
  // Each character not found uses up one free cell, as it will in RenderText. With 2 cells free,
  // the third such character makes the answer true.
  int room = m_lpFastFont_FullAdd->m_nCapacity - m_lpFastFont_FullAdd->m_nCount;
  for (const char* p = text; *p;) {
    if (!IsPair(p)) {
      ++p;
      continue;
    }
    if (std::memcmp(p, kFullWidthSpace, 2) != 0 && !m_lpFastFont_FullAdd->Find(p) && --room < 0) return true;
    p += 2;
  }
  return false;
}

// target, dc, tx and ty say where glyphs rendered now go; cacheDst, cx and cy say where cached
// ones are copied. Both share the pen position px, py, so a text mixed from the two stays aligned.
void cFont::RenderText(DDSURFACEDATA* target, gdi::Dc* dc, int tx, int ty, DDSURFACEDATA* cacheDst, int cx,
                       int cy, const char* text, int pictureFont) {
  if (m_nAdvance == 0) {
    for (const char* p = text;; ++p) {
      int n = text::LineLength(p);
      if (lpDTCon) {
        // An empty rectangle is enough: it gives the corner, and DT_NOCLIP lets the text run
        // beyond it.
        RECT r{tx, ty, tx, ty};
        if (lpFont) lpFont->DrawTextA(m_lpSprite, p, n, &r, d3dx::DT_NOCLIP, m_dwTextColor);
      } else if (dc) {
        gdi::TextOutA(dc, tx, ty, p, n);
      }
      ty += m_nLineHeight;
      p += n;
      if (*p != '\n') break;
    }
    return;
  }
  bool caches = CachesUsable() && cacheDst;
  bool pictureLetters = pictureFont && m_lpPictureFont && m_lpPictureFont->HasSurface();
  BatchScope batch(1);
  // Cells never overlap: each cache drawn as one run instead of a run per
  // change between half- and full-width characters.
  if (caches && batch.own()) {
    SetBatchLayer(&m_lpFastFont_Half->m_Surface);
    SetBatchLayer(&m_lpFastFont_FullAdd->m_Surface);
  }
  // Cached glyphs are handed over a text at a time, in their order; what
  // draws at once (glyphs rendered without the caches) comes after those
  // before it.
  std::vector<cBltCopy>& pending = m_Pending;
  // The list is a member, so its storage is reused from one text to the next.
  pending.clear();
  auto handOver = [&] {
    if (pending.empty()) return;
    DDBltCopies(cacheDst, pending.data(), pending.size(), 1);
    pending.clear();
  };
  auto copy = [&](bool made, const cBltCopy& c) {
    if (!made) return;
    if (s_bLineCopies)
      pending.push_back(c);
    else
      DDBlt(cacheDst, c.x, c.y, c.w, c.h, c.src, c.sx, c.sy, 1);
  };
  cBltCopy c;
  int px = 0, py = 0;
  for (const char* p = text; *p;) {
    // Pairs are tested first because the second byte of a Shift-JIS character can have the value
    // of an ASCII letter and would otherwise be drawn as one.
    if (IsPair(p)) {
      if (std::memcmp(p, kFullWidthSpace, 2) != 0) {
        if (!caches) {
          RenderChar(target, dc, tx + px, ty + py, p, 2);
        } else if (const cGlyphCache::cEntry* e = m_lpFastFont_FullAdd->Find(p)) {
          // copy takes c by reference, so it sees what CharCopy has just filled in, whatever order
          // the arguments are evaluated in.
          copy(m_lpFastFont_FullAdd->CharCopy(cx + px, cy + py, *e, 1, &c), c);
        } else {
          handOver();
          // With the cache full, the glyph goes to target. Draw has that surface ready, because
          // WorkNeeded counted the free cells in the same way.
          if (!m_lpFastFont_FullAdd->Add(p)) {
            RenderChar(target, dc, tx + px, ty + py, p, 2);
          } else {
            const cGlyphCache::cEntry& added = m_lpFastFont_FullAdd->m_Entries.back();
            RenderIntoFullCache(p, added);
            // BuildFullCache measured this cell while it was still empty. Without new bounds,
            // CharCopy would go by the old ones and could skip the glyph.
            m_lpFastFont_FullAdd->MeasureCells(added.nIndex, 1);
            // Not found before, so the added entry is the character's first.
            copy(m_lpFastFont_FullAdd->CharCopy(cx + px, cy + py, added, 1, &c), c);
          }
        }
      }
      px += m_nAdvance;
      p += 2;
      continue;
    }
    char b = *p++;
    if (b == ' ') {
      px += m_nAdvance;
    } else if (pictureLetters && b >= 'a' && b <= 'z') {
      px += m_nAdvance;  // the picture-font pass fills the cell
    } else if (b == '\n') {
      py += m_nLineHeight;
      px = 0;
    } else if (caches) {
      copy(m_lpFastFont_Half->CellCopy(cx + px, cy + py, uint8_t(b), 1, &c), c);
      px += m_nAdvance;
    } else {
      RenderChar(target, dc, tx + px, ty + py, p - 1, 1);
      px += m_nAdvance;
    }
  }
  // Sends the copies gathered since the last immediate drawing; without this they would be lost at
  // the next clear.
  handOver();
}

// Draws one character into the cell Add reserved for it. The caller measures the cell afterwards.
void cFont::RenderIntoFullCache(const char* ch, const cGlyphCache::cEntry& entry) {
  DDSURFACEDATA* cache = &m_lpFastFont_FullAdd->m_Surface;
  if (lpDTCon) {
    if (!DDBeginScene()) return;
    DDSetRenderTarget(cache);
    if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
    RECT r{entry.nX, entry.nY, entry.nX, entry.nY};
    if (lpFont) lpFont->DrawTextA(m_lpSprite, ch, 2, &r, d3dx::DT_NOCLIP, m_dwTextColor);
    if (m_lpSprite) m_lpSprite->End();
    DDRestoreRenderTarget();
    return;
  }
  bool eight = g_ColorDepth.nBits == 8;
  // The device context matches the text colour against the display
  // palette: the colour's own entry holds it exactly while the glyph is made.
  if (eight && m_nColorNumber >= 0 && m_nColorNumber < 256)
    SetDisplayEntry(m_nColorNumber, g_Palette[m_nColorNumber]);
  {
    SurfaceDc dc(cache, m_hFont, m_dwTextColor);
    // No target is needed, since on this back end RenderChar draws through the context alone.
    RenderChar(nullptr, dc.dc(), entry.nX, entry.nY, ch, 2);
  }
  // The entry is written again from g_PaletteSaved once the context is gone, so the change lasts
  // only while the glyph is made.
  if (eight && m_nColorNumber >= 0 && m_nColorNumber < 256)
    SetDisplayEntry(m_nColorNumber, g_PaletteSaved[m_nColorNumber]);
}

// Places one character of count bytes within the cell at x, y and draws it, through the context or
// the Direct3D font.
void cFont::RenderChar(DDSURFACEDATA* target, gdi::Dc* dc, int x, int y, const char* bytes, int count) {
  int gx = x, gy = y;
  if (m_bCentreGlyphs) {
    int w = 0, h = 0;
    if (lpDTCon) {
      // The length passed below is -1, so the glyph needs its own terminated copy; bytes usually
      // points into a longer text.
      char glyph[3] = {bytes[0], count > 1 ? bytes[1] : char(0), 0};
      RECT r{0, 0, 0, 0};
      if (lpFont) lpFont->DrawTextA(nullptr, glyph, -1, &r, d3dx::DT_CALCRECT, m_dwTextColor);
      w = r.right - r.left, h = r.bottom - r.top;
    } else if (dc) {
      gdi::Size s;
      gdi::GetTextExtentPoint32A(dc, bytes, count, &s);
      w = s.cx, h = s.cy;
    }
    // A glyph 10 wide in a cell 16 wide starts at x + 8 - 5 = x + 3; the height works the same
    // way.
    gx = x + (m_nAdvance >> 1) - (w >> 1);
    gy = y + (m_nLineHeight >> 1) - (h >> 1);
  } else if (count == 1) {
    // Uncentred single-byte glyphs get a small offset: 2 right and 0 down in a 16 by 16 cell, 4
    // right and 1 down in a 32 by 32 one. Double-byte glyphs stay at the corner.
    gx = x + (m_nAdvance >> 3);
    gy = y + (m_nLineHeight >> 4) - 1;
  }
  if (!lpDTCon) {
    if (dc) gdi::TextOutA(dc, gx, gy, bytes, count);
    return;
  }
  bool caches = CachesUsable();
  // With caches on, Draw has neither set the render target nor begun the sprite, so it is done
  // here for each glyph. Without them, Draw has done both for the whole text, and the sprite must
  // not be begun twice.
  if (caches) {
    if (!DDBeginScene()) return;
    DDSetRenderTarget(target);
    if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
  }
  RECT r{gx, gy, gx, gy};
  if (lpFont) lpFont->DrawTextA(m_lpSprite, bytes, count, &r, d3dx::DT_NOCLIP, m_dwTextColor);
  if (caches) {
    if (m_lpSprite) m_lpSprite->End();
    DDRestoreRenderTarget();
  }
}

// A second pass over the text that fills the cells RenderText left empty for 'a' to 'z'. Both
// walks must advance alike, or the letters land in the wrong cells.
void cFont::DrawPictureFont(DDSURFACEDATA* dst, int x, int y, const char* text, int pictureFont) {
  if (!pictureFont || !m_lpPictureFont || !m_lpPictureFont->HasSurface() || m_nAdvance == 0) return;
  BatchScope batch(0);
  int px = 0, py = 0;
  for (const char* p = text; *p;) {
    if (IsPair(p)) {
      px += m_nAdvance;
      p += 2;
      continue;
    }
    char b = *p++;
    if (b >= 'a' && b <= 'z') {
      // The letters stand in one row of the picture, an advance apart: with an advance of 16, 'c'
      // is taken from x 32.
      DDBlt(dst, x + px, y + py, m_nAdvance, m_nLineHeight, m_lpPictureFont, m_nAdvance * (b - 'a'), 0, 1);
      px += m_nAdvance;
    } else if (b == '\n') {
      px = 0;
      py += m_nLineHeight;
    } else {
      px += m_nAdvance;
    }
  }
}

// Accepts a null font, for which it returns 0; otherwise the result is Draw's.
int cFont::Printf(cFont* font, DDSURFACEDATA* dst, int x, int y, const char* format, ...) {
  if (!font) return 0;
  va_list ap;
  va_start(ap, format);
  std::string s = text::FormatText(format, ap);
  va_end(ap);
  return font->Draw(dst, x, y, s.c_str(), 0);
}

void cFont::DrawFrame(DDSURFACEDATA* dst, int x, int y, int width, int height) {
  if (m_lpFramePicture) {
    x = text::CentredCoordinate(x, m_lpFramePicture->nWidth, width);
    y = text::CentredCoordinate(y, m_lpFramePicture->nHeight, height);
  }
  DDBltWithFrame(dst, x, y, width, height, m_lpFramePicture, m_nFrameThickness, m_nFrameColorNumber);
}

void cFont::DrawInBox(DDSURFACEDATA* dst, int x, int y, int width, int height, const char* text, int margin) {
  if (!text) text = "";
  // A size of 0 is worked out from the measured text and the margin. This comes before the
  // centring below, which needs the final size.
  if (width == 0 || height == 0) {
    int tw = 0, th = 0;
    Measure(text, &tw, &th, nullptr);
    text::BoxSize box = text::InBoxSize(width, height, margin, {tw, th});
    width = box.width, height = box.height;
  }
  if (m_lpFramePicture) {
    x = text::CentredCoordinate(x, m_lpFramePicture->nWidth, width);
    y = text::CentredCoordinate(y, m_lpFramePicture->nHeight, height);
  }
  DDBltWithFrame(dst, x, y, width, height, m_lpFramePicture, m_nFrameThickness, m_nFrameColorNumber);
  // The margin moves the text to the right only; its top stays at the top of the box.
  Draw(dst, x + margin, y, text, 0);
}

void cFont::PrintfInBox(cFont* font, DDSURFACEDATA* dst, int x, int y, int width, int height,
                        const char* format, ...) {
  if (!font) return;
  va_list ap;
  va_start(ap, format);
  std::string s = text::FormatText(format, ap);
  va_end(ap);
  font->DrawInBox(dst, x, y, width, height, s.c_str(), 0);
}

// Used to fill the caches, so it must not read from them: caching and picture letters are switched
// off for the call and put back after it.
void cFont::DrawUncached(DDSURFACEDATA* dst, const std::string& text) {
  int pictureFont = m_bPictureFont, caches = m_bCacheOn;
  m_bPictureFont = 0, m_bCacheOn = 0;
  Draw(dst, 0, 0, text.c_str(), 0);
  m_bPictureFont = pictureFont, m_bCacheOn = caches;
}

void cFont::BuildHalfCache(bool) {
  if (!m_lpFastFont_Half) return;
  std::string text;
  text += '\n';  // bytes 0..15 are not drawn
  // Row 0 cannot be written as text: it holds the terminating 0 and the newline itself.
  for (int r = 1; r < 16; ++r) {
    for (int k = 0; k < 16; ++k) text += char(r * 16 + k);
    text += '\n';
  }
  DDSURFACEDATA* sd = &m_lpFastFont_Half->m_Surface;
  ClearToTransparent(sd, sd->nWidth, sd->nHeight);
  DrawUncached(sd, text);
  m_lpFastFont_Half->MeasureCells(0, m_lpFastFont_Half->m_nCapacity);
}

// On a restore the entries keep their cells and just the glyphs are drawn again, including
// characters added while drawing. Otherwise the entries are made from g_FullCacheCharacters until
// the cache is full.
void cFont::BuildFullCache(bool restoring) {
  cGlyphCache* cache = m_lpFastFont_FullAdd;
  if (!cache) return;
  std::vector<std::string> chars;
  if (restoring) {
    for (const cGlyphCache::cEntry& e : cache->m_Entries) chars.emplace_back(e.szChar, 2);
  } else {
    for (const char* p = g_FullCacheCharacters; p[0] && p[1]; p += 2) {
      if (!cache->Add(p)) break;
      chars.emplace_back(p, 2);
    }
  }
  std::string layout;
  int n = 0;
  for (const std::string& c : chars) {
    if (n >= cache->m_nCapacity) break;
    // Breaking the line after m_nColumns characters puts each one in the cell Add gave it: with 32
    // columns, character 32, counted from 0, starts the second row.
    if (n > 0 && n % cache->m_nColumns == 0) layout += '\n';
    layout += c;
    ++n;
  }
  DDSURFACEDATA* sd = &cache->m_Surface;
  ClearToTransparent(sd, sd->nWidth, sd->nHeight);
  DrawUncached(sd, layout);
  cache->MeasureCells(0, cache->m_nCapacity);
}

// Tells the Direct3D font and sprite of each listed font that the device is lost. The objects
// themselves are kept, and a failure is logged without stopping the walk.
void ReleaseFontDeviceObjects() {
  int i = 0;
  for (cFont* f : g_FontList) {
    DebugLogPrintf("Font i = %d", i++);
    if (f->lpFont) {
      HRESULT hr = f->lpFont->OnLostDevice();
      if (Failed(hr)) DebugLogPrintf("lpFont->OnLostDevice hr = %d", int(hr));
    }
    if (f->m_lpSprite) {
      HRESULT hr = f->m_lpSprite->OnLostDevice();
      if (Failed(hr)) DebugLogPrintf("lpFont->OnLostDevice hr = %d", int(hr));
    }
  }
}

void RestoreFonts() {
  for (cFont* f : g_FontList) f->Restore();
}

// On Direct3D, only caches marked bLost are redrawn and the mark is cleared. On DirectDraw, each
// cache that has a surface is redrawn, lost or not.
void cFont::Restore() {
  if (lpDTCon) {
    for (cGlyphCache* c : {m_lpFastFont_Half, m_lpFastFont_FullAdd}) {
      if (!c || !c->m_Surface.bLost) continue;
      if (c == m_lpFastFont_Half)
        BuildHalfCache(true);
      else
        BuildFullCache(true);
      c->m_Surface.bLost = 0;
    }
    return;
  }
  // The work surface comes first because the builders below may render through it. Its content
  // needs no redrawing, since Draw clears the part it uses.
  if (m_Work.lpDDData && m_Work.lpDDData->lpSurface &&
      m_Work.lpDDData->lpSurface->IsLost() == dd::DDERR_SURFACELOST)
    m_Work.lpDDData->lpSurface->Restore();
  for (cGlyphCache* c : {m_lpFastFont_Half, m_lpFastFont_FullAdd}) {
    if (!c || !c->m_Surface.lpDDData || !c->m_Surface.lpDDData->lpSurface) continue;
    dd::Surface* s = c->m_Surface.lpDDData->lpSurface;
    // Restore brings back the surface's memory but not its pixels, so the glyphs are drawn again
    // below.
    if (s->IsLost() == dd::DDERR_SURFACELOST) s->Restore();
    if (c == m_lpFastFont_Half)
      BuildHalfCache(true);
    else
      BuildFullCache(true);
  }
}

// ---- creation helpers --------------------------------------------------------------

void PrepareFontTable(cFontEntry* table, int count, const char* face, int cacheSetting) {
  if (!face) face = "";
  // At most 255 bytes, never ending inside a double-byte character.
  size_t n = 0, len = std::strlen(face);
  while (n < len) {
    size_t step = IsPair(face + n) ? 2 : 1;
    if (n + step > 255) break;
    n += step;
  }
  for (int i = 0; i < count; ++i) {
    std::memcpy(table[i].szFaceName, face, n);
    table[i].szFaceName[n] = 0;
    // A mode of 2 takes the caller's setting; 0 and other modes in the table stay as they are. The
    // replacement is stored, so a later call finds the resolved mode.
    if (table[i].nCacheMode == 2) table[i].nCacheMode = cacheSetting;
  }
}

// Returns true whatever happens: Create has no result and logs its own failures.
bool CreateFonts(cFont* fonts, const cFontEntry* table, int count) {
  for (int i = 0; i < count; ++i) {
    const cFontEntry& e = table[i];
    auto surface = [](int index) -> DDSURFACEDATA* {
      // An index outside the picture table means the font has no such picture.
      return index >= 0 && index < kPictureCount ? &g_Surfaces[index] : nullptr;
    };
    fonts[i].Create(e.szFaceName, e.nWidth, e.nHeight, e.nAdvance, e.nLineHeight, e.nColorNumber,
                    surface(e.nFramePicture), e.nFrameThickness, e.nFrameColorNumber, surface(e.nPictureFont),
                    e.nCacheMode);
  }
  return true;
}

// Walks surfaces, entries, fonts and table in step, so each needs count elements, and the fonts
// must have been created. A surface that cannot be made is skipped, and the result is still true.
bool CreateNumberSurfaces(DDSURFACEDATA* surfaces, const cPictureEntry* entries, int count, cFont* fonts,
                          const cFontEntry* table) {
  for (int i = 0; i < count; ++i) {
    const cPictureEntry& pe = entries[i];
    // Ten cells side by side, one for each digit: with an advance of 16, digit 7 starts at x 112.
    if (!DDCreateSurface(&surfaces[i], table[i].nAdvance * 10, table[i].nLineHeight, pe.bTransmit,
                         pe.nDDMemory, pe.nD3DMemoryType, pe.bAlias, 0))
      continue;
    DrawDigitsToSurface(&surfaces[i], &fonts[i]);
  }
  return true;
}

int LineLength(const char* text) { return text::LineLength(text); }

// Clears the surface to colour 0 before drawing, so digits from an earlier call do not show
// through.
void DrawDigitsToSurface(DDSURFACEDATA* surface, cFont* font) {
  if (!surface || !font) return;
  DDFillRect(surface, 0, 0, surface->nWidth, surface->nHeight, 0);
  font->Draw(surface, 0, 0, "0123456789", 0);
}
