// Rendering of the stage drawing and the surfaces it prepares.
#include <algorithm>
#include <cstring>

#include "core/checked.h"
#include "core/log.h"
#include "core/message_box.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_effects.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/dd_surface.h"
#include "platform/gfx/dd_tint.h"
#include "platform/gfx/dd_unpal.h"
#include "platform/text/font.h"
#include "play/block_map.h"
#include "play/display/block_draw_view.h"
#include "play/display/stage_drawing.h"
#include "play/objects/chip_graphic.h"
#include "play/play_field.h"
#include "play/play_pictures.h"
#include "play/stage_step.h"
#include "project/database_set.h"
#include "project/save_data.h"

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kTileLimit = 1000;

void SetName(cPictureEntry& e, const std::string& name) {
  // strncpy writes no terminator when the name fills the buffer, so the last byte is set by hand
  // and a longer name is cut.
  std::strncpy(e.szFileName, name.c_str(), sizeof(e.szFileName) - 1);
  e.szFileName[sizeof(e.szFileName) - 1] = 0;
}

// One picture entry of a dedicated set: transparent colour on, video memory
// and memory type 0 unless the caller says otherwise.
cPictureEntry DedicatedEntry(const std::string& file, int ddMemory, int alias, int mirrorWidth,
                             int optional) {
  cPictureEntry e;
  SetName(e, file);
  e.bTransmit = 1;
  e.nDDMemory = ddMemory;
  // The alias flag stays off without lpDTCon, though BuildSet sets the lpAlias links either way.
  e.bAlias = lpDTCon ? alias : 0;
  e.nMirrorWidth = mirrorWidth;
  e.bOptional = optional;
  return e;
}

// Appends the entries' surfaces, creates them from their files (the last
// first) and links each alias to its source within its entry.
void BuildSet(DDSurfaceVector& surfaces, cPictureVector& pictures, const std::vector<cPictureEntry>& entries,
              int perEntry, const int* aliasSource, const char* failText) {
  // Released while the vector still holds them; then both lists are refilled so that surface n
  // belongs to picture n.
  DDReleaseSurfaceVector(surfaces);
  surfaces.clear();
  pictures.clear();
  for (const cPictureEntry& e : entries) {
    surfaces.emplace_back();
    pictures.push_back(e);
  }
  for (size_t n = surfaces.size(); n-- > 0;) {
    const cPictureEntry& e = pictures[n];
    const int r =
        DDCreateSurfaceFromFile(&surfaces[n], e.szFileName, e.bTransmit, g_ColorDepth.nBits, e.nDDMemory,
                                e.nD3DMemoryType, e.bAlias, e.bPalMap, e.nMirrorWidth, e.nMirrorHeight, 0);
    // A picture that fails to load is logged and the rest of the set goes on, so its place in the
    // numbering is kept.
    if (r != 0) DebugLogPrintf(failText, e.szFileName);
  }
  // The links are made after the vector has stopped growing, because lpAlias points into it and a
  // reallocation would leave the pointers dangling. With 4 surfaces per entry and source 0,
  // surface 6 has remainder 2 and links to 6 - 2 + 0 = 4; a source of -1 makes no link.
  for (size_t n = 0; n < surfaces.size(); ++n) {
    const int source = aliasSource[n % static_cast<size_t>(perEntry)];
    if (source >= 0) surfaces[n].lpAlias = &surfaces[n - n % static_cast<size_t>(perEntry) + source];
  }
}

DWORD TransparentFill() { return 0; }

}  // namespace

void SetBackgroundPictureEntries(const cStageData& stage, cPictureEntry* table) {
  for (int32_t i = 0; i < kBackgroundSlots; ++i) {
    cPictureEntry& e = table[kFirstBackgroundSlot + i];
    // The index is tested before the layer is read, so a stage with fewer layers gets empty names
    // in the remaining slots and no name of an earlier stage stays there.
    const bool picture = i < static_cast<int32_t>(stage.m_Backgrounds.size()) &&
                         stage.m_Backgrounds[static_cast<size_t>(i)].m_nKind == 0;
    SetName(e, picture ? stage.m_Backgrounds[static_cast<size_t>(i)].m_strPicture : std::string());
  }
  if (stage.m_Backgrounds.size() > kBackgroundSlots) {
    static std::atomic<bool> logged{false};
    LogLineOnce(logged, "stage: background layers past the eighth are not drawn");
  }
}

