/*
 * Lays out a ranking list or a result panel as drawing steps and then runs them in order. The
 * layout functions only compute positions and texts, while DrawMenuOps does the drawing, so later
 * steps land over earlier ones and the frame has to come first. One category index ties everything
 * together: it selects the ranking list, the label text, the flags and the total, and it decides
 * whether a value is shown as a time or as a plain number.
 */
#include "play/display/rankings.h"

#include <algorithm>

#include "core/checked.h"
#include "core/str_format.h"
#include "platform/text/font.h"
#include "project/stage_data.h"

namespace {

constexpr int kCell = 16;  // the 16-pixel font's cell
constexpr int kClearTimeCategory = 2;
// The time text with two-digit minutes.
constexpr int kTimeTextWidth = 8;
constexpr int kCategoryHintText = 24;
constexpr int kFirstCategoryLabel = 5;

const std::string& SystemText(int n) { return CheckedAt(g_SystemData.m_Texts, n); }

cMenuDrawOp Text(int x, int y, std::string text, int noPictureFont = 0) {
  cMenuDrawOp op;
  op.kind = cMenuDrawOp::kText;
  op.x = x;
  op.y = y;
  op.text = std::move(text);
  op.noPictureFont = noPictureFont;
  return op;
}

cMenuDrawOp Frame(int x, int y, int w, int h) {
  cMenuDrawOp op;
  op.kind = cMenuDrawOp::kFrame;
  op.x = x;
  op.y = y;
  op.w = w;
  op.h = h;
  return op;
}

cMenuDrawOp Badge(int x, int y) {
  cMenuDrawOp op;
  op.kind = cMenuDrawOp::kCell;
  op.x = x;
  op.y = y;
  op.cell = kCellRankingBadge;
  return op;
}

std::string Decimal(int32_t v) { return FormatUnbounded("%d", v); }

std::string TimeText(int32_t t) {
  std::string s;
  FormatCentiseconds(s, t);
  return s;
}

}  // namespace

void DrawMenuOps(DDSURFACEDATA* dst, cFont* font, const cMenuDrawList& ops) {
  for (const cMenuDrawOp& op : ops) {
    // Without a font the frames and texts are skipped, but the accessory cells are still drawn.
    switch (op.kind) {
      case cMenuDrawOp::kFrame:
        if (font) font->DrawFrame(dst, op.x, op.y, op.w, op.h);
        break;
      case cMenuDrawOp::kText:
        if (font) font->Draw(dst, op.x, op.y, op.text.c_str(), op.noPictureFont);
        break;
      case cMenuDrawOp::kCell:
        DrawAccessoryCell(dst, op.x, op.y, op.cell);
        break;
    }
  }
}

cMenuDrawList LayoutRankingList(const cRankingList& list, int x, int y, int category, int highlight,
                                const cRankingEnv& env) {
  cMenuDrawList ops;
  ops.push_back(Frame(x + 1, y + 1, 270, 350));
  // Labels are consecutive system texts, so category 2 takes text 7.
  const std::string& label = SystemText(category + kFirstCategoryLabel);
  // The English title and the names never come from the picture font.
  if (env.bEnglish)
    ops.push_back(Text(x, y, FormatUnbounded("Ranking     %s", label.c_str()), 1));
  else
    ops.push_back(Text(x, y, FormatUnbounded("ランキング    %s", label.c_str())));

  int width = kTimeTextWidth;
  // A list read with no places draws no rows; it has no first value to measure.
  if (category != kClearTimeCategory && !list.m_Entries.empty())
    width = DigitCount(list.m_Entries.front().m_nScore);
  for (size_t i = 0; i < list.m_Entries.size(); ++i) {
    const cRankingEntry& e = list.m_Entries[i];
    // The row comes from the index, so an unused entry leaves its line empty and later places keep
    // their own.
    if (!e.m_bUsed) continue;
    const int row = y + kCell * (static_cast<int>(i) + 1);
    ops.push_back(Text(x + 16, row, Decimal(static_cast<int32_t>(i) + 1)));
    ops.push_back(Text(x + 64, row, e.m_strName, 1));
    // Times need no digit alignment and start at a fixed column.
    if (category == kClearTimeCategory)
      ops.push_back(Text(x + 144, row, TimeText(e.m_nScore)));
    else if (category >= 0 && category < kRankingListCount)
      ops.push_back(Text(x + (9 + width - DigitCount(e.m_nScore)) * kCell, row, Decimal(e.m_nScore)));
  }

  if (g_SystemData.CountRankingCategories(env.nPlayMode) > 1) {
    const std::string& hint = SystemText(kCategoryHintText);
    // Centres the hint on x + 136, the middle of the frame, at half a cell per character: ten
    // characters start at x + 56. Its row lies below all entries, used or not.
    ops.push_back(Text(x + 136 - 8 * CountChars(hint.c_str()),
                       y + kCell * (static_cast<int>(list.m_Entries.size()) + 1), hint));
  }
  // The highlight counts from 0, so 0 marks the row of place 1.
  if (highlight != -1) ops.push_back(Badge(x, y + kCell * (highlight + 1)));
  return ops;
}

