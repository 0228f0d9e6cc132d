/*
 * Draws a character's current frame through the renderer of its running effect and moves that
 * effect on. RenderCharaEffect turns the chip into a draw source and calls the table entry for the
 * effect's kind; the renderer gathers its inputs in a cFx, blits, then advances the animation.
 * Drawing and advancing are separate switches, so an effect can run unseen or be redrawn without
 * moving. Frames that need enlarging mostly pass through shared work pictures, whose contents hold
 * only for the call that filled them. A renderer's result of 1 ends the effect.
 */
#include "play/display/chara_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gfx/dd_blend_table.h"
#include "platform/gfx/dd_blur.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_effects.h"
#include "platform/gfx/dd_lens.h"
#include "platform/gfx/dd_tint.h"
#include "platform/gfx/surface_data.h"
#include "play/objects/chara_base.h"
#include "play/objects/chip_graphic.h"
#include "play/picture_slots.h"
#include "project/chara_effect_data.h"
#include "scene/game_manager.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// ⌊v⌋ as an int; values past the int range (a damaged entry) are held at it.
int32_t Floor(double v) {
  // Written as a negated test so that NaN lands here too; converting NaN or a value out of range
  // to int would be undefined.
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(std::floor(v));
}

DDSURFACEDATA* Slot(int32_t slot) { return &g_Surfaces[slot]; }
bool Direct3D() { return lpDTCon != nullptr; }

// One call of a renderer: the character's rectangle and sizes, the draw
// source and the running effect.
struct cFx {
  cCharaBase& chara;
  DDSURFACEDATA* D;
  const cCharaDrawSource& src;
  bool noAdvance;
  bool draw;
  cCharaEffectAnim& anim;
  // L, T, W and H are the drawn rectangle, bw and bh the size before zoom, z the character's zoom
  // and s the scale of the source cell, which therefore measures s * bw by s * bh.
  int32_t L, T, W, H, bw, bh, z, s;
  // A source with its own zoom of 2 needs no stretch for a character at zoom 2, but does at zoom
  // 3; a source without one needs it at any zoom above 1.
  bool zoomed;  // the source is not at the drawn size: drawn through a work picture
  int32_t p[kEffectParamCount] = {};

  // `a` is noAdvance and `f` the draw flag. A null target switches drawing off but not the
  // advance.
  cFx(cCharaBase& c, DDSURFACEDATA* target, const cCharaDrawSource& source, bool a, bool f)
      : chara(c),
        D(target),
        src(source),
        noAdvance(a),
        draw(f && target != nullptr),
        anim(c.m_CharaEffect),
        L(c.m_rcScreen.m_nLeft),
        T(c.m_rcScreen.m_nTop),
        W(c.m_nDrawW),
        H(c.m_nDrawH),
        bw(c.m_nBaseDrawW),
        bh(c.m_nBaseDrawH),
        z(c.Zoom()),
        s(source.m_bOwnZoom ? source.m_nOwnZoom : 1),
        zoomed(source.m_bOwnZoom ? source.m_nOwnZoom != c.Zoom() : c.Zoom() > 1) {
    // Without a definition all parameters stay 0.
    if (anim.m_pDef)
      for (int i = 0; i < kEffectParamCount; ++i) p[i] = anim.m_pDef->m_nParams[i];
  }
  int32_t v() const { return Floor(anim.m_dCurrent); }
  // Parameter i held to the range the editor gives it: a damaged entry must
  // not divide by zero or overflow.
  int32_t P(int i, int32_t lo, int32_t hi) const { return std::clamp(p[i], lo, hi); }
  // Floored after the zoom, so fractions count: 1.5 at zoom 3 gives 4, where 3 * v() would give 3.
  int32_t zv() const { return Floor(z * anim.m_dCurrent); }
  // A call that must not advance gives 0, so it can never end the effect.
  int32_t Advance() const { return noAdvance ? 0 : StepCharaEffectAnim(anim); }
};

// Blits of the character's own source carry its colour change.
template <class Draw>
void WithColorOp(const cCharaDrawSource& src, Draw&& draw) {
  if (!src.m_bColorOp) {
    draw();
    return;
  }
  // The colour state belongs to the blitter, not to one call, so it is reset after the draw, or
  // later blits would be coloured too.
  SetBltVertexColor(src.m_ColorOp.dwVertexColor);
  SetBltColorOp(src.m_ColorOp.dwColorOp);
  draw();
  ResetBltVertexColor();
  ResetBltColorOp();
}