// Spreads 8 by 30 shots of 16 dots over cells of 32 dots, each with an empty border of 8 dots. The
// shot in column 2, row 1 is copied from (32, 16) to (72, 40). The shot pictures must be loaded
// first, as they are the source.
void BuildShotCells() {
  DDSURFACEDATA* cells = &g_Surfaces[kSlotShotCells];
  DDSURFACEDATA* mirror = &g_Surfaces[kSlotShotCellsMirror];
  DDClear(cells, 0);
  DDClear(mirror, 0);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 8; ++c) {
      DDBlt(cells, 8 + 32 * c, 8 + 32 * r, 16, 16, &g_Surfaces[kSlotShot], 16 * c, 16 * r, 1);
      DDBlt(mirror, 8 + 32 * c, 8 + 32 * r, 16, 16, &g_Surfaces[kSlotShotMirror], 16 * c, 16 * r, 1);
    }
  cells->bLost = mirror->bLost = 0;
}

void LoadCharaExcPictures() {
  std::vector<cPictureEntry> entries;
  const auto& db = g_DatabaseSet.CharaExcs();
  // Entry 0 is left out, which is why CharaExcSurfaceIndex takes one off: entry 3 has surfaces 8
  // to 11.
  for (size_t k = 1; k < db.size(); ++k) {
    const int w = db[k].m_nCellMode ? db[k].CellEdge() : 32;
    entries.push_back(DedicatedEntry(db[k].m_sPicture, 0, 0, 0, 0));
    entries.push_back(DedicatedEntry(db[k].m_sPicture, 0, 1, w, 0));
    entries.push_back(DedicatedEntry(db[k].m_sPicture, 1, 1, 0, 0));
    entries.push_back(DedicatedEntry(db[k].m_sPicture, 1, 1, w, 0));
  }
  const int alias[4] = {-1, 0, 0, 0};
  BuildSet(g_CharaExcSurfaces, g_CharaExcPictures, entries, 4, alias, "専用bmp %s 読み込み失敗！");
}

void LoadSwordPictures() {
  std::vector<cPictureEntry> entries;
  for (const auto& sword : g_DatabaseSet.SwordTypes()) {
    entries.push_back(DedicatedEntry(sword.m_sPicture, 0, 0, 0, 0));
    entries.push_back(DedicatedEntry(sword.m_sPicture2, 0, 0, 0, 0));
    entries.push_back(DedicatedEntry(sword.m_sPicture, 1, 1, 0, 0));
    entries.push_back(DedicatedEntry(sword.m_sPicture2, 1, 1, 0, 0));
  }
  // Each sword has two pictures, so the third surface links to the first and the fourth to the
  // second.
  const int alias[4] = {-1, -1, 0, 1};
  BuildSet(g_SwordSurfaces, g_SwordPictures, entries, 4, alias, "ソード %s 読み込み失敗！");
}

void LoadEffectPictures() {
  std::vector<cPictureEntry> entries;
  const auto& db = g_DatabaseSet.Effects();
  // Two surfaces per entry from entry 1 on, so entry 3 starts at surface 4. Both are marked
  // optional.
  for (size_t k = 1; k < db.size(); ++k) {
    entries.push_back(DedicatedEntry(db[k].m_sPicture, 0, 0, 0, 1));
    entries.push_back(DedicatedEntry(db[k].m_sPicture, 1, 1, 0, 1));
  }
  const int alias[2] = {-1, 0};
  BuildSet(g_EffectSurfaces, g_EffectPictures, entries, 2, alias, "エフェクト %s 読み込み失敗！");
}

void ClearPictures() {
  DDReleaseSurfaceList(g_PictureSurfaces);
  g_PictureSurfaces.clear();
  g_PictureEntries.clear();
}

void ClearMessageSurfaces() {
  DDReleaseSurfaceList(Off_Msg);
  Off_Msg.clear();
  g_MsgPictureEntries.clear();
}

