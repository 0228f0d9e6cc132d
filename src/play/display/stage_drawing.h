// What the game-play scene draws itself: the shot cells and the dedicated
// pictures made at scene entry, the limited-view mask, the background layers,
// the block layers, the status bar, the time display and the screen colour.
//
// Each routine is split: the advance (counters, offsets, the colour ramp) is
// here and runs without a graphics device; the rendering is in
// stage_drawing_draw.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "play/stage_run.h"
#include "project/stage_data.h"
#include "project/system_data.h"

// ---- scene entry and set-up

// Scene entry: the eight background slots name the stage's picture layers
// (kind 0); every other slot gets an empty name.
void SetBackgroundPictureEntries(const cStageData& stage, cPictureEntry* table);
// Slots 63 and 64 from the shot pictures of slots 20 and 21.
void BuildShotCells();
// The three dedicated picture sets from their databases (surfaces per entry:
// Bmp_CharaExc 4 from entry 1, SwordType 4 from entry 0, Effect 2 from entry 1).
void LoadCharaExcPictures();
void LoadSwordPictures();
void LoadEffectPictures();
// First surface of an entry of each set, as every reader numbers them.
inline int32_t CharaExcSurfaceIndex(int32_t entry) { return 4 * (entry - 1); }
inline int32_t SwordSurfaceIndex(int32_t entry) { return 4 * entry; }
inline int32_t EffectSurfaceIndex(int32_t entry) { return 2 * (entry - 1); }
void ClearPictures();
void ClearMessageSurfaces();
// The limited-view mask for the hero's sight radius and shape.
void SetupSpotlightSurfaces(const cStageRun& run, DDSURFACEDATA* mask, DDSURFACEDATA* stencil);

// ---- advance

// Automatic background offsets, one wrap per frame by the picture's size.
void ScrollBackgrounds(cStageData& stage);
// Wraps one offset into 0..size (size 0: left alone).
double WrapOffset(double offset, double step, int32_t size);
// Source position of a background layer for the view at (X, Y).
int32_t BackgroundSourceX(const cBackgroundData& bg, double scrollX, int32_t marginCells);
int32_t BackgroundSourceY(const cBackgroundData& bg, double scrollY, int32_t marginCells);

// The status bar's layout: the shown items, their widths and x positions.
struct cStatusBarLayout {
  int32_t nShown = 0;
  int32_t nGap = 0;
  bool bShown[5] = {};
  int32_t nWidth[5] = {};
  int32_t nX[5] = {};
};
cStatusBarLayout LayoutStatusBar(const std::vector<cStatusItemData>& items);
// The number text of a score or lives item ("-" for unlimited lives), with
// the label in front when the item shows no icon.
std::string StatusValueText(int32_t item, const cStatusItemData& data, int32_t value);
// Gauge fill in dots of 50 (0 for a maximum of 0 or less).
int32_t GaugeFillWidth(int32_t value, int32_t maximum);

// Time display: whether the warning sound is due this frame.
bool TimeWarningDue(const cStageRun& run, const cStageData& stage, bool bSound);

// Screen colour: the level drawn this frame, and the step after drawing.
int32_t ScreenColorLevel(const cScreenColor& c);
void AdvanceScreenColor(cScreenColor& c);

// ---- rendering (stage_drawing_draw.cpp)

void DrawBackgrounds(const cStageRun& run, const cStageData& stage, DDSURFACEDATA* dst, int32_t layer);
// Block cells of the layer (0 behind the objects, 1 in front) through one
// sorted sprite batch, marks after the blocks.
void DrawBlocks(const cStageRun& run, DDSURFACEDATA* dst, int32_t layer);
// Shown pictures of the layer, counted down and drawn (only counted without
// `dst`); an ended one is erased with its surface.
void DrawPictures(cStageRun& run, DDSURFACEDATA* dst, int32_t layer, bool bNoAdvance);
void DrawStatusBar(const cStageRun& run, DDSURFACEDATA* dst);
// True when the time warning is to sound (sound 13).
bool DrawTimeLeft(const cStageRun& run, const cStageData& stage, DDSURFACEDATA* dst, bool bSound);
// Draws the change at this frame's level, then advances it (not with bNoAdvance).
void DrawScreenColor(cStageRun& run, bool bNoAdvance);
