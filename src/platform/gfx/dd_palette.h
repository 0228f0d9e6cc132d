// The palette, the transparent colour in every back end and depth, and the
// end of a frame: presentation with pacing and the virtual back buffer.
#pragma once
#include "platform/gfx/surface_data.h"

bool DDLoadPaletteFromFile(DDPALENTRY* palette, const char* file);
void DDSetTransmit(BYTE red, BYTE green, BYTE blue);
bool DDSetTransmitFromFile(const char* file);
// Direct3D end of frame; true under DirectDraw. False: the device is lost.
bool DDFlip(DWORD fps);
void SetVirtualBackBuffer(int on);
// Entries first .. first+count-1 of the palette given (indexed from 0) sent
// to the display palette of 8-bit DirectDraw; nothing without one.
void DDSetPaletteEntries(int first, int count, const DDPALENTRY* entries);

// The forms the scenes call: the palette picture is entry 0 of the picture
// table; the two trailing arguments of the frame end are unused.
bool DDLoadPaletteFromFile(DDPALENTRY* palette, const cPictureEntry* table, int windowed);
bool DDSetTransmitFromFile(const cPictureEntry* table);
bool DDFlip(DWORD fps, int, int);
void FlushVirtualBackBuffer(DDSURFACEDATA* backBuffer, DDSURFACEDATA* virtualBackBuffer);

// The colour key applied to pictures loaded under Direct3D (opaque ARGB).
DWORD D3DLoadColorKey();
// The transparent colour as the ARGB that Clear and colour comparisons take.
// In 16-bit mode the state keeps field values and texels; this is their
// colour with 8-bit components, so a clear shows the key colour.
DWORD D3DTransmitClearColor();
