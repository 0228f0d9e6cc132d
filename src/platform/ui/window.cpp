/*
 * Turns window messages into calls on C++ objects and keeps each object's geometry and mouse
 * sample in step with its window. DialogProc finds the object by handle and calls its WindowProc;
 * Filter passes the message to HandleMessage, where the base class samples the mouse and calls a
 * virtual handler before the dialog adds its own work. Keys take a second path: HookProc posts
 * copies to the active dialog, which come back as messages. DoModal must push the object on the
 * Starting stack before the dialog is created, because the first messages carry an unknown handle.
 */
#include "platform/ui/window.h"

#include <unordered_map>

#include "core/log.h"
#include "core/message_box.h"
#include "os/messages.h"
#include "platform/input/virtual_keys.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_templates.h"
#include "platform/ui/window_system.h"

namespace {

// Shared by every mouse sample: one mouse, one latch per button.
bool g_LeftLatch = false, g_RightLatch = false;

// The keyboard hook's module state.
bool g_HookInstalled = false;
// One flag for the whole program, since there is one keyboard. HookProc sets and clears it, and
// dialogs hand it to their controls with each key.
bool g_CtrlHeld = false;
// The "cHook" property of each hooked window.
std::unordered_map<HWND, cHook*>& HookProps() {
  // Allocated once and never deleted, so a cHook destroyed during static destruction still finds a
  // live map.
  static auto* m = new std::unordered_map<HWND, cHook*>;
  return *m;
}

// The dialog objects of the dialog windows, and the ones being started (a
// dialog's first messages come before its handle is known).
std::unordered_map<HWND, cWindow*>& DialogObjects() {
  static auto* m = new std::unordered_map<HWND, cWindow*>;
  return *m;
}
// A stack, because a handler of one dialog can start another before the first has returned. The
// innermost dialog being run is at the back.
std::vector<cDialog*>& Starting() {
  static auto* v = new std::vector<cDialog*>;
  return *v;
}

// The top bit says the key is down now. The other bits are masked off, so a press between two
// samples is not reported.
bool Down(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

}  // namespace

// The steps run in this order because the edges are computed from the button state that step 1 has
// just read. A button held for three samples gives bLeftPressed true, false, false, and the first
// sample after letting go gives bLeftReleased true.
void cMouseState::Update(int f) {
  flags = f;
  if (f & 1) {
    bPrevLeft = bLeft;
    bPrevRight = bRight;
    bLeft = Down(VK_LBUTTON);
    bRight = Down(VK_RBUTTON);
  }
  if (f & 2) {
    // The latch records that this press was already reported. It is shared between objects, so a
    // button held while the mouse passes from one window to another counts as one press.
    auto edge = [](bool down, bool& latch, bool& pressed) {
      if (down && !latch) {
        pressed = true;
        latch = true;
      } else if (!down) {
        latch = false;
        pressed = false;
      } else {
        pressed = false;
      }
    };
    edge(bLeft, g_LeftLatch, bLeftPressed);
    edge(bRight, g_RightLatch, bRightPressed);
  }
  if (f & 4) {
    // The release edge compares two samples of this object and uses no shared latch, so each
    // object sees releases by its own history.
    bLeftReleased = bPrevLeft && !bLeft;
    bRightReleased = bPrevRight && !bRight;
  }
}

void cMouseState::ResetLatches() { g_LeftLatch = g_RightLatch = false; }

cWindow::cWindow() { ResetState(); }

cWindow::~cWindow() = default;

// Resets geometry and the command lock only. The handle, template, style and requested sizes
// survive.
void cWindow::ResetState() {
  m_nLeft = m_nTop = 0;
  m_nClientX = m_nClientY = m_nClientWidth = m_nClientHeight = 0;
  m_nWindowWidth = m_nWindowHeight = 0;
  m_nFrameLeft = m_nFrameRight = m_nFrameTop = m_nFrameBottom = 0;
  m_bCommandLock = 0;
  m_nPlaceLeft = m_nPlaceTop = -1000;
}

// Only pointers and handles are stored here; no window is created and nothing is owned.
void cWindow::SetTemplate(WORD templateId, HWND parent, void* userData) {
  m_nTemplateId = templateId;
  m_hParent = parent;
  m_pUserData = userData;
  m_hInstance = nullptr;  // one program image: no instance to tell apart
}

void cWindow::SetLayout(int clientWidth, int clientHeight, int minWidth, int minHeight, int maxWidth,
                        int maxHeight, LONG style, int menuFlag, int reserved1, int reserved2, int reserved3,
                        int reserved4) {
  m_nReqClientWidth = clientWidth;
  m_nReqClientHeight = clientHeight;
  m_nMinClientWidth = minWidth;
  m_nMinClientHeight = minHeight;
  m_nMaxClientWidth = maxWidth;
  m_nMaxClientHeight = maxHeight;
  m_nStyle = style;
  m_bMenu = menuFlag;
  m_nLayoutReserved[0] = reserved1;
  m_nLayoutReserved[1] = reserved2;
  m_nLayoutReserved[2] = reserved3;
  m_nLayoutReserved[3] = reserved4;
  // The requested client size is taken as current, so that ComputeFrame can give a whole-window
  // size before the window exists.
  m_nClientWidth = clientWidth;
  m_nClientHeight = clientHeight;
  ComputeFrame();
}

// Derives the frame margins from the style and the window size from the client size. With a
// caption of 18 and a dialog frame of 3, a 200x100 client gets a top margin of 21, the other three
// 3, and a window of 206x124.
void cWindow::ComputeFrame() {
  m_nFrameLeft = m_nFrameRight = m_nFrameTop = m_nFrameBottom = 0;
  // A caption needs both of its bits: a dialog frame alone has none (counting
  // one there made such windows a caption too tall and put their controls a
  // caption too high).
  if ((m_nStyle & WS_CAPTION) == WS_CAPTION) m_nFrameTop += GetSystemMetrics(SM_CYCAPTION);
  // The thick frame is tested first and replaces the dialog frame. WS_CAPTION contains the
  // WS_DLGFRAME bit, so both tests hold for a resizable window with a caption, and adding both
  // would count its border twice.
  if (m_nStyle & WS_THICKFRAME) {
    m_nFrameLeft += GetSystemMetrics(SM_CXFRAME);
    m_nFrameRight += GetSystemMetrics(SM_CXFRAME);
    m_nFrameTop += GetSystemMetrics(SM_CYFRAME);
    m_nFrameBottom += GetSystemMetrics(SM_CYFRAME);
  } else if (m_nStyle & WS_DLGFRAME) {
    m_nFrameLeft += GetSystemMetrics(SM_CXDLGFRAME);
    m_nFrameRight += GetSystemMetrics(SM_CXDLGFRAME);
    m_nFrameTop += GetSystemMetrics(SM_CYDLGFRAME);
    m_nFrameBottom += GetSystemMetrics(SM_CYDLGFRAME);
  }
  if (m_bMenu) m_nFrameTop += GetSystemMetrics(SM_CYMENU);
  m_nWindowWidth = m_nClientWidth + m_nFrameLeft + m_nFrameRight;
  m_nWindowHeight = m_nClientHeight + m_nFrameTop + m_nFrameBottom;
  m_nClientX = m_nClientY = 0;
}

// The live window is the authority on style and client size, so both are read back before the
// margins are computed. Without a handle the stored values are used.
void cWindow::RefreshFrame() {
  if (m_hWnd) {
    m_nStyle = GetWindowLongA(m_hWnd, GWL_STYLE);
    RECT r;
    // The :: is needed because the member GetClientRect(RECT*) hides the free function that takes
    // a handle.
    if (::GetClientRect(m_hWnd, &r)) {
      m_nClientWidth = r.right - r.left;
      m_nClientHeight = r.bottom - r.top;
    }
  }
  ComputeFrame();
}

// With a window, the bits go to the window alone and RefreshFrame copies the result back into
// m_nStyle. Without one, m_nStyle itself changes and applies to the computed frame.
void cWindow::AddStyle(LONG bits) {
  if (m_hWnd)
    SetWindowLongA(m_hWnd, GWL_STYLE, GetWindowLongA(m_hWnd, GWL_STYLE) | bits);
  else
    m_nStyle |= bits;
  RefreshFrame();
}

void cWindow::RemoveStyle(LONG bits) {
  if (m_hWnd)
    SetWindowLongA(m_hWnd, GWL_STYLE, GetWindowLongA(m_hWnd, GWL_STYLE) & ~bits);
  else
    m_nStyle &= ~bits;
  RefreshFrame();
}

// Uses the margins as last computed, so they must match the window's current style. OnInitDialog
// calls RefreshFrame first for this reason.
void cWindow::SetClientSize(int width, int height) {
  SetWindowPos(m_hWnd, nullptr, 0, 0, width + m_nFrameLeft + m_nFrameRight,
               height + m_nFrameTop + m_nFrameBottom, SWP_NOMOVE | SWP_NOZORDER);
  m_nClientWidth = width;
  m_nClientHeight = height;
  ComputeFrame();
}

void cWindow::Move(int left, int top) {
  SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_nLeft = left;
  m_nTop = top;
}

void cWindow::CenterOnScreen() {
  RECT desk, win;
  GetDesktopRect(&desk);
  // If the handle is not known to the window system, the size from ComputeFrame stands in.
  if (!GetWindowRect(m_hWnd, &win)) win = RECT{0, 0, m_nWindowWidth, m_nWindowHeight};
  const int w = win.right - win.left, h = win.bottom - win.top;
  Move((desk.right - desk.left - w) / 2, (desk.bottom - desk.top - h) / 2);
}

// Picks a position from m_pCenterOn, else m_pPlaceAt, else the stored coordinates, then keeps it
// inside the work area. Centring uses client widths: an anchor at x 100 that is 640 wide and a
// dialog 200 wide give 100 + 320 - 100 = 320.
void cWindow::PlaceRelative() {
  int x = 0, y = 0;
  cWindow* anchor = m_pCenterOn ? m_pCenterOn : m_pPlaceAt;
  if (anchor) {
    RECT r;
    if (!GetWindowRect(anchor->m_hWnd, &r)) r = RECT{anchor->m_nLeft, anchor->m_nTop, 0, 0};
    x = r.left;
    y = r.top;
    if (m_bCenter) {
      x += anchor->m_nClientWidth / 2 - m_nClientWidth / 2;
      y += anchor->m_nClientHeight / 2 - m_nClientHeight / 2;
    }
  } else {
    // One coordinate left at -1000 is enough to leave the window where it is.
    if (m_nPlaceLeft == -1000 || m_nPlaceTop == -1000) return;
    x = m_nPlaceLeft;
    y = m_nPlaceTop;
  }
  RECT work;
  GetWorkArea(&work);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // A window that would touch or cross the edge ends one pixel short of it: with work.right 1024
  // and width 206, x 900 becomes 817.
  if (x + m_nWindowWidth >= work.right) x = work.right - m_nWindowWidth - 1;
  if (y + m_nWindowHeight >= work.bottom) y = work.bottom - m_nWindowHeight - 1;
  Move(x, y);
}

void cWindow::GetWindowPos(int* left, int* top) const {
  RECT r;
  if (!GetWindowRect(m_hWnd, &r)) r = RECT{m_nLeft, m_nTop, 0, 0};
  if (left) *left = r.left;
  if (top) *top = r.top;
}

void cWindow::GetClientRect(RECT* out) const {
  if (out) *out = RECT{m_nClientX, m_nClientY, m_nClientX + m_nClientWidth, m_nClientY + m_nClientHeight};
}

// The limits given to SetLayout are client sizes, while the track sizes describe the whole window,
// hence the added margins.
void cWindow::FillMinMaxInfo(MINMAXINFO* info) const {
  if (!info) return;
  const int fw = m_nFrameLeft + m_nFrameRight, fh = m_nFrameTop + m_nFrameBottom;
  info->ptMinTrackSize = POINT{m_nMinClientWidth + fw, m_nMinClientHeight + fh};
  info->ptMaxTrackSize = POINT{m_nMaxClientWidth + fw, m_nMaxClientHeight + fh};
}

// Unless forced, a cursor outside the client area leaves the sample unchanged, buttons included,
// and returns false. The right and bottom edges are exclusive.
bool cWindow::UpdateMouse(bool force, int flags) {
  POINT p;
  if (!GetCursorPos(&p)) {
    DebugLogPrintf("GetCursorPos失敗！");
    return false;
  }
  ScreenToClient(m_hWnd, &p);
  const bool inside = p.x >= 0 && p.y >= 0 && p.x < m_nClientWidth && p.y < m_nClientHeight;
  if (!inside && !force) return false;
  m_Mouse.x = p.x;
  m_Mouse.y = p.y;
  m_Mouse.Update(flags);
  return true;
}

// The object learns its handle from the message itself. The mouse is sampled before the dispatch,
// so each handler sees the button state of its own message. The result is 1 for a handled message
// and 0 otherwise.
int cWindow::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  m_hWnd = hwnd;
  if (msg == WM_COMMAND) {
    // A command sent while one is handled is dropped.
    if (m_bCommandLock) return 0;
    // Held until OnCommand returns. If a handler moves the focus away from an edit, the
    // EN_KILLFOCUS sent in the middle of it comes back here and is turned away.
    m_bCommandLock = 1;
  }
  UpdateMouse(false, 7);
  switch (msg) {
    case WM_DESTROY:
      // Later calls test m_hWnd to see whether a window is open, so it must not outlive the
      // window.
      m_hWnd = nullptr;
      return 1;
    case WM_MOVE: {
      RECT r;
      if (GetWindowRect(hwnd, &r)) {
        m_nLeft = r.left;
        m_nTop = r.top;
      }
      return 1;
    }
    case WM_SIZE:
      RefreshFrame();
      return 1;
    case WM_ACTIVATEAPP:
      return 1;
    case WM_PAINT:
      OnPaint();
      return 1;
    case WM_GETMINMAXINFO:
      FillMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 1;
    case WM_COMMAND:
      OnCommand(wParam, lParam);
      m_bCommandLock = 0;
      return 1;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, lParam);
      return 1;
    case WM_LBUTTONDOWN:
      OnLButtonDown(wParam, lParam);
      return 1;
    case WM_LBUTTONUP:
      OnLButtonUp(wParam, lParam);
      return 1;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(wParam, lParam);
      return 1;
    case WM_RBUTTONDOWN:
      OnRButtonDown(wParam, lParam);
      return 1;
    case WM_RBUTTONUP:
      OnRButtonUp(wParam, lParam);
      return 1;
    case WM_RBUTTONDBLCLK:
      OnRButtonDblClk(wParam, lParam);
      return 1;
    default:
      return 0;
  }
}

