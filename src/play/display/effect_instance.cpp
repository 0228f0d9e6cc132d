/*
 * Plays effect animations placed on the stage. An instance gets its stage position and drawn size
 * from its constructor or from InitHitEffect, and both finish in SetupAnimation, which loads the
 * frame timings into m_Anim. DrawEffects then walks the list: an instance picks its cell,
 * subtracts the scroll to reach screen coordinates, blits, and returns 1 once its animation is
 * over.
 */
#include "play/display/effect_instance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/checked.h"
#include "core/random.h"
#include "platform/gfx/dd_blit.h"
#include "play/display/stage_drawing.h"
#include "play/objects/game_object.h"
#include "play/play_field.h"
#include "play/play_pictures.h"
#include "play/scroll_axis.h"
#include "project/database_set.h"
#include "project/effect_data.h"

namespace {
// The record size a bad effect number is reported with.
constexpr int kEffectRecordSize = 100;

// The surface of entry n (plain, or its system-memory copy); null when the
// entry has none.
DDSURFACEDATA* EffectSurface(int32_t n, bool copy) {
  // The system-memory copy sits one index after the plain surface. The bounds test follows the
  // sum, so a missing copy also gives null.
  const int32_t index = EffectSurfaceIndex(n) + (copy ? 1 : 0);
  if (n <= 0 || index < 0 || static_cast<size_t>(index) >= g_EffectSurfaces.size()) return nullptr;
  return &g_EffectSurfaces[static_cast<size_t>(index)];
}
}  // namespace

const cEffectData& EffectEntry(int32_t n, bool report) {
  const auto& list = g_DatabaseSet.Effects();
  // Bit 15 is tested apart from the size, so 0x8001 is refused however long the list is.
  if ((n & 0x8000) == 0 && n >= 0 && static_cast<size_t>(n) < list.size())
    return list[static_cast<size_t>(n)];
  if (report) ReportBadIndex('V', n, static_cast<int>(list.size()), kEffectRecordSize);
  // An empty list still yields a valid reference, so callers need no null check.
  return list.empty() ? CheckedFallback<cEffectData>() : list[0];
}

cEffectInstance::cEffectInstance(int32_t number, double x, double y, int32_t width, int32_t height,
                                 int32_t runsWhileWaiting)
    : m_nNumber(number),
      m_dX(x),
      m_dY(y),
      m_nWidth(width),
      m_nHeight(height),
      m_bRunsWhileWaiting(runsWhileWaiting) {
  // The width alone chooses the blit. The unscaled path finds its source column as v * m_nWidth,
  // which is right because the drawn width then equals the cell width.
  m_bScaled = EffectEntry(number, true).m_nCellWidth != width ? 1 : 0;
  SetupAnimation(number);
}

int32_t cEffectInstance::DrawnSize(int32_t frameSize, int32_t percent) {
  // 33 dots at 50 percent is 16.5 and becomes 17.
  return static_cast<int32_t>(std::lround(static_cast<double>(frameSize) * percent / 100.0));
}

void cEffectInstance::InitHitEffect(int32_t number, const cRectD& a, const cRectD& b, double zoom) {
  m_nNumber = number;
  const cEffectData& entry = EffectEntry(number, true);
  const bool withChara = entry.m_nValue4 != 0;
  // A zoom of 1 or less keeps the cell size but still narrows the random spread: at 0.5 the cell
  // is drawn whole and the spread is 2.
  const double g = withChara ? zoom : 1.0;
  if (withChara && zoom > 1.0) {
    m_bScaled = 1;
    m_nWidth = TruncToInt(zoom * entry.m_nCellWidth);
    m_nHeight = TruncToInt(zoom * entry.m_nCellHeight);
  } else {
    m_bScaled = 0;
    m_nWidth = entry.m_nCellWidth;
    m_nHeight = entry.m_nCellHeight;
  }
  // Larger left and top, smaller right and bottom. Edges are inclusive, hence the + 1 below: spans
  // 0..31 and 20..51 share 20..31, 12 dots, so a 32-dot effect starts at 20 + 6 - 16 = 10.
  cRectD o{std::max(a.m_dLeft, b.m_dLeft), std::max(a.m_dTop, b.m_dTop), std::min(a.m_dRight, b.m_dRight),
           std::min(a.m_dBottom, b.m_dBottom)};
  // Boxes that don't meet fall back to a default rectangle; boxes sharing one edge dot still count
  // as meeting.
  if (o.m_dLeft > o.m_dRight || o.m_dTop > o.m_dBottom) o = cRectD{};
  m_dX = o.m_dLeft + (TruncToInt(o.m_dRight - o.m_dLeft + 1) >> 1) - (m_nWidth >> 1);
  m_dY = o.m_dTop + (TruncToInt(o.m_dBottom - o.m_dTop + 1) >> 1) - (m_nHeight >> 1);
  const int32_t spread = TruncToInt(4 * g);
  m_dX += RandRange(-spread, spread);
  m_dY += RandRange(-spread, spread);
  SetupAnimation(number);
}

