/*
 * Connects the lower layers to the shell's window, palette and message font. InstallShellHooks
 * registers the callbacks and the text-block font, and RemoveShellHooks takes them out again. All
 * text goes through the second font onto the shared back buffer, so the fonts and that surface
 * must be ready before anything is drawn.
 */
#include "shell/shell_hooks.h"

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/soft/ddraw.h"
#include "platform/text/font.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/main_window.h"
#include "platform/ui/window_system.h"
#include "project/system_data.h"

cFontSaveSlotCanvas g_SaveSlotCanvas;

namespace {

// The message font on the back buffer, for the project's text blocks.
class cTextBlockFont : public iTextBlockFont {
 public:
  void DrawInBox(int x, int y, int width, int height, const std::string& text, int margin) override {
    g_Fonts[1].DrawInBox(&g_BackBufferSD, x, y, width, height, text.c_str(), margin);
  }
};
cTextBlockFont g_TextBlockFont;

// 8-bit drawing: palette entry 0 is black while a file dialog is open, as
// the dialog draws its background with it.
DDPALENTRY g_SavedEntry0;
bool g_bEntry0Saved = false;

void DialogPaletteOpen() {
  // Without a palette, or outside 8-bit DirectDraw, nothing is saved, and the matching close then
  // does nothing.
  if (!lpDDPalette || lpDTCon || g_ColorDepth.nBits != 8) return;
  soft::dd::PaletteEntry e{};
  lpDDPalette->GetEntries(0, 0, 1, &e);
  // A second open before the close would save the black entry here, so opens and closes must
  // alternate.
  g_SavedEntry0 = {e.peRed, e.peGreen, e.peBlue, e.peFlags};
  g_bEntry0Saved = true;
  soft::dd::PaletteEntry black{};
  lpDDPalette->SetEntries(0, 0, 1, &black);
}

void DialogPaletteClose() {
  // The flag keeps a close without a saved colour from writing an unset g_SavedEntry0 into the
  // palette.
  if (!g_bEntry0Saved || !lpDDPalette) return;
  soft::dd::PaletteEntry e{g_SavedEntry0.peRed, g_SavedEntry0.peGreen, g_SavedEntry0.peBlue,
                           g_SavedEntry0.peFlags};
  lpDDPalette->SetEntries(0, 0, 1, &e);
  g_bEntry0Saved = false;
}

}  // namespace

void cFontSaveSlotCanvas::DrawFrame(int x, int y, int width, int height) {
  g_Fonts[1].DrawFrame(&g_BackBufferSD, x, y, width, height);
}
void cFontSaveSlotCanvas::FillRect(int x, int y, int width, int height, int paletteColour) {
  DDFillRect(&g_BackBufferSD, x, y, width, height, DWORD(paletteColour));
}
void cFontSaveSlotCanvas::DrawText(int x, int y, const std::string& text) {
  g_Fonts[1].Draw(&g_BackBufferSD, x, y, text.c_str(), 0);
}

void InstallShellHooks() {
  cDisplayHost& host = DisplayHost();
  host.showWindow = [](HWND hwnd, int cmd) { ShowWindow(hwnd, cmd); };
  // The window handle is ignored: the answer is the fixed game area placed at the frame's origin,
  // not a measured client size.
  host.clientRectOnScreen = [](HWND) {
    const POINT o = ui::GameFrameOrigin();
    return RECT{o.x, o.y, o.x + ui::kGameWidth, o.y + ui::kGameHeight};
  };
  ui::SetFileDialogPaletteHooks(DialogPaletteOpen, DialogPaletteClose);
  // The registered object is a static one, so the pointer stays valid until RemoveShellHooks
  // clears it.
  SetTextBlockFont(&g_TextBlockFont);
}

void RemoveShellHooks() {
  SetTextBlockFont(nullptr);
  ui::SetFileDialogPaletteHooks(nullptr, nullptr);
  ResetDisplayHost();
}
