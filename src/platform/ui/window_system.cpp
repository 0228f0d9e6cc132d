/*
 * Implements windows, dialogs and controls inside the program and offers them through Win32-style
 * functions. Each dialog and control registers a handle, and the free functions look it up among
 * dialogs, then controls, then the main window, which answers through its hooks. Key input goes to
 * the keyboard hook first and then to the focused control; mouse input is matched against control
 * rectangles. Either way the control's state changes first and a WM_COMMAND is then sent to the
 * dialog's procedure. Ending a dialog only marks it; the destructor removes it from the registry
 * and frees its controls.
 */
#include "platform/ui/window_system.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/str_format.h"
#include "os/messages.h"
#include "os/text_convert.h"
#include "os/window_queue.h"
#include "platform/input/input_source.h"
#include "platform/input/virtual_keys.h"

namespace ui {
namespace {

// The maps hold plain pointers and own nothing. DialogWindow enters itself and its controls, and
// takes them out again in its destructor.
struct Registry {
  std::unordered_map<HWND, DialogWindow*> dialogs;
  std::unordered_map<HWND, Widget*> widgets;
  HWND mainWindow = nullptr;
  MainWindowHooks mainHooks;
  // The open modal dialogs in order of opening; the last one is the active one.
  std::vector<DialogWindow*> modal;
  KeyboardHookProc hook = nullptr;
  bool hasTestMetrics = false;
  ScreenMetrics testMetrics;
  bool hasTestCursor = false;
  POINT testCursor;
};

Registry& Reg() {
  static auto* r = new Registry;
  return *r;
}

// The dialog is looked up for every message, so one that arrives for a removed dialog yields 0.
LRESULT DialogHostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogWindow* d = DialogOfHandle(hwnd);
  if (!d || !d->proc()) return 0;
  return d->proc()(hwnd, msg, wParam, lParam);
}

// Byte length of the character at `pos` ("\r\n" is one unit).
int CharLenAt(const std::string& s, int pos) {
  if (pos >= static_cast<int>(s.size())) return 0;
  if (s[pos] == '\r' && pos + 1 < static_cast<int>(s.size()) && s[pos + 1] == '\n') return 2;
  // A Shift-JIS lead byte counts as two only if a second byte follows; a lone one at the end
  // counts as one, so a walk cannot step past the end.
  if (IsSjisLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < static_cast<int>(s.size())) return 2;
  return 1;
}

// The start of the character that ends at `pos`.
int PrevCharStart(const std::string& s, int pos) {
  // Walks from the beginning because Shift-JIS cannot be read backwards: a trail byte may look
  // like a lead byte or an ASCII letter. For "A" plus one pair, position 3 gives 1; position 0
  // gives 0.
  int p = 0, last = 0;
  while (p < pos) {
    last = p;
    p += std::max(1, CharLenAt(s, p));
  }
  return last;
}

// A position moved onto a character boundary (never inside a pair).
int SnapToChar(const std::string& s, int pos) {
  // Rounds up: for a pair in bytes 1 and 2, position 2 becomes 3. Positions past the end become
  // the text size.
  int p = 0;
  while (p < pos && p < static_cast<int>(s.size())) {
    int n = std::max(1, CharLenAt(s, p));
    if (p + n > pos) return p + n;
    p += n;
  }
  return std::min(pos, static_cast<int>(s.size()));
}

}  // namespace

// One procedure serves all control kinds; the message alone decides which fields are used. Changes
// made through it send no notification, so a program that sets text or a selection does not
// trigger its own handlers.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Widget* w = WidgetOfHandle(hwnd);
  if (!w) return 0;
  const int len = static_cast<int>(w->text.size());
  switch (msg) {
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // The old selection may now lie past the end or inside a pair of the new text.
      w->selStart = SnapToChar(w->text, w->selStart);
      w->selEnd = SnapToChar(w->text, w->selEnd);
      if (w->dialog) w->dialog->MarkDirty();
      return 1;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      // wParam counts the terminator too: size 4 and a five-byte text copy 3 bytes plus the zero
      // and return 3.
      int n = std::min(len, static_cast<int>(wParam) - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return len;
    case BM_GETCHECK:
      return w->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      w->checked = wParam == BST_CHECKED;
      if (w->dialog) w->dialog->MarkDirty();
      return 0;
    case EM_GETSEL: {
      auto lo = static_cast<DWORD>(std::min(w->selStart, w->selEnd));
      auto hi = static_cast<DWORD>(std::max(w->selStart, w->selEnd));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = lo;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = hi;
      // Packs both ends into one value: a selection from 2 to 5 gives 0x00050002. Positions above
      // 65535 do not fit their half, so callers with long texts need the pointers.
      return static_cast<LRESULT>(lo | (hi << 16));
    }
    case EM_SETSEL: {
      // Going through int32_t keeps -1 negative even if it arrived as an unsigned 32-bit value in
      // a 64-bit WPARAM. The pair (0, -1) selects the whole text.
      auto a = static_cast<intptr_t>(static_cast<int32_t>(wParam));
      auto b = static_cast<intptr_t>(static_cast<int32_t>(lParam));
      if (a < 0) {  // deselect, caret stays
        w->selStart = w->selEnd;
      } else {
        if (b < 0) b = len;
        // Never inside a double-byte pair: an edit there would split it.
        w->selStart = SnapToChar(w->text, std::clamp<int>(static_cast<int>(a), 0, len));
        w->selEnd = SnapToChar(w->text, std::clamp<int>(static_cast<int>(b), 0, len));
      }
      if (w->dialog) w->dialog->MarkDirty();
      return 0;
    }
    case LB_ADDSTRING:
      w->items.emplace_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
      if (w->dialog) w->dialog->MarkDirty();
      return static_cast<LRESULT>(w->items.size()) - 1;
    case LB_RESETCONTENT:
      w->items.clear();
      w->curSel = -1;
      w->topIndex = 0;
      if (w->dialog) w->dialog->MarkDirty();
      return 0;
    case LB_SETCURSEL: {
      auto i = static_cast<int32_t>(wParam);
      // Any index outside the list clears the selection. The return value tells the cases apart:
      // asking for -1 is a normal clear, while a bad index is reported as LB_ERR.
      w->curSel = (i >= 0 && i < static_cast<int>(w->items.size())) ? i : -1;
      if (w->curSel >= 0) ScrollListToShow(*w, w->curSel);
      if (w->dialog) w->dialog->MarkDirty();
      return w->curSel < 0 && i != -1 ? LB_ERR : w->curSel;
    }
    case LB_GETCURSEL:
      return w->curSel < 0 ? LB_ERR : w->curSel;
    case LB_GETCOUNT:
      return static_cast<LRESULT>(w->items.size());
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      auto i = static_cast<int32_t>(wParam);
      if (i < 0 || i >= static_cast<int>(w->items.size())) return LB_ERR;
      const std::string& t = w->items[static_cast<size_t>(i)];
      // The terminator is copied and no buffer size is passed, so the caller must provide
      // LB_GETTEXTLEN plus one bytes.
      if (msg == LB_GETTEXT && lParam) std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    default:
      return 0;
  }
}

