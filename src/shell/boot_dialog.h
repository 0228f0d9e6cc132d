// The start-up question of the drawing back end (dialog template 103): the
// two modes, "don't ask again", Start and Cancel. Start writes the answer to
// "user_data\Boot.dat".
#pragma once
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "shell/boot_settings.h"
#include "shell/system_ini.h"

constexpr WORD kBootDialogTemplate = 103;

enum eBootDialogId : WORD {
  kBootStart = 1000,
  kBootCancel = 1001,
  kBootDirect3D = 1002,
  kBootDirectDraw = 1003,
  kBootDontAsk = 1004,
  kBootLabel = 1005,
  kBootGroup = 1006,
};

class cBootDialog : public cDialog {
 public:
  // The dialog is placed over the middle of the owner's 640x480 game area
  // and the mouse moved over Start. `settings` is the record it shows and
  // stores into.
  explicit cBootDialog(cWindow* owner, cBootSettings* settings = &g_BootSettings);
  ~cBootDialog() override = default;

  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnInitDialog(WPARAM wParam, LPARAM lParam) override;
  void OnCommand(WPARAM wParam, LPARAM lParam) override;

  std::vector<cRadioButton> m_Radios;
  std::vector<cCheckBox> m_Checks;
  std::vector<cCtrlLabel> m_Labels;
  int m_nDialogLeft = 0, m_nDialogTop = 0;

 private:
  cBootSettings* m_pSettings;
};

// Start-up's choice of back end: with "Direct3D" 2 or more, Boot.dat is read
// and, unless it says not to ask, the dialog is run; then "Direct3D" becomes
// 1 or 0 from the answer. False when the dialog was cancelled or closed.
bool ChooseBackEnd(cSystemIni* ini, cWindow* owner);
