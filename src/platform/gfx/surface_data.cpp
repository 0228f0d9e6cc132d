/*
 * Defines the graphics library's global state and the clean-up of the objects it owns. A surface
 * record answers from its Direct3D part when it has one and looks at the DirectDraw part
 * otherwise. The global lpDTCon and lpDDCon mirror the pointers owned by g_DrawBackend, whose
 * destructor frees both states and clears the mirrors with them.
 */
#include "platform/gfx/surface_data.h"

#include <cstdio>

#include "platform/gfx/dd_surface.h"

cPixelFormat g_PixelFormat;
cPixelFormat g_BackBufferPixelFormat;
// Defined before g_Surfaces, so it is destroyed after them: records releasing their objects at
// exit still find the back-end state.
cDrawBackend g_DrawBackend;
DTCON* lpDTCon = nullptr;
DDCON* lpDDCon = nullptr;
soft::d3d::Direct3D9* lpD3D = nullptr;
soft::d3d::Device* lpDevice = nullptr;
soft::dd::DirectDraw* lpDD = nullptr;
soft::dd::Clipper* lpDDClipper = nullptr;
soft::dd::Palette* lpDDPalette = nullptr;

// Never destroyed: records of static storage remove themselves from it at exit.
std::list<DDSURFACEDATA*>& g_SurfaceList = *new std::list<DDSURFACEDATA*>();

DDSURFACEDATA g_Surfaces[kPictureCount];
cPictureEntry g_PictureTable[kPictureCount];
DDPALETTE g_Palette;
DDPALETTE g_PaletteSaved;
DWORD g_dwColorKey = 0;

DDSURFACEDATA::~DDSURFACEDATA() {
  if (lpDT || lpDDData) DDReleaseSurfaceObjects(this);
}

bool DDSURFACEDATA::HasSurface() const {
  // Either object is enough, since the back buffer has a surface but no texture. With lpDT set,
  // lpDDData is not consulted.
  if (lpDT) return lpDT->lpTexture != nullptr || lpDT->lpSurface != nullptr;
  if (lpDDData) return lpDDData->lpSurface != nullptr;
  return false;
}

std::vector<uint8_t>* DDSURFACEDATA::PaletteMap() {
  if (lpDT) return lpDT->palMap.empty() ? nullptr : &lpDT->palMap;
  if (lpDDData) return lpDDData->palMap.empty() ? nullptr : &lpDDData->palMap;
  return nullptr;
}

void cPictureEntry::Set(const char* name, int transmit, int ddMemory, int d3dMemoryType, int alias,
                        int palMap, int optional, int mirrorWidth, int mirrorHeight, int blankWidth,
                        int blankHeight) {
  // Names over 259 characters are cut to fit with their terminator; null becomes an empty name.
  std::snprintf(szFileName, sizeof szFileName, "%s", name ? name : "");
  bTransmit = transmit;
  nDDMemory = ddMemory;
  nD3DMemoryType = d3dMemoryType;
  bAlias = alias;
  bPalMap = palMap;
  bOptional = optional;
  nMirrorWidth = mirrorWidth;
  nMirrorHeight = mirrorHeight;
  nBlankWidth = blankWidth;
  nBlankHeight = blankHeight;
}

cDrawBackend::~cDrawBackend() {
  delete lpDTCon;
  delete lpDDCon;
  lpDTCon = nullptr;
  lpDDCon = nullptr;
  ::lpDTCon = nullptr;
  ::lpDDCon = nullptr;
}