// MouseDown uses this too, so a control that is hidden, disabled or purely decorative neither gets
// the focus nor blocks a click on what lies under it.
bool Widget::TakesFocus() const {
  if (!enabled || !(style & WS_VISIBLE)) return false;
  switch (kind) {
    case WidgetKind::Static:
    case WidgetKind::GroupBox:
    case WidgetKind::Bitmap:
      return false;
    default:
      return true;
  }
}

bool Widget::IsButtonLike() const {
  return kind == WidgetKind::Button || kind == WidgetKind::DefButton || kind == WidgetKind::Radio ||
         kind == WidgetKind::Check;
}

// Creates and registers the handle at once, so messages can be sent right after construction. The
// dialog becomes the active one only with EnterModal.
DialogWindow::DialogWindow(HWND parent, DLGPROC proc, LPARAM initParam)
    : parent_(parent), proc_(proc), initParam_(initParam) {
  hwnd_ = os::CreateMessageWindow();
  os::SetWindowProc(hwnd_, DialogHostProc);
  Reg().dialogs[hwnd_] = this;
}

DialogWindow::~DialogWindow() {
  // Leaves the modal stack first, so ActiveDialog cannot return a dialog that is being torn down.
  LeaveModal(this);
  for (Widget* w : controls_) {
    Reg().widgets.erase(w->hwnd);
    os::DestroyMessageWindow(w->hwnd);
    delete w;
  }
  Reg().dialogs.erase(hwnd_);
  os::DestroyMessageWindow(hwnd_);
}

// The dialog owns the control and deletes it in its destructor. Each control is allocated
// separately, so the returned reference stays valid as more are added. The order of adding sets
// the Tab order, the radio groups and which of two overlapping controls gets a click.
Widget& DialogWindow::AddControl(WidgetKind kind, int id, const RECT& rect, const std::string& text,
                                 LONG extraStyle) {
  auto* w = new Widget;
  w->hwnd = os::CreateMessageWindow();
  os::SetWindowProc(w->hwnd, ControlProc);
  w->dialog = this;
  w->kind = kind;
  w->id = id;
  w->rect = rect;
  w->text = text;
  w->style |= extraStyle;
  // The enabled flag mirrors the style bit, and EnableWindow and SetWindowLongA keep the two in
  // step.
  w->enabled = !(w->style & WS_DISABLED);
  controls_.push_back(w);
  Reg().widgets[w->hwnd] = w;
  dirty_ = true;
  return *w;
}