// The frame at its drawn size at (0, 0) of a work picture: stretched when
// enlarged, else copied from `plain` (the system-memory copy unless said).
void FrameIntoWork(const cFx& f, DDSURFACEDATA* work, DDSURFACEDATA* plain = nullptr) {
  // The last argument 0 makes the copy unkeyed: the frame's background overwrites what an earlier
  // user left in the W by H corner of the work picture.
  WithColorOp(f.src, [&] {
    if (f.zoomed)
      DDBltEx(work, 0, 0, f.W, f.H, f.src.m_pZoomSource, f.src.m_nSrcX, f.src.m_nSrcY, f.s * f.bw, f.s * f.bh,
              0);
    else
      DDBlt(work, 0, 0, f.W, f.H, plain ? plain : f.src.m_pSystem, f.src.m_nSrcX, f.src.m_nSrcY, 0);
  });
}

// The character's work picture as the scene chose it.
DDSURFACEDATA* WorkPicture() {
  return g_ChipSurfaces.m_pWorkA ? g_ChipSurfaces.m_pWorkA : Slot(kSlotWorkCopy);
}
// The work picture of the per-pixel kinds (lens, mosaic, blur).
DDSURFACEDATA* PixelWork() { return Slot(Direct3D() ? kSlotBigWorkCopy : kSlotWorkCopy); }
// Takes the result of an effect whose input already occupies PixelWork.
DDSURFACEDATA* Scratch() { return Slot(kSlotBigWork); }

// A drawing from a source at (x, y): the work picture (already holding the
// frame) on the zoomed path, else the character's sheet with its colour
// change.
struct cSource {
  DDSURFACEDATA* sd;
  int32_t x, y;
  // Whether the draw still has to set the colour change.
  bool colorOp;
};
cSource ZoomedOr(const cFx& f, DDSURFACEDATA* sheet) {
  if (f.zoomed) {
    DDSURFACEDATA* work = WorkPicture();
    FrameIntoWork(f, work);
    // The colour change was set while the frame was copied in, so the draw must not set it again;
    // the frame now starts at (0, 0).
    return {work, 0, 0, false};
  }
  return {sheet, f.src.m_nSrcX, f.src.m_nSrcY, f.src.m_bColorOp};
}
template <class Draw>
void DrawFrom(const cFx& f, const cSource& from, Draw&& draw) {
  if (from.colorOp)
    WithColorOp(f.src, draw);
  else
    draw();
}

void PlainDraw(const cFx& f) {
  WithColorOp(f.src, [&] {
    if (f.zoomed)
      DDBltEx(f.D, f.L, f.T, f.W, f.H, f.src.m_pZoomSource, f.src.m_nSrcX, f.src.m_nSrcY, f.s * f.bw,
              f.s * f.bh, 1);
    else
      DDBlt(f.D, f.L, f.T, f.W, f.H, f.src.m_pSurface, f.src.m_nSrcX, f.src.m_nSrcY, 1);
  });
}

// The blinking kinds: every p1 frames the visibility toggles, tested before.
void ToggleEvery(cFx& f) {
  // The callers count m_nWork1 up after this test. With p1 = 3 and the counter starting at 0, the
  // fourth call toggles, and from then on every third. A p1 of 0 or less toggles on every call.
  if (f.anim.m_nWork1 >= f.p[1]) {
    f.anim.m_nWork1 = 0;
    f.anim.m_nWork2 = f.anim.m_nWork2 ? 0 : 1;
  }
}

// ⌈size ÷ parts⌉ with at least one part.
int32_t BandOf(int32_t size, int32_t parts) {
  // Rounded up so that the bands cover the whole size: 50 in 16 parts gives 65 / 16 = 4, and 16
  // bands of 4 reach 64, where bands of 3 would stop at 48.
  parts = std::max(parts, 1);
  return (size + parts - 1) / parts;
}

int32_t None(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) PlainDraw(f);
  // Plain drawing has no end, so the animation is not stepped.
  return 0;
}

int32_t Burst(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    const cSource from = ZoomedOr(f, s.m_pSurface);
    // The work picture holds the frame enlarged, so the distance grows with it.
    const int32_t distance = f.zoomed ? f.zv() : f.v();
    DrawFrom(f, from, [&] { DDBltSplit4(f.D, f.L, f.T, f.W, f.H, from.sd, from.x, from.y, distance, 1); });
  }
  return f.Advance();
}