void DrawRankingList(const cRankingList& list, DDSURFACEDATA* dst, int x, int y, int category, int highlight,
                     const cRankingEnv& env) {
  DrawMenuOps(dst, &g_Fonts[Font16], LayoutRankingList(list, x, y, category, highlight, env));
}

void DrawRankingCategory(const cRankingData& data, DDSURFACEDATA* dst, int x, int y, int category,
                         int highlight, const cRankingEnv& env) {
  DrawRankingList(CheckedAt(data.m_Lists, category), dst, x, y, category, highlight, env);
}

cMenuDrawList LayoutResultPanel(const cSaveData& save, const std::vector<int32_t>& stageResultFlags, int x,
                                int y, const std::vector<int32_t>& places, const cRankingEnv& env) {
  // The order here is the category order; the clear time has to stay at kClearTimeCategory, or it
  // would be printed as a plain number.
  const int32_t values[kRankingListCount] = {save.m_nTotalScore, save.m_nTotalTimeLeft,
                                             save.m_nTotalClearTime, save.m_nTotalHP, save.m_nTotalSP};
  bool shown[kRankingListCount] = {};
  int shownCount = 0;
  const cModeRankingData* mode = nullptr;
  // For a free stage the play mode's ranking settings are not consulted, and the stage's own flags
  // alone decide what is shown.
  if (!env.bFreeStage) mode = &CheckedAt(g_SystemData.m_Rankings, env.nPlayMode);
  for (int i = 0; i < kRankingListCount; ++i) {
    shown[i] = CheckedAt(stageResultFlags, i) != 0;
    if (mode) shown[i] = shown[i] && CheckedAt(mode->m_Categories, i) != 0;
    if (shown[i]) ++shownCount;
  }
  cMenuDrawList ops;
  // With nothing to show there is no frame and no badge either, whatever the places hold.
  if (shownCount == 0) return ops;

  // First pass over the shown categories: both columns must be measured before the frame and the
  // value column can be placed.
  int labelWidth = 1;
  int valueWidth = 1;
  for (int i = 0; i < kRankingListCount; ++i) {
    if (!shown[i]) continue;
    labelWidth = std::max(labelWidth, CountChars(SystemText(i + kFirstCategoryLabel).c_str()));
    valueWidth = std::max(valueWidth, i == kClearTimeCategory ? kTimeTextWidth : DigitCount(values[i]));
  }
  // The three extra cells are one before the label, one between the columns and one after the
  // value. With a label width of 5 and a value width of 8 the frame is 256 wide, and the values
  // run from x + 112 to x + 240.
  ops.push_back(Frame(x, y, (valueWidth + labelWidth + 3) * kCell, kCell * shownCount));
  int row = y;
  for (int i = 0; i < kRankingListCount; ++i) {
    if (!shown[i]) continue;
    ops.push_back(Text(x + 16, row, SystemText(i + kFirstCategoryLabel)));
    ops.push_back(Text(x + kCell * labelWidth + 32, row,
                       i == kClearTimeCategory ? TimeText(values[i]) : Decimal(values[i])));
    // Moves on only for shown categories, so the rows close up without gaps.
    row += kCell;
  }
  // The badges fill the rows from the top, one per category placed.
  int badgeY = y;
  for (int32_t place : places) {
    if (place == -1) continue;
    ops.push_back(Badge(x, badgeY));
    badgeY += kCell;
  }
  return ops;
}

void DrawResultPanel(DDSURFACEDATA* dst, int x, int y, const std::vector<int32_t>& places,
                     const cRankingEnv& env) {
  DrawMenuOps(dst, &g_Fonts[Font16],
              LayoutResultPanel(g_SaveData, g_StageData.m_ResultTotals, x, y, places, env));
}