// Caption and border must agree with cWindow::ComputeFrame, which adds them to the client size
// before SetWindowSize takes them off again.
int DialogWindow::captionHeight() const {
  return (style_ & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
}

// The horizontal metric serves all four sides, which fits the default metrics, where both
// directions are equal.
int DialogWindow::borderWidth() const {
  if (style_ & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if (style_ & WS_DLGFRAME) return GetSystemMetrics(SM_CXDLGFRAME);
  return 0;
}

// With left 10, a 200x100 client, an 18 pixel caption and a 3 pixel border, the window spans 10 to
// 216 and is 124 high.
RECT DialogWindow::WindowRect() const {
  const int b = borderWidth();
  return RECT{left_, top_, left_ + clientW_ + 2 * b, top_ + clientH_ + captionHeight() + 2 * b};
}

RECT DialogWindow::ClientRectOnScreen() const {
  const int b = borderWidth();
  const int x = left_ + b, y = top_ + b + captionHeight();
  return RECT{x, y, x + clientW_, y + clientH_};
}

void DialogWindow::SetWindowPosition(int left, int top) {
  left_ = left;
  top_ = top;
  dirty_ = true;
}

// Takes the outer size and keeps the client size: 206x124 with that frame gives 200x100. A size
// smaller than the frame gives 0.
void DialogWindow::SetWindowSize(int width, int height) {
  const int b = borderWidth();
  clientW_ = std::max(0, width - 2 * b);
  clientH_ = std::max(0, height - 2 * b - captionHeight());
  dirty_ = true;
}

std::vector<Widget*> DialogWindow::Controls() { return controls_; }

Widget* DialogWindow::Find(int id) {
  // If several controls share an id, the first one added is returned.
  for (Widget* w : controls_)
    if (w->id == id) return w;
  return nullptr;
}

Widget* DialogWindow::FindByHwnd(HWND hwnd) {
  for (Widget* w : controls_)
    if (w->hwnd == hwnd) return w;
  return nullptr;
}

// The focus changes before anyone is told, so a handler that asks for it gets the new control. The
// edit losing the focus is told before the one gaining it, and setting the same control again
// sends nothing.
void DialogWindow::SetFocus(Widget* w) {
  if (w == focus_) return;
  Widget* old = focus_;
  focus_ = w;
  dirty_ = true;
  if (old && old->kind == WidgetKind::Edit) Notify(*old, EN_KILLFOCUS);
  if (w && w->kind == WidgetKind::Edit) Notify(*w, EN_SETFOCUS);
  if (onFocusChange) onFocusChange(w);
}

Widget* DialogWindow::DefaultButton() {
  for (Widget* w : controls_)
    if (w->kind == WidgetKind::DefButton) return w;
  return nullptr;
}

// The first result counts and later calls are ignored. The dialog stays registered, so handlers
// still running can go on using its handle.
void DialogWindow::End(INT_PTR result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

INT_PTR DialogWindow::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(hwnd_, msg, wParam, lParam);
}

// Handles posted messages for the dialog and its controls and returns how many. The search starts
// again at the dialog's queue after each message, so its messages go before those of the controls.
int DialogWindow::DrainPosted() {
  int n = 0;
  MSG m;
  // A handler may post again; the cap keeps a feedback loop from hanging us.
  for (int guard = 0; guard < 10000; ++guard) {
    bool got = PeekWindowMessage(hwnd_, &m);
    for (size_t i = 0; !got && i < controls_.size(); ++i) got = PeekWindowMessage(controls_[i]->hwnd, &m);
    if (!got) break;
    DispatchMessage(&m);
    ++n;
  }
  return n;
}

void DialogWindow::Notify(Widget& w, WORD code) {
  // Sent directly, so the dialog's handler has finished when this returns.
  Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w.id), code), reinterpret_cast<LPARAM>(w.hwnd));
}

// The check state changes before the click is reported, so a handler that reads it gets the new
// value. A disabled button does nothing.
void DialogWindow::PressButton(Widget& w) {
  if (!w.enabled) return;
  if (w.kind == WidgetKind::Check) w.checked = !w.checked;
  if (w.kind == WidgetKind::Radio) {
    // The run of radio buttons this one belongs to.
    auto it = std::find(controls_.begin(), controls_.end(), &w);
    // Widens the range both ways over neighbouring radio buttons. WS_GROUP marks the first of a
    // group: with radios A (group), B, C (group), D, pressing B gives the range A to B and leaves
    // C and D alone.
    auto first = it, last = it;
    while (first != controls_.begin() && (*(first - 1))->kind == WidgetKind::Radio &&
           !((*first)->style & WS_GROUP))
      --first;
    while (last + 1 != controls_.end() && (*(last + 1))->kind == WidgetKind::Radio &&
           !((*(last + 1))->style & WS_GROUP))
      ++last;
    for (auto p = first; p <= last; ++p) (*p)->checked = (*p == &w);
  }
  dirty_ = true;
  Notify(w, BN_CLICKED);
}

// Moves to the next enabled radio of the same group and presses it. It stops at the ends of the
// group without wrapping.
void DialogWindow::MoveRadio(Widget& w, int step) {
  auto it = std::find(controls_.begin(), controls_.end(), &w);
  auto idx = it - controls_.begin();
  // Going forward, the radio reached is tested for WS_GROUP; going back, the one just left is,
  // because the radio before a group's first member belongs to another group.
  for (auto i = idx + step; i >= 0 && i < static_cast<long>(controls_.size()); i += step) {
    Widget* n = controls_[static_cast<size_t>(i)];
    if (n->kind != WidgetKind::Radio) return;
    // A radio that starts a group belongs to the next group.
    if ((step > 0 ? n : controls_[static_cast<size_t>(i - step)])->style & WS_GROUP) return;
    if (!n->enabled) continue;
    SetFocus(n);
    PressButton(*n);
    return;
  }
}

void DialogWindow::FocusNext(int step) {
  if (controls_.empty()) return;
  auto n = static_cast<long>(controls_.size());
  // With no focus the search starts just outside the list, so the first step lands on the first
  // control, or on the last when going back.
  long start = focus_ ? std::find(controls_.begin(), controls_.end(), focus_) - controls_.begin()
                      : (step > 0 ? -1 : n);
  for (long k = 1; k <= n; ++k) {
    // The added n keeps the index positive where % gives a negative result: 5 controls, start 0
    // and step -1 give -1, then 4.
    long i = ((start + step * k) % n + n) % n;
    if (controls_[static_cast<size_t>(i)]->TakesFocus()) {
      Widget* w = controls_[static_cast<size_t>(i)];
      SetFocus(w);
      if (w->kind == WidgetKind::Edit) {  // tabbing into an edit selects it all
        w->selStart = 0;
        w->selEnd = static_cast<int>(w->text.size());
      }
      return;
    }
  }
}