void cEffectInstance::SetupAnimation(int32_t number) {
  cAnimPattern pattern;
  // A bad number plays entry 0, as it draws.
  size_t table = (number & 0x8000) == 0 && number >= 0 ? static_cast<size_t>(number) : 0;
  // With no tables at all, 0 is out of range too, so the test is repeated before the read.
  if (table >= g_EffectFrameTables.size()) table = 0;
  if (table < g_EffectFrameTables.size()) {
    for (const cFrameTimingEntry& e : g_EffectFrameTables[table])
      pattern.push_back({e.m_nPattern, e.m_nDuration, static_cast<uint8_t>(e.m_nFlag != 0)});
  }
  // Tables not built (or a bad number): the effect ends on its first frame.
  if (pattern.empty()) pattern.push_back({kAnimEnd, 0, 0});
  m_Anim.Clear();
  m_Anim.SetPatterns({std::move(pattern)});
  m_Anim.SetPattern(0, true);
}

int32_t cEffectInstance::DrawEffectInstance(DDSURFACEDATA* dst, bool bNoAdvance) {
  // A bad number was reported when the effect was made.
  const cEffectData& entry = EffectEntry(m_nNumber, false);
  if (entry.m_Frames.empty()) return 1;
  // While the game waits, the current cell is held. The end is tested before `dst`, so effects run
  // out at the same time whether or not they are drawn.
  const int32_t v = m_bRunsWhileWaiting || !bNoAdvance ? m_Anim.Step() : m_Anim.Current();
  if (v == kAnimEnd) return 1;
  if (!dst) return 0;
  const int32_t x = TruncToInt(m_dX - g_PlayField.ScrollX().m_dPosition);
  const int32_t y = TruncToInt(m_dY - g_PlayField.ScrollY().m_dPosition);
  if (!m_bScaled) {
    // Cells lie side by side in the sheet: cell 3 of width 32 starts at column 96.
    if (DDSURFACEDATA* src = EffectSurface(m_nNumber, false))
      DDBlt(dst, x, y, m_nWidth, m_nHeight, src, v * m_nWidth, 0, 1);
    return 0;
  }
  // DirectDraw stretches from video memory only when the setting asks for it.
  const bool plain = lpDDCon && g_PlayField.m_bVideoStretch;
  // The source rectangle keeps the entry's cell size; just the destination uses the enlarged one.
  if (DDSURFACEDATA* src = EffectSurface(m_nNumber, !plain))
    DDBltEx(dst, x, y, m_nWidth, m_nHeight, src, v * entry.m_nCellWidth, 0, entry.m_nCellWidth,
            entry.m_nCellHeight, 1);
  return 0;
}

void DrawEffects(std::list<cEffectInstance>& effects, DDSURFACEDATA* dst, bool bNoAdvance) {
  // Erasing a list element leaves the other iterators valid, so the ended ones can be gathered now
  // and erased once the batch is closed.
  std::vector<std::list<cEffectInstance>::iterator> ended;
  if (dst) BeginSpriteBatch(0);
  for (auto it = effects.begin(); it != effects.end(); ++it)
    if (it->DrawEffectInstance(dst, bNoAdvance)) ended.push_back(it);
  if (dst) EndSpriteBatch();
  for (auto it : ended) effects.erase(it);
}
