// The slots of the picture table that play draws from, in one place. Most
// pictures have a second slot with a system-memory copy (the "Copy" names);
// character picture k lies at 4 + 2k (plain) and 5 + 2k (turned), its copies
// at 22 + 2k and 23 + 2k.
#pragma once
#include <cstdint>

enum : int32_t {
  kSlotBlock = 2,
  kSlotBlockCopy = 3,
  kSlotChara = 4,
  kSlotShot = 20,
  kSlotShotMirror = 21,
  kSlotCharaCopy = 22,
  kSlotShotCopy = 38,
  kSlotItem = 40,
  kSlotItemCopy = 41,
  kSlotItemMini = 42,
  kSlotMark = 43,
  kSlotMarkCopy = 44,
  kSlotStatusWindow = 46,
  kSlotAccessory = 49,  // status-bar icons and gauges, the gauges of characters, the menu arrow
  kSlotWord = 51,       // banners and the digits of the time display
  kFirstBackgroundSlot = 55,
  kSlotShotCells = 63,
  kSlotShotCellsMirror = 64,
  kSlotSpotMask = 65,
  kSlotSpotStencil = 66,
  kSlotWork = 67,  // also the screen colour's sheet
  kSlotWorkCopy = 68,
  kSlotBigWork = 69,
  kSlotBigWorkCopy = 70,
};

// Character pictures 1 to 8.
constexpr int32_t kCharaPictures = 8;
// The picture table has eight background slots (55..62); later layers of a
// stage are neither scrolled nor drawn.
constexpr int32_t kBackgroundSlots = 8;
