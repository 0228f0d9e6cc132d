// Dialog templates: the program's two dialog resources, in code, and the
// modal run of a template.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window_system.h"

namespace ui {

struct DialogItemTemplate {
  WidgetKind kind = WidgetKind::Static;
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string text;                  // Shift-JIS
  LONG style = 0;
};

struct DialogTemplate {
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, client area
  LONG style = 0;
  std::string title;
  std::vector<DialogItemTemplate> items;
};

// The name entry (102) and start-up (103) dialogs are there from the start;
// a registered template of the same id replaces one.
void RegisterDialogTemplate(const DialogTemplate& dialogTemplate);
const DialogTemplate* FindDialogTemplate(int id);

// A dialog built from a template, placed at the template's position in the
// game frame; its procedure gets WM_INITDIALOG from RunDialogModal.
std::unique_ptr<DialogWindow> CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HWND parent,
                                                       DLGPROC proc, LPARAM initParam);

}  // namespace ui

// Runs template `templateId` modally; the EndDialog result, or -1 when there
// is no such template.
INT_PTR DialogBoxParamA(HINSTANCE instance, int templateId, HWND parent, DLGPROC proc, LPARAM initParam);
