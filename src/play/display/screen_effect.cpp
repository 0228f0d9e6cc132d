#include "play/display/screen_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_blur.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_effects.h"
#include "platform/gfx/dd_lens.h"
#include "platform/gfx/dd_palette.h"
#include "play/display/stage_drawing.h"
#include "play/play_field.h"
#include "play/stage_run.h"
#include "project/effect_anim.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr DWORD kFillColour = 16;

struct cFx {
  cStageRun& run;
  const cStageData& stage;
  cScreenEffectAnim& a;
  DDSURFACEDATA* dst;  // null: advance only
  bool bNoAdvance;
  const int32_t* p;
};

DDSURFACEDATA* Work(int slot) { return &g_Surfaces[slot]; }

// The frame so far into a work picture, transparent colour and all.
void Capture(const cFx& f, int slot) { DDBlt(Work(slot), 0, 0, kW, kH, f.dst, 0, 0, 0); }

// Draws of the captured frame ignore its alpha: keyed pixels of the frame
// are opaque colours there.
struct cOpaqueDraw {
  cOpaqueDraw() { SetBltAlphaOp(1); }
  ~cOpaqueDraw() { ResetBltAlphaOp(); }
  cOpaqueDraw(const cOpaqueDraw&) = delete;
  cOpaqueDraw& operator=(const cOpaqueDraw&) = delete;
};

// The hero's centre on the screen; the middle of the screen without one.
void HeroCentre(const cStageRun& run, int& cx, int& cy) {
  cx = kW / 2;
  cy = kH / 2;
  if (const cPlayer* hero = run.Hero()) {
    cx = hero->ScreenCenterX();
    cy = hero->ScreenCenterY();
  }
}

int32_t Step(cFx& f, int32_t from, int32_t to) { return f.a.StepScreenEffectAnim(from, to, f.a.m_dStep); }

int32_t Ramp(cFx& f) { return f.bNoAdvance ? 0 : Step(f, f.p[1], f.p[2]); }

int32_t Current(const cFx& f) { return TruncToInt(f.a.m_dCurrent); }

// ---- the handlers, by kind

int32_t None(cFx&) {
  SetVirtualBackBuffer(0);
  return 0;
}

int32_t Slide(cFx& f) {
  if (f.dst) {
    Capture(f, kSlotWork);
    DDClear(f.dst, kFillColour);
    cOpaqueDraw opaque;
    DDBlt(f.dst, f.a.m_nWork1, f.a.m_nWork2, kW, kH, Work(kSlotWork), 0, 0, 0);
  }
  if (f.bNoAdvance) return 0;
  const int32_t* p = f.p;
  // The run lasts a tenth past the running time (the step ends only when the
  // value passes it): the picture stays at the end point then, not beyond.
  const double t = std::min(f.a.m_dCurrent, static_cast<double>(p[0]));
  f.a.m_nWork1 = TruncToInt(static_cast<double>(p[3] - p[1]) / p[0] * t + p[1]);
  f.a.m_nWork2 = TruncToInt(t * (p[4] - p[2]) / p[0] + p[2]);
  return Step(f, 0, p[0]);
}

// Kinds 2 and 3: the offset swings p2 times between -p1 and p1 over the
// running time, turning back at each end.
int32_t Shake(cFx& f, bool horizontal) {
  cScreenEffectAnim& a = f.a;
  if (f.dst) {
    Capture(f, kSlotWork);
    const double o = a.m_dOffset;
    if (!horizontal) {
      DDClear(f.dst, kFillColour);
    } else if (o > 0) {
      DDFillRect(f.dst, 0, 0, TruncToInt(o + 1), kH, kFillColour);
    } else if (o < 0) {
      DDFillRect(f.dst, TruncToInt(o + kW), 0, TruncToInt(1 - o), kH, kFillColour);
    }
    cOpaqueDraw opaque;
    DDBlt(f.dst, horizontal ? TruncToInt(o) : 0, horizontal ? 0 : TruncToInt(o), kW, kH, Work(kSlotWork), 0,
          0, 0);
  }
  if (f.bNoAdvance) return 0;
  const int32_t* p = f.p;
  const double s = 4.0 * p[1] * p[2] / (6.0 * p[0]);
  if (a.m_nWork1 == 0) {
    a.m_dOffset += s;
    if (a.m_dOffset >= p[1]) {
      a.m_dOffset = p[1];
      a.m_nWork1 = 1;
    }
  } else {
    a.m_dOffset -= s;
    if (a.m_dOffset <= -p[1]) {
      a.m_dOffset = -p[1];
      a.m_nWork1 = 0;
    }
  }
  return Step(f, 0, p[0]);
}
int32_t ShakeX(cFx& f) { return Shake(f, true); }
int32_t ShakeY(cFx& f) { return Shake(f, false); }

