/*
 * Finds which surface and which cell hold the picture for a kind, number and frame, and draws
 * small icons and map blocks from it. Locate resets the chip, fills its four candidate surfaces,
 * picks the pair that suits the drawing mode and computes the source position. Callers test
 * m_pSource before blitting, because an unknown kind or an absent own picture leaves it null.
 * SelectChipSurfaces stores its choice in g_ChipSurfaces, so it has to run again when the drawing
 * mode or video stretching changes.
 */
#include "play/objects/chip_graphic.h"

#include "core/checked.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/surface_data.h"
#include "play/objects/game_object.h"
#include "play/picture_slots.h"
#include "play/play_field.h"
#include "project/block_data.h"
#include "project/chara_exc_data.h"
#include "project/database_set.h"

cChipSurfaces g_ChipSurfaces;

namespace {

// The first surface of a pair serves Direct3D with video stretching on.
bool FirstVariant() { return lpDTCon != nullptr && g_PlayField.m_bVideoStretch; }

DDSURFACEDATA* Slot(int32_t slot) { return &g_Surfaces[slot]; }

// The order is fixed: plain and turned, then their copies. Own pictures are stored in the same
// order, so the base of 0 or 2 works for both.
void SetSources(cChipGraphic& chip, int32_t plain, int32_t turned, int32_t plainCopy, int32_t turnedCopy) {
  chip.m_pSources[0] = Slot(plain);
  chip.m_pSources[1] = Slot(turned);
  chip.m_pSources[2] = Slot(plainCopy);
  chip.m_pSources[3] = Slot(turnedCopy);
  const int32_t base = FirstVariant() ? 0 : 2;
  chip.m_pPlain = chip.m_pSources[base];
  chip.m_pTurned = chip.m_pSources[base + 1];
}

// The whole cell must lie inside: on a surface 640 wide, x 608 fits a 32-dot cell and 609 does
// not. A null surface never fits.
bool CellFits(const DDSURFACEDATA* sd, int32_t x, int32_t y, int32_t edge) {
  return sd && x >= 0 && y >= 0 && x + edge <= sd->nWidth && y + edge <= sd->nHeight;
}

// Cells of an own picture: 16 to a row, or fewer of a larger cell size.
void OwnCell(int32_t entry, int32_t frame, int32_t& x, int32_t& y, int32_t& edge) {
  int32_t size = 1;
  const auto& entries = g_DatabaseSet.CharaExcs();
  if (entry >= 0 && static_cast<size_t>(entry) < entries.size()) {
    const cCharaExcData& e = entries[static_cast<size_t>(entry)];
    if (e.m_nCellMode != 0 && e.m_nCellSize > 0) size = e.m_nCellSize;
  }
  // A damaged cell size wider than a row keeps one cell to a row.
  int32_t perRow = 16 / size;
  // A size of 20 would make 16 / 20 = 0 and the division below would fail. With size 2 there are 8
  // cells to a row, so frame 10 lies at 128, 64.
  if (perRow < 1) perRow = 1;
  edge = 32 * size;
  if (frame < 0) frame = 0;
  x = (frame % perRow) * edge;
  y = (frame / perRow) * edge;
}

}  // namespace

