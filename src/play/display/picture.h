// Pictures of the Picture database shown by the picture command, each with
// its own surface (the n-th node of g_PictureSurfaces and g_PictureEntries
// belongs to the n-th picture of the scene's list).
#pragma once
#include <cstdint>
#include <list>

#include "platform/gfx/surface_data.h"

class cPicture {
 public:
  cPicture() = default;
  // A screen-fixed picture keeps the screen position it has at the scroll of
  // the moment; a zoom other than 100 percent draws it stretched to
  // width x height. End mode 2 shows it for `displayTime` frames.
  cPicture(int32_t number, double x, double y, int32_t width, int32_t height, int32_t screenFixed,
           int32_t layer, int32_t zoomPercent, int32_t endMode, int32_t displayTime,
           int32_t countsWhileWaiting, int32_t numbered, int32_t id);

  // Counts a timed picture down (not while the game waits, unless it counts
  // then too) and draws it from `surface` (nothing without `dst` or
  // `surface`). 1 when its time has run out.
  int32_t DrawPicture(DDSURFACEDATA* dst, DDSURFACEDATA* surface, bool bNoAdvance);

  int32_t m_nNumber = 0;
  double m_dX = 0.0;
  double m_dY = 0.0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_bScaled = 0;
  int32_t m_nLayer = 0;  // 0 behind the play objects, 1 in front
  int32_t m_nEndMode = 0;
  int32_t m_nDisplayTime = 0;
  int32_t m_bCountsWhileWaiting = 0;
  int32_t m_bScreenFixed = 0;
  int32_t m_bScreenStored = 0;
  int32_t m_nScreenX = 0;
  int32_t m_nScreenY = 0;
  int32_t m_bNumbered = 0;
  int32_t m_nId = 0;

  // The state a run's hash covers.
  template <class H>
  void HashState(H& h) const {
    h(m_nNumber, m_dX, m_dY, m_nWidth, m_nHeight, m_bScaled, m_nLayer, m_nEndMode, m_nDisplayTime,
      m_bCountsWhileWaiting, m_bScreenFixed, m_bScreenStored, m_nScreenX, m_nScreenY, m_bNumbered, m_nId);
  }
};

constexpr int32_t kPictureEndTimed = 2;

// The pictures of `layer` drawn in list order, each from its surface; an
// ended picture is erased with its surface after the walk.
void DrawPictureLayer(std::list<cPicture>& pictures, DDSurfaceList& surfaces, cPictureList& entries,
                      DDSURFACEDATA* dst, int32_t layer, bool bNoAdvance);