// Kinds 4 and 5: bands of the screen's height (width) over p3, shifted apart.
int32_t Split(cFx& f, bool vertical) {
  if (f.dst) {
    Capture(f, kSlotWork);
    DDClear(f.dst, kFillColour);
    const int span = vertical ? kW : kH;
    const int band = std::max(1, (span + f.p[3] - 1) / std::max(1, f.p[3]));
    cOpaqueDraw opaque;
    DDBltRaster(f.dst, 0, 0, kW, kH, band, Current(f), Work(kSlotWork), 0, 0, 0, vertical ? 1 : 0);
  }
  return Ramp(f);
}
int32_t SplitX(cFx& f) { return Split(f, false); }
int32_t SplitY(cFx& f) { return Split(f, true); }

int32_t Wave(cFx& f, bool vertical) {
  if (f.dst) {
    Capture(f, kSlotWork);
    DDClear(f.dst, kFillColour);
    cOpaqueDraw opaque;
    DDBltWave(f.dst, 0, 0, kW, kH, f.p[3], f.a.m_dCurrent, f.a.m_nWork1, std::max(1, f.p[4]), Work(kSlotWork),
              0, 0, 0, vertical ? 1 : 0);
  }
  if (f.bNoAdvance) return 0;
  f.a.m_nWork1 = (f.a.m_nWork1 + 1) % 360;
  return Step(f, f.p[1], f.p[2]);
}
int32_t WaveX(cFx& f) { return Wave(f, false); }
int32_t WaveY(cFx& f) { return Wave(f, true); }

// Kind 8: the backgrounds cover the play objects for p1 + 1 frames, then
// turns of p1 frames shown and hidden. The turn is kept also while the game
// waits.
int32_t Blink(cFx& f) {
  cScreenEffectAnim& a = f.a;
  if (f.dst && a.m_nWork2 == 0) {
    DrawBackgrounds(f.run, f.stage, f.dst, 0);
    DrawBackgrounds(f.run, f.stage, f.dst, 1);
  }
  if (a.m_nWork1 >= f.p[1]) {
    a.m_nWork1 = 0;
    a.m_nWork2 ^= 1;
  }
  if (f.bNoAdvance) return 0;
  ++a.m_nWork1;
  return Step(f, 0, f.p[0]);
}

int32_t Rotate(cFx& f) {
  if (f.dst) {
    Capture(f, kSlotWorkCopy);
    DDClear(f.dst, kFillColour);
    cOpaqueDraw opaque;
    DDBltRotate(f.dst, kW / 2, kH / 2, kW, kH, kW / 2, kH / 2, Current(f), Work(kSlotWorkCopy), 0, 0, 0);
  }
  return Ramp(f);
}

int32_t Circle(cFx& f) {
  if (f.dst) {
    Capture(f, kSlotWork);
    DDClear(f.dst, kFillColour);
    int cx, cy;
    HeroCentre(f.run, cx, cy);
    const int hw = cx >= kW / 2 ? cx : kW - cx;
    const int hh = cy >= kH / 2 ? cy : kH - cy;
    cOpaqueDraw opaque;
    DDBltCircle(f.dst, cx, cy, hw, hh, Current(f), std::max(1, f.p[3]), Work(kSlotWork), cx, cy, 0);
  }
  return Ramp(f);
}