// --- keyboard hook ---

cHook::~cHook() {
  // The entry is erased only if it still points here, since another hook may have registered the
  // same window since.
  auto it = HookProps().find(m_hWnd);
  if (it != HookProps().end() && it->second == this) HookProps().erase(it);
}

// A nonzero flag keeps ordinary keys from being posted to the window while Ctrl is held. The
// procedure is installed once and finds the right hook through the map; a second call for the same
// window replaces its entry.
bool cHook::KeyboardHook(HWND window, int flag) {
  m_hWnd = window;
  m_bFlag = flag;
  HookProps()[window] = this;
  if (!g_HookInstalled) {
    ui::SetKeyboardHookProc(&cHook::HookProc);
    g_HookInstalled = true;
  }
  return true;
}

// The virtual key codes of Space, the four arrows, Delete and F1 to F8. Home, End and the page
// keys are left out and travel as plain WM_KEYDOWN.
bool cHook::IsNavigationKey(WPARAM key) {
  return key == 0x20 || (key >= 0x25 && key <= 0x28) || key == 0x2E || (key >= 0x70 && key <= 0x77);
}

bool cHook::CtrlHeld() { return g_CtrlHeld; }
void cHook::Forget(HWND window) { HookProps().erase(window); }
void cHook::ResetCtrl() { g_CtrlHeld = false; }

