// The window system the framework runs on. The main window is an SDL window;
// dialogs and their controls live inside it, drawn over the last game frame.
// Every window and control has an os window handle, so posts, sends and the
// message loops treat them as the os layer treats any window; this module
// keeps what the os layer does not: geometry, styles, texts and the state of
// each control.
//
// Coordinates: "screen" positions are the desktop's, as the Parts use them. A
// dialog's screen position less the main window's client origin is where it
// appears in the 640x480 game frame.
//
// Main thread only, like the windows themselves.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui_defs.h"

struct SDL_Window;

namespace ui {

enum class WidgetKind { Static, Button, DefButton, Radio, Check, GroupBox, Edit, Bitmap, ListBox };

class DialogWindow;

// One control of a dialog.
struct Widget {
  HWND hwnd = nullptr;
  DialogWindow* dialog = nullptr;
  WidgetKind kind = WidgetKind::Static;
  int id = 0;
  RECT rect;  // client coordinates of the dialog, pixels
  LONG style = WS_CHILD | WS_VISIBLE;
  std::string text;  // Shift-JIS
  bool checked = false;
  bool enabled = true;
  // Edit: selection as byte offsets (start may be past end: the caret is end).
  int selStart = 0, selEnd = 0;
  // The selection just before the last typed change (a refused change
  // goes back to it).
  int undoSelStart = 0, undoSelEnd = 0;
  // List box.
  std::vector<std::string> items;
  int curSel = -1;
  int topIndex = 0;

  bool TakesFocus() const;
  bool IsButtonLike() const;
};

// Who runs a dialog's modal loop, and where its texts are shown (see
// dialog_provider.h).
class DialogProvider;

// A dialog box: a popup with a caption and its controls.
class DialogWindow {
 public:
  DialogWindow(HWND parent, DLGPROC proc, LPARAM initParam);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  HWND parent() const { return parent_; }
  DLGPROC proc() const { return proc_; }
  LPARAM initParam() const { return initParam_; }

  // Set-up, before WM_INITDIALOG.
  Widget& AddControl(WidgetKind kind, int id, const RECT& rect, const std::string& text, LONG extraStyle = 0);
  void SetTitle(const std::string& sjis) { title_ = sjis; }
  const std::string& title() const { return title_; }

  // Geometry: screen position and client size; the window adds the frame.
  RECT WindowRect() const;
  RECT ClientRectOnScreen() const;
  void SetWindowPosition(int left, int top);
  void SetWindowSize(int width, int height);
  LONG style() const { return style_; }
  void SetStyle(LONG style) { style_ = style; }
  // Frame sizes drawn around the client area: caption on top, a border.
  int captionHeight() const;
  int borderWidth() const;

  std::vector<Widget*> Controls();
  Widget* Find(int id);
  Widget* FindByHwnd(HWND hwnd);
  Widget* focus() { return focus_; }
  void SetFocus(Widget* w);
  // The default push button (Return presses it), or null.
  Widget* DefaultButton();

  // The modal result; ended() once EndDialog was called.
  void End(INT_PTR result);
  bool ended() const { return ended_; }
  INT_PTR result() const { return result_; }

  // Input, in the order the keyboard gives it. `lParam` as in WM_KEYDOWN.
  void KeyDown(int vk, bool repeat = false);
  void KeyUp(int vk);
  // Committed text (UTF-8): each character converted to Shift-JIS and typed
  // into the focused edit one at a time; characters without a Shift-JIS form
  // are dropped.
  void TextInput(const std::string& utf8);
  // The input method's composition (UTF-8; empty: none).
  void TextEditing(const std::string& utf8);
  bool composing() const { return !composition_.empty(); }
  const std::string& composition() const { return composition_; }
  // Mouse, in the dialog's client coordinates.
  void MouseDown(int x, int y, int clicks);
  // The left button moving and let go (a scroll bar's thumb follows it).
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  // The wheel turned `notches` away from the user (negative: towards): the
  // list box under the point scrolls, or else the focused one.
  void MouseWheel(int x, int y, int notches);
  // Presses a control as a click would (button, check box, radio, list item
  // for a list box: `item`).
  void Click(int id, int item = -1, bool doubleClick = false);
  // Types Shift-JIS bytes into the focused edit (one character at a time).
  void TypeSjis(const std::string& sjis);

  // Changes since the last paint.
  bool dirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }
  void MarkPainted() { dirty_ = false; }
  // Told when the focus moves (the in-window provider starts text input on an
  // edit's focus).
  std::function<void(Widget*)> onFocusChange;

  // Sends the dialog its procedure's message (main thread).
  INT_PTR Send(UINT msg, WPARAM wParam, LPARAM lParam);
  // Runs the messages posted to the dialog and its controls.
  int DrainPosted();

 private:
  friend LRESULT ControlProc(HWND, UINT, WPARAM, LPARAM);
  void Notify(Widget& w, WORD code);
  void EditKey(Widget& w, int vk);
  void ListKey(Widget& w, int vk);
  void MoveRadio(Widget& w, int step);
  void FocusNext(int step);
  void PressButton(Widget& w);
  void InsertIntoEdit(Widget& w, const std::string& sjisChar);
  Widget* ListAt(int x, int y);

  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;
  DLGPROC proc_ = nullptr;
  LPARAM initParam_ = 0;
  std::string title_;
  LONG style_ = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | WS_DLGFRAME;
  int left_ = 0, top_ = 0;  // window, screen
  int clientW_ = 0, clientH_ = 0;
  std::vector<Widget*> controls_;
  Widget* focus_ = nullptr;
  std::string composition_;
  bool ended_ = false;
  INT_PTR result_ = 0;
  bool dirty_ = true;
  // The list whose scroll-bar thumb is being dragged, and where on the
  // thumb it was taken.
  Widget* dragList_ = nullptr;
  int dragGrab_ = 0;
};