// Replaces the selection, or inserts at the caret if it is empty. The old selection is saved
// before the text changes, for EditSelectionBeforeChange.
void DialogWindow::InsertIntoEdit(Widget& w, const std::string& sjisChar) {
  int lo = std::min(w.selStart, w.selEnd), hi = std::max(w.selStart, w.selEnd);
  lo = std::clamp(lo, 0, static_cast<int>(w.text.size()));
  hi = std::clamp(hi, lo, static_cast<int>(w.text.size()));
  w.undoSelStart = w.selStart;
  w.undoSelEnd = w.selEnd;
  w.text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), sjisChar);
  w.selStart = w.selEnd = lo + static_cast<int>(sjisChar.size());
  dirty_ = true;
  // Both codes go out after the text has changed, EN_UPDATE first.
  Notify(w, EN_UPDATE);
  Notify(w, EN_CHANGE);
}

// Enters one character at a time, so the dialog's handler sees and can correct each one on its
// own. The focus is checked again after each, as the handler may have moved it; the rest is then
// dropped.
void DialogWindow::TypeSjis(const std::string& sjis) {
  if (!focus_ || focus_->kind != WidgetKind::Edit || !focus_->enabled) return;
  for (size_t p = 0; p < sjis.size();) {
    size_t n = CharLenAt(sjis, static_cast<int>(p));
    if (n == 0) n = 1;
    InsertIntoEdit(*focus_, sjis.substr(p, n));
    if (!focus_ || focus_->kind != WidgetKind::Edit) return;
    p += n;
  }
}

void DialogWindow::TextInput(const std::string& utf8) {
  // Committed text ends the composition.
  composition_.clear();
  dirty_ = true;
  std::string sjis;
  for (size_t p = 0; p < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[p]);
    // The lead byte gives the length of a UTF-8 character: 0xE3 >> 4 is 14, so three bytes. A byte
    // that cannot start one is taken alone.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    std::string one = utf8.substr(p, n), conv;
    p += n;
    if (one.size() == 1 && static_cast<unsigned char>(one[0]) < 0x20) continue;  // control characters
    // A character with no code page 932 form is dropped and the rest is kept.
    if (os::Utf8ToCp932(one, &conv) && !conv.empty()) sjis += conv;
  }
  TypeSjis(sjis);
}

void DialogWindow::TextEditing(const std::string& utf8) {
  // Holds the uncommitted text only; the edit itself changes when TextInput delivers the result.
  composition_ = utf8;
  dirty_ = true;
}

void DialogWindow::EditKey(Widget& w, int vk) {
  const int len = static_cast<int>(w.text.size());
  int lo = std::min(w.selStart, w.selEnd), hi = std::max(w.selStart, w.selEnd);
  // selEnd is the moving end of the selection and serves as the caret.
  int caret = std::clamp(w.selEnd, 0, len);
  switch (vk) {
    case VK_BACK:
    case VK_DELETE: {
      // Without a selection a whole character goes: in "A" plus one pair with the caret at 3,
      // Backspace erases bytes 1 and 2 and leaves the caret at 1.
      if (lo == hi) {
        if (vk == VK_BACK) {
          if (caret == 0) return;
          lo = PrevCharStart(w.text, caret);
          hi = caret;
        } else {
          if (caret >= len) return;
          lo = caret;
          hi = caret + CharLenAt(w.text, caret);
        }
      }
      w.undoSelStart = w.selStart;
      w.undoSelEnd = w.selEnd;
      w.text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
      w.selStart = w.selEnd = lo;
      dirty_ = true;
      Notify(w, EN_UPDATE);
      Notify(w, EN_CHANGE);
      return;
    }
    case VK_LEFT:
      // With a selection, the arrow only collapses it to that side; the caret does not move a
      // further character.
      w.selStart = w.selEnd = lo != hi ? lo : PrevCharStart(w.text, caret);
      break;
    case VK_RIGHT:
      w.selStart = w.selEnd =
          lo != hi ? hi : SnapToChar(w.text, caret + std::max(1, CharLenAt(w.text, caret)));
      break;
    case VK_HOME:
      w.selStart = w.selEnd = 0;
      break;
    case VK_END:
      w.selStart = w.selEnd = len;
      break;
    default:
      return;
  }
  dirty_ = true;
}

// Moves the selection within the list and reports it only if it changed. No selection is -1, so
// both Up and Down then choose row 0.
void DialogWindow::ListKey(Widget& w, int vk) {
  const int n = static_cast<int>(w.items.size());
  if (n == 0) return;
  int sel = w.curSel;
  switch (vk) {
    case VK_UP:
      sel = sel < 0 ? 0 : sel - 1;
      break;
    case VK_DOWN:
      sel = sel + 1;
      break;
    case VK_PRIOR:
      sel -= 8;
      break;
    case VK_NEXT:
      sel = sel < 0 ? 8 : sel + 8;
      break;
    case VK_HOME:
      sel = 0;
      break;
    case VK_END:
      sel = n - 1;
      break;
    default:
      return;
  }
  // A page step past either end stops there: from row 3, Page Up gives -5 and then 0.
  sel = std::clamp(sel, 0, n - 1);
  if (sel == w.curSel) return;
  w.curSel = sel;
  ScrollListToShow(w, sel);
  dirty_ = true;
  Notify(w, LBN_SELCHANGE);
}

