// Surface records: creation blank or from a picture file on either back end,
// the device's texture size rules, the fall-back to system memory, aliases,
// release, and the picture table's sets of surfaces.
#pragma once
#include "platform/gfx/surface_data.h"

// Surface error numbers of DDCreateSurfaceFromFile.
constexpr int kSurfaceErrCreate = 4;
constexpr int kSurfaceErrLoadImage = 8;
constexpr int kSurfaceErrColorKey = 9;

// `alias` is the picture entry's alias flag: the record shows the texture of
// the record its lpAlias names and gets none of its own (Direct3D).

// Gives the record the back-end part of the back end in use when it has none.
void AllocSurfaceBackend(DDSURFACEDATA* sd);

bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int transmit, int ddMemory, int d3dMemoryType,
                     int alias, int restore);
// 0 on success, else 4, 8 or the failing device result (negative).
int DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const char* file, int transmit, int bpp, int ddMemory,
                            int d3dMemoryType, int alias, int palMap, int mirrorWidth, int mirrorHeight,
                            int restore);
// False (with the error's name in the trace log) for 4, 8 and 9.
bool ReportSurfaceError(int error);
bool LoadSurfaceSet(DDSURFACEDATA* surfaces, const int* indices, int count);

bool DDAddSurface(DDSurfaceVector& surfaces, cPictureVector& entries, int width, int height, int transmit,
                  int ddMemory, int d3dMemoryType, int alias);
bool DDAddSurfaceToList(DDSurfaceList& surfaces, cPictureList& entries, int width, int height, int transmit,
                        int ddMemory, int d3dMemoryType, int alias);
bool DDRemoveSurface(DDSurfaceList& surfaces, cPictureList& entries, DDSURFACEDATA* sd);

void DDReleaseSurfaceObjects(DDSURFACEDATA* sd);
inline void DDReleaseSurface(DDSURFACEDATA* sd) { DDReleaseSurfaceObjects(sd); }
void DDReleaseSurfaceVector(DDSurfaceVector& surfaces);
void DDReleaseSurfaceList(DDSurfaceList& surfaces);

// DirectDraw: sets *oversize when the picture is wider or higher than the
// maxima. False when the file cannot be read (flag cleared).
bool GetBitmapOversize(int* oversize, const char* file, int maxWidth, int maxHeight);

// Texture rules of the device.
void RoundTextureSize(int* width, int* height);
bool CheckTextureSizeLimit(int width, int height);