void SetupSpotlightSurfaces(const cStageRun& run, DDSURFACEDATA* mask, DDSURFACEDATA* stencil) {
  // The hero's sight as it stands: commands change it during play.
  const cPlayer* hero = run.Hero();
  // Without a hero the radius is 0 and the mask stays a full cover with no hole.
  const int r = hero ? hero->m_nSightDots : 0;
  const int shape = hero ? hero->m_CharaData.m_nViewMode : 0;
  DDReleaseSurface(mask);
  DDReleaseSurface(stencil);
  // The hole sits in the middle with 640 dots left and right of it and 480 above and below, so the
  // mask still covers a 640 by 480 screen when the hole lies at a screen edge. A radius of 100
  // gives 1480 by 1160 with the hole from 640 to 840 across.
  const int w = 1280 + 2 * r, h = 960 + 2 * r;
  if (!DDCreateSurface(mask, w, h, 1, 1, 0, 0, 0)) {
    OutOfMemoryExit();
    return;
  }
  DDClear(mask, 16);
  if (r <= 0) return;
  if (shape != 1 && shape != 2) {
    DDFillRect(mask, w / 2 - r, h / 2 - r, 2 * r, 2 * r, 0);
    return;
  }
  if (!DDCreateSurface(stencil, 2 * r, 2 * r, 1, 1, 0, 0, 0)) {
    OutOfMemoryExit();
    return;
  }
  DDClear(stencil, TransparentFill());
  // The stencil's transparent disc copied without the key cuts the hole.
  DDBltCircle(mask, w / 2, h / 2, r, r, r, 1, stencil, r, r, 0);
}

void DrawBackgrounds(const cStageRun& run, const cStageData& stage, DDSURFACEDATA* dst, int32_t layer) {
  bool anyShown = false;
  for (const auto& bg : stage.m_Backgrounds) anyShown = anyShown || bg.m_bVisible;
  // With no visible layer at all the screen is still filled, so that nothing of an earlier frame
  // stays.
  if (layer == 0 && !anyShown) {
    DDFillRect(dst, 0, 0, kScreenW, kScreenH, 16);
    return;
  }
  bool drawn = false;
  const size_t n = std::min<size_t>(stage.m_Backgrounds.size(), kBackgroundSlots);
  for (size_t i = 0; i < n; ++i) {
    const cBackgroundData& bg = stage.m_Backgrounds[i];
    if (!bg.m_bVisible || bg.m_nLayer != layer) continue;
    if (bg.m_nKind != 0) {
      DDFillRect(dst, 0, 0, kScreenW, kScreenH, static_cast<DWORD>(bg.m_nColour & 0xFF));
      drawn = true;
      continue;
    }
    DDSURFACEDATA* src = &g_Surfaces[kFirstBackgroundSlot + i];
    const int W = src->nWidth, H = src->nHeight;
    // This also keeps the remainders below from dividing by zero.
    if (!src->HasSurface() || W <= 0 || H <= 0) continue;
    const int sx = BackgroundSourceX(bg, run.m_ScrollX.m_dPosition, run.m_ScrollX.m_nMargin);
    const int sy = BackgroundSourceY(bg, run.m_ScrollY.m_dPosition, run.m_ScrollY.m_nMargin);
    // Only the first layer behind everything covers the screen opaquely.
    const int flags = (layer == 0 && !drawn) ? 0 : 1;
    BeginSpriteBatch(0);
    // The remainder of a negative position is negative, so the size is added once. With height 480
    // and position -100 the first row starts at picture row 380 and is 100 dots high; the rows
    // after it start at 0 and are whole.
    int y0 = sy % H;
    if (y0 < 0) y0 += H;
    int x0 = sx % W;
    if (x0 < 0) x0 += W;
    int y = 0;
    for (int row = 0; y < kScreenH && row < kTileLimit; ++row) {
      const int srcY = row == 0 ? y0 : 0;
      const int h = H - srcY;
      int x = 0;
      for (int piece = 0; x < kScreenW && piece < kTileLimit; ++piece) {
        const int srcX = piece == 0 ? x0 : 0;
        const int w = W - srcX;
        DDBlt(dst, x, y, w, h, src, srcX, srcY, flags);
        x += w;
      }
      y += h;
    }
    EndSpriteBatch();
    drawn = true;
  }
  // Takes effect when the visible layers all lie in front, or their pictures have no surface.
  if (layer == 0 && !drawn) DDFillRect(dst, 0, 0, kScreenW, kScreenH, 16);
}