// A list box's rows and scroll bar, in its dialog's client coordinates. The
// bar is there when not every item fits.
struct ListScrollBar {
  bool shown = false;
  RECT track{};
  RECT thumb{};
};
int ListVisibleRows(const Widget& list);
ListScrollBar ListScrollBarOf(const Widget& list);
// Scrolls so that `top` is the first row shown, within the items.
void ScrollListTo(Widget& list, int top);
// Scrolls as little as needed to show `item`.
void ScrollListToShow(Widget& list, int item);

// The dialog window of a handle (the dialog itself or null).
DialogWindow* DialogOfHandle(HWND hwnd);
// The widget of a control handle, or null.
Widget* WidgetOfHandle(HWND hwnd);
// The selection an edit had just before its last typed change; false for a
// handle that is not an edit.
bool EditSelectionBeforeChange(HWND edit, int* start, int* end);
// The innermost modal dialog being run, or null. The modal loop enters and
// leaves; keys never reach the main window while one runs.
DialogWindow* ActiveDialog();
int ModalDialogDepth();
void EnterModal(DialogWindow* dialog);
void LeaveModal(DialogWindow* dialog);

// The thread keyboard hook: called for every key a dialog gets, before the
// dialog handles it (code HC_ACTION, the virtual key, lParam as in
// WM_KEYDOWN: bit 30 previous state, bit 31 released).
using KeyboardHookProc = void (*)(int code, WPARAM key, LPARAM lParam);
void SetKeyboardHookProc(KeyboardHookProc proc);  // null: none
KeyboardHookProc CurrentKeyboardHookProc();

// Sizes of the dialogs' drawing.
constexpr int kDialogTextHeight = 12;
constexpr int kListItemHeight = 16;
// Dialog units to pixels. A horizontal unit is a quarter of the dialog
// font's average character width, a vertical one an eighth of its height,
// measured as the platform measures them: the width of the 52 Latin letters,
// (width / 26 + 1) / 2, and the text height; conversions round to nearest.
struct DialogBaseUnits {
  int x = 6, y = kDialogTextHeight;
};
// Measured from the current glyph source (the pattern source gives 6 x 12).
DialogBaseUnits DialogFontBaseUnits();
int DluToPixelsX(int dlu, const DialogBaseUnits& units);
int DluToPixelsY(int dlu, const DialogBaseUnits& units);
inline int DluToPixelsX(int dlu) { return DluToPixelsX(dlu, DialogFontBaseUnits()); }
inline int DluToPixelsY(int dlu) { return DluToPixelsY(dlu, DialogFontBaseUnits()); }

// The main window: registered by main_window.cpp so that geometry calls on
// its handle reach SDL.
struct MainWindowHooks {
  std::function<RECT()> windowRect;                      // screen, frame included
  std::function<POINT()> clientOrigin;                   // screen
  std::function<RECT()> clientRect;                      // origin 0, 0
  std::function<void(int, int, int, int, UINT)> setPos;  // as SetWindowPos
  std::function<void(const std::string&)> setTitle;      // Shift-JIS
  std::function<POINT()> cursorInFrame;                  // game-frame pixels
  std::function<void(int, int)> warpInFrame;
  std::function<LONG()> style;
  std::function<void(LONG)> setStyle;
};
void RegisterMainWindow(HWND hwnd, MainWindowHooks hooks);
void UnregisterMainWindow(HWND hwnd);
HWND MainWindowHandle();
// The screen position of the game frame's top left corner.
POINT GameFrameOrigin();

// Screen metrics: frame metrics are 0 (SDL draws the real window's frame; a
// dialog draws its own), the desktop and work area come from SDL's display.
// Tests may set them.
struct ScreenMetrics {
  RECT desktop{0, 0, 1024, 768};
  RECT workArea{0, 0, 1024, 768};
  int metrics[64] = {};
};
void SetScreenMetricsForTests(const ScreenMetrics* metrics);  // null: the real ones
ScreenMetrics CurrentScreenMetrics();

// The cursor for tests (null: the real mouse).
void SetCursorPosForTests(const POINT* pos);

}  // namespace ui

// The window calls the framework makes, by their usual names.
int GetSystemMetrics(int index);
bool GetWorkArea(RECT* out);
bool GetDesktopRect(RECT* out);
bool GetWindowRect(HWND hwnd, RECT* out);
bool GetClientRect(HWND hwnd, RECT* out);
bool ScreenToClient(HWND hwnd, POINT* pt);
bool GetCursorPos(POINT* pt);
bool SetCursorPos(int x, int y);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
bool IsWindow(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
bool SetDlgItemTextA(HWND dialog, int id, const char* text);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
bool SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
bool EnableWindow(HWND hwnd, bool enable);
HWND SetFocus(HWND hwnd);
bool EndDialog(HWND dialog, INT_PTR result);
bool DestroyWindow(HWND hwnd);
