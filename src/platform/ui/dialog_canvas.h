// Drawing the dialogs. A dialog paints itself through DialogCanvas (filled
// rectangles, one-pixel frames, Shift-JIS text at a position with a cell
// height); PixelCanvas is the one over a 0xFFRRGGBB picture, whose text comes
// from the current glyph source, so the program's fonts draw it once the text
// module has installed its source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/window_system.h"

namespace ui {

class DialogCanvas {
 public:
  virtual ~DialogCanvas() = default;
  virtual void FillRect(const RECT& r, uint32_t rgb) = 0;
  virtual void FrameRect(const RECT& r, uint32_t rgb) = 0;
  // Draws text with its cell's top left at (x, y); returns its width.
  virtual int DrawText(int x, int y, int height, const std::string& sjis, uint32_t rgb) = 0;
  virtual int TextWidth(int height, const std::string& sjis) = 0;
  // Drawing outside the clip rectangle is left out.
  virtual void SetClip(const RECT& r) = 0;
  virtual void ResetClip() = 0;
};

class PixelCanvas : public DialogCanvas {
 public:
  PixelCanvas(std::vector<uint32_t>* pixels, int width, int height);
  void FillRect(const RECT& r, uint32_t rgb) override;
  void FrameRect(const RECT& r, uint32_t rgb) override;
  int DrawText(int x, int y, int height, const std::string& sjis, uint32_t rgb) override;
  int TextWidth(int height, const std::string& sjis) override;
  void SetClip(const RECT& r) override;
  void ResetClip() override;

 private:
  void Put(int x, int y, uint32_t rgb);
  std::vector<uint32_t>* px_;
  int w_, h_;
  RECT clip_;
};

// The face the dialogs' texts use (the dialog templates' font), Shift-JIS.
const std::string& DialogFaceName();

// Paints the dialog with its window's top left at (x, y) of the canvas.
void PaintDialog(DialogCanvas& canvas, DialogWindow& dialog, int x, int y);

// Paints the dialog over a copy of `backdrop` (w x h, 0xFFRRGGBB; empty: a
// dark backdrop) at its place in the game frame, dimming the frame a little.
std::vector<uint32_t> ComposeDialogFrame(DialogWindow& dialog, const std::vector<uint32_t>& backdrop, int w,
                                         int h);

}  // namespace ui
