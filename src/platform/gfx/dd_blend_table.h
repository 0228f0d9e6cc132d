// The 8-bit blend table: the palette index that stands for the mix of two
// palette colours, read from a data file of the project. Only 8-bit
// DirectDraw mixes through it (the tinted and translucent Blts, the blur's
// stand-in).
#pragma once
#include <cstddef>

#include "platform/gfx/surface_data.h"

constexpr size_t kBlendTableBytes = 65536;
// Entry a × 256 + b mixes colours a and b. Zero until a table is read.
extern BYTE g_BlendTable[kBlendTableBytes];

// Reads the table's 65536 bytes from the file; a shorter file fills what it
// holds and leaves the rest as it was. False when the file cannot be opened.
// Under Direct3D true at once, without reading: the table is not used there.
bool LoadBlendTable(BYTE* table, const char* fileName);
