// Control wrappers: a dialog's controls bound to the program's variables. An
// edit is bound to a string with byte, per-line and line limits enforced while
// the user types; a check box to an int; a radio button to an int and the
// value it stands for.
#pragma once
#include <string>
#include <vector>

#include "core/message_box.h"
#include "os/messages.h"
#include "platform/ui/window.h"

// Reads a dialog item's text, at most maximum - 1 bytes (maximum at most
// 5120), into the string. A cut never leaves half a double-byte character.
void GetDlgItemString(HWND dialog, int id, std::string* out, int maximum);
void GetDlgItemString(HWND dialog, int id, std::string& out, int maximum);
// Sets the item's text from the string.
void SetDlgItemString(HWND dialog, int id, const std::string& text);

// The common controls need no registering here: the dialogs draw their own.
inline void InitCommonControls() {}

class cCtrl {
 public:
  cCtrl() = default;
  explicit cCtrl(WORD id) : m_nId(id) {}
  virtual ~cCtrl() = default;
  cCtrl(const cCtrl&) = default;
  cCtrl& operator=(const cCtrl&) = default;

  virtual void Enable(bool enable);
  virtual void ShowValue() {}
  virtual void StoreValue() {}
  virtual void OnChange() {}
  virtual int OnNotify(WPARAM, LPARAM) { return 0; }
  virtual int OnValues(int, int) { return 0; }
  virtual void OnIdle() {}
  virtual void RefreshList() {}
  virtual void OnKillFocus() {}
  virtual void OnReserved() {}
  virtual void OnKey(int, LPARAM, int) {}

  void Attach(cWindow* owner, WORD id);
  void Attach(cWindow* owner) { Attach(owner, m_nId); }
  void UpdateRect();
  void Resize(int width, int height);
  void SetText(const std::string& text);
  void AddStyle(LONG bits);
  void RemoveStyle(LONG bits);

  cWindow* m_pOwner = nullptr;
  HWND m_hParent = nullptr;
  HWND m_hCtrl = nullptr;
  int m_nType = 11;
  WORD m_nId = 0;
  int m_nScreenLeft = 0, m_nScreenTop = 0;
  int m_nLeft = 0, m_nTop = 0;
  std::string m_strCaption;
};

class cCtrlPlain : public cCtrl {
 public:
  explicit cCtrlPlain(WORD id = 0) : cCtrl(id) { m_nType = 0; }
};

// Static text. A system label would keep two memory canvases for its
// drawing; the dialog draws its labels itself.
class cCtrlLabel : public cCtrl {
 public:
  explicit cCtrlLabel(WORD id = 0) : cCtrl(id) { m_nType = 4; }
};

class cCheckBox : public cCtrl {
 public:
  cCheckBox(WORD id = 0, int* value = nullptr) : cCtrl(id), m_pValue(value) { m_nType = 5; }
  void ShowValue() override;
  void StoreValue() override;
  int* m_pValue = nullptr;
};

class cRadioButton : public cCtrl {
 public:
  cRadioButton(WORD id = 0, int* value = nullptr, int myValue = 0)
      : cCtrl(id), m_pValue(value), m_nValue(myValue) {
    m_nType = 6;
  }
  void ShowValue() override;
  void StoreValue() override;
  int* m_pValue = nullptr;
  int m_nValue = 0;
};

// What an edit is bound to.
struct cEditBinding {
  WORD nId = 0;
  std::string* pString = nullptr;
  int nMaxBytes = 0;      // 0: 4096
  int nCharsPerLine = 0;  // 0: 1024
  int nMaxLines = 0;      // 0: 32
  int bCountChars = 0;    // 1: a double-byte pair is one character, limits in characters
  int nReserved[4] = {};  // 0 in every use
};

// Binds `n` characters on one line (counted as characters when `flag` is set,
// else bytes with the default line length).
void SetEditBinding(cEditBinding* binding, WORD id, std::string* str, int n, int flag);

// The limits an edit applies to a change, as a function of the texts:
// `previous` was accepted last, `text` is what the control holds now with its
// selection. Returns the text to show and sets the selection.
struct EditLimits {
  int nMaxBytes = 4096;
  int nCharsPerLine = 1024;
  int nMaxLines = 32;
  bool bCountChars = false;
};
// `refused` (optional) tells whether the change was undone whole. Selections
// come back on character boundaries.
std::string ApplyEditLimits(const EditLimits& limits, const std::string& previous, const std::string& text,
                            int* selStart, int* selEnd, bool backspaceHeld, bool* refused = nullptr);
// A byte position moved onto the next character boundary when it falls
// inside a double-byte pair or a line break; clamped to the text.
int SnapToBoundary(const std::string& text, int pos);

class cCtrlEdit : public cCtrl {
 public:
  cCtrlEdit() { m_nType = 3; }
  cCtrlEdit(const cCtrlEdit&) = default;
  cCtrlEdit& operator=(const cCtrlEdit&) = default;

  void Init(cWindow* owner, const cEditBinding& binding);
  void ShowValue() override { Show(); }
  void Show();
  void StoreValue() override;
  void OnChange() override;
  // The byte count StoreValue reads at most.
  int ReadLimit() const { return m_bCountChars ? 2 * m_nMaxBytes - 1 : m_nMaxBytes; }

  std::string* m_pString = nullptr;
  int m_nMaxBytes = 4096;
  int m_nCharsPerLine = 1024;
  int m_nMaxLines = 32;
  int m_bCountChars = 0;
  int m_nSelStart = 0, m_nSelEnd = 0;
  std::string m_strPrev;
  bool m_bInChange = false;
};

// The wrapper with that id in a dialog's vector of wrappers. A missing id is
// a fault of the program: reported in debug runs, the main window closed.
template <class T>
T* FindDialogControl(std::vector<T>& controls, unsigned id) {
  for (T& c : controls)
    if (c.m_nId == id) return &c;
  DebugErrorBoxPrintf("コントロールID 【%u】 が見つかりません！", id);
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
  return nullptr;
}

template <class T>
void DestroyCtrlVector(std::vector<T>& controls) {
  controls.clear();
}
template <class T>
void DestroyEditCtrlVector(std::vector<T>& controls) {
  controls.clear();
}
