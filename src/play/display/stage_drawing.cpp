/*
 * Works out the numbers the stage is drawn with and draws nothing itself. ScrollBackgrounds moves
 * the offsets kept in the stage's background layers, and BackgroundSourceX and BackgroundSourceY
 * turn them and the view into picture positions. The status bar functions give widths, texts and
 * gauge fills from the values passed in. A screen colour change is started by Set, read by
 * ScreenColorLevel for the frame being drawn and then stepped by AdvanceScreenColor, in that
 * order.
 */
#include "play/display/stage_drawing.h"

#include <algorithm>
#include <cstdlib>

#include "core/str_format.h"
#include "core/timing.h"
#include "play/play_field.h"

namespace {

constexpr int32_t kGaugeWidth = 50;
constexpr int32_t kStatusSpan = 638;
// The most 16-dot cells a label or a number can take: the bar is 640 dots.
// A damaged System.dat may store any count; more cells than the bar never show.
constexpr int32_t kStatusCells = 40;

}  // namespace

// One wrap is made, so the result is in range as long as the step is no larger than size. Offset
// 1, step 3 and size 640 give -2, then 638.
double WrapOffset(double offset, double step, int32_t size) {
  offset -= step;
  if (size <= 0) return offset;
  if (offset < 0)
    offset += size;
  else if (offset >= size)
    offset -= size;
  return offset;
}

void ScrollBackgrounds(cStageData& stage) {
  const size_t n = std::min<size_t>(stage.m_Backgrounds.size(), kBackgroundSlots);
  for (size_t i = 0; i < n; ++i) {
    cBackgroundData& bg = stage.m_Backgrounds[i];
    const DDSURFACEDATA& sd = g_Surfaces[kFirstBackgroundSlot + i];
    if (bg.m_bAutoX) bg.m_dOffsetX = WrapOffset(bg.m_dOffsetX, bg.m_dSpeedX, sd.nWidth);
    if (bg.m_bAutoY) bg.m_dOffsetY = WrapOffset(bg.m_dOffsetY, bg.m_dSpeedY, sd.nHeight);
  }
}

int32_t BackgroundSourceX(const cBackgroundData& bg, double scrollX, int32_t marginCells) {
  if (bg.m_bAutoX) return TruncToInt(bg.m_dOffsetX + scrollX - 32.0 * marginCells);
  // The view is taken to the nearest dot before the factor.
  return TruncToInt((TruncToInt(scrollX + 0.5) - 32.0 * marginCells) * bg.m_dSpeedX);
}

int32_t BackgroundSourceY(const cBackgroundData& bg, double scrollY, int32_t marginCells) {
  if (bg.m_bAutoY) return TruncToInt(bg.m_dOffsetY + scrollY - 32.0 * marginCells);
  return TruncToInt((TruncToInt(scrollY) - 32.0 * marginCells) * bg.m_dSpeedY);
}

cStatusBarLayout LayoutStatusBar(const std::vector<cStatusItemData>& items) {
  cStatusBarLayout l;
  int32_t sum = 0;
  for (int32_t k = 0; k < 5 && k < static_cast<int32_t>(items.size()); ++k) {
    const cStatusItemData& it = items[static_cast<size_t>(k)];
    if (!it.m_bShown) continue;
    l.bShown[k] = true;
    ++l.nShown;
    int32_t w = it.m_bIcon ? 16 : 16 * std::min(CountChars(it.m_strLabel.c_str()), kStatusCells);
    w += (k == 2 || k == 3) ? kGaugeWidth : 16 * std::clamp(it.m_nDigits, 0, kStatusCells);
    l.nWidth[k] = w;
    sum += w;
  }
  if (l.nShown == 0) return l;
  // The rest is shared as equal gaps before, between and after the items: widths 100 and 200 give
  // (638 - 300) / 3 = 112, so x is 112 and 324.
  l.nGap = (kStatusSpan - sum) / (l.nShown + 1);
  int32_t x = l.nGap;
  for (int32_t k = 0; k < 5; ++k) {
    if (!l.bShown[k]) continue;
    l.nX[k] = x;
    x += l.nWidth[k] + l.nGap;
  }
  return l;
}