// Posts a copy of each forwarded key to the active dialog's window, so the dialog's own handler
// sees it whichever control has the focus. Posting defers the handling until the queue is next
// drained.
void cHook::HookProc(int code, WPARAM key, LPARAM lParam) {
  if (code < 0 || code == HC_NOREMOVE) return;
  ui::DialogWindow* active = ui::ActiveDialog();
  if (!active) return;
  auto it = HookProps().find(active->hwnd());
  // The second test ignores an entry whose hook object has since been given another window or
  // none.
  if (it == HookProps().end() || it->second->m_hWnd != active->hwnd()) return;
  cHook* hook = it->second;
  HWND wnd = hook->m_hWnd;
  // Bit 31 of lParam is set for a key release. The cast keeps the low 32 bits, where that bit
  // lies.
  if (static_cast<uint32_t>(lParam) & 0x80000000u) {
    // The flag is cleared before the test below, so the release of Ctrl itself is still posted. On
    // a press it is set first, so a flagged hook does not post the Ctrl press.
    if (key == static_cast<WPARAM>(VK_CONTROL)) g_CtrlHeld = false;
    if (!(hook->m_bFlag && g_CtrlHeld)) PostMessage(wnd, WM_KEYUP, key, lParam);
    return;
  }
  // The composition of the input method: Return completes it and is its own.
  const bool composing = active->composing();
  if (key == static_cast<WPARAM>(VK_RETURN)) {
    if (composing) return;
  } else if (key == static_cast<WPARAM>(VK_TAB)) {
    return;
  } else if (!composing && IsNavigationKey(key)) {
    // These keys get their own message, and cDialog::HandleMessage turns it back into WM_KEYDOWN.
    // They are posted even while Ctrl is held.
    PostMessage(wnd, WM_HOOKED_NAVKEY, key, lParam);
    return;
  } else if (key == static_cast<WPARAM>(VK_CONTROL)) {
    g_CtrlHeld = true;
  }
  if (!(hook->m_bFlag && g_CtrlHeld)) PostMessage(wnd, WM_KEYDOWN, key, lParam);
}