void DialogWindow::KeyDown(int vk, bool repeat) {
  // Follows the Win32 layout: repeat count 1 in the low bits, and bit 30 set if the key was
  // already down.
  LPARAM lParam = 1 | (repeat ? (LPARAM(1) << 30) : 0);
  // The hook runs before the controls, so the dialog gets its copy even of keys that a control
  // uses up.
  if (KeyboardHookProc hook = CurrentKeyboardHookProc()) hook(HC_ACTION, static_cast<WPARAM>(vk), lParam);
  dirty_ = true;
  // While the input method composes, it takes the keys.
  if (composing()) return;
  Widget* f = focus_;
  switch (vk) {
    case VK_TAB:
      FocusNext(input::CurrentInputSource().KeyDown(VK_SHIFT) ? -1 : 1);
      return;
    case VK_RETURN: {
      // Return presses the focused push button, else the default button, else it sends a plain
      // IDOK without a control handle.
      if (f && (f->kind == WidgetKind::Button || f->kind == WidgetKind::DefButton)) {
        PressButton(*f);
      } else if (Widget* d = DefaultButton()) {
        PressButton(*d);
      } else {
        Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      return;
    }
    case VK_ESCAPE: {
      // Escape sends IDCANCEL even if the dialog has no such control; only the handle is then 0.
      Widget* c = Find(IDCANCEL);
      Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), c ? reinterpret_cast<LPARAM>(c->hwnd) : 0);
      return;
    }
    default:
      break;
  }
  if (!f) return;
  if (f->kind == WidgetKind::Edit) {
    EditKey(*f, vk);
  } else if (f->kind == WidgetKind::ListBox) {
    ListKey(*f, vk);
  } else if (f->IsButtonLike()) {
    if (vk == VK_SPACE) {
      PressButton(*f);
    } else if (vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN) {
      const int step = (vk == VK_LEFT || vk == VK_UP) ? -1 : 1;
      // Arrow keys stay within the group for a radio button but move the focus for other buttons.
      if (f->kind == WidgetKind::Radio)
        MoveRadio(*f, step);
      else
        FocusNext(step);
    }
  }
}

void DialogWindow::KeyUp(int vk) {
  // Bits 30 and 31 mark a release, and HookProc tests the latter. Controls do nothing on key
  // release; only the hook is called.
  LPARAM lParam = 1 | (LPARAM(1) << 30) | static_cast<LPARAM>(static_cast<int32_t>(0x80000000u));
  if (KeyboardHookProc hook = CurrentKeyboardHookProc()) hook(HC_ACTION, static_cast<WPARAM>(vk), lParam);
}

// The focus moves first, so an edit being left reports EN_KILLFOCUS before the click is handled.
// For a list, a new selection is reported before the double click.
void DialogWindow::Click(int id, int item, bool doubleClick) {
  Widget* w = Find(id);
  if (!w || !w->enabled) return;
  if (w->TakesFocus()) SetFocus(w);
  switch (w->kind) {
    case WidgetKind::ListBox:
      if (item >= 0 && item < static_cast<int>(w->items.size())) {
        if (w->curSel != item) {
          w->curSel = item;
          ScrollListToShow(*w, item);
          Notify(*w, LBN_SELCHANGE);
        }
        if (doubleClick) Notify(*w, LBN_DBLCLK);
      }
      break;
    case WidgetKind::Edit:
      // The caret goes to the end of the text wherever the edit was clicked.
      w->selStart = w->selEnd = static_cast<int>(w->text.size());
      break;
    default:
      if (w->IsButtonLike()) PressButton(*w);
      break;
  }
  dirty_ = true;
}

// Takes client coordinates and searches from the last control added, so of two overlapping ones
// the later wins.
void DialogWindow::MouseDown(int x, int y, int clicks) {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Widget* w = *it;
    if (!w->TakesFocus()) continue;
    const RECT& r = w->rect;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    int item = -1;
    if (w->kind == WidgetKind::ListBox) {
      // The scroll bar scrolls and leaves the selection alone.
      const ListScrollBar bar = ListScrollBarOf(*w);
      // Everything from the track's left edge rightwards belongs to the bar, including the narrow
      // margin beside it.
      if (bar.shown && x >= bar.track.left) {
        const int page = ListVisibleRows(*w);
        if (y < bar.thumb.top) {
          ScrollListTo(*w, w->topIndex - page);
        } else if (y >= bar.thumb.bottom) {
          ScrollListTo(*w, w->topIndex + page);
        } else {
          dragList_ = w;
          // Remembers where in the thumb it was grabbed, so it does not jump under the pointer
          // when the drag begins.
          dragGrab_ = y - bar.thumb.top;
        }
        dirty_ = true;
        return;
      }
      // Rows begin 2 pixels below the control's top and count from the first visible row.
      item = w->topIndex + (y - r.top - 2) / kListItemHeight;
      // A click below the last row does nothing and leaves the focus where it was.
      if (item >= static_cast<int>(w->items.size())) return;
    }
    Click(w->id, item, clicks >= 2);
    return;
  }
}

void DialogWindow::MouseMove(int, int y) {
  if (!dragList_) return;
  Widget& w = *dragList_;
  const ListScrollBar bar = ListScrollBarOf(w);
  if (!bar.shown) return;
  const int n = static_cast<int>(w.items.size()), rows = ListVisibleRows(w);
  const int room = (bar.track.bottom - bar.track.top) - (bar.thumb.bottom - bar.thumb.top);
  const int offset = y - dragGrab_ - bar.track.top;
  // The top row that puts the thumb nearest to where it is dragged.
  ScrollListTo(w, room > 0 ? (offset * (n - rows) + room / 2) / room : 0);
  dirty_ = true;
}

