/*
 * Shows text windows and small icons over the stage. Setup copies the caller's values, replaces
 * "#" tags with variable values, measures the text and renders it into a picture of its own.
 * DrawMessages then has each message count down, refresh its text, find its place and blit, and
 * erases those that return 1. The pictures live in the shared list Off_Msg beside
 * g_MsgPictureEntries, so the paths that end a message call ReleaseSurface first.
 */
#include "play/display/message.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "core/str_format.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_surface.h"
#include "platform/text/font.h"
#include "platform/text/text_layout.h"
#include "play/objects/chara_base.h"
#include "play/objects/chip_graphic.h"
#include "play/picture_slots.h"
#include "play/play_field.h"
#include "play/play_pictures.h"
#include "play/stage_run.h"
#include "project/save_data.h"

namespace {

// Tag numbers above this can name no variable; longer digit runs stay here
// instead of overflowing.
constexpr int32_t kTagNumberCap = 256;

// A parsed tag. "#12C_4Z." is common variable 12, at least 4 digits wide, with its zeros kept: the
// value 7 prints as "0007".
struct cTag {
  int32_t nNumber = 0;
  bool bHasNumber = false;
  bool bCommon = false;
  bool bStage = false;
  int32_t nWidth = 0;
  bool bPlus = false;
  bool bZeros = false;
  size_t nEnd = 0;  // first byte after the tag (a closing "." included)
};

// Reads the tag whose "#" is at `hash`.
cTag ReadTag(const std::string& text, size_t hash) {
  cTag tag;
  bool options = false;
  size_t i = hash + 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      ++i;
      break;
    }
    const bool digit = c >= '0' && c <= '9';
    // Before the "_" digits build the variable number; after it a digit sets the width, and the
    // last one given wins.
    if (!options) {
      if (digit) {
        tag.bHasNumber = true;
        tag.nNumber = std::min(kTagNumberCap, tag.nNumber * 10 + (c - '0'));
      } else if (c == 'C' || c == 'c') {
        tag.bCommon = true;
      } else if (c == 'S' || c == 's') {
        tag.bStage = true;
      } else if (c == '_') {
        options = true;
      } else {
        // A character that fits nowhere ends the tag and stays in the text, unlike the closing
        // ".".
        break;
      }
    } else if (digit) {
      tag.nWidth = c - '0';
    } else if (c == 'P' || c == 'p') {
      tag.bPlus = true;
    } else if (c == 'Z' || c == 'z') {
      tag.bZeros = true;
    } else {
      break;
    }
  }
  tag.nEnd = i;
  return tag;
}

std::string FormatTagValue(int32_t value, const cTag& tag) {
  // Widened first, since negating the lowest int32_t would overflow.
  const int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
  std::string digits = std::to_string(magnitude);
  if (static_cast<int32_t>(digits.size()) < tag.nWidth)
    digits.insert(0, static_cast<size_t>(tag.nWidth) - digits.size(), '0');
  // Padding is made of zeros and blanked here unless they are to stay. The last digit is spared,
  // so 0 at width 3 gives two spaces and "0". The sign comes in front of the padding and isn't
  // counted in the width.
  if (!tag.bZeros)
    for (size_t i = 0; i + 1 < digits.size() && digits[i] == '0'; ++i) digits[i] = ' ';
  if (value < 0) return "-" + digits;
  if (tag.bPlus) return "+" + digits;
  return digits;
}

// Measuring and rendering share this font, so a picture fits its text.
cFont& MessageFont() { return g_Fonts[Font16]; }

}  // namespace