int32_t Split(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw, int vertical) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    const cSource from = ZoomedOr(f, s.m_pSurface);
    // Columns divide the width and rows the height, into 2 to 16 parts by parameter 3.
    const int32_t band = vertical ? BandOf(f.W, f.P(3, 2, 16)) : BandOf(f.H, f.P(3, 2, 16));
    const int32_t offset = f.zoomed ? f.zv() : f.v();
    DrawFrom(f, from, [&] {
      DDBltRaster(f.D, f.L, f.T, f.W, f.H, band, offset, from.sd, from.x, from.y, 1, vertical);
    });
  }
  return f.Advance();
}
int32_t SplitRows(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool f) {
  return Split(c, d, s, a, f, 0);
}
int32_t SplitColumns(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool f) {
  return Split(c, d, s, a, f, 1);
}

int32_t Wave(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw, int vertical) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    const cSource from = ZoomedOr(f, s.m_pSurface);
    // The amplitude keeps its fraction, unlike the floored values the other kinds pass on.
    const double amplitude = f.zoomed ? f.z * f.anim.m_dCurrent : f.anim.m_dCurrent;
    const int32_t band = f.zoomed ? f.z * f.P(4, 1, 4) : f.P(4, 1, 4);
    DrawFrom(f, from, [&] {
      DDBltWave(f.D, f.L, f.T, f.W, f.H, f.P(3, 2, 16), amplitude, f.anim.m_nWork1, band, from.sd, from.x,
                from.y, 1, vertical);
    });
  }
  if (f.noAdvance) return 0;
  // m_nWork1 is the wave's phase, kept in 0 to 359. It moves only on calls that advance, so a
  // redraw shows the same wave.
  f.anim.m_nWork1 = (f.anim.m_nWork1 + 1) % 360;
  return f.Advance();
}
int32_t WaveRows(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool f) {
  return Wave(c, d, s, a, f, 0);
}
int32_t WaveColumns(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool f) {
  return Wave(c, d, s, a, f, 1);
}

int32_t Blink(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  // Drawn only while m_nWork2 is 1, and before the toggle, so a change of visibility shows from
  // the next call on.
  if (f.draw && f.anim.m_nWork2 == 1) PlainDraw(f);
  ToggleEvery(f);
  if (f.noAdvance) return 0;
  ++f.anim.m_nWork1;
  return f.Advance();
}

// Turned about the rectangle's centre, W × H.
void RotateAtCentre(const cFx& f, DDSURFACEDATA* from, int32_t x, int32_t y) {
  // The halved size serves twice: added to L and T it is the centre on the target, alone it is the
  // pivot within the frame. The angle is the floored current value.
  DDBltRotate(f.D, f.L + f.W / 2, f.T + f.H / 2, f.W, f.H, f.W / 2, f.H / 2, f.v(), from, x, y, 1);
}

int32_t RotateB(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    // An enlarged frame is stretched first and turned at its drawn size, since the rotating blit
    // is given only one size.
    if (f.zoomed) {
      DDSURFACEDATA* work = Slot(Direct3D() ? kSlotWork : kSlotWorkCopy);
      FrameIntoWork(f, work);
      RotateAtCentre(f, work, 0, 0);
    } else {
      WithColorOp(s, [&] { RotateAtCentre(f, s.m_pSystem, s.m_nSrcX, s.m_nSrcY); });
    }
  }
  return f.Advance();
}

int32_t RotateA(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  if (Direct3D()) return RotateB(c, d, s, a, draw);
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    if (f.zoomed) {
      // The frame turned at its own size inside a square, then the square
      // stretched: quicker than turning the enlarged frame.
      DDSURFACEDATA* work = WorkPicture();
      const int32_t fw = f.s * f.bw, fh = f.s * f.bh;
      // A square frame turned to any angle fits a square of its diagonal: a width of 32 gives 45.
      const int32_t q = Floor(fw * kSqrt2);
      // The turned frame is drawn keyed and leaves the corners untouched, so they are cleared of
      // earlier contents first.
      DDFillRect(work, 0, 0, q, q, 0);
      DDBltRotate(work, q / 2, q / 2, fw, fh, fw / 2, fh / 2, f.v(), s.m_pZoomSource, s.m_nSrcX, s.m_nSrcY,
                  1);
      // The same diagonal at the drawn size: W = 64 gives 90. Stretching q to this side enlarges
      // the frame by W / fw, and taking off half the side keeps it centred.
      const int32_t side = Floor(kSqrt2 * f.W);
      DDBltEx(f.D, f.L + f.W / 2 - side / 2, f.T + f.H / 2 - side / 2, side, side, work, 0, 0, q, q, 1);
    } else {
      RotateAtCentre(f, s.m_pSystem, s.m_nSrcX, s.m_nSrcY);
    }
  }
  return f.Advance();
}

