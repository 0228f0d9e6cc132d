/*
 * Keeps the dialog templates by id and turns one into a live window. DialogBoxParamA looks the
 * template up, CreateDialogFromTemplate converts its dialog units to pixels and adds the controls,
 * and RunDialogModal runs the result. The template map is shared by lookup and registration.
 */
#include "platform/ui/dialog_templates.h"

#include <map>

#include "platform/ui/dialog_provider.h"

namespace ui {
namespace {

using K = WidgetKind;

// Built on first use and never freed, so it can be used while other static objects are set up or
// torn down.
std::map<int, DialogTemplate>& Templates() {
  static auto* t = new std::map<int, DialogTemplate>{
      {102,
       {102,
        0,
        0,
        110,
        65,
        WS_POPUP | DS_MODALFRAME | DS_SETFONT,
        "",
        {
            {K::Bitmap, 1075, 7, 7, 20, 21, "", 0},
            {K::Static, 1007, 15, 15, 56, 16, "登録名(3文字まで)", 0},
            {K::Edit, 1003, 75, 12, 24, 14, "", ES_AUTOHSCROLL | WS_TABSTOP},
            {K::DefButton, 1000, 30, 35, 50, 18, "OK", WS_TABSTOP},
        }}},
      {103,
       {103,
        0,
        0,
        222,
        171,
        WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
        "",
        {
            {K::Bitmap, 1075, 7, 7, 20, 21, "", 0},
            {K::GroupBox, 1006, 15, 15, 190, 55, "描画モード", 0},
            {K::Radio, 1002, 20, 30, 42, 10, "Direct3D", WS_GROUP | WS_TABSTOP},
            {K::Radio, 1003, 80, 30, 45, 10, "DirectDraw", 0},
            {K::Static, 1005, 20, 50, 177, 12, "詳細な設定は環境設定ファイル「System.ini」で行って下さい。",
             0},
            {K::Check, 1004, 50, 85, 120, 10, "次回からこのダイアログを表示しない", WS_TABSTOP},
            {K::DefButton, 1000, 80, 105, 50, 25, "ゲーム開始", WS_TABSTOP},
            {K::Button, 1001, 80, 140, 50, 18, "ゲーム中止", WS_TABSTOP},
        }}},
  };
  return *t;
}

}  // namespace

// Assigns into the existing entry, so a pointer from an earlier FindDialogTemplate stays valid but
// shows the new contents.
void RegisterDialogTemplate(const DialogTemplate& dialogTemplate) {
  Templates()[dialogTemplate.id] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(int id) {
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

std::unique_ptr<DialogWindow> CreateDialogFromTemplate(const DialogTemplate& t, HWND parent, DLGPROC proc,
                                                       LPARAM initParam) {
  auto d = std::make_unique<DialogWindow>(parent, proc, initParam);
  // A modal frame is a dialog frame, as the window's style then says.
  d->SetStyle(t.style | ((t.style & DS_MODALFRAME) ? WS_DLGFRAME : 0));
  d->SetTitle(t.title);
  // Measured once: every size of the dialog is in the units of its font.
  const DialogBaseUnits u = DialogFontBaseUnits();
  const int clientW = DluToPixelsX(t.cx, u), clientH = DluToPixelsY(t.cy, u);
  // The template gives the client area; the frame is added around it. A client of 220 x 130 with a
  // border of 3 and a caption of 20 makes a window of 226 x 156.
  d->SetWindowSize(clientW + 2 * d->borderWidth(), clientH + d->captionHeight() + 2 * d->borderWidth());
  POINT o = GameFrameOrigin();
  // The template's position counts from the game frame's corner, not the screen's.
  d->SetWindowPosition(o.x + DluToPixelsX(t.x, u), o.y + DluToPixelsY(t.y, u));
  for (const DialogItemTemplate& it : t.items) {
    // Position and size are converted each on its own, as the platform does.
    const int x = DluToPixelsX(it.x, u), y = DluToPixelsY(it.y, u);
    RECT r{x, y, x + DluToPixelsX(it.cx, u), y + DluToPixelsY(it.cy, u)};
    // Controls are added in template order, and RunDialogModal's search for a first focus goes
    // through the dialog's controls.
    d->AddControl(it.kind, it.id, r, it.text, it.style);
  }
  return d;
}

}  // namespace ui

INT_PTR DialogBoxParamA(HINSTANCE, int templateId, HWND parent, DLGPROC proc, LPARAM initParam) {
  const ui::DialogTemplate* t = ui::FindDialogTemplate(templateId);
  if (!t) return -1;
  auto d = ui::CreateDialogFromTemplate(*t, parent, proc, initParam);
  // The window lives until the modal run has returned, then goes with `d`.
  return ui::RunDialogModal(*d);
}