void DialogWindow::MouseUp(int, int) { dragList_ = nullptr; }

Widget* DialogWindow::ListAt(int x, int y) {
  for (Widget* w : controls_) {
    if (w->kind != WidgetKind::ListBox || !w->TakesFocus()) continue;
    const RECT& r = w->rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return w;
  }
  return nullptr;
}

void DialogWindow::MouseWheel(int x, int y, int notches) {
  // The list under the pointer comes first, and the focused list is used if there is none.
  // Positive notches scroll towards the top.
  Widget* w = ListAt(x, y);
  if (!w && focus_ && focus_->kind == WidgetKind::ListBox) w = focus_;
  if (!w || notches == 0) return;
  // Three rows a notch, as desktops scroll lists.
  ScrollListTo(*w, w->topIndex - 3 * notches);
  dirty_ = true;
}

int ListVisibleRows(const Widget& list) {
  // Two pixels go to the border at top and bottom. At least one row is reported, so a very low
  // list can still page.
  return std::max(1, static_cast<int>((list.rect.bottom - list.rect.top - 4) / kListItemHeight));
}

// Computes the bar from the list's current state, so drawing and hit testing can share it. 30
// items, 10 rows and a 100 pixel track give a thumb of 33; with topIndex 10 it starts 67 * 10 / 20
// = 33 pixels down.
ListScrollBar ListScrollBarOf(const Widget& list) {
  ListScrollBar bar;
  const int n = static_cast<int>(list.items.size()), rows = ListVisibleRows(list);
  // Returns a bar that is not shown. This also keeps n - rows above zero for the division below.
  if (n <= rows) return bar;
  bar.shown = true;
  const RECT& r = list.rect;
  bar.track = RECT{r.right - 2 - 10, r.top + 2, r.right - 2, r.bottom - 2};
  const int trackH = static_cast<int>(bar.track.bottom - bar.track.top);
  // The thumb is at least 8 pixels high, but never higher than the track.
  const int th = std::min(trackH, std::max(8, trackH * rows / n));
  const int top = std::clamp(list.topIndex, 0, n - rows);
  const int ty = static_cast<int>(bar.track.top) + (trackH - th) * top / (n - rows);
  bar.thumb = RECT{bar.track.left, ty, bar.track.right, ty + th};
  return bar;
}

void ScrollListTo(Widget& list, int top) {
  const int n = static_cast<int>(list.items.size());
  // The last page stays full: 30 items with 10 rows allow a top index up to 20, and a list that
  // fits stays at 0.
  list.topIndex = std::clamp(top, 0, std::max(0, n - ListVisibleRows(list)));
  if (list.dialog) list.dialog->MarkDirty();
}

// Scrolls as little as needed: with 10 rows from index 0, showing item 12 moves the top to 3. A
// visible item causes no scrolling.
void ScrollListToShow(Widget& list, int item) {
  const int rows = ListVisibleRows(list);
  if (item < list.topIndex)
    ScrollListTo(list, item);
  else if (item >= list.topIndex + rows)
    ScrollListTo(list, item - rows + 1);
}

DialogWindow* DialogOfHandle(HWND hwnd) {
  auto it = Reg().dialogs.find(hwnd);
  return it == Reg().dialogs.end() ? nullptr : it->second;
}

Widget* WidgetOfHandle(HWND hwnd) {
  auto it = Reg().widgets.find(hwnd);
  return it == Reg().widgets.end() ? nullptr : it->second;
}

// Tells a handler of EN_UPDATE or EN_CHANGE what was selected before the edit, since the current
// selection has already collapsed. Returns false for a handle that is not an edit.
bool EditSelectionBeforeChange(HWND edit, int* start, int* end) {
  Widget* w = WidgetOfHandle(edit);
  if (!w || w->kind != WidgetKind::Edit) return false;
  if (start) *start = w->undoSelStart;
  if (end) *end = w->undoSelEnd;
  return true;
}

DialogWindow* ActiveDialog() { return Reg().modal.empty() ? nullptr : Reg().modal.back(); }
int ModalDialogDepth() { return static_cast<int>(Reg().modal.size()); }
void EnterModal(DialogWindow* dialog) { Reg().modal.push_back(dialog); }
// Removes the dialog wherever it stands in the stack, and does nothing if it is absent.
void LeaveModal(DialogWindow* dialog) {
  auto& m = Reg().modal;
  m.erase(std::remove(m.begin(), m.end(), dialog), m.end());
}

void SetKeyboardHookProc(KeyboardHookProc proc) { Reg().hook = proc; }
KeyboardHookProc CurrentKeyboardHookProc() { return Reg().hook; }

void RegisterMainWindow(HWND hwnd, MainWindowHooks hooks) {
  Reg().mainWindow = hwnd;
  Reg().mainHooks = std::move(hooks);
}

void UnregisterMainWindow(HWND hwnd) {
  // A window that is not the registered one cannot clear the entry of another.
  if (Reg().mainWindow != hwnd) return;
  Reg().mainWindow = nullptr;
  Reg().mainHooks = {};
}

HWND MainWindowHandle() { return Reg().mainWindow; }

