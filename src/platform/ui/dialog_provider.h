// Who runs a modal dialog. Every dialog of the program (the templates, the
// file dialogs) is a DialogWindow run by the current provider:
//  - the in-window provider (the player's): the main thread's pump goes on,
//    SDL keys, text and mouse go to the dialog, and the dialog is drawn over
//    the last game frame (dialog_screen.h);
//  - the scripted provider (tests): each dialog shown takes the next script, a
//    list of steps that type, press keys and click through the same input
//    calls the keyboard and mouse use, and it records what the dialog showed;
//  - until the host installs a provider, dialogs are answered at once with 0
//    (cancelled), as message boxes get their safe answer.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/window_system.h"

namespace ui {

class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // Runs the dialog (already initialised) until it ends; returns its result.
  virtual INT_PTR RunModal(DialogWindow& dialog) = 0;
};

// One step of a script.
struct DialogStep {
  enum class Kind { Key, KeyUp, Text, Compose, TypeSjis, Click, DoubleClick, Call };
  Kind kind = Kind::Key;
  int vk = 0;
  int id = 0;
  int item = -1;
  std::string text;
  std::function<void(DialogWindow&)> call;

  static DialogStep Key(int vk) { return {Kind::Key, vk, 0, -1, {}, {}}; }
  static DialogStep Release(int vk) { return {Kind::KeyUp, vk, 0, -1, {}, {}}; }
  // Committed text from the input method, UTF-8.
  static DialogStep Text(const std::string& utf8) { return {Kind::Text, 0, 0, -1, utf8, {}}; }
  // The composition in progress, UTF-8 (empty ends it).
  static DialogStep Compose(const std::string& utf8) { return {Kind::Compose, 0, 0, -1, utf8, {}}; }
  static DialogStep Type(const std::string& sjis) { return {Kind::TypeSjis, 0, 0, -1, sjis, {}}; }
  static DialogStep Click(int id, int item = -1) { return {Kind::Click, 0, id, item, {}, {}}; }
  static DialogStep DoubleClick(int id, int item) { return {Kind::DoubleClick, 0, id, item, {}, {}}; }
  static DialogStep Call(std::function<void(DialogWindow&)> fn) {
    return {Kind::Call, 0, 0, -1, {}, std::move(fn)};
  }
};

// What a dialog showed, taken when its script starts and when it ends.
struct DialogRecord {
  struct Control {
    int id = 0;
    WidgetKind kind = WidgetKind::Static;
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::vector<std::string> items;
    int curSel = -1;
  };
  std::string title;
  std::vector<Control> atStart, atEnd;
  INT_PTR result = 0;
  bool scriptRanOut = false;  // the dialog did not end by itself
  const Control* StartControl(int id) const;
  const Control* EndControl(int id) const;
};

std::vector<DialogRecord::Control> SnapshotControls(DialogWindow& dialog);

class ScriptedDialogProvider : public DialogProvider {
 public:
  // The script of the next dialog to be shown.
  void QueueScript(std::vector<DialogStep> steps);
  INT_PTR RunModal(DialogWindow& dialog) override;
  const std::vector<DialogRecord>& records() const { return records_; }
  // Called after every step (a test can paint the dialog here).
  std::function<void(DialogWindow&)> afterStep;

 private:
  std::deque<std::vector<DialogStep>> scripts_;
  std::vector<DialogRecord> records_;
};

// Ends every dialog at once with 0.
class CancellingDialogProvider : public DialogProvider {
 public:
  INT_PTR RunModal(DialogWindow& dialog) override;
};

// Null returns to the default (cancelling).
void SetDialogProvider(DialogProvider* provider);
DialogProvider& CurrentDialogProvider();

// Installs a provider for the lifetime of the object (tests).
class ScopedDialogProvider {
 public:
  explicit ScopedDialogProvider(DialogProvider* p) { SetDialogProvider(p); }
  ~ScopedDialogProvider() { SetDialogProvider(nullptr); }
  ScopedDialogProvider(const ScopedDialogProvider&) = delete;
  ScopedDialogProvider& operator=(const ScopedDialogProvider&) = delete;
};

// Runs a built dialog modally through the current provider: WM_INITDIALOG,
// the provider's loop, WM_DESTROY. The dialog is the active one meanwhile.
INT_PTR RunDialogModal(DialogWindow& dialog);

}  // namespace ui
