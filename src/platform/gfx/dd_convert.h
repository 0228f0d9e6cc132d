// Picture conversion: the DirectDraw copy of a bitmap into a surface (with
// 16-bit conversion and frame mirroring), mirrored frames under Direct3D, and
// palette-number maps.
#pragma once
#include <vector>

#include "platform/gfx/surface_data.h"

// The position v takes when its frame of size n is reversed.
inline int MirrorInFrame(int n, int v) { return n * (v / n + 1) - (v % n) - 1; }

bool CopyBitmap(DDSURFACEDATA* sd, const char* file, int bpp, int palMap, int frameWidth, int frameHeight);
bool BuildMirroredFrames(DDSURFACEDATA* dst, DDSURFACEDATA* src, int frameWidth, int frameHeight);
bool BuildPaletteMap(std::vector<uint8_t>* map, DDSURFACEDATA* sd);

// A 24- or 32-bit colour as a 16-bit pixel of g_PixelFormat, never taking the
// colour key's value unless it is the key colour itself.
DWORD ConvertTo16(BYTE red, BYTE green, BYTE blue);