void ExpandMessageVariables(std::string& text, const std::vector<int32_t>& common,
                            const std::vector<int32_t>& stage) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(c)) {
      // The trail byte is never a tag, whatever it is.
      i += 2;
      continue;
    }
    if (c != '#') {
      ++i;
      continue;
    }
    const cTag tag = ReadTag(text, i);
    // The common list wins when a tag carries both letters; with neither, the tag names no list.
    const std::vector<int32_t>* list = tag.bCommon ? &common : tag.bStage ? &stage : nullptr;
    // A number outside 1..255 or past the list's end names no variable.
    if (!list || !tag.bHasNumber || tag.nNumber < 1 || tag.nNumber > 255 ||
        static_cast<size_t>(tag.nNumber) >= list->size()) {
      // Just the "#" is passed over, so an unusable tag remains in the text as written.
      ++i;
      continue;
    }
    const std::string value = FormatTagValue((*list)[static_cast<size_t>(tag.nNumber)], tag);
    text.replace(i, tag.nEnd - i, value);
    // Continues behind the inserted value, whose length may differ from the tag's.
    i += value.size();
  }
}

void ExpandMessageVariables(std::string& text, const cStageRun& run) {
  ExpandMessageVariables(text, g_SaveData.m_Variables, run.m_StageVars);
}

void MeasureText(int32_t& width, int32_t& height, const std::string& text) {
  const cFont& font = MessageFont();
  int w = 0, h = 0;
  // A font with a fixed advance is measured by its bitmap grid, one without any font object by the
  // recipe, the rest through the font itself.
  if (font.m_nAdvance > 0) {
    font.BitmapTextExtent(text.c_str(), &w, &h);
  } else if (!font.m_hFont && !font.lpFont) {
    // A font never made (a run without a display) measures by its recipe's grid.
    const cFontEntry& recipe = g_FontTable[Font16];
    const text::Extent e = text::GridTextExtent(text.c_str(), recipe.nAdvance, recipe.nLineHeight);
    w = e.width;
    h = e.height;
  } else {
    font.GetTextExtent(nullptr, text.c_str(), &w, &h);
  }
  // One spare dot on each side; Render starts the text at (1, 1) to match.
  width = w + 2;
  height = h + 2;
}

cMessage::cMessage(cStageRun& run, const cMessageValues& values) { Setup(run, values, false); }

// Fills a new message or, with `reuse`, an existing one. False means the picture could not be
// made; the message then still runs but shows no text.
bool cMessage::Setup(cStageRun& run, const cMessageValues& v, bool reuse) {
  m_nKind = v.m_nKind;
  // Empty text keeps what the message already had. The template stays unexpanded because a refresh
  // needs the tags again.
  if (!v.m_strText.empty()) m_strText = m_strTemplate = v.m_strText;
  m_nChipKind = v.m_nChipKind;
  m_nChipNumber = v.m_nChipNumber;
  m_nChipPalette = v.m_nChipPalette;
  m_nPositionMode = v.m_nPositionMode;
  m_nBlockX = v.m_nBlockX;
  m_nBlockY = v.m_nBlockY;
  m_nOffsetX = v.m_nOffsetX;
  m_nOffsetY = v.m_nOffsetY;
  m_bKeepOnScreen = v.m_bKeepOnScreen;
  m_bFixedOnScreen = v.m_bFixedOnScreen;
  m_nEndMode = v.m_nEndMode;
  m_nDisplayTime = v.m_nDisplayTime;
  m_bCountsWhileWaiting = v.m_bCountsWhileWaiting;
  m_nAnchor = v.m_nAnchor;
  m_bExpand = v.m_bExpand;
  m_bRefresh = v.m_bRefresh;
  m_nRefreshInterval = v.m_nRefreshInterval;
  m_bWindow = v.m_bWindow;
  m_bNumbered = v.m_bNumbered;
  m_nNumber = v.m_nNumber;
  // Forces Place to fix the position anew on the next draw.
  m_bPositionStored = 0;
  m_dOpeningCounter = 0.0;
  if (m_bExpand) ExpandMessageVariables(m_strText, run);
  if (m_nKind == kMessageText) {
    MeasureText(m_nWidth, m_nHeight, m_strText);
  } else {
    // Icons are 16 x 16 and are drawn from shared sheets, so they get no picture.
    m_nWidth = m_nHeight = 16;
  }
  m_bOpening = m_nEndMode == kMessageEndOnKey && !v.m_bNoOpening ? 1 : 0;
  if (m_nKind != kMessageText) {
    m_pSurface = nullptr;
    m_pPictureEntry = nullptr;
    return true;
  }
  // A reused window is the same size: its picture takes the new text.
  if (!reuse || !m_pSurface) {
    if (!CreateSurface()) return false;
  }
  Render();
  return true;
}