void cChipGraphic::Locate(int32_t purpose, int32_t kind, int32_t number, int32_t frame,
                          const cGameObject* object) {
  *this = cChipGraphic{};
  const bool right = object && object->m_bFacingRight;
  const int32_t a = number < 0 ? 0 : number;
  switch (kind) {
    case kChipBlock:
      SetSources(*this, kSlotBlock, kSlotBlock, kSlotBlockCopy, kSlotBlockCopy);
      m_pSource = m_pPlain;
      m_nSrcX = (a / 15) * 32;
      m_nSrcY = (a % 15) * 32;
      break;
    case kChipChara: {
      // Each picture holds 15 characters, one to a row: number 32 is picture 2, row 2. A picture
      // number out of range becomes 0 before it is used to index the slots.
      int32_t k = a / 15;
      if (k >= kCharaPictures) k = 0;
      SetSources(*this, kSlotChara + 2 * k, kSlotChara + 2 * k + 1, kSlotCharaCopy + 2 * k,
                 kSlotCharaCopy + 2 * k + 1);
      m_nSrcY = (a % 15) * 32;
      // An object shows its facing through the sheet; other callers put it in the frame, where 20
      // and up mean the turned sheet, so 23 is its column 3.
      if (purpose == kChipForObject) {
        m_pSource = right ? m_pTurned : m_pPlain;
        m_nSrcX = frame * 32;
      } else if (frame > 19) {
        m_pSource = m_pTurned;
        m_nSrcX = (frame - 20) * 32;
      } else {
        m_pSource = m_pPlain;
        m_nSrcX = frame * 32;
      }
      // The original number is tested again, as k was already reset. A character that cannot be
      // found shows the first cell of the first picture rather than reading outside a surface.
      if (a / 15 >= kCharaPictures || !CellFits(m_pSource, m_nSrcX, m_nSrcY, 32)) {
        SetSources(*this, kSlotChara, kSlotChara + 1, kSlotCharaCopy, kSlotCharaCopy + 1);
        m_pSource = m_pPlain;
        m_nSrcX = m_nSrcY = 0;
      }
      break;
    }
    case kChipItem:
      SetSources(*this, kSlotItem, kSlotItem, kSlotItemCopy, kSlotItemCopy);
      m_pSource = m_pPlain;
      // Each item takes 64 dots across for two frames: number 17 with frame 1 lies at 96, 64.
      // Other purposes stay on the first frame.
      m_nSrcX = (a / 15) * 64 + (purpose == kChipForItem ? frame * 32 : 0);
      m_nSrcY = (a % 15) * 32;
      break;
    case kChipShot:
      SetSources(*this, kSlotShot, kSlotShot + 1, kSlotShotCopy, kSlotShotCopy + 1);
      m_pSource = right ? m_pTurned : m_pPlain;
      m_nSrcX = (a / 30) * 64;
      m_nSrcY = (a % 30) * 32;
      break;
    case kChipOwn: {
      std::vector<DDSURFACEDATA*>* own = g_ChipSurfaces.m_pOwnPictures;
      // Own pictures count from 1 and take four surfaces each, so number 3 uses entries 8 to 11.
      // All four must exist, or the sources stay null.
      const size_t first = a >= 1 ? static_cast<size_t>(4 * (a - 1)) : 0;
      if (own && a >= 1 && first + 3 < own->size()) {
        for (int i = 0; i < 4; ++i) m_pSources[i] = (*own)[first + i];
        const int32_t base = FirstVariant() ? 0 : 2;
        m_pPlain = m_pSources[base];
        m_pTurned = m_pSources[base + 1];
        m_pSource = right ? m_pTurned : m_pPlain;
      }
      OwnCell(a, frame, m_nSrcX, m_nSrcY, m_nCellDots);
      m_nCellMode = m_nCellDots != 32;
      m_nScale = m_nCellDots / 32;
      break;
    }
    default:
      break;
  }
}

void SelectChipSurfaces() {
  const bool first = FirstVariant();
  g_ChipSurfaces.m_pMark = Slot(first ? kSlotMark : kSlotMarkCopy);
  g_ChipSurfaces.m_pWorkA = Slot(first ? kSlotWork : kSlotWorkCopy);
  // Depends on lpDTCon alone; video stretching does not matter for this one.
  g_ChipSurfaces.m_pWorkB = Slot(lpDTCon ? kSlotBigWork : kSlotBigWorkCopy);
}

void DrawChipIcon(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t kind, int32_t number, int32_t frame) {
  if (!target) return;
  const int32_t n = number < 0 ? 0 : number;
  switch (kind) {
    case kChipBlock:
      DDBltEx(target, x, y, 16, 16, Slot(kSlotBlockCopy), (n / 15) * 64, (n % 15) * 32, 32, 32, 1);
      break;
    case kChipChara: {
      cChipGraphic chip;
      // No object is passed, so there is no facing and the turned sheet is reached only by a frame
      // above 19.
      chip.Locate(kChipPlain, kChipChara, n, frame, nullptr);
      if (chip.m_pSource)
        DDBltEx(target, x, y, 16, 16, chip.m_pSource, chip.m_nSrcX, chip.m_nSrcY, 32, 32, 1);
      break;
    }
    case kChipItem:
      // These cells are already 16 dots high and wide, so no stretching is needed.
      DDBlt(target, x, y, 16, 16, Slot(kSlotItemMini), (n / 15) * 32, (n % 15) * 16, 1);
      break;
    case kChipShot:
    case kChipOwn: {
      cChipGraphic chip;
      chip.Locate(kChipPlain, kind, n, frame, nullptr);
      if (chip.m_pSource)
        DDBltEx(target, x, y, 16, 16, chip.m_pSource, chip.m_nSrcX, chip.m_nSrcY, chip.m_nCellDots,
                chip.m_nCellDots, 1);
      break;
    }
    default:
      break;
  }
}

// A cell of any size is scaled to one 32-dot block, so a large own picture does not spill over its
// neighbours.
void DrawBlockChip(const cBlockData& block, DDSURFACEDATA* target, int32_t x, int32_t y) {
  if (!target) return;
  cChipGraphic chip;
  chip.Locate(kChipPlain, block.m_nPictureKind, block.m_nPictureIndex, block.m_nPictureFrame, nullptr);
  if (chip.m_pSource)
    DDBltEx(target, x, y, 32, 32, chip.m_pSource, chip.m_nSrcX, chip.m_nSrcY, chip.m_nCellDots,
            chip.m_nCellDots, 1);
  if (block.m_nOverlayDisplay == 1) {
    const int32_t n = block.m_nOverlayChip < 0 ? 0 : block.m_nOverlayChip;
    // Falls back to the plain slot while SelectChipSurfaces has not yet chosen a mark surface.
    DDSURFACEDATA* mark = g_ChipSurfaces.m_pMark ? g_ChipSurfaces.m_pMark : Slot(kSlotMark);
    DDBlt(target, x, y, 32, 32, mark, (n / 15) * 32, (n % 15) * 32, 1);
  }
}
