// The window framework: cWindow keeps a window's handle and geometry, samples
// the mouse and turns messages into virtual operations; cDialog runs a dialog
// template modally with its bound controls (controls.h); cHook routes the
// keys a dialog gets so that they reach it while an edit has the focus,
// without taking Return from the input method while it composes.
//
// Dialogs run inside the game window (window_system.h), so what exists only
// for a system window is kept as state and does nothing more: the instance
// handle, the subclassing of the dialog's procedure, the scroll messages that
// no dialog of the program has a control for.
#pragma once
#include <vector>

#include "platform/ui/ui_defs.h"

class cCtrl;

// A mouse sample. The press latches are shared by every object (one mouse).
struct cMouseState {
  int x = 0, y = 0;
  int flags = 7;
  bool bLeft = false, bRight = false;
  bool bLeftPressed = false, bRightPressed = false;
  bool bLeftReleased = false, bRightReleased = false;
  bool bPrevLeft = false, bPrevRight = false;

  // flags 1: buttons of this sample (the previous ones kept); 2: press edges;
  // 4: release edges.
  void Update(int flags);
  // Tests: clears the shared latches.
  static void ResetLatches();
};

class cWindow {
 public:
  cWindow();
  virtual ~cWindow();
  cWindow(const cWindow&) = delete;
  cWindow& operator=(const cWindow&) = delete;

  virtual void OnIdle() {}
  virtual void OnCommand(WPARAM, LPARAM) {}
  virtual void OnMouseMove(WPARAM, LPARAM) {}
  virtual void OnLButtonDown(WPARAM, LPARAM) {}
  virtual void OnRButtonDown(WPARAM, LPARAM) {}
  virtual void OnLButtonDblClk(WPARAM, LPARAM) {}
  virtual void OnRButtonDblClk(WPARAM, LPARAM) {}
  virtual void OnLButtonUp(WPARAM, LPARAM) {}
  virtual void OnRButtonUp(WPARAM, LPARAM) {}
  virtual LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
  // 1 when handled.
  virtual int HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void RefreshLists() {}
  virtual void OnPaint() {}

  void SetTemplate(WORD templateId, HWND parent, void* userData);
  void InitTemplate(WORD templateId, HWND parent, void* userData) {
    SetTemplate(templateId, parent, userData);
  }
  // The four trailing values are 0 for every window of the program; they
  // are stored and change nothing.
  void SetLayout(int clientWidth, int clientHeight, int minWidth, int minHeight, int maxWidth, int maxHeight,
                 LONG style, int menuFlag, int reserved1 = 0, int reserved2 = 0, int reserved3 = 0,
                 int reserved4 = 0);
  void ComputeFrame();
  void RefreshFrame();
  void AddStyle(LONG bits);
  void RemoveStyle(LONG bits);
  void SetClientSize(int width, int height);
  void Move(int left, int top);
  void CenterOnScreen();
  void PlaceRelative();
  void GetWindowPos(int* left, int* top) const;
  void GetClientRect(RECT* out) const;
  void FillMinMaxInfo(MINMAXINFO* info) const;
  bool UpdateMouse(bool force, int flags);
  void ResetState();

  HWND m_hWnd = nullptr;
  HINSTANCE m_hInstance = nullptr;
  WORD m_nTemplateId = 0;
  HWND m_hParent = nullptr;
  void* m_pUserData = nullptr;
  int m_nLeft = 0, m_nTop = 0;
  int m_nClientX = 0, m_nClientY = 0, m_nClientWidth = 0, m_nClientHeight = 0;
  cMouseState m_Mouse, m_PrevMouse;
  int m_nReqClientWidth = 0, m_nReqClientHeight = 0;
  int m_nMinClientWidth = 0, m_nMinClientHeight = 0;
  int m_nMaxClientWidth = 0, m_nMaxClientHeight = 0;
  int m_nLayoutReserved[4] = {};
  int m_nWindowWidth = 0, m_nWindowHeight = 0;
  LONG m_nStyle = 0;
  int m_bMenu = 0;
  int m_nFrameLeft = 0, m_nFrameRight = 0, m_nFrameTop = 0, m_nFrameBottom = 0;
  int m_bCommandLock = 0;
  // Placement: a stored position (-1000: none), a window to centre on, or
  // another window to place at.
  int m_nPlaceLeft = -1000, m_nPlaceTop = -1000;
  cWindow* m_pCenterOn = nullptr;
  int m_bCenter = 0;
  cWindow* m_pPlaceAt = nullptr;
};

// The dialog's keyboard hook.
class cHook {
 public:
  ~cHook();
  // Installs the thread's hook once; false when it cannot.
  bool KeyboardHook(HWND window, int flag);
  static void HookProc(int code, WPARAM key, LPARAM lParam);
  static bool IsNavigationKey(WPARAM key);
  static bool CtrlHeld();
  // Tests: forgets the Ctrl-held flag.
  static void ResetCtrl();
  // The window is gone: its hook object is no longer looked up.
  static void Forget(HWND window);

  HWND m_hWnd = nullptr;
  int m_bFlag = 0;
};

// Removes the thread's keyboard hook (end of the program).
void RemoveHooks();

class cDialog : public cWindow {
 public:
  cDialog() = default;
  ~cDialog() override;

  void OnCommand(WPARAM wParam, LPARAM lParam) override;
  int HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void RefreshLists() override;
  virtual void OnInitDialog(WPARAM wParam, LPARAM lParam);

  void Init(WORD templateId, cWindow* owner, HWND hwnd, void* userData);
  void SetOwner(cWindow* owner, WORD templateId, void* userData);
  INT_PTR DoModal(int flags);
  void End(INT_PTR result);
  void UpdateControls();
  void UpdateData();
  // The message filter the program's dialogs use as their WindowProc.
  LRESULT Filter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void AddControl(cCtrl* ctrl) { m_Controls.push_back(ctrl); }

  // The dialog procedure DoModal runs the template with: it forwards every
  // message to the WindowProc of the dialog object being run.
  static INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  cHook m_Hook;
  std::vector<cCtrl*> m_Controls;
  int m_bModeless = 0;
  INT_PTR m_nResult = 0;
  int m_nModalFlags = 0;
  int m_bSubclassed = 0;
};

// The check the program's dialogs run first in their command handlers.
inline int ReturnTrue(int) { return 1; }