// Overwrites the pointers without freeing anything, so a picture already held must be released
// first.
bool cMessage::CreateSurface() {
  m_pSurface = nullptr;
  m_pPictureEntry = nullptr;
  if (!DDAddSurfaceToList(Off_Msg, g_MsgPictureEntries, m_nWidth, m_nHeight, 1, 0, 0, 0)) return false;
  // The new picture is last in both lists, which keeps surface and entry paired.
  m_pSurface = &Off_Msg.back();
  m_pPictureEntry = &g_MsgPictureEntries.back();
  return true;
}

// Clears the pointers as well, so a second call does nothing.
void cMessage::ReleaseSurface() {
  if (m_pSurface) DDRemoveSurface(Off_Msg, g_MsgPictureEntries, m_pSurface);
  m_pSurface = nullptr;
  m_pPictureEntry = nullptr;
}

void cMessage::Render() {
  if (!m_pSurface) return;
  cFont& font = MessageFont();
  if (m_bWindow) {
    font.DrawInBox(m_pSurface, 1, 1, m_nWidth - 2, m_nHeight - 2, m_strText.c_str(), 0);
  } else {
    DDClear(m_pSurface, 0);
    font.Draw(m_pSurface, 1, 1, m_strText.c_str(), 0);
  }
}

// Finds the screen position. The mode gives a raw place, the fixed flag may replace it with a
// stored one, and the result is clamped if asked. False means the anchor character is gone; x and
// y are then the last place used.
bool cMessage::Place(const cStageRun& run, int32_t& x, int32_t& y) {
  const int32_t w = m_nWidth, h = m_nHeight;
  const int32_t sx = TruncToInt(run.m_ScrollX.m_dPosition);
  const int32_t sy = TruncToInt(run.m_ScrollY.m_dPosition);
  switch (m_nPositionMode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
      const cCharaBase* anchor = FindCharaByKey(m_nAnchor);
      if (!anchor) {
        x = m_nLastX;
        y = m_nLastY;
        return false;
      }
      // floor keeps the rounding downward left of the screen edge: -0.5 becomes -1, not 0.
      const int32_t px = TruncToInt(std::floor(anchor->m_dX - sx));
      const int32_t py = TruncToInt(std::floor(anchor->m_dY - sy));
      x = px + (anchor->m_nDrawW >> 1) + m_nOffsetX - (w >> 1) - anchor->m_nDrawOffX;
      // Modes 1 and 4 sit above the character, 2 and 5 below, 3 and 6 at its middle.
      const int32_t mode = (m_nPositionMode - 1) % 3;
      if (mode == 0)
        y = py - anchor->m_nDrawOffY - h + m_nOffsetY;
      else if (mode == 1)
        y = py + anchor->m_nDrawH - anchor->m_nDrawOffY + 1 + m_nOffsetY;
      else
        y = py + (anchor->m_nDrawH >> 1) - (h >> 1) - anchor->m_nDrawOffY + m_nOffsetY;
      break;
    }
    case 7:
      // Blocks of 32 dots counted from the screen's corner: block 2 with offset 5 is 69.
      x = m_nOffsetX + 32 * m_nBlockX;
      y = m_nOffsetY + 32 * m_nBlockY;
      break;
    case 8:
      // Blocks of the stage, shifted by the margin before the scroll is taken off: block 3, margin
      // 10, scroll 100 gives 32 * 13 - 100 = 316.
      x = TruncToInt(
          std::floor(32.0 * (m_nBlockX + run.m_ScrollX.m_nMargin) + m_nOffsetX - run.m_ScrollX.m_dPosition));
      y = TruncToInt(
          std::floor(32.0 * (m_nBlockY + run.m_ScrollY.m_nMargin) + m_nOffsetY - run.m_ScrollY.m_dPosition));
      break;
    default:
      // Mode 0, and the modes no caller makes: the centre of the screen.
      x = m_nOffsetX - (w >> 1) + 320;
      y = m_nOffsetY - (h >> 1) + 240;
      break;
  }
  // Storage is needed where the mode and the flag disagree: a place tied to the stage that must
  // stand still on the screen, or a screen place that must scroll with the stage. Otherwise the
  // place is worked out afresh on each call.
  const bool screenMode = m_nPositionMode == 0 || m_nPositionMode == 7 || m_nPositionMode > 8;
  if (!screenMode && m_bFixedOnScreen) {
    // Stays where it was first shown on the screen.
    if (m_bPositionStored) {
      x = m_nStoredX;
      y = m_nStoredY;
    } else {
      m_bPositionStored = 1;
      m_nStoredX = x;
      m_nStoredY = y;
    }
  } else if (screenMode && !m_bFixedOnScreen) {
    // Stays at its place in the stage.
    if (!m_bPositionStored) {
      m_bPositionStored = 1;
      m_nStoredX = x + sx;
      m_nStoredY = y + sy;
    }
    // First shown at 320 with scroll 100, it stores 420; at scroll 150 it is drawn at 270.
    x = m_nStoredX - sx;
    y = m_nStoredY - sy;
  }
  // Comes after the storing, so the stored place is the unclamped one and the message can leave
  // the edge again when the view scrolls back.
  if (m_bKeepOnScreen) {
    if (x < 0)
      x = 0;
    else if (x + w >= 639)
      x = 640 - w;
    // Below the status bar.
    if (y < 20)
      y = 20;
    else if (y + h >= 479)
      y = 480 - h;
  }
  m_nLastX = x;
  m_nLastY = y;
  return true;
}