namespace {

bool BlockConditionsHold(const cBlockMap& map, const cMapCell& cell) {
  if (cell.m_Block.m_Conditions.empty()) return true;
  (void)map;
  return CheckBlockConditions(cell);
}

}  // namespace

void DrawBlocks(const cStageRun& run, DDSURFACEDATA* dst, int32_t layer) {
  cBlockMap& map = g_PlayField.BlockMap();
  // Cells are 32 dots wide. At X = 100 the first column is 3 and is drawn at -(100 & 31) = -4. One
  // column and one row beyond the 20 by 15 that fit are needed to fill the screen when the view
  // lies between cells.
  const int X = TruncToInt(run.m_ScrollX.m_dPosition);
  const int Y = TruncToInt(run.m_ScrollY.m_dPosition);
  const int col0 = X >> 5, row0 = Y >> 5;
  // The view's cells that cannot draw in this layer are passed over by a
  // byte each; a conditions test that changes the map leaves the rest of
  // the pass to the cells themselves.
  thread_local cBlockDrawView view;
  view.Cover(map, col0, row0, 21, 16);
  const uint8_t bit = cBlockDrawView::LayerBit(layer);
  BeginSpriteBatch(1);
  SetBatchLayer(&g_Surfaces[kSlotMark]);
  for (int j = 0; j < 16; ++j) {
    const int row = row0 + j;
    if (row < 0 || row >= map.m_nRows) continue;
    for (int k = 0; k < 21; ++k) {
      const int col = col0 + k;
      if (col < 0 || col >= map.m_nColumns) continue;
      // The byte counts as long as the map's generation is still the one the view was made from; a
      // layer without a bit skips this test.
      if (bit && !(view.At(col, row) & bit) && view.Generation() == map.Generation()) continue;
      const size_t index = static_cast<size_t>(map.Index(col, row));
      if (index >= map.Size()) continue;
      const cMapCell& cell = map.Cells()[index];
      const cBlockData& b = cell.m_Block;
      // The plain tests come first, so conditions are tested for blocks that would otherwise be
      // drawn, and a hidden block's test cannot change the map.
      if (b.m_nPictureIndex == 0 || b.m_bFrontLayer != layer || b.m_bHidden) continue;
      if (!BlockConditionsHold(map, cell)) continue;
      DrawBlockChip(b, dst, 32 * k - (X & 31), 32 * j - (Y & 31));
    }
  }
  EndSpriteBatch();
}

void DrawPictures(cStageRun& run, DDSURFACEDATA* dst, int32_t layer, bool bNoAdvance) {
  DrawPictureLayer(run.m_Pictures, g_PictureSurfaces, g_PictureEntries, dst, layer, bNoAdvance);
}

void DrawStatusBar(const cStageRun& run, DDSURFACEDATA* dst) {
  if (!run.m_bShowStatus) return;
  const auto& items = g_SystemData.m_StatusItems;
  const cStatusBarLayout l = LayoutStatusBar(items);
  if (l.nShown == 0) return;
  DDSURFACEDATA* acc = &g_Surfaces[kSlotAccessory];
  cFont* f16 = &g_Fonts[Font16];
  DDBlt(dst, 0, 0, 640, 20, &g_Surfaces[kSlotStatusWindow], 0, 0, 1);
  for (int k = 0; k < 5; ++k) {
    if (!l.bShown[k]) continue;
    const cStatusItemData& it = items[static_cast<size_t>(k)];
    const int x = l.nX[k];
    if (k == 0 || k == 1 || k == 4) {
      const int32_t value = k == 0   ? g_SaveData.m_nTotalScore
                            : k == 1 ? g_SaveData.m_nStageScore
                                     : g_SaveData.m_nLives;
      const std::string text = StatusValueText(k, it, value);
      if (it.m_bIcon) {
        DDBlt(dst, x, 3, 16, 16, acc, 16 * k, 32, 1);
        cFont::Printf(f16, dst, x + 16, 3, "%s", text.c_str());
      } else {
        cFont::Printf(f16, dst, x, 3, "%s", text.c_str());
      }
      continue;
    }
    // The hero's values as they stand; a run without a hero shows empty gauges.
    const cPlayer* hero = run.Hero();
    int32_t value = 0, maximum = 0;
    if (hero) {
      value = k == 2 ? hero->m_nHp : hero->m_nSp;
      maximum = k == 2 ? hero->m_CharaData.m_nHitPoints : hero->m_CharaData.m_nSkillPoints;
    }
    int gx;
    if (it.m_bIcon) {
      DDBlt(dst, x, 3, 16, 16, acc, k == 2 ? 32 : 48, 32, 1);
      gx = x + 16;
    } else {
      cFont::Printf(f16, dst, x, 3, "%s", it.m_strLabel.c_str());
      gx = x + 16 * CountChars(it.m_strLabel.c_str());
    }
    const int gsx = k == 2 ? 0 : 64;
    // The empty gauge is drawn in full, then the filled part over it from another row of the same
    // picture; a low gauge takes row 160 in place of 144.
    DDBlt(dst, gx, 3, 50, 16, acc, gsx, 128, 1);
    const int fill = GaugeFillWidth(value, maximum);
    if (fill > 0) DDBlt(dst, gx, 3, fill, 16, acc, gsx, IsGaugeLow(k, value, maximum) ? 160 : 144, 1);
    if (it.m_bShowValue) cFont::Printf(&g_Fonts[Font10], dst, gx, 6, "%d", value);
  }
}

