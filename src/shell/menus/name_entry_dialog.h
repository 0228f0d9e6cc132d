// The name entry: a small modal dialog in the game window in which the
// player types a name of up to three characters (a double-byte character is
// one), stored straight into the string it is bound to when OK is pressed.
// Used for the options' player name and for a ranking registration.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

constexpr WORD kNameEntryTemplate = 102;
constexpr WORD kNameEntryLabel = 1007;
constexpr WORD kNameEntryEdit = 1003;
constexpr WORD kNameEntryOk = 1000;
constexpr int kNameEntryChars = 3;
// The title menu item of the options: a name entry asked for from there is
// the player name.
constexpr int32_t kTitleChoiceOptions = 5;

// What the window procedure knows when the game thread asks for a name.
struct cNameEntryRequest {
  cWindow* pOwner = nullptr;                   // the main window
  std::list<cDialog*>* pDialogList = nullptr;  // the open dialogs (may be null)
  int32_t nTitleChoice = 0;                    // the scene manager's last title choice
  std::string* pPlayerName = nullptr;          // the options' player name
  std::string* pSceneEntryName = nullptr;      // the game-play scene's entry name; null without the scene
  int32_t bEnglish = 0;                        // "English" of System.ini
  int32_t bWindowed = 1;                       // the main window is a window, not the full screen
};

// The string a name entry edits: the player name from the options, else the
// game-play scene's entry name, else none (nothing is stored).
std::string* NameEntryTarget(const cNameEntryRequest& request);

class cNameEntryDialog : public cDialog {
 public:
  cNameEntryDialog(WORD templateId, cWindow* owner, int flag, std::list<cDialog*>* dialogList,
                   const cNameEntryRequest& request);
  ~cNameEntryDialog() override;

  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnInitDialog(WPARAM wParam, LPARAM lParam) override;
  void OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Runs the dialog with the flag it was built with.
  INT_PTR Run() { return DoModal(m_nFlag); }

  // The dialog being shown (one at a time).
  static cNameEntryDialog* s_pShown;

  std::vector<cEditBinding> m_Bindings;
  std::vector<cCtrlEdit> m_Edits;

 private:
  std::list<cDialog*>* m_pDialogList = nullptr;
  int m_nFlag = 0;
  int32_t m_bEnglish = 0;
};

// The whole of a name-entry request on the main thread: the dialog built,
// run until OK (or until the program closes it) and deleted. The caller
// suspends and resumes the other threads around it and then sets the
// name-entered flag. Returns the dialog's result (IDOK when a name was
// stored).
INT_PTR RunNameEntryDialog(const cNameEntryRequest& request);
