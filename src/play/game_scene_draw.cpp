// The game-play scene's own texts and pictures: banners, menu texts, the
// menu arrow.
#include <string>

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_effects.h"
#include "platform/text/font.h"
#include "play/game_scene.h"
#include "play/stage_run.h"
#include "project/system_data.h"

void DrawSystemText(int32_t n, int32_t x, int32_t y) {
  const std::string& text = g_SystemData.Text(n);
  if (text.empty()) return;
  cFont::Printf(&g_Fonts[Font16], &g_BackBufferSD, x, y, "%s", text.c_str());
}

void DrawWordPicture(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y) {
  DDBlt(&g_BackBufferSD, x, y, w, h, &g_Surfaces[kSlotWord], sx, sy, 1);
}

void DrawWordNumber(int32_t value, int32_t x, int32_t y) {
  DDDrawNumber(&g_BackBufferSD, x, y, 32, 32, &g_Surfaces[kSlotWord], 0, 128, 1, value, 1, 0);
}

void DrawWordBands(int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y, int32_t shift) {
  // A band of 0 is one plain Blt: the banner standing still.
  DDBltRaster(&g_BackBufferSD, x, y, w, h, shift > 0 ? 4 : 0, shift, &g_Surfaces[kSlotWord], sx, sy, 1, 0);
}

void DrawMenuArrow(int32_t x, int32_t y) {
  DDBlt(&g_BackBufferSD, x, y, 16, 16, &g_Surfaces[kSlotAccessory], 64, 0, 1);
}