void RemoveHooks() {
  ui::SetKeyboardHookProc(nullptr);
  // Cleared so that the next KeyboardHook call installs the procedure again.
  g_HookInstalled = false;
}

// --- dialogs ---

cDialog::~cDialog() {
  if (m_hWnd) End(0);
  DialogObjects().erase(m_hWnd);
}

void cDialog::Init(WORD templateId, cWindow* owner, HWND, void* userData) {
  m_bModeless = 0;
  m_nModalFlags = 0;
  m_nResult = 0;
  SetOwner(owner, templateId, userData);
}

// The owner's handle is copied now, so the owner needs its window before this call; otherwise the
// dialog gets a null parent.
void cDialog::SetOwner(cWindow* owner, WORD templateId, void* userData) {
  m_bSubclassed = 0;
  SetTemplate(templateId, owner ? owner->m_hWnd : nullptr, userData);
}

// The first message with an unknown handle binds that handle to the innermost starting dialog, and
// later ones find it in the map. The entry goes after WM_DESTROY has been delivered, so the object
// still sees that message.
INT_PTR cDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  cWindow* obj = nullptr;
  auto it = DialogObjects().find(hwnd);
  if (it != DialogObjects().end()) {
    obj = it->second;
  } else if (!Starting().empty()) {
    obj = Starting().back();
    DialogObjects()[hwnd] = obj;
  }
  if (!obj) return 0;
  LRESULT r = obj->WindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_DESTROY) DialogObjects().erase(hwnd);
  return r;
}