// One frame of a message; 1 tells the caller to erase it. Timing, refresh and the opening go on
// without a `dst`.
int32_t cMessage::DrawMessage(cStageRun& run, DDSURFACEDATA* dst, bool bNoAdvance) {
  if (m_nEndMode == kMessageEndTimed && (m_bCountsWhileWaiting || !bNoAdvance)) {
    // Counted before drawing: a time of 2 draws at 1 and at 0, and the third call ends it.
    if (--m_nDisplayTime < 0) {
      ReleaseSurface();
      return 1;
    }
  }
  // The interval is checked above zero before it divides.
  if (m_nKind == kMessageText && m_bExpand && m_bRefresh && m_nRefreshInterval > 0 &&
      run.m_nFrame % m_nRefreshInterval == 0) {
    std::string copy = m_strTemplate;
    ExpandMessageVariables(copy, run);
    if (copy != m_strText) {
      m_strText = copy;
      int32_t w = 0, h = 0;
      MeasureText(w, h, m_strText);
      // The picture is remade when the size changes and merely redrawn otherwise. If making it
      // fails, Render returns at once and the blit below is skipped.
      if (w != m_nWidth || h != m_nHeight) {
        m_nWidth = w;
        m_nHeight = h;
        ReleaseSurface();
        CreateSurface();
      }
      Render();
    }
  }
  int32_t x = 0, y = 0;
  // Text goes away with its character, while an icon plays on at its last place.
  if (!Place(run, x, y) && m_nKind == kMessageText) {
    ReleaseSurface();
    return 1;
  }
  // Icons climb one dot for every four counts: 8 counts after the start they are 2 dots higher.
  const int32_t rise = (kMessageIconFrames - m_nDisplayTime) >> 2;
  switch (m_nKind) {
    case kMessageText: {
      // A lost surface no longer holds its picture, so the text is drawn into it again.
      if (m_pSurface && m_pSurface->bLost) Render();
      if (m_strText.empty()) return 0;
      if (m_bOpening) {
        m_dOpeningCounter += 1.0;
        // Calls 1 to 9 show a frame growing from the centre, without text; the tenth shows the
        // message. On call 5 a 100-dot window has a 50-dot frame starting at x + 25.
        if (m_dOpeningCounter < 10.0) {
          const double s = m_dOpeningCounter * 0.1;
          const int32_t hw = m_nWidth >> 1, hh = m_nHeight >> 1;
          if (dst && m_bWindow)
            MessageFont().DrawFrame(
                dst, TruncToInt(std::floor(x + hw - s * hw)), TruncToInt(std::floor(y + hh - s * hh)),
                TruncToInt(std::floor(m_nWidth * s)), TruncToInt(std::floor(m_nHeight * s)));
          return 0;
        }
        m_bOpening = 0;
      }
      // Without a picture (it could not be made) nothing is shown.
      if (dst && m_pSurface) DDBlt(dst, x, y, m_nWidth, m_nHeight, m_pSurface, 0, 0, 1);
      return 0;
    }
    case kMessageChipIcon:
      if (dst) DrawChipIcon(dst, x, y - rise, m_nChipKind, m_nChipNumber, m_nChipPalette);
      return 0;
    case kMessageExtraLife:
      if (dst) DDBlt(dst, x, y - rise, 16, 16, &g_Surfaces[kSlotAccessory], 0, 48, 1);
      return 0;
    default:
      return 0;
  }
}

