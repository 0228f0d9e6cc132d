// Cells of the accessory picture (cursors, signs, badges), drawn by the menus
// and by play's result panel and ranking view.
#pragma once

struct DDSURFACEDATA;

// Picture table row of the accessory picture.
constexpr int kPictureAccessory = 49;

// Cells of the accessory picture.
struct cAccessoryCell {
  int x, y, w, h;
};
constexpr cAccessoryCell kCellLargeCursor = {0, 0, 32, 32};  // title, stage select
constexpr cAccessoryCell kCellSmallCursor = {64, 0, 16, 16};
constexpr cAccessoryCell kCellHeldSign = {80, 0, 16, 16};  // the parent row while a sub-menu is open
constexpr cAccessoryCell kCellRankingBadge = {16, 48, 16, 16};

// The cell from the accessory picture at (x, y), keyed.
void DrawAccessoryCell(DDSURFACEDATA* dst, int x, int y, const cAccessoryCell& cell);