// Kind 11: the current value is the width in dots the screen shows; wider
// than the screen shrinks the picture, narrower magnifies the part around
// the hero.
int32_t Zoom(cFx& f) {
  if (f.dst) {
    // DirectDraw stretches from the system-memory work picture.
    const int slot = lpDTCon ? kSlotWork : kSlotWorkCopy;
    Capture(f, slot);
    const double z = f.a.m_dCurrent / kW;
    cOpaqueDraw opaque;
    if (z >= 1.0) {
      const int sw = TruncToInt(kW / z), sh = TruncToInt(kH / z);
      int cx, cy;
      HeroCentre(f.run, cx, cy);
      int sx = std::max(0, cx - (sw >> 1)), sy = std::max(0, cy - (sh >> 1));
      if (sx + sw > kW) sx = kW - sw;
      if (sy + sh > kH) sy = kH - sh;
      DDBltEx(f.dst, 0, 0, kW, kH, Work(slot), sx, sy, sw, sh, 0);
    } else {
      DDClear(f.dst, kFillColour);
      const int w = TruncToInt(kW * z), h = TruncToInt(kH * z);
      if (w > 0 && h > 0) DDBltEx(f.dst, (kW - w) / 2, (kH - h) / 2, w, h, Work(slot), 0, 0, kW, kH, 0);
    }
  }
  return Ramp(f);
}

int32_t Lens(cFx& f) {
  if (f.dst) {
    int cx, cy;
    HeroCentre(f.run, cx, cy);
    const int ex = cx + f.p[3], ey = cy + f.p[4];
    const int half = std::max(ex >= kW / 2 ? ex : kW - ex, ey >= kH / 2 ? ey : kH - ey);
    const int r = TruncToInt(std::sqrt(2.0) * half);
    const int clear = g_ColorDepth.nBits == 16 ? 4 * r : 2 * r;
    DDFillRect(Work(kSlotWorkCopy), 0, 0, clear, clear, 0);
    Capture(f, kSlotWorkCopy);
    DDClear(f.dst, kFillColour);
    cOpaqueDraw opaque;
    DDLens(f.dst, ex, ey, r, std::max(0, Current(f)), Work(kSlotWorkCopy), ex, ey, 0, 0);
  }
  return Ramp(f);
}

int32_t Mosaic(cFx& f) {
  if (f.dst) {
    Capture(f, kSlotWorkCopy);
    DDClear(f.dst, kFillColour);
    cOpaqueDraw opaque;
    DDMosaic(f.dst, 0, 0, kW, kH, std::max(1, Current(f)), Work(kSlotWorkCopy), 0, 0, 0);
  }
  return Ramp(f);
}

using Handler = int32_t (*)(cFx&);
constexpr Handler kHandlers[] = {None,  Slide, ShakeX, ShakeY, SplitX, SplitY, WaveX,
                                 WaveY, Blink, Rotate, Circle, Zoom,   Lens,   Mosaic};

}  // namespace

void StartScreenEffect(cStageRun& run, int32_t n, int32_t directionMode, int32_t repeat) {
  run.m_Transition.Start(n, directionMode, repeat);
  if (n == 0) SetVirtualBackBuffer(0);
}

void DrawScreenEffect(cStageRun& run, const cStageData& stage, DDSURFACEDATA* dst, bool bNoAdvance) {
  cScreenEffectAnim& a = run.m_Transition;
  if (a.m_nNumber == 0) return;
  int32_t ended = 1;
  // A kind no table knows (a damaged file) ends at once.
  if (a.m_nKind >= 0 && a.m_nKind < static_cast<int32_t>(std::size(kHandlers))) {
    cFx f{run, stage, a, dst, bNoAdvance, a.m_nParams};
    ended = kHandlers[a.m_nKind](f);
  }
  if (!ended) return;
  a.m_nNumber = 0;
  SetVirtualBackBuffer(0);
}
