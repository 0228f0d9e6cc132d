/*
 * Asks at start-up which drawing back end to use and turns the answer into the "Direct3D" setting.
 * ChooseBackEnd loads g_BootSettings, runs the dialog if it is needed, and reads the answer back
 * from the same record. The dialog's controls hold pointers into that record, so Start has to
 * store the controls before it saves the file.
 */
#include "shell/boot_dialog.h"

#include "core/message_box.h"
#include "os/messages.h"
#include "platform/ui/window_system.h"
#include "project/system_data.h"

namespace {

// The dialog's top left relative to the game area, so that it sits in the
// middle of the 640x480 frame, and the Start button relative to the dialog.
constexpr int kDialogOffsetX = 320 - 187;
constexpr int kDialogOffsetY = 240 - 136;
constexpr double kStartButtonX = 181.9;
constexpr double kStartButtonY = 198.9;

}  // namespace

cBootDialog::cBootDialog(cWindow* owner, cBootSettings* settings) : m_pSettings(settings) {
  Init(kBootDialogTemplate, owner, nullptr, nullptr);
  // Both radio buttons share m_nDrawMode and differ in the value they stand for, the 1 and 0 that
  // Direct3DFromBoot tests later.
  m_Radios.emplace_back(kBootDirect3D, &settings->m_nDrawMode, 1);
  m_Radios.emplace_back(kBootDirectDraw, &settings->m_nDrawMode, 0);
  m_Checks.emplace_back(kBootDontAsk, &settings->m_bDontAsk);
  m_Labels.emplace_back(kBootLabel);

  SetLayout(0, 0, 100, 100, 640, 480, 0, 0);
  const int ownerLeft = owner ? owner->m_nLeft : 0, ownerTop = owner ? owner->m_nTop : 0;
  // With an owner at left 100, top 50 the dialog goes to 233, 154, and the cursor to 414, 352
  // after the fractions are cut.
  m_nDialogLeft = ownerLeft + kDialogOffsetX;
  m_nDialogTop = ownerTop + kDialogOffsetY;
  m_nPlaceLeft = m_nDialogLeft;
  m_nPlaceTop = m_nDialogTop;
  SetCursorPos(static_cast<int>(m_nDialogLeft + kStartButtonX),
               static_cast<int>(m_nDialogTop + kStartButtonY));
}

LRESULT cBootDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Filter(hwnd, msg, wParam, lParam);
}

void cBootDialog::OnInitDialog(WPARAM wParam, LPARAM lParam) {
  cDialog::OnInitDialog(wParam, lParam);
  SetWindowTextA(m_hWnd, g_SystemData.m_strTitle.c_str());
  for (cRadioButton& c : m_Radios) {
    c.Attach(this);
    // AddControl gets the element's address, so m_Radios must not grow afterwards: a reallocation
    // would move the buttons.
    AddControl(&c);
  }
  for (cCheckBox& c : m_Checks) {
    c.Attach(this);
    AddControl(&c);
  }
  for (cCtrlLabel& c : m_Labels) c.Attach(this);
  UpdateControls();
  // Without the English setting the texts of the dialog template stay.
  if (!g_SystemIni.m_nEnglish) return;
  SetDlgItemTextA(m_hWnd, kBootGroup, "Drawing mode");
  SetDlgItemTextA(m_hWnd, kBootStart, "Start");
  SetDlgItemTextA(m_hWnd, kBootCancel, "Cancel");
  SetDlgItemTextA(m_hWnd, kBootDontAsk, "Do not ask this dialog again");
  cCtrlLabel* label = nullptr;
  for (cCtrlLabel& c : m_Labels)
    if (c.m_nId == kBootLabel) label = &c;
  if (!label) {
    ErrorBoxPrintf("コントロールID 【%u】 が見つかりません！", unsigned(kBootLabel));
    PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
    return;
  }
  label->SetText("Configure the detail settings at \"System.ini\".");
}

void cBootDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  cDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kBootStart:
      UpdateData();
      // A failed save only loses the answer for later starts.
      m_pSettings->SaveFile(kBootSettingsPath);
      End(IDOK);
      break;
    case kBootCancel:
    case IDCANCEL:  // Esc
      // ChooseBackEnd takes the result 0 as cancelled; nothing is saved on this path.
      End(0);
      break;
    default:
      break;
  }
}

bool ChooseBackEnd(cSystemIni* ini, cWindow* owner) {
  if (ini->m_nDirect3D < 2) return true;
  g_BootSettings.LoadSettings(kBootSettingsPath);
  if (BootDialogNeeded(ini->m_nDirect3D, g_BootSettings)) {
    cBootDialog dialog(owner);
    // A cancel leaves m_nDirect3D at 2 or more, since it is replaced only below.
    if (dialog.DoModal(0) == 0) return false;
  }
  ini->m_nDirect3D = Direct3DFromBoot(g_BootSettings);
  return true;
}