// The number is drawn with or without sound; bSound matters for the returned warning, which is
// left to the caller to play.
bool DrawTimeLeft(const cStageRun& run, const cStageData& stage, DDSURFACEDATA* dst, bool bSound) {
  if (!stage.m_bTimeLimit) return false;
  DDDrawNumber(dst, 272, 24, 32, 32, &g_Surfaces[kSlotWord], 0, 160, 1, run.m_nTimeLeft, 3, 1);
  return TimeWarningDue(run, stage, bSound);
}

void DrawScreenColor(cStageRun& run, bool bNoAdvance) {
  cScreenColor& c = run.m_ScreenColor;
  if (!c.m_bActive) return;
  if (!lpDTCon) {
    if (g_ColorDepth.nBits != 8) {
      // 16- and 32-bit DirectDraw show no colour change.
      c.m_bActive = 0;
      return;
    }
    // The palette set in the last frame still holds, so a waiting game has nothing to redo here.
    // With lpDTCon the code goes on, since the colour is put onto the back buffer of each frame.
    if (bNoAdvance) return;
  }
  const int32_t level = ScreenColorLevel(c);
  // Kept for Set, which copies it to m_nPrevLevel so that a return starts from what is on the
  // screen.
  c.m_nLevel = level;
  const uint8_t* rgb = c.m_bReturn ? c.m_PrevColour : c.m_Colour;
  if (lpDTCon && lpDTCon->bVirtualBackBuffer) {
    // A screen transition draws into the virtual back buffer: the colour
    // goes over it as a translucent sheet.
    DDSURFACEDATA* sheet = &g_Surfaces[kSlotWork];
    // The sheet is opaque, with red in the highest byte below the alpha: 255, 128, 0 gives
    // 0xFFFF8000.
    DDClearRGB(sheet, 0xFF000000u | DWORD(rgb[0]) << 16 | DWORD(rgb[1]) << 8 | rgb[2]);
    DDBltAlpha(&g_BackBufferSD, 0, 0, kScreenW, kScreenH, sheet, 0, 0, 0, nullptr, level);
  } else if (lpDTCon) {
    DDChangeColorInPlace(&g_BackBufferSD, 0, 0, kScreenW, kScreenH, level, rgb[0], rgb[1], rgb[2]);
  } else if (lpDDPalette) {
    DDPALENTRY blended[256];
    BlendPalette(blended, 0, 255, level, rgb[0], rgb[1], rgb[2], g_Palette);
    DDSetPaletteEntries(0, 256, blended);
  }
  if (bNoAdvance) return;
  // Read before the advance, which sets m_nFrame back to 0 at the end of a flash.
  const bool flashEnd = c.m_bFlash && c.m_nFrame >= c.m_nDuration;
  AdvanceScreenColor(c);
  // The end of each flash puts the unblended palette back.
  if (flashEnd && !lpDTCon && lpDDPalette) DDSetPaletteEntries(0, 256, g_Palette);
}
