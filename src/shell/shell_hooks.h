// What the shell hands to the lower layers once the main window exists: the
// graphics library's window calls, the file dialogs' palette handling, and
// the message font of the project's text blocks and save-slot lists.
#pragma once
#include <string>

#include "project/save_data.h"

// Main thread, after the main window is made; RemoveShellHooks undoes it.
void InstallShellHooks();
void RemoveShellHooks();

// The save-slot list drawn with the message font (the second font) on the
// back buffer.
class cFontSaveSlotCanvas : public iSaveSlotCanvas {
 public:
  void DrawFrame(int x, int y, int width, int height) override;
  void FillRect(int x, int y, int width, int height, int paletteColour) override;
  void DrawText(int x, int y, const std::string& text) override;
};
extern cFontSaveSlotCanvas g_SaveSlotCanvas;