// Runs the dialog and returns its result, or 0 at once if the object already has a window.
INT_PTR cDialog::DoModal(int flags) {
  if (m_hWnd) return 0;
  // With no window open, this only zeroes the result and empties the control list left from an
  // earlier run.
  End(0);
  m_nModalFlags = flags;
  Starting().push_back(this);
  INT_PTR r = DialogBoxParamA(m_hInstance, m_nTemplateId, m_hParent, &cDialog::DialogProc, 0);
  Starting().pop_back();
  if (m_Hook.m_hWnd) cHook::Forget(m_Hook.m_hWnd);
  m_Hook.m_hWnd = nullptr;
  // Drops every handle still bound to this object, so a later window with the same handle value is
  // not routed to it.
  for (auto i = DialogObjects().begin(); i != DialogObjects().end();) {
    if (i->second == this)
      i = DialogObjects().erase(i);
    else
      ++i;
  }
  m_hWnd = nullptr;
  return r;
}

// The control list is emptied before the window closes, so UpdateData must run before End if the
// entered values are wanted.
void cDialog::End(INT_PTR result) {
  m_nResult = result;
  m_Controls.clear();
  if (!m_hWnd) return;
  if (!m_bModeless)
    EndDialog(m_hWnd, result);
  else
    DestroyWindow(m_hWnd);
}

