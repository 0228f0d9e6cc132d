// Effects spawned into the scene: an animation of the Effect database played
// once at a place of the stage, such as a spark where two hit boxes meet.
#pragma once
#include <cstdint>
#include <list>

#include "platform/gfx/surface_data.h"
#include "play/display/anim_sequencer.h"

struct cRectD;
class cEffectData;

class cEffectInstance {
 public:
  cEffectInstance() = default;
  // The effect command's effect: entry `number` with its top-left corner at
  // (x, y) of the stage, drawn `width` x `height`.
  cEffectInstance(int32_t number, double x, double y, int32_t width, int32_t height,
                  int32_t runsWhileWaiting);

  // A hit effect centred on the overlap of `a` and `b` (stage dots), scaled
  // by the attacker's zoom when the entry says so, moved by a random offset
  // from the game thread's generator (x drawn first).
  void InitHitEffect(int32_t number, const cRectD& a, const cRectD& b, double zoom);
  // The animation plays the entry's pattern of the effect frame tables.
  void SetupAnimation(int32_t number);
  // Draws the current cell at the view's scroll (nothing without `dst`) and
  // advances, unless the game waits (bNoAdvance) and the effect does not run
  // while waiting. 1 when the effect has ended.
  int32_t DrawEffectInstance(DDSURFACEDATA* dst, bool bNoAdvance);

  // The drawn size of a frame size at a zoom percentage, to the nearest dot
  // (halves away from zero).
  static int32_t DrawnSize(int32_t frameSize, int32_t percent);

  int32_t m_nNumber = 0;
  double m_dX = 0.0;
  double m_dY = 0.0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_bScaled = 0;
  cAnimSequencer m_Anim;
  int32_t m_bRunsWhileWaiting = 0;

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_nNumber, m_dX, m_dY, m_nWidth, m_nHeight, m_bScaled, m_Anim.m_nPattern, m_Anim.m_nFrame,
      m_Anim.m_nTick, m_bRunsWhileWaiting);
  }
};

// Entry n of the Effect database; a number with bit 15 set or past the list
// is reported as a bad index (with `report`) and entry 0 serves.
const cEffectData& EffectEntry(int32_t n, bool report);

// The frame's effects in one sprite batch; the ended ones are erased after
// the walk.
void DrawEffects(std::list<cEffectInstance>& effects, DDSURFACEDATA* dst, bool bNoAdvance);