POINT GameFrameOrigin() {
  if (Reg().mainWindow && Reg().mainHooks.clientOrigin) return Reg().mainHooks.clientOrigin();
  return POINT{};
}

void SetScreenMetricsForTests(const ScreenMetrics* metrics) {
  Reg().hasTestMetrics = metrics != nullptr;
  if (metrics) Reg().testMetrics = *metrics;
}

// Worked out anew on each call, so a change of display size is picked up. Test metrics replace
// everything, including the frame sizes.
ScreenMetrics CurrentScreenMetrics() {
  if (Reg().hasTestMetrics) return Reg().testMetrics;
  ScreenMetrics m;
  // What the dialogs draw around their client area.
  m.metrics[SM_CYCAPTION] = 18;
  m.metrics[SM_CXDLGFRAME] = m.metrics[SM_CYDLGFRAME] = 3;
  m.metrics[SM_CXFRAME] = m.metrics[SM_CYFRAME] = 4;
  m.metrics[SM_CYMENU] = 19;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(0, &r) == 0) m.desktop = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    if (SDL_GetDisplayUsableBounds(0, &r) == 0)
      m.workArea = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    else
      m.workArea = m.desktop;
  }
  m.metrics[SM_CXSCREEN] = m.desktop.right - m.desktop.left;
  m.metrics[SM_CYSCREEN] = m.desktop.bottom - m.desktop.top;
  return m;
}

void SetCursorPosForTests(const POINT* pos) {
  Reg().hasTestCursor = pos != nullptr;
  if (pos) Reg().testCursor = *pos;
}

const MainWindowHooks* MainHooksOf(HWND hwnd) {
  // The handle is tested for null because mainWindow is null too while none is registered, and the
  // two would match.
  return hwnd && hwnd == Reg().mainWindow ? &Reg().mainHooks : nullptr;
}

}  // namespace ui

int GetSystemMetrics(int index) {
  if (index < 0 || index >= 64) return 0;
  return ui::CurrentScreenMetrics().metrics[index];
}

bool GetWorkArea(RECT* out) {
  if (!out) return false;
  *out = ui::CurrentScreenMetrics().workArea;
  return true;
}

bool GetDesktopRect(RECT* out) {
  if (!out) return false;
  *out = ui::CurrentScreenMetrics().desktop;
  return true;
}

// Gives screen coordinates. A control's rectangle is relative to its dialog's client area, so that
// area's origin is added. An unknown handle returns false and leaves the output as it was.
bool GetWindowRect(HWND hwnd, RECT* out) {
  if (!out) return false;
  if (auto* d = ui::DialogOfHandle(hwnd)) {
    *out = d->WindowRect();
    return true;
  }
  if (auto* w = ui::WidgetOfHandle(hwnd)) {
    RECT c = w->dialog->ClientRectOnScreen();
    *out = RECT{c.left + w->rect.left, c.top + w->rect.top, c.left + w->rect.right, c.top + w->rect.bottom};
    return true;
  }
  if (auto* h = ui::MainHooksOf(hwnd); h && h->windowRect) {
    *out = h->windowRect();
    return true;
  }
  return false;
}

// Dialogs and controls get a rectangle that starts at 0,0 and so carries only a size; the main
// window's hook supplies its own.
bool GetClientRect(HWND hwnd, RECT* out) {
  if (!out) return false;
  RECT r;
  if (auto* d = ui::DialogOfHandle(hwnd)) {
    r = d->ClientRectOnScreen();
  } else if (auto* w = ui::WidgetOfHandle(hwnd)) {
    r = w->rect;
  } else if (auto* h = ui::MainHooksOf(hwnd); h && h->clientRect) {
    *out = h->clientRect();
    return true;
  } else {
    return false;
  }
  *out = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return true;
}

// Works for dialogs and the main window. For other handles, controls included, it returns false
// and the point is unchanged.
bool ScreenToClient(HWND hwnd, POINT* pt) {
  if (!pt) return false;
  POINT origin;
  if (auto* d = ui::DialogOfHandle(hwnd)) {
    RECT c = d->ClientRectOnScreen();
    origin = POINT{c.left, c.top};
  } else if (auto* h = ui::MainHooksOf(hwnd); h && h->clientOrigin) {
    origin = h->clientOrigin();
  } else {
    return false;
  }
  pt->x -= origin.x;
  pt->y -= origin.y;
  return true;
}