void cDialog::UpdateControls() {
  for (cCtrl* c : m_Controls) c->ShowValue();
}

void cDialog::UpdateData() {
  for (cCtrl* c : m_Controls) c->StoreValue();
}

void cDialog::RefreshLists() {
  for (cCtrl* c : m_Controls)
    if (c->m_nType == 8) c->RefreshList();
}

// Closing the window ends the dialog with result 0. WM_DESTROY returns early because the handle
// has just been cleared.
LRESULT cDialog::Filter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int handled = HandleMessage(hwnd, msg, wParam, lParam);
  if (msg == WM_DESTROY) return 1;
  if (msg == WM_CLOSE) {
    End(0);
    return 1;
  }
  return handled ? 1 : 0;
}

// The order matters: the margins must be fresh before the client size is set, and the final size
// must be known before placing. The control list is emptied at the start, so an override that
// binds controls has to call this first.
void cDialog::OnInitDialog(WPARAM, LPARAM) {
  m_Controls.clear();
  // A system dialog would be subclassed here to reach this object; our
  // dialog procedure reaches it directly, so only the mark is kept.
  m_bSubclassed = 1;
  RefreshFrame();
  if (m_nReqClientWidth > 0 && m_nReqClientHeight > 0) SetClientSize(m_nReqClientWidth, m_nReqClientHeight);
  PlaceRelative();
  if (!m_Hook.KeyboardHook(m_hWnd, m_bModeless)) ErrorBoxPrintf("KeyboardHookに失敗!");
  UpdateMouse(false, 7);
  // Both samples start equal, so the first comparison shows no movement.
  m_PrevMouse = m_Mouse;
}

// The base class runs first and its result is returned. WM_INITDIALOG and WM_KEYDOWN therefore
// report 0 even though they are acted on here.
int cDialog::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  int r = cWindow::HandleMessage(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NOTIFY:
      // The first control that accepts the notification ends the loop.
      for (cCtrl* c : m_Controls)
        if (c->OnNotify(wParam, lParam)) break;
      break;
    case WM_INITDIALOG:
      OnInitDialog(wParam, lParam);
      break;
    case WM_HOOKED_NAVKEY:
      // Sent rather than posted, so the key is fully handled before this returns. It comes in
      // again through the dialog's procedure as WM_KEYDOWN.
      SendMessage(m_hWnd, WM_KEYDOWN, wParam, lParam);
      break;
    default:
      break;
  }
  if (msg == WM_KEYDOWN) {
    // The dialog's own scroll control does not exist: the posts go nowhere.
    switch (wParam) {
      case VK_PRIOR:
        PostMessage(m_hWnd, WM_VSCROLL, SB_PAGEUP, 0);
        break;
      case VK_NEXT:
        PostMessage(m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
        break;
      case VK_UP:
        PostMessage(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
        break;
      case VK_DOWN:
        PostMessage(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
        break;
      case VK_HOME:
        PostMessage(m_hWnd, WM_HSCROLL, SB_PAGEUP, 0);
        break;
      case VK_END:
        PostMessage(m_hWnd, WM_HSCROLL, SB_PAGEDOWN, 0);
        break;
      case VK_LEFT:
        PostMessage(m_hWnd, WM_HSCROLL, SB_LINEUP, 0);
        break;
      case VK_RIGHT:
        PostMessage(m_hWnd, WM_HSCROLL, SB_LINEDOWN, 0);
        break;
      default:
        break;
    }
    // Only modal dialogs pass keys on to their bound controls.
    if (!m_bModeless)
      for (cCtrl* c : m_Controls) c->OnKey(static_cast<int>(wParam), lParam, cHook::CtrlHeld() ? 1 : 0);
  }
  return r;
}

// Serves only controls of type 3 and only two edit codes. EN_UPDATE is enough to see a change,
// because the EN_CHANGE that follows reports the same one.
void cDialog::OnCommand(WPARAM wParam, LPARAM) {
  const WORD id = LOWORD(wParam), code = HIWORD(wParam);
  for (cCtrl* c : m_Controls) {
    if (c->m_nId != id || c->m_nType != 3) continue;
    if (code == EN_UPDATE) {
      c->OnChange();
      break;
    }
    if (code == EN_KILLFOCUS) {
      c->OnKillFocus();
      break;
    }
  }
}