int32_t Flip(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    WithColorOp(s, [&] {
      // The flip takes front, back and the source size itself, so an enlarged frame needs no work
      // picture. Both sides are read at the same cell position of their sheets.
      DDBltFlip(f.D, f.L, f.T, f.W, f.H, s.m_pZoomSource, s.m_nSrcX, s.m_nSrcY, s.m_pBack, s.m_nSrcX,
                s.m_nSrcY, f.s * f.bw, f.s * f.bh, 1, f.v(), 0);
    });
  }
  return f.Advance();
}

int32_t Circle(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    const int32_t cx = f.L + f.W / 2, cy = f.T + f.H / 2;
    // Only an unzoomed frame off Direct3D is read straight from the sheet, with its centre offset
    // by the cell position. In the work picture the centre is simply W / 2, H / 2.
    if (!f.zoomed && !Direct3D()) {
      DDBltCircle(f.D, cx, cy, f.W / 2, f.H / 2, f.v(), f.P(3, 1, 4), s.m_pSurface, s.m_nSrcX + f.W / 2,
                  s.m_nSrcY + f.H / 2, 1);
    } else {
      DDSURFACEDATA* work = WorkPicture();
      FrameIntoWork(f, work);
      DDBltCircle(f.D, cx, cy, f.W / 2, f.H / 2, f.zv(), f.z * f.P(3, 1, 4), work, f.W / 2, f.H / 2, 1);
    }
  }
  return f.Advance();
}

int32_t Grow(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    const cSource from = ZoomedOr(f, s.m_pSystem);
    // A current value of 32 is the frame's own size. Unzoomed, 40 gives e = 8: the frame starts 4
    // dots further left and up and is 8 larger. At zoom 2 the same value gives 16 >> 1, again 8.
    // Below 32 e is negative and the frame shrinks.
    const int32_t e = f.zoomed ? Floor((f.anim.m_dCurrent - 32) * f.z) >> 1 : Floor(f.anim.m_dCurrent - 32);
    DrawFrom(f, from, [&] {
      DDBltEx(f.D, f.L - (e >> 1), f.T - (e >> 1), f.W + e, f.H + e, from.sd, from.x, from.y, f.W, f.H, 1);
    });
  }
  return f.Advance();
}

int32_t Lens(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    // The lens centre's offset from the frame's centre, at most 16 dots each way before zoom.
    const int32_t dx = f.P(3, -16, 16) * f.z, dy = f.P(4, -16, 16) * f.z;
    // The radius reaches about to the far corner of a square frame, seen from the shifted centre:
    // W = 32 with offsets 8 and 0 gives 1.414 * 24, floored to 33.
    const int32_t g = Floor(kSqrt2 * (std::max(std::abs(dx), std::abs(dy)) + f.W / 2));
    const bool wide = Direct3D() || g_ColorDepth.nBits == 16;
    DDSURFACEDATA* work = PixelWork();
    // The lens also takes in dots around the frame, so the surroundings are cleared before the
    // frame is copied in; otherwise remains of earlier pictures would show.
    DDFillRect(work, 0, 0, wide ? 4 * g : 2 * g, wide ? 4 * g : 2 * g, 0);
    FrameIntoWork(f, work, s.m_pSurface);
    // Floored before the zoom, unlike zv(), and multiplied as a double so that a value held at the
    // int limit does not overflow.
    const int32_t o = f.zoomed ? Floor(double(f.v()) * f.z) : f.v();
    const int32_t px = dx + f.W / 2, py = dy + f.H / 2;
    if (Direct3D() && (s.m_bColorOp || lpDTCon->bVirtualBackBuffer)) {
      DDSURFACEDATA* scratch = Scratch();
      DDFillRect(scratch, 0, 0, 4 * g, 4 * g, 0);
      // Centred at (g, g), the lens fills the scratch picture from 0 to 2 * g; the blit below
      // takes that square and puts its centre back at the lens centre on the target.
      DDLens(scratch, g, g, g, o, work, px, py, 1, 0);
      WithColorOp(s, [&] {
        DDBlt(f.D, f.L + f.W / 2 + dx - g, f.T + f.H / 2 + dy - g, 2 * g, 2 * g, scratch, 0, 0, 1);
      });
    } else {
      DDLens(f.D, f.L + f.W / 2 + dx, f.T + f.H / 2 + dy, g, o, work, px, py, 1, 0);
    }
  }
  return f.Advance();
}

