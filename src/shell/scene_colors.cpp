// The palette variants of the 8-bit mode and the per-frame colour animation
// that the scenes' drawing calls.
#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/message_box.h"
#include "core/str_format.h"
#include "platform/gfx/dd_blend_table.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/gfx/soft/ddraw.h"
#include "project/system_data.h"
#include "scene/game_manager.h"
#include "shell/init_game.h"

// Pulse values, directions, colour phase and palette call count that AnimateColors carries from
// one call to the next.
cColorAnimState g_ColorAnim;

namespace {

bool EightBitDirectDraw() { return !lpDTCon && lpDDCon && g_ColorDepth.nBits == 8; }

uint32_t Argb(int r, int g, int b) {
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

}  // namespace

// The array must hold 256 entries, of which 16 to 207 change. Variants below 12 rotate that range
// by n blocks of 16; the others fill it with copies of one block. Reading from a copy is needed
// because the source range is itself overwritten.
void ApplyPaletteVariant(DDPALENTRY* entries, int n) {
  DDPALENTRY old[256];
  std::memcpy(old, entries, sizeof old);
  if (n < 12) {
    // For n = 3, entry 16 takes old entry 64, and entry 207 wraps round to old entry 63.
    for (int k = 0; k < 192; ++k) entries[16 + k] = old[16 + (k + 16 * n) % 192];
    return;
  }
  // n = 12 picks the block at 16, n = 23 the block at 192.
  const int source = (n - 11) * 16;
  for (int block = 16; block <= 192; block += 16)
    std::memcpy(&entries[block], &old[source], 16 * sizeof(DDPALENTRY));
}

bool LoadStagePalette(int n) {
  if (!EightBitDirectDraw()) return true;
  // A variant outside the 24 would name a missing table or reach past the palette.
  n = std::clamp(n, 0, 23);
  std::string digits, path;
  StrFormat(digits, "%02d", n);
  StrFormat(path, "bmp\\hbt\\hbt%s.dat", digits.c_str());
  if (!LoadBlendTable(g_BlendTable, path.c_str())) {
    ErrorBoxPrintf("%s の読み込みに失敗！", path.c_str());
    return false;
  }
  // Loaded again for each variant: ApplyPaletteVariant works in place, so a second variant would
  // otherwise build on the first.
  if (!DDLoadPaletteFromFile(g_Palette, g_PictureTable, g_bWindowed)) {
    DebugLogPrintf("DDLoadPaletteFromFile失敗");
    return false;
  }
  ApplyPaletteVariant(g_Palette, n);
  // AnimateColors rotates this copy, not g_Palette.
  std::memcpy(g_PaletteSaved, g_Palette, sizeof g_PaletteSaved);
  // Entry 255 stays as the device has it.
  DDSetPaletteEntries(0, 255, g_PaletteSaved);
  return true;
}

// A step that would reach a limit is dropped and only the direction flips, so with step 10 and
// limits 0 and 255 the value goes 240, 250, 250, 240. True is returned only on the turn at the
// bottom.
bool PingPong(int& value, int& direction, int step, int low, int high) {
  const int before = value;
  if (direction == 0) {
    value += step;
    if (value >= high) {
      value = before;
      direction = 1;
    }
    return false;
  }
  value -= step;
  if (value <= low) {
    value = before;
    direction = 0;
    return true;
  }
  return false;
}

void AnimateColors() {
  cColorAnimState& st = g_ColorAnim;
  if (lpDTCon) {
    const int s = g_SystemData.m_nColourPulseStep;
    int a[9];
    bool turned = false;
    for (int i = 0; i < 9; ++i) {
      a[i] = st.nValue[i];
      const bool bottom = PingPong(st.nValue[i], st.nDirection[i], s, 0, 255);
      if (i == 8) turned = bottom;
    }
    g_ColorFlashTable[1] = {Argb(a[0], a[0], a[0]), 7};
    g_ColorFlashTable[2] = {Argb(a[1], a[1], a[1]), 10};
    g_ColorFlashTable[3] = {Argb(a[2], 0, 0), 7};
    g_ColorFlashTable[4] = {Argb(0, a[3], 0), 7};
    g_ColorFlashTable[5] = {Argb(0, 0, a[4]), 7};
    g_ColorFlashTable[6] = {Argb(a[5], a[5], 0), 7};
    g_ColorFlashTable[7] = {Argb(a[6], 0, a[6] / 4), 7};
    g_ColorFlashTable[8] = {Argb(a[7] / 4, 0, a[7]), 7};
    static constexpr int kPhaseMask[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    const int* m = kPhaseMask[st.nPhase & 3];
    g_ColorFlashTable[9] = {Argb(a[8] * m[0], a[8] * m[1], a[8] * m[2]), 7};
    // Channel 8 changes hue at its darkest point, in the order red, green, blue, yellow; the new
    // hue shows from the next call.
    if (turned) st.nPhase = (st.nPhase + 1) & 3;
    return;
  }
  if (!g_SystemData.m_bPaletteCycling || !EightBitDirectDraw()) return;
  if (++st.nPaletteCalls < 6) return;
  st.nPaletteCalls = 0;
  // Each group of four moves down one place on every sixth call, so the colours are back where
  // they began after 24 calls.
  for (int group = 208; group < 240; group += 4) {
    const DDPALENTRY first = g_PaletteSaved[group];
    for (int i = 0; i < 3; ++i) g_PaletteSaved[group + i] = g_PaletteSaved[group + i + 1];
    g_PaletteSaved[group + 3] = first;
  }
  DDSetPaletteEntries(208, 32, &g_PaletteSaved[208]);
}