// The test cursor goes first, then the main window's cursor shifted by the frame origin into
// screen coordinates, and SDL's global position last.
bool GetCursorPos(POINT* pt) {
  if (!pt) return false;
  auto& reg = ui::Reg();
  if (reg.hasTestCursor) {
    *pt = reg.testCursor;
    return true;
  }
  if (reg.mainWindow && reg.mainHooks.cursorInFrame) {
    POINT o = ui::GameFrameOrigin(), c = reg.mainHooks.cursorInFrame();
    *pt = POINT{o.x + c.x, o.y + c.y};
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  *pt = POINT{x, y};
  return true;
}

bool SetCursorPos(int x, int y) {
  auto& reg = ui::Reg();
  if (reg.hasTestCursor) {
    reg.testCursor = POINT{x, y};
    return true;
  }
  if (!reg.mainWindow || !reg.mainHooks.warpInFrame) return false;
  // The inverse of the shift in GetCursorPos, since the hook expects frame coordinates.
  POINT o = ui::GameFrameOrigin();
  reg.mainHooks.warpInFrame(x - o.x, y - o.y);
  return true;
}

// The second handle, which Win32 uses for stacking order, is ignored. Dialogs and the main window
// are placed on the screen.
bool SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (auto* d = ui::DialogOfHandle(hwnd)) {
    if (!(flags & SWP_NOMOVE)) d->SetWindowPosition(x, y);
    if (!(flags & SWP_NOSIZE)) d->SetWindowSize(cx, cy);
    return true;
  }
  if (auto* w = ui::WidgetOfHandle(hwnd)) {
    // Controls are placed in their dialog's client coordinates.
    if (!(flags & SWP_NOMOVE)) {
      // The size is taken before the rectangle is replaced, so a pure move keeps it.
      LONG wd = w->rect.right - w->rect.left, ht = w->rect.bottom - w->rect.top;
      w->rect = RECT{x, y, x + wd, y + ht};
    }
    if (!(flags & SWP_NOSIZE)) {
      w->rect.right = w->rect.left + cx;
      w->rect.bottom = w->rect.top + cy;
    }
    w->dialog->MarkDirty();
    return true;
  }
  if (auto* h = ui::MainHooksOf(hwnd); h && h->setPos) {
    h->setPos(x, y, cx, cy, flags);
    return true;
  }
  return false;
}

LONG GetWindowLongA(HWND hwnd, int index) {
  if (index != GWL_STYLE) return 0;
  if (auto* d = ui::DialogOfHandle(hwnd)) return d->style();
  if (auto* w = ui::WidgetOfHandle(hwnd)) return w->style;
  if (auto* h = ui::MainHooksOf(hwnd); h && h->style) return h->style();
  return 0;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (index != GWL_STYLE) return 0;
  LONG old = GetWindowLongA(hwnd, index);
  if (auto* d = ui::DialogOfHandle(hwnd)) {
    // The client area stays; the window grows or shrinks around it.
    RECT c = d->ClientRectOnScreen();
    // The client size in c had to be read before this, because caption and border depend on the
    // style. Removing the whole frame from a 206x124 window with a 200x100 client leaves a 200x100
    // window.
    d->SetStyle(value);
    d->SetWindowSize(c.right - c.left + 2 * d->borderWidth(),
                     c.bottom - c.top + d->captionHeight() + 2 * d->borderWidth());
  } else if (auto* w = ui::WidgetOfHandle(hwnd)) {
    w->style = value;
    w->enabled = !(value & WS_DISABLED);
    w->dialog->MarkDirty();
  } else if (auto* h = ui::MainHooksOf(hwnd); h && h->setStyle) {
    h->setStyle(value);
  }
  return old;
}

bool IsWindow(HWND hwnd) {
  return ui::DialogOfHandle(hwnd) || ui::WidgetOfHandle(hwnd) || (hwnd && hwnd == ui::MainWindowHandle());
}

HWND GetDlgItem(HWND dialog, int id) {
  auto* d = ui::DialogOfHandle(dialog);
  ui::Widget* w = d ? d->Find(id) : nullptr;
  return w ? w->hwnd : nullptr;
}

bool SetDlgItemTextA(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c && SetWindowTextA(c, text);
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // A missing control yields an empty string, so the caller's buffer is terminated either way.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}

bool SetWindowTextA(HWND hwnd, const char* text) {
  if (auto* d = ui::DialogOfHandle(hwnd)) {
    d->SetTitle(text ? text : "");
    d->MarkDirty();
    return true;
  }
  if (ui::WidgetOfHandle(hwnd))
    return ::SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
  if (auto* h = ui::MainHooksOf(hwnd); h && h->setTitle) {
    h->setTitle(text ? text : "");
    return true;
  }
  return false;
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  if (auto* d = ui::DialogOfHandle(hwnd)) {
    int n = std::min(static_cast<int>(d->title().size()), size - 1);
    std::memcpy(buffer, d->title().data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
  }
  // Leaves an empty string if the handle does not answer WM_GETTEXT.
  buffer[0] = 0;
  return static_cast<int>(
      ::SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// Returns whether the control was disabled before, as Win32 does; false also stands for a handle
// that is not a control.
bool EnableWindow(HWND hwnd, bool enable) {
  ui::Widget* w = ui::WidgetOfHandle(hwnd);
  if (!w) return false;
  bool wasDisabled = !w->enabled;
  w->enabled = enable;
  w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  // A disabled control must not keep the focus. For an edit this sends EN_KILLFOCUS to the dialog.
  if (!enable && w->dialog->focus() == w) w->dialog->SetFocus(nullptr);
  w->dialog->MarkDirty();
  return wasDisabled;
}

HWND SetFocus(HWND hwnd) {
  ui::Widget* w = ui::WidgetOfHandle(hwnd);
  if (!w) return nullptr;
  ui::Widget* old = w->dialog->focus();
  w->dialog->SetFocus(w);
  // The focus is kept per dialog, so the handle returned is the previous one within the same
  // dialog.
  return old ? old->hwnd : nullptr;
}

bool EndDialog(HWND dialog, INT_PTR result) {
  auto* d = ui::DialogOfHandle(dialog);
  if (!d) return false;
  d->End(result);
  return true;
}

bool DestroyWindow(HWND hwnd) {
  auto* d = ui::DialogOfHandle(hwnd);
  if (!d) return false;
  // The message goes out only on the first call. It lets the dialog object clear its handle; the
  // DialogWindow itself is not deleted here.
  if (!d->ended()) {
    d->End(0);
    d->Send(WM_DESTROY, 0, 0);
  }
  return true;
}