// The tint and the translucency draw from the work picture when enlarged or
// coloured, else from the system-memory copy.
cSource MixSource(const cFx& f, bool colourRoute) {
  // The blending draws are not wrapped in WithColorOp, so a colour change has to be in the picture
  // before they read it.
  if (f.zoomed || colourRoute) {
    DDSURFACEDATA* work = Slot(kSlotWorkCopy);
    FrameIntoWork(f, work);
    return {work, 0, 0, false};
  }
  return {f.src.m_pSystem, f.src.m_nSrcX, f.src.m_nSrcY, false};
}

int32_t Tint(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    const cSource from = MixSource(f, s.m_bColorOp);
    // The colour number is masked to a byte rather than clamped, so 261 becomes 5; the current
    // value is the strength.
    DDBltTint(f.D, f.L, f.T, f.W, f.H, from.sd, from.x, from.y, 1, g_PaletteSaved, g_BlendTable,
              f.p[3] & 0xFF, f.v());
  }
  return f.Advance();
}

int32_t Translucent(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  // The reverse of Blink: drawn while m_nWork2 is 0.
  if (f.draw && f.anim.m_nWork2 == 0) {
    const cSource from = MixSource(f, s.m_bColorOp && Direct3D());
    DDBltHalfAlpha(f.D, f.L, f.T, f.W, f.H, from.sd, from.x, from.y, 1, g_BlendTable);
  }
  ToggleEvery(f);
  if (f.noAdvance) return 0;
  // Counted only on calls that advance, after the toggle's test, as ToggleEvery expects.
  ++f.anim.m_nWork1;
  return f.Advance();
}

// Mosaic and blur: effect(dst, x, y, src, sx, sy). Under Direct3D the effect
// works on the work picture and lands through the scratch picture, so the
// colour change and the virtual back buffer see a plain Blt.
template <class Effect>
void PerPixel(const cFx& f, Effect&& effect) {
  const cCharaDrawSource& s = f.src;
  if (!Direct3D()) {
    if (f.zoomed) {
      DDSURFACEDATA* work = PixelWork();
      FrameIntoWork(f, work);
      effect(f.D, f.L, f.T, work, 0, 0);
    } else {
      effect(f.D, f.L, f.T, s.m_pSystem, s.m_nSrcX, s.m_nSrcY);
    }
    return;
  }
  DDSURFACEDATA* work = PixelWork();
  FrameIntoWork(f, work);
  // Only a zoomed frame with no colour change and no virtual back buffer may take the effect
  // directly on the target.
  if (f.zoomed && !s.m_bColorOp && !lpDTCon->bVirtualBackBuffer) {
    effect(f.D, f.L, f.T, work, 0, 0);
    return;
  }
  DDSURFACEDATA* scratch = Scratch();
  // The effects draw keyed and skip the background dots, so the scratch picture is cleared or the
  // blit below would carry old contents along.
  DDFillRect(scratch, 0, 0, 2 * f.W, 2 * f.H, 0);
  effect(scratch, 0, 0, work, 0, 0);
  WithColorOp(s, [&] { DDBlt(f.D, f.L, f.T, f.W, f.H, scratch, 0, 0, 1); });
}

int32_t Mosaic(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    // The block size counts drawn dots and does not grow with the zoom.
    const int32_t block = f.v();
    PerPixel(f, [&](DDSURFACEDATA* dst, int32_t x, int32_t y, DDSURFACEDATA* from, int32_t sx, int32_t sy) {
      DDMosaic(dst, x, y, f.W, f.H, block, from, sx, sy, 1);
    });
  }
  return f.Advance();
}

