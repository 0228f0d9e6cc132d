/*
 * Gives each item its own copy of a definition, places it by map cell and draws it with an
 * optional mark on top. Init fills the copy and the object's box, SetBlockPosition puts that box
 * on the map, and Draw picks the picture from the copy and the shared two-frame animation.
 */
#include "play/objects/item.h"

#include "flows/flow_owner.h"
#include "platform/gfx/dd_blit.h"
#include "play/objects/chip_graphic.h"
#include "play/picture_slots.h"
#include "play/scroll_axis.h"
#include "project/stage_data.h"

namespace {

// Every item shows frames 0 and 1 for 15 ticks each, over and over.
const cAnimFrame kItemFrames[] = {{0, 15, 1}, {1, 15, 1}, {-2, 0, 1}};
const cAnimFrame* const kItemPatterns[] = {kItemFrames, nullptr};

}  // namespace

cItem::cItem() {
  m_Anim.LoadPatterns(kItemPatterns);
  m_Anim.SetPattern(0, true);
}

void cItem::Init(int32_t key, const cItemData& definition, bool held) {
  m_ItemData = definition;
  if (m_ItemData.m_nSize == 0) m_ItemData.m_nSize = 1;
  const int32_t w = g_StageData.m_ItemSize[0];
  const int32_t h = g_StageData.m_ItemSize[1];
  // Centres the box in a 32-dot cell: a width of 24 gives an offset of 16 - 12 = 4.
  Setup(key, 0, 0, 0, m_ItemData.m_nPictureIndex, kItemPatterns, 0, 16 - w / 2, 16 - h / 2, w, h, kCellDots,
        kCellDots, false, 0, 0);
  // Items float and pass through blocks.
  m_bFloating = 1;
  m_nBlockMode = 0;
  m_bScreenLocked = 0;
  m_bHidden = m_ItemData.m_bHidden;
  m_bHeld = held ? 1 : 0;
  if (m_bHeld)
    m_bAppeared = 1;
  else
    SetZoom(Zoom(), 1);
  ExpandLoopCommands(m_ItemData.m_Commands);
}

void cItem::SetBlockPosition(int32_t col, int32_t row) {
  // Starts from the unzoomed offset, so Rescale must follow, and the clamps then act on the
  // rescaled box.
  m_dX = (col + kMapMarginCells) * kCellDots + m_nBaseDrawOffX + 0.5;
  m_dY = (row + kMapMarginCells) * kCellDots + m_nBaseDrawOffY;
  Rescale(Zoom(), 1);
  ClampX(2);
  ClampY(2);
}

void cItem::AdjustYForZoom(int32_t newZoom, int32_t oldZoom) {
  if (newZoom == oldZoom) return;
  // With base height 24 and offset 4, going from zoom 1 to 3 raises the item by 2 * 28 = 56 dots;
  // shrinking lowers it again.
  m_dY -= (newZoom - oldZoom) * (m_nBaseH + m_nBaseDrawOffY);
  ClampY(2);
}

void cItem::Draw(DDSURFACEDATA* target, bool noAdvance) {
  if (m_bHidden) return;
  // Stepped before the target test, so the animation runs on without a surface, while a hidden
  // item's stands still.
  const int32_t frame = noAdvance ? m_Anim.Current() : m_Anim.Step();
  if (!target) return;
  const cItemData& d = m_ItemData;
  // The item sheet has its two frames side by side; other sheets take the
  // definition's row as the first frame.
  const int32_t chipFrame = d.m_nPictureKind == kChipItem ? frame : d.m_nPictureFrame + frame;
  cChipGraphic chip;
  chip.Locate(kChipForItem, d.m_nPictureKind, m_nGraphic, chipFrame, this);
  const int32_t x = m_rcScreen.m_nLeft;
  const int32_t y = m_rcScreen.m_nTop;
  const int32_t zoom = Zoom();
  if (chip.m_pSource) {
    // A cell-mode source is already m_nScale times as large, so it is stretched only when the
    // item's zoom differs.
    const bool scaled = chip.m_nCellMode ? zoom != chip.m_nScale : zoom > 1;
    if (scaled)
      DDBltEx(target, x, y, m_nDrawW, m_nDrawH, chip.m_pSource, chip.m_nSrcX, chip.m_nSrcY,
              m_nBaseDrawW * chip.m_nScale, m_nBaseDrawH * chip.m_nScale, 1);
    else
      DDBlt(target, x, y, m_nDrawW, m_nDrawH, chip.m_pSource, chip.m_nSrcX, chip.m_nSrcY, 1);
  }
  if (d.m_nOverlayDisplay == 1) {
    // Marks lie 15 to a column: number 17 is at x 32, y 64.
    const int32_t n = d.m_nOverlayChip < 0 ? 0 : d.m_nOverlayChip;
    DDSURFACEDATA* mark = g_ChipSurfaces.m_pMark ? g_ChipSurfaces.m_pMark : &g_Surfaces[kSlotMark];
    if (zoom > 1)
      DDBltEx(target, x, y, m_nDrawW, m_nDrawH, mark, (n / 15) * 32, (n % 15) * 32, 32, 32, 1);
    else
      DDBlt(target, x, y, 32, 32, mark, (n / 15) * 32, (n % 15) * 32, 1);
  }
}
