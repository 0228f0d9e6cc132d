/*
 * Runs a modal dialog from its first message to its last and lets the installed provider drive it
 * in between. RunDialogModal is the way in: it initialises the dialog, hands it to
 * CurrentDialogProvider and takes the answer from the dialog itself. The scripted provider replays
 * queued steps through the dialog's input calls and files a record; the cancelling one ends the
 * dialog with 0.
 */
#include "platform/ui/dialog_provider.h"

#include <cstdio>

#include "os/message_box.h"
#include "os/messages.h"
#include "os/text_convert.h"
#include "platform/ui/in_window_provider.h"

namespace ui {
namespace {

// Not owned: the installer keeps the provider alive until it is replaced.
DialogProvider* g_Provider = nullptr;

// The first match wins when ids repeat. The pointer leads into the vector and lasts only while
// that is unchanged.
const DialogRecord::Control* FindIn(const std::vector<DialogRecord::Control>& v, int id) {
  for (const auto& c : v)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace

const DialogRecord::Control* DialogRecord::StartControl(int id) const { return FindIn(atStart, id); }
const DialogRecord::Control* DialogRecord::EndControl(int id) const { return FindIn(atEnd, id); }

std::vector<DialogRecord::Control> SnapshotControls(DialogWindow& dialog) {
  std::vector<DialogRecord::Control> out;
  for (Widget* w : dialog.Controls())
    out.push_back({w->id, w->kind, w->text, w->checked, w->enabled, w->items, w->curSel});
  return out;
}

void ScriptedDialogProvider::QueueScript(std::vector<DialogStep> steps) {
  scripts_.push_back(std::move(steps));
}

INT_PTR ScriptedDialogProvider::RunModal(DialogWindow& dialog) {
  DialogRecord rec;
  rec.title = dialog.title();
  // Messages posted during initialisation are handled first, so atStart shows their effect.
  dialog.DrainPosted();
  rec.atStart = SnapshotControls(dialog);
  std::vector<DialogStep> steps;
  if (!scripts_.empty()) {
    steps = std::move(scripts_.front());
    // Taken off the queue before it plays, so a dialog opened by one of the steps gets the next
    // script. That inner dialog's record is then filed before this one's.
    scripts_.pop_front();
  }
  for (DialogStep& s : steps) {
    if (dialog.ended()) break;
    switch (s.kind) {
      case DialogStep::Kind::Key:
        dialog.KeyDown(s.vk);
        break;
      case DialogStep::Kind::KeyUp:
        dialog.KeyUp(s.vk);
        break;
      case DialogStep::Kind::Text:
        dialog.TextInput(s.text);
        break;
      case DialogStep::Kind::Compose:
        dialog.TextEditing(s.text);
        break;
      case DialogStep::Kind::TypeSjis:
        dialog.TypeSjis(s.text);
        break;
      case DialogStep::Kind::Click:
        dialog.Click(s.id, s.item, false);
        break;
      case DialogStep::Kind::DoubleClick:
        dialog.Click(s.id, s.item, true);
        break;
      case DialogStep::Kind::Call:
        if (s.call) s.call(dialog);
        break;
    }
    dialog.DrainPosted();
    if (afterStep) afterStep(dialog);
  }
  // With no script queued this is reached at once.
  if (!dialog.ended()) {
    rec.scriptRanOut = true;
    dialog.End(0);
  }
  rec.atEnd = SnapshotControls(dialog);
  rec.result = dialog.result();
  records_.push_back(std::move(rec));
  return dialog.result();
}

INT_PTR CancellingDialogProvider::RunModal(DialogWindow& dialog) {
  // Tell a headless run what it missed.
  std::fprintf(stderr, "dialog \"%s\" closed: no display to show it on\n",
               os::Cp932ToUtf8Lossy(dialog.title()).c_str());
  dialog.End(0);
  return 0;
}

void SetDialogProvider(DialogProvider* provider) { g_Provider = provider; }

DialogProvider& CurrentDialogProvider() {
  if (g_Provider) return *g_Provider;
  static CancellingDialogProvider cancelling;
  return cancelling;
}

INT_PTR RunDialogModal(DialogWindow& dialog) {
  EnterModal(&dialog);
  dialog.Send(WM_INITDIALOG, 0, dialog.initParam());
  if (!dialog.focus()) {
    for (Widget* w : dialog.Controls()) {
      if (!w->TakesFocus()) continue;
      dialog.SetFocus(w);
      break;
    }
  }
  INT_PTR result = 0;
  // A procedure may end the dialog in WM_INITDIALOG; no provider sees it then.
  if (!dialog.ended()) result = CurrentDialogProvider().RunModal(dialog);
  result = dialog.result();
  dialog.Send(WM_DESTROY, 0, 0);
  LeaveModal(&dialog);
  return result;
}

}  // namespace ui