int32_t Blur(cCharaBase& c, DDSURFACEDATA* d, const cCharaDrawSource& s, bool a, bool draw) {
  cFx f(c, d, s, a, draw);
  if (f.draw) {
    const int32_t strength = f.v();
    PerPixel(f, [&](DDSURFACEDATA* dst, int32_t x, int32_t y, DDSURFACEDATA* from, int32_t sx, int32_t sy) {
      // 8-bit colour cannot average: a pull toward colour 31 stands in.
      if (g_ColorDepth.nBits == 8)
        DDBltTint(dst, x, y, f.W, f.H, from, sx, sy, 1, g_PaletteSaved, g_BlendTable, 31, strength);
      else
        DDBlur(dst, x, y, f.W, f.H, strength, strength, from, sx, sy, 1);
    });
  }
  return f.Advance();
}

}  // namespace

// Indexed by the effect's kind, so the order is fixed by the kind numbers. Entry 0 also draws
// characters without an effect and those whose kind is unknown.
const CharaEffectRenderer g_CharaEffectRenderers[kCharaEffectKinds] = {
    None, Burst,  SplitRows, SplitColumns, WaveRows, WaveColumns, Blink,  RotateA, RotateB,
    Flip, Circle, Grow,      Lens,         Tint,     Translucent, Mosaic, Blur,
};

cCharaDrawSource MakeCharaDrawSource(const cChipGraphic& chip) {
  cCharaDrawSource s;
  // True only when the chip shows its turned sheet and that is a sheet apart from the plain one.
  const bool turned = chip.m_pSource && chip.m_pSource == chip.m_pTurned && chip.m_pTurned != chip.m_pPlain;
  s.m_pSurface = chip.m_pSource;
  s.m_pZoomSource = chip.m_pSource;
  // Entry 3 belongs to the turned sheet and entry 2 to the plain one; where it is missing, the
  // shown sheet serves.
  s.m_pSystem = chip.m_pSources[turned ? 3 : 2] ? chip.m_pSources[turned ? 3 : 2] : chip.m_pSource;
  // The back is the side not shown now; a chip with a single sheet shows the same picture on both
  // sides.
  s.m_pBack = turned ? chip.m_pPlain : chip.m_pTurned;
  if (!s.m_pBack) s.m_pBack = chip.m_pSource;
  s.m_nSrcX = chip.m_nSrcX;
  s.m_nSrcY = chip.m_nSrcY;
  s.m_bOwnZoom = chip.m_nCellMode != 0;
  s.m_nOwnZoom = chip.m_nScale;
  // The range keeps the index within the table entries used; any other colour number leaves the
  // frame uncoloured.
  if (chip.m_bColourChange && chip.m_nColour >= 1 && chip.m_nColour <= 9) {
    const cColorFlash& flash = g_ColorFlashTable[chip.m_nColour];
    s.m_bColorOp = true;
    s.m_ColorOp = {flash.dwColor, static_cast<DWORD>(flash.nTextureOp)};
  }
  return s;
}

int32_t RenderCharaEffect(cCharaBase& chara, DDSURFACEDATA* target, const cChipGraphic& chip,
                          bool noAdvance) {
  cCharaEffectAnim& anim = chara.m_CharaEffect;
  // A running effect without a definition also gets kind 0, and so falls into the branch for
  // damaged entries.
  const int32_t kind = anim.m_nNumber != 0 && anim.m_pDef ? anim.m_pDef->m_nKind : 0;
  // Without a picture the renderer still runs and advances, so an effect nobody sees ends on time.
  const bool draw = target != nullptr && chip.m_pSource != nullptr;
  const cCharaDrawSource source = MakeCharaDrawSource(chip);
  // A damaged entry of no known kind is drawn plainly and ends at once,
  // rather than never ending (a dying character would stay for good).
  if (anim.m_nNumber != 0 && (kind < 1 || kind >= kCharaEffectKinds)) {
    g_CharaEffectRenderers[0](chara, target, source, noAdvance, draw);
    anim.m_nNumber = 0;
    return 1;
  }
  if (g_CharaEffectRenderers[kind](chara, target, source, noAdvance, draw) != 1) return 0;
  // Number 0 means no effect: the next call draws plainly. The result 1 tells the caller once that
  // the effect ended.
  anim.m_nNumber = 0;
  return 1;
}
