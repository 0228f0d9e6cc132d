// Drawing of the rankings: one category of a ranking file, and the result
// totals panel of a cleared stage. The records, the file and the number
// texts are project/ranking_data.h.
//
// Each drawing is first laid out as a list of drawing steps (frame, texts,
// accessory cells) and then drawn with the 16-pixel font and the accessory
// picture, so the layout can be checked without a device.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/surface_data.h"
#include "play/display/accessory_cell.h"
#include "project/ranking_data.h"
#include "project/save_data.h"
#include "project/system_data.h"

class cFont;

// What the drawings read of the running program's state; the shell fills it
// from the scene manager and the start-up settings.
struct cRankingEnv {
  int32_t nPlayMode = 0;   // 0 story, 1 stage select, 2 stage file, 3 replay
  int32_t bEnglish = 0;    // "English" of System.ini
  int32_t bFreeStage = 0;  // a stage named on the command line or by "FreeStage"
};

struct cMenuDrawOp {
  enum eKind { kFrame, kText, kCell };
  eKind kind = kText;
  int x = 0, y = 0;
  int w = 0, h = 0;          // frame size
  std::string text;          // Shift-JIS
  int noPictureFont = 0;     // lowercase letters drawn as ordinary characters
  cAccessoryCell cell = {};  // accessory cell, with the transparent colour
};
using cMenuDrawList = std::vector<cMenuDrawOp>;

// Runs the steps: frames and texts with `font`, cells from the accessory
// picture.
void DrawMenuOps(DDSURFACEDATA* dst, cFont* font, const cMenuDrawList& ops);

// Category `category` of the list with its top-left at (x, y): title, the used
// places, the category hint when the play mode ranks several, the badge on
// place `highlight` (-1: none).
cMenuDrawList LayoutRankingList(const cRankingList& list, int x, int y, int category, int highlight,
                                const cRankingEnv& env);
void DrawRankingList(const cRankingList& list, DDSURFACEDATA* dst, int x, int y, int category, int highlight,
                     const cRankingEnv& env);
// The list of `data` whose index is the category (a bad index takes the
// program's checked-access rule).
void DrawRankingCategory(const cRankingData& data, DDSURFACEDATA* dst, int x, int y, int category,
                         int highlight, const cRankingEnv& env);

// The totals of a cleared stage that the stage and the play mode count, with
// a badge per category in which the result earned a place (`places`: one
// place or -1 per category).
cMenuDrawList LayoutResultPanel(const cSaveData& save, const std::vector<int32_t>& stageResultFlags, int x,
                                int y, const std::vector<int32_t>& places, const cRankingEnv& env);
// The live save data's totals for the stage being played.
void DrawResultPanel(DDSURFACEDATA* dst, int x, int y, const std::vector<int32_t>& places,
                     const cRankingEnv& env);
