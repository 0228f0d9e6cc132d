/*
 * Carries a name entry from request to result. RunNameEntryDialog builds the dialog and runs it
 * modally; the constructor picks the string to edit and records it as a binding, and OnInitDialog
 * makes an edit control from each binding once the window exists. While the object lives, the
 * caller's dialog list and s_pShown point at it, and the destructor takes both back.
 */
#include "shell/menus/name_entry_dialog.h"

#include <algorithm>

#include "core/message_box.h"
#include "platform/ui/window_system.h"

namespace {

// Where the dialog opens, from the main window's top-left (or the screen's,
// full screen), and where the pointer goes from there: onto the OK button.
constexpr int kDialogOffsetX = 240;
constexpr int kDialogOffsetY = 220;
constexpr int kPointerOffsetX = 80;
constexpr int kPointerOffsetY = 65;

}  // namespace

cNameEntryDialog* cNameEntryDialog::s_pShown = nullptr;

std::string* NameEntryTarget(const cNameEntryRequest& request) {
  if (request.nTitleChoice == kTitleChoiceOptions) return request.pPlayerName;
  return request.pSceneEntryName;
}

cNameEntryDialog::cNameEntryDialog(WORD templateId, cWindow* owner, int flag, std::list<cDialog*>* dialogList,
                                   const cNameEntryRequest& request)
    : m_pDialogList(dialogList), m_nFlag(flag), m_bEnglish(request.bEnglish) {
  Init(templateId, owner, nullptr, nullptr);
  s_pShown = this;
  if (m_pDialogList) m_pDialogList->push_back(this);
  SetLayout(0, 0, 100, 100, 640, 480, 0, 0);

  int left = 0, top = 0;
  // Full screen, or with no owner, the origin stays (0, 0). A window at (100, 50) puts the dialog
  // at (340, 270) and the pointer at (420, 335).
  if (request.bWindowed && owner) owner->GetWindowPos(&left, &top);
  m_nPlaceLeft = left + kDialogOffsetX;
  m_nPlaceTop = top + kDialogOffsetY;
  SetCursorPos(m_nPlaceLeft + kPointerOffsetX, m_nPlaceTop + kPointerOffsetY);

  // With no target there is no binding and no edit control: the dialog still opens, but OK stores
  // nothing.
  if (std::string* target = NameEntryTarget(request)) {
    cEditBinding b;
    SetEditBinding(&b, kNameEntryEdit, target, kNameEntryChars, 1);
    m_Bindings.push_back(b);
  }
  // The control list holds pointers into this vector.
  m_Edits.reserve(m_Bindings.size());
}

cNameEntryDialog::~cNameEntryDialog() {
  if (m_hWnd) End(0);
  if (m_pDialogList) {
    auto it = std::find(m_pDialogList->begin(), m_pDialogList->end(), static_cast<cDialog*>(this));
    if (it != m_pDialogList->end())
      m_pDialogList->erase(it);
    else
      ErrorBoxPrintf("ウインドウの破棄に失敗！");
  }
  // Compared first, so that a dialog which has since taken over the pointer is not forgotten.
  if (s_pShown == this) s_pShown = nullptr;
}

LRESULT cNameEntryDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Filter(hwnd, msg, wParam, lParam);
}

void cNameEntryDialog::OnInitDialog(WPARAM wParam, LPARAM lParam) {
  cDialog::OnInitDialog(wParam, lParam);
  // clear() keeps the reserved capacity, so the additions below never move an element whose
  // address AddControl has already been given.
  m_Edits.clear();
  for (const cEditBinding& b : m_Bindings) {
    m_Edits.emplace_back();
    m_Edits.back().Init(this, b);
    AddControl(&m_Edits.back());
  }
  UpdateControls();
  // The current name selected, so typing replaces it.
  HWND edit = GetDlgItem(m_hWnd, kNameEntryEdit);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  if (m_bEnglish) SetDlgItemTextA(m_hWnd, kNameEntryLabel, "     Name");
}

void cNameEntryDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  cDialog::OnCommand(wParam, lParam);
  if (LOWORD(wParam) == kNameEntryOk) {
    // The text is fetched before End, while the dialog and its edit control still exist.
    UpdateData();
    End(IDOK);
  }
}

INT_PTR RunNameEntryDialog(const cNameEntryRequest& request) {
  cNameEntryDialog dialog(kNameEntryTemplate, request.pOwner, 1, request.pDialogList, request);
  return dialog.Run();
}