void DrawMessages(cStageRun& run, DDSURFACEDATA* dst, bool bNoAdvance) {
  for (auto it = run.m_Messages.begin(); it != run.m_Messages.end();) {
    // The picture is already released when 1 comes back, so erasing the element is enough.
    if (it->DrawMessage(run, dst, bNoAdvance))
      it = run.m_Messages.erase(it);
    else
      ++it;
  }
}

void ClearMessages(cStageRun& run) {
  // Pictures are released while the messages still hold the pointers to them.
  for (cMessage& m : run.m_Messages) m.ReleaseSurface();
  run.m_Messages.clear();
}

namespace {
// Places an icon above the character. Mode 4 with the fixed flag takes the character's position at
// the first draw and then keeps it on the screen, so the icon rises from there without following.
void ShowIcon(cStageRun& run, int32_t kind, int32_t anchor, int32_t chipKind, int32_t chipNumber,
              int32_t chipPalette, int32_t countsWhileWaiting) {
  cMessageValues v;
  v.m_nKind = kind;
  v.m_nChipKind = chipKind;
  v.m_nChipNumber = chipNumber;
  v.m_nChipPalette = chipPalette;
  v.m_nPositionMode = 4;
  v.m_nAnchor = anchor;
  v.m_bFixedOnScreen = 1;
  v.m_nEndMode = kMessageEndTimed;
  v.m_nDisplayTime = kMessageIconFrames;
  v.m_bCountsWhileWaiting = countsWhileWaiting;
  run.m_Messages.emplace_back(run, v);
}
}  // namespace

void ShowChipIconMessage(cStageRun& run, int32_t anchor, int32_t chipKind, int32_t chipNumber,
                         int32_t chipPalette) {
  // The final 0 stops the icon's countdown, and with it the climb, while the game waits.
  ShowIcon(run, kMessageChipIcon, anchor, chipKind, chipNumber, chipPalette, 0);
}

void ShowExtraLifeMessage(cStageRun& run, int32_t anchor) {
  // The final 1 keeps this icon rising and expiring even while the game waits.
  ShowIcon(run, kMessageExtraLife, anchor, 0, 0, 0, 1);
}