std::string StatusValueText(int32_t item, const cStatusItemData& data, int32_t value) {
  std::string number = item == 4 && value == kUnlimitedLives ? std::string("-") : std::to_string(value);
  return data.m_bIcon ? number : data.m_strLabel + number;
}

int32_t GaugeFillWidth(int32_t value, int32_t maximum) {
  if (maximum <= 0) return 0;
  // 64-bit: a large value times the width must not wrap.
  int64_t w = static_cast<int64_t>(value) * kGaugeWidth / maximum;
  if (w < 0) w = 0;
  if (w > kGaugeWidth) w = kGaugeWidth;
  return static_cast<int32_t>(w);
}

bool TimeWarningDue(const cStageRun& run, const cStageData& stage, bool bSound) {
  if (!stage.m_bTimeLimit || !bSound) return false;
  if (run.m_nTimeLeft <= 0 || run.m_nTimeLeft > stage.m_nTimeWarning) return false;
  return EveryNth(2, 0) == 1;
}

void cScreenColor::Set(const int32_t p[8]) {
  const bool returning = p[4] != 0;
  if (returning) {
    // A return needs a change to return from: one still active with lpDTCon, any earlier one
    // without it.
    if (lpDTCon && !m_bActive) return;
    if (!lpDTCon && !m_bEverSet) return;
  }
  for (int i = 0; i < 3; ++i) m_PrevColour[i] = m_Colour[i];
  m_nPrevStrength = m_nStrength;
  m_nPrevLevel = m_nLevel;
  for (int i = 0; i < 3; ++i) m_Colour[i] = static_cast<uint8_t>(p[i] & 0xFF);
  m_nStrength = p[3];
  m_bReturn = p[4];
  m_nDuration = p[5] * 6;
  m_bFlash = p[6];
  m_nFlashCount = p[7];
  m_bActive = 1;
  m_nFrame = 0;
  m_nFlashDone = 0;
  if (!returning) {
    m_nLevel = 0;
    m_bEverSet = 1;
  } else {
    // A return keeps the colour and strength in place; m_nPrevLevel holds the level last stored,
    // from which the ramp back to 255 starts.
    for (int i = 0; i < 3; ++i) m_Colour[i] = m_PrevColour[i];
    m_nStrength = m_nPrevStrength;
    m_nLevel = m_nPrevLevel;
  }
}

// 255 stands for no colour and lower levels show more of it. Strength 50 at frame 30 of 60 gives
// 255 - 63.75, cut to 191.
int32_t ScreenColorLevel(const cScreenColor& c) {
  const bool ended = c.m_nFrame >= c.m_nDuration;
  const double t = c.m_nDuration == 0 ? 1.0 : static_cast<double>(c.m_nFrame) / c.m_nDuration;
  if (c.m_bFlash) return ended ? 255 : TruncToInt(255 - c.m_nStrength * 2.55 * t);
  if (c.m_bReturn) {
    if (c.m_nDuration == 0) return 255;
    return TruncToInt(t * (255 - c.m_nPrevLevel) + c.m_nPrevLevel);
  }
  return TruncToInt(255 - c.m_nStrength * 2.55 * (ended ? 1.0 : t));
}

void AdvanceScreenColor(cScreenColor& c) {
  // The end is handled one call after the frame reaches the duration, so the last level is drawn
  // first.
  if (c.m_nFrame < c.m_nDuration) {
    ++c.m_nFrame;
    return;
  }
  if (c.m_bFlash) {
    c.m_nFrame = 0;
    if (++c.m_nFlashDone >= c.m_nFlashCount) c.m_bActive = 0;
  } else if (c.m_bReturn) {
    c.m_bActive = 0;
  } else if (c.m_nStrength == 0) {
    // A lasting change with some strength stays active and goes on being drawn; strength 0 shows
    // nothing, so it ends.
    c.m_bActive = 0;
  }
}
