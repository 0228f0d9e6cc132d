/*
 * Paints a dialog and its controls in software and lays the result over a darkened game frame.
 * ComposeDialogFrame prepares the pixels and calls PaintDialog, which draws the window, the title
 * and then each visible control through helpers that use only the DialogCanvas interface.
 * PixelCanvas carries out those calls on a pixel vector, limited by one current clip rectangle.
 * Text is measured and drawn with the same face and the same glyph advances, which is what keeps
 * wrapping, carets and selections in line with the visible characters.
 */
#include "platform/ui/dialog_canvas.h"

#include <algorithm>

#include "core/str_format.h"
#include "os/text_convert.h"
#include "platform/gfx/soft/glyph_source.h"

namespace ui {
namespace {

// Colours are 0xRRGGBB without alpha; PixelCanvas sets the top byte to 0xFF when it writes.
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kSelect = 0x0A246A;
constexpr uint32_t kWhite = 0xFFFFFF;

RECT Offset(const RECT& r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
RECT Inset(const RECT& r, int d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

void Raised(DialogCanvas& c, const RECT& r, bool pressedLook) {
  c.FillRect(r, kFace);
  const uint32_t tl = pressedLook ? kDark : kLight, br = pressedLook ? kLight : kDark;
  c.FillRect(RECT{r.left, r.top, r.right, r.top + 1}, tl);
  c.FillRect(RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
  // Drawn after the top and left edges, so the corners they share take the bottom-right colour.
  c.FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  c.FillRect(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
  if (!pressedLook) {
    c.FillRect(RECT{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, kShadow);
    c.FillRect(RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, kShadow);
  }
}

void Sunken(DialogCanvas& c, const RECT& r, uint32_t inside) {
  c.FillRect(r, inside);
  c.FillRect(RECT{r.left, r.top, r.right, r.top + 1}, kShadow);
  c.FillRect(RECT{r.left, r.top, r.left + 1, r.bottom}, kShadow);
  c.FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, kLight);
  c.FillRect(RECT{r.right - 1, r.top, r.right, r.bottom}, kLight);
  // The two borders take two pixels on each side, which is why edits and lists place their
  // contents at Inset(r, 2).
  c.FrameRect(Inset(r, 1), kDark);
}

// Byte offsets where each character of the text starts.
std::vector<size_t> CharStarts(const std::string& s) {
  std::vector<size_t> v;
  for (size_t p = 0; p < s.size();) {
    v.push_back(p);
    // A lead byte at the very end has no partner and counts as one character.
    p += (IsSjisLeadByte(static_cast<unsigned char>(s[p])) && p + 1 < s.size()) ? 2 : 1;
  }
  return v;
}

// Lines of the text that fit `width` (breaks at line feeds and wherever a
// character would pass the edge).
std::vector<std::string> Wrap(DialogCanvas& c, int height, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string cur;
  auto starts = CharStarts(text);
  for (size_t i = 0; i < starts.size(); ++i) {
    size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    std::string ch = text.substr(starts[i], end - starts[i]);
    if (ch == "\r") continue;
    if (ch == "\n") {
      lines.push_back(cur);
      cur.clear();
      continue;
    }
    // A character wider than the whole width still gets a line of its own, since an empty line
    // accepts anything; the wrap always moves forward.
    if (!cur.empty() && c.TextWidth(height, cur + ch) > width) {
      lines.push_back(cur);
      cur.clear();
    }
    cur += ch;
  }
  // Pushed even when empty: an empty text gives one line, and a final line feed gives an empty
  // last line.
  lines.push_back(cur);
  return lines;
}

void Label(DialogCanvas& c, const RECT& r, const std::string& text, uint32_t rgb) {
  int y = r.top;
  // Only the width of r limits the text; lines below r.bottom are still drawn, as far as the
  // canvas clip lets them.
  for (const std::string& line : Wrap(c, kDialogTextHeight, text, r.right - r.left)) {
    c.DrawText(r.left, y, kDialogTextHeight, line, rgb);
    y += kDialogTextHeight + 2;
  }
}

void Centred(DialogCanvas& c, const RECT& r, const std::string& text, uint32_t rgb) {
  int w = c.TextWidth(kDialogTextHeight, text);
  // Text wider than r gives a negative offset and sticks out about equally on both sides.
  c.DrawText(r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - kDialogTextHeight) / 2,
             kDialogTextHeight, text, rgb);
}

void PaintEdit(DialogCanvas& c, Widget& w, const RECT& r, bool focused, const std::string& composition) {
  Sunken(c, r, w.enabled ? kWhite : kFace);
  RECT inner = Inset(r, 2);
  const int ty = inner.top + (inner.bottom - inner.top - kDialogTextHeight) / 2;
  const int len = static_cast<int>(w.text.size());
  // The selection may run in either direction, so it is ordered and clamped for painting, while
  // the caret stays at selEnd.
  const int lo = std::clamp(std::min(w.selStart, w.selEnd), 0, len);
  const int hi = std::clamp(std::max(w.selStart, w.selEnd), 0, len);
  const int caret = std::clamp(w.selEnd, 0, len);
  const int caretX = c.TextWidth(kDialogTextHeight, w.text.substr(0, static_cast<size_t>(caret)));
  // A one-pixel margin and the caret's pixel: a box sized for three full
  // characters shows them without scrolling.
  const int room = inner.right - inner.left - 2;
  // Scrolls just far enough to keep the caret visible. With inner 40 wide, room is 38; a caret at
  // 50 gives a scroll of 12 and lands at inner.left + 1 - 12 + 50, the last column inside.
  const int scroll = std::max(0, caretX - room);
  const int x0 = inner.left + 1 - scroll;
  c.SetClip(inner);
  c.DrawText(x0, ty, kDialogTextHeight, w.text, w.enabled ? kText : kGrey);
  if (focused && hi > lo) {
    // The selected part is painted again over the plain text; the width of the text before it
    // gives its start, so both copies line up.
    int sx = c.TextWidth(kDialogTextHeight, w.text.substr(0, static_cast<size_t>(lo)));
    std::string sel = w.text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    int sw = c.TextWidth(kDialogTextHeight, sel);
    c.FillRect(RECT{x0 + sx, ty - 1, x0 + sx + sw, ty + kDialogTextHeight + 1}, kSelect);
    c.DrawText(x0 + sx, ty, kDialogTextHeight, sel, kWhite);
  }
  if (focused) {
    int cx = x0 + caretX;
    if (!composition.empty()) {
      // The composition sits at the caret, underlined, over what follows.
      int cw = c.TextWidth(kDialogTextHeight, composition);
      c.FillRect(RECT{cx, ty - 1, cx + cw, ty + kDialogTextHeight + 1}, kWhite);
      c.DrawText(cx, ty, kDialogTextHeight, composition, kText);
      c.FillRect(RECT{cx, ty + kDialogTextHeight, cx + cw, ty + kDialogTextHeight + 1}, kText);
      // The caret bar goes behind the composition text instead of at its start.
      cx += cw;
    }
    c.FillRect(RECT{cx, ty - 1, cx + 1, ty + kDialogTextHeight + 1}, kText);
  }
  c.ResetClip();
}

void PaintList(DialogCanvas& c, Widget& w, const RECT& r, bool focused) {
  Sunken(c, r, kWhite);
  RECT inner = Inset(r, 2);
  const int visible = ListVisibleRows(w);
  const int n = static_cast<int>(w.items.size());
  // Where the list was scrolled to stays: a wheel may have moved the
  // selection out of sight.
  const int top = std::clamp(w.topIndex, 0, std::max(0, n - visible));
  // The first row is clamped so that the last page stays full: 10 items with 4 visible start at
  // row 6 at most, and a list shorter than the box starts at 0.
  const ListScrollBar bar = ListScrollBarOf(w);
  RECT items = inner;
  // Keeps rows and their highlight out of the scroll bar's strip.
  if (bar.shown) items.right -= 10;
  c.SetClip(items);
  for (int i = top; i < n && i < top + visible; ++i) {
    int y = inner.top + (i - top) * kListItemHeight;
    RECT row{items.left, y, items.right, y + kListItemHeight};
    const bool sel = i == w.curSel;
    // Without the focus the selected row stays marked, in the face colour with ordinary text.
    if (sel) c.FillRect(row, focused ? kSelect : kFace);
    c.DrawText(row.left + 3, y + (kListItemHeight - kDialogTextHeight) / 2, kDialogTextHeight,
               w.items[static_cast<size_t>(i)], sel && focused ? kWhite : kText);
  }
  c.ResetClip();
  if (bar.shown) {
    // The bar's rectangles are in the same coordinates as w.rect, so they are moved by the
    // distance between w.rect and the painted r.
    const int dx = r.left - w.rect.left, dy = r.top - w.rect.top;
    c.FillRect(Offset(bar.track, dx, dy), 0xE8E8E8);
    Raised(c, Offset(bar.thumb, dx, dy), false);
  }
}

void PaintCheckMark(DialogCanvas& c, int x, int y) {
  // Three columns step down and four step up, each three pixels tall, so the mark stays within the
  // sunken box's borders.
  for (int i = 0; i < 3; ++i) c.FillRect(RECT{x + 2 + i, y + 5 + i, x + 3 + i, y + 8 + i}, kText);
  for (int i = 0; i < 4; ++i) c.FillRect(RECT{x + 5 + i, y + 6 - i, x + 6 + i, y + 9 - i}, kText);
}

void PaintRadio(DialogCanvas& c, int x, int y, bool on) {
  // A 12-pixel ring with a dot.
  for (int dy = 0; dy < 12; ++dy)
    for (int dx = 0; dx < 12; ++dx) {
      // Doubled coordinates put the centre between pixels 5 and 6 without fractions. Pixel (1, 5)
      // gives 81 + 1 = 82 and belongs to the ring; pixel (5, 5) gives 2 and is white, then covered
      // by the dot when on. Corners exceed 121 and keep the background.
      int ex = 2 * dx - 11, ey = 2 * dy - 11, d2 = ex * ex + ey * ey;
      if (d2 <= 121) c.FillRect(RECT{x + dx, y + dy, x + dx + 1, y + dy + 1}, d2 >= 81 ? kShadow : kWhite);
      if (on && d2 <= 25) c.FillRect(RECT{x + dx, y + dy, x + dx + 1, y + dy + 1}, kText);
    }
}

}  // namespace

// The canvas keeps the pointer and does not own the vector, which must outlive it and hold at
// least width * height pixels.
PixelCanvas::PixelCanvas(std::vector<uint32_t>* pixels, int width, int height)
    : px_(pixels), w_(width), h_(height), clip_{0, 0, width, height} {}

// Clips do not nest: each call replaces the last one. Cutting r to the buffer here is what lets
// Put and FillRect index the pixels without a further bounds check.
void PixelCanvas::SetClip(const RECT& r) {
  clip_ = RECT{std::max<LONG>(0, r.left), std::max<LONG>(0, r.top), std::min<LONG>(w_, r.right),
               std::min<LONG>(h_, r.bottom)};
}

void PixelCanvas::ResetClip() { clip_ = RECT{0, 0, w_, h_}; }

void PixelCanvas::Put(int x, int y, uint32_t rgb) {
  if (x < clip_.left || y < clip_.top || x >= clip_.right || y >= clip_.bottom) return;
  (*px_)[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = 0xFF000000u | rgb;
}

void PixelCanvas::FillRect(const RECT& r, uint32_t rgb) {
  // An inverted rectangle, or one outside the clip, leaves the loops nothing to do, so callers may
  // inset small boxes freely.
  const LONG l = std::max(r.left, clip_.left), t = std::max(r.top, clip_.top);
  const LONG rr = std::min(r.right, clip_.right), b = std::min(r.bottom, clip_.bottom);
  for (LONG y = t; y < b; ++y)
    for (LONG x = l; x < rr; ++x)
      (*px_)[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = 0xFF000000u | rgb;
}

void PixelCanvas::FrameRect(const RECT& r, uint32_t rgb) {
  FillRect(RECT{r.left, r.top, r.right, r.top + 1}, rgb);
  FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, rgb);
  FillRect(RECT{r.left, r.top, r.left + 1, r.bottom}, rgb);
  FillRect(RECT{r.right - 1, r.top, r.right, r.bottom}, rgb);
}

// Returns the distance the pen moved, which equals TextWidth for the same text and height.
int PixelCanvas::DrawText(int x, int y, int height, const std::string& sjis, uint32_t rgb) {
  int pen = x;
  soft::GlyphSource& src = soft::CurrentGlyphSource();
  for (uint32_t code : soft::SplitSjis(sjis.c_str(), static_cast<int>(sjis.size()))) {
    soft::Glyph g;
    if (!src.Render(DialogFaceName(), height, code, &g)) {
      // A glyph the source cannot render leaves a gap: the full height for a double-byte code,
      // half for a single byte, so 12 or 6 pixels at height 12. TextWidth uses the same rule, and
      // the two must change together.
      pen += code > 0xFF ? height : height / 2;
      continue;
    }
    for (int gy = 0; gy < g.height; ++gy)
      for (int gx = 0; gx < g.width; ++gx)
        if (g.coverage[static_cast<size_t>(gy) * static_cast<size_t>(g.width) + static_cast<size_t>(gx)])
          Put(pen + g.left + gx, y + g.top + gy, rgb);
    pen += g.advance;
  }
  return pen - x;
}

int PixelCanvas::TextWidth(int height, const std::string& sjis) {
  int w = 0;
  soft::GlyphSource& src = soft::CurrentGlyphSource();
  for (uint32_t code : soft::SplitSjis(sjis.c_str(), static_cast<int>(sjis.size()))) {
    soft::Glyph g;
    w += src.Render(DialogFaceName(), height, code, &g) ? g.advance : (code > 0xFF ? height : height / 2);
  }
  return w;
}

namespace {

// a * b / c rounded half away from zero.
int MulDivRound(int a, int b, int c) {
  // The product is taken in 64 bits so that it cannot overflow. The divisor must be positive: 5 *
  // 6 / 4 becomes (30 + 2) / 4 = 8, and -5 * 6 / 4 becomes -8.
  const long long p = static_cast<long long>(a) * b;
  const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

DialogBaseUnits DialogFontBaseUnits() {
  DialogBaseUnits u;
  soft::GlyphSource& src = soft::CurrentGlyphSource();
  int width = 0;
  for (int i = 0; i < 26; ++i)
    for (uint32_t code : {static_cast<uint32_t>('A' + i), static_cast<uint32_t>('a' + i)}) {
      soft::Glyph g;
      width += src.Render(DialogFaceName(), kDialogTextHeight, code, &g) ? g.advance : kDialogTextHeight / 2;
    }
  // The sum covers 52 letters, so width / 26 is twice the average, and adding 1 before halving
  // rounds it: a sum of 338 gives 13 and then 7. At least 1, so that horizontal sizes do not
  // collapse to zero.
  u.x = std::max(1, (width / 26 + 1) / 2);
  u.y = kDialogTextHeight;
  return u;
}

// Four horizontal dialog units make one average letter width, and eight vertical ones make one
// text height. With units.x = 6, 50 units are 300 / 4 = 75 pixels.
int DluToPixelsX(int dlu, const DialogBaseUnits& units) { return MulDivRound(dlu, units.x, 4); }
int DluToPixelsY(int dlu, const DialogBaseUnits& units) { return MulDivRound(dlu, units.y, 8); }

const std::string& DialogFaceName() {
  // The one face used for base units, measuring and drawing; using another in just one of them
  // would put layout and text out of step.
  static const std::string face = "ＭＳ Ｐゴシック";
  return face;
}

void PaintDialog(DialogCanvas& c, DialogWindow& d, int x, int y) {
  RECT wr = d.WindowRect();
  // Only the size comes from the window's own rectangle; its position is replaced by (x, y).
  RECT win{x, y, x + (wr.right - wr.left), y + (wr.bottom - wr.top)};
  Raised(c, win, false);
  c.FrameRect(win, kDark);
  const int b = d.borderWidth(), cap = d.captionHeight();
  if (cap > 0) {
    RECT bar{win.left + b, win.top + b, win.right - b, win.top + b + cap};
    c.FillRect(bar, kSelect);
    // Keeps a long title from running over the border.
    c.SetClip(bar);
    c.DrawText(bar.left + 4, bar.top + (cap - kDialogTextHeight) / 2, kDialogTextHeight, d.title(), kWhite);
    c.ResetClip();
  }
  RECT cr = d.ClientRectOnScreen();
  // The client area keeps its offset within the window: a window at (100, 80) with its client at
  // (103, 102), painted at (10, 20), has its client at (13, 42).
  const int ox = x + (cr.left - wr.left), oy = y + (cr.top - wr.top);
  RECT client{ox, oy, ox + (cr.right - cr.left), oy + (cr.bottom - cr.top)};
  c.FillRect(client, kFace);
  std::string comp;
  // The composition in Shift-JIS; what has no Shift-JIS form shows as '?'.
  for (size_t p = 0; p < d.composition().size();) {
    auto ch = static_cast<unsigned char>(d.composition()[p]);
    // The sequence length comes from the UTF-8 lead byte: 0xE3 >> 4 is 14, so three bytes. A stray
    // byte counts as one, so the loop always advances. Converting one character at a time limits a
    // failure to that character.
    size_t n = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : (ch >> 3) == 30 ? 4 : 1;
    std::string one;
    comp += os::Utf8ToCp932(d.composition().substr(p, n), &one) ? one : std::string("?");
    p += n;
  }
  // Painted in list order, so a later control covers an earlier one where they overlap.
  for (Widget* w : d.Controls()) {
    if (!(w->style & WS_VISIBLE)) continue;
    RECT r = Offset(w->rect, ox, oy);
    const bool focused = d.focus() == w;
    const uint32_t ink = w->enabled ? kText : kGrey;
    // Set again for each control, because the clip is reset at the end of each pass.
    c.SetClip(client);
    switch (w->kind) {
      case WidgetKind::Static:
        Label(c, r, w->text, ink);
        break;
      case WidgetKind::Bitmap:
        break;  // the program icon: nothing to show in the game window
      case WidgetKind::GroupBox: {
        // The frame starts half a text height down, so its top line runs through the middle of the
        // caption.
        RECT f{r.left, r.top + kDialogTextHeight / 2, r.right, r.bottom};
        c.FrameRect(f, kShadow);
        // A light copy one pixel down and right makes the line look etched.
        c.FrameRect(Offset(f, 1, 1), kLight);
        int tw = c.TextWidth(kDialogTextHeight, w->text);
        // Clears the frame line behind the caption, with two pixels to spare on each side; it has
        // to come after the frames and before the text.
        c.FillRect(RECT{r.left + 6, r.top, r.left + 10 + tw, r.top + kDialogTextHeight}, kFace);
        c.DrawText(r.left + 8, r.top, kDialogTextHeight, w->text, ink);
        break;
      }
      case WidgetKind::Button:
      case WidgetKind::DefButton: {
        RECT bt = r;
        if (w->kind == WidgetKind::DefButton || focused) {
          c.FrameRect(bt, kText);
          // The face shrinks by the pixel the black frame takes, so the button's outer size stays
          // the same.
          bt = Inset(bt, 1);
        }
        Raised(c, bt, false);
        Centred(c, bt, w->text, ink);
        if (focused) c.FrameRect(Inset(bt, 3), kShadow);
        break;
      }
      case WidgetKind::Check:
      case WidgetKind::Radio: {
        const int by = r.top + (r.bottom - r.top - 12) / 2;
        if (w->kind == WidgetKind::Check) {
          Sunken(c, RECT{r.left, by, r.left + 12, by + 12}, kWhite);
          if (w->checked) PaintCheckMark(c, r.left, by);
        } else {
          PaintRadio(c, r.left, by, w->checked);
        }
        RECT tr{r.left + 16, r.top + (r.bottom - r.top - kDialogTextHeight) / 2, r.right + 200, r.bottom};
        // The drawn width sizes the focus frame, which therefore fits the label rather than the
        // control's rectangle.
        int tw = c.DrawText(tr.left, tr.top, kDialogTextHeight, w->text, ink);
        if (focused)
          c.FrameRect(RECT{tr.left - 2, tr.top - 1, tr.left + tw + 2, tr.top + kDialogTextHeight + 1},
                      kShadow);
        break;
      }
      case WidgetKind::Edit:
        // The composition is passed to the focused edit alone, where the caret is.
        PaintEdit(c, *w, r, focused, focused ? comp : std::string());
        break;
      case WidgetKind::ListBox:
        PaintList(c, *w, r, focused);
        break;
    }
    c.ResetClip();
  }
}

std::vector<uint32_t> ComposeDialogFrame(DialogWindow& dialog, const std::vector<uint32_t>& backdrop, int w,
                                         int h) {
  // The dark grey stays when the backdrop does not have exactly w * h pixels, for example when it
  // is empty.
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF202020u);
  // Darkens each channel to about three quarters. The mask drops the low two bits so that the
  // shift moves nothing into the neighbouring channel: 0xFF becomes 0xFC, then 0x3F, then 0xBD.
  if (backdrop.size() == out.size())
    for (size_t i = 0; i < out.size(); ++i) out[i] = 0xFF000000u | (((backdrop[i] & 0xFCFCFCu) >> 2) * 3);
  PixelCanvas canvas(&out, w, h);
  RECT wr = dialog.WindowRect();
  POINT o = GameFrameOrigin();
  // Turns the dialog's screen position into one within the frame; parts outside the frame are
  // clipped by the canvas.
  PaintDialog(canvas, dialog, wr.left - o.x, wr.top - o.y);
  return out;
}

}  // namespace ui
