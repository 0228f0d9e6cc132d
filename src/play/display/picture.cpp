/*
 * Counts pictures down, places them on the screen and draws them, one layer per call.
 * DrawPictureLayer walks the pictures and their surfaces in step and hands each pair of the wanted
 * layer to DrawPicture, whose return value decides what is removed afterwards. Both lists must
 * keep the same order, since position alone ties a surface to its picture.
 */
#include "play/display/picture.h"

#include <vector>

#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_surface.h"
#include "play/play_field.h"
#include "play/scroll_axis.h"

cPicture::cPicture(int32_t number, double x, double y, int32_t width, int32_t height, int32_t screenFixed,
                   int32_t layer, int32_t zoomPercent, int32_t endMode, int32_t displayTime,
                   int32_t countsWhileWaiting, int32_t numbered, int32_t id)
    : m_nNumber(number),
      m_dX(x),
      m_dY(y),
      m_nWidth(width),
      m_nHeight(height),
      m_bScaled(zoomPercent != 100 ? 1 : 0),
      m_nLayer(layer),
      m_nEndMode(endMode),
      m_nDisplayTime(displayTime),
      m_bCountsWhileWaiting(countsWhileWaiting),
      m_bScreenFixed(screenFixed),
      m_bNumbered(numbered),
      m_nId(id) {
  if (screenFixed) {
    m_bScreenStored = 1;
    // Position and scroll are truncated separately: 10.2 at scroll 3.7 gives 10 - 3 = 7, while
    // truncating the difference would give 6. DrawPicture does the same for moving pictures, so
    // both kinds land on the same pixel.
    m_nScreenX = TruncToInt(x) - TruncToInt(g_PlayField.ScrollX().m_dPosition);
    m_nScreenY = TruncToInt(y) - TruncToInt(g_PlayField.ScrollY().m_dPosition);
  }
}

int32_t cPicture::DrawPicture(DDSURFACEDATA* dst, DDSURFACEDATA* surface, bool bNoAdvance) {
  if (m_nEndMode == kPictureEndTimed && (m_bCountsWhileWaiting || !bNoAdvance)) {
    // A display time of 3 counts 2, 1, 0 over three drawn frames; the fourth call ends the picture
    // undrawn.
    if (--m_nDisplayTime < 0) return 1;
  }
  // Tested after the count-down, so time also runs out for a picture that cannot be drawn.
  if (!dst || !surface) return 0;
  int32_t x = m_nScreenX, y = m_nScreenY;
  if (!m_bScreenFixed) {
    x = TruncToInt(m_dX) - TruncToInt(g_PlayField.ScrollX().m_dPosition);
    y = TruncToInt(m_dY) - TruncToInt(g_PlayField.ScrollY().m_dPosition);
  }
  if (m_bScaled)
    DDBltEx(dst, x, y, m_nWidth, m_nHeight, surface, 0, 0, surface->nWidth, surface->nHeight, 1);
  else
    DDBlt(dst, x, y, m_nWidth, m_nHeight, surface, 0, 0, 1);
  return 0;
}

void DrawPictureLayer(std::list<cPicture>& pictures, DDSurfaceList& surfaces, cPictureList& entries,
                      DDSURFACEDATA* dst, int32_t layer, bool bNoAdvance) {
  std::vector<std::list<cPicture>::iterator> ended;
  std::vector<DDSURFACEDATA*> endedSurfaces;
  auto sd = surfaces.begin();
  for (auto it = pictures.begin(); it != pictures.end(); ++it) {
    // A picture whose surface could not be made draws nothing but still counts.
    DDSURFACEDATA* surface = sd != surfaces.end() ? &*sd : nullptr;
    // Stepped before the layer test, because skipped pictures own a node too.
    if (sd != surfaces.end()) ++sd;
    if (it->m_nLayer != layer) continue;
    if (it->DrawPicture(dst, surface, bNoAdvance)) {
      ended.push_back(it);
      endedSurfaces.push_back(surface);
    }
  }
  // Erasing a list node leaves the other collected iterators valid.
  for (auto it : ended) pictures.erase(it);
  for (DDSURFACEDATA* s : endedSurfaces)
    if (s) DDRemoveSurface(surfaces, entries, s);
}
